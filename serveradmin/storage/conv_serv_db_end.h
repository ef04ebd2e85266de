#pragma once
// Ends a server-database conversion (321). With useConverted the server
// runs on the destination from its next start; without it the server only
// gives back the administration lock that 318 took, so users can log on at
// once. A failure is shown; false then.
//
//     if (!NBEndServerDbConversion(false)) { /* the failure was shown */ }

class CServerDbLocation;

bool NBEndServerDbConversion(bool useConverted, const CServerDbLocation* destination = nullptr);

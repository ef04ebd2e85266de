#pragma once
// Whether an address text names this computer: 127.0.0.0/8 or ::1. Logons
// that carry no password yet are accepted only from such an address.

bool IsLoopbackAddressText(const char* address);

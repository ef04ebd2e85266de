#pragma once
// What a session's lookup borrows from its project's lookup: the record and
// value lists, field definitions (not the state list, which is the session's own), relationships,
// labels, mail templates, link definitions and workflow. The session keeps its own name order and
// time zone; ReleaseBorrowedLists forgets the lists again.

class CNBLookup;

void NBBorrowProjectLists(CNBLookup& target, const CNBLookup& project);

#pragma once
// Bringing a lookup just received from the server (the changes only) into
// the one the document holds:
//
//     MergeLookupIntoCache(m_pLookup, received.get());   // then delete received
//
// The held lookup takes the received name order and four display flags (not
// the leading change flags, which the document reads from the received one).
// The test configurations, groups, users and filters are merged by record
// id when the held lookup owns its list and both lists own their records:
// a new id is added in sort order (even marked deleted), a known one
// replaces the held record in its place, and a known one marked deleted
// removes it. The received list then holds none of them any more. Every
// other member the received lookup carries (value lists, style sheets,
// labels, field definitions and rules, mail templates, link definitions)
// replaces the held one, and its ownership goes with it. Nothing happens
// for a null lookup.

class CItemToZazizList;
class CNBLookup;

void MergeLookupIntoCache(CNBLookup* held, CNBLookup* received);

// The record-list step alone; false, both unchanged, unless both lists own
// their records.
bool MergeItemListById(CItemToZazizList& held, CItemToZazizList& received);

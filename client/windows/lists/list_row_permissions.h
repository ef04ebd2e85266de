#pragma once
// The per-row permissions of the shared-record lists (filters, reports):
// each row's value carries the bits of what the user may do with that
// record, sent by the server. Opening, deleting and duplicating keep only
// the selected rows whose bit allows it and say so when some or all were
// dropped; the texts are the list's own.
//
//     CAdvDynamicArray ids(4);
//     int32_t position = 1;
//     if (NBPermittedOpenList(window, 0x2, texts, nullptr, ids, position) ==
//         NBListOpen::kOpen) { ... }

#include <cstdint>
#include <functional>

class CAdvDynamicArray;
class CRecordListView;
class CRecordToZazizBaseWindow;

// The row value of the record; 0 for an id the list lacks.
int32_t NBListRowBits(const CRecordListView& list, int32_t id);
// The ids whose row has a bit of the mask, in their order.
void NBKeepPermittedRows(const CRecordListView& list, const CAdvDynamicArray& ids, int32_t mask,
                         CAdvDynamicArray& kept);

// What the open of several rows says: none kept, some dropped.
struct CListOpenTexts {
    const char* noneOfMany;
    const char* someOfMany;
};

enum class NBListOpen {
    kOpen,
    // One row selected and it may not be opened: the caller says why.
    kRefusedOne,
    kStop,
};

// The navigation list of an open from the list: with one row selected every
// row with the bit, positioned at it; with several the selected ones with
// the bit, positioned at the first. narrow (may be empty) drops more ids
// after the bits, in one call.
NBListOpen NBPermittedOpenList(CRecordToZazizBaseWindow& window, int32_t bit,
                               const CListOpenTexts& texts,
                               const std::function<void(CAdvDynamicArray&)>& narrow,
                               CAdvDynamicArray& ids, int32_t& position);

// The texts of a delete or duplicate with permissions. question is asked
// (OK/Cancel, Cancel the default) when every selected row is kept; null:
// nothing asked then.
struct CListChangeTexts {
    const char* noneOfOne;
    const char* noneOfMany;
    const char* someDropped;
    const char* question;
};

// Deletes the selected records the bit allows after asking, then clears
// the selection (the rows go with the server's change list).
void NBDeletePermittedRows(CRecordToZazizBaseWindow& window, int32_t kind, int32_t bit,
                           const CListChangeTexts& texts);
// Duplicates the selected records the bit allows, asking when some drop.
void NBDuplicatePermittedRows(CRecordToZazizBaseWindow& window, int32_t kind, int32_t bit,
                              const CListChangeTexts& texts);

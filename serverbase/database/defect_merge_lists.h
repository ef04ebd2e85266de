#pragma once
// The inputs the project cache hands to a renumbering and a merge of stored
// issues. Both own their entry arrays, not the issues the entries point to.
//
//     CMergeList merge;
//     merge.Allocate(3);
//     for (CDefect* issue : chosen) merge.AddDefect(issue, 0);
//     const CMergeEntry* target = merge.GetMergeTarget();   // lowest non-zero number
//     // the entries 0 .. GetCount() - 1 are merged into a copy of target->m_pDefect

#include <cstdint>
#include <memory>

class CDefect;

struct CRenumberEntry {
    int32_t m_nRecordId = -1;
    int32_t m_nOldNumber = 0;
    int32_t m_nNewNumber = 0;
    CDefect* m_pDefect = nullptr;
};

class CRenumberList {
public:
    // False when an array is held already or memory is short.
    bool Allocate(int32_t count);
    // Only shrinks.
    bool SetCount(int32_t count);
    int32_t GetCount() const { return m_nCount; }
    // Null at or beyond the count.
    CRenumberEntry* GetEntry(int32_t index) const;
    CRenumberEntry* FindEntry(int32_t recordId) const;

private:
    std::unique_ptr<CRenumberEntry[]> m_pEntries;
    int32_t m_nCount = 0;
};

struct CMergeEntry {
    int32_t m_nRecordId = -1;
    int32_t m_nNumber = 0;
    int32_t m_nValue = 0;
    CDefect* m_pDefect = nullptr;
};

class CMergeList {
public:
    bool Allocate(int32_t capacity);
    // The issue with the lowest non-zero number is held as the target (the
    // lower record id on a tie; number 0 only when all have it); the others
    // go into the array. False at capacity or for a missing issue.
    bool AddDefect(CDefect* issue, int32_t value);
    int32_t GetCount() const { return m_nCount; }
    int32_t GetCapacity() const { return m_nCapacity; }
    CMergeEntry* GetEntry(int32_t index) const;
    // Null until an issue was added.
    const CMergeEntry* GetMergeTarget() const { return m_bHeld ? &m_held : nullptr; }

private:
    bool Append(const CMergeEntry& entry);

    std::unique_ptr<CMergeEntry[]> m_pEntries;
    int32_t m_nCapacity = 0;
    int32_t m_nCount = 0;
    CMergeEntry m_held;
    bool m_bHeld = false;
};

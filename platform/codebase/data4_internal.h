#pragma once
// The state behind the d4 and i4 calls and the helpers that data4.cpp (open
// and close, cursor, record buffer), data4_index.cpp (index files, tag
// upkeep, unique checks) and data4_pack.cpp (pack) share. Callers use nbcb.h.
//
// Invariants:
// - m_stored is the current record as the file holds it; m_record is the
//   buffer the caller changes. They differ only while m_bChanged (or a memo
//   field's m_bMemoChanged) is set or an append is open.
// - Every tag of every open index holds one entry per record, deleted ones
//   included, so a tag's entry count equals the record count.
// - StoreCurrent is the one place where an existing record is rewritten and
//   d4append the one place where one is added: the seams for the log.

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/codebase/btree_index.h"
#include "platform/codebase/data_file.h"
#include "platform/codebase/field_codec.h"
#include "platform/codebase/file_system.h"
#include "platform/codebase/memo_file.h"
#include "platform/codebase/nbcb.h"
#include "platform/codebase/tran_log.h"

namespace nbcb {

using internal::CNBFileState;
using internal::CNBLog;

struct TAG4 {
    INDEX4* m_pIndex = nullptr;
    int m_nTag = 0;
    const FIELD4* m_pField = nullptr;  // the key field
    CNBIndexCursor m_cursor;
    uint32_t m_nReadAheadLeaf = 0;  // the leaf whose records were last read ahead
};

struct INDEX4 {
    DATA4* m_pData = nullptr;
    std::string m_strPath;
    std::unique_ptr<CNBIndexFile> m_file;
    std::vector<std::unique_ptr<TAG4>> m_tags;
};

struct DATA4 {
    Code4* m_pCode = nullptr;
    std::string m_strPath;
    std::unique_ptr<CNBDataFile> m_file;
    std::unique_ptr<CNBMemoFile> m_memo;
    NBLockKind m_lockKind = NBLockKind::kShared;
    std::vector<std::unique_ptr<FIELD4>> m_fields;
    std::vector<FIELD4*> m_memoFields;
    std::vector<std::unique_ptr<INDEX4>> m_indexes;
    TAG4* m_pSelected = nullptr;

    std::vector<char> m_record;
    std::vector<char> m_stored;
    std::vector<char> m_scratch;  // unique checks read other records here
    uint32_t m_nRecNo = 0;        // 0: not positioned yet
    bool m_bEof = false;
    bool m_bBof = false;
    bool m_bChanged = false;
    bool m_bAppending = false;
    bool m_bCursorSynced = false;  // the selected tag's cursor is on the current record
    bool m_bOutside = false;       // writes are units of their own (d4outsideTran)
    bool m_bBulk = false;          // writes go to the files unlogged (d4bulkLoad)
    bool m_bTouched = false;       // written in the open transaction
    uint64_t m_nGeneration = 1;
};

inline int32_t Fail(Code4* c4, int32_t rc) {
    if (c4 != nullptr && rc != kOk) {
        c4->m_nErrorCode = rc;
    }
    return rc;
}

inline int32_t Fail(DATA4* d, int32_t rc) {
    return Fail(d->m_pCode, rc);
}

inline bool ReadOnly(const DATA4* d) {
    return d->m_pCode->m_bReadOnly || d->m_file->ReadOnly();
}

// The file system table files are opened through: the log's views when the
// context has a log.
inline CNBFileSystem& TableFs(Code4* c4) {
    return c4->m_pLog ? c4->m_pLog->Fs() : *c4->m_pFileSystem;
}

// kErrReadOnly, kErrSync after a failed log sync, else kOk.
inline int32_t WriteRefused(const DATA4* d) {
    if (ReadOnly(d)) {
        return kErrReadOnly;
    }
    const internal::CNBLog* log = d->m_pCode->m_pLog.get();
    return log != nullptr && log->Broken() ? kErrSync : kOk;
}

// Writes that no transaction of the context takes in.
inline bool OutsideTran(const DATA4* d) {
    return d->m_bOutside || d->m_bBulk;
}

// Inside the context's open transaction (and not marked outside it).
inline bool InTransaction(const DATA4* d) {
    const internal::CNBLog* log = d->m_pCode->m_pLog.get();
    return log != nullptr && log->m_bTranActive && !OutsideTran(d);
}

inline uint32_t Count(const DATA4* d) {
    return d->m_file->RecordCount();
}

inline bool OnRecord(const DATA4* d) {
    return !d->m_bEof && d->m_nRecNo >= 1 && d->m_nRecNo <= Count(d);
}

template <typename Fn>
void ForEachTag(DATA4* d, Fn fn) {
    for (auto& index : d->m_indexes) {
        for (auto& tag : index->m_tags) {
            fn(*tag);
        }
    }
}

inline const CNBIndexTagInfo& Info(const TAG4& tag) {
    return tag.m_pIndex->m_file->TagInfo(tag.m_nTag);
}

inline void TagKey(const TAG4& tag, const char* record, uint8_t* key) {
    const CNBFieldDesc& desc = tag.m_pField->m_desc;
    const CNBIndexTagInfo& info = Info(tag);
    if (info.m_cKeyType == 'N') {
        NBIndexKeyFromDouble(ReadDouble(desc, record + desc.m_nOffset), key);
    } else {
        std::memcpy(key, record + desc.m_nOffset, info.m_nKeyLen);
    }
}

// Defined in data4.cpp: record writes and repositioning.
// The path with its extension replaced ("X.NBT" -> "X.FPT").
std::string SiblingPath(const std::string& path, const char* extension);
int32_t StoreCurrent(DATA4* d);
int32_t Settle(DATA4* d);
void MoveTo(DATA4* d);
// Dirty cached bytes of the table's files handed to the files (the log's
// views when there is a log). No sync.
int32_t FlushCaches(DATA4* d);
// fdatasync of the table's data, memo and index files, all tried; the first error.
int32_t SyncTableFiles(DATA4* d);
// The log's views of the table's files.
std::vector<internal::CNBFileState*> TableStates(DATA4* d);
// After a write outside a transaction: the table's changes committed as one unit.
int32_t EndUnit(DATA4* d);
// Forgets every cached byte and reads the files again (after a rollback).
int32_t ReloadTable(DATA4* d);
// Defined in tran4.cpp.
int32_t RollbackTran(Code4* c4);
// Ends d4bulkLoad: the table's writes out and its files synced, then logged again.
int32_t EndBulkLoad(DATA4* d);
// After a record write inside the transaction: spills its changes to the log
// when they pass the pending bound; a failure fails the transaction.
int32_t SpillTran(Code4* c4);
// -200 while a log of the context's folder waits for _mainLog4Fix.
bool NeedsRecovery(Code4* c4);

// Defined in data4_index.cpp: unique checks and tag upkeep.
int32_t CheckUnique(DATA4* d, const TAG4& tag, const char* record, uint32_t except);
int32_t BuildTags(DATA4* d, CNBIndexFile& file, CNBDataFile& data);
// The context's pool (or, with m_nTableCacheBytes, budgets of their own) for
// every file of the table; after each open, reload or pack.
void ApplyCacheBudget(DATA4* d);
int32_t CloseIndex(DATA4* d, INDEX4* index);

}  // namespace nbcb

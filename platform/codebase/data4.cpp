// Data files behind the d4 calls: cursor in record and tag order, seeks,
// deferred record writes with unique checks, appends, pack.
//
// Invariants:
// - m_stored is the current record as the file holds it; m_record is the
//   buffer the caller changes. They differ only while m_bChanged (or a memo
//   field's m_bMemoChanged) is set or an append is open.
// - Every tag of every open index holds one entry per record, deleted ones
//   included, so a tag's entry count equals the record count.
// - StoreCurrent is the one place where an existing record is rewritten and
//   d4append the one place where one is added: the seams for the log.

#include <strings.h>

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

namespace nbcb {

struct TAG4 {
    INDEX4* m_pIndex = nullptr;
    int m_nTag = 0;
    const FIELD4* m_pField = nullptr;  // the key field
    CNBIndexCursor m_cursor;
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
    uint64_t m_nGeneration = 1;
};

namespace {

int32_t Fail(Code4* c4, int32_t rc) {
    if (c4 != nullptr && rc != kOk) {
        c4->m_nErrorCode = rc;
    }
    return rc;
}

int32_t Fail(DATA4* d, int32_t rc) {
    return Fail(d->m_pCode, rc);
}

// The path with its extension replaced ("X.NBT" -> "X.FPT").
std::string SiblingPath(const std::string& path, const char* extension) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return path + extension;
    }
    return path.substr(0, dot) + extension;
}

bool ReadOnly(const DATA4* d) {
    return d->m_pCode->m_bReadOnly || d->m_file->ReadOnly();
}

uint32_t Count(const DATA4* d) {
    return d->m_file->RecordCount();
}

bool OnRecord(const DATA4* d) {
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

const CNBIndexTagInfo& Info(const TAG4& tag) {
    return tag.m_pIndex->m_file->TagInfo(tag.m_nTag);
}

void TagKey(const TAG4& tag, const char* record, uint8_t* key) {
    const CNBFieldDesc& desc = tag.m_pField->m_desc;
    const CNBIndexTagInfo& info = Info(tag);
    if (info.m_cKeyType == 'N') {
        NBIndexKeyFromDouble(ReadDouble(desc, record + desc.m_nOffset), key);
    } else {
        std::memcpy(key, record + desc.m_nOffset, info.m_nKeyLen);
    }
}

bool KeysDiffer(const TAG4& tag, const char* a, const char* b) {
    uint8_t ka[kIndexMaxKeyBytes];
    uint8_t kb[kIndexMaxKeyBytes];
    TagKey(tag, a, ka);
    TagKey(tag, b, kb);
    return std::memcmp(ka, kb, Info(tag).m_nKeyLen) != 0;
}

// A unique tag counts only live records: the id of a deleted record may be
// taken again by a new record.
bool RecordIsLive(void* ctx, int32_t recno) {
    DATA4* d = static_cast<DATA4*>(ctx);
    if (d->m_file->ReadRecord(static_cast<uint32_t>(recno), d->m_scratch.data()) != kOk) {
        return true;
    }
    return d->m_scratch[0] != kRecordDeleted;
}

// kErrUnique when a unique tag already holds the record's key for another
// live record.
int32_t CheckUnique(DATA4* d, const TAG4& tag, const char* record, uint32_t except) {
    uint8_t key[kIndexMaxKeyBytes];
    TagKey(tag, record, key);
    int32_t found = 0;
    int32_t rc = tag.m_pIndex->m_file->FindOther(tag.m_nTag, key, static_cast<int32_t>(except),
                                                 found, RecordIsLive, d);
    if (rc != kOk) {
        return rc;
    }
    return found != 0 ? kErrUnique : kOk;
}

void ForgetMemos(DATA4* d) {
    for (FIELD4* field : d->m_memoFields) {
        field->m_bMemoLoaded = false;
        field->m_bMemoChanged = false;
        field->m_strMemo.clear();
    }
}

void ClearMemoChanges(DATA4* d) {
    for (FIELD4* field : d->m_memoFields) {
        field->m_bMemoChanged = false;
    }
}

bool MemoChanged(const DATA4* d) {
    for (const FIELD4* field : d->m_memoFields) {
        if (field->m_bMemoChanged) {
            return true;
        }
    }
    return false;
}

// Drops the buffered changes: the buffer is the stored record again.
void Discard(DATA4* d) {
    d->m_record = d->m_stored;
    d->m_bChanged = false;
    d->m_bAppending = false;
    ++d->m_nGeneration;
    ForgetMemos(d);
}

// Writes the changed memos of the buffer and sets their block numbers in it.
int32_t StoreMemos(DATA4* d) {
    for (FIELD4* field : d->m_memoFields) {
        if (!field->m_bMemoChanged) {
            continue;
        }
        if (!d->m_memo) {
            return kErrData;
        }
        char* bytes = d->m_record.data() + field->m_desc.m_nOffset;
        uint32_t block = 0;
        if (!ReadMemoBlock(field->m_desc, bytes, block)) {
            block = 0;
        }
        int32_t rc = d->m_memo->Write(block, field->m_strMemo.data(), field->m_strMemo.size());
        if (rc != kOk) {
            return rc;
        }
        WriteMemoBlock(field->m_desc, bytes, block);
    }
    return kOk;
}

// Writes the buffered change of the current record: unique checks first (a
// refused change leaves the stored record as it was), then memos, the record
// and the tags whose key moved.
int32_t StoreCurrent(DATA4* d) {
    if (!d->m_bChanged && !MemoChanged(d)) {
        return kOk;
    }
    if (!OnRecord(d)) {
        Discard(d);
        return kOk;
    }
    if (ReadOnly(d)) {
        Discard(d);
        return kErrReadOnly;
    }
    const char* now = d->m_record.data();
    const char* before = d->m_stored.data();
    const bool live = now[0] != kRecordDeleted;
    const bool recalled = live && before[0] == kRecordDeleted;
    int32_t rc = kOk;
    ForEachTag(d, [&](TAG4& tag) {
        if (rc == kOk && live && Info(tag).m_bUnique &&
            (recalled || KeysDiffer(tag, now, before))) {
            rc = CheckUnique(d, tag, now, d->m_nRecNo);
        }
    });
    if (rc == kOk) {
        rc = StoreMemos(d);
    }
    if (rc != kOk) {
        Discard(d);
        return rc;
    }
    rc = d->m_file->WriteRecord(d->m_nRecNo, d->m_record.data());
    if (rc != kOk) {
        Discard(d);
        return rc;
    }
    ForEachTag(d, [&](TAG4& tag) {
        if (!KeysDiffer(tag, now, before)) {
            return;
        }
        uint8_t oldKey[kIndexMaxKeyBytes];
        uint8_t newKey[kIndexMaxKeyBytes];
        TagKey(tag, before, oldKey);
        TagKey(tag, now, newKey);
        CNBIndexFile& file = *tag.m_pIndex->m_file;
        int32_t removed = file.Remove(tag.m_nTag, oldKey, static_cast<int32_t>(d->m_nRecNo));
        int32_t inserted = file.Insert(tag.m_nTag, newKey, static_cast<int32_t>(d->m_nRecNo));
        if (rc == kOk && removed != kOk) {
            rc = removed == kIndexEnd ? kErrData : removed;
        }
        if (rc == kOk && inserted != kOk) {
            rc = inserted;
        }
        if (&tag == d->m_pSelected) {
            d->m_bCursorSynced = false;
        }
    });
    d->m_stored = d->m_record;
    d->m_bChanged = false;
    ClearMemoChanges(d);
    return rc;
}

// Before every reposition: an open append is dropped, a changed record written.
int32_t Settle(DATA4* d) {
    if (d->m_bAppending) {
        Discard(d);
        return kOk;
    }
    return StoreCurrent(d);
}

void MoveTo(DATA4* d) {
    d->m_bChanged = false;
    d->m_bAppending = false;
    d->m_bCursorSynced = false;
    ++d->m_nGeneration;
    ForgetMemos(d);
}

int32_t GoRecord(DATA4* d, uint32_t recno) {
    if (recno < 1 || recno > Count(d)) {
        return kErrData;  // an index entry past the data file
    }
    MoveTo(d);
    int32_t rc = d->m_file->ReadRecord(recno, d->m_record.data());
    if (rc != kOk) {
        d->m_nRecNo = 0;
        d->m_file->BlankRecord(d->m_record.data());
        d->m_stored = d->m_record;
        return rc;
    }
    d->m_stored = d->m_record;
    d->m_nRecNo = recno;
    d->m_bEof = false;
    d->m_bBof = false;
    return kOk;
}

// Past the last record: a blank phantom record.
void GoEof(DATA4* d) {
    MoveTo(d);
    d->m_file->BlankRecord(d->m_record.data());
    d->m_stored = d->m_record;
    d->m_nRecNo = Count(d) + 1;
    d->m_bEof = true;
    d->m_bBof = false;
}

int32_t GoEmpty(DATA4* d) {
    GoEof(d);
    d->m_bBof = true;
    return kNoRecord;
}

int32_t GoCursor(DATA4* d, TAG4& tag) {
    int32_t rc = GoRecord(d, static_cast<uint32_t>(tag.m_cursor.RecNo()));
    d->m_bCursorSynced = rc == kOk;
    return rc;
}

// Puts the selected tag's cursor on the current record.
int32_t SyncCursor(DATA4* d, TAG4& tag) {
    if (d->m_bCursorSynced) {
        return kOk;
    }
    uint8_t key[kIndexMaxKeyBytes];
    TagKey(tag, d->m_stored.data(), key);
    int32_t rc = tag.m_cursor.Seek(key, static_cast<int32_t>(d->m_nRecNo));
    if (rc == kIndexEnd ||
        (rc == kOk && (tag.m_cursor.RecNo() != static_cast<int32_t>(d->m_nRecNo) ||
                       !tag.m_cursor.KeyEquals(key)))) {
        return kErrData;  // the record is missing from its tag
    }
    if (rc == kOk) {
        d->m_bCursorSynced = true;
    }
    return rc;
}

int32_t Edge(DATA4* d, bool bottom) {
    int32_t rc = Settle(d);
    if (rc != kOk) {
        return Fail(d, rc);
    }
    TAG4* tag = d->m_pSelected;
    if (tag == nullptr) {
        if (Count(d) == 0) {
            return GoEmpty(d);
        }
        return Fail(d, GoRecord(d, bottom ? Count(d) : 1));
    }
    rc = bottom ? tag->m_cursor.Last() : tag->m_cursor.First();
    if (rc == kIndexEnd) {
        return GoEmpty(d);
    }
    if (rc != kOk) {
        return Fail(d, rc);
    }
    return Fail(d, GoCursor(d, *tag));
}

int32_t SkipRecordOrder(DATA4* d, int32_t count) {
    const int64_t last = Count(d);
    int64_t from = d->m_bEof ? last + 1 : d->m_nRecNo;
    int64_t target = from + count;
    if (target > last) {
        GoEof(d);
        if (last == 0) {
            d->m_bBof = true;
        }
        return kSkipEof;
    }
    if (target < 1) {
        if (last == 0) {
            GoEmpty(d);
            return kSkipBof;
        }
        int32_t rc = GoRecord(d, 1);
        if (rc != kOk) {
            return Fail(d, rc);
        }
        d->m_bBof = true;
        return kSkipBof;
    }
    return Fail(d, GoRecord(d, static_cast<uint32_t>(target)));
}

int32_t SkipTagOrder(DATA4* d, TAG4& tag, int32_t count) {
    int32_t rc = kOk;
    int64_t steps = count;
    if (d->m_bEof) {
        if (count > 0) {
            return kSkipEof;
        }
        rc = tag.m_cursor.Last();
        ++steps;
    } else {
        rc = SyncCursor(d, tag);
    }
    while (rc == kOk && steps != 0) {
        rc = steps > 0 ? tag.m_cursor.Next() : tag.m_cursor.Prev();
        steps += steps > 0 ? -1 : 1;
    }
    if (rc == kIndexEnd) {
        if (count > 0) {
            GoEof(d);
            return kSkipEof;
        }
        rc = tag.m_cursor.First();
        if (rc == kIndexEnd) {
            GoEmpty(d);
            return kSkipBof;
        }
        if (rc == kOk) {
            rc = GoCursor(d, tag);
        }
        if (rc != kOk) {
            return Fail(d, rc);
        }
        d->m_bBof = true;
        return kSkipBof;
    }
    if (rc != kOk) {
        return Fail(d, rc);
    }
    return Fail(d, GoCursor(d, tag));
}

int32_t NumericTag(DATA4* d, TAG4*& tag) {
    tag = d->m_pSelected;
    if (tag == nullptr) {
        return kErrTagName;
    }
    return Info(*tag).m_cKeyType == 'N' ? kOk : kErrParam;
}

// After Cursor.Seek or Next: the seek result for `key`.
int32_t SeekResult(DATA4* d, TAG4& tag, int32_t rc, const uint8_t* key) {
    if (rc == kIndexEnd) {
        bool empty = tag.m_pIndex->m_file->EntryCount(tag.m_nTag) == 0;
        GoEof(d);
        return empty ? kSeekEmpty : kSeekEof;
    }
    if (rc != kOk) {
        return Fail(d, rc);
    }
    bool exact = tag.m_cursor.KeyEquals(key);
    rc = GoCursor(d, tag);
    if (rc != kOk) {
        return Fail(d, rc);
    }
    return exact ? kSeekFound : kSeekAfter;
}

// --- Index files ---

int32_t TagInfoFor(DATA4* d, const TAG4INFO& tag, CNBIndexTagInfo& info) {
    if (tag.name[0] == '\0' || std::strlen(tag.name) > kIndexMaxNameBytes ||
        tag.expression == nullptr || (tag.filter != nullptr && tag.filter[0] != '\0')) {
        return kErrLayout;
    }
    std::string field = tag.expression;
    field.erase(0, field.find_first_not_of(' '));
    field.erase(field.find_last_not_of(' ') + 1);
    int index = d->m_file->FieldIndex(field.c_str());
    if (index < 0) {
        return kErrLayout;
    }
    const CNBFieldDesc& desc = d->m_file->Fields()[index];
    info.m_strName = tag.name;
    info.m_strField = desc.m_szName;
    info.m_bUnique = tag.unique != 0;
    info.m_bDescending = tag.descending != 0;
    if (desc.m_cType == 'N' || desc.m_cType == 'F') {
        info.m_cKeyType = 'N';
        info.m_nKeyLen = kIndexDoubleKeyBytes;
    } else if (desc.m_cType == 'C') {
        info.m_cKeyType = 'C';
        info.m_nKeyLen = desc.m_nWidth;
    } else {
        return kErrLayout;
    }
    return kOk;
}

// The key field of a stored tag, or null when the data file has no field
// that gives keys of that form.
const FIELD4* KeyField(DATA4* d, const CNBIndexTagInfo& info) {
    int index = d->m_file->FieldIndex(info.m_strField.c_str());
    if (index < 0) {
        return nullptr;
    }
    const FIELD4* field = d->m_fields[index].get();
    char type = field->m_desc.m_cType;
    bool numeric = type == 'N' || type == 'F';
    if (info.m_cKeyType == 'N' ? !numeric || info.m_nKeyLen != kIndexDoubleKeyBytes
                               : type != 'C' || info.m_nKeyLen != field->m_desc.m_nWidth) {
        return nullptr;
    }
    return field;
}

bool TagNameTaken(DATA4* d, const std::string& name) {
    bool taken = false;
    ForEachTag(d, [&](TAG4& tag) {
        taken = taken || strcasecmp(Info(tag).m_strName.c_str(), name.c_str()) == 0;
    });
    return taken;
}

// Fills every tag of `file` from the data file's records.
int32_t BuildTags(DATA4* d, CNBIndexFile& file, CNBDataFile& data) {
    std::vector<CNBIndexRun> runs;
    std::vector<const FIELD4*> fields;
    for (int t = 0; t < file.TagCount(); ++t) {
        runs.emplace_back(file.TagInfo(t).m_nKeyLen);
        runs.back().Reserve(data.RecordCount());
        fields.push_back(KeyField(d, file.TagInfo(t)));
        if (fields.back() == nullptr) {
            return kErrLayout;
        }
    }
    std::vector<char> record(data.RecordLength());
    uint8_t key[kIndexMaxKeyBytes];
    for (uint32_t r = 1; r <= data.RecordCount(); ++r) {
        int32_t rc = data.ReadRecord(r, record.data());
        if (rc != kOk) {
            return rc;
        }
        for (int t = 0; t < file.TagCount(); ++t) {
            const CNBFieldDesc& desc = fields[t]->m_desc;
            if (file.TagInfo(t).m_cKeyType == 'N') {
                NBIndexKeyFromDouble(ReadDouble(desc, record.data() + desc.m_nOffset), key);
            } else {
                std::memcpy(key, record.data() + desc.m_nOffset, desc.m_nWidth);
            }
            runs[t].Add(key, static_cast<int32_t>(r));
        }
    }
    for (int t = 0; t < file.TagCount(); ++t) {
        int32_t rc = file.Rebuild(t, runs[t]);
        if (rc != kOk) {
            return rc;
        }
    }
    return kOk;
}

void ApplyCacheBudget(DATA4* d, CNBIndexFile& file) {
    if (d->m_pCode->m_nTableCacheBytes != 0) {
        file.SetCacheBudget(d->m_pCode->m_nTableCacheBytes / kIndexPageSize);
    }
}

INDEX4* AttachIndex(DATA4* d, const std::string& path, std::unique_ptr<CNBIndexFile> file) {
    ApplyCacheBudget(d, *file);
    auto index = std::make_unique<INDEX4>();
    index->m_pData = d;
    index->m_strPath = path;
    index->m_file = std::move(file);
    for (int t = 0; t < index->m_file->TagCount(); ++t) {
        auto tag = std::make_unique<TAG4>();
        tag->m_pIndex = index.get();
        tag->m_nTag = t;
        tag->m_pField = KeyField(d, index->m_file->TagInfo(t));
        tag->m_cursor.Bind(index->m_file.get(), t);
        index->m_tags.push_back(std::move(tag));
    }
    d->m_indexes.push_back(std::move(index));
    return d->m_indexes.back().get();
}

// A foreign, stale or out-of-date index file: rebuilt from the data file
// with the tags the caller expects, in place or (read-only) in memory.
int32_t RebuildIndex(DATA4* d, const std::string& path, const TAG4INFO* tags,
                     std::unique_ptr<CNBIndexFile>& out) {
    std::vector<CNBIndexTagInfo> infos;
    for (const TAG4INFO* tag = tags; tag->name != nullptr; ++tag) {
        infos.emplace_back();
        int32_t rc = TagInfoFor(d, *tag, infos.back());
        if (rc != kOk) {
            return rc;
        }
    }
    out.reset();
    if (ReadOnly(d)) {
        int32_t rc = CNBIndexFile::CreateInMemory(d->m_file->FileId(), infos, out);
        return rc == kOk ? BuildTags(d, *out, *d->m_file) : rc;
    }
    // Built beside the old file and renamed over it, so that a crash leaves
    // the old index or the new one, never half of one.
    CNBFileSystem& fs = *d->m_pCode->m_pFileSystem;
    const std::string temp = path + ".rebuild";
    int32_t rc = CNBIndexFile::Create(fs, temp, d->m_file->FileId(), infos, false, out);
    if (rc == kOk) {
        rc = BuildTags(d, *out, *d->m_file);
    }
    if (rc == kOk) {
        rc = out->Flush(true);
    }
    if (rc == kOk) {
        rc = fs.Rename(temp, path);
    }
    if (rc == kOk) {
        rc = fs.SyncDirectory(DirectoryOf(path));
    }
    if (rc != kOk) {
        out.reset();
        fs.Remove(temp);
    }
    return rc;
}

// True when the opened index describes this data file as the caller expects.
bool IndexMatches(DATA4* d, CNBIndexFile& file, const TAG4INFO* expected) {
    for (int t = 0; t < file.TagCount(); ++t) {
        if (KeyField(d, file.TagInfo(t)) == nullptr ||
            static_cast<uint32_t>(file.EntryCount(t)) != Count(d)) {
            return false;
        }
    }
    if (expected == nullptr) {
        return true;
    }
    for (const TAG4INFO* tag = expected; tag->name != nullptr; ++tag) {
        CNBIndexTagInfo want;
        if (TagInfoFor(d, *tag, want) != kOk) {
            return false;
        }
        int t = file.FindTag(want.m_strName);
        if (t < 0) {
            return false;
        }
        const CNBIndexTagInfo& have = file.TagInfo(t);
        if (strcasecmp(have.m_strField.c_str(), want.m_strField.c_str()) != 0 ||
            have.m_cKeyType != want.m_cKeyType || have.m_nKeyLen != want.m_nKeyLen ||
            have.m_bUnique != want.m_bUnique || have.m_bDescending != want.m_bDescending) {
            return false;
        }
    }
    return true;
}

bool NamesFree(DATA4* d, const CNBIndexFile& file) {
    for (int t = 0; t < file.TagCount(); ++t) {
        if (TagNameTaken(d, file.TagInfo(t).m_strName)) {
            return false;
        }
    }
    return true;
}

// --- Pack ---

struct CTempFiles {
    CNBFileSystem& fs;
    std::vector<std::string> paths;
    bool bKeep = false;
    ~CTempFiles() {
        if (!bKeep) {
            for (const std::string& path : paths) {
                fs.Remove(path);
            }
        }
    }
};

// Rewrites the table into temporary files (dropping deleted records when
// `dropDeleted`), copying only the memos its records use, rebuilds every
// tag, and renames the new files over the old ones.
int32_t RewriteTable(DATA4* d, bool dropDeleted) {
    if (ReadOnly(d)) {
        return kErrReadOnly;
    }
    for (auto& index : d->m_indexes) {
        if (index->m_file->IsInMemory()) {
            return kErrReadOnly;
        }
    }
    int32_t rc = Settle(d);
    if (rc != kOk) {
        return rc;
    }
    CNBFileSystem& fs = *d->m_pCode->m_pFileSystem;
    CTempFiles temp{fs, {}};
    const std::string dataTemp = d->m_strPath + ".pack";
    const std::string memoPath = SiblingPath(d->m_strPath, ".FPT");
    const std::string memoTemp = memoPath + ".pack";

    std::unique_ptr<CNBDataFile> data;
    temp.paths.push_back(dataTemp);
    rc = CNBDataFile::Create(fs, dataTemp, d->m_file->Fields(), false, data);
    if (rc == kOk) {
        rc = data->Lock(d->m_lockKind);
    }
    std::unique_ptr<CNBMemoFile> memo;
    if (rc == kOk && d->m_memo) {
        temp.paths.push_back(memoTemp);
        rc = CNBMemoFile::Create(fs, memoTemp, false, memo);
    }
    if (rc != kOk) {
        return rc;
    }

    std::vector<char> record(d->m_file->RecordLength());
    std::string bytes;
    for (uint32_t r = 1; r <= Count(d); ++r) {
        rc = d->m_file->ReadRecord(r, record.data());
        if (rc != kOk) {
            return rc;
        }
        if (dropDeleted && record[0] == kRecordDeleted) {
            continue;
        }
        for (FIELD4* field : d->m_memoFields) {
            char* text = record.data() + field->m_desc.m_nOffset;
            uint32_t block = 0;
            if (!ReadMemoBlock(field->m_desc, text, block)) {
                return kErrData;
            }
            if (block == 0) {
                continue;
            }
            rc = d->m_memo->Read(block, bytes);
            uint32_t moved = 0;
            if (rc == kOk) {
                rc = memo->Write(moved, bytes.data(), bytes.size());
            }
            if (rc != kOk) {
                return rc;
            }
            WriteMemoBlock(field->m_desc, text, moved);
        }
        uint32_t recno = 0;
        rc = data->AppendRecord(record.data(), recno);
        if (rc != kOk) {
            return rc;
        }
    }
    rc = data->Flush();
    if (rc == kOk) {
        rc = data->Sync();
    }
    if (rc == kOk && memo) {
        rc = memo->Flush();
        if (rc == kOk) {
            rc = memo->Sync();
        }
    }
    if (rc != kOk) {
        return rc;
    }

    std::vector<std::unique_ptr<CNBIndexFile>> indexes;
    for (auto& index : d->m_indexes) {
        std::vector<CNBIndexTagInfo> infos;
        for (int t = 0; t < index->m_file->TagCount(); ++t) {
            infos.push_back(index->m_file->TagInfo(t));
        }
        const std::string indexTemp = index->m_strPath + ".pack";
        temp.paths.push_back(indexTemp);
        indexes.emplace_back();
        rc = CNBIndexFile::Create(fs, indexTemp, data->FileId(), infos, false, indexes.back());
        if (rc == kOk) {
            rc = BuildTags(d, *indexes.back(), *data);
        }
        if (rc == kOk) {
            rc = indexes.back()->Flush(true);
        }
        if (rc != kOk) {
            return rc;
        }
    }

    // From here on the new files replace the old ones.
    temp.bKeep = true;
    if (memo) {
        rc = fs.Rename(memoTemp, memoPath);
    }
    if (rc == kOk) {
        rc = fs.Rename(dataTemp, d->m_strPath);
    }
    for (size_t i = 0; rc == kOk && i < indexes.size(); ++i) {
        rc = fs.Rename(d->m_indexes[i]->m_strPath + ".pack", d->m_indexes[i]->m_strPath);
    }
    int32_t synced = fs.SyncDirectory(DirectoryOf(d->m_strPath));
    if (rc != kOk) {
        return rc;
    }
    d->m_file = std::move(data);
    if (d->m_pCode->m_nTableCacheBytes != 0) {
        d->m_file->SetCacheBudget(d->m_pCode->m_nTableCacheBytes);
    }
    d->m_memo = std::move(memo);
    for (size_t i = 0; i < indexes.size(); ++i) {
        INDEX4& index = *d->m_indexes[i];
        index.m_file = std::move(indexes[i]);
        ApplyCacheBudget(d, *index.m_file);
        for (auto& tag : index.m_tags) {
            tag->m_cursor.Bind(index.m_file.get(), tag->m_nTag);
        }
    }
    MoveTo(d);
    d->m_file->BlankRecord(d->m_record.data());
    d->m_stored = d->m_record;
    d->m_nRecNo = 0;
    d->m_bEof = false;
    d->m_bBof = false;
    return synced;
}

DATA4* MakeData(Code4* c4, const std::string& path, std::unique_ptr<CNBDataFile> file,
                std::unique_ptr<CNBMemoFile> memo, NBLockKind lock) {
    auto d = std::make_unique<DATA4>();
    d->m_pCode = c4;
    d->m_strPath = path;
    d->m_file = std::move(file);
    d->m_memo = std::move(memo);
    d->m_lockKind = lock;
    if (c4->m_nTableCacheBytes != 0) {
        d->m_file->SetCacheBudget(c4->m_nTableCacheBytes);
    }
    for (const CNBFieldDesc& desc : d->m_file->Fields()) {
        auto field = std::make_unique<FIELD4>();
        field->m_desc = desc;
        field->m_pData = d.get();
        if (desc.m_cType == 'M') {
            d->m_memoFields.push_back(field.get());
        }
        d->m_fields.push_back(std::move(field));
    }
    d->m_record.resize(d->m_file->RecordLength());
    d->m_file->BlankRecord(d->m_record.data());
    d->m_stored = d->m_record;
    d->m_scratch.resize(d->m_file->RecordLength());
    c4->m_vecOpenData.push_back(d.get());
    return d.release();
}

bool Usable(Code4* c4) {
    return c4 != nullptr && c4->m_bInitialised;
}

NBLockKind LockFor(const Code4* c4) {
    return c4->m_nAccessMode == kAccessDenyNone ? NBLockKind::kShared : NBLockKind::kExclusive;
}

int32_t CloseIndex(DATA4* d, INDEX4* index) {
    if (d->m_pSelected != nullptr && d->m_pSelected->m_pIndex == index) {
        d->m_pSelected = nullptr;
        d->m_bCursorSynced = false;
    }
    int32_t rc = index->m_file->IsInMemory() ? kOk : index->m_file->Close();
    for (auto it = d->m_indexes.begin(); it != d->m_indexes.end(); ++it) {
        if (it->get() == index) {
            d->m_indexes.erase(it);
            break;
        }
    }
    return rc;
}

}  // namespace

// --- Internal calls for the field code ---

namespace internal {

char* RecordBuffer(DATA4* data) {
    return data->m_record.data();
}

uint64_t RecordGeneration(DATA4* data) {
    return data->m_nGeneration;
}

int32_t BeginFieldWrite(DATA4* data) {
    if (ReadOnly(data)) {
        return kErrReadOnly;
    }
    if (data->m_bAppending) {
        return kOk;
    }
    if (!OnRecord(data)) {
        return kErrNoRecord;
    }
    data->m_bChanged = true;
    return kOk;
}

int32_t LoadMemo(FIELD4* field) {
    DATA4* d = field->m_pData;
    if (field->m_desc.m_cType != 'M') {
        return Fail(d, kErrParam);
    }
    if (field->m_bMemoLoaded && field->m_nMemoGeneration == d->m_nGeneration) {
        return kOk;
    }
    field->m_strMemo.clear();
    field->m_bMemoChanged = false;
    uint32_t block = 0;
    if (!ReadMemoBlock(field->m_desc, d->m_record.data() + field->m_desc.m_nOffset, block)) {
        return Fail(d, kErrData);
    }
    if (block != 0) {
        if (!d->m_memo) {
            return Fail(d, kErrData);
        }
        int32_t rc = d->m_memo->Read(block, field->m_strMemo);
        if (rc != kOk) {
            field->m_strMemo.clear();
            return Fail(d, rc);
        }
    }
    field->m_bMemoLoaded = true;
    field->m_nMemoGeneration = d->m_nGeneration;
    return kOk;
}

int32_t SetError(DATA4* data, int32_t code) {
    return Fail(data, code);
}

int32_t FlushData(DATA4* d, bool bSync) {
    int32_t rc = d->m_bAppending ? kOk : StoreCurrent(d);
    auto keep = [&rc](int32_t next) {
        if (rc == kOk) {
            rc = next;
        }
    };
    if (ReadOnly(d)) {
        return rc;
    }
    keep(d->m_file->Flush());
    if (bSync) {
        keep(d->m_file->Sync());
    }
    if (d->m_memo) {
        keep(d->m_memo->Flush());
        if (bSync) {
            keep(d->m_memo->Sync());
        }
    }
    for (auto& index : d->m_indexes) {
        if (!index->m_file->IsInMemory()) {
            keep(index->m_file->Flush(bSync));
        }
    }
    return rc;
}

}  // namespace internal

// --- Data files ---

DATA4* d4open(Code4* c4, const char* path) {
    if (!Usable(c4) || path == nullptr) {
        Fail(c4, kErrParam);
        return nullptr;
    }
    CNBFileSystem& fs = *c4->m_pFileSystem;
    std::unique_ptr<CNBDataFile> file;
    int32_t rc = CNBDataFile::Open(fs, path, c4->m_bReadOnly, file);
    NBLockKind lock = LockFor(c4);
    if (rc == kOk) {
        rc = file->Lock(lock);
    }
    std::unique_ptr<CNBMemoFile> memo;
    if (rc == kOk && file->HasMemo()) {
        rc = CNBMemoFile::Open(fs, SiblingPath(path, ".FPT"), c4->m_bReadOnly, memo);
        if (rc == kErrFileNotFound) {
            rc = kErrData;  // the table is incomplete
        }
    }
    if (rc == kOk) {
        for (const CNBFieldDesc& desc : file->Fields()) {
            if (desc.m_cType == 'M' && !memo) {
                rc = kErrData;
            }
        }
    }
    if (rc != kOk) {
        Fail(c4, rc);
        return nullptr;
    }
    return MakeData(c4, path, std::move(file), std::move(memo), lock);
}

DATA4* d4create(Code4* c4, const char* path, const FIELD4INFO* fields, const TAG4INFO* tags) {
    if (!Usable(c4) || path == nullptr || fields == nullptr) {
        Fail(c4, kErrParam);
        return nullptr;
    }
    if (c4->m_bReadOnly) {
        Fail(c4, kErrReadOnly);
        return nullptr;
    }
    std::vector<CNBFieldDesc> descs;
    bool hasMemo = false;
    for (const FIELD4INFO* f = fields; f->name != nullptr; ++f) {
        if (std::strlen(f->name) > kFieldNameMax || f->nulls != 0 || f->dec > 255 || f->type <= 0 ||
            f->type > 127) {
            Fail(c4, kErrLayout);
            return nullptr;
        }
        descs.push_back(MakeFieldDesc(f->name, static_cast<char>(f->type), f->len,
                                      static_cast<uint8_t>(f->dec)));
        hasMemo = hasMemo || f->type == 'M';
    }
    CNBFileSystem& fs = *c4->m_pFileSystem;
    std::unique_ptr<CNBDataFile> file;
    int32_t rc = CNBDataFile::Create(fs, path, descs, c4->m_bSafety, file);
    NBLockKind lock = LockFor(c4);
    if (rc == kOk) {
        rc = file->Lock(lock);
    }
    std::unique_ptr<CNBMemoFile> memo;
    if (rc == kOk && hasMemo) {
        rc = CNBMemoFile::Create(fs, SiblingPath(path, ".FPT"), c4->m_bSafety, memo);
        if (rc != kOk) {
            file.reset();
            fs.Remove(path);
        }
    }
    if (rc != kOk) {
        Fail(c4, rc);
        return nullptr;
    }
    DATA4* d = MakeData(c4, path, std::move(file), std::move(memo), lock);
    if (tags != nullptr && i4create(d, nullptr, tags) == nullptr) {
        int32_t err = c4->m_nErrorCode;
        d4close(d);
        Fail(c4, err);
        return nullptr;
    }
    return d;
}

int32_t d4close(DATA4* d) {
    if (d == nullptr) {
        return kErrParam;
    }
    if (d->m_bAppending) {
        Discard(d);
    }
    int32_t rc = internal::FlushData(d, true);
    while (!d->m_indexes.empty()) {
        int32_t closed = CloseIndex(d, d->m_indexes.back().get());
        rc = rc == kOk ? closed : rc;
    }
    auto& open = d->m_pCode->m_vecOpenData;
    for (auto it = open.begin(); it != open.end(); ++it) {
        if (*it == d) {
            open.erase(it);
            break;
        }
    }
    Fail(d, rc);
    delete d;
    return rc;
}

int32_t d4flush(DATA4* d) {
    if (d == nullptr) {
        return kErrParam;
    }
    return Fail(d, internal::FlushData(d, false));
}

int32_t d4pack(DATA4* d) {
    if (d == nullptr) {
        return kErrParam;
    }
    return Fail(d, RewriteTable(d, true));
}

int32_t d4memoCompress(DATA4* d) {
    if (d == nullptr) {
        return kErrParam;
    }
    if (!d->m_memo) {
        return kOk;
    }
    return Fail(d, RewriteTable(d, false));
}

FIELD4* d4field(DATA4* d, const char* name) {
    if (d == nullptr || name == nullptr) {
        return nullptr;
    }
    int index = d->m_file->FieldIndex(name);
    if (index < 0) {
        Fail(d, kErrFieldName);
        return nullptr;
    }
    return d->m_fields[index].get();
}

TAG4* d4tag(DATA4* d, const char* name) {
    if (d == nullptr) {
        return nullptr;
    }
    if (name == nullptr) {
        if (d->m_pSelected != nullptr) {
            return d->m_pSelected;
        }
        for (auto& index : d->m_indexes) {
            if (!index->m_tags.empty()) {
                return index->m_tags.front().get();
            }
        }
        return nullptr;
    }
    TAG4* found = nullptr;
    ForEachTag(d, [&](TAG4& tag) {
        if (found == nullptr && strcasecmp(Info(tag).m_strName.c_str(), name) == 0) {
            found = &tag;
        }
    });
    if (found == nullptr) {
        Fail(d, kErrTagName);
    }
    return found;
}

TAG4* d4tagSelected(DATA4* d) {
    return d ? d->m_pSelected : nullptr;
}

void d4tagSelect(DATA4* d, TAG4* tag) {
    if (d == nullptr || (tag != nullptr && tag->m_pIndex->m_pData != d)) {
        return;
    }
    if (d->m_pSelected != tag) {
        d->m_pSelected = tag;
        d->m_bCursorSynced = false;
    }
}

// The selected numeric tag and the key's index form, with the current
// record written out first; an error answer otherwise.
static int32_t PrepareNumericSeek(DATA4* d, double key, TAG4*& tag, uint8_t* bytes) {
    if (d == nullptr) {
        return kErrParam;
    }
    int32_t rc = NumericTag(d, tag);
    if (rc == kOk) {
        rc = Settle(d);
    }
    if (rc != kOk) {
        return Fail(d, rc);
    }
    NBIndexKeyFromDouble(key, bytes);
    return kOk;
}

int32_t d4seekDouble(DATA4* d, double key) {
    TAG4* tag = nullptr;
    uint8_t bytes[kIndexDoubleKeyBytes];
    int32_t rc = PrepareNumericSeek(d, key, tag, bytes);
    if (rc != kOk) {
        return rc;
    }
    return SeekResult(d, *tag, tag->m_cursor.Seek(bytes), bytes);
}

int32_t d4seekNextDouble(DATA4* d, double key) {
    TAG4* tag = nullptr;
    uint8_t bytes[kIndexDoubleKeyBytes];
    int32_t rc = PrepareNumericSeek(d, key, tag, bytes);
    if (rc != kOk) {
        return rc;
    }
    uint8_t current[kIndexDoubleKeyBytes];
    if (OnRecord(d)) {
        TagKey(*tag, d->m_stored.data(), current);
        if (std::memcmp(current, bytes, sizeof bytes) == 0) {
            rc = SyncCursor(d, *tag);
            if (rc == kOk) {
                rc = tag->m_cursor.Next();
            }
            return SeekResult(d, *tag, rc, bytes);
        }
    }
    return SeekResult(d, *tag, tag->m_cursor.Seek(bytes), bytes);
}

int32_t d4top(DATA4* d) {
    return d ? Edge(d, false) : kErrParam;
}

int32_t d4bottom(DATA4* d) {
    return d ? Edge(d, true) : kErrParam;
}

int32_t d4skip(DATA4* d, int32_t count) {
    if (d == nullptr) {
        return kErrParam;
    }
    int32_t rc = Settle(d);
    if (rc != kOk) {
        return Fail(d, rc);
    }
    if (d->m_nRecNo == 0) {
        return Fail(d, kErrNoRecord);
    }
    if (count == 0) {
        return OnRecord(d) ? Fail(d, GoRecord(d, d->m_nRecNo)) : kOk;
    }
    if (d->m_pSelected == nullptr) {
        return SkipRecordOrder(d, count);
    }
    return SkipTagOrder(d, *d->m_pSelected, count);
}

int32_t d4eof(DATA4* d) {
    return d && d->m_bEof ? 1 : 0;
}

int32_t d4bof(DATA4* d) {
    return d && d->m_bBof ? 1 : 0;
}

int32_t d4deleted(DATA4* d) {
    if (d == nullptr || (!d->m_bAppending && !OnRecord(d))) {
        return 0;
    }
    return d->m_record[0] == kRecordDeleted ? 1 : 0;
}

int32_t d4recCountDo2(DATA4* d, int32_t) {
    return d ? static_cast<int32_t>(Count(d)) : kErrParam;
}

int32_t d4appendStart(DATA4* d, int32_t useMemoEntries) {
    if (d == nullptr) {
        return kErrParam;
    }
    if (ReadOnly(d)) {
        return Fail(d, kErrReadOnly);
    }
    int32_t rc = Settle(d);
    if (rc != kOk) {
        return Fail(d, rc);
    }
    // The new record starts as a copy of the current one; its memos are
    // copies too, or empty.
    for (FIELD4* field : d->m_memoFields) {
        bool keep = useMemoEntries != 0 && OnRecord(d) && internal::LoadMemo(field) == kOk;
        if (!keep) {
            field->m_strMemo.clear();
        }
        field->m_bMemoChanged = keep && !field->m_strMemo.empty();
        WriteMemoBlock(field->m_desc, d->m_record.data() + field->m_desc.m_nOffset, 0);
    }
    ++d->m_nGeneration;
    for (FIELD4* field : d->m_memoFields) {
        field->m_bMemoLoaded = true;
        field->m_nMemoGeneration = d->m_nGeneration;
    }
    d->m_record[0] = kRecordLive;
    d->m_bAppending = true;
    return kOk;
}

int32_t d4blank(DATA4* d) {
    if (d == nullptr) {
        return kErrParam;
    }
    int32_t rc = internal::BeginFieldWrite(d);
    if (rc != kOk) {
        return Fail(d, rc);
    }
    char flag = d->m_record[0];
    d->m_file->BlankRecord(d->m_record.data());
    d->m_record[0] = flag;
    for (FIELD4* field : d->m_memoFields) {
        field->m_strMemo.clear();
        field->m_bMemoChanged = false;
        field->m_bMemoLoaded = true;
        field->m_nMemoGeneration = d->m_nGeneration;
    }
    return kOk;
}

int32_t d4append(DATA4* d) {
    if (d == nullptr) {
        return kErrParam;
    }
    if (!d->m_bAppending) {
        return Fail(d, kErrParam);
    }
    if (ReadOnly(d)) {
        Discard(d);
        return Fail(d, kErrReadOnly);
    }
    const char* record = d->m_record.data();
    int32_t rc = kOk;
    if (record[0] != kRecordDeleted) {
        ForEachTag(d, [&](TAG4& tag) {
            if (rc == kOk && Info(tag).m_bUnique) {
                rc = CheckUnique(d, tag, record, 0);
            }
        });
    }
    if (rc == kOk) {
        rc = StoreMemos(d);
    }
    uint32_t recno = 0;
    if (rc == kOk) {
        rc = d->m_file->AppendRecord(record, recno);
    }
    if (rc != kOk) {
        Discard(d);
        return Fail(d, rc);
    }
    uint8_t key[kIndexMaxKeyBytes];
    ForEachTag(d, [&](TAG4& tag) {
        TagKey(tag, record, key);
        int32_t inserted =
            tag.m_pIndex->m_file->Insert(tag.m_nTag, key, static_cast<int32_t>(recno));
        rc = rc == kOk ? inserted : rc;
    });
    d->m_stored = d->m_record;
    d->m_nRecNo = recno;
    d->m_bAppending = false;
    d->m_bChanged = false;
    d->m_bEof = false;
    d->m_bBof = false;
    d->m_bCursorSynced = false;
    ClearMemoChanges(d);
    return Fail(d, rc);
}

int32_t d4delete(DATA4* d) {
    if (d == nullptr) {
        return kErrParam;
    }
    int32_t rc = internal::BeginFieldWrite(d);
    if (rc != kOk) {
        return Fail(d, rc);
    }
    d->m_record[0] = kRecordDeleted;
    return kOk;
}

int32_t d4recall(DATA4* d) {
    if (d == nullptr) {
        return kErrParam;
    }
    int32_t rc = internal::BeginFieldWrite(d);
    if (rc != kOk) {
        return Fail(d, rc);
    }
    d->m_record[0] = kRecordLive;
    return kOk;
}

// --- Index files ---

INDEX4* i4create(DATA4* d, const char* path, const TAG4INFO* tags) {
    if (d == nullptr || tags == nullptr) {
        return nullptr;
    }
    if (ReadOnly(d)) {
        Fail(d, kErrReadOnly);
        return nullptr;
    }
    int32_t rc = d->m_bAppending ? kOk : StoreCurrent(d);
    std::vector<CNBIndexTagInfo> infos;
    for (const TAG4INFO* tag = tags; rc == kOk && tag->name != nullptr; ++tag) {
        infos.emplace_back();
        rc = TagInfoFor(d, *tag, infos.back());
        if (rc == kOk && TagNameTaken(d, tag->name)) {
            rc = kErrLayout;
        }
    }
    const std::string indexPath = path ? path : SiblingPath(d->m_strPath, ".NBI");
    std::unique_ptr<CNBIndexFile> file;
    if (rc == kOk) {
        rc = CNBIndexFile::Create(*d->m_pCode->m_pFileSystem, indexPath, d->m_file->FileId(), infos,
                                  d->m_pCode->m_bSafety, file);
    }
    if (rc == kOk && Count(d) > 0) {
        rc = BuildTags(d, *file, *d->m_file);
    }
    if (rc == kOk) {
        rc = file->Flush(true);
    }
    if (rc != kOk) {
        Fail(d, rc);
        return nullptr;
    }
    return AttachIndex(d, indexPath, std::move(file));
}

INDEX4* i4open(DATA4* d, const char* path, const TAG4INFO* expectedTags) {
    if (d == nullptr) {
        return nullptr;
    }
    const std::string indexPath = path ? path : SiblingPath(d->m_strPath, ".NBI");
    int32_t rc = d->m_bAppending ? kOk : StoreCurrent(d);
    std::unique_ptr<CNBIndexFile> file;
    if (rc == kOk) {
        rc = CNBIndexFile::Open(*d->m_pCode->m_pFileSystem, indexPath, ReadOnly(d),
                                d->m_file->FileId(), file);
    }
    if (rc == kOk && !IndexMatches(d, *file, expectedTags)) {
        rc = kErrIndexStale;
    }
    if (rc == kErrIndexStale) {
        rc = expectedTags != nullptr ? RebuildIndex(d, indexPath, expectedTags, file) : kErrData;
    }
    if (rc == kOk && !NamesFree(d, *file)) {
        rc = kErrLayout;
    }
    if (rc != kOk) {
        Fail(d, rc);
        return nullptr;
    }
    return AttachIndex(d, indexPath, std::move(file));
}

int32_t i4close(INDEX4* index) {
    if (index == nullptr) {
        return kErrParam;
    }
    DATA4* d = index->m_pData;
    int32_t rc = d->m_bAppending ? kOk : StoreCurrent(d);
    int32_t closed = CloseIndex(d, index);
    return Fail(d, rc == kOk ? closed : rc);
}

}  // namespace nbcb

// Index files behind the i4 calls: create, open (rebuilding a stale file),
// close, the tags' upkeep from the data file and the unique checks.

#include <strings.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/codebase/data4_internal.h"

namespace nbcb {

namespace {

// A unique tag counts only live records: the id of a deleted record may be
// taken again by a new record.
bool RecordIsLive(void* ctx, int32_t recno) {
    // The record is read into m_scratch, not m_record or m_stored, so a unique check leaves the
    // caller's edits alone. Whatever m_scratch held before is overwritten.
    DATA4* d = static_cast<DATA4*>(ctx);
    // A record that can't be read counts as live, so a failed read can end in a refused key but
    // not in a duplicate being let through.
    if (d->m_file->ReadRecord(static_cast<uint32_t>(recno), d->m_scratch.data()) != kOk) {
        return true;
    }
    return d->m_scratch[0] != kRecordDeleted;
}

}  // namespace

// kErrUnique when a unique tag already holds the record's key for another
// live record.
int32_t CheckUnique(DATA4* d, const TAG4& tag, const char* record, uint32_t except) {
    uint8_t key[kIndexMaxKeyBytes];
    TagKey(tag, record, key);
    int32_t found = 0;
    // The `except` argument is the record's own number, so its existing entry is no conflict.
    // Example: records 3 and 7 hold the same key and 7 is checked. If 3 is deleted, RecordIsLive
    // rejects it and found stays 0, giving kOk; if 3 is live, the result is kErrUnique. Zero can
    // mean "none" because record numbers start at 1.
    int32_t rc = tag.m_pIndex->m_file->FindOther(tag.m_nTag, key, static_cast<int32_t>(except),
                                                 found, RecordIsLive, d);
    if (rc != kOk) {
        return rc;
    }
    return found != 0 ? kErrUnique : kOk;
}

namespace {

// Turns a caller's tag description into the stored form, resolved against the data file's fields.
// The key must be one plain field of type N, F or C; a non-empty filter or any other expression
// ends in kErrLayout. Example: " NAME " on a C field 20 wide gives the field NAME, key type C and
// length 20.
int32_t TagInfoFor(DATA4* d, const TAG4INFO& tag, CNBIndexTagInfo& info) {
    if (tag.name[0] == '\0' || std::strlen(tag.name) > kIndexMaxNameBytes ||
        tag.expression == nullptr || (tag.filter != nullptr && tag.filter[0] != '\0')) {
        return kErrLayout;
    }
    std::string field = tag.expression;
    // For an expression of spaces only, the first erase empties the string; the next one then gets
    // npos + 1, which wraps to 0, and erases nothing.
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
        // N and F fields share one key type, since both are keyed by their double value at a fixed
        // length, whatever the field's width.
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
    // The conditional picks the mismatch test for the key type: a numeric key needs an N or F
    // field and the fixed double length, a character key needs a C field of exactly the key's
    // width. BuildTags relies on this when it copies m_nWidth bytes as a key.
    if (info.m_cKeyType == 'N' ? !numeric || info.m_nKeyLen != kIndexDoubleKeyBytes
                               : type != 'C' || info.m_nKeyLen != field->m_desc.m_nWidth) {
        return nullptr;
    }
    return field;
}

// Looks through the tags of all indexes attached to the table, ignoring case, so "Name" clashes
// with "NAME" even in another index file.
bool TagNameTaken(DATA4* d, const std::string& name) {
    bool taken = false;
    ForEachTag(d, [&](TAG4& tag) {
        taken = taken || strcasecmp(Info(tag).m_strName.c_str(), name.c_str()) == 0;
    });
    return taken;
}

}  // namespace

// Fills every tag of `file` from the data file's records.
int32_t BuildTags(DATA4* d, CNBIndexFile& file, CNBDataFile& data) {
    // One run per tag collects (key, record number) pairs, so the data file is read once however
    // many tags there are. The runs are handed to Rebuild only after the whole pass, so a failed
    // read returns before any tag is touched.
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
    // Deleted records are not skipped: a tag's entry count has to equal the record count, which
    // IndexMatches tests at the next open.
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

void ApplyCacheBudget(DATA4* d) {
    Code4* c4 = d->m_pCode;
    const size_t own = c4->m_nTableCacheBytes;
    // A nonzero table budget is given in full to the data file and again to each index, so with
    // two indexes up to three times that amount applies. Index budgets are counted in pages, hence
    // the division.
    if (own != 0) {
        d->m_file->SetCacheBudget(own);
        for (auto& index : d->m_indexes) {
            index->m_file->SetCacheBudget(own / kIndexPageSize);
        }
        return;
    }
    if (!c4->m_pCachePool) {
        c4->m_pCachePool = std::make_unique<CNBCachePool>(c4->m_nCacheBytes);
    }
    CNBCachePool& pool = *c4->m_pCachePool;
    // Set again on each call, so a changed m_nCacheBytes reaches a pool that already exists.
    pool.SetBudget(c4->m_nCacheBytes);
    d->m_file->SetCachePool(pool);
    if (d->m_memo) {
        d->m_memo->SetCachePool(pool);
    }
    for (auto& index : d->m_indexes) {
        index->m_file->SetCachePool(pool);
    }
}

namespace {

// Takes ownership of an index file whose tags already match the table's fields, so KeyField is not
// expected to return null here. Tags keep raw pointers to the INDEX4 and its file; these stay
// valid when m_indexes grows because the vector holds unique_ptrs.
INDEX4* AttachIndex(DATA4* d, const std::string& path, std::unique_ptr<CNBIndexFile> file) {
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
    // Must follow the push_back, as the budget is handed out by walking m_indexes.
    ApplyCacheBudget(d);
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
    // The expected tags are all resolved before the old file is let go, so a bad list fails with
    // `out` untouched.
    out.reset();
    if (ReadOnly(d)) {
        int32_t rc = CNBIndexFile::CreateInMemory(d->m_file->FileId(), infos, out);
        return rc == kOk ? BuildTags(d, *out, *d->m_file) : rc;
    }
    // Built beside the old file and renamed over it, so that a crash leaves
    // the old index or the new one, never half of one.
    CNBFileSystem& fs = TableFs(d->m_pCode);
    const std::string temp = path + ".rebuild";
    int32_t rc = CNBIndexFile::Create(fs, temp, d->m_file->FileId(), infos, false, out);
    if (rc == kOk) {
        rc = BuildTags(d, *out, *d->m_file);
    }
    // The flush comes before the rename, so the final path does not name an index whose pages are
    // still only cached. The directory sync afterwards makes the rename itself durable.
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
        // An entry count that differs from the record count marks the index as stale: 99 entries
        // against 100 records means a record was added without this tag.
        if (KeyField(d, file.TagInfo(t)) == nullptr ||
            static_cast<uint32_t>(file.EntryCount(t)) != Count(d)) {
            return false;
        }
    }
    if (expected == nullptr) {
        return true;
    }
    // Only the expected tags are compared; further tags in the file are accepted. A rebuild,
    // however, writes just the expected ones, so such extras are gone after it.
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

}  // namespace

int32_t CloseIndex(DATA4* d, INDEX4* index) {
    // The selected tag is owned by the index, so the selection is cleared before the erase below
    // destroys it.
    if (d->m_pSelected != nullptr && d->m_pSelected->m_pIndex == index) {
        d->m_pSelected = nullptr;
        d->m_bCursorSynced = false;
    }
    // The close result is kept and returned after the index is detached, so `index` is dangling
    // for the caller even when closing failed.
    int32_t rc = index->m_file->IsInMemory() ? kOk : index->m_file->Close();
    for (auto it = d->m_indexes.begin(); it != d->m_indexes.end(); ++it) {
        if (it->get() == index) {
            d->m_indexes.erase(it);
            break;
        }
    }
    return rc;
}

INDEX4* i4create(DATA4* d, const char* path, const TAG4INFO* tags) {
    if (d == nullptr || tags == nullptr) {
        return nullptr;
    }
    if (ReadOnly(d)) {
        Fail(d, kErrReadOnly);
        return nullptr;
    }
    // A new index file would be logged while the table's writes are not.
    if (d->m_bBulk) {
        Fail(d, kErrTran);
        return nullptr;
    }
    // BuildTags reads records from the file, so pending edits must be stored first. An open append
    // is left alone: its record is not in the file yet and needs no entry.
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
        rc = CNBIndexFile::Create(TableFs(d->m_pCode), indexPath, d->m_file->FileId(), infos,
                                  d->m_pCode->m_bSafety, file);
    }
    if (rc == kOk && Count(d) > 0) {
        rc = BuildTags(d, *file, *d->m_file);
    }
    if (rc == kOk) {
        rc = file->Flush(true);
    }
    if (d->m_pCode->m_pLog) {
        d->m_pCode->m_pLog->EndDirect();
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
    // An open can turn into a rebuild that creates a file, so bulk loading rules it out just as it
    // does i4create.
    if (d->m_bBulk) {
        Fail(d, kErrTran);
        return nullptr;
    }
    const std::string indexPath = path ? path : SiblingPath(d->m_strPath, ".NBI");
    int32_t rc = d->m_bAppending ? kOk : StoreCurrent(d);
    std::unique_ptr<CNBIndexFile> file;
    if (rc == kOk) {
        rc = CNBIndexFile::Open(TableFs(d->m_pCode), indexPath, ReadOnly(d), d->m_file->FileId(),
                                file);
    }
    if (rc == kOk && !IndexMatches(d, *file, expectedTags)) {
        rc = kErrIndexStale;
    }
    if (rc == kErrIndexStale) {
        // Without a list of expected tags there is nothing to rebuild from, so a stale index is
        // reported as kErrData.
        rc = expectedTags != nullptr ? RebuildIndex(d, indexPath, expectedTags, file) : kErrData;
    }
    // Tested after a possible rebuild, on the tags that would really be attached.
    if (rc == kOk && !NamesFree(d, *file)) {
        rc = kErrLayout;
    }
    if (d->m_pCode->m_pLog) {
        d->m_pCode->m_pLog->EndDirect();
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
    // Fetched now because CloseIndex destroys the index. The current record is stored while the
    // index is still attached, and the index is closed even if that store fails; the store's error
    // then wins over the close's.
    DATA4* d = index->m_pData;
    int32_t rc = d->m_bAppending ? kOk : StoreCurrent(d);
    int32_t closed = CloseIndex(d, index);
    return Fail(d, rc == kOk ? closed : rc);
}

}  // namespace nbcb

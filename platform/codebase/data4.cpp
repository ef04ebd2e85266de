// Data files behind the d4 calls: open, create and close, the cursor in
// record and tag order, seeks, the record buffer with its deferred writes,
// appends.

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/codebase/data4_internal.h"

namespace nbcb {

// Keeps one buffered record per open table and moves it through the file by record number or by
// the selected tag's cursor. m_record holds the working bytes and m_stored the bytes last read or
// written; comparing the two decides which index keys move. Repositioning calls run Settle first,
// which writes a changed record through StoreCurrent or drops an open append, and then load the
// new record through GoRecord. New records go from d4appendStart through field writes to d4append.
// Both write paths finish in EndUnit, which hands the change to the log or to the running
// transaction.
std::string SiblingPath(const std::string& path, const char* extension) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return path + extension;
    }
    return path.substr(0, dot) + extension;
}

namespace {

// Compares index keys rather than record bytes, so a change to a field outside the tag's key
// counts as no difference and costs no index work.
bool KeysDiffer(const TAG4& tag, const char* a, const char* b) {
    uint8_t ka[kIndexMaxKeyBytes];
    uint8_t kb[kIndexMaxKeyBytes];
    TagKey(tag, a, ka);
    TagKey(tag, b, kb);
    return std::memcmp(ka, kb, Info(tag).m_nKeyLen) != 0;
}

// Drops loaded memo text together with its change marks, so the next LoadMemo reads it again from
// the block number in the buffer. Unsaved memo text is lost here.
void ForgetMemos(DATA4* d) {
    for (FIELD4* field : d->m_memoFields) {
        field->m_bMemoLoaded = false;
        field->m_bMemoChanged = false;
        field->m_strMemo.clear();
    }
}

// For use after a successful store: the text stays loaded, as it now matches the file, and just
// the marks go.
void ClearMemoChanges(DATA4* d) {
    for (FIELD4* field : d->m_memoFields) {
        field->m_bMemoChanged = false;
    }
}

// Memo text is held outside the record buffer, so an edited memo can be pending while m_bChanged
// is unset. StoreCurrent therefore asks for both.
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
    // A new generation makes memo text loaded earlier stale, because LoadMemo compares each
    // field's m_nMemoGeneration with this counter.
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
        // An unreadable block number is treated as 0, the value for a memo without a block, so the
        // text is still written.
        if (!ReadMemoBlock(field->m_desc, bytes, block)) {
            block = 0;
        }
        int32_t rc = d->m_memo->Write(block, field->m_strMemo.data(), field->m_strMemo.size());
        if (rc != kOk) {
            return rc;
        }
        // The number held after the write goes back into the record buffer. This is why both
        // callers run StoreMemos before they write the record: the other way round, the stored
        // record would keep the old number.
        WriteMemoBlock(field->m_desc, bytes, block);
    }
    return kOk;
}

}  // namespace

// Writes the buffered change of the current record: unique checks first (a
// refused change leaves the stored record as it was), then memos, the record
// and the tags whose key moved.
int32_t StoreCurrent(DATA4* d) {
    if (!d->m_bChanged && !MemoChanged(d)) {
        return kOk;
    }
    // A change without a current record under it, such as one on the phantom record past the end,
    // has nowhere to go and is dropped without an error.
    if (!OnRecord(d)) {
        Discard(d);
        return kOk;
    }
    if (int32_t refused = WriteRefused(d); refused != kOk) {
        Discard(d);
        return refused;
    }
    const char* now = d->m_record.data();
    const char* before = d->m_stored.data();
    const bool live = now[0] != kRecordDeleted;
    // A recalled record is checked even if its key is unchanged, since no unique check is made
    // while a record is deleted. Example: record 4 with key 7 is deleted, record 9 then takes key
    // 7, and recalling record 4 has to be tested against it.
    const bool recalled = live && before[0] == kRecordDeleted;
    int32_t rc = kOk;
    // These checks run over the tags before anything is written, so a refusal needs no undo in the
    // files.
    ForEachTag(d, [&](TAG4& tag) {
        if (rc == kOk && live && Info(tag).m_bUnique &&
            (recalled || KeysDiffer(tag, now, before))) {
            rc = CheckUnique(d, tag, now, d->m_nRecNo);
        }
    });
    if (rc == kOk) {
        rc = StoreMemos(d);
    }
    if (rc == kOk) {
        rc = d->m_file->WriteRecord(d->m_nRecNo, d->m_record.data());
    }
    if (rc != kOk) {
        // A change the transaction lost fails the whole transaction.
        if (InTransaction(d) && d->m_pCode->m_pLog->m_nTranError == kOk) {
            d->m_pCode->m_pLog->m_nTranError = rc;
        }
        Discard(d);
        return rc;
    }
    // The old key comes from m_stored, so this loop has to run before m_stored is overwritten
    // below. A tag whose key is the same in both buffers is left alone.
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
        // Insert is tried even when Remove failed, and the first error is the one kept. kIndexEnd
        // from Remove means the old entry was not there, which at this point is damaged data and
        // not an ordinary end of the index.
        if (rc == kOk && removed != kOk) {
            rc = removed == kIndexEnd ? kErrData : removed;
        }
        if (rc == kOk && inserted != kOk) {
            rc = inserted;
        }
        // The entry the selected cursor stood on has moved, so the next tag-order step must look
        // up the record's new key first.
        if (&tag == d->m_pSelected) {
            d->m_bCursorSynced = false;
        }
    });
    d->m_stored = d->m_record;
    d->m_bChanged = false;
    ClearMemoChanges(d);
    int32_t unit = EndUnit(d);
    // An index error from the loop outranks the result of EndUnit, but EndUnit runs in both cases.
    return rc == kOk ? unit : rc;
}

// Before every reposition: an open append is dropped, a changed record written.
int32_t Settle(DATA4* d) {
    // An append counts as a record once d4append is called. Skipping, seeking or starting another
    // append before that drops it, and the buffer goes back to the record that was current.
    if (d->m_bAppending) {
        Discard(d);
        return kOk;
    }
    return StoreCurrent(d);
}

// Resets the state tied to the old position but leaves the buffer, m_nRecNo and the end flags to
// the caller. It drops pending changes without writing them, so moves that should keep them call
// Settle beforehand.
void MoveTo(DATA4* d) {
    d->m_bChanged = false;
    d->m_bAppending = false;
    d->m_bCursorSynced = false;
    ++d->m_nGeneration;
    ForgetMemos(d);
}

namespace {

int32_t GoRecord(DATA4* d, uint32_t recno) {
    // The range is tested before MoveTo, so a bad number leaves the current record and its buffer
    // untouched.
    if (recno < 1 || recno > Count(d)) {
        return kErrData;  // an index entry past the data file
    }
    MoveTo(d);
    int32_t rc = d->m_file->ReadRecord(recno, d->m_record.data());
    if (rc != kOk) {
        // After a failed read there is no current record: the number becomes 0, which d4skip
        // refuses with kErrNoRecord, and both buffers are blanked so that no half-read bytes
        // remain.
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
    // The phantom's number is one past the count, 11 in a table of 10 records. m_bEof is what
    // marks it as not being a stored record.
    d->m_nRecNo = Count(d) + 1;
    d->m_bEof = true;
    d->m_bBof = false;
}

// With nothing to stand on, both end flags are set, so d4eof and d4bof each answer 1.
int32_t GoEmpty(DATA4* d) {
    GoEof(d);
    d->m_bBof = true;
    return kNoRecord;
}

// A walk entering another leaf reads that leaf's records ahead: their blocks
// in file order, instead of one read per record in key order.
void ReadAhead(DATA4* d, TAG4& tag) {
    const uint32_t leaf = tag.m_cursor.LeafPage();
    // The last leaf handled is remembered per tag, so steps inside one leaf cost a comparison and
    // the prefetch is asked for once on entering it.
    if (leaf == 0 || leaf == tag.m_nReadAheadLeaf) {
        return;
    }
    tag.m_nReadAheadLeaf = leaf;
    std::vector<uint32_t> recnos;
    if (tag.m_cursor.LeafRecNos(recnos) == kOk) {
        d->m_file->Prefetch(recnos);  // a failed read shows in the record's own read
    }
}

int32_t GoCursor(DATA4* d, TAG4& tag) {
    int32_t rc = GoRecord(d, static_cast<uint32_t>(tag.m_cursor.RecNo()));
    // Set after GoRecord, because MoveTo inside it clears the flag. Here the record was reached
    // through the cursor, so the two agree.
    d->m_bCursorSynced = rc == kOk;
    return rc;
}

// Puts the selected tag's cursor on the current record.
int32_t SyncCursor(DATA4* d, TAG4& tag) {
    if (d->m_bCursorSynced) {
        return kOk;
    }
    uint8_t key[kIndexMaxKeyBytes];
    // The key is built from m_stored, since the index holds the key of the stored record and not
    // of edits still in the buffer.
    TagKey(tag, d->m_stored.data(), key);
    int32_t rc = tag.m_cursor.Seek(key, static_cast<int32_t>(d->m_nRecNo));
    // Record number and key must both match. A seek that stops on a neighbouring entry would
    // otherwise make the next skip start from the wrong place.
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
        // Without a selected tag the order is by record number, so the edges are record 1 and
        // record Count.
        return Fail(d, GoRecord(d, bottom ? Count(d) : 1));
    }
    rc = bottom ? tag->m_cursor.Last() : tag->m_cursor.First();
    if (rc == kIndexEnd) {
        return GoEmpty(d);
    }
    if (rc != kOk) {
        return Fail(d, rc);
    }
    // The read-ahead comes before GoCursor so that the edge record's own read can already profit
    // from it.
    ReadAhead(d, *tag);
    return Fail(d, GoCursor(d, *tag));
}

int32_t SkipRecordOrder(DATA4* d, int32_t count) {
    const int64_t last = Count(d);
    // The sum is done in 64 bits, so a large count cannot overflow. From the end, counting starts
    // at last + 1: with 10 records, a skip of -1 gives 11 - 1 = 10, the last record.
    int64_t from = d->m_bEof ? last + 1 : d->m_nRecNo;
    int64_t target = from + count;
    // Example with 10 records: from record 8, a skip of 5 gives 13, so the position becomes the
    // phantom record 11 and the answer is kSkipEof.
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
        // Set after GoRecord, which clears it. From record 3, a skip of -5 gives -2, so record 1
        // is loaded with the flag up and the answer is kSkipBof.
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
        // Stepping from the end onto the last entry uses up one step. A skip of -3 from the end is
        // therefore Last and then two Prev calls.
        ++steps;
    } else {
        rc = SyncCursor(d, tag);
    }
    while (rc == kOk && steps != 0) {
        rc = steps > 0 ? tag.m_cursor.Next() : tag.m_cursor.Prev();
        steps += steps > 0 ? -1 : 1;
    }
    // Running off the end leaves no usable entry under the cursor. Going forward that means the
    // phantom record; going backward the cursor is put on the first entry again and its record
    // loaded, with m_bBof raised afterwards.
    if (rc == kIndexEnd) {
        if (count > 0) {
            GoEof(d);
            return kSkipEof;
        }
        rc = tag.m_cursor.First();
        // No first entry either means the tag is empty, even though the table itself may hold
        // records.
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
    ReadAhead(d, tag);
    return Fail(d, GoCursor(d, tag));
}

int32_t NumericTag(DATA4* d, TAG4*& tag) {
    tag = d->m_pSelected;
    if (tag == nullptr) {
        return kErrTagName;
    }
    // The numeric seeks encode a double, so a tag of another key type is refused before its keys
    // are compared with one.
    return Info(*tag).m_cKeyType == 'N' ? kOk : kErrParam;
}

// After Cursor.Seek or Next: the seek result for `key`.
int32_t SeekResult(DATA4* d, TAG4& tag, int32_t rc, const uint8_t* key) {
    // The cursor found no entry at or after the key. An empty tag gets its own answer, but the
    // position is the phantom record in both cases.
    if (rc == kIndexEnd) {
        bool empty = tag.m_pIndex->m_file->EntryCount(tag.m_nTag) == 0;
        GoEof(d);
        return empty ? kSeekEmpty : kSeekEof;
    }
    if (rc != kOk) {
        return Fail(d, rc);
    }
    // Shows whether the entry carries the wanted key or a following one. With keys 10 and 20,
    // seeking 20 gives kSeekFound, 15 lands on 20 with kSeekAfter, and 25 gives kSeekEof.
    bool exact = tag.m_cursor.KeyEquals(key);
    rc = GoCursor(d, tag);
    if (rc != kOk) {
        return Fail(d, rc);
    }
    return exact ? kSeekFound : kSeekAfter;
}

// Takes over the opened files and builds the table object around them. The object is listed in
// m_vecOpenData and handed out as a raw pointer, which stays valid until d4close deletes it.
DATA4* MakeData(Code4* c4, const std::string& path, std::unique_ptr<CNBDataFile> file,
                std::unique_ptr<CNBMemoFile> memo, NBLockKind lock) {
    auto d = std::make_unique<DATA4>();
    d->m_pCode = c4;
    d->m_strPath = path;
    d->m_file = std::move(file);
    d->m_memo = std::move(memo);
    d->m_lockKind = lock;
    ApplyCacheBudget(d.get());
    for (const CNBFieldDesc& desc : d->m_file->Fields()) {
        auto field = std::make_unique<FIELD4>();
        field->m_desc = desc;
        field->m_pData = d.get();
        if (desc.m_cType == 'M') {
            // A plain pointer beside the owning one in m_fields, so the memo loops need not pass
            // over the other fields. m_fields keeps the order of Fields(), which d4field relies on
            // when it uses FieldIndex as a subscript.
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
    // Sharing the table takes the explicit kAccessDenyNone mode; every other access mode locks it
    // exclusively.
    return c4->m_nAccessMode == kAccessDenyNone ? NBLockKind::kShared : NBLockKind::kExclusive;
}

}  // namespace

// --- Internal calls for the field code ---

namespace internal {

// Hands out the live buffer. Code that changes it has to call BeginFieldWrite first, or
// StoreCurrent sees no change mark and does not write the bytes.
char* RecordBuffer(DATA4* data) {
    return data->m_record.data();
}

uint64_t RecordGeneration(DATA4* data) {
    return data->m_nGeneration;
}

int32_t BeginFieldWrite(DATA4* data) {
    if (int32_t refused = WriteRefused(data); refused != kOk) {
        return refused;
    }
    // An open append needs no change mark: d4append writes the whole buffer, and Settle tests
    // m_bAppending before it looks at changes.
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
    // Text loaded in this generation is kept, including edits not yet written. Reading it again
    // would overwrite them.
    if (field->m_bMemoLoaded && field->m_nMemoGeneration == d->m_nGeneration) {
        return kOk;
    }
    field->m_strMemo.clear();
    field->m_bMemoChanged = false;
    uint32_t block = 0;
    if (!ReadMemoBlock(field->m_desc, d->m_record.data() + field->m_desc.m_nOffset, block)) {
        return Fail(d, kErrData);
    }
    // Block 0 means the record has no memo, so the text stays empty and counts as loaded, and no
    // memo file is needed.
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
    // Marked as loaded after the read has succeeded, so a failed read is tried again on the next
    // call.
    field->m_bMemoLoaded = true;
    field->m_nMemoGeneration = d->m_nGeneration;
    return kOk;
}

int32_t SetError(DATA4* data, int32_t code) {
    return Fail(data, code);
}

int32_t FlushData(DATA4* d, bool bSync) {
    // A flush does not finish an open append. The new record stays in the buffer and can still be
    // completed or dropped.
    int32_t rc = d->m_bAppending ? kOk : StoreCurrent(d);
    // Keeps the first error. The argument is evaluated before the call, so the later steps still
    // run after an earlier one failed.
    auto keep = [&rc](int32_t next) {
        if (rc == kOk) {
            rc = next;
        }
    };
    if (ReadOnly(d)) {
        return rc;
    }
    keep(FlushCaches(d));
    if (CNBLog* log = d->m_pCode->m_pLog.get()) {
        // The log first, durable up to the table's last change; then the
        // table's committed bytes.
        const std::vector<CNBFileState*> states = TableStates(d);
        // Inside a transaction the commit is left out, since a flush must not make part of the
        // transaction permanent.
        if (!InTransaction(d)) {
            keep(log->Commit(states, false));
        }
        if (d->m_pCode->m_bCommitLater && !bSync) {
            // What the log does not hold on disk yet is written by a later flush.
            keep(log->WriteDurable(states));
        } else {
            keep(log->WriteThrough(states, bSync));
        }
        return rc;
    }
    // Without a log a plain flush stops at writing out the caches; forcing the files to disk
    // happens for bSync alone.
    if (bSync) {
        keep(SyncTableFiles(d));
    }
    return rc;
}

}  // namespace internal

int32_t SyncTableFiles(DATA4* d) {
    int32_t rc = d->m_file->Sync();
    auto keep = [&rc](int32_t next) {
        if (rc == kOk) {
            rc = next;
        }
    };
    if (d->m_memo) {
        keep(d->m_memo->Sync());
    }
    for (auto& index : d->m_indexes) {
        // An in-memory index has no file to write, so it is passed over here and in the other
        // flush and reload loops.
        if (!index->m_file->IsInMemory()) {
            keep(index->m_file->Flush(true));
        }
    }
    return rc;
}

int32_t FlushCaches(DATA4* d) {
    if (ReadOnly(d)) {
        return kOk;
    }
    int32_t rc = d->m_file->Flush();
    // Unlike SyncTableFiles, this stops at the first failure and leaves the remaining caches
    // unflushed.
    if (rc == kOk && d->m_memo) {
        rc = d->m_memo->Flush();
    }
    for (auto& index : d->m_indexes) {
        if (rc == kOk && !index->m_file->IsInMemory()) {
            rc = index->m_file->Flush(false);
        }
    }
    return rc;
}

std::vector<CNBFileState*> TableStates(DATA4* d) {
    std::vector<CNBFileState*> out;
    CNBLog* log = d->m_pCode->m_pLog.get();
    if (log == nullptr) {
        return out;
    }
    auto add = [&](const std::string& path) {
        // Files the log does not know are left out, so the list can be shorter than the table's
        // set of files, and it is empty without a log.
        if (CNBFileState* state = log->Find(path)) {
            out.push_back(state);
        }
    };
    add(d->m_strPath);
    if (d->m_memo) {
        add(d->m_memo->Path());
    }
    for (auto& index : d->m_indexes) {
        if (!index->m_file->IsInMemory()) {
            add(index->m_strPath);
        }
    }
    return out;
}

int32_t EndUnit(DATA4* d) {
    CNBLog* log = d->m_pCode->m_pLog.get();
    // With no log, or during a bulk load, there is no unit to close, and the change stays in the
    // caches until a flush.
    if (log == nullptr || d->m_bBulk) {
        return kOk;
    }
    if (InTransaction(d)) {
        // In a transaction the change is not committed here. The table is just marked as touched
        // by it.
        d->m_bTouched = true;
        return SpillTran(d->m_pCode);
    }
    const std::vector<CNBFileState*> states = TableStates(d);
    int32_t rc = FlushCaches(d);
    if (rc == kOk) {
        rc = log->Commit(states, false);
    }
    // After a failed commit the caches hold changes the log does not have. The pending changes are
    // dropped and the table is read again, so memory and files agree.
    if (rc != kOk) {
        for (CNBFileState* state : states) {
            state->DropPending();
        }
        ReloadTable(d);
    }
    return rc;
}

int32_t ReloadTable(DATA4* d) {
    // The position is noted first, as it is needed after the reload. 0 stands for the end and
    // fails the range test below.
    const uint32_t recno = d->m_bEof ? 0 : d->m_nRecNo;
    MoveTo(d);
    int32_t rc = d->m_file->Reload();
    if (rc == kOk && d->m_memo) {
        rc = d->m_memo->Reload();
    }
    for (auto& index : d->m_indexes) {
        if (rc == kOk && !index->m_file->IsInMemory()) {
            rc = index->m_file->Reload();
        }
        // The cursors are bound anew even after an error, because a position from before the
        // reload may point at pages that have changed.
        for (auto& tag : index->m_tags) {
            tag->m_cursor.Bind(index->m_file.get(), tag->m_nTag);
        }
    }
    d->m_bTouched = false;
    if (rc != kOk) {
        return rc;
    }
    ApplyCacheBudget(d);
    // The count may have shrunk. If an append made record 11 current and its commit failed, a
    // reloaded count of 10 puts 11 out of range and the position goes to the end.
    if (recno >= 1 && recno <= Count(d)) {
        return GoRecord(d, recno);
    }
    GoEof(d);
    return kOk;
}

// --- Data files ---

DATA4* d4open(Code4* c4, const char* path) {
    if (!Usable(c4) || path == nullptr) {
        Fail(c4, kErrParam);
        return nullptr;
    }
    if (NeedsRecovery(c4)) {
        Fail(c4, kErrData);
        return nullptr;
    }
    CNBFileSystem& fs = TableFs(c4);
    // A pack without a log that stopped half way is finished first.
    int32_t rc = kOk;
    if (fs.Exists(internal::PackIntentPath(path))) {
        rc = c4->m_bReadOnly ? kErrData : internal::FinishPackIntent(fs, path);
    }
    std::unique_ptr<CNBDataFile> file;
    if (rc == kOk) {
        rc = CNBDataFile::Open(fs, path, c4->m_bReadOnly, file);
    }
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
        // d4create gives the memo file the data file's id, so a mismatch shows files that do not
        // belong together. An id of 0 means none was recorded and is accepted.
        if (rc == kOk && memo->DataFileId() != 0 && memo->DataFileId() != file->FileId()) {
            rc = kErrData;  // the memo file of another data file (a crash mid-pack)
        }
    }
    if (rc == kOk) {
        // A memo field without an open memo file would fail later, on the first access to its
        // text, so the table is refused at opening.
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
    // A crashed run's log may still hold commits of the file this replaces.
    if (NeedsRecovery(c4)) {
        Fail(c4, kErrData);
        return nullptr;
    }
    std::vector<CNBFieldDesc> descs;
    bool hasMemo = false;
    // The array ends at an entry with a null name. The limits on type and dec keep the casts below
    // from cutting values off.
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
    CNBFileSystem& fs = TableFs(c4);
    std::unique_ptr<CNBDataFile> file;
    int32_t rc = CNBDataFile::Create(fs, path, descs, c4->m_bSafety, file);
    NBLockKind lock = LockFor(c4);
    if (rc == kOk) {
        rc = file->Lock(lock);
    }
    std::unique_ptr<CNBMemoFile> memo;
    if (rc == kOk && hasMemo) {
        rc =
            CNBMemoFile::Create(fs, SiblingPath(path, ".FPT"), c4->m_bSafety, memo, file->FileId());
        if (rc != kOk) {
            // The data file is closed before it is removed, so a failed create does not leave a
            // table without its memo file.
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
        // The code is saved first because d4close reports its own result through Fail and could
        // replace the reason i4create failed.
        int32_t err = c4->m_nErrorCode;
        d4close(d);
        Fail(c4, err);
        return nullptr;
    }
    if (c4->m_pLog) {
        c4->m_pLog->EndDirect();
    }
    return d;
}

int32_t d4close(DATA4* d) {
    if (d == nullptr) {
        return kErrParam;
    }
    // The order matters: the transaction is undone and an open append dropped before the flush, so
    // neither reaches the files as finished work. Indexes are closed after the flush that still
    // writes to them.
    if (InTransaction(d)) {
        RollbackTran(d->m_pCode);
    }
    if (d->m_bAppending) {
        Discard(d);
    }
    int32_t rc = EndBulkLoad(d);
    const int32_t flushed = internal::FlushData(d, true);
    rc = rc == kOk ? flushed : rc;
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
    // Must come before the delete, since Fail works on d. The object is gone after this call even
    // when an error is returned.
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
    // Without a name the answer is the selected tag, or else the first tag of the first index that
    // has one. Having no tag at all gives null without setting an error.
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
        // Names match regardless of case, and the first match in tag order wins if two indexes use
        // the same name.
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
    // A tag of another table is ignored silently, as its cursor would deliver record numbers that
    // mean nothing here. A null tag selects record order.
    if (d == nullptr || (tag != nullptr && tag->m_pIndex->m_pData != d)) {
        return;
    }
    if (d->m_pSelected != tag) {
        d->m_pSelected = tag;
        // The current record stays where it is. The new tag's cursor is placed on it when a skip
        // next needs it.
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
        // The write has to come before the seek, because storing the current record may move its
        // own entry in the tag being searched.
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
        // If the current record already has the key, the search goes one entry on; otherwise it is
        // a plain seek. With entries 5 (record 3), 5 (record 7) and 8 (record 2), repeated calls
        // for 5 from record 3 give record 7 with kSeekFound, then record 2 with kSeekAfter.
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
        // A skip of 0 reads the current record from the data file again, after Settle has written
        // any change. On the phantom record there is nothing to read, and the answer is kOk.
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
    // During an append the flag of the new record in the buffer counts, even though that record
    // has no number yet.
    if (d == nullptr || (!d->m_bAppending && !OnRecord(d))) {
        return 0;
    }
    return d->m_record[0] == kRecordDeleted ? 1 : 0;
}

int32_t d4recCountDo2(DATA4* d, int32_t) {
    return d ? static_cast<int32_t>(Count(d)) : kErrParam;
}

int32_t d4scanLong(DATA4* d, FIELD4* field,
                   const std::function<bool(uint32_t recno, bool deleted, int32_t value)>& fn) {
    if (d == nullptr || field == nullptr || field->m_pData != d) {
        return kErrParam;
    }
    // The scan reads from the data file and not the buffer, so a pending change is stored first.
    // The current record stays current, but an open append is dropped.
    int32_t rc = Settle(d);
    if (rc != kOk) {
        return Fail(d, rc);
    }
    // Reads in runs of records: a record at a time would pay the cache's
    // lookup and a copy of the whole record for one flag and one field.
    const uint32_t length = d->m_file->RecordLength();
    // About 256 KiB per read: records of 100 bytes give runs of 2621. The lower bound of 1 covers
    // records longer than that.
    const uint32_t run = std::max<uint32_t>(1, (256u << 10) / length);
    std::vector<char> records(static_cast<size_t>(run) * length);
    const uint32_t count = Count(d);
    for (uint32_t first = 1; first <= count; first += run) {
        // The last run is cut to what is left. With 5000 records in runs of 2621, the second run
        // starts at 2622 and takes 2379.
        const uint32_t take = std::min(run, count - first + 1);
        rc = d->m_file->ReadRecords(first, take, records.data());
        if (rc != kOk) {
            return Fail(d, rc);
        }
        for (uint32_t i = 0; i < take; ++i) {
            const char* record = records.data() + static_cast<size_t>(i) * length;
            // A false answer from the callback ends the scan early, which is a normal finish and
            // not an error.
            if (!fn(first + i, record[0] == kRecordDeleted,
                    ReadLong(field->m_desc, record + field->m_desc.m_nOffset))) {
                return kOk;
            }
        }
    }
    return kOk;
}

int32_t d4appendStart(DATA4* d, int32_t useMemoEntries) {
    if (d == nullptr) {
        return kErrParam;
    }
    if (int32_t refused = WriteRefused(d); refused != kOk) {
        return Fail(d, refused);
    }
    int32_t rc = Settle(d);
    if (rc != kOk) {
        return Fail(d, rc);
    }
    // The new record starts as a copy of the current one; its memos are
    // copies too, or empty.
    for (FIELD4* field : d->m_memoFields) {
        // The text must be loaded before the block number is set to 0 below, because LoadMemo
        // finds it through that number in the buffer.
        bool keep = useMemoEntries != 0 && OnRecord(d) && internal::LoadMemo(field) == kOk;
        if (!keep) {
            field->m_strMemo.clear();
        }
        // Copied text is marked as changed, so d4append writes it for the new record. With the
        // number cleared, the write starts from block 0 and not from the block the source record
        // still uses.
        field->m_bMemoChanged = keep && !field->m_strMemo.empty();
        WriteMemoBlock(field->m_desc, d->m_record.data() + field->m_desc.m_nOffset, 0);
    }
    // The generation moves on for the new record, so the memo fields are stamped with the new
    // number. Otherwise LoadMemo would treat the copied text as stale and clear it.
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
    // Blanking clears the contents but must not change whether the record is deleted, so the flag
    // is put back.
    d->m_record[0] = flag;
    for (FIELD4* field : d->m_memoFields) {
        field->m_strMemo.clear();
        // Unmarked on purpose: StoreMemos then skips the field, and the blanked memo reference in
        // the buffer is what gets stored.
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
    if (int32_t refused = WriteRefused(d); refused != kOk) {
        Discard(d);
        return Fail(d, refused);
    }
    const char* record = d->m_record.data();
    int32_t rc = kOk;
    // A record deleted before it is appended skips the unique checks, but its keys still go into
    // each tag further down.
    if (record[0] != kRecordDeleted) {
        ForEachTag(d, [&](TAG4& tag) {
            if (rc == kOk && Info(tag).m_bUnique) {
                // Record number 0 is passed because the new record has none yet, while
                // StoreCurrent passes the number of the record being changed.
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
    // Back to the record that was current before d4appendStart: m_stored and m_nRecNo have not
    // been touched up to here.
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
    int32_t unit = EndUnit(d);
    return Fail(d, rc == kOk ? unit : rc);
}

int32_t d4delete(DATA4* d) {
    if (d == nullptr) {
        return kErrParam;
    }
    int32_t rc = internal::BeginFieldWrite(d);
    if (rc != kOk) {
        return Fail(d, rc);
    }
    // Just the flag in the buffer changes. The deletion reaches the file with the next Settle or
    // flush, or with d4append if an append is open.
    d->m_record[0] = kRecordDeleted;
    return kOk;
}

int32_t d4outsideTran(DATA4* d, int32_t on) {
    if (d == nullptr) {
        return kErrParam;
    }
    d->m_bOutside = on != 0;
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
    // As with deleting, this is a buffered change. When it is stored, StoreCurrent sees the flag
    // go from deleted to live and repeats the unique checks.
    d->m_record[0] = kRecordLive;
    return kOk;
}

int32_t d4refreshRecord(DATA4* d) {
    if (d == nullptr) {
        return kErrParam;
    }
    // Goes back to the bytes in m_stored without reading the file. Unsaved field and memo edits
    // are lost, and so is an open append.
    Discard(d);
    return kOk;
}

}  // namespace nbcb

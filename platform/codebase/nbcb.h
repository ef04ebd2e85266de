#pragma once
// The native table engine: the calls the table classes make on data (.NBT),
// memo (.FPT) and index (.NBI) files. One Code4 context per thread at a time.
//
//   nbcb::Code4 c4;
//   nbcb::code4initLow(&c4, nbcb::kInterfaceVersion);
//   c4.m_nAccessMode = nbcb::kAccessDenyReadWrite;
//   static const nbcb::FIELD4INFO fields[] = {
//       {"idRecord", 'N', 10, 0, 0}, {"Subject", 'C', 255, 0, 0}, {"Notes", 'M', 10, 0, 0},
//       {nullptr, 0, 0, 0, 0}};
//   static const nbcb::TAG4INFO tags[] = {
//       {"tRecordId", "idRecord", nullptr, nbcb::kErrUnique, 0}, {nullptr, nullptr, nullptr, 0,
//       0}};
//   nbcb::DATA4* data = nbcb::d4create(&c4, "/db/DEFECTS.NBT", fields, nullptr);
//   nbcb::INDEX4* index = nbcb::i4create(data, "/db/DEFECTS.NBI", tags);
//   nbcb::Field4 id(data, "IDRECORD");          // names are case-insensitive
//   nbcb::d4appendStart(data, 0);
//   nbcb::d4blank(data);
//   id.AssignLong(42);
//   nbcb::d4append(data);                       // -340 when tRecordId already holds 42
//   nbcb::d4tagSelect(data, nbcb::d4tag(data, "tRecordId"));
//   if (nbcb::d4seekDouble(data, 42) == nbcb::kSeekFound) { ... id.Long() == 42 ... }
//   nbcb::i4close(index);
//   nbcb::d4close(data);
//   nbcb::code4initUndo(&c4);
//
// Results: 0 success, the positive results and negative errors of
// engine_codes.h. Every error is also stored in the context's error code;
// an error never blocks later calls (error4set(c4, 0) clears it).
//
// The record buffer: field assignments, d4delete and d4recall change the
// current record in memory; the change reaches the file on the next
// reposition (seek, top, bottom, skip, append start), d4flush or d4close. A
// change that would give a unique tag a duplicate key is refused there: the
// stored record stays as it was and the call answers -340.
//
// Durability: a context with a log (code4logCreate) keeps every change of
// its tables in memory until it is committed to the log; nothing uncommitted
// reaches a table file. Inside code4tranStart .. code4tranCommit the changes
// of all tables commit as one unit with one log sync, and code4tranRollback
// undoes them all (records, memos, index entries, counts). Outside a
// transaction each record write is a unit of its own, durable at the next
// d4flush, code4flush or close. A -340 met by a deferred write inside a
// transaction fails it: the commit rolls back and answers -340. After a crash
// the next context's d4open answers -200 until _mainLog4Fix has replayed the
// crashed run's log.
//
//   nbcb::code4logCreate(&c4, "/db/Log/NBACTIVE.LOG", nullptr);
//   nbcb::code4tranStart(&c4);
//   ... appends and updates in several tables ...
//   if (nbcb::code4tranCommit(&c4) != 0) { ... rolled back ... }

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/codebase/engine_codes.h"
#include "platform/codebase/field_codec.h"

namespace nbcb {

class CNBFileSystem;
class CNBCachePool;
namespace internal {
class CNBLog;
class CNBGroupFlush;
}  // namespace internal

// One field of a layout; an array of them ends with a null name. type is the
// letter: C (text, width <= 255), N and F (ASCII numbers, width <= 100),
// L (1), T (8), M (10). nulls must be 0.
struct FIELD4INFO {
    const char* name;
    int16_t type;
    uint16_t len;
    uint16_t dec;
    uint16_t nulls;
};

// One tag of an index layout; an array of them ends with a null name. The key
// expression is a single field name (N, F or C field). unique: 0 duplicates
// allowed, kErrUnique (any non-zero) duplicates refused. filter must be null
// and descending 0.
struct TAG4INFO {
    const char* name;
    const char* expression;
    const char* filter;
    int16_t unique;
    uint16_t descending;
};

struct DATA4;   // an open data file with its cursor and record buffer
struct TAG4;    // a tag of an open index, owned by its DATA4
struct INDEX4;  // an open index file, owned by its DATA4
struct FIELD4;  // a field of an open data file, owned by its DATA4

// The engine context. Settings are plain members the caller sets after
// code4initLow; the ones marked "accepted" exist for callers that set them and
// have no effect.
class Code4 {
public:
    Code4();
    ~Code4();
    Code4(const Code4&) = delete;
    Code4& operator=(const Code4&) = delete;

    int32_t m_nAccessMode = kAccessDenyNone;  // lock d4open takes: kAccess...
    bool m_bReadOnly = false;  // open files read-only; an index is rebuilt in memory only
    bool m_bSafety = true;     // d4create/i4create refuse an existing file
    int32_t m_nErrorCode = 0;  // last error; error4set(c4, 0) clears it
    // One cache budget, in bytes, for the data, memo and index files of all
    // the context's tables, least recently used across them; it also counts
    // against the process-wide cap (CNBCacheBudget). Read at every open.
    size_t m_nCacheBytes = size_t{4} << 20;
    // When not 0: each data and index file opened or created later gets a
    // budget of its own of this many bytes instead of sharing m_nCacheBytes.
    size_t m_nTableCacheBytes = 0;
    // Accepted.
    int16_t m_nCompatibility = 0;
    int32_t m_nOptimize = 0;
    int16_t m_nLockAttempts = 30;
    int32_t m_nMemExpand = 1;
    int32_t m_nFlags = 0;
    // Group commit: while set, code4tranCommit (and the unit d4flush commits
    // outside a transaction) answers once the unit is in the log, before the
    // disk has it, and d4flush writes to the table files only changes the
    // disk holds already. The committer releases its locks and waits on
    // code4logMark; the others' units share its flush. Durability still
    // follows commit order: no unit is on disk before the ones committed
    // before it.
    bool m_bCommitLater = false;

    // Engine-internal state.
    bool m_bInitialised = false;
    CNBFileSystem* m_pFileSystem = nullptr;      // all storage I/O; the process default unless set
    std::unique_ptr<CNBCachePool> m_pCachePool;  // made at the first open
    std::vector<DATA4*> m_vecOpenData;
    std::unique_ptr<internal::CNBLog> m_pLog;  // null: no log, no transactions
};

// Context.
int32_t code4initLow(Code4* c4, int32_t version);  // kErrVersion unless kInterfaceVersion
int32_t code4initUndo(Code4* c4);                  // closes every file, ends the context
int32_t code4flush(Code4* c4);                     // d4flush of every open data file
int32_t code4close(Code4* c4);                     // d4close of every open data file
int32_t error4set(Code4* c4, int32_t code);        // sets the error code, answers the old one
int32_t error4code(const Code4* c4);

// The transaction log, held locked for the context's life (a second context
// or process is refused with kErrInUse). Must come before the first d4open.
// With m_bSafety an existing file is refused; otherwise it is replaced, a
// crashed run's log at that path being replayed first. Any other unfinished
// log in its folder makes d4open and d4pack answer -200 until it is fixed.
int32_t code4logCreate(Code4* c4, const char* path, const char* userId);
// kErrTran without a log, inside a transaction, or (commit, rollback) outside one.
int32_t code4tranStart(Code4* c4);
int32_t code4tranCommit(Code4* c4);  // non-zero: rolled back
int32_t code4tranRollback(Code4* c4);
int32_t code4tranStatus(const Code4* c4);  // kTranActive inside a transaction, else 0

// What a context has committed up to a moment. Wait answers kOk once the
// log holds all of it on disk, kErrSync when it never will (a failed flush,
// the log closed or broken first, no flush within the wait's bound). Any
// thread may wait, without the context and while it is used for more
// commits: one fdatasync serves every unit appended before it started, and a
// waiter that finds one under way joins the next. An empty mark (no log,
// nothing committed) answers kOk.
//
//     c4.m_bCommitLater = true;
//     ... code4tranStart, changes, code4tranCommit, under the caller's lock ...
//     nbcb::CNBLogMark mark = nbcb::code4logMark(&c4);
//     ... release the lock ...
//     if (mark.Wait() != nbcb::kOk) { ... not acknowledged ... }
class CNBLogMark {
public:
    int32_t Wait() const;
    bool Empty() const { return m_pFlush == nullptr; }

private:
    friend CNBLogMark code4logMark(Code4* c4);
    std::shared_ptr<internal::CNBGroupFlush> m_pFlush;
    uint64_t m_nLsn = 0;
};
CNBLogMark code4logMark(Code4* c4);
// When the log is checkpointed at a commit (its pages written to the table
// files, then it starts again from its head): once it passes `bytes`, or
// once its oldest frame is `seconds` old (0: no age). 64 MB and no age until
// set. kErrTran without a log; a bound under 64 KB is taken as 64 KB.
int32_t code4logLimits(Code4* c4, uint64_t bytes, uint32_t seconds);
// The log's own counts since code4logCreate.
struct CNBLogCounts {
    uint64_t m_nBytesWritten = 0;  // frames appended, in bytes
    uint64_t m_nLargest = 0;       // the longest the log grew, in bytes
    uint64_t m_nCheckpoints = 0;   // restarts from the head
};
CNBLogCounts code4logCounts(const Code4* c4);
// Repairs the tables from the unfinished logs of the folder of argv[2]
// (argv: "main", "-log", path), oldest first: 0 done, 1 bad arguments, 2 the
// log is missing or unreadable, 3 its header is foreign or damaged, 4 an I/O
// error (run it again). fs: the process default unless given.
int32_t _mainLog4Fix(int32_t argc, const char* const* argv, int32_t reserved,
                     CNBFileSystem* fs = nullptr);

// Data files. d4open answers null with the error in the context: -64 missing,
// -200 not a valid data file, kErrInUse locked by another opener.
DATA4* d4open(Code4* c4, const char* path);
DATA4* d4create(Code4* c4, const char* path, const FIELD4INFO* fields, const TAG4INFO* tags);
int32_t d4close(DATA4* data);  // inside a transaction: rolls it back first
int32_t d4flush(DATA4* data);
int32_t d4pack(DATA4* data);
int32_t d4memoCompress(DATA4* data);
FIELD4* d4field(DATA4* data, const char* name);  // null (kErrFieldName) when none
TAG4* d4tag(DATA4* data, const char* name);      // null name: the selected tag, else the first
TAG4* d4tagSelected(DATA4* data);                // null: record order
void d4tagSelect(DATA4* data, TAG4* tag);        // null: record order
int32_t d4seekDouble(DATA4* data, double key);   // kSeekFound / kSeekAfter / kSeekEof / kSeekEmpty
int32_t d4seekNextDouble(DATA4* data, double key);
int32_t d4top(DATA4* data);                  // kNoRecord on an empty table
int32_t d4bottom(DATA4* data);               // kNoRecord on an empty table
int32_t d4skip(DATA4* data, int32_t count);  // kSkipEof / kSkipBof at the ends
int32_t d4eof(DATA4* data);
int32_t d4bof(DATA4* data);
int32_t d4deleted(DATA4* data);
int32_t d4recCountDo2(DATA4* data, int32_t reserved);  // every record, deleted ones included
// Visits every record in record order without making it current: its
// number, whether it is deleted, and a numeric field as f4long reads it. The
// changed current record is stored first and an open append dropped, as any
// move does; the current record stays. fn answering false ends the walk.
int32_t d4scanLong(DATA4* data, FIELD4* field,
                   const std::function<bool(uint32_t recno, bool deleted, int32_t value)>& fn);
int32_t d4appendStart(DATA4* data, int32_t useMemoEntries);
int32_t d4blank(DATA4* data);
int32_t d4append(DATA4* data);
int32_t d4delete(DATA4* data);
int32_t d4recall(DATA4* data);
// Drops the buffered changes of the current record (and an open append):
// the buffer is the stored record again.
int32_t d4refreshRecord(DATA4* data);
// Marks the table's writes as units of their own even inside a transaction,
// so that a rollback keeps them (a message log that explains the failure).
int32_t d4outsideTran(DATA4* data, int32_t on);
// Fills a table nobody else sees yet (a database built aside and put in
// place once whole): while on, the table's writes go straight to its files,
// neither logged nor part of a transaction, and turning it off (or d4close)
// writes them out and syncs the files once. A crash before that leaves the
// table's files torn, so the caller must be able to throw them away; the
// context's other tables keep their crash safety. kErrTran while the open
// transaction holds changes of the table, or while the log holds changes of
// it that a recovery would replay over the direct writes (outside a
// transaction the log is checkpointed first). d4pack, d4memoCompress,
// i4create and i4open answer kErrTran on such a table.
int32_t d4bulkLoad(DATA4* data, int32_t on);

// Index files. i4open rebuilds a foreign or stale index from the data file
// with the expected tags (in place, or in memory on a read-only context);
// without them such an index answers -200.
INDEX4* i4create(DATA4* data, const char* path, const TAG4INFO* tags);
INDEX4* i4open(DATA4* data, const char* path, const TAG4INFO* expectedTags = nullptr);
int32_t i4close(INDEX4* index);

// Fields of the current record.
int f4int(const FIELD4* field);  // "*" overflow reads 0
int32_t f4long(const FIELD4* field);
double f4double(const FIELD4* field);
char* f4ptr(FIELD4* field);  // the stored bytes, f4len of them, not terminated
uint32_t f4len(const FIELD4* field);
int f4decimals(const FIELD4* field);
int f4null(const FIELD4* field);  // always 0: nulls are never allowed
char f4type(const FIELD4* field);
const char* f4name(const FIELD4* field);
int32_t f4assignDateTime(FIELD4* field, const char* text);  // "YYYYMMDDhh:mm:ss", blanks empty
uint32_t f4memoLen(FIELD4* field);
const char* f4memoPtr(FIELD4* field);  // f4memoLen bytes, followed by a zero byte
const char* f4memoStr(FIELD4* field);
int32_t f4memoSetLen(FIELD4* field, uint32_t len);  // cut or zero-extend the memo

// A text value with a work buffer.
class Str4 {
public:
    virtual ~Str4();
    virtual const char* Ptr() const = 0;  // Len() bytes, not terminated
    virtual uint32_t Len() const = 0;
    virtual const char* Str();  // the text, zero-terminated, in the work buffer

protected:
    std::string m_strWork;
};

// A field of an open data file, read and written in the current record.
class Field4 : public Str4 {
public:
    Field4() = default;
    Field4(DATA4* data, const char* name);
    explicit Field4(FIELD4* field) : m_pField(field) {}

    int32_t Init(DATA4* data, const char* name);  // kErrFieldName when there is none
    void Init(FIELD4* field) { m_pField = field; }
    bool IsValid() const { return m_pField != nullptr; }
    FIELD4* Handle() const { return m_pField; }

    const char* Ptr() const override;
    uint32_t Len() const override;
    // C raw, N/F the ASCII text, L the character, T the 16-character storage
    // text (16 blanks when empty), M the memo text.
    const char* Str() override;

    int32_t Assign(const char* text);  // cut to the width or blank-filled; null = empty
    int32_t Assign(const char* text, uint32_t len);
    int32_t AssignLong(int32_t value);
    int32_t AssignDouble(double value);  // kErrOverflow when "*" had to be stored
    int32_t AssignDateTime(const char* text) { return f4assignDateTime(m_pField, text); }

    int Int() const { return f4int(m_pField); }
    int32_t Long() const { return f4long(m_pField); }
    double Double() const { return f4double(m_pField); }
    int Decimals() const { return f4decimals(m_pField); }
    char Type() const { return f4type(m_pField); }
    const char* Name() const { return f4name(m_pField); }

protected:
    FIELD4* m_pField = nullptr;
};

// A memo (M) field: the whole memo, binary-safe.
class Field4memo : public Field4 {
public:
    Field4memo() = default;
    Field4memo(DATA4* data, const char* name) : Field4(data, name) {}
    explicit Field4memo(FIELD4* field) : Field4(field) {}

    const char* Ptr() const override;
    uint32_t Len() const override;
    const char* Str() override;

    int32_t Assign(const char* text);  // the whole zero-terminated text; null = empty
    int32_t Assign(const char* text, uint32_t len);
    int32_t SetLen(uint32_t len) { return f4memoSetLen(m_pField, len); }
};

// Engine-internal: shared by the engine's own files, not for callers.
namespace internal {

// A field of an open data file. The stored bytes live in the data file's
// record buffer; a memo's text is loaded on first use for the current record.
struct FieldState {
    CNBFieldDesc m_desc;  // name upper case; offset counts the deletion flag
    DATA4* m_pData = nullptr;
    // Memo cache, valid while m_bMemoLoaded and m_nMemoGeneration equals the
    // record generation. m_bMemoChanged: the text must be stored with the record.
    std::string m_strMemo;
    uint64_t m_nMemoGeneration = 0;
    bool m_bMemoLoaded = false;
    bool m_bMemoChanged = false;
};

char* RecordBuffer(DATA4* data);         // the current record, deletion flag first
uint64_t RecordGeneration(DATA4* data);  // changes whenever the current record changes
// Before a field write: kErrReadOnly, kErrNoRecord (no current or new record),
// else marks the buffer changed and answers kOk.
int32_t BeginFieldWrite(DATA4* data);
int32_t LoadMemo(FIELD4* field);              // fills the memo cache for the current record
int32_t SetError(DATA4* data, int32_t code);  // stores a non-zero code; answers it
// Writes the pending record and every dirty block of the table's files;
// bSync adds fdatasync of each file.
int32_t FlushData(DATA4* data, bool bSync);

}  // namespace internal

struct FIELD4 : internal::FieldState {};

}  // namespace nbcb

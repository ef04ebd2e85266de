#pragma once
// Result and error codes of the native table engine, declared once for every
// engine file. 0 is success. The values -64, -200, -340, the seek/skip
// results, 120 and 6502 are fixed by the table classes that call the engine;
// the others are ours and only need to be distinct and negative.
//
//   int32_t rc = nbcb::d4seekDouble(data, 42.0);
//   if (rc == nbcb::kSeekAfter) { ... positioned on the next greater key ... }
//   if (rc < 0) { ... error, also stored in the context's error code ... }

#include <cstdint>

namespace nbcb {

// Version the caller passes to code4initLow.
inline constexpr int32_t kInterfaceVersion = 6502;

// Positive results (not errors).
inline constexpr int32_t kOk = 0;
inline constexpr int32_t kSeekFound = 0;     // on the first record with the key
inline constexpr int32_t kSeekAfter = 2;     // on the next greater key
inline constexpr int32_t kSeekEof = 3;       // no greater key; at eof
inline constexpr int32_t kSeekEmpty = 5;     // the tag has no entries
inline constexpr int32_t kNoRecord = 3;      // d4top/d4bottom on an empty table
inline constexpr int32_t kSkipEof = 3;       // d4skip past the end
inline constexpr int32_t kSkipBof = 4;       // d4skip before the start
inline constexpr int32_t kTranActive = 120;  // code4tranStatus inside a transaction

// Access modes of d4open (Code4 setting).
inline constexpr int32_t kAccessDenyNone = 0;
inline constexpr int32_t kAccessDenyWrite = 1;
inline constexpr int32_t kAccessDenyReadWrite = 2;

// Errors fixed by the callers.
inline constexpr int32_t kErrFileNotFound = -64;
inline constexpr int32_t kErrData = -200;  // damaged or not an engine file
inline constexpr int32_t kErrIndexStale =
    -201;                                    // .NBI not ours or of another data file: rebuild it
inline constexpr int32_t kErrUnique = -340;  // a unique tag refused a duplicate key

// Errors of our own.
inline constexpr int32_t kErrParam = -2;        // null handle, bad argument, call out of order
inline constexpr int32_t kErrMemory = -3;       // allocation failed or a budget was exceeded
inline constexpr int32_t kErrVersion = -4;      // code4initLow with another interface version
inline constexpr int32_t kErrFileExists = -65;  // create refused: the file exists (safety on)
inline constexpr int32_t kErrOpen = -66;        // open failed for another reason (permissions, ...)
inline constexpr int32_t kErrRead = -67;        // read failed or came back short
inline constexpr int32_t kErrWrite = -68;       // write failed or came back short
inline constexpr int32_t kErrSync = -69;        // fdatasync / directory sync failed
inline constexpr int32_t kErrInUse = -70;       // the file is locked by another opener
inline constexpr int32_t kErrRename = -71;
inline constexpr int32_t kErrRemove = -72;
inline constexpr int32_t kErrTruncate = -73;
inline constexpr int32_t kErrReadOnly = -74;    // a write on a read-only context or file
inline constexpr int32_t kErrLayout = -210;     // invalid FIELD4INFO / TAG4INFO layout
inline constexpr int32_t kErrFieldName = -211;  // no field of that name
inline constexpr int32_t kErrTagName = -212;    // no tag of that name
inline constexpr int32_t kErrNoRecord = -220;   // the call needs a current record
inline constexpr int32_t kErrOverflow = -230;   // a number did not fit its width ("*" stored)
inline constexpr int32_t kErrTooLarge = -240;   // a memo, record or file beyond the format's limits
inline constexpr int32_t kErrTran = -290;       // transaction call out of order (next engine issue)

}  // namespace nbcb

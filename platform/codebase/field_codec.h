#pragma once
// Reading and writing one field's bytes inside a record buffer, by type:
//
//   C  text, blank-filled on the right, width 1..255
//   N  ASCII number right-aligned in the width (1..254), `decimals` digits after '.'
//   F  as N
//   L  one character ("Y"/"N" written by the callers; T, Y, t, y read as true)
//   T  8 bytes: u32 LE Julian day + u32 LE milliseconds since midnight;
//      8 zero or 8 blank bytes = empty. Its text form is the 16-character
//      storage text "YYYYMMDDhh:mm:ss", 16 blanks when empty.
//   M  10 ASCII digits: the first block of the memo in the .FPT, blanks = no memo
//   D  8 characters YYYYMMDD (read tolerantly as text, never written by us)
//
// Nothing here allocates or touches a file; `field` points at the field's
// first byte in the record (record + desc.m_nOffset).
//
//     const CNBFieldDesc desc = MakeFieldDesc("TIMESPENT", 'F', 20, 2);
//     char bytes[20];
//     AssignDouble(desc, bytes, 12.345);      // "               12.35"
//     double value = ReadDouble(desc, bytes);  // 12.35
//     if (AssignLong(MakeFieldDesc("SORTORDER", 'N', 1, 0), bytes, -1) == kErrOverflow) {
//         // "*" stored: the value did not fit
//     }

#include <cstddef>
#include <cstdint>

#include "platform/codebase/engine_codes.h"

namespace nbcb {

// Longest field name (upper case in the file; matched without regard to case).
inline constexpr size_t kFieldNameMax = 10;
inline constexpr size_t kDateTimeTextLen = 16;

struct CNBFieldDesc {
    char m_szName[kFieldNameMax + 1] = {};  // upper case, NUL-terminated
    char m_cType = 'C';
    uint16_t m_nWidth = 0;
    uint8_t m_nDecimals = 0;
    uint32_t m_nOffset = 0;  // in the record buffer; the deletion flag is byte 0
};

// A descriptor with the name upper-cased and cut to kFieldNameMax; the offset is
// left 0 (the data file sets it).
CNBFieldDesc MakeFieldDesc(const char* name, char type, uint16_t width, uint8_t decimals);

// kOk when type, width and decimals are a field this engine reads and writes
// (C 1..255, N/F 1..254 with decimals 0 or at most width - 2, L 1, T 8, M 10,
// D 8) and the name is 1..10 letters, digits or '_' starting with a letter;
// kErrLayout otherwise.
int32_t CheckFieldDesc(const CNBFieldDesc& desc);

// Text, any type except T: cut to the width, blank-filled (left-aligned) for
// C, L, D and M; N and F take the text trimmed and right-aligned, "*" and
// kErrOverflow when it is wider. T takes the 16-character storage text
// (AssignDateTime). Bytes are copied as they are (zero bytes included).
int32_t AssignText(const CNBFieldDesc& desc, char* field, const char* text, size_t length);

// Numbers into C, N or F (right-aligned, with the field's decimals). A value
// that does not fit (or is not finite) fills the field with '*' and answers
// kErrOverflow; other types answer kErrParam and are left unchanged.
int32_t AssignLong(const CNBFieldDesc& desc, char* field, int32_t value);
int32_t AssignDouble(const CNBFieldDesc& desc, char* field, double value);

// atol / atof of the trimmed text of a C, N or F field; "*" (overflow) and
// text that is not a number read 0. ReadLong saturates at the int32_t range.
// T, L, M and D read 0.
int32_t ReadLong(const CNBFieldDesc& desc, const char* field);
double ReadDouble(const CNBFieldDesc& desc, const char* field);

bool ReadLogical(const char* field);

// T fields. AssignDateTime takes "YYYYMMDDhh:mm:ss" or 16 blanks (empty);
// other text answers kErrParam and leaves the field unchanged.
int32_t AssignDateTime(char* field, const char* text16);
// Always writes 16 characters; an empty field or one whose day or
// milliseconds are out of range gives 16 blanks.
void ReadDateTime(const char* field, char* text16);
bool IsDateTimeEmpty(const char* field);

// The field as text by its type, as the callers' Str4 reads it: C, N, F, L,
// D and M raw (width bytes), T as its 16-character storage text. `out` must
// hold FieldTextCapacity(desc) bytes; answers the length written (no NUL).
size_t FieldText(const CNBFieldDesc& desc, const char* field, char* out);
size_t FieldTextCapacity(const CNBFieldDesc& desc);

// M fields. ReadMemoBlock: false when the text is neither blank nor a number
// (a damaged record); block 0 means no memo.
bool ReadMemoBlock(const CNBFieldDesc& desc, const char* field, uint32_t& block);
// Block 0 writes blanks; others zero-padded digits.
void WriteMemoBlock(const CNBFieldDesc& desc, char* field, uint32_t block);

}  // namespace nbcb

#pragma once
// The windowless helpers the client's windows share: clocks in the client's
// units (seconds since 1 January 1904, sixtieths of a second), numbers as
// text, length-prefixed strings in files, and line ends between the
// CR LF form and the CR-only form of the device configuration record.

#include <cstdint>

class CNBFile;
class CNBString;

// Seconds from 1 January 1904 00:00 to the given moment. 0xFFFFFFFF for a
// month outside 1-12, a day outside 1-31 or a year outside 1904-2040; 0 for
// a moment whose seconds do not fit 32 bits.
uint32_t DateToSeconds1904(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                           int32_t second);
// The local date and time now as DateToSeconds1904 counts them; null does nothing.
void GetLocalTimeSeconds(uint32_t* seconds);
// Sixtieths of a second of a steady clock; wraps only as a 32-bit number.
uint32_t TickCount60();

// The value as signed decimal text; the buffer holds at least 12 bytes.
void IntToDecimalText(int32_t value, char* buffer);
// The number and byte helpers the device record writer uses beside these
// are the foundation's: ParseLong and MoveBytes (common/nb_util.h),
// SwapBytes16 and SwapBytes32 (common/files/fs_helpers.h).

// One length byte (at most 255), then that many bytes of the text. 1 when
// written, 0 when the file failed.
int32_t WritePascalString(CNBFile& file, const char* text);
// A length byte, then that many bytes into the buffer, NUL-terminated, with
// NUL bytes inside made blanks. 0 when the length is above maxLength (nothing
// more is read) or the file failed.
int32_t ReadPascalString(CNBFile& file, char* buffer, int16_t maxLength);

// A CR not followed by LF becomes CR LF; the rest stays.
void ConvertLoneCRToCRLF(CNBString& text);
// Each CR LF becomes CR; the rest stays.
void ConvertCRLFToCR(CNBString& text);

// The face of a small family code: 1 "Helv", 2 "Times New Roman", 3 "MS Sans
// Serif", any other "System".
const char* GetFontFaceName(int32_t family);

#pragma once
// The check and the read of an event's toolbar icon file: a .bmp of exactly
// 16 x 16 pixels. The check reads only the headers, so a huge or hostile
// file is refused before anything of it is kept; the read takes the file
// whole, at most kEventIconMaxFileBytes.
//
//     CNBString message;
//     if (!ValidateEventIconBitmap(path, message)) { show message; return; }
//     CNBBitmap icon;
//     if (!LoadEventIconBitmap(path, icon)) { show kEventIconLoadFailedText; return; }

#include <cstdint>

class CNBBitmap;
class CNBString;

inline constexpr int32_t kEventIconSide = 16;
// The file header and the smallest info header the check accepts.
inline constexpr int32_t kEventIconFileHeaderBytes = 14;
inline constexpr int32_t kEventIconInfoHeaderBytes = 40;
inline constexpr int32_t kEventIconMaxFileBytes = 64 * 1024;

inline constexpr char kEventIconNotBitmapText[] =
    "The icon file specified is not a valid bitmap (.bmp) file.";
inline constexpr char kEventIconLoadFailedText[] =
    "The bitmap file you specified is unabled to be loaded.";

// True for a bitmap file whose headers say 16 x 16 (a top-down one, height
// -16, too). Otherwise false with the text to show: not a bitmap (cannot
// be opened, shorter than its headers, no "BM", an info header under 40
// bytes) or "The selected bitmap is not the right size. It must be 16 x 16
// pixels.".
bool ValidateEventIconBitmap(const char* path, CNBString& message);

// The file's bytes and name become the icon; false, the icon unchanged,
// when it cannot be read whole, is empty or is larger than
// kEventIconMaxFileBytes.
bool LoadEventIconBitmap(const char* path, CNBBitmap& icon);

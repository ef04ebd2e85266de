#pragma once
// Bitmaps the system names by number are PNG files "<id>.png" found through
// the Qt search-path prefix "nbbitmap", which names the programs' resource
// folder ":/bitmaps" unless other folders were added (tests add their own).
//
//     QPixmap paperclip = NBLoadBitmap(317);   // null when there is none

#include <cstdint>

#include <QPixmap>

// Null for id 0 and for an id no folder holds.
QPixmap NBLoadBitmap(int32_t id);

#pragma once
// Bitmaps and icons the system names by number are PNG files "<id>.png",
// found through the Qt search-path prefixes "nbbitmap" and "nbicon", which
// name the programs' resource folders ":/bitmaps" and ":/icons" unless other
// folders were added (tests add their own).
//
//     QPixmap paperclip = NBLoadBitmap(317);   // null when there is none
//     button->SetIcon(NBLoadIcon(166));

#include <cstdint>

#include <QIcon>
#include <QPixmap>

// Null for id 0 and for an id no folder holds.
QPixmap NBLoadBitmap(int32_t id);
QIcon NBLoadIcon(int32_t id);

#pragma once
// The client's own small pictures, drawn rather than stored: the main
// toolbar's 16 x 16 images in toolbar order and the new-assignment tray
// icons.

#include <cstdint>

#include <QIcon>
#include <QPixmap>

constexpr int32_t kToolbarImageCount = 12;

// Null for an index outside the toolbar's images.
QPixmap NBToolbarImage(int32_t index);
// 243 and 244 (the blink); an empty icon for any other id.
QIcon NBTrayIcon(int32_t iconId);

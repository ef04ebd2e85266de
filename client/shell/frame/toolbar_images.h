#pragma once
// The main toolbar's own 16 x 16 images, drawn rather than stored, in
// toolbar order.

#include <cstdint>

#include <QPixmap>

constexpr int32_t kToolbarImageCount = 12;

// Null for an index outside the toolbar's images.
QPixmap NBToolbarImage(int32_t index);

#pragma once
// The add-ins' button pictures, drawn in code so that no resource of the
// library stays registered with Qt after it is unloaded. Faces 229 to 236
// are the toolbar hosts' 32 by 32 buttons (236 in 16 colours); strips 128
// and 129 are Developer Studio's eight images side by side, 16 by 16 and
// 32 by 32, in 16 colours.

#include <cstdint>

#include <QImage>

// Null for an id that is not a face.
QImage NBAddInFace(int32_t bitmapId);
// Null for an id that is not a strip.
QImage NBAddInToolbarStrip(int32_t bitmapId);

#pragma once
// Test support: .bmp files built byte by byte, independently of the code
// that checks and draws them, for the event icon tests and screenshots.
//
//     std::string icon = nb_event_icon_test::Bmp(16, -16);        // top-down 16 x 16
//     std::string bare = nb_event_icon_test::Bmp(16, 16, 40, false);  // headers only

#include <cstdint>
#include <string>

namespace nb_event_icon_test {

inline void PutLittle(std::string& bytes, uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    }
}

// A 24-bit picture: file header, an info header of infoBytes (40 or more,
// padded with zeros) and, when asked, the pixel rows, each padded to four
// bytes. The pixels draw a red frame on white with a blue diagonal; the
// top-left corner is magenta, the colour the toolbar leaves clear.
inline std::string Bmp(int32_t width, int32_t height, uint32_t infoBytes = 40,
                       bool withPixels = true) {
    // A negative width is written as given, with the pixels of its size.
    const int32_t columns = width < 0 ? -width : width;
    const int32_t rows = height < 0 ? -height : height;
    const uint32_t stride = ((static_cast<uint32_t>(columns) * 24 + 31) / 32) * 4;
    const uint32_t pixelBytes = withPixels ? stride * static_cast<uint32_t>(rows) : 0;
    std::string bytes = "BM";
    PutLittle(bytes, 14 + infoBytes + pixelBytes, 4);
    PutLittle(bytes, 0, 4);
    PutLittle(bytes, 14 + infoBytes, 4);
    PutLittle(bytes, infoBytes, 4);
    PutLittle(bytes, static_cast<uint32_t>(width), 4);
    PutLittle(bytes, static_cast<uint32_t>(height), 4);
    PutLittle(bytes, 1, 2);   // planes
    PutLittle(bytes, 24, 2);  // bits a pixel
    PutLittle(bytes, 0, 4);   // no compression
    PutLittle(bytes, pixelBytes, 4);
    PutLittle(bytes, 2835, 4);
    PutLittle(bytes, 2835, 4);
    PutLittle(bytes, 0, 4);
    PutLittle(bytes, 0, 4);
    bytes.resize(14 + infoBytes, '\0');
    if (!withPixels) {
        return bytes;
    }
    for (int32_t stored = 0; stored < rows; ++stored) {
        // Bottom-up files store the lowest row first.
        const int32_t y = height < 0 ? stored : rows - 1 - stored;
        std::string row;
        for (int32_t x = 0; x < columns; ++x) {
            uint32_t rgb = 0xffffff;
            if (x == 0 && y == 0) {
                rgb = 0xff00ff;
            } else if (x == y) {
                rgb = 0x0000ff;
            } else if (x == 0 || y == 0 || x == columns - 1 || y == rows - 1) {
                rgb = 0xff0000;
            }
            PutLittle(row, rgb, 3);  // 0xRRGGBB stored blue, green, red
        }
        row.resize(stride, '\0');
        bytes += row;
    }
    return bytes;
}

}  // namespace nb_event_icon_test

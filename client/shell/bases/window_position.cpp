/*
 * Converts a window position to and from a fixed 22-byte string and works out default sizes and
 * cascade offsets. Encode and Decode must agree on field order and offsets, because the bytes
 * carry no tags or version. Nothing here keeps state, so the caller passes in the cascade count
 * and the current sizes.
 */
#include "client/shell/bases/window_position.h"

#include <algorithm>
#include <climits>

namespace nb_window_position {

constexpr int32_t kCascadeStep = 24;

void PutInt32(std::string& bytes, int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<char>((bits >> shift) & 0xFF));
    }
}

// The caller guarantees four bytes from at; Decode's length check covers its last read, at offset
// 18. Going through uint8_t stops a byte such as 0xFF from sign-extending over the higher bytes
// where char is signed.
int32_t GetInt32(std::string_view bytes, size_t at) {
    uint32_t bits = 0;
    for (size_t i = 0; i < 4; ++i) {
        bits |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
    }
    return static_cast<int32_t>(bits);
}

// A far edge short of the near one is an empty extent; the stored values are
// anyone's, so the difference is taken wide.
int32_t Extent(int32_t from, int32_t to) {
    const int64_t extent = static_cast<int64_t>(to) - from;
    return static_cast<int32_t>(std::clamp<int64_t>(extent, 0, INT32_MAX));
}

}  // namespace nb_window_position

using namespace nb_window_position;

std::string CNBWindowPosition::Encode() const {
    std::string bytes;
    bytes.reserve(kBytes);
    PutInt32(bytes, nVisible);
    const auto state = static_cast<uint16_t>(nState);
    bytes.push_back(static_cast<char>(state & 0xFF));
    bytes.push_back(static_cast<char>(state >> 8));
    PutInt32(bytes, std::max(0, rect.left()));
    PutInt32(bytes, std::max(0, rect.top()));
    // The sum is the exclusive edge, one more than QRect::right(): left 10 and width 300 store
    // 310.
    PutInt32(bytes, rect.left() + rect.width());
    PutInt32(bytes, rect.top() + rect.height());
    return bytes;
}

bool CNBWindowPosition::Decode(std::string_view bytes, CNBWindowPosition& position) {
    if (bytes.size() != kBytes) {
        return false;
    }
    position.nVisible = GetInt32(bytes, 0);
    position.nState = static_cast<int16_t>(static_cast<uint8_t>(bytes[4]) |
                                           (static_cast<uint8_t>(bytes[5]) << 8));
    const int32_t left = GetInt32(bytes, 6);
    const int32_t top = GetInt32(bytes, 10);
    const int32_t right = GetInt32(bytes, 14);
    const int32_t bottom = GetInt32(bytes, 18);
    position.rect = QRect(left, top, Extent(left, right), Extent(top, bottom));
    return true;
}

int32_t NBMiddleValue(int32_t a, int32_t b, int32_t c) {
    // For 620, 500 and 200: the lower of the first two is 500, the higher is cut to 200, and the
    // larger of those results is 500.
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

QSize NBDefaultWindowSize(QSize defaultSize, QSize client, QSize current) {
    return {NBMiddleValue(defaultSize.width(), client.width(), current.width()),
            NBMiddleValue(defaultSize.height(), client.height(), current.height())};
}

QPoint NBCascadePosition(const QRect& window, QSize client, uint16_t count) {
    // Also keeps the remainders below from dividing by zero.
    if (count == 0 || client.width() <= 0 || client.height() <= 0) {
        return window.topLeft();
    }
    const int32_t offset = kCascadeStep * static_cast<int32_t>(count);
    return {(window.left() + offset) % client.width(), (window.top() + offset) % client.height()};
}

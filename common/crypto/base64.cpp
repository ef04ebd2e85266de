#include "common/crypto/base64.h"

#include <array>
#include <cstring>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr uint8_t kBad = 0xFF;
constexpr uint8_t kPad = 0xFE;

// Value of each byte: 0-63 for the alphabet, kPad for "=", kBad for the rest
// (bytes above 127 included).
constexpr std::array<uint8_t, 256> MakeValues() {
    std::array<uint8_t, 256> values{};
    for (auto& v : values) {
        v = kBad;
    }
    for (uint8_t i = 0; i < 64; ++i) {
        values[static_cast<uint8_t>(kAlphabet[i])] = i;
    }
    values['='] = kPad;
    return values;
}

constexpr std::array<uint8_t, 256> kValues = MakeValues();

// The two letters of each 12-bit value, in memory order: encoding then takes
// two look-ups per three bytes instead of four.
constexpr std::array<std::array<char, 2>, 4096> MakePairs() {
    std::array<std::array<char, 2>, 4096> pairs{};
    for (int v = 0; v < 4096; ++v) {
        pairs[v] = {kAlphabet[v >> 6], kAlphabet[v & 63]};
    }
    return pairs;
}

constexpr std::array<std::array<char, 2>, 4096> kPairs = MakePairs();

void SetDecodeFailure(void* out, int32_t capacity, int32_t* countOut) {
    if (out != nullptr && capacity > 0) {
        static_cast<uint8_t*>(out)[0] = 0;
    }
    if (countOut) {
        *countOut = 0;
    }
}

}  // namespace

int32_t Base64Encode(const void* bytes, int32_t n, char* out, int32_t outSize, int32_t* lengthOut) {
    if (n < 0 || (bytes == nullptr && n > 0)) {
        if (lengthOut) {
            *lengthOut = 0;
        }
        return -1;
    }
    const int64_t needed = 4 * ((static_cast<int64_t>(n) + 2) / 3);
    // 4 * ceil(n / 3) exceeds INT32_MAX only for n above about 1.6e9.
    const int32_t length = needed > INT32_MAX ? INT32_MAX : static_cast<int32_t>(needed);
    if (lengthOut) {
        *lengthOut = length;
    }
    if (out == nullptr || needed > outSize) {
        return -2;
    }
    const auto* in = static_cast<const uint8_t*>(bytes);
    char* o = out;
    int32_t i = 0;
    for (; i + 3 <= n; i += 3) {
        const uint32_t v = (uint32_t{in[i]} << 16) | (uint32_t{in[i + 1]} << 8) | in[i + 2];
        std::memcpy(o, kPairs[v >> 12].data(), 2);
        std::memcpy(o + 2, kPairs[v & 4095].data(), 2);
        o += 4;
    }
    if (i < n) {
        const bool two = i + 1 < n;
        const uint32_t v = (uint32_t{in[i]} << 16) | (two ? uint32_t{in[i + 1]} << 8 : 0u);
        o[0] = kAlphabet[v >> 18];
        o[1] = kAlphabet[(v >> 12) & 63];
        o[2] = two ? kAlphabet[(v >> 6) & 63] : '=';
        o[3] = '=';
        o += 4;
    }
    if (length < outSize) {
        *o = '\0';
    }
    return 0;
}

int32_t Base64Decode(const char* text, int32_t length, void* out, int32_t capacity,
                     int32_t* countOut) {
    if (out == nullptr || length < 0 || (text == nullptr && length > 0)) {
        SetDecodeFailure(out, capacity, countOut);
        return -1;
    }
    if (length >= 2 && text[0] == '+' && text[1] == ' ') {
        text += 2;
        length -= 2;
    }
    if (length > 0 && text[0] == '\r') {
        SetDecodeFailure(out, capacity, countOut);
        return -1;
    }
    const int32_t groups = length / 4;
    // The count assumes well-formed padding; a bad group is refused below.
    int32_t count = groups * 3;
    if (groups > 0) {
        const char* last = text + 4 * (groups - 1);
        count -= (last[3] == '=') + (last[3] == '=' && last[2] == '=');
    }
    if (count >= capacity) {
        if (countOut) {
            *countOut = count;
        }
        return -2;
    }
    auto* o = static_cast<uint8_t*>(out);
    const auto* c = reinterpret_cast<const uint8_t*>(text);
    // Every group but the last is whole: "=" there is as bad as any stranger.
    for (int32_t g = 1; g < groups; ++g, c += 4) {
        const uint32_t a = kValues[c[0]], b = kValues[c[1]], d = kValues[c[2]], e = kValues[c[3]];
        if ((a | b | d | e) >= 64) {
            SetDecodeFailure(out, capacity, countOut);
            return -1;
        }
        const uint32_t v = (a << 18) | (b << 12) | (d << 6) | e;
        o[0] = static_cast<uint8_t>(v >> 16);
        o[1] = static_cast<uint8_t>(v >> 8);
        o[2] = static_cast<uint8_t>(v);
        o += 3;
    }
    if (groups > 0) {
        const uint8_t a = kValues[c[0]], b = kValues[c[1]], d = kValues[c[2]], e = kValues[c[3]];
        if ((a | b) >= 64 || d == kBad || e == kBad || (d == kPad && e != kPad)) {
            SetDecodeFailure(out, capacity, countOut);
            return -1;
        }
        *o++ = static_cast<uint8_t>((a << 2) | (b >> 4));
        if (d != kPad) {
            *o++ = static_cast<uint8_t>((b << 4) | (d >> 2));
            if (e != kPad) {
                *o++ = static_cast<uint8_t>((d << 6) | e);
            }
        }
    }
    *o = 0;
    if (countOut) {
        *countOut = count;
    }
    return 0;
}

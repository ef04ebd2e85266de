#pragma once
// NBGUID, the 16-byte identifier of classes, interfaces and type libraries,
// and every identifier the add-in library owns. The values never change
// between versions: the registration and the hosts' stored add-in lists
// name them. The host environments' own interfaces keep theirs in
// addins/hostapi/.
//
//     NBGUID clsid;
//     if (NBGUIDFromString("{119EB997-DE33-4C36-9DE2-E33B3E970ACC}", clsid) &&
//         clsid == CLSID_DevStudioAddIn) { ... }

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

struct NBGUID {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};

inline bool operator==(const NBGUID& a, const NBGUID& b) {
    return std::memcmp(&a, &b, sizeof(NBGUID)) == 0;
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case, as the registry
// holds it.
inline std::string NBGUIDToString(const NBGUID& guid) {
    char text[39];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(guid.data1), static_cast<unsigned>(guid.data2),
                  static_cast<unsigned>(guid.data3), guid.data4[0], guid.data4[1], guid.data4[2],
                  guid.data4[3], guid.data4[4], guid.data4[5], guid.data4[6], guid.data4[7]);
    return text;
}

// Reads the form NBGUIDToString writes, hex digits in either case; false
// for anything else (and `guid` is then unchanged).
inline bool NBGUIDFromString(std::string_view text, NBGUID& guid) {
    if (text.size() != 38 || text.front() != '{' || text.back() != '}') {
        return false;
    }
    uint8_t bytes[16];
    size_t next = 0;
    for (size_t i = 1; i < 37;) {
        if (i == 9 || i == 14 || i == 19 || i == 24) {
            if (text[i] != '-') {
                return false;
            }
            ++i;
            continue;
        }
        int value = 0;
        for (int half = 0; half < 2; ++half, ++i) {
            const char c = text[i];
            int digit = -1;
            if (c >= '0' && c <= '9') {
                digit = c - '0';
            } else if (c >= 'A' && c <= 'F') {
                digit = c - 'A' + 10;
            } else if (c >= 'a' && c <= 'f') {
                digit = c - 'a' + 10;
            }
            if (digit < 0) {
                return false;
            }
            value = value * 16 + digit;
        }
        bytes[next++] = static_cast<uint8_t>(value);
    }
    guid.data1 = (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) |
                 (uint32_t{bytes[2]} << 8) | bytes[3];
    guid.data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
    guid.data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
    std::memcpy(guid.data4, bytes + 8, 8);
    return true;
}

// The COM-like layer's own interfaces.
inline constexpr NBGUID IID_IUnknown = {
    0x3BC55181, 0xDFE3, 0x4660, {0x89, 0x87, 0x45, 0x91, 0x4B, 0xF0, 0x72, 0xD9}};
inline constexpr NBGUID IID_IClassFactory = {
    0x02C221AD, 0x19F0, 0x456D, {0x8D, 0xE6, 0x4B, 0xBB, 0x2B, 0xD1, 0x7C, 0x12}};
inline constexpr NBGUID IID_IDispatch = {
    0x72473D34, 0x652C, 0x435F, {0x89, 0x4D, 0x69, 0xBA, 0x5B, 0x74, 0x3F, 0x2D}};
inline constexpr NBGUID IID_IConnectionPoint = {
    0xEDCB4931, 0xC0CA, 0x4A4F, {0xAE, 0x37, 0xAC, 0xCA, 0x6A, 0xE3, 0xF3, 0xFE}};
inline constexpr NBGUID IID_IConnectionPointContainer = {
    0x9BBF2648, 0xB3C0, 0x4BF4, {0xBB, 0x96, 0xDA, 0x21, 0xA3, 0xDA, 0x1C, 0x9B}};

// The three creatable classes, one a host.
inline constexpr NBGUID CLSID_DevStudioAddIn = {
    0x119EB997, 0xDE33, 0x4C36, {0x9D, 0xE2, 0xE3, 0x3B, 0x3E, 0x97, 0x0A, 0xCC}};
inline constexpr NBGUID CLSID_VBAddIn = {
    0x16D948B7, 0x30A5, 0x411A, {0x8D, 0xD9, 0xFA, 0xB1, 0xA9, 0x99, 0x8F, 0x6B}};
inline constexpr NBGUID CLSID_DotNetAddIn = {
    0xCD76D32D, 0x2781, 0x480A, {0xAA, 0x56, 0x9D, 0x94, 0x36, 0xC0, 0x9A, 0x7F}};

// Their default interfaces, described by the type library.
inline constexpr NBGUID IID_IDevStudioAddIn = {
    0x31DC653F, 0x8835, 0x4D7E, {0xBA, 0x63, 0x40, 0x8A, 0xD4, 0x3D, 0xA6, 0x14}};
inline constexpr NBGUID IID_IVBAddIn = {
    0x20C054BA, 0xD1FA, 0x4B0C, {0xBA, 0x0B, 0x33, 0x34, 0x9E, 0xCD, 0x2B, 0x96}};
inline constexpr NBGUID IID_IDotNetAddIn = {
    0xA7B42A95, 0x5AE7, 0x496B, {0xBB, 0x87, 0x5B, 0x44, 0xCD, 0x40, 0x85, 0xB5}};

// The type library "NBPROADDINSLib".
inline constexpr NBGUID LIBID_NBPROADDINSLib = {
    0x3E83D2D7, 0x1264, 0x44B9, {0xAA, 0xC8, 0x8A, 0xFF, 0x21, 0x22, 0xD9, 0x51}};

/*
 * Turns 16-bit and 32-bit numbers into bytes, highest byte first, and back, whatever the machine's
 * own byte order; both widths share one writer and one reader.
 */
#include "client/config/files/big_endian.h"

#include "common/files/nb_file.h"

namespace {

bool WriteBytesBE(CNBFile& file, uint32_t value, int32_t n) {
    uint8_t bytes[4];
    for (int32_t i = 0; i < n; ++i) {
        // For n of 2 and value 0x1234 the shifts are 8 and 0, giving 0x12 then 0x34; n must not
        // exceed the 4-byte buffer.
        bytes[i] = static_cast<uint8_t>(value >> (8 * (n - 1 - i)));
    }
    return file.Write(bytes, n) == n && !file.HasError();
}

bool ReadBytesBE(CNBFile& file, uint32_t& value, int32_t n) {
    uint8_t bytes[4];
    if (file.Read(bytes, n) != n) {
        return false;
    }
    uint32_t result = 0;
    for (int32_t i = 0; i < n; ++i) {
        result = (result << 8) | bytes[i];
    }
    value = result;
    return true;
}

}  // namespace

bool WriteBigEndianU16(CNBFile& file, uint16_t value) {
    return WriteBytesBE(file, value, 2);
}

bool WriteBigEndianU32(CNBFile& file, uint32_t value) {
    return WriteBytesBE(file, value, 4);
}

bool ReadBigEndianU16(CNBFile& file, uint16_t& value) {
    uint32_t wide = 0;
    if (!ReadBytesBE(file, wide, 2)) {
        return false;
    }
    value = static_cast<uint16_t>(wide);
    return true;
}

bool ReadBigEndianU32(CNBFile& file, uint32_t& value) {
    return ReadBytesBE(file, value, 4);
}

bool ReadByteFromFile(CNBFile& file, uint8_t& value) {
    return file.Read(&value, 1) == 1;
}

uint32_t PowerOfTwo(int32_t n) {
    if (n <= 0) {
        return 1;
    }
    // Shifting a 32-bit value by 32 or more is undefined in C++, hence the explicit 0.
    return n >= 32 ? 0 : uint32_t{1} << n;
}

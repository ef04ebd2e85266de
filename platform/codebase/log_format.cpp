/*
 * Turns the log's header and frames into bytes and back, and checks both with the same CRC-32.
 * EncodeLogHeader builds the 64-byte header, AppendFrame adds frames to a growing buffer, and
 * CNBLogReader::Next walks the same layout from byte 64. Frame checksums start from FrameSeed, so
 * writer and reader need the same salt. FixedBytes, AppendFrame and Next each spell out the body
 * layout, so a change to one must be made in all three.
 */
#include "platform/codebase/log_format.h"

#include <array>
#include <cstring>

#include "platform/codebase/file_system.h"

namespace nbcb::internal {

namespace {

constexpr size_t kHeaderCrcAt = 56;
constexpr size_t kHeaderCrcCovers = 32;

// Slicing by eight: table k gives a byte's remainder k bytes further on.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;

CrcTables MakeCrcTables() {
    CrcTables tables{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) {
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        tables[0][i] = c;
    }
    // Runs after table 0 is complete, because prev & 0xFF can pick any of its entries. Each step
    // pushes one more zero byte through the remainder.
    for (uint32_t i = 0; i < 256; ++i) {
        for (size_t k = 1; k < 8; ++k) {
            const uint32_t prev = tables[k - 1][i];
            tables[k][i] = (prev >> 8) ^ tables[0][prev & 0xFF];
        }
    }
    return tables;
}

uint32_t Load32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Relies on the enum values running without a gap from kFile (1) to kCheckpoint (6); a type added
// past the end is refused until this bound moves.
bool KnownType(uint8_t type) {
    return type >= static_cast<uint8_t>(NBFrameType::kFile) &&
           type <= static_cast<uint8_t>(NBFrameType::kCheckpoint);
}

// The fixed part of each body after LSN and type; the rest is bytes.
size_t FixedBytes(NBFrameType type) {
    // Twelve is a 4-byte file number and an 8-byte value; twenty puts an 8-byte transaction before
    // them.
    switch (type) {
        case NBFrameType::kFile:
            return 12;
        case NBFrameType::kWrite:
            return 20;
        case NBFrameType::kTruncate:
            return 20;
        case NBFrameType::kPack:
        case NBFrameType::kCommit:
            return 8;
        case NBFrameType::kCheckpoint:
            return 0;
    }
    return 0;
}

}  // namespace

uint32_t Crc32(const void* data, size_t size, uint32_t crc) {
    static const CrcTables t = MakeCrcTables();
    const auto* p = static_cast<const unsigned char*>(data);
    // Inverting on entry and exit lets calls chain: a finished checksum passed as crc is turned
    // back into the running remainder, and size 0 returns crc unchanged.
    crc = ~crc;
    for (; size >= 8; p += 8, size -= 8) {
        // The running remainder mixes into the first four bytes only. The first byte has seven
        // more after it in this step, hence t[7]; the eighth has none, hence t[0].
        const uint32_t lo = crc ^ Load32(p);
        const uint32_t hi = Load32(p + 4);
        crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
              t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
    }
    for (; size > 0; ++p, --size) {
        crc = t[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
    }
    return ~crc;
}

std::string EncodeLogHeader(const CNBLogHeader& header) {
    std::string out(kLogMagic, sizeof kLogMagic);
    PutLe(out, kLogVersion, 4);
    PutLe(out, kLogHeaderSize, 4);
    PutLe(out, header.m_nDirectoryId, 8);
    PutLe(out, header.m_nCreated, 8);
    PutLe(out, header.m_nSalt, 8);
    out.resize(kHeaderCrcAt, '\0');
    PutLe(out, Crc32(out.data(), kHeaderCrcCovers), 4);
    out.resize(kLogHeaderSize, '\0');
    out[kLogStateAt] = static_cast<char>(header.m_state);
    return out;
}

int32_t DecodeLogHeader(const char* bytes, size_t size, CNBLogHeader& header) {
    if (size < kLogHeaderSize || std::memcmp(bytes, kLogMagic, sizeof kLogMagic) != 0 ||
        GetLe(bytes + 8, 4) != kLogVersion || GetLe(bytes + 12, 4) != kLogHeaderSize ||
        GetLe(bytes + kHeaderCrcAt, 4) != Crc32(bytes, kHeaderCrcCovers)) {
        return kErrData;
    }
    const auto state = static_cast<uint8_t>(bytes[kLogStateAt]);
    if (state < 1 || state > 3) {
        return kErrData;
    }
    // Filled in only after all checks, so a refused header leaves the caller's struct untouched.
    header.m_nDirectoryId = GetLe(bytes + 16, 8);
    header.m_nCreated = GetLe(bytes + 24, 8);
    header.m_nSalt = GetLe(bytes + kLogSaltAt, 8);
    header.m_state = static_cast<NBLogState>(state);
    return kOk;
}

int32_t ReadLogHeader(CNBFile& file, CNBLogHeader& header) {
    char bytes[kLogHeaderSize];
    const int64_t got = file.ReadAt(0, bytes, sizeof bytes);
    if (got < 0) {
        return kErrRead;
    }
    return DecodeLogHeader(bytes, static_cast<size_t>(got), header);
}

int32_t WriteLogState(CNBFile& file, NBLogState state) {
    const char byte = static_cast<char>(state);
    int32_t rc = file.WriteAt(kLogStateAt, &byte, 1);
    return rc == kOk ? file.Sync() : rc;
}

// Passing this as the starting crc gives the checksum of salt and body joined, without storing the
// salt in a frame.
uint32_t FrameSeed(uint64_t salt) {
    std::string bytes;
    PutLe(bytes, salt, 8);
    return Crc32(bytes.data(), bytes.size());
}

// A kWrite frame with 5 bytes takes 8 + 9 + 20 + 5 = 42; the 9 is the LSN and the type.
size_t FrameSize(const CNBFrame& frame) {
    return kFrameHeadSize + 9 + FixedBytes(frame.m_type) + frame.m_strBytes.size();
}

void AppendFrame(std::string& out, uint32_t seed, uint64_t lsn, const CNBFrame& frame) {
    // The head is reserved now and filled at the end, when length and checksum are known.
    // Positions are kept as offsets because growing the string can move its storage.
    const size_t head = out.size();
    out.append(kFrameHeadSize, '\0');
    const size_t body = out.size();
    PutLe(out, lsn, 8);
    out.push_back(static_cast<char>(frame.m_type));
    switch (frame.m_type) {
        case NBFrameType::kFile:
            PutLe(out, frame.m_nFileNo, 4);
            PutLe(out, frame.m_nValue, 8);
            break;
        case NBFrameType::kWrite:
        case NBFrameType::kTruncate:
            PutLe(out, frame.m_nTran, 8);
            PutLe(out, frame.m_nFileNo, 4);
            PutLe(out, frame.m_nValue, 8);
            break;
        case NBFrameType::kPack:
        case NBFrameType::kCommit:
            PutLe(out, frame.m_nTran, 8);
            break;
        case NBFrameType::kCheckpoint:
            break;
    }
    out += frame.m_strBytes;
    const size_t length = out.size() - body;
    StoreLe(out.data() + head, length, 4);
    StoreLe(out.data() + head + 4, Crc32(out.data() + body, length, seed), 4);
}

int32_t CNBLogReader::Next(CNBFrame& frame) {
    char head[kFrameHeadSize];
    int64_t got = m_file.ReadAt(m_nPos, head, sizeof head);
    if (got < 0) {
        return static_cast<int32_t>(got);
    }
    if (got < static_cast<int64_t>(sizeof head)) {
        return 0;
    }
    const auto length = static_cast<uint32_t>(GetLe(head, 4));
    // A body has at least the 8-byte LSN and the type, so zeros past the tail stop here. The upper
    // limit is checked before the resize, which keeps a garbage length from sizing the buffer.
    if (length < 9 || length > kFrameMaxBody + 64) {
        return 0;
    }
    m_body.resize(length);
    got = m_file.ReadAt(m_nPos + kFrameHeadSize, m_body.data(), length);
    if (got < 0) {
        return static_cast<int32_t>(got);
    }
    if (got < static_cast<int64_t>(length) ||
        Crc32(m_body.data(), length, m_nSeed) != static_cast<uint32_t>(GetLe(head + 4, 4))) {
        return 0;
    }
    const char* p = m_body.data();
    const uint64_t lsn = GetLe(p, 8);
    const auto type = static_cast<uint8_t>(p[8]);
    // The first frame may carry any LSN; after it, each must follow the last by one.
    if ((m_bStarted && lsn != m_nLastLsn + 1) || !KnownType(type)) {
        return 0;
    }
    frame = CNBFrame{};
    frame.m_nLsn = lsn;
    frame.m_type = static_cast<NBFrameType>(type);
    const size_t fixed = FixedBytes(frame.m_type);
    // Without this test a body shorter than its type's fields would be read past its end, and the
    // byte count for m_strBytes would wrap.
    if (length < 9 + fixed) {
        return 0;
    }
    p += 9;
    switch (frame.m_type) {
        case NBFrameType::kFile:
            frame.m_nFileNo = static_cast<uint32_t>(GetLe(p, 4));
            frame.m_nValue = GetLe(p + 4, 8);
            break;
        case NBFrameType::kWrite:
        case NBFrameType::kTruncate:
            frame.m_nTran = GetLe(p, 8);
            frame.m_nFileNo = static_cast<uint32_t>(GetLe(p + 8, 4));
            frame.m_nValue = GetLe(p + 12, 8);
            break;
        case NBFrameType::kPack:
        case NBFrameType::kCommit:
            frame.m_nTran = GetLe(p, 8);
            break;
        case NBFrameType::kCheckpoint:
            break;
    }
    frame.m_strBytes.assign(p + fixed, length - 9 - fixed);
    // Reached only for an accepted frame, so ValidEnd() stays at the end of the last good one. A
    // first kCommit with no extra bytes has a 17-byte body, which moves the position from 64 to
    // 89.
    m_bStarted = true;
    m_nLastLsn = lsn;
    m_nPos += kFrameHeadSize + length;
    return 1;
}

}  // namespace nbcb::internal

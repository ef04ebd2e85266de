#pragma once
// The transaction log file: a 64-byte header, then frames.
//
//   header
//   0   8    magic "NBLOG\r\n\x1a"
//   8   u32  version (2)
//   12  u32  header size (64)
//   16  u64  directory id (random per log)
//   24  u64  creation time, microseconds since 1970
//   32  u64  salt (random per round of the log)
//   56  u32  CRC-32 of bytes 0..31
//   63  u8   state: 1 open, 2 clean, 3 recovered
//
//   frame (numbers little-endian)
//   0   u32  body length
//   4   u32  CRC-32 of the salt's 8 bytes, then the body
//   8        body: u64 LSN, u8 type, then by type
//            FILE       u32 file no, u64 file id, path (the rest)
//            WRITE      u64 transaction, u32 file no, u64 offset, bytes (the rest)
//            TRUNCATE   u64 transaction, u32 file no, u64 size
//            PACK       u64 transaction
//            COMMIT     u64 transaction
//            CHECKPOINT (nothing)
//
// The state is one byte outside the checksum so that changing it is a
// one-byte write, which a power loss cannot tear. The file is preallocated
// and, after a checkpoint, written again from the start, so old frames of an
// earlier round lie behind the live tail; each round draws a new salt, which
// every frame's checksum covers, so none of them reads as live. The salt is
// outside the header's checksum because a restart rewrites it in place (a
// torn salt only hides the round's frames, and a round starts after a
// checkpoint, when none are needed yet). Past the tail there are zeros (a
// length below any frame's) or such old frames. Each frame's LSN is its
// predecessor's plus one; the first frame that fails its checksum or breaks
// the sequence ends the log (a torn tail). Redo only: a reader applies the
// WRITE and TRUNCATE frames of committed transactions in log order, and only
// to a file whose id (bytes 16-23 of every data, memo and index file) is the
// FILE frame's (0 on either side: not known, applied).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/codebase/byte_order.h"
#include "platform/codebase/engine_codes.h"

namespace nbcb {

class CNBFile;

namespace internal {

inline constexpr char kLogMagic[8] = {'N', 'B', 'L', 'O', 'G', '\r', '\n', '\x1a'};
inline constexpr uint32_t kLogVersion = 2;
inline constexpr size_t kLogHeaderSize = 64;
inline constexpr size_t kLogSaltAt = 32;
inline constexpr size_t kLogStateAt = 63;
inline constexpr size_t kFrameHeadSize = 8;
// Longest frame body a reader accepts; writers split bigger writes.
inline constexpr uint32_t kFrameMaxBody = 1u << 20;

enum class NBLogState : uint8_t { kOpen = 1, kClean = 2, kRecovered = 3 };

enum class NBFrameType : uint8_t {
    kFile = 1,
    kWrite = 2,
    kTruncate = 3,
    kPack = 4,
    kCommit = 5,
    kCheckpoint = 6,
};

// Offset of the table id in data, memo and index files.
inline constexpr size_t kFileIdAt = 16;

uint32_t Crc32(const void* data, size_t size, uint32_t crc = 0);

struct CNBLogHeader {
    uint64_t m_nDirectoryId = 0;
    uint64_t m_nCreated = 0;
    uint64_t m_nSalt = 0;
    NBLogState m_state = NBLogState::kOpen;
};

std::string EncodeLogHeader(const CNBLogHeader& header);
// kErrData for a foreign or damaged header (magic, version, checksum, state).
int32_t DecodeLogHeader(const char* bytes, size_t size, CNBLogHeader& header);
// Reads and decodes the header of an open log: kErrRead when it cannot be
// read, kErrData when it is foreign or damaged.
int32_t ReadLogHeader(CNBFile& file, CNBLogHeader& header);
// Changes the state byte and syncs the log.
int32_t WriteLogState(CNBFile& file, NBLogState state);

// One frame as read back.
struct CNBFrame {
    uint64_t m_nLsn = 0;
    NBFrameType m_type = NBFrameType::kCheckpoint;
    uint64_t m_nTran = 0;
    uint32_t m_nFileNo = 0;
    uint64_t m_nValue = 0;   // FILE: id; WRITE: offset; TRUNCATE: size
    std::string m_strBytes;  // FILE: path; WRITE: bytes
};

// The checksum seed of a round's frames.
uint32_t FrameSeed(uint64_t salt);
// The bytes AppendFrame adds for this frame.
size_t FrameSize(const CNBFrame& frame);
// Appends the whole frame (head and body) to `out`.
void AppendFrame(std::string& out, uint32_t seed, uint64_t lsn, const CNBFrame& frame);

// Reads frames in order from the end of the header up to a torn tail or the
// first frame of another round.
class CNBLogReader {
public:
    CNBLogReader(CNBFile& file, uint64_t salt) : m_file(file), m_nSeed(FrameSeed(salt)) {}
    // 1: a frame read; 0: the end of the valid log; a negative code on a read error.
    int32_t Next(CNBFrame& frame);
    uint64_t ValidEnd() const { return m_nPos; }

private:
    CNBFile& m_file;
    uint32_t m_nSeed;
    uint64_t m_nPos = kLogHeaderSize;
    uint64_t m_nLastLsn = 0;
    bool m_bStarted = false;
    std::vector<char> m_body;
};

}  // namespace internal
}  // namespace nbcb

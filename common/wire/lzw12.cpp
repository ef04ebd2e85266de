// Expansion of the LZW12 form: 12-bit codes, two packed into three bytes high
// nibble first; 256 ends, 257 empties the dictionary, 258 to 4095 are entries
// of a prefix code and one byte.

#include <algorithm>
#include <cstring>
#include <new>

#include "common/files/mem_file.h"
#include "common/files/nb_file.h"
#include "common/wire/compression.h"

namespace {

constexpr int32_t kEndCode = 256;
constexpr int32_t kClearCode = 257;
constexpr int32_t kFirstEntry = 258;
// Both the first size of the decode buffer and the amount ExpandCode adds when a string outgrows
// it.
constexpr int32_t kDecodeStep = 1000;

}  // namespace

int32_t CHVDecompressor::DecompressLzw(CNBFile& input, CNBFile& output) {
    m_nCRC = -1;
    m_nByteCount = 0;
    // Space is reserved only for a memory file that holds no bytes yet; other outputs are left as
    // they are.
    if (output.IsMemoryFile() && static_cast<CNBMemFile&>(output).GetBytes() == nullptr) {
        // Only a hint: a hostile input must not make it huge.
        int64_t hint = std::min<int64_t>(2 * input.GetLength(), m_nMaxOutputBytes);
        static_cast<CNBMemFile&>(output).Reserve(static_cast<uint32_t>(std::max<int64_t>(hint, 0)));
    }
    int32_t rc = kCompressOk;
    try {
        m_decode.Allocate(kDecodeStep);
        std::memset(m_decode.GetData(), 0, kDecodeStep);
        m_pDictionary = std::make_unique<Entry[]>(kDictionarySize);
        m_pBlock = std::make_unique<uint8_t[]>(kBlockBytes);
        m_pOutBlock = std::make_unique<uint8_t[]>(kBlockBytes);
    } catch (const std::bad_alloc&) {
        // A failed allocation skips the decoding, so no input is consumed, but still reaches the
        // release of the buffers below.
        rc = kCompressMemoryError;
    }
    if (rc == kCompressOk) {
        // The object can be used again, so the block positions and the half code of an earlier run
        // must go. A leftover half would shift each code of the new input by four bits.
        m_nBlockFill = m_nBlockIndex = m_nOutFill = 0;
        m_bHalfPending = false;
        rc = ExpandLzwCodes(input, output);
        // Flushed after a failure too, so the bytes decoded before a bad code still reach the
        // output. The first error is the one returned; a flush error counts only when decoding
        // succeeded.
        int32_t flushed = FlushOutput(output);
        rc = rc == kCompressOk ? flushed : rc;
    }
    m_decode.Free();
    m_pBlock.reset();
    m_pOutBlock.reset();
    return rc;
}

// The outer loop runs once per dictionary life, the inner one once per code after the first. Input
// that runs out before code 256 is a read error, even when it stops on a code boundary.
int32_t CHVDecompressor::ExpandLzwCodes(CNBFile& input, CNBFile& output) {
    for (;;) {
        // Resetting the counter is enough to empty the dictionary: old entries stay in memory, but
        // ExpandNextCode refuses codes above the counter until they are defined again.
        m_nNextCode = kFirstEntry;
        int32_t code = ReadCode(input);
        if (code < 0) {
            return kCompressReadError;
        }
        if (code == kEndCode) {
            return kCompressOk;
        }
        if (code == kClearCode) {
            continue;
        }
        // No entry exists yet, so only a byte can start the data.
        if (code > 255) {
            return kCompressGeneralError;
        }
        uint8_t first = static_cast<uint8_t>(code);
        if (int32_t rc = Emit(output, &first, 1); rc != kCompressOk) {
            return rc;
        }
        int32_t old = code;
        for (;;) {
            code = ReadCode(input);
            if (code < 0) {
                return kCompressReadError;
            }
            if (code == kEndCode) {
                return kCompressOk;
            }
            if (code == kClearCode) {
                break;
            }
            // first is passed by reference and comes back as the first byte of the string just
            // written; old must stay the previous code until the call is done.
            if (int32_t rc = ExpandNextCode(output, code, old, first); rc != kCompressOk) {
                return rc;
            }
            old = code;
        }
    }
}

// Writes the string of one code, then defines the next entry as the old string plus the first byte
// of this one. Example: codes 97, 258 at the start. 258 equals m_nNextCode, so code 97 is expanded
// to "a", its first byte is appended, "aa" is written and entry 258 becomes prefix 97, byte 97.
int32_t CHVDecompressor::ExpandNextCode(CNBFile& output, int32_t code, int32_t old,
                                        uint8_t& first) {
    if (code > m_nNextCode) {
        return kCompressGeneralError;
    }
    // The code being defined is the old string plus its own first byte.
    bool pending = code == m_nNextCode;
    int32_t start = ExpandCode(pending ? old : code, &first);
    if (start < 0) {
        return kCompressGeneralError;
    }
    // Taken after ExpandCode, which may have enlarged the buffer. The string ends just before the
    // last byte; a pending code fills that byte too.
    int32_t end = m_decode.GetSize() - 1;
    if (pending) {
        m_decode.GetData()[end++] = first;
    }
    if (int32_t rc = Emit(output, m_decode.GetData() + start, end - start); rc != kCompressOk) {
        return rc;
    }
    // A full dictionary takes no more entries, yet its codes keep decoding until a clear code
    // arrives.
    if (m_nNextCode < kDictionarySize) {
        m_pDictionary[m_nNextCode++] = Entry{static_cast<int16_t>(old), first};
    }
    return kCompressOk;
}

// Follows the prefixes from the last byte of the string to its first, filling the buffer from the
// back, and returns the index where the string starts, or -1. With 1000 bytes and entry 258 as
// prefix 97, byte 98, it puts 98 at 998 and 97 at 997 and returns 997.
int32_t CHVDecompressor::ExpandCode(int32_t code, uint8_t* first) {
    // The last byte stays free for the string's own first byte.
    int32_t at = m_decode.GetSize() - 1;
    int32_t steps = 0;
    for (int32_t c = code;; c = m_pDictionary[c].prefix) {
        // Entries point at smaller codes, so a chain ends within the dictionary.
        if (++steps > kDictionarySize) {
            return -1;
        }
        if (at == 0) {
            // Grow at the front: the string so far moves to the new end.
            int32_t old = m_decode.GetSize();
            m_decode.Resize(old + kDecodeStep);
            // memmove, since the ranges may overlap once the buffer is larger than one step. Going
            // from 1000 to 2000 bytes, the string at 0 to 998 lands at 1000 to 1998 and 1999 stays
            // free.
            std::memmove(m_decode.GetData() + kDecodeStep, m_decode.GetData(),
                         static_cast<size_t>(old));
            at = kDecodeStep;
        }
        if (c < 256) {
            m_decode.GetData()[--at] = static_cast<uint8_t>(c);
            *first = static_cast<uint8_t>(c);
            return at;
        }
        m_decode.GetData()[--at] = m_pDictionary[c].byte;
    }
}

// Gives the next input byte as 0 to 255, or -1 at the end of the input or on a failed read. The
// fill is set to 0 then, so index and fill stay equal and no stale byte is handed out.
int32_t CHVDecompressor::NextByte(CNBFile& input) {
    if (m_nBlockIndex == m_nBlockFill) {
        m_nBlockFill = input.Read(m_pBlock.get(), kBlockBytes);
        m_nBlockIndex = 0;
        if (m_nBlockFill <= 0) {
            m_nBlockFill = 0;
            return -1;
        }
    }
    return m_pBlock[m_nBlockIndex++];
}

// Bytes 12 34 56 (hex) give codes 123 and 456: the first call reads two bytes and keeps the low
// nibble 4, the second joins it with 56.
int32_t CHVDecompressor::ReadCode(CNBFile& input) {
    if (m_bHalfPending) {
        int32_t low = NextByte(input);
        if (low < 0) {
            return -1;
        }
        m_bHalfPending = false;
        m_nCode = m_nPendingHalf << 8 | low;
        return m_nCode;
    }
    int32_t high = NextByte(input);
    int32_t mixed = high < 0 ? -1 : NextByte(input);
    if (mixed < 0) {
        return -1;
    }
    m_nPendingHalf = static_cast<uint8_t>(mixed & 15);
    m_bHalfPending = true;
    m_nCode = high << 4 | mixed >> 4;
    return m_nCode;
}

int32_t CHVDecompressor::Emit(CNBFile& output, const uint8_t* bytes, int32_t n) {
    // Counted before copying, so a string that would pass the limit is refused whole.
    m_nByteCount += n;
    if (m_nByteCount > m_nMaxOutputBytes) {
        return kCompressGeneralError;
    }
    while (n > 0) {
        int32_t room = std::min(n, kBlockBytes - m_nOutFill);
        std::memcpy(m_pOutBlock.get() + m_nOutFill, bytes, static_cast<size_t>(room));
        m_nOutFill += room;
        bytes += room;
        n -= room;
        if (m_nOutFill == kBlockBytes) {
            if (int32_t rc = FlushOutput(output); rc != kCompressOk) {
                return rc;
            }
        }
    }
    return kCompressOk;
}

int32_t CHVDecompressor::FlushOutput(CNBFile& output) {
    int32_t n = m_nOutFill;
    // Emptied before the write, so a block that failed is not written again by the final flush in
    // DecompressLzw. The checksum covers the expanded bytes, not the codes.
    m_nOutFill = 0;
    Crc32Update(m_pOutBlock.get(), static_cast<size_t>(n), m_nCRC);
    return output.Write(m_pOutBlock.get(), n) == n ? kCompressOk : kCompressWriteError;
}

/*
 * Keeps the content of a file in one memory block and offers the usual file calls on it. Position,
 * length and block size are separate, with position <= length <= block size; bytes past the length
 * are spare room. Write gets its room from Grow, which adds spare, while CopyFrom sizes the block
 * exactly through Reserve. Failed allocations are caught here and recorded as an error.
 */
#include "common/files/mem_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "common/nb_util.h"

namespace {

constexpr int32_t kReadWriteMode = 20;

}  // namespace

// Assigning the text may allocate; a failure is kept as an error so that construction itself does
// not throw.
CNBMemFile::CNBMemFile() {
    try {
        m_strPath = kPath;
    } catch (...) {
        SetError(kNBFileErrorMemory);
    }
}

// The given path is ignored; the call only rewinds, and the content stays.
void CNBMemFile::SetPath(const char*) {
    m_nPosition = 0;
    m_bEndOfFile = false;
}

// Emptying resets the length but keeps the block, so later writes can reuse it. OpenCreate frees
// it.
bool CNBMemFile::Open(int32_t mode) {
    m_nPosition = 0;
    m_bEndOfFile = false;
    if (mode & kNBOpenEmpty) {
        m_nLength = 0;
    }
    return true;
}

bool CNBMemFile::OpenReadWrite() {
    return Open(kReadWriteMode);
}

bool CNBMemFile::OpenCreate() {
    m_contents.Free();
    m_nPosition = 0;
    m_nLength = 0;
    m_bEndOfFile = false;
    return true;
}

bool CNBMemFile::Delete() {
    return OpenCreate();
}

// An offset past the end stops at the end, so no gap can arise: 50 in a file of 10 bytes gives
// position 10.
bool CNBMemFile::Seek(int64_t offset) {
    if (offset < 0) {
        SetErrnoError(EINVAL);
        return false;
    }
    m_nPosition = static_cast<uint32_t>(std::min<int64_t>(offset, m_nLength));
    m_bEndOfFile = false;
    return true;
}

// Takes zero or a negative offset: -3 in a file of 10 bytes gives position 7. Out of range fails
// and leaves the position alone, where Seek would clamp.
bool CNBMemFile::SeekFromEnd(int64_t offset) {
    if (offset > 0 || offset < -static_cast<int64_t>(m_nLength)) {
        return false;
    }
    m_nPosition = static_cast<uint32_t>(m_nLength + offset);
    m_bEndOfFile = false;
    return true;
}

bool CNBMemFile::MoveTo(const char*, bool) {
    SetErrnoError(ENOTSUP);
    return false;
}

int32_t CNBMemFile::Read(void* memory, int32_t n) {
    if (memory == nullptr || n <= 0) {
        return 0;
    }
    uint32_t count = 0;
    if (m_contents.GetData() && m_nPosition < m_nLength) {
        count = std::min(static_cast<uint32_t>(n), m_nLength - m_nPosition);
        std::memcpy(memory, m_contents.GetData() + m_nPosition, count);
        m_nPosition += count;
    }
    // Set as soon as a read reaches the end, not only when one falls short: reading exactly the
    // last bytes sets it too.
    if (m_nPosition >= m_nLength) {
        m_bEndOfFile = true;
    }
    return static_cast<int32_t>(count);
}

// Takes 64 bits so that position plus count cannot wrap before it is compared.
bool CNBMemFile::Grow(uint64_t needed) {
    uint64_t capacity = static_cast<uint64_t>(m_contents.GetSize());
    if (needed <= capacity) {
        return true;
    }
    // Past the small sizes the block grows by half again, so a report written
    // line by line is not copied once for every few lines.
    uint64_t target = needed + m_nGrowStep;
    if (capacity >= kGeometricGrowthBytes) {
        target = std::max(target, capacity + capacity / 2);
    }
    // Resize takes an int32_t. The cap gives up spare room first; growth is refused only when the
    // needed size itself is above it.
    target = std::min<uint64_t>(target, INT32_MAX);
    if (needed > target) {
        SetError(kNBFileErrorMemory);
        return false;
    }
    try {
        m_contents.Resize(static_cast<int32_t>(target));
    } catch (...) {
        SetError(kNBFileErrorMemory);
        return false;
    }
    return true;
}

int32_t CNBMemFile::Write(const void* memory, int32_t n) {
    if (memory == nullptr || n <= 0) {
        return 0;
    }
    if (!Grow(static_cast<uint64_t>(m_nPosition) + static_cast<uint64_t>(n))) {
        return 0;
    }
    std::memmove(m_contents.GetData() + m_nPosition, memory, static_cast<size_t>(n));
    m_nPosition += static_cast<uint32_t>(n);
    // Overwriting in the middle does not shorten the file: 4 bytes at position 2 of 10 leave
    // position 6 and length 10.
    m_nLength = std::max(m_nLength, m_nPosition);
    return n;
}

bool CNBMemFile::Reserve(uint32_t n) {
    if (static_cast<uint32_t>(m_contents.GetSize()) >= n) {
        return true;
    }
    if (n > INT32_MAX) {
        SetError(kNBFileErrorMemory);
        return false;
    }
    try {
        // Only existing content has to survive the change of size; an empty file can take a new
        // block.
        if (m_nLength != 0) {
            m_contents.Resize(static_cast<int32_t>(n));
        } else {
            m_contents.Allocate(static_cast<int32_t>(n));
        }
    } catch (...) {
        SetError(kNBFileErrorMemory);
        return false;
    }
    return true;
}

// Replaces the content and leaves the position at its end. After a short read the bytes that
// arrived stay, but the answer is false. A source that was opened is closed on every path.
bool CNBMemFile::CopyFrom(CNBFile& source, int32_t* crc) {
    if (&source == this) {
        SetErrnoError(EINVAL);
        return false;
    }
    if (!source.Open(kNBOpenRead)) {
        return false;
    }
    int64_t size = source.GetLength();
    bool whole = false;
    if (size > INT32_MAX) {
        SetError(kNBFileErrorMemory);
    } else if (Reserve(static_cast<uint32_t>(size))) {
        int32_t got = size > 0 ? source.Read(m_contents.GetData(), static_cast<int32_t>(size)) : 0;
        m_nPosition = static_cast<uint32_t>(got);
        m_nLength = m_nPosition;
        m_bEndOfFile = false;
        whole = got == size;
        if (crc) {
            *crc = -1;
            Crc32Update(m_contents.GetData(), static_cast<size_t>(got), *crc);
        }
    }
    source.Close();
    return whole;
}

bool CNBMemFile::WriteFromMemFile(CNBMemFile& source, int32_t* crc) {
    if (&source == this) {
        if (crc && m_nLength > 0) {
            *crc = ComputeCRC();
        }
        return true;
    }
    Open(kNBOpenEmpty);
    uint32_t length = source.m_nLength;
    if (length == 0) {
        return true;
    }
    if (Write(source.GetBytes(), static_cast<int32_t>(length)) != static_cast<int32_t>(length)) {
        return false;
    }
    if (crc) {
        *crc = -1;
        Crc32Update(GetBytes(), length, *crc);
    }
    return true;
}

// Covers the length, not the spare room behind it, and ignores the buffer argument. Without a
// block the answer is the start value -1.
int32_t CNBMemFile::ComputeCRC(CNBBuffer*) {
    int32_t crc = -1;
    if (m_contents.GetData()) {
        Crc32Update(m_contents.GetData(), m_nLength, crc);
    }
    return crc;
}

// No lock is taken: the position moves to the offset as in Seek, and only a negative offset gives
// -1.
int32_t CNBMemFile::LockRange(int64_t offset, int64_t) {
    return Seek(offset) ? 0 : -1;
}

int32_t CNBMemFile::UnlockRange(int64_t offset, int64_t) {
    return Seek(offset) ? 0 : -1;
}

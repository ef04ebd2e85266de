/*
 * Implements files over Linux descriptors, the running CRC-32 used to check their contents, and
 * the loading of a string from a file. Every way of opening ends in OpenWithFlags, which keeps one
 * descriptor in m_nFd, -1 while closed. Reading, writing, seeking and locking need it open,
 * whereas GetLength and ComputeCRC open a closed file for the length of the call. A failure shows
 * in the return value, and its text stays in m_strError. A short read sets m_bEndOfFile, which
 * ends the copy loop; seeking, opening and closing clear it.
 */
#include "common/files/nb_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <zlib.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <thread>
#include <vector>

#include "common/files/fs_helpers.h"
#include "common/files/mem_file.h"
#include "common/time/date_time.h"

namespace {

// Owner read and write, as the system creates its files.
constexpr mode_t kNewFileMode = S_IRUSR | S_IWUSR;
// Linux keeps a file's POSIX access ACL in this extended attribute. MoveTo carries the value
// across as plain bytes, without looking inside.
constexpr const char* kAccessAclAttribute = "system.posix_acl_access";
// The mode of CNBString::LoadFromFile.
constexpr int32_t kStringLoadMode = 68;

// Opens without blocking on a FIFO and refuses folders, which the system
// never opens as files. -1 with errno on failure.
int OpenDescriptor(const char* path, int flags) {
    int fd;
    do {
        // O_CLOEXEC keeps the descriptor out of programs the process starts. The mode counts only
        // when O_CREAT makes a new file, and the umask can narrow it further.
        fd = ::open(path, flags | O_CLOEXEC | O_NONBLOCK, kNewFileMode);
    } while (fd == -1 && errno == EINTR);
    if (fd == -1) {
        return -1;
    }
    // open(2) accepts a folder for reading, so the type is checked afterwards, and on the
    // descriptor, so that the answer is about the very thing that was opened.
    struct stat status;
    int error = 0;
    if (::fstat(fd, &status) != 0) {
        error = errno;
    } else if (S_ISDIR(status.st_mode)) {
        error = EISDIR;
    }
    if (error != 0) {
        ::close(fd);
        // close may change errno, and the caller reads it for the error text.
        errno = error;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // O_NONBLOCK is off again by now: it was for the open alone, and later reads would otherwise
    // fail with EAGAIN where they should wait.
    return fd;
}

// Until n bytes, the end or an error; -1 with errno on error.
int64_t ReadAll(int fd, uint8_t* memory, int32_t n) {
    int64_t total = 0;
    while (total < n) {
        // One read may return less than was asked, from a pipe for example, so only 0 counts as
        // the end. An interrupted call is simply repeated.
        ssize_t got = ::read(fd, memory + total, static_cast<size_t>(n - total));
        if (got > 0) {
            total += got;
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            // Bytes read before the error are not reported; the caller sees the failure alone.
            return -1;
        }
    }
    return total;
}

// Bytes written; error is the errno of a failure, else 0.
int32_t WriteAll(int fd, const uint8_t* memory, int32_t n, int& error) {
    // Unlike ReadAll this keeps the count on failure, so a caller can tell how much reached the
    // file before the error.
    int32_t total = 0;
    error = 0;
    while (total < n) {
        ssize_t put = ::write(fd, memory + total, static_cast<size_t>(n - total));
        if (put > 0) {
            total += static_cast<int32_t>(put);
        } else if (put == 0) {
            // A write that takes nothing would repeat for ever, so it is reported as a full disk.
            error = ENOSPC;
            break;
        } else if (errno != EINTR) {
            error = errno;
            break;
        }
    }
    return total;
}

// What MoveTo carries from the replaced file, or from the receiving folder.
struct FileSecurity {
    // Stays false when neither the old file nor the folder could be examined; ApplySecurity then
    // changes nothing.
    bool m_bRead = false;
    uid_t m_nOwner = 0;
    gid_t m_nGroup = 0;
    mode_t m_nMode = 0;
    std::vector<char> m_acl;
};

void ReadAccessAcl(const char* path, std::vector<char>& acl) {
    // The first call asks only for the size. The attribute can change before the second, so the
    // result is trimmed to what really arrived, or emptied on failure, and the mode bits are used
    // instead.
    ssize_t n = ::getxattr(path, kAccessAclAttribute, nullptr, 0);
    if (n <= 0) {
        return;
    }
    acl.resize(static_cast<size_t>(n));
    n = ::getxattr(path, kAccessAclAttribute, acl.data(), acl.size());
    acl.resize(n > 0 ? static_cast<size_t>(n) : 0);
}

// A link at the new path carries no permissions worth keeping; the folder does.
void ReadSecurity(const char* newPath, FileSecurity& security) {
    struct stat status;
    // lstat looks at a link itself, where stat would report the file it points to.
    if (::lstat(newPath, &status) == 0 && !S_ISLNK(status.st_mode)) {
        security.m_nMode = status.st_mode & 0777;
        ReadAccessAcl(newPath, security.m_acl);
    } else {
        // With nothing to replace, the folder supplies owner, group and mode. A folder of mode
        // 0777 gives 0664: the mask 0666 drops the execute bits and S_IWOTH the write bit for
        // others.
        CNBString folder;
        GetContainingFolder(newPath, folder);
        if (::stat(folder.GetText(), &status) != 0) {
            return;
        }
        // A file never becomes writable by everyone because its folder is.
        security.m_nMode = status.st_mode & 0666 & ~S_IWOTH;
    }
    security.m_nOwner = status.st_uid;
    security.m_nGroup = status.st_gid;
    security.m_bRead = true;
}

// Each part on its own, as far as the process may set it: a process that is
// not root cannot give a file away, and the move has happened regardless.
void ApplySecurity(const char* path, const FileSecurity& security) {
    if (!security.m_bRead) {
        return;
    }
    // An id of -1 leaves that half alone. Owner and group go in separate calls so that a refused
    // owner does not keep the group from being set.
    if (::chown(path, security.m_nOwner, static_cast<gid_t>(-1)) != 0) {
        // Not permitted: the file stays the mover's.
    }
    if (::chown(path, static_cast<uid_t>(-1), security.m_nGroup) != 0) {
        // Not a group of the mover's.
    }
    if (!security.m_acl.empty() && ::setxattr(path, kAccessAclAttribute, security.m_acl.data(),
                                              security.m_acl.size(), 0) == 0) {
        return;  // the access ACL carries the permission bits too
    }
    if (::chmod(path, security.m_nMode) != 0) {
        // Permission bits of another's file: left as they are.
    }
}

// rename(2) replaces atomically; across file systems the file is copied beside
// the destination, renamed into place and then deleted.
bool RenameOver(const char* from, const char* to, int& error) {
    // Any failure but EXDEV is tried once more, and error then holds the errno of the second try.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (::rename(from, to) == 0) {
            return true;
        }
        error = errno;
        if (error == EXDEV) {
            if (!CopyPath(from, to, false)) {
                // The caller turns this number into text, so it must not be 0 even if the copy
                // failed without setting errno.
                error = errno != 0 ? errno : EXDEV;
                return false;
            }
            ::unlink(from);
            return true;
        }
    }
    return false;
}

}  // namespace

// ---- CRC-32 ---------------------------------------------------------------------

namespace {

#if defined(__x86_64__)
// Files cross the wire with a CRC-32 on each side, and the table-driven sum
// runs at about the speed of the copy itself. Carry-less multiplication
// folds four 16-byte lanes at a time; the result is the same CRC. n is a
// multiple of 16 and at least 64; crc is the inverted running value.
__m128i LoadLane(const uint8_t* bytes) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

// The lane x moved on by the distance k stands for, plus the next lane.
__attribute__((target("pclmul"))) __m128i FoldLane(__m128i x, __m128i k, __m128i next) {
    // 0x11 multiplies the two high halves and 0x00 the two low ones. Addition without carry is
    // XOR, which joins both products with the next lane.
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x11), next),
                         _mm_clmulepi64_si128(x, k, 0x00));
}

// Four lanes start with the first 64 bytes and are folded forward, merged into one, and reduced to
// 32 bits. For n = 96 the 64-byte loop does not run, the merge leaves x1, and the 16-byte loop
// runs twice for the last 32 bytes.
__attribute__((target("pclmul,sse4.1"))) uint32_t FoldCrc32(const uint8_t* bytes, size_t n,
                                                            uint32_t crc) {
    alignas(16) static constexpr uint64_t kFold512[2] = {0x0154442bd4, 0x01c6e41596};
    alignas(16) static constexpr uint64_t kFold128[2] = {0x01751997d0, 0x00ccaa009e};
    alignas(16) static constexpr uint64_t kFold64[2] = {0x0163cd6124, 0};
    alignas(16) static constexpr uint64_t kBarrett[2] = {0x01db710641, 0x01f7011641};
    // The running value enters by XOR into the first four bytes, which lets a sum continue from an
    // earlier block.
    __m128i x1 = _mm_xor_si128(LoadLane(bytes), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x2 = LoadLane(bytes + 16);
    __m128i x3 = LoadLane(bytes + 32);
    __m128i x4 = LoadLane(bytes + 48);
    bytes += 64;
    n -= 64;
    __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(kFold512));
    for (; n >= 64; bytes += 64, n -= 64) {
        x1 = FoldLane(x1, k, LoadLane(bytes));
        x2 = FoldLane(x2, k, LoadLane(bytes + 16));
        x3 = FoldLane(x3, k, LoadLane(bytes + 32));
        x4 = FoldLane(x4, k, LoadLane(bytes + 48));
    }
    // The merge goes from the earliest lane to the latest, each step moving x1 on by 16 bytes;
    // another order would give a different sum.
    k = _mm_load_si128(reinterpret_cast<const __m128i*>(kFold128));
    x1 = FoldLane(x1, k, x2);
    x1 = FoldLane(x1, k, x3);
    x1 = FoldLane(x1, k, x4);
    for (; n >= 16; bytes += 16, n -= 16) {
        x1 = FoldLane(x1, k, LoadLane(bytes));
    }
    // 128 bits to 64, then Barrett reduction to 32.
    const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);
    // 0x10 takes the low half of x1 and the high half of k; the product is then joined to the high
    // half of x1, moved down.
    x2 = _mm_clmulepi64_si128(x1, k, 0x10);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2);
    k = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kFold64));
    x2 = _mm_srli_si128(x1, 4);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), k, 0x00), x2);
    k = _mm_load_si128(reinterpret_cast<const __m128i*>(kBarrett));
    x2 = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), k, 0x10);
    x2 = _mm_clmulepi64_si128(_mm_and_si128(x2, low32), k, 0x00);
    // The reduced value lies in the second 32-bit element.
    return static_cast<uint32_t>(_mm_extract_epi32(_mm_xor_si128(x1, x2), 1));
}

// FoldCrc32 is compiled for instructions that not every x86-64 processor has, so this must be
// asked before calling it. The answer is worked out once and kept.
bool CanFoldCrc32() {
    static const bool can = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return can;
}
#endif

}  // namespace

// Adds n bytes to running and returns it too. Callers start with -1 and pass the same variable for
// each block, in file order; null or empty input leaves it as it is, so a sum over nothing stays
// -1.
int32_t Crc32Update(const void* bytes, size_t n, int32_t& running) {
    if (bytes == nullptr || n == 0) {
        return running;
    }
    // -1 stands for "nothing summed yet", and zlib's own starting value is 0.
    uLong start = running == -1 ? 0 : static_cast<uint32_t>(running);
    const auto* p = static_cast<const Bytef*>(bytes);
#if defined(__x86_64__)
    if (n >= 64 && CanFoldCrc32()) {
        // The folded part is the largest multiple of 16: for n = 100 it is 96, and the last 4
        // bytes go to zlib. FoldCrc32 works on the inverted value, hence the inversion on the way
        // in and out.
        const size_t folded = n & ~size_t{15};
        start = ~FoldCrc32(p, folded, ~static_cast<uint32_t>(start));
        p += folded;
        n -= folded;
    }
#endif
    running = static_cast<int32_t>(static_cast<uint32_t>(crc32_z(start, p, n)));
    return running;
}

int32_t Crc32UpdateByte(uint8_t byte, int32_t& running) {
    return Crc32Update(&byte, 1, running);
}

int32_t Crc32UpdateBuffer(const CNBBuffer& buffer, int32_t n, int32_t& running) {
    // Limits the count to what the buffer holds. The test below catches a negative n, which would
    // become a huge size_t.
    n = std::min(n, buffer.GetSize());
    return Crc32Update(buffer.GetData(), n > 0 ? static_cast<size_t>(n) : 0, running);
}

// ---- CNBFile: state and errors --------------------------------------------------

CNBFile::CNBFile(const char* path) {
    try {
        m_strPath = path;
    } catch (...) {
        SetError(kNBFileErrorMemory);
    }
}

CNBFile::~CNBFile() {
    CloseFile();
}

// kNBFileErrorErrno reads errno at this moment, so the call has to come straight after the one
// that failed. A kind not listed keeps the earlier text.
void CNBFile::SetError(int32_t kind) {
    try {
        switch (kind) {
            case kNBFileErrorNone:
                m_strError.Empty();
                break;
            case kNBFileErrorErrno:
                SetErrnoError(errno);
                break;
            case kNBFileErrorAlreadyOpen:
                m_strError = "File already open.";
                break;
            case kNBFileErrorMemory:
                m_strError = "Memory allocation error.";
                break;
            default:
                break;
        }
    } catch (...) {
        // The text could not be stored; the answer of the call still says it failed.
    }
}

void CNBFile::SetErrnoError(int error) {
    char text[256];
    // The GNU strerror_r may return a fixed string and leave the array untouched, so only the
    // returned pointer is used.
    const char* message = ::strerror_r(error, text, sizeof text);
    try {
        m_strError = message;
    } catch (...) {
        // As in SetError.
    }
}

void CNBFile::SetPath(const char* path) {
    // The descriptor is closed rather than forgotten, so it cannot leak.
    CloseFile();
    try {
        m_strPath = path;
    } catch (...) {
        // An empty path makes the next open fail, where the old path would open the wrong file.
        m_strPath.Empty();
        SetError(kNBFileErrorMemory);
    }
}

void CNBFile::Close() {
    CloseFile();
}

// Does the work of Close and also tells whether it succeeded, which CopyFrom and WriteFromMemFile
// need: a file whose close fails may not have been stored whole.
bool CNBFile::CloseFile() {
    bool closed = true;
    if (m_nFd != -1) {
        // A write-back failure can first show here; EINTR still closes on Linux.
        if (::close(m_nFd) != 0 && errno != EINTR) {
            SetError(kNBFileErrorErrno);
            closed = false;
        }
        // Forgotten even after a failed close, because Linux has released the number by then and a
        // second close could hit another file that was given it.
        m_nFd = -1;
        if (m_bDeleteOnClose) {
            ::unlink(m_strPath.GetText());
        }
    }
    m_bDeleteOnClose = false;
    m_bEndOfFile = false;
    return closed;
}

const char* CNBFile::GetFileName(CNBString& name) const {
    GetFileNamePart(m_strPath.GetText(), name);
    return name.GetText();
}

const char* CNBFile::GetPath(CNBString& path) const {
    try {
        path.AssignString(m_strPath);
    } catch (...) {
        path.Empty();
    }
    return path.GetText();
}

// ---- CNBFile: opening -----------------------------------------------------------

bool CNBFile::OpenPath(const char* path, int32_t mode) {
    Close();
    SetPath(path);
    return Open(mode);
}

bool CNBFile::OpenPathReadWrite(const char* path) {
    Close();
    SetPath(path);
    return OpenReadWrite();
}

// Without kNBOpenRead the file is opened for writing only, created if missing, and emptied unless
// kNBOpenNoTruncate is given.
bool CNBFile::Open(int32_t mode) {
    int flags = O_RDONLY;
    if ((mode & kNBOpenRead) == 0) {
        flags = O_WRONLY | O_CREAT | ((mode & kNBOpenNoTruncate) ? 0 : O_TRUNC);
    }
    if (!OpenWithFlags(flags)) {
        return false;
    }
    // Set only after a successful open. An attempt on a file that is already open fails above and
    // must not change whether that file is deleted on closing.
    m_bDeleteOnClose = (mode & kNBOpenTemporary) != 0;
    if (mode & kNBOpenSequential) {
        ::posix_fadvise(m_nFd, 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    return true;
}

bool CNBFile::OpenReadWrite() {
    // No O_CREAT here: a missing file is an error, and the contents of an existing one stay.
    return OpenWithFlags(O_RDWR);
}

bool CNBFile::OpenCreate() {
    return OpenWithFlags(O_RDWR | O_CREAT | O_TRUNC);
}

bool CNBFile::OpenRead() {
    return Open(kNBOpenRead);
}

bool CNBFile::OpenWithFlags(int flags) {
    if (IsOpen()) {
        SetError(kNBFileErrorAlreadyOpen);
        return false;
    }
    m_bEndOfFile = false;
    if (m_strPath.IsEmpty()) {
        SetErrnoError(ENOENT);
        return false;
    }
    m_nFd = OpenDescriptor(m_strPath.GetText(), flags);
    if (m_nFd == -1) {
        SetError(kNBFileErrorErrno);
        return false;
    }
    return true;
}

bool CNBFile::Exists() {
    if (IsOpen()) {
        return true;
    }
    if (m_strPath.IsEmpty()) {
        return false;
    }
    // The answer comes from a real open for reading, so a folder, or a file the process may not
    // read, counts as not existing.
    int fd = OpenDescriptor(m_strPath.GetText(), O_RDONLY);
    if (fd == -1) {
        return false;
    }
    ::close(fd);
    return true;
}

bool CNBFile::Delete() {
    // Asked before Close, which clears the flag. Close removes a temporary file itself, so the
    // unlink below then finds nothing, and ENOENT is the expected result.
    bool removedByClose = IsOpen() && m_bDeleteOnClose;
    Close();
    if (m_strPath.IsEmpty()) {
        return true;
    }
    if (::unlink(m_strPath.GetText()) != 0 && !(removedByClose && errno == ENOENT)) {
        SetError(kNBFileErrorErrno);
        return false;
    }
    return true;
}

// ---- CNBFile: positions ---------------------------------------------------------

bool CNBFile::Seek(int64_t offset) {
    return SeekTo(offset, SEEK_SET);
}

bool CNBFile::SeekToStart() {
    return SeekTo(0, SEEK_SET);
}

bool CNBFile::SeekFromEnd(int64_t offset) {
    return SeekTo(offset, SEEK_END);
}

bool CNBFile::SeekTo(int64_t offset, int whence) {
    if (!IsOpen()) {
        SetErrnoError(EBADF);
        return false;
    }
    m_bEndOfFile = false;
    if (::lseek(m_nFd, offset, whence) == -1) {
        SetError(kNBFileErrorErrno);
        return false;
    }
    return true;
}

int64_t CNBFile::Tell() {
    return IsOpen() ? ::lseek(m_nFd, 0, SEEK_CUR) : -1;
}

int64_t CNBFile::GetLength() {
    bool openedHere = false;
    if (!IsOpen()) {
        // A file that was closed is closed again at the end, and an open one keeps its position,
        // since fstat does not move it. A file that cannot be opened has length 0.
        if (!Open(kNBOpenRead)) {
            return 0;
        }
        openedHere = true;
    }
    struct stat status;
    int64_t length = 0;
    if (::fstat(m_nFd, &status) == 0) {
        length = status.st_size;
    } else {
        SetError(kNBFileErrorErrno);
    }
    if (openedHere) {
        Close();
    }
    return length;
}

// ---- CNBFile: reading and writing -----------------------------------------------

int64_t CNBFile::ReadSome(void* memory, int32_t n) {
    if (!IsOpen()) {
        SetErrnoError(EBADF);
        return -1;
    }
    int64_t got = ReadAll(m_nFd, static_cast<uint8_t*>(memory), n);
    // An error gives -1, so it sets the flag as well and loops that wait for the end stop. Reading
    // exactly the last 10 bytes of a file with n = 10 does not set it; the next read, which
    // returns 0, does.
    if (got < n) {
        m_bEndOfFile = true;
    }
    if (got < 0) {
        SetError(kNBFileErrorErrno);
    }
    return got;
}

int32_t CNBFile::Read(void* memory, int32_t n) {
    if (memory == nullptr || n <= 0) {
        return 0;
    }
    int64_t got = ReadSome(memory, n);
    // Errors come back as 0 like the end of the file; only the error text tells them apart.
    return got > 0 ? static_cast<int32_t>(got) : 0;
}

int32_t CNBFile::ReadIntoBuffer(CNBBuffer& buffer, int32_t n) {
    if (n <= 0) {
        return 0;
    }
    try {
        // The buffer gets its full size before the read, so after a short read the returned count,
        // not the buffer's size, says how many bytes are valid.
        buffer.Allocate(n);
    } catch (...) {
        SetError(kNBFileErrorMemory);
        return 0;
    }
    return Read(buffer.GetData(), n);
}

int32_t CNBFile::Write(const void* memory, int32_t n) {
    if (!IsOpen()) {
        SetErrnoError(EBADF);
        return 0;
    }
    if (memory == nullptr || n <= 0) {
        return 0;
    }
    int error = 0;
    int32_t put = WriteAll(m_nFd, static_cast<const uint8_t*>(memory), n, error);
    if (put < n && error != 0) {
        SetErrnoError(error);
    }
    return put;
}

int32_t CNBFile::WriteBuffer(const CNBBuffer& buffer, int32_t n) {
    return Write(buffer.GetData(), std::min(n, buffer.GetSize()));
}

int32_t CNBFile::WriteBlanks(int32_t n) {
    static const char kBlanks[] =
        "                                                                ";
    // Leaves out the terminating zero, which must not reach the file. Longer padding goes out in
    // several runs, and a short write ends it.
    constexpr int32_t kRun = sizeof kBlanks - 1;
    int32_t total = 0;
    while (total < n) {
        int32_t run = std::min(n - total, kRun);
        int32_t put = Write(kBlanks, run);
        total += put;
        if (put < run) {
            break;
        }
    }
    return total;
}

int32_t CNBFile::WritePadded(const char* text, int32_t width) {
    size_t length = text ? std::strlen(text) : 0;
    int32_t n = length > INT32_MAX ? INT32_MAX : static_cast<int32_t>(length);
    // Null text has n = 0 and Write returns 0, so the padding still follows. "abc" with width 6
    // gives 3 characters, 3 blanks and the answer 6; after a short write no blanks are added, as
    // they would land in the wrong place.
    int32_t written = Write(text, n);
    if (written == n && width > n) {
        written += WriteBlanks(width - n);
    }
    return written;
}

int32_t CNBFile::WritePaddedString(const CNBString& text, int32_t width) {
    int32_t n = text.GetLength();
    int32_t written = Write(text.GetText(), n);
    if (written == n && width > n) {
        written += WriteBlanks(width - n);
    }
    return written;
}

// ---- CNBFile: whole-file operations ---------------------------------------------

int32_t CNBFile::ComputeCRC(CNBBuffer* buffer) {
    bool openedHere = false;
    if (!IsOpen()) {
        if (!Open(kNBOpenRead)) {
            return -1;
        }
        openedHere = true;
    }
    // An open file gets its old position back after the sum. At end of file nothing is restored,
    // because the seek would clear the flag; summing leaves the file at its end anyway.
    int64_t position = (openedHere || m_bEndOfFile) ? -1 : Tell();
    int32_t crc = SumFromStart(buffer);
    if (position >= 0) {
        SeekTo(position, SEEK_SET);
    }
    if (openedHere) {
        Close();
    }
    return crc;
}

int32_t CNBFile::SumFromStart(CNBBuffer* buffer) {
    CNBBuffer local;
    // A buffer passed in serves as working space: it is resized to kCrcBlockBytes and its contents
    // are overwritten.
    CNBBuffer& block = buffer ? *buffer : local;
    try {
        block.Allocate(kCrcBlockBytes);
    } catch (...) {
        SetError(kNBFileErrorMemory);
        return -1;
    }
    if (!SeekToStart()) {
        return -1;
    }
    int32_t crc = -1;
    int64_t got;
    while ((got = ReadSome(block.GetData(), kCrcBlockBytes)) > 0) {
        Crc32Update(block.GetData(), static_cast<size_t>(got), crc);
        // A short block is the last one, which saves a further read.
        if (got < kCrcBlockBytes) {
            break;
        }
    }
    // A checksum of part of the file would pass for the file's own.
    return got < 0 ? -1 : crc;
}

// Compares device and inode, so a different spelling of the path, a hard link or a symbolic link
// is recognised too. The destination is looked up by path because it is not open yet, the source
// through its descriptor.
bool CNBFile::IsSameFileAs(CNBFile& source) const {
    struct stat mine;
    struct stat theirs;
    return !source.IsMemoryFile() && source.IsOpen() && !IsMemoryFile() &&
           ::stat(m_strPath.GetText(), &mine) == 0 && ::fstat(source.m_nFd, &theirs) == 0 &&
           mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino;
}

bool CNBFile::CopyFrom(CNBFile& source, int32_t* crc) {
    if (&source == this) {
        SetErrnoError(EINVAL);
        return false;
    }
    // The source has to be closed beforehand, since opening an open CNBFile fails. From here on
    // each way out closes it.
    if (!source.Open(kNBOpenRead)) {
        return false;
    }
    // A stale failure of the source must not end the copy before it starts.
    source.SetError(kNBFileErrorNone);
    if (IsSameFileAs(source)) {
        // Creating the destination would truncate the source.
        SetErrnoError(EINVAL);
        source.Close();
        return false;
    }
    if (!Open(kNBOpenEmpty)) {
        source.Close();
        return false;
    }
    bool whole = CopyBlocks(source, crc);
    source.Close();
    // Closed before the answer is formed, so an error that first appears on closing makes the copy
    // fail.
    bool closed = CloseFile();
    return closed && whole;
}

bool CNBFile::CopyBlocks(CNBFile& source, int32_t* crc) {
    uint8_t block[kCopyBlockBytes];
    if (crc) {
        *crc = -1;
    }
    bool whole = true;
    while (whole && !source.IsEndOfFile() && !source.HasError()) {
        int32_t got = source.Read(block, kCopyBlockBytes);
        int32_t put = got > 0 ? Write(block, got) : 0;
        // At the end both are 0, which counts as whole; the loop then stops because the read has
        // set end of file. A read error also gives 0 and is caught by HasError.
        whole = put == got;
        // Sums the bytes that were written, so the checksum describes the destination even when a
        // write falls short.
        if (crc && put > 0) {
            Crc32Update(block, static_cast<size_t>(put), *crc);
        }
    }
    return whole && !source.HasError();
}

bool CNBFile::WriteFromMemFile(CNBMemFile& source, int32_t* crc) {
    if (!Open(kNBOpenEmpty)) {
        return false;
    }
    int64_t length = source.GetLength();
    bool whole = true;
    if (length > 0) {
        int32_t n = static_cast<int32_t>(std::min<int64_t>(length, INT32_MAX));
        // A source longer than INT32_MAX makes n differ from length, so nothing is written and the
        // answer is false.
        whole = n == length && Write(source.GetBytes(), n) == n;
        if (whole && crc) {
            *crc = -1;
            Crc32Update(source.GetBytes(), static_cast<size_t>(n), *crc);
        }
    }
    bool closed = CloseFile();
    return closed && whole;
}

bool CNBFile::MoveTo(const char* newPath, bool keepSecurity) {
    SetError(kNBFileErrorNone);
    if (newPath == nullptr || *newPath == '\0' || m_strPath.IsEmpty()) {
        SetErrnoError(ENOENT);
        return false;
    }
    try {
        // Copied before the rename, so running out of memory here leaves the file where it was.
        CNBString target(newPath);
        FileSecurity security;
        if (keepSecurity) {
            // Has to happen before the rename, after which the replaced file and its permissions
            // are gone.
            ReadSecurity(newPath, security);
        }
        int error = 0;
        if (!RenameOver(m_strPath.GetText(), newPath, error)) {
            SetErrnoError(error);
            return false;
        }
        // The object follows the file, so later calls by path reach it at its new place.
        m_strPath.AssignString(target);
        if (keepSecurity) {
            ApplySecurity(newPath, security);
        }
        return true;
    } catch (...) {
        SetError(kNBFileErrorMemory);
        return false;
    }
}

bool CNBFile::MakeTempPath(const char* folder) {
    Close();
    try {
        CNBString path;
        if (MakeTempFileName(path, folder) == 0) {
            // EIO stands in when errno is 0, whose text would describe a success.
            SetErrnoError(errno != 0 ? errno : EIO);
            return false;
        }
        m_strPath.AssignString(path);
        return true;
    } catch (...) {
        SetError(kNBFileErrorMemory);
        return false;
    }
}

// ---- CNBFile: attributes, locks and times ---------------------------------------

bool CNBFile::IsNotReadWrite() const {
    return IsNotReadWritePath(m_strPath.GetText());
}

bool CNBFile::SetReadOnly() {
    return SetPathReadOnly(m_strPath.GetText());
}

bool CNBFile::ClearReadOnly() {
    return ClearPathReadOnly(m_strPath.GetText());
}

int32_t CNBFile::Commit() {
    if (!IsOpen()) {
        SetErrnoError(EBADF);
        return -1;
    }
    if (::fsync(m_nFd) != 0) {
        SetError(kNBFileErrorErrno);
        return -1;
    }
    return 0;
}

int32_t CNBFile::SetRangeLock(int64_t offset, int64_t n, short type) {
    if (n <= 0) {
        // fcntl would take a length of 0 as "to the end of the file and beyond".
        SetErrnoError(EINVAL);
        return -1;
    }
    // Checks the offset by moving there, and the position stays at the start of the range
    // afterwards, also when unlocking.
    if (!Seek(offset)) {
        return -1;
    }
    // The braces clear l_pid, which the F_OFD commands require to be 0. These locks belong to the
    // open file and not to the process, so two separate opens in one process can block each other.
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = offset;
    lock.l_len = n;
    // Tries up to kLockAttempts times with a second between tries, so the caller may be blocked
    // for kLockAttempts - 1 seconds. Only a lock held elsewhere or an interruption is worth
    // waiting for; unlocking is tried once.
    for (int32_t attempt = 1;; ++attempt) {
        if (::fcntl(m_nFd, F_OFD_SETLK, &lock) == 0) {
            return 0;
        }
        int error = errno;
        bool held = error == EAGAIN || error == EACCES || error == EINTR;
        if (!held || type == F_UNLCK || attempt >= kLockAttempts) {
            SetErrnoError(error);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
}

int32_t CNBFile::LockRange(int64_t offset, int64_t n) {
    if (!IsOpen()) {
        SetErrnoError(EBADF);
        return -1;
    }
    // A read-only descriptor can only hold a shared lock.
    bool readOnly = (::fcntl(m_nFd, F_GETFL) & O_ACCMODE) == O_RDONLY;
    return SetRangeLock(offset, n, readOnly ? F_RDLCK : F_WRLCK);
}

int32_t CNBFile::UnlockRange(int64_t offset, int64_t n) {
    if (!IsOpen()) {
        SetErrnoError(EBADF);
        return -1;
    }
    return SetRangeLock(offset, n, F_UNLCK);
}

bool CNBFile::SetModificationTime(const CHVDateTime& when) {
    // Goes by path, so the file need not be open.
    if (!SetFileTimes(m_strPath.GetText(), when)) {
        SetError(kNBFileErrorErrno);
        return false;
    }
    return true;
}

// ---- CNBString::LoadFromFile ----------------------------------------------------

bool CNBString::LoadFromFile(CNBFile& file) {
    if (!file.Open(kStringLoadMode)) {
        return false;
    }
    bool loaded = false;
    // The file is already open, so GetLength neither opens nor closes it and the read below starts
    // at the beginning.
    int64_t length = file.GetLength();
    try {
        CNBBuffer bytes;
        // -1 marks a file too long for the int32 sizes used here; it is reported as a memory error
        // without an attempt to read.
        int32_t n = length > INT32_MAX - 2 ? -1 : static_cast<int32_t>(length);
        if (n < 0) {
            file.SetError(kNBFileErrorMemory);
        } else if (n == 0 || file.ReadIntoBuffer(bytes, n) == n) {
            SetBytes(reinterpret_cast<const char*>(bytes.GetData()), static_cast<size_t>(n));
            loaded = true;
        }
    } catch (...) {
        file.SetError(kNBFileErrorMemory);
    }
    file.Close();
    return loaded;
}

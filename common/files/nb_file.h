#pragma once
// CNBFile: the system's disk file, a path with a descriptor (-1 when closed),
// the text of the last failure (empty when none) and an end-of-file flag.
// CNBMemFile (common/files/mem_file.h) offers the same interface over a block
// of memory, so code that produces or consumes a message body, an attachment
// or a report takes a CNBFile and does not care which it gets.
//
// Nothing throws out of these classes: failures answer false, 0 or -1 and
// leave the reason in the error text (the run-time library's text for system
// failures, "Memory allocation error." when a buffer cannot be sized).
//
//     CNBFile file("/srv/nimbra/a.txt");
//     if (!file.OpenCreate() || file.WritePadded("abc", 6) != 6) {
//         Log(file.GetErrorText());
//     }

#include <cstddef>
#include <cstdint>

#include "common/nb_buffer.h"
#include "common/nb_string.h"

class CHVDateTime;
class CNBMemFile;

// Bits of CNBFile::Open; other bits are ignored. The modes callers pass are 4,
// 68 and 4100 (read), 16 and 4112 (create and write) and, on memory files
// only, 20.
enum : int32_t {
    kNBOpenNoTruncate = 0x2,
    kNBOpenRead = 0x4,
    // A memory file opened with this bit drops its contents.
    kNBOpenEmpty = 0x10,
    // Binary and text mode are the same on this platform.
    kNBOpenText = 0x800,
    // The file is deleted when it is closed.
    kNBOpenTemporary = 0x2000,
    kNBOpenSequential = 0x4000,
};

// Kinds of CNBFile::SetError.
enum : int32_t {
    kNBFileErrorNone = 1,
    kNBFileErrorErrno = 2,
    kNBFileErrorAlreadyOpen = 8,
    kNBFileErrorMemory = 16,
};

// CRC-32 of IEEE 802.3. A running value of -1 means that nothing has been
// summed yet; any other value is a finished CRC that is continued. The result
// is stored back and returned; summing no bytes leaves the value as it was.
int32_t Crc32Update(const void* bytes, size_t n, int32_t& running);
int32_t Crc32UpdateByte(uint8_t byte, int32_t& running);
// The first n bytes of the buffer (at most its size).
int32_t Crc32UpdateBuffer(const CNBBuffer& buffer, int32_t n, int32_t& running);

class CNBFile {
public:
    // Block sizes of copies and checksums, so a large attachment never has to
    // be in memory at once.
    static constexpr int32_t kCopyBlockBytes = 8192;
    static constexpr int32_t kCrcBlockBytes = 32768;
    // Attempts of LockRange, one second apart.
    static constexpr int32_t kLockAttempts = 10;

    CNBFile() = default;
    explicit CNBFile(const char* path);
    virtual ~CNBFile();
    CNBFile(const CNBFile&) = delete;
    CNBFile& operator=(const CNBFile&) = delete;

    // Closes an open descriptor, sets the path, clears end of file.
    virtual void SetPath(const char* path);
    virtual void Close();
    // Close, SetPath, then Open / OpenReadWrite.
    virtual bool OpenPath(const char* path, int32_t mode);
    // False when already open ("File already open.") or without a path. With
    // kNBOpenRead read-only, otherwise write-only, created (mode 0600) and
    // truncated unless kNBOpenNoTruncate. A folder is refused.
    virtual bool Open(int32_t mode);
    virtual bool OpenPathReadWrite(const char* path);
    // An existing file, reading and writing.
    virtual bool OpenReadWrite();
    // Created or truncated, reading and writing.
    virtual bool OpenCreate();
    virtual bool OpenRead();
    // True when open, else when the path opens for reading (closed again);
    // the error text is left alone.
    virtual bool Exists();
    // Closes and removes the file; true without a path.
    virtual bool Delete();
    // False when not open or when the move fails; all clear end of file.
    virtual bool Seek(int64_t offset);
    virtual bool SeekToStart();
    virtual bool SeekFromEnd(int64_t offset);
    // Renames the file over newPath, replacing a file there atomically. With
    // keepSecurity the moved file takes the owner, group, permission bits and
    // access ACL of the file it replaces; when there was none, the owner and
    // group of the new folder and its read/write bits (never writable by
    // others). A move to another file system is a copy and a delete.
    virtual bool MoveTo(const char* newPath, bool keepSecurity);
    // Creates this file (mode 16) with the memory file's bytes and closes it;
    // true when all were written. The CRC is stored when asked and bytes were
    // written; an empty memory file writes nothing and gives true.
    virtual bool WriteFromMemFile(CNBMemFile& source, int32_t* crc = nullptr);
    // Copies the source into this file in kCopyBlockBytes blocks; both files
    // are closed. True when the source was read to its end without error and
    // every block was written whole.
    virtual bool CopyFrom(CNBFile& source, int32_t* crc = nullptr);
    // Closes the file and takes a new, already created, unique temporary file
    // in the folder (the system's temporary folder without one).
    virtual bool MakeTempPath(const char* folder = nullptr);
    // Sizes the buffer to exactly n bytes, then Read into it.
    virtual int32_t ReadIntoBuffer(CNBBuffer& buffer, int32_t n);
    // Bytes read. A short read sets end of file; a failed one answers 0 and
    // sets the error text too.
    virtual int32_t Read(void* memory, int32_t n);
    // The first n bytes of the buffer (at most its size).
    virtual int32_t WriteBuffer(const CNBBuffer& buffer, int32_t n);
    // Bytes written; 0 when not open.
    virtual int32_t Write(const void* memory, int32_t n);
    // Size in bytes; a closed file is opened for reading and closed again, an
    // open one keeps its position. 0 on failure.
    virtual int64_t GetLength();
    // CRC-32 of the whole file, read in kCrcBlockBytes blocks (into the
    // buffer when given); the position is kept. -1 when nothing was read or
    // a read failed.
    virtual int32_t ComputeCRC(CNBBuffer* buffer = nullptr);
    virtual int32_t WritePaddedString(const CNBString& text, int32_t width);
    // Writes the text, then blanks until width characters are written (none
    // when the text is longer). Returns the characters written.
    virtual int32_t WritePadded(const char* text, int32_t width);
    virtual bool IsNotReadWrite() const;
    virtual bool SetReadOnly();
    virtual bool ClearReadOnly();
    virtual bool IsMemoryFile() const { return false; }
    // Flushes to disk; 0 or -1.
    virtual int32_t Commit();
    // Seeks to the offset and locks / unlocks n bytes for this open file
    // description (so threads exclude each other too), exclusively when open
    // for writing, shared when read-only. A held range is retried
    // kLockAttempts times, a second apart. 0 or -1.
    virtual int32_t LockRange(int64_t offset, int64_t n);
    virtual int32_t UnlockRange(int64_t offset, int64_t n);
    // -1 when not open.
    virtual int64_t Tell();
    // Last-access and last-write times of the path.
    virtual bool SetModificationTime(const CHVDateTime& when);

    const char* GetFileName(CNBString& name) const;
    // Copies the path into it and returns its text.
    const char* GetPath(CNBString& path) const;
    const char* GetPathText() const { return m_strPath.GetText(); }
    void SetError(int32_t kind);
    const CNBString& GetErrorText() const { return m_strError; }
    bool HasError() const { return !m_strError.IsEmpty(); }
    bool IsOpen() const { return m_nFd != -1; }
    bool IsEndOfFile() const { return m_bEndOfFile; }

protected:
    // The error text for an errno value.
    void SetErrnoError(int error);
    // Closes the descriptor; false when close(2) reported a failure.
    bool CloseFile();
    bool OpenWithFlags(int flags);
    bool SeekTo(int64_t offset, int whence);
    // -1 on failure, which also sets end of file.
    int64_t ReadSome(void* memory, int32_t n);
    int32_t SumFromStart(CNBBuffer* buffer);
    bool IsSameFileAs(CNBFile& source) const;
    // Copies blocks from the open source to this open file.
    bool CopyBlocks(CNBFile& source, int32_t* crc);
    int32_t WriteBlanks(int32_t n);
    int32_t SetRangeLock(int64_t offset, int64_t n, short type);

    int32_t m_nFd = -1;
    CNBString m_strPath;
    CNBString m_strError;
    bool m_bEndOfFile = false;
    bool m_bDeleteOnClose = false;
};

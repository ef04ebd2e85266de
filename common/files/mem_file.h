#pragma once
// CNBMemFile: the CNBFile interface over a block of memory. Its path is always
// "MemoryFile" and it never has a descriptor. Open only rewinds (and empties
// with kNBOpenEmpty), Close does nothing, Seek clamps to the length, and a
// write past the block grows it to the needed size plus kGrowStep bytes.

#include <cstdint>

#include "common/files/nb_file.h"
#include "common/nb_buffer.h"

class CNBMemFile : public CNBFile {
public:
    static constexpr uint32_t kGrowStep = 512;
    static constexpr const char* kPath = "MemoryFile";

    CNBMemFile();
    ~CNBMemFile() override = default;

    // Rewinds; the path stays "MemoryFile".
    void SetPath(const char* path) override;
    void Close() override {}
    bool Open(int32_t mode) override;
    // Open with mode 20, which empties the file.
    bool OpenReadWrite() override;
    // Frees the block.
    bool OpenCreate() override;
    bool Exists() override { return true; }
    bool Delete() override;
    bool Seek(int64_t offset) override;
    bool SeekToStart() override { return Seek(0); }
    // Only offsets from -length to 0.
    bool SeekFromEnd(int64_t offset) override;
    // A memory file has no path to move: false.
    bool MoveTo(const char* newPath, bool keepSecurity) override;
    bool WriteFromMemFile(CNBMemFile& source, int32_t* crc = nullptr) override;
    // Reads the whole source in one read; position and length become its size.
    bool CopyFrom(CNBFile& source, int32_t* crc = nullptr) override;
    bool MakeTempPath(const char* = nullptr) override { return true; }
    // Sets end of file when the position reaches the length.
    int32_t Read(void* memory, int32_t n) override;
    int32_t Write(const void* memory, int32_t n) override;
    int64_t GetLength() override { return m_nLength; }
    // CRC-32 of the contents, -1 when empty.
    int32_t ComputeCRC(CNBBuffer* buffer = nullptr) override;
    bool IsNotReadWrite() const override { return false; }
    bool SetReadOnly() override { return true; }
    bool ClearReadOnly() override { return true; }
    bool IsMemoryFile() const override { return true; }
    // Nothing to flush or share: these succeed.
    int32_t Commit() override { return 0; }
    int32_t LockRange(int64_t offset, int64_t n) override;
    int32_t UnlockRange(int64_t offset, int64_t n) override;
    int64_t Tell() override { return m_nPosition; }
    bool SetModificationTime(const CHVDateTime&) override { return true; }

    // A block of at least n bytes, keeping the contents when there are any.
    bool Reserve(uint32_t n);
    // The contents, GetLength() bytes; null without a block.
    const uint8_t* GetBytes() const { return m_contents.GetData(); }

private:
    // Makes room for `needed` bytes, keeping the contents.
    bool Grow(uint64_t needed);

    CNBBuffer m_contents;
    uint32_t m_nPosition = 0;
    uint32_t m_nLength = 0;
    uint32_t m_nGrowStep = kGrowStep;
};

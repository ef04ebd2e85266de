/*
 * Describes attached files, restores them from a message, writes their stored contents to disk and
 * manages the owning list of them. Reading goes through the member order declared in the class,
 * which writing shares, so the two directions stay in step. The list reads its count first, checks
 * it against the bytes left, and then lets each attachment read itself. Contents never pass
 * through the message code here: WriteContentsToFile gets them as a separate block and uses the
 * attachment only for its type.
 */
#include "model/items/file_attachment.h"

#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include "common/files/fs_helpers.h"
#include "common/files/nb_file.h"
#include "common/req_buffer.h"

namespace {

// CNBFile::Open: write-only, created when missing, truncated.
constexpr int32_t kWriteCreateMode = 73;
// Big-endian fork lengths inside the MacBinary header.
constexpr int32_t kDataForkLengthOffset = 83;
// Directly after the four bytes of the data fork length (83 + 4).
constexpr int32_t kResourceForkLengthOffset = 87;

// Built byte by byte, so neither alignment nor the host's byte order matters: 00 00 01 02 gives
// 258. The casts come before the shifts because a promoted int would shift a first byte of 0x80 or
// more into its sign bit.
uint32_t ReadBigEndian32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

}  // namespace

// Only the source path, type and size are set; the file name stays empty until SetLocalPath or
// SetFileName.
CFileAttachment::CFileAttachment(const char* path) : m_nType(kTypePlain) {
    m_strSourcePath.Assign(path);
    CNBFile file(path);
    int64_t length = file.GetLength();
    // A file beyond what the int32 wire field carries is reported as the largest size.
    constexpr int64_t kLargest = std::numeric_limits<uint32_t>::max();
    // Without the cap a length of 5000000000 would wrap to 705032704; with it the size is
    // 4294967295.
    SetFileSize(static_cast<uint32_t>(length > kLargest ? kLargest : length));
}

// The source path is not among the wire members, so a reused object would otherwise keep its old
// one. It is gone even when the read then fails. The local and retrieved paths are left as they
// were.
bool CFileAttachment::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    m_strSourcePath.Empty();
    return NBReadMembers(*this, buffer);
}

bool CFileAttachment::LocalFileExists() const {
    if (m_strLocalPath.IsEmpty()) {
        return false;
    }
    // A folder at the path is no file to upload; a link counts by its target.
    std::error_code error;
    // The overload with an error code does not throw on a file system error; it answers false, the
    // same as for a missing file.
    return std::filesystem::is_regular_file(m_strLocalPath.GetText(), error);
}

std::unique_ptr<CFileAttachment> CFileAttachment::CreateCopy() const {
    return std::make_unique<CFileAttachment>(*this);
}

void CFileAttachment::SetLocalPath(const char* path) {
    m_strLocalPath.Assign(path);
    GetFileNamePart(path, m_strFileName);
}

// All checks on the contents come before Open, because opening truncates: a refused blob leaves an
// existing file as it was.
int32_t CFileAttachment::WriteContentsToFile(const char* path, const void* contents,
                                             int32_t length) const {
    if (length < 0 || (length > 0 && contents == nullptr)) {
        return 1;
    }
    const auto* bytes = static_cast<const uint8_t*>(contents);
    const uint8_t* from = bytes;
    int32_t n = length;
    if (m_nType == kTypeMacBinary) {
        if (length < kMacBinaryHeaderBytes) {
            return 1;
        }
        // The sum below is taken in 64 bits. With claimed lengths 0xFFFFFFFF and 5, a 32-bit sum
        // with the header would wrap to 132 and pass for a 132-byte blob.
        uint32_t dataFork = ReadBigEndian32(bytes + kDataForkLengthOffset);
        uint32_t resourceFork = ReadBigEndian32(bytes + kResourceForkLengthOffset);
        // A header that claims more than the blob holds is damaged: never read past it.
        if (uint64_t{kMacBinaryHeaderBytes} + dataFork + resourceFork >
            static_cast<uint64_t>(length)) {
            return 1;
        }
        // A 132-byte blob with fork lengths 4 and 0 is written as the 4 bytes from offset 128.
        // With both forks empty the whole blob is written, header included.
        if (resourceFork == 0 && dataFork != 0) {
            from = bytes + kMacBinaryHeaderBytes;
            n = static_cast<int32_t>(dataFork);
        }
    }
    CNBFile file(path);
    if (!file.Open(kWriteCreateMode)) {
        return 1;
    }
    // Empty contents skip the write and still succeed, leaving an empty file.
    bool written = n == 0 || file.Write(from, n) == n;
    file.Close();
    return written && !file.HasError() ? 0 : 1;
}

// --- CFileAttachmentList ----------------------------------------------------

CFileAttachment* CFileAttachmentList::FindByRecordID(int32_t id) const {
    // Entries are numbered from 1. The first match wins, and the list keeps ownership of what is
    // returned.
    for (int32_t i = 1; i <= GetEntryCount(); ++i) {
        CFileAttachment* attachment = GetAt(i);
        if (attachment && attachment->GetRecordID() == id) {
            return attachment;
        }
    }
    return nullptr;
}

CFileAttachment* CFileAttachmentList::FindByKey(int32_t key) const {
    for (int32_t i = 1; i <= GetEntryCount(); ++i) {
        CFileAttachment* attachment = GetAt(i);
        if (attachment && attachment->GetKey() == key) {
            return attachment;
        }
    }
    return nullptr;
}

void CFileAttachmentList::CopyFrom(const CFileAttachmentList& other) {
    // This list is emptied before the other is read, so the two must be different lists.
    EmptyListAndDeleteContents();
    Reserve(other.GetCount());
    for (int32_t i = 1; i <= other.GetEntryCount(); ++i) {
        const CFileAttachment* attachment = other.GetAt(i);
        if (attachment) {
            Append(attachment->CreateCopy());
        }
    }
}

bool CFileAttachmentList::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    WriteCountedEntries(buffer, [](const CFileAttachment& attachment, CNBReqBuffer& out) {
        attachment.WriteMembersToReqBuffer(out);
    });
    return true;
}

bool CFileAttachmentList::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    EmptyListAndDeleteContents();
    int32_t count = buffer.ReadLong();
    // Checked before anything is reserved: at 48 bytes for the smallest attachment, a count of 2
    // needs at least 96 bytes left.
    if (!buffer.CanHold(count, CFileAttachment::kMinWireBytes)) {
        return false;
    }
    Reserve(static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        auto attachment = std::make_unique<CFileAttachment>();
        if (!attachment->ReadMembersFromReqBuffer(buffer)) {
            // All or nothing: attachments already read are dropped when a later one fails.
            EmptyListAndDeleteContents();
            return false;
        }
        Append(std::move(attachment));
    }
    return true;
}

const char* GetAttachmentNameTooLongMessage(CNBString* text) {
    if (!text) {
        return "";
    }
    text->Format(128,
                 "The maximum filename length for attachments is %d characters. Please "
                 "shorten the filename.",
                 static_cast<int>(kMaxAttachmentFileNameLength));
    // The pointer refers to the caller's string and holds only while that string is unchanged.
    return text->GetText();
}

#pragma once
// CFileAttachment describes a file attached to a reported-by record or an
// event; the contents travel apart from it (the connection's file transfer)
// and lie in an archive file or the database on the server. The owner of an
// attachment is known from the list that holds it.
//
//     CFileAttachment upload("/home/ann/crash.log");   // plain file, size read
//     upload.SetLocalPath("/home/ann/crash.log");     // file name "crash.log"
//     ...
//     CNBString folder, out;
//     GetTempFolder(folder);                              // common/files/fs_helpers.h
//     JoinPath(folder.GetText(), "crash.log", out);
//     received.WriteContentsToFile(out.GetText(), bytes, n);   // 0 when written

#include <cstdint>
#include <memory>
#include <vector>

#include "common/db_record.h"
#include "common/nb_string.h"
#include "common/time/date_time.h"
#include "model/items/date_member.h"
#include "model/items/owning_list.h"

class CNBReqBuffer;

// The longest attachment file name the client accepts, in characters.
inline constexpr int32_t kMaxAttachmentFileNameLength = 157;

// A new attachment whose local file is gone: the owner's and the
// attachment's 1-based indexes, a word these lists leave 0, and the owner's
// kind ('dfct' a reported-by record, 'devt' an event).
struct CMissingAttachmentFile {
    int32_t ownerIndex = 0;
    int32_t attachmentIndex = 0;
    int32_t reserved = 0;
    int32_t ownerKind = 0;
};
static_assert(sizeof(CMissingAttachmentFile) == 16);
using CMissingAttachmentFileList = std::vector<CMissingAttachmentFile>;

class CFileAttachment : public CItemWithDBRecordId {
public:
    // Stored contents: a 128-byte MacBinary header and the forks, or the plain file.
    static constexpr int16_t kTypeMacBinary = 1;
    static constexpr int16_t kTypePlain = 2;
    // '????'
    static constexpr int32_t kUnknownMacCode = 0x3F3F3F3F;
    static constexpr int32_t kMacBinaryHeaderBytes = 128;
    // Base part, type, compressed, name count, Mac type and creator, two
    // dates, size, archive name count, in-database flag.
    static constexpr int32_t kMinWireBytes = 6 + 2 + 1 + 4 + 4 + 4 + 9 + 9 + 4 + 4 + 1;

    CFileAttachment() = default;
    // A plain file about to be uploaded from the path; its size is read now.
    explicit CFileAttachment(const char* path);
    CFileAttachment(const CFileAttachment&) = default;
    CFileAttachment& operator=(const CFileAttachment&) = default;

    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const override {
        return NBWriteMembers(*this, buffer);
    }
    // The source path belongs to the sending side: it is cleared first.
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) override;

    template <class Ar>
    void Members(Ar& ar) {
        CItemWithDBRecordId::Members(ar);
        ar.Short(m_nType);
        ar.Byte(m_bCompressed);
        ar.Text(m_strFileName);
        ar.Long(m_nMacType);
        ar.Long(m_nMacCreator);
        NBDateMember(ar, m_dateCreated);
        NBDateMember(ar, m_dateModified);
        ar.Long(m_nFileSize);
        ar.Text(m_strArchiveFile);
        ar.Byte(m_bInDatabase);
    }

    // Every member, the record id and both paths included.
    std::unique_ptr<CFileAttachment> CreateCopy() const;

    // The local path, and as file name the part after its last "/", ":" or "\".
    void SetLocalPath(const char* path);
    const CNBString& GetLocalPathString() const { return m_strLocalPath; }
    // Whether the local path names an existing file; false for no path.
    bool LocalFileExists() const;
    // Not deleted and not on the server yet: only the local file holds it.
    bool IsAwaitingUpload() const { return !IsDeleted() && m_strArchiveFile.IsEmpty(); }

    // Writes the stored contents to the file at the path (created or
    // truncated). A MacBinary blob with an empty resource fork is written as
    // its data fork alone; any other as it is. 0 when written; 1 when the
    // file cannot be opened or written, and for a MacBinary blob shorter than
    // its header or whose fork lengths reach past its end (no file is
    // touched then). The contents are only read.
    int32_t WriteContentsToFile(const char* path, const void* contents, int32_t length) const;

    int16_t GetType() const { return m_nType; }
    void SetType(int16_t type) { m_nType = type; }
    bool IsCompressed() const { return m_bCompressed; }
    void SetCompressed(bool compressed) { m_bCompressed = compressed; }
    const CNBString& GetFileName() const { return m_strFileName; }
    void SetFileName(const char* name) { m_strFileName.Assign(name); }
    int32_t GetMacType() const { return m_nMacType; }
    void SetMacType(int32_t code) { m_nMacType = code; }
    int32_t GetMacCreator() const { return m_nMacCreator; }
    void SetMacCreator(int32_t code) { m_nMacCreator = code; }
    const CHVDateTime& GetDateCreated() const { return m_dateCreated; }
    void SetDateCreated(const CHVBaseDateTime& when) { m_dateCreated.Assign(when); }
    const CHVDateTime& GetDateModified() const { return m_dateModified; }
    void SetDateModified(const CHVBaseDateTime& when) { m_dateModified.Assign(when); }
    // int32 on the wire, a byte count up to 4 GiB - 1 here.
    uint32_t GetFileSize() const { return static_cast<uint32_t>(m_nFileSize); }
    void SetFileSize(uint32_t size) { m_nFileSize = static_cast<int32_t>(size); }
    const CNBString& GetSourcePath() const { return m_strSourcePath; }
    const CNBString& GetArchiveFile() const { return m_strArchiveFile; }
    void SetArchiveFile(const char* name) { m_strArchiveFile.Assign(name); }
    bool IsInDatabase() const { return m_bInDatabase; }
    void SetInDatabase(bool inDatabase) { m_bInDatabase = inDatabase; }
    // Where the last download of the contents lies; not sent.
    const CNBString& GetRetrievedPath() const { return m_strRetrievedPath; }
    void SetRetrievedPath(const char* path) { m_strRetrievedPath.Assign(path); }

private:
    int16_t m_nType = kTypeMacBinary;
    bool m_bCompressed = false;
    CNBString m_strFileName;
    CNBString m_strLocalPath;
    int32_t m_nMacType = kUnknownMacCode;
    int32_t m_nMacCreator = kUnknownMacCode;
    CHVDateTime m_dateCreated;
    CHVDateTime m_dateModified;
    int32_t m_nFileSize = 0;
    CNBString m_strSourcePath;
    CNBString m_strArchiveFile;
    bool m_bInDatabase = false;
    CNBString m_strRetrievedPath;
};

// The attachments of one reported-by record or event, owned, in order. The
// owner writes them inside its own wire form: int32 count, then each
// attachment's members.
class CFileAttachmentList : public NBOwningList<CFileAttachment> {
public:
    CFileAttachmentList() = default;

    CFileAttachment* FindByRecordID(int32_t id) const;
    CFileAttachment* FindByKey(int32_t key) const;
    // Deep copies in order.
    void CopyFrom(const CFileAttachmentList& other);

    bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    // Deletes what the list held, then reads the count and the attachments.
    // A negative count, or one the rest of the message cannot hold, is
    // refused: false, the list empty, nothing created.
    bool ReadFromReqBuffer(CNBReqBuffer& buffer);
};

// Fills text with the message for a chosen file whose name is longer than
// kMaxAttachmentFileNameLength and answers its characters ("" for null).
const char* GetAttachmentNameTooLongMessage(CNBString* text);

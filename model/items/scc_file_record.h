#pragma once
// Source-control records.
//   SCCFileRecord          a source file changed to fix an issue: file name,
//                          the fixing revision(s) joined by ", ", date fixed.
//   SCCIProjectPathRecord  a source-control project path a project is bound
//                          to; on the wire a flag byte, the record part only
//                          when the flag is 1, then the path.
//   CNBSccSpecificDbOptions the project options the client's source-control
//                          integration needs.

#include <cstdint>
#include <memory>

#include "common/db_record.h"
#include "common/dropdown_data.h"
#include "common/nb_string.h"
#include "common/time/date_time.h"
#include "model/items/date_member.h"

class CNBReqBuffer;

class SCCFileRecord : public CItemWithDBRecordId {
public:
    // Record part, two text counts, date.
    static constexpr int32_t kMinWireBytes =
        CItemWithDBRecordId::kMinWireBytes + 4 + 4 + CHVBaseDateTime::kWireBytes;

    SCCFileRecord() = default;
    // Copies file, revision and date; the copy's record part is that of a new record.
    SCCFileRecord(const SCCFileRecord& other);
    SCCFileRecord& operator=(const SCCFileRecord&) = delete;

    NB_MEMBERS_IO
    template <class Ar>
    void Members(Ar& ar) {
        CItemWithDBRecordId::Members(ar);
        ar.Text(m_strFileName);
        ar.Text(m_strRevisionFixed);
        NBDateMember(ar, m_dateFixed);
    }

    // A copy through the wire form, record part included.
    std::unique_ptr<SCCFileRecord> CreateCopy() const;
    // File, revision and date; the record part stays.
    void Assign(const SCCFileRecord& other);
    // Adds a revision, after ", " when one is held.
    void AppendRevisionText(const char* text);

    const CNBString& GetFileName() const { return m_strFileName; }
    void SetFileName(const char* name) { m_strFileName.Assign(name); }
    const CNBString& GetRevisionFixed() const { return m_strRevisionFixed; }
    void SetRevisionFixed(const char* revision) { m_strRevisionFixed.Assign(revision); }
    const CHVDateTime& GetDateFixed() const { return m_dateFixed; }
    void SetDateFixed(const CHVBaseDateTime& date) { m_dateFixed.Assign(date); }

private:
    CNBString m_strFileName;
    CNBString m_strRevisionFixed;
    CHVDateTime m_dateFixed;
};

class SCCFileList : public CNBOwnedList<SCCFileRecord> {
public:
    SCCFileList() = default;
    SCCFileList(const SCCFileList&) = delete;
    SCCFileList& operator=(const SCCFileList&) = delete;

    // False for a null record.
    bool AddFile(std::unique_ptr<SCCFileRecord> record) { return Append(std::move(record)); }
    bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    static bool WriteToReqBuffer(const SCCFileList* list, CNBReqBuffer& buffer);
    // Appends to what the list holds. False for a missing list (-1) and for a
    // count that is negative or more than the rest of the message can hold;
    // then the list is unchanged.
    bool ReadFromReqBuffer(CNBReqBuffer& buffer);
    // The first match and its 1-based position (0 when none).
    SCCFileRecord* FindFileByRecordID(int32_t id, ArrayIndexT* position = nullptr) const;
    SCCFileRecord* FindFileByName(const char* name, ArrayIndexT* position = nullptr) const;
    // This list becomes copies of the other's records, record ids included.
    void CopyFrom(const SCCFileList& other);
    void EmptyListAndDeleteContents() { DeleteAll(); }
};

class SCCIProjectPathRecord : public CItemWithDBRecordId {
public:
    // Flag byte and path count.
    static constexpr int32_t kMinWireBytes = 1 + 4;

    SCCIProjectPathRecord() = default;

    NB_MEMBERS_IO
    // The reader takes the record part when the flag read is 1; the record's
    // own flag stays as it was.
    template <class Ar>
    void Members(Ar& ar) {
        bool withRecordPart = m_bWithRecordPart;
        MembersWithFlag(ar, withRecordPart);
    }
    // Written as if the record's flag were the given one.
    bool WriteMembersWithFlag(CNBReqBuffer& buffer, bool withRecordPart) const;

    const CNBString& GetProjectPath() const { return m_strProjectPath; }
    void SetProjectPath(const char* path) { m_strProjectPath.Assign(path); }
    bool GetWithRecordPart() const { return m_bWithRecordPart; }
    void SetWithRecordPart(bool withRecordPart) { m_bWithRecordPart = withRecordPart; }

private:
    template <class Ar>
    void MembersWithFlag(Ar& ar, bool& withRecordPart) {
        if (ar.Byte(withRecordPart)) {
            CItemWithDBRecordId::Members(ar);
        }
        ar.Text(m_strProjectPath);
    }

    CNBString m_strProjectPath;
    bool m_bWithRecordPart = true;
};

// Every record is sent with the list's flag: a list whose flag is 0 sends
// paths without record ids.
class SCCIProjectPathRecordList : public CNBOwnedList<SCCIProjectPathRecord> {
public:
    SCCIProjectPathRecordList() = default;
    SCCIProjectPathRecordList(const SCCIProjectPathRecordList&) = delete;
    SCCIProjectPathRecordList& operator=(const SCCIProjectPathRecordList&) = delete;

    bool AddRecord(std::unique_ptr<SCCIProjectPathRecord> record) {
        return Append(std::move(record));
    }
    bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    // A missing list is written as the count -1 alone.
    static bool WriteToReqBuffer(const SCCIProjectPathRecordList* list, CNBReqBuffer& buffer);
    // Appends; false for -1 and for a count the message cannot hold (then
    // the list is unchanged).
    bool ReadFromReqBuffer(CNBReqBuffer& buffer);
    // This list becomes what the other's wire form reads back as.
    void CopyFrom(const SCCIProjectPathRecordList* other);
    void EmptyListAndDeleteContents() { DeleteAll(); }

    bool GetWithRecordPart() const { return m_bWithRecordPart; }
    void SetWithRecordPart(bool withRecordPart) { m_bWithRecordPart = withRecordPart; }

private:
    bool m_bWithRecordPart = true;
};

class CNBSccSpecificDbOptions {
public:
    CNBSccSpecificDbOptions() = default;
    virtual ~CNBSccSpecificDbOptions() = default;

    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
        return NBWriteMembers(*this, buffer);
    }
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) { return NBReadMembers(*this, buffer); }
    template <class Ar>
    void Members(Ar& ar) {
        ar.Text(m_strCheckInCommentsTemplate);
        ar.Byte(m_bGetAllDirsAtOnce);
        ar.Byte(m_bIncludeFixEventOption);
        ar.Long(m_nFixEventId);
    }

    CNBString m_strCheckInCommentsTemplate;
    bool m_bGetAllDirsAtOnce = true;
    bool m_bIncludeFixEventOption = false;
    int32_t m_nFixEventId = 0;
};

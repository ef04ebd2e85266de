#pragma once
// CReportedByRecord: one report of an issue — who found the problem and
// when, in which version, how to reproduce it, on which configuration, with
// its file attachments. An issue keeps its reports in a
// CReportedByRecordList and writes each with WriteAllMembersToReqBuffer:
//
//     base part, int16 order, int32 found by, text contact, date found,
//     text version found, text description, int32 reproduced, text steps,
//     text other hardware and software, int16 configuration kind,
//     int32 configuration id, int32 attachment count, each attachment.
//
// The virtual WriteMembersToReqBuffer stays the base's (record id part
// only): only the direct call writes the whole report.

#include <cstdint>
#include <memory>

#include "common/db_record.h"
#include "common/nb_string.h"
#include "common/time/date_time.h"
#include "model/items/date_member.h"
#include "model/items/file_attachment.h"
#include "model/items/owning_list.h"

class CNBReqBuffer;
class CNBFile;
class CHVLookup;
class CFieldSecurityList;

class CReportedByRecord : public CItemWithDBRecordId {
public:
    // The reporting user's own computer, or a standard test configuration.
    static constexpr int16_t kConfigOwn = 1;
    static constexpr int16_t kConfigStandard = 2;
    // The configuration id that stands for the user's own configuration.
    static constexpr int32_t kOwnConfigId = -3;
    // Base, order, found by, contact, date, version, description, reproduced,
    // steps, other, kind, id, attachment count.
    static constexpr int32_t kMinWireBytes = 6 + 2 + 4 + 4 + 9 + 4 + 4 + 4 + 4 + 4 + 2 + 4 + 4;

    CReportedByRecord() = default;
    ~CReportedByRecord() override = default;
    CReportedByRecord(const CReportedByRecord&) = delete;
    CReportedByRecord& operator=(const CReportedByRecord&) = delete;

    // The whole report in its wire form.
    bool WriteAllMembersToReqBuffer(CNBReqBuffer& buffer) const;
    // Reads the whole report after deleting the attachments it held; false
    // for a refused attachment count (the attachments are left empty).
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) override;

    // The members after the base, attachments excepted, in wire order.
    template <class Ar>
    void Members(Ar& ar) {
        CItemWithDBRecordId::Members(ar);
        ar.Short(m_nOrder);
        ar.Long(m_nFoundBy);
        ar.Text(m_strContact);
        NBDateMember(ar, m_dateFound);
        ar.Text(m_strVersionFound);
        ar.Text(m_strDescription);
        ar.Long(m_nReproducedId);
        ar.Text(m_strSteps);
        ar.Text(m_strOtherHwSw);
        ar.Short(m_nConfigType);
        ar.Long(m_nConfigId);
    }

    // Plain text for the detail text; parts the field security
    // hides are left out. The value is ignored.
    virtual void WriteDetailText(CNBFile* file, CHVLookup* lookup, int32_t unused,
                                 const CFieldSecurityList* security) const;
    // An HTML table; values are HTML-encoded.
    virtual void WriteHTMLDetail(CNBFile* file, CHVLookup* lookup, int32_t unused,
                                 const CFieldSecurityList* security) const;

    // Every member and a copy of every attachment, in order.
    std::unique_ptr<CReportedByRecord> CreateCopy() const;

    // The configuration id of a stored row: the stored id for a standard
    // configuration, kOwnConfigId for any other kind.
    static int32_t ConfigIDOfStoredRow(int16_t kind, int32_t storedId) {
        return kind == kConfigStandard ? storedId : kOwnConfigId;
    }

    // The defaults of a new report from the issue fields' definitions;
    // nothing without a project lookup. Date Found's "today" is the day given.
    bool ApplyFieldDefaults(CHVLookup* lookup, int32_t currentUserId);
    bool ApplyFieldDefaults(CHVLookup* lookup, int32_t currentUserId, const CHVDate& today);

    int32_t GetFileAttachmentCount() const { return m_attachments.GetEntryCount(); }
    // Null outside 1..count.
    CFileAttachment* GetFileAttachment(int32_t position) const {
        return m_attachments.GetAt(position);
    }
    CFileAttachment* FindFileAttachmentByRecordID(int32_t id) const {
        return m_attachments.FindByRecordID(id);
    }
    bool AddFileAttachment(std::unique_ptr<CFileAttachment> attachment) {
        return m_attachments.Append(std::move(attachment));
    }
    // Nothing for a position outside 1..count.
    void RemoveFileAttachment(int32_t position) { m_attachments.DeleteAt(position); }
    const CFileAttachmentList& GetFileAttachments() const { return m_attachments; }

    int16_t GetOrderNumber() const { return m_nOrder; }
    void SetOrderNumber(int16_t order) { m_nOrder = order; }
    int32_t GetFoundByID() const { return m_nFoundBy; }
    void SetFoundByID(int32_t id) { m_nFoundBy = id; }
    const CHVDate& GetDateFound() const { return m_dateFound; }
    void SetDateFound(const CHVBaseDateTime& date) { m_dateFound = CHVDate(date); }
    const CNBString& GetContact() const { return m_strContact; }
    void SetContact(const char* text) { m_strContact.Assign(text); }
    // The Take forms take the text's block, leaving it empty.
    void TakeContact(CNBString& text) { m_strContact.TakeString(text); }
    const CNBString& GetVersionFound() const { return m_strVersionFound; }
    void SetVersionFound(const char* text) { m_strVersionFound.Assign(text); }
    void TakeVersionFound(CNBString& text) { m_strVersionFound.TakeString(text); }
    const CNBString& GetDescription() const { return m_strDescription; }
    void SetDescription(const char* text) { m_strDescription.Assign(text); }
    void TakeDescription(CNBString& text) { m_strDescription.TakeString(text); }
    int32_t GetReproducedID() const { return m_nReproducedId; }
    void SetReproducedID(int32_t id) { m_nReproducedId = id; }
    const CNBString& GetStepsToReproduce() const { return m_strSteps; }
    void SetStepsToReproduce(const char* text) { m_strSteps.Assign(text); }
    void TakeStepsToReproduce(CNBString& text) { m_strSteps.TakeString(text); }
    const CNBString& GetOtherHwSw() const { return m_strOtherHwSw; }
    void SetOtherHwSw(const char* text) { m_strOtherHwSw.Assign(text); }
    void TakeOtherHwSw(CNBString& text) { m_strOtherHwSw.TakeString(text); }
    int16_t GetConfigType() const { return m_nConfigType; }
    void SetConfigType(int16_t kind) { m_nConfigType = kind; }
    int32_t GetConfigID() const { return m_nConfigId; }
    void SetConfigID(int32_t id) { m_nConfigId = id; }

private:
    int16_t m_nOrder = 0;
    int32_t m_nFoundBy = 0;
    CNBString m_strContact;
    CHVDate m_dateFound;
    CNBString m_strVersionFound;
    CNBString m_strDescription;
    int32_t m_nReproducedId = 0;
    CNBString m_strSteps;
    CNBString m_strOtherHwSw;
    int16_t m_nConfigType = kConfigOwn;
    int32_t m_nConfigId = 0;
    CFileAttachmentList m_attachments;
};

// The reports of one issue, 1-based, owned (deleted with the list).
class CReportedByRecordList : public NBOwningList<CReportedByRecord> {
public:
    CReportedByRecordList() = default;

    // Before the report at the position; a position outside 1..count
    // appends. The position it took, or 0 (nothing taken) for null.
    int32_t InsertAt(int32_t position, std::unique_ptr<CReportedByRecord> record);
};

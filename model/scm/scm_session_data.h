#pragma once
// What the issue server sends the source-control server when that server,
// logged on as a peer for one of its users, lists issues and enters the
// project's fix event: issue rows of the user's issue list, that list's
// layout, the filters the user may choose, the project's names for summary
// and description, and the fix-event form. Built afresh for every answer
// from the session user's project data; nothing here is kept.
//
// Wire forms (little-endian):
//   row       int32 record id, int32 number, string list of value texts,
//             int32 summary column, text summary, text description,
//             byte locked, byte closed
//   column    text label, int16 width
//   settings  text sort column label, int16 sort order, column list,
//             text number column label
//   filter    int32 id, text name
//   renamable text summary label, text description label
//   form      int32 definition id, text name, int32 1 + event | int32 0,
//             int32 1 + field definitions | int32 0, int32 1 + field
//             security | int32 0, users pop-up, int16 assignment effect,
//             byte time tracked, byte release-notes version, versions
//             pop-up, resulting-states pop-up, text custom fields label
//   lists     int32 -1 for a missing list, else int32 count + entries
//
// Readers append to what the object holds (value texts, columns, list
// entries). A reader refuses a count the rest of the message cannot hold,
// a negative count other than -1 and a present flag other than 0 and 1: it
// answers false and leaves the object as it was before the read (a list)
// or as constructed (a record). A message that simply ends reads as zeros.
//
//     CSCMExpandedNBDefectRecordList rows;
//     auto row = std::make_unique<CSCMExpandedNBDefectRecord>();
//     row->FillFromDefect(defect, columns, lookup, &groupSecurity, false);
//     rows.Append(std::move(row));
//     CSCMExpandedNBDefectRecordList::WriteToReqBuffer(&rows, buffer);

#include <cstdint>
#include <memory>

#include "common/dropdown_data.h"
#include "common/nb_string.h"
#include "common/string_list.h"
#include "model/items/owning_list.h"

class CColumnAttributeList;
class CDefect;
class CDefectEvent;
class CFieldSecurityList;
class CHVDate;
class CHVDateTime;
class CHVLookup;
class CItemToZazizList;
class CListWindowAttribute;
class CNBDbOptions;
class CNBFieldDefinitionList;
class CNBLookup;
class CNBReqBuffer;

// Rows carry the texts of the first ten columns only.
inline constexpr int32_t kSCMRowMaxValueTexts = 10;
// A column stored with width 0 is sent this wide.
inline constexpr uint16_t kSCMDefaultColumnWidth = 64;

// One issue as a row of the session user's issue list.
class CSCMExpandedNBDefectRecord {
public:
    // Two int32, the list count, int32, two text counts, two bytes.
    static constexpr int32_t kMinWireBytes = 4 + 4 + 4 + 4 + 4 + 4 + 1 + 1;

    CSCMExpandedNBDefectRecord() = default;
    virtual ~CSCMExpandedNBDefectRecord() = default;
    CSCMExpandedNBDefectRecord(const CSCMExpandedNBDefectRecord&) = delete;
    CSCMExpandedNBDefectRecord& operator=(const CSCMExpandedNBDefectRecord&) = delete;

    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const;
    // Appends the value texts read to those held; on refused input false and
    // the row as constructed.
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer);

    // The row of the issue for a user whose issue list has these columns:
    // the texts of the first ten columns as the project lookup gives them,
    // the summary's column among them or else the summary itself. Whatever
    // field security hides from the user is sent as an empty text, so the
    // peer cannot read it while the layout stays that of the list.
    void FillFromDefect(const CDefect& defect, const CColumnAttributeList& columns,
                        const CNBLookup& lookup, const CFieldSecurityList* security, bool locked);

    // Appends a copy of the text; nothing for null.
    void AddValueText(const CNBString* text);
    void Reset();

    int32_t GetRecordID() const { return m_nRecordId; }
    void SetRecordID(int32_t id) { m_nRecordId = id; }
    int32_t GetDefectNumber() const { return m_nDefectNumber; }
    void SetDefectNumber(int32_t number) { m_nDefectNumber = number; }
    const CNBStringList& GetValueTexts() const { return m_valueTexts; }
    int32_t GetSummaryColumn() const { return m_nSummaryColumn; }
    void SetSummaryColumn(int32_t column) { m_nSummaryColumn = column; }
    const CNBString& GetSummary() const { return m_strSummary; }
    void SetSummary(const char* text) { m_strSummary.Assign(text); }
    const CNBString& GetDescription() const { return m_strDescription; }
    void SetDescription(const char* text) { m_strDescription.Assign(text); }
    bool IsLocked() const { return m_bLocked; }
    void SetLocked(bool on) { m_bLocked = on; }
    bool IsClosed() const { return m_bClosed; }
    void SetClosed(bool on) { m_bClosed = on; }

private:
    int32_t m_nRecordId = 0;
    int32_t m_nDefectNumber = 0;
    CNBStringList m_valueTexts;
    int32_t m_nSummaryColumn = 0;
    CNBString m_strSummary;
    CNBString m_strDescription;
    bool m_bLocked = false;
    bool m_bClosed = false;
};

// One column of the issue list.
class CSCMNBDefectColumn {
public:
    static constexpr int32_t kMinWireBytes = 4 + 2;

    CSCMNBDefectColumn() = default;
    CSCMNBDefectColumn(const char* label, uint16_t width) : m_strLabel(label), m_nWidth(width) {}
    virtual ~CSCMNBDefectColumn() = default;
    CSCMNBDefectColumn(const CSCMNBDefectColumn&) = delete;
    CSCMNBDefectColumn& operator=(const CSCMNBDefectColumn&) = delete;

    template <class Ar>
    void Members(Ar& ar) {
        ar.Text(m_strLabel);
        auto width = static_cast<int16_t>(m_nWidth);
        ar.Short(width);
        m_nWidth = static_cast<uint16_t>(width);
    }
    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const;
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer);

    const CNBString& GetLabel() const { return m_strLabel; }
    void SetLabel(const char* text) { m_strLabel.Assign(text); }
    uint16_t GetWidth() const { return m_nWidth; }
    void SetWidth(uint16_t width) { m_nWidth = width; }

private:
    CNBString m_strLabel;
    uint16_t m_nWidth = 0;
};

// One filter the user may choose.
class CSCMNBDefectFilter {
public:
    static constexpr int32_t kMinWireBytes = 4 + 4;

    CSCMNBDefectFilter() = default;
    CSCMNBDefectFilter(int32_t id, const char* name) : m_nFilterId(id), m_strName(name) {}
    virtual ~CSCMNBDefectFilter() = default;
    CSCMNBDefectFilter(const CSCMNBDefectFilter&) = delete;
    CSCMNBDefectFilter& operator=(const CSCMNBDefectFilter&) = delete;

    template <class Ar>
    void Members(Ar& ar) {
        ar.Long(m_nFilterId);
        ar.Text(m_strName);
    }
    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const;
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer);

    int32_t GetFilterID() const { return m_nFilterId; }
    void SetFilterID(int32_t id) { m_nFilterId = id; }
    const CNBString& GetName() const { return m_strName; }
    void SetName(const char* text) { m_strName.Assign(text); }

private:
    int32_t m_nFilterId = 0;
    CNBString m_strName;
};

// The three lists own their entries. Their wire form: int32 -1 for a
// missing list, else int32 count and the entries. Reading appends; -1
// answers false and leaves the list as it was.
template <class T>
class CSCMOwningList : public NBOwningList<T> {
public:
    bool WriteToReqBuffer(CNBReqBuffer& buffer) const {
        this->WriteCountedEntries(
            buffer, [](const T& entry, CNBReqBuffer& b) { entry.WriteMembersToReqBuffer(b); });
        return true;
    }
    static bool WriteToReqBuffer(const CSCMOwningList* list, CNBReqBuffer& buffer);
    bool ReadFromReqBuffer(CNBReqBuffer& buffer);
};

class CSCMExpandedNBDefectRecordList : public CSCMOwningList<CSCMExpandedNBDefectRecord> {};
class CSCMNBDefectColumnList : public CSCMOwningList<CSCMNBDefectColumn> {};

class CSCMNBDefectFilterList : public CSCMOwningList<CSCMNBDefectFilter> {
public:
    // The project's issue filters shared with everyone (1) or with users (4)
    // and every filter the user owns, in the order of the project's list.
    void FillOffered(const CItemToZazizList& filters, int32_t userId);
};

// The layout of the user's issue list.
class CSCMNBDefectColumnUserSettings {
public:
    CSCMNBDefectColumnUserSettings() = default;
    virtual ~CSCMNBDefectColumnUserSettings() = default;
    CSCMNBDefectColumnUserSettings(const CSCMNBDefectColumnUserSettings&) = delete;
    CSCMNBDefectColumnUserSettings& operator=(const CSCMNBDefectColumnUserSettings&) = delete;

    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const;
    // Appends the columns read; on refused input false and the settings as
    // they were before the read.
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer);

    // Every column of the list window, labelled by the lookup; the sort
    // column label and order only when the primary sort field is a column.
    void FillFromListWindow(const CListWindowAttribute& listWindow, const CHVLookup& lookup);

    // The labels of all the list's columns, in column order, appended.
    static void FillColumnLabels(CNBStringList& labels, const CColumnAttributeList& columns,
                                 const CHVLookup& lookup);

    // The list takes the column; false, and nothing taken, for null.
    bool AddColumn(std::unique_ptr<CSCMNBDefectColumn> column) {
        return m_columns.Append(std::move(column));
    }

    const CNBString& GetSortColumnLabel() const { return m_strSortColumnLabel; }
    void SetSortColumnLabel(const char* text) { m_strSortColumnLabel.Assign(text); }
    int16_t GetSortOrder() const { return m_nSortOrder; }
    void SetSortOrder(int16_t order) { m_nSortOrder = order; }
    const CSCMNBDefectColumnList& GetColumns() const { return m_columns; }
    const CNBString& GetNumberColumnLabel() const { return m_strNumberColumnLabel; }
    void SetNumberColumnLabel(const char* text) { m_strNumberColumnLabel.Assign(text); }

private:
    CNBString m_strSortColumnLabel;
    int16_t m_nSortOrder = 1;
    CSCMNBDefectColumnList m_columns;
    CNBString m_strNumberColumnLabel;
};

// The project's own names for the summary and description fields.
class CSCMNBDefectRenamableFields {
public:
    CSCMNBDefectRenamableFields() = default;
    virtual ~CSCMNBDefectRenamableFields() = default;
    CSCMNBDefectRenamableFields(const CSCMNBDefectRenamableFields&) = delete;
    CSCMNBDefectRenamableFields& operator=(const CSCMNBDefectRenamableFields&) = delete;

    template <class Ar>
    void Members(Ar& ar) {
        ar.Text(m_strSummaryLabel);
        ar.Text(m_strDescriptionLabel);
    }
    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const;
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer);

    // Labels 26007 and 26023; a label the project lacks stays empty.
    void FillFromLookup(const CHVLookup& lookup);

    const CNBString& GetSummaryLabel() const { return m_strSummaryLabel; }
    const CNBString& GetDescriptionLabel() const { return m_strDescriptionLabel; }

private:
    CNBString m_strSummaryLabel;
    CNBString m_strDescriptionLabel;
};

// The form of the project's fix event, prepared for the session user.
class CSCMNBProDefectEvent {
public:
    CSCMNBProDefectEvent();
    virtual ~CSCMNBProDefectEvent();
    CSCMNBProDefectEvent(const CSCMNBProDefectEvent&) = delete;
    CSCMNBProDefectEvent& operator=(const CSCMNBProDefectEvent&) = delete;

    // Whether the project offers a fix-event form at all: the option to
    // enter it is set and its definition id is neither 0 nor -1.
    static bool IsOffered(const CNBDbOptions& options);

    // Fills the form for the user from the project. The clock feeds the
    // event's date defaults. False, and the form untouched, when the
    // project offers none.
    bool FillForUser(const CNBLookup& lookup, const CNBDbOptions& options, int32_t userId,
                     const CFieldSecurityList* groupSecurity, const CHVDateTime& now,
                     const CHVDate& today);

    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const;
    // A flag 1 creates the member when none is held and reads into it; a
    // flag 0 deletes the one held. On refused input false and the form as
    // constructed.
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer);
    void Reset();

    int32_t GetEventDefinitionID() const { return m_nEventDefinitionId; }
    void SetEventDefinitionID(int32_t id) { m_nEventDefinitionId = id; }
    const CNBString& GetEventName() const { return m_strEventName; }
    void SetEventName(const char* text) { m_strEventName.Assign(text); }
    CDefectEvent* GetEvent() const { return m_pEvent.get(); }
    void SetEvent(std::unique_ptr<CDefectEvent> event);
    CNBFieldDefinitionList* GetEventFields() const { return m_pEventFields.get(); }
    void SetEventFields(std::unique_ptr<CNBFieldDefinitionList> fields);
    CFieldSecurityList* GetFieldSecurity() const { return m_pFieldSecurity.get(); }
    void SetFieldSecurity(std::unique_ptr<CFieldSecurityList> security);
    CNBDropdownData& GetUsers() { return m_users; }
    int16_t GetAssignmentEffect() const { return m_nAssignmentEffect; }
    void SetAssignmentEffect(int16_t effect) { m_nAssignmentEffect = effect; }
    bool IsTimeTracked() const { return m_bTimeTracked; }
    void SetTimeTracked(bool on) { m_bTimeTracked = on; }
    bool IsReleaseNotesVersion() const { return m_bReleaseNotesVersion; }
    void SetReleaseNotesVersion(bool on) { m_bReleaseNotesVersion = on; }
    CNBDropdownData& GetVersions() { return m_versions; }
    CNBDropdownData& GetResultingStates() { return m_resultingStates; }
    const CNBString& GetCustomFieldsLabel() const { return m_strCustomFieldsLabel; }
    void SetCustomFieldsLabel(const char* text) { m_strCustomFieldsLabel.Assign(text); }

private:
    bool ReadMembers(CNBReqBuffer& buffer);

    int32_t m_nEventDefinitionId = 0;
    CNBString m_strEventName;
    std::unique_ptr<CDefectEvent> m_pEvent;
    std::unique_ptr<CNBFieldDefinitionList> m_pEventFields;
    std::unique_ptr<CFieldSecurityList> m_pFieldSecurity;
    CNBDropdownData m_users;
    int16_t m_nAssignmentEffect = 2;
    bool m_bTimeTracked = false;
    bool m_bReleaseNotesVersion = false;
    CNBDropdownData m_versions;
    CNBDropdownData m_resultingStates;
    CNBString m_strCustomFieldsLabel;
};

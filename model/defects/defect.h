#pragma once
// CDefect: the issue. It holds its own fields, its reported-by records (one
// per report of the same problem, ordered by order number), its workflow
// events, imported history events, source-control file records, custom
// values, the users to notify, the link state and an optional electronic
// signature of the last change. It owns every list, the events, the
// signature and the link attributes.
//
// Every copy goes through the wire form (CreateCopy), so a copy never holds
// what a peer would not receive: the broken/parent/child link bytes and the
// events' in-memory flags stay behind, and the signature only travels while
// the write-signature flag is set.
//
//     CDefect issue;
//     issue.SetSummary("Crash on save");
//     issue.AddEvent(std::move(event), true, &workflow);
//     issue.UpdateStateFromEvents(&workflow);
//     std::unique_ptr<CDefect> copy = issue.CreateCopy();

#include <cstdint>
#include <functional>
#include <memory>

#include "common/adv_dynamic_array.h"
#include "common/nb_string.h"
#include "common/time/date_time.h"
#include "model/items/custom_value.h"
#include "model/items/file_attachment.h"
#include "model/items/tracked_item.h"
#include "model/lookup/nb_lookup.h"

class CAdvDynamicArray;
class CDefectEvent;
class CDefectEventList;
class CDefectHistoryEvent;
class CDefectHistoryList;
class CElectronicSignature;
class CFieldSecurityList;
class CFileAttachment;
class CHVEvent;
class CLinkAttributesList;
class CLinkedItemInfo;
class CNBStringList;
class CReportedByRecord;
class CReportedByRecordList;
class CSecurity;
class CWorkflow;
class SCCFileList;
class SCCFileRecord;

// How an issue was added (creation method); shown through labels 25200 + value.
enum : int16_t {
    kDefectAddedUnknown = 0,
    kDefectAddedByWindow = 1,
    kDefectAddedByWebPage = 2,
    kDefectAddedByFileImport = 3,
    kDefectAddedByMailImport = 4,
    kDefectAddedByTextImport = 5,
    kDefectAddedByDuplication = 6,
    kDefectAddedByXmlImport = 7,
    kDefectAddedBySoap = 8,
    kDefectAddedByIntegration = 9,
    kDefectAddedByTracker = 10,
};

inline constexpr int32_t kDefectSummaryMaxLength = 255;
// Command rights the edit check asks for.
inline constexpr int32_t kRightEditClosedDefect = 39;
inline constexpr int32_t kRightEditDefectAssignedToAnyone = 117;

class CDefect : public CItemToZaziz, public CNBLookup::CFieldValueAccess {
public:
    CDefect();
    ~CDefect() override;
    CDefect(const CDefect&) = delete;
    CDefect& operator=(const CDefect&) = delete;

    // ---- wire form and copies
    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const override;
    // Empties the notify list, events, history and reported-by records first.
    // False for a refused count or list; a short message reads as zeros.
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) override;
    [[nodiscard]] std::unique_ptr<CItemToZaziz> Clone() const override;
    // Null when the copy cannot be read back.
    [[nodiscard]] std::unique_ptr<CDefect> CreateCopy() const;

    // ---- identity and own fields
    // Also the issue number, when that is -1.
    virtual void SetRecordID(int32_t id);
    int32_t GetDefectNum() const { return m_nDefectNum; }
    void SetDefectNum(int32_t number) { m_nDefectNum = number; }
    const CNBString& GetSummary() const { return m_strSummary; }
    // Cut to 255 bytes.
    void SetSummary(const char* text);
    int32_t GetCurrentState() const { return m_nCurrentState; }
    void SetCurrentState(int32_t id) { m_nCurrentState = id; }
    int32_t GetInitialState() const { return m_nInitialState; }
    void SetInitialStateID(int32_t id) { m_nInitialState = id; }
    int32_t GetDispositionID() const { return m_nDisposition; }
    void SetDispositionID(int32_t id) { m_nDisposition = id; }
    int32_t GetTypeID() const { return m_nType; }
    void SetTypeID(int32_t id) { m_nType = id; }
    int32_t GetPriorityID() const { return m_nPriority; }
    void SetPriorityID(int32_t id) { m_nPriority = id; }
    int32_t GetProductID() const { return m_nProduct; }
    void SetProductID(int32_t id) { m_nProduct = id; }
    int32_t GetComponentID() const { return m_nComponent; }
    void SetComponentID(int32_t id) { m_nComponent = id; }
    const CNBString& GetReference() const { return m_strReference; }
    void SetReference(const char* text) { m_strReference.Assign(text); }
    int32_t GetSeverityID() const { return m_nSeverity; }
    void SetSeverityID(int32_t id) { m_nSeverity = id; }
    int32_t GetEnteredByID() const { return m_nEnteredBy; }
    void SetEnteredByID(int32_t id) { m_nEnteredBy = id; }
    const CHVDate& GetDateEntered() const { return m_dateEntered; }
    void SetDateEntered(const CHVBaseDateTime& date) { m_dateEntered.AssignDateOf(date); }
    void ClearDateEntered() { m_dateEntered.Clear(); }
    int32_t GetTicketID() const { return m_nTicket; }
    void SetTicketID(int32_t id) { m_nTicket = id; }
    double GetSpareNumber() const { return m_dSpareNumber; }
    void SetSpareNumber(double value) { m_dSpareNumber = value; }
    bool IsClosed() const { return m_bClosed != 0; }
    void SetClosed(bool closed) { m_bClosed = closed ? 1 : 0; }
    bool GetEditFlag() const { return m_bEditFlag != 0; }
    void SetEditFlag(bool on) { m_bEditFlag = on ? 1 : 0; }
    virtual void ClearEditFlag() { m_bEditFlag = 0; }

    // Copies of the first reported-by record's fields.
    int32_t GetFoundByID() const { return m_nFoundBy; }
    const CHVDate& GetDateFoundCopy() const { return m_dateFound; }
    const CNBString& GetVersionFound() const { return m_strVersionFound; }
    const CNBString& GetDescription() const { return m_strDescription; }
    const CNBString& GetStepsToReproduce() const { return m_strSteps; }
    const CNBString& GetOtherHardwareSoftware() const { return m_strOtherHwSw; }
    int32_t GetTestConfigurationID() const { return m_nTestConfiguration; }

    int16_t GetCreationMethod() const { return m_nCreationMethod; }
    void SetCreationMethod(int16_t method) { m_nCreationMethod = method; }
    const CHVDateTime& GetDateCreated() const { return m_dateCreated; }
    void SetDateCreated(const CHVBaseDateTime& date) { m_dateCreated.Assign(date); }
    const CHVDateTime& GetDateModified() const { return m_dateModified; }
    void SetDateModified(const CHVBaseDateTime& date) { m_dateModified.Assign(date); }
    int32_t GetCreatedByID() const { return m_nCreatedBy; }
    void SetCreatedByID(int32_t id) { m_nCreatedBy = id; }
    int32_t GetModifiedByID() const { return m_nModifiedBy; }
    void SetModifiedByID(int32_t id) { m_nModifiedBy = id; }

    bool GetSendHistory() const { return m_bSendHistory != 0; }
    void SetSendHistory(bool on) { m_bSendHistory = on ? 1 : 0; }
    const CNBString& GetWorkaround() const { return m_strWorkaround; }
    const CNBString& GetWorkaroundString() const { return m_strWorkaround; }
    void SetWorkaround(const char* text) { m_strWorkaround.Assign(text); }
    bool HasWorkaround() const { return !m_strWorkaround.IsEmpty(); }
    int32_t GetSpareCount() const { return m_nSpareCount; }
    void SetSpareCount(int32_t value) { m_nSpareCount = value; }
    // In memory only: while set, every event counts as valid. Never sent,
    // so a copy starts without it.
    bool IsOverrideWorkflow() const { return m_bOverrideWorkflow; }
    void SetOverrideWorkflow(bool on) { m_bOverrideWorkflow = on; }
    // In memory only: the custom values were changed in this copy.
    bool GetCustomValuesChanged() const { return m_bCustomValuesChanged; }
    void SetCustomValuesChanged(bool on) { m_bCustomValuesChanged = on; }

    // ---- users
    // Null after SetNotifyList(nullptr).
    CAdvDynamicArray* GetNotifyList() const { return m_pNotifyList.get(); }
    void SetNotifyList(std::unique_ptr<CAdvDynamicArray> list);
    const CAdvDynamicArray& GetAssignedUsers() const { return m_assignedUsers; }
    void SetAssignedUsers(const CAdvDynamicArray& users) { m_assignedUsers.CopyFrom(users); }
    bool IsAssignedToUser(int32_t userId) const;
    // False without a security object.
    bool IsEditAllowed(const CSecurity* security, int32_t userId) const;

    // ---- signature
    bool GetWriteSignature() const { return m_bWriteSignature != 0; }
    void SetWriteSignature(bool on) { m_bWriteSignature = on ? 1 : 0; }
    CElectronicSignature* GetElectronicSignature() const { return m_pSignature.get(); }
    void SetElectronicSignature(std::unique_ptr<CElectronicSignature> signature);

    // ---- events (positions 1..count)
    int32_t GetEventCount() const;
    CDefectEvent* GetEvent(int32_t position) const;
    void RemoveEvent(int32_t position);
    // Takes the event and inserts it in event order (see defect.cpp); with a
    // workflow it may join a pending multi-user assignment. Clears the edit flag.
    void AddEvent(std::unique_ptr<CDefectEvent> event, bool numberIt, const CWorkflow* workflow);
    CDefectEventList& GetEventList() const { return *m_pEvents; }
    int16_t GetNextEventAddOrder() const { return m_nNextEventAddOrder; }
    void SetInitialState(const CWorkflow* workflow);
    // Current state, closed flag, assigned users and event summary from the
    // events. False, with the state left as SetInitialState gave it, when the
    // workflow has neither the initial state nor its own initial state.
    bool UpdateStateFromEvents(const CWorkflow* workflow, const CHVDate* today = nullptr);
    int32_t GetLatestEventByUser(int32_t eventDefinitionId) const;
    // Copies of the notes of the events not deleted, in event order.
    std::unique_ptr<CNBStringList> GetEventNotes() const;
    std::unique_ptr<CNBStringList> GetInformationEventNotes(const CNBLookup* lookup) const;
    bool GetStateEntryDate(CHVDate& date, int32_t stateId) const;
    void GetClosedDate(CHVDate& date) const;
    int32_t GetClosedByUserID() const;
    bool HasReleaseNotes() const;

    // ---- reported-by records (positions 1..count)
    int16_t GetReportedByCount() const;
    CReportedByRecord* GetReportedByRecord(int32_t position) const;
    void RemoveReportedByRecord(int32_t position);
    void AddReportedByRecord(std::unique_ptr<CReportedByRecord> record, bool numberIt);
    CReportedByRecordList& GetReportedByList() const { return *m_pReportedBy; }
    int16_t GetNextReportedByOrder() const { return m_nNextReportedByOrder; }
    void CopyFirstReportedByFields();
    int32_t GetFoundByUserID() const;
    int32_t GetLastFoundByUserID() const;
    const CHVDate* GetDateFoundObject() const;
    void GetDateFound(CHVDate& date) const;
    bool IsFoundByUser(int32_t userId) const;
    int32_t CollectFoundByUserIDs(CAdvDynamicArray& users, CAdvDynamicArray* numbers) const;
    int32_t GetReproducedID() const;
    bool HasBetaSiteCustomerReport(const CNBLookup* lookup) const;
    // Fields 54, 58, 64 of each record, or 39 (the found-by user's company).
    std::unique_ptr<CNBStringList> GetReportedByFieldTexts(int32_t field,
                                                           const CNBLookup* lookup) const;

    // ---- history and source-control files
    int32_t GetHistoryEventCount() const;
    CDefectHistoryEvent* GetHistoryEvent(int32_t position) const;
    void AddHistoryEvent(std::unique_ptr<CDefectHistoryEvent> event);
    CDefectHistoryList& GetHistoryList() const { return *m_pHistory; }
    int16_t GetSCCFileCount() const;
    SCCFileRecord* GetSCCFile(int32_t position) const;
    void AddSCCFile(std::unique_ptr<SCCFileRecord> record);
    void RemoveSCCFile(int32_t position);
    SCCFileList& GetSCCFileList() const { return *m_pSccFiles; }
    bool HasAttachments() const;
    // True when no new attachment of the reported-by records or the events
    // has lost its local file; otherwise text holds the question to ask
    // before saving without them, and missing (when given) names each one.
    bool ListMissingAttachmentFiles(CNBString& text, CMissingAttachmentFileList* missing) const;
    // Every attachment of the reported-by records, then of the events.
    void ForEachFileAttachment(const std::function<void(const CFileAttachment&)>& take) const;

    // ---- custom values
    CCustomValueList* GetCustomValueList() override { return &m_customValues; }
    const CCustomValueList& GetCustomValues() const { return m_customValues; }
    void RemoveCustomFieldValue(const CNBFieldDefinition& definition) override;
    bool ReplaceCustomFieldValue(const CNBFieldDefinition& definition, int32_t oldId,
                                 int32_t newId);
    // -1.0 when every listed field's text is empty.
    double SumFieldValues(const CAdvDynamicArray& fields, CHVLookup* lookup) const;
    // Pop-up ids of fields 3, 4, 5, 24, 33, 43, 11 and 13 (of reported-by
    // record n) and custom fields above 300.
    int32_t GetPopupValue(const CHVLookup* lookup, int32_t field, int32_t reportedBy) const;
    void SetPopupValue(const CHVLookup* lookup, int32_t field, int32_t id, int32_t reportedBy);
    // The relational fillers' access to the pop-up ids.
    int32_t GetValueId(int32_t fieldKey, int32_t reportedByIndex) const override;
    void SetValueId(int32_t fieldKey, int32_t reportedByIndex, int32_t id) override;

    // ---- link state
    void ResetLinkState() override;
    bool UpdateLinkState(const CLinkedItemInfo& info, int32_t unused) override;
    bool SetLinkAttributes(const CLinkAttributesList* list) override;
    CLinkAttributesList* GetLinkAttributes() const { return m_pLinkAttributes.get(); }
    void GetLinkedItemInfo(CLinkedItemInfo& info, CHVLookup* lookup) const override;
    bool HasLinks() const override { return m_bHasLinks != 0; }
    bool HasBrokenLinks() const { return m_bHasBrokenLinks != 0; }
    bool IsLinkParent() const { return m_bIsLinkParent != 0; }
    bool IsLinkChild() const { return m_bIsLinkChild != 0; }
    bool GetLinkFlagA() const { return m_bLinkFlagA != 0; }
    bool GetLinkFlagB() const { return m_bLinkFlagB != 0; }
    void SetLinkBytes(bool hasLinks, bool broken, bool parent, bool child, bool flagA, bool flagB);

    // ---- defaults and checks
    bool ApplyFieldDefaults(const CNBLookup* lookup, int32_t currentUserId, bool keepPopups);
    // The same with the clock given.
    bool ApplyFieldDefaults(const CNBLookup* lookup, int32_t currentUserId, bool keepPopups,
                            const CHVDateTime& now);
    // Field definitions come from the project lookup.
    virtual void AddUncheckedCheckBoxValues(int32_t mode, const CNBLookup* lookup,
                                            int32_t positionLimit);
    bool CheckNumericCustomValues(int32_t field, const CNBLookup* lookup);
    bool ListMissingRequiredFields(const CNBLookup* lookup, CAdvDynamicArray& keys) const;
    virtual bool Validate(CNBString& message, const CNBLookup* lookup, int32_t context,
                          const CFieldSecurityList* security);
    bool ClearInvalidChildFieldValues(int32_t parentField, const CNBLookup* lookup,
                                      int32_t settingKind, const CFieldSecurityList* security,
                                      bool checkVersions, const CDefect* before,
                                      CAdvDynamicArray& cleared);

    // ---- issue fields
    // Keys: 1..300 own fields, above 300 issue custom fields, owner << 16
    // event (1..1000) or link (2001..3000) fields. Values are copies the
    // caller owns (kinds 16 and 42: a CNBIdListValue; 43: key and text).
    bool GetFieldValue(int32_t field, CNBFieldValue& value, int32_t& valueKind,
                       CHVLookup* lookup) const override;
    // Clears the text; false when GetFieldValue fails.
    bool GetFieldValueAsStringForProject(int32_t field, CNBString& text,
                                         CHVLookup* projectLookup) const override;
    // The field of a four-letter code; long texts (13) as plain texts.
    bool GetFieldValueAsStringByCode(CHVLookup* lookup, const char* fieldCode, CNBString& text,
                                     const CRecordForm* form) const override;
    // One list-window cell; a text longer than a maximum length above 3 is
    // cut to it with "..." at the end. Unknown keys write a 0 byte, false.
    bool WriteFieldValueToReqBuffer(int32_t fieldKey, CNBReqBuffer& buffer, int32_t& valueKind,
                                    CHVLookup* lookup, int32_t maxLength) const override;
    static int32_t GetFieldValueKind(int32_t fieldKey);
    static int32_t GetFieldMaxLength(int32_t fieldKey, bool wide);
    // The item's display name, else label 24710; answers the text's characters.
    static const char* GetPopupItemText(const CHVLookup* lookup, int32_t listCode, int32_t id,
                                        CNBString& text);
    // 0 set (or a missing reported-by record n), 3 empty text, 1 a field
    // that cannot be set from text.
    virtual int32_t SetFieldFromText(int32_t field, const char* text, int32_t reportedBy,
                                     int32_t unused, CHVLookup* lookup, bool byName);
    virtual int32_t SetCustomFieldFromText(int32_t field, const char* text, CHVLookup* lookup,
                                           bool byName);
    // Field 89 between two days (GetFieldValue: the minimum date and today).
    int32_t GetOpenAgeBucket(const CHVDate& start, const CHVDate& end) const;
    // ---- end of issue fields

    // ---- change-history texts
    // Texts through the lookup's labels; every line ends in "\r\n".
    // The change description for notification mail; appends the key of each
    // changed field to changedFields when given. changedRecords is set when
    // reported-by records, their attachments, notify entries or events were
    // added, deleted or changed. Answers whether the text is not empty.
    static bool BuildDefectChangeText(const CNBLookup* lookup, const CDefect& before,
                                      const CDefect& after, CNBString& text,
                                      const CWorkflow* workflow, bool& changedRecords,
                                      CAdvDynamicArray* changedFields);
    // After's history becomes copies of before's, then (when logging field
    // changes) the history events of this save are appended.
    static bool BuildDefectChangeSummary(const CNBLookup* lookup, CDefect& after,
                                         const CDefect& before, int32_t userId,
                                         const CHVDateTime& when, bool logFieldChanges,
                                         const CWorkflow* workflow);
    // History events of a newly added issue; false when an event or a
    // reported-by record cannot be fetched.
    static bool BuildDefectAddedItemsText(const CNBLookup* lookup, CDefect& issue, int32_t userId,
                                          const CHVDateTime& when, const CWorkflow* workflow);
    static void AddSCCAttachHistoryEvents(const CNBLookup* lookup, CDefect& issue, int32_t userId,
                                          const CHVDateTime& when);
    static void AddSCCChangeHistoryEvents(const CNBLookup* lookup, CDefect& after,
                                          const CDefect& before, int32_t userId,
                                          const CHVDateTime& when);
    // A missing list counts as no files. Answers whether the text is not empty.
    static bool BuildSCCChangeText(const SCCFileList* before, const SCCFileList* after,
                                   CNBString& text);
    // Merges the source into this issue and adds the merge lines to the
    // merged reported-by records; false when a pop-up, custom or reference
    // value conflicted. The merge lines are dated today (or the day given).
    bool MergeFrom(const CDefect& source, const CNBLookup* lookup, const CWorkflow* workflow);
    bool MergeFrom(const CDefect& source, const CNBLookup* lookup, const CWorkflow* workflow,
                   const CHVDate& today);
    // ---- end of change-history texts

private:
    friend struct CDefectWireSlots;
    // The wire form, in order; false when the reader refused a part.
    template <class Ar>
    bool Members(Ar& ar);
    void DeleteEvents();
    void DeleteHistory();
    void DeleteReportedByRecords();
    int32_t FindEventInsertPosition(const CHVEvent& event) const;
    bool CheckNumericCustomValue(const CNBFieldDefinition& definition);

    int32_t m_nDefectNum = 0;
    CNBString m_strSummary;
    int32_t m_nDisposition = 0;
    int32_t m_nType = 0;
    int32_t m_nPriority = 0;
    int32_t m_nProduct = 0;
    int32_t m_nComponent = 0;
    CNBString m_strReference;
    int32_t m_nSeverity = 0;
    int32_t m_nEnteredBy = 0;
    CHVDate m_dateEntered;
    int32_t m_nTicket = 0;
    int32_t m_nCurrentState = -1;
    int32_t m_nInitialState = -1;
    double m_dSpareNumber = -1.0;
    uint8_t m_bClosed = 0;
    uint8_t m_bEditFlag = 0;
    int32_t m_nFoundBy = 0;
    CHVDate m_dateFound;
    CNBString m_strVersionFound;
    CNBString m_strDescription;
    CNBString m_strSteps;
    CNBString m_strOtherHwSw;
    int16_t m_nCreationMethod = kDefectAddedUnknown;
    CHVDateTime m_dateCreated;
    CHVDateTime m_dateModified;
    int32_t m_nCreatedBy = -1;
    int32_t m_nModifiedBy = -1;
    std::unique_ptr<SCCFileList> m_pSccFiles;
    std::unique_ptr<CDefectEventList> m_pEvents;
    int16_t m_nNextEventAddOrder = 1;
    std::unique_ptr<CDefectHistoryList> m_pHistory;
    uint8_t m_bSendHistory = 1;
    int32_t m_nTestConfiguration = 0;
    CNBString m_strWorkaround;
    int32_t m_nSpareCount = 0;
    std::unique_ptr<CReportedByRecordList> m_pReportedBy;
    int16_t m_nNextReportedByOrder = 1;
    std::unique_ptr<CAdvDynamicArray> m_pNotifyList;
    CAdvDynamicArray m_assignedUsers{4};
    uint8_t m_bWriteSignature = 1;
    std::unique_ptr<CElectronicSignature> m_pSignature;
    uint8_t m_bHasLinks = 0;
    uint8_t m_bHasBrokenLinks = 0;
    uint8_t m_bIsLinkParent = 0;
    uint8_t m_bIsLinkChild = 0;
    uint8_t m_bLinkFlagA = 1;
    uint8_t m_bLinkFlagB = 1;
    std::unique_ptr<CLinkAttributesList> m_pLinkAttributes;
    CCustomValueList m_customValues;
    bool m_bOverrideWorkflow = false;
    bool m_bCustomValuesChanged = false;
};

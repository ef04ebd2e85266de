#pragma once
// Bulk field changes (199 to 202): loading the dialog for a set of issues,
// handing it each page's values, saving (the server applies the change to
// every issue and reports progress) or cancelling. Finding one task or one
// issue by its summary (181, 182; an issue also by its number) and people by
// name (197). Ids without a response class are answered by a plain
// CNBRequestResponse.
//
//     CNBRequestLoadEditBulkFieldChangesResp response(request);
//     response.GetBulkChange().Lend(session.GetBulkChange());  // the session keeps it
//     response.PrepareBuffer();

#include <cstdint>
#include <memory>
#include <type_traits>

#include "common/archive.h"
#include "common/dropdown_data.h"
#include "common/held_object.h"
#include "common/nb_string.h"
#include "common/wire/connect_messages.h"
#include "common/wire/message.h"
#include "messages/lists/record_list_messages.h"
#include "model/bulk/bulk_field_change.h"
#include "model/defects/defect.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_security.h"
#include "model/items/electronic_signature.h"
#include "model/items/record_lock.h"
#include "model/tasks/task.h"
#include "model/users/user.h"
#include "model/workflow/workflow_records.h"

enum : int16_t {
    kMsgTypeFindTaskBySummary = 181,
    kMsgTypeFindDefectBySummaryOrID = 182,
    kMsgTypeFindCustomer = 197,
    kMsgTypeLoadEditBulkFieldChanges = 199,
    kMsgTypeUpdateEditBulkFieldChanges = 200,
    kMsgTypeSaveEditBulkFieldChanges = 201,
    kMsgTypeCancelEditBulkFieldChanges = 202,
};

// ---- type 199 ---------------------------------------------------------------

// Two numbers the server hands back, and the ids of the issues to change as
// decimal numbers between commas.
class CNBRequestLoadEditBulkFieldChanges : public CNBRequest {
public:
    CNBRequestLoadEditBulkFieldChanges() : CNBRequest(kMsgTypeLoadEditBulkFieldChanges) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    int16_t GetFirstValue() const { return m_nFirst; }
    int16_t GetSecondValue() const { return m_nSecond; }
    void SetValues(int16_t first, int16_t second) {
        m_nFirst = first;
        m_nSecond = second;
    }
    CNBString& GetIdText() { return m_strIds; }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Short(m_nFirst);
        ar.Short(m_nSecond);
        ar.Text(m_strIds);
    }

private:
    int16_t m_nFirst = 0;
    int16_t m_nSecond = 0;
    CNBString m_strIds;
};

// The pop-up lists of the bulk-change dialog, in wire order.
enum NBBulkDropdown : int {
    kBulkDropdownType,
    kBulkDropdownProduct,
    kBulkDropdownDisposition,
    kBulkDropdownPriority,
    kBulkDropdownComponent,
    kBulkDropdownSeverity,
    kBulkDropdownPeople,
    kBulkDropdownVersionFound,
    kBulkDropdownReproducible,
    kBulkDropdownTestConfig,
    kBulkDropdownCustomFields,
    kBulkDropdownEvents,
    kBulkDropdownCount
};

// The session's bulk change with what the dialog shows of it. The server
// lends the session's bulk change (and may lend the event definition and
// the field definitions of the project's copies); a read response owns
// what it made.
class CNBRequestLoadEditBulkFieldChangesResp : public CNBRequestResponse {
public:
    CNBRequestLoadEditBulkFieldChangesResp()
        : CNBRequestResponse(kMsgTypeLoadEditBulkFieldChanges) {}
    explicit CNBRequestLoadEditBulkFieldChangesResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO
    bool BorrowsObjects() const override;

    int16_t GetFirstValue() const { return m_nFirst; }
    int16_t GetSecondValue() const { return m_nSecond; }
    void SetValues(int16_t first, int16_t second) {
        m_nFirst = first;
        m_nSecond = second;
    }
    NBHeld<CBulkFieldChange>& GetBulkChange() { return m_bulkChange; }
    CNBDropdownData& GetDropdown(NBBulkDropdown which) { return m_dropdowns[which]; }
    CFieldDisplayNameLookupList& GetFieldDisplayNames() { return m_displayNames; }
    int16_t GetFeatureFlags() const { return m_nFeatureFlags; }
    void SetFeatureFlags(int16_t flags) { m_nFeatureFlags = flags; }
    NBHeld<CEventDefinition>& GetEventDefinition() { return m_eventDefinition; }
    CNBDropdownData& GetEventStates() { return m_eventStates; }
    CNBDropdownData& GetCustomers() { return m_customers; }
    NBHeld<CNBFieldDefinitionList>& GetEventFields() { return m_eventFields; }
    int16_t GetSessionShort() const { return m_nSessionShort; }
    int32_t GetSessionLong() const { return m_nSessionLong; }
    void SetSessionState(int16_t s, int32_t l) {
        m_nSessionShort = s;
        m_nSessionLong = l;
    }
    int16_t GetVersionFormat() const { return m_nVersionFormat; }
    void SetVersionFormat(int16_t format) { m_nVersionFormat = format; }
    bool m_bSignaturesRequired = false;
    // Security right 134.
    bool m_bMayUseRight134 = true;
    bool m_bNoWebSpellCheck = false;

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Short(m_nFirst);
        ar.Short(m_nSecond);
        ar.Optional(m_bulkChange);
        for (CNBDropdownData& dropdown : m_dropdowns) {
            nb_lists::FreshList(ar, dropdown);
        }
        nb_lists::FreshList(ar, m_displayNames);
        ar.Short(m_nFeatureFlags);
        ar.Optional(m_eventDefinition);
        nb_lists::FreshList(ar, m_eventStates);
        nb_lists::FreshList(ar, m_customers);
        ar.Optional(m_eventFields);
        ar.Short(m_nSessionShort);
        ar.Long(m_nSessionLong);
        ar.Short(m_nVersionFormat);
        ar.Byte(m_bSignaturesRequired);
        ar.Byte(m_bMayUseRight134);
        ar.Byte(m_bNoWebSpellCheck);
    }

private:
    int16_t m_nFirst = 0;
    int16_t m_nSecond = 0;
    NBHeld<CBulkFieldChange> m_bulkChange;
    CNBDropdownData m_dropdowns[kBulkDropdownCount];
    CFieldDisplayNameLookupList m_displayNames;
    int16_t m_nFeatureFlags = 0;
    NBHeld<CEventDefinition> m_eventDefinition;
    CNBDropdownData m_eventStates;
    CNBDropdownData m_customers;
    NBHeld<CNBFieldDefinitionList> m_eventFields;
    int16_t m_nSessionShort = 0;
    int32_t m_nSessionLong = 0;
    int16_t m_nVersionFormat = 0;
};

// ---- types 200 to 202 -------------------------------------------------------

// One page (field group) of the dialog: one item per field, its id the
// field's four-character code with the first letter in the lowest byte (the
// receiver swaps the bytes), its text the value.
class CNBRequestUpdateEditBulkFieldChanges : public CNBRequest {
public:
    CNBRequestUpdateEditBulkFieldChanges() : CNBRequest(kMsgTypeUpdateEditBulkFieldChanges) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    int16_t GetFieldGroup() const { return m_nFieldGroup; }
    void SetFieldGroup(int16_t group) { m_nFieldGroup = group; }
    CNBDropdownData& GetValues() { return m_values; }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Short(m_nFieldGroup);
        nb_lists::FreshList(ar, m_values);
    }

private:
    int16_t m_nFieldGroup = 0;
    CNBDropdownData m_values;
};

// The client's bulk change and the signature that allows it; the message
// owns both until a client session takes the change over.
class CNBRequestSaveEditBulkFieldChanges : public CNBRequest {
public:
    CNBRequestSaveEditBulkFieldChanges() : CNBRequest(kMsgTypeSaveEditBulkFieldChanges) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    const CBulkFieldChange* GetBulkChange() const { return m_bulkChange.Get(); }
    void SetBulkChange(std::unique_ptr<CBulkFieldChange> change) {
        m_bulkChange.Own(std::move(change));
    }
    std::unique_ptr<CBulkFieldChange> ReleaseBulkChange() { return m_bulkChange.Release(); }
    const CElectronicSignature* GetSignature() const { return m_signature.Get(); }
    void SetSignature(std::unique_ptr<CElectronicSignature> signature) {
        m_signature.Own(std::move(signature));
    }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Optional(m_bulkChange);
        ar.Optional(m_signature);
    }

private:
    NBHeld<CBulkFieldChange> m_bulkChange;
    NBHeld<CElectronicSignature> m_signature;
};

// A bulk save reports progress after every this many issues.
inline constexpr int32_t kBulkSaveProgressStep = 5;

// The progress message of a save that has changed done of total issues
// (header flags 5, status 0); the client shows the text and waits on.
std::unique_ptr<CNBRequestStatusResponse> MakeBulkSaveProgress(const CNBRequest& request,
                                                               int32_t done, int32_t total);

using CNBRequestCancelEditBulkFieldChanges =
    CNBRequestWithoutMembers<kMsgTypeCancelEditBulkFieldChanges>;

// ---- type 181 ---------------------------------------------------------------

class CNBRequestFindTaskBySummary : public CNBRequestWithText<kMsgTypeFindTaskBySummary> {
public:
    CNBString& GetSummary() { return m_strText; }
};

// A copy of the one matching task; none when none or several match (then
// the bool is set).
class CNBRequestFindTaskBySummaryResp : public CNBRequestResponse {
public:
    CNBRequestFindTaskBySummaryResp() : CNBRequestResponse(kMsgTypeFindTaskBySummary) {}
    explicit CNBRequestFindTaskBySummaryResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    bool GetSeveralMatch() const { return m_bSeveral; }
    void SetSeveralMatch(bool several) { m_bSeveral = several; }
    const CTask* GetTask() const { return m_task.Get(); }
    void SetTask(std::unique_ptr<CTask> task) { m_task.Own(std::move(task)); }

    template <class Ar>
    void Members(Ar& ar) {
        ar.Writing([](CNBReqBuffer& b) { b.SetGrowthStep(4096); });
        CNBRequestResponse::Members(ar);
        ar.Byte(m_bSeveral);
        ar.Optional(m_task);
    }

private:
    bool m_bSeveral = false;
    NBHeld<CTask> m_task;
};

// ---- type 182 ---------------------------------------------------------------

// By number (0: by summary); for editing the server also takes the lock.
class CNBRequestFindDefectBySummaryOrID : public CNBRequest {
public:
    CNBRequestFindDefectBySummaryOrID() : CNBRequest(kMsgTypeFindDefectBySummaryOrID) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    int32_t GetNumber() const { return m_nNumber; }
    void SetNumber(int32_t number) { m_nNumber = number; }
    CNBString& GetSummary() { return m_strSummary; }
    bool GetForEditing() const { return m_bForEditing; }
    void SetForEditing(bool on) { m_bForEditing = on; }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nNumber);
        ar.Text(m_strSummary);
        ar.Byte(m_bForEditing);
    }

private:
    int32_t m_nNumber = 0;
    CNBString m_strSummary;
    bool m_bForEditing = false;
};

// A copy of the issue, and a copy of another session's lock on it.
class CNBRequestFindDefectBySummaryOrIDResp : public CNBRequestResponse {
public:
    CNBRequestFindDefectBySummaryOrIDResp() : CNBRequestResponse(kMsgTypeFindDefectBySummaryOrID) {}
    explicit CNBRequestFindDefectBySummaryOrIDResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    bool GetSeveralMatch() const { return m_bSeveral; }
    void SetSeveralMatch(bool several) { m_bSeveral = several; }
    const CDefect* GetDefect() const { return m_defect.Get(); }
    void SetDefect(std::unique_ptr<CDefect> defect) { m_defect.Own(std::move(defect)); }
    const CRecordLock* GetLock() const { return m_lock.Get(); }
    void SetLock(std::unique_ptr<CRecordLock> lock) { m_lock.Own(std::move(lock)); }

    template <class Ar>
    void Members(Ar& ar) {
        ar.Writing([](CNBReqBuffer& b) { b.SetGrowthStep(4096); });
        CNBRequestResponse::Members(ar);
        ar.Byte(m_bSeveral);
        ar.Optional(m_defect);
        ar.Optional(m_lock);
    }

private:
    bool m_bSeveral = false;
    NBHeld<CDefect> m_defect;
    NBHeld<CRecordLock> m_lock;
};

// ---- type 197 ---------------------------------------------------------------

// People by first name, last name and company (an empty text matches
// everyone); no search: only the labels and the field security.
class CNBReqFindCustomer : public CNBRequest {
public:
    CNBReqFindCustomer() : CNBRequest(kMsgTypeFindCustomer) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    CNBString& GetFirstName() { return m_strFirstName; }
    CNBString& GetLastName() { return m_strLastName; }
    CNBString& GetCompany() { return m_strCompany; }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Text(m_strFirstName);
        ar.Text(m_strLastName);
        ar.Text(m_strCompany);
        ar.Byte(m_bIncludeCustomers);
        ar.Byte(m_bIncludeUsers);
        ar.Byte(m_bReturnFeatureFlags);
        ar.Byte(m_bMatchMode);
        ar.Byte(m_bNoSearch);
    }

    bool m_bIncludeCustomers = false;
    bool m_bIncludeUsers = false;
    bool m_bReturnFeatureFlags = false;
    // The cache's customer search compares so when set.
    bool m_bMatchMode = true;
    bool m_bNoSearch = false;

private:
    CNBString m_strFirstName;
    CNBString m_strLastName;
    CNBString m_strCompany;
};

// The matching people (users in their client form), the labels, the name
// order, the user's field security (the server lends the session's) and
// the feature flags when asked.
class CNBReqFindCustomerResp : public CNBRequestResponse {
public:
    CNBReqFindCustomerResp() : CNBRequestResponse(kMsgTypeFindCustomer) {}
    explicit CNBReqFindCustomerResp(const CNBRequest& request) : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO
    bool BorrowsObjects() const override { return m_fieldSecurity && !m_fieldSecurity.IsOwned(); }

    const CUserList* GetPeople() const { return m_people.Get(); }
    void SetPeople(std::unique_ptr<CUserList> people) { m_people.Own(std::move(people)); }
    // Null when the list is lent or missing.
    std::unique_ptr<CUserList> ReleasePeople() { return m_people.Release(); }
    CFieldDisplayNameLookupList& GetFieldDisplayNames() { return m_displayNames; }
    int16_t GetNameOrder() const { return m_nNameOrder; }
    void SetNameOrder(int16_t order) { m_nNameOrder = order; }
    NBHeld<CFieldSecurityList>& GetFieldSecurity() { return m_fieldSecurity; }
    int16_t GetFeatureFlags() const { return m_nFeatureFlags; }
    void SetFeatureFlags(int16_t flags) { m_nFeatureFlags = flags; }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        if (ar.Presence(m_people)) {
            if constexpr (std::is_same_v<Ar, CNBArchiveWriter>) {
                m_people->WriteForClient(ar.Buffer());
            } else {
                ar.Object(m_people);
            }
        }
        nb_lists::FreshList(ar, m_displayNames);
        ar.Short(m_nNameOrder);
        ar.Optional(m_fieldSecurity);
        ar.Short(m_nFeatureFlags);
    }

private:
    NBHeld<CUserList> m_people;
    CFieldDisplayNameLookupList m_displayNames;
    int16_t m_nNameOrder = -1;
    NBHeld<CFieldSecurityList> m_fieldSecurity;
    int16_t m_nFeatureFlags = 0;
};

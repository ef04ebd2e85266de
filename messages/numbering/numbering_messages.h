#pragma once
// Issue numbers changed (merge 44, number 45, renumber 46 and 47), the
// public bug-report page served (49) and its reports received (48), and
// issues, users and customers imported from delimited text (102, 105) or a
// bug file (103, 104 runs the server's own imports now).
//
// An id array is a CAdvDynamicArray of 4-byte ids in its list form; a
// signature travels behind a byte presence flag and is owned by the message.

#include <cstdint>
#include <memory>

#include "common/adv_dynamic_array.h"
#include "common/dropdown_data.h"
#include "common/held_object.h"
#include "common/nb_string.h"
#include "common/wire/connect_messages.h"
#include "common/wire/message.h"
#include "messages/lists/record_list_messages.h"
#include "messages/message_members.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_display_name.h"
#include "model/items/electronic_signature.h"

enum : int16_t {
    kMsgTypeMergeDefects = 44,
    kMsgTypeNumberDefects = 45,
    kMsgTypeLoadRenumber = 46,
    kMsgTypeRenumberDefects = 47,
    kMsgTypeReportBug = 48,
    kMsgTypeReportBugScreen = 49,
    kMsgTypeImportDefect = 102,
    kMsgTypeImportFenlarkFile = 103,
    kMsgTypePerformServerImport = 104,
    kMsgTypeImportUserOrCustomer = 105,
};

// The delimiter of an import line unless the client names another: tab.
inline constexpr uint8_t kImportDefaultDelimiter = 9;

// Issues by record id and the signature the operation asks for. Init
// empties both, so a reused message carries no stale signature.
class CNBIssueIdsSignedRequest : public CNBRequest {
public:
    explicit CNBIssueIdsSignedRequest(int16_t type) : CNBRequest(type) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.List(&m_ids);
        ar.Optional(m_signature);
    }

    CAdvDynamicArray m_ids{4};
    NBHeld<CElectronicSignature> m_signature;
};

class CNBRequestMergeDefects : public CNBIssueIdsSignedRequest {
public:
    CNBRequestMergeDefects() : CNBIssueIdsSignedRequest(kMsgTypeMergeDefects) {}
};

// The issue the others were merged into; -1 when none was merged.
// m_nValue: the issue the others were merged into, -1 before; the layout of
// 114's response.
class CNBRequestMergeDefectsResp : public CNBRequestOneLongResp {
public:
    CNBRequestMergeDefectsResp() : CNBRequestOneLongResp(kMsgTypeMergeDefects, -1) {}
    explicit CNBRequestMergeDefectsResp(const CNBRequest& request)
        : CNBRequestOneLongResp(request, -1) {}
};

// Gives the listed issues without a number the next numbers, in list order;
// answered with a plain response.
class CNBRequestNumberDefects : public CNBIssueIdsSignedRequest {
public:
    CNBRequestNumberDefects() : CNBIssueIdsSignedRequest(kMsgTypeNumberDefects) {}
};

using CNBRequestLoadRenumber = CNBRequestWithoutMembers<kMsgTypeLoadRenumber>;

// The display names are owned; a server sends them when it has the
// project's labels at hand.
class CNBRequestLoadRenumberResp : public CNBRequestResponse {
public:
    CNBRequestLoadRenumberResp() : CNBRequestResponse(kMsgTypeLoadRenumber) {}
    explicit CNBRequestLoadRenumberResp(const CNBRequest& request) : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Short(m_nFeatureFlags);
        ar.Long(m_nNextNumber);
        ar.Optional(m_displayNames);
        ar.Byte(m_bSignaturesRequired);
    }

    int16_t m_nFeatureFlags = 0;
    // The project's next issue number.
    int32_t m_nNextNumber = 0;
    NBHeld<CFieldDisplayNameLookupList> m_displayNames;
    bool m_bSignaturesRequired = false;
};

// Numbers the listed issues from the start number in list order; answered
// with a plain response.
class CNBRequestRenumberDefects : public CNBRequest {
public:
    CNBRequestRenumberDefects() : CNBRequest(kMsgTypeRenumberDefects) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Byte(m_bStopOnConflict);
        ar.Long(m_nStartNumber);
        ar.List(&m_ids);
        ar.Optional(m_signature);
    }

    // Refuse numbers other issues hold; false skips them.
    bool m_bStopOnConflict = true;
    int32_t m_nStartNumber = 0;
    CAdvDynamicArray m_ids{4};
    NBHeld<CElectronicSignature> m_signature;
};

// A report from the public bug-report page, with the reporter's file after
// the message; answered with a plain response. The ids of both lists spell
// their four bytes in reading order on the wire (the receiver swaps them).
class CNBRequestReportBug : public CNBRequestFileTransfer {
public:
    CNBRequestReportBug() : CNBRequestFileTransfer(kMsgTypeReportBug) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestFileTransfer::Members(ar);
        ar.Long(m_nProjectId);
        nb_lists::FreshList(ar, m_fieldValues);
        nb_lists::FreshList(ar, m_contact);
    }

    // An id as the lists carry it: its four bytes reversed, so that the
    // wire spells a code (first letter in the high byte, NBKindCode) in
    // reading order and a field number big-endian. Reversing again gives
    // the id back.
    static int32_t WireId(int32_t id);
    void AddFieldValue(int32_t field, const char* value) {
        m_fieldValues.InsertItem(-1, WireId(field), value);
    }
    void AddContactDatum(int32_t code, const char* value) {
        m_contact.InsertItem(-1, WireId(code), value);
    }

    // The project's id in the server's project list.
    int32_t m_nProjectId = 0;
    // Per field: the id its field number, the text its value.
    CNBDropdownData m_fieldValues;
    // Per datum: the id its code (kReportBugContactCodes), the text its value.
    CNBDropdownData m_contact;
};

// The reporter's contact data and computer, by code.
struct NBReportBugContactCode {
    const char* code;
    const char* datum;
};

inline constexpr NBReportBugContactCode kReportBugContactCodes[] = {
    {"FNAM", "first name"},
    {"LNAM", "last name"},
    {"EMAL", "e-mail address"},
    {"PHON", "phone number"},
    {"CMPY", "company"},
    {"BRND", "computer brand"},
    {"MODL", "computer model"},
    {"CPUT", "CPU type"},
    {"CPUS", "CPU speed"},
    {"RAMS", "RAM"},
    {"ROMS", "ROM"},
    {"HDSZ", "hard disk size"},
    {"HDTP", "hard disk type"},
    {"VIDC", "video controller"},
    {"MMON", "multiple monitors"},
    {"SCMD", "scanner"},
    {"MDMD", "modem"},
    {"PRMD", "printer"},
    {"CDMD", "CD-ROM"},
    {"OSTP", "operating system"},
    {"OTYP", "operating system"},
    {"OSVR", "operating-system version"},
    {"ADHW", "other hardware and software"},
};

// The project's id in the server's project list.
class CNBRequestReportBugScreen : public CNBRequestWithLong<kMsgTypeReportBugScreen> {
public:
    int32_t GetProjectId() const { return m_nValue; }
    void SetProjectId(int32_t id) { m_nValue = id; }
};

// What the bug-report page shows. Each value list is held and may be absent
// (-1); a read response owns what it made.
class CNBRequestReportBugScreenResp : public CNBRequestResponse {
public:
    // Type, priority, product, component, severity, reproducible, test config.
    static constexpr int kFieldLists = 7;

    CNBRequestReportBugScreenResp() : CNBRequestResponse(kMsgTypeReportBugScreen) {}
    explicit CNBRequestReportBugScreenResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO
    bool BorrowsObjects() const override;

    template <class Ar>
    void Members(Ar& ar) {
        ar.Writing([](CNBReqBuffer& b) { b.EnsureSize(kMinBufferSize, true); });
        CNBRequestResponse::Members(ar);
        ar.Text(m_strPage);
        for (NBHeld<CNBDropdownData>& list : m_fieldLists) {
            NBHeldList(ar, list);
        }
        ar.Short(m_nVersionFormat);
        NBHeldList(ar, m_versionsFound);
        NBHeldList(ar, m_fieldRelations);
        NBHeldList(ar, m_dispositions);
        ar.Optional(m_fieldDefinitions);
        nb_lists::FreshList(ar, m_displayNames);
        ar.Byte(m_bUseDefaultValues);
    }

    // The project's page, a file name.
    CNBString m_strPage;
    NBHeld<CNBDropdownData> m_fieldLists[kFieldLists];
    int16_t m_nVersionFormat = 0;
    NBHeld<CNBDropdownData> m_versionsFound;
    // First item "1" or "0" (force relations to <not set>), then the
    // parent/child entries.
    NBHeld<CNBDropdownData> m_fieldRelations;
    NBHeld<CNBDropdownData> m_dispositions;
    NBHeld<CNBFieldDefinitionList> m_fieldDefinitions;
    CFieldDisplayNameLookupList m_displayNames;
    bool m_bUseDefaultValues = false;

private:
    static constexpr int32_t kMinBufferSize = 1024;
};

// One issue from one line of delimited text; answered with a plain response.
class CNBRequestImportDefect : public CNBRequest {
public:
    CNBRequestImportDefect() : CNBRequest(kMsgTypeImportDefect) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.List(&m_fieldIds);
        ar.Text(m_strLine);
        ar.Byte(m_nDelimiter);
        ar.Byte(m_bQuoting);
        ar.Optional(m_signature);
    }

    // The field number of each column, in column order.
    CAdvDynamicArray m_fieldIds{4};
    CNBString m_strLine;
    uint8_t m_nDelimiter = kImportDefaultDelimiter;
    // A delimiter between double quotes does not end a column.
    bool m_bQuoting = true;
    NBHeld<CElectronicSignature> m_signature;
};

// A bug file for the server to import, after the message. Its own members
// come before the file-transfer members.
class CNBRequestImportFenlarkFile : public CNBRequestFileTransfer {
public:
    CNBRequestImportFenlarkFile() : CNBRequestFileTransfer(kMsgTypeImportFenlarkFile) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nUnused);
        ar.Optional(m_signature);
        GetTransfer().Members(ar);
    }

    // Sent, not read by the server.
    int32_t m_nUnused = 0;
    NBHeld<CElectronicSignature> m_signature;
};

using CNBRequestPerformServerImport = CNBRequestWithoutMembers<kMsgTypePerformServerImport>;

// One user or customer from one line of delimited text; answered with a
// plain response.
class CNBRequestImportUserOrCustomer : public CNBRequest {
public:
    CNBRequestImportUserOrCustomer() : CNBRequest(kMsgTypeImportUserOrCustomer) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Byte(m_bCustomer);
        ar.List(&m_fieldIds);
        ar.Text(m_strLine);
        ar.Byte(m_nDelimiter);
        ar.Byte(m_bQuoting);
    }

    bool m_bCustomer = false;
    CAdvDynamicArray m_fieldIds{4};
    CNBString m_strLine;
    uint8_t m_nDelimiter = kImportDefaultDelimiter;
    bool m_bQuoting = true;
};


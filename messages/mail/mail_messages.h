#pragma once
// Mail to users (95), the project's e-mail templates (96, 97), a user's
// selections in the lists and stepping through them (106, 107), a report
// page of selected records (108), record values for a text export (101),
// and the XML interchange file: importing one (120) and exporting records
// as one (122). Ids without a response class of their own are answered by
// a plain CNBRequestResponse.
//
//     CNBRequestGetEmailTemplateListResp response(request);
//     response.LendTemplates(&project.GetEmailTemplates());   // the project's own
//     response.PrepareBuffer();                               // under its lock

#include <cstdint>
#include <memory>
#include <type_traits>

#include "common/adv_dynamic_array.h"
#include "common/held_object.h"
#include "common/nb_string.h"
#include "common/wire/connect_messages.h"
#include "common/wire/message.h"
#include "messages/files/download_response.h"
#include "messages/lists/record_list_messages.h"
#include "model/items/electronic_signature.h"
#include "model/items/record_lock.h"
#include "model/mail/email_template.h"
#include "model/reports/record_list.h"

enum : int16_t {
    kMsgTypeSendEmail = 95,
    kMsgTypeGetEmailTemplateList = 96,
    kMsgTypeSaveEmailTemplateList = 97,
    kMsgTypeGetExportRecordList = 101,
    kMsgTypeSaveSelectedList = 106,
    kMsgTypeGetNextPrevSelected = 107,
    kMsgTypeDynamicReportHTML = 108,
    kMsgTypeImportXMLFile = 120,
    kMsgTypeExportRecords = 122,
};

// The lock type of a project's e-mail templates.
inline constexpr int32_t kLockTypeEmailTemplates = 0x65746D70;  // 'etmp'

// The report kinds a report page is built of.
inline constexpr int16_t kDynamicReportDetail = 1;
inline constexpr int16_t kDynamicReportList = 3;

// ---- type 95 ----------------------------------------------------------------

// The record ids of the users to mail, subject and body.
class CNBRequestSendEmail : public CNBRequest {
public:
    CNBRequestSendEmail() : CNBRequest(kMsgTypeSendEmail) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    CAdvDynamicArray& GetUserIds() { return m_userIds; }
    CNBString& GetSubject() { return m_strSubject; }
    CNBString& GetBody() { return m_strBody; }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.List(&m_userIds);
        ar.Text(m_strSubject);
        ar.Text(m_strBody);
    }

private:
    CAdvDynamicArray m_userIds{4};
    CNBString m_strSubject;
    CNBString m_strBody;
};

// ---- types 96, 97 -----------------------------------------------------------

using CNBRequestGetEmailTemplateList = CNBRequestWithoutMembers<kMsgTypeGetEmailTemplateList>;

// The templates when the session got their lock, else the other session's
// lock; then whether mail goes through MAPI (1) rather than SMTP (0). The
// server lends the project's own templates; a read response owns its list.
class CNBRequestGetEmailTemplateListResp : public CNBRequestResponse {
public:
    CNBRequestGetEmailTemplateListResp() : CNBRequestResponse(kMsgTypeGetEmailTemplateList) {}
    explicit CNBRequestGetEmailTemplateListResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO
    bool BorrowsObjects() const override { return m_templates && !m_templates.IsOwned(); }

    const CEmailTemplateList* GetTemplates() const { return m_templates.Get(); }
    void LendTemplates(const CEmailTemplateList* templates) { m_templates.Lend(templates); }
    // The owned list, handed over; null when lent or none.
    std::unique_ptr<CEmailTemplateList> ReleaseTemplates() { return m_templates.Release(); }
    const CRecordLock* GetLock() const { return m_lock.Get(); }
    void SetLock(std::unique_ptr<CRecordLock> lock) { m_lock.Own(std::move(lock)); }
    std::unique_ptr<CRecordLock> ReleaseLock() { return m_lock.Release(); }
    bool GetUsesMAPI() const { return m_nMAPI != 0; }
    void SetUsesMAPI(bool mapi) { m_nMAPI = mapi ? 1 : 0; }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Optional(m_templates);
        ar.Optional(m_lock);
        ar.Byte(m_nMAPI);
    }

private:
    NBHeld<CEmailTemplateList> m_templates;
    NBHeld<CRecordLock> m_lock;
    uint8_t m_nMAPI = 0;
};

// The edited templates.
class CNBRequestSaveEmailTemplateList : public CNBRequest {
public:
    CNBRequestSaveEmailTemplateList() : CNBRequest(kMsgTypeSaveEmailTemplateList) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    const CEmailTemplateList* GetTemplates() const { return m_templates.Get(); }
    void SetTemplates(std::unique_ptr<CEmailTemplateList> templates) {
        m_templates.Own(std::move(templates));
    }
    std::unique_ptr<CEmailTemplateList> ReleaseTemplates() { return m_templates.Release(); }
    // Sends the caller's list, which must outlive the message.
    void LendTemplates(const CEmailTemplateList* templates) { m_templates.Lend(templates); }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Optional(m_templates);
    }

private:
    NBHeld<CEmailTemplateList> m_templates;
};

// ---- types 106, 107 ---------------------------------------------------------

// The records a user selected in a list of a record kind; the operation
// kind chooses the rights a filter or report selection is checked against.
class CNBRequestSaveSelectedList : public CNBRequest {
public:
    CNBRequestSaveSelectedList() : CNBRequest(kMsgTypeSaveSelectedList) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    int32_t GetKind() const { return m_nKind; }
    void SetKind(int32_t kind) { m_nKind = kind; }
    uint8_t GetOperation() const { return m_nOperation; }
    void SetOperation(uint8_t operation) { m_nOperation = operation; }
    // Task lists give an issue as its negated record id.
    CAdvDynamicArray& GetIds() { return m_ids; }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nKind);
        ar.Byte(m_nOperation);
        ar.List(&m_ids);
    }

private:
    int32_t m_nKind = 0;
    uint8_t m_nOperation = 0;
    CAdvDynamicArray m_ids{4};
};

// The record next to the current one in the session's selection of a kind;
// current id -1 asks for the record at the session's position.
class CNBRequestGetNextPrevSelected : public CNBRequest {
public:
    CNBRequestGetNextPrevSelected() : CNBRequest(kMsgTypeGetNextPrevSelected) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    int32_t GetKind() const { return m_nKind; }
    void SetKind(int32_t kind) { m_nKind = kind; }
    int32_t GetCurrentId() const { return m_nCurrentId; }
    void SetCurrentId(int32_t id) { m_nCurrentId = id; }
    // Not 0: the next record; 0: the previous one.
    bool GetForward() const { return m_nDirection != 0; }
    void SetForward(bool forward) { m_nDirection = forward ? 1 : 0; }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nKind);
        ar.Long(m_nCurrentId);
        ar.Byte(m_nDirection);
    }

private:
    int32_t m_nKind = 0;
    int32_t m_nCurrentId = 0;
    uint8_t m_nDirection = 1;
};

// The record id; 0 (with status 6) when there is no such record.
class CNBRequestGetNextPrevSelectedResp : public CNBRequestOneLongResp {
public:
    CNBRequestGetNextPrevSelectedResp() : CNBRequestOneLongResp(kMsgTypeGetNextPrevSelected) {}
    explicit CNBRequestGetNextPrevSelectedResp(const CNBRequest& request)
        : CNBRequestOneLongResp(request, 0) {}

    int32_t GetRecordId() const { return m_nValue; }
    void SetRecordId(int32_t id) { m_nValue = id; }
};

// ---- type 108 ---------------------------------------------------------------

// A detail or list report page of records of a kind; the web gateway's
// cookie and address name the page's pictures. No ids: the session's
// current list of that kind.
class CNBRequestDynamicReportHTML : public CNBRequest {
public:
    CNBRequestDynamicReportHTML() : CNBRequest(kMsgTypeDynamicReportHTML) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    int32_t GetKind() const { return m_nKind; }
    void SetKind(int32_t kind) { m_nKind = kind; }
    int16_t GetReportKind() const { return m_nReportKind; }
    void SetReportKind(int16_t kind) { m_nReportKind = kind; }
    // The peer's texts: the page escapes them where it uses them.
    CNBString& GetCookie() { return m_strCookie; }
    CNBString& GetGatewayAddress() { return m_strGatewayAddress; }
    CAdvDynamicArray& GetIds() { return m_ids; }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nKind);
        ar.Short(m_nReportKind);
        ar.Text(m_strCookie);
        ar.Text(m_strGatewayAddress);
        ar.List(&m_ids);
    }

private:
    int32_t m_nKind = 0;
    int16_t m_nReportKind = 0;
    CNBString m_strCookie;
    CNBString m_strGatewayAddress;
    CAdvDynamicArray m_ids{4};
};

// The session's feature flags and the page.
class CNBRequestDynamicReportHTMLResp : public CNBRequestResponse {
public:
    CNBRequestDynamicReportHTMLResp() : CNBRequestResponse(kMsgTypeDynamicReportHTML) {}
    explicit CNBRequestDynamicReportHTMLResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    int16_t GetFeatureFlags() const { return m_nFeatureFlags; }
    void SetFeatureFlags(int16_t flags) { m_nFeatureFlags = flags; }
    CNBString& GetPage() { return m_strPage; }

    template <class Ar>
    void Members(Ar& ar) {
        ar.Writing([this](CNBReqBuffer& b) {
            b.SetGrowthStep(4096);
            b.EnsureSize(b.GetLength() + static_cast<int32_t>(m_strPage.GetLength()) + 512, true);
        });
        CNBRequestResponse::Members(ar);
        ar.Short(m_nFeatureFlags);
        ar.Text(m_strPage);
    }

private:
    int16_t m_nFeatureFlags = 0;
    CNBString m_strPage;
};

// ---- type 101 ---------------------------------------------------------------

// The fields (columns) and records of a kind to export as text; no record
// ids: every record of the kind. The int32 and int16 are not read.
class CNBRequestGetExportRecordList : public CNBRequest {
public:
    CNBRequestGetExportRecordList() : CNBRequest(kMsgTypeGetExportRecordList) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    int32_t GetKind() const { return m_nKind; }
    void SetKind(int32_t kind) { m_nKind = kind; }
    int32_t GetUnusedLong() const { return m_nUnusedLong; }
    int16_t GetUnusedShort() const { return m_nUnusedShort; }
    CAdvDynamicArray& GetFieldIds() { return m_fieldIds; }
    CAdvDynamicArray& GetIds() { return m_ids; }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nKind);
        ar.Long(m_nUnusedLong);
        ar.Short(m_nUnusedShort);
        ar.List(&m_fieldIds);
        ar.List(&m_ids);
    }

private:
    int32_t m_nKind = 0;
    int32_t m_nUnusedLong = 0;
    int16_t m_nUnusedShort = 1;
    CAdvDynamicArray m_fieldIds{4};
    CAdvDynamicArray m_ids{4};
};

// One column per requested field, one row per record, values as text; the
// column count -1 when there is no list.
class CNBRequestGetExportRecordListResp : public CNBRequestResponse {
public:
    CNBRequestGetExportRecordListResp() : CNBRequestResponse(kMsgTypeGetExportRecordList) {}
    explicit CNBRequestGetExportRecordListResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    const CNBRecordList* GetRecordList() const { return m_recordList.Get(); }
    void SetRecordList(std::unique_ptr<CNBRecordList> list) { m_recordList.Own(std::move(list)); }
    std::unique_ptr<CNBRecordList> ReleaseRecordList() { return m_recordList.Release(); }

    template <class Ar>
    void Members(Ar& ar) {
        ar.Writing([this](CNBReqBuffer& b) {
            b.SetGrowthStep(4096);
            if (m_recordList) {
                b.EnsureSize(b.GetLength() + m_recordList->EstimateWireSize(), true);
            }
        });
        CNBRequestResponse::Members(ar);
        nb_lists::HeldRecordList(ar, m_recordList);
    }

private:
    NBHeld<CNBRecordList> m_recordList;
};

// ---- type 120 ---------------------------------------------------------------

// The XML file follows the message. Validating only checks it against the
// interchange DTD and imports nothing; the two options go to the import
// unchanged.
class CNBRequestImportXMLFile : public CNBRequestFileTransfer {
public:
    CNBRequestImportXMLFile() : CNBRequestFileTransfer(kMsgTypeImportXMLFile) { Init(); }

    bool Init() override;
    NB_MESSAGE_IO

    bool GetValidateOnly() const { return m_nValidateOnly != 0; }
    void SetValidateOnly(bool on) { m_nValidateOnly = on ? 1 : 0; }
    uint8_t GetFirstOption() const { return m_nFirstOption; }
    void SetFirstOption(uint8_t option) { m_nFirstOption = option; }
    uint8_t GetSecondOption() const { return m_nSecondOption; }
    void SetSecondOption(uint8_t option) { m_nSecondOption = option; }
    const CElectronicSignature* GetSignature() const { return m_signature.Get(); }
    void SetSignature(std::unique_ptr<CElectronicSignature> signature) {
        m_signature.Own(std::move(signature));
    }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestFileTransfer::Members(ar);
        ar.Byte(m_nValidateOnly);
        ar.Byte(m_nFirstOption);
        ar.Byte(m_nSecondOption);
        ar.Optional(m_signature);
    }

private:
    uint8_t m_nValidateOnly = 0;
    uint8_t m_nFirstOption = 0;
    uint8_t m_nSecondOption = 1;
    NBHeld<CElectronicSignature> m_signature;
};

// ---- type 122 ---------------------------------------------------------------

namespace nb_mail {

// A presence byte, then the count and the ids; an empty list goes as absent.
template <class Ar>
void NonEmptyIds(Ar& ar, NBHeld<CAdvDynamicArray>& held) {
    if constexpr (std::is_same_v<Ar, CNBArchiveWriter>) {
        if (held && held->GetCount() == 0) {
            uint8_t none = 0;
            ar.Byte(none);
            return;
        }
    }
    if (ar.Presence(held)) {
        nb_lists::CountedIds(ar, held);
    }
}

}  // namespace nb_mail

// Selected only: the listed records of one table; else whole tables. The
// table codes and record ids each go behind a presence byte, as a count and
// the values, and only when the list holds any.
class CNBRequestExportRecords : public CNBRequest {
public:
    CNBRequestExportRecords() : CNBRequest(kMsgTypeExportRecords) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    bool GetSelectedOnly() const { return m_bSelectedOnly; }
    void SetSelectedOnly(bool on) { m_bSelectedOnly = on; }
    uint8_t GetExportOption() const { return m_nExportOption; }
    void SetExportOption(uint8_t option) { m_nExportOption = option; }
    // Null when none was sent.
    const CAdvDynamicArray* GetTables() const { return m_tables.Get(); }
    const CAdvDynamicArray* GetIds() const { return m_ids.Get(); }
    void SetTables(std::unique_ptr<CAdvDynamicArray> tables) { m_tables.Own(std::move(tables)); }
    void SetIds(std::unique_ptr<CAdvDynamicArray> ids) { m_ids.Own(std::move(ids)); }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Byte(m_bSelectedOnly);
        ar.Byte(m_nExportOption);
        nb_mail::NonEmptyIds(ar, m_tables);
        nb_mail::NonEmptyIds(ar, m_ids);
    }

private:
    bool m_bSelectedOnly = false;
    uint8_t m_nExportOption = 0;
    NBHeld<CAdvDynamicArray> m_tables;
    NBHeld<CAdvDynamicArray> m_ids;
};

// The interchange file follows; a temporary one goes with the response.
class CNBRequestExportRecordsResp : public CNBDownloadFileResponse {
public:
    CNBRequestExportRecordsResp() : CNBDownloadFileResponse(kMsgTypeExportRecords) {}
    explicit CNBRequestExportRecordsResp(const CNBRequest& request)
        : CNBDownloadFileResponse(request) {}
};

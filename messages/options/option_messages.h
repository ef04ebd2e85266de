#pragma once
// A project's options (69 fetch, 70 store; the dialog: 170 load, 171 one
// page's values, 172 save, 173 cancel), its e-mail templates (129 load, 130
// update one, 131 save, 132 cancel), release notes (169 the dialog, 162 the
// generated file) and the electronic-signature settings (282).
//
// Options reach clients in their client form (secrets as placeholders); a
// placeholder that comes back keeps the stored secret when the handler
// adopts the options. A server-filled response lends the cache's options or
// the session's editing copies, so the handler prepares its buffer while it
// holds them; a response read from the wire owns everything.
//
//     CNBRequestGetNBDbOptionsResp response(request);
//     response.m_options.Lend(&cache.GetOptions());
//     response.PrepareBuffer();   // under the cache lock

#include <array>
#include <cstdint>
#include <span>

#include "common/adv_dynamic_array.h"
#include "common/dropdown_data.h"
#include "common/held_object.h"
#include "common/nb_string.h"
#include "common/wire/connect_messages.h"
#include "common/wire/message.h"
#include "messages/files/download_response.h"
#include "messages/mail/mail_messages.h"
#include "messages/message_texts.h"
#include "messages/relations/relation_messages.h"
#include "model/fields/field_display_name.h"
#include "model/fields/field_security.h"
#include "model/items/record_lock.h"
#include "model/items/tracked_item.h"
#include "model/mail/email_template.h"
#include "model/options/db_options.h"

enum : int16_t {
    kMsgTypeGetNBDbOptions = 69,
    kMsgTypeSaveNBDbOptions = 70,
    kMsgTypeLoadEditEmailTemplates = 129,
    kMsgTypeUpdateEmailTemplates = 130,
    kMsgTypeSaveEditEmailTemplates = 131,
    kMsgTypeCancelEditEmailTemplates = 132,
    kMsgTypeGenerateReleaseNotes = 162,
    kMsgTypeLoadReleaseNotes = 169,
    kMsgTypeLoadEditNBDbOptions = 170,
    kMsgTypeUpdateEditNBDbOptions = 171,
    kMsgTypeSaveEditNBDbOptions = 172,
    kMsgTypeCancelEditNBDbOptions = 173,
    kMsgTypeLoadEditElectronicSignature = 282,
};

// Record-lock type of the options (the templates' is kLockTypeEmailTemplates).
inline constexpr int32_t kLockTypeProjectOptions = NBKindCode("dbop");

// Appends the choices in their order.
void NBAddChoices(CNBDropdownData& dropdown,
                  std::span<const nb_option_texts::NBChoiceText> choices);

class CNBRequestGetNBDbOptions : public CNBRequest {
public:
    CNBRequestGetNBDbOptions() : CNBRequest(kMsgTypeGetNBDbOptions) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Byte(m_bLock);
    }

    // Takes the 'dbop' lock for the session.
    bool m_bLock = false;
};

class CNBRequestGetNBDbOptionsResp : public CNBRequestResponse {
public:
    CNBRequestGetNBDbOptionsResp() : CNBRequestResponse(kMsgTypeGetNBDbOptions) {}
    explicit CNBRequestGetNBDbOptionsResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO
    bool BorrowsObjects() const override;

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.OptionalForClient(m_options);
        ar.Optional(m_recordLock);
        ar.Byte(m_bRelationalDatabase);
    }

    // The project cache's options, lent by the server.
    NBHeld<CNBDbOptions> m_options;
    // Another session's lock when the request asked for it.
    NBHeld<CRecordLock> m_recordLock;
    // The project is kept in an ODBC or Oracle database.
    bool m_bRelationalDatabase = false;
};

// Answered with a plain response.
class CNBRequestSaveNBDbOptions : public CNBRequest {
public:
    CNBRequestSaveNBDbOptions() : CNBRequest(kMsgTypeSaveNBDbOptions) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Optional(m_options);
    }

    // As the client sent them: placeholders stand for unchanged secrets.
    NBHeld<CNBDbOptions> m_options;
};

class CNBRequestLoadEditNBDbOptions : public CNBRequest {
public:
    CNBRequestLoadEditNBDbOptions() : CNBRequest(kMsgTypeLoadEditNBDbOptions) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Short(m_nEchoed);
    }

    // Comes back in the response as it was sent.
    int16_t m_nEchoed = 0;
};

// While another user edits the options only the lock members and the echoed
// value are filled (status 22).
class CNBRequestLoadEditNBDbOptionsResp : public CNBRequestResponse {
public:
    CNBRequestLoadEditNBDbOptionsResp() : CNBRequestResponse(kMsgTypeLoadEditNBDbOptions) {}
    explicit CNBRequestLoadEditNBDbOptionsResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO
    bool BorrowsObjects() const override;

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Short(m_nFeatureFlags);
        ar.Long(m_nOptionEditFlags);
        ar.Byte(m_nLocked);
        ar.Text(m_strLockHolder);
        ar.Short(m_nEchoed);
        ar.OptionalForClient(m_options);
        if constexpr (Ar::kReading) {
            // The carriers' readers append.
            for (CNBDropdownData* dropdown : Dropdowns()) {
                dropdown->RemoveAll();
            }
            m_hiddenFieldRelationFields.RemoveAll();
            m_fieldDisplayNames.EmptyListAndDeleteContents();
        }
        ar.List(&m_personKinds);
        ar.List(&m_mailImportIntervals);
        ar.List(&m_fenlarkImportIntervals);
        ar.List(&m_fenlarkAfterImport);
        ar.List(&m_hiddenFieldRelationFields);
        ar.List(&m_styleSheetIntervals);
        ar.List(&m_actualHoursFields);
        ar.List(&m_estimatedHoursFields);
        ar.List(&m_fenlarkAckTemplates);
        ar.List(&m_postrillAckTemplates);
        ar.List(&m_mailImportAckTemplates);
        ar.List(&m_closeTemplates);
        ar.List(&m_changeTemplates);
        ar.List(&m_fieldDisplayNames);
        ar.Short(m_nDictionary);
        ar.List(&m_dictionaries);
        ar.Byte(m_bRelationalDatabase);
    }

    int16_t m_nFeatureFlags = 0;
    int32_t m_nOptionEditFlags = 0;
    uint8_t m_nLocked = 0;
    // Empty unless locked.
    CNBString m_strLockHolder;
    int16_t m_nEchoed = 0;
    // The session's editing copy, lent by the server.
    NBHeld<CNBDbOptions> m_options;
    // nb_option_texts' choice lists.
    CNBDropdownData m_personKinds;
    CNBDropdownData m_mailImportIntervals;
    CNBDropdownData m_fenlarkImportIntervals;
    CNBDropdownData m_fenlarkAfterImport;
    // The issue fields, marked when the options hide them from the field
    // relationships of the bug-report page.
    CNBListboxData m_hiddenFieldRelationFields;
    CNBDropdownData m_styleSheetIntervals;
    // "<not set>" (0), then the hours fields of events that track time.
    CNBDropdownData m_actualHoursFields;
    CNBDropdownData m_estimatedHoursFields;
    // The templates, each list with its option's template selected.
    CNBDropdownData m_fenlarkAckTemplates;
    CNBDropdownData m_postrillAckTemplates;
    CNBDropdownData m_mailImportAckTemplates;
    CNBDropdownData m_closeTemplates;
    CNBDropdownData m_changeTemplates;
    CFieldDisplayNameLookupList m_fieldDisplayNames;
    // The spelling engine's key of the project's dictionary.
    int16_t m_nDictionary = 0;
    // "<not set>" (0), then the dictionaries the project can use.
    CNBDropdownData m_dictionaries;
    bool m_bRelationalDatabase = false;

private:
    std::array<CNBDropdownData*, 12> Dropdowns() {
        return {&m_personKinds,
                &m_mailImportIntervals,
                &m_fenlarkImportIntervals,
                &m_fenlarkAfterImport,
                &m_styleSheetIntervals,
                &m_actualHoursFields,
                &m_estimatedHoursFields,
                &m_fenlarkAckTemplates,
                &m_postrillAckTemplates,
                &m_mailImportAckTemplates,
                &m_closeTemplates,
                &m_changeTemplates};
    }
};

// One page of the options dialog. Answered with a plain response.
class CNBRequestUpdateEditNBDbOptions : public CNBRequest {
public:
    CNBRequestUpdateEditNBDbOptions() : CNBRequest(kMsgTypeUpdateEditNBDbOptions) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Short(m_nOptionGroup);
        NBFreshList(ar, m_values);
        ar.Short(m_nUnused);
    }

    // The option code of a value (1-based) as CNBDbOptions::SetOptionFromCode
    // takes it; 0 when there is no such value.
    int32_t GetOptionCode(int32_t index) const;

    // The page, which CNBDbOptions::ResetOptionGroup resets first.
    int16_t m_nOptionGroup = 0;
    // One item per option: the id its four-letter code in reading order on
    // the wire (first letter in the lowest byte), the text its value.
    CNBDropdownData m_values;
    // Not read by the issue server.
    int16_t m_nUnused = 0;
};

using CNBRequestSaveEditNBDbOptions = CNBRequestWithoutMembers<kMsgTypeSaveEditNBDbOptions>;
using CNBRequestCancelEditNBDbOptions = CNBRequestWithoutMembers<kMsgTypeCancelEditNBDbOptions>;

// The int32 names the template to show: -1 none.
class CNBRequestLoadEditEmailTemplates : public CNBRequest {
public:
    CNBRequestLoadEditEmailTemplates() : CNBRequest(kMsgTypeLoadEditEmailTemplates) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nTemplateId);
    }

    int32_t m_nTemplateId = -1;
};

// While another user edits the templates only the lock members and the
// requested id are filled, with status 0.
class CNBRequestLoadEditEmailTemplatesResp : public CNBConfigPageResponse {
public:
    CNBRequestLoadEditEmailTemplatesResp()
        : CNBConfigPageResponse(kMsgTypeLoadEditEmailTemplates) {}
    explicit CNBRequestLoadEditEmailTemplatesResp(const CNBRequest& request)
        : CNBConfigPageResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO
    bool BorrowsObjects() const override;

    template <class Ar>
    void Members(Ar& ar) {
        ar.Writing([](CNBReqBuffer& b) { b.EnsureSize(2048, true); });
        CNBConfigPageResponse::Members(ar);
        ar.Long(m_nTemplateId);
        ar.Optional(m_templates);
        ar.Optional(m_template);
        if constexpr (Ar::kReading) {
            m_groups.RemoveAll();
            m_fields.RemoveAll();
        }
        ar.List(&m_groups);
        ar.List(&m_fields);
        ar.Byte(m_bSpellingOff);
        ar.Byte(m_bHasRight134);
    }

    // The requested template's record id; -1 for none.
    int32_t m_nTemplateId = -1;
    // The copy's live templates, each valued by its 1-based position.
    NBHeld<CNBDropdownData> m_templates;
    // Lent from the session's editing copy by the server.
    NBHeld<CEmailTemplate> m_template;
    // The security groups, marked when in the template's group list.
    CNBListboxData m_groups;
    CNBDropdownData m_fields;
    // The project disables spell checking on the web client.
    bool m_bSpellingOff = false;
    bool m_bHasRight134 = true;
};

// Answered with a plain response.
class CNBRequestUpdateEmailTemplates : public CNBRequest {
public:
    CNBRequestUpdateEmailTemplates() : CNBRequest(kMsgTypeUpdateEmailTemplates) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nTemplatePosition);
        ar.Byte(m_bDelete);
        ar.Optional(m_template);
    }

    // The template's 1-based position in the edited list, as the load
    // response's template ids give it; -1 adds a new one.
    int32_t m_nTemplatePosition = -1;
    bool m_bDelete = false;
    // Texts, flags and group list to copy into the edited template.
    NBHeld<CEmailTemplate> m_template;
};

using CNBRequestSaveEditEmailTemplates = CNBRequestWithoutMembers<kMsgTypeSaveEditEmailTemplates>;
using CNBRequestCancelEditEmailTemplates =
    CNBRequestWithoutMembers<kMsgTypeCancelEditEmailTemplates>;

using CNBRequestLoadReleaseNotes = CNBRequestWithoutMembers<kMsgTypeLoadReleaseNotes>;

class CNBRequestLoadReleaseNotesResp : public CNBRequestResponse {
public:
    CNBRequestLoadReleaseNotesResp() : CNBRequestResponse(kMsgTypeLoadReleaseNotes) {}
    explicit CNBRequestLoadReleaseNotesResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    // Empties the two pop-up lists it holds.
    bool Init() override;
    NB_MESSAGE_IO
    bool BorrowsObjects() const override;

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Optional(m_filters);
        ar.Optional(m_products);
        ar.Optional(m_fieldSecurity);
        NBFreshList(ar, m_fieldDisplayNames);
    }

    // The filters the user may use.
    NBHeld<CNBDropdownData> m_filters;
    // The values of the Product field.
    NBHeld<CNBDropdownData> m_products;
    // The session user's, lent by the server.
    NBHeld<CFieldSecurityList> m_fieldSecurity;
    CFieldDisplayNameLookupList m_fieldDisplayNames;
};

class CNBRequestGenerateReleaseNotes : public CNBRequest {
public:
    CNBRequestGenerateReleaseNotes() : CNBRequest(kMsgTypeGenerateReleaseNotes) {}

    // Resets the filter, the selection and the two layout flags only.
    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Text(m_strFromVersion);
        ar.Text(m_strThroughVersion);
        ar.Long(m_nFilterId);
        ar.Long(m_nProductId);
        ar.Byte(m_bSelectedOnly);
        ar.List(&m_selectedIds);
        ar.Byte(m_bNewestFirst);
        ar.Byte(m_bBlankLineAfterNote);
        ar.Text(m_strNotePrefix);
    }

    // Empty bounds are open; both empty takes every note.
    CNBString m_strFromVersion;
    CNBString m_strThroughVersion;
    // 0: no filter.
    int32_t m_nFilterId = 0;
    // 0: every product.
    int32_t m_nProductId = 0;
    // Only the issues of m_selectedIds (status 11 when there are none).
    bool m_bSelectedOnly = false;
    CAdvDynamicArray m_selectedIds{4};
    bool m_bNewestFirst = false;
    bool m_bBlankLineAfterNote = false;
    // Written before each note when not empty.
    CNBString m_strNotePrefix;
};

// Sends the generated text file after it and deletes it when destroyed
// (SendTemporaryCopy); a received response deletes nothing.
class CNBRequestGenerateReleaseNotesResp : public CNBDownloadFileResponse {
public:
    CNBRequestGenerateReleaseNotesResp() : CNBDownloadFileResponse(kMsgTypeGenerateReleaseNotes) {}
    explicit CNBRequestGenerateReleaseNotesResp(const CNBRequest& request)
        : CNBDownloadFileResponse(request) {}
};

using CNBRequestLoadEditElectronicSignature =
    CNBRequestWithoutMembers<kMsgTypeLoadEditElectronicSignature>;

class CNBRequestLoadEditElectronicSignatureResp : public CNBRequestResponse {
public:
    CNBRequestLoadEditElectronicSignatureResp()
        : CNBRequestResponse(kMsgTypeLoadEditElectronicSignature) {}
    explicit CNBRequestLoadEditElectronicSignatureResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Byte(m_bFullSignatureRequired);
        ar.Byte(m_bMeaningRequired);
        ar.Long(m_nFailedAttempts);
        ar.Long(m_nMaxAttempts);
    }

    // Not "only the signature component required".
    bool m_bFullSignatureRequired = false;
    bool m_bMeaningRequired = false;
    // Of this session so far.
    int32_t m_nFailedAttempts = 0;
    int32_t m_nMaxAttempts = 0;
};

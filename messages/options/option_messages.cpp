/*
 * Puts the option, e-mail template, release-note and signature messages into their starting state
 * and tells whether a response still points at objects it does not own. The BorrowsObjects
 * overrides pass their held members to NBAnyLent, so one lent member is enough to answer true. A
 * message that has been used can go through Init again, so members are cleared and not assumed
 * empty.
 */
#include "messages/options/option_messages.h"

#include "common/files/fs_helpers.h"
#include "messages/lent_objects.h"

void NBAddChoices(CNBDropdownData& dropdown,
                  std::span<const nb_option_texts::NBChoiceText> choices) {
    for (const nb_option_texts::NBChoiceText& choice : choices) {
        // Position -1 appends, which keeps the order of the table in the list.
        dropdown.InsertItem(-1, choice.nId, choice.pszText);
    }
}

bool CNBRequestGetNBDbOptions::Init() {
    m_bLock = false;
    return true;
}

bool CNBRequestGetNBDbOptionsResp::Init() {
    m_options.Reset();
    m_recordLock.Reset();
    m_bRelationalDatabase = false;
    return true;
}

bool CNBRequestGetNBDbOptionsResp::BorrowsObjects() const {
    return NBAnyLent(m_options);
}

bool CNBRequestSaveNBDbOptions::Init() {
    m_options.Reset();
    return true;
}

bool CNBRequestLoadEditNBDbOptions::Init() {
    m_nEchoed = 0;
    return true;
}

bool CNBRequestLoadEditNBDbOptionsResp::Init() {
    m_nFeatureFlags = 0;
    m_nOptionEditFlags = 0;
    m_nLocked = 0;
    m_strLockHolder.Empty();
    m_nEchoed = 0;
    m_options.Reset();
    // Dropdowns() leaves out m_dictionaries, so that list is emptied separately below.
    for (CNBDropdownData* dropdown : Dropdowns()) {
        dropdown->RemoveAll();
        // An empty list goes on the wire with the selection -1, so it is set back along with the
        // items.
        dropdown->SetSelection(-1);
    }
    m_hiddenFieldRelationFields.RemoveAll();
    m_fieldDisplayNames.EmptyListAndDeleteContents();
    m_nDictionary = 0;
    m_dictionaries.RemoveAll();
    m_dictionaries.SetSelection(-1);
    m_bRelationalDatabase = false;
    return true;
}

bool CNBRequestLoadEditNBDbOptionsResp::BorrowsObjects() const {
    return NBAnyLent(m_options);
}

bool CNBRequestUpdateEditNBDbOptions::Init() {
    m_nOptionGroup = 0;
    m_values.RemoveAll();
    m_values.SetSelection(-1);
    m_nUnused = 0;
    return true;
}

int32_t CNBRequestUpdateEditNBDbOptions::GetOptionCode(int32_t index) const {
    int32_t id = 0;
    if (!m_values.GetItem(index, &id, nullptr)) {
        return 0;
    }
    uint32_t code = static_cast<uint32_t>(id);
    // The wire holds the first letter in the lowest byte, while NBKindCode has it in the highest.
    // "NNUM" arrives as 0x4D554E4E and becomes 0x4E4E554D.
    SwapBytes32(code);
    return static_cast<int32_t>(code);
}

bool CNBRequestLoadEditEmailTemplates::Init() {
    m_nTemplateId = -1;
    return true;
}

bool CNBRequestLoadEditEmailTemplatesResp::Init() {
    m_nTemplateId = -1;
    m_templates.Reset();
    m_template.Reset();
    m_groups.RemoveAll();
    m_fields.RemoveAll();
    m_fields.SetSelection(-1);
    m_bSpellingOff = false;
    m_bHasRight134 = true;
    // The lock members belong to the base class, whose result is passed on.
    return CNBConfigPageResponse::Init();
}

bool CNBRequestLoadEditEmailTemplatesResp::BorrowsObjects() const {
    return NBAnyLent(m_templates, m_template);
}

bool CNBRequestUpdateEmailTemplates::Init() {
    m_nTemplatePosition = -1;
    m_bDelete = false;
    m_template.Reset();
    return true;
}

bool CNBRequestLoadReleaseNotesResp::Init() {
    for (NBHeld<CNBDropdownData>* held : {&m_filters, &m_products}) {
        // Only a list the response owns is emptied. It stays held, so it is still written as
        // present, with no items.
        if (CNBDropdownData* dropdown = held->GetOwned()) {
            dropdown->RemoveAll();
        }
    }
    return true;
}

bool CNBRequestLoadReleaseNotesResp::BorrowsObjects() const {
    return NBAnyLent(m_filters, m_products, m_fieldSecurity);
}

bool CNBRequestGenerateReleaseNotes::Init() {
    m_nFilterId = 0;
    m_bSelectedOnly = false;
    m_bNewestFirst = false;
    m_bBlankLineAfterNote = false;
    return true;
}

bool CNBRequestLoadEditElectronicSignatureResp::Init() {
    m_bFullSignatureRequired = false;
    m_bMeaningRequired = false;
    m_nFailedAttempts = 0;
    m_nMaxAttempts = 0;
    return true;
}

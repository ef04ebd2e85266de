/*
 * Builds the controls of five option pages in code and moves values between them and the sheet's
 * copy of the options. Each page takes the same path: OnInitDialog places the controls and keeps
 * pointers to those needed later, DoDataExchange(false) fills them, and DoDataExchange(true)
 * writes them back in edit mode. The pointers are null until OnInitDialog has run, so each
 * exchange tests one of them and returns early. Pages that must refuse input do so in
 * OnKillActive, which also calls the exchange itself. Captions with %...% placeholders pass
 * through Text() before they are shown.
 */
#include "client/config/options/db_options_project_pages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

#include <cstdlib>
#include <memory>

#include "client/widgets/control_text.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/dropdowns/multi_select_dropdown_menu.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/edits/spell_edit.h"
#include "client/widgets/template_placer.h"
#include "common/adv_dynamic_array.h"
#include "common/dropdown_data.h"
#include "model/lookup/nb_lookup.h"
#include "model/options/db_options.h"
#include "model/workflow/workflow.h"

namespace {

// Every page of the sheet has the same template size.
constexpr QSize kProjPageSize(310, 236);

// The radio's parent is the page, and the group decides which radios exclude each other. Without a
// group, Qt treats all radios of one parent as a single set, so a page with two choices, such as
// the compliance page, would clear one when the other is clicked.
QRadioButton* ProjPageRadio(CNBTemplatePlacer& t, QWidget& page, QButtonGroup& group, int32_t id,
                            const char* text, QRect rect) {
    auto* radio = t.Place(new QRadioButton(QString::fromLatin1(text), &page), id, rect);
    group.addButton(radio);
    return radio;
}

// The frame is a sibling of the radios drawn inside it, not their parent. Hiding or disabling a
// frame therefore does not reach them; each control has to be handled by itself.
CNBGroupBox* ProjPageFrame(CNBTemplatePlacer& t, QWidget& page, int32_t id, QRect rect) {
    return t.Place(new CNBGroupBox(&page), id, rect);
}

// Makes an empty wrapped text block; the caller sets the text afterwards. Notes get control id 0,
// so one that must be found by id needs NBSetControlId as well.
CNBStatic* ProjPageNote(CNBTemplatePlacer& t, QWidget& page, QRect rect) {
    auto* note = t.Place(new CNBStatic(&page), 0, rect);
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return note;
}

// Limits the length of the number, not its value: ten characters still admit 9999999999, which
// does not fit an int32_t. Callers have to check the range themselves.
CNBEdit* ProjPageDigits(CNBTemplatePlacer& t, int32_t id, QRect rect, int32_t chars) {
    CNBEdit* edit = t.NBEdit(id, rect);
    edit->SetInputFormat(CNBEdit::kInputWhole, false, false);
    edit->setMaxLength(chars);
    return edit;
}

// The fixed entries of a drop-down whose option holds the entry's position.
void ProjPageFillChoices(CNBComboBox* combo, std::initializer_list<const char*> entries) {
    // The order of the entries is the meaning of the stored number. Adding an entry anywhere but
    // at the end shifts the later positions, and projects saved earlier would show a different
    // choice.
    for (const char* entry : entries) {
        combo->addItem(QString::fromLatin1(entry));
    }
}

// The combo's entry for a stored position; none for one outside its range.
void ProjPageSelectPosition(CNBComboBox* combo, int32_t index) {
    // Index -1 leaves the combo without a selection. The save code skips a combo whose index is
    // negative, so an unknown stored value survives opening and leaving the page instead of being
    // replaced by a default.
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

}  // namespace

// ---- General -------------------------------------------------------------------

CDBOptionsProjInfoPage::CDBOptionsProjInfoPage()
    : CDBOptionsPage(0, kCaption, kProjPageSize, kHelpTopic) {}

// Reads m_bRelationalDatabase, so SetRelationalDatabase has to be called before the page is built.
void CDBOptionsProjInfoPage::OnInitDialog() {
    CNBTemplatePlacer t(*this);
    t.Label(0, "Project name:", QRect(7, 9, 72, 8));
    m_pName = t.NBEdit(kIdName, QRect(82, 7, 221, 12));
    NBLimitTextBytes(m_pName, kNameLimit);
    t.Label(0, "Description:", QRect(7, 25, 72, 8));
    m_pDescription = t.MultiLine(kIdDescription, QRect(82, 23, 221, 30));
    m_pDescription->SetLimitText(kNameLimit);
    t.Label(0, "Project creation date:", QRect(7, 59, 80, 8));
    // Display only: the exchange fills this text but never writes the date back.
    m_pCreationDate = t.Place(new CNBStatic(this), kIdCreationDate, QRect(90, 59, 213, 8));

    ProjPageFrame(t, *this, 0, QRect(7, 70, 296, 48))->setTitle("Web Client Options");
    m_pHideNavButtons = t.Check(kIdHideNavButtons, "Hide navigation buttons if no security access",
                                QRect(14, 81, 282, 10));
    m_pReplaceGraphics = t.Check(kIdReplaceGraphics, "Replace graphics if field labels are renamed",
                                 QRect(14, 93, 282, 10));
    m_pWebSpellCheckOff =
        t.Check(kIdWebSpellCheckOff, "Disable spell checking", QRect(14, 105, 282, 10));

    ProjPageFrame(t, *this, 0, QRect(7, 122, 296, 36))->setTitle("Workflow Options");
    m_pShowInactive = t.Check(
        kIdShowInactive, "Show inactive states and events in reports, filters, list windows, etc.",
        QRect(14, 133, 282, 10));
    m_pEnabledEventsOnly =
        t.Check(kIdEnabledEventsOnly,
                "Only show active events in the activities menu and the events toolbar",
                QRect(14, 145, 282, 10));

    // The page owns the group as its QObject parent, so the local pointer may go out of scope
    // here.
    auto* storage = new QButtonGroup(this);
    // A braced list is evaluated from left to right, so this both creates the controls in order
    // and sets the member pointers on the way. Positions 0 and 6 are used below with casts: the
    // frame must stay first and the note seventh.
    QWidget* attachments[] = {
        ProjPageFrame(t, *this, kIdAttachmentGroup, QRect(7, 162, 296, 70)),
        m_pStoreAsFiles = ProjPageRadio(t, *this, *storage, kIdStoreAsFiles,
                                        "Store file attachments as files", QRect(14, 173, 200, 10)),
        m_pStoreInDatabase = ProjPageRadio(t, *this, *storage, kIdStoreInDatabase,
                                           "Store file attachments in the database when size < ",
                                           QRect(14, 186, 184, 10)),
        m_pSizeLimit = ProjPageDigits(t, kIdSizeLimit, QRect(200, 185, 18, 12), kSizeLimitChars),
        t.Label(kIdSizeUnit, "MB", QRect(221, 187, 16, 8)),
        m_pConvert = t.Check(kIdConvertAttachments,
                             "Convert existing file attachments when the server is restarted",
                             QRect(14, 200, 282, 10)),
        ProjPageNote(t, *this, QRect(14, 214, 282, 14)),
    };
    static_cast<QGroupBox*>(attachments[0])->setTitle("File Attachments");
    static_cast<QLabel*>(attachments[6])
        ->setText("Changes to this setting will be applied to new file attachments only.");
    // ProjPageNote placed the note with id 0; this gives it an id of its own.
    NBSetControlId(attachments[6], kIdAttachmentNote);
    // The controls are hidden, not left out, so the member pointers are valid in both kinds of
    // project. DoDataExchange tests the same flag and leaves the attachment options alone when
    // they are hidden.
    if (!m_bRelationalDatabase) {
        for (QWidget* control : attachments) {
            control->hide();
        }
    }
    // Comes last, when all controls of the page exist. The other pages keep the same order.
    DisableControlsInViewMode();
}

// False loads the controls from the options, true stores them. Loading works in every mode, while
// storing stops at the IsEditMode test, so a page opened for viewing cannot change the copy.
void CDBOptionsProjInfoPage::DoDataExchange(bool saveAndValidate) {
    CNBDbOptions* options = GetOptions();
    if (options == nullptr || m_pName == nullptr) {
        return;
    }
    if (!saveAndValidate) {
        m_pName->SetText(options->GetText(kOptProjectName));
        m_pDescription->SetText(options->GetText(kOptProjectDescription));
        CNBString created;
        options->GetDate(kOptCreationDate).FormatLocalLongDateTime(created, false, false);
        m_pCreationDate->setText(NBToQString(created));
        m_pHideNavButtons->setChecked(options->GetFlag(kOptHideWebNavButton));
        m_pReplaceGraphics->setChecked(options->GetFlag(kOptReplaceWebGraphics));
        m_pWebSpellCheckOff->setChecked(options->GetFlag(kOptWebSpellCheckOff));
        m_pShowInactive->setChecked(options->GetFlag(kOptShowInactiveStates));
        m_pEnabledEventsOnly->setChecked(options->GetFlag(kOptEnabledEventsOnly));
        if (m_bRelationalDatabase) {
            // One flag drives both radios. The save reads only the database radio, because the
            // group makes the other its opposite.
            const bool inDatabase = options->GetFlag(kOptAttachmentsInDatabase);
            m_pStoreInDatabase->setChecked(inDatabase);
            m_pStoreAsFiles->setChecked(!inDatabase);
            m_pSizeLimit->setText(QString::number(options->GetNumber(kOptAttachmentSizeLimit)));
            m_pConvert->setChecked(options->GetFlag(kOptConvertAttachments));
        }
        return;
    }
    if (!IsEditMode()) {
        return;
    }
    options->SetText(kOptProjectName, m_pName->GetText().GetText());
    options->SetText(kOptProjectDescription, m_pDescription->GetText().GetText());
    options->SetFlag(kOptHideWebNavButton, m_pHideNavButtons->isChecked());
    options->SetFlag(kOptReplaceWebGraphics, m_pReplaceGraphics->isChecked());
    options->SetFlag(kOptWebSpellCheckOff, m_pWebSpellCheckOff->isChecked());
    options->SetFlag(kOptShowInactiveStates, m_pShowInactive->isChecked());
    options->SetFlag(kOptEnabledEventsOnly, m_pEnabledEventsOnly->isChecked());
    if (m_bRelationalDatabase) {
        options->SetFlag(kOptAttachmentsInDatabase, m_pStoreInDatabase->isChecked());
        // An empty edit gives 0, and with at most two digits the result stays within 0 to 99, so
        // atoi cannot overflow. The temporary byte array lives until the end of the statement,
        // which keeps the pointer valid for the call. Whether the number is acceptable is decided
        // later, in OnKillActive.
        options->SetNumber(kOptAttachmentSizeLimit,
                           std::atoi(m_pSizeLimit->text().toLatin1().constData()));
        options->SetFlag(kOptConvertAttachments, m_pConvert->isChecked());
    }
}

// Stores first and checks second, because ValidateAttachmentSizeLimit looks at the options object
// and not at the edit. When it refuses, the sheet's copy already holds the refused number, and it
// is replaced the next time the page is stored.
bool CDBOptionsProjInfoPage::OnKillActive() {
    DoDataExchange(true);
    CNBString problem;
    if (IsEditMode() && GetOptions() != nullptr &&
        !GetOptions()->ValidateAttachmentSizeLimit(problem)) {
        return RefuseLeaving(problem.GetText());
    }
    return true;
}

// ---- issues: numbering and version fields --------------------------------------

CDBOptionsDefectsPage::CDBOptionsDefectsPage()
    : CDBOptionsPage(0, kCaption, kProjPageSize, kHelpTopic) {}

// Most captions here depend on the project's labels, so check boxes and radios are placed with an
// empty text and get the translated one right after.
void CDBOptionsDefectsPage::OnInitDialog() {
    CNBTemplatePlacer t(*this);
    ProjPageFrame(t, *this, 0, QRect(7, 7, 296, 114))->setTitle(Text("Defer numbering %DFLP_L%"));
    ProjPageNote(t, *this, QRect(14, 19, 282, 16))
        ->setText(Text("Nimbra Pro can defer numbering %DFLP_L% until someone has had a chance to "
                       "review them."));
    t.Label(0, "", QRect(14, 37, 282, 8))->setText(Text("Number %DFLP_L% when..."));
    // The order has to match both kDefectsNumberingOptions and the control ids that start at
    // kIdNumberAddedByUsers. A label moved alone would describe another option than the one its
    // box changes.
    static constexpr const char* kNumberingLabels[6] = {
        "%DFUP_L% are submitted by Nimbra Pro users",
        "%DFUP_L% are imported from Fenlark",
        "%DFUP_L% are imported from email",
        "%DFUP_L% are imported from Postrill page",
        "%DFUP_L% are imported from a text or XML file",
        "%DFUP_L% are submitted via SOAP server",
    };
    for (int i = 0; i < 6; ++i) {
        // Id and position both follow from the index: i = 5 gives id 1106, which is kIdNumberSoap,
        // and top 48 + 60 = 108. That box ends at 118, just above the frame's lower edge at 121,
        // so a seventh row would not fit.
        m_pNumbering[i] = t.Check(kIdNumberAddedByUsers + i, "", QRect(24, 48 + 12 * i, 272, 10));
        m_pNumbering[i]->setText(Text(kNumberingLabels[i]));
    }

    ProjPageFrame(t, *this, 0, QRect(7, 126, 296, 44))->setTitle("Next number");
    t.Label(0, "", QRect(14, 140, 128, 8))->setText(Text("Next %DFLS_L% number is:"));
    m_pNextDefect = ProjPageDigits(t, kIdNextDefectNumber, QRect(146, 138, 60, 12), kNumberChars);
    t.Label(0, "Next sequence number is:", QRect(14, 155, 128, 8));
    m_pNextSequence =
        ProjPageDigits(t, kIdNextSequenceNumber, QRect(146, 153, 60, 12), kNumberChars);

    // "%VERS_LL%" is the version field's label in lower case.
    const QString version = Text("%VERS_L%").toLower();
    // Replaces the lower-case placeholder first and hands the rest to Text(). With the label
    // "Version", "Allow %VERS_LL% fields" becomes "Allow version fields". The lambda holds version
    // by reference and must not outlive this function.
    const auto versionText = [&](const char* text) {
        QString s = QString::fromLatin1(text);
        s.replace(QStringLiteral("%VERS_LL%"), version);
        return Text(NBFromQString(s).GetText());
    };
    ProjPageFrame(t, *this, 0, QRect(7, 175, 296, 54))->setTitle(Text("%VERS_L% fields"));
    auto* format = new QButtonGroup(this);
    m_pVersionFreeForm =
        ProjPageRadio(t, *this, *format, kIdVersionFreeForm, "", QRect(14, 187, 282, 10));
    m_pVersionFreeForm->setText(
        versionText("Allow %VERS_LL% fields to accept free form text entry"));
    m_pVersionPopup =
        ProjPageRadio(t, *this, *format, kIdVersionPopup, "", QRect(14, 199, 282, 10));
    m_pVersionPopup->setText(versionText("Restrict %VERS_LL% fields to pop-up menu options"));
    m_pVersionSort = t.Check(kIdVersionSortAdvanced, "", QRect(14, 213, 282, 10));
    m_pVersionSort->setText(versionText("When sorting on %VERS_LL% field, use advanced logic"));
    DisableControlsInViewMode();
}

namespace {

// Entry i belongs to check box i of m_pNumbering, for loading and for storing.
constexpr NBDbOptionMember kDefectsNumberingOptions[6] = {
    kOptNumberAddedByUsers, kOptNumberFenlarkImport, kOptNumberEmailImport,
    kOptNumberPostrill,     kOptNumberTextImport,    kOptNumberSoap,
};

// The edit's whole number from 1 to 2147483647; 0 for anything else.
int32_t DefectsParseNumber(const CNBEdit* edit) {
    // Parsing in 64 bits lets every ten-digit entry be read before the range test: 9999999999
    // parses and is then rejected as too large. Empty text fails to parse. Zero can stand for a
    // refusal because the smallest accepted number is 1.
    const QString text = edit->text().trimmed();
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    return ok && value >= 1 && value <= 2147483647 ? static_cast<int32_t>(value) : 0;
}

}  // namespace

// Works without the checks of OnKillActive too: on storing, it parses the numbers again and skips
// those that are not valid.
void CDBOptionsDefectsPage::DoDataExchange(bool saveAndValidate) {
    CNBDbOptions* options = GetOptions();
    if (options == nullptr || m_pNextDefect == nullptr) {
        return;
    }
    if (!saveAndValidate) {
        for (int i = 0; i < 6; ++i) {
            m_pNumbering[i]->setChecked(options->GetFlag(kDefectsNumberingOptions[i]));
        }
        m_pNextDefect->setText(QString::number(options->GetNumber(kOptNextDefectNumber)));
        m_pNextSequence->setText(QString::number(options->GetNumber(kOptNextSequenceNumber)));
        const int32_t format = options->GetNumber(kOptVersionFormat);
        // On a freshly built page, a stored format other than 0 or 1 leaves both radios clear.
        m_pVersionFreeForm->setChecked(format == 0);
        m_pVersionPopup->setChecked(format == 1);
        m_pVersionSort->setChecked(options->GetFlag(kOptVersionSortAdvanced));
        return;
    }
    if (!IsEditMode()) {
        return;
    }
    for (int i = 0; i < 6; ++i) {
        options->SetFlag(kDefectsNumberingOptions[i], m_pNumbering[i]->isChecked());
    }
    // A number the page refuses is left as it was (OnKillActive says why).
    for (const auto& [edit, member] : {std::pair{m_pNextDefect, kOptNextDefectNumber},
                                       std::pair{m_pNextSequence, kOptNextSequenceNumber}}) {
        if (const int32_t value = DefectsParseNumber(edit); value != 0) {
            options->SetNumber(member, value);
        }
    }
    // With neither radio chosen the stored format is kept; otherwise a value unknown to this page
    // would turn into 0.
    if (m_pVersionFreeForm->isChecked() || m_pVersionPopup->isChecked()) {
        options->SetNumber(kOptVersionFormat, m_pVersionPopup->isChecked() ? 1 : 0);
    }
    options->SetFlag(kOptVersionSortAdvanced, m_pVersionSort->isChecked());
}

// Parses twice, because DefectsParseNumber returns 0 both for text that is no number and for a
// number out of range, and the ok flag tells them apart. "12a" or an empty edit gives
// kIntegerText; "0" or "2147483648" gives kRangeText. On refusal value is 0, and the edit has the
// focus with its text selected, ready to be typed over.
bool CDBOptionsDefectsPage::ReadNumber(CNBEdit* edit, int32_t& value) {
    const QString text = edit->text().trimmed();
    bool ok = false;
    text.toLongLong(&ok);
    value = DefectsParseNumber(edit);
    if (value != 0) {
        return true;
    }
    edit->setFocus();
    edit->selectAll();
    return RefuseLeaving(ok ? kRangeText : kIntegerText);
}

// Unlike the General page, this one checks before it stores, so a refusal leaves the sheet's copy
// untouched, including the check boxes. In view mode the check is skipped and the exchange returns
// without storing.
bool CDBOptionsDefectsPage::OnKillActive() {
    if (IsEditMode() && m_pNextDefect != nullptr) {
        int32_t value = 0;
        // The second number is read only if the first was accepted, so the user sees one message
        // at a time. The parsed value itself is not used here; the exchange reads the edits again.
        if (!ReadNumber(m_pNextDefect, value) || !ReadNumber(m_pNextSequence, value)) {
            return false;
        }
    }
    DoDataExchange(true);
    return true;
}

// ---- field relationships -------------------------------------------------------

CDBOptionsWorkflowPage::CDBOptionsWorkflowPage()
    : CDBOptionsPage(0, kCaption, kProjPageSize, kHelpTopic) {}

// The captions contain "<not set>" literally. A QCheckBox shows plain text, so the angle brackets
// appear as written and are not taken for markup.
void CDBOptionsWorkflowPage::OnInitDialog() {
    CNBTemplatePlacer t(*this);
    ProjPageFrame(t, *this, 0, QRect(7, 7, 296, 90))->setTitle(Text("Field Relationship Options"));
    ProjPageNote(t, *this, QRect(14, 20, 282, 34))
        ->setText(Text("When a parent field changes, the potential child field selections also "
                       "change.  These options handle the scenario where the current child "
                       "field's value is not valid for the new parent field's value."));
    m_pAddForce = t.Check(kIdAddForceNotSet, "", QRect(14, 60, 282, 10));
    m_pAddForce->setText(
        Text("On the Add %DFUS_L% window, force the child field's value to <not set>"));
    m_pEditForce = t.Check(kIdEditForceNotSet, "", QRect(14, 74, 282, 10));
    m_pEditForce->setText(
        Text("On the Edit %DFUS_L% window, force the child field's value to <not set>"));
    DisableControlsInViewMode();
}

// Two flags with no invalid state, so the page has nothing to refuse and no OnKillActive of its
// own.
void CDBOptionsWorkflowPage::DoDataExchange(bool saveAndValidate) {
    CNBDbOptions* options = GetOptions();
    if (options == nullptr || m_pAddForce == nullptr) {
        return;
    }
    if (!saveAndValidate) {
        m_pAddForce->setChecked(options->GetFlag(kOptAddForceRelNotSet));
        m_pEditForce->setChecked(options->GetFlag(kOptEditForceRelNotSet));
    } else if (IsEditMode()) {
        options->SetFlag(kOptAddForceRelNotSet, m_pAddForce->isChecked());
        options->SetFlag(kOptEditForceRelNotSet, m_pEditForce->isChecked());
    }
}

// ---- reports -------------------------------------------------------------------

CDBOptionsReportsPage::CDBOptionsReportsPage()
    : CDBOptionsPage(0, kCaption, kProjPageSize, kHelpTopic) {}

// Needs the options and the lookup already set, because the two hours menus get their entries and
// their checks here and not in DoDataExchange. Loading the page again later does not refresh them.
void CDBOptionsReportsPage::OnInitDialog() {
    CNBTemplatePlacer t(*this);
    ProjPageFrame(t, *this, 0, QRect(7, 7, 296, 30))->setTitle("Stylesheets");
    t.Label(0, "Look for new server stylesheets every:", QRect(14, 21, 140, 8));
    m_pInterval = t.Place(new CNBComboBox(this), kIdStyleSheetInterval, QRect(158, 19, 80, 12));
    // This option counts from 1: "10 seconds" is stored as 1 and "1 hour" as 5. The exchange
    // subtracts and adds that 1.
    ProjPageFillChoices(m_pInterval,
                        {"10 seconds", "5 minutes", "10 minutes", "30 minutes", "1 hour"});

    ProjPageFrame(t, *this, 0, QRect(7, 42, 296, 54))
        ->setTitle("When displaying time values in reports...");
    auto* zone = new QButtonGroup(this);
    m_pServerZone = ProjPageRadio(t, *this, *zone, kIdServerTimeZone,
                                  "Use server computer's time zone", QRect(14, 54, 282, 10));
    m_pGmtZone =
        ProjPageRadio(t, *this, *zone, kIdGmtTimeZone, "Use GMT time zone", QRect(14, 66, 282, 10));
    ProjPageNote(t, *this, QRect(14, 80, 282, 10))
        ->setText(
            "*Selecting a specific time zone does not take daylight savings time into "
            "account ");

    ProjPageFrame(t, *this, 0, QRect(7, 101, 296, 66))->setTitle("Actual vs. Fixed Hours");
    ProjPageNote(t, *this, QRect(14, 113, 282, 10))
        ->setText("Select time tracking fields to include for actual and estimated hours:");
    t.Label(0, "Actual Hours Fields:", QRect(14, 130, 84, 8));
    m_pActualHours =
        t.Place(new CNBMultiSelectDropdownDataMenu(this), kIdActualHours, QRect(100, 128, 196, 12));
    t.Label(0, "Estimated Hours Fields:", QRect(14, 148, 84, 8));
    m_pEstimatedHours = t.Place(new CNBMultiSelectDropdownDataMenu(this), kIdEstimatedHours,
                                QRect(100, 146, 196, 12));

    CNBDropdownData fields;
    // Without a lookup or a workflow the list stays empty, and both menus are loaded with no
    // entries.
    if (const CNBLookup* lookup = GetLookup(); lookup != nullptr && lookup->GetWorkflow()) {
        lookup->GetWorkflow()->FillTimeTrackingFieldDropdown(fields, lookup);
    }
    // Both menus offer the same fields; only their checks differ.
    for (CNBMultiSelectDropdownDataMenu* menu : {m_pActualHours, m_pEstimatedHours}) {
        menu->SetMultiSelect(true);
        menu->LoadDropdownData(&fields);
    }
    // The checks follow the loading, since they mark entries by id among those just loaded. Both
    // list getters are dereferenced directly, so the options must hold a list for each, even if it
    // is empty.
    if (const CNBDbOptions* options = GetOptions()) {
        m_pActualHours->SetChecksByIds(*options->GetActualHoursFieldsList(), true, true);
        m_pEstimatedHours->SetChecksByIds(*options->GetEstimatedHoursFieldsList(), true, true);
    }
    DisableControlsInViewMode();
}

// Loads the interval and the time zone, but stores the hours fields as well; their loading is done
// once in OnInitDialog.
void CDBOptionsReportsPage::DoDataExchange(bool saveAndValidate) {
    CNBDbOptions* options = GetOptions();
    if (options == nullptr || m_pInterval == nullptr) {
        return;
    }
    if (!saveAndValidate) {
        // A stored 3 selects index 2, "10 minutes". A stored 0 becomes -1 and a stored 6 becomes
        // 5, past the last entry; both select nothing.
        ProjPageSelectPosition(m_pInterval, options->GetNumber(kOptStyleSheetInterval) - 1);
        const int32_t zone = options->GetNumber(kOptReportTimeZone);
        m_pServerZone->setChecked(zone == 0);
        m_pGmtZone->setChecked(zone == 1);
        return;
    }
    if (!IsEditMode()) {
        return;
    }
    // Without an entry chosen the stored position stays.
    if (m_pInterval->currentIndex() >= 0) {
        options->SetNumber(kOptStyleSheetInterval, m_pInterval->currentIndex() + 1);
    }
    // A stored zone other than 0 or 1 checks neither radio on a fresh page, and then neither
    // branch runs and the stored value stays.
    if (m_pServerZone->isChecked()) {
        options->SetNumber(kOptReportTimeZone, 0);
    } else if (m_pGmtZone->isChecked()) {
        options->SetNumber(kOptReportTimeZone, 1);
    }
    // Collects the checked ids in a new array whose elements are the size of an int32_t, matching
    // the ids. The unique_ptr frees it if GetCheckedIds throws.
    const auto checked = [](const CNBMultiSelectDropdownDataMenu* menu) {
        auto ids = std::make_unique<CAdvDynamicArray>(static_cast<uint32_t>(sizeof(int32_t)));
        menu->GetCheckedIds(*ids);
        return ids;
    };
    // release() gives up ownership, so the options object receives the only pointer to each array.
    // Nothing here may use or delete the arrays afterwards.
    options->SetActualHoursFieldsList(checked(m_pActualHours).release());
    options->SetEstimatedHoursFieldsList(checked(m_pEstimatedHours).release());
}

// ---- compliance ----------------------------------------------------------------

CDBOptionsCompliancePage::CDBOptionsCompliancePage()
    : CDBOptionsPage(0, kCaption, kProjPageSize, kHelpTopic) {}

// SetRelationalDatabase must be called before this, because the flag is read only here.
void CDBOptionsCompliancePage::OnInitDialog() {
    CNBTemplatePlacer t(*this);
    ProjPageFrame(t, *this, 0, QRect(7, 7, 296, 86))->setTitle("Logging");
    m_pLogHistory = t.Check(kIdLogHistory, "", QRect(14, 19, 282, 10));
    m_pLogHistory->setText(Text("Enable historical %DFLS_L% information logging"));
    m_pAuditTrail =
        t.Check(kIdAuditTrail, "Enable detailed audit trail logging", QRect(14, 31, 282, 10));
    m_pArchiveLabel = t.Label(kIdArchiveLabel, "Archive the detailed audit trail table after",
                              QRect(24, 45, 150, 8));
    m_pArchiveRows = t.Place(new CNBComboBox(this), kIdArchiveRows, QRect(176, 43, 50, 12));
    // Stored counting from 1, like the style sheet interval: "1,000" is 1 and "10,000" is 3.
    ProjPageFillChoices(m_pArchiveRows, {"1,000", "5,000", "10,000"});
    m_pArchiveUnit = t.Label(kIdArchiveUnit, "rows", QRect(230, 45, 30, 8));
    auto* logging = new QButtonGroup(this);
    m_pLogChangesOnly =
        ProjPageRadio(t, *this, *logging, kIdLogChangesOnly, "", QRect(24, 61, 272, 10));
    m_pLogChangesOnly->setText(Text("Only log changes to %DFLP_L%"));
    m_pLogAllData = ProjPageRadio(t, *this, *logging, kIdLogAllData, "", QRect(24, 74, 272, 10));
    m_pLogAllData->setText(Text("Log all %DFLS_L% record data in the audit trail"));

    ProjPageFrame(t, *this, 0, QRect(7, 98, 296, 92))->setTitle("Electronic Signature");
    m_pSignatures = t.Check(kIdSignaturesRequired, "", QRect(14, 110, 282, 10));
    m_pSignatures->setText(Text("Electronic signatures are required when changing %DFLP_L%"));
    // A second group, separate from the logging one, so that choosing the number of components
    // does not clear the choice of what is logged.
    auto* components = new QButtonGroup(this);
    m_pOneComponent =
        ProjPageRadio(t, *this, *components, kIdOneComponent,
                      "One signature component is required (password)", QRect(24, 124, 272, 10));
    m_pTwoComponents = ProjPageRadio(
        t, *this, *components, kIdTwoComponents,
        "Two signature components are required (username and password)", QRect(24, 136, 272, 10));
    m_pMeaning = t.Check(kIdMeaningRequired, "Signature meaning is required (reason field)",
                         QRect(24, 150, 272, 10));
    t.Label(0, "Maximum number of attempts before logging user out:", QRect(24, 170, 186, 8));
    m_pMaxAttempts = t.Place(new CNBComboBox(this), kIdMaxAttempts, QRect(212, 168, 60, 12));
    // Stored counting from 0, unlike the archive rows: "<unlimited>" is 0 and the entry "3" sits
    // at index 3, so the stored value equals the number of attempts shown.
    ProjPageFillChoices(m_pMaxAttempts,
                        {"<unlimited>", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"});

    // Only the archive line disappears; the rest of the audit settings stay. The exchange does not
    // test the flag, but a hidden combo writes back the position it was loaded with, or nothing if
    // none was selected.
    if (m_bRelationalDatabase) {
        for (QWidget* control :
             {static_cast<QWidget*>(m_pArchiveLabel), static_cast<QWidget*>(m_pArchiveRows),
              static_cast<QWidget*>(m_pArchiveUnit)}) {
            control->hide();
        }
    }
    // clicked is sent for the user's clicks and not for setChecked. UpdateEnabling can therefore
    // clear the signature box without calling itself again, and the loading code has to call it
    // explicitly.
    connect(m_pAuditTrail, &QCheckBox::clicked, this, [this] { UpdateEnabling(); });
    connect(m_pSignatures, &QCheckBox::clicked, this, [this] { UpdateEnabling(); });
    DisableControlsInViewMode();
}

// Leaves at once in view mode, as it would otherwise enable controls again that
// DisableControlsInViewMode has turned off.
void CDBOptionsCompliancePage::UpdateEnabling() {
    if (!IsEditMode()) {
        return;
    }
    const bool audit = m_pAuditTrail->isChecked();
    if (!audit) {
        // No signatures without the audit trail they are kept in.
        m_pSignatures->setChecked(false);
    }
    // Clearing the signature box above is not undone here: switching the audit trail off and on
    // again enables the box but leaves it unchecked.
    for (QWidget* control :
         {static_cast<QWidget*>(m_pArchiveRows), static_cast<QWidget*>(m_pLogChangesOnly),
          static_cast<QWidget*>(m_pLogAllData), static_cast<QWidget*>(m_pSignatures)}) {
        control->setEnabled(audit);
    }
    // The signature details need both boxes. With the audit trail on and signatures off, the
    // logging choices can be changed but the four controls below cannot.
    const bool signatures = audit && m_pSignatures->isChecked();
    for (QWidget* control :
         {static_cast<QWidget*>(m_pOneComponent), static_cast<QWidget*>(m_pTwoComponents),
          static_cast<QWidget*>(m_pMeaning), static_cast<QWidget*>(m_pMaxAttempts)}) {
        // A disabled control keeps its state, and the exchange still stores it, so the details are
        // there again when signatures are switched back on.
        control->setEnabled(signatures);
    }
}

// Pairs of radios are loaded from one flag and stored from one radio. Controls that are disabled
// or hidden take part like the others.
void CDBOptionsCompliancePage::DoDataExchange(bool saveAndValidate) {
    CNBDbOptions* options = GetOptions();
    if (options == nullptr || m_pAuditTrail == nullptr) {
        return;
    }
    if (!saveAndValidate) {
        m_pLogHistory->setChecked(options->GetFlag(kOptLogHistory));
        m_pAuditTrail->setChecked(options->GetFlag(kOptAuditTrailEnabled));
        // A stored 2 selects index 1, "5,000"; a stored 0 selects nothing and is then left alone
        // on storing.
        ProjPageSelectPosition(m_pArchiveRows, options->GetNumber(kOptMaxAuditRows) - 1);
        const bool all = options->GetFlag(kOptLogAllDefectData);
        m_pLogAllData->setChecked(all);
        m_pLogChangesOnly->setChecked(!all);
        m_pSignatures->setChecked(options->GetFlag(kOptSignaturesRequired));
        const bool one = options->GetFlag(kOptSignatureComponentOnly);
        m_pOneComponent->setChecked(one);
        m_pTwoComponents->setChecked(!one);
        m_pMeaning->setChecked(options->GetFlag(kOptSignatureMeaningRequired));
        ProjPageSelectPosition(m_pMaxAttempts, options->GetNumber(kOptMaxSignatureAttempts));
        // Has to follow the loading of both boxes it reads. In edit mode it also clears the
        // signature box if the options ask for signatures without an audit trail, and the next
        // store writes that change.
        UpdateEnabling();
        return;
    }
    if (!IsEditMode()) {
        return;
    }
    options->SetFlag(kOptAuditTrailEnabled, m_pAuditTrail->isChecked());
    // Adds back the 1 taken off on loading; index -1 must not reach this line, as it would store
    // 0.
    if (m_pArchiveRows->currentIndex() >= 0) {
        options->SetNumber(kOptMaxAuditRows, m_pArchiveRows->currentIndex() + 1);
    }
    options->SetFlag(kOptSignaturesRequired, m_pSignatures->isChecked());
    options->SetFlag(kOptSignatureComponentOnly, m_pOneComponent->isChecked());
    options->SetFlag(kOptLogAllDefectData, m_pLogAllData->isChecked());
    options->SetFlag(kOptSignatureMeaningRequired, m_pMeaning->isChecked());
    // No offset here, since index 0 is itself a valid choice.
    if (m_pMaxAttempts->currentIndex() >= 0) {
        options->SetNumber(kOptMaxSignatureAttempts, m_pMaxAttempts->currentIndex());
    }
    options->SetFlag(kOptLogHistory, m_pLogHistory->isChecked());
}

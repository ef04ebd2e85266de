/*
 * Lets the user choose which release notes to gather and how to lay them out, then previews or
 * saves the generated text file. BuildReleaseNotes is the way in: it runs the dialog over one
 * settings object that lasts as long as the program, and the dialog's result code decides what
 * follows. The dialog loads the settings when first shown and writes them back only on Preview or
 * Create and Save, so Cancel leaves them as they were. The document generates the file after the
 * dialog is gone, and the preview or save step takes ownership of it.
 */
#include "client/reports/release_notes_dlg.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

#include "client/shell/base/app_base.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/shell/db_doc.h"
#include "client/shell/preview/text_preview.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/desktop_services.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/message_box.h"
#include "common/adv_dynamic_array.h"
#include "common/dropdown_data.h"
#include "common/files/nb_file.h"
#include "model/fields/field_security.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/user.h"

namespace nb_release_notes_dlg {

constexpr char kIntro[] =
    "Release notes can be entered for events that have the \"include this event's notes with "
    "release notes\" option selected.  The version fields below correspond to the release notes "
    "version field included with those events.";
// Also handed to the text preview, so both ways of saving carry the same title.
constexpr char kSaveTitle[] = "Save release notes as:";
constexpr char kSaveName[] = "Untitled";
constexpr char kSaveFilter[] = "Text Files (*.txt)";
constexpr char kSaveSuffix[] = "txt";
constexpr char kSaveFailed[] = "Failed to save release notes.";
constexpr char kPreviewName[] = "Release Notes";

// Text up to kMaxTextBytes is returned as typed, and longer text keeps only its first
// kMaxTextBytes bytes. The limit counts bytes, not characters. StoreSettings reads all three edits
// through here, so no stored text is longer.
CNBString ReadText(const CNBEdit& edit) {
    CNBString text = edit.GetText();
    if (text.GetLength() > CCreateReleaseNotesDlg::kMaxTextBytes) {
        text =
            CNBString(std::string(text.GetText(), CCreateReleaseNotesDlg::kMaxTextBytes).c_str());
    }
    return text;
}

// The parent deletes the box. There is no layout, so the place must already be in pixels and
// relative to the parent.
QCheckBox* AddCheckBox(QWidget* parent, int32_t id, const QString& text, const QRect& place) {
    auto* box = new QCheckBox(text, parent);
    NBSetControlId(box, id);
    box->setGeometry(place);
    return box;
}

CNBEdit* AddEdit(QWidget* parent, int32_t id, const QRect& place) {
    auto* edit = new CNBEdit(parent);
    NBSetControlId(edit, id);
    edit->setGeometry(place);
    return edit;
}

// A QLabel left to itself guesses whether its text is markup, so the format is fixed before a
// label with a project's own wording can be drawn. No control id is set here; a caller that needs
// one sets it on the returned label.
QLabel* AddLabel(QWidget* parent, const QString& text, const QRect& place) {
    auto* label = new QLabel(text, parent);
    // Field labels are the project's text.
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(place);
    return label;
}

}  // namespace nb_release_notes_dlg

using namespace nb_release_notes_dlg;

// Creates and places the controls but leaves the stored values to OnInitDialog. The document and
// the settings are held by reference, so both must outlive the dialog.
CCreateReleaseNotesDlg::CCreateReleaseNotesDlg(CDBDoc& document, ReleaseNotesSettings& settings,
                                               QWidget* parent)
    : QDialog(parent), m_document(document), m_settings(settings) {
    setWindowTitle(QStringLiteral("Build Release Notes"));
    // Places are given in dialog units and scaled by the font. The numbers leave a margin of 7 on
    // each side: 7 + 248 + 7 = 262 across, and the buttons end at 197 + 14 = 211, 7 above the full
    // height of 218.
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(262), units.ToPixelsY(218));
    auto* intro = new QLabel(QString::fromLatin1(kIntro), this);
    NBSetControlId(intro, kIdIntro);
    intro->setWordWrap(true);
    intro->setGeometry(units.ToPixels(QRect(7, 7, 248, 26)));

    // The group box is a sibling of the edits inside its frame, not their parent, so their places
    // stay relative to the dialog. It is created before them because later siblings are stacked on
    // top in Qt.
    auto* versions = new QGroupBox(QStringLiteral("Released Versions to Include:"), this);
    NBSetControlId(versions, kIdVersionsGroup);
    versions->setGeometry(units.ToPixels(QRect(7, 37, 248, 32)));
    AddLabel(this, QStringLiteral("From version:"), units.ToPixels(QRect(14, 52, 48, 8)));
    m_pFromVersion = AddEdit(this, kIdFromVersion, units.ToPixels(QRect(64, 50, 60, 13)));
    AddLabel(this, QStringLiteral("Through version:"), units.ToPixels(QRect(132, 52, 56, 8)));
    m_pThroughVersion = AddEdit(this, kIdThroughVersion, units.ToPixels(QRect(190, 50, 58, 13)));

    AddLabel(this, QStringLiteral("Use filter:"), units.ToPixels(QRect(7, 78, 66, 8)));
    m_pFilter = new CNBDropdownDataMenu(this);
    NBSetControlId(m_pFilter, kIdFilter);
    m_pFilter->setGeometry(units.ToPixels(QRect(76, 76, 179, 13)));
    // The names between percent signs are replaced with the project's own field labels, which has
    // to happen before the text goes into the label. The check box below does the same.
    CNBString productLabel("Limit to %PROD_L%:");
    ExpandDocFieldLabels(&document, productLabel);
    m_pProductLabel =
        AddLabel(this, NBToQString(productLabel), units.ToPixels(QRect(7, 95, 66, 8)));
    NBSetControlId(m_pProductLabel, kIdProductLabel);
    m_pProduct = new CNBDropdownDataMenu(this);
    NBSetControlId(m_pProduct, kIdProduct);
    m_pProduct->setGeometry(units.ToPixels(QRect(76, 93, 179, 13)));
    CNBString selectedOnly("Only include %DFLP_L% selected in %DFLS_L% list");
    ExpandDocFieldLabels(&document, selectedOnly);
    m_pSelectedOnly = AddCheckBox(this, kIdSelectedOnly, NBToQString(selectedOnly),
                                  units.ToPixels(QRect(7, 111, 248, 10)));

    auto* presentation = new QGroupBox(QStringLiteral("Presentation Options:"), this);
    NBSetControlId(presentation, kIdPresentationGroup);
    presentation->setGeometry(units.ToPixels(QRect(7, 127, 248, 62)));
    m_pNewestFirst =
        AddCheckBox(this, kIdNewestFirst, QStringLiteral("Sort versions from newest to oldest"),
                    units.ToPixels(QRect(14, 141, 234, 10)));
    m_pBlankLine = AddCheckBox(this, kIdBlankLine,
                               QStringLiteral("Insert a blank line between each release note"),
                               units.ToPixels(QRect(14, 155, 234, 10)));
    AddLabel(this, QStringLiteral("Begin each release note with"),
             units.ToPixels(QRect(14, 172, 104, 8)));
    m_pPrefix = AddEdit(this, kIdPrefix, units.ToPixels(QRect(120, 170, 60, 13)));

    auto* preview = new QPushButton(QStringLiteral("Preview"), this);
    NBSetControlId(preview, kIdPreview);
    preview->setGeometry(units.ToPixels(QRect(86, 197, 50, 14)));
    auto* create = new QPushButton(QStringLiteral("Create and Save"), this);
    NBSetControlId(create, kIdCreateAndSave);
    create->setGeometry(units.ToPixels(QRect(140, 197, 64, 14)));
    // Enter in one of the edits triggers Create and Save.
    create->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    NBSetControlId(cancel, kIdCancel);
    cancel->setGeometry(units.ToPixels(QRect(208, 197, 47, 14)));

    // Reading order.
    QWidget* order[] = {m_pFromVersion, m_pThroughVersion, m_pFilter, m_pProduct, m_pSelectedOnly,
                        m_pNewestFirst, m_pBlankLine,      m_pPrefix, preview,    create,
                        cancel};
    // Each call starts from the widget the call before has just placed, so the ten pairs join the
    // eleven controls into one chain. A new control needs a place in the array as well as on the
    // dialog.
    for (size_t i = 1; i < std::size(order); ++i) {
        QWidget::setTabOrder(order[i - 1], order[i]);
    }
    connect(preview, &QPushButton::clicked, this, [this] { OnPreview(); });
    connect(create, &QPushButton::clicked, this, [this] { OnCreateAndSave(); });
    // Cancel goes straight to reject and so never reaches StoreSettings.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [] { NBWinHelp(kHelpPage); });
}

CCreateReleaseNotesDlg::~CCreateReleaseNotesDlg() = default;

void CCreateReleaseNotesDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog can get more than one show event. Loading again would replace what the user has
    // typed with the stored settings, so it happens only the first time. The flag is set before
    // the call, so a show event during loading can't start it again.
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
}

// Fills the lists before selecting the stored ids, since an id can only be selected once its item
// is there. Without a lookup neither list is filled, but the check boxes and edits still get their
// values.
void CCreateReleaseNotesDlg::OnInitDialog() {
    const CNBLookup* lookup = m_document.GetLookup();
    if (lookup != nullptr) {
        // The user may not be found, in which case the filters are listed as for someone who isn't
        // a customer.
        const CUserBase* user = lookup->FindUser(m_document.GetUserID());
        CNBDropdownData filters;
        lookup->FillFilterDropdown(filters, m_document.GetUserID(),
                                   user != nullptr && user->IsCustomer(), m_settings.nFilterId,
                                   true);
        m_pFilter->LoadDropdownData(&filters);
        m_pFilter->SelectId(m_settings.nFilterId);
    }
    const CFieldSecurityList* security = m_document.GetFieldSecurity();
    // A document without a security list counts as full access. Hidden removes the product label
    // and its menu, and read-only shows the stored product but doesn't let the user change it.
    const int16_t access = security != nullptr
                               ? security->GetAccessLevel(kProductField, kFieldSecurityEdit)
                               : static_cast<int16_t>(kFieldAccessReadWrite);
    if (access == kFieldAccessHidden) {
        m_pProductLabel->hide();
        m_pProduct->hide();
    } else if (lookup != nullptr) {
        // "Not Set" (id 0) offers the way back to every product.
        CNBDropdownData products;
        lookup->FillItemDropdown(NBKindCode("prod"), products, m_settings.nProductId, true, false,
                                 0);
        m_pProduct->LoadDropdownData(&products);
        m_pProduct->SelectId(m_settings.nProductId);
        m_pProduct->setEnabled(access != kFieldAccessReadOnly);
    }
    CAdvDynamicArray selected(4);
    m_document.GetSelectedDefectIds(selected);
    const bool anySelected = selected.GetCount() > 0;
    // With nothing selected in the list the box is disabled and unchecked, even if the stored
    // setting is on. Accepting the dialog in that state stores it as off.
    m_pSelectedOnly->setEnabled(anySelected);
    m_pSelectedOnly->setChecked(anySelected && m_settings.bSelectedOnly);
    m_pNewestFirst->setChecked(m_settings.bNewestFirst);
    m_pBlankLine->setChecked(m_settings.bBlankLine);
    m_pFromVersion->SetText(m_settings.strFromVersion);
    m_pThroughVersion->SetText(m_settings.strThroughVersion);
    m_pPrefix->SetText(m_settings.strPrefix);
}

// Copies every control into the shared settings. Both accepting buttons call it before done, since
// BuildReleaseNotes generates from the settings and not from the dialog.
void CCreateReleaseNotesDlg::StoreSettings() {
    m_settings.bSelectedOnly = m_pSelectedOnly->isChecked();
    m_settings.bNewestFirst = m_pNewestFirst->isChecked();
    m_settings.bBlankLine = m_pBlankLine->isChecked();
    m_settings.strFromVersion = ReadText(*m_pFromVersion);
    m_settings.strThroughVersion = ReadText(*m_pThroughVersion);
    m_settings.strPrefix = ReadText(*m_pPrefix);
    const int32_t filter = m_pFilter->GetSelectedId();
    // Zero stands for no filter, so a selection without a positive id is stored as 0. The product
    // is treated the same way.
    m_settings.nFilterId = filter > 0 ? filter : 0;
    // A hidden product menu was never filled. Storing 0 for it keeps a product left in the
    // settings from limiting the notes when the user can't see that limit. isHidden gives the
    // right answer whether or not the dialog itself is on screen.
    const int32_t product = m_pProduct->isHidden() ? 0 : m_pProduct->GetSelectedId();
    m_settings.nProductId = product > 0 ? product : 0;
}

void CCreateReleaseNotesDlg::OnPreview() {
    // The dialog's data holds no rule that could refuse it: reading it is
    // the whole check.
    StoreSettings();
    // Only closes the dialog with a result code; the preview opens later, from BuildReleaseNotes.
    done(kResultPreview);
}

void CCreateReleaseNotesDlg::OnCreateAndSave() {
    StoreSettings();
    done(kResultCreateAndSave);
}

// The settings are created on the first call and shared by every document, so the dialog opens
// with the last accepted choices. They are not kept after the program ends.
ReleaseNotesSettings& NBGetReleaseNotesSettings() {
    static ReleaseNotesSettings s_settings;
    return s_settings;
}

// Does nothing when there is no file.
void ShowReleaseNotesPreview(std::unique_ptr<CNBFile> file) {
    if (file == nullptr) {
        return;
    }
    // The path is copied first because the preview opens the file by name, after the file object
    // has been closed and destroyed.
    const CNBString path(file->GetPathText());
    file->Close();
    file.reset();
    CNBString error;
    if (!OpenTextPreview(kSaveTitle, kPreviewName, path.GetText(), true, &error)) {
        NBMessageBox(error, kMbOk | kMbIconExclamation);
    }
}

// Takes the generated file and moves it to where the user chooses. If the user cancels or the move
// fails the file is deleted, so it stays on disk only at the chosen place.
void SaveReleaseNotes(std::unique_ptr<CNBFile> file, QWidget* parent) {
    if (file == nullptr) {
        return;
    }
    file->Close();
    const QString chosen = NBDesktop().GetSaveFileName(
        parent, QString::fromLatin1(kSaveTitle), QString::fromLatin1(kSaveName),
        QString::fromLatin1(kSaveFilter), QString::fromLatin1(kSaveSuffix));
    if (chosen.isEmpty()) {
        // Nobody wants the download any more.
        file->Delete();
        return;
    }
    // Canonical paths resolve links and relative parts, so two spellings of one file compare
    // equal. If the user picks the generated file itself it is already in place, and moving it
    // onto itself is skipped. For a name that doesn't exist yet the canonical path is empty, so it
    // can't match.
    const QString received = QFileInfo(NBToQString(file->GetPathText())).canonicalFilePath();
    if (QFileInfo(chosen).canonicalFilePath() == received) {
        return;
    }
    // The saved file takes the rights of the file it replaces, else the
    // folder's, not those of the private download.
    if (!file->MoveTo(NBFromQString(chosen).GetText(), true)) {
        // The user is told before the file is removed, and has to build the notes again to retry.
        NBMessageBox(kSaveFailed, kMbOk | kMbIconExclamation);
        file->Delete();
    }
}

// Runs the whole command. Any result other than the two accepting codes, such as Cancel, ends it
// without generating anything.
void BuildReleaseNotes(CDBDoc& document) {
    ReleaseNotesSettings& settings = NBGetReleaseNotesSettings();
    CHVWinAppBase* app = NBGetAppBase();
    // Without an application object the dialog simply has no parent.
    QWidget* parent = app != nullptr ? app->GetMDIClientArea() : nullptr;
    int32_t result = kIdCancel;
    {
        // The inner block destroys the dialog before the notes are generated, so it is gone when
        // the preview or the save dialog opens. Only the result code and the settings outlast it.
        CCreateReleaseNotesDlg dialog(document, settings, parent);
        result = NBRunModal(dialog);
    }
    if (result == CCreateReleaseNotesDlg::kResultPreview) {
        ShowReleaseNotesPreview(document.GenerateReleaseNotes(settings));
    } else if (result == CCreateReleaseNotesDlg::kResultCreateAndSave) {
        // The save dialog gets the same parent as the options dialog had.
        SaveReleaseNotes(document.GenerateReleaseNotes(settings), parent);
    }
}

void NBRegisterReleaseNotesEntry() {
    // The command reaches the dialog through this entry, so registration has to come before its
    // first use.
    NBGetDialogEntries().m_generateReleaseNotes = &BuildReleaseNotes;
}

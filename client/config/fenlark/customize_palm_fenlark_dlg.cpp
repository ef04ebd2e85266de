/*
 * Edits the settings for a Palm OS configuration database, either new from the project's defaults
 * or loaded from an existing file, and saves them. Both modes work on the same m_config, and
 * ShowField() puts one field of it on the controls. The three check boxes write to m_config as
 * they are clicked, while the name is stored by StoreName() when the field changes or the dialog
 * is accepted. An empty m_strLoadedPath means no database is loaded, and accept() then asks for a
 * file name.
 */
#include "client/config/fenlark/customize_palm_fenlark_dlg.h"

#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPointer>
#include <QRadioButton>

#include "client/config/config_dialog.h"
#include "client/config/files/replacing_file.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_text.h"
#include "client/widgets/desktop_services.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/lists/draggable_string_table.h"
#include "client/widgets/message_box.h"
#include "client/widgets/template_placer.h"
#include "common/files/nb_file.h"

CCustomizePalmFenlarkDlg::CCustomizePalmFenlarkDlg(QWidget* parent)
    : CNBFenlarkDlgBase(parent, kHelpTopic) {
    setWindowTitle(QString::fromLatin1(kCaption));
    CNBTemplatePlacer t(*this);
    t.Place(new QGroupBox(QStringLiteral("Customization Option"), this), 0, QRect(7, 7, 316, 36));
    m_pCreate =
        t.Place(new QRadioButton(QStringLiteral("Create new Palm OS configuration database"), this),
                kIdCreateMode, QRect(14, 18, 300, 10));
    m_pEdit = t.Place(
        new QRadioButton(QStringLiteral("Edit existing Palm OS configuration database"), this),
        kIdEditMode, QRect(14, 29, 300, 10));
    m_pPrompt = t.Label(kIdPrompt, kPromptText, QRect(14, 52, 240, 8));
    // The label later shows a file path. Qt would otherwise guess the format, and a path with
    // markup-like characters could be drawn as rich text.
    m_pPrompt->setTextFormat(Qt::PlainText);
    m_pBrowse = t.Button(kIdBrowse, "Browse", QRect(266, 49, 50, 14));
    BuildSharedControls(t, 69, "Save", 50);
    // The limit counts bytes, not characters, so a name with accented letters may hold fewer
    // characters. It needs m_pName, made by the call above.
    NBLimitTextBytes(m_pName, kNameMax);
    // Checking the button from code does not emit clicked, so OnModeChanged() does not run for it.
    m_pCreate->setChecked(true);

    connect(m_pCreate, &QRadioButton::clicked, this, &CCustomizePalmFenlarkDlg::OnModeChanged);
    connect(m_pEdit, &QRadioButton::clicked, this, &CCustomizePalmFenlarkDlg::OnModeChanged);
    connect(m_pBrowse, &QPushButton::clicked, this, &CCustomizePalmFenlarkDlg::OnBrowse);
    connect(m_pField, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CCustomizePalmFenlarkDlg::OnFieldChanged);
    connect(m_pVisible, &QCheckBox::clicked, this, [this](bool on) {
        m_config.m_visible[m_nField] = on ? 1 : 0;
        // setChecked() does not emit clicked either, so hiding a field clears the box but not the
        // record. With m_required 1, the box goes off when the field is hidden and comes back on
        // when it is shown again.
        m_pRequired->setChecked(on && m_config.m_required[m_nField] != 0);
        EnableFieldControls(on, true);
    });
    connect(m_pRequired, &QCheckBox::clicked, this,
            [this](bool on) { m_config.m_required[m_nField] = on ? 1 : 0; });
    connect(m_pFreeForm, &QCheckBox::clicked, this,
            [this](bool on) { m_config.m_freeForm[m_nField] = on ? 1 : 0; });
    connect(m_pUseProject, &QPushButton::clicked, this,
            &CCustomizePalmFenlarkDlg::OnUseProjectSettings);
    connect(m_pOk, &QPushButton::clicked, this, &CCustomizePalmFenlarkDlg::accept);
}

CCustomizePalmFenlarkDlg::~CCustomizePalmFenlarkDlg() = default;

int32_t CCustomizePalmFenlarkDlg::DoModal() {
    if (m_pDocument == nullptr || m_pDocument->GetLookup() == nullptr) {
        return kConfigNotShown;
    }
    StartFromProject();
    // Turns null if the dialog is destroyed while its modal loop runs; the result is then Cancel
    // and no member is read.
    QPointer<CCustomizePalmFenlarkDlg> self(this);
    const int32_t result = NBRunModal(*this);
    return self == nullptr ? kIdCancel : result;
}

void CCustomizePalmFenlarkDlg::StartFromProject() {
    LoadProjectDefaults();
    m_config.m_strTitle = kFenlarkDefaultTitle;
    PutTexts();
    ShowField(0);
    EnableByMode();
}

// Adds the project's values without emptying the lists, so they have to be empty beforehand. Every
// field becomes visible here, whatever its former setting.
void CCustomizePalmFenlarkDlg::LoadProjectDefaults() {
    TakeProjectFreeForm();
    for (int32_t field = 0; field < kFenlarkFieldCount; ++field) {
        m_config.m_visible[field] = 1;
        m_config.m_required[field] = IsRequiredInProject(field) ? 1 : 0;
        m_config.m_names[field] = m_displayNames[field];
        AppendProjectValues(field);
    }
}

CNBString CCustomizePalmFenlarkDlg::ValueDialogName() const {
    const CNBString& name = m_config.m_names[m_nField];
    // A field whose name is empty falls back to the project's display name, so the value dialog
    // still has something to call it.
    return name.IsEmpty() ? m_displayNames[m_nField] : name;
}

int32_t CCustomizePalmFenlarkDlg::ValueMaxLength() const {
    // The version field has a limit of its own; the other fields share the general one.
    return m_nField == kFenlarkFieldVersion ? kVersionValueMax : kFenlarkMaxValueLength;
}

void CCustomizePalmFenlarkDlg::EnableEditing(bool on) {
    EnableGeneralControls(on);
    m_pOk->setEnabled(on);
    if (on) {
        // Turning editing on does not enable everything: a hidden field's controls follow its
        // visible mark.
        EnableFieldControls(m_config.m_visible[m_nField] != 0, true);
        return;
    }
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_pVisible, m_pRequired, m_pFreeForm, m_pName, m_pValues,
                                         m_pAdd, m_pEdit, m_pDelete}) {
        control->setEnabled(false);
    }
}

void CCustomizePalmFenlarkDlg::EnableByMode() {
    const bool editing = m_nMode == kModeEdit;
    m_pPrompt->setEnabled(editing);
    m_pBrowse->setEnabled(editing);
    // In edit mode there is nothing to edit yet, so the settings and Save stay off until
    // LoadDatabase() succeeds and turns them on. In create mode the defaults can be edited at
    // once.
    EnableEditing(!editing);
}

void CCustomizePalmFenlarkDlg::OnModeChanged() {
    m_nMode = m_pEdit->isChecked() ? kModeEdit : kModeCreate;
    // Forgetting the path keeps a later save from going to the database loaded before the switch.
    m_strLoadedPath = "";
    m_pPrompt->setText(QString::fromLatin1(kPromptText));
    EnableByMode();
}

QString CCustomizePalmFenlarkDlg::ChooseDatabaseFile(bool open) {
    if (open) {
        return NBDesktop().GetOpenFileName(this, QString::fromLatin1(kOpenTitle), {},
                                           QString::fromLatin1(kFilter), QStringLiteral("pdb"));
    }
    return NBDesktop().GetSaveFileName(this, QString::fromLatin1(kSaveTitle),
                                       QString::fromLatin1(kProposedName),
                                       QString::fromLatin1(kFilter), QStringLiteral("pdb"));
}

void CCustomizePalmFenlarkDlg::OnBrowse() {
    const QString path = ChooseDatabaseFile(true);
    if (!path.isEmpty()) {
        LoadDatabase(path.toUtf8().constData());
    }
}

void CCustomizePalmFenlarkDlg::LoadDatabase(const char* path) {
    CNBFile file(path);
    // The file is read into copies, so a damaged or newer database leaves m_header and m_config as
    // they were. The copy starts from the current settings, and whatever the reader does not set
    // keeps its present value.
    FenlarkConfigHeader header = m_header;
    NBFenlarkConfig read;
    read.CopyFrom(m_config);
    const bool isDatabase = file.OpenRead() && ReadFenlarkConfig(file, header, read);
    file.Close();
    // Versions 0 and 1 are accepted; 2 and up get the newer text. For a file that could not be
    // read the version is not looked at.
    if (!isDatabase || header.GetVersion() > 1) {
        NBMessageBox(isDatabase ? kNewerText : kInvalidText, kMbOk | kMbIconExclamation);
        m_strLoadedPath = "";
        m_pPrompt->setText(QString::fromLatin1(kPromptText));
        m_pOk->setEnabled(false);
        return;
    }
    m_header = header;
    m_config.CopyFrom(read);
    // Must follow the copy into m_config, which would otherwise overwrite the default field
    // settings given to a version 0 database.
    if (header.GetVersion() == 0) {
        NBLoadFenlarkDefaultFieldSettings(m_config);
    }
    m_strLoadedPath = path;
    m_pPrompt->setText(NBToQString(m_strLoadedPath));
    PutTexts();
    ShowField(0);
    EnableEditing(true);
    if (header.GetVersion() == 0) {
        NBMessageBox(kOlderText, kMbOk | kMbIconInformation);
    }
}

void CCustomizePalmFenlarkDlg::StoreName() {
    CNBString name = m_pName->GetText();
    // Trimmed on the way in, so a name of blanks is stored empty and accept() reports it as
    // missing.
    m_config.m_names[m_nField] = name.Trim();
}

void CCustomizePalmFenlarkDlg::OnFieldChanged(int32_t index) {
    if (index < 0 || index >= kFenlarkFieldCount) {
        return;
    }
    // Has to come before ShowField(), while m_nField still names the field being left. The check
    // boxes need no storing, having written their marks when clicked.
    StoreName();
    ShowField(index);
    EnableFieldControls(m_config.m_visible[index] != 0, true);
}

void CCustomizePalmFenlarkDlg::OnUseProjectSettings() {
    if (NBMessageBox(kSyncQuestion, kMbYesNo | kMbIconExclamation | kMbDefButton2) != kIdYes) {
        return;
    }
    // LoadProjectDefaults() appends, so the old lists are emptied first or the values would pile
    // up.
    for (CNBFenlarkValueList& values : m_config.m_values) {
        values.RemoveAllTexts();
    }
    LoadProjectDefaults();
    ShowField(0);
    EnableFieldControls(m_config.m_visible[0] != 0, true);
}

void CCustomizePalmFenlarkDlg::accept() {
    // The shown field's name may still be only in its edit, and the check below reads m_config.
    StoreName();
    CNBString missing;
    for (int32_t field = 0; field < kFenlarkFieldCount; ++field) {
        m_config.m_names[field].Trim();
        if (m_config.m_names[field].IsEmpty()) {
            // The first name gets a space and later ones a comma. If the fields shown as Type and
            // Version have no name, the message ends in " Type, Version.".
            missing += missing.IsEmpty() ? " " : ", ";
            missing += m_displayNames[field];
        }
    }
    if (!missing.IsEmpty()) {
        CNBString text(kMissingNamesText);
        text += missing;
        text += ".";
        NBMessageBox(text, kMbOk | kMbIconExclamation);
        // The dialog stays open so the names can be filled in.
        return;
    }
    CNBString path = m_strLoadedPath;
    // A new database asks for its file each time; an edited one goes back to the path it was
    // loaded from.
    if (m_nMode == kModeCreate || path.IsEmpty()) {
        const QString chosen = ChooseDatabaseFile(false);
        if (chosen.isEmpty()) {
            // Cancelling the file dialog returns to this one with the edits kept.
            return;
        }
        path = chosen.toUtf8().constData();
    }
    TakeTexts();
    if (!SaveTo(path.GetText())) {
        NBMessageBox(kSaveFailedText, kMbOk | kMbIconExclamation);
    }
    QDialog::accept();
}

bool CCustomizePalmFenlarkDlg::SaveTo(const char* path) {
    // A database that cannot be written stays as it is: the new one is
    // renamed over it only once it is whole.
    if (::access(path, F_OK) == 0 && ::access(path, W_OK) != 0) {
        // Replacing by rename depends on the directory's permissions, not the file's, so a
        // read-only database would be replaced without this check. A path that does not exist yet
        // passes.
        return false;
    }
    CNBReplacingFile file;
    // The steps stop at the first failure, so the rename is reached only after the whole
    // configuration was written. The header is the loaded database's, or the dialog's initial one
    // if none was loaded.
    return file.OpenBeside(path) && WriteFenlarkConfig(file, m_header, m_config) &&
           file.CommitReplace();
}

/*
 * Loads the settings block of a chosen program file into m_config, lets it be edited one field at
 * a time, and writes it back on OK. SelectProgram() records the path, the block's place and its
 * version, then closes the file; UpdateProgram() opens it again with those values. The controls
 * show the field m_nField, and their state reaches m_config through StoreFieldControls(), so that
 * has to run before another field is shown and before the update. Whether a program is loaded is
 * read from m_place.m_bFound.
 */
#include "client/config/fenlark/customize_fenlark_dlg.h"

#include <cerrno>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPointer>

#include "client/config/config_dialog.h"
#include "client/shell/base/desktop_seams.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_text.h"
#include "client/widgets/desktop_services.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/lists/draggable_string_table.h"
#include "client/widgets/message_box.h"
#include "client/widgets/template_placer.h"
#include "common/files/nb_file.h"

CCustomizeFenlarkDlg::CCustomizeFenlarkDlg(QWidget* parent)
    : CNBFenlarkDlgBase(parent, kHelpTopic) {
    setWindowTitle(QString::fromLatin1(kCaption));
    CNBTemplatePlacer t(*this);
    t.Place(new QGroupBox(QStringLiteral("Fenlark Application to Customize"), this), 0,
            QRect(7, 7, 316, 34));
    t.Label(kIdPrompt, kPromptText, QRect(14, 22, 240, 8));
    m_pBrowse = t.Button(kIdBrowse, "Browse", QRect(266, 19, 50, 14));
    // The doubled ampersand is shown as one; a single one would mark a shortcut key. The
    // connections below use controls this call makes, so they have to follow it.
    BuildSharedControls(t, 47, "Update Fenlark && Close", 100);
    connect(m_pBrowse, &QPushButton::clicked, this, &CCustomizeFenlarkDlg::OnBrowse);
    connect(m_pField, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CCustomizeFenlarkDlg::OnFieldChanged);
    connect(m_pVisible, &QCheckBox::clicked, this, &CCustomizeFenlarkDlg::OnVisibleClicked);
    connect(m_pUseProject, &QPushButton::clicked, this,
            &CCustomizeFenlarkDlg::OnUseProjectSettings);
    connect(m_pOk, &QPushButton::clicked, this, &CCustomizeFenlarkDlg::accept);

    // Until a program is taken up only Browse, the value list and Cancel work.
    EnableGeneralControls(false);
    for (QWidget* control : std::initializer_list<QWidget*>{
             m_pVisible, m_pRequired, m_pFreeForm, m_pName, m_pAdd, m_pEdit, m_pDelete, m_pOk}) {
        control->setEnabled(false);
    }
    ShowField(0);
}

CCustomizeFenlarkDlg::~CCustomizeFenlarkDlg() = default;

int32_t CCustomizeFenlarkDlg::DoModal() {
    if (m_pDocument == nullptr || m_pDocument->GetLookup() == nullptr) {
        return kConfigNotShown;
    }
    // The constructor showed a field before a document could be set, so the field is shown again
    // now that there is one.
    ShowField(m_nField);
    // The dialog can be destroyed while its modal loop runs. The guarded pointer turns null then,
    // and the result is Cancel without touching a member.
    QPointer<CCustomizeFenlarkDlg> self(this);
    const int32_t result = NBRunModal(*this);
    return self == nullptr ? kIdCancel : result;
}

// EMFILE is the process's limit on open files and ENFILE the system's; ETXTBSY means the program
// is being run. Error 0, a file that opened but has no settings block, takes the default text.
const char* CCustomizeFenlarkDlg::OpenFailureText(int error) {
    switch (error) {
        case EMFILE:
        case ENFILE:
            return kTooManyFilesText;
        case ETXTBSY:
            return kInUseText;
        default:
            return kNotFenlarkText;
    }
}

void CCustomizeFenlarkDlg::OnBrowse() {
    const QString path = NBDesktop().GetOpenFileName(this, QString::fromLatin1(kBrowseTitle), {},
                                                     QString::fromLatin1(kBrowseFilter));
    if (!path.isEmpty()) {
        // The temporary byte array lives until the call returns, so SelectProgram() must copy the
        // path if it is to keep it, as it does into m_strPath.
        SelectProgram(path.toUtf8().constData());
    }
}

void CCustomizeFenlarkDlg::SelectProgram(const char* path) {
    // The former program is given up first, so HasProgram() is false on each way out that fails
    // and an update cannot go to the earlier file with mixed settings.
    m_place = NBFenlarkBlockPlace();
    CNBFile file(path);
    bool found = false;
    int error = 0;
    {
        // The braces end the progress object's life before a message box can open.
        CNBProgressScope progress(kSearchText);
        // Opened for writing although it is just read here, so a program that cannot be written is
        // refused before the person has edited anything.
        if (!file.OpenReadWrite()) {
            // Taken at once, because later calls, Close() among them, may change errno.
            error = errno;
        } else {
            NBFenlarkBlockPlace place;
            found = FindFenlarkSettingsBlock(file, place) && place.m_bFound;
            if (found) {
                m_place = place;
            }
        }
    }
    // Covers both a failed open and a file without a block; the saved error picks the text.
    if (!found) {
        file.Close();
        m_place = NBFenlarkBlockPlace();
        NBMessageBox(OpenFailureText(error), kMbOk | kMbIconExclamation);
        return;
    }
    uint16_t version = 0;
    const ENBFenlarkBlockRead read = ReadFenlarkSettingsBlock(file, m_place, m_config, version);
    file.Close();
    if (read == ENBFenlarkBlockRead::kNoBlock || read == ENBFenlarkBlockRead::kDamaged) {
        m_place = NBFenlarkBlockPlace();
        NBMessageBox(kNotFenlarkText, kMbOk | kMbIconExclamation);
        return;
    }
    m_strPath = path;
    m_nBlockVersion = version;
    // An older block can be edited, but AllowsFieldSettings() is then false for the field
    // controls. A newer one is loaded and shown, yet UpdateProgram() declines to write it.
    if (version < kFenlarkBlockNewestVersion) {
        NBMessageBoxWithCaption(kOldVersionText, kMbOk | kMbIconInformation, kMessageCaption);
    } else if (read == ENBFenlarkBlockRead::kNewer) {
        NBMessageBoxWithCaption(kNewerVersionText, kMbOk | kMbIconInformation, kMessageCaption);
    }
    PutTexts();
    EnableGeneralControls(true);
    m_pOk->setEnabled(true);
    ShowField(0);
    EnableFieldControls(m_config.m_visible[0] != 0, AllowsFieldSettings());
}

void CCustomizeFenlarkDlg::StoreFieldControls() {
    // Without a program the controls stand for nothing that was read, so m_config is left alone.
    if (!HasProgram()) {
        return;
    }
    m_config.m_visible[m_nField] = m_pVisible->isChecked() ? 1 : 0;
    m_config.m_required[m_nField] = m_pRequired->isChecked() ? 1 : 0;
    m_config.m_freeForm[m_nField] = m_pFreeForm->isChecked() ? 1 : 0;
    m_config.m_names[m_nField] = m_pName->GetText();
}

void CCustomizeFenlarkDlg::OnFieldChanged(int32_t index) {
    // A combo box reports -1 when it has no current item. Picking the field already shown changes
    // nothing.
    if (index < 0 || index >= kFenlarkFieldCount || index == m_nField) {
        return;
    }
    // StoreFieldControls() writes to m_nField, so it must run while that still names the field
    // being left.
    StoreFieldControls();
    ShowField(index);
    if (HasProgram()) {
        EnableFieldControls(m_config.m_visible[index] != 0, AllowsFieldSettings());
    }
}

void CCustomizeFenlarkDlg::OnVisibleClicked() {
    // Changes just which controls are enabled; the tick itself reaches m_config with the next
    // StoreFieldControls().
    EnableFieldControls(m_pVisible->isChecked(), AllowsFieldSettings());
}

void CCustomizeFenlarkDlg::OnUseProjectSettings() {
    // The second button, No, is the default, because the answer Yes replaces the values, names and
    // required marks of every field.
    if (NBMessageBox(kSyncQuestion, kMbYesNo | kMbIconExclamation | kMbDefButton2) != kIdYes) {
        return;
    }
    TakeProjectFreeForm();
    for (int32_t field = 0; field < kFenlarkFieldCount; ++field) {
        // AppendProjectValues() adds to the list, so without this the old values would stay in
        // front of the project's.
        m_config.m_values[field].RemoveAllTexts();
        AppendProjectValues(field);
        m_config.m_required[field] = IsRequiredInProject(field) ? 1 : 0;
        // A required field must be visible. With m_visible 0, a required field goes to 1 while one
        // that is not required stays 0.
        if (m_config.m_required[field] != 0) {
            m_config.m_visible[field] = 1;
        }
        m_config.m_names[field] = m_displayNames[field];
    }
    ShowField(m_nField);
    EnableFieldControls(m_config.m_visible[m_nField] != 0, AllowsFieldSettings());
}

void CCustomizeFenlarkDlg::accept() {
    // The shown field's latest changes are still only in its controls, so they are stored before
    // anything is written.
    StoreFieldControls();
    if (NBMessageBox(kUpdateQuestion, kMbOkCancel | kMbIconQuestion | kMbDefButton2) == kIdOk) {
        UpdateProgram();
    }
    QDialog::accept();
}

void CCustomizeFenlarkDlg::UpdateProgram() {
    if (!HasProgram()) {
        return;
    }
    TakeTexts();
    // Checked before the file is opened: a block one version above kFenlarkBlockNewestVersion gets
    // the message and the program is not touched.
    if (m_nBlockVersion > kFenlarkBlockNewestVersion) {
        NBMessageBox(kNewerBlockText, kMbOk | kMbIconExclamation);
        return;
    }
    CNBFile file(m_strPath.GetText());
    if (!file.OpenReadWrite()) {
        NBMessageBox(OpenFailureText(errno), kMbOk | kMbIconExclamation);
        return;
    }
    // Uses the place and version remembered from SelectProgram(); the block is not searched for
    // again.
    switch (WriteFenlarkSettingsBlock(file, m_place, m_nBlockVersion, m_config)) {
        case ENBFenlarkBlockWrite::kWritten:
            break;
        case ENBFenlarkBlockWrite::kNewer:
            NBMessageBox(kNewerBlockText, kMbOk | kMbIconExclamation);
            break;
        case ENBFenlarkBlockWrite::kDoesNotFit:
            NBMessageBox(kDoesNotFitText, kMbOk | kMbIconExclamation);
            break;
        case ENBFenlarkBlockWrite::kFailed:
            NBMessageBox(kUpdateFailedText, kMbOk | kMbIconExclamation);
            break;
    }
}

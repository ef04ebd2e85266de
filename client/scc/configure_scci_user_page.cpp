#include "client/scc/configure_scci_user_page.h"

#include <algorithm>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "client/scc/configure_scci_sheet.h"
#include "client/scc/provider/scc_api_controller.h"
#include "client/scc/scc_configuration.h"
#include "client/scc/scc_controller_base.h"
#include "client/scc/scc_result.h"
#include "client/scc/source_tree_controller_base.h"
#include "client/scc/tools/sos_api.h"
#include "client/shell/base/wait_cursor.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/warn_static.h"
#include "client/widgets/desktop_services.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/message_box.h"
#include "client/widgets/template_placer.h"
#include "common/string_list.h"

namespace {

constexpr int32_t kSCCIUserTemplate = 1002;
// Dialog units of the page's rows.
constexpr int kUserLeft = 7;
constexpr int kUserWidth = 276;
constexpr int kUserBrowseWidth = 50;
constexpr int kUserLabelHeight = 8;
constexpr int kUserEditHeight = 12;
constexpr int kUserGap = 6;

// How many ":" stand before the first "@", counted up to 10.
int UserColonsBeforeAt(const CNBString& root) {
    const char* text = root.GetText();
    int colons = 0;
    for (const char* c = text; *c != '\0' && *c != '@' && colons < 10; ++c) {
        colons += *c == ':' ? 1 : 0;
    }
    return colons;
}

bool UserHasAt(const CNBString& root) {
    for (const char* c = root.GetText(); *c != '\0'; ++c) {
        if (*c == '@') {
            return true;
        }
    }
    return false;
}

}  // namespace

CConfigureSCCIUserPage::CConfigureSCCIUserPage()
    : CConfigureSCCIPageBase(kSCCIUserTemplate, kCaption, kConfigureSCCIPageSize) {}

int32_t CConfigureSCCIUserPage::Kind() const {
    const CSCCIConfiguration* configuration = GetConfiguration();
    return configuration != nullptr ? configuration->GetProviderKind() : kSCCProviderNone;
}

void CConfigureSCCIUserPage::CreateControls() {
    CNBTemplatePlacer t(*this);
    m_pDatabaseLabel = t.Label(kIdDatabaseLabel, "Project Database:", QRect(7, 7, 200, 8));
    m_pDatabase = t.Edit(kIdDatabase, QRect(7, 17, 220, 12));
    m_pDatabase->setReadOnly(true);
    m_pDatabaseList = t.Place(new QComboBox(this), kIdDatabaseList, QRect(7, 17, 220, 12));
    m_pBrowse = t.Button(kIdBrowse, "Browse...", QRect(233, 16, 50, 14));
    m_pServerLabel = t.Label(kIdServerLabel, "Server:", QRect(7, 35, 200, 8));
    m_pServer = t.Edit(kIdServer, QRect(7, 45, 200, 12));
    m_pPortLabel = t.Label(kIdPortLabel, "Port:", QRect(214, 35, 60, 8));
    m_pPort = t.Edit(kIdPort, QRect(214, 45, 69, 12));
    m_pLoginGroup =
        t.Place(new QGroupBox(QStringLiteral("User login information for SCC application"), this),
                kIdLoginGroup, QRect(7, 64, 276, 50));
    m_pUserLabel = t.Label(kIdUserLabel, "SCC Username:", QRect(14, 79, 60, 8));
    m_pUser = t.Edit(kIdUser, QRect(80, 77, 140, 12));
    m_pPasswordLabel = t.Label(kIdPasswordLabel, "SCC Password:", QRect(14, 97, 60, 8));
    m_pPassword = t.Edit(kIdPassword, QRect(80, 95, 140, 12));
    m_pPassword->setEchoMode(QLineEdit::Password);
    m_pValidate = t.Button(kIdValidate, "Validate Connection", QRect(7, 120, 80, 14));
    m_pCvsHelp = t.Label(kIdCvsHelp, kCvsHelpText, QRect(7, 140, 276, 24));
    m_pCvsHelp->setWordWrap(true);
    m_pWarning = t.Place(new CNBWarnStatic(this), kIdWarning, QRect(7, 170, 276, 24));
    m_pWarning->setWordWrap(true);
    m_pWarning->setTextFormat(Qt::PlainText);

    m_strServerLabel = "Server:";
    m_strDatabaseLabel = "Project Database:";
    // The limits of the kind the page was made for stay when it changes.
    const int16_t limit = NBSCCLoginLimit(Kind());
    if (limit > 0) {
        NBLimitTextBytes(m_pUser, limit);
        NBLimitTextBytes(m_pPassword, limit);
    }
    m_pWarning->clear();

    connect(m_pBrowse, &QPushButton::clicked, this, &CConfigureSCCIUserPage::OnBrowse);
    connect(m_pValidate, &QPushButton::clicked, this,
            &CConfigureSCCIUserPage::OnValidateConnection);
    connect(m_pUser, &QLineEdit::textEdited, this, &CConfigureSCCIUserPage::OnLoginEdited);
    connect(m_pPassword, &QLineEdit::textEdited, this, &CConfigureSCCIUserPage::OnLoginEdited);
}

void CConfigureSCCIUserPage::OnLoginEdited() {
    // The next use opens the project with the new login.
    if (CConfigureSCCISheet* sheet = GetSCCISheet(); sheet != nullptr && sheet->GetController()) {
        sheet->GetController()->CloseProject(nullptr);
    }
}

void CConfigureSCCIUserPage::ShowDatabaseText() {
    const CSCCIConfiguration* configuration = GetConfiguration();
    if (configuration == nullptr) {
        return;
    }
    if (Kind() == kSCCProviderPVCS) {
        CNBString text = configuration->GetLocationText();
        const CNBString project = configuration->GetProjectName();
        if (!text.IsEmpty() && !project.IsEmpty()) {
            text += "\\";
            text += project;
        }
        m_pDatabase->setText(NBToQString(text));
    } else {
        m_pDatabase->setText(NBToQString(configuration->GetDatabasePath()));
    }
}

void CConfigureSCCIUserPage::FillDatabaseList() {
    m_pDatabaseList->clear();
    const CSCCIConfiguration* configuration = GetConfiguration();
    if (configuration == nullptr) {
        return;
    }
    CNBString server = NBFromQString(m_pServer->text());
    server += ":";
    server += NBFromQString(m_pPort->text());
    CNBSosApi sos("", "", "", "", "");
    CNBStringList databases;
    CSCCIResult result;
    {
        CNBWaitCursor wait;
        sos.GetDatabases(&server, &databases, &result);
    }
    for (uint32_t i = 1; i <= databases.GetCount(); ++i) {
        m_pDatabaseList->addItem(NBToQString(*databases.GetAt(i)));
    }
    const int found = m_pDatabaseList->findText(NBToQString(configuration->GetDatabasePath()),
                                                Qt::MatchExactly | Qt::MatchCaseSensitive);
    m_pDatabaseList->setCurrentIndex(found);
}

void CConfigureSCCIUserPage::OnSetActive() {
    m_bCvsWarned = false;
    CSCCIConfiguration* configuration = GetConfiguration();
    if (configuration != nullptr) {
        configuration->AttachUserSettings();
        m_pUser->setText(NBToQString(configuration->GetUserName()));
        m_pPassword->setText(NBToQString(configuration->GetPassword()));
        m_pServer->clear();
        m_pPort->clear();
        switch (Kind()) {
            case kSCCProviderSourceOffSite: {
                const QString project = NBToQString(configuration->GetProviderProjectName());
                const auto colon = project.indexOf(QLatin1Char(':'));
                m_pServer->setText(colon < 0 ? project : project.left(colon));
                m_pPort->setText(colon < 0 ? QString() : project.mid(colon + 1));
                m_pDatabase->clear();
                FillDatabaseList();
                break;
            }
            case kSCCProviderCVS:
                m_pServer->setText(NBToQString(configuration->GetProviderProjectName()));
                m_pDatabase->setText(NBToQString(configuration->GetDatabasePath()));
                break;
            default:
                ShowDatabaseText();
                break;
        }
    }
    UpdateControls();
    const CConfigureSCCISheet* sheet = GetSCCISheet();
    if (sheet != nullptr && !sheet->HasRight(kSCCIRightSeeTab)) {
        m_pWarning->setText(QString::fromLatin1(kNoSeeRightText));
    } else if (sheet != nullptr && !sheet->HasRight(kSCCIRightPerformActions)) {
        m_pWarning->setText(QString::fromLatin1(kNoActionRightText));
    } else {
        m_pWarning->clear();
    }
}

void CConfigureSCCIUserPage::UpdateControls() {
    if (m_pDatabase == nullptr) {
        return;
    }
    setUpdatesEnabled(false);
    const int32_t kind = Kind();
    const bool sourceOffSite = kind == kSCCProviderSourceOffSite;
    const bool cvs = kind == kSCCProviderCVS;
    const bool serverRow = sourceOffSite || cvs;
    const bool userShown = kind == kSCCProviderSourceSafe || kind == kSCCProviderPVCS ||
                           kind == kSCCProviderPerforce || sourceOffSite ||
                           kind == kSCCProviderBrasswick;
    const bool passwordShown = kind == kSCCProviderSourceSafe || kind == kSCCProviderPVCS ||
                               sourceOffSite || cvs || kind == kSCCProviderBrasswick;

    m_pServerLabel->setText(cvs ? QString::fromLatin1(kCvsWorkingPathLabel)
                                : NBToQString(m_strServerLabel));
    m_pDatabaseLabel->setText(cvs ? QString::fromLatin1(kCvsConnectionLabel)
                                  : NBToQString(m_strDatabaseLabel));
    m_pDatabase->setReadOnly(!cvs);
    m_pUser->setReadOnly(kind == kSCCProviderPerforce);

    bool browseEnabled = kind != kSCCProviderNone;
    if (kind == kSCCProviderPerforce) {
        browseEnabled = false;
        CConfigureSCCISheet* sheet = GetSCCISheet();
        if (auto* perforce = sheet != nullptr ? dynamic_cast<CSCCIMasterController_SCCAPI*>(
                                                    sheet->GetController())
                                              : nullptr) {
            CNBWaitCursor wait;
            perforce->InitializeProvider(nullptr);
            browseEnabled = perforce->HasPerforceCapability();
        }
    }
    m_pBrowse->setEnabled(browseEnabled);

    // Rows from the top; hidden ones leave no gap.
    const CNBDialogUnits units(font());
    const auto place = [&](QWidget* control, int x, int y, int width, int height) {
        control->setGeometry(units.ToPixels(QRect(x, y, width, height)));
    };
    int y = 7;
    m_pServerLabel->setVisible(serverRow);
    m_pServer->setVisible(serverRow);
    m_pPortLabel->setVisible(sourceOffSite);
    m_pPort->setVisible(sourceOffSite);
    const int fieldWidth = kUserWidth - kUserBrowseWidth - kUserGap;
    if (serverRow) {
        place(m_pServerLabel, kUserLeft, y, cvs ? fieldWidth : 200, kUserLabelHeight);
        place(m_pServer, kUserLeft, y + 10, cvs ? fieldWidth : 200, kUserEditHeight);
        if (sourceOffSite) {
            place(m_pPortLabel, 214, y, 69, kUserLabelHeight);
            place(m_pPort, 214, y + 10, 69, kUserEditHeight);
        }
        if (cvs) {
            place(m_pBrowse, kUserLeft + fieldWidth + kUserGap, y + 9, kUserBrowseWidth, 14);
        }
        y += 28;
    }
    place(m_pDatabaseLabel, kUserLeft, y, kUserWidth, kUserLabelHeight);
    m_pDatabase->setVisible(!sourceOffSite);
    m_pDatabaseList->setVisible(sourceOffSite);
    place(m_pDatabase, kUserLeft, y + 10, cvs ? kUserWidth : fieldWidth, kUserEditHeight);
    place(m_pDatabaseList, kUserLeft, y + 10, fieldWidth, kUserEditHeight);
    if (!cvs) {
        place(m_pBrowse, kUserLeft + fieldWidth + kUserGap, y + 9, kUserBrowseWidth, 14);
    }
    y += 30;

    m_pUserLabel->setVisible(userShown);
    m_pUser->setVisible(userShown);
    m_pPasswordLabel->setVisible(passwordShown);
    m_pPassword->setVisible(passwordShown);
    m_pLoginGroup->setVisible(userShown || passwordShown);
    if (userShown || passwordShown) {
        const int top = y;
        y += 14;
        if (userShown) {
            place(m_pUserLabel, kUserLeft + 7, y + 2, 60, kUserLabelHeight);
            place(m_pUser, 80, y, 140, kUserEditHeight);
            y += 18;
        }
        if (passwordShown) {
            place(m_pPasswordLabel, kUserLeft + 7, y + 2, 60, kUserLabelHeight);
            place(m_pPassword, 80, y, 140, kUserEditHeight);
            y += 18;
        }
        place(m_pLoginGroup, kUserLeft, top, kUserWidth, y - top);
        y += kUserGap;
    }
    place(m_pValidate, kUserLeft, y, 80, 14);
    y += 14 + kUserGap;
    m_pCvsHelp->setVisible(cvs);
    if (cvs) {
        place(m_pCvsHelp, kUserLeft, y, kUserWidth, 18);
        y += 18 + kUserGap;
    }
    place(m_pWarning, kUserLeft, std::max(y, 170), kUserWidth, 24);
    setUpdatesEnabled(true);
    update();
}

void CConfigureSCCIUserPage::CheckCvsPassword() {
    if (Kind() != kSCCProviderCVS || m_bCvsWarned || m_pDatabase == nullptr) {
        return;
    }
    const CNBString root = NBFromQString(m_pDatabase->text());
    if (UserHasAt(root) && UserColonsBeforeAt(root) == 3 && !m_pPassword->text().isEmpty()) {
        m_bCvsWarned = true;
        NBMessageBox(kCvsPasswordText, kMbOk);
    }
}

bool CConfigureSCCIUserPage::CopyToConfiguration() {
    CSCCIConfiguration* configuration = GetConfiguration();
    if (configuration == nullptr || m_pDatabase == nullptr) {
        return false;
    }
    const CNBString user = NBFromQString(m_pUser->text());
    const CNBString password = NBFromQString(m_pPassword->text());
    const CNBString database = NBFromQString(m_pDatabase->text());
    switch (Kind()) {
        case kSCCProviderSourceSafe:
        case kSCCProviderPerforce:
        case kSCCProviderStarTeam:
        case kSCCProviderBrasswick:
        case kSCCProviderClearCase:
            configuration->SetDatabasePath(database.GetText());
            configuration->SetUserName(user.GetText());
            configuration->SetPassword(password.GetText());
            return true;
        case kSCCProviderPVCS:
            // The edit shows the location, not the stored path.
            configuration->SetUserName(user.GetText());
            configuration->SetPassword(password.GetText());
            return true;
        case kSCCProviderRCS:
            configuration->SetDatabasePath(database.GetText());
            configuration->SetUserName("");
            configuration->SetPassword("");
            return true;
        case kSCCProviderSourceOffSite: {
            CNBString project = NBFromQString(m_pServer->text());
            project += ":";
            project += NBFromQString(m_pPort->text());
            configuration->SetProjectName(project.GetText());
            const CNBString selected = m_pDatabaseList->currentIndex() >= 0
                                           ? NBFromQString(m_pDatabaseList->currentText())
                                           : CNBString();
            configuration->SetDatabasePath(selected.GetText());
            configuration->SetUserName(user.GetText());
            configuration->SetPassword(password.GetText());
            return true;
        }
        case kSCCProviderCVS:
            configuration->SetProjectName(NBFromQString(m_pServer->text()).GetText());
            configuration->SetDatabasePath(database.GetText());
            configuration->SetUserName(user.GetText());
            configuration->SetPassword(password.GetText());
            return true;
        default:
            return false;
    }
}

void CConfigureSCCIUserPage::SaveToConfiguration() {
    if (m_pDatabase == nullptr) {
        return;
    }
    CheckCvsPassword();
    CopyToConfiguration();
}

void CConfigureSCCIUserPage::OnValidateConnection() {
    CNBWaitCursor wait;
    CheckCvsPassword();
    CSCCIResult result;
    result.Set(kSCCResultLoginFailed, 0, "", "");
    CSCCIConfiguration* configuration = GetConfiguration();
    bool validated = false;
    if (configuration == nullptr) {
        result.Set(kSCCResultInvalidObject, 0, "", "");
    } else {
        if (!CopyToConfiguration()) {
            NBMessageBox(kUnknownKindText, kMbOk);
            return;
        }
        CConfigureSCCISheet* sheet = GetSCCISheet();
        if (CSCCIControllerBase* controller = sheet != nullptr ? sheet->GetController() : nullptr) {
            controller->CloseProject(nullptr);
            controller->UninitializeProvider(nullptr);
            validated = controller->OpenProject(this, &result);
        }
    }
    if (validated) {
        NBMessageBox(kValidatedText, kMbOk | kMbIconInformation);
        return;
    }
    const CNBString text = result.GetDisplayText(configuration);
    if (!text.IsEmpty()) {
        NBMessageBox(text, kMbOk | kMbIconExclamation);
    }
}

void CConfigureSCCIUserPage::OnBrowse() {
    switch (Kind()) {
        case kSCCProviderSourceSafe:
            BrowseFile();
            break;
        case kSCCProviderSourceOffSite:
            BrowseSourceOffSite();
            break;
        case kSCCProviderCVS:
            BrowseFolder();
            break;
        case kSCCProviderBrasswick:
            BrowseBrasswick();
            break;
        case kSCCProviderPerforce:
        case kSCCProviderPVCS:
        case kSCCProviderRCS:
        case kSCCProviderStarTeam:
        case kSCCProviderClearCase:
            BrowseProvider();
            break;
        default:
            break;
    }
}

void CConfigureSCCIUserPage::BrowseFile() {
    const QString path = NBDesktop().GetOpenFileName(
        this, QStringLiteral("Locate SourceSafe database"), m_pDatabase->text(),
        QStringLiteral("SourceSafe Database (*.ini);;All Files (*)"));
    if (path.isEmpty()) {
        return;
    }
    m_pDatabase->setText(path);
    if (CConfigureSCCISheet* sheet = GetSCCISheet()) {
        sheet->SetProjectDatabaseChanged(true);
    }
}

void CConfigureSCCIUserPage::BrowseProvider() {
    CConfigureSCCISheet* sheet = GetSCCISheet();
    CSCCIControllerBase* controller = sheet != nullptr ? sheet->GetController() : nullptr;
    CSCCIConfiguration* configuration = GetConfiguration();
    if (controller == nullptr || configuration == nullptr) {
        return;
    }
    CNBString user, project, local, auxiliary;
    CSCCIResult result;
    // The provider's dialog needs the provider started; a start that fails
    // says why instead of a Browse that does nothing.
    if (!controller->IsInitialized() && !controller->InitializeProvider(&result)) {
        CSCCIResult::Show(result, configuration, this);
        return;
    }
    if (!controller->PromptUserForProjectData(this, &user, nullptr, &project, &local, &auxiliary,
                                              &result)) {
        return;
    }
    const int32_t kind = Kind();
    configuration->SetProjectName(project.GetText());
    const bool fromLocal = kind == kSCCProviderPerforce || kind == kSCCProviderClearCase;
    configuration->SetDatabasePath((fromLocal ? local : auxiliary).GetText());
    if (kind == kSCCProviderPerforce || kind == kSCCProviderStarTeam) {
        configuration->SetUserName(user.GetText());
        m_pUser->setText(NBToQString(user));
    }
    ShowDatabaseText();
    sheet->SetProjectDatabaseChanged(true);
    if (kind == kSCCProviderPVCS) {
        if (CSourceTreeControllerBase* tree = controller->GetTreeController()) {
            tree->ReleaseCachedData();
        }
    }
}

void CConfigureSCCIUserPage::BrowseSourceOffSite() {
    CConfigureSCCISheet* sheet = GetSCCISheet();
    CSCCIControllerBase* controller = sheet != nullptr ? sheet->GetController() : nullptr;
    CSCCIConfiguration* configuration = GetConfiguration();
    if (controller == nullptr || configuration == nullptr) {
        return;
    }
    CNBString project = NBFromQString(m_pServer->text());
    project += ":";
    project += NBFromQString(m_pPort->text());
    configuration->SetProjectName(project.GetText());
    CSCCIResult result;
    if (controller->PromptUserForProjectData(this, nullptr, nullptr, nullptr, nullptr, nullptr,
                                             &result)) {
        FillDatabaseList();
        m_pDatabaseList->showPopup();
        return;
    }
    CNBString text = result.GetMessage();
    if (text.IsEmpty()) {
        text = result.GetDisplayText(configuration);
    }
    if (!text.IsEmpty()) {
        NBMessageBox(text, kMbOk);
    }
}

void CConfigureSCCIUserPage::BrowseFolder() {
    const QString folder = NBDesktop().GetExistingDirectory(
        this, QString::fromLatin1(kCvsWorkingPathLabel), m_pServer->text());
    if (folder.isEmpty()) {
        return;
    }
    m_pServer->setText(folder);
    if (CSCCIConfiguration* configuration = GetConfiguration()) {
        configuration->SetProjectName(NBFromQString(folder).GetText());
    }
}

void CConfigureSCCIUserPage::BrowseBrasswick() {
    CConfigureSCCISheet* sheet = GetSCCISheet();
    CSCCIControllerBase* controller = sheet != nullptr ? sheet->GetController() : nullptr;
    CSCCIConfiguration* configuration = GetConfiguration();
    if (controller == nullptr || configuration == nullptr) {
        return;
    }
    CSCCIResult result;
    if (!controller->InitializeProvider(&result)) {
        CSCCIResult::Show(result, configuration, this);
        return;
    }
    configuration->SetUserName(NBFromQString(m_pUser->text()).GetText());
    configuration->SetPassword(NBFromQString(m_pPassword->text()).GetText());
    CNBString user, password, project, local, auxiliary;
    if (!controller->PromptUserForProjectData(this, &user, &password, &project, &local, &auxiliary,
                                              &result)) {
        return;
    }
    configuration->SetUserName(user.GetText());
    configuration->SetPassword(password.GetText());
    m_pUser->setText(NBToQString(user));
    m_pPassword->setText(NBToQString(password));
    configuration->SetProjectName(project.GetText());
    configuration->SetDatabasePath(local.GetText());
    m_pDatabase->setText(NBToQString(configuration->GetDatabasePath()));
    sheet->SetProjectDatabaseChanged(true);
}

/*
 * Decides which characters a project's folder name or path may hold, given the server's operating
 * system and whether paths are allowed. The static methods carry the rules; the instance methods
 * feed them m_strBuffer, m_nServerOSType and m_bPathsAllowed. A caller therefore sets the
 * application before asking for the system, and fills m_strBuffer before checking it. Checking and
 * removing share one set of refused characters, while the text shown to the user is a separate
 * list that has to change along with it.
 */
#include "serveradmin/projects/db_manage_base_dlg.h"

#include <cstring>
#include <memory>

#include "client/widgets/message_box.h"
#include "messages/admin/server_options_messages.h"
#include "serveradmin/shell/admin_app.h"

namespace {

// Windows refuses these in any name; a bare folder name also refuses the
// path separators and the drive colon.
constexpr char kManageWindowsPathChars[] = "/\"*<>?|";
constexpr char kManageWindowsNameChars[] = "/\"*<>?|:\\";
constexpr char kManageSlash[] = "/";

// An unknown system gets the Windows set, which also contains the slash the other systems refuse.
bool ManageIsWindows(uint16_t osType) {
    return osType == CDBManageBaseDlg::kOSUnknown || osType == CDBManageBaseDlg::kOSWindows;
}

// A Linux or Solaris folder name holds no slash either (a slash would make
// it a path); they follow the Mac OS X rule.
bool ManageIsSlashOnly(uint16_t osType) {
    return osType == CDBManageBaseDlg::kOSMacOSX || osType == CDBManageBaseDlg::kOSSolaris ||
           osType == CDBManageBaseDlg::kOSLinux;
}

// The characters refused for the system, or null when none are.
const char* ManageRefusedChars(uint16_t osType, bool pathsAllowed) {
    // On Windows "a:b" is refused as a name but accepted as a path, and "a/b" is refused as both.
    // On Linux "a:b" passes either way and "a/b" is refused only as a name.
    if (ManageIsWindows(osType)) {
        return pathsAllowed ? kManageWindowsPathChars : kManageWindowsNameChars;
    }
    if (ManageIsSlashOnly(osType) && !pathsAllowed) {
        return kManageSlash;
    }
    return nullptr;
}

}  // namespace

CDBManageBaseDlg::CDBManageBaseDlg(QWidget* parent) : QDialog(parent) {}

CDBManageBaseDlg::~CDBManageBaseDlg() = default;

void CDBManageBaseDlg::GetServerOSType() {
    if (m_pApp == nullptr) {
        return;
    }
    CNBRequestServerOSType request;
    std::unique_ptr<CNBRequest> answer;
    if (!m_pApp->Transact(&request, answer)) {
        return;
    }
    if (const auto* os = dynamic_cast<const CNBRequestServerOSTypeResp*>(answer.get())) {
        // A reported value outside the enum matches neither group of systems, so nothing is
        // refused for it.
        m_nServerOSType = static_cast<uint16_t>(os->m_nValue);
    }
}

void CDBManageBaseDlg::SetPathsAllowed(uint8_t allowed) {
    m_bPathsAllowed = allowed;
}

void CDBManageBaseDlg::SetApplication(CNimbraAdminApp* app) {
    m_pApp = app;
}

bool CDBManageBaseDlg::IsValidPathText() const {
    return IsValidPathText(m_strBuffer, m_nServerOSType, m_bPathsAllowed != 0);
}

bool CDBManageBaseDlg::IsValidPathText(const CNBString& text, uint16_t osType, bool pathsAllowed) {
    const char* refused = ManageRefusedChars(osType, pathsAllowed);
    if (refused == nullptr) {
        return true;
    }
    const char* bytes = text.GetText();
    for (int32_t i = 0; i < text.GetLength(); ++i) {
        // strchr also finds the terminating zero of the refused set, so without the first test a
        // zero byte in the text would count as refused.
        if (bytes[i] != '\0' && std::strchr(refused, bytes[i]) != nullptr) {
            return false;
        }
    }
    return true;
}

const char* CDBManageBaseDlg::InvalidCharsText(uint16_t osType, bool pathsAllowed) {
    if (ManageIsWindows(osType)) {
        return pathsAllowed ? "/ * ? \" < > |" : "\\ / : * ? \" < > |";
    }
    if (ManageIsSlashOnly(osType) && !pathsAllowed) {
        return "/";
    }
    return "";
}

void CDBManageBaseDlg::ShowInvalidCharsMessage(const char* format) const {
    const char* chars = InvalidCharsText(m_nServerOSType, m_bPathsAllowed != 0);
    if (*chars == '\0') {
        return;
    }
    CNBString text(format);
    text.Replace("%s", chars, 1);
    NBMessageBox(text, kMbOk);
}

void CDBManageBaseDlg::RemoveInvalidChars(CNBString& text, uint16_t osType, bool pathsAllowed) {
    if (pathsAllowed) {
        return;
    }
    const char* refused = ManageRefusedChars(osType, false);
    if (refused == nullptr) {
        return;
    }
    CNBString kept;
    const char* bytes = text.GetText();
    for (int32_t i = 0; i < text.GetLength(); ++i) {
        // Zero bytes are kept, in line with the check above. With paths off, "a:b/c" becomes "abc"
        // on Windows and "a:bc" on Linux; a text of refused characters alone becomes empty.
        if (std::strchr(refused, bytes[i]) == nullptr || bytes[i] == '\0') {
            kept.AppendChar(bytes[i]);
        }
    }
    text.TakeString(kept);
}

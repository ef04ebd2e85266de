/*
 * Builds three file names from one project id, one user id and one time stamp, and removes the
 * files of those names when the object is destroyed. The settings name is kept as a full path, the
 * two lexicon names without the folder, so the destructor joins the folder to the lexicons alone.
 */
#include "client/shell/client_spell_check_info.h"

#include "common/files/nb_file.h"
#include "common/time/date_time.h"

namespace nb_client_spell_check_info {

void DeleteIfThere(const CNBString& path) {
    CNBFile file(path.GetText());
    if (file.Exists()) {
        file.Delete();
    }
}

}  // namespace nb_client_spell_check_info

using namespace nb_client_spell_check_info;

CClientSpellCheckInfo::~CClientSpellCheckInfo() {
    if (!m_strSettingsFile.IsEmpty()) {
        DeleteIfThere(m_strSettingsFile);
    }
    for (const CNBString* lexicon : {&m_strUserLexicon, &m_strSystemLexicon}) {
        // An empty name is skipped, as the joined path would then be the bare folder.
        if (!lexicon->IsEmpty()) {
            CNBString path(m_strFolder);
            path.Append(lexicon->GetText());
            DeleteIfThere(path);
        }
    }
}

void CClientSpellCheckInfo::SetFileNames(const char* folder, int32_t projectId, int32_t userId) {
    CHVDateTime now;
    now.SetNow();
    CHVDateTime local;
    now.ToLocal(local);
    SetFileNamesAt(folder, projectId, userId, static_cast<int32_t>(local.ToTimeT()));
}

void CClientSpellCheckInfo::SetFileNamesAt(const char* folder, int32_t projectId, int32_t userId,
                                           int32_t seconds) {
    // Ids print as unsigned: -1 becomes 4294967295 in the name.
    const auto project = static_cast<uint32_t>(projectId);
    const auto user = static_cast<uint32_t>(userId);
    m_strFolder.Assign(folder != nullptr ? folder : "");
    CNBString name;
    name.Format(64, "SpellInfo_D%u_U%u_T%d.ini", project, user, seconds);
    // The folder is joined as given, with no separator added.
    m_strSettingsFile = m_strFolder;
    m_strSettingsFile.Append(name.GetText());
    m_strUserLexicon.Format(64, "user_D%u_U%u_T%d.tlx", project, user, seconds);
    m_strSystemLexicon.Format(64, "system_D%u_U%u_T%d.tlx", project, user, seconds);
}

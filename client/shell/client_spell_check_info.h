#pragma once
// CClientSpellCheckInfo: the names of the spelling engine's files for one
// project and one logged-on user (the settings file and the two user
// lexicons, in the folder given), and their removal when the project closes.
// The engine and the document's lexicon writing make the files; this object
// only names them and deletes them when it goes.
//
//     info.SetFileNames(tempFolder, projectId, userId);
//     // info.m_strSettingsFile: <folder>SpellInfo_D3_U17_T<seconds>.ini

#include <cstdint>

#include "common/nb_string.h"

class CClientSpellCheckInfo {
public:
    CClientSpellCheckInfo() = default;
    // Deletes the named files that exist.
    virtual ~CClientSpellCheckInfo();
    CClientSpellCheckInfo(const CClientSpellCheckInfo&) = delete;
    CClientSpellCheckInfo& operator=(const CClientSpellCheckInfo&) = delete;

    // Names the files after the project, the user (both unsigned) and the
    // local time in seconds since 1970; the folder ends in a separator.
    // Names given before are forgotten, their files left.
    void SetFileNames(const char* folder, int32_t projectId, int32_t userId);
    // The same with the seconds given.
    void SetFileNamesAt(const char* folder, int32_t projectId, int32_t userId, int32_t seconds);

    CNBString m_strFolder;
    // Full path.
    CNBString m_strSettingsFile;
    // File names in the folder.
    CNBString m_strUserLexicon;
    CNBString m_strSystemLexicon;
};

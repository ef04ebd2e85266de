/*
 * Turns the project's spelling settings and lexicon files into check sessions. The lexicons are
 * owned here and a session is handed only plain pointers to them, so the session is reset before a
 * lexicon is replaced or dropped. A pointer from OpenSession therefore must not be kept across
 * another OpenSession, WriteUserLexicon, SetMainLexicons or Close. SetMainLexicons has to open at
 * least one file before OpenSession can succeed. Changes to recorded settings go through
 * WriteSettings.
 */
#include "client/shell/spelling_state.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "model/spelling/lexicon.h"
#include "model/spelling/lexicon_list.h"
#include "model/spelling/spell_language.h"

namespace nb_spelling_state {

bool IsFolderThere(const std::string& path) {
    // stat follows symbolic links, so a link to a folder counts as a folder.
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool IsFileThere(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

std::vector<std::string> SplitFiles(const std::string& files) {
    std::vector<std::string> names;
    std::stringstream in(files);
    std::string name;
    while (std::getline(in, name, ',')) {
        // Empty names are dropped, since folder plus "" would name the folder itself:
        // "a.tlx,,b.tlx" gives two names. Spaces around a comma stay part of the name.
        if (!name.empty()) {
            names.push_back(name);
        }
    }
    return names;
}

}  // namespace nb_spelling_state

using namespace nb_spelling_state;

CNBSpellingState::~CNBSpellingState() {
    Close();
}

int32_t CNBSpellingState::SetSettingsFile(const std::string& path) {
    m_strSettingsFile = path;
    // Forgetting the last text forces a write, because the new file does not hold it even when no
    // setting changed.
    m_strWritten.clear();
    return WriteSettings();
}

int32_t CNBSpellingState::SetSuggestDepth(int32_t depth, int32_t count) {
    // Checked before anything is stored, so a refused call keeps the old depth and count.
    if (depth < 1 || depth > 100 || count < 1) {
        return nbspell::kErrUnsupported;
    }
    m_nSuggestDepth = depth;
    m_nSuggestCount = count;
    return WriteSettings();
}

int32_t CNBSpellingState::SetOption(uint32_t option, bool on) {
    // With bits 5 set, turning 4 off leaves 1, and turning 2 on gives 7.
    m_nOptions = on ? (m_nOptions | option) : (m_nOptions & ~option);
    return WriteSettings();
}

void CNBSpellingState::SetUserLexiconFiles(const std::string& folder, const std::string& userFile,
                                           const std::string& systemFile) {
    // Only the names change here; lexicons already open stay in use until WriteUserLexicon
    // replaces them.
    m_strUserFolder = folder;
    m_strUserFiles[kUserLexicon] = userFile;
    m_strUserFiles[kSystemLexicon] = systemFile;
}

std::string CNBSpellingState::UserLexiconPath(int32_t which) const {
    return m_strUserFolder + m_strUserFiles[which];
}

int32_t CNBSpellingState::WriteUserLexicon(int32_t which, const CUserLexiconInfo& words) {
    // which indexes the two-element arrays, so it is checked before any use.
    if (which != kUserLexicon && which != kSystemLexicon) {
        return nbspell::kErrBadLexicon;
    }
    if (m_strUserFiles[which].empty()) {
        return nbspell::kErrFileNotFound;
    }
    std::unique_ptr<CSpellLexicon> built;
    const int32_t made = words.BuildLexicon(built);
    if (made < 0 || built == nullptr) {
        // A build that reports success but yields no lexicon counts as out of memory.
        return made < 0 ? made : nbspell::kErrNoMemory;
    }
    const std::string path = UserLexiconPath(which);
    // Saved before anything is let go, so a failed save leaves the current session and lexicon in
    // place.
    int32_t status = built->GetEngineLexicon()->SaveToFile(path);
    if (status < 0) {
        return status;
    }
    // A check must not hold the lexicon that is replaced.
    m_pSession.reset();
    // Read into a local first: if the file cannot be opened, the previous lexicon stays, though
    // the session is already gone.
    std::unique_ptr<nbspell::CNBSpellLexicon> read;
    status = nbspell::CNBSpellLexicon::OpenFile(path, nbspell::kLanguageAny, read);
    if (status < 0) {
        return status;
    }
    m_pUserLexicons[which] = std::move(read);
    return nbspell::kOk;
}

int32_t CNBSpellingState::SaveUserLexicon() const {
    const nbspell::CNBSpellLexicon* user = m_pUserLexicons[kUserLexicon].get();
    return user != nullptr ? user->SaveToFile(user->FileName()) : nbspell::kErrBadLexicon;
}

int32_t CNBSpellingState::SetMainLexicons(int16_t languageId, const std::string& folder,
                                          const std::string& files) {
    m_pSession.reset();
    m_mainLexicons.clear();
    m_nLanguageId = languageId;
    const CSpellLanguage* language = FindSpellLanguage(languageId);
    // A language that is not found gets charset 1, the same as the member's initial value.
    m_nCharset = language != nullptr ? language->m_nCharSet : 1;
    // The language is recorded before the folder is looked at, so a missing folder still leaves
    // the new language set, with no main lexicon open.
    int32_t status = WriteSettings();
    if (status < 0) {
        return status;
    }
    if (!IsFolderThere(folder)) {
        return nbspell::kErrFileNotFound;
    }
    for (const std::string& name : SplitFiles(files)) {
        const std::string path = folder + name;
        // The shipped set may lack any of the language's files.
        if (!IsFileThere(path)) {
            continue;
        }
        std::unique_ptr<nbspell::CNBSpellLexicon> lexicon;
        status = nbspell::CNBSpellLexicon::OpenFile(path, languageId, lexicon);
        if (status < 0) {
            // One unreadable file drops those opened before it, so OpenSession returns null
            // instead of checking against part of the set.
            m_mainLexicons.clear();
            return status;
        }
        m_mainLexicons.push_back(std::move(lexicon));
    }
    return nbspell::kOk;
}

std::vector<std::string> CNBSpellingState::GetMainLexiconFiles() const {
    std::vector<std::string> names;
    for (const auto& lexicon : m_mainLexicons) {
        names.push_back(lexicon->FileName());
    }
    return names;
}

nbspell::CNBSpellSession* CNBSpellingState::OpenSession() {
    // The old session ends even when no new one can be made.
    m_pSession.reset();
    if (m_mainLexicons.empty()) {
        return nullptr;
    }
    std::vector<const nbspell::CNBSpellLexicon*> lexicons;
    // User lexicons go ahead of the main ones, and a slot not yet written is skipped.
    for (const auto& user : m_pUserLexicons) {
        if (user != nullptr) {
            lexicons.push_back(user.get());
        }
    }
    for (const auto& lexicon : m_mainLexicons) {
        lexicons.push_back(lexicon.get());
    }
    auto session = std::make_unique<nbspell::CNBSpellSession>();
    session->SetOptions(m_nOptions);
    // On a refusal the local session is destroyed and m_pSession stays null.
    if (session->SetCharset(m_nCharset) < 0 ||
        session->SetLexicons(lexicons.data(), lexicons.size()) < 0) {
        return nullptr;
    }
    m_pSession = std::move(session);
    return m_pSession.get();
}

void CNBSpellingState::Close() {
    m_pSession.reset();
    m_mainLexicons.clear();
    for (auto& user : m_pUserLexicons) {
        user.reset();
    }
}

int32_t CNBSpellingState::WriteSettings() {
    // Without a file this is a success; the values wait in the members until SetSettingsFile
    // writes them.
    if (m_strSettingsFile.empty()) {
        return nbspell::kOk;
    }
    std::ostringstream text;
    text << "Options=" << m_nOptions << "\nLanguage=" << m_nLanguageId
         << "\nSuggestDepth=" << m_nSuggestDepth << "\n";
    if (text.str() == m_strWritten) {
        return nbspell::kOk;
    }
    std::ofstream out(m_strSettingsFile, std::ios::binary | std::ios::trunc);
    if (!out) {
        return nbspell::kErrOpen;
    }
    out << text.str();
    // Flushing brings a write error out before the stream is tested. m_strWritten is updated only
    // after that, so a failed write is tried again at the next call.
    out.flush();
    if (!out) {
        return nbspell::kErrWrite;
    }
    m_strWritten = text.str();
    return nbspell::kOk;
}

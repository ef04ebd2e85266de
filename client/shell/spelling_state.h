#pragma once
// CNBSpellingState: what the spelling engine holds for the open project: the
// option bits, the suggestion depth, the settings file that records them, the
// two user lexicons (the person's words and the project's) read from their
// files, and the main lexicons of the language from the program's lexicons
// folder. Every check opens a session of its own from this state, so a check
// never meets settings another project left behind.
//
//     CNBSpellingState state;
//     state.SetSettingsFile(info.m_strSettingsFile.GetText());
//     state.SetUserLexiconFiles(folder, "user_D1_U4_T9.tlx", "system_D1_U4_T9.tlx");
//     state.WriteUserLexicon(CNBSpellingState::kUserLexicon, personalWords);
//     state.SetMainLexicons(SpellLanguageId('a', 'm'), programFolder + "lexicons/",
//                           "ssceam.tlx,ssceam2.clx,accent.tlx,correct.tlx,tech.tlx");
//     nbspell::CNBSpellSession* session = state.OpenSession();   // null: no dictionary
//
// Each operation answers the engine's status: 0, or a negative code whose
// text GetSpellEngineErrorText gives. User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/spell/spell_engine.h"

class CUserLexiconInfo;

class CNBSpellingState {
public:
    enum { kUserLexicon = 0, kSystemLexicon = 1 };

    CNBSpellingState() = default;
    ~CNBSpellingState();
    CNBSpellingState(const CNBSpellingState&) = delete;
    CNBSpellingState& operator=(const CNBSpellingState&) = delete;

    // The file that records the settings; written now and after each change.
    int32_t SetSettingsFile(const std::string& path);
    // depth 1..100.
    int32_t SetSuggestDepth(int32_t depth, int32_t count);
    // One engine option bit.
    int32_t SetOption(uint32_t option, bool on);
    // The folder ends in "/"; the names are in it. The first is the one the
    // person's added words go to.
    void SetUserLexiconFiles(const std::string& folder, const std::string& userFile,
                             const std::string& systemFile);
    // The words into the lexicon's file, which the state then reads back as
    // the lexicon checks use.
    int32_t WriteUserLexicon(int32_t which, const CUserLexiconInfo& words);
    // The lexicons of the language: the comma-separated files in the folder
    // (ending in "/"), in check order. A file the folder does not hold is
    // passed over; a missing folder, or a file that cannot be read, fails.
    int32_t SetMainLexicons(int16_t languageId, const std::string& folder,
                            const std::string& files);
    // Writes the person's lexicon to its file again, after words were added.
    int32_t SaveUserLexicon() const;

    // A new session over the state, the one before it closed; null while no
    // main lexicon is open (there is nothing to check against).
    nbspell::CNBSpellSession* OpenSession();
    // Null before its file was written.
    nbspell::CNBSpellLexicon* GetUserLexicon() const { return m_pUserLexicons[kUserLexicon].get(); }
    nbspell::CNBSpellLexicon* GetSystemLexicon() const {
        return m_pUserLexicons[kSystemLexicon].get();
    }
    // The session first, then every lexicon.
    void Close();

    uint32_t GetOptions() const { return m_nOptions; }
    int32_t GetSuggestDepth() const { return m_nSuggestDepth; }
    int32_t GetSuggestCount() const { return m_nSuggestCount; }
    int16_t GetLanguageId() const { return m_nLanguageId; }
    const std::string& GetSettingsFile() const { return m_strSettingsFile; }
    // The file names of the open main lexicons, in check order.
    std::vector<std::string> GetMainLexiconFiles() const;

private:
    int32_t WriteSettings();
    std::string UserLexiconPath(int32_t which) const;

    uint32_t m_nOptions = nbspell::kDefaultOptions;
    int32_t m_nSuggestDepth = 50;
    int32_t m_nSuggestCount = 16;
    int16_t m_nLanguageId = 0;
    int16_t m_nCharset = 1;
    std::string m_strSettingsFile;
    // What the settings file holds now, so that an unchanged setting writes
    // nothing.
    std::string m_strWritten;
    std::string m_strUserFolder;
    std::string m_strUserFiles[2];
    std::unique_ptr<nbspell::CNBSpellLexicon> m_pUserLexicons[2];
    std::vector<std::unique_ptr<nbspell::CNBSpellLexicon>> m_mainLexicons;
    std::unique_ptr<nbspell::CNBSpellSession> m_pSession;
};

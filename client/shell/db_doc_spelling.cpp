// The document's spell checking: the engine's files for the project and
// the person, the person's and the project's words, the options and the
// language's lexicons.

#include "client/shell/db_doc.h"

#include "client/widgets/message_box.h"
#include "common/dropdown_data.h"
#include "common/nb_string.h"
#include "model/options/db_options.h"
#include "model/spelling/spell_language.h"

namespace nb_db_doc_spelling {

// The person's options, in the order the engine is given them.
constexpr uint32_t kUserOptions[] = {0x1, 0x8, 0x4, 0x2, 0x40000, 0x200, 0x100, 0x4000, 0x8000};
// The language's, set after them.
constexpr uint32_t kLanguageOptions[] = {kSpellOptionFlagC, kSpellOptionFlagA, kSpellOptionFlagB};
constexpr char kSharedLexicons[] = ",accent.tlx,correct.tlx,tech.tlx";

// False, with the engine's text shown, for a negative status.
bool SpellStep(int32_t status) {
    if (status >= 0) {
        return true;
    }
    CNBString text;
    GetSpellEngineErrorText(status, text);
    NBMessageBox(text, kMbOk | kMbIconExclamation);
    return false;
}

}  // namespace nb_db_doc_spelling

using namespace nb_db_doc_spelling;

int16_t CDBDoc::SpellLanguageOf(const CUserLexiconInfo& info) const {
    if (info.GetLanguageId() != 0 || m_pProjectOptions == nullptr) {
        return info.GetLanguageId();
    }
    return m_pProjectOptions->GetLexiconInfo().GetLanguageId();
}

void CDBDoc::StartSpellChecking() {
    if (m_pLookup == nullptr) {
        return;
    }
    const std::string folder = GetTempFolder();
    // Without the private folder the files would land wherever the program runs.
    if (folder.empty() && !SpellStep(nbspell::kErrFileNotFound)) {
        return;
    }
    m_spellCheckInfo.SetFileNames(folder.c_str(), m_projectID, m_userID);
    if (!SpellStep(m_spelling.SetSettingsFile(m_spellCheckInfo.m_strSettingsFile.GetText())) ||
        !SetSuggestionDepth(m_lexiconInfo.GetLexiconSearch())) {
        return;
    }
    m_spelling.SetUserLexiconFiles(folder, m_spellCheckInfo.m_strUserLexicon.GetText(),
                                   m_spellCheckInfo.m_strSystemLexicon.GetText());
    const CUserLexiconInfo none;
    const CUserLexiconInfo& project =
        m_pProjectOptions != nullptr ? m_pProjectOptions->GetLexiconInfo() : none;
    if (!SpellStep(m_spelling.WriteUserLexicon(CNBSpellingState::kUserLexicon, m_lexiconInfo)) ||
        !SpellStep(m_spelling.WriteUserLexicon(CNBSpellingState::kSystemLexicon, project))) {
        return;
    }
    const int16_t language = SpellLanguageOf(m_lexiconInfo);
    if (ApplySpellCheckOptions(language, m_lexiconInfo.GetOptionBits())) {
        SetMainLexicons(language);
    }
}

bool CDBDoc::ApplyUserLexiconSettings(const CUserLexiconInfo& info) {
    m_lexiconInfo.GetWords().EmptyListAndDeleteContents();
    m_lexiconInfo = info;
    if (!SetSuggestionDepth(m_lexiconInfo.GetLexiconSearch()) ||
        !SpellStep(m_spelling.WriteUserLexicon(CNBSpellingState::kUserLexicon, m_lexiconInfo))) {
        return false;
    }
    const int16_t language = SpellLanguageOf(m_lexiconInfo);
    return ApplySpellCheckOptions(language, m_lexiconInfo.GetOptionBits()) &&
           SetMainLexicons(language);
}

bool CDBDoc::SetSuggestionDepth(int32_t setting) {
    int32_t depth = 0;
    int32_t count = 0;
    GetSpellSuggestionDepth(setting, depth, count);
    return SpellStep(m_spelling.SetSuggestDepth(depth, count));
}

bool CDBDoc::ApplySpellCheckOptions(int16_t languageId, int32_t optionBits) {
    for (const uint32_t option : kUserOptions) {
        if (!SpellStep(m_spelling.SetOption(option, (optionBits & option) != 0))) {
            return false;
        }
    }
    auto bits = static_cast<int32_t>(m_spelling.GetOptions());
    if (!ApplyLanguageOptions(languageId, bits)) {
        return true;
    }
    for (const uint32_t option : kLanguageOptions) {
        if (!SpellStep(m_spelling.SetOption(option, (bits & option) != 0))) {
            return false;
        }
    }
    return true;
}

bool CDBDoc::SetMainLexicons(int16_t languageId) {
    std::string files;
    if (const CSpellLanguage* language = FindSpellLanguage(languageId)) {
        files = language->m_szLexiconFiles;
    }
    files += kSharedLexicons;
    return SpellStep(
        m_spelling.SetMainLexicons(languageId, GetProgramFolder() + "lexicons/", files));
}

void CDBDoc::FillSpellLanguageDropdown(CNBDropdownData& dropdown) {
    if (m_pSpellLanguages == nullptr) {
        return;
    }
    FindLexiconLanguages(GetProgramFolder(), *m_pSpellLanguages);
    // Sorted apart, so that "Never" stays first whatever the names.
    CNBDropdownData languages;
    for (const int16_t code : *m_pSpellLanguages) {
        const CSpellLanguage* language = code != 0 ? FindSpellLanguage(code) : nullptr;
        if (language != nullptr) {
            languages.AddItemSorted(code, language->m_szName);
        }
    }
    dropdown.RemoveAll();
    dropdown.InsertItem(-1, 0, "Never");
    for (int32_t i = 1; i <= languages.GetCount(); ++i) {
        dropdown.InsertItemString(-1, languages.GetItemId(i), languages.GetItemTextPtr(i));
    }
}

nbspell::CNBSpellSession* CDBDoc::GetSpellSession() {
    return m_spelling.OpenSession();
}

nbspell::CNBSpellLexicon* CDBDoc::GetUserLexicon() {
    return m_spelling.GetUserLexicon();
}

bool CDBDoc::SendLexiconWords(const CLexiconWordList& words) {
    // The engine's file follows its lexicon, as it does for the first words.
    m_spelling.SaveUserLexicon();
    return AddWordsToUserLexicon(words);
}

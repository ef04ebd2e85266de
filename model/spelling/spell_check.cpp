#include "model/spelling/spell_check.h"

#include <memory>
#include <string>
#include <vector>

#include "model/spelling/lexicon.h"
#include "model/spelling/lexicon_list.h"
#include "model/spelling/spell_language.h"
#include "model/spelling/spell_results.h"

namespace {

// Suggestions for a reported word: the replacement of an automatic change
// alone, else the engine's suggestions at the user's depth.
int32_t SuggestFor(nbspell::CNBSpellSession& session, const nbspell::CNBSpellWordResult& word,
                   int32_t depth, int32_t count, std::vector<nbspell::CNBSpellSuggestion>& out) {
    out.clear();
    if ((word.m_nResult & nbspell::kResultAutoChange) != 0 && !word.m_strOtherWord.empty()) {
        out.push_back({word.m_strOtherWord, 100});
        return nbspell::kOk;
    }
    return session.Suggest(word.m_strWord, depth, static_cast<size_t>(count), out);
}

}  // namespace

int32_t CheckSpelling(const char* text, const CUserLexiconInfo& user,
                      const CUserLexiconInfo& project, const CLexiconList& lexicons,
                      CMisspelledWordResults& results, ESpellListFailure* failure) {
    results.SetCheckedText(text ? text : "");
    if (failure != nullptr) {
        *failure = ESpellListFailure::kNone;
    }
    const int16_t languageId =
        user.GetLanguageId() != 0 ? user.GetLanguageId() : project.GetLanguageId();

    std::unique_ptr<CSpellLexicon> userLexicon;
    std::unique_ptr<CSpellLexicon> projectLexicon;
    for (const int32_t built :
         {user.BuildLexicon(userLexicon), project.BuildLexicon(projectLexicon)}) {
        if (built < 0 && failure != nullptr) {
            *failure = built == CUserLexiconInfo::kBuildWordRefused
                           ? ESpellListFailure::kWordNotAdded
                           : ESpellListFailure::kNotOpened;
            return 0;
        }
    }

    const nbspell::CNBSpellLexicon* array[kLexiconArraySize];
    lexicons.BuildLexiconArray(array, languageId, userLexicon.get(), projectLexicon.get());

    int32_t depth = 0;
    int32_t count = 0;
    if (!GetSpellSuggestionDepth(user.GetLexiconSearch(), depth, count)) {
        GetSpellSuggestionDepth(1, depth, count);
    }
    int32_t options = user.GetOptionBits();
    ApplyLanguageOptions(languageId, options);
    const CSpellLanguage* language = FindSpellLanguage(languageId);

    nbspell::CNBSpellSession session;
    session.SetOptions(static_cast<uint32_t>(options));
    int32_t status = session.SetCharset(language ? language->m_nCharSet : 1);
    if (status >= 0) {
        status = session.SetLexicons(array, kLexiconArraySize);
    }
    if (status >= 0) {
        status = session.OpenBlock(results.GetCheckedText().GetText());
    }
    const bool ignoreCase = (static_cast<uint32_t>(options) & nbspell::kOptCaseSensitive) == 0;
    nbspell::CNBSpellWordResult word;
    std::vector<nbspell::CNBSpellSuggestion> suggestions;
    std::vector<CSpellEngineSuggestion> entries;
    while (status >= 0) {
        const int32_t result = session.CheckNextWord(word);
        if (result <= 0) {
            status = result;
            break;
        }
        status = SuggestFor(session, word, depth, count, suggestions);
        if (status < 0) {
            break;
        }
        entries.clear();
        for (const nbspell::CNBSpellSuggestion& suggestion : suggestions) {
            entries.push_back({suggestion.m_strWord.c_str(), suggestion.m_nScore});
        }
        results.AddMisspelledWord(word.m_strWord.c_str(), static_cast<int32_t>(word.NextOffset()),
                                  result, entries.data(), static_cast<int32_t>(entries.size()),
                                  ignoreCase);
    }
    return status < 0 ? status : 0;
}

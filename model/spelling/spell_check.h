#pragma once
// The server's spelling check of one text for a user: the user's and the
// project's personal words become lexicons of their own, the project cache's
// lexicons of the chosen language are added, and every word the engine
// reports is recorded with its suggestions.

#include <cstdint>

class CLexiconList;
class CMisspelledWordResults;
class CUserLexiconInfo;

// Why a personal word list could not become a lexicon.
enum class ESpellListFailure : int32_t {
    kNone = 0,
    kNotOpened,
    kWordNotAdded,
};

// The results receive the text (8-bit, in the language's character set) and
// what was found; offsets are byte offsets into it. The language is the
// user's, or the project's when the user chose none. 0, or the engine's
// negative error code (see GetSpellEngineErrorText). A personal list that
// cannot be built is logged; without failure it is left out of the check,
// with failure the step is told there and nothing is checked.
int32_t CheckSpelling(const char* text, const CUserLexiconInfo& user,
                      const CUserLexiconInfo& project, const CLexiconList& lexicons,
                      CMisspelledWordResults& results, ESpellListFailure* failure = nullptr);

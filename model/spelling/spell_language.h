#pragma once
// The languages the spelling engine can check, their lexicon files and the
// option bits each language needs, plus the engine's error texts.

#include <cstdint>

class CNBString;

struct CSpellLanguage {
    char m_szCode[3];
    char m_szName[61];
    // Comma-separated; the base language's files first for the legal and
    // medical variants.
    char m_szLexiconFiles[81];
    // The main compressed lexicon: always the last of m_szLexiconFiles.
    char m_szMainLexicon[81];
    // Two letters, the first in the high byte.
    int16_t m_nLanguageId;
    int16_t m_nFlagA;
    int16_t m_nFlagB;
    int16_t m_nFlagC;
    // The engine's character-set number of the language's lexicons.
    int16_t m_nCharSet;
};

inline constexpr int32_t kSpellLanguageCount = 52;

// Engine option bits that follow the language.
inline constexpr int32_t kSpellOptionFlagA = 0x800;
inline constexpr int32_t kSpellOptionFlagB = 0x1000;
inline constexpr int32_t kSpellOptionFlagC = 0x80000;

inline constexpr int16_t SpellLanguageId(char first, char second) {
    return static_cast<int16_t>((static_cast<uint8_t>(first) << 8) | static_cast<uint8_t>(second));
}

// The table in its fixed order; index 0 to kSpellLanguageCount - 1.
const CSpellLanguage* GetSpellLanguageTable();
// The first record with the id in table order, or null.
const CSpellLanguage* FindSpellLanguage(int16_t languageId);
// The record whose main compressed lexicon is the name (case counts), or null.
const CSpellLanguage* FindSpellLexiconEntry(const char* fileName);
// Sets or clears the language's option bits; an unknown id leaves them and
// answers false.
bool ApplyLanguageOptions(int16_t languageId, int32_t& optionBits);
// Settings 0, 1, 2 give depth 30, 50, 70 and count 16; any other 0, 0, false.
bool GetSpellSuggestionDepth(int32_t setting, int32_t& depth, int32_t& count);
// The text of an engine error code; "An unknown spell check error occurred"
// for a code without one.
void GetSpellEngineErrorText(int32_t code, CNBString& text);

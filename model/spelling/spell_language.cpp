#include "model/spelling/spell_language.h"

#include <cstring>
#include <string>

#include "common/nb_string.h"

namespace {

struct LanguageName {
    const char* code;
    const char* name;
};

constexpr LanguageName kLanguages[kSpellLanguageCount] = {
    {"af", "Afrikaans"},
    {"am", "American English"},
    {"ar", "Arabic"},
    {"be", "Byelorussian"},
    {"bg", "Bulgarian"},
    {"br", "British English"},
    {"ca", "Canadian English"},
    {"cs", "Czech"},
    {"da", "Danish"},
    {"du", "Dutch"},
    {"el", "Greek"},
    {"eo", "Esperanto"},
    {"et", "Estonian"},
    {"eu", "Basque"},
    {"fc", "French (Canadian)"},
    {"fi", "Finnish"},
    {"fo", "Faroese"},
    {"fr", "French (European)"},
    {"ge", "German"},
    {"hr", "Croatian"},
    {"hu", "Hungarian"},
    {"is", "Icelandic"},
    {"it", "Italian"},
    {"iw", "Hebrew"},
    {"ji", "Yiddish"},
    {"kl", "Greenlandic"},
    {"la", "American English Legal"},
    {"lb", "British English Legal"},
    {"lt", "Lithuanian"},
    {"lv", "Lativan"},
    {"ma", "American English Medical"},
    {"mb", "British English Medical"},
    {"mk", "Macedonian"},
    {"mt", "Maltese"},
    {"nb", "Norwegian (Bokmal)"},
    {"nn", "Norwegian (Nynorsk)"},
    {"pb", "Brazilian Portuguese"},
    {"pl", "Polish"},
    {"po", "Portuguese (Iberian)"},
    {"rm", "Romanic"},
    {"ro", "Romanian"},
    {"ru", "Russian"},
    {"sc", "Catalan"},
    {"si", "Swahili"},
    {"sk", "Slovak"},
    {"sl", "Slovenian"},
    {"sq", "Albanian"},
    {"sr", "Serbian"},
    {"sp", "Spanish"},
    {"sw", "Swedish"},
    {"tu", "Turkish"},
    {"uk", "Ukrainian"},
};

bool IsOneOf(const char* code, std::initializer_list<const char*> codes) {
    for (const char* c : codes) {
        if (std::strcmp(code, c) == 0) {
            return true;
        }
    }
    return false;
}

std::string LexiconPair(const char* letters) {
    return std::string("ssce") + letters + ".tlx,ssce" + letters + "2.clx";
}

// The legal and medical variants check against their base language too.
const char* BaseLanguageOf(const char* code) {
    if (IsOneOf(code, {"la", "ma"})) {
        return "am";
    }
    if (IsOneOf(code, {"lb", "mb"})) {
        return "br";
    }
    return nullptr;
}

int16_t CharSetOf(const char* code) {
    if (IsOneOf(code, {"cs", "hr", "hu", "pl", "ro", "sk", "sl"})) {
        return 2;
    }
    if (IsOneOf(code, {"eo", "mt"})) {
        return 3;
    }
    if (IsOneOf(code, {"et", "kl", "lt", "lv"})) {
        return 4;
    }
    if (IsOneOf(code, {"be", "bg", "mk", "ru", "sr", "uk"})) {
        return 5;
    }
    if (IsOneOf(code, {"ar"})) {
        return 6;
    }
    if (IsOneOf(code, {"el"})) {
        return 7;
    }
    if (IsOneOf(code, {"iw", "ji"})) {
        return 8;
    }
    if (IsOneOf(code, {"tu"})) {
        return 9;
    }
    return 1;
}

const char* IdLettersOf(const char* code) {
    static const LanguageName kIds[] = {
        {"fc", "fr"}, {"la", "ak"}, {"lb", "bn"}, {"ma", "al"}, {"mb", "bo"}};
    for (const LanguageName& id : kIds) {
        if (std::strcmp(code, id.code) == 0) {
            return id.name;
        }
    }
    return code;
}

void CopyText(char* target, size_t room, const std::string& text) {
    std::strncpy(target, text.c_str(), room - 1);
    target[room - 1] = '\0';
}

CSpellLanguage MakeLanguage(const LanguageName& language) {
    const char* code = language.code;
    CSpellLanguage record{};
    CopyText(record.m_szCode, sizeof record.m_szCode, code);
    CopyText(record.m_szName, sizeof record.m_szName, language.name);

    std::string files;
    if (const char* base = BaseLanguageOf(code)) {
        files = LexiconPair(base) + "," + LexiconPair(code);
    } else if (std::strcmp(code, "fc") == 0) {
        files = LexiconPair("fr");
    } else if (std::strcmp(code, "nn") == 0) {
        files = LexiconPair("no");
    } else {
        files = LexiconPair(code);
    }
    CopyText(record.m_szLexiconFiles, sizeof record.m_szLexiconFiles, files);
    CopyText(record.m_szMainLexicon, sizeof record.m_szMainLexicon,
             files.substr(files.rfind(',') + 1));

    const char* id = IdLettersOf(code);
    record.m_nLanguageId = SpellLanguageId(id[0], id[1]);
    record.m_nFlagA = IsOneOf(code, {"fc", "fr", "it"}) ? 1 : 0;
    record.m_nFlagB = IsOneOf(code, {"fi", "ge"}) ? 1 : 0;
    record.m_nFlagC = std::strcmp(code, "fc") != 0 ? 1 : 0;
    record.m_nCharSet = CharSetOf(code);
    return record;
}

struct LanguageTable {
    LanguageTable() {
        for (int32_t i = 0; i < kSpellLanguageCount; ++i) {
            m_records[i] = MakeLanguage(kLanguages[i]);
        }
    }
    CSpellLanguage m_records[kSpellLanguageCount];
};

void SetBit(int32_t& bits, int32_t bit, bool on) {
    bits = on ? (bits | bit) : (bits & ~bit);
}

struct ErrorText {
    int32_t code;
    const char* text;
};

constexpr ErrorText kErrorTexts[] = {
    {-2, "The spell check engine had an invalid session"},
    {-3, "The word specified in a parameter does not exist"},
    {-4, "The file specified in a parameter does not exist"},
    {-6, "The spell check action code is unrecognized"},
    {-7, "The spell check lexicon id does not match an open lexicon"},
    {-8, "The spell check results buffer is not large enough to hold the requested information"},
    {-9, "The spell check lexicon cannot be modified"},
    {-12, "The spell check engine failed to allocate memory"},
    {-13, "The spell check action is not currently supported"},
    {-14, "The lexicon could not be created because it already exists"},
    {-16, "The spell check block ID does not correspond to an open block"},
    {-17, "The user canceled the spell check operation"},
    {-19,
     "The spell check engine encountered an invalid word.  The word is either too long or "
     "contains unprintable characters"},
    {-20, "An out of sequence word error occurred while compressing a file"},
    {-22, "An error occurred while reading from a spell check file"},
    {-23, "An error occurred while writing to a spell check file"},
    {-24, "An error occurred while opening a spell check file"},
    {-25, "One of the spell check dialogs is already displayed"},
    {-26, "The format of the lexicon file could not be determined"},
};

}  // namespace

const CSpellLanguage* GetSpellLanguageTable() {
    static const LanguageTable table;
    return table.m_records;
}

const CSpellLanguage* FindSpellLanguage(int16_t languageId) {
    const CSpellLanguage* table = GetSpellLanguageTable();
    for (int32_t i = 0; i < kSpellLanguageCount; ++i) {
        if (table[i].m_nLanguageId == languageId) {
            return &table[i];
        }
    }
    return nullptr;
}

const CSpellLanguage* FindSpellLexiconEntry(const char* fileName) {
    if (!fileName) {
        return nullptr;
    }
    const CSpellLanguage* table = GetSpellLanguageTable();
    for (int32_t i = 0; i < kSpellLanguageCount; ++i) {
        if (std::strcmp(table[i].m_szMainLexicon, fileName) == 0) {
            return &table[i];
        }
    }
    return nullptr;
}

bool ApplyLanguageOptions(int16_t languageId, int32_t& optionBits) {
    const CSpellLanguage* language = FindSpellLanguage(languageId);
    if (!language) {
        return false;
    }
    SetBit(optionBits, kSpellOptionFlagC, language->m_nFlagC != 0);
    SetBit(optionBits, kSpellOptionFlagA, language->m_nFlagA != 0);
    SetBit(optionBits, kSpellOptionFlagB, language->m_nFlagB != 0);
    return true;
}

bool GetSpellSuggestionDepth(int32_t setting, int32_t& depth, int32_t& count) {
    if (setting < 0 || setting > 2) {
        depth = 0;
        count = 0;
        return false;
    }
    depth = 30 + 20 * setting;
    count = 16;
    return true;
}

void GetSpellEngineErrorText(int32_t code, CNBString& text) {
    for (const ErrorText& entry : kErrorTexts) {
        if (entry.code == code) {
            text.Assign(entry.text);
            return;
        }
    }
    text.Assign("An unknown spell check error occurred");
}

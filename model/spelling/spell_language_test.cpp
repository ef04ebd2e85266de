#include "model/spelling/spell_language.h"

#include <gtest/gtest.h>

#include <string>

#include "common/nb_string.h"

namespace {

struct LanguageCase {
    const char* code;
    const char* name;
    const char* files;
    const char* idLetters;
    int16_t flagA;
    int16_t flagB;
    int16_t flagC;
    int16_t charset;
};

// Written out record by record, not from the rules the table is built by.
const LanguageCase kCases[] = {
    {"af", "Afrikaans", "ssceaf.tlx,ssceaf2.clx", "af", 0, 0, 1, 1},
    {"am", "American English", "ssceam.tlx,ssceam2.clx", "am", 0, 0, 1, 1},
    {"ar", "Arabic", "sscear.tlx,sscear2.clx", "ar", 0, 0, 1, 6},
    {"be", "Byelorussian", "sscebe.tlx,sscebe2.clx", "be", 0, 0, 1, 5},
    {"bg", "Bulgarian", "sscebg.tlx,sscebg2.clx", "bg", 0, 0, 1, 5},
    {"br", "British English", "sscebr.tlx,sscebr2.clx", "br", 0, 0, 1, 1},
    {"ca", "Canadian English", "ssceca.tlx,ssceca2.clx", "ca", 0, 0, 1, 1},
    {"cs", "Czech", "sscecs.tlx,sscecs2.clx", "cs", 0, 0, 1, 2},
    {"da", "Danish", "ssceda.tlx,ssceda2.clx", "da", 0, 0, 1, 1},
    {"du", "Dutch", "sscedu.tlx,sscedu2.clx", "du", 0, 0, 1, 1},
    {"el", "Greek", "ssceel.tlx,ssceel2.clx", "el", 0, 0, 1, 7},
    {"eo", "Esperanto", "ssceeo.tlx,ssceeo2.clx", "eo", 0, 0, 1, 3},
    {"et", "Estonian", "ssceet.tlx,ssceet2.clx", "et", 0, 0, 1, 4},
    {"eu", "Basque", "ssceeu.tlx,ssceeu2.clx", "eu", 0, 0, 1, 1},
    {"fc", "French (Canadian)", "sscefr.tlx,sscefr2.clx", "fr", 1, 0, 0, 1},
    {"fi", "Finnish", "sscefi.tlx,sscefi2.clx", "fi", 0, 1, 1, 1},
    {"fo", "Faroese", "sscefo.tlx,sscefo2.clx", "fo", 0, 0, 1, 1},
    {"fr", "French (European)", "sscefr.tlx,sscefr2.clx", "fr", 1, 0, 1, 1},
    {"ge", "German", "sscege.tlx,sscege2.clx", "ge", 0, 1, 1, 1},
    {"hr", "Croatian", "sscehr.tlx,sscehr2.clx", "hr", 0, 0, 1, 2},
    {"hu", "Hungarian", "sscehu.tlx,sscehu2.clx", "hu", 0, 0, 1, 2},
    {"is", "Icelandic", "ssceis.tlx,ssceis2.clx", "is", 0, 0, 1, 1},
    {"it", "Italian", "ssceit.tlx,ssceit2.clx", "it", 1, 0, 1, 1},
    {"iw", "Hebrew", "ssceiw.tlx,ssceiw2.clx", "iw", 0, 0, 1, 8},
    {"ji", "Yiddish", "ssceji.tlx,ssceji2.clx", "ji", 0, 0, 1, 8},
    {"kl", "Greenlandic", "sscekl.tlx,sscekl2.clx", "kl", 0, 0, 1, 4},
    {"la", "American English Legal", "ssceam.tlx,ssceam2.clx,sscela.tlx,sscela2.clx", "ak", 0, 0, 1,
     1},
    {"lb", "British English Legal", "sscebr.tlx,sscebr2.clx,sscelb.tlx,sscelb2.clx", "bn", 0, 0, 1,
     1},
    {"lt", "Lithuanian", "sscelt.tlx,sscelt2.clx", "lt", 0, 0, 1, 4},
    {"lv", "Lativan", "sscelv.tlx,sscelv2.clx", "lv", 0, 0, 1, 4},
    {"ma", "American English Medical", "ssceam.tlx,ssceam2.clx,sscema.tlx,sscema2.clx", "al", 0, 0,
     1, 1},
    {"mb", "British English Medical", "sscebr.tlx,sscebr2.clx,sscemb.tlx,sscemb2.clx", "bo", 0, 0,
     1, 1},
    {"mk", "Macedonian", "sscemk.tlx,sscemk2.clx", "mk", 0, 0, 1, 5},
    {"mt", "Maltese", "sscemt.tlx,sscemt2.clx", "mt", 0, 0, 1, 3},
    {"nb", "Norwegian (Bokmal)", "sscenb.tlx,sscenb2.clx", "nb", 0, 0, 1, 1},
    {"nn", "Norwegian (Nynorsk)", "ssceno.tlx,ssceno2.clx", "nn", 0, 0, 1, 1},
    {"pb", "Brazilian Portuguese", "sscepb.tlx,sscepb2.clx", "pb", 0, 0, 1, 1},
    {"pl", "Polish", "sscepl.tlx,sscepl2.clx", "pl", 0, 0, 1, 2},
    {"po", "Portuguese (Iberian)", "sscepo.tlx,sscepo2.clx", "po", 0, 0, 1, 1},
    {"rm", "Romanic", "sscerm.tlx,sscerm2.clx", "rm", 0, 0, 1, 1},
    {"ro", "Romanian", "sscero.tlx,sscero2.clx", "ro", 0, 0, 1, 2},
    {"ru", "Russian", "ssceru.tlx,ssceru2.clx", "ru", 0, 0, 1, 5},
    {"sc", "Catalan", "sscesc.tlx,sscesc2.clx", "sc", 0, 0, 1, 1},
    {"si", "Swahili", "sscesi.tlx,sscesi2.clx", "si", 0, 0, 1, 1},
    {"sk", "Slovak", "sscesk.tlx,sscesk2.clx", "sk", 0, 0, 1, 2},
    {"sl", "Slovenian", "sscesl.tlx,sscesl2.clx", "sl", 0, 0, 1, 2},
    {"sq", "Albanian", "sscesq.tlx,sscesq2.clx", "sq", 0, 0, 1, 1},
    {"sr", "Serbian", "sscesr.tlx,sscesr2.clx", "sr", 0, 0, 1, 5},
    {"sp", "Spanish", "sscesp.tlx,sscesp2.clx", "sp", 0, 0, 1, 1},
    {"sw", "Swedish", "sscesw.tlx,sscesw2.clx", "sw", 0, 0, 1, 1},
    {"tu", "Turkish", "sscetu.tlx,sscetu2.clx", "tu", 0, 0, 1, 9},
    {"uk", "Ukrainian", "ssceuk.tlx,ssceuk2.clx", "uk", 0, 0, 1, 5},
};

int16_t Id(const char* letters) {
    return static_cast<int16_t>(letters[0] * 256 + letters[1]);
}

TEST(SpellLanguageTest, EveryRecordInTableOrder) {
    static_assert(sizeof kCases / sizeof kCases[0] == kSpellLanguageCount);
    const CSpellLanguage* table = GetSpellLanguageTable();
    for (int32_t i = 0; i < kSpellLanguageCount; ++i) {
        const LanguageCase& c = kCases[i];
        const CSpellLanguage& r = table[i];
        SCOPED_TRACE(c.code);
        EXPECT_STREQ(r.m_szCode, c.code);
        EXPECT_STREQ(r.m_szName, c.name);
        EXPECT_STREQ(r.m_szLexiconFiles, c.files);
        const std::string files(c.files);
        EXPECT_EQ(r.m_szMainLexicon, files.substr(files.rfind(',') + 1));
        EXPECT_EQ(r.m_nLanguageId, Id(c.idLetters));
        EXPECT_EQ(r.m_nFlagA, c.flagA);
        EXPECT_EQ(r.m_nFlagB, c.flagB);
        EXPECT_EQ(r.m_nFlagC, c.flagC);
        EXPECT_EQ(r.m_nCharSet, c.charset);
    }
    EXPECT_EQ(Id("af"), 'a' * 256 + 'f');
    EXPECT_EQ(Id("am"), 24941);
}

TEST(SpellLanguageTest, FindSpellLanguageTakesTheFirstOfAnId) {
    const CSpellLanguage* french = FindSpellLanguage(Id("fr"));
    ASSERT_NE(french, nullptr);
    EXPECT_STREQ(french->m_szCode, "fc");
    // The variants are found by their own ids, never by their codes.
    EXPECT_EQ(FindSpellLanguage(Id("la")), nullptr);
    ASSERT_NE(FindSpellLanguage(Id("ak")), nullptr);
    EXPECT_STREQ(FindSpellLanguage(Id("ak"))->m_szCode, "la");
    EXPECT_EQ(FindSpellLanguage(0), nullptr);
}

TEST(SpellLanguageTest, FindSpellLexiconEntryMatchesTheMainLexiconWithCase) {
    ASSERT_NE(FindSpellLexiconEntry("ssceam2.clx"), nullptr);
    EXPECT_STREQ(FindSpellLexiconEntry("ssceam2.clx")->m_szCode, "am");
    EXPECT_STREQ(FindSpellLexiconEntry("sscela2.clx")->m_szCode, "la");
    EXPECT_STREQ(FindSpellLexiconEntry("sscefr2.clx")->m_szCode, "fc");
    EXPECT_EQ(FindSpellLexiconEntry("SSCEAM2.CLX"), nullptr);
    EXPECT_EQ(FindSpellLexiconEntry("ssceam.tlx"), nullptr);
    EXPECT_EQ(FindSpellLexiconEntry(nullptr), nullptr);
}

TEST(SpellLanguageTest, ApplyLanguageOptionsSetsAndClearsTheLanguageBits) {
    struct Case {
        const char* idLetters;
        int32_t in;
        int32_t out;
        bool known;
    };
    const Case cases[] = {
        // fr finds French (Canadian): C cleared, A set.
        {"fr", 0x80000 | 0x1000, 0x800, true},
        {"it", 0, 0x80000 | 0x800, true},
        {"ge", 0x800 | 0x1, 0x80000 | 0x1000 | 0x1, true},
        {"am", 0x3CF80, (0x3CF80 | 0x80000) & ~0x800 & ~0x1000, true},
        {"zz", 0x12345, 0x12345, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.idLetters);
        int32_t bits = c.in;
        EXPECT_EQ(ApplyLanguageOptions(Id(c.idLetters), bits), c.known);
        EXPECT_EQ(bits, c.out);
    }
}

TEST(SpellLanguageTest, SuggestionDepthBySetting) {
    struct Case {
        int32_t setting;
        bool ok;
        int32_t depth;
        int32_t count;
    };
    const Case cases[] = {{0, true, 30, 16},
                          {1, true, 50, 16},
                          {2, true, 70, 16},
                          {3, false, 0, 0},
                          {-1, false, 0, 0}};
    for (const Case& c : cases) {
        int32_t depth = 99;
        int32_t count = 99;
        EXPECT_EQ(GetSpellSuggestionDepth(c.setting, depth, count), c.ok) << c.setting;
        EXPECT_EQ(depth, c.depth);
        EXPECT_EQ(count, c.count);
    }
}

TEST(SpellLanguageTest, EngineErrorTexts) {
    struct Case {
        int32_t code;
        const char* text;
    };
    const Case cases[] = {
        {-2, "The spell check engine had an invalid session"},
        {-3, "The word specified in a parameter does not exist"},
        {-4, "The file specified in a parameter does not exist"},
        {-6, "The spell check action code is unrecognized"},
        {-7, "The spell check lexicon id does not match an open lexicon"},
        {-8,
         "The spell check results buffer is not large enough to hold the requested "
         "information"},
        {-9, "The spell check lexicon cannot be modified"},
        {-12, "The spell check engine failed to allocate memory"},
        {-13, "The spell check action is not currently supported"},
        {-14, "The lexicon could not be created because it already exists"},
        {-16, "The spell check block ID does not correspond to an open block"},
        {-17, "The user canceled the spell check operation"},
        {-19,
         "The spell check engine encountered an invalid word.  The word is either too long "
         "or contains unprintable characters"},
        {-20, "An out of sequence word error occurred while compressing a file"},
        {-22, "An error occurred while reading from a spell check file"},
        {-23, "An error occurred while writing to a spell check file"},
        {-24, "An error occurred while opening a spell check file"},
        {-25, "One of the spell check dialogs is already displayed"},
        {-26, "The format of the lexicon file could not be determined"},
        {-5, "An unknown spell check error occurred"},
        {-27, "An unknown spell check error occurred"},
        {0, "An unknown spell check error occurred"},
    };
    for (const Case& c : cases) {
        CNBString text("stale");
        GetSpellEngineErrorText(c.code, text);
        EXPECT_STREQ(text.GetText(), c.text) << c.code;
    }
}

}  // namespace

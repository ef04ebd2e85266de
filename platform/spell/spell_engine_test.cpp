/*
 * Exercises lexicons and check sessions against the installed Hunspell en_US dictionary, small
 * dictionaries written for one test, and text lexicons in memory or on disk. SpellEngineTest loads
 * the American dictionary once for its suite and gives each test a fresh session, so options,
 * charset and lexicon list do not carry over while the dictionary is shared. A typical test sets
 * the lexicons, lets CheckAll walk a block to its end and compares words and byte offsets;
 * SuggestionWords does the same for suggestions. Block texts are bytes in the session's charset,
 * which is why accented letters are written as escapes.
 */
#include "platform/spell/spell_engine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_folder.h"

namespace nbspell {
namespace {

// The two letters are packed as high and low byte: 97 * 256 + 109 = 24941, which fits int16_t.
constexpr int16_t kAmericanEnglish = 'a' * 256 + 'm';

// Keeps a copy of each report, since CheckAll passes the same CNBSpellWordResult to every
// CheckNextWord call. The replacement word is not kept; tests that need it call CheckNextWord
// themselves.
struct CReported {
    std::string m_strWord;
    uint32_t m_nOffset;
    uint32_t m_nLength;
    int32_t m_nResult;
};

// The session needs its lexicons beforehand. OpenBlock puts the cursor back at the start, so one
// session can run through many texts.
std::vector<CReported> CheckAll(CNBSpellSession& session, const std::string& text) {
    std::vector<CReported> out;
    EXPECT_EQ(session.OpenBlock(text), kOk);
    CNBSpellWordResult word;
    int32_t rc;
    while ((rc = session.CheckNextWord(word)) > 0) {
        EXPECT_EQ(rc, word.m_nResult);
        out.push_back({word.m_strWord, word.m_nOffset, word.m_nLength, word.m_nResult});
    }
    // The loop also stops on a negative error, which would otherwise look like a text with fewer
    // mistakes.
    EXPECT_EQ(rc, kEndOfBlock);
    return out;
}

// Checks the score range on the way: depth 50 allows scores from 50 to 100. At most 16 suggestions
// are asked for, so a word missing from the result may only have ranked too low.
std::vector<std::string> SuggestionWords(CNBSpellSession& session, const std::string& word,
                                         int32_t depth = 50) {
    std::vector<CNBSpellSuggestion> suggestions;
    EXPECT_EQ(session.Suggest(word, depth, 16, suggestions), kOk);
    std::vector<std::string> words;
    for (const CNBSpellSuggestion& s : suggestions) {
        EXPECT_GE(s.m_nScore, 100 - depth);
        EXPECT_LE(s.m_nScore, 100);
        words.push_back(s.m_strWord);
    }
    return words;
}

bool Contains(const std::vector<std::string>& words, const std::string& word) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

class SpellEngineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(CNBSpellLexicon::OpenDictionary(NBSpellDictionaryForLanguage("am"),
                                                  kAmericanEnglish, s_dict),
                  kOk);
    }
    // Frees the dictionary when the suite ends and not during static destruction, when other
    // globals may already be gone.
    static void TearDownTestSuite() { s_dict.reset(); }

    // The vector is gone when this returns, so the tests rely on the session keeping the pointers
    // and not the array. The lexicons themselves must live until the last check. A failed
    // assertion leaves only this helper, and the calling test goes on.
    void UseLexicons(std::vector<const CNBSpellLexicon*> lexicons) {
        ASSERT_EQ(m_session.SetLexicons(lexicons.data(), lexicons.size()), kOk);
    }

    static std::unique_ptr<CNBSpellLexicon> s_dict;
    CNBSpellSession m_session;
};

std::unique_ptr<CNBSpellLexicon> SpellEngineTest::s_dict;

TEST_F(SpellEngineTest, EnglishTextReportsMisspellingsAtTheirOffsetsWithSuggestions) {
    UseLexicons({s_dict.get()});
    const std::string text =
        "Yesterday the team recieved a report about a crash. The developer who fixed it wrote a "
        "short note, and the tester confirmed that the behavior was definately gone.\r\n"
        "Nothing else was sent.";
    std::vector<CReported> found = CheckAll(m_session, text);
    // Exactly two reports also means that the sentence ends, the comma and the CRLF inside the
    // block raise none.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].m_strWord, "recieved");
    EXPECT_EQ(found[0].m_nOffset, text.find("recieved"));
    EXPECT_EQ(found[0].m_nLength, 8u);
    EXPECT_EQ(found[0].m_nResult, kResultMisspelled);
    EXPECT_EQ(found[1].m_strWord, "definately");
    EXPECT_EQ(found[1].m_nOffset, text.find("definately"));

    EXPECT_TRUE(Contains(SuggestionWords(m_session, "recieved"), "received"));
    EXPECT_TRUE(Contains(SuggestionWords(m_session, "definately"), "definitely"));
}

// A dictionary of two files in a temporary directory, with the words in the
// encoding its SET line names.
class CTempDictionary {
public:
    // Each stream is a temporary that closes at the end of its statement, so both files are
    // complete when the constructor returns. The words must begin with a line holding their count,
    // as a Hunspell .dic file does: "3" before three words.
    CTempDictionary(const std::string& set, const std::string& words) {
        std::ofstream(m_folder.Path("test.aff"), std::ios::binary) << "SET " << set << "\n";
        std::ofstream(m_folder.Path("test.dic"), std::ios::binary) << words;
    }
    std::string Base() const { return m_folder.Path("test"); }

private:
    // Owns the directory of both files, so the object has to outlive the OpenDictionary call that
    // reads them.
    NBTempFolder m_folder;
};

TEST_F(SpellEngineTest, AccentedWindows1252WordsKeepByteOffsets) {
    UseLexicons({s_dict.get()});
    // Windows-1252: one byte a letter (0xE9 e-acute); in UTF-8 it takes two,
    // which would shift every later offset. Debian's en_US has no accented words.
    const std::string text = "Her caf\xE9 order was wrnog.";
    std::vector<CReported> found = CheckAll(m_session, text);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].m_strWord, "caf\xE9");
    EXPECT_EQ(found[0].m_nOffset, 4u);
    EXPECT_EQ(found[0].m_nLength, 4u);
    EXPECT_EQ(found[1].m_strWord, "wrnog");
    // The word starts at byte 19: 4 for "Her ", 4 for the accented word, 11 for " order was ".
    // With a two-byte letter it would be 20.
    EXPECT_EQ(found[1].m_nOffset, text.find("wrnog"));
    EXPECT_TRUE(Contains(SuggestionWords(m_session, "caf\xE9"), "cafe"));
}

TEST_F(SpellEngineTest, WordsAreConvertedToTheDictionaryEncoding) {
    // The same words, once in UTF-8 and once in ISO 8859-15 bytes; the text is
    // Windows-1252 (0x9C is oe there, 0xBD in ISO 8859-15).
    CTempDictionary utf8("UTF-8", "3\ncaf\xC3\xA9\nna\xC3\xAFve\nc\xC5\x93ur\n");
    CTempDictionary latin("ISO8859-15", "3\ncaf\xE9\nna\xEFve\nc\xBDur\n");
    // An escape takes in every hex digit that follows it. These words work because "v", "u" and
    // the space are none; a letter from a to f right after an escape would need the literal split
    // in two.
    const std::string text = "caf\xE9 na\xEFve c\x9Cur caf\xE8";
    for (const CTempDictionary* dictionary : {&utf8, &latin}) {
        std::unique_ptr<CNBSpellLexicon> dict;
        ASSERT_EQ(CNBSpellLexicon::OpenDictionary(dictionary->Base(), kLanguageAny, dict), kOk);
        // Replaces the pointer from the round before, whose dictionary was destroyed at the end of
        // that round; it has to happen before the next check.
        UseLexicons({dict.get()});
        std::vector<CReported> found = CheckAll(m_session, text);
        ASSERT_EQ(found.size(), 1u) << dictionary->Base();
        EXPECT_EQ(found[0].m_strWord, "caf\xE8");
        // The words before it take 4, 5 and 4 bytes and three spaces follow them, 16 in all,
        // whichever encoding the dictionary has.
        EXPECT_EQ(found[0].m_nOffset, 16u);
        EXPECT_TRUE(Contains(SuggestionWords(m_session, "caf\xE8"), "caf\xE9"));
    }
}

TEST_F(SpellEngineTest, UserLexiconWordIsAccepted) {
    const std::string text = "Nimbra tracks the issues.";
    UseLexicons({s_dict.get()});
    // The baseline: the dictionary alone reports the name, so the empty result further down must
    // come from the user lexicon.
    ASSERT_EQ(CheckAll(m_session, text).size(), 1u);

    std::unique_ptr<CNBSpellLexicon> user;
    ASSERT_EQ(CNBSpellLexicon::CreateTemporary(4, kLanguageAny, user), kOk);
    EXPECT_EQ(user->Format(), kFormatText);
    ASSERT_EQ(user->AddWord("Nimbra", kActionIgnore, ""), kOk);
    EXPECT_EQ(user->WordCount(), 1u);
    // The null entry stands for a gap in the lexicon array, which the session has to skip without
    // losing the dictionary after it.
    UseLexicons({user.get(), nullptr, s_dict.get()});
    EXPECT_TRUE(CheckAll(m_session, text).empty());
    // The personal word is offered for a near miss.
    EXPECT_TRUE(Contains(SuggestionWords(m_session, "Nimbar"), "Nimbra"));
}

TEST_F(SpellEngineTest, LexiconActionsDecideBeforeTheDictionary) {
    std::unique_ptr<CNBSpellLexicon> lex;
    ASSERT_EQ(CNBSpellLexicon::CreateTemporary(4, kLanguageAny, lex), kOk);
    ASSERT_EQ(lex->AddWord("teh", kActionAutoChange, "the"), kOk);
    ASSERT_EQ(lex->AddWord("irregardless", kActionConditionalChange, "regardless"), kOk);
    // The dictionary accepts this American spelling, so a report for it shows that the exclude
    // action wins over a dictionary that knows the word.
    ASSERT_EQ(lex->AddWord("color", kActionExclude, ""), kOk);
    UseLexicons({lex.get(), s_dict.get()});

    const std::string text = "teh color was irregardless";
    ASSERT_EQ(m_session.OpenBlock(text), kOk);
    CNBSpellWordResult w;
    // The comparison is exact: an automatic change comes back as its own bit, without
    // kResultMisspelled beside it.
    ASSERT_EQ(m_session.CheckNextWord(w), kResultAutoChange);
    EXPECT_EQ(w.m_strOtherWord, "the");
    // "teh" starts at 0 and is 3 bytes long, so checking would go on at 3.
    EXPECT_EQ(w.NextOffset(), 3u);
    ASSERT_EQ(m_session.CheckNextWord(w), kResultMisspelled);
    EXPECT_EQ(w.m_strWord, "color");
    ASSERT_EQ(m_session.CheckNextWord(w), kResultConditionalChange);
    EXPECT_EQ(w.m_strOtherWord, "regardless");
    EXPECT_EQ(m_session.CheckNextWord(w), kEndOfBlock);
}

TEST_F(SpellEngineTest, OptionBitsChooseWhatIsReported) {
    UseLexicons({s_dict.get()});
    struct Case {
        uint32_t options;
        const char* text;
        std::vector<std::string> reported;
    };
    // kDefaultOptions is 0x3CF80. Its last hex digit is 0, so the four ignore bits 0x1 to 0x8 are
    // off and rows add them with |; 0x100, 0x200 and 0x20000 are on, and rows take them out with &
    // ~. A doubled pair gives one report, not two. With markup skipping off, the names inside both
    // tags are checked as words, hence "qzx" twice.
    const Case cases[] = {
        {kDefaultOptions, "XQZT Zorblat abc123 the the end", {"XQZT", "Zorblat", "abc123", "the"}},
        {kDefaultOptions | kOptIgnoreAllCaps, "XQZT fine", {}},
        {kDefaultOptions | kOptIgnoreCapitalized, "Zorblat fine", {}},
        {kDefaultOptions | kOptIgnoreMixedCase, "zOrBlat fine", {}},
        {kDefaultOptions | kOptIgnoreWithDigits, "abc123 fine", {}},
        {kDefaultOptions & ~kOptReportDoubled, "the the end", {}},
        {kDefaultOptions & ~kOptReportSpelling, "zorblat the the", {"the"}},
        // Punctuation between repeats is no doubled word; numbers are never checked.
        {kDefaultOptions, "end. End 1999 1999", {}},
        {kDefaultOptions, "<b>zorblat</b> text", {"zorblat"}},
        {kDefaultOptions & ~kOptIgnoreMarkup, "<qzx>fine</qzx>", {"qzx", "qzx"}},
        {kDefaultOptions, "the tester's well-known don't", {}},
    };
    for (const Case& c : cases) {
        // One session serves all rows, so each has to set the complete bit set; nothing is left
        // from the row before.
        m_session.SetOptions(c.options);
        std::vector<std::string> words;
        for (const CReported& r : CheckAll(m_session, c.text)) words.push_back(r.m_strWord);
        EXPECT_EQ(words, c.reported) << c.text;
    }
}

TEST_F(SpellEngineTest, TextLexiconFileRoundTrip) {
    const NBTempFolder temp;
    ASSERT_TRUE(temp.Ok());
    const std::string dir = temp.Root();
    const std::string path = std::string(dir) + "/sscetest.tlx";
    {
        std::ofstream out(path, std::ios::binary);
        // Written by hand: a comment, a blank line, each action form, CRLF
        // and LF line ends, a Windows-1252 letter.
        out << "# personal words\r\nNimbra\r\nteh\ta\tthe\r\n\r\ncaf\xE9s\r\n"
               "recieve\tc\treceive\nalot\te\n";
    }
    std::unique_ptr<CNBSpellLexicon> lex;
    ASSERT_EQ(CNBSpellLexicon::OpenFile(path, kAmericanEnglish, lex), kOk);
    EXPECT_EQ(lex->FileName(), path);
    EXPECT_EQ(lex->Format(), kFormatText);
    // Nimbra, teh, the accented word, recieve and alot; the comment and the blank line add
    // nothing.
    EXPECT_EQ(lex->WordCount(), 5u);
    struct Entry {
        const char* word;
        int16_t action;
        const char* other;
    };
    // "TEH" finds the entry "teh" because FindWord ignores case unless told otherwise.
    for (const Entry& e :
         {Entry{"Nimbra", kActionIgnore, ""}, Entry{"TEH", kActionAutoChange, "the"},
          Entry{"caf\xE9s", kActionIgnore, ""},
          Entry{"recieve", kActionConditionalChange, "receive"},
          Entry{"alot", kActionExclude, ""}}) {
        int16_t action = 0;
        // A leftover value shows that FindWord clears the other word for entries that have no
        // replacement.
        std::string other = "stale";
        ASSERT_EQ(lex->FindWord(e.word, action, other), kOk) << e.word;
        EXPECT_EQ(action, e.action) << e.word;
        EXPECT_EQ(other, e.other) << e.word;
    }
    int16_t action = 0;
    std::string other;
    EXPECT_EQ(lex->FindWord("personal", action, other), kErrWordNotFound) << "a comment is no word";

    // Saved in the same form: one entry a line, CRLF, the action and
    // replacement only where they are not the plain accepted word.
    const std::string copy = std::string(dir) + "/copy.tlx";
    ASSERT_EQ(lex->SaveToFile(copy), kOk);
    // Binary mode keeps the carriage returns, so getline leaves one at the end of each line and
    // the CRLF ends can be checked.
    std::ifstream saved(copy, std::ios::binary);
    std::multiset<std::string> lines;
    for (std::string line; std::getline(saved, line);) {
        lines.insert(line);
    }
    // A multiset leaves the order of lines open but still catches an entry written twice. "alot"
    // is saved with a tab before its empty replacement, while the handwritten line had none; both
    // forms load.
    EXPECT_EQ(lines, (std::multiset<std::string>{"Nimbra\r", "teh\ta\tthe\r", "caf\xE9s\r",
                                                 "recieve\tc\treceive\r", "alot\te\t\r"}));
    std::unique_ptr<CNBSpellLexicon> again;
    ASSERT_EQ(CNBSpellLexicon::OpenFile(copy, kAmericanEnglish, again), kOk);
    EXPECT_EQ(again->WordCount(), 5u);
    EXPECT_EQ(again->FindWord("teh", action, other), kOk);
    EXPECT_EQ(other, "the");
    EXPECT_EQ(again->DeleteWord("teh"), kOk);
    EXPECT_EQ(again->FindWord("teh", action, other), kErrWordNotFound);

    // A .clx names the dictionary it stands for.
    const std::string clx = std::string(dir) + "/ssceam2.clx";
    {
        std::ofstream out(clx, std::ios::binary);
        // The line end must not become part of the name, or "en_US" would not be found. No
        // .aff/.dic pair lies beside the file, so the name inside it decides.
        out << "en_US\r\n";
    }
    std::unique_ptr<CNBSpellLexicon> main;
    ASSERT_EQ(CNBSpellLexicon::OpenFile(clx, kAmericanEnglish, main), kOk);
    EXPECT_EQ(main->Format(), kFormatDictionary);
    EXPECT_EQ(main->LanguageId(), kAmericanEnglish);
}

TEST_F(SpellEngineTest, ErrorsAreTheEngineCodes) {
    std::unique_ptr<CNBSpellLexicon> lex;
    EXPECT_EQ(CNBSpellLexicon::OpenDictionary("xx_XX", kAmericanEnglish, lex), kErrFileNotFound);
    EXPECT_EQ(lex, nullptr);
    // From a dictionary directory called hunspell this would lead back to en_US, so the error
    // shows that a relative step in a name is not followed.
    EXPECT_EQ(CNBSpellLexicon::OpenDictionary("../hunspell/en_US", kAmericanEnglish, lex),
              kErrFileNotFound);
    EXPECT_EQ(CNBSpellLexicon::OpenDictionary("en US", kAmericanEnglish, lex), kErrFileNotFound);
    EXPECT_EQ(CNBSpellLexicon::OpenFile("/nonexistent/ssceam2.clx", kAmericanEnglish, lex),
              kErrFileNotFound);
    EXPECT_EQ(CNBSpellLexicon::OpenFile("/nonexistent/sscear.tlx", kAmericanEnglish, lex),
              kErrFileNotFound);
    // The extension alone selects the format, and this name has neither of the two.
    EXPECT_EQ(CNBSpellLexicon::OpenFile("/etc/hostname", kAmericanEnglish, lex), kErrUnknownFormat);

    EXPECT_EQ(s_dict->AddWord("word", kActionIgnore, ""), kErrLexiconReadOnly);
    ASSERT_EQ(CNBSpellLexicon::CreateTemporary(1, kLanguageAny, lex), kOk);
    EXPECT_EQ(lex->AddWord("word", 'x', ""), kErrBadAction);
    EXPECT_EQ(lex->AddWord("", kActionIgnore, ""), kErrInvalidWord);
    // One byte more than kMaxWordBytes.
    EXPECT_EQ(lex->AddWord(std::string(81, 'a'), kActionIgnore, ""), kErrInvalidWord);
    // A tab separates the fields of a .tlx line, so a word containing one could not be read back.
    EXPECT_EQ(lex->AddWord("tab\tword", kActionIgnore, ""), kErrInvalidWord);
    EXPECT_EQ(lex->AddWord("teh", kActionAutoChange, ""), kErrInvalidWord);
    EXPECT_EQ(lex->DeleteWord("absent"), kErrWordNotFound);
    // None of the refused words left an entry behind.
    EXPECT_EQ(lex->WordCount(), 0u);

    CNBSpellWordResult w;
    std::vector<CNBSpellSuggestion> suggestions;
    // The order matters from here on: without lexicons the session itself is invalid, and only
    // once they are set does the missing block become the error.
    EXPECT_EQ(m_session.CheckNextWord(w), kErrInvalidSession);
    EXPECT_EQ(m_session.Suggest("word", 50, 16, suggestions), kErrInvalidSession);
    UseLexicons({s_dict.get()});
    EXPECT_EQ(m_session.CheckNextWord(w), kErrBadBlock);
    EXPECT_EQ(m_session.Suggest("", 50, 16, suggestions), kErrInvalidWord);
    // One more than kMaxSessionLexicons. Repeating the same pointer is enough, since the count is
    // what gets refused.
    std::vector<const CNBSpellLexicon*> eleven(11, s_dict.get());
    EXPECT_EQ(m_session.SetLexicons(eleven.data(), eleven.size()), kErrBufferTooSmall);
    EXPECT_EQ(m_session.SetCharset(10), kErrUnsupported);
    EXPECT_EQ(m_session.SetCharset(0), kErrUnsupported);
    // 10 and 0 are the neighbours of the valid numbers 1 to 9; a refused number leaves the former
    // charset in place.
    EXPECT_EQ(m_session.GetCharset(), 1);
}

TEST_F(SpellEngineTest, ClosedLexiconFindsNothing) {
    std::unique_ptr<CNBSpellLexicon> user;
    ASSERT_EQ(CNBSpellLexicon::CreateTemporary(1, kLanguageAny, user), kOk);
    ASSERT_EQ(user->AddWord("zorblat", kActionIgnore, ""), kOk);
    UseLexicons({user.get(), s_dict.get()});
    EXPECT_TRUE(CheckAll(m_session, "zorblat").empty());
    // Close empties the lexicon but the object stays, so the session's pointer to it remains valid
    // and the next check falls through to the dictionary.
    EXPECT_TRUE(user->Close());
    EXPECT_EQ(CheckAll(m_session, "zorblat").size(), 1u);
    EXPECT_EQ(user->AddWord("zorblat", kActionIgnore, ""), kErrBadLexicon);
}

TEST_F(SpellEngineTest, TextLexiconListsItsWordsInByteOrder) {
    std::unique_ptr<CNBSpellLexicon> user;
    ASSERT_EQ(CNBSpellLexicon::CreateTemporary(4, kLanguageAny, user), kOk);
    ASSERT_EQ(user->AddWord("zorblat", kActionIgnore, ""), kOk);
    // Spellings that differ only in case are two words; "\xE9" is e acute.
    ASSERT_EQ(user->AddWord("Caf\xE9", kActionIgnore, ""), kOk);
    ASSERT_EQ(user->AddWord("caf\xE9", kActionAutoChange, "cafe"), kOk);
    // Adding the same spelling again replaces its action, so the list below holds it once.
    ASSERT_EQ(user->AddWord("zorblat", kActionExclude, ""), kOk);
    // The old content shows that ListWords replaces the vector and does not append to it.
    std::vector<std::string> words{"left over"};
    ASSERT_EQ(user->ListWords(words), kOk);
    // Byte order puts "C" (0x43) before "c" (0x63), and "z" (0x7A) last.
    EXPECT_EQ(words, (std::vector<std::string>{"Caf\xE9", "caf\xE9", "zorblat"}));

    // A charset that cannot hold a word leaves it out (CP1251 has no e acute).
    ASSERT_EQ(user->ListWords(words, 5), kOk);
    EXPECT_EQ(words, std::vector<std::string>{"zorblat"});

    EXPECT_EQ(s_dict->ListWords(words), kErrLexiconReadOnly);
    // The output is emptied on the error path too, so no words of the earlier call remain.
    EXPECT_TRUE(words.empty());
    EXPECT_TRUE(user->Close());
    EXPECT_EQ(user->ListWords(words), kErrBadLexicon);
}

TEST_F(SpellEngineTest, SessionsOnThreadsShareOneDictionary) {
    const std::string text = "The tester recieved teh report and fixed the the crash.";
    // Sized before the threads start, so no element moves and each thread writes its own without a
    // lock.
    std::vector<std::vector<std::string>> results(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < results.size(); ++t) {
        // The index is captured by value because the loop changes it while threads run. The
        // references stay valid because all threads are joined before the test returns.
        threads.emplace_back([&, t] {
            CNBSpellSession session;
            const CNBSpellLexicon* lexicons[] = {s_dict.get()};
            session.SetLexicons(lexicons, 1);
            for (int round = 0; round < 5; ++round) {
                std::vector<std::string> words;
                session.OpenBlock(text);
                CNBSpellWordResult w;
                while (session.CheckNextWord(w) > 0) words.push_back(w.m_strWord);
                std::vector<CNBSpellSuggestion> s;
                session.Suggest("recieved", 50, 16, s);
                if (!s.empty())
                    words.push_back(s.front().m_strWord);
                // Each round overwrites the last, so the comparison sees the fifth.
                results[t] = words;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    // The first three are the block's reports, with "the" from the doubled pair; the fourth is the
    // best suggestion for "recieved".
    const std::vector<std::string> expected = {"recieved", "teh", "the", "received"};
    for (const auto& r : results) EXPECT_EQ(r, expected);
}

TEST(SpellCharsetTest, NamesAndDictionaries) {
    EXPECT_STREQ(NBSpellCharsetName(1), "CP1252");
    EXPECT_STREQ(NBSpellCharsetName(5), "CP1251");
    EXPECT_EQ(NBSpellCharsetName(0), nullptr);
    // The codes are the engine's own and not ISO 639: "br" is British English and "ge" German.
    EXPECT_STREQ(NBSpellDictionaryForLanguage("br"), "en_GB");
    EXPECT_STREQ(NBSpellDictionaryForLanguage("ge"), "de_DE");
    EXPECT_EQ(NBSpellDictionaryForLanguage("zz"), nullptr);
}

TEST_F(SpellEngineTest, CyrillicBlockOffsetsAreBytes) {
    // Charset 5 texts are Windows-1251: each Cyrillic letter one byte. With an
    // English dictionary the Cyrillic word is misspelled, at its byte offset.
    UseLexicons({s_dict.get()});
    // Has to precede OpenBlock, which CheckAll calls.
    ASSERT_EQ(m_session.SetCharset(5), kOk);
    const std::string text = "word \xEF\xF0\xE8\xE2\xE5\xF2 end";  // "privet" in Cyrillic
    std::vector<CReported> found = CheckAll(m_session, text);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].m_nOffset, 5u);
    // Six letters, six bytes; in UTF-8 the word would take twelve.
    EXPECT_EQ(found[0].m_nLength, 6u);
    EXPECT_EQ(found[0].m_strWord, text.substr(5, 6));
}

}  // namespace
}  // namespace nbspell

/*
 * Checks where lexicons are filed, the order in which they reach the engine, and how personal
 * words become an engine lexicon. The fixture writes small lexicon files into a temporary folder
 * and opens them with the real engine, so names, kinds and word counts come from actual files. The
 * build tests need no files; one of them replaces the log hook for a while to read the message of
 * a failed build.
 */
#include "model/spelling/lexicon_list.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/log_hook.h"
#include "model/spelling/lexicon.h"
#include "tests/support/temp_folder.h"

namespace {

// Two letters packed into one id, the first in the high byte: 97 * 256 + 109 = 24941.
constexpr int16_t kAmerican = 'a' * 256 + 'm';
constexpr int16_t kBritish = 'b' * 256 + 'r';

class LexiconDir : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running without a folder.
        ASSERT_TRUE(m_temp.Ok());
        m_dir = m_temp.Root();
    }

    std::string Write(const std::string& name, const std::string& content) {
        const std::string path = m_dir + "/" + name;
        // The temporary stream is closed at the end of this statement, so the content is on file
        // before the engine opens it.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    // A lexicon file as the project cache loads it from the lexicons directory.
    std::unique_ptr<CSpellLexicon> Open(const std::string& name, const std::string& content,
                                        int16_t languageId) {
        std::unique_ptr<nbspell::CNBSpellLexicon> lexicon;
        EXPECT_EQ(nbspell::CNBSpellLexicon::OpenFile(Write(name, content), languageId, lexicon),
                  nbspell::kOk)
            << name;
        // After a failed open the caller gets null, which AddLexicon answers with false.
        if (!lexicon) {
            return nullptr;
        }
        // Read before the move below, which leaves the local pointer null.
        const int16_t kind = lexicon->Format();
        return std::make_unique<CSpellLexicon>(std::move(lexicon), kind);
    }
    std::unique_ptr<CSpellLexicon> Built(const std::vector<const char*>& words) {
        CUserLexiconInfo info;
        for (const char* word : words) {
            // This goes through the duplicate check, so words that differ just in case would be
            // built as one.
            info.GetWords().AddWord(word);
        }
        std::unique_ptr<CSpellLexicon> lexicon;
        EXPECT_GE(info.BuildLexicon(lexicon), 0);
        return lexicon;
    }

    NBTempFolder m_temp;
    std::string m_dir;
};

TEST_F(LexiconDir, SlotLexiconsByNameWhateverTheCase) {
    CLexiconList list;
    ASSERT_TRUE(list.AddLexicon(Open("Tech.TLX", "kernel\n", 0)));
    EXPECT_NE(list.GetTechLexicon(), nullptr);
    // The lexicon went to its slot, and slots are not part of the entry count.
    EXPECT_EQ(list.GetEntryCount(), 0);
    // "myaccent.tlx" contains "accent.tlx" and so takes the accent slot with one word; the next
    // file, with two words, replaces it.
    ASSERT_TRUE(list.AddLexicon(Open("myaccent.tlx", "a\n", 0)));
    ASSERT_TRUE(list.AddLexicon(Open("accent.tlx", "b\nc\n", 0)));
    // The later accent lexicon replaced the earlier one.
    EXPECT_EQ(list.GetAccentLexicon()->GetWordCount(), 2u);
    ASSERT_TRUE(list.AddLexicon(Open("sscefr.tlx", "bonjour\n", kAmerican)));
    EXPECT_EQ(list.GetEntryCount(), 1);

    // The slot is filled, so the answer is true although the kind asked for is not the one loaded.
    EXPECT_TRUE(list.IsLexiconLoaded("tech.tlx", kLexiconKindCompressed));
    EXPECT_FALSE(list.IsLexiconLoaded("correct.tlx", kLexiconKindText));
    // Listed lexicons are compared by full path, hence the folder in front; the case of the name
    // still does not matter.
    EXPECT_TRUE(list.IsLexiconLoaded((m_dir + "/SSCEFR.TLX").c_str(), kLexiconKindText));
    EXPECT_FALSE(list.IsLexiconLoaded((m_dir + "/sscefr.tlx").c_str(), kLexiconKindCompressed));
    EXPECT_FALSE(list.AddLexicon(nullptr));

    list.EmptyListAndDeleteContents();
    EXPECT_EQ(list.GetTechLexicon(), nullptr);
    EXPECT_EQ(list.GetEntryCount(), 0);
}

TEST_F(LexiconDir, BuildLexiconArrayOrder) {
    CLexiconList list;
    auto dictionary = Open("ssceam2.clx", "en_US\n", kAmerican);
    ASSERT_NE(dictionary, nullptr);
    // Taken before the lexicon is moved into the list; the engine object stays at the same
    // address.
    const nbspell::CNBSpellLexicon* compressed = dictionary->GetEngineLexicon();
    list.AddLexicon(std::move(dictionary));
    list.AddLexicon(Open("ssceam.tlx", "Nimbra\n", kAmerican));
    list.AddLexicon(Open("sscebr.tlx", "colour\n", kBritish));
    // Technical terms are added before corrections on purpose for the order check: the slots, not
    // the order of adding, decide the places.
    list.AddLexicon(Open("tech.tlx", "kernel\n", 0));
    list.AddLexicon(Open("correct.tlx", "teh\ta\tthe\n", 0));
    const nbspell::CNBSpellLexicon* text =
        list.FindLexiconByLanguage(1, kAmerican)->GetEngineLexicon();
    EXPECT_EQ(list.FindLexiconByLanguage(0, kAmerican)->GetEngineLexicon(), compressed);
    // British has a text lexicon here but no compressed one.
    EXPECT_EQ(list.FindLexiconByLanguage(0, kBritish), nullptr);
    // Selectors are not kinds: 2 is the kind of a built lexicon, but as a selector it finds
    // nothing.
    EXPECT_EQ(list.FindLexiconByLanguage(2, kAmerican), nullptr);

    auto user = Built({"alpha"});
    auto project = Built({});
    ASSERT_NE(user, nullptr);
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(user->GetKind(), kLexiconKindBuilt);

    const nbspell::CNBSpellLexicon* out[kLexiconArraySize];
    ASSERT_TRUE(list.BuildLexiconArray(out, kAmerican, user.get(), project.get()));
    // The empty project lexicon and the missing accent slot are skipped.
    const nbspell::CNBSpellLexicon* expected[kLexiconArraySize] = {
        user->GetEngineLexicon(), list.GetCorrectLexicon()->GetEngineLexicon(),
        list.GetTechLexicon()->GetEngineLexicon(), text, compressed};
    // Places 0 to 4 hold user, corrections, technical terms, text and compressed lexicon. Places 5
    // to 9 are null, as the initializer above leaves them, and the British lexicon appears
    // nowhere.
    for (int32_t i = 0; i < kLexiconArraySize; ++i) {
        EXPECT_EQ(out[i], expected[i]) << i;
    }
}

std::vector<std::string> g_logged;
// Stores the message kind in front of the text, so one comparison covers both. The list is global
// and has to be cleared before each use.
void Capture(int32_t kind, const char* text, int32_t, const char*, const char*) {
    g_logged.push_back(std::to_string(kind) + " " + text);
}

TEST(UserLexiconInfoBuildTest, AWordTheEngineRefusesFailsTheBuild) {
    CUserLexiconInfo info;
    // The tab inside the word is what the engine refuses; the word list itself accepts it.
    info.GetWords().AddWord(CLexiconWord("tab\tword"));
    g_logged.clear();
    NBLogHook previous = SetLogServerMessageHook(Capture);
    std::unique_ptr<CSpellLexicon> lexicon;
    EXPECT_EQ(info.BuildLexicon(lexicon), CUserLexiconInfo::kBuildWordRefused);
    // The check before this is not fatal, so the previous hook is put back even when it fails.
    SetLogServerMessageHook(previous);
    EXPECT_EQ(lexicon, nullptr);
    // Fatal, because the next check reads the first message and needs one to be there.
    ASSERT_EQ(g_logged.size(), 1u);
    EXPECT_EQ(g_logged[0],
              "2 BuildLexicon failed to add a word to the lexicon because The spell check engine "
              "encountered an invalid word.  The word is either too long or contains "
              "unprintable characters");
}

TEST(UserLexiconInfoBuildTest, WordsKeepTheirActionsAndReplacements) {
    CUserLexiconInfo info;
    info.GetWords().AddWord("Nimbra");
    info.GetWords().AddWord(CLexiconWord("teh", "the", nbspell::kActionAutoChange));
    std::unique_ptr<CSpellLexicon> lexicon;
    // A successful build passes on the engine's own result from creating the lexicon.
    ASSERT_EQ(info.BuildLexicon(lexicon), nbspell::kOk);
    ASSERT_EQ(lexicon->GetWordCount(), 2u);
    EXPECT_EQ(lexicon->GetLanguageId(), nbspell::kLanguageAny);
    int16_t action = 0;
    std::string other;
    // The lookup returns the stored action and replacement through its last two arguments.
    ASSERT_EQ(lexicon->GetEngineLexicon()->FindWord("teh", action, other), nbspell::kOk);
    EXPECT_EQ(action, nbspell::kActionAutoChange);
    EXPECT_EQ(other, "the");
}

}  // namespace

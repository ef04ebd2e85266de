// Lexicons and style sheets read from a program folder of our own.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/log_test_support.h"
#include "model/reports/style_sheet.h"
#include "model/spelling/lexicon_list.h"
#include "model/spelling/spell_language.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/cache/nimbra_db_cache_test_support.h"
#include "serverbase/locks/session_road_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

using Notice = NBFakeSessionRoad::Notice;

class LexiconCacheTest : public ::testing::Test {
protected:
    LexiconCacheTest() : program(folder.Root() + "/program"), project(folder.Root() + "/proj") {
        std::filesystem::create_directories(program + "/lexicons");
        cache.SetProgramDirectory(program.c_str());
        road.AddSession(3, cache.GetProjectId());
    }
    void Write(const std::string& path, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    std::vector<std::string> Lexicons() {
        std::vector<std::string> names;
        for (ArrayIndexT i = 1; i <= cache.GetLexicons().GetCount(); ++i) {
            names.push_back(
                std::filesystem::path(cache.GetLexicons().GetAt(i)->GetFileName()).filename());
        }
        return names;
    }

    NBTempFolder folder;
    std::string program;
    std::string project;
    NBFakeSessionRoad road;
    CNimbraDbCache cache;
};

TEST_F(LexiconCacheTest, TextAndDictionaryLexiconsAreLoadedAndNewOnesPickedUp) {
    Write(program + "/lexicons/my.TLX", "Nimbra\r\n");
    Write(program + "/lexicons/big.clx", "en_US\n");
    Write(program + "/lexicons/notes.txt", "not a lexicon\n");
    cache.LoadLexiconsIntoCache();
    std::vector<std::string> loaded = Lexicons();
    std::sort(loaded.begin(), loaded.end());
    EXPECT_EQ(loaded, (std::vector<std::string>{"big.clx", "my.TLX"}));

    EXPECT_EQ(cache.CheckLexiconsForUpdates(), 0);
    EXPECT_TRUE(road.PendingFor(3).empty());
    Write(program + "/lexicons/more.tlx", "Halvorn\r\n");
    EXPECT_EQ(cache.CheckLexiconsForUpdates(), 1);
    EXPECT_EQ(road.PendingFor(3), (std::vector<Notice>{{-1, NBKindCode("dbop"), 2}}));
    EXPECT_EQ(Lexicons().size(), 3u);
}

// A language's main lexicon is found by the checks of that language; a
// lexicon the language table does not name serves no single language.
TEST_F(LexiconCacheTest, ALanguagesMainLexiconIsFoundForThatLanguage) {
    Write(program + "/lexicons/ssceam2.clx", "en_US\n");
    Write(program + "/lexicons/big.clx", "en_US\n");
    cache.LoadLexiconsIntoCache();
    const CSpellLanguage* american = FindSpellLexiconEntry("ssceam2.clx");
    ASSERT_NE(american, nullptr);
    const CSpellLexicon* found =
        cache.GetLexicons().FindLexiconByLanguage(0, american->m_nLanguageId);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(std::filesystem::path(found->GetFileName()).filename(), "ssceam2.clx");
    EXPECT_EQ(cache.GetLexicons().FindLexiconByLanguage(0, SpellLanguageId('b', 'r')), nullptr);
}

TEST_F(LexiconCacheTest, ALexiconThatFailsStopsTheLoadAndAnEmptyFolderIsLogged) {
    nb_log_test::LogCapture log;
    cache.LoadLexiconsIntoCache();
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].rfind("2 Reading lexicons into cache failed because no lexicon "
                                   "files were found.",
                                   0),
              0u)
        << log.Lines()[0];

    Write(program + "/lexicons/broken.clx", "no_such_dictionary\n");
    cache.LoadLexiconsIntoCache();
    EXPECT_TRUE(Lexicons().empty());
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[1].rfind("2 Reading lexicons into cache failed because ", 0), 0u);
}

TEST_F(LexiconCacheTest, AProjectStyleSheetOverridesTheServersOfTheSameName) {
    const std::string server = program + "/StyleSheets/";
    Write(server + "List/Bugs.xslt", "<xsl/>");
    Write(server + "List/Plain.xslt", "<xsl/>");
    Write(server + "List/Bugs.XSLT", "<xsl/>");
    Write(server + "Trend/Lines.xslt", "<xsl/>");
    Write(server + "Distribution/Pie.xslt", "<xsl/>");
    Write(server + "Detail/Card.xslt", "<xsl/>");
    Write(project + "/List/Bugs.xslt", "<xsl/>");
    ASSERT_TRUE(cache.ReloadStyleSheets(project.c_str()));

    CListStyleSheetList& list = cache.GetListStyleSheets();
    ASSERT_EQ(list.GetCount(), 2u);
    const CStyleSheet* bugs = list.FindByName("Bugs.xslt");
    ASSERT_NE(bugs, nullptr);
    EXPECT_EQ(bugs->GetScope(), kStyleScopeProject);
    EXPECT_EQ(std::string(bugs->GetStyleDir().GetText()), project + "/List");
    EXPECT_EQ(list.FindByName("Bugs.XSLT"), nullptr);
    EXPECT_EQ(cache.GetTrendStyleSheets().GetCount(), 1u);
    EXPECT_EQ(cache.GetDistribStyleSheets().GetCount(), 1u);
    EXPECT_EQ(cache.GetDetailStyleSheets().GetCount(), 1u);
    EXPECT_EQ(road.PendingFor(3), (std::vector<Notice>{{-1, NBKindCode("styd"), 2},
                                                       {-1, NBKindCode("styt"), 2},
                                                       {-1, NBKindCode("styb"), 2},
                                                       {-1, NBKindCode("styl"), 2}}));
}

TEST_F(LexiconCacheTest, AProjectLoadReadsItsStyleSheetsAndTheServersLexicons) {
    nb_cache_test::NBSeededProject seeded;
    ASSERT_TRUE(seeded.Ok());
    Write(program + "/lexicons/words.tlx", "Nimbra\r\n");
    Write(program + "/StyleSheets/Trend/Lines.xslt", "<xsl/>");
    Write(seeded.Path("StyleSheets/List/Own.xslt"), "<xsl/>");
    CNimbraDbCache loaded;
    loaded.SetProgramDirectory(program.c_str());
    ASSERT_TRUE(seeded.Load(loaded));
    EXPECT_EQ(loaded.GetLexicons().GetCount(), 1u);
    ASSERT_NE(loaded.GetListStyleSheets().FindByName("Own.xslt"), nullptr);
    EXPECT_EQ(loaded.GetListStyleSheets().FindByName("Own.xslt")->GetScope(), kStyleScopeProject);
    EXPECT_NE(loaded.GetTrendStyleSheets().FindByName("Lines.xslt"), nullptr);
    loaded.Uninitialize();
}

}  // namespace

/*
 * Checks the names made from fixed ids and a fixed time, then which files in a real folder outlive
 * the object, and last the unusual inputs: a negative id, a negative time, no names at all and the
 * current time.
 */
#include "client/shell/client_spell_check_info.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tests/support/temp_folder.h"

namespace nb_client_spell_check_info_test {

TEST(ClientSpellCheckInfo, NamesTheFilesAfterProjectUserAndTimeAndDeletesThemWhenItGoes) {
    NBTempFolder folder;
    // The slash is needed, since the folder and the names are joined as they are.
    const std::string root = folder.Root() + "/";
    auto info = std::make_unique<CClientSpellCheckInfo>();
    info->SetFileNamesAt(root.c_str(), 3, 17, 1000000000);
    EXPECT_EQ(std::string(info->m_strSettingsFile.GetText()),
              root + "SpellInfo_D3_U17_T1000000000.ini");
    EXPECT_STREQ(info->m_strUserLexicon.GetText(), "user_D3_U17_T1000000000.tlx");
    EXPECT_STREQ(info->m_strSystemLexicon.GetText(), "system_D3_U17_T1000000000.tlx");
    // The settings file and one lexicon were made; the other was not.
    std::ofstream(info->m_strSettingsFile.GetText()) << "x";
    std::ofstream(root + info->m_strUserLexicon.GetText()) << "x";
    std::ofstream(root + "kept.txt") << "x";
    // Destroying the object is what deletes the files, so the folder is counted after this.
    info.reset();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root),
                            std::filesystem::directory_iterator()),
              1);
    EXPECT_TRUE(std::filesystem::exists(root + "kept.txt"));
}

TEST(ClientSpellCheckInfo, IdsAreUnsignedAndAnUnnamedObjectDeletesNothing) {
    CClientSpellCheckInfo info;
    info.SetFileNamesAt("/nowhere/", -1, 2, -5);
    EXPECT_STREQ(info.m_strUserLexicon.GetText(), "user_D4294967295_U2_T-5.tlx");
    CClientSpellCheckInfo unnamed;
    EXPECT_TRUE(unnamed.m_strSettingsFile.IsEmpty());
    CClientSpellCheckInfo now;
    // The clock sets the end of this name, so only its start is compared.
    now.SetFileNames("/nowhere/", 1, 1);
    EXPECT_NE(std::string(now.m_strSystemLexicon.GetText()).find("system_D1_U1_T"),
              std::string::npos);
}

}  // namespace nb_client_spell_check_info_test

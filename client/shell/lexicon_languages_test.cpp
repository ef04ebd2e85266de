// The languages the program folder's lexicons offer, and the document's
// language drop-down built from them.

#include "client/shell/lexicon_languages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "client/shell/db_doc.h"
#include "common/dropdown_data.h"
#include "model/spelling/spell_language.h"
#include "tests/support/headless_client.h"
#include "tests/support/temp_folder.h"

namespace nb_lexicon_languages_test {

// A program folder whose lexicons hold American English and Russian main
// lexicons among files that name no language.
void WriteLexicons(const std::string& program) {
    const std::string lexicons = program + "lexicons/";
    std::filesystem::create_directories(lexicons + "sscesp2.clx");  // a folder
    for (const char* name : {"ssceam2.clx", "ssceru2.clx", "ssceru.tlx", "sscege2.CLX",
                             "unknown2.clx", "sscebr2.clx.bak"}) {
        WriteWholeFile(lexicons + name, "x\n");
    }
}

TEST(LexiconLanguagesTest, OnlyMainLexiconFilesOfTheTableCountEachLanguageOnce) {
    NBTempFolder folder;
    const std::string program = folder.Root() + "/";
    WriteLexicons(program);
    // The French main lexicon is both French records'; their code counts once.
    WriteWholeFile(program + "lexicons/sscefr2.clx", "x\n");
    NBSpellLanguageList languages = {SpellLanguageId('x', 'x')};
    FindLexiconLanguages(program, languages);
    std::sort(languages.begin(), languages.end());
    NBSpellLanguageList expected = {SpellLanguageId('a', 'm'), SpellLanguageId('r', 'u'),
                                    SpellLanguageId('f', 'r')};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(languages, expected);

    FindLexiconLanguages(folder.Path("missing/"), languages);
    EXPECT_TRUE(languages.empty());
}

TEST(LexiconLanguagesTest, TheDropDownListsNeverFirstThenTheFoundLanguagesByName) {
    NBTempFolder prefs;
    CNBHeadlessClient app(prefs.Root());
    NBTempFolder folder;
    WriteLexicons(folder.Root() + "/");
    app.SetModuleFolder(folder.Root() + "/");
    CDBDoc document;

    CNBDropdownData dropdown;
    dropdown.InsertItem(-1, 99, "held before");
    document.FillSpellLanguageDropdown(dropdown);
    ASSERT_EQ(dropdown.GetCount(), 1) << "without the application's list nothing changes";

    // The list is scanned again: what it held goes.
    NBSpellLanguageList languages = {SpellLanguageId('g', 'e')};
    document.SetSpellLanguages(&languages);
    document.FillSpellLanguageDropdown(dropdown);
    std::vector<std::string> items;
    for (int32_t i = 1; i <= dropdown.GetCount(); ++i) {
        items.push_back(std::to_string(dropdown.GetItemId(i)) + " " +
                        dropdown.GetItemTextPtr(i)->GetText());
    }
    EXPECT_EQ(items, (std::vector<std::string>{
                         "0 Never",
                         std::to_string(SpellLanguageId('a', 'm')) + " American English",
                         std::to_string(SpellLanguageId('r', 'u')) + " Russian",
                     }));
    EXPECT_EQ(languages.size(), 2u);
}

}  // namespace nb_lexicon_languages_test

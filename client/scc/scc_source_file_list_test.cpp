/*
 * Checks how a path becomes a folder, a name and a separator, and how a list of such entries is
 * filled, queried and emptied. The queries are read through Texts, which turns the string list
 * they fill into a vector that can be compared whole. Ownership is tested as well: entries change
 * lists by pointer, and whichever list holds them at the end deletes them.
 */
#include "client/scc/scc_source_file_list.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/string_list.h"

namespace scc_source_file_list_test {

// Positions in the list start at 1, so the loop runs up to and including the count.
std::vector<std::string> Texts(const CNBStringList& list) {
    std::vector<std::string> out;
    for (ArrayIndexT index = 1; index <= list.GetCount(); ++index) {
        out.emplace_back(list.GetAt(index)->GetText());
    }
    return out;
}

// The first separators choose the kind, the last one of either kind splits. In src/x\y.c the "/"
// at 3 stands left of the "\" at 5, so the separator is "\"; the split falls at 5 and the folder
// src/x is rewritten to src\x. A path without separators keeps the default "\", and one that ends
// in a separator has an empty name.
TEST(SourceFileListTest, AnEntrySplitsItsPathAndTakesTheSeparatorOfTheFirstSeparators) {
    const struct {
        const char* path;
        const char* folder;
        const char* name;
        char separator;
    } cases[] = {
        {"src/app/main.c", "src/app", "main.c", '/'},
        {"C:\\work\\a.c", "C:\\work", "a.c", '\\'},
        {"a.c", "", "a.c", '\\'},
        // The first "/" stands right of the first "\": "/" throughout.
        {"C:\\work/src/a.c", "C:/work/src", "a.c", '/'},
        {"src/x\\y.c", "src\\x", "y.c", '\\'},
        {"//depot/x/", "//depot/x", "", '/'},
    };
    for (const auto& c : cases) {
        const CSCCSourceFile entry(c.path, "");
        EXPECT_EQ(std::string(entry.m_folder.GetText()), c.folder) << c.path;
        EXPECT_EQ(std::string(entry.m_name.GetText()), c.name) << c.path;
        EXPECT_EQ(entry.m_separator, c.separator) << c.path;
    }
}

TEST(SourceFileListTest, AddFileRefusesNothingToAddAndALockedList) {
    CSCCSourceFileList files;
    EXPECT_FALSE(files.AddFile(nullptr));
    EXPECT_FALSE(files.AddFile(""));
    EXPECT_FALSE(files.AddFile(std::string_view()));
    EXPECT_TRUE(files.AddFile("a/b.c", "k"));
    // A path given by length ends there, not at a NUL.
    EXPECT_TRUE(files.AddFile(std::string_view("x/y.c/z", 5)));
    // AddFile has already created its entry when the locked list refuses it, so it must delete
    // that entry itself; the count stays at 2.
    files.Lock();
    EXPECT_FALSE(files.AddFile("a/c.c"));
    files.Unlock();
    ASSERT_EQ(files.GetCount(), 2U);
    EXPECT_EQ(std::string(files.GetAt(1)->m_key.GetText()), "k");
    EXPECT_EQ(std::string(files.GetAt(2)->m_folder.GetText()), "x");
    EXPECT_EQ(std::string(files.GetAt(2)->m_name.GetText()), "y.c");
}

TEST(SourceFileListTest, FoldersComeOnceInTheOrderTheyFirstAppearAndCaseMatters) {
    CSCCSourceFileList files;
    for (const char* path : {"a/1", "b/2", "a/3", "A/4", "5"}) {
        files.AddFile(path);
    }
    CNBStringList folders;
    // Seeded so that the comparison fails if GetFolders appends to the list instead of emptying it
    // first.
    folders.AddText("left over");
    files.GetFolders(folders);
    EXPECT_EQ(Texts(folders), (std::vector<std::string>{"a", "b", "A", ""}));
}

TEST(SourceFileListTest, NamesInAFolderIgnoreOneTrailingSeparatorAndFollowTheKey) {
    CSCCSourceFileList files;
    files.AddFile("src\\app\\one.c", "first");
    // The doubled separator leaves one at the end of the folder, src\app\, which must still match
    // src\app.
    files.AddFile("src\\app\\\\two.c", "second");
    files.AddFile("src\\other\\three.c", "first");
    files.AddFile("top.c", "first");
    CNBStringList names;
    files.GetFileNamesInFolder("src\\app\\", names);
    EXPECT_EQ(Texts(names), (std::vector<std::string>{"one.c", "two.c"}));
    files.GetFileNamesInFolder("src\\app", names, "second");
    EXPECT_EQ(Texts(names), (std::vector<std::string>{"two.c"}));
    // A single separator stands for the empty folder.
    files.GetFileNamesInFolder("\\", names);
    // The lone separator is stripped to an empty text, which equals the folder of top.c.
    EXPECT_EQ(Texts(names), (std::vector<std::string>{"top.c"}));
    // No folder: the list is left as it was.
    files.GetFileNamesInFolder("", names);
    files.GetFileNamesInFolder(nullptr, names);
    EXPECT_EQ(Texts(names), (std::vector<std::string>{"top.c"}));
}

TEST(SourceFileListTest, MoveAllFromHandsTheEntriesOverWithoutCopies) {
    CSCCSourceFileList target;
    target.AddFile("x/0");
    {
        CSCCSourceFileList empty;
        target.MoveAllFrom(empty);
        EXPECT_EQ(target.GetCount(), 1U);
    }
    const CSCCSourceFile* moved = nullptr;
    {
        CSCCSourceFileList source;
        source.AddFile("x/1");
        source.AddFile("x/2");
        // Remembered before the move, so that the same address in the target proves the entry was
        // handed over and not copied.
        moved = source.GetAt(1);
        target.MoveAllFrom(source);
        EXPECT_EQ(source.GetCount(), 0U);
    }
    // The source's end deleted none of them (the sanitizer would say).
    ASSERT_EQ(target.GetCount(), 3U);
    EXPECT_EQ(target.GetAt(2), moved);
    EXPECT_EQ(std::string(target.GetAt(3)->m_name.GetText()), "2");
    // Moving a list into itself must return at once: the loop would append the first entry and
    // remove it from the front for ever, never reaching an empty list.
    target.MoveAllFrom(target);
    EXPECT_EQ(target.GetCount(), 3U);
    target.DeleteAll();
    EXPECT_EQ(target.GetCount(), 0U);
}

}  // namespace scc_source_file_list_test

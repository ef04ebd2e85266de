/*
 * Exercises how the add-in options are stored, loaded, matched against workspaces and snapshotted.
 * The store tests work on a key store in a temporary folder: they seed subkeys by hand and load
 * them, or save options and read the raw values back, so the stored layout is checked apart from
 * the code that reads it. In a round trip LoadAddInOptions fills a CAddInOptions, the test edits
 * its associations, and SaveAddInOptions writes them back, numbers new entries and removes those
 * marked deleted. The matching and snapshot tests need no store and run on lists and buffers in
 * memory.
 */
#include "addins/addin_options.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "common/crypto/scramble.h"
#include "platform/registry/key_store.h"
#include "tests/support/temp_folder.h"

namespace nb_addin_options_test {

const std::string kKey = kAddInOptionsKey;
// Built from kKey, so it has to stay below it: strings at namespace scope in one file are
// initialised from top to bottom.
const std::string kList = kKey + "\\OverrideList";
const std::string kDefault = kKey + "\\DefaultLogin";

// Sealed as the options store it, by the test's own call.
std::string Sealed(const char* password) {
    CNBString out;
    // EXPECT rather than ASSERT, because a fatal assertion can only stand in a function returning
    // void. The width of 32 and the strength have to agree with what the options use, or the
    // seeded logins would not open on loading.
    EXPECT_TRUE(ScrambleText(password, out, 32, kAddInPasswordStrength));
    return out.GetText();
}

// Each test gets a new fixture object and with it a new folder and an empty store, so no key
// carries over from one test to the next.
class AddInOptionsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_home.Ok()); }

    // An association subkey as another instance (or an older one) left it.
    void StoreAssociation(const std::string& name, const char* location, bool fullPath,
                          const char* user, bool withType = true) {
        const std::string path = kList + "\\" + name;
        // The flag is stored as a single raw byte, 1 or 0, and not as a number or text.
        ASSERT_TRUE(m_store.SetBinary(path, "SaveFullPath", std::string(1, fullPath ? 1 : 0)));
        ASSERT_TRUE(m_store.SetText(path, "WSLocation", location));
        // Leaving "WSType" out lets a test see which type the loader assumes when the value is
        // missing.
        if (withType) {
            ASSERT_TRUE(m_store.SetDword(path, "WSType", 1));
        }
        StoreLogin(path, user);
    }
    // The default login and each association keep the same five login values, so one helper serves
    // both paths. A failed ASSERT here ends only the helper; the calling test goes on.
    void StoreLogin(const std::string& path, const char* user) {
        ASSERT_TRUE(m_store.SetText(path, "ServerName", "Build"));
        ASSERT_TRUE(m_store.SetDword(path, "DatabaseID", 7));
        ASSERT_TRUE(m_store.SetText(path, "Database", "Tracker"));
        ASSERT_TRUE(m_store.SetText(path, "UserName", user));
        ASSERT_TRUE(m_store.SetText(path, "Password", Sealed("pw")));
    }
    void StoreOptions() {
        ASSERT_TRUE(m_store.SetDword(kKey, "WSOpenedOption", 2));
        ASSERT_TRUE(m_store.SetDword(kKey, "NoWSOption", 1));
        StoreLogin(kDefault, "dflt");
        // The list key is created even when it stays empty, because a load that finds no
        // "OverrideList" reports failure.
        ASSERT_TRUE(m_store.CreateKey(kList));
    }
    std::vector<std::string> Subkeys(const std::string& path) {
        std::vector<std::string> names;
        m_store.GetSubkeyNames(path, names);
        return names;
    }

    // Has to be declared before m_store, whose initialiser takes a path from it. Members are
    // destroyed in reverse order, so the store also goes before its folder does.
    NBTempFolder m_home;
    CNBKeyStore m_store{NBRegHive::kUser, m_home.Path("user")};
};

// Makes an entry that has not been stored: no number is set here, since saving is what hands one
// out. Tests that need another user, number or deleted mark change the entry afterwards.
std::unique_ptr<CWSSpecificLoginInfo> Association(const char* location, bool fullPath,
                                                  int32_t type = kWSTypeDevStudio) {
    auto entry = std::make_unique<CWSSpecificLoginInfo>(type);
    entry->m_strLocation = location;
    entry->m_bSaveFullPath = fullPath ? 1 : 0;
    entry->m_strServerName = "Build";
    entry->m_nProjectId = 7;
    entry->m_strProjectName = "Tracker";
    entry->m_strUserName = "ann";
    entry->m_strPassword = "secret";
    return entry;
}

TEST_F(AddInOptionsTest, SavedValuesAreTheStoredLayout) {
    CAddInOptions options;
    options.m_nWSOpenedOption = kWSOpenedAssociated;
    options.m_nNoWSOption = kNoWSDisconnect;
    options.m_defaultLogin.m_strServerName = "Main";
    options.m_defaultLogin.m_nProjectId = 3;
    options.m_defaultLogin.m_strProjectName = "Web";
    options.m_defaultLogin.m_strUserName = "bob";
    options.m_defaultLogin.m_strPassword = "hunter2";
    options.m_associations.Append(Association("C:\\w\\a.dsw", true));
    options.m_associations.Append(Association("/src/b.sln", false, kWSTypeDotNet));
    ASSERT_TRUE(SaveAddInOptions(options, m_store));

    struct Dword {
        std::string key;
        const char* name;
        uint32_t value;
    };
    // The list starts out empty, so the two new entries are numbered 1 and 2 in the order they
    // were appended, and those numbers become the names of their subkeys.
    for (const Dword& row : std::vector<Dword>{{kKey, "WSOpenedOption", 2},
                                               {kKey, "NoWSOption", 2},
                                               {kDefault, "DatabaseID", 3},
                                               {kList + "\\1", "WSType", 1},
                                               {kList + "\\1", "DatabaseID", 7},
                                               {kList + "\\2", "WSType", 2}}) {
        uint32_t value = 0;
        EXPECT_TRUE(m_store.GetDword(row.key, row.name, value)) << row.key << " " << row.name;
        EXPECT_EQ(value, row.value) << row.key << " " << row.name;
    }
    struct Text {
        std::string key;
        const char* name;
        std::string value;
    };
    for (const Text& row : std::vector<Text>{{kDefault, "ServerName", "Main"},
                                             {kDefault, "Database", "Web"},
                                             {kDefault, "UserName", "bob"},
                                             {kList + "\\1", "WSLocation", "C:\\w\\a.dsw"},
                                             {kList + "\\2", "WSLocation", "/src/b.sln"},
                                             {kList + "\\2", "ServerName", "Build"}}) {
        std::string value;
        EXPECT_TRUE(m_store.GetText(row.key, row.name, value)) << row.key << " " << row.name;
        EXPECT_EQ(value, row.value) << row.key << " " << row.name;
    }
    std::string flag;
    ASSERT_TRUE(m_store.GetBinary(kList + "\\1", "SaveFullPath", flag));
    EXPECT_EQ(flag, std::string(1, '\x01'));
    ASSERT_TRUE(m_store.GetBinary(kList + "\\2", "SaveFullPath", flag));
    // The length is given explicitly because the expected value is one zero byte; a plain "\x00"
    // literal would convert to an empty string and not match.
    EXPECT_EQ(flag, std::string(1, '\x00'));

    // The password is sealed, padded to 32 characters, under the add-ins' strength.
    std::string stored;
    ASSERT_TRUE(m_store.GetText(kDefault, "Password", stored));
    EXPECT_EQ(stored.find("hunter2"), std::string::npos);
    EXPECT_TRUE(IsScrambledForm(stored.c_str()));
    // "hunter2" has 7 characters and is filled up by 25 more, so the stored length is the same for
    // it as for a full 32-character password.
    EXPECT_EQ(static_cast<int32_t>(stored.size()), ScrambledLength(32));
    CNBString opened;
    ASSERT_TRUE(UnscrambleText(stored.c_str(), opened, kAddInPasswordStrength));
    EXPECT_STREQ(opened.GetText(), "hunter2");

    // The key holds secrets: the owner's alone.
    struct stat info {};
    ASSERT_EQ(stat(m_store.GetFilePath().c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries, leaving only the permissions to
    // compare.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(AddInOptionsTest, LoadReadsWhatAnotherInstanceStored) {
    StoreOptions();
    // Subkey 3 is stored before subkey 1, so finding 1 first below shows that the loader sorts
    // rather than keeping the order of storing.
    StoreAssociation("3", "C:\\x\\three.dsw", true, "carl");
    StoreAssociation("1", "one.dsw", false, "ann", /*withType=*/false);
    CAddInOptions options;
    ASSERT_TRUE(LoadAddInOptions(options, m_store));
    EXPECT_EQ(options.m_nWSOpenedOption, 2);
    EXPECT_EQ(options.m_nNoWSOption, 1);
    EXPECT_STREQ(options.m_defaultLogin.m_strUserName.GetText(), "dflt");
    EXPECT_STREQ(options.m_defaultLogin.m_strPassword.GetText(), "pw");
    EXPECT_EQ(options.m_defaultLogin.m_nProjectId, 7);
    ASSERT_EQ(options.m_associations.GetCount(), 2u);
    // Sorted by number; a missing "WSType" reads as a workspace.
    const CWSSpecificLoginInfo* first = options.m_associations.GetAt(1);
    EXPECT_EQ(first->m_nNumber, 1u);
    EXPECT_EQ(first->m_nWorkspaceType, kWSTypeDevStudio);
    EXPECT_FALSE(first->SavesFullPath());
    EXPECT_STREQ(first->m_strUserName.GetText(), "ann");
    const CWSSpecificLoginInfo* second = options.m_associations.GetAt(2);
    EXPECT_EQ(second->m_nNumber, 3u);
    EXPECT_TRUE(second->SavesFullPath());
    EXPECT_STREQ(second->m_strLocation.GetText(), "C:\\x\\three.dsw");
}

TEST_F(AddInOptionsTest, NewAssociationsNumberAfterTheLargestAndDeletionRemovesOneSubkey) {
    StoreOptions();
    StoreAssociation("1", "one.dsw", false, "ann");
    StoreAssociation("3", "three.dsw", false, "carl");
    CAddInOptions options;
    ASSERT_TRUE(LoadAddInOptions(options, m_store));
    options.m_associations.Append(Association("four.dsw", false));
    ASSERT_TRUE(SaveAddInOptions(options, m_store));
    // The new number is the largest one plus one, 3 + 1 = 4. The gap at 2 is not filled.
    EXPECT_EQ(Subkeys(kList), (std::vector<std::string>{"1", "3", "4"}));
    std::string location;
    ASSERT_TRUE(m_store.GetText(kList + "\\4", "WSLocation", location));
    EXPECT_EQ(location, "four.dsw");

    // Setting the mark changes nothing in the store yet. The next save deletes the subkey and then
    // drops the entry from the list too, which takes the count from 3 to 2.
    options.m_associations.GetAt(1)->m_bDeleted = 1;
    ASSERT_TRUE(SaveAddInOptions(options, m_store));
    EXPECT_EQ(Subkeys(kList), (std::vector<std::string>{"3", "4"}));
    EXPECT_EQ(options.m_associations.GetCount(), 2u);

    // A number that fell free is not given again.
    options.m_associations.Append(Association("five.dsw", false));
    ASSERT_TRUE(SaveAddInOptions(options, m_store));
    EXPECT_EQ(Subkeys(kList), (std::vector<std::string>{"3", "4", "5"}));
}

TEST_F(AddInOptionsTest, DeletionAndNumberingAtTheirLimits) {
    StoreOptions();
    StoreAssociation("3", "three.dsw", false, "carl");
    // 4294967295 is the largest unsigned 32-bit value; adding one would wrap round to 0, which is
    // not a valid association number.
    StoreAssociation("4294967295", "last.dsw", false, "zed");
    CAddInOptions options;
    ASSERT_TRUE(LoadAddInOptions(options, m_store));
    ASSERT_EQ(options.m_associations.GetCount(), 2u);
    // A subkey another instance removed already is as good as deleted here.
    ASSERT_TRUE(m_store.DeleteKey(kList + "\\3"));
    options.m_associations.GetAt(1)->m_bDeleted = 1;
    // No number is left after the largest: the new entry is not stored.
    options.m_associations.Append(Association("new.dsw", false));
    // The save reports failure for the entry it could not number but still carries out the
    // deletion, so one bad entry does not hold up the others.
    EXPECT_FALSE(SaveAddInOptions(options, m_store));
    EXPECT_EQ(Subkeys(kList), std::vector<std::string>{"4294967295"});
    ASSERT_EQ(options.m_associations.GetCount(), 2u);
    // The entry that was not stored stays in the list with number 0, so its data is not lost with
    // the failed save.
    EXPECT_EQ(options.m_associations.GetAt(2)->m_nNumber, 0u);
}

TEST_F(AddInOptionsTest, SubkeysNotNamedByANumberAreSkippedAndKept) {
    StoreOptions();
    StoreAssociation("2", "two.dsw", false, "ann");
    // Three ways to miss: "abc" is no number, "0" is the value an unstored entry has, and "02"
    // would read as 2 and collide with the real subkey "2".
    for (const char* name : {"abc", "0", "02"}) {
        StoreAssociation(name, "stray.dsw", false, "zed");
    }
    CAddInOptions options;
    // Stray subkeys do not count as a failure, unlike unreadable values in a numbered one or in
    // the default login.
    EXPECT_TRUE(LoadAddInOptions(options, m_store));
    ASSERT_EQ(options.m_associations.GetCount(), 1u);
    EXPECT_EQ(options.m_associations.GetAt(1)->m_nNumber, 2u);
    options.m_associations.Append(Association("new.dsw", false));
    ASSERT_TRUE(SaveAddInOptions(options, m_store));
    // The strays play no part in the numbering either: the largest valid number is 2, so the new
    // entry becomes 3.
    EXPECT_EQ(Subkeys(kList), (std::vector<std::string>{"0", "02", "2", "3", "abc"}));
    std::string user;
    ASSERT_TRUE(m_store.GetText(kList + "\\abc", "UserName", user));
    EXPECT_EQ(user, "zed");
}

TEST_F(AddInOptionsTest, FailedLoadsLeaveWhatTheyCouldNotRead) {
    CAddInOptions options;
    options.m_nWSOpenedOption = 1;
    options.m_defaultLogin.m_strUserName = "kept";
    options.m_associations.Append(Association("kept.dsw", false));
    // No options key at all.
    EXPECT_FALSE(LoadAddInOptions(options, m_store));
    EXPECT_EQ(options.m_nWSOpenedOption, 1);
    EXPECT_STREQ(options.m_defaultLogin.m_strUserName.GetText(), "kept");
    EXPECT_EQ(options.m_associations.GetCount(), 1u);

    // A value of the wrong type, and no "OverrideList": the rest is read.
    StoreOptions();
    // Two separate faults are planted so that one load has to get past both and still read the
    // other values.
    ASSERT_TRUE(m_store.DeleteKey(kList));
    ASSERT_TRUE(m_store.SetText(kDefault, "DatabaseID", "seven"));
    options.m_defaultLogin.m_nProjectId = 42;
    // False means that something could not be read, not that nothing was: the opened option and
    // the user name are new, while the project ID keeps 42 and the list keeps its one entry.
    EXPECT_FALSE(LoadAddInOptions(options, m_store));
    EXPECT_EQ(options.m_nWSOpenedOption, 2);
    EXPECT_EQ(options.m_defaultLogin.m_nProjectId, 42);
    EXPECT_STREQ(options.m_defaultLogin.m_strUserName.GetText(), "dflt");
    EXPECT_EQ(options.m_associations.GetCount(), 1u);

    // A password that is not a sealed form is not taken as one.
    ASSERT_TRUE(m_store.SetText(kDefault, "Password", "plain"));
    // The password is the exception to keeping old values: when the stored text is refused the
    // member ends up empty, so a password from an earlier load is not paired with the login just
    // read.
    EXPECT_FALSE(LoadAddInOptions(options, m_store));
    EXPECT_TRUE(options.m_defaultLogin.m_strPassword.IsEmpty());
}

TEST_F(AddInOptionsTest, UnchangedOptionsSaveWithoutWriting) {
    CAddInOptions options;
    options.m_defaultLogin.m_strPassword = "short";
    options.m_associations.Append(Association("a.dsw", false));
    ASSERT_TRUE(SaveAddInOptions(options, m_store));
    CAddInOptions loaded;
    ASSERT_TRUE(LoadAddInOptions(loaded, m_store));
    // Padding blanks are gone on reading.
    EXPECT_STREQ(loaded.m_defaultLogin.m_strPassword.GetText(), "short");
    const uint64_t writes = m_store.GetWriteCount();
    ASSERT_TRUE(SaveAddInOptions(loaded, m_store));
    // An equal count means that the save compares each value with the stored one first, sealed
    // passwords included, and writes only on a difference.
    EXPECT_EQ(m_store.GetWriteCount(), writes);
    // A changed password is sealed again.
    loaded.m_associations.GetAt(1)->m_strPassword = "other";
    ASSERT_TRUE(SaveAddInOptions(loaded, m_store));
    EXPECT_GT(m_store.GetWriteCount(), writes);
    CAddInOptions again;
    ASSERT_TRUE(LoadAddInOptions(again, m_store));
    EXPECT_STREQ(again.m_associations.GetAt(1)->m_strPassword.GetText(), "other");
}

TEST(AddInWorkspaceLoginTest, FindWorkspaceLogin) {
    CWSLoginInfoList list;
    // Appends in call order, which matters because some cases below depend on which entry comes
    // last.
    auto add = [&](const char* location, bool full, const char* user,
                   int32_t type = kWSTypeDevStudio, bool deleted = false) {
        auto entry = Association(location, full, type);
        entry->m_strUserName = user;
        entry->m_bDeleted = deleted ? 1 : 0;
        list.Append(std::move(entry));
    };
    // This entry does not save its full path, so only "proj.dsw" counts for matching and the
    // folder in its location is ignored.
    add("C:\\a\\proj.dsw", false, "invariant");
    add("C:\\a\\proj.dsw", true, "full");
    add("bare.dsw", false, "bare");
    add("C:\\a\\gone.dsw", false, "deleted", kWSTypeDevStudio, true);
    add("C:\\a\\other.dsw", false, "solution", kWSTypeDotNet);
    add("/home/u/ws/lin.dsw", false, "first linux");
    add("/opt/lin.dsw", false, "last linux");

    struct Case {
        const char* path;
        int32_t type;
        const char* user;  // null: none found
    };
    // An entry with its full path has to equal the whole path, one without it only the file name,
    // both regardless of case. "D:\\b\\PROJ.DSW" therefore finds "invariant" by name, while
    // "c:\\A\\Proj.dsw" fits both entries and takes "full". The type has to agree as well, deleted
    // entries are passed over, and a path without a folder finds nothing even where the name would
    // fit.
    const Case cases[] = {
        {"D:\\b\\PROJ.DSW", kWSTypeDevStudio, "invariant"},
        {"c:\\A\\Proj.dsw", kWSTypeDevStudio, "full"},
        {"C:\\a\\proj.dsw", kWSTypeDevStudio, "full"},
        {"/x/y/bare.dsw", kWSTypeDevStudio, "bare"},
        {"Z:\\BARE.DSW", kWSTypeDevStudio, "bare"},
        {"C:\\a\\gone.dsw", kWSTypeDevStudio, nullptr},
        {"C:\\a\\other.dsw", kWSTypeDevStudio, nullptr},
        {"C:\\a\\other.dsw", kWSTypeDotNet, "solution"},
        {"C:\\a\\proj.dsw", kWSTypeDotNet, nullptr},
        // The last of several file-name matches.
        {"/srv/lin.dsw", kWSTypeDevStudio, "last linux"},
        {"proj.dsw", kWSTypeDevStudio, nullptr},
        {"", kWSTypeDevStudio, nullptr},
    };
    for (const Case& c : cases) {
        const CWSSpecificLoginInfo* found = list.FindWorkspaceLogin(c.path, c.type);
        if (c.user == nullptr) {
            EXPECT_EQ(found, nullptr) << c.path;
        } else {
            ASSERT_NE(found, nullptr) << c.path;
            EXPECT_STREQ(found->m_strUserName.GetText(), c.user) << c.path;
        }
    }
    EXPECT_EQ(list.FindWorkspaceLogin(nullptr, kWSTypeDevStudio), nullptr);

    // The full path wins wherever it stands in the list.
    CWSLoginInfoList reversed;
    // The name-only entry comes second on purpose: as the last name match wins among its kind,
    // this shows that it does not displace a full match found earlier.
    reversed.Append(Association("C:\\a\\proj.dsw", true));
    reversed.Append(Association("proj.dsw", false));
    EXPECT_TRUE(reversed.FindWorkspaceLogin("C:\\A\\PROJ.dsw", kWSTypeDevStudio)->SavesFullPath());
}

TEST(AddInWorkspaceLoginTest, IsDuplicate) {
    CWSLoginInfoList list;
    list.Append(Association("C:\\w\\a.dsw", true));
    list.Append(Association("a.dsw", false));
    list.Append(Association("C:\\w\\gone.dsw", true));
    list.GetAt(3)->m_bDeleted = 1;
    list.Append(Association("C:\\w\\b.sln", false, kWSTypeDotNet));

    struct Case {
        const char* location;
        bool fullPath;
        int32_t type;
        bool duplicate;
    };
    // The candidate's own flag picks the comparison. "C:\\w\\elsewhere\\a.dsw" with its full path
    // is no duplicate although "a.dsw" is listed by name, while "b.sln" without one matches
    // "C:\\w\\b.sln" by file name. Type has to agree, and a deleted entry no longer blocks its
    // location.
    const Case cases[] = {
        {"D:\\other\\A.DSW", false, kWSTypeDevStudio, true},
        {"/home/u/a.dsw", false, kWSTypeDevStudio, true},
        {"c:\\W\\A.dsw", true, kWSTypeDevStudio, true},
        {"C:\\w\\elsewhere\\a.dsw", true, kWSTypeDevStudio, false},
        {"C:\\w\\gone.dsw", true, kWSTypeDevStudio, false},
        {"b.sln", false, kWSTypeDotNet, true},
        {"b.sln", false, kWSTypeDevStudio, false},
        {"a.dsw", false, kWSTypeDotNet, false},
    };
    for (const Case& c : cases) {
        const auto entry = Association(c.location, c.fullPath, c.type);
        EXPECT_EQ(list.IsDuplicate(*entry), c.duplicate) << c.location;
    }
    // An entry is never its own duplicate.
    EXPECT_FALSE(list.IsDuplicate(*list.GetAt(1)));
}

TEST(AddInOptionsSnapshotTest, ReadingBackRestoresEveryField) {
    CAddInOptions options;
    options.m_nWSOpenedOption = 2;
    options.m_nNoWSOption = 1;
    options.m_defaultLogin.m_strUserName = "bob";
    options.m_defaultLogin.m_strPassword = "pw";
    options.m_associations.Append(Association("C:\\w\\a.dsw", true));
    // The number and the deleted mark are set because a snapshot has to bring back the pending
    // state of the editing too, not just what the user typed.
    options.m_associations.GetAt(1)->m_nNumber = 9;
    options.m_associations.GetAt(1)->m_bDeleted = 1;
    CAddInSnapshotBuffer before;
    options.WriteToReqBuffer(before);

    options.m_nWSOpenedOption = 0;
    options.m_defaultLogin.m_strPassword = "changed";
    options.m_associations.Append(Association("b.dsw", false));
    CAddInSnapshotBuffer changed;
    options.WriteToReqBuffer(changed);
    EXPECT_FALSE(changed.IsEqual(before));

    // Writing leaves the buffer positioned at its end, so it is rewound to just behind the header
    // before it is read.
    before.RewindToBody();
    ASSERT_TRUE(options.ReadFromReqBuffer(before));
    CAddInSnapshotBuffer after;
    options.WriteToReqBuffer(after);
    EXPECT_TRUE(after.IsEqual(before));
    // Reading replaces the list instead of adding to it: "b.dsw", appended after the snapshot, is
    // gone again.
    ASSERT_EQ(options.m_associations.GetCount(), 1u);
    EXPECT_EQ(options.m_associations.GetAt(1)->m_nNumber, 9u);
    EXPECT_TRUE(options.m_associations.GetAt(1)->IsDeleted());
    EXPECT_STREQ(options.m_defaultLogin.m_strPassword.GetText(), "pw");
}

TEST(AddInOptionsSnapshotTest, ACutOrForgedSnapshotIsRefused) {
    CAddInOptions options;
    options.m_associations.Append(Association("a.dsw", false));
    CAddInSnapshotBuffer whole;
    options.WriteToReqBuffer(whole);
    CNBReqBuffer cut;
    // Copies the body without its header, as the new buffer has one of its own, and leaves off the
    // last 6 bytes so that reading runs out before the end.
    cut.AppendBytes(whole.GetData() + CNBReqBuffer::kHeaderSize,
                    whole.GetLength() - CNBReqBuffer::kHeaderSize - 6);
    cut.RewindToBody();
    CAddInOptions target;
    EXPECT_FALSE(target.ReadFromReqBuffer(cut));

    // A count no buffer could hold allocates nothing.
    CNBReqBuffer forged;
    CLoginInfo().WriteToReqBuffer(forged);
    // A well-formed login comes first so that the reader gets as far as the count, which then
    // claims 2147483647 entries with no data behind them.
    forged.WriteLong(0x7fffffff);
    forged.RewindToBody();
    EXPECT_FALSE(target.ReadFromReqBuffer(forged));
    EXPECT_EQ(target.m_associations.GetCount(), 0u);
}

TEST(AddInOptionsSnapshotTest, TheBufferIsWipedWhenRestarted) {
    CAddInSnapshotBuffer buffer;
    CLoginInfo login;
    login.m_strPassword = "wipe-me-please";
    login.WriteToReqBuffer(buffer);
    // Takes the whole allocated size, not the used length. Restart cuts the length back to the
    // header, so leftovers behind it would go unseen otherwise.
    const std::string before(reinterpret_cast<const char*>(buffer.GetData()),
                             static_cast<size_t>(buffer.GetSize()));
    // Confirms that the password really was in the buffer as plain text; without this the search
    // after Restart would prove nothing.
    ASSERT_NE(before.find("wipe-me-please"), std::string::npos);
    buffer.Restart();
    const std::string after(reinterpret_cast<const char*>(buffer.GetData()),
                            static_cast<size_t>(buffer.GetSize()));
    EXPECT_EQ(after.find("wipe-me-please"), std::string::npos);
    EXPECT_EQ(buffer.GetLength(), CNBReqBuffer::kHeaderSize);
}

TEST(AddInWorkspaceLoginTest, FileNameIsTheTextAfterTheLastSeparator) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\w\\a.dsw", "a.dsw"}, {"/src/w/b.sln", "b.sln"}, {"C:\\w/mixed\\c.dsw", "c.dsw"},
        {"bare.dsw", "bare.dsw"},  {"C:\\w\\", ""},           {"", ""},
    };
    // Both kinds of slash separate, even mixed in one path. A path ending in a separator has an
    // empty file name, and one without any is a file name as a whole.
    for (const auto& [path, name] : cases) {
        EXPECT_STREQ(CWSSpecificLoginInfo::FileNameOf(path).GetText(), name) << path;
    }
}

}  // namespace nb_addin_options_test

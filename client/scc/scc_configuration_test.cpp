/*
 * Runs the configuration record against key stores, a settings object and a path list, without
 * binding a document. The fixture points both registry hives at a temporary folder; tests install
 * providers through the machine hive and check what was saved by reading the user hive. Settings
 * and path lists live on each test's stack and are lent to the record, which never deletes them,
 * so changes can be checked on the objects themselves. The serialised form is compared with bytes
 * built by hand, then used for copying and for restoring a snapshot.
 */
#include "client/scc/scc_configuration.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/req_buffer.h"
#include "common/string_list.h"
#include "model/items/scc_file_record.h"
#include "model/users/display_settings.h"
#include "platform/registry/key_store.h"
#include "tests/support/temp_folder.h"

namespace scc_configuration_test {

// Both hives in a folder of the test's own.
class SccConfigurationTest : public ::testing::Test {
protected:
    SccConfigurationTest()
        : m_machineEnv(kNBRegistryMachineEnv, m_folder.Path("machine")),
          m_userEnv(kNBRegistryUserEnv, m_folder.Path("user")) {}

    // Writes the two steps a provider lookup follows: display name to the provider's own key, then
    // that key to the library path. A null dllPath leaves the provider listed but without a
    // library. A failed ASSERT here returns from this helper only, not from the test that called
    // it.
    void InstallProvider(const char* name, const char* key, const char* dllPath) {
        CNBKeyStore machine(NBRegHive::kMachine);
        ASSERT_TRUE(machine.SetText(kSCCInstalledProvidersKeyPath, name, key));
        if (dllPath != nullptr) {
            ASSERT_TRUE(machine.SetText(key, kSCCServerPathValue, dllPath));
        }
    }
    // The "<missing>" text keeps a failed read apart from a value stored as empty, which matters
    // for CVS because its library path is written empty.
    std::string UserValue(const char* name) {
        CNBKeyStore user(NBRegHive::kUser);
        std::string text;
        return user.GetText(kSCCClientKeyPath, name, text) ? text : "<missing>";
    }

    // Must stay the first member: members are built in declaration order and both environment
    // overrides ask the folder for a path. On destruction the overrides go first, while the folder
    // still exists.
    NBTempFolder m_folder;
    NBScopedEnv m_machineEnv;
    NBScopedEnv m_userEnv;
};

TEST(SccProviderKindsTest, NamesAndKinds) {
    // The position in this array is the provider kind, so the order must follow the constants:
    // index 5 is "CVS", kSCCProviderCVS.
    const char* const names[] = {
        "Microsoft Visual SourceSafe",  "SourceOffSite",         "Perforce SCM",
        "PVCS Source Control",          "ComponentSoftware RCS", "CVS",
        "StarTeam Source Code Control", "Brasswick SCM SCCI",    "ClearCase",
    };
    for (int32_t kind = 0; kind < kSCCProviderKindCount; ++kind) {
        EXPECT_STREQ(CSCCIConfiguration::ProviderNameFromKind(kind).GetText(), names[kind]);
        EXPECT_EQ(CSCCIConfiguration::ProviderKindFromName(names[kind]), kind);
    }
    EXPECT_EQ(CSCCIConfiguration::ProviderKindFromName("clearcase"), kSCCProviderClearCase);
    EXPECT_EQ(CSCCIConfiguration::ProviderKindFromName("cvs"), kSCCProviderCVS);
    EXPECT_EQ(CSCCIConfiguration::ProviderKindFromName(""), kSCCProviderNone);
    EXPECT_EQ(CSCCIConfiguration::ProviderKindFromName(nullptr), kSCCProviderNone);
    // Only case is forgiven. A trailing space makes a different name, which gives -1.
    EXPECT_EQ(CSCCIConfiguration::ProviderKindFromName("CVS "), kSCCProviderNone);
    EXPECT_TRUE(CSCCIConfiguration::ProviderNameFromKind(-1).IsEmpty());
    // Kinds run from 0 to 8, so 9 is the first value past the end.
    EXPECT_TRUE(CSCCIConfiguration::ProviderNameFromKind(9).IsEmpty());
}

TEST_F(SccConfigurationTest, LocalPartWritesAndReadsTheUserHive) {
    CSCCIConfiguration written;
    EXPECT_EQ(written.GetProviderKind(), kSCCProviderNone);
    // A new record has every mark set, which is why the first write below goes through without an
    // explicit mark.
    EXPECT_TRUE(written.IsLocalPartChanged() && written.IsUserPartChanged() &&
                written.AreProjectPathsChanged() && written.IsTemplatePartChanged() &&
                written.IsFixPartChanged());
    // CVS is the convenient kind here, since it can be selected while the machine hive is still
    // empty.
    ASSERT_TRUE(written.SetProviderKind(kSCCProviderCVS, false));
    written.SetProjectName("/home/ann/wc");
    ASSERT_TRUE(written.WriteLocalSettings());
    EXPECT_FALSE(written.IsLocalPartChanged());
    EXPECT_EQ(UserValue(kSCCProviderNameValue), "CVS");
    // The empty library path is stored as a value of its own; had it been left out, this would
    // read "<missing>".
    EXPECT_EQ(UserValue(kSCCProviderDLLPathValue), "");
    EXPECT_EQ(UserValue(kSCCProviderProjectNameValue), "/home/ann/wc");
    // Nothing marked: nothing written.
    EXPECT_FALSE(written.WriteLocalSettings());

    CSCCIConfiguration read;
    ASSERT_TRUE(read.ReadLocalSettings(false));
    EXPECT_EQ(read.GetProviderKind(), kSCCProviderCVS);
    EXPECT_STREQ(read.GetProviderName().GetText(), "CVS");
    EXPECT_STREQ(read.GetProviderProjectName().GetText(), "/home/ann/wc");

    // With a kind set and no force nothing is read again.
    CNBKeyStore user(NBRegHive::kUser);
    // Changes the hive behind the record's back, so the next two reads show whether the record or
    // the hive was used.
    ASSERT_TRUE(user.SetText(kSCCClientKeyPath, kSCCProviderProjectNameValue, "/elsewhere"));
    ASSERT_TRUE(read.ReadLocalSettings(false));
    EXPECT_STREQ(read.GetProviderProjectName().GetText(), "/home/ann/wc");
    ASSERT_TRUE(read.ReadLocalSettings(true));
    EXPECT_STREQ(read.GetProviderProjectName().GetText(), "/elsewhere");

    // Values are read whole, whatever their length.
    const std::string longName(3000, 'p');
    ASSERT_TRUE(user.SetText(kSCCClientKeyPath, kSCCProviderProjectNameValue, longName));
    ASSERT_TRUE(read.ReadLocalSettings(true));
    EXPECT_EQ(read.GetProviderProjectName().GetLength(), 3000);

    // A value of the wrong type reads as missing; what came before it stays.
    ASSERT_TRUE(user.SetDword(kSCCClientKeyPath, kSCCProviderDLLPathValue, 7));
    EXPECT_FALSE(read.ReadLocalSettings(true));
    EXPECT_EQ(read.GetProviderKind(), kSCCProviderCVS);
    // The project name held 3000 characters before this read, so finding it empty shows that a
    // failed forced read does not keep the old text.
    EXPECT_TRUE(read.GetProviderProjectName().IsEmpty());
}

// The hives start empty for each test, so the client's key does not exist here and even a forced
// read has nothing to take. Reload fails too, having neither local values nor a document.
TEST_F(SccConfigurationTest, ReadingWithoutTheKeyFails) {
    CSCCIConfiguration configuration;
    EXPECT_FALSE(configuration.ReadLocalSettings(true));
    EXPECT_EQ(configuration.GetProviderKind(), kSCCProviderNone);
    EXPECT_FALSE(configuration.Reload(true));
}

TEST_F(SccConfigurationTest, ProviderKindsNeedAnInstalledProvider) {
    CSCCIConfiguration configuration;
    // CVS needs none; the others keep the record as it was without one.
    ASSERT_TRUE(configuration.SetProviderKind(kSCCProviderCVS, false));
    EXPECT_TRUE(configuration.GetProviderDLLPath().IsEmpty());
    EXPECT_FALSE(configuration.SetProviderKind(kSCCProviderPerforce, false));
    EXPECT_EQ(configuration.GetProviderKind(), kSCCProviderCVS);
    // Force does not widen the range: 42 is no known kind and is refused like any other.
    EXPECT_FALSE(configuration.SetProviderKind(42, true));

    InstallProvider("Perforce SCM", "Software\\Perforce\\SCM", "/opt/p4/libp4scc.so");
    // A listed provider whose key has no library path cannot be chosen.
    InstallProvider("ClearCase", "Software\\Atria\\ClearCase", nullptr);
    EXPECT_FALSE(configuration.SetProviderKind(kSCCProviderClearCase, false));
    // The lookup ignores case, but the record ends up with "Perforce SCM" and not with the
    // lower-case text passed in.
    ASSERT_TRUE(configuration.SetProviderByName("perforce scm", false));
    EXPECT_EQ(configuration.GetProviderKind(), kSCCProviderPerforce);
    EXPECT_STREQ(configuration.GetProviderName().GetText(), "Perforce SCM");
    EXPECT_STREQ(configuration.GetProviderDLLPath().GetText(), "/opt/p4/libp4scc.so");

    // The same kind again: nothing without force, a fresh look with it.
    CNBKeyStore machine(NBRegHive::kMachine);
    ASSERT_TRUE(machine.SetText("Software\\Perforce\\SCM", kSCCServerPathValue, "/opt/new.so"));
    // False here means that nothing was done, although the provider is installed and selected. A
    // caller cannot tell this from a refusal by the result alone.
    EXPECT_FALSE(configuration.SetProviderKind(kSCCProviderPerforce, false));
    EXPECT_STREQ(configuration.GetProviderDLLPath().GetText(), "/opt/p4/libp4scc.so");
    ASSERT_TRUE(configuration.SetProviderKind(kSCCProviderPerforce, true));
    EXPECT_STREQ(configuration.GetProviderDLLPath().GetText(), "/opt/new.so");

    // None keeps the project name.
    configuration.SetProjectName("//depot/main");
    // Selecting none clears the name and library path along with the kind, and needs no installed
    // provider.
    ASSERT_TRUE(configuration.SetProviderKind(kSCCProviderNone, true));
    EXPECT_EQ(configuration.GetProviderKind(), kSCCProviderNone);
    EXPECT_TRUE(configuration.GetProviderName().IsEmpty());
    EXPECT_TRUE(configuration.GetProviderDLLPath().IsEmpty());
    EXPECT_STREQ(configuration.GetProviderProjectName().GetText(), "//depot/main");
}

TEST_F(SccConfigurationTest, InstalledProvidersAreKnownKindsThenCVS) {
    CNBStringList none;
    // An empty machine hive is no failure: the call succeeds and CVS is still offered.
    ASSERT_TRUE(CSCCIConfiguration::GetInstalledProviders(&none));
    ASSERT_EQ(none.GetCount(), 1u);
    // List positions start at 1, so the last entry is at GetCount().
    EXPECT_STREQ(none.GetAt(1)->GetText(), "CVS");

    InstallProvider("Perforce SCM", "Software\\Perforce\\SCM", "/p4.so");
    // This name is none of the nine kinds, so it is installed but must not show up in the list.
    InstallProvider("Some Other Tool", "Software\\Other", "/other.so");
    InstallProvider("clearcase", "Software\\Atria\\ClearCase", "/cc.so");
    CNBStringList list;
    ASSERT_TRUE(CSCCIConfiguration::GetInstalledProviders(&list));
    ASSERT_EQ(list.GetCount(), 3u);
    // In the hive's order, as stored.
    EXPECT_STREQ(list.GetAt(1)->GetText(), "Perforce SCM");
    EXPECT_STREQ(list.GetAt(2)->GetText(), "clearcase");
    EXPECT_STREQ(list.GetAt(3)->GetText(), "CVS");

    EXPECT_STREQ(CSCCIConfiguration::FindProviderRegistryKey("CLEARCASE").GetText(),
                 "Software\\Atria\\ClearCase");
    // A known kind that is not installed has no key, so the answer is empty.
    EXPECT_TRUE(
        CSCCIConfiguration::FindProviderRegistryKey("StarTeam Source Code Control").IsEmpty());
    CNBKeyStore machine(NBRegHive::kMachine);
    // Stores a number where the key's name should be text. Such an entry does not count as
    // installed: the lookup is empty and the list keeps its three names.
    ASSERT_TRUE(machine.SetDword(kSCCInstalledProvidersKeyPath, "PVCS Source Control", 3));
    EXPECT_TRUE(CSCCIConfiguration::FindProviderRegistryKey("PVCS Source Control").IsEmpty());
    CNBStringList again;
    ASSERT_TRUE(CSCCIConfiguration::GetInstalledProviders(&again));
    EXPECT_EQ(again.GetCount(), 3u);
}

// The serialised form, written out by hand.
std::string Long(int32_t v) {
    std::string bytes(4, '\0');
    // Lowest byte first: 12 becomes 0C 00 00 00 and -1 becomes four FF bytes. Shifting the
    // unsigned value keeps the sign out of the result.
    for (int i = 0; i < 4; ++i) {
        bytes[static_cast<size_t>(i)] =
            static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    }
    return bytes;
}
// A text is its byte count followed by the bytes, with no terminator, so an empty text is four
// zero bytes.
std::string Text(const std::string& text) {
    return Long(static_cast<int32_t>(text.size())) + text;
}

TEST_F(SccConfigurationTest, SerialisedFormByteForByte) {
    // Declared before the record that points at them, so both objects outlive it.
    CUserDisplaySettings settings;
    SCCIProjectPathRecordList paths;
    CSCCIConfiguration configuration;
    configuration.SetUserSettings(&settings);
    configuration.SetProjectPaths(&paths);
    ASSERT_TRUE(configuration.SetProviderKind(kSCCProviderCVS, false));
    configuration.SetProjectName("/wc");
    configuration.SetFileRetrievalMode(1);
    configuration.SetDatabasePath(":pserver:ann@h:/r");
    configuration.SetUserName("ann");
    configuration.SetPassword("pw");
    configuration.SetUserProjectName("up");
    configuration.SetCheckinTemplate("Fix %s");
    configuration.SetFixEventEnabled(false);
    configuration.SetFixEventID(12);
    configuration.AddProjectPath("/r/a");
    configuration.AddProjectPath("/r/b");

    CNBReqBuffer buffer;
    configuration.WriteToBuffer(buffer);
    // The order is kind, retrieval mode, provider name, project name, library path, database path,
    // user name, password, user project, template, fix flag, fix event, path count, then a zero
    // byte and the text for each path. The setters above run in another order, and the texts that
    // are set all differ, so two swapped fields would show.
    const std::string expected =
        Long(5) + Long(1) + Text("CVS") + Text("/wc") + Text("") + Text(":pserver:ann@h:/r") +
        Text("ann") + Text("pw") + Text("up") + Text("Fix %s") + std::string(1, '\0') + Long(12) +
        Long(2) + std::string(1, '\0') + Text("/r/a") + std::string(1, '\0') + Text("/r/b");
    // The buffer starts with a header of its own; only the bytes after it belong to the record.
    const std::string body(
        reinterpret_cast<const char*>(buffer.GetData()) + CNBReqBuffer::kHeaderSize,
        static_cast<size_t>(buffer.GetLength() - CNBReqBuffer::kHeaderSize));
    EXPECT_EQ(body, expected);
    // The list's own flag is back after the write.
    EXPECT_TRUE(paths.GetWithRecordPart());

    // No list: count -1.
    CSCCIConfiguration bare;
    CNBReqBuffer bareBuffer;
    bare.WriteToBuffer(bareBuffer);
    const std::string bareBody(
        reinterpret_cast<const char*>(bareBuffer.GetData()) + CNBReqBuffer::kHeaderSize,
        static_cast<size_t>(bareBuffer.GetLength() - CNBReqBuffer::kHeaderSize));
    const std::string empty = Text("");
    // The defaults in the same layout: kind -1, mode 0, eight empty texts, fix flag 1, fix event
    // -1 and path count -1. The user texts are written as empty when there are no settings, so the
    // fields after them keep their order.
    EXPECT_EQ(bareBody, Long(-1) + Long(0) + empty + empty + empty + empty + empty + empty + empty +
                            empty + std::string(1, '\1') + Long(-1) + Long(-1));
}

TEST_F(SccConfigurationTest, CopySharesTheObjectsAndASnapshotRestoresThem) {
    CUserDisplaySettings settings;
    SCCIProjectPathRecordList paths;
    CSCCIConfiguration original;
    original.SetUserSettings(&settings);
    original.SetProjectPaths(&paths);
    ASSERT_TRUE(original.SetProviderKind(kSCCProviderCVS, false));
    original.SetUserName("ann");
    original.SetCheckinTemplate("T");
    original.AddProjectPath("/r/a");
    // Clears the original's local mark, so the mark found on the copy below was set by copying and
    // not carried over.
    ASSERT_TRUE(original.WriteLocalSettings());

    CSCCIConfiguration copy(original);
    EXPECT_TRUE(copy.IsLocalPartChanged() && copy.IsUserPartChanged() &&
                copy.AreProjectPathsChanged() && copy.IsTemplatePartChanged() &&
                copy.IsFixPartChanged());
    // Both records point at the same objects, so an edit through the copy is also seen through the
    // original.
    EXPECT_EQ(copy.GetProjectPaths(), &paths);
    EXPECT_EQ(copy.GetUserSettings(), &settings);
    EXPECT_EQ(copy.GetProviderKind(), kSCCProviderCVS);
    EXPECT_STREQ(copy.GetCheckinTemplate().GetText(), "T");
    // The copy read the paths back into the very list they came from; a count of 1 shows that they
    // were not added a second time.
    ASSERT_EQ(paths.GetCount(), 1u);

    CNBReqBuffer snapshot;
    copy.WriteToBuffer(snapshot);
    copy.SetUserName("bob");
    copy.AddProjectPath("/r/b");
    copy.AddProjectPath("/r/b");
    copy.AddProjectPath("/R/B");
    // One path from before plus two new ones: the second "/r/b" is a duplicate, while "/R/B"
    // differs in case and counts as another path.
    EXPECT_EQ(paths.GetCount(), 3u);
    EXPECT_STREQ(settings.GetSccUserName().GetText(), "bob");

    // The buffer was last used for writing, so reading has to be set to the start of the body,
    // past the header.
    snapshot.RewindToBody();
    copy.ReadFromBuffer(snapshot);
    EXPECT_STREQ(settings.GetSccUserName().GetText(), "ann");
    // Restoring replaces the list's contents: "/r/b" and "/R/B" are gone rather than merged with
    // the snapshot's single path.
    ASSERT_EQ(paths.GetCount(), 1u);
    EXPECT_STREQ(paths.GetAt(1)->GetProjectPath().GetText(), "/r/a");

    copy.ClearProjectPaths();
    EXPECT_EQ(paths.GetCount(), 0u);
    copy.ClearCheckinTemplate();
    EXPECT_TRUE(copy.GetCheckinTemplate().IsEmpty());
}

TEST_F(SccConfigurationTest, UserPartWithoutSettingsOnlyMarks) {
    CSCCIConfiguration configuration;
    // A new record has every mark set, so without this the checks below could not show which
    // setter marks.
    configuration.SetChangeMarks(false);
    configuration.SetUserName("ann");
    configuration.AddProjectPath("/r/a");
    // The two setters differ when their object is absent: the user name is marked as changed
    // though there is nowhere to keep it, while a path without a list marks nothing.
    EXPECT_TRUE(configuration.IsUserPartChanged());
    EXPECT_FALSE(configuration.AreProjectPathsChanged());
    EXPECT_TRUE(configuration.GetUserName().IsEmpty());
    EXPECT_EQ(configuration.GetProjectPaths(), nullptr);
}

TEST_F(SccConfigurationTest, SaveWithoutADocumentIsTheLocalWrite) {
    CSCCIConfiguration configuration;
    ASSERT_TRUE(configuration.SetProviderKind(kSCCProviderCVS, false));
    EXPECT_TRUE(configuration.Save());
    EXPECT_EQ(UserValue(kSCCProviderNameValue), "CVS");
    // The first save cleared the local mark, so the second has nothing to write and reports false.
    EXPECT_FALSE(configuration.Save());
}

TEST_F(SccConfigurationTest, ProjectNameAndLocationText) {
    struct Case {
        const char* providerName;
        const char* projectName;
        const char* databasePath;
        const char* expectedProject;
        const char* expectedLocation;
    };
    // Needed because a provider that is not installed cannot be selected; the CVS row does
    // without.
    InstallProvider("PVCS Source Control", "Software\\PVCS", "/pvcs.so");
    InstallProvider("Brasswick SCM SCCI", "Software\\Brasswick", "/bw.so");
    // For PVCS the project is cut at the first "/" only if a "?" follows it: "srv/Proj?db" gives
    // "Proj", "srv/Proj" stays whole, and "x?y/z" gives "x" because its slash comes after the "?".
    // The location comes from the database path, after the second "?" and up to a third, with
    // slashes turned round: "a?b?c/d/e?f" gives "c\d\e", and "a?b" gives nothing. CVS passes both
    // texts through, and Brasswick builds its location from the project name, split at "::".
    const Case cases[] = {
        {"PVCS Source Control", "srv/Proj?db", "a?b?c/d/e?f", "Proj", "c\\d\\e"},
        {"PVCS Source Control", "Proj?db", "a?b?c/d", "Proj", "c\\d"},
        {"PVCS Source Control", "srv/Proj", "a?b", "srv/Proj", ""},
        {"PVCS Source Control", "?Proj", "", "?Proj", ""},
        {"PVCS Source Control", "x?y/z", "", "x", ""},
        {"CVS", "srv/Proj?db", ":pserver:ann@h:/r", "srv/Proj?db", ":pserver:ann@h:/r"},
        {"Brasswick SCM SCCI", "scm:7300::main::/src/app", "ignored", "scm:7300::main::/src/app",
         "Server(scm:7300), Branch=main;Repository=/src/app\n"},
    };
    for (const Case& c : cases) {
        // New settings and a new record for each row, so no text of one case can reach the next.
        CUserDisplaySettings settings;
        CSCCIConfiguration configuration;
        configuration.SetUserSettings(&settings);
        ASSERT_TRUE(configuration.SetProviderByName(c.providerName, true)) << c.providerName;
        configuration.SetProjectName(c.projectName);
        configuration.SetDatabasePath(c.databasePath);
        EXPECT_STREQ(configuration.GetProjectName().GetText(), c.expectedProject) << c.projectName;
        EXPECT_STREQ(configuration.GetLocationText().GetText(), c.expectedLocation)
            << c.databasePath;
    }
}

TEST(SccProviderReachableTest, ProcessWideFlag) {
    // The flag belongs to the whole process, so the test sets both values itself and assumes
    // nothing about the starting one.
    NBSetSCCProviderReachable(true);
    EXPECT_TRUE(NBIsSCCProviderReachable());
    NBSetSCCProviderReachable(false);
    EXPECT_FALSE(NBIsSCCProviderReachable());
}

}  // namespace scc_configuration_test

/*
 * Exercises CNBKeyStore against real files in a temporary folder, checking what the calls answer,
 * what ends up on disk and how many file writes it took. The fixture hands out separate store
 * objects on one hive file, so two of them can play two programs. Two tests write the hive file by
 * hand before the first store call, to feed the reader text that the store did not produce. The
 * last parts set environment variables to check the folder rules, then run writers in two
 * processes and in two threads and count what survived.
 */
#include "platform/registry/key_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

const char kStoreServerKey[] = "Software\\Halvorn Software\\Nimbra Pro\\Nimbra Server";

// A rewrite renames a new file over the old one while the old one still exists, so a single write
// must change the inode number. An equal number before and after therefore shows that the file was
// left alone. A failed stat gives 0.
ino_t InodeOf(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

class KeyStoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.Ok()); }
    // This subfolder does not exist at the start, so the store has to make it. Tests that place a
    // hive file by hand must create it first.
    std::string Folder() const { return m_folder.Path("registry"); }
    // Each call gives a new object with its own cache and write count, on the same hive file.
    CNBKeyStore Store() const { return CNBKeyStore(NBRegHive::kMachine, Folder()); }
    std::string HiveFile() const { return Folder() + "/machine.reg"; }

    NBTempFolder m_folder;
};

TEST_F(KeyStoreTest, KeysAndValuesThroughTheGenericCalls) {
    CNBKeyStore store = Store();
    const std::string servers = "SOFTWARE\\Halvorn Software\\Nimbra Pro\\Nimbra Client\\Servers";
    ASSERT_TRUE(store.CreateKey(servers + "\\Main"));
    ASSERT_TRUE(store.SetText(servers + "\\Main", "Address", "tracker.example"));
    ASSERT_TRUE(store.SetDword(servers + "\\Main", "Port", 99));
    ASSERT_TRUE(store.SetDword(servers + "\\Main", "Order", 1));
    // SetValue makes a missing key, with its parents.
    ASSERT_TRUE(store.SetBinary(servers + "\\backup\\deep", "Flag", std::string("\x01\x00", 2)));

    std::vector<std::string> names;
    ASSERT_TRUE(store.GetSubkeyNames(
        "software\\halvorn software\\nimbra pro\\nimbra client\\SERVERS", names));
    // Case is ignored in the order: sorted by plain bytes, "Main" would come first, because "M" is
    // 0x4D and "b" is 0x62.
    EXPECT_EQ(names, (std::vector<std::string>{"backup", "Main"}));

    std::string text;
    uint32_t number = 0;
    std::string bytes;
    EXPECT_TRUE(store.GetText(servers + "\\MAIN", "address", text));
    EXPECT_EQ(text, "tracker.example");
    EXPECT_TRUE(store.GetDword(servers + "\\main", "PORT", number));
    EXPECT_EQ(number, 99u);
    EXPECT_TRUE(store.GetBinary(servers + "\\Backup\\Deep", "flag", bytes));
    EXPECT_EQ(bytes, std::string("\x01\x00", 2));

    // The value is there but is a number, which must be told apart from a missing value and from a
    // missing key, both kNotFound below.
    EXPECT_FALSE(store.GetText(servers + "\\Main", "Port", text));
    EXPECT_EQ(store.GetStatus(), NBRegStatus::kWrongType);
    EXPECT_FALSE(store.GetDword(servers + "\\Main", "Address", number));
    EXPECT_EQ(store.GetStatus(), NBRegStatus::kWrongType);
    EXPECT_FALSE(store.GetDword(servers + "\\Main", "Missing", number));
    EXPECT_EQ(store.GetStatus(), NBRegStatus::kNotFound);
    EXPECT_FALSE(store.GetDword(servers + "\\Gone", "Port", number));
    EXPECT_EQ(store.GetStatus(), NBRegStatus::kNotFound);
    // The sentence names the key, not the value "Port", since the lookup already fails at the key.
    EXPECT_EQ(store.GetErrorText(), "Unable to open the registry key \"" + servers +
                                        "\\Gone\" because it does not exist.");

    std::vector<CNBRegNamedValue> values;
    ASSERT_TRUE(store.GetValues(servers + "\\Main", values));
    // Values come back in the order they were first written, unlike subkeys: sorted by name,
    // "Order" would stand before "Port".
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].m_strName, "Address");
    EXPECT_EQ(values[1].m_value, CNBRegValue::Dword(99));
    EXPECT_EQ(values[2].m_strName, "Order");

    ASSERT_TRUE(store.DeleteValue(servers + "\\Main", "ORDER"));
    // Deleting what is already gone is a failure with kNotFound, not a silent success.
    EXPECT_FALSE(store.DeleteValue(servers + "\\Main", "Order"));
    EXPECT_EQ(store.GetStatus(), NBRegStatus::kNotFound);
    EXPECT_FALSE(store.DeleteValue(servers + "\\None", "Order"));
    EXPECT_EQ(store.GetStatus(), NBRegStatus::kNotFound);
    ASSERT_TRUE(store.GetValues(servers + "\\Main", values));
    // The vector still held three entries from the earlier call, so a count of 2 also shows that
    // GetValues replaces its contents instead of adding to them.
    EXPECT_EQ(values.size(), 2u);

    ASSERT_TRUE(store.DeleteKey(servers + "\\BACKUP"));
    EXPECT_FALSE(store.KeyExists(servers + "\\backup\\deep"));
    EXPECT_FALSE(store.DeleteKey(servers + "\\backup"));
    EXPECT_EQ(store.GetStatus(), NBRegStatus::kNotFound);
    // The empty path is valid for KeyExists but not for DeleteKey, so one mistaken empty string
    // cannot wipe the hive.
    EXPECT_FALSE(store.DeleteKey(""));
    EXPECT_EQ(store.GetStatus(), NBRegStatus::kInvalidName);
    EXPECT_TRUE(store.KeyExists(servers + "\\Main"));
    EXPECT_TRUE(store.KeyExists(""));
}

TEST_F(KeyStoreTest, WritesTheExactFileOwnerOnly) {
    CNBKeyStore store = Store();
    ASSERT_TRUE(store.SetDword(kStoreServerKey, "ServerPort", 7777));
    ASSERT_TRUE(store.SetText(kStoreServerKey, "DatabaseDir", "/srv/nimbra \"main\""));
    ASSERT_TRUE(store.SetBinary(std::string(kStoreServerKey) + "\\nbcgi\\2", "UseSSL", "\x01"));
    // Other spellings of the key and value reach the existing entry. The number becomes a text,
    // yet the entry keeps its first place in the section and its first spelling, "ServerPort".
    ASSERT_TRUE(
        store.SetText("SOFTWARE\\halvorn software\\Nimbra Pro\\Nimbra Server", "serverport", "x"));

    // The whole text is compared because the layout is a file format that older hives must still
    // match. Missing parents get sections of their own, even when empty. Backslashes stand single
    // in section names, while a quote inside a quoted text is escaped.
    EXPECT_EQ(ReadWholeFile(HiveFile()),
              "Nimbra Registry 1\n"
              "\n"
              "[Software]\n"
              "\n"
              "[Software\\Halvorn Software]\n"
              "\n"
              "[Software\\Halvorn Software\\Nimbra Pro]\n"
              "\n"
              "[Software\\Halvorn Software\\Nimbra Pro\\Nimbra Server]\n"
              "\"ServerPort\"=\"x\"\n"
              "\"DatabaseDir\"=\"/srv/nimbra \\\"main\\\"\"\n"
              "\n"
              "[Software\\Halvorn Software\\Nimbra Pro\\Nimbra Server\\nbcgi]\n"
              "\n"
              "[Software\\Halvorn Software\\Nimbra Pro\\Nimbra Server\\nbcgi\\2]\n"
              "\"UseSSL\"=hex:01\n"
              "\n");
    EXPECT_EQ(PermissionBits(HiveFile()), 0600u);
    EXPECT_EQ(PermissionBits(Folder() + "/machine.lock"), 0600u);
    EXPECT_EQ(PermissionBits(Folder()), 0700u);
    // Nothing else may remain in the folder, so the temporary file of every write has been renamed
    // away.
    EXPECT_EQ(ListTree(Folder()), (std::set<std::string>{"machine.reg", "machine.lock"}));
    EXPECT_EQ(store.GetWriteCount(), 4u);
}

TEST_F(KeyStoreTest, ReadsAHandWrittenHiveFile) {
    ::mkdir(Folder().c_str(), 0700);
    // This text differs from what the store writes: CRLF line ends, a comment line, no sections
    // for the parent keys and a name with a byte above 0x7F.
    WriteWholeFile(HiveFile(),
                   "Nimbra Registry 1\r\n"
                   "\r\n"
                   "; kept by hand\r\n"
                   "[Software\\Halvorn Software\\Keyholm\\Keyholm]\r\n"
                   "\"ServerPort\"=dword:000013ec\r\n"
                   "\"LogDir\"=\"C:\\\\Keyholm\\\\Log\"\r\n"
                   "\"Caf\xE9\"=hex:00,01\r\n");
    CNBKeyStore store = Store();
    uint32_t port = 0;
    ASSERT_TRUE(store.GetDword("SOFTWARE\\HALVORN SOFTWARE\\KEYHOLM\\KEYHOLM", "serverport", port))
        << store.GetErrorText();
    // 0x13ec is 4096 + 768 + 224 + 12 = 5100.
    EXPECT_EQ(port, 5100u);
    std::string text;
    ASSERT_TRUE(store.GetText("Software\\Halvorn Software\\Keyholm\\Keyholm", "LogDir", text));
    EXPECT_EQ(text, "C:\\Keyholm\\Log");
    std::string bytes;
    // The file has the byte 0xE9 and the lookup uses 0xC9, the small and capital accented e in
    // Latin-1, so ignoring case must reach beyond ASCII.
    ASSERT_TRUE(store.GetBinary("Software\\Halvorn Software\\Keyholm\\Keyholm", "CAF\xC9", bytes));
    EXPECT_EQ(bytes, std::string("\x00\x01", 2));
    // Reading wrote nothing.
    EXPECT_EQ(store.GetWriteCount(), 0u);
    EXPECT_FALSE(ListTree(Folder()).count("machine.lock"));
}

TEST_F(KeyStoreTest, AMissingHiveIsEmptyAndReadingMakesNothing) {
    CNBKeyStore store = Store();
    // The root exists even without a file, while any named key does not.
    EXPECT_TRUE(store.KeyExists(""));
    EXPECT_FALSE(store.KeyExists(kStoreServerKey));
    EXPECT_EQ(store.GetStatus(), NBRegStatus::kNotFound);
    std::vector<std::string> names;
    EXPECT_TRUE(store.GetSubkeyNames("", names));
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(ListTree(m_folder.Root()).count("registry"));

    // An empty folder name is an error even for the root, unlike a folder that is merely missing,
    // which reads as an empty hive.
    CNBKeyStore nowhere(NBRegHive::kUser, "");
    EXPECT_FALSE(nowhere.KeyExists(""));
    EXPECT_EQ(nowhere.GetStatus(), NBRegStatus::kNoFolder);
    EXPECT_FALSE(nowhere.SetDword("K", "V", 1));
    EXPECT_EQ(nowhere.GetStatus(), NBRegStatus::kNoFolder);
}

TEST_F(KeyStoreTest, SeesWhatAnotherObjectWrote) {
    CNBKeyStore first = Store();
    CNBKeyStore second = Store();
    ASSERT_TRUE(first.SetDword("K", "V", 1));
    uint32_t number = 0;
    ASSERT_TRUE(second.GetDword("K", "V", number));
    EXPECT_EQ(number, 1u);
    // The same size and often the same time stamp: the bytes must decide.
    ASSERT_TRUE(second.SetDword("K", "V", 2));
    // The first object still has its own text with the value 1 cached. It answers 2 only if it
    // reads the file again and compares the contents.
    ASSERT_TRUE(first.GetDword("K", "V", number));
    EXPECT_EQ(number, 2u);
    ASSERT_TRUE(second.DeleteKey("K"));
    EXPECT_FALSE(first.KeyExists("K"));
}

TEST_F(KeyStoreTest, UnchangedWritesWriteNothing) {
    CNBKeyStore store = Store();
    ASSERT_TRUE(store.SetDword("K", "V", 1));
    ASSERT_TRUE(store.CreateKey("K"));
    // Taken after the repeated CreateKey, which must not have written either; the count of 1 below
    // covers that call too.
    ino_t before = InodeOf(HiveFile());
    // The spelling differs but the value does not, and a difference in case alone is no reason to
    // write.
    ASSERT_TRUE(store.SetDword("k", "v", 1));
    ASSERT_TRUE(store.CreateKey("k"));
    ASSERT_TRUE(
        store.UpdateValue("K", "V", [](const CNBRegValue*, CNBRegValue&) { return false; }));
    EXPECT_EQ(store.GetWriteCount(), 1u);
    EXPECT_EQ(InodeOf(HiveFile()), before);
    // A type change is a change.
    ASSERT_TRUE(store.SetBinary("K", "V", std::string("\x01\x00\x00\x00", 4)));
    // The bytes just stored are the number 1 in little-endian order, so comparing data without the
    // type could miss this change.
    EXPECT_EQ(store.GetWriteCount(), 2u);
}

TEST_F(KeyStoreTest, UpdateValueSeesTheCurrentValue) {
    CNBKeyStore store = Store();
    int calls = 0;
    // The first call gets null and stores 1, the second gets 1 and stores 2. The call counter
    // shows that each update asks exactly once.
    auto increment = [&](const CNBRegValue* current, CNBRegValue& next) {
        ++calls;
        next = CNBRegValue::Dword(current != nullptr ? current->GetDword() + 1 : 1);
        return true;
    };
    ASSERT_TRUE(store.UpdateValue("Counters\\A", "N", increment));
    ASSERT_TRUE(store.UpdateValue("counters\\a", "n", increment));
    uint32_t number = 0;
    ASSERT_TRUE(store.GetDword("Counters\\A", "N", number));
    EXPECT_EQ(number, 2u);
    EXPECT_EQ(calls, 2);
    // A refused update makes no key either.
    ASSERT_TRUE(
        store.UpdateValue("Other", "N", [](const CNBRegValue*, CNBRegValue&) { return false; }));
    // The update above answered true although nothing was stored: the result tells whether the
    // call worked, not whether the value changed.
    EXPECT_FALSE(store.KeyExists("Other"));
}

// Several values in one change; one bad name writes none of them.
TEST_F(KeyStoreTest, SetValuesWritesThemTogether) {
    CNBKeyStore store = Store();
    ASSERT_TRUE(store.SetDword("Positions", "Kept", 7));
    const auto writes = store.GetWriteCount();
    ASSERT_TRUE(store.SetValues("Positions\\Windows",
                                {{"A", CNBRegValue::Binary("ab")}, {"B", CNBRegValue::Dword(2)}}));
    std::string bytes;
    ASSERT_TRUE(store.GetBinary("Positions\\Windows", "A", bytes));
    EXPECT_EQ(bytes, "ab");
    uint32_t number = 0;
    ASSERT_TRUE(store.GetDword("Positions\\Windows", "B", number));
    EXPECT_EQ(number, 2u);
    // Two values and a new key cost one write in total.
    EXPECT_EQ(store.GetWriteCount(), writes + 1);
    // The good value comes first on purpose. If values were written as they were checked, "A"
    // would already be "cd" when the 16384-byte name is refused.
    EXPECT_FALSE(store.SetValues(
        "Positions\\Windows",
        {{"A", CNBRegValue::Binary("cd")}, {std::string(16384, 'n'), CNBRegValue::Dword(3)}}));
    ASSERT_TRUE(store.GetBinary("Positions\\Windows", "A", bytes));
    EXPECT_EQ(bytes, "ab");
}

TEST_F(KeyStoreTest, ADamagedFileIsNeitherReadNorOverwritten) {
    ::mkdir(Folder().c_str(), 0700);
    const std::string damaged = "Nimbra Registry 1\n[K]\n\"V\"=dword:1\n\"W\"=\"cut off\n";
    WriteWholeFile(HiveFile(), damaged);
    CNBKeyStore store = Store();
    EXPECT_FALSE(store.KeyExists("K"));
    EXPECT_EQ(store.GetStatus(), NBRegStatus::kCorrupt);
    EXPECT_EQ(store.GetErrorText(), "Unable to read the registry file " + HiveFile() +
                                        " because line 4: a quoted text has no closing quote.");
    // Changes must fail as well: a write replaces the whole file, so it would drop everything that
    // could not be parsed.
    EXPECT_FALSE(store.SetDword("K", "V", 2));
    EXPECT_EQ(store.GetStatus(), NBRegStatus::kCorrupt);
    EXPECT_FALSE(store.CreateKey("Other"));
    EXPECT_FALSE(store.DeleteKey("K"));
    EXPECT_FALSE(store.DeleteValue("K", "V"));
    EXPECT_EQ(ReadWholeFile(HiveFile()), damaged);
    EXPECT_EQ(store.GetWriteCount(), 0u);
}

TEST_F(KeyStoreTest, AFailedWriteLeavesTheFileAsItWas) {
    CNBKeyStore store = Store();
    ASSERT_TRUE(store.SetDword("K", "V", 1));
    const std::string before = ReadWholeFile(HiveFile());
    // The temporary file's name is taken by a folder that cannot be removed.
    ASSERT_EQ(::mkdir((HiveFile() + ".tmp").c_str(), 0700), 0);
    // The file inside keeps the folder from being removed as an empty one, so the store cannot
    // clear the name for its temporary file.
    WriteWholeFile(HiveFile() + ".tmp/keep", "x");
    EXPECT_FALSE(store.SetDword("K", "V", 2));
    EXPECT_EQ(store.GetStatus(), NBRegStatus::kIoError);
    // Searching backwards from position 0 makes this a test of how the text begins; the reason
    // that follows is left open.
    EXPECT_EQ(store.GetErrorText().rfind("Unable to write the registry file " + HiveFile(), 0), 0u);
    EXPECT_EQ(ReadWholeFile(HiveFile()), before);
    uint32_t number = 0;
    // The same object must answer the old value, so the change that failed to reach the disk must
    // not stay in its cache.
    ASSERT_TRUE(store.GetDword("K", "V", number));
    EXPECT_EQ(number, 1u);

    // A crashed writer's plain temporary file is simply replaced.
    std::filesystem::remove_all(HiveFile() + ".tmp");
    WriteWholeFile(HiveFile() + ".tmp", "half a hive");
    ASSERT_TRUE(store.SetDword("K", "V", 3));
    EXPECT_EQ(ListTree(Folder()), (std::set<std::string>{"machine.reg", "machine.lock"}));
}

TEST_F(KeyStoreTest, HostileNamesStayNamesInsideTheHiveFile) {
    std::set<std::string> outside = ListTree(m_folder.Root());
    CNBKeyStore store = Store();
    // Only the backslash separates keys. Slashes and dots are ordinary characters, so "a/../../b"
    // is one key directly below the root.
    const char* keys[] = {"..", "..\\..\\..\\etc", "/etc/passwd", "a/../../b", ".", "registry"};
    for (const char* key : keys) {
        // Each key stores its own name as the text, so the loop below would notice if two keys
        // were mixed up.
        ASSERT_TRUE(store.SetText(key, "../../value", key)) << key;
        ASSERT_TRUE(store.SetText(key, "/tmp/x", key)) << key;
    }
    for (const char* key : keys) {
        std::string text;
        ASSERT_TRUE(store.GetText(key, "../../value", text)) << key;
        EXPECT_EQ(text, key);
    }
    std::vector<std::string> names;
    ASSERT_TRUE(store.GetSubkeyNames("", names));
    EXPECT_EQ(names.size(), 5u);  // ".." is also the parent of "..\\..\\..\\etc"
    EXPECT_EQ(ListTree(Folder()), (std::set<std::string>{"machine.reg", "machine.lock"}));
    outside.insert({"registry", "registry/machine.reg", "registry/machine.lock"});
    // The listing taken at the start plus three entries must be all there is, which would expose a
    // file made beside the hive folder.
    EXPECT_EQ(ListTree(m_folder.Root()), outside);
}

TEST_F(KeyStoreTest, InvalidNamesAreRefusedAndNothingIsWritten) {
    CNBKeyStore store = Store();
    // In order: an empty name at the start, at the end and in the middle, a line break, a zero
    // byte and a name of 256 bytes. The length 3 is needed, because the plain literal would end at
    // the zero byte and give the valid path "K".
    const std::string invalid[] = {
        "\\K", "K\\", "K\\\\L", "K\nL", std::string("K\0L", 3), std::string(256, 'k')};
    for (const std::string& path : invalid) {
        EXPECT_FALSE(store.CreateKey(path));
        EXPECT_EQ(store.GetStatus(), NBRegStatus::kInvalidName);
        EXPECT_FALSE(store.SetDword(path, "V", 1));
        EXPECT_EQ(store.GetStatus(), NBRegStatus::kInvalidName);
        EXPECT_FALSE(store.KeyExists(path));
        EXPECT_EQ(store.GetStatus(), NBRegStatus::kInvalidName);
    }
    EXPECT_FALSE(store.SetDword("K", std::string(16384, 'n'), 1));
    EXPECT_EQ(store.GetStatus(), NBRegStatus::kInvalidName);
    // 16383 bytes is the longest value name allowed. It is also the only write counted below, so
    // none of the refused calls touched the file.
    EXPECT_TRUE(store.SetDword("K", std::string(16383, 'n'), 1));
    EXPECT_EQ(store.GetWriteCount(), 1u);
}

TEST_F(KeyStoreTest, AHeldLockTimesOut) {
    CNBKeyStore store = Store();
    ASSERT_TRUE(store.SetDword("K", "V", 1));
    // The open has no O_CREAT and relies on the write above having made the lock file. flock
    // belongs to the open file description, so this descriptor shuts out the store even within one
    // process.
    int fd = ::open((Folder() + "/machine.lock").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    // Shortens the default wait of 10000 ms; the error text repeats the figure.
    store.SetLockTimeout(50);
    EXPECT_FALSE(store.SetDword("K", "V", 2));
    EXPECT_EQ(store.GetStatus(), NBRegStatus::kBusy);
    EXPECT_EQ(store.GetErrorText(), "Unable to lock the registry file " + HiveFile() +
                                        " because another program held it for 50 ms.");
    // Readers take no lock.
    uint32_t number = 0;
    EXPECT_TRUE(store.GetDword("K", "V", number));
    EXPECT_EQ(number, 1u);
    ::close(fd);
    // Closing the descriptor released the lock, and the same object works again after kBusy.
    EXPECT_TRUE(store.SetDword("K", "V", 2));
}

// ---------------------------------------------------------------- locations

TEST(KeyStoreLocationTest, HiveFoldersComeFromTheEnvironment) {
    NBScopedEnv home("HOME", "/home/ann");
    // Each row gives the environment and the folder expected from it. An empty override counts as
    // none, so the second row falls through to NIMBRA_HOME. The user hive ignores NIMBRA_HOME, and
    // the machine default depends on whether the test runs as root.
    struct Case {
        NBRegHive hive;
        std::optional<std::string> override;
        std::optional<std::string> nimbraHome;
        std::optional<std::string> xdgConfig;
        std::string folder;
    } cases[] = {
        {NBRegHive::kMachine, "/tmp/m", "/srv/nb", std::nullopt, "/tmp/m"},
        {NBRegHive::kMachine, "", "/srv/nb", std::nullopt, "/srv/nb/registry"},
        {NBRegHive::kMachine, std::nullopt, "/srv/nb", std::nullopt, "/srv/nb/registry"},
        {NBRegHive::kMachine, std::nullopt, std::nullopt, std::nullopt,
         ::geteuid() == 0 ? "/var/lib/nimbra/registry" : "/home/ann/.local/share/nimbra/registry"},
        {NBRegHive::kUser, "/tmp/u", std::nullopt, "/cfg", "/tmp/u"},
        {NBRegHive::kUser, std::nullopt, "/srv/nb", "/cfg", "/cfg/nimbra/registry"},
        {NBRegHive::kUser, std::nullopt, std::nullopt, std::nullopt,
         "/home/ann/.config/nimbra/registry"},
        // A relative XDG_CONFIG_HOME does not count.
        {NBRegHive::kUser, std::nullopt, std::nullopt, "cfg", "/home/ann/.config/nimbra/registry"},
    };
    for (const Case& c : cases) {
        const char* overrideName =
            c.hive == NBRegHive::kMachine ? kNBRegistryMachineEnv : kNBRegistryUserEnv;
        // The variables must be in place before the store is constructed, because the constructor
        // reads them. Only the override of the row's own hive is set, since the other one plays no
        // part.
        NBScopedEnv override(overrideName, c.override);
        NBScopedEnv nimbraHome("NIMBRA_HOME", c.nimbraHome);
        NBScopedEnv xdg("XDG_CONFIG_HOME", c.xdgConfig);
        EXPECT_EQ(NBRegHiveFolder(c.hive), c.folder) << c.folder;
        CNBKeyStore store(c.hive);
        EXPECT_EQ(store.GetFolder(), c.folder);
    }
    // A slash at the end of the folder is not doubled in the path.
    EXPECT_EQ(CNBKeyStore(NBRegHive::kUser, "/x/").GetFilePath(), "/x/user.reg");
    EXPECT_EQ(CNBKeyStore(NBRegHive::kMachine, "/x").GetLockPath(), "/x/machine.lock");
}

// ---------------------------------------------------------------- concurrency

constexpr int kWritesPerWriter = 100;

// Each writer sets its own values and counts up a shared counter.
bool RunWriter(const std::string& folder, char name) {
    CNBKeyStore store(NBRegHive::kMachine, folder);
    // Failures are gathered with &=, which does not skip the call on its right, so a writer
    // finishes its loop even after one change failed.
    bool ok = true;
    for (int i = 0; i < kWritesPerWriter; ++i) {
        ok &= store.SetDword(kStoreServerKey, std::string(1, name) + std::to_string(i), i);
        // The two kinds of change catch different losses. The writer's own values vanish if
        // another writer saves an outdated copy of the hive; the counter falls short if two
        // writers read the same number before either stores it.
        ok &= store.UpdateValue(kStoreServerKey, "Counter",
                                [](const CNBRegValue* v, CNBRegValue& next) {
                                    next = CNBRegValue::Dword(v != nullptr ? v->GetDword() + 1 : 1);
                                    return true;
                                });
    }
    return ok;
}

void ExpectNothingLost(const std::string& folder, const std::string& writers) {
    CNBKeyStore store(NBRegHive::kMachine, folder);
    std::vector<CNBRegNamedValue> values;
    ASSERT_TRUE(store.GetValues(kStoreServerKey, values)) << store.GetErrorText();
    // Two writers with 100 values each and the shared counter make 201 values, and the counter
    // itself must stand at 200.
    EXPECT_EQ(values.size(), writers.size() * kWritesPerWriter + 1);
    for (char name : writers) {
        for (int i = 0; i < kWritesPerWriter; ++i) {
            uint32_t number = 0;
            ASSERT_TRUE(
                store.GetDword(kStoreServerKey, std::string(1, name) + std::to_string(i), number))
                << name << i;
            EXPECT_EQ(number, static_cast<uint32_t>(i));
        }
    }
    uint32_t counter = 0;
    ASSERT_TRUE(store.GetDword(kStoreServerKey, "Counter", counter));
    EXPECT_EQ(counter, writers.size() * kWritesPerWriter);
}

TEST(KeyStoreConcurrencyTest, TwoProcessesLoseNothing) {
    NBTempFolder folder;
    ASSERT_TRUE(folder.Ok());
    std::vector<pid_t> children;
    for (char name : std::string("AB")) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child leaves through _exit, so it neither runs the destructors of its copied objects
        // nor returns into the test runner. Its result travels back as the exit code.
        if (pid == 0) {
            ::_exit(RunWriter(folder.Root(), name) ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // The exit code means something only after a normal exit, so a child ended by a signal
        // fails here as well.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ExpectNothingLost(folder.Root(), "AB");
}

TEST(KeyStoreConcurrencyTest, TwoThreadsWithTheirOwnObjectsLoseNothing) {
    NBTempFolder folder;
    ASSERT_TRUE(folder.Ok());
    // Each flag is written by one thread and read only after join, so no lock is needed.
    bool okA = false;
    bool okB = false;
    std::thread a([&] { okA = RunWriter(folder.Root(), 'A'); });
    std::thread b([&] { okB = RunWriter(folder.Root(), 'B'); });
    a.join();
    b.join();
    EXPECT_TRUE(okA);
    EXPECT_TRUE(okB);
    ExpectNothingLost(folder.Root(), "AB");
}

}  // namespace

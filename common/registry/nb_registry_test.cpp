/*
 * Runs the settings cache against real store files in a temporary folder and checks both sides:
 * the texts it answers and what the store then holds. The fixture hands out separate registries
 * and stores on the same folder, so one object's writes reach another's cache only through a load.
 * SetUp also redirects the server log into g_registryLogged, letting a test tell failures that are
 * logged from those that only leave an error text; TearDown puts the former hook back. Two tests
 * add threads, one with a registry per thread and one with a shared registry.
 */
#include "common/registry/nb_registry.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "common/codepage.h"
#include "common/crypto/scramble.h"
#include "common/l_array.h"
#include "common/log_hook.h"
#include "common/registry/program_keys.h"
#include "common/test_support.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string kKey = "Software\\Halvorn Software\\Nimbra Pro\\Nimbra Server";
// Spelled out here instead of taken from the code, so a changed subkey name would show up as a
// failure.
const std::string kGateways = kKey + "\\nbcgi";

// Written by hand, independently of the store's writer.
const std::string kServerHive =
    "Nimbra Registry 1\n"
    "\n"
    "[Software\\Halvorn Software\\Nimbra Pro\\Nimbra Server]\n"
    "\"ServerPort\"=dword:00000063\n"
    "\"MaxProjects\"=dword:ffffffff\n"
    "\"DatabaseDir\"=\"/srv/nimbra\"\n"
    "\"UseMail\"=hex:01\n"
    "\"NoMail\"=hex:00,01\n"
    "\"NoBytes\"=hex:\n"
    "\"Paths\"=hex(7):61,00,00\n"
    "\n"
    "[Software\\Halvorn Software\\Nimbra Pro\\Nimbra Server\\nbcgi\\3]\n"
    "\"V\"=\"three\"\n"
    "\n"
    "[Software\\Halvorn Software\\Nimbra Pro\\Nimbra Server\\nbcgi\\10]\n"
    "\"V\"=\"ten\"\n"
    "\n"
    "[Software\\Halvorn Software\\Nimbra Pro\\Nimbra Server\\nbcgi\\abc]\n"
    "\"W\"=dword:00000007\n";

struct RegistryLogEntry {
    int32_t kind;
    std::string text;
};
// Global because the hook is a plain function pointer and has no way to carry the fixture; SetUp
// empties it, so a test sees just its own entries.
std::vector<RegistryLogEntry> g_registryLogged;

void CaptureRegistryLog(int32_t kind, const char* text, int32_t, const char*, const char*) {
    g_registryLogged.push_back({kind, text});
}

class CNBRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.Ok());
        g_registryLogged.clear();
        m_previousHook = SetLogServerMessageHook(&CaptureRegistryLog);
    }
    void TearDown() override { SetLogServerMessageHook(m_previousHook); }

    std::string HiveFile() const { return m_folder.Path("machine.reg"); }
    void WriteHive(const std::string& text) const { WriteWholeFile(HiveFile(), text); }
    // A new store each time, on the folder of the test rather than one from the environment.
    CNBKeyStore Store() const { return CNBKeyStore(NBRegHive::kMachine, m_folder.Root()); }
    // Can return by value only because the object is built in place: the class can be neither
    // copied nor moved.
    CNBRegistry Registry(bool readGateways = true) const {
        return CNBRegistry(kKey.c_str(), Store(), readGateways);
    }
    std::unique_ptr<CNBRegistry> Loaded() const {
        // On the heap, since a local registry that has been loaded could not be returned.
        auto registry = std::make_unique<CNBRegistry>(kKey.c_str(), Store(), true);
        registry->Load();
        return registry;
    }
    // Asks a store of its own, so the answer comes from the file and not from the cache under
    // test.
    CNBRegValue Stored(const std::string& key, const std::string& name) const {
        CNBKeyStore store = Store();
        CNBRegValue value;
        store.GetValue(key, name, value);
        return value;
    }

    NBTempFolder m_folder;
    // Null until SetUp has installed the hook; TearDown runs after a failed SetUp too, and then
    // sets null.
    NBLogHook m_previousHook = nullptr;
};

// ---------------------------------------------------------------- loading

TEST_F(CNBRegistryTest, LoadCachesEveryValueAsText) {
    WriteHive(kServerHive);
    CNBRegistry registry = Registry();
    // The element size in bytes, which has to match the int32_t that LoadAll inserts.
    LArray gateways(4);
    // Seven values of the key itself plus V.3, V.10 and W.abc.
    EXPECT_EQ(registry.LoadAll(&gateways), 10);
    EXPECT_TRUE(registry.IsLoaded());
    struct Case {
        const char* name;
        int32_t gateway;
        const char* text;
    } cases[] = {
        {"ServerPort", 0, "99"},
        {"MaxProjects", 0, "4294967295"},
        {"DatabaseDir", 0, "/srv/nimbra"},
        {"UseMail", 0, "1"},
        {"NoMail", 0, "0"},
        {"NoBytes", 0, "0"},
        {"Paths", 0, "Invalid Data Type"},
        {"V", 3, "three"},
        {"V", 10, "ten"},
        {"V.3", 0, "three"},
        {"W.abc", 0, "7"},
    };
    // A gateway passed as a number and one written into the name reach the same entry: "V" with 3
    // and "V.3" with 0 both give "three".
    for (const Case& c : cases) {
        CNBString value;
        ASSERT_TRUE(registry.GetValue(c.name, value, c.gateway)) << c.name << c.gateway;
        EXPECT_EQ(Text(value), c.text) << c.name << c.gateway;
    }
    // The cache matches exactly, unlike the store.
    CNBString value("untouched");
    EXPECT_FALSE(registry.GetValue("serverport", value, 0));
    EXPECT_FALSE(registry.GetValue("V", value, 4));
    EXPECT_FALSE(registry.GetValue("V", value, 0));
    EXPECT_EQ(Text(value), "untouched");

    // Subkeys come in name order; "abc" reads as the number 0.
    ASSERT_EQ(gateways.GetCount(), 3u);
    std::vector<int32_t> numbers(3);
    for (ArrayIndexT i = 1; i <= 3; ++i) {
        gateways.GetItem(i, &numbers[i - 1]);
    }
    EXPECT_EQ(numbers, (std::vector<int32_t>{10, 3, 0}));
    EXPECT_TRUE(g_registryLogged.empty());
}

TEST_F(CNBRegistryTest, LoadAddsToTheCacheAndReplacesByName) {
    WriteHive(kServerHive);
    CNBRegistry registry = Registry();
    registry.GetCache().SetValue("Extra", "e");
    registry.GetCache().SetValue("ServerPort", "stale");
    // Ten settings from the hive and Extra; ServerPort is replaced and not counted twice.
    EXPECT_EQ(registry.Load(), 11);
    CNBString value;
    ASSERT_TRUE(registry.GetValue("ServerPort", value, 0));
    EXPECT_EQ(Text(value), "99");
    EXPECT_EQ(registry.Load(), 11);
}

TEST_F(CNBRegistryTest, TheAccountServerReadsNoGateways) {
    WriteHive(kServerHive);
    CNBRegistry registry = Registry(false);
    LArray gateways(4);
    // The hive does hold gateways; with the flag off LoadAll neither caches their values nor fills
    // the list.
    EXPECT_EQ(registry.LoadAll(&gateways), 7);
    EXPECT_EQ(gateways.GetCount(), 0u);
    CNBString value;
    EXPECT_FALSE(registry.GetValue("V", value, 3));
}

TEST_F(CNBRegistryTest, AMissingKeyDoesNotLoad) {
    // The file is valid and has a parent of the key but not the key itself, so the store answers
    // "not found", which is not logged.
    WriteHive("Nimbra Registry 1\n\n[Software\\Halvorn Software]\n\n");
    CNBRegistry registry = Registry();
    EXPECT_EQ(registry.Load(), 0);
    EXPECT_FALSE(registry.IsLoaded());
    EXPECT_EQ(Text(registry.GetErrorText()), "Unable to open registry key: " + kKey);
    CNBString value;
    EXPECT_FALSE(registry.GetValue("ServerPort", value, 0));
    EXPECT_TRUE(g_registryLogged.empty());

    // A key without values loads nothing and is loaded all the same.
    CNBKeyStore store = Store();
    ASSERT_TRUE(store.CreateKey(kKey));
    // The same registry reads the file again and finds the key the other store made; the count is
    // 0 as before, so just IsLoaded shows the difference.
    EXPECT_EQ(registry.Load(), 0);
    EXPECT_TRUE(registry.IsLoaded());
}

TEST_F(CNBRegistryTest, ADamagedHiveIsLoggedWithItsReason) {
    WriteHive(kServerHive + "\"broken\n");
    CNBRegistry registry = Registry();
    EXPECT_EQ(registry.Load(), 0);
    EXPECT_FALSE(registry.IsLoaded());
    EXPECT_EQ(Text(registry.GetErrorText()), "Unable to open registry key: " + kKey);
    ASSERT_EQ(g_registryLogged.size(), 1u);
    EXPECT_EQ(g_registryLogged[0].kind, kLogError);
    EXPECT_EQ(g_registryLogged[0].text,
              "Unable to read the registry file " + HiveFile() +
                  " because line 20: a quoted text has no closing quote.");
}

TEST_F(CNBRegistryTest, LoadSkipsNamesAndDataPastTheLimits) {
    // Filled through the store, because SetValue would refuse the text of 2048 characters.
    CNBKeyStore store = Store();
    std::string name200(200, 'n');
    ASSERT_TRUE(store.SetText(kKey, name200, "kept"));
    ASSERT_TRUE(store.SetText(kKey, name200 + "x", "skipped"));
    ASSERT_TRUE(store.SetText(kKey, "Text2047", std::string(2047, 't')));
    ASSERT_TRUE(store.SetText(kKey, "Text2048", std::string(2048, 't')));
    ASSERT_TRUE(store.SetBinary(kKey, "Bytes2048", std::string(2048, '\1')));
    ASSERT_TRUE(store.SetBinary(kKey, "Bytes2049", std::string(2049, '\1')));
    ASSERT_TRUE(store.SetText(kKey, "After", "still read"));
    CNBRegistry registry = Registry();
    // The 200-character name, Text2047, Bytes2048 and After remain. A text of 2047 characters and
    // binary data of 2048 bytes both count 2048, since only a text has a terminator.
    EXPECT_EQ(registry.Load(), 4);
    CNBString value;
    EXPECT_TRUE(registry.GetValue(name200.c_str(), value, 0));
    EXPECT_TRUE(registry.GetValue("Text2047", value, 0));
    EXPECT_EQ(value.GetLength(), 2047);
    EXPECT_TRUE(registry.GetValue("Bytes2048", value, 0));
    EXPECT_TRUE(registry.GetValue("After", value, 0));
}

// ---------------------------------------------------------------- writing

TEST_F(CNBRegistryTest, WritesKeepTheTypeAndOnlyChanges) {
    // The cases run in this order on one registry, and each starts from what the one before left:
    // "0100" turns 99 into 100 and is written, then finds 100 and is not.
    struct Case {
        const char* name;
        const char* text;
        CNBRegValue stored;
        bool written;
    } cases[] = {
        {"ServerPort", "0100", CNBRegValue::Dword(100), true},
        {"ServerPort", "0100", CNBRegValue::Dword(100), false},
        {"ServerPort", "100", CNBRegValue::Dword(100), false},
        {"ServerPort", "abc", CNBRegValue::Dword(0), true},
        {"MaxProjects", "-1", CNBRegValue::Dword(0xFFFFFFFF), false},
        {"MaxProjects", "5", CNBRegValue::Dword(5), true},
        {"UseMail", "yes", CNBRegValue::Binary(std::string(1, '\0')), true},
        {"UseMail", "no", CNBRegValue::Binary(std::string(1, '\0')), false},
        {"UseMail", "1", CNBRegValue::Binary("\x01"), true},
        {"UseMail", " 1", CNBRegValue::Binary(std::string(1, '\0')), true},
        // Only the first byte is compared; the others stay.
        {"NoMail", "0", CNBRegValue::Binary(std::string("\x00\x01", 2)), false},
        {"NoBytes", "0", CNBRegValue::Binary(std::string(1, '\0')), true},
        {"DatabaseDir", "/srv/nimbra", CNBRegValue::Text("/srv/nimbra"), false},
        {"DatabaseDir", "/SRV/nimbra", CNBRegValue::Text("/SRV/nimbra"), true},
        {"DatabaseDir", "", CNBRegValue::Text(""), true},
        // The store matches names without regard to case and keeps the type.
        {"serverport", "7", CNBRegValue::Dword(7), true},
    };
    WriteHive(kServerHive);
    auto registry = Loaded();
    for (const Case& c : cases) {
        // The difference per case tells a skipped write from one that stores the same data again,
        // which the stored value alone cannot show.
        uint64_t writes = registry->GetStore().GetWriteCount();
        EXPECT_TRUE(registry->SetValue(c.name, c.text, 0)) << c.name << " " << c.text;
        EXPECT_EQ(Stored(kKey, c.name), c.stored) << c.name << " " << c.text;
        EXPECT_EQ(registry->GetStore().GetWriteCount() - writes, c.written ? 1u : 0u)
            << c.name << " " << c.text;
        CNBString value;
        ASSERT_TRUE(registry->GetValue(c.name, value, 0));
        // The cache keeps the text as given, "0100" for instance, though the store holds the
        // number 100; a later load would cache "100".
        EXPECT_EQ(Text(value), c.text);
    }
}

TEST_F(CNBRegistryTest, DwordTextsReadAsTheRuntimeReadsThem) {
    struct Case {
        const char* text;
        uint32_t number;
    } cases[] = {
        {"0100", 100},
        {"  42", 42},
        {"+5", 5},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"-1", 0xFFFFFFFF},
        {"-2", 0xFFFFFFFE},
        {"4294967295", 0xFFFFFFFF},
        {"4294967296", 0xFFFFFFFF},
        {"99999999999999999999", 0xFFFFFFFF},
        {"0x10", 0},
    };
    // The twenty nines do not fit in 64 bits either, so they check that the number is clamped
    // along the way; "0x10" stops at the x and leaves 0.
    for (const Case& c : cases) {
        EXPECT_EQ(NBRegTextToDword(c.text), c.number) << c.text;
    }
    EXPECT_EQ(NBRegTextToDword(nullptr), 0u);
}

TEST_F(CNBRegistryTest, ANewNameMakesATextValueAndItsKey) {
    // There is no hive file yet, so the first write has to make the file, the key and its parents.
    CNBRegistry registry = Registry();
    EXPECT_EQ(registry.Load(), 0);
    ASSERT_TRUE(registry.SetValue("ServerPort", "99", 0)) << Text(registry.GetErrorText());
    ASSERT_TRUE(registry.SetValue("V", "gw", 3));
    CNBString value;
    ASSERT_TRUE(registry.GetValue("V.3", value, 0));
    EXPECT_EQ(Text(value), "gw");
    // Compared as a whole, because the parents must appear as keys of their own, including "nbcgi"
    // between the program's key and gateway 3.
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
              "\"ServerPort\"=\"99\"\n"
              "\n"
              "[Software\\Halvorn Software\\Nimbra Pro\\Nimbra Server\\nbcgi]\n"
              "\n"
              "[Software\\Halvorn Software\\Nimbra Pro\\Nimbra Server\\nbcgi\\3]\n"
              "\"V\"=\"gw\"\n"
              "\n");
    EXPECT_EQ(PermissionBits(HiveFile()), 0600u);

    // The next start sees the values.
    CNBRegistry next = Registry();
    LArray gateways(4);
    // ServerPort and V.3; this registry has its own cache and took both from the file.
    EXPECT_EQ(next.LoadAll(&gateways), 2);
    ASSERT_TRUE(next.GetValue("V", value, 3));
    EXPECT_EQ(Text(value), "gw");
}

TEST_F(CNBRegistryTest, SettingNamesMapToValuesAndGateways) {
    WriteHive(kServerHive);
    auto registry = Loaded();
    ASSERT_TRUE(registry->SetValue("V", "new three", 3));
    EXPECT_EQ(Stored(kGateways + "\\3", "V"), CNBRegValue::Text("new three"));
    // Only the part up to a second "." names the gateway.
    ASSERT_TRUE(registry->SetValue("A.5.x", "five", 0));
    EXPECT_EQ(Stored(kGateways + "\\5", "A"), CNBRegValue::Text("five"));
    ASSERT_TRUE(registry->SetValue("B", "minus", -2));
    EXPECT_EQ(Stored(kGateways + "\\-2", "B"), CNBRegValue::Text("minus"));
    // Names are cut to 254 characters for the store, not for the cache.
    std::string longName(300, 'L');
    ASSERT_TRUE(registry->SetValue(longName.c_str(), "long", 0));
    EXPECT_EQ(Stored(kKey, std::string(254, 'L')), CNBRegValue::Text("long"));
    CNBString value;
    EXPECT_TRUE(registry->GetValue(longName.c_str(), value, 0));
    // "V." names no gateway: the key path is not valid.
    EXPECT_FALSE(registry->SetValue("V.", "x", 0));
    EXPECT_EQ(Text(registry->GetErrorText()), "Unable to create registry key: " + kGateways + "\\");
    // The failed write took the setting out of the cache again.
    EXPECT_FALSE(registry->GetValue("V.", value, 0));
}

TEST_F(CNBRegistryTest, AnEmptyNameIsRefused) {
    CNBRegistry registry = Registry();
    EXPECT_FALSE(registry.SetValue("", "x", 0));
    EXPECT_EQ(Text(registry.GetErrorText()), "Unable to set property with key .\n");
    // With gateway 3 the full name would be ".3", so the check must look at the name as passed.
    EXPECT_FALSE(registry.SetValue("", "x", 3));
    EXPECT_EQ(registry.GetCache().GetCount(), 0u);
    // The refusal comes before any store call, so not even an empty hive is made.
    EXPECT_FALSE(PathExists(HiveFile()));
}

TEST_F(CNBRegistryTest, OtherTypesAreNotWritten) {
    WriteHive(kServerHive);
    auto registry = Loaded();
    // Paths was loaded with the placeholder text; the failed write removes even that, and the file
    // stays the same to the byte.
    EXPECT_FALSE(registry->SetValue("Paths", "b", 0));
    EXPECT_EQ(Text(registry->GetErrorText()),
              "Invalid registry value data type: " + kKey + "  Paths");
    CNBString value;
    EXPECT_FALSE(registry->GetValue("Paths", value, 0));
    EXPECT_EQ(ReadWholeFile(HiveFile()), kServerHive);
}

TEST_F(CNBRegistryTest, FailedWritesSayWhatFailedAndLeaveTheCache) {
    WriteHive(kServerHive);
    // The temporary file's name is taken by a folder that cannot be removed,
    // so every write fails after the hive was read.
    ASSERT_EQ(::mkdir((HiveFile() + ".tmp").c_str(), 0700), 0);
    WriteWholeFile(HiveFile() + ".tmp/keep", "x");
    struct Case {
        const char* name;
        int32_t gateway;
        std::string error;
    } cases[] = {
        {"New", 0, "Unable to set registry value: " + kKey + "  New"},
        {"ServerPort", 0, "Unable to set DWORD registry value: " + kKey + "  ServerPort"},
        {"DatabaseDir", 0, "Unable to set STRING registry value: " + kKey + "  DatabaseDir"},
        {"UseMail", 0, "Unable to set Binary registry value: " + kKey + "  UseMail"},
        {"V", 9, "Unable to create registry key: " + kGateways + "\\9"},
    };
    auto registry = Loaded();
    g_registryLogged.clear();
    // The text "2" differs from each stored value, since UseMail changes from 1 to 0, so every
    // case really tries to write. The last one has no key yet and gets the key's sentence instead
    // of the value's.
    for (const Case& c : cases) {
        EXPECT_FALSE(registry->SetValue(c.name, "2", c.gateway)) << c.name;
        EXPECT_EQ(Text(registry->GetErrorText()), c.error);
        // The setting leaves the cache, even one that was loaded.
        CNBString value;
        EXPECT_FALSE(registry->GetValue(c.name, value, c.gateway)) << c.name;
    }
    // One log entry for each case: the store itself failed here, unlike with a refused text or
    // type.
    EXPECT_EQ(g_registryLogged.size(), 5u);
    EXPECT_EQ(ReadWholeFile(HiveFile()), kServerHive);
}

TEST_F(CNBRegistryTest, TextsThatWouldNotLoadAgainAreRefused) {
    WriteHive(kServerHive);
    auto registry = Loaded();
    std::string longest(2047, 't');
    // With its terminator this is 2049 bytes, one past the limit; `longest` fills it exactly.
    std::string tooLong(2048, 't');
    EXPECT_TRUE(registry->SetValue("DatabaseDir", longest.c_str(), 0));
    EXPECT_FALSE(registry->SetValue("DatabaseDir", tooLong.c_str(), 0));
    EXPECT_EQ(Text(registry->GetErrorText()),
              "Unable to set STRING registry value: " + kKey + "  DatabaseDir");
    EXPECT_EQ(Stored(kKey, "DatabaseDir"), CNBRegValue::Text(longest));
    // Gateway 8 has no key either, yet the sentence names the value, because the text was refused
    // and no key creation failed.
    EXPECT_FALSE(registry->SetValue("V", tooLong.c_str(), 8));
    EXPECT_EQ(Text(registry->GetErrorText()),
              "Unable to set registry value: " + kGateways + "\\8  V");
    CNBKeyStore store = Store();
    EXPECT_FALSE(store.KeyExists(kGateways + "\\8"));
    // A number or a flag is not a long text.
    EXPECT_TRUE(registry->SetValue("ServerPort", tooLong.c_str(), 0));
}

// ---------------------------------------------------------------- deleting

TEST_F(CNBRegistryTest, DeleteValueFromCacheAndStore) {
    WriteHive(kServerHive);
    auto registry = Loaded();
    EXPECT_FALSE(registry->DeleteValue("Unknown", false));
    EXPECT_EQ(Text(registry->GetErrorText()), "Unable to delete property with key Unknown.\n");
    // A null name acts as an empty one, which is not cached.
    EXPECT_FALSE(registry->DeleteValueText(nullptr, false));
    EXPECT_EQ(Text(registry->GetErrorText()), "Unable to delete property with key .\n");

    EXPECT_TRUE(registry->DeleteValueText("ServerPort", true));
    CNBString value;
    EXPECT_FALSE(registry->GetValue("ServerPort", value, 0));
    EXPECT_EQ(Stored(kKey, "ServerPort"), CNBRegValue::Dword(99));

    EXPECT_TRUE(registry->DeleteValue("V.3", false));
    CNBKeyStore store = Store();
    CNBRegValue stored;
    EXPECT_FALSE(store.GetValue(kGateways + "\\3", "V", stored));
    EXPECT_EQ(store.GetStatus(), NBRegStatus::kNotFound);
    EXPECT_TRUE(registry->DeleteValue("DatabaseDir", false));
    EXPECT_FALSE(store.GetValue(kKey, "DatabaseDir", stored));

    // Cached, but the store has no such key or value: true, with the reason.
    registry->GetCache().SetValue("Q.99", "q");
    EXPECT_TRUE(registry->DeleteValue("Q.99", false));
    EXPECT_EQ(
        Text(registry->GetErrorText()),
        "Unable to delete registry value: Unable to open registry key: " + kGateways + "\\99");
    registry->GetCache().SetValue("Ghost", "g");
    EXPECT_TRUE(registry->DeleteValue("Ghost", false));
    EXPECT_EQ(Text(registry->GetErrorText()),
              "Unable to delete registry value: " + kKey + "  Ghost");
    // The setting leaves the cache before the store is asked, so a store failure does not bring it
    // back.
    EXPECT_FALSE(registry->GetValue("Ghost", value, 0));
}

// ---------------------------------------------------------------- writing all

TEST_F(CNBRegistryTest, WriteAllWritesFromTheLastToTheFirst) {
    WriteHive(kServerHive);
    auto registry = Loaded();
    registry->GetCache().SetValue("First", "1");
    registry->GetCache().SetValue("Second", "2");
    registry->GetCache().SetValue("Paths", "not written");
    registry->GetCache().SetValue("Third", "3");
    // The type of Paths cannot be written, which makes the answer false without stopping the other
    // writes.
    EXPECT_FALSE(registry->WriteAll());
    EXPECT_EQ(Text(registry->GetErrorText()),
              "Invalid registry value data type: " + kKey + "  Paths");
    CNBKeyStore store = Store();
    std::vector<CNBRegNamedValue> values;
    ASSERT_TRUE(store.GetValues(kKey, values));
    std::string order;
    for (const CNBRegNamedValue& v : values) {
        order += v.m_strName + " ";
    }
    // The store adds new values at the end, so the order in which they were written shows: Third
    // first, then Second and First. The seven loaded values keep their places.
    EXPECT_EQ(
        order,
        "ServerPort MaxProjects DatabaseDir UseMail NoMail NoBytes Paths Third Second First ");
    // Taken out of the cache only; the value in the store no longer matters to WriteAll.
    registry->GetCache().Remove("Paths");
    EXPECT_TRUE(registry->WriteAll());
}

// ---------------------------------------------------------------- concurrency

TEST_F(CNBRegistryTest, TwoWritersLoseNothing) {
    constexpr int kWrites = 60;
    // Each thread has its own registry, so m_lock does not bring them together; only the store can
    // keep one read-change-write of the file from undoing the other's.
    auto writer = [&](const char* prefix, bool* ok) {
        CNBRegistry registry = Registry();
        *ok = true;
        for (int i = 0; i < kWrites; ++i) {
            CNBString name(prefix);
            name.AppendInt(i);
            CNBString value;
            value.SetInt(i);
            *ok &= registry.SetValue(name, value, i % 3);
        }
    };
    bool okA = false;
    bool okB = false;
    std::thread a(writer, "A", &okA);
    std::thread b(writer, "B", &okB);
    a.join();
    b.join();
    EXPECT_TRUE(okA);
    EXPECT_TRUE(okB);
    CNBRegistry fresh = Registry();
    // 60 settings from each thread, spread by i % 3 over the key and gateways 1 and 2. A lost
    // update would lower the count.
    EXPECT_EQ(fresh.Load(), 2 * kWrites);
    for (const char* prefix : {"A", "B"}) {
        for (int i = 0; i < kWrites; ++i) {
            CNBString name(prefix);
            name.AppendInt(i);
            CNBString value;
            // The value of each setting is its own number, so a mix-up would show as well as a
            // loss.
            ASSERT_TRUE(fresh.GetValue(name, value, i % 3)) << prefix << i;
            EXPECT_EQ(value.ToInt(), i);
        }
    }
}

// ---------------------------------------------------------------- programs

TEST_F(CNBRegistryTest, RebootValuesWaitForTheNextStart) {
    EXPECT_TRUE(IsRebootValueName("RebootServerPort"));
    EXPECT_FALSE(IsRebootValueName("rebootServerPort"));
    EXPECT_FALSE(IsRebootValueName("ServerPort"));
    EXPECT_FALSE(IsRebootValueName(nullptr));
    EXPECT_EQ(Text(GetRebootValueName("KeyholmPort")), "RebootKeyholmPort");

    WriteHive(kServerHive);
    auto running = Loaded();
    // A second registry plays the administrator: its write reaches the file but not the cache that
    // `running` filled earlier. `next` loads afterwards and sees it.
    CNBRegistry admin = Registry();
    ASSERT_TRUE(admin.SetValue(GetRebootValueName("ServerPort"), "7777", 0));
    CNBString value;
    EXPECT_FALSE(running->GetValue("RebootServerPort", value, 0));
    auto next = Loaded();
    ASSERT_TRUE(next->GetValue("RebootServerPort", value, 0));
    EXPECT_EQ(Text(value), "7777");
}

TEST_F(CNBRegistryTest, EachProgramHasItsKeyAndHive) {
    struct Case {
        NBProgram program;
        const char* path;
        NBRegHive hive;
        bool gateways;
    } cases[] = {
        {NBProgram::kIssueServer, "Software\\Halvorn Software\\Nimbra Pro\\Nimbra Server",
         NBRegHive::kMachine, true},
        {NBProgram::kClient, "SOFTWARE\\Halvorn Software\\Nimbra Pro\\Nimbra Client",
         NBRegHive::kUser, true},
        {NBProgram::kServerAdmin, "SOFTWARE\\Halvorn Software\\Nimbra Pro\\Nimbra Client",
         NBRegHive::kUser, true},
        {NBProgram::kAccountServer, "Software\\Halvorn Software\\Keyholm\\Keyholm",
         NBRegHive::kMachine, false},
        {NBProgram::kAccountServerAdmin, "Software\\Halvorn Software\\Keyholm\\Keyholm Client",
         NBRegHive::kUser, false},
        {NBProgram::kAddIns, "SOFTWARE\\Halvorn Software\\DevStudio Add-In", NBRegHive::kUser,
         true},
    };
    // Set before any registry is built, because the constructor that takes a program gets the
    // hive's folder from the environment.
    NBScopedEnv machine(kNBRegistryMachineEnv, m_folder.Path("m"));
    NBScopedEnv user(kNBRegistryUserEnv, m_folder.Path("u"));
    for (const Case& c : cases) {
        EXPECT_STREQ(GetProgramKeyPath(c.program), c.path);
        EXPECT_EQ(GetProgramKey(c.program).m_hive, c.hive);
        EXPECT_EQ(GetProgramKey(c.program).m_bReadsGateways, c.gateways);
        CNBRegistry registry(c.program);
        EXPECT_STREQ(registry.GetKeyPath(), c.path);
        EXPECT_EQ(registry.GetStore().GetFolder(),
                  m_folder.Path(c.hive == NBRegHive::kMachine ? "m" : "u"));
    }
    // This program lives in the user hive, so its write makes u/user.reg and the machine folder is
    // not created.
    CNBRegistry admin(NBProgram::kAccountServerAdmin);
    ASSERT_TRUE(admin.SetValue("TotalConnection", "1", 0));
    EXPECT_TRUE(PathExists(m_folder.Path("u/user.reg")));
    EXPECT_FALSE(PathExists(m_folder.Path("m")));
}

TEST(CNBRegistryNamesTest, TheStoreFoldsCaseAsTheCodePageDoes) {
    // Counts in an int, as an unsigned char could never reach 256 and the loop would not end.
    for (int c = 0; c < 256; ++c) {
        unsigned char byte = static_cast<unsigned char>(c);
        EXPECT_EQ(NBRegFoldCase(byte), Cp1252ToUpper(byte)) << c;
    }
}

}  // namespace

namespace {

TEST_F(CNBRegistryTest, ThePasswordStoreKeyComesFromTheSettings) {
    CNBRegistry registry = Registry();
    registry.Load();
    ASSERT_TRUE(registry.SetValue(kPasswordStoreKeySetting, "site key", 0));
    std::unique_ptr<CNBRegistry> loaded = Loaded();
    ApplyPasswordStoreKey(*loaded);
    EXPECT_EQ(Text(GetPasswordStoreKey()), "site key");

    // The same folder but the user hive, which holds nothing here, so the setting is missing and
    // the default applies. This also leaves the default key in place at the end of the test.
    CNBRegistry empty(kKey.c_str(), CNBKeyStore(NBRegHive::kUser, m_folder.Root()), true);
    empty.Load();
    ApplyPasswordStoreKey(empty);
    EXPECT_EQ(Text(GetPasswordStoreKey()), kDefaultPasswordStoreKey);
}

}  // namespace

// ---------------------------------------------------------------- threads

// The server's sessions read settings while an administrator writes new
// ones into the same object: a write that grows the cache must not move it
// under a reader.
TEST_F(CNBRegistryTest, ReadsWhileAnotherThreadAddsSettingsSeeThemWhole) {
    WriteHive(kServerHive);
    // One object for both threads, so here it is m_lock that is put to the test.
    std::unique_ptr<CNBRegistry> registry = Loaded();
    constexpr int kAdded = 150;
    std::thread writer([&] {
        for (int i = 0; i < kAdded; ++i) {
            registry->SetValue(CNBString(("Added" + std::to_string(i)).c_str()), "1", 0);
        }
    });
    int seen = 0;
    // ServerPort is read on each turn until the last added setting appears; `seen` is therefore
    // either 0 or 150.
    while (seen < kAdded) {
        CNBString port;
        ASSERT_TRUE(registry->GetValue("ServerPort", port, 0));
        ASSERT_STREQ(port.GetText(), "99");
        CNBString added;
        seen =
            registry->GetValue(CNBString(("Added" + std::to_string(kAdded - 1)).c_str()), added, 0)
                ? kAdded
                : 0;
    }
    writer.join();
    CNBString last;
    EXPECT_TRUE(registry->GetValue("Added0", last, 0));
}

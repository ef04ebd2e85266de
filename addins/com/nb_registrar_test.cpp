#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "addins/com/nb_com_module.h"
#include "addins/com/nb_registrar.h"
#include "platform/registry/key_store.h"
#include "tests/support/temp_folder.h"

namespace nb_registrar_test {

constexpr char kModule[] = "/opt/nimbra/lib/libNBProAddIns.so";
constexpr char kDevStudio[] = "{119EB997-DE33-4C36-9DE2-E33B3E970ACC}";
constexpr char kVB[] = "{16D948B7-30A5-411A-8DD9-FAB1A9998F6B}";
constexpr char kDotNet[] = "{CD76D32D-2781-480A-AA56-9D9436C09A7F}";
constexpr char kLib[] = "{3E83D2D7-1264-44B9-AAC8-8AFF2122D951}";

struct Expected {
    std::string key;
    const char* name;
    std::string text;
};

std::string Classes(const std::string& rest) {
    return "SOFTWARE\\Classes\\" + rest;
}

std::vector<Expected> ExpectedValues() {
    std::vector<Expected> rows;
    struct Class {
        const char* clsid;
        const char* progId;
        const char* nameText;
    };
    const Class classes[] = {
        {kDevStudio, "HalvornSoftware.NBProAddIns.DevStudioAddIn",
         "Nimbra Pro Developer Studio Add-In"},
        {kVB, "HalvornSoftware.NBProAddIns.VBAddIn", "VBAddIn Class"},
        {kDotNet, "HalvornSoftware.NBProAddIns.DotNetAddIn", "DotNetAddIn Class"}};
    for (const Class& c : classes) {
        const std::string versioned = std::string(c.progId) + ".1";
        const std::string classKey = Classes(std::string("CLSID\\") + c.clsid);
        rows.push_back({Classes(versioned), "", c.nameText});
        rows.push_back({Classes(versioned + "\\CLSID"), "", c.clsid});
        rows.push_back({Classes(c.progId), "", c.nameText});
        rows.push_back({Classes(std::string(c.progId) + "\\CLSID"), "", c.clsid});
        rows.push_back({Classes(std::string(c.progId) + "\\CurVer"), "", versioned});
        rows.push_back({classKey, "", c.nameText});
        rows.push_back({classKey + "\\ProgID", "", versioned});
        rows.push_back({classKey + "\\VersionIndependentProgID", "", c.progId});
        rows.push_back({classKey + "\\InprocServer32", "", kModule});
        rows.push_back({classKey + "\\InprocServer32", "ThreadingModel", "Apartment"});
        rows.push_back({classKey + "\\TypeLib", "", kLib});
    }
    rows.push_back({Classes(std::string("CLSID\\") + kDevStudio), "Description",
                    "Allows access to Nimbra Pro databases from within Visual C++."});
    const std::string lib = Classes(std::string("TypeLib\\") + kLib + "\\1.0");
    rows.push_back({lib, "", "NBProAddIns 1.0 Type Library"});
    rows.push_back({lib + "\\409\\linux", "", kModule});
    rows.push_back({lib + "\\FLAGS", "", "0"});
    rows.push_back({lib + "\\HELPDIR", "", "/opt/nimbra/lib"});
    const std::pair<const char*, const char*> interfaces[] = {
        {"{31DC653F-8835-4D7E-BA63-408AD43DA614}", "IDevStudioAddIn"},
        {"{20C054BA-D1FA-4B0C-BA0B-33349ECD2B96}", "IVBAddIn"},
        {"{A7B42A95-5AE7-496B-BB87-5B44CD4085B5}", "IDotNetAddIn"}};
    for (const auto& [iid, name] : interfaces) {
        const std::string key = Classes(std::string("Interface\\") + iid);
        rows.push_back({key, "", name});
        rows.push_back({key + "\\TypeLib", "", kLib});
        rows.push_back({key + "\\TypeLib", "Version", "1.0"});
    }
    return rows;
}

class NBRegistrarTest : public ::testing::Test {
protected:
    int32_t Register() {
        size_t count = 0;
        const NBComClassEntry* map = NBComObjectMap(count);
        std::string error;
        int32_t hr = NBRegisterClasses(m_store, map, count, kModule, &error);
        if (NBSucceeded(hr)) {
            hr = NBRegisterTypeLib(m_store, NBAddInsTypeLib(), kModule, &error);
        }
        EXPECT_EQ(error, "");
        return hr;
    }
    int32_t Unregister() {
        size_t count = 0;
        const NBComClassEntry* map = NBComObjectMap(count);
        std::string error;
        int32_t hr = NBUnregisterClasses(m_store, map, count, &error);
        if (NBSucceeded(hr)) {
            hr = NBUnregisterTypeLib(m_store, NBAddInsTypeLib(), &error);
        }
        EXPECT_EQ(error, "");
        return hr;
    }
    std::string HiveText() { return ReadWholeFile(m_store.GetFilePath()); }

    NBTempFolder m_folder;
    CNBKeyStore m_store{NBRegHive::kMachine, m_folder.Root()};
};

TEST_F(NBRegistrarTest, RegistrationWritesTheKeysOfTheTable) {
    ASSERT_EQ(Register(), S_OK);
    for (const Expected& row : ExpectedValues()) {
        std::string text;
        EXPECT_TRUE(m_store.GetText(row.key, row.name, text)) << row.key << " " << row.name;
        EXPECT_EQ(text, row.text) << row.key << " " << row.name;
    }
    for (const char* clsid : {kVB, kDotNet}) {
        const std::string programmable = Classes(std::string("CLSID\\") + clsid + "\\Programmable");
        std::vector<CNBRegNamedValue> values;
        ASSERT_TRUE(m_store.GetValues(programmable, values)) << programmable;
        EXPECT_TRUE(values.empty());
    }
    EXPECT_FALSE(
        m_store.KeyExists(Classes(std::string("CLSID\\") + kDevStudio + "\\Programmable")));
    // The version-independent ids name the versioned one; nothing else is written.
    std::vector<std::string> roots;
    ASSERT_TRUE(m_store.GetSubkeyNames("SOFTWARE\\Classes", roots));
    EXPECT_EQ(roots.size(), 6u + 3u);  // six ProgIDs, CLSID, Interface, TypeLib
}

TEST_F(NBRegistrarTest, RegisteringTwiceLeavesOneSetOfKeys) {
    ASSERT_EQ(Register(), S_OK);
    const std::string once = HiveText();
    // Something an older registration left under a class key goes with it.
    const std::string stale = Classes(std::string("CLSID\\") + kDotNet + "\\LocalServer32");
    ASSERT_TRUE(m_store.SetText(stale, "", "/old/path"));
    ASSERT_TRUE(m_store.SetText(Classes(std::string("CLSID\\") + kDevStudio), "Old", "1"));
    ASSERT_EQ(Register(), S_OK);
    EXPECT_FALSE(m_store.KeyExists(stale));
    EXPECT_EQ(HiveText(), once);
}

TEST_F(NBRegistrarTest, UnregisteringRemovesTheClassesAndProgIdsAndKeepsClsid) {
    const std::string other = Classes("CLSID\\{00000000-1111-2222-3333-444444444444}");
    ASSERT_TRUE(m_store.SetText(other, "", "Another program's class"));
    ASSERT_TRUE(m_store.SetText(Classes("Other.Program"), "", "Another program"));
    ASSERT_EQ(Register(), S_OK);
    ASSERT_EQ(Unregister(), S_OK);
    for (const char* clsid : {kDevStudio, kVB, kDotNet}) {
        EXPECT_FALSE(m_store.KeyExists(Classes(std::string("CLSID\\") + clsid))) << clsid;
    }
    for (const char* progId :
         {"HalvornSoftware.NBProAddIns.DevStudioAddIn", "HalvornSoftware.NBProAddIns.VBAddIn",
          "HalvornSoftware.NBProAddIns.DotNetAddIn"}) {
        EXPECT_FALSE(m_store.KeyExists(Classes(progId))) << progId;
        EXPECT_FALSE(m_store.KeyExists(Classes(std::string(progId) + ".1"))) << progId;
    }
    EXPECT_FALSE(m_store.KeyExists(Classes(std::string("TypeLib\\") + kLib)));
    EXPECT_FALSE(m_store.KeyExists(Classes("Interface\\{31DC653F-8835-4D7E-BA63-408AD43DA614}")));
    EXPECT_TRUE(m_store.KeyExists(Classes("CLSID")));
    EXPECT_TRUE(m_store.KeyExists(other));
    EXPECT_TRUE(m_store.KeyExists(Classes("Other.Program")));
    // Nothing registered: nothing to remove, and no failure.
    EXPECT_EQ(Unregister(), S_OK);
}

TEST_F(NBRegistrarTest, AnotherVersionOfTheTypeLibraryKeepsItsKey) {
    ASSERT_EQ(Register(), S_OK);
    const std::string other = Classes(std::string("TypeLib\\") + kLib + "\\2.0");
    ASSERT_TRUE(m_store.SetText(other, "", "NBProAddIns 2.0 Type Library"));
    ASSERT_EQ(Unregister(), S_OK);
    EXPECT_TRUE(m_store.KeyExists(other));
    EXPECT_FALSE(m_store.KeyExists(Classes(std::string("TypeLib\\") + kLib + "\\1.0")));
}

TEST(NBRegistrarFailureTest, AHiveThatCannotBeWrittenFailsWithTheStoresSentence) {
    NBTempFolder folder;
    // The hive's folder is a file: nothing can be written below it.
    WriteWholeFile(folder.Path("blocked"), "x");
    CNBKeyStore store(NBRegHive::kMachine, folder.Path("blocked"));
    size_t count = 0;
    const NBComClassEntry* map = NBComObjectMap(count);
    std::string error;
    EXPECT_EQ(NBRegisterClasses(store, map, count, kModule, &error), E_FAIL);
    EXPECT_NE(error.find("Unable to"), std::string::npos) << error;
}

TEST(NBRegistrarFailureTest, TheRegisterExportWritesTheMachineHiveOfTheEnvironment) {
    NBTempFolder folder;
    NBScopedEnv machine(kNBRegistryMachineEnv, folder.Root());
    ASSERT_EQ(NBComDllRegisterServer(kModule), S_OK);
    CNBKeyStore store(NBRegHive::kMachine, folder.Root());
    std::string path;
    ASSERT_TRUE(
        store.GetText(Classes(std::string("CLSID\\") + kVB + "\\InprocServer32"), "", path));
    EXPECT_EQ(path, kModule);
    ASSERT_EQ(NBComDllUnregisterServer(), S_OK);
    EXPECT_FALSE(store.KeyExists(Classes("HalvornSoftware.NBProAddIns.VBAddIn")));
}

}  // namespace nb_registrar_test

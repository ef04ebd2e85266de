// The built library loaded as a host loads it: through its registration in
// a temporary machine hive, from a copy the test controls.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "addins/com/nb_com.h"
#include "tests/addin_host/com_activation.h"
#include "tests/support/temp_folder.h"

namespace nb_com_activation_test {

// The tests drive the add-in library only through its registration and its exports, using a
// CNBComActivation as the host side. The first follows registration, class lookup, object creation
// and unloading; the second covers aggregation, the calling thread and unregistration; the third
// covers which files may be loaded; the last runs a separate probe process. They share one library
// file on disk, while the registry folder is new for each test, so every test has to register the
// library before it can look up a class.
constexpr char kDevStudioProgId[] = "HalvornSoftware.NBProAddIns.DevStudioAddIn";
constexpr char kVBProgId[] = "HalvornSoftware.NBProAddIns.VBAddIn.1";
constexpr char kDotNetProgId[] = "HalvornSoftware.NBProAddIns.DotNetAddIn";

class NBComActivationTest : public ::testing::Test {
protected:
    // One copy of the built library for the suite: it is large.
    static void SetUpTestSuite() {
        // Made before the assertion below: a failed assertion leaves this function early, and the
        // tear-down still deletes the folder.
        s_pLibraryFolder = new NBTempFolder;
        // Symbolic links are resolved because a test compares the registered server path with this
        // string character by character. With a null buffer realpath allocates the result, hence
        // the free.
        char* resolved = realpath(s_pLibraryFolder->Root().c_str(), nullptr);
        ASSERT_NE(resolved, nullptr);
        s_strLibraryFolder = resolved;
        free(resolved);
        std::filesystem::copy_file(NB_ADDINS_MODULE_PATH,
                                   s_strLibraryFolder + "/libNBProAddIns.so");
    }
    static void TearDownTestSuite() {
        delete s_pLibraryFolder;
        s_pLibraryFolder = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(m_folder.Ok());
        m_strLibrary = s_strLibraryFolder + "/libNBProAddIns.so";
        // The file outlives a single test, and one test changes its mode, so the mode is put back
        // here even if that test stopped halfway.
        ASSERT_EQ(chmod(m_strLibrary.c_str(), 0755), 0);
    }

    static NBTempFolder* s_pLibraryFolder;
    static std::string s_strLibraryFolder;
    // Must stay declared before m_machine, whose initialiser takes a path from it; members are
    // built in declaration order and destroyed in reverse.
    NBTempFolder m_folder;
    NBScopedEnv m_machine{kNBRegistryMachineEnv, m_folder.Path("registry")};
    std::string m_strLibrary;
};
NBTempFolder* NBComActivationTest::s_pLibraryFolder = nullptr;
std::string NBComActivationTest::s_strLibraryFolder;

TEST_F(NBComActivationTest, TheLibraryIsFoundLoadedAndUnloadedThroughItsRegistration) {
    CNBComActivation activation;
    ASSERT_EQ(activation.RegisterServer(m_strLibrary), S_OK) << activation.GetErrorText();
    NBGUID clsid{};
    ASSERT_EQ(activation.CLSIDFromProgID(kDotNetProgId, clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_DotNetAddIn);
    std::string server;
    ASSERT_EQ(activation.GetInprocServer(clsid, server), S_OK);
    EXPECT_EQ(server, m_strLibrary);
    // The result is the number of libraries still loaded, not the number freed: 0 here shows that
    // looking up the registration left nothing loaded.
    EXPECT_EQ(activation.FreeUnusedLibraries(), 0u);

    {
        // Only the four entry points leave the library.
        void* handle = dlopen(m_strLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        for (const char* name :
             {"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer", "DllUnregisterServer"}) {
            EXPECT_NE(dlsym(handle, name), nullptr) << name;
        }
        // Mangled C++ names of functions inside the library. A null from dlsym shows that they are
        // hidden, so a host cannot bind to them by accident.
        for (const char* name : {"_Z20NBComDllCanUnloadNowv", "_Z11NBComModulev",
                                 "_Z19NBIsApartmentThreadv", "_Z15NBAddInsTypeLibv"}) {
            EXPECT_EQ(dlsym(handle, name), nullptr) << name;
        }
        dlclose(handle);
    }

    CNBComPtr<IDispatch> devStudio;
    ASSERT_EQ(activation.CreateInstanceByProgID(kDevStudioProgId, nullptr, IID_IDispatch,
                                                devStudio.ReceiveVoid()),
              S_OK)
        << activation.GetErrorText();
    int32_t dispid = 0;
    EXPECT_EQ(devStudio->GetIDsOfNames("NBProAbout", &dispid), S_OK);
    EXPECT_EQ(dispid, 7);
    CNBComPtr<IUnknown> vb;
    ASSERT_EQ(activation.CreateInstanceByProgID(kVBProgId, nullptr, IID_IVBAddIn, vb.ReceiveVoid()),
              S_OK);
    // One load serves every class of the library.
    EXPECT_EQ(activation.GetLoadedCount(), 1u);
    // One object is gone but vb still lives, so the library has to stay: 1 remains. Once vb is
    // released too, the count drops to 0.
    devStudio.Reset();
    EXPECT_EQ(activation.FreeUnusedLibraries(), 1u);
    vb.Reset();
    EXPECT_EQ(activation.FreeUnusedLibraries(), 0u);
    EXPECT_FALSE(activation.IsLoaded(m_strLibrary));

    // A lock keeps it loaded with no object alive.
    CNBComPtr<IClassFactory> factory;
    ASSERT_EQ(
        activation.GetClassObject(CLSID_DotNetAddIn, IID_IClassFactory, factory.ReceiveVoid()),
        S_OK);
    ASSERT_EQ(factory->LockServer(true), S_OK);
    factory.Reset();
    EXPECT_EQ(activation.FreeUnusedLibraries(), 1u);
    // A second factory undoes the lock taken through the first, which shows that the lock belongs
    // to the library and not to the factory object.
    ASSERT_EQ(
        activation.GetClassObject(CLSID_DotNetAddIn, IID_IClassFactory, factory.ReceiveVoid()),
        S_OK);
    ASSERT_EQ(factory->LockServer(false), S_OK);
    factory.Reset();
    EXPECT_EQ(activation.FreeUnusedLibraries(), 0u);
}

TEST_F(NBComActivationTest, TheLoadedLibraryAnswersItsRulesThroughTheExports) {
    CNBComActivation activation;
    ASSERT_EQ(activation.RegisterServer(m_strLibrary), S_OK) << activation.GetErrorText();
    // Lives on the stack, so its counts are fixed numbers and its Release deletes nothing.
    struct TestOuter : IUnknown {
        int32_t QueryInterface(const NBGUID&, void**) override { return E_NOINTERFACE; }
        uint32_t AddRef() override { return 2; }
        uint32_t Release() override { return 1; }
    } outer;
    // Starts non-null so that the null check after the refused call proves the out argument was
    // cleared.
    void* inner = &outer;
    EXPECT_EQ(activation.CreateInstance(CLSID_DotNetAddIn, &outer, IID_IUnknown, &inner),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(inner, nullptr);
    ASSERT_EQ(activation.CreateInstance(CLSID_VBAddIn, &outer, IID_IUnknown, &inner), S_OK);
    // This is the object's own unknown, so the release counts on the object itself and not on
    // outer; it gives up the only reference.
    static_cast<IUnknown*>(inner)->Release();

    int32_t fromOtherThread = S_OK;
    std::thread other([&] {
        void* factory = nullptr;
        fromOtherThread = activation.GetClassObject(CLSID_VBAddIn, IID_IClassFactory, &factory);
    });
    // The join has to come before fromOtherThread is read, as the thread writes it by reference.
    other.join();
    EXPECT_EQ(fromOtherThread, RPC_E_WRONG_THREAD);

    ASSERT_EQ(activation.UnregisterServer(m_strLibrary), S_OK);
    NBGUID clsid{};
    EXPECT_EQ(activation.CLSIDFromProgID(kDevStudioProgId, clsid), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(activation.FreeUnusedLibraries(), 0u);
}

TEST_F(NBComActivationTest, OnlyAnAbsoluteRegularFileNoOtherUserMayWriteIsLoaded) {
    {
        // Registered while the mode is still 0755, so the failures below come from the file's mode
        // and not from a missing registration.
        CNBComActivation activation;
        ASSERT_EQ(activation.RegisterServer(m_strLibrary), S_OK) << activation.GetErrorText();
    }
    // Write permission for the group, for others, and for both. The trace prints the mode in
    // decimal, so 0775 shows as 509.
    const struct { mode_t mode; } writable[] = {{0775}, {0757}, {0777}};
    for (const auto& c : writable) {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(chmod(m_strLibrary.c_str(), c.mode), 0);
        CNBComActivation activation;
        CNBComPtr<IUnknown> object;
        EXPECT_EQ(activation.CreateInstanceByProgID(kDotNetProgId, nullptr, IID_IUnknown,
                                                    object.ReceiveVoid()),
                  E_FAIL);
        EXPECT_NE(activation.GetErrorText().find("writable by other users"), std::string::npos)
            << activation.GetErrorText();
        EXPECT_EQ(activation.GetLoadedCount(), 0u);
    }
    // Restored first, because the check further down expects an empty text, meaning no objection,
    // for this same file.
    ASSERT_EQ(chmod(m_strLibrary.c_str(), 0755), 0);
    CNBComActivation activation;
    EXPECT_NE(NBCheckLoadableLibrary("libNBProAddIns.so").find("not absolute"), std::string::npos);
    EXPECT_EQ(activation.RegisterServer("libNBProAddIns.so"), E_FAIL);
    EXPECT_NE(NBCheckLoadableLibrary(s_strLibraryFolder).find("not a regular file"),
              std::string::npos);
    EXPECT_NE(NBCheckLoadableLibrary(m_folder.Path("missing.so")).find("Unable to open"),
              std::string::npos);
    EXPECT_EQ(NBCheckLoadableLibrary(m_strLibrary), "");
    EXPECT_EQ(activation.GetLoadedCount(), 0u);
    NBGUID clsid{};
    EXPECT_EQ(activation.CLSIDFromProgID("HalvornSoftware.NBProAddIns.Nothing", clsid),
              CLASS_E_CLASSNOTAVAILABLE);
}

// A QApplication belongs to the whole process, so its absence can only be tested in another one.
TEST_F(NBComActivationTest, AHostWithoutAQApplicationGetsNoClassObject) {
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Points the probe at this test's registry folder, so its registration stays out of any other.
    environment.insert(kNBRegistryMachineEnv, QString::fromStdString(m_folder.Path("registry")));
    probe.setProcessEnvironment(environment);
    probe.start(NB_ADDINS_PROBE_PATH, {QString::fromStdString(m_strLibrary)});
    ASSERT_TRUE(probe.waitForFinished(60000)) << probe.errorString().toStdString();
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    // The probe exits with 0 when it got no factory, 1 when it got one and 2 for wrong arguments.
    // In its output 80040111 is CLASS_E_CLASSNOTAVAILABLE.
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    // Registering needs no windows; a class object does.
    EXPECT_EQ(probe.readAllStandardOutput().toStdString(),
              "register 00000000 class-object 80040111\n");
}

}  // namespace nb_com_activation_test

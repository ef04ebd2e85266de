/*
 * Pins the wording of source-control results at the two stages a text passes through. Set turns a
 * code and its file into a stored message, which the first two tests read back with GetMessage.
 * GetDisplayText then combines the result with a configuration into what a person reads, and the
 * fixture's tests check that for five provider kinds, up to the message box that Show opens. The
 * order of SetMessage and Set matters throughout: called before, it reveals whether Set keeps or
 * replaces a text; called after, it plays a controller that puts its own text in place of the
 * built one.
 */
#include "client/scc/scc_result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/scc/scc_configuration.h"
#include "client/widgets/message_box_recorder.h"
#include "model/users/display_settings.h"
#include "platform/registry/key_store.h"
#include "tests/support/temp_folder.h"

namespace scc_result_test {

TEST(SccResultTest, MessagesOfTheCodes) {
    struct Case {
        int32_t code;
        const char* file;
        const char* message;
    };
    // Several codes share one text: 108 reads like 103, 113 like 110, and kSCCResultNoInterface
    // like 109. The file need not be a path, as 113 shows by carrying a server's answer in that
    // place.
    const Case cases[] = {
        {0, "", ""},
        {1, "", "The SCC call completed with warning"},
        {3, "", "SCC functionality is not yet implemented"},
        {4, "", "This operation is not support by the current provider."},
        {4, "a.c", "This operation is not support by the current provider: \na.c"},
        {5, "a.c", "Unable to lock SCC file: \na.c"},
        {7, "", "Parameter in SCC method call is invalid"},
        {10, "",
         "\"Class not registered\" error has been returned from the SCC provider. You will most "
         "likely need to reinstall the provider to fix this error."},
        {31, "", "File is not checked out"},
        {31, "/wc/a.c", "File is not checked out: \n/wc/a.c"},
        {34, "a.c", "File has not been modified"},
        {35, "", "The file path was invalid."},
        {62, "a.c", "File sharing violation has occurred: \na.c"},
        {65, "", "Cannot check in file, it is out of date."},
        {66, "",
         "Unable to check in file because you do not have the required permissions to do the "
         "check in."},
        {66, "a.c",
         "Unable to check in file because you do not have the required permissions: \na.c"},
        {85, "",
         "The following error was encountered in the ss.ini file. Initialization variable "
         "cannot be found."},
        {87, "",
         "The following error was encountered in the ss.ini file. Initialization variable must "
         "be set to \"Yes\" or \"No\"."},
        {92, "",
         "The following error was encountered in the ss.ini file. Initialization variable is "
         "outside the valid range of numbers."},
        {103, "", "SCC project has not been successfully opened"},
        {108, "x", "SCC project has not been successfully opened: \nx"},
        {110, "", "Unable to log into SCC provider"},
        {113, "cvs said no", "Unable to log into SCC provider: \ncvs said no"},
        {104, "", "Connection succeeded!"},
        {109, "",
         "You are attempting to connect to an unsupported SCC provider version. Connection has "
         "failed."},
        {kSCCResultNoInterface, "",
         "You are attempting to connect to an unsupported SCC provider version. Connection has "
         "failed."},
        {kSCCResultFilePinned, "",
         "Cannot Check Out file because it is pinned in Visual SourceSafe"},
        {114, "", "Provider API Dll has not been successfully loaded"},
        {114, "no such file", "Provider API Dll has not been successfully loaded: no such file"},
        {124, "x", "Unable to retrieve files from the SCC provider: \nx"},
        {101, "", ""},
        {116, "", ""},
    };
    for (const Case& c : cases) {
        CSCCIResult result;
        // The old text has to be there before Set. Only then does the empty message expected for
        // 0, 101 and 116 prove that Set cleared it, since a fresh result is empty anyway.
        result.SetMessage("before");
        result.Set(c.code, 0, "SCCIController::GetFile", c.file);
        EXPECT_STREQ(result.GetMessage().GetText(), c.message) << c.code << " " << c.file;
        EXPECT_EQ(result.GetCode(), c.code);
        // The file is stored as given even where the message leaves it out, as with code 34.
        EXPECT_STREQ(result.GetFile().GetText(), c.file);
    }
}

// Codes 8 and 9 build their messages from the module and the provider code, so both are given here
// while the file stays empty.
TEST(SccResultTest, ModuleAndProviderCodeTexts) {
    CSCCIResult result;
    // A negative provider code checks that the number is written as signed decimal, both inside
    // the message and by GetProviderCodeText.
    result.Set(8, -2147467259, "SCCIController::OpenProject", "");
    EXPECT_STREQ(result.GetMessage().GetText(),
                 "An unhandled error has occurred in SCCIController::OpenProject, with a result "
                 "code of -2147467259.");
    EXPECT_STREQ(result.GetProviderCodeText().GetText(), "-2147467259");
    // The same object is set again, so nothing of the code 8 message, module or provider code may
    // remain.
    result.Set(9, 42, "SCCIController::GetFile", "");
    // One blank after the last period.
    EXPECT_STREQ(result.GetMessage().GetText(),
                 "An unknown error has occurred in SCCIController::GetFile, with a result code of "
                 "42. ");
    EXPECT_STREQ(result.GetModule().GetText(), "SCCIController::GetFile");
    EXPECT_EQ(result.GetProviderCode(), 42);

    // A code without a message of its own keeps the controller's.
    for (int32_t code : {13, 63, 119, 120, 122, 200, -7}) {
        // A new object for each code, so the kept text can only come from the SetMessage that
        // follows and not from an earlier round. The list mixes codes that have an enumerator,
        // such as 63 and 122, with values that have none: 13, 200 and -7.
        CSCCIResult kept;
        kept.SetMessage("CVS error encountered: boom");
        kept.Set(code, code, "", "");
        EXPECT_STREQ(kept.GetMessage().GetText(), "CVS error encountered: boom") << code;
    }

    // The source still holds code 9, provider code 42 and its texts, so the assignment has
    // something to carry over and Reset has something to clear.
    CSCCIResult copy;
    copy = result;
    EXPECT_STREQ(copy.GetMessage().GetText(), result.GetMessage().GetText());
    EXPECT_EQ(copy.GetProviderCode(), 42);
    copy.Reset();
    EXPECT_EQ(copy.GetCode(), 0);
    EXPECT_TRUE(copy.GetMessage().IsEmpty() && copy.GetModule().IsEmpty());
}

// Configurations of several kinds, with the providers installed in a hive
// of the test's own.
class SccResultDisplayTest : public ::testing::Test {
protected:
    SccResultDisplayTest()
        : m_machineEnv(kNBRegistryMachineEnv, m_folder.Path("machine")),
          m_userEnv(kNBRegistryUserEnv, m_folder.Path("user")) {
        // The members are constructed before this body runs, so the store is opened only after
        // both environment entries have been given their paths in the temporary folder.
        CNBKeyStore machine(NBRegHive::kMachine);
        for (const char* name : {"Perforce SCM", "PVCS Source Control", "Brasswick SCM SCCI",
                                 "Microsoft Visual SourceSafe"}) {
            // A provider takes two entries: its name under the installed-providers key leads to a
            // key of its own, and that key holds the library path. "Perforce SCM" thus leads to
            // Software\Providers\Perforce SCM and on to /opt/provider/libscc.so, the path that
            // codes 114 and 115 display. CVS gets no entry, yet Make expects its kind to be
            // accepted as well.
            const std::string key = std::string("Software\\Providers\\") + name;
            machine.SetText(kSCCInstalledProvidersKeyPath, name, key);
            machine.SetText(key, kSCCServerPathValue, "/opt/provider/libscc.so");
        }
    }

    // Kind, project name and database path.
    std::unique_ptr<CSCCIConfiguration> Make(int32_t kind, const char* project,
                                             const char* database) {
        auto configuration = std::make_unique<CSCCIConfiguration>();
        // The configuration is handed a plain pointer, so the fixture owns the settings and keeps
        // them until the test is over. Holding them through unique_ptr keeps their addresses fixed
        // when a later Make lets the vector grow.
        m_settings.push_back(std::make_unique<CUserDisplaySettings>());
        configuration->SetUserSettings(m_settings.back().get());
        // An ASSERT macro cannot be used in a function that returns a value, so a refused kind is
        // reported with its number and the configuration is still returned.
        EXPECT_TRUE(configuration->SetProviderKind(kind, true)) << kind;
        configuration->SetProjectName(project);
        configuration->SetDatabasePath(database);
        return configuration;
    }

    // Must stay declared ahead of the two environment members: their initialisers call
    // m_folder.Path, and members are constructed in the order of declaration and destroyed in
    // reverse.
    NBTempFolder m_folder;
    NBScopedEnv m_machineEnv;
    NBScopedEnv m_userEnv;
    std::vector<std::unique_ptr<CUserDisplaySettings>> m_settings;
};

TEST_F(SccResultDisplayTest, DisplayTexts) {
    // Both paths turn up in the texts, but for different codes: 103 and 106 name the project by
    // the database path, while 121 shows the project name as the repository root.
    const auto cvs = Make(kSCCProviderCVS, "/home/ann/wc", ":pserver:ann@h:/r");
    // Perforce joins the two with a backslash, database path first: perforce:1666\//depot/main.
    const auto p4 = Make(kSCCProviderPerforce, "//depot/main", "perforce:1666");
    // Only parts of both strings are displayed. From a?b?c/d?e comes the third piece between the
    // question marks, c/d, and from srv/Proj?db comes Proj; with backslashes as separators they
    // read c\d\Proj.
    const auto pvcs = Make(kSCCProviderPVCS, "srv/Proj?db", "a?b?c/d?e");
    // The project name alone describes the server here, in three parts split at the double colons:
    // scm:7300, main and /src/app. The single colon before the port does not split.
    const auto own = Make(kSCCProviderBrasswick, "scm:7300::main::/src/app", "");
    const auto vss = Make(kSCCProviderSourceSafe, "$/Proj", "");
    struct Case {
        int32_t code;
        const CSCCIConfiguration* configuration;
        const char* file;
        const char* message;  // set after Set, as a controller does; null for none
        const char* display;
    };
    // Codes 3, 6 and 7 display nothing, although Set does build a message for 3 and 7. Codes 13
    // and -5 have no message at all and fall back to a sentence naming the module. A controller's
    // text is shown as it is for 120 and 122, and is wrapped in a Perforce sentence for 103, but
    // 65 and 66 ignore it and show the text of the code.
    const Case cases[] = {
        {0, cvs.get(), "", nullptr, ""},
        {3, cvs.get(), "", nullptr, ""},
        {6, cvs.get(), "a.c", nullptr, ""},
        {7, cvs.get(), "a.c", nullptr, ""},
        {5, cvs.get(), "a.c", nullptr, "Unable to lock SCC file: \na.c"},
        {13, cvs.get(), "", nullptr,
         "An unknown error has occurred in module SCCIController::OpenProject."},
        {-5, cvs.get(), "", nullptr,
         "An unknown error has occurred in module SCCIController::OpenProject."},
        {122, cvs.get(), "", "CVS error encountered: boom", "CVS error encountered: boom"},
        {120, p4.get(), "", "P4 Error: x", "P4 Error: x"},
        {101, vss.get(), "", nullptr,
         "The Microsoft Visual SourceSafe provider is not currently supported."},
        {100, cvs.get(), "", nullptr,
         "Unable to properly initialize CVS provider. Please check that it is installed and "
         "configured properly."},
        {103, cvs.get(), "", nullptr,
         "The :pserver:ann@h:/r project in the CVS provider could not be opened."},
        {110, pvcs.get(), "", nullptr,
         "The c\\d\\Proj project in the PVCS Source Control provider could not be opened."},
        {103, p4.get(), "", "client unknown",
         "Unable to use the Perforce integration because of the following Perforce "
         "error:\n\nclient unknown"},
        {103, own.get(), "", nullptr,
         "The Brasswick SCM server at Server(scm:7300), Branch=main;Repository=/src/app\n could "
         "not be found."},
        {105, p4.get(), "", nullptr,
         "Could not open the perforce:1666\\//depot/main project in the Perforce SCM provider "
         "because of an unknown/invalid database."},
        {106, cvs.get(), "", nullptr,
         "Could not open the :pserver:ann@h:/r project in the CVS provider because of an "
         "unknown/invalid username."},
        {107, own.get(), "", nullptr,
         "Could not connect to the Brasswick SCM server at Server(scm:7300), "
         "Branch=main;Repository=/src/app\n because of an invalid password."},
        {108, cvs.get(), "", nullptr,
         "Unable to connect to the CVS provider. Permission to connect was denied by the SCC "
         "provider."},
        {108, own.get(), "", nullptr,
         "Unable to connect to the Brasswick SCM server at Server(scm:7300), "
         "Branch=main;Repository=/src/app\n. Permission to connect was denied."},
        {114, p4.get(), "", nullptr,
         "The provider Dll, /opt/provider/libscc.so could not be loaded."},
        {114, p4.get(), "libscc.so: cannot open shared object file", nullptr,
         "The provider Dll, /opt/provider/libscc.so could not be loaded: \nlibscc.so: cannot "
         "open shared object file."},
        {115, p4.get(), "", nullptr,
         "There was an error accessing the provider dll, /opt/provider/libscc.so."},
        {116, pvcs.get(), "", nullptr,
         "Files cannot be attached because the project path list cannot be read or the provider "
         "database does not contain any projects.\nPlease check the SCC Integration options."},
        {116, cvs.get(), "", nullptr,
         "You have not configured any project paths. Go to the Project Paths tab in the "
         "Configure SCC Integration dialog to do this."},
        {121, cvs.get(), "", nullptr,
         "Unable to find the repository root, /home/ann/wc. Please make sure you have setup a "
         "repository root in the SCCI Configuration dialog."},
        {125, p4.get(), "", nullptr,
         "Unable to find the depot, //depot/main. Please make sure you have setup the Perforce "
         "integration correctly."},
        {65, cvs.get(), "", "overwritten", "Cannot check in file, it is out of date."},
        {66, cvs.get(), "a.c", "overwritten",
         "Unable to check in file because you do not have the required permissions: \na.c"},
        {kSCCResultFilePinned, vss.get(), "", nullptr,
         "Cannot Check Out file because it is pinned in Visual SourceSafe"},
        // Without a configuration the provider and project are empty.
        {103, nullptr, "", nullptr, "The  project in the  provider could not be opened."},
    };
    for (const Case& c : cases) {
        CSCCIResult result;
        result.Set(c.code, 0, "SCCIController::OpenProject", c.file);
        if (c.message != nullptr) {
            // Has to follow Set, which would otherwise replace this text for the codes that have a
            // message of their own.
            result.SetMessage(c.message);
        }
        EXPECT_STREQ(result.GetDisplayText(c.configuration).GetText(), c.display)
            << c.code << " kind "
            << (c.configuration != nullptr ? c.configuration->GetProviderKind() : -1);
    }
}

// The repository of 3000 characters is far longer than the limit and ends up inside the server
// description. The upper bound of 1024 shows that the text is cut, and the lower bound of 900 that
// the description is shortened and not simply dropped.
TEST_F(SccResultDisplayTest, TheOwnServersTextStaysWithinABox) {
    const std::string repository(3000, 'r');
    const auto own = Make(kSCCProviderBrasswick, ("scm::main::" + repository).c_str(), "");
    for (int32_t code : {103, 105, 106, 107, 108, 110, 113}) {
        CSCCIResult result;
        result.Set(code, 0, "SCCIController::OpenProject", "");
        const CNBString text = result.GetDisplayText(own.get());
        EXPECT_LE(text.GetLength(), 1024) << code;
        EXPECT_GT(text.GetLength(), 900) << code;
    }
}

TEST_F(SccResultDisplayTest, ShowOpensABoxOnlyForAText) {
    const auto cvs = Make(kSCCProviderCVS, "/wc", ":pserver:ann@h:/r");
    // Created before the first Show, so that the calls expected to open nothing are watched too.
    CNBMessageBoxRecorder boxes;
    CSCCIResult result;
    CSCCIResult::Show(result, cvs.get());
    // Code 7 leaves a message in the result, so the missing box shows that Show goes by the
    // display text and not by GetMessage.
    result.Set(7, 0, "SCCIController::GetFile", "a.c");
    CSCCIResult::Show(result, cvs.get());
    EXPECT_TRUE(boxes.Texts().empty());
    result.Set(31, 0, "SCCIController::UnCheckoutFile", "a.c");
    CSCCIResult::Show(result, cvs.get());
    // Stops the test unless there is exactly one box, since the next line reads the first element.
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], "File is not checked out: \na.c");
}

}  // namespace scc_result_test

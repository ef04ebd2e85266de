/*
 * Checks the texts word for word and the overwrite question answer by answer. Message boxes go to
 * a recorder, which hands back queued answers and keeps texts and styles for comparison. One
 * fixture opens a controller over a scripted provider, whose file states decide the folders and
 * users named in the texts; the other works on a cvs working copy, so that edits to a file bring
 * about the differences. The tables give codes and answers as numbers, which ties the tests to the
 * values behind the constants too.
 */
#include "client/scc/scci_defect_tab_messages.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "client/scc/provider/scc_api_controller.h"
#include "client/scc/scc_cmdline_controller.h"
#include "client/scc/scc_configuration.h"
#include "client/scc/scc_result.h"
#include "client/scc/scci_defect_tab.h"
#include "client/widgets/message_box_recorder.h"
#include "model/users/display_settings.h"
#include "platform/registry/key_store.h"
#include "tests/support/cvs_repository.h"
#include "tests/support/fake_scc_tool.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_scc_provider.h"

namespace scci_defect_tab_messages_test {

// Picks the function under test, so that a single table can hold rows for all six. The numeric
// value shows up in the failure trace: 0 is Standard, 5 is History.
enum class Op { Standard, Get, CheckOut, CheckIn, Undo, History };

CNBString TextOf(Op op, CSCCIControllerBase* controller, const CNBString& name,
                 const CNBString& folder, const CSCCIResult& result) {
    switch (op) {
        case Op::Standard:
            return NBSCCStandardErrorText(controller, name, result);
        case Op::Get:
            return NBSCCGetErrorText(controller, name, folder, result);
        case Op::CheckOut:
            return NBSCCCheckOutErrorText(controller, name, folder, result);
        case Op::CheckIn:
            return NBSCCCheckInErrorText(controller, name, folder, result);
        case Op::Undo:
            return NBSCCUndoCheckOutErrorText(controller, name, result);
        case Op::History:
            return NBSCCHistoryErrorText(controller, name, result);
    }
    return CNBString();
}

void WriteFile(const std::string& path, const std::string& text) {
    // The stream is a temporary, closed at the end of the statement, so the text is in the file
    // before the next line compares it or changes its mode. An existing file is emptied first.
    std::ofstream(path) << text;
}

// A StarTeam controller over the scripted provider: wc/a.c is checked out
// by another user, the working folder is wc.
class TabMessagesTest : public ::testing::Test {
protected:
    // The order counts: the provider is registered under the StarTeam name before that kind is
    // chosen, and settings, paths and project name are handed over before OpenProject. A failed
    // ASSERT here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(m_folder.Ok());
        std::filesystem::create_directories(m_wc);
        const CNBString name = CSCCIConfiguration::ProviderNameFromKind(kSCCProviderStarTeam);
        ASSERT_TRUE(CNBTestSccProvider::Register(m_folder.Path("machine"), name.GetText(),
                                                 NB_TEST_SCC_PROVIDER));
        m_provider.SetCapabilities(0x80);
        // The state is tied to the full path, the same string the rows pass as file name. The
        // controller then names "another user" as the holder, which the row for code 36 expects.
        m_provider.SetStatus(m_file.c_str(), 0x5);
        auto record = std::make_unique<SCCIProjectPathRecord>();
        record->SetProjectPath(m_wc.c_str());
        m_paths.AddRecord(std::move(record));
        m_settings.SetSccUserName("alice");
        m_settings.SetSccDatabasePath("/db");
        CSCCIConfiguration* configuration = m_controller.GetConfigurationController();
        ASSERT_TRUE(configuration->SetProviderKind(kSCCProviderStarTeam, true));
        configuration->SetUserSettings(&m_settings);
        configuration->SetProjectPaths(&m_paths);
        configuration->SetProjectName("$/Proj");
        ASSERT_TRUE(m_controller.OpenProject(nullptr, nullptr));
    }

    // The order of these members matters. m_folder comes first because the two environment
    // overrides and m_wc are initialised from it, and the overrides precede the controller, so
    // they are in force when it is built. m_controller is last and is destroyed first, before the
    // settings and paths it was handed by address.
    NBTempFolder m_folder;
    NBScopedEnv m_machine{kNBRegistryMachineEnv, m_folder.Path("machine")};
    NBScopedEnv m_user{kNBRegistryUserEnv, m_folder.Path("user")};
    CNBMessageBoxRecorder m_boxes;
    CNBTestSccProvider m_provider{NB_TEST_SCC_PROVIDER};
    const std::string m_wc = m_folder.Path("wc");
    const std::string m_file = m_wc + "/a.c";
    CUserDisplaySettings m_settings;
    SCCIProjectPathRecordList m_paths;
    CSCCIMasterController_SCCAPI m_controller;
};

TEST_F(TabMessagesTest, EachOperationNamesTheFileAndTheCodesReason) {
    const std::string n = m_file;
    const std::string perforceTail = "\n\np4: no such file";
    // One row is one result and the full text expected for it. folder is the operation's local
    // folder, detail is what GetFile returns, and named set to false passes an empty file name, as
    // for a get of several files.
    struct Case {
        Op op;
        int32_t code;
        bool named;
        const char* folder;
        const char* detail;
        std::string text;
    };
    // Rows with a code their operation does not list prove the way to the standard text: Undo 43,
    // CheckOut 44 and History 62. Get 35 without a folder expects m_wc, since the folder of wc/a.c
    // maps to the project path wc.
    const Case cases[] = {
        {Op::Standard, 0, true, "", "", ""},
        {Op::Get, 0, true, "", "", ""},
        {Op::CheckIn, 0, true, "", "", ""},
        {Op::Standard, 41, true, "", "", "Error occurred; file " + n + " may be corrupt."},
        {Op::Standard, 42, true, "", "", "Unable to read from " + n + "."},
        {Op::Undo, 43, true, "", "", "Unable to write to " + n + "."},
        {Op::Standard, 44, true, "", "", "Access has been denied to " + n + "."},
        {Op::CheckOut, 44, true, "", "locked by the server",
         "Access has been denied to " + n + ": \nlocked by the server"},
        {Op::History, 62, true, "", "",
         "File " + n + " is already open. Close all instances of this file and try again."},
        {Op::Get, 2, true, "", "",
         "Unable to get file " + n +
             ". Make sure that the path is valid and that you have permissions to get the file."},
        {Op::Get, 2, true, "", "disk gone", "Unable to get file " + n + ": \ndisk gone"},
        {Op::Get, 2, false, "", "",
         "Unable to get file(s). Make sure that the path is valid and that you have permissions "
         "to get the file(s)."},
        {Op::Get, 2, false, "", "disk gone", "Unable to get file(s): \ndisk gone"},
        {Op::Get, 35, true, "/tmp/out", "",
         "Unable to get file " + n + " to \"/tmp/out\". Make sure that the path is valid."},
        {Op::Get, 35, true, "/tmp/out", "no room",
         "Unable to get file " + n + " to \"/tmp/out\". \nno room"},
        {Op::Get, 35, true, "", "",
         "Unable to get file " + n + " to \"" + m_wc + "\". Make sure that the path is valid."},
        {Op::Get, 120, true, "", "",
         "Unable to Get " + n + " file because of the following Perforce error:" + perforceTail},
        {Op::Get, 120, false, "", "",
         "Unable to Get files because of the following Perforce error:" + perforceTail},
        {Op::CheckOut, 35, true, "", "",
         "Unable to check out file \"" + n + "\" to \"" + m_wc +
             "\", because the path is invalid. Make sure you are using the correct path."},
        {Op::CheckOut, 36, true, "", "",
         "File " + n +
             " is already checked out by user(s) \"another user\". The file is either checked "
             "out exclusively, or the provider is not configured to allow multiple checkouts."},
        {Op::CheckOut, 37, true, "/tmp/out", "",
         "You already have file " + n + " checked out to /tmp/out."},
        {Op::CheckOut, 39, true, "", "",
         "File " + n + " cannot be checked out. It is binary and already checked out."},
        {Op::CheckOut, 40, true, "", "", "Timeout occurred while attempting to lock " + n + "."},
        {Op::CheckOut, 55, true, "", "",
         "You cannot check out old versions of the file " + n + "."},
        {Op::CheckOut, 2, true, "", "",
         "Unable to check out file " + n +
             ". Make sure that the path is valid, you have permissions to lock the file, and "
             "that it is available for check out."},
        {Op::CheckOut, 2, true, "", "busy", "Unable to check out file " + n + ": \nbusy"},
        {Op::CheckOut, 120, true, "", "",
         "Unable to Check out file " + n +
             " because of the following Perforce error:" + perforceTail},
        {Op::CheckIn, 31, true, "", "",
         "Unable to check in file " + n + " because you do not have it checked out."},
        {Op::CheckIn, 32, true, "", "",
         "File \"" + n + "\" could not be found in the scc provider!"},
        {Op::CheckIn, 33, true, "/tmp/out", "",
         "File \"a.c\" could not be found at \"/tmp/out\". Make sure you have typed the correct "
         "path."},
        {Op::CheckIn, 34, true, "", "",
         "File " + n + " was not checked in, because no modifications were made to it."},
        {Op::CheckIn, 60, true, "", "", "The file " + n + " was merged without any conflicts."},
        {Op::CheckIn, 65, true, "", "",
         "Cannot check in file " + n + " because it is not up-to-date."},
        {Op::CheckIn, 66, true, "", "",
         "Unable to check in file because you do not have the required permissions to do the "
         "check in."},
        {Op::CheckIn, 66, true, "", "group 'dev' only",
         "Unable to check in file because you do not have the required permissions: \ngroup "
         "'dev' only"},
        {Op::CheckIn, 2, true, "", "",
         "Unable to check in file " + n +
             ". Make sure that the path is valid, you have permissions to check in the file, and "
             "that it is available for check in."},
        {Op::CheckIn, 2, true, "", "hook refused",
         "Unable to check in file " + n + ": \nhook refused"},
        {Op::CheckIn, 120, true, "", "",
         "Unable to Check in file " + n +
             " because of the following Perforce error:" + perforceTail},
        {Op::Undo, 2, true, "", "",
         "Unable to uncheck out file " + n +
             ". Please check that the file exists, and you have permissions to perform the "
             "uncheck out."},
        {Op::Undo, 31, true, "", "",
         "Unable to uncheck out file " + n + " because you do not have it checked out."},
        {Op::Undo, 35, true, "", "",
         "File " + n + " was not unchecked out, because it cannot be found."},
        {Op::Undo, 38, true, "", "",
         "Unable to uncheckout file " + n +
             " because it has been checked out to the same local path multiple times by the same "
             "user. You must resolve this from within the SCC provider."},
        {Op::Undo, 120, true, "", "",
         "Unable to Uncheck out file " + n +
             " because of the following Perforce error:" + perforceTail},
        {Op::History, 33, true, "", "",
         "Unable to find the file " + n + ". Make sure that the path given is valid."},
        {Op::History, 35, true, "", "",
         "Unable to find the file " + n + ". Make sure that the path given is valid."},
        // Codes a table does not list fall to the result's own text.
        {Op::History, 12, true, "", "",
         "An out of memory error occurred while trying to access the scc provider."},
        {Op::Get, 65, true, "", "", "Cannot check in file, it is out of date."},
        {Op::Undo, 55, true, "", "", ""},
    };
    for (const Case& c : cases) {
        // Names the row by operation, code and detail, for example "2 code 44 detail 'locked by
        // the server'" for a check-out. EXPECT lets the remaining rows run after a mismatch.
        SCOPED_TRACE(std::to_string(static_cast<int>(c.op)) + " code " + std::to_string(c.code) +
                     " detail '" + c.detail + "'");
        CSCCIResult result;
        result.Set(c.code, 0, "SCCIController::Test", c.detail);
        // The Perforce texts take their reason from the message, not from the detail, so these
        // rows need one set.
        if (c.code == 120) {
            result.SetMessage("p4: no such file");
        }
        const CNBString name(c.named ? n.c_str() : "");
        // The text is copied into a string while the returned CNBString is still alive, so
        // contents are compared and not pointers.
        EXPECT_EQ(std::string(TextOf(c.op, &m_controller, name, c.folder, result).GetText()),
                  c.text);
    }
}

TEST_F(TabMessagesTest, LocalCheckInFailuresNameTheCheckOutFolder) {
    // Checked out by the user: the provider's working folder is the
    // check-out folder.
    m_provider.SetStatus(m_file.c_str(), 0x1003);
    const CNBString name(m_file.c_str());
    CSCCIResult notFound;
    notFound.Set(33, 0, "SCCIController::CheckinFile", "");
    // The folder is empty, so the text asks the controller for the check-out folder, which the new
    // status makes m_wc.
    EXPECT_EQ(std::string(NBSCCCheckInErrorText(&m_controller, name, "", notFound).GetText()),
              "File \"a.c\" could not be found at \"" + m_wc +
                  "\". Make sure you have typed the correct path.");
    CSCCIResult merge;
    merge.Set(63, 0, "SCCIController::CheckinFile", "");
    // "/tmp/x" must not appear in the text: the merged file lies where it was checked out, so the
    // path is put together from m_wc and "a.c".
    EXPECT_EQ(std::string(NBSCCCheckInErrorText(&m_controller, name, "/tmp/x", merge).GetText()),
              "Unable to Check in the file " + m_wc +
                  "/a.c because conflicts exist in the merged file. You should edit the file and "
                  "resolve all of those conflicts before checking in the file.");
}

TEST_F(TabMessagesTest, PlaceholdersInAFileNameStayText) {
    CSCCIResult result;
    result.Set(44, 0, "SCCIController::GetFile", "%s %n");
    // Name and detail both hold "%s". Fill walks the pattern alone, so the pattern's second "%s"
    // takes the detail; if the inserted name were scanned too, the detail would land inside the
    // file name.
    const CNBString name("/w/%s%n.c");
    EXPECT_STREQ(NBSCCStandardErrorText(&m_controller, name, result).GetText(),
                 "Access has been denied to /w/%s%n.c: \n%s %n");
}

TEST_F(TabMessagesTest, OnlyATextIsShownAsAnInformationBox) {
    NBSCCShowTabMessage("");
    EXPECT_TRUE(m_boxes.Boxes().empty());
    NBSCCShowTabMessage("Unable to read from x.");
    ASSERT_EQ(m_boxes.Boxes().size(), 1U);
    EXPECT_EQ(m_boxes.Boxes()[0].text, "Unable to read from x.");
    EXPECT_EQ(m_boxes.Boxes()[0].style, kMbOk);
}

TEST(TabMessagesWithoutController, TheTabShowsItsTextsAndAsksNothingAboutAMissingCopy) {
    CNBMessageBoxRecorder boxes;
    NBTempFolder folder;
    // SetController is not called, so the members build their texts without a controller; the
    // codes used here need no folder or user names from one.
    CSCCIDefectTab tab(nullptr);
    CSCCIResult result;
    // A fresh result counts as success, so the text is empty and the ShowGetError below adds no
    // box. The list of exactly two texts compared later proves the second part.
    EXPECT_TRUE(tab.FormatStandardError("/w/a.c", result).IsEmpty());
    tab.ShowGetError("/w/a.c", "", result);
    result.Set(kSCCResultFileNotModified, 0, "SCCIController::CheckinFile", "");
    tab.ShowCheckInError("/w/a.c", "/w", result);
    result.Set(kSCCResultNotCheckedOut, 0, "SCCIController::UnCheckoutFile", "");
    tab.ShowUndoCheckOutError("/w/a.c", result);
    EXPECT_EQ(boxes.Texts(),
              (std::vector<std::string>{
                  "File /w/a.c was not checked in, because no modifications were made to it.",
                  "Unable to uncheck out file /w/a.c because you do not have it checked out."}));
    // Nothing was written at this path in the new temporary folder. askWritable is true, so a
    // writable copy found there would bring up a question; the count staying at two shows that
    // none was put.
    const CNBString missing(folder.Path("a.c").c_str());
    EXPECT_EQ(tab.ConfirmLocalOverwrite("/w/a.c", missing, true, false), kSCCOverwriteYes);
    EXPECT_EQ(boxes.Boxes().size(), 2U);
}

TEST_F(TabMessagesTest, ClearCaseOnlySaysTheCopyMayHaveBeenModified) {
    // The test provider is registered a second time, under ClearCase's name, so that a controller
    // of that kind can be opened beside the fixture's own.
    const CNBString name = CSCCIConfiguration::ProviderNameFromKind(kSCCProviderClearCase);
    ASSERT_TRUE(CNBTestSccProvider::Register(m_folder.Path("machine"), name.GetText(),
                                             NB_TEST_SCC_PROVIDER));
    CSCCIMasterController_SCCAPI clearCase;
    CSCCIConfiguration* configuration = clearCase.GetConfigurationController();
    ASSERT_TRUE(configuration->SetProviderKind(kSCCProviderClearCase, true));
    configuration->SetUserSettings(&m_settings);
    configuration->SetProjectPaths(&m_paths);
    configuration->SetProjectName("$/Proj");
    ASSERT_TRUE(clearCase.OpenProject(nullptr, nullptr));
    // The copy has to exist and be writable, or the function answers Yes without asking and no
    // text is recorded.
    WriteFile(m_file, "int a;\n");
    m_boxes.QueueAnswer(kIdYes);
    const CNBString file(m_file.c_str());
    // askForWritable is true as well, yet one text is expected, because the question about changes
    // ends the function.
    EXPECT_EQ(NBSCCConfirmLocalOverwrite(&clearCase, file, file, true, false), kSCCOverwriteYes);
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{
                                   "Local file " + m_file +
                                   " may have been modified.  Do you wish to overwrite this file "
                                   "and lose any local changes you may have made?\n"});
}

// A real cvs working copy: wc/a.c as committed, writable after check-out.
class OverwritePromptTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_repo.Ok()) << m_repo.Error();
        m_wc = m_repo.CheckOut("wc1");
        ASSERT_FALSE(m_wc.empty()) << m_repo.Error();
        auto record = std::make_unique<SCCIProjectPathRecord>();
        record->SetProjectPath((m_wc + "/").c_str());
        m_paths.AddRecord(std::move(record));
        CSCCIConfiguration* configuration = m_cvs.GetConfigurationController();
        configuration->SetProviderKind(kSCCProviderCVS, true);
        configuration->SetProjectName(m_wc.c_str());
        configuration->SetUserSettings(&m_settings);
        configuration->SetProjectPaths(&m_paths);
        m_settings.SetSccDatabasePath(m_repo.Root().c_str());
        CSCCIResult result;
        ASSERT_TRUE(m_cvs.OpenProject(nullptr, &result)) << result.GetMessage().GetText();
        m_file = m_wc + "/a.c";
        std::ifstream in(m_file);
        // Stream buffer iterators keep white space, so m_committed holds the exact bytes. The
        // unchanged rows write them back, and a lost line end would make the copy count as edited.
        m_committed.assign(std::istreambuf_iterator<char>(in), {});
    }

    std::string Modified() const {
        // Put together at the call because m_file is known only after SetUp. The two spaces after
        // the full stop belong to the text.
        return "Local file " + m_file +
               " has been modified.  Do you wish to overwrite this file and lose all local "
               "changes?\n";
    }
    std::string Writable() const {
        return "Local file " + m_file + " is writable. Do you wish to overwrite this file?";
    }

    CNBFakeSccToolHome m_home;
    NBCvsRepository m_repo;
    std::string m_wc;
    std::string m_file;
    std::string m_committed;
    CUserDisplaySettings m_settings;
    SCCIProjectPathRecordList m_paths;
    CSCCIMasterController_CmdLineApi m_cvs;
    CNBMessageBoxRecorder m_boxes;
};

TEST_F(OverwritePromptTest, AsksOnlyAboutWritableCopiesAndReturnsTheAnswer) {
    enum class Copy { Unchanged, Edited, EditedReadOnly, Missing };
    struct Case {
        const char* name;
        Copy copy;
        bool askWritable;
        bool skipDiff;
        int32_t answer;  // 0: none queued
        int32_t expected;
        int box;  // 0 none, 1 modified, 2 writable
    };
    // Three rows traced. "edited, diff skipped": the difference is ignored, so askWritable brings
    // up box 2 and Yes gives 6. "edited, no by default": nothing is queued, the recorder answers
    // with the default button and the result is 7. "box closed otherwise": kIdOk is not a button
    // of this question and becomes 2.
    const Case cases[] = {
        {"missing", Copy::Missing, true, false, 0, 6, 0},
        {"read-only and edited", Copy::EditedReadOnly, true, false, 0, 6, 0},
        {"unchanged, writable asked", Copy::Unchanged, true, false, kIdNo, 7, 2},
        {"unchanged, not asked", Copy::Unchanged, false, false, 0, 0, 0},
        {"edited, cancel", Copy::Edited, false, false, kIdCancel, 2, 1},
        {"edited, yes, one question", Copy::Edited, true, false, kIdYes, 6, 1},
        {"edited, no by default", Copy::Edited, false, false, 0, 7, 1},
        {"edited, diff skipped", Copy::Edited, true, true, kIdYes, 6, 2},
        {"edited, diff skipped, not asked", Copy::Edited, false, true, 0, 0, 0},
        {"box closed otherwise", Copy::Edited, false, false, kIdOk, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_boxes.Clear();
        // The read-only row leaves a file that an ordinary user cannot open for writing, so the
        // next row's text would not get into it. Removing it needs rights on the folder only and
        // clears the mode as well; a file already missing is no error.
        std::filesystem::remove(m_file);
        if (c.copy != Copy::Missing) {
            // The unchanged copy is a new file with the committed bytes, and the rows expect it to
            // count as the same, so a rewrite alone must not pass for a change.
            WriteFile(m_file, c.copy == Copy::Unchanged ? m_committed : "edited\n");
        }
        // The mode is changed after the write, as the write itself needs a writable file.
        if (c.copy == Copy::EditedReadOnly) {
            ::chmod(m_file.c_str(), 0444);
        }
        // Each row that queues an answer also expects a box, so no answer is left over for a later
        // row.
        if (c.answer != 0) {
            m_boxes.QueueAnswer(c.answer);
        }
        const CNBString file(m_file.c_str());
        EXPECT_EQ(NBSCCConfirmLocalOverwrite(&m_cvs, file, file, c.askWritable, c.skipDiff),
                  c.expected);
        std::vector<std::string> texts;
        if (c.box == 1) {
            texts.push_back(Modified());
        } else if (c.box == 2) {
            texts.push_back(Writable());
        }
        EXPECT_EQ(m_boxes.Texts(), texts);
        // Both questions must offer the same buttons with No as the default. Rows without a box
        // have no entry to look at.
        if (!m_boxes.Boxes().empty()) {
            EXPECT_EQ(m_boxes.Boxes()[0].style, kMbYesNoCancel | kMbDefButton2);
        }
    }
}

// The working copy's diff answering "different" with a reason.
class ReasonedDiffController : public CSCCIMasterController_CmdLineApi {
public:
    int32_t m_nCode = 0;
    bool IsFileDifferent(const CNBString*, const CNBString*, CSCCIResult* result) override {
        result->Set(m_nCode, 0, "SCCIController::IsFileDifferent", "");
        // True makes the caller read the code in result; with false it would pass over the code
        // and go on to the writable question.
        return true;
    }
};

TEST_F(OverwritePromptTest, ADiffThatCannotTellSkipsOrGoesOnByItsReason) {
    ReasonedDiffController diff;
    // Uses the configuration of m_cvs, so that the text for code 102 is formed from the same
    // configuration in the call and in the expectation.
    diff.SetConfigurationController(m_cvs.GetConfigurationController(), false);
    WriteFile(m_file, "edited\n");
    const CNBString file(m_file.c_str());
    CSCCIResult version;
    version.Set(102, 0, "SCCIController::IsFileDifferent", "");
    const std::string versionText =
        version.GetDisplayText(m_cvs.GetConfigurationController()).GetText();
    // An empty text would put up no box, and the row for 102 could then not match its single
    // expected text.
    ASSERT_FALSE(versionText.empty());
    // 32 and 102 skip the file (7) after one message, while 33 goes on (0) in silence. The call
    // passes true for askForWritable, so the empty list for 33 also shows that this reason ends
    // the function before the writable question.
    const struct {
        int32_t code;
        int32_t expected;
        std::vector<std::string> texts;
    } cases[] = {
        {32, 7, {"File \"" + m_file + "\" could not be found in the scc provider!"}},
        {102, 7, {versionText}},
        {33, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        m_boxes.Clear();
        diff.m_nCode = c.code;
        EXPECT_EQ(NBSCCConfirmLocalOverwrite(&diff, file, file, true, false), c.expected);
        EXPECT_EQ(m_boxes.Texts(), c.texts);
    }
}

}  // namespace scci_defect_tab_messages_test

// The source-files tab's operations in an issue window without a server,
// over a real cvs working copy (local root): the dialogs run by the
// scripted runner, the message boxes recorded.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTreeView>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "client/issues/defect_view_window.h"
#include "client/issues/event_dlg.h"
#include "client/issues/event_test_document.h"
#include "client/issues/issue_window_test_suite.h"
#include "client/scc/provider/hv_scc_controller.h"
#include "client/scc/provider/scc_api_controller.h"
#include "client/scc/scc_attach_dialog.h"
#include "client/scc/scc_checkin_dialog.h"
#include "client/scc/scc_checkout_dialog.h"
#include "client/scc/scc_cmdline_controller.h"
#include "client/scc/scc_configuration.h"
#include "client/scc/scc_get_dialog.h"
#include "client/scc/scc_history_dialog.h"
#include "client/scc/scc_result.h"
#include "client/scc/scc_undo_dialog.h"
#include "client/scc/scc_view_dialog.h"
#include "client/scc/scci_defect_tab.h"
#include "client/scc/scci_defect_tab_list.h"
#include "client/scc/tools/cvs_api.h"
#include "client/shell/db_doc.h"
#include "client/shell/preview/text_preview.h"
#include "client/shell/scc_controller_table.h"
#include "client/widgets/control_id.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/message_box.h"
#include "client/widgets/message_box_recorder.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/items/scc_file_record.h"
#include "model/options/db_options.h"
#include "model/users/display_settings.h"
#include "tests/support/cvs_repository.h"
#include "tests/support/fake_scc_tool.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_scc_provider.h"

namespace scci_defect_tab_operations_test {

// Borrowed pointer that LendController hands to the document. OpenWindow sets it before the
// document creates its controller and TearDown clears it. The fixtures own the object.
CSCCIControllerBase* g_pController = nullptr;

// The tests compare this text and the next one as whole strings, so the two blanks before the line
// break count. The two differ only in the operation they name.
constexpr char kGetNoFolder[] =
    "You did not specify a directory and there is no working directory set.  \nTo Get files, you "
    "must either select a local directory or set a working directory.";
constexpr char kCheckOutNoFolder[] =
    "You did not specify a directory and there is no working directory set.  \nTo Check Out "
    "files, you must either select a local directory or set a working directory.";

// cvs that calls a file binary when told (cvs itself never does), takes
// another comment limit when told, and counts its difference tests.
class CTestCvsController : public CSCCIMasterController_CmdLineApi {
public:
    // With the flag set the base is not called at all, so no cvs work is done and the result stays
    // as the caller passed it.
    bool IsFileBinary(const CNBString* path, CSCCIResult* result) override {
        return m_bBinary || CSCCIMasterController_CmdLineApi::IsFileBinary(path, result);
    }
    // Counts the call before passing it on, so a comparison that ends in an error is counted too.
    // The count tells whether the tab asked the provider, whatever the answer was.
    bool IsFileDifferent(const CNBString* path, const CNBString* localPath,
                         CSCCIResult* result) override {
        ++m_nDifferenceTests;
        return CSCCIMasterController_CmdLineApi::IsFileDifferent(path, localPath, result);
    }
    // 0: cvs's own.
    int32_t GetCheckinCommentLength() override {
        // A non-zero limit replaces cvs's own for the whole controller, so it must be set before
        // the check-in that is to see it.
        return m_nCommentLimit != 0 ? m_nCommentLimit
                                    : CSCCIMasterController_CmdLineApi::GetCheckinCommentLength();
    }
    bool m_bBinary = false;
    // Never reset here. A test that runs several operations sets it back to 0 before each one, as
    // the table-driven test does.
    int32_t m_nDifferenceTests = 0;
    int32_t m_nCommentLimit = 0;
};

// Answers the same controller for whatever document and kind it is asked. OpenWindow asserts
// afterwards that the document really holds this object.
CSCCIControllerBase* LendController(CDBDoc&, int32_t) {
    return g_pController;
}
// Deliberately does nothing with the controller it is given: that is a fixture's member and is
// destroyed with the fixture, so deleting it here would destroy it twice.
void KeepController(CSCCIControllerBase*) {}

// Presses a control by its id, as a user would. A failed ASSERT returns from Click alone, so the
// calling lambda carries on after a missing button. QAbstractButton::click() has no effect on a
// disabled button, so an operation whose button is greyed out does not proceed.
void Click(QDialog& dialog, int32_t id) {
    auto* button = qobject_cast<QAbstractButton*>(NBFindControl(&dialog, id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

// Null when the dialog has no such control or when it is not a plain text edit, because
// qobject_cast checks the type.
QPlainTextEdit* CommentEdit(QDialog& dialog, int32_t id) {
    return qobject_cast<QPlainTextEdit*>(NBFindControl(&dialog, id));
}

// The revision the working copy's entries record for a file of its folder.
std::string EntryRevision(const std::string& folder, const std::string& file) {
    // A line such as "/a.c/1.2/..." is searched for the key "/a.c/". With the key at 0, start is
    // 5, the next slash is at 8, and the three characters between them give "1.2". The slashes on
    // both sides of the name keep "a.c" from matching an entry for "ba.c". A file without an entry
    // gives an empty string.
    const std::string entries = ReadWholeFile(folder + "/CVS/Entries");
    const std::string key = "/" + file + "/";
    const size_t at = entries.find(key);
    if (at == std::string::npos) {
        return {};
    }
    const size_t start = at + key.size();
    return entries.substr(start, entries.find('/', start) - start);
}

// A text shorter than the head compares unequal, so it yields false and never reads past the end.
bool StartsWith(const std::string& text, const std::string& head) {
    return text.compare(0, head.size(), head) == 0;
}

// An add window on a fresh issue of a project whose document lends the
// test's controller, and its Source Code page.
class TabWindowSuite : public NBIssueWindowSuite<> {
protected:
    // The base tears down first, while the page creator, the factory and the controller pointer
    // are still in place. Only then are the hooks taken back, so that the next test does not get
    // this one's creator or controller.
    void TearDown() override {
        NBIssueWindowSuite<>::TearDown();
        NBSetDefectSourceCodePageCreator({});
        NBSetSCCControllerFactory(m_previous);
        g_pController = nullptr;
    }
    // Destroys the document while the controller it borrowed still exists, since the fixtures keep
    // the controller until after TearDown of this class.
    void CloseDocument() override { m_project.reset(); }

    // The tab binds the controller's configuration to the document: the
    // login's database and the project's path come from there.
    void OpenWindow(CSCCIControllerBase* controller, int32_t kind, const std::string& database,
                    const std::string& projectPath, const char* user = "") {
        // Must come before CreateSCCController below, because LendController returns whatever this
        // pointer holds at that moment. The swap on the next line returns the factory that was
        // installed before, and TearDown puts that one back.
        g_pController = controller;
        m_previous = NBSetSCCControllerFactory({LendController, KeepController, nullptr});
        // Builds the Source Code page for the view. It has to be installed before the window is
        // set up, or the page found further down would not be a CSCCIDefectTab.
        NBSetDefectSourceCodePageCreator([](CDefectView& view) -> QWidget* {
            auto* tab = new CSCCIDefectTab(&view);
            tab->AttachAnchors();
            tab->Initialize(view.GetDBDoc());
            return tab;
        });
        m_project = std::make_unique<nb_issue_event_test::EventDocument>();
        // The login's settings and the project's path are filled in before the controller is
        // created and before the tab exists, so both find them complete when they bind to the
        // document.
        CUserDisplaySettings* login = m_project->Doc().EditUserDisplaySettings();
        ASSERT_NE(login, nullptr);
        login->SetSccDatabasePath(database.c_str());
        login->SetSccUserName(user);
        SCCIProjectPathRecordList* paths = m_project->Doc().EditSCCProjectPaths();
        ASSERT_NE(paths, nullptr);
        auto path = std::make_unique<SCCIProjectPathRecord>();
        path->SetProjectPath(projectPath.c_str());
        paths->AddRecord(std::move(path));
        // The project's fix event, as the logon would have brought it.
        auto* options = const_cast<CNBDbOptions*>(m_project->Doc().GetProjectOptions());
        // The document gives out its options as const. The cast lets the test write them directly,
        // and CheckInProposesTheProjectsTemplateExpandedAgainstTheIssue does the same for the
        // comment template.
        ASSERT_NE(options, nullptr);
        // The flag and the id work together: they make the project's kComment event the one that a
        // check-in with fix opens. The fix test compares the new event's definition id with this
        // same constant.
        options->SetFlag(kOptIncludeFixEvent, true);
        options->SetNumber(kOptFixEventId, nb_issue_event_test::kComment);
        m_project->Doc().CreateSCCController(kind);
        // Guards the premise of every test here: if the document held some other controller, the
        // counters and configuration set by the fixture would have no bearing on what the tab
        // does.
        ASSERT_EQ(m_project->Doc().GetSCCController(), controller);
        auto* window = new CDefectViewWindow(m_project->Doc());
        ASSERT_TRUE(window->Open());
        // Add mode with no existing defect, so the window works on a new issue whose file list the
        // tests fill through Attach.
        window->Setup(m_project->Doc(), kItemModeAdd, nullptr, 1, true, nullptr);
        m_project->Doc().GetWindowManager()->AddWindow(window);
        m_pView = &window->View();
        // The cast confirms that the page came from the creator installed above. It gives null for
        // a page of another type, and the ASSERT then stops the set-up.
        m_tab = dynamic_cast<CSCCIDefectTab*>(m_pView->GetSourceCodePage());
        ASSERT_NE(m_tab, nullptr);
        m_tab->AcquireController();
        // Open, as the attach dialog leaves it: rows then show the
        // provider's status instead of going grey.
        CSCCIResult opened;
        ASSERT_TRUE(controller->OpenProject(nullptr, &opened)) << opened.GetMessage().GetText();
        // Drops whatever was recorded while the window and project were opened, so the message
        // counts in the tests start at zero.
        m_boxes.Clear();
    }

    // Valid only after OpenWindow has succeeded, because it dereferences the view that OpenWindow
    // stores.
    CDefect& Issue() { return *m_pView->GetDefect(); }
    // Goes straight to the tab's AddFile and bypasses the attach dialog. This lets a test add
    // names that need not exist on disk or in the repository, such as "../../x" or "none.c".
    void Attach(std::initializer_list<std::string> names) {
        for (const std::string& name : names) {
            m_tab->AddFile(name.c_str());
        }
    }
    // Rows by their names, whatever order the list keeps.
    void Select(std::initializer_list<std::string> names) {
        // The selection is cleared first, so a call replaces the earlier selection. After that
        // each name is added to it, which is why the flag is Select and not ClearAndSelect.
        QTreeView* list = m_tab->GetList();
        ASSERT_NE(list, nullptr);
        list->selectionModel()->clearSelection();
        for (const std::string& name : names) {
            const QModelIndexList found =
                list->model()->match(list->model()->index(0, 0), Qt::DisplayRole,
                                     QString::fromStdString(name), 1, Qt::MatchExactly);
            // The search stops at one hit, so a size of 1 proves that the row exists but not that
            // it is unique. A missing name would otherwise leave the operation running on fewer
            // files than the test believes.
            ASSERT_EQ(found.size(), 1) << name;
            // Rows widens the selection from the matched cell in the first column to the whole
            // row.
            list->selectionModel()->select(found.first(),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    // Only queues the answer; the click happens when the tab later opens its dialog. It must
    // therefore be called before the operation, and in the same order as the dialogs will appear.
    void QueueGetDialogOk() {
        m_runner.Queue([](QDialog& dialog) { Click(dialog, CSCCIGetDialog::kIdOk); });
    }
    // The operation's dialog with its folder emptied, then OK.
    void QueueEmptyFolderOk(int32_t pathId) {
        // The id is captured by value because the lambda runs after this function has returned.
        m_runner.Queue([pathId](QDialog& dialog) {
            auto* path = qobject_cast<QLineEdit*>(NBFindControl(&dialog, pathId));
            ASSERT_NE(path, nullptr);
            path->clear();
            // Both the Get and the Check Out dialog are confirmed through this one id, which lets
            // a single helper serve both operations.
            Click(dialog, 1);
        });
    }

    // What the factory swap in OpenWindow returned, kept only so that TearDown can restore it.
    CNBSCCControllerFactory m_previous;
    std::unique_ptr<nb_issue_event_test::EventDocument> m_project;
    // The view and the tab are borrowed from the window, so neither may be used once the document
    // has been closed.
    CDefectView* m_pView = nullptr;
    CSCCIDefectTab* m_tab = nullptr;
    CNBScriptedModalRunner m_runner;
};

// The tab over cvs on a working copy of its own (local root).
class TabOperationsTest : public TabWindowSuite {
protected:
    // Builds the working copy and the configured controller first and opens the window last, since
    // OpenWindow already opens the project through that controller. When an ASSERT fails in SetUp,
    // gtest skips the test body.
    void SetUp() override {
        TabWindowSuite::SetUp();
        ASSERT_TRUE(m_repo.Ok()) << m_repo.Error();
        m_wc = m_repo.CheckOut("wc1");
        ASSERT_FALSE(m_wc.empty()) << m_repo.Error();
        // A class-wide state rather than one of an object, so it would carry over from one test to
        // the next within the same process.
        CNBCvsApi::ResetLoginInProgress();
        auto record = std::make_unique<SCCIProjectPathRecord>();
        // The project path ends in a slash here and in the OpenWindow call below, whereas the
        // project name is the same folder without one.
        record->SetProjectPath((m_wc + "/").c_str());
        m_paths.AddRecord(std::move(record));
        m_controller = std::make_unique<CTestCvsController>();
        CSCCIConfiguration* configuration = m_controller->GetConfigurationController();
        configuration->SetProviderKind(kSCCProviderCVS, true);
        configuration->SetProjectName(m_wc.c_str());
        // The configuration is given the addresses of fixture members. Both are declared before
        // m_controller, so they are destroyed after it and the pointers cannot dangle while the
        // controller lives.
        configuration->SetUserSettings(&m_settings);
        configuration->SetProjectPaths(&m_paths);
        m_settings.SetSccDatabasePath(m_repo.Root().c_str());
        OpenWindow(m_controller.get(), kSCCProviderCVS, m_repo.Root(), m_wc + "/");
    }

    // Rows in the cvs tests are named by their absolute local path, so the same string serves as
    // row name, as file to read or write and as part of the expected messages.
    std::string Wc(const std::string& name) const { return m_wc + "/" + name; }

    NBCvsRepository m_repo;
    std::string m_wc;
    CUserDisplaySettings m_settings;
    SCCIProjectPathRecordList m_paths;
    std::unique_ptr<CTestCvsController> m_controller;
};

// Attach does not select the row it adds, so the operation starts with an empty selection. The
// empty title list shows that the message is all the user sees and no dialog opens.
TEST_F(TabOperationsTest, DetachWithNothingSelectedSaysSoAndKeepsTheRows) {
    Attach({Wc("a.c")});
    m_tab->OnDetach();
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"There are no files selected to Detach."});
    EXPECT_TRUE(m_tab->IsFileInList(Wc("a.c").c_str()));
    EXPECT_TRUE(m_runner.Titles().empty());
}

TEST_F(TabOperationsTest, GetRefusesARowNameThatLeavesItsFolderAndFetchesTheOthers) {
    // The row name climbs two folders up. The test checks both places where such a file could
    // land: directly in the repository's folder, and at the name resolved against the working
    // copy.
    const std::string outside = m_repo.Folder() + "/x";
    Attach({"../../x", Wc("a.c")});
    ::unlink(Wc("a.c").c_str());
    // The copy of a.c has just been deleted, so finding it again afterwards can only mean that the
    // Get fetched it.
    Select({"../../x", Wc("a.c")});
    QueueGetDialogOk();
    m_tab->OnGet();
    // One box for two files: the refused row is reported by name and the loop goes on to the next
    // row.
    ASSERT_EQ(m_boxes.Texts().size(), 1u);
    EXPECT_TRUE(StartsWith(m_boxes.Texts()[0], "Unable to get file ../../x")) << m_boxes.Texts()[0];
    EXPECT_NE(::access(outside.c_str(), F_OK), 0);
    EXPECT_NE(::access((m_wc + "/../../x").c_str(), F_OK), 0);
    // The safe row still came from the repository.
    EXPECT_EQ(::access(Wc("a.c").c_str(), F_OK), 0);
}

TEST_F(TabOperationsTest, GetOfEditedFilesAsksAndCancelLeavesEveryFileYesReplacesThem) {
    // The committed texts are saved before the files are overwritten, so that the second half can
    // tell a fetched file from an edited one.
    const std::string a = ReadWholeFile(Wc("a.c"));
    const std::string b = ReadWholeFile(Wc("sub/b.c"));
    WriteWholeFile(Wc("a.c"), "edited a\n");
    WriteWholeFile(Wc("sub/b.c"), "edited b\n");
    Attach({Wc("a.c"), Wc("sub/b.c")});
    Select({Wc("a.c"), Wc("sub/b.c")});

    QueueGetDialogOk();
    m_boxes.QueueAnswer(kIdCancel);
    m_tab->OnGet();
    // Two files are edited but only one question appears: Cancel ends the whole operation, where
    // No would skip just the one file.
    ASSERT_EQ(m_boxes.Texts().size(), 1u);
    // Only the folder is compared, because the list's order decides which of the two files is
    // asked about first.
    EXPECT_TRUE(StartsWith(m_boxes.Texts()[0], "Local file " + m_wc)) << m_boxes.Texts()[0];
    EXPECT_NE(m_boxes.Texts()[0].find(" has been modified.  Do you wish to overwrite this file and "
                                      "lose all local changes?"),
              std::string::npos);
    EXPECT_EQ(ReadWholeFile(Wc("a.c")), "edited a\n");
    EXPECT_EQ(ReadWholeFile(Wc("sub/b.c")), "edited b\n");

    QueueGetDialogOk();
    m_boxes.QueueAnswer(kIdYes);
    m_boxes.QueueAnswer(kIdYes);
    m_tab->OnGet();
    // The recorder is not cleared between the two runs, so this is one question from the cancelled
    // Get plus two from the confirmed one.
    EXPECT_EQ(m_boxes.Texts().size(), 3u);
    EXPECT_EQ(ReadWholeFile(Wc("a.c")), a);
    EXPECT_EQ(ReadWholeFile(Wc("sub/b.c")), b);
}

TEST_F(TabOperationsTest, OnlyAWritableCopyIsAskedAboutAndCvsDiffDecidesTheQuestion) {
    // The two check-out operations are the same command. They differ in what the dialog's
    // writable-file choice is set to, "Ask" or "Skip".
    enum class Op { Get, CheckOutAsk, CheckOutSkip, Undo };
    enum class Copy { Unchanged, Edited, EditedReadOnly };
    // Modified and Writable are two different message texts. A file gets at most one of them in a
    // run.
    enum class Asked { None, Modified, Writable };
    enum class After { Any, Edited, Fetched };
    // One row is one operation on one state of a.c. For "check out, ask, edited" the file holds
    // "edited\n" and is writable, one difference test finds it changed, the modified question is
    // shown in place of the writable one, and the answer No leaves "edited\n" on disk.
    struct Case {
        const char* what;
        Op op;
        Copy copy;
        Asked asked;    // answered No
        int32_t diffs;  // difference tests run
        After after;
    };
    // The read-only rows all expect no question and no difference test: a copy without write
    // permission is taken as not edited, and "get, read-only" shows that it is replaced although
    // its text differs. A writable copy always costs one difference test, even where Skip means
    // that nothing is asked.
    const Case cases[] = {
        // cvs's Get asks no writable question.
        {"get, unchanged", Op::Get, Copy::Unchanged, Asked::None, 1, After::Fetched},
        {"get, edited", Op::Get, Copy::Edited, Asked::Modified, 1, After::Edited},
        {"get, read-only", Op::Get, Copy::EditedReadOnly, Asked::None, 0, After::Fetched},
        {"check out, ask, unchanged", Op::CheckOutAsk, Copy::Unchanged, Asked::Writable, 1,
         After::Any},
        {"check out, ask, edited", Op::CheckOutAsk, Copy::Edited, Asked::Modified, 1,
         After::Edited},
        {"check out, ask, read-only", Op::CheckOutAsk, Copy::EditedReadOnly, Asked::None, 0,
         After::Any},
        // Skip asks nothing and leaves a writable copy alone; the provider
        // is still asked.
        {"check out, skip, edited", Op::CheckOutSkip, Copy::Edited, Asked::None, 1, After::Edited},
        {"undo, edited", Op::Undo, Copy::Edited, Asked::Modified, 1, After::Edited},
        {"undo, read-only", Op::Undo, Copy::EditedReadOnly, Asked::None, 0, After::Any},
    };
    const std::string file = Wc("a.c");
    const std::string committed = ReadWholeFile(file);
    Attach({file});
    Select({file});
    // Queues a dialog answer that picks an entry by its visible text. The arguments are captured
    // by value because the lambda runs only once the operation opens its dialog.
    auto choose = [this](int32_t comboId, const char* text, int32_t ok) {
        m_runner.Queue([comboId, text, ok](QDialog& dialog) {
            auto* combo = qobject_cast<QComboBox*>(NBFindControl(&dialog, comboId));
            ASSERT_NE(combo, nullptr);
            // findText returns -1 for an unknown entry, and setting that index would silently
            // clear the choice, so the text is checked first.
            ASSERT_GE(combo->findText(text), 0) << text;
            combo->setCurrentIndex(combo->findText(text));
            Click(dialog, ok);
        });
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        ::chmod(file.c_str(), 0644);
        // Write permission was restored just above because the row before may have left the file
        // read-only, and this write would then fail.
        WriteWholeFile(file, row.copy == Copy::Unchanged ? committed : "edited\n");
        // cvs takes a copy whose time equals its entry's for unchanged, and
        // records the time of a copy it found unchanged: a time of each
        // row's own makes it compare the text.
        const time_t when = 1000000000 + 100 * static_cast<time_t>(&row - cases);
        // The row is a reference into the array, so the pointer difference is its index: row 0
        // gets 1000000000 and row 3 gets 1000000300. The same time is set for access and
        // modification.
        const struct timeval times[2] = {{when, 0}, {when, 0}};
        ASSERT_EQ(::utimes(file.c_str(), times), 0);
        // Permission is taken away last, after the text and the time have been written.
        if (row.copy == Copy::EditedReadOnly) {
            ::chmod(file.c_str(), 0444);
        }
        m_boxes.Clear();
        // A No is queued for every row, also for those that ask nothing. If such an answer stays
        // in the queue it does no harm, since every later row would be answered No as well.
        m_boxes.QueueAnswer(kIdNo);
        // Starts the count afresh for this row, because one controller serves the whole table.
        m_controller->m_nDifferenceTests = 0;
        switch (row.op) {
            case Op::Get:
                QueueGetDialogOk();
                m_tab->OnGet();
                break;
            case Op::CheckOutAsk:
            case Op::CheckOutSkip:
                choose(CSCCICheckoutDialog::kIdReplaceWritable,
                       row.op == Op::CheckOutAsk ? "Ask" : "Skip", CSCCICheckoutDialog::kIdOk);
                m_tab->OnCheckOut();
                break;
            case Op::Undo:
                choose(CSCCIUnCheckoutDialog::kIdLocalFile, "Replace",
                       CSCCIUnCheckoutDialog::kIdOk);
                m_tab->OnUndoCheckOut();
                break;
        }
        std::vector<std::string> texts;
        // The expected list stays empty for Asked::None. As the full list is compared, an
        // unexpected box fails the row just as a missing one does.
        if (row.asked == Asked::Modified) {
            texts.push_back("Local file " + file +
                            " has been modified.  Do you wish to overwrite this file and lose all "
                            "local changes?\n");
        } else if (row.asked == Asked::Writable) {
            texts.push_back("Local file " + file +
                            " is writable. Do you wish to overwrite this file?");
        }
        EXPECT_EQ(m_boxes.Texts(), texts);
        EXPECT_EQ(m_controller->m_nDifferenceTests, row.diffs);
        // After::Any marks rows where the table makes no claim about the file's text after the
        // operation.
        if (row.after != After::Any) {
            EXPECT_EQ(ReadWholeFile(file), row.after == After::Edited ? "edited\n" : committed);
        }
    }
}

TEST_F(TabOperationsTest, CheckInAsksForEachFilesCommentUnlessOneFileAndCancelCommitsNothing) {
    WriteWholeFile(Wc("a.c"), "int a = 2;\n");
    WriteWholeFile(Wc("sub/b.c"), "int b = 2;\n");
    Attach({Wc("a.c"), Wc("sub/b.c")});
    Select({Wc("a.c"), Wc("sub/b.c")});
    // Commits with one shared comment and leaves the apply-to-all box alone. That is why a prompt
    // follows for each file when more than one is selected.
    auto checkIn = [](QDialog& dialog) {
        CommentEdit(dialog, CSCCICheckinDialog::kIdComment)->setPlainText("shared");
        Click(dialog, CSCCICheckinDialog::kIdCheckin);
    };
    std::vector<std::string> prompted;
    // Makes an answer for one per-file prompt. It first records the text the prompt opened with
    // and only then replaces it, so the recorded values show what the tab proposed. The text and
    // button are copied into the lambda, which outlives this call; the list is shared by
    // reference.
    auto prompt = [&prompted](const char* text, int32_t button) {
        return [&prompted, text, button](QDialog& dialog) {
            QPlainTextEdit* edit = CommentEdit(dialog, CSCCICheckinCommentPrompt::kIdComment);
            ASSERT_NE(edit, nullptr);
            prompted.push_back(edit->toPlainText().toStdString());
            edit->setPlainText(text);
            Click(dialog, button);
        };
    };

    // Cancel in the first file's prompt ends the loop before any commit.
    m_runner.Queue(checkIn);
    // Only one prompt is queued for two files, so a second prompt after the Cancel would have no
    // scripted answer.
    m_runner.Queue(prompt("", CSCCICheckinCommentPrompt::kIdCancel));
    m_tab->OnCheckIn();
    // Imported files start at the vendor branch's revision.
    EXPECT_EQ(EntryRevision(m_wc, "a.c"), "1.1.1.1");
    EXPECT_EQ(EntryRevision(m_wc + "/sub", "b.c"), "1.1.1.1");

    m_runner.Queue(checkIn);
    m_runner.Queue(prompt("for one", CSCCICheckinCommentPrompt::kIdOk));
    m_runner.Queue(prompt("for two", CSCCICheckinCommentPrompt::kIdOk));
    m_tab->OnCheckIn();
    EXPECT_EQ(EntryRevision(m_wc, "a.c"), "1.2");
    EXPECT_EQ(EntryRevision(m_wc + "/sub", "b.c"), "1.2");
    // Each prompt starts from the dialog's comment.
    EXPECT_EQ(prompted, (std::vector<std::string>{"shared", "shared", "shared"}));

    // One file: no prompt.
    WriteWholeFile(Wc("a.c"), "int a = 3;\n");
    Select({Wc("a.c")});
    m_runner.Queue(checkIn);
    m_tab->OnCheckIn();
    EXPECT_EQ(EntryRevision(m_wc, "a.c"), "1.3");
    // The titles add up over all three runs: two dialogs for the cancelled one, three for the
    // two-file commit and a single one for the one-file commit.
    EXPECT_EQ(m_runner.Titles(),
              (std::vector<std::string>{"Commit File(s)", "Check in Comment", "Commit File(s)",
                                        "Check in Comment", "Check in Comment", "Commit File(s)"}));
    // The streamed text is evaluated only when the expectation fails, so indexing the first box is
    // valid exactly when it is reached. The same pattern appears in later tests.
    EXPECT_TRUE(m_boxes.Texts().empty()) << m_boxes.Texts()[0];
    // The rows' records carry what cvs answered.
    const SCCFileRecord* a = Issue().GetSCCFileList().FindFileByName(Wc("a.c").c_str());
    ASSERT_NE(a, nullptr);
    // a.c was committed twice in this window, and each new revision is appended to the record. b.c
    // took part in one commit and holds a single revision.
    EXPECT_STREQ(a->GetRevisionFixed().GetText(), "1.2, 1.3");
    const SCCFileRecord* b = Issue().GetSCCFileList().FindFileByName(Wc("sub/b.c").c_str());
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b->GetRevisionFixed().GetText(), "1.2");
}

TEST_F(TabOperationsTest, CancelInALaterCommentPromptKeepsTheFilesBeforeItAndOpensNoFixEvent) {
    WriteWholeFile(Wc("a.c"), "int a = 2;\n");
    WriteWholeFile(Wc("sub/b.c"), "int b = 2;\n");
    Attach({Wc("a.c"), Wc("sub/b.c")});
    // The operation follows the list's order, so the test reads the two names from the rows rather
    // than assuming that a.c comes first.
    const std::string first = m_tab->GetList()->GetItemText(0, 0).GetText();
    const std::string second = m_tab->GetList()->GetItemText(1, 0).GetText();
    // Splits at the last slash, because each folder keeps its own entries: for "sub/b.c" the
    // lookup goes to the "sub" folder with the name "b.c".
    auto revision = [](const std::string& path) {
        const size_t slash = path.rfind('/');
        return EntryRevision(path.substr(0, slash), path.substr(slash + 1));
    };
    Select({Wc("a.c"), Wc("sub/b.c")});
    m_runner.Queue([](QDialog& dialog) { Click(dialog, CSCCICheckinDialog::kIdCheckinFix); });
    // The first prompt is accepted and the second cancelled, so the operation stops with one file
    // committed and one still to go.
    m_runner.Queue([](QDialog& dialog) { Click(dialog, CSCCICheckinCommentPrompt::kIdOk); });
    m_runner.Queue([](QDialog& dialog) { Click(dialog, CSCCICheckinCommentPrompt::kIdCancel); });
    m_tab->OnCheckIn();
    EXPECT_EQ(m_runner.Titles(),
              (std::vector<std::string>{"Commit File(s)", "Check in Comment", "Check in Comment"}));
    // The commit of the first file is not taken back by the later Cancel. The fix event depends on
    // the whole run, so none is opened even though the fix button was used.
    EXPECT_EQ(revision(first), "1.2");
    EXPECT_EQ(revision(second), "1.1.1.1");
    EXPECT_EQ(Issue().GetEventCount(), 0);
    EXPECT_TRUE(m_boxes.Texts().empty()) << m_boxes.Texts()[0];
}

TEST_F(TabOperationsTest, CheckInProposesTheProjectsTemplateExpandedAgainstTheIssue) {
    auto* options = const_cast<CNBDbOptions*>(m_project->Doc().GetProjectOptions());
    options->SetText(kOptSccCommentsTemplate, "Fixes: %SUMM%");
    // The template is set after OpenWindow has already bound the configuration, so it has to be
    // reloaded to pick up the new text.
    m_controller->GetConfigurationController()->Reload(false);
    Issue().SetSummary("Crash on save");
    Attach({Wc("a.c")});
    Select({Wc("a.c")});
    std::string proposed;
    m_runner.Queue([&proposed](QDialog& dialog) {
        // Reads the comment as the dialog opened with it, before anything is typed. Here %SUMM%
        // has been replaced by the issue's summary.
        proposed = CommentEdit(dialog, CSCCICheckinDialog::kIdComment)->toPlainText().toStdString();
        // Cancelled so that only the proposal is looked at; the unchanged entry revision below
        // confirms that nothing was committed.
        Click(dialog, CSCCICheckinDialog::kIdCancel);
    });
    m_tab->OnCheckIn();
    EXPECT_EQ(proposed, "Fixes: Crash on save");
    EXPECT_EQ(EntryRevision(m_wc, "a.c"), "1.1.1.1");
}

TEST_F(TabOperationsTest, AFileCommentPromptKeepsTheWholeCommentUnderALongProviderLimit) {
    // PVCS's limit: 65535 characters, past what a 16-bit limit holds.
    m_controller->m_nCommentLimit = 65535;
    WriteWholeFile(Wc("a.c"), "int a = 2;\n");
    WriteWholeFile(Wc("sub/b.c"), "int b = 2;\n");
    Attach({Wc("a.c"), Wc("sub/b.c")});
    Select({Wc("a.c"), Wc("sub/b.c")});
    const QString comment(2000, QChar('x'));
    std::vector<qsizetype> prompted;
    m_runner.Queue([&comment](QDialog& dialog) {
        CommentEdit(dialog, CSCCICheckinDialog::kIdComment)->setPlainText(comment);
        Click(dialog, CSCCICheckinDialog::kIdCheckin);
    });
    for (int i = 0; i < 2; ++i) {
        m_runner.Queue([&prompted](QDialog& dialog) {
            // One more character typed at the end.
            QPlainTextEdit* edit = CommentEdit(dialog, CSCCICheckinCommentPrompt::kIdComment);
            // The cursor is moved to the end first, so the character is appended. If the edit were
            // already at its limit, the text would not grow.
            edit->moveCursor(QTextCursor::End);
            edit->insertPlainText("y");
            prompted.push_back(edit->toPlainText().size());
            Click(dialog, CSCCICheckinCommentPrompt::kIdOk);
        });
    }
    m_tab->OnCheckIn();
    // 2000 shared characters plus the typed one make 2001. The second prompt gives 2001 and not
    // 2002, because it starts from the dialog's comment and not from what was typed in the first
    // prompt.
    EXPECT_EQ(prompted, (std::vector<qsizetype>{2001, 2001}));
    EXPECT_EQ(EntryRevision(m_wc, "a.c"), "1.2");
}

TEST_F(TabOperationsTest, CheckInAndFixOpensTheFixEventOnlyAfterFullSuccess) {
    Attach({Wc("a.c")});
    Select({Wc("a.c")});
    // Used for both runs, so the only difference between the failing and the successful check-in
    // is whether the file was changed.
    auto fix = [](QDialog& dialog) {
        CommentEdit(dialog, CSCCICheckinDialog::kIdComment)->setPlainText("fixed the parser");
        Click(dialog, CSCCICheckinDialog::kIdCheckinFix);
    };
    // Nothing changed: cvs commits nothing, the failure is shown and no event opens.
    m_runner.Queue(fix);
    m_tab->OnCheckIn();
    // No event dialog is queued for this run, since the failed check-in is expected to end with
    // the message box alone.
    EXPECT_EQ(m_boxes.Texts().size(), 1u);
    EXPECT_EQ(Issue().GetEventCount(), 0);

    WriteWholeFile(Wc("a.c"), "int a = 2;\n");
    m_boxes.Clear();
    m_runner.Queue(fix);
    // Answers the event window that follows the successful commit. The event is counted on the
    // issue only after it has been confirmed here.
    m_runner.Queue([](QDialog& dialog) { Click(dialog, kIdEventOk); });
    m_tab->OnCheckIn();
    EXPECT_TRUE(m_boxes.Texts().empty()) << m_boxes.Texts()[0];
    ASSERT_EQ(Issue().GetEventCount(), 1);
    // Events are counted from 1, so the only event is number 1. Its notes are taken from the
    // check-in comment.
    EXPECT_EQ(Issue().GetEvent(1)->GetEventDefinitionID(), nb_issue_event_test::kComment);
    EXPECT_STREQ(Issue().GetEvent(1)->GetNotes().GetText(), "fixed the parser");
    const SCCFileRecord* a = Issue().GetSCCFileList().FindFileByName(Wc("a.c").c_str());
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->GetRevisionFixed().GetText(), "1.2");
    EXPECT_TRUE(a->GetDateFixed().IsSet());
}

TEST_F(TabOperationsTest, ACheckInThatFailsForOneFileGoesOnWithTheNextAndOpensNoFixEvent) {
    Attach({Wc("a.c"), Wc("sub/b.c")});
    // The first row's file is unchanged and fails; the result is fresh for
    // the second, edited one, which cvs commits.
    const std::string failing = m_tab->GetList()->GetItemText(0, 0).GetText();
    const std::string edited = m_tab->GetList()->GetItemText(1, 0).GetText();
    auto revision = [](const std::string& path) {
        const size_t slash = path.rfind('/');
        return EntryRevision(path.substr(0, slash), path.substr(slash + 1));
    };
    WriteWholeFile(edited, "int edited = 2;\n");
    Select({Wc("a.c"), Wc("sub/b.c")});
    m_runner.Queue([](QDialog& dialog) {
        CommentEdit(dialog, CSCCICheckinDialog::kIdComment)->setPlainText("one of two");
        // Sets the comment for all files, which suppresses the prompts. The single title checked
        // further down depends on it.
        Click(dialog, CSCCICheckinDialog::kIdApplyToAll);
        Click(dialog, CSCCICheckinDialog::kIdCheckinFix);
    });
    m_tab->OnCheckIn();
    EXPECT_EQ(m_boxes.Texts(),
              std::vector<std::string>{"File " + failing +
                                       " was not checked in, because no modifications were made "
                                       "to it."});
    EXPECT_EQ(revision(edited), "1.2");
    EXPECT_EQ(revision(failing), "1.1.1.1");
    EXPECT_EQ(Issue().GetEventCount(), 0);
    EXPECT_EQ(m_runner.Titles(), std::vector<std::string>{"Commit File(s)"});
    const SCCFileRecord* done = Issue().GetSCCFileList().FindFileByName(edited.c_str());
    const SCCFileRecord* left = Issue().GetSCCFileList().FindFileByName(failing.c_str());
    ASSERT_TRUE(done != nullptr && left != nullptr);
    EXPECT_STREQ(done->GetRevisionFixed().GetText(), "1.2");
    // The record of the file that failed stays empty, although the other file in the same run
    // received its revision.
    EXPECT_STREQ(left->GetRevisionFixed().GetText(), "");
}

TEST_F(TabOperationsTest, ViewOfAMissingFileOffersTheGetAndOpensTheFetchedCopyWithItsProgram) {
    // Takes the place of the desktop for as long as it is in scope and records the files that
    // would have been opened, so no real program is started.
    CNBDesktopServicesRecorder desktop;
    const std::string question =
        "The selected file does not exist on your local computer. You cannot view this file if it "
        "is not on your local computer. Would you like to Get this file from your SCC provider so "
        "that you can view it?";
    // Choosing the registered program makes a successful view show up in the recorder's list of
    // opened files.
    auto openWithProgram = [](QDialog& dialog) {
        Click(dialog, CSCCIViewDialog::kIdRegisteredApp);
        Click(dialog, CSCCIViewDialog::kIdOk);
    };
    Attach({Wc("a.c")});
    ::unlink(Wc("a.c").c_str());
    Select({Wc("a.c")});

    // No ends silently: nothing fetched, nothing opened.
    m_runner.Queue(openWithProgram);
    // The view dialog comes first and the question second. After No there is no Get dialog, hence
    // one title in total.
    m_boxes.QueueAnswer(kIdNo);
    m_tab->OnView();
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{question});
    EXPECT_EQ(m_runner.Titles().size(), 1u);
    EXPECT_NE(::access(Wc("a.c").c_str(), F_OK), 0);
    EXPECT_TRUE(desktop.m_openedFiles.empty());

    m_runner.Queue(openWithProgram);
    QueueGetDialogOk();
    m_boxes.QueueAnswer(kIdYes);
    m_tab->OnView();
    // One dialog from the refused attempt, then the view and Get dialogs of the second. The file
    // is opened without the view dialog being shown again.
    EXPECT_EQ(m_runner.Titles().size(), 3u);
    EXPECT_EQ(::access(Wc("a.c").c_str(), F_OK), 0);
    EXPECT_EQ(desktop.m_openedFiles, std::vector<QString>{QString::fromStdString(Wc("a.c"))});
    EXPECT_EQ(m_boxes.Texts().size(), 2u);
}

TEST_F(TabOperationsTest, ViewOfAMissingFileWhoseGetFailsEndsWithTheGetsMessage) {
    CNBDesktopServicesRecorder desktop;
    // Never in the repository: cvs cannot fetch it.
    Attach({Wc("none.c")});
    Select({Wc("none.c")});
    m_runner.Queue([](QDialog& dialog) {
        Click(dialog, CSCCIViewDialog::kIdRegisteredApp);
        Click(dialog, CSCCIViewDialog::kIdOk);
    });
    QueueGetDialogOk();
    m_boxes.QueueAnswer(kIdYes);
    m_tab->OnView();
    // The order matters: first the offer to fetch the file, then the Get's own error. The view
    // adds no third message about the file that is still missing.
    ASSERT_EQ(m_boxes.Texts().size(), 2u);
    EXPECT_TRUE(StartsWith(m_boxes.Texts()[0], "The selected file does not exist"));
    EXPECT_TRUE(StartsWith(m_boxes.Texts()[1], "Unable to get file " + Wc("none.c")))
        << m_boxes.Texts()[1];
    EXPECT_TRUE(desktop.m_openedFiles.empty());
    EXPECT_NE(::access(Wc("none.c").c_str(), F_OK), 0);
}

TEST_F(TabOperationsTest, ViewShowsTextInThePreviewOrOpensTheFileWithItsProgram) {
    using Viewer = CSCCIViewDialog;
    // One row combines the file's kind, the viewer chosen and the desktop's answer with what the
    // user then sees. In "text, no program" the desktop is tried once, finds no program, and the
    // text falls back to the preview without a box.
    struct Case {
        const char* what;
        bool binary;
        int32_t choice;
        ENBOpenFileResult opened;
        bool preview;        // a preview window titled with the file part
        const char* box;     // the one box shown, or none
        size_t programRuns;  // files handed to the desktop
    };
    const Case cases[] = {
        {"text as text", false, Viewer::kViewViewer, ENBOpenFileResult::kOpened, true, nullptr, 0},
        // The dialog never offers it for a binary file; the tab still
        // shows nothing.
        {"binary as text", true, Viewer::kViewViewer, ENBOpenFileResult::kOpened, false, nullptr,
         0},
        {"text opened", false, Viewer::kViewRegisteredApp, ENBOpenFileResult::kOpened, false,
         nullptr, 1},
        {"text, no program", false, Viewer::kViewRegisteredApp, ENBOpenFileResult::kNoProgram, true,
         nullptr, 1},
        {"binary, no program", true, Viewer::kViewRegisteredApp, ENBOpenFileResult::kNoProgram,
         false, "There is no application associated with the given file name extension.", 1},
        {"text, open failed", false, Viewer::kViewRegisteredApp, ENBOpenFileResult::kFailed, false,
         "Unable to open file!", 1},
    };
    Attach({Wc("sub/b.c")});
    Select({Wc("sub/b.c")});
    const std::string content = ReadWholeFile(Wc("sub/b.c"));
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        // A new recorder for each row, so the counts of opened files and of file dialogs start at
        // zero.
        CNBDesktopServicesRecorder desktop;
        desktop.m_openResult = row.opened;
        m_boxes.Clear();
        m_controller->m_bBinary = row.binary;
        m_runner.Queue([&row](QDialog& dialog) {
            const int32_t id =
                row.choice == Viewer::kViewViewer ? Viewer::kIdViewer : Viewer::kIdRegisteredApp;
            auto* radio = qobject_cast<QAbstractButton*>(NBFindControl(&dialog, id));
            ASSERT_NE(radio, nullptr);
            // Sets the button directly rather than clicking it. That also works on a disabled
            // button, which is how the "binary as text" row reaches a choice the dialog does not
            // offer.
            radio->setChecked(true);
            Click(dialog, Viewer::kIdOk);
        });
        m_tab->OnView();
        EXPECT_EQ(m_boxes.Texts(), row.box != nullptr ? std::vector<std::string>{row.box}
                                                      : std::vector<std::string>{});
        EXPECT_EQ(desktop.m_openedFiles.size(), row.programRuns);
        CTextPreviewWindow* preview = nullptr;
        // Looks through all windows in the area, because the view operation returns no handle to
        // the preview. The inner check fails if there is more than one.
        for (QMdiSubWindow* window : m_pArea->subWindowList()) {
            if (auto* found = dynamic_cast<CTextPreviewWindow*>(window)) {
                EXPECT_EQ(preview, nullptr);
                preview = found;
            }
        }
        // An ASSERT, so a preview that is missing or unwanted ends the test here instead of
        // disturbing the rows that follow.
        ASSERT_EQ(preview != nullptr, row.preview);
        if (preview != nullptr) {
            EXPECT_EQ(preview->windowTitle(), QStringLiteral("View Text - b.c"));
            auto* edit = qobject_cast<QPlainTextEdit*>(NBFindControl(preview, kIdTextPreviewEdit));
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(edit->toPlainText().toStdString(), content);
            // The preview saves under its own prompt, and reading never
            // deleted the working copy.
            auto* saveAs =
                qobject_cast<QAbstractButton*>(NBFindControl(preview, kIdTextPreviewSaveAs));
            ASSERT_NE(saveAs, nullptr);
            saveAs->click();
            ASSERT_EQ(desktop.m_fileDialogs.size(), 1u);
            EXPECT_TRUE(desktop.m_fileDialogs[0].startsWith("Save source file as: | "))
                << desktop.m_fileDialogs[0].toStdString();
            EXPECT_EQ(ReadWholeFile(Wc("sub/b.c")), content);
            // Removes the window at once. Otherwise the next row's search would find this preview
            // and take it for its own.
            delete preview;
        }
    }
}

TEST_F(TabOperationsTest, HistoryListsTheFilesRevisionsFromCvsOrSaysItCannotFindTheFile) {
    // Adds revision 1.2 on top of the imported file, so the history has a known newest entry with
    // a known comment.
    ASSERT_TRUE(m_repo.CommitFile(m_wc, "a.c", "int a = 2;\n", "second")) << m_repo.Error();
    Attach({Wc("a.c")});
    Select({Wc("a.c")});
    std::vector<std::string> versions;
    std::vector<std::string> comments;
    // The entries are copied out while the dialog is open, as the dialog is gone once OnHistory
    // has returned.
    m_runner.Queue([&](QDialog& dialog) {
        auto* history = dynamic_cast<CSCCIHistoryDialog*>(&dialog);
        ASSERT_NE(history, nullptr);
        for (int32_t i = 0; i < history->GetEntryCount(); ++i) {
            versions.push_back(history->GetEntry(i)->m_version.GetText());
            comments.push_back(history->GetEntry(i)->m_comment.GetText());
        }
        Click(dialog, CSCCIHistoryDialog::kIdClose);
    });
    m_tab->OnHistory();
    EXPECT_TRUE(m_boxes.Texts().empty()) << m_boxes.Texts()[0];
    ASSERT_EQ(m_runner.Titles().size(), 1u);
    ASSERT_FALSE(versions.empty());
    // The newest revision comes first. 1.1, the trunk revision that the import created, must be
    // somewhere behind it.
    EXPECT_EQ(versions.front(), "1.2");
    EXPECT_EQ(comments.front(), "second");
    EXPECT_NE(std::find(versions.begin(), versions.end(), "1.1"), versions.end());

    // A file cvs does not know: the history's message, no window.
    Attach({Wc("none.c")});
    Select({Wc("none.c")});
    m_tab->OnHistory();
    // Still the one title from the first run, which shows that the unknown file opened no history
    // window.
    EXPECT_EQ(m_runner.Titles().size(), 1u);
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"Unable to find the file " + Wc("none.c") +
                                                        ". Make sure that the path given is "
                                                        "valid."});
}

TEST_F(TabOperationsTest, CheckInRefusesARowNameThatClimbsOutOfItsFolder) {
    // The same file under a name with "..": refused, never committed.
    const std::string climbing = Wc("sub/../a.c");
    // The file is really changed, so a commit under the climbing name would succeed if the name
    // were let through. The revision check at the end therefore has something to catch.
    WriteWholeFile(Wc("a.c"), "int a = 2;\n");
    Attach({climbing});
    Select({climbing});
    m_runner.Queue([](QDialog& dialog) { Click(dialog, CSCCICheckinDialog::kIdCheckin); });
    m_tab->OnCheckIn();
    EXPECT_EQ(m_boxes.Texts().size(), 1u);
    EXPECT_EQ(EntryRevision(m_wc, "a.c"), "1.1.1.1");
}

TEST_F(TabOperationsTest, UndoAsksAboutAnEditedCopyExceptWhenItIsLeft) {
    struct Case {
        const char* choice;
        size_t questions;
    };
    WriteWholeFile(Wc("a.c"), "edited a\n");
    Attach({Wc("a.c")});
    Select({Wc("a.c")});
    // The same edited file serves both rounds. This works because the No in the first round leaves
    // it untouched.
    for (const Case& row : {Case{"Replace", 1}, Case{"Leave", 0}}) {
        m_boxes.Clear();
        m_runner.Queue([&row](QDialog& dialog) {
            auto* choice = qobject_cast<QComboBox*>(
                NBFindControl(&dialog, CSCCIUnCheckoutDialog::kIdLocalFile));
            ASSERT_NE(choice, nullptr);
            choice->setCurrentIndex(choice->findText(row.choice));
            Click(dialog, CSCCIUnCheckoutDialog::kIdOk);
        });
        // No to the question: the copy is skipped.
        m_boxes.QueueAnswer(kIdNo);
        m_tab->OnUndoCheckOut();
        EXPECT_EQ(m_boxes.Texts().size(), row.questions) << row.choice;
        // Skipped or left, the edited copy stays.
        EXPECT_EQ(ReadWholeFile(Wc("a.c")), "edited a\n") << row.choice;
    }
}

TEST_F(TabOperationsTest, AttachAddsTheChosenFilesOnceEach) {
    std::vector<std::string> offered;
    // Picks the first entry of the tree, then adds everything the file list shows for it. The tree
    // item must be made current before the list is read, since the list shows the files of the
    // chosen project.
    auto attachAll = [&offered](QDialog& dialog) {
        auto* tree = qobject_cast<QTreeWidget*>(NBFindControl(&dialog, CSCCIAttachDialog::kIdTree));
        auto* files =
            qobject_cast<QListWidget*>(NBFindControl(&dialog, CSCCIAttachDialog::kIdProjectFiles));
        ASSERT_TRUE(tree != nullptr && files != nullptr);
        ASSERT_GT(tree->topLevelItemCount(), 0);
        tree->setCurrentItem(tree->topLevelItem(0));
        for (int i = 0; i < files->count(); ++i) {
            offered.push_back(files->item(i)->text().toStdString());
        }
        files->selectAll();
        Click(dialog, CSCCIAttachDialog::kIdAdd);
        Click(dialog, CSCCIAttachDialog::kIdOk);
    };
    m_runner.Queue(attachAll);
    m_tab->OnAttach();
    ASSERT_FALSE(offered.empty());
    // Kept from the first round, because the second round appends to the offered names again. The
    // later comparison with this number shows that repeated files make no new records.
    const int32_t attached = Issue().GetSCCFileList().GetCount();
    EXPECT_EQ(attached, static_cast<int32_t>(offered.size()));
    EXPECT_EQ(m_tab->GetList()->GetItemCount(), attached);
    // The same files again add nothing.
    m_runner.Queue(attachAll);
    m_tab->OnAttach();
    EXPECT_EQ(Issue().GetSCCFileList().GetCount(), attached);
    EXPECT_TRUE(m_boxes.Texts().empty()) << m_boxes.Texts()[0];
}

// The tab over provider libraries: the scripted test provider registered
// as the kind's library, and a fake p4 where Perforce asks its tool.
class ProviderTabTest : public TabWindowSuite {
protected:
    // Stops short of opening the window. Each test first scripts the provider's capabilities and
    // file status and then calls Open, which already talks to the library.
    void SetUp() override {
        TabWindowSuite::SetUp();
        ASSERT_TRUE(m_folder.Ok());
        m_provider = std::make_unique<CNBTestSccProvider>(NB_TEST_SCC_PROVIDER);
    }
    void TearDown() override {
        // The window and document go first, then the controller they used, and the scripted
        // provider last, so nothing outlives what it calls.
        TabWindowSuite::TearDown();
        m_controller.reset();
        m_provider.reset();
    }
    template <class TController>
    void Open(int32_t kind, const char* project, const char* projectPath) {
        const CNBString name = CSCCIConfiguration::ProviderNameFromKind(kind);
        // The library is registered under the kind's own name before the controller is configured,
        // because setting the kind needs to find it there.
        ASSERT_TRUE(CNBTestSccProvider::Register(m_folder.Path("machine"), name.GetText(),
                                                 NB_TEST_SCC_PROVIDER));
        m_controller = std::make_unique<TController>();
        CSCCIConfiguration* configuration = m_controller->GetConfigurationController();
        ASSERT_TRUE(configuration->SetProviderKind(kind, true));
        configuration->SetProjectName(project);
        OpenWindow(m_controller.get(), kind, "/db", projectPath, "ann");
    }

    // Declared ahead of m_machine, whose initializer already asks this folder for a path. The
    // environment variable is put back before the folder is destroyed.
    NBTempFolder m_folder;
    NBScopedEnv m_machine{kNBRegistryMachineEnv, m_folder.Path("machine")};
    std::unique_ptr<CNBTestSccProvider> m_provider;
    std::unique_ptr<CSCCIControllerBase> m_controller;
};

TEST_F(ProviderTabTest, BrasswickWithoutAFolderOrWorkingFolderSaysSoForEachFileAndFetchesNothing) {
    m_provider->SetCapabilities(0x4 | 0x8 | 0x80 | 0x2000000);
    Open<CSCCIMasterController_HVSccApi>(kSCCProviderBrasswick, "scm.test:7300::main::/src",
                                         "main::/src");
    // The provider knows no working folder for the files.
    Attach({"main::/src/a.c", "main::/src/b.c"});
    Select({"main::/src/a.c", "main::/src/b.c"});
    const std::string get = kGetNoFolder;
    const std::string checkOut = kCheckOutNoFolder;

    // One dialog is shown for the whole selection, but the missing folder is reported once per
    // file. Two files therefore give two equal messages in each operation.
    QueueEmptyFolderOk(CSCCIGetDialog::kIdPath);
    m_tab->OnGet();
    EXPECT_EQ(m_boxes.Texts(), (std::vector<std::string>{get, get}));
    m_boxes.Clear();
    QueueEmptyFolderOk(CSCCICheckoutDialog::kIdPath);
    m_tab->OnCheckOut();
    EXPECT_EQ(m_boxes.Texts(), (std::vector<std::string>{checkOut, checkOut}));
    EXPECT_EQ(m_runner.Titles().size(), 2u);
    // The absence of calls shows that the tab stops before it reaches the provider, rather than
    // reporting a provider error.
    EXPECT_EQ(m_provider->CallCount("SccGet"), 0);
    EXPECT_EQ(m_provider->CallCount("SccCheckout"), 0);
}

TEST_F(ProviderTabTest, PerforceChecksInOnlyFilesOfTheDefaultChangelist) {
    CNBFakeSccTool p4;
    ASSERT_TRUE(p4.Install(m_folder.Path("p4bin"), "p4"));
    {
        // The key store lives only inside this block, so it is closed before Open reads the same
        // registration.
        CNBKeyStore machine(NBRegHive::kMachine, m_folder.Path("machine"));
        ASSERT_TRUE(CNBFakeSccTool::RegisterPerforce(machine, p4.GetFolder()));
    }
    const std::string ws = m_folder.Path("ws");
    std::filesystem::create_directories(ws);
    const std::string inDefault = ws + "/a.c";
    const std::string numbered = ws + "/b.c";
    WriteWholeFile(inDefault, "a\n");
    WriteWholeFile(numbered, "b\n");
    CNBFakeSccTool::Reply defaultChange;
    // The two replies are told apart by the path after "fstat". One reports the default changelist
    // and the other changelist 42, which is what makes the second file ineligible.
    defaultChange.m_strMatch = "fstat " + inDefault;
    defaultChange.m_strOutput = "... depotFile //depot/a.c\n... change default\n";
    p4.AddReply(defaultChange);
    CNBFakeSccTool::Reply otherChange;
    otherChange.m_strMatch = "fstat " + numbered;
    otherChange.m_strOutput = "... depotFile //depot/b.c\n... change 42\n";
    p4.AddReply(otherChange);
    p4.AddReply(CNBFakeSccTool::Reply{});
    m_provider->SetCapabilities(0x80);
    // Both are checked out by the user.
    m_provider->SetStatus(inDefault.c_str(), 0x1003);
    m_provider->SetStatus(numbered.c_str(), 0x1003);
    Open<CSCCIMasterController_SCCAPI>(kSCCProviderPerforce, "$/Proj", (ws + "/").c_str());
    Attach({inDefault, numbered});
    Select({inDefault, numbered});
    m_runner.Queue([](QDialog& dialog) { Click(dialog, CSCCICheckinDialog::kIdCheckin); });
    m_tab->OnCheckIn();
    // The refusal concerns one file only. The other is still checked in, as the single provider
    // call below and the name in it show.
    EXPECT_EQ(m_boxes.Texts(),
              std::vector<std::string>{"Unable to check in file " + numbered +
                                       ", because it is not in the default Perforce changelist. "
                                       "Please move the file to the default changelist and try "
                                       "the check in again."});
    EXPECT_EQ(m_provider->CallCount("SccCheckin"), 1);
    EXPECT_NE(m_provider->LastCall("SccCheckin").find(inDefault), std::string::npos)
        << m_provider->LastCall("SccCheckin");
}

TEST_F(ProviderTabTest, ACheckInWithoutARevisionFromTheProviderLeavesTheRowAsItWas) {
    // StarTeam's library answers no revision for a checked-in file.
    const std::string ws = m_folder.Path("ws");
    std::filesystem::create_directories(ws);
    const std::string file = ws + "/a.c";
    WriteWholeFile(file, "a\n");
    m_provider->SetCapabilities(0x80);
    // Checked out by the user and modified.
    m_provider->SetStatus(file.c_str(), 0x1003 | 0x0800);
    Open<CSCCIMasterController_SCCAPI>(kSCCProviderStarTeam, "$/Proj", (ws + "/").c_str());
    Attach({file});
    Select({file});
    m_runner.Queue([](QDialog& dialog) { Click(dialog, CSCCICheckinDialog::kIdCheckin); });
    m_tab->OnCheckIn();
    EXPECT_TRUE(m_boxes.Texts().empty()) << m_boxes.Texts()[0];
    // The check-in did reach the library, so the empty fields below come from the missing revision
    // and not from a refused operation.
    EXPECT_EQ(m_provider->CallCount("SccCheckin"), 1);
    const SCCFileRecord* record = Issue().GetSCCFileList().FindFileByName(file.c_str());
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->GetRevisionFixed().GetText(), "");
    EXPECT_FALSE(record->GetDateFixed().IsSet());
    // The list's row must agree with the record: its third column stays blank as well.
    EXPECT_STREQ(m_tab->GetList()->GetItemText(0, 2).GetText(), "");
}

// SourceOffSite through the fake soscmd, which knows no working folder.
class SosTabTest : public TabWindowSuite {
protected:
    // Installs and registers the fake tool before the provider kind is set, and queues its replies
    // before the window opens, because opening the project already runs the tool.
    void SetUp() override {
        TabWindowSuite::SetUp();
        ASSERT_TRUE(m_home.Ok());
        ASSERT_TRUE(m_tool.Install(m_home.ToolFolder(), "soscmd"));
        CNBKeyStore machine = m_home.Machine();
        const std::string name =
            CSCCIConfiguration::ProviderNameFromKind(kSCCProviderSourceOffSite).GetText();
        ASSERT_TRUE(machine.SetText(kSCCInstalledProvidersKeyPath, name,
                                    "Software\\SourceOffSite\\SourceOffSite"));
        ASSERT_TRUE(CNBFakeSccTool::RegisterSos(machine, m_home.ToolFolder()));
        CNBFakeSccTool::Reply tree;
        tree.m_strMatch = "GetProjectTree";
        tree.m_strOutput = "$/\n    Proj\n";
        m_tool.AddReply(tree);
        m_tool.AddReply(CNBFakeSccTool::Reply{});
        CSCCIConfiguration* configuration = m_controller.GetConfigurationController();
        ASSERT_TRUE(configuration->SetProviderKind(kSCCProviderSourceOffSite, true));
        configuration->SetProjectName("sos.example:8890");
        // The controller is a direct member here. TearDown closes the document before members are
        // destroyed, so lending out its address is enough and needs no extra clean-up.
        OpenWindow(&m_controller, kSCCProviderSourceOffSite, "Main", "$/Proj/", "ann");
    }
    // The soscmd commands run, by their command word.
    size_t Runs(const std::string& command) {
        // Counts arguments that equal the command as a whole, in every recorded call, so "GetFile"
        // is not found inside a longer word.
        size_t runs = 0;
        for (const CNBFakeSccTool::Call& call : m_tool.ReadCalls()) {
            runs += std::count(call.m_argv.begin(), call.m_argv.end(), command);
        }
        return runs;
    }

    CNBFakeSccToolHome m_home;
    CNBFakeSccTool m_tool;
    CSCCIMasterController_CmdLineApi m_controller;
};

TEST_F(SosTabTest, WithoutAFolderOrWorkingFolderGetAndCheckOutSaySoForEachFileAndRunNothing) {
    Attach({"$/Proj/a.c", "$/Proj/b.c"});
    Select({"$/Proj/a.c", "$/Proj/b.c"});
    QueueEmptyFolderOk(CSCCIGetDialog::kIdPath);
    m_tab->OnGet();
    EXPECT_EQ(m_boxes.Texts(), (std::vector<std::string>{kGetNoFolder, kGetNoFolder}));
    m_boxes.Clear();
    QueueEmptyFolderOk(CSCCICheckoutDialog::kIdPath);
    m_tab->OnCheckOut();
    EXPECT_EQ(m_boxes.Texts(), (std::vector<std::string>{kCheckOutNoFolder, kCheckOutNoFolder}));
    EXPECT_EQ(m_runner.Titles().size(), 2u);
    // The tool has run for other commands while the project was opened, so the test counts the two
    // file commands and does not expect an empty call list.
    EXPECT_EQ(Runs("GetFile"), 0u);
    EXPECT_EQ(Runs("CheckoutFile"), 0u);
}

TEST_F(ProviderTabTest, ClearCaseAsksBeforeGetOrUndoReplacesAWritableCopyNamedByItsPath) {
    // The library names files by their local paths, and knows no working
    // folder for them.
    const std::string ws = m_folder.Path("ws");
    std::filesystem::create_directories(ws);
    const std::string file = ws + "/a.c";
    WriteWholeFile(file, "mine\n");
    m_provider->SetCapabilities(0x80);
    m_provider->SetStatus(file.c_str(), 0x1003);
    Open<CSCCIMasterController_SCCAPI>(kSCCProviderClearCase, "$/Proj", (ws + "/").c_str());
    Attach({file});
    Select({file});
    const std::string question = "Local file " + file +
                                 " may have been modified.  Do you wish to overwrite this file "
                                 "and lose any local changes you may have made?\n";
    // The answer can be queued before the dialog because message boxes and dialogs are scripted
    // through separate queues.
    m_boxes.QueueAnswer(kIdNo);
    QueueGetDialogOk();
    m_tab->OnGet();
    m_boxes.QueueAnswer(kIdNo);
    // Confirms the undo with the dialog's initial choice for the local file, and the question
    // still appears.
    m_runner.Queue([](QDialog& dialog) { Click(dialog, CSCCIUnCheckoutDialog::kIdOk); });
    m_tab->OnUndoCheckOut();
    EXPECT_EQ(m_boxes.Texts(), (std::vector<std::string>{question, question}));
    // No must stop both operations before the library is called. The file's own text, checked
    // last, shows that it was not replaced.
    EXPECT_EQ(m_provider->CallCount("SccGet"), 0);
    EXPECT_EQ(m_provider->CallCount("SccUncheckout"), 0);
    EXPECT_EQ(ReadWholeFile(file), "mine\n");
}

TEST_F(ProviderTabTest, StarTeamUnlocksAndChecksOutADifferentCopyWithoutAsking) {
    const std::string ws = m_folder.Path("ws");
    std::filesystem::create_directories(ws);
    const std::string file = ws + "/a.c";
    WriteWholeFile(file, "mine\n");
    // The library's quick diff calls the copy different: another kind would
    // ask before replacing it.
    m_provider->SetCapabilities(0x80 | 0x4);
    // Answered by the library for its comparison and fixed before Open, so both operations would
    // see a different copy if they asked.
    m_provider->SetAnswer("SccDiff", 6);
    m_provider->SetStatus(file.c_str(), 0x1003);
    Open<CSCCIMasterController_SCCAPI>(kSCCProviderStarTeam, "$/Proj", (ws + "/").c_str());
    Attach({file});
    Select({file});
    // No message answer is queued for either operation, as neither is expected to ask anything.
    // The undo comes first and the check-out then runs on the same selected row.
    m_runner.Queue([](QDialog& dialog) { Click(dialog, CSCCIUnCheckoutDialog::kIdOk); });
    m_tab->OnUndoCheckOut();
    m_runner.Queue([](QDialog& dialog) { Click(dialog, CSCCICheckoutDialog::kIdOk); });
    m_tab->OnCheckOut();
    EXPECT_EQ(m_runner.Titles(),
              (std::vector<std::string>{"Unlock File(s)", "Check out File(s) with Lock"}));
    EXPECT_TRUE(m_boxes.Texts().empty()) << m_boxes.Texts()[0];
    // One call each proves that the operations were carried out and not silently skipped, which
    // the empty message list alone would not show.
    EXPECT_EQ(m_provider->CallCount("SccUncheckout"), 1);
    EXPECT_EQ(m_provider->CallCount("SccCheckout"), 1);
}

}  // namespace scci_defect_tab_operations_test

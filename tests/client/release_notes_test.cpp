// Release notes against both servers as make run starts them, offscreen:
// an informational event of the project's workflow made to carry release
// notes, an issue with such an event, and the File menu's flow through the
// dialog: the preview holding the notes, Create and Save writing them where
// the person chose (or leaving them on their own path), a failed move, a
// project part without notes, and selected-only without a selection.

#include <unistd.h>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "client/issues/defect_list_window.h"
#include "client/reports/release_notes_dlg.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/db_doc.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/shell/manager/window_factory.h"
#include "client/shell/preview/text_preview.h"
#include "client/widgets/control_id.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/edits/nb_edit.h"
#include "common/files/nb_file.h"
#include "common/time/date_time.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/items/record_lock.h"
#include "model/reports/record_list.h"
#include "model/workflow/defect_workflow.h"
#include "model/workflow/defect_workflow_edit.h"
#include "model/workflow/workflow_records.h"
#include "tests/support/run_helper_suite.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"
#include "tests/support/window_manager_client.h"

namespace nb_release_notes_test {

using Dlg = CCreateReleaseNotesDlg;

// The notes the server writes for one event of the version.
std::string NoteText(const std::string& version, const std::string& notes) {
    // Line ends are CRLF, as the saved file is compared byte for byte. For version "v1" and notes
    // "X" the text is "version v1", a rule of 14 dashes and "- X", each ended by CRLF.
    return "version " + version + "\r\n--------------\r\n- " + notes + "\r\n";
}

// Each test gets a fresh client with its own preferences folder, logged on as Administrator, and a
// frame whose MDI area holds the windows it opens. Data saved on the server is told apart by
// unique version names, and files by comparing the document's temp folder before and after a run.
class ReleaseNotesTest : public NBRunHelperSuite, public CNBTestFrame {
protected:
    void SetUp() override {
        NBRunHelperSuite::SetUp();
        ASSERT_TRUE(m_folder.Ok());
        ShowFrame(1000, 800);
        m_client = std::make_unique<CNBWindowManagerClient>(m_prefs.Root());
        ASSERT_TRUE(m_client->ConnectAndLogOn(Servers().GetIssueServerPort(), "Administrator",
                                              Servers().GetAdminPassword()))
            << m_client->Failure();
        // These settings outlive a dialog and a test, since the flow stores the last choices
        // there. Without this reset a version or the selected-only choice of one test would show
        // up in the next.
        NBGetReleaseNotesSettings() = ReleaseNotesSettings();
    }
    // The order matters: windows go first, then their pending deletions, and only then the client
    // whose document they may use. The factory and the templates are shared by the process, so
    // they are emptied for the next test.
    void TearDown() override {
        CloseWindows();
        // No event loop runs here, so objects given to deleteLater are destroyed only when these
        // events are sent by hand, while the document still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_client.reset();
        NBGetWindowFactory().Clear();
        PutBackHost();
        NBClearTemplates();
        NBRunHelperSuite::TearDown();
    }

    CDBDoc& Doc() { return *m_client->GetDBDoc(); }
    std::vector<std::string> Boxes() const { return m_client->m_boxes.Texts(); }
    // The process id separates runs and the counter separates calls within one run, whatever the
    // prefix. With process id 4711, Unique("v") followed by Unique("w") gives "v4711-1" and
    // "w4711-2".
    static std::string Unique(const char* what) {
        static int32_t s_nCount = 0;
        return what + std::to_string(getpid()) + "-" + std::to_string(++s_nCount);
    }

    // An informational event of the workflow, made to carry release notes;
    // its definition id, 0 when the workflow could not be changed.
    int32_t ReleaseNoteEvent() {
        // LoadEditWorkflow fills in both: whether this session may edit, and the record lock,
        // which stays in this local until the method returns.
        bool canEdit = false;
        std::unique_ptr<CRecordLock> lock;
        std::unique_ptr<CDefectWorkflowEditObj> workflow =
            Doc().LoadEditWorkflow(&canEdit, &lock, kItemModeEdit);
        if (workflow == nullptr || !canEdit) {
            return 0;
        }
        CEventDefinitionListEditObj* events = workflow->GetEventEditList();
        // The list counts from 1, so the last index is GetCount() itself. A null list skips the
        // loop and ends in the cancel below.
        for (uint32_t i = 1; events != nullptr && i <= events->GetCount(); ++i) {
            auto* event =
                dynamic_cast<CEventDefinitionEditObj*>(events->GetAt(static_cast<int32_t>(i)));
            // Active, undeleted and informational: the first definition that meets all three is
            // taken, and the search goes no further.
            if (event != nullptr && event->IsActive() && !event->IsDeleted() &&
                event->IsInformational()) {
                CNBString message;
                const int32_t id = event->GetRecordID();
                // An event that already carries release notes, for example from an earlier test on
                // the same project, is used as it is. If the change is refused, the break leads to
                // the cancel and a result of 0.
                if (!event->IsIncludeInReleaseNotes() &&
                    !event->SetIncludeInReleaseNotes(true, &message)) {
                    break;
                }
                // Saved even when the flag was already set, so that the edit begun above is ended.
                // A refused save also gives 0, which the callers assert against.
                return Doc().SaveEditWorkflow(*workflow) ? id : 0;
            }
        }
        // Reached when no event fits or the flag was refused: the edit is given up without storing
        // anything.
        Doc().CancelEditWorkflow();
        return 0;
    }
    // A new issue holding one event of the definition with the notes.
    void AddIssueWithNotes(int32_t definition, const std::string& version,
                           const std::string& notes) {
        // The unique_ptr keeps ownership while the issue pointer below only borrows the same
        // object. The release in SaveItem hands it over, so neither is used after that call.
        std::unique_ptr<CItemToZaziz> made = Doc().CreateNewItem(kItemKindDefect);
        auto* issue = dynamic_cast<CDefect*>(made.get());
        ASSERT_NE(issue, nullptr);
        issue->SetSummary(Unique("Release road ").c_str());
        auto event = std::make_unique<CDefectEvent>();
        event->SetEventDefinitionID(definition);
        event->SetUserID(Doc().GetUserID());
        event->SetDate(CHVDate(2026, 6, 1));
        event->SetNotes(notes.c_str());
        // The version is what the dialog's range selects on, so a unique one keeps issues of other
        // tests out of the notes.
        event->SetReleaseVersion(version.c_str());
        issue->AddEvent(std::move(event), true, Doc().GetWorkflow());
        ASSERT_TRUE(Doc().SaveItem(kItemKindDefect, made.release(), true, false, nullptr))
            << (Boxes().empty() ? "" : Boxes().back());
    }
    // Runs the File menu's flow with both versions set, ending with the
    // button.
    void Build(const std::string& version, int32_t button) {
        // The step is queued before the flow starts because the dialog is modal: BuildReleaseNotes
        // returns only once the step has clicked a button that closes it.
        CNBScriptedModalRunner runner;
        runner.Queue([&](QDialog& shown) {
            // The same version at both ends makes a range of exactly one version.
            for (const int32_t id : {Dlg::kIdFromVersion, Dlg::kIdThroughVersion}) {
                qobject_cast<CNBEdit*>(NBFindControl(&shown, id))
                    ->setText(QString::fromStdString(version));
            }
            qobject_cast<QPushButton*>(NBFindControl(&shown, button))->click();
        });
        BuildReleaseNotes(Doc());
        EXPECT_EQ(runner.LeftOpen(), 0);
    }
    // A snapshot of the document's temp folder, where the notes are downloaded. An equal set
    // before and after a run shows that the download was removed.
    std::set<std::string> Downloads() { return ListTree(Doc().GetTempFolder()); }

    NBTempFolder m_prefs;
    NBTempFolder m_folder;
    std::unique_ptr<CNBWindowManagerClient> m_client;
    // Answers the file dialogs with queued names and records their captions, so no real dialog
    // opens.
    CNBDesktopServicesRecorder m_desktop;
};

TEST_F(ReleaseNotesTest, PreviewAndSaveCarryTheNotesOfTheEvent) {
    const int32_t definition = ReleaseNoteEvent();
    ASSERT_NE(definition, 0) << "the workflow could not be given a release-notes event";
    const std::string version = Unique("v");
    AddIssueWithNotes(definition, version, "Cranes lift twice as fast");
    // Taken after the issue is saved, so that only files of the release notes runs can make a
    // difference.
    const std::set<std::string> before = Downloads();

    // Preview: the notes in a text window, the download gone.
    Build(version, Dlg::kIdPreview);
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    const QList<QMdiSubWindow*> windows = m_pArea->subWindowList();
    ASSERT_EQ(windows.size(), 1);
    auto* preview = dynamic_cast<CTextPreviewWindow*>(windows.front());
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->size(), kTextPreviewFrameSize);
    // The edit's plain text ends its lines with a bare newline, so the server's CRLF does not
    // appear here as it does in the saved file.
    EXPECT_EQ(preview->GetPreviewView().GetEdit()->toPlainText().toStdString(),
              "version " + version + "\n--------------\n- Cranes lift twice as fast\n");
    EXPECT_EQ(Downloads(), before);
    // The options stay for the next opening.
    EXPECT_EQ(std::string(NBGetReleaseNotesSettings().strFromVersion.GetText()), version);

    // Create and Save: the server's bytes at the chosen path.
    const std::string saved = m_folder.Path("notes.txt");
    // The name is queued without an extension while the file is looked for as notes.txt, so the
    // flow has to add the .txt itself.
    m_desktop.QueueFileName(QString::fromStdString(m_folder.Path("notes")));
    {
        // Build is not used here: it would overwrite the version fields, and this step has to see
        // the version remembered from the preview.
        CNBScriptedModalRunner runner;
        runner.Queue([&](QDialog& shown) {
            EXPECT_EQ(qobject_cast<CNBEdit*>(NBFindControl(&shown, Dlg::kIdFromVersion))
                          ->text()
                          .toStdString(),
                      version);
            qobject_cast<QPushButton*>(NBFindControl(&shown, Dlg::kIdCreateAndSave))->click();
        });
        BuildReleaseNotes(Doc());
    }
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    EXPECT_EQ(ReadWholeFile(saved), NoteText(version, "Cranes lift twice as fast"));
    // One entry for both runs: the preview asked for no file name.
    EXPECT_EQ(m_desktop.m_fileDialogs,
              std::vector<QString>{QStringLiteral("Save release notes as: | Text Files (*.txt)")});
    EXPECT_EQ(Downloads(), before);
}

// Answers the save dialog with the one file the download brought.
class CSaveOverDownload : public CNBDesktopServicesRecorder {
public:
    // The snapshot is taken on construction, so the object must be made before the run whose
    // download it is to find.
    explicit CSaveOverDownload(CDBDoc& document)
        : m_document(document), m_before(ListTree(document.GetTempFolder())) {}
    // Called when the download is already in the temp folder, so the path missing from the
    // snapshot is the downloaded file. With {a} before and {a, b} now, it answers b. If nothing
    // new is there the path stays empty, which the test asserts against.
    QString GetSaveFileName(QWidget*, const QString&, const QString&, const QString&,
                            const QString&) override {
        for (const std::string& path : ListTree(m_document.GetTempFolder())) {
            if (m_before.count(path) == 0) {
                m_strPath = path;
            }
        }
        return QString::fromStdString(m_strPath);
    }
    CDBDoc& m_document;
    const std::set<std::string> m_before;
    std::string m_strPath;
};

TEST_F(ReleaseNotesTest, SavingOntoTheDownloadLeavesItAndAFailedMoveRemovesIt) {
    const int32_t definition = ReleaseNoteEvent();
    ASSERT_NE(definition, 0);
    const std::string version = Unique("w");
    AddIssueWithNotes(definition, version, "Hooks no longer swing");
    const std::set<std::string> before = Downloads();
    {
        // Takes the place of m_desktop as the source of file names for this block only; the runs
        // after it use m_desktop's queue again.
        CSaveOverDownload same(Doc());
        Build(version, Dlg::kIdCreateAndSave);
        ASSERT_FALSE(same.m_strPath.empty());
        // Source and target are the same file here, so the clean-up after a save must not delete
        // it.
        EXPECT_EQ(ReadWholeFile(same.m_strPath), NoteText(version, "Hooks no longer swing"));
        EXPECT_TRUE(Boxes().empty()) << Boxes().front();
        ::unlink(same.m_strPath.c_str());
    }
    // A folder that is not there.
    const std::string missing = m_folder.Path("missing") + "/notes.txt";
    // The parent folder is never created, so the download succeeds and only the move to the chosen
    // path fails.
    m_desktop.QueueFileName(QString::fromStdString(missing));
    Build(version, Dlg::kIdCreateAndSave);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Failed to save release notes."});
    EXPECT_FALSE(PathExists(missing));
    EXPECT_EQ(Downloads(), before);
    // Cancelled: nothing kept either.
    Build(version, Dlg::kIdCreateAndSave);
    // The one queued name was used up by the run before, so this save dialog gives no path.
    EXPECT_EQ(Downloads(), before);
}

TEST_F(ReleaseNotesTest, NoNotesAndNoSelectionAreToldAndSendNothingMore) {
    // No issue carries this fresh version, so the range is valid but matches nothing.
    Build(Unique("none"), Dlg::kIdPreview);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"There were no release notes to return."});
    EXPECT_TRUE(m_pArea->subWindowList().isEmpty());

    // Only selected issues, with no issue list to select in.
    m_client->m_boxes.Clear();
    // Passed straight to the document, because the dialog disables its selected-only box when
    // nothing is selected and could not bring about this case.
    ReleaseNotesSettings settings;
    settings.bSelectedOnly = true;
    const std::set<std::string> before = Downloads();
    EXPECT_EQ(Doc().GenerateReleaseNotes(settings), nullptr);
    // A request sent would have brought the server's refusal as a second box.
    EXPECT_EQ(Boxes(),
              std::vector<std::string>{"No defects were selected to generate release notes for."});
    EXPECT_EQ(Downloads(), before);
}

TEST_F(ReleaseNotesTest, OnlyTheIssuesSelectedInTheIssueListGiveTheirNotes) {
    const int32_t definition = ReleaseNoteEvent();
    ASSERT_NE(definition, 0);
    const std::string version = Unique("s");
    AddIssueWithNotes(definition, version, "Earlier issue");
    AddIssueWithNotes(definition, version, "Later issue");
    // Clearing has to come before registering, or the issue list window would be dropped from the
    // factory again.
    NBGetWindowFactory().Clear();
    NBRegisterIssueListWindow();
    auto& manager = dynamic_cast<CNBWindowManager&>(*Doc().GetWindowManager());
    manager.CreateListWindow(kItemKindDefect);
    auto* list = dynamic_cast<CDefectListWindow*>(manager.GetListWindow(kItemKindDefect));
    ASSERT_NE(list, nullptr);
    // The rows have to be loaded and pending events handled before the record list is read below.
    list->Refresh();
    QApplication::processEvents();
    // The newest issue is the one with the highest id.
    const CNBRecordList* rows = list->m_view.m_list.GetRecordList();
    // Rows count from 1 and may be sorted by any column, so all ids are compared: 7, 12, 9 gives
    // 12. A result of 0 means that there were no rows.
    int32_t later = 0;
    for (int32_t row = 1; rows != nullptr && row <= rows->GetRowCount(); ++row) {
        int32_t id = 0;
        rows->GetRowInfo(row, &id, nullptr, nullptr, nullptr, nullptr);
        later = std::max(later, id);
    }
    ASSERT_GT(later, 0);

    // Runs the flow to a preview like Build, but first checks whether the selected-only box is
    // enabled and sets it. Each call leaves one more preview window open for the comparison at the
    // end.
    const auto selectedOnlyBox = [&](bool expectEnabled, bool check) {
        CNBScriptedModalRunner runner;
        runner.Queue([&](QDialog& shown) {
            auto* box = qobject_cast<QCheckBox*>(NBFindControl(&shown, Dlg::kIdSelectedOnly));
            EXPECT_EQ(box->isEnabled(), expectEnabled);
            box->setChecked(check);
            for (const int32_t id : {Dlg::kIdFromVersion, Dlg::kIdThroughVersion}) {
                qobject_cast<CNBEdit*>(NBFindControl(&shown, id))
                    ->setText(QString::fromStdString(version));
            }
            qobject_cast<QPushButton*>(NBFindControl(&shown, Dlg::kIdPreview))->click();
        });
        BuildReleaseNotes(Doc());
    };
    // Any selection the list made on opening is removed, so that the first run really starts
    // without one.
    list->GetListControl()->clearSelection();
    {
        SCOPED_TRACE("nothing selected");
        selectedOnlyBox(false, false);
    }
    CAdvDynamicArray selected(4);
    selected.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(later)));
    // Selects by record id rather than row, so the sort order of the list does not matter.
    list->GetListControl()->SelectRecordIds(&selected, false);
    {
        SCOPED_TRACE("one selected");
        selectedOnlyBox(true, true);
    }
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    std::vector<std::string> texts;
    // The area also holds the issue list window, which the cast skips. Qt returns subwindows in
    // creation order by default, so the preview of the first run comes first.
    for (QMdiSubWindow* window : m_pArea->subWindowList()) {
        if (auto* preview = dynamic_cast<CTextPreviewWindow*>(window)) {
            texts.push_back(preview->GetPreviewView().GetEdit()->toPlainText().toStdString());
        }
    }
    const std::string head = "version " + version + "\n--------------\n";
    // Without a selection both issues give their notes under a single version heading; with the
    // later issue selected only its own line remains.
    EXPECT_EQ(texts, (std::vector<std::string>{head + "- Earlier issue\n- Later issue\n",
                                               head + "- Later issue\n"}));
}

}  // namespace nb_release_notes_test

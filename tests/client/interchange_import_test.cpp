// File › Text File Import and File › XML Import against both servers as make
// run starts them, offscreen, client A running the dialogs and B the
// witness: the records A's run sends and B then lists, the refusals the run
// lists and saves, the Name check, and, with the audit trail on and
// signatures required, a validation that never signs and imports that stop
// at the signature lock-out.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <memory>
#include <string>
#include <vector>

#include "client/config/config_entries.h"
#include "client/config/files/import_export_template.h"
#include "client/config/interchange/import_dlg.h"
#include "client/config/interchange/import_status.h"
#include "client/config/interchange/import_xml_dlg.h"
#include "client/issues/defect_list_window.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/shell/manager/electronic_signature_dialog.h"
#include "client/widgets/control_id.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/message_box_recorder.h"
#include "model/options/db_options.h"
#include "tests/client/two_client_window_suite.h"
#include "tests/server/project_options_client.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace nb_interchange_import_test {

using Import = CImportDlg;
using Status = CImportStatus;
using Xml = CImportXMLDlg;
using Signature = CElectronicSignatureDialog;

// The request type A's watcher records when an XML file goes to the server; the XML test counts
// these.
constexpr int32_t kMsgImportXml = 120;

// A missing control is reported without ending the test, and null is returned for the caller to
// deal with.
QWidget* Control(QWidget* dialog, int32_t id) {
    QWidget* control = NBFindControl(dialog, id);
    EXPECT_NE(control, nullptr) << id;
    return control;
}

// click() returns only when its handlers have, including a modal dialog they run. Steps for a
// dialog that the click opens must therefore be queued before it.
void Click(QWidget* dialog, int32_t id) {
    if (auto* button = qobject_cast<QAbstractButton*>(Control(dialog, id))) {
        button->click();
    }
}

// Only the listed fields are ticked, each in the column of its place.
void MapColumns(Import& dialog, const std::vector<int32_t>& keys) {
    ASSERT_NE(dialog.GetTemplate(), nullptr);
    // A reference into the dialog's template, so the swaps and ticks below change the mapping the
    // import will use.
    CNBTemplateEntries& entries = dialog.GetTemplate()->GetEntries();
    ASSERT_GE(entries.size(), keys.size());
    for (CNBTemplateEntry& entry : entries) {
        entry.m_nSelected = 0;
    }
    // With keys {2, 54} and entries 1, 2, 54, the first pass gives 2, 1, 54 and the second 2, 54,
    // 1. Starting j at i leaves the columns already placed alone, and a swap loses no entry.
    for (size_t i = 0; i < keys.size(); ++i) {
        // The entry of the key moves to column i (the table's drags swap).
        for (size_t j = i; j < entries.size(); ++j) {
            if (entries[j].m_nFieldKey == keys[i]) {
                std::swap(entries[i], entries[j]);
            }
        }
        // Fails when the template has no entry for the key; whatever stood in the column would
        // otherwise be ticked.
        ASSERT_EQ(entries[i].m_nFieldKey, keys[i]);
        entries[i].m_nSelected = 1;
    }
}

// A test queues one step for each dialog it expects, then starts the command; the runner plays the
// steps as the dialogs open. A step may queue more steps for dialogs that its own clicks bring up.
// What A sent is read from m_sent, and what reached the project from B's issue list.
class InterchangeImportTest : public NBTwoClientWindowSuite {
protected:
    InterchangeImportTest() : NBTwoClientWindowSuite("import") {}
    void RegisterWindows() override { NBRegisterIssueListWindow(); }
    void SetUp() override {
        NBTwoClientWindowSuite::SetUp();
        // The table is shared by the whole program, so it is copied before the registration
        // changes it and put back in TearDown.
        m_entries = NBGetDialogEntries();
        NBRegisterConfigDialogEntries();
        WatchA();
        // These settings outlive a dialog, so they are reset or one test's choices would show in
        // the next. Quote handling is then turned on, because the first test has a quoted field
        // with a line end inside.
        Import::SessionSettings() = CNBTemplateFileOptions{};
        Import::SessionSettings().m_nHandleQuotes = 1;
    }
    void TearDown() override {
        // A test may end with A logged off by force, so the document can be gone. Where it still
        // exists, the watcher is removed because it writes into this fixture.
        if (m_client != nullptr && m_client->GetDBDoc() != nullptr) {
            Doc().SetRequestWatcher({});
        }
        NBGetDialogEntries() = m_entries;
        // The lock-out tests leave this flag set, and it belongs to the process, not to the
        // client.
        NBSetLogoffForced(false);
        NBTwoClientWindowSuite::TearDown();
    }
    // The watcher belongs to one document, so it has to be set again whenever A is replaced by a
    // new client.
    void WatchA() {
        Doc().SetRequestWatcher([this](int32_t type) { m_sent.push_back(type); });
    }

    // The file of the lines, chosen with Browse in the import dialog.
    void Choose(QDialog& dialog, const std::string& name, const std::string& bytes) {
        const std::string path = m_folder.Path(name);
        WriteWholeFile(path, bytes);
        // The answer must be waiting before Browse is clicked, since the click asks for the file
        // name at once.
        m_desktop.QueueFileName(QString::fromStdString(path));
        Click(&dialog, Import::kIdBrowse);
    }
    // The run's dialog, run to its end; its notes, and the saved error
    // file's bytes when there were notes.
    void QueueRun(std::vector<std::string>& notes, std::string& saved) {
        // The step runs later and writes through these references, so the caller's variables must
        // live until RunImportCommand returns.
        m_runner.Queue([&notes, &saved, this](QDialog& shown) {
            // The cast is unchecked: this step has to be the next one when the run's dialog opens.
            auto& status = static_cast<Status&>(shown);
            status.RunImport();
            notes.clear();
            auto* list = qobject_cast<QListWidget*>(Control(&shown, Status::kIdNotes));
            for (int32_t i = 0; i < list->count(); ++i) {
                notes.push_back(list->item(i)->text().toStdString());
            }
            // Without notes nothing is saved, and the caller's string stays as it was.
            if (!notes.empty()) {
                const std::string path = m_folder.Path("TextImportErrorMessages.txt");
                m_desktop.QueueFileName(QString::fromStdString(path));
                Click(&shown, Status::kIdSaveAs);
                saved = ReadWholeFile(path);
            }
            Click(&shown, Status::kIdClose);
        });
    }
    // Returns when the dialogs are done. A dialog without a step and a step without a dialog both
    // fail here, so a test must queue exactly what it expects to open.
    void RunImportCommand() {
        m_sent.clear();
        NBGetDialogEntries().m_importDlg(Doc());
        EXPECT_EQ(m_runner.LeftOpen(), 0);
        EXPECT_TRUE(m_runner.AllStepsTaken());
    }
    // Counts the ids B lists now that were not there before: {1, 2} and then {1, 2, 5, 6} gives 2.
    // B asks the server itself, so nothing A holds can affect the count.
    int32_t NewIssues(const std::vector<int32_t>& before) {
        std::vector<int32_t> after;
        EXPECT_TRUE(m_b.ListIssues(after)) << m_b.Failure();
        int32_t added = 0;
        for (const int32_t id : after) {
            added += std::find(before.begin(), before.end(), id) == before.end() ? 1 : 0;
        }
        return added;
    }
    CNBMessageBoxRecorder& Boxes() { return m_client->m_boxes; }

    CNBDialogEntries m_entries;
    std::vector<int32_t> m_sent;
    NBTempFolder m_folder;
    CNBDesktopServicesRecorder m_desktop;
    CNBScriptedModalRunner m_runner;
};

TEST_F(InterchangeImportTest, IgnoringTheHeadingSendsTwoRecordsAndBListsTwoNewIssues) {
    std::vector<int32_t> before;
    ASSERT_TRUE(m_b.ListIssues(before)) << m_b.Failure();
    std::vector<std::string> notes;
    std::string saved;
    m_runner.Queue([&](QDialog& shown) {
        auto& dialog = static_cast<Import&>(shown);
        // The heading and two records make three. The line end inside the quoted description does
        // not start a fourth.
        Choose(shown, "issues.txt",
               "Summary\tDescription\r\n"
               "Imported one " +
                   m_strLogin +
                   "\t\"First, with a\r\nline end\"\r\n"
                   "Imported two " +
                   m_strLogin + "\tSecond\r\n");
        EXPECT_EQ(dialog.GetRecordCount(), 3u);
        EXPECT_EQ(qobject_cast<QLabel*>(Control(&shown, Import::kIdPreviewing))->text(),
                  QStringLiteral("Previewing record 1 of 3"));
        qobject_cast<QCheckBox*>(Control(&shown, Import::kIdIgnoreFirst))->setChecked(true);
        // Key 2 takes the file's first column and key 54 the second, in the order the file was
        // written.
        MapColumns(dialog, {2, 54});
        // Has to come before OK, which opens the run's dialog inside the click.
        QueueRun(notes, saved);
        Click(&shown, kIdOk);
    });
    RunImportCommand();
    EXPECT_EQ(m_runner.Titles().size(), 2u);
    EXPECT_TRUE(notes.empty()) << notes.front();
    EXPECT_EQ(NewIssues(before), 2);
    EXPECT_TRUE(Boxes().Texts().empty());
}

// The file has three records and an empty line after the first. The refusal is noted as record 2,
// so the empty line is not counted, and the last record needs no line end. Records 1 and 3 still
// arrive, which makes two new issues.
TEST_F(InterchangeImportTest, ARefusedRecordIsListedWithTheServersTextAndSaved) {
    std::vector<int32_t> before;
    ASSERT_TRUE(m_b.ListIssues(before)) << m_b.Failure();
    std::vector<std::string> notes;
    std::string saved;
    m_runner.Queue([&](QDialog& shown) {
        // The second has only a reference: nothing to make a summary of.
        Choose(shown, "refused.txt",
               "Kept " + m_strLogin + "\tone\tREF-1\r\n\n\t\tREF-2\r\nAlso kept\tthree\tREF-3");
        MapColumns(static_cast<Import&>(shown), {2, 54, 25});
        QueueRun(notes, saved);
        Click(&shown, kIdOk);
    });
    RunImportCommand();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].rfind("Record 2: ", 0), 0u) << notes[0];
    EXPECT_NE(notes[0].find("not set"), std::string::npos) << notes[0];
    // A single note is saved as its bare text, with no line end after it.
    EXPECT_EQ(saved, notes[0]);
    EXPECT_EQ(NewIssues(before), 2);
}

TEST_F(InterchangeImportTest, UsersWithoutTheirNameAreRefusedBeforeAnythingIsSent) {
    m_runner.Queue([&](QDialog& shown) {
        auto& dialog = static_cast<Import&>(shown);
        // The kind is set before the template's entries are touched, so that the key 1 unticked
        // below is the users' field and not the issues'.
        dialog.SetRecordKind(kItemKindUser);
        Choose(shown, "users.txt", "Ann\t555\r\n");
        for (CNBTemplateEntry& entry : dialog.GetTemplate()->GetEntries()) {
            entry.m_nSelected = entry.m_nFieldKey == 1 ? 0 : entry.m_nSelected;
        }
        Click(&shown, kIdOk);
        // The refusal leaves the dialog open for another try, so the step has to reject it or the
        // command would not return.
        EXPECT_TRUE(shown.isVisible());
        shown.reject();
    });
    RunImportCommand();
    EXPECT_EQ(Boxes().Texts(),
              std::vector<std::string>{"Name must be selected in order to import users"});
    EXPECT_EQ(m_runner.Titles().size(), 1u);
}

// The project keeps a detailed audit trail and requires signatures, with
// two attempts; A logs on again to see it, and the options are put back.
class InterchangeImportSignedTest : public InterchangeImportTest {
protected:
    // The base logs A on first; StoreSignatures then drops that client, and a new one logs on
    // under the changed options. The new document needs its own watcher.
    void SetUp() override {
        InterchangeImportTest::SetUp();
        ASSERT_TRUE(StoreSignatures(true)) << m_strFailure;
        m_client = std::make_unique<CNBWindowManagerClient>(m_prefs.Root());
        ASSERT_TRUE(
            m_client->ConnectAndLogOn(Port(), "Administrator", Servers().GetAdminPassword()))
            << m_client->Failure();
        WatchA();
    }
    void TearDown() override {
        // Comes before the base TearDown, while the servers can still be used. A failure is only
        // noted, so the base still cleans up; it finds m_client null and copes with that.
        EXPECT_TRUE(StoreSignatures(false)) << m_strFailure;
        InterchangeImportTest::TearDown();
    }
    // A logs off first: the administrator logs on once at a time.
    bool StoreSignatures(bool on) {
        if (m_client != nullptr && m_client->GetDBDoc() != nullptr) {
            Doc().SetRequestWatcher({});
        }
        m_client.reset();
        nb_record_road_client::CClient admin;
        // The chain stops at the first step that fails, and admin.Failure() then tells which.
        // Logging off is part of success, as A needs the administrator's logon next.
        const bool stored =
            admin.ConnectAndLogOn(Port(), "Administrator", Servers().GetAdminPassword()) &&
            NBStoreProjectOptions(admin,
                                  [on](CNBDbOptions& options) {
                                      options.SetFlag(kOptAuditTrailEnabled, on);
                                      options.SetFlag(kOptSignaturesRequired, on);
                                      options.SetFlag(kOptSignatureComponentOnly, true);
                                      // The number of prompts QueueWrongSignatures prepares must
                                      // equal this limit.
                                      options.SetNumber(kOptMaxSignatureAttempts, 2);
                                  }) &&
            admin.LogOff();
        m_strFailure = admin.Failure();
        return stored;
    }
    // One step for each allowed attempt. A third would never be taken and RunImportCommand would
    // report it; with only one, the second prompt would have no step.
    void QueueWrongSignatures() {
        for (int n = 0; n < 2; ++n) {
            m_runner.Queue([](QDialog& prompt) {
                qobject_cast<QLineEdit*>(Control(&prompt, Signature::kIdPassword))
                    ->setText(QStringLiteral("not the password"));
                Click(&prompt, kIdOk);
            });
        }
    }
    // The lock-out shows in three places: the last box, the process's flag and the client's event.
    // The client object is still there to be asked, even though it was logged off.
    void ExpectLockedOut() {
        ASSERT_FALSE(Boxes().Texts().empty());
        EXPECT_EQ(Boxes().Texts().back(), Signature::kAttemptsExceeded);
        EXPECT_TRUE(NBIsLogoffForced());
        EXPECT_NE(std::find(m_client->m_events.begin(), m_client->m_events.end(), "force logoff"),
                  m_client->m_events.end());
    }

    std::string m_strFailure;
};

TEST_F(InterchangeImportSignedTest, ExhaustedSignaturesLogOffAndImportNoRecord) {
    std::vector<int32_t> before;
    ASSERT_TRUE(m_b.ListIssues(before)) << m_b.Failure();
    m_runner.Queue([&](QDialog& shown) {
        Choose(shown, "signed.txt", "Never imported " + m_strLogin + "\tdescription\r\n");
        MapColumns(static_cast<Import&>(shown), {2, 54});
        // Queued just before OK, so the prompts follow the import dialog. No run is queued,
        // because none may open.
        QueueWrongSignatures();
        Click(&shown, kIdOk);
        // Unlike the missing Name, a lock-out closes the dialog instead of leaving it for another
        // try.
        EXPECT_FALSE(shown.isVisible());
    });
    RunImportCommand();
    ExpectLockedOut();
    // The import dialog and the two prompts; no run.
    EXPECT_EQ(m_runner.Titles().size(), 3u);
    for (const std::string& title : m_runner.Titles()) {
        EXPECT_EQ(title.find("Importing"), std::string::npos) << title;
    }
    // B has its own session, which A's forced logoff does not end, so it can still list the
    // issues.
    EXPECT_EQ(NewIssues(before), 0);
}

TEST_F(InterchangeImportSignedTest, XmlValidationNeverSignsButAnImportStopsAtTheLockOut) {
    const std::string path = m_folder.Path("records.xml");
    WriteWholeFile(path, "<?xml version=\"1.0\"?>\n<nothing/>\n");
    m_runner.Queue([&](QDialog& shown) {
        m_desktop.QueueFileName(QString::fromStdString(path));
        Click(&shown, Xml::kIdBrowse);
        // No signature step is queued yet, so a prompt during the validation would find no answer.
        Click(&shown, Xml::kIdValidate);
        EXPECT_TRUE(shown.isVisible());
        // Exactly one request, and no other type beside it, has gone by the time the validation is
        // over.
        EXPECT_EQ(m_sent, std::vector<int32_t>{kMsgImportXml});
        QueueWrongSignatures();
        Click(&shown, kIdOk);
        EXPECT_FALSE(shown.isVisible());
    });
    // Runs before the step above, which is only queued so far; it drops what A sent during setup.
    m_sent.clear();
    NBGetDialogEntries().m_importXMLDlg(Doc());
    EXPECT_EQ(m_runner.LeftOpen(), 0);
    EXPECT_TRUE(m_runner.AllStepsTaken());
    ExpectLockedOut();
    // Only the validation's file went.
    EXPECT_EQ(std::count(m_sent.begin(), m_sent.end(), kMsgImportXml), 1);
    EXPECT_EQ(m_runner.Titles().size(), 3u);
}

}  // namespace nb_interchange_import_test

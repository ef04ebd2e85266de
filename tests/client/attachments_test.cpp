// The issue window's attachments against both servers as make run starts
// them, offscreen: a bitmap and a text file attached and saved come back
// from the server under their names, read by the second connection; a
// second opening views both (nothing left in the private folder once the
// viewers close), extracts the text byte for byte, and opens a file through
// a fake xdg-open first on PATH; a target that cannot be written is said so.
// A scripted peer, for the answers the server cannot be made to give: a
// download that brings no file, and the order of the save's requests.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "client/issues/attachment_operations.h"
#include "client/issues/defect_tables.h"
#include "client/issues/defect_view_window.h"
#include "client/reports/html_preview.h"
#include "client/shell/base/tab_ctrl.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/db_doc.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/shell/manager/signature_peer_answers.h"
#include "client/shell/manager/window_factory.h"
#include "client/shell/preview/text_preview.h"
#include "client/widgets/control_id.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/lists/html_ctrl.h"
#include "client/widgets/tabs/custom_tab_ctrl.h"
#include "messages/files/archive_file_messages.h"
#include "messages/items/item_messages.h"
#include "messages/session/logon_messages.h"
#include "model/defects/defect.h"
#include "model/items/file_attachment.h"
#include "model/items/reported_by.h"
#include "model/lookup/lookup_test_support.h"
#include "tests/client/two_client_window_suite.h"
#include "tests/support/scripted_peer.h"
#include "tests/support/temp_folder.h"
#include "tests/support/window_manager_client.h"

namespace nb_attachments_test {

// The peer test expects this text three times in a row, once each for viewing, extracting and
// opening an attachment whose download carries no file.
constexpr char kNotFound[] = "File was not found on the server.";
// Bytes a text file may hold, CR LF and Windows-1252 letters included.
const std::string kNotes = "first line\r\nsecond line: caf\xE9\r\n";
// QRgb is alpha, red, green, blue, so this is opaque 30, 40, 210. The alpha has to be FF because
// the pixels are read back from a Format_RGB32 image, where pixel() reports every pixel as opaque.
constexpr QRgb kPhotoColour = 0xFF1E28D2;

// The window's attachments page in front, as a person would turn to it.
void TurnToAttachments(CDefectView& view) {
    // The outer tab comes first, then the inner attachments page. The inner index is asked of the
    // view, so a change in the page order there does not break the tests.
    view.GetTabCtrl()->GetTabBar()->setCurrentIndex(0);
    auto* tabs = qobject_cast<CFTTabCtrl*>(NBFindControl(&view, kIdDefectDetailTabs));
    // A fatal assertion here returns from this helper only. The calling test records the failure
    // but carries on, so its own checks on the table still matter.
    ASSERT_NE(tabs, nullptr);
    tabs->SetCurrentPage(view.GetInnerAttachmentsIndex());
}

// Null when the control is missing or is of another class. SelectNamed and IssueWithFiles check
// for that, so a lost control turns into a failed result there.
CFileAttachmentTable* Table(CDefectView& view) {
    return qobject_cast<CFileAttachmentTable*>(NBFindControl(&view, kIdDefectAttachmentTable));
}

// Selects the row showing the name; false when none does.
bool SelectNamed(CDefectView& view, const char* name) {
    CFileAttachmentTable* table = Table(view);
    // Table rows count from 0, while the attachments of a record count from 1. The null check sits
    // in the loop condition, so a missing table falls through to false.
    for (int32_t row = 0; table != nullptr && row < table->GetItemCount(); ++row) {
        // The conversion to std::string makes this compare the characters. Two plain char pointers
        // would be compared by address.
        if (std::string(table->GetAttachmentAt(row)->GetFileName().GetText()) == name) {
            table->SelectRow(row);
            return true;
        }
    }
    return false;
}

// Presses a button by its control id. QAbstractButton::click() does nothing on a disabled button,
// so the enabled check is what tells a button that is greyed out from a command that ran without
// effect.
void Click(CDefectView& view, int32_t id) {
    auto* button = qobject_cast<CNBButton*>(NBFindControl(&view, id));
    ASSERT_NE(button, nullptr) << id;
    ASSERT_TRUE(button->isEnabled()) << id;
    button->click();
}

// An xdg-open that writes its arguments beside itself and exits with the status.
void InstallOpener(const std::string& folder, int status) {
    // Succeeds when the folder is already there, which lets the caller install a new opener over
    // the old one for each exit status.
    std::filesystem::create_directories(folder);
    const std::string script = folder + "/xdg-open";
    // Each argument becomes a line of its own in argv, so a path split at a blank would show up as
    // two lines. The redirection appends, so a caller that wants only one run's arguments has to
    // remove argv first.
    WriteWholeFile(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + folder + "/argv'\nexit " +
                               std::to_string(status) + "\n");
    ::chmod(script.c_str(), 0700);
}

// Fixture for the tests against the real servers. m_client drives the windows, m_b reads the
// results back over a second connection, m_files holds the local files, and m_desktop gives the
// queued names to the file dialogs.
class AttachmentsTest : public NBTwoClientWindowSuite {
protected:
    AttachmentsTest() : NBTwoClientWindowSuite("attach") {}
    void RegisterWindows() override { NBRegisterIssueWindows(); }

    // Texts of the message boxes gathered so far. They pile up until m_boxes.Clear(), so a check
    // covers everything since the last clearing and not just the latest step.
    std::vector<std::string> Shown() const { return m_client->m_boxes.WindowTexts(); }
    // Null both when no window opened and when the window that opened is of another class.
    CDefectViewWindow* Open(int16_t mode, int32_t id) {
        return dynamic_cast<CDefectViewWindow*>(OpenIssue(mode, {id}));
    }

    // An issue B added, to which A's window attached a bitmap and a text
    // file (and with a picture, a PNG) and saved; its id, 0 on failure.
    int32_t IssueWithFiles(bool withPicture = false) {
        const int32_t id = AddIssue("With a picture and a log");
        const std::string bitmap = m_files.Path("shot.bmp");
        QImage picture(8, 6, QImage::Format_RGB32);
        picture.fill(qRgb(200, 40, 40));
        // The id is tested first, so when the issue could not be added the bitmap is not written
        // at all.
        if (id == 0 || !picture.save(QString::fromStdString(bitmap), "BMP")) {
            return 0;
        }
        WriteWholeFile(m_files.Path("notes.txt"), kNotes);
        std::vector<const char*> names = {"shot.bmp", "notes.txt"};
        if (withPicture) {
            // The size matters: the picture test counts the painted pixels against these 120 by
            // 90.
            QImage photo(120, 90, QImage::Format_RGB32);
            photo.fill(kPhotoColour);
            if (!photo.save(QString::fromStdString(m_files.Path("photo.png")), "PNG")) {
                return 0;
            }
            names.push_back("photo.png");
        }
        CDefectViewWindow* window = Open(kItemModeEdit, id);
        if (window == nullptr) {
            return 0;
        }
        CDefectView& view = window->View();
        TurnToAttachments(view);
        for (const char* name : names) {
            // The name is queued before the click because the file dialog is answered while the
            // click is being handled. Each name serves one dialog, so the queue and the clicks
            // must stay in step.
            m_desktop.QueueFileName(QString::fromStdString(m_files.Path(name)));
            Click(view, kIdDefectAttach);
        }
        // Click() cannot stop this method when one of its assertions fails. Comparing the rows
        // with the names, 2 or 3 of them, keeps an incomplete issue from being saved and returned
        // as if it were whole.
        if (Table(view) == nullptr ||
            Table(view)->GetItemCount() != static_cast<int32_t>(names.size())) {
            return 0;
        }
        view.OnDefectSaveButton();
        // Objects handed to deleteLater() during the save are destroyed here. No event loop runs
        // between the steps of a test, and processEvents() does not deliver deferred deletions, so
        // they would otherwise live on into the next opening.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return id;
    }

    // A snapshot of the document's temporary folder. Tests take one before an action and compare
    // it afterwards, so files that were there already do not count as leftovers.
    std::set<std::string> PrivateFiles() { return ListTree(Doc().GetTempFolder()); }

    NBTempFolder m_files;
    CNBDesktopServicesRecorder m_desktop;
};

TEST_F(AttachmentsTest, AttachedFilesAreStoredWithTheIssueUnderTheirNames) {
    const int32_t id = IssueWithFiles();
    ASSERT_NE(id, 0);
    // The save has to pass without any message box; the texts are printed when one did appear.
    EXPECT_TRUE(Shown().empty()) << testing::PrintToString(Shown());
    // One entry for each click on the attach button, so this also shows that the dialog came up
    // exactly twice.
    EXPECT_EQ(m_desktop.m_fileDialogs,
              (std::vector<QString>{"Attach File | All Files (*)", "Attach File | All Files (*)"}));
    std::unique_ptr<CDefect> stored = Stored(id);
    ASSERT_NE(stored, nullptr) << m_b.Failure();
    const CReportedByRecord* record = stored->GetReportedByRecord(1);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->GetFileAttachmentCount(), 2);
    std::set<std::string> names;
    // Positions run from 1 to the count. The names go into a set because the order in which the
    // server returns the files is not part of the test.
    for (int32_t at = 1; at <= 2; ++at) {
        const CFileAttachment* attachment = record->GetFileAttachment(at);
        names.insert(attachment->GetFileName().GetText());
        EXPECT_NE(attachment->GetRecordID(), -1);
        EXPECT_FALSE(attachment->GetArchiveFile().IsEmpty());
        // The expected size depends on the name. The text file has 31 bytes: 10 and a line end of
        // 2, then 17 and 2. A conversion to UTF-8 on the way would make it 32, as the accented
        // letter takes two bytes there.
        EXPECT_EQ(attachment->GetFileSize(),
                  std::string(attachment->GetFileName().GetText()) == "notes.txt"
                      ? kNotes.size()
                      : std::filesystem::file_size(m_files.Path("shot.bmp")));
    }
    EXPECT_EQ(names, (std::set<std::string>{"shot.bmp", "notes.txt"}));
}

TEST_F(AttachmentsTest, ASecondOpeningViewsExtractsAndOpensWhatTheServerHolds) {
    const int32_t id = IssueWithFiles();
    ASSERT_NE(id, 0);
    CDefectViewWindow* window = Open(kItemModeView, id);
    ASSERT_NE(window, nullptr);
    CDefectView& view = window->View();
    TurnToAttachments(view);
    ASSERT_EQ(Table(view)->GetItemCount(), 2);
    // Taken once the window is open and its page is in front, so files made by the opening itself
    // belong to the starting point.
    const std::set<std::string> before = PrivateFiles();

    // Both viewers, from downloads that go when they close.
    ASSERT_TRUE(SelectNamed(view, "shot.bmp"));
    // Opened() runs the click and hands back the window that came of it, or null, which the next
    // line catches.
    QMdiSubWindow* bitmap = Opened([&] { Click(view, kIdDefectAttachmentView); });
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->windowTitle(), QStringLiteral("View Bitmap - shot.bmp"));
    ASSERT_TRUE(SelectNamed(view, "notes.txt"));
    QMdiSubWindow* text = Opened([&] { Click(view, kIdDefectAttachmentView); });
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->windowTitle(), QStringLiteral("View Text - notes.txt"));
    auto* edit = qobject_cast<QPlainTextEdit*>(NBFindControl(text, kIdTextPreviewEdit));
    ASSERT_NE(edit, nullptr);
    // The view differs from the stored bytes in two ways: CR LF appears as a single line feed, and
    // the byte E9 appears as U+00E9. The extract below must keep both as they were.
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("first line\nsecond line: caf\u00E9\n"));
    bitmap->close();
    text->close();
    // The viewers have to be destroyed, not merely closed, before the folder is compared, since
    // deletions put off by deleteLater() would still be pending.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(PrivateFiles(), before);

    // Extract, byte for byte, behind the progress box.
    const std::string copy = m_files.Path("copy of notes.txt");
    m_desktop.QueueFileName(QString::fromStdString(copy));
    // The progress events are compared as a complete list, so anything recorded earlier has to go
    // first.
    m_client->m_desktop.m_events.clear();
    Click(view, kIdDefectAttachmentExtract);
    EXPECT_EQ(m_desktop.m_fileDialogs.back(), "Save extracted file as: | All Files (*)");
    EXPECT_EQ(ReadWholeFile(copy), kNotes);
    EXPECT_EQ(m_client->m_desktop.m_events,
              (std::vector<std::string>{"progress: Saving file...", "progress closed"}));
    // The mask 0111 covers the execute bits of owner, group and others. A file with 0644 gives 0
    // and passes, while one with 0755 gives 0111 and fails.
    EXPECT_EQ(PermissionBits(copy) & 0111, 0u);

    // A target that cannot be written: below a plain file (a read-only
    // folder stops nobody when the tests run as root).
    m_desktop.QueueFileName(QString::fromStdString(copy + "/inside.txt"));
    Click(view, kIdDefectAttachmentExtract);
    // Nothing has cleared the boxes since the test began, so this one entry also shows that
    // attaching, both views and the first extract raised none.
    EXPECT_EQ(Shown(), std::vector<std::string>{kAttachmentWriteFailed});
    // The failed write must leave the plain file that stood in its way as it was.
    EXPECT_EQ(ReadWholeFile(copy), kNotes);

    // Open: the saved file goes to the desktop's opener as one absolute path.
    const std::string bin = m_files.Path("bin");
    // The fake's folder comes first, so a lookup meets it before an installed xdg-open.
    NBScopedEnv path("PATH", bin + ":/usr/bin:/bin");
    // The opener has to run in earnest here, because the checks below read what the script wrote
    // and how its exit status was reported.
    m_desktop.m_bRealOpen = true;
    m_client->m_boxes.Clear();
    // Pairs the opener's exit status with the boxes it should cause: 0 gives none, 3 says there is
    // no program, and 4 says the opening failed.
    const struct {
        int status;
        std::vector<std::string> shown;
    } cases[] = {{0, {}}, {3, {kAttachmentNoProgram}}, {4, {kAttachmentOpenFailed}}};
    for (const auto& c : cases) {
        InstallOpener(bin, c.status);
        // The script appends, so the arguments of the previous round must go. In the first round
        // there is no such file, and remove() then just returns false.
        std::filesystem::remove(bin + "/argv");
        const std::string saved = m_files.Path("opened-" + std::to_string(c.status) + ".txt");
        m_desktop.QueueFileName(QString::fromStdString(saved));
        Click(view, kIdDefectAttachmentOpen);
        EXPECT_EQ(m_desktop.m_fileDialogs.back(),
                  "Save and open extracted file as: | All Files (*)");
        // Comparing the whole file proves a single call with a single argument: for status 3 it
        // holds the path ending in opened-3.txt and one line feed.
        EXPECT_EQ(ReadWholeFile(bin + "/argv"), saved + "\n") << c.status;
        // The saved file is expected in every round, including those where the opener reports a
        // failure.
        EXPECT_EQ(ReadWholeFile(saved), kNotes) << c.status;
        EXPECT_EQ(Shown(), c.shown) << c.status;
        // Leaves the next round only its own boxes to compare.
        m_client->m_boxes.Clear();
    }
    EXPECT_EQ(PrivateFiles(), before);
}

TEST_F(AttachmentsTest, APictureViewsInTheHtmlPreviewFromADownloadThatGoes) {
    const int32_t id = IssueWithFiles(true);
    ASSERT_NE(id, 0);
    CDefectViewWindow* window = Open(kItemModeView, id);
    ASSERT_NE(window, nullptr);
    CDefectView& view = window->View();
    TurnToAttachments(view);
    const std::set<std::string> before = PrivateFiles();
    ASSERT_TRUE(SelectNamed(view, "photo.png"));
    QMdiSubWindow* preview = Opened([&] { Click(view, kIdDefectAttachmentView); });
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(Shown().empty()) << testing::PrintToString(Shown());
    auto* html = qobject_cast<CHtmlCtrl*>(NBFindControl(preview, kIdHtmlPreviewArea));
    ASSERT_NE(html, nullptr);
    // While the preview is open its download must exist, as exactly one more file. The same folder
    // is compared again after the preview closes.
    EXPECT_EQ(PrivateFiles().size(), before.size() + 1);
    // Larger than the picture in both directions, so all of it can be in view without scrolling.
    html->resize(300, 240);
    // The grab may come in another pixel format. Format_RGB32 makes each pixel comparable with the
    // opaque colour constant.
    const QImage shot = html->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int32_t painted = 0;
    for (int32_t y = 0; y < shot.height(); ++y) {
        for (int32_t x = 0; x < shot.width(); ++x) {
            painted += shot.pixel(x, y) == kPhotoColour ? 1 : 0;
        }
    }
    // Nearly the whole picture, at its own size.
    EXPECT_GT(painted, 110 * 80);
    // The upper bound is 10800 pixels and the lower one 8800, which leaves room for a little loss
    // at the edges. A picture drawn at double size would give up to 43200 and fail.
    EXPECT_LE(painted, 120 * 90);
    preview->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(PrivateFiles(), before);
}

// ---------------------------------------------------------------- scripted peer

constexpr int32_t kPeerIssue = 42;
// The archive name of the stored attachment. The peer notes it with each download request, and the
// test counts those notes.
constexpr char kLostArchive[] = "00000007.dat";

// Logs on to the test project and keeps an issue with one stored attachment
// whose download brings no file; uploads get archive names.
CNBScriptedPeer::Reply PeerAnswer(CNBRequest& request, const CNBScriptedPeer::Note& note) {
    switch (request.GetType()) {
        case kMsgTypeConnect:
            return NBPeerConnectAnswer(request);
        case kMsgTypeLogon:
            return NBPeerTestProjectLogon(request);
        // Builds a new issue for each request. Ownership passes from the attachment to the report,
        // then to the issue, then to the answer, so none of the earlier pointers may be used after
        // its move.
        case kMsgTypeGetItemToZaziz: {
            auto answer = std::make_unique<CNBRequestGetItemToZazizResp>(request);
            answer->m_nRecordKind = kItemKindDefect;
            auto issue = std::make_unique<CDefect>();
            issue->SetRecordID(kPeerIssue);
            issue->SetDefectNum(kPeerIssue);
            issue->SetSummary("Lost file");
            issue->SetTypeID(1);
            issue->SetEnteredByID(1);
            auto report = std::make_unique<CReportedByRecord>();
            report->SetFoundByID(1);
            auto lost = std::make_unique<CFileAttachment>();
            lost->SetRecordID(7);
            lost->SetFileName("lost.txt");
            lost->SetArchiveFile(kLostArchive);
            report->AddFileAttachment(std::move(lost));
            issue->AddReportedByRecord(std::move(report), true);
            answer->m_item.Own(std::move(issue));
            return NBPeerReply(std::move(answer));
        }
        case kMsgTypeRetrieveArchivedFile: {
            // The cast relies on the type tested by the switch. The note turns up in Received() as
            // the name behind "> ", which is how the test counts downloads.
            note(static_cast<CNBRequestRetrieveArchivedFile&>(request).GetArchiveName().GetText());
            // As a connection sends it: with no file to go, none follows.
            auto answer = std::make_unique<CNBRequestRetrieveArchivedFileResp>(request);
            answer->Validate();
            return NBPeerReply(std::move(answer));
        }
        case kMsgTypeArchiveFile: {
            auto answer = std::make_unique<CNBRequestArchiveFileResp>(request);
            // Every upload gets this same name, so the test can recognise uploads by it but cannot
            // tell one from the other.
            answer->GetArchiveName() = "00000100.dat";
            return NBPeerReply(std::move(answer));
        }
        // Other requests, the save of the issue among them, get the empty reply.
        default:
            return {};
    }
}

// Fixture with one client and a peer that answers from PeerAnswer, so no server is needed. It
// brings its own frame to hold the windows.
class AttachmentsPeerTest : public ::testing::Test, public CNBTestFrame {
protected:
    void SetUp() override {
        ShowFrame(1000, 800);
        // Registrations left from another fixture go before this one's are added. The peer has to
        // be running before the client connects, since its port is asked for below.
        NBGetWindowFactory().Clear();
        NBRegisterIssueWindows();
        ASSERT_TRUE(m_peer.Start(PeerAnswer));
        m_client = std::make_unique<CNBWindowManagerClient>(m_prefs.Root());
        ASSERT_TRUE(m_client->ConnectAndLogOn(m_peer.GetPort(), "ann", "secret"))
            << m_client->Failure();
    }
    void TearDown() override {
        // The windows go first, while the client and its document still exist, and their deferred
        // deletions are carried out before the client is destroyed. The peer stops only after the
        // client is gone.
        CloseWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_client.reset();
        m_peer.Stop();
        NBGetWindowFactory().Clear();
        PutBackHost();
        NBClearTemplates();
    }
    CDefectView* OpenEdit() {
        // The new window is found by comparing the area's list before and after the opening, so
        // windows that are already open do not get in the way.
        const QList<QMdiSubWindow*> before = m_pArea->subWindowList();
        auto* ids = new CAdvDynamicArray(4);
        ids->AppendItem(static_cast<ListValue>(kPeerIssue));
        m_client->GetDBDoc()->OpenItemWindow(kItemKindDefect, kItemModeEdit, ids, 1, true, nullptr);
        for (QMdiSubWindow* window : m_pArea->subWindowList()) {
            if (!before.contains(window)) {
                auto* issue = dynamic_cast<CDefectViewWindow*>(window);
                // The view belongs to its window, so the pointer lasts only as long as that
                // window.
                return issue != nullptr ? &issue->View() : nullptr;
            }
        }
        return nullptr;
    }
    // The request types after the logon, in order.
    std::vector<int32_t> SentAfterLogon() const {
        std::vector<int32_t> types = m_peer.ReceivedTypes();
        const auto logon = std::find(types.begin(), types.end(), kMsgTypeLogon);
        // With connect, logon, get and save received, get and save are returned. When no logon is
        // found the whole list comes back.
        return logon == types.end() ? types : std::vector<int32_t>(logon + 1, types.end());
    }

    NBTempFolder m_prefs;
    CNBScriptedPeer m_peer;
    std::unique_ptr<CNBWindowManagerClient> m_client;
    CNBDesktopServicesRecorder m_desktop;
};

TEST_F(AttachmentsPeerTest, ADownloadWithoutAFileSaysSoAndShowsOrWritesNothing) {
    CDefectView* view = OpenEdit();
    ASSERT_NE(view, nullptr);
    TurnToAttachments(*view);
    ASSERT_TRUE(SelectNamed(*view, "lost.txt"));
    const std::string target = m_prefs.Path("lost.txt");
    // Counted with the issue window already open, so a single preview window would change the
    // number.
    const qsizetype windows = m_pArea->subWindowList().size();
    Click(*view, kIdDefectAttachmentView);
    // Viewing asks for no file name, so only the extract and the open each need one queued.
    m_desktop.QueueFileName(QString::fromStdString(target));
    Click(*view, kIdDefectAttachmentExtract);
    m_desktop.QueueFileName(QString::fromStdString(target));
    Click(*view, kIdDefectAttachmentOpen);
    EXPECT_EQ(m_client->m_boxes.WindowTexts(),
              (std::vector<std::string>{kNotFound, kNotFound, kNotFound}));
    EXPECT_EQ(m_pArea->subWindowList().size(), windows);
    EXPECT_FALSE(PathExists(target));
    EXPECT_TRUE(m_desktop.m_openedFiles.empty());
    const std::vector<std::string> lines = m_peer.Received();
    // Three notes mean that each command asked the peer again, and did not rely on the outcome of
    // the first failure.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("> ") + kLostArchive), 3)
        << testing::PrintToString(lines);
}

TEST_F(AttachmentsPeerTest, NewFilesGoUpBeforeTheSaveAndKeepOnlyTheirNames) {
    NBTempFolder files;
    for (const char* name : {"a.txt", "b.bmp"}) {
        WriteWholeFile(files.Path(name), name);
    }
    CDefectView* view = OpenEdit();
    ASSERT_NE(view, nullptr);
    TurnToAttachments(*view);
    for (const char* name : {"a.txt", "b.bmp"}) {
        m_desktop.QueueFileName(QString::fromStdString(files.Path(name)));
        Click(*view, kIdDefectAttach);
    }
    // This is the window's own record and not a copy, which is why it can be read after the save
    // to see what the uploads changed.
    CReportedByRecord* record = view->GetShownReportedBy();
    ASSERT_NE(record, nullptr);
    // The peer's stored attachment and the two files just attached.
    ASSERT_EQ(record->GetFileAttachmentCount(), 3);
    // Marks where the requests of the save begin, so those that opened the window are left out.
    const size_t sentBefore = SentAfterLogon().size();
    // The save itself goes to the peer; the window's copy shows the uploads.
    ASSERT_TRUE(view->SaveDefect(true));
    const std::vector<int32_t> sent = SentAfterLogon();
    // Guards the iterator arithmetic on the next line, which must not step past the end of the
    // list.
    ASSERT_GE(sent.size(), sentBefore);
    std::vector<int32_t> save(sent.begin() + static_cast<std::ptrdiff_t>(sentBefore), sent.end());
    // Other requests may come between these two types without failing the test. remove_if keeps
    // the order of what remains, and that order is what is being checked.
    save.erase(std::remove_if(save.begin(), save.end(),
                              [](int32_t type) {
                                  return type != kMsgTypeArchiveFile &&
                                         type != kMsgTypeSaveItemToZaziz;
                              }),
               save.end());
    EXPECT_EQ(save, (std::vector<int32_t>{kMsgTypeArchiveFile, kMsgTypeArchiveFile,
                                          kMsgTypeSaveItemToZaziz}));
    // No folder of this computer went with the issue.
    int32_t uploaded = 0;
    for (int32_t at = 1; at <= record->GetFileAttachmentCount(); ++at) {
        const CFileAttachment* attachment = record->GetFileAttachment(at);
        // Picks out the new files; the attachment that was stored before keeps its own archive
        // name and is passed over.
        if (std::string(attachment->GetArchiveFile().GetText()) == "00000100.dat") {
            ++uploaded;
            // A path such as /some/folder/a.txt must have shrunk to a.txt, the same text as the
            // file name.
            EXPECT_EQ(attachment->GetLocalPathString(), attachment->GetFileName());
        }
    }
    // Without this count the loop could match nothing and the check inside it would never run.
    EXPECT_EQ(uploaded, 2);
}

}  // namespace nb_attachments_test

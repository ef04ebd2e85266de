// The issue window's attachments page over a document opened without a
// server: the buttons' and item commands' rules, Attach's checks, Remove,
// and what a new attachment's View, Extract and Open do (nothing reaches a
// server for one).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "client/issues/attachment_operations.h"
#include "client/issues/defect_fields_test_fixture.h"
#include "client/issues/defect_tables.h"
#include "client/shell/base/tab_ctrl.h"
#include "client/shell/bases/command_target.h"
#include "client/shell/client_cache.h"
#include "client/widgets/control_id.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/desktop_services_recorder.h"
#include "model/defects/defect_test_support.h"
#include "model/items/file_attachment.h"
#include "model/items/record_lock.h"
#include "model/items/reported_by.h"
#include "tests/support/temp_folder.h"

namespace nb_defect_view_attachments_test {

using nb_defect_fields_test::NBDefectFieldsDocument;
using nb_defect_fields_test::NBDefectFieldsProject;
using nb_defect_fields_test::NBDefectFieldsTest;

// Drives the attachments page of a real issue window through its buttons, item commands and direct
// calls, with file dialogs answered and recorded by a substitute for the desktop services. Each
// test builds an issue, opens it with the attachments tab in front, selects a row and compares
// compact strings of enabled states or the contents of record and table. Rows count from 0 but
// attachments in a record from 1, so row 1 and attachment 2 can be the same object. The order of
// this array has to match the letters in Buttons.
constexpr int32_t kButtons[] = {kIdDefectAttach, kIdDefectAttachmentRemove, kIdDefectAttachmentView,
                                kIdDefectAttachmentExtract, kIdDefectAttachmentOpen};

// The first report holds a stored log (from the test issue) and the names given.
std::unique_ptr<CDefect> IssueWith(const std::vector<std::pair<int32_t, const char*>>& more) {
    // The issue brings one stored log, so two extra names make three attachments. An ID other than
    // -1 makes an added one count as stored.
    std::unique_ptr<CDefect> issue = nb_defect_test::MakeFullDefect();
    issue->CopyFirstReportedByFields();
    for (const auto& [id, name] : more) {
        issue->GetReportedByRecord(1)->AddFileAttachment(nb_defect_test::MakeAttachment(id, name));
    }
    return issue;
}

// Open has to come before the other helpers, because the attachment commands answer only while
// their tab is current, and Table expects the page's control to exist.
class DefectViewAttachmentsTest : public NBDefectFieldsTest {
protected:
    CDefectView& Open(NBDefectFieldsDocument& doc, int16_t mode, CDefect* issue) {
        CDefectView& view = doc.Open(mode, issue).View();
        auto* tabs = qobject_cast<CFTTabCtrl*>(NBFindControl(&view, kIdDefectDetailTabs));
        EXPECT_NE(tabs, nullptr);
        // EXPECT_NE does not end the function, so the pointer is tested again before use.
        if (tabs != nullptr) {
            tabs->SetCurrentPage(view.GetInnerAttachmentsIndex());
        }
        return view;
    }
    // The boxes shown, less the spell-checking edits' word that this test
    // project has no dictionary.
    std::vector<std::string> Shown() const { return m_boxes.WindowTexts(); }
    static CFileAttachmentTable& Table(CDefectView& view) {
        return *qobject_cast<CFileAttachmentTable*>(NBFindControl(&view, kIdDefectAttachmentTable));
    }
    // Sends the selection notice by hand after selecting. OnPageNotify reads the control's ID
    // through the pointer and refreshes the attachment buttons only for this table; row -1 stands
    // for no selection.
    static void Select(CDefectView& view, int32_t row) {
        Table(view).SelectRow(row);
        int32_t id = kIdDefectAttachmentTable;
        view.OnPageNotify(kDefectNotifySelectionChanged, &id);
    }
    // "AR VEO": the five buttons on, "-" off.
    static std::string Buttons(CDefectView& view) {
        std::string states;
        const char letters[] = "ARVEO";
        for (size_t i = 0; i < std::size(kButtons); ++i) {
            QWidget* button = NBFindControl(&view, kButtons[i]);
            // isVisibleTo asks whether the button would show once the view does, so the result
            // does not depend on the window being on screen. A missing or hidden button reads as
            // off, the same as a disabled one.
            states += button != nullptr && button->isVisibleTo(&view) && button->isEnabled()
                          ? letters[i]
                          : '-';
        }
        return states;
    }
    // The three item commands' enabled states: "VED" / "-".
    static std::string Commands(CDefectView& view) {
        std::string states;
        const struct {
            int32_t id;
            char letter;
        } commands[] = {
            {kIdDefectViewItem, 'V'}, {kIdDefectEditItem, 'E'}, {kIdDefectDeleteItem, 'D'}};
        for (const auto& command : commands) {
            // A new rule for each command keeps one command's enabled state from leaking into the
            // next.
            CNBCommandRule rule;
            EXPECT_TRUE(view.OnUpdateCommand(command.id, rule));
            states += rule.bEnabled ? command.letter : '-';
        }
        return states;
    }

    // Queued names answer the file dialog in turn; with none queued the dialog counts as
    // cancelled. Dialogs and opened files are recorded, so a test can also show that nothing was
    // opened.
    CNBDesktopServicesRecorder m_desktop;
};

// Each row changes one condition against the edit-mode cases, so a failure points at one rule. The
// bitmap serves for the rights, mode and lock cases because all five buttons and three commands
// are on for it by default.
TEST_F(DefectViewAttachmentsTest, ButtonsAndItemCommandsFollowRightsModeLockAndType) {
    const struct {
        const char* what;
        int16_t mode;
        std::set<int32_t> denied;
        bool lockedByOther;
        int32_t row;  // 0 stored "crash.log", 1 stored "shot.bmp", 2 stored "page.html", -1 none
        const char* buttons;
        const char* commands;
    } cases[] = {
        {"edit, a log", kItemModeEdit, {}, false, 0, "AR-EO", "-ED"},
        {"edit, a bitmap", kItemModeEdit, {}, false, 1, "ARVEO", "VED"},
        {"edit, a page: the buttons show it, the menu does not",
         kItemModeEdit,
         {},
         false,
         2,
         "ARVEO",
         "-ED"},
        {"edit, no row", kItemModeEdit, {}, false, -1, "A----", "---"},
        {"no attach right", kItemModeEdit, {94}, false, 1, "-RVEO", "VED"},
        {"no remove right", kItemModeEdit, {95}, false, 1, "A-VEO", "VE-"},
        {"no view right", kItemModeEdit, {96}, false, 1, "AR---", "--D"},
        {"view mode", kItemModeView, {}, false, 1, "--VEO", "V--"},
        {"locked by another", kItemModeEdit, {}, true, 1, "--VEO", "V--"},
    };
    // Project and document are built anew for each case, since the denied rights and the lock list
    // belong to them and would otherwise carry over.
    for (const auto& c : cases) {
        NBDefectFieldsProject project;
        project.denied = c.denied;
        NBDefectFieldsDocument doc(project);
        std::unique_ptr<CDefect> issue = IssueWith({{601, "shot.bmp"}, {602, "page.html"}});
        // The lock is in the cache before the window opens. It takes away attaching, removing and
        // the edit command, but viewing stays and so do the Extract and Open buttons.
        if (c.lockedByOther) {
            doc.Doc().GetCache()->GetRecordLockList().Append(
                std::make_unique<CRecordLock>(issue->GetRecordID(), kItemKindDefect, 7, 4711));
        }
        CDefectView& view = Open(doc, c.mode, issue.get());
        // A wrong row count ends the whole test, as the row numbers of the cases would then mean
        // other files.
        ASSERT_EQ(Table(view).GetItemCount(), 3) << c.what;
        Select(view, c.row);
        EXPECT_EQ(Buttons(view), c.buttons) << c.what;
        EXPECT_EQ(Commands(view), c.commands) << c.what;
    }
}

TEST_F(DefectViewAttachmentsTest, ItemCommandTextsNameAttachmentsOnTheirPageOnly) {
    NBDefectFieldsDocument doc;
    std::unique_ptr<CDefect> issue = IssueWith({});
    CDefectView& view = Open(doc, kItemModeEdit, issue.get());
    const auto text = [&](int32_t id) {
        CNBCommandRule rule;
        view.OnUpdateCommand(id, rule);
        return rule.strText;
    };
    EXPECT_EQ(text(kIdDefectViewItem), "View Attachment\tAlt+Enter");
    EXPECT_EQ(text(kIdDefectEditItem), "Extract Attachment\tCtrl+E");
    EXPECT_EQ(text(kIdDefectDeleteItem), "Delete Attachment\tAlt+Del");
    // Leaves the attachments page, so OnUpdateAttachmentCommand declines and the general item case
    // answers with a disabled rule.
    qobject_cast<CFTTabCtrl*>(NBFindControl(&view, kIdDefectDetailTabs))->SetCurrentPage(0);
    // The row stays selected, which shows that the command is off because of the page and not for
    // lack of a selection.
    Select(view, 0);
    CNBCommandRule rule;
    view.OnUpdateCommand(kIdDefectDeleteItem, rule);
    EXPECT_FALSE(rule.bEnabled);
    // Handled by neither case: the attachment stays.
    EXPECT_TRUE(view.OnCommand(kIdDefectDeleteItem));
    EXPECT_EQ(Table(view).GetItemCount(), 1);
}

TEST_F(DefectViewAttachmentsTest, AttachAddsTheChosenFileAfterTheNameChecks) {
    NBTempFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string log = folder.Path("build.txt");
    WriteWholeFile(log, "twelve bytes");
    // 154 letters and ".txt" make 158 characters, one more than the message allows.
    const std::string longName = folder.Path(std::string(154, 'n') + ".txt");
    // The file exists, so the refusal can only come from its name.
    WriteWholeFile(longName, "x");
    NBDefectFieldsDocument doc;
    std::unique_ptr<CDefect> issue = IssueWith({});
    CDefectView& view = Open(doc, kItemModeEdit, issue.get());
    CReportedByRecord* record = view.GetShownReportedBy();
    ASSERT_NE(record, nullptr);
    auto* attach = qobject_cast<CNBButton*>(NBFindControl(&view, kIdDefectAttach));
    ASSERT_NE(attach, nullptr);

    m_desktop.QueueFileName(QString::fromStdString(longName));
    attach->click();  // cancelled next
    attach->click();
    // Two clicks but one box: the long name is refused with a message, the cancelled dialog ends
    // quietly.
    EXPECT_EQ(Shown(),
              std::vector<std::string>{"The maximum filename length for attachments is 157 "
                                       "characters. Please shorten the filename."});
    // Only the stored log is there; the refused name left no trace in the record or the modified
    // mark.
    EXPECT_EQ(record->GetFileAttachmentCount(), 1);
    EXPECT_FALSE(view.IsModified());

    m_desktop.QueueFileName(QString::fromStdString(log));
    attach->click();
    EXPECT_EQ(m_desktop.m_fileDialogs.back(), "Attach File | All Files (*)");
    ASSERT_EQ(record->GetFileAttachmentCount(), 2);
    const CFileAttachment* added = record->GetFileAttachment(2);
    EXPECT_EQ(added->GetRecordID(), -1);
    EXPECT_STREQ(added->GetLocalPathString().GetText(), log.c_str());
    // The text written above is 12 characters long, so the size was read from the file on disk.
    EXPECT_EQ(added->GetFileSize(), 12u);
    EXPECT_EQ(Table(view).GetItemCount(), 2);
    // Table and record must share one object, because OnRemoveAttachment finds the attachment in
    // the record by comparing pointers.
    EXPECT_EQ(Table(view).GetAttachmentAt(1), added);
    EXPECT_TRUE(view.IsModified());
    // A new one: viewable, neither extracted nor opened.
    Select(view, 1);
    EXPECT_EQ(Buttons(view), "ARV--");
}

TEST_F(DefectViewAttachmentsTest, RemoveDestroysNewOnesMarksStoredOnesAndSelectsTheNeighbour) {
    NBTempFolder folder;
    ASSERT_TRUE(folder.Ok());
    NBDefectFieldsDocument doc;
    std::unique_ptr<CDefect> issue = IssueWith({{601, "shot.bmp"}});
    CDefectView& view = Open(doc, kItemModeEdit, issue.get());
    CReportedByRecord* record = view.GetShownReportedBy();
    // Called directly, without the dialog and its checks; new.txt was not written to the folder,
    // and the record takes it all the same. The rows are now the log, shot.bmp and new.txt.
    ASSERT_TRUE(view.AddAttachment(folder.Path("new.txt").c_str()));
    ASSERT_EQ(Table(view).GetItemCount(), 3);

    // The last row: the one before it is selected.
    Select(view, 2);
    view.OnRemoveAttachment();
    // The unsaved attachment is gone from the record itself, down from 3 to 2.
    EXPECT_EQ(record->GetFileAttachmentCount(), 2);
    EXPECT_EQ(Table(view).GetSelectedIndex(), 1);
    // A middle row: the row now at its place.
    Select(view, 0);
    view.OnRemoveAttachment();
    // The count stays at 2 after removing a stored attachment, since it is only marked; the table
    // drops to one row, which moves up to row 0.
    ASSERT_EQ(record->GetFileAttachmentCount(), 2);
    EXPECT_TRUE(record->GetFileAttachment(1)->IsDeleted());
    EXPECT_EQ(Table(view).GetSelectedIndex(), 0);
    EXPECT_STREQ(Table(view).GetSelectedAttachment()->GetFileName().GetText(), "shot.bmp");
    EXPECT_TRUE(view.IsModified());
    // The only row left: four buttons go off.
    view.OnCommand(kIdDefectDeleteItem);
    EXPECT_EQ(Table(view).GetItemCount(), 0);
    // Still at position 2, because the marked log before it kept its place in the record.
    EXPECT_TRUE(record->GetFileAttachment(2)->IsDeleted());
    // Select was not called after the removal, so the buttons went off through OnRemoveAttachment
    // itself.
    EXPECT_EQ(Buttons(view), "A----");
}

TEST_F(DefectViewAttachmentsTest, ANewAttachmentIsViewedInPlaceAndNeverExtracted) {
    NBTempFolder folder;
    ASSERT_TRUE(folder.Ok());
    // The upper-case extension also covers the type check's indifference to case.
    const std::string path = folder.Path("Notes.TXT");
    WriteWholeFile(path, "line one\r\nline two\r\n");
    NBDefectFieldsDocument doc;
    std::unique_ptr<CDefect> issue = IssueWith({});
    CDefectView& view = Open(doc, kItemModeEdit, issue.get());
    ASSERT_TRUE(view.AddAttachment(path.c_str()));
    Select(view, 1);
    QMdiArea* area = GetMdiArea();
    // Counted first because the area may already hold windows; the preview has to add exactly one.
    const qsizetype before = area->subWindowList().size();
    view.ViewAttachment();
    ASSERT_EQ(area->subWindowList().size(), before + 1);
    QMdiSubWindow* preview = area->subWindowList().back();
    EXPECT_TRUE(preview->windowTitle().contains(QStringLiteral("Notes.TXT")))
        << preview->windowTitle().toStdString();
    preview->close();
    // No event loop runs here, so deletions put off by closing the preview are carried out by
    // hand. Only then does the next check show that the user's own file outlives the viewer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(PathExists(path));

    view.OnCommand(kIdDefectEditItem);
    view.OpenAttachment();
    // Starts with old text to show that a refused extraction empties it.
    CNBString written("stale");
    EXPECT_FALSE(view.ExtractAttachment(nullptr, &written));
    EXPECT_TRUE(written.IsEmpty());
    // The command, Open and the direct call all ended without a file dialog, an opened file or a
    // message box.
    EXPECT_TRUE(m_desktop.m_fileDialogs.empty());
    EXPECT_TRUE(m_desktop.m_openedFiles.empty());
    EXPECT_TRUE(Shown().empty());
}

}  // namespace nb_defect_view_attachments_test

// The event dialog's Attachments page without a server: its buttons by the
// three rights, the read-only page and the missing document; Attach through
// the file dialog, Remove of new and stored files and the tab bitmap; Open
// by double-click only with the view right; and the event dialog adding
// the page.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include "client/issues/defect_event_dlg.h"
#include "client/issues/event_test_document.h"
#include "client/issues/file_attachments_tab.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/tabs/custom_tab_ctrl.h"
#include "client/widgets/widget_test_input.h"
#include "model/events/defect_event.h"
#include "model/items/file_attachment.h"

namespace nb_file_attachments_tab_test {

using namespace nb_issue_event_test;

// A stored attachment has a record id; a new one only a local path.
std::unique_ptr<CFileAttachment> Attachment(const char* name, int32_t recordId,
                                            bool deleted = false) {
    auto attachment = std::make_unique<CFileAttachment>();
    attachment->SetFileName(name);
    attachment->SetRecordID(recordId);
    attachment->SetDeleted(deleted);
    if (recordId == -1) {
        attachment->SetLocalPath((std::string("/tmp/") + name).c_str());
    } else {
        attachment->SetArchiveFile("A0001");
    }
    return attachment;
}

// The five buttons as "ARVEO", a letter for each enabled one, "-" otherwise.
std::string Buttons(QWidget* page) {
    std::string states;
    const std::pair<int32_t, char> buttons[] = {{kIdAttachmentsAttach, 'A'},
                                                {kIdAttachmentsRemove, 'R'},
                                                {kIdAttachmentsView, 'V'},
                                                {kIdAttachmentsExtract, 'E'},
                                                {kIdAttachmentsOpen, 'O'}};
    for (const auto& [id, letter] : buttons) {
        QWidget* button = NBFindControl(page, id);
        states += button != nullptr && button->isEnabledTo(page) ? letter : '-';
    }
    return states;
}

class FileAttachmentsTabTest : public ::testing::Test {
protected:
    // A page over the list, in a project that denies those rights.
    std::unique_ptr<CFileAttachmentsTab> Page(EventDocument& project, bool readOnly,
                                              bool withDocument = true) {
        auto page = std::make_unique<CFileAttachmentsTab>();
        page->Setup(&m_attachments, withDocument ? &project.Doc() : nullptr, kEventDlgEdit,
                    readOnly, kRightAddEventAttachments, kRightRemoveEventAttachments,
                    kRightViewEventAttachments);
        return page;
    }
    static EventDocument Denying(std::vector<int32_t> rights) {
        EventProject project;
        project.denied = std::move(rights);
        return EventDocument(project);
    }

    CFileAttachmentList m_attachments;
    CNBMessageBoxRecorder m_boxes;
};

// Rows: 0 a stored text, 1 a stored ".gz", 2 a new text.
TEST_F(FileAttachmentsTabTest, ButtonsFollowTheRightsTheRowAndTheReadOnlyPage) {
    m_attachments.Append(Attachment("notes.TXT", 5));
    m_attachments.Append(Attachment("core.gz", 6));
    m_attachments.Append(Attachment("new.txt", -1));
    struct Case {
        std::vector<int32_t> denied;
        bool readOnly;
        bool withDocument;
        int32_t row;
        const char* expected;
    } cases[] = {
        {{}, false, true, -1, "A----"},
        {{}, false, true, 0, "ARVEO"},
        // Not viewable, but stored.
        {{}, false, true, 1, "AR-EO"},
        // New: nothing on the server to extract or open.
        {{}, false, true, 2, "ARV--"},
        // A page shown for viewing still views, extracts and opens.
        {{}, true, true, 0, "--VEO"},
        {{kRightAddEventAttachments}, false, true, 0, "-RVEO"},
        {{kRightRemoveEventAttachments}, false, true, 0, "A-VEO"},
        // Without the view right only Remove may stay.
        {{kRightViewEventAttachments}, false, true, 0, "AR---"},
        {{kRightViewEventAttachments}, true, true, 0, "-----"},
        // No document: no right can be asked.
        {{}, false, false, 0, "-----"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.expected << " row " << c.row);
        EventDocument project = Denying(c.denied);
        auto page = Page(project, c.readOnly, c.withDocument);
        ASSERT_EQ(page->GetTable()->GetItemCount(), 3);
        page->GetTable()->SelectRow(c.row);
        EXPECT_EQ(Buttons(page.get()), c.expected);
    }
}

TEST_F(FileAttachmentsTabTest, TheTableHidesDeletedFilesUnderItsOwnHeading) {
    m_attachments.Append(Attachment("gone.txt", 5, true));
    EventDocument project;
    auto page = Page(project, false);
    EXPECT_EQ(page->GetTable()->GetItemCount(), 0);
    EXPECT_TRUE(page->GetBitmap().isNull());
    EXPECT_EQ(page->GetTable()->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("FileName"));

    m_attachments.Append(Attachment("kept.txt", 6));
    page->FillRows();
    ASSERT_EQ(page->GetTable()->GetItemCount(), 1);
    EXPECT_EQ(page->GetTable()->GetAttachmentAt(0)->GetFileName(), CNBString("kept.txt"));
    EXPECT_FALSE(page->GetBitmap().isNull());
}

// A new file leaves the list, a stored one stays marked deleted; the row
// at the removed place (or the last) is selected; the last one gone turns
// the buttons and the bitmap off.
TEST_F(FileAttachmentsTabTest, RemoveDropsNewFilesMarksStoredOnesAndClearsTheBitmapAtTheEnd) {
    m_attachments.Append(Attachment("a.txt", 5));
    m_attachments.Append(Attachment("b.txt", -1));
    m_attachments.Append(Attachment("c.txt", 7));
    EventDocument project;
    auto page = Page(project, false);
    CFileAttachmentsTable& table = *page->GetTable();

    table.SelectRow(1);
    page->OnRemove();
    ASSERT_EQ(m_attachments.GetEntryCount(), 2);
    EXPECT_EQ(table.GetItemCount(), 2);
    EXPECT_EQ(table.GetSelectedAttachment(), m_attachments.GetAt(2));

    page->OnRemove();
    EXPECT_TRUE(m_attachments.GetAt(2)->IsDeleted());
    EXPECT_EQ(table.GetSelectedAttachment(), m_attachments.GetAt(1));
    EXPECT_FALSE(page->GetBitmap().isNull());

    page->OnRemove();
    EXPECT_EQ(m_attachments.GetEntryCount(), 2);
    EXPECT_TRUE(m_attachments.GetAt(1)->IsDeleted());
    EXPECT_EQ(table.GetItemCount(), 0);
    EXPECT_TRUE(page->GetBitmap().isNull());
    EXPECT_EQ(Buttons(page.get()), "A----");
}

// The chosen file becomes a new attachment and a row; Cancel and a name
// the record cannot hold attach nothing.
TEST_F(FileAttachmentsTabTest, AttachAppendsTheChosenFileAndRefusesANameItCannotStore) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("trace.log"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("12345");
    file.close();
    EventDocument project;
    auto page = Page(project, false);
    CNBDesktopServicesRecorder desktop;

    page->OnAttach();
    EXPECT_EQ(m_attachments.GetEntryCount(), 0);
    desktop.QueueFileName(folder.filePath(QStringLiteral("\u65e5\u8a8c.log")));
    page->OnAttach();
    EXPECT_EQ(m_attachments.GetEntryCount(), 0);
    ASSERT_EQ(m_boxes.Texts().size(), 1u);
    EXPECT_NE(m_boxes.Texts()[0].find("cannot be attached because its name holds characters"),
              std::string::npos);
    EXPECT_TRUE(page->GetBitmap().isNull());

    desktop.QueueFileName(path);
    page->OnAttach();
    ASSERT_EQ(m_attachments.GetEntryCount(), 1);
    const CFileAttachment* added = m_attachments.GetAt(1);
    EXPECT_EQ(added->GetRecordID(), -1);
    EXPECT_EQ(added->GetLocalPathString(), NBFromQString(path));
    EXPECT_EQ(added->GetFileName(), CNBString("trace.log"));
    EXPECT_EQ(added->GetFileSize(), 5u);
    ASSERT_EQ(page->GetTable()->GetItemCount(), 1);
    EXPECT_EQ(page->GetTable()->GetAttachmentAt(0), added);
    EXPECT_FALSE(page->GetBitmap().isNull());
    EXPECT_EQ(desktop.m_fileDialogs,
              std::vector<QString>(3, QStringLiteral("Attach File | All Files (*)")));
}

// Open (the double-click) needs the view right; with it the stored file is
// first saved where the person says.
TEST_F(FileAttachmentsTabTest, ADoubleClickOpensOnlyWithTheViewRight) {
    m_attachments.Append(Attachment("notes.txt", 5));
    for (const bool granted : {false, true}) {
        SCOPED_TRACE(granted);
        EventDocument project =
            Denying(granted ? std::vector<int32_t>{} : std::vector{kRightViewEventAttachments});
        auto page = Page(project, false);
        CNBDesktopServicesRecorder desktop;
        page->resize(600, 200);
        nb_widget_input::ShowNow(page.get());
        CFileAttachmentsTable& table = *page->GetTable();
        const QRect cell = table.visualRect(table.model()->index(0, 0));
        nb_widget_input::DoubleClick(table.viewport(), cell.center());
        const std::vector<QString> asked =
            granted ? std::vector<QString>{QStringLiteral(
                          "Save and open extracted file as: | All Files (*)")}
                    : std::vector<QString>{};
        EXPECT_EQ(desktop.m_fileDialogs, asked);
        EXPECT_TRUE(desktop.m_openedFiles.empty());
        EXPECT_TRUE(m_boxes.Texts().empty());
    }
}

class EventDlgAttachmentsTest : public ::testing::Test {
protected:
    // The dialog on an event of the definition, which allows files or not.
    std::unique_ptr<CDefectEventDlg> Open(EventDocument& project, int32_t definition,
                                          bool allowFiles, CDefectEvent& event,
                                          int16_t mode = kEventDlgAdd) {
        project.Definition(definition)->SetAllowAttachments(allowFiles);
        event.SetEventDefinition(*project.Definition(definition));
        auto dialog = std::make_unique<CDefectEventDlg>();
        dialog->SetupDefectEvent(&project.Doc(), mode, &project.Workflow(), 0, &event, false,
                                 nullptr, nullptr, nullptr);
        dialog->OnInitDialog();
        return dialog;
    }
    static CCustomTabCtrl* Tabs(QWidget* dialog) {
        return qobject_cast<CCustomTabCtrl*>(NBFindControl(dialog, kIdEventTabs));
    }
    CNBMessageBoxRecorder m_boxes;
};

TEST_F(EventDlgAttachmentsTest, ThePageComesWithTheDefinitionAndOneOfTheThreeRights) {
    struct Case {
        bool allowFiles;
        std::vector<int32_t> denied;
        bool page;
    } cases[] = {
        {true, {}, true},
        {false, {}, false},
        {true,
         {kRightViewEventAttachments, kRightAddEventAttachments, kRightRemoveEventAttachments},
         false},
        {true, {kRightViewEventAttachments, kRightAddEventAttachments}, true},
        {true, {kRightViewEventAttachments, kRightRemoveEventAttachments}, true},
        {true, {kRightAddEventAttachments, kRightRemoveEventAttachments}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.allowFiles << " " << c.denied.size());
        EventProject settings;
        settings.denied = c.denied;
        EventDocument project(settings);
        CDefectEvent event;
        auto dialog = Open(project, kComment, c.allowFiles, event);
        EXPECT_EQ(dialog->GetAttachmentsPage() != nullptr, c.page);
        EXPECT_EQ(Tabs(dialog.get())->isVisibleTo(dialog.get()), c.page);
    }
}

// With custom fields the page is the second tab; in view mode it is
// read-only; on an event without custom fields the tab control is shown
// for it alone, and the rows close up above it.
TEST_F(EventDlgAttachmentsTest, ThePageFollowsTheCustomFieldsAndTheDialogsMode) {
    EventDocument project;
    CDefectEvent assign;
    assign.AddFileAttachment(Attachment("log.txt", 5));
    assign.SetRecordID(40);
    auto dialog = Open(project, kAssign, true, assign, kEventDlgView);
    CCustomTabCtrl* tabs = Tabs(dialog.get());
    ASSERT_EQ(tabs->GetItemCount(), 2);
    EXPECT_EQ(tabs->GetPage(1), dialog->GetAttachmentsPage());
    EXPECT_EQ(tabs->GetTabBar()->tabText(1), QStringLiteral("Attachments"));
    EXPECT_GE(tabs->GetTabImage(1), 0);
    dialog->GetAttachmentsPage()->GetTable()->SelectRow(0);
    EXPECT_EQ(Buttons(dialog->GetAttachmentsPage()), "--VEO");

    CDefectEvent without;
    auto plain = Open(project, kComment, false, without);
    CDefectEvent comment;
    auto alone = Open(project, kComment, true, comment);
    ASSERT_EQ(Tabs(alone.get())->GetItemCount(), 1);
    EXPECT_EQ(Tabs(alone.get())->GetTabImage(0), -1);
    // Two rows close up either way; the shown tab control keeps its height.
    EXPECT_EQ(alone->height(), plain->height() + Tabs(alone.get())->height());
    EXPECT_LT(NBFindControl(alone.get(), kIdEventNotes)->geometry().bottom(),
              Tabs(alone.get())->y());
    EXPECT_LT(Tabs(alone.get())->geometry().bottom(),
              NBFindControl(alone.get(), kIdEventWarning)->y());
}

}  // namespace nb_file_attachments_tab_test

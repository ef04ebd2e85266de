// The mail queue window without a server: how its controls follow the
// window's size, what an empty queue leaves enabled, the mail type texts.
#include "serveradmin/viewers/mail_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QRect>

#include <map>
#include <memory>
#include <string>

#include "client/widgets/control_id.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/lists/custom_list_ctrl.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "model/mail/mail_message.h"
#include "serveradmin/shell/admin_app.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace {

// Checks the layout by differences: each control's rectangle is recorded at the opening size, the
// window is made larger, and each new rectangle must be the old one plus a stated shift and
// growth. No pixel position is written down, so the test holds for different fonts.
TEST(MailDlgTest, ListsShareTheNewHeightAndTheButtonsKeepToTheRightAndBottom) {
    CMailDlg dlg(nullptr);
    dlg.TakeQueue(nullptr);
    dlg.FillMessages();
    nb_widget_input::ShowNow(&dlg);
    const QSize opened = dlg.size();
    // The opening size is also the minimum, so the window can only grow and the test needs no
    // shrinking case.
    EXPECT_EQ(dlg.minimumSize(), opened);
    std::map<int32_t, QRect> before;
    // Each id that is passed to moved must be listed here. before[id] would silently add a null
    // rectangle for one left out, and the comparison would run against that.
    const int32_t ids[] = {CMailDlg::kIdMessages,   CMailDlg::kIdRecipientsLabel,
                           CMailDlg::kIdRecipients, CMailDlg::kIdDelete,
                           CMailDlg::kIdReattempt,  CMailDlg::kIdRefresh,
                           CMailDlg::kIdClose,      CMailDlg::kIdHeading};
    for (const int32_t id : ids) {
        before[id] = NBFindControl(&dlg, id)->geometry();
    }
    const int32_t dx = 120;
    // An odd height makes the rounding of the split visible: 81 / 2 gives the message list 40
    // pixels, and 81 - 40 leaves 41 for the recipients.
    const int32_t dy = 81;
    dlg.resize(opened.width() + dx, opened.height() + dy);
    QApplication::processEvents();
    // Takes the shift of the top left corner (x, y) and the growth (w, h), all relative to the
    // recorded rectangle.
    const auto moved = [&](int32_t id, int32_t x, int32_t y, int32_t w, int32_t h) {
        const QRect& was = before[id];
        EXPECT_EQ(NBFindControl(&dlg, id)->geometry(),
                  QRect(was.x() + x, was.y() + y, was.width() + w, was.height() + h))
            << id;
    };
    // The messages grow by 40, which pushes the label and the recipients down by 40. The
    // recipients then grow by 41, so their bottom edge moves 40 + 41 = 81, as far as the window's.
    moved(CMailDlg::kIdMessages, 0, 0, dx, dy / 2);
    moved(CMailDlg::kIdRecipientsLabel, 0, dy / 2, 0, 0);
    // The recipients keep to the bottom: the odd pixel is theirs.
    moved(CMailDlg::kIdRecipients, 0, dy / 2, dx, dy - dy / 2);
    moved(CMailDlg::kIdDelete, dx, 0, 0, 0);
    moved(CMailDlg::kIdReattempt, dx, 0, 0, 0);
    moved(CMailDlg::kIdRefresh, dx, dy, 0, 0);
    moved(CMailDlg::kIdClose, dx, dy, 0, 0);
    moved(CMailDlg::kIdHeading, 0, 0, 0, 0);
}

// The columns are measured at the fill; a resize moves only the last one's
// edge, and never narrows it below its widest text.
TEST(MailDlgTest, ColumnsFitTheirTextsAndAResizeWidensOnlyTheLast) {
    // Six letters leave the subject column room to follow the list's edge, so it must gain all 120
    // pixels. Four hundred make it wider than the list even after the resize, so it must gain
    // nothing.
    for (const int32_t subjectLength : {6, 400}) {
        SCOPED_TRACE(subjectLength);
        CMailDlg dlg(nullptr);
        auto queue = std::make_unique<CNBMailMessageList>();
        auto* message = new CNBMailMessage;
        message->SetRecordID(5);
        const std::string subject(static_cast<size_t>(subjectLength), 'W');
        message->SetSubject(subject.c_str());
        message->SetNumOfTries(12345);
        queue->AddItem(message);
        dlg.TakeQueue(std::move(queue));
        dlg.FillMessages();
        nb_widget_input::ShowNow(&dlg);
        CCustomListCtrl& list = *dlg.GetMessageList();
        const QFontMetrics metrics = list.fontMetrics();
        const int32_t subjectWidth = metrics.horizontalAdvance(QString::fromStdString(subject));
        EXPECT_GT(list.GetColumnWidth(1), metrics.horizontalAdvance(QStringLiteral("12345")));
        EXPECT_GT(list.GetColumnWidth(2), subjectWidth);
        // Taken after the window is shown and before it is resized, so that the differences below
        // come from the resize alone.
        const int32_t widths[] = {list.GetColumnWidth(0), list.GetColumnWidth(1),
                                  list.GetColumnWidth(2)};
        const int32_t dx = 120;
        dlg.resize(dlg.width() + dx, dlg.height());
        QApplication::processEvents();
        EXPECT_EQ(list.GetColumnWidth(0), widths[0]);
        EXPECT_EQ(list.GetColumnWidth(1), widths[1]);
        // A short subject's column fills the list; a long one keeps its text's width.
        EXPECT_EQ(list.GetColumnWidth(2), widths[2] + (subjectLength == 6 ? dx : 0));
    }
}

// The window is never shown here. isEnabled also answers for hidden controls, so the fill alone
// decides the result.
TEST(MailDlgTest, AnEmptyQueueLeavesOnlyRefreshAndCloseEnabled) {
    CMailDlg dlg(nullptr);
    auto queue = std::make_unique<CNBMailMessageList>();
    dlg.TakeQueue(std::move(queue));
    dlg.FillMessages();
    EXPECT_EQ(dlg.GetMessageList()->GetItemCount(), 0);
    for (const int32_t id : {CMailDlg::kIdDelete, CMailDlg::kIdReattempt, CMailDlg::kIdRecipients,
                             CMailDlg::kIdRecipientsLabel}) {
        EXPECT_FALSE(NBFindControl(&dlg, id)->isEnabled()) << id;
    }
    for (const int32_t id : {CMailDlg::kIdRefresh, CMailDlg::kIdClose}) {
        EXPECT_TRUE(NBFindControl(&dlg, id)->isEnabled()) << id;
    }
}

TEST(MailDlgTest, MailTypesShowByTheirNumberAndUnknownOnesEmpty) {
    const std::map<int16_t, std::string> cases = {{kMailAddressInternet, "Internet"},
                                                  {kMailAddressMAPI, "MAPI"},
                                                  {kMailAddressOther, "Other"},
                                                  {0, ""},
                                                  {4, ""},
                                                  {-1, ""}};
    for (const auto& [type, text] : cases) {
        // The expected text is a std::string, so the characters are compared and not the pointers.
        // For the same reason an unknown type has to give an empty string: a null pointer could
        // not be compared.
        EXPECT_EQ(CMailDlg::MailTypeText(type), text) << type;
    }
}

TEST(MailDlgTest, EnterActsOnNoMessageAndEscapeCloses) {
    NBTempFolder settings;
    CNimbraAdminApp app(CNBKeyStore(NBRegHive::kUser, settings.Root()), "SOFTWARE\\Nimbra Test");
    CNBMessageBoxRecorder boxes;
    CNBScriptedModalRunner runner;
    // The script is queued before the modal run because NBRunModal does not return until the
    // dialog has ended.
    runner.Queue([](QDialog& dialog) {
        auto& dlg = static_cast<CMailDlg&>(dialog);
        CCustomListCtrl& messages = *dlg.GetMessageList();
        messages.setFocus();
        // A row has to be selected, or Delete would be disabled and Enter doing nothing would
        // prove nothing.
        messages.SelectItem(0);
        // A failed ASSERT leaves only this lambda, so the keys are then not sent, but the checks
        // after the modal run still take place.
        ASSERT_TRUE(NBFindControl(&dialog, CMailDlg::kIdDelete)->isEnabled());
        nb_widget_input::KeyClick(&messages, Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible());
        nb_widget_input::KeyClick(&messages, Qt::Key_Escape);
    });
    CMailDlg dlg(nullptr);
    auto queue = std::make_unique<CNBMailMessageList>();
    auto* message = new CNBMailMessage;
    message->SetRecordID(5);
    message->SetSubject("queued");
    queue->AddItem(message);
    dlg.TakeQueue(std::move(queue));
    dlg.FillMessages();
    // Escape is the key that ends the run, which is why the result is the cancel id.
    EXPECT_EQ(NBRunModal(dlg), kIdCancel);
    EXPECT_EQ(runner.LeftOpen(), 0);
    EXPECT_TRUE(boxes.Texts().empty()) << "nothing asked, nothing deleted";
    EXPECT_FALSE(app.m_bRequestSent.load());
}

}  // namespace

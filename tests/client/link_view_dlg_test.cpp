// The link dialog against both servers as make run starts them: a link
// fetched for editing gives its lock back once on Cancel, on No to the save
// question after a change, or on an unchanged OK, and is saved by a changed
// OK, while a link a second client holds opens read-only and sends no unlock
// for a lock it never took.

#include <unistd.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "client/shell/client_cache.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/shell/db_doc.h"
#include "client/shell/hv_doc.h"
#include "client/views/links/link_view_dlg.h"
#include "client/views/links/link_windows.h"
#include "client/widgets/control_id.h"
#include "client/widgets/message_box_recorder.h"
#include "messages/items/item_messages.h"
#include "messages/session/session_messages.h"
#include "model/links/link.h"
#include "model/links/link_manager.h"
#include "tests/client/two_client_window_suite.h"
#include "tests/support/scripted_modal_runner.h"

namespace nb_link_view_dlg_loopback_test {

// Client A is the window client under test and reaches the servers through Doc(); client B, m_b,
// makes the records and takes the competing lock. Both tests make a link with AddLink, then hand
// its id to RunEdit, which opens the dialog and lets a scripted step act as the user. While the
// dialog runs, a watcher on the document counts A's requests by type in m_sent, and Sent reads the
// counts afterwards. The state of the lock is then checked as well, so the right number of
// messages is not enough to pass.
constexpr char kRelated[] = "Related Defects";

class LinkViewDlgLoopbackTest : public NBTwoClientWindowSuite {
protected:
    LinkViewDlgLoopbackTest() : NBTwoClientWindowSuite("linkdlg") {}
    void RegisterWindows() override { NBRegisterLinkWindows(); }
    void TearDown() override {
        // The watcher writes to m_sent through this, so it must be gone before the fixture is.
        // RunEdit clears it too, but only when the dialog's entry returns normally.
        Doc().SetRequestWatcher({});
        NBTwoClientWindowSuite::TearDown();
    }

    // B links two new issues; the link's id, 0 when none came.
    int32_t AddLink() {
        const std::string tag = std::to_string(getpid());
        m_nIssue = AddIssue("linkdlg first " + tag);
        const int32_t second = AddIssue("linkdlg second " + tag);
        // The link is asked for only when both issues exist; a zero id ends the method first.
        if (m_nIssue == 0 || second == 0 || !m_b.AddLink({m_nIssue, second}, kRelated)) {
            return 0;
        }
        // B's AddLink tells success but not the id, so the id is read through A's document from
        // the first issue. That issue is new, so exactly one link is expected, and GetLinkAt
        // counts from 1.
        std::unique_ptr<CLinkManager> manager =
            Doc().RetrieveLinkManager(kItemKindDefect, m_nIssue);
        return manager != nullptr && manager->GetLinkCount() == 1
                   ? manager->GetLinks().GetLinkAt(1)->GetRecordID()
                   : 0;
    }

    // A fetches the link for editing (the issue window's Edit Link) and runs
    // the dialog's entry in mode 1 with the step; what the entry answered.
    bool RunEdit(int32_t linkId, const std::function<void(CLinkViewDlg&)>& step) {
        CNBRetrieveExtra extra;
        // The fetch in edit mode comes before the dialog, which is then given a clone of the link
        // and takes over the linked items from extra.
        auto* link =
            dynamic_cast<CLink*>(Doc().GetItem(kItemKindLink, linkId, kItemModeEdit, &extra));
        // EXPECT, not ASSERT: a fatal assertion cannot be used in a method that returns a value,
        // so the test below does the leaving.
        EXPECT_NE(link, nullptr);
        EXPECT_NE(extra.m_pLinkedItems, nullptr);
        if (link == nullptr || extra.m_pLinkedItems == nullptr) {
            return false;
        }
        // Counting starts after the fetch and from zero, so Sent covers just what this one run of
        // the dialog sent.
        m_sent.clear();
        Doc().SetRequestWatcher([this](int32_t type) { ++m_sent[type]; });
        CNBScriptedModalRunner runner;
        // The step is captured by reference, which holds because the dialog opens and closes
        // inside the m_linkDlg call below.
        runner.Queue([&step](QDialog& shown) {
            auto* dialog = dynamic_cast<CLinkViewDlg*>(&shown);
            ASSERT_NE(dialog, nullptr);
            step(*dialog);
        });
        const bool saved = NBGetDialogEntries().m_linkDlg(Doc(), kLinkDlgEdit, link->CloneLink(),
                                                          std::move(extra.m_pLinkedItems), true);
        Doc().SetRequestWatcher({});
        return saved;
    }
    static void Click(QDialog& dialog, int32_t id) {
        // A control that is missing or is no button gives null here. The assertion leaves Click
        // alone, not the test.
        auto* button = qobject_cast<QAbstractButton*>(NBFindControl(&dialog, id));
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }
    int32_t Sent(int32_t type) const {
        // A type that was not sent has no entry; find reads it as 0 without adding one.
        const auto found = m_sent.find(type);
        return found != m_sent.end() ? found->second : 0;
    }

    int32_t m_nIssue = 0;
    // Request type to the number of times it was sent in the last RunEdit.
    std::map<int32_t, int32_t> m_sent;
};

// The four cases run in turn on one link, so a lock left behind by one would make the next open
// read-only. The order also matters for the comment: the third case saves "Seen together" and the
// fourth drops "Not kept", so the last check fails if the No was ignored.
TEST_F(LinkViewDlgLoopbackTest, AnEditGivesItsOwnLockBackOnceOrSavesTheChange) {
    const int32_t linkId = AddLink();
    ASSERT_NE(linkId, 0) << m_b.Failure();
    struct Case {
        const char* what;
        int32_t button;
        const char* comment;  // nullptr: unchanged
        int32_t answer;       // to the save question, 0: none asked
        bool saved;
        // A save stands in for the unlock: the saving case expects 0 unlocks and 1 save, yet the
        // lock must be free after it.
        int32_t unlocks;
        int32_t saves;
    };
    const Case cases[] = {
        {"Cancel unchanged", CLinkViewDlg::kIdCancel, nullptr, 0, false, 1, 0},
        {"OK unchanged", CLinkViewDlg::kIdOk, nullptr, 0, false, 1, 0},
        {"OK with a new comment", CLinkViewDlg::kIdOk, "Seen together", 0, true, 0, 1},
        {"Cancel a change, No", CLinkViewDlg::kIdCancel, "Not kept", kIdNo, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The boxes add up over the cases, so each case is measured against the count before it.
        const size_t boxes = m_client->m_boxes.Boxes().size();
        if (c.answer != 0) {
            m_client->m_boxes.QueueAnswer(c.answer);
        }
        const bool saved = RunEdit(linkId, [&c](CLinkViewDlg& dialog) {
            EXPECT_TRUE(dialog.IsEditable());
            EXPECT_FALSE(dialog.IsLockedByOther());
            EXPECT_FALSE(NBFindControl(&dialog, CLinkViewDlg::kIdLock)->isVisibleTo(&dialog));
            if (c.comment != nullptr) {
                qobject_cast<QLineEdit*>(NBFindControl(&dialog, CLinkViewDlg::kIdComment))
                    ->setText(QString::fromUtf8(c.comment));
            }
            Click(dialog, c.button);
        });
        EXPECT_EQ(m_client->m_boxes.Boxes().size(), boxes + (c.answer != 0 ? 1 : 0));
        EXPECT_EQ(saved, c.saved);
        EXPECT_EQ(Sent(kMsgTypeUnlockItemToZaziz), c.unlocks);
        EXPECT_EQ(Sent(kMsgTypeSaveItemToZaziz), c.saves);
        // The lock is free again either way.
        EXPECT_TRUE(m_b.LockRecord(kItemKindLink, linkId)) << m_b.Failure();
        // Given back at once, or the next case would find the link held by B.
        m_b.UnlockRecord(kItemKindLink, linkId);
    }
    std::unique_ptr<CLinkManager> manager = Doc().RetrieveLinkManager(kItemKindDefect, m_nIssue);
    ASSERT_NE(manager, nullptr);
    const CLink* link = manager->FindLink(linkId);
    ASSERT_NE(link, nullptr);
    EXPECT_STREQ(link->GetComment().GetText(), "Seen together");
}

TEST_F(LinkViewDlgLoopbackTest, ALinkAnotherClientHoldsOpensReadOnlyAndSendsNoUnlock) {
    const int32_t linkId = AddLink();
    ASSERT_NE(linkId, 0) << m_b.Failure();
    // B must hold the lock before A fetches; the fetch still has to return the link and its linked
    // items, or RunEdit stops before the dialog.
    ASSERT_TRUE(m_b.LockRecord(kItemKindLink, linkId)) << m_b.Failure();
    const bool saved = RunEdit(linkId, [](CLinkViewDlg& dialog) {
        EXPECT_TRUE(dialog.IsLockedByOther());
        EXPECT_FALSE(dialog.IsEditable());
        EXPECT_TRUE(NBFindControl(&dialog, CLinkViewDlg::kIdLock)->isVisibleTo(&dialog));
        EXPECT_FALSE(NBFindControl(&dialog, CLinkViewDlg::kIdOk)->isEnabled());
        Click(dialog, CLinkViewDlg::kIdCancel);
    });
    EXPECT_FALSE(saved);
    EXPECT_EQ(Sent(kMsgTypeUnlockItemToZaziz), 0);
    // B still holds it.
    Doc().GetItem(kItemKindLink, linkId, kItemModeEdit, nullptr);
    EXPECT_NE(Doc().GetCache()->IsLockedByOther(kItemKindLink, linkId, Doc().GetSessionID()),
              nullptr);
    // B's unlock has to succeed, which it could not if A's Cancel had released the lock.
    EXPECT_TRUE(m_b.UnlockRecord(kItemKindLink, linkId));
}

}  // namespace nb_link_view_dlg_loopback_test

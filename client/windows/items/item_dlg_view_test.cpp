// The record window's shared behaviour on a test-configuration window
// without a server, MDI and modal: the buttons of each mode, Next and
// Previous over cached records, server deletions, the close question, the
// custom values left untouched, the keyboard and the Edit commands on the
// focused field.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QTimer>

#include <algorithm>
#include <functional>

#include <memory>
#include <string>
#include <vector>

#include "client/shell/base/app_base.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/bases/edit_commands.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/client_cache.h"
#include "client/shell/db_doc.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "client/windows/items/item_tab_ctrl.h"
#include "client/windows/items/test_item_windows.h"
#include "client/windows/items/test_stub_item_view.h"
#include "client/windows/lists/record_list_test_fixture.h"
#include "common/adv_dynamic_array.h"
#include "common/registry/program_keys.h"
#include "model/items/change_notification.h"
#include "model/items/record_lock.h"
#include "platform/registry/key_store.h"
#include "tests/support/temp_folder.h"

namespace nb_item_dlg_view_test {

using nb_item_window_test::CTestSystemDialog;
using nb_item_window_test::CTestSystemView;
using nb_item_window_test::CTestSystemWindow;

// The document's settings live in a key store rooted at the folder handed in, so what a window
// stores on closing can be read back from that same folder by a test.
class TestApp : public CHVWinAppBase {
public:
    explicit TestApp(const std::string& folder)
        : CHVWinAppBase("Nimbra", CNBKeyStore(NBRegHive::kUser, folder),
                        GetProgramKeyPath(NBProgram::kClient)) {}
    // The real manager class, not a stub: OpenWindow registers its windows with a document's
    // manager as the program would.
    CWindowManager* CreateWindowManager(CHVDoc& document) override {
        return new CNBWindowManager(&document);
    }
};

// Runs real windows over a document that has no server. Records come from the cache, and whatever
// needs a request ends in a recorded message box about the missing connection. Many tests use that
// as their probe: an empty box list means no request was sent.
class ItemDlgViewTest : public ::testing::Test, public CNBTestFrame {
protected:
    void SetUp() override {
        // A failure here ends SetUp and skips the test body, but TearDown still runs, then with
        // m_document still null.
        ASSERT_TRUE(m_registry.Ok());
        ShowFrame(1000, 800);
        // The item templates must be known before the first OpenWindow, which creates its view
        // from one.
        nb_item_window_test::NBRegisterTestItemWindows();
        m_document = std::make_unique<nb_list_window_test::NBListTestDocument>(
            nb_list_window_test::ListProject{}, kItemKindSystem);
    }
    void TearDown() override {
        // The order counts. Views keep a plain pointer to the document, so the windows go first.
        CloseWindows();
        // A closed window is only scheduled for deletion. Delivering the pending deletions here
        // destroys such windows while the document still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_document.reset();
        NBGetWindowFactory().Clear();
        PutBackHost();
        NBClearTemplates();
    }

    CDBDoc& Doc() { return m_document->Doc(); }

    // Puts a record where a view can fetch it without a server, under its id. The cache takes
    // ownership. The location is the same for every record, and the keyboard test relies on its
    // exact text.
    void Cache(int32_t id, const char* name) {
        auto system = std::make_unique<CSystem>();
        system->SetRecordID(id);
        system->SetName(name);
        system->SetLocation("Room 4");
        Doc().StoreCachedItem(kItemKindSystem, std::move(system));
    }

    // An opened window on the ids (none: no list), as the window manager
    // opens it.
    CTestSystemWindow* OpenWindow(int32_t mode, std::vector<int32_t> ids, uint32_t position,
                                  bool withRecord = true) {
        auto* window = new CTestSystemWindow(Doc());
        EXPECT_TRUE(window->Open());
        // Between Open and Setup: the controls exist, but the record has not been displayed yet,
        // so values set here are part of the first display and its snapshot.
        if (m_prepare) {
            m_prepare(window->View());
        }
        // Allocated here and not freed here: Setup is told that the view owns the list, which then
        // goes with the view. With no ids it stays null and the view has no navigation at all.
        CAdvDynamicArray* list = nullptr;
        if (!ids.empty()) {
            list = new CAdvDynamicArray(4);
            for (const int32_t id : ids) {
                list->AppendItem(static_cast<ListValue>(id));
            }
        }
        CItemToZaziz* record = nullptr;
        if (withRecord && !ids.empty()) {
            // Positions count from 1, so position 2 of {1, 2, 3} hands over record 2. A position
            // of 0 or past the end would index outside the vector; a test of such positions has to
            // build its window itself.
            record = Doc().FindCachedItem(kItemKindSystem, ids[position - 1]);
        }
        window->SetExtraData(nullptr);
        window->Setup(Doc(), mode, list, static_cast<int32_t>(position), true, record);
        Doc().GetWindowManager()->AddWindow(window);
        return window;
    }

    // The check on the view and its frame, first in an MDI window as the
    // manager opens it, then in the modal window inside its own loop.
    void ForEachFrame(int32_t mode, std::vector<int32_t> ids, uint32_t position,
                      const std::function<void(CTestSystemView&, QWidget&)>& check) {
        {
            SCOPED_TRACE("MDI");
            // Guarded, because a check may close the window, as Enter on OK does, and the window
            // may then be gone before the delete below.
            QPointer<CTestSystemWindow> window = OpenWindow(mode, ids, position);
            check(window->View(), *window);
            if (window != nullptr) {
                window->SetCloseGuard(0);
                delete window;
            }
        }
        SCOPED_TRACE("modal");
        // On the stack and handed over as not owned, so the view works on a copy. It is declared
        // before the dialog and therefore outlives it.
        CAdvDynamicArray list(4);
        for (const int32_t id : ids) {
            list.AppendItem(static_cast<ListValue>(id));
        }
        CTestSystemDialog dialog(Doc());
        if (m_prepare) {
            m_prepare(dialog.View());
        }
        dialog.SetOpenParameters(
            &Doc(), kItemKindSystem, static_cast<int16_t>(mode), ids.empty() ? nullptr : &list,
            position, false,
            ids.empty() ? nullptr : Doc().FindCachedItem(kItemKindSystem, ids[position - 1]));
        bool ran = false;
        // DoModal does not return until the dialog ends, so the check is queued beforehand and
        // runs as the first turn of the dialog's own event loop.
        QTimer::singleShot(0, &dialog, [&] {
            ran = true;
            check(dialog.View(), dialog);
            // Ends the loop when the check left the dialog open; otherwise DoModal would never
            // return. A failed ASSERT inside a check leaves only the check's lambda, so this still
            // runs.
            if (dialog.isVisible()) {
                dialog.done(QDialog::Rejected);
            }
        });
        dialog.DoModal();
        // Without this, a dialog that never reached its loop would pass with nothing checked.
        EXPECT_TRUE(ran);
    }

    // The boxes the window showed; the spell edit's note that the test
    // project has no lexicons folder is not the window's.
    std::vector<std::string> Shown() const { return m_boxes.WindowTexts(); }

    // Reads the Qt property instead of casting, so one helper serves every kind of button. A null
    // widget, or one without a text property, gives an empty string.
    static std::string Text(const QWidget* widget) {
        return widget != nullptr ? widget->property("text").toString().toStdString() : "";
    }

    // Runs on each view before its Setup.
    std::function<void(CTestSystemView&)> m_prepare;
    // The member order matters. The folder comes first because the environment variable and the
    // application take its path in their initialisers. Destruction runs backwards, so the document
    // goes before the application and the folder goes last.
    NBTempFolder m_registry;
    NBScopedEnv m_user{kNBRegistryUserEnv, m_registry.Root()};
    TestApp m_app{m_registry.Root()};
    std::unique_ptr<nb_list_window_test::NBListTestDocument> m_document;
    // Stands in for the person: it records the boxes and gives the queued answers, so no test
    // waits at a message box.
    CNBMessageBoxRecorder m_boxes;
};

// ---------------------------------------------------------------- modes

TEST_F(ItemDlgViewTest, EachModeGivesItsButtonsTipsAndTitleWord) {
    // One row is one mode. Both frames are checked with it, which makes ten checks for the five
    // rows.
    struct Case {
        int32_t mode;
        const char* cancel;
        const char* cancelTip;
        const char* save;  // null: hidden
        const char* saveTip;
        const char* title;
    };
    const Case cases[] = {
        {kItemModeAdd, "Close", "Close (no save)", "Add", "Add & Reset", "Add "},
        {kItemModeEdit, "Cancel", "Cancel Edit", "OK", "Save & Close", "Edit "},
        {kItemModeView, "OK", "", nullptr, "", "View "},
        {kItemModeAddOnce, "Cancel", "Cancel Add", "Add", "Add & Close", "Add "},
        // Outside the four: the template's texts and no word.
        {7, "Cancel", "", "OK", "", ""},
    };
    Cache(5, "Lab PC");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ForEachFrame(c.mode, {5}, 1, [&](CTestSystemView& view, QWidget& window) {
            EXPECT_EQ(Text(view.Button(kIdItemCancel)), c.cancel);
            EXPECT_EQ(view.Button(kIdItemCancel)->toolTip().toStdString(), c.cancelTip);
            EXPECT_EQ(view.Button(kIdItemSave)->isVisible(), c.save != nullptr);
            if (c.save != nullptr) {
                EXPECT_EQ(Text(view.Button(kIdItemSave)), c.save);
                EXPECT_EQ(view.Button(kIdItemSave)->toolTip().toStdString(), c.saveTip);
            }
            // The test window's title is the mode word alone, so the comparison includes its
            // trailing blank, and an unknown mode leaves the title empty.
            EXPECT_EQ(window.windowTitle().toStdString(), c.title);
            if (c.mode != 7) {
                EXPECT_FALSE(view.Button(kIdItemLockedBy)->isVisible());
            }
            EXPECT_EQ(view.Button(kIdItemNext)->toolTip().toStdString(), "Next Record");
            EXPECT_EQ(view.Button(kIdItemPrevious)->toolTip().toStdString(), "Previous Record");
            EXPECT_EQ(view.Button(kIdItemLockedBy)->toolTip().toStdString(), "Locked By?");
            EXPECT_TRUE(view.Button(kIdItemNext)->HasIcon());
            // Only the view mode makes the field read-only here: no row has a lock held by someone
            // else, which would do the same in the edit mode.
            EXPECT_EQ(view.Name()->isReadOnly(), c.mode == kItemModeView);
            // The three pages, the first shown.
            ASSERT_EQ(view.GetTabCtrl()->GetItemCount(), 3);
            EXPECT_TRUE(view.Name()->isVisible());
            EXPECT_FALSE(view.m_customPage.isVisible());
            EXPECT_FALSE(view.m_displayPage.isVisible());
        });
    }
    // Opening and deleting these windows must not send a request, not even in the edit mode; each
    // one would have left a box behind.
    EXPECT_TRUE(Shown().empty());
}

// ---------------------------------------------------------------- navigation

TEST_F(ItemDlgViewTest, NavigationButtonsFollowTheListAndThePosition) {
    // The rule behind the table: the buttons show from two entries on, Previous is enabled above
    // position 1, and Next is enabled below the count. So position 2 of 3 has both, and position 2
    // of 2 only Previous.
    Cache(1, "One");
    Cache(2, "Two");
    Cache(3, "Three");
    struct Case {
        std::vector<int32_t> ids;
        uint32_t position;
        bool shown;
        bool previous;
        bool next;
    };
    const Case cases[] = {
        {{1}, 1, false, false, false},
        {{1, 2}, 1, true, false, true},
        {{1, 2}, 2, true, true, false},
        {{1, 2, 3}, 2, true, true, true},
    };
    for (const Case& c : cases) {
        // Length and position in one number: 32 is a list of three at position 2.
        SCOPED_TRACE(c.ids.size() * 10 + c.position);
        ForEachFrame(kItemModeView, c.ids, c.position, [&](CTestSystemView& view, QWidget&) {
            EXPECT_EQ(view.Button(kIdItemNext)->isVisible(), c.shown);
            EXPECT_EQ(view.Button(kIdItemPrevious)->isVisible(), c.shown);
            // The enabled state is compared only for buttons that are shown, so a list of one says
            // nothing about it.
            if (c.shown) {
                EXPECT_EQ(view.Button(kIdItemPrevious)->isEnabled(), c.previous);
                EXPECT_EQ(view.Button(kIdItemNext)->isEnabled(), c.next);
            }
        });
    }
}

TEST_F(ItemDlgViewTest, APositionOutsideTheListLeavesTheHandedRecordsId) {
    Cache(2, "Two");
    // Both lie outside a list of two, one below and one above. LoadCurrentRecordId then reports
    // false and the id stays that of the record passed to Setup. Had position 0 fallen back to the
    // first entry, the id would be 1.
    for (const int32_t position : {0, 5}) {
        SCOPED_TRACE(position);
        auto* window = new CTestSystemWindow(Doc());
        ASSERT_TRUE(window->Open());
        auto* list = new CAdvDynamicArray(4);
        list->AppendItem(1);
        list->AppendItem(2);
        window->Setup(Doc(), kItemModeView, list, position, true,
                      Doc().FindCachedItem(kItemKindSystem, 2));
        EXPECT_EQ(window->View().GetRecordId(), 2);
        // The window was never given to the window manager, so the test deletes it, and the owned
        // list goes with it.
        delete window;
    }
}

TEST_F(ItemDlgViewTest, NextAndPreviousMoveThroughTheRecordsAndStopAtTheEnds) {
    Cache(1, "One");
    Cache(2, "Two");
    CTestSystemView& view = OpenWindow(kItemModeView, {1, 2}, 1)->View();
    EXPECT_EQ(view.Name()->text().toStdString(), "One");
    view.OnPreviousRecord();  // at the first: nothing
    EXPECT_EQ(view.GetPosition(), 1u);
    view.OnNextRecord();
    EXPECT_EQ(view.GetPosition(), 2u);
    EXPECT_EQ(view.GetRecordId(), 2);
    EXPECT_EQ(view.Name()->text().toStdString(), "Two");
    EXPECT_FALSE(view.Button(kIdItemNext)->isEnabled());
    EXPECT_TRUE(view.Button(kIdItemPrevious)->isEnabled());
    // Guards against a move that switches painting off and does not switch it on again, which
    // would leave the window frozen on the old picture.
    EXPECT_TRUE(view.updatesEnabled());
    // Only the real move counts as leaving a record; the Previous refused at the first entry must
    // not.
    EXPECT_EQ(view.m_nLeaves, 1);
    // Comparing the display count and not the text catches a needless redisplay of the same
    // record, which would look unchanged.
    const int32_t displays = view.m_nDisplays;
    view.OnNextRecord();  // at the last: nothing
    EXPECT_EQ(view.m_nDisplays, displays);
    view.OnPreviousRecord();
    EXPECT_EQ(view.Name()->text().toStdString(), "One");
    EXPECT_FALSE(view.Button(kIdItemPrevious)->isEnabled());
    EXPECT_TRUE(view.Button(kIdItemNext)->isEnabled());
    EXPECT_TRUE(Shown().empty());
}

TEST_F(ItemDlgViewTest, AFailedFetchKeepsTheRecordAndItsPosition) {
    Cache(1, "One");
    // Record 9 is not cached, and there is no server to fetch it from.
    CTestSystemView& view = OpenWindow(kItemModeView, {1, 9}, 1)->View();
    // The target position is 2, but the fetch of record 9 brings nothing, so position, id and
    // controls must all still belong to record 1.
    view.OnNextRecord();
    EXPECT_EQ(view.GetPosition(), 1u);
    EXPECT_EQ(view.GetRecordId(), 1);
    EXPECT_EQ(view.Name()->text().toStdString(), "One");
    // Next stays available, so the person can try the move again once there is a connection.
    EXPECT_TRUE(view.Button(kIdItemNext)->isEnabled());
    EXPECT_FALSE(Shown().empty());  // the missing connection was told
}

TEST_F(ItemDlgViewTest, ServerDeletionsOneByOneHideTheButtonsAndDropTheList) {
    for (int32_t id = 1; id <= 3; ++id) {
        Cache(id, "Rec");
    }
    CTestSystemWindow* window = OpenWindow(kItemModeView, {1, 2, 3}, 2);
    CTestSystemView& view = window->View();
    // Reports one deletion the way the window manager's notice reaches a window. The second entry
    // shares the id but not the kind, so a view that compared ids alone would drop two entries'
    // worth of state or the wrong one.
    const auto remove = [&](int32_t id) {
        CChangeNotificationList changes;
        changes.AddNotification(id, kItemKindSystem, 3);
        // Another kind's deletion of the same id changes nothing.
        changes.AddNotification(id, kItemKindUser, 3);
        window->OnRecordsChanged(changes);
    };
    // The list {1, 2, 3} becomes {2, 3}. The shown record 2 moves from position 2 to 1, so the
    // position has to follow it down.
    remove(1);
    EXPECT_EQ(view.GetPosition(), 1u);
    EXPECT_FALSE(view.Button(kIdItemPrevious)->isEnabled());
    EXPECT_TRUE(view.Button(kIdItemNext)->isEnabled());
    // Now only {2} is left. The buttons stay visible although a window opened on a single entry
    // hides them; here they are just disabled.
    remove(3);
    EXPECT_TRUE(view.Button(kIdItemNext)->isVisible());
    EXPECT_FALSE(view.Button(kIdItemNext)->isEnabled());
    // Removing the last entry drops the list itself, so callers must expect a null from
    // GetNavigationList.
    remove(2);
    EXPECT_EQ(view.GetNavigationList(), nullptr);
    EXPECT_FALSE(view.Button(kIdItemNext)->isVisible());
    EXPECT_FALSE(view.Button(kIdItemPrevious)->isVisible());
    window->OnRecordsChanged(CChangeNotificationList());  // empty: nothing
    // The deleted record stays on screen; a deletion changes the navigation, not the controls.
    EXPECT_EQ(view.Name()->text().toStdString(), "Rec");
}

TEST_F(ItemDlgViewTest, AfterTheShownRecordIsDeletedNextOpensTheEntryNowAtItsPlace) {
    Cache(1, "One");
    Cache(2, "Two");
    Cache(3, "Three");
    CTestSystemWindow* window = OpenWindow(kItemModeView, {1, 2, 3}, 2);
    CTestSystemView& view = window->View();
    CChangeNotificationList changes;
    changes.AddNotification(2, kItemKindSystem, 3);
    // The list becomes {1, 3} while the deleted record 2 is still displayed at position 2, which
    // now holds record 3.
    window->OnRecordsChanged(changes);
    EXPECT_TRUE(view.Button(kIdItemPrevious)->isEnabled());
    // Position 2 equals the count of 2, where Next would normally be disabled. It stays enabled
    // because the entry at the position has not been shown yet.
    EXPECT_TRUE(view.Button(kIdItemNext)->isEnabled());
    // Next must open position 2 itself. Counting up as usual would give 3, which is past the end
    // of the list.
    view.OnNextRecord();
    EXPECT_EQ(view.Name()->text().toStdString(), "Three");
    // From here the normal rule holds again: Previous goes from position 2 to 1. That works only
    // if the move cleared the mark that the shown record had gone.
    view.OnPreviousRecord();
    EXPECT_EQ(view.Name()->text().toStdString(), "One");
}

TEST_F(ItemDlgViewTest, PreviousAfterTheShownRecordIsDeletedOpensTheOneBefore) {
    Cache(1, "One");
    Cache(2, "Two");
    Cache(3, "Three");
    CTestSystemWindow* window = OpenWindow(kItemModeView, {1, 2, 3}, 2);
    CChangeNotificationList changes;
    changes.AddNotification(2, kItemKindSystem, 3);
    window->OnRecordsChanged(changes);
    // The other way out of the same state, in a test of its own because the first move ends it.
    // Previous goes to position 1 as usual.
    window->View().OnPreviousRecord();
    EXPECT_EQ(window->View().Name()->text().toStdString(), "One");
}

TEST_F(ItemDlgViewTest, ACallersListIsNotChangedWhenTheViewDoesNotOwnIt) {
    Cache(1, "One");
    Cache(2, "Two");
    // This list ends with the test body, while the window lives on until TearDown. A view that
    // kept a pointer to it and not a copy would be left with a dangling one.
    CAdvDynamicArray ids(4);
    ids.AppendItem(1);
    ids.AppendItem(2);
    auto* window = new CTestSystemWindow(Doc());
    ASSERT_TRUE(window->Open());
    window->Setup(Doc(), kItemModeView, &ids, 1, false, Doc().FindCachedItem(kItemKindSystem, 1));
    Doc().GetWindowManager()->AddWindow(window);
    CChangeNotificationList changes;
    changes.AddNotification(2, kItemKindSystem, 3);
    window->OnRecordsChanged(changes);
    // The deletion shrinks the view's copy to one entry and leaves the caller's two alone.
    EXPECT_EQ(ids.GetCount(), 2u);
    ASSERT_NE(window->View().GetNavigationList(), nullptr);
    EXPECT_EQ(window->View().GetNavigationList()->GetCount(), 1u);
}

// ---------------------------------------------------------------- closing

TEST_F(ItemDlgViewTest, TheCloseQuestionDecidesByTheAnswer) {
    struct Case {
        int32_t mode;
        bool change;
        int32_t answer;  // 0: no question expected
        bool closes;
    };
    // Each row opens a window, perhaps types a change, and closes it. The question is expected
    // only with a change in a mode that can save, and only No closes the changed window here.
    const Case cases[] = {
        {kItemModeView, true, 0, true},
        {kItemModeAddOnce, false, 0, true},
        // No: closes, and an add has no lock to give back (no request).
        {kItemModeAddOnce, true, kIdNo, true},
        {kItemModeAdd, true, kIdNo, true},
        {kItemModeAdd, true, kIdCancel, false},
        // Yes: the save fails without a server, and the window stays.
        {kItemModeAdd, true, kIdYes, false},
    };
    Cache(4, "Four");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode * 100 + c.answer);
        m_boxes.Clear();
        // A view window needs a cached record to show. The add windows open without a list or a
        // record, so their name field starts empty.
        CTestSystemWindow* window = OpenWindow(
            c.mode, c.mode == kItemModeView ? std::vector<int32_t>{4} : std::vector<int32_t>{}, 1);
        QPointer<CTestSystemWindow> alive(window);
        if (c.change && c.mode != kItemModeView) {
            window->View().Name()->setText(QStringLiteral("Changed"));
        }
        if (c.answer != 0) {
            m_boxes.QueueAnswer(c.answer);
        }
        window->Close();
        // The close only schedules the deletion; until it is delivered, the guarded pointer would
        // report every window as still alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(alive.isNull(), c.closes);
        const std::vector<std::string> texts = Shown();
        if (c.answer == 0) {
            EXPECT_TRUE(texts.empty());
        } else {
            ASSERT_FALSE(texts.empty());
            EXPECT_EQ(texts.front(), kItemSaveQuestion);

            // No and Cancel send nothing: a request would have told of the
            // missing connection.
            EXPECT_EQ(texts.size(), c.answer == kIdYes ? 2u : 1u);
        }
        if (!alive.isNull()) {
            // The position was written although the window stayed.
            std::string bytes;
            EXPECT_TRUE(
                CNBKeyStore(NBRegHive::kUser, m_registry.Root())
                    .GetBinary(GetProgramKeyPath(NBProgram::kClient), "TestSystemItemPos", bytes));
            // Puts back the empty name and clears the mark before deleting, so the surviving
            // window goes as an unchanged one.
            window->View().Name()->setText(QString());
            window->View().SetModified(false);
            delete window;
        }
    }
}

TEST_F(ItemDlgViewTest, AnAddWithoutANameIsRefusedByTheViewAlone) {
    CTestSystemWindow* window = OpenWindow(kItemModeAdd, {}, 1);
    window->View().OnSaveButton();
    // Exactly one box, the view's own. Had the save gone on after the failed validation, the
    // missing connection would have been told as well.
    EXPECT_EQ(Shown(), std::vector<std::string>{nb_item_window_test::kTestSystemNameMissing});
    EXPECT_EQ(window->View().m_nAdded, 0);
}

TEST_F(ItemDlgViewTest, OkOnAnUnchangedEditGivesTheLockBackOnce) {
    Cache(8, "Eight");
    CTestSystemWindow* window = OpenWindow(kItemModeEdit, {8}, 1);
    // The rest of the test means nothing without the lock: OK would have none to give back and
    // there would be no box to count.
    ASSERT_TRUE(window->View().IsHoldingLock());
    QPointer<CTestSystemWindow> alive(window);
    // OK closes through the frame, and the frame's Close asks CanClose, so two places could give
    // the lock back. Unlocking in both would show the connection message twice.
    window->View().OnSaveButton();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    // Each request tells of the missing connection: one unlock went.
    EXPECT_EQ(Shown(), std::vector<std::string>{"There is not a connection with the server."});
}

TEST_F(ItemDlgViewTest, ClosingTheOnlyWindowOnAForeignLockForgetsIt) {
    Cache(8, "Eight");
    // The lock must be in the cache before the window opens, because the view decides at its setup
    // whether another holds the record.
    Doc().GetCache()->GetRecordLockList().Append(
        std::make_unique<CRecordLock>(8, kItemKindSystem, 7, 4711));
    CTestSystemWindow* window = OpenWindow(kItemModeEdit, {8}, 1);
    CTestSystemView& view = window->View();
    EXPECT_TRUE(view.IsLockedByOther());
    EXPECT_TRUE(view.Button(kIdItemLockedBy)->isVisible());
    EXPECT_FALSE(view.Button(kIdItemSave)->isEnabled());
    // The window was opened for editing, yet behaves like a view window as long as the lock is
    // someone else's.
    EXPECT_TRUE(view.Name()->isReadOnly());
    window->Close();
    // Closing removes the cached entry locally. No box follows, because a view that does not hold
    // the lock has nothing to give back to the server.
    EXPECT_EQ(Doc().GetCache()->FindRecordLock(kItemKindSystem, 8), nullptr);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(ItemDlgViewTest, AFailedMoveInEditModeThatCannotRetakeTheOldLockTurnsReadOnly) {
    Cache(1, "One");
    // Neither 9 nor 1 again can be fetched for editing without a server.
    CTestSystemView& view = OpenWindow(kItemModeEdit, {1, 9}, 1)->View();
    ASSERT_TRUE(view.IsHoldingLock());
    // The move gives up record 1, fails to get 9, and then asks for 1 again. A cached copy is not
    // enough for editing, so the second request fails too and the view keeps showing 1 without its
    // lock.
    view.OnNextRecord();
    EXPECT_EQ(view.GetPosition(), 1u);
    EXPECT_EQ(view.GetRecordId(), 1);
    EXPECT_FALSE(view.IsHoldingLock());
    EXPECT_TRUE(view.IsReadOnly());
    EXPECT_FALSE(view.Button(kIdItemSave)->isEnabled());
    EXPECT_TRUE(view.Name()->isReadOnly());
    // Closing asks nothing and sends no unlock.
    m_boxes.Clear();
    EXPECT_TRUE(view.CanClose());
    EXPECT_TRUE(Shown().empty());
}

TEST_F(ItemDlgViewTest, TheFocusedFieldIsKeptOverAnotherWindowsTurn) {
    Cache(1, "One");
    Cache(2, "Two");
    CTestSystemWindow* first = OpenWindow(kItemModeView, {1}, 1);
    CTestSystemWindow* second = OpenWindow(kItemModeView, {2}, 1);
    // Qt reports a focus widget only for the active window, so without this the assertions below
    // would see null.
    QApplication::setActiveWindow(first->window());
    m_pArea->setActiveSubWindow(first);
    // The second field on purpose: a view that merely focused its first field on activation would
    // fail the last check.
    first->View().Location()->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), first->View().Location());
    // Going away makes the first view remember its focused child, and coming back makes it restore
    // that child. Events are processed after each step so that the activation really takes place.
    m_pArea->setActiveSubWindow(second);
    QApplication::processEvents();
    m_pArea->setActiveSubWindow(first);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), first->View().Location());
}

// ---------------------------------------------------------------- custom values

// The custom values shown and collected untouched compare equal, so closing
// asks nothing; a value changed on the page is a change and is collected.
TEST_F(ItemDlgViewTest, UntouchedCustomValuesAskNothingAndAChangedOneIsAChange) {
    using namespace nb_item_window_test;
    Cache(4, "Four");
    // The field definitions go into the document's lookup before any window opens, and the values
    // follow through m_prepare ahead of each Setup.
    NBAddTestSystemCustomFields(*Doc().GetLookup());
    m_prepare = [](CTestSystemView& view) { NBFillTestSystemCustomValues(view.m_customValues); };
    // Counts the question alone. In the edit mode, giving the lock back also shows the connection
    // message, so an empty box list cannot be expected.
    const auto asked = [this] {
        const std::vector<std::string> shown = Shown();
        return std::count(shown.begin(), shown.end(), std::string(kItemSaveQuestion));
    };
    ForEachFrame(kItemModeEdit, {4}, 1, [&](CTestSystemView& view, QWidget&) {
        m_boxes.Clear();
        auto* popup = qobject_cast<QComboBox*>(view.CustomControl(kTestSystemPopupField));
        auto* box = qobject_cast<CNBButton*>(view.CustomControl(kTestSystemCheckField));
        auto* text = qobject_cast<CNBSpellEdit*>(view.CustomControl(kTestSystemTextField));
        auto* number = qobject_cast<QLineEdit*>(view.CustomControl(kTestSystemNumberField));
        // A control of the wrong class comes out of its cast as null, so this checks the kind of
        // each control as well as its presence.
        ASSERT_TRUE(popup != nullptr && box != nullptr && text != nullptr && number != nullptr);
        EXPECT_NE(view.CustomControl(kTestSystemDateField), nullptr);
        EXPECT_EQ(popup->currentText().toStdString(), "Two");
        EXPECT_EQ(box->GetCheck(), 1);
        EXPECT_EQ(text->toPlainText().toStdString(), "Lab team");
        // Reading the controls back must give the very bytes of the snapshot. A control that
        // reformatted its value would make every untouched record look changed.
        EXPECT_FALSE(view.CollectAndCompare());
        EXPECT_TRUE(view.CanClose());
        EXPECT_EQ(asked(), 0);

        number->setText(QStringLiteral("8"));
        EXPECT_TRUE(view.CollectAndCompare());
        // The new value has reached the view's custom values; noticing a difference is not enough,
        // since a save takes what was collected.
        EXPECT_STREQ(view.m_customValues.GetValueText(kTestSystemNumberField), "8");
        // Cancel keeps the record open and unsaved, so CanClose has to answer false after asking
        // exactly once.
        m_boxes.QueueAnswer(kIdCancel);
        EXPECT_FALSE(view.CanClose());
        EXPECT_EQ(asked(), 1);
    });
}

// ---------------------------------------------------------------- keyboard

// Tab goes through the first page, the tab strip and the buttons shown and
// enabled, in both windows; Enter presses OK except in the multi-line edit;
// Escape asks the modal window to close and leaves the MDI window alone.
TEST_F(ItemDlgViewTest, TheKeyboardWalksThePageAndTheButtonsAndEnterPressesOk) {
    using nb_item_window_test::kIdTestSystemLocation;
    using nb_item_window_test::kIdTestSystemName;
    Cache(4, "Four");
    Cache(5, "Five");
    // Notes the focused control, then sends the key, seven times from the name field. That is more
    // steps than there are stops, so the order must also wrap round at the end.
    const auto order = [](CTestSystemView& view, Qt::KeyboardModifiers modifiers) {
        std::vector<int32_t> ids;
        view.Name()->setFocus();
        for (int32_t step = 0; step < 7; ++step) {
            QWidget* focused = QApplication::focusWidget();
            // The strip inside the tab control takes the focus, not the control with the id, so it
            // is translated to kIdItemTabs. No focus at all is noted as -1.
            ids.push_back(focused == nullptr                          ? -1
                          : focused == view.GetTabCtrl()->GetTabBar() ? kIdItemTabs
                                                                      : NBGetControlId(focused));
            nb_widget_input::KeyClick(focused, Qt::Key_Tab, modifiers);
        }
        return ids;
    };
    // Five stops, so steps six and seven are name and location again. Location is a multi-line
    // edit, yet Tab has to leave it and not insert a tab character.
    const std::vector<int32_t> one = {
        kIdTestSystemName, kIdTestSystemLocation, kIdItemTabs,          kIdItemSave,
        kIdItemCancel,     kIdTestSystemName,     kIdTestSystemLocation};
    ForEachFrame(kItemModeEdit, {4}, 1, [&](CTestSystemView& view, QWidget& frame) {
        // For the MDI window this is the top-level window around it, for the modal one the dialog
        // itself; focus needs the top-level window to be active.
        QApplication::setActiveWindow(frame.window());
        EXPECT_EQ(order(view, Qt::NoModifier), one);
        EXPECT_EQ(order(view, Qt::ShiftModifier),
                  (std::vector<int32_t>{kIdTestSystemName, kIdItemCancel, kIdItemSave, kIdItemTabs,
                                        kIdTestSystemLocation, kIdTestSystemName, kIdItemCancel}));
    });
    // With a list, Next joins in; Previous is off at the first record.
    ForEachFrame(kItemModeEdit, {4, 5}, 1, [&](CTestSystemView& view, QWidget& frame) {
        QApplication::setActiveWindow(frame.window());
        // Six stops now, with Next ahead of Save, so only the seventh step wraps round. The
        // disabled Previous is passed over.
        EXPECT_EQ(
            order(view, Qt::NoModifier),
            (std::vector<int32_t>{kIdTestSystemName, kIdTestSystemLocation, kIdItemTabs,
                                  kIdItemNext, kIdItemSave, kIdItemCancel, kIdTestSystemName}));
    });

    // Enter in the multi-line edit is a line break; in the name it is OK,
    // which closes the unchanged record without asking.
    ForEachFrame(kItemModeEdit, {4}, 1, [&](CTestSystemView& view, QWidget& frame) {
        QApplication::setActiveWindow(frame.window());
        m_boxes.Clear();
        view.Location()->setFocus();
        nb_widget_input::KeyClick(view.Location(), Qt::Key_Return);
        // The cursor stands at the start of the text, so the line break comes before the old
        // content.
        EXPECT_EQ(view.Location()->toPlainText().toStdString(), "\nRoom 4");
        EXPECT_TRUE(frame.isVisible());
        // The comparison goes by content, so putting the text back is enough for OK to find the
        // record unchanged.
        view.Location()->setPlainText(QStringLiteral("Room 4"));
        view.Name()->setFocus();
        nb_widget_input::KeyClick(view.Name(), Qt::Key_Return);
        EXPECT_FALSE(frame.isVisible());
        const std::vector<std::string> shown = Shown();
        // Only the question is counted, because OK gives the edit lock back and that shows the
        // connection message.
        EXPECT_EQ(std::count(shown.begin(), shown.end(), std::string(kItemSaveQuestion)), 0);
    });

    // Escape: the modal window closes through the question road (nothing
    // changed, so it asks nothing); the MDI window stays.
    ForEachFrame(kItemModeView, {4}, 1, [&](CTestSystemView& view, QWidget& frame) {
        QApplication::setActiveWindow(frame.window());
        m_boxes.Clear();
        view.Name()->setFocus();
        nb_widget_input::KeyClick(view.Name(), Qt::Key_Escape);
        // One comparison for both frames: the modal window must be hidden, the MDI window still
        // visible.
        EXPECT_EQ(frame.isVisible(), !view.GetHost()->IsModalHost());
        EXPECT_TRUE(Shown().empty());
    });
}

// ---------------------------------------------------------------- Edit commands

TEST_F(ItemDlgViewTest, EditCommandsFollowTheFocusedFieldAndTheMode) {
    Cache(6, "Six");
    CNBDesktopServicesRecorder desktop;
    // The clipboard is the recorder's, filled beforehand so that Paste depends only on the focused
    // field and not on what the machine's clipboard holds.
    desktop.SetClipboardText(QStringLiteral("pasted"));
    struct Case {
        int32_t mode;
        int32_t field;  // 0: the Cancel button
        bool selected;
        // Cut, Copy and Clear share one flag because they follow the selection in every row. Paste
        // and the spell check need an editable field, the spell check the multi-line one.
        bool cutCopyClear, paste, selectAll, spell, refresh;
    };
    const Case cases[] = {
        {kItemModeEdit, nb_item_window_test::kIdTestSystemName, true, true, true, true, false,
         false},
        {kItemModeEdit, nb_item_window_test::kIdTestSystemName, false, false, true, true, false,
         false},
        {kItemModeEdit, nb_item_window_test::kIdTestSystemLocation, true, true, true, true, true,
         false},
        // View mode: read-only fields, no spell check, Refresh on.
        {kItemModeView, nb_item_window_test::kIdTestSystemName, true, true, false, true, false,
         true},
        {kItemModeView, nb_item_window_test::kIdTestSystemLocation, true, true, false, true, false,
         true},
        {kItemModeEdit, 0, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode * 10000 + c.field * 10 + c.selected);
        CTestSystemWindow* window = OpenWindow(c.mode, {6}, 1);
        CTestSystemView& view = window->View();
        QApplication::setActiveWindow(window->window());
        // Field 0 puts the focus on a button, which has no text, so every edit command must be
        // disabled there.
        QWidget* field = c.field != 0 ? NBFindControl(&view, c.field) : view.Button(kIdItemCancel);
        // A focus set from code selects nothing in a line edit, unlike one that arrives by Tab.
        // The rows without a selection depend on that.
        field->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), field);
        if (c.selected) {
            view.OnCommand(kIdItemEditSelectAll);
        }
        const auto enabled = [&](int32_t id) {
            CNBCommandRule rule;
            // The result tells that the view answers the command and the rule tells whether it is
            // enabled, so even a disabled command must return true.
            EXPECT_TRUE(view.OnUpdateCommand(id, rule));
            return rule.bEnabled;
        };
        EXPECT_EQ(enabled(kIdItemEditCut), c.cutCopyClear);
        EXPECT_EQ(enabled(kIdItemEditCopy), c.cutCopyClear);
        EXPECT_EQ(enabled(kIdItemEditClear), c.cutCopyClear);
        EXPECT_EQ(enabled(kIdItemEditPaste), c.paste);
        EXPECT_EQ(enabled(kIdItemEditSelectAll), c.selectAll);
        EXPECT_FALSE(enabled(kIdItemEditUndo));  // nothing typed yet
        EXPECT_EQ(enabled(kIdItemSpellCheck), c.spell);
        EXPECT_EQ(enabled(kIdItemRefresh), c.refresh);
        EXPECT_FALSE(enabled(kIdItemPrint));
        delete window;
    }
}

TEST_F(ItemDlgViewTest, UndoIsOfferedOnceTheFieldWasTyped) {
    Cache(6, "Six");
    CTestSystemWindow* window = OpenWindow(kItemModeEdit, {6}, 1);
    CTestSystemView& view = window->View();
    QApplication::setActiveWindow(window->window());
    view.Name()->setFocus();
    QApplication::processEvents();
    // insert goes into the field's undo history as typing does; setText would clear that history
    // and leave nothing to undo.
    view.Name()->insert(QStringLiteral("x"));
    CNBCommandRule rule;
    ASSERT_TRUE(view.OnUpdateCommand(kIdItemEditUndo, rule));
    EXPECT_TRUE(rule.bEnabled);
    view.OnCommand(kIdItemEditUndo);
    EXPECT_EQ(view.Name()->text().toStdString(), "Six");
    // The text is back to the original, and this also clears the mark, so the window is an
    // unchanged one when TearDown closes it.
    view.SetModified(false);
}

}  // namespace nb_item_dlg_view_test

namespace nb_item_dlg_view_tabs_test {

constexpr int32_t kTabbedTemplate = 9451;
constexpr int32_t kPlainPageTemplate = 9452;

// The common buttons around a tab control of two plain pages.
void BuildTabbedItem(QWidget& view) {
    auto* tabs = new CNBTabCtrl(&view);
    NBSetControlId(tabs, kIdItemTabs);
    tabs->setGeometry(5, 5, 300, 200);
    // Previous and Next stand at the left and the other three at the right, so the resize test can
    // tell a button that only moves down from one that also moves right.
    const struct {
        int32_t id;
        QRect rect;
    } buttons[] = {
        {kIdItemPrevious, QRect(5, 215, 20, 20)},   {kIdItemNext, QRect(30, 215, 20, 20)},
        {kIdItemLockedBy, QRect(150, 215, 20, 20)}, {kIdItemSave, QRect(175, 215, 60, 20)},
        {kIdItemCancel, QRect(240, 215, 60, 20)},
    };
    for (const auto& button : buttons) {
        auto* made = new CNBButton(&view);
        // The view looks its controls up by id, so a button without one would not be found.
        NBSetControlId(made, button.id);
        made->setGeometry(button.rect);
    }
}

// CItemDlgView is abstract; the stub fills in the pure virtual operations, so what runs in these
// tests is the base's own tab and layout code.
class CTabbedView : public NBStubItemView<CItemDlgView> {};

// Works on a bare view, with no document, record or host frame: tabs and layout must not need any
// of them.
class ItemDlgViewTabsTest : public ::testing::Test {
protected:
    void SetUp() override {
        NBRegisterTemplate(kTabbedTemplate, {"Tabbed", QSize(210, 160), BuildTabbedItem});
        NBRegisterTemplate(kPlainPageTemplate, {"Page", QSize(100, 60), [](QWidget&) {}});
        ASSERT_TRUE(m_view.CreateFromTemplate(kTabbedTemplate, nullptr, &m_parent, TView::kStretch,
                                              TView::kStretch));
        // The size comes before InitializeView, so that the layout starts from 310 by 240, the
        // size the resize test counts its growth from.
        m_view.resize(310, 240);
        m_view.InitializeView();
        m_tabs = qobject_cast<CNBTabCtrl*>(NBFindControl(&m_view, kIdItemTabs));
        ASSERT_NE(m_tabs, nullptr);
        // The pages are added after InitializeView, so the view must already be able to work with
        // a tab control that was empty when it was found.
        m_first = CNBTabCtrl::AddPage(m_tabs, kPlainPageTemplate, "First");
        m_second = CNBTabCtrl::AddPage(m_tabs, kPlainPageTemplate, "Second");
        // isVisible is false for every child of a hidden window, so the page checks need the
        // parent shown.
        m_parent.show();
    }
    void TearDown() override { NBClearTemplates(); }

    // Declared before the view on purpose. The view is destroyed first and leaves its parent; the
    // other way round the parent would delete a child that is a member here.
    QWidget m_parent;
    CTabbedView m_view;
    CNBTabCtrl* m_tabs = nullptr;
    QWidget* m_first = nullptr;
    QWidget* m_second = nullptr;
};

TEST_F(ItemDlgViewTabsTest, SelectingATabHidesAndDisablesTheOldPageAndShowsTheNew) {
    EXPECT_TRUE(m_first->isVisible());
    // The selection made by code, which has to hide and show the pages just as a click on the
    // strip does.
    m_view.SelectTab(1);
    EXPECT_FALSE(m_first->isVisible());
    EXPECT_FALSE(m_first->isEnabled());
    EXPECT_TRUE(m_second->isVisible());
    EXPECT_TRUE(m_second->isEnabled());
    // The person clicks the first tab: the same through the notices.
    m_tabs->GetTabBar()->setCurrentIndex(0);
    EXPECT_TRUE(m_first->isVisible());
    EXPECT_TRUE(m_first->isEnabled());
    EXPECT_FALSE(m_second->isVisible());
    EXPECT_FALSE(m_second->isEnabled());
    m_view.SelectTab(0);  // already selected: nothing
    // The control has two pages, so index 5 must leave the first page visible.
    m_view.SelectTab(5);  // no such tab: nothing
    EXPECT_TRUE(m_first->isVisible());
}

TEST_F(ItemDlgViewTabsTest, AResizeStretchesTheTabsAndMovesTheButtonsByTheirRules) {
    const auto at = [&](int32_t id) { return NBFindControl(&m_view, id)->geometry(); };
    const QRect tabs = m_tabs->geometry();
    const QRect cancel = at(kIdItemCancel);
    const QRect save = at(kIdItemSave);
    const QRect locked = at(kIdItemLockedBy);
    const QRect previous = at(kIdItemPrevious);
    const QRect next = at(kIdItemNext);
    // Grows the view by 40 across and 25 down, two different amounts, so that mixed-up axes would
    // show.
    m_view.resize(310 + 40, 240 + 25);
    QApplication::processEvents();
    // The tabs keep their top left corner and grow: 300 by 200 becomes 340 by 225.
    EXPECT_EQ(m_tabs->geometry(), tabs.adjusted(0, 0, 40, 25));
    // The right-hand buttons keep their size and their distance to the lower right corner: Cancel
    // goes from (240, 215) to (280, 240).
    EXPECT_EQ(at(kIdItemCancel), cancel.translated(40, 25));
    EXPECT_EQ(at(kIdItemSave), save.translated(40, 25));
    EXPECT_EQ(at(kIdItemLockedBy), locked.translated(40, 25));
    // The left-hand buttons only move down: Previous goes from (5, 215) to (5, 240).
    EXPECT_EQ(at(kIdItemPrevious), previous.translated(0, 25));
    EXPECT_EQ(at(kIdItemNext), next.translated(0, 25));
}

}  // namespace nb_item_dlg_view_tabs_test

/*
 * Runs modal record windows in their real event loop and checks how they end and what their view
 * hears. Since DoModal blocks, the test's actions are queued as zero timers and run from inside
 * the loop. RunModal does this for a list of steps, and two tests with windows of their own set
 * their timers directly. The stub views record change lists, lookup flags and page codes, and the
 * recorder m_boxes collects message boxes, so a test can also show that no question was asked.
 */
#include "client/windows/items/item_dlg_dialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QPushButton>
#include <QTimer>

#include "client/shell/app/nimbra_app.h"
#include "client/shell/base/app_base.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/db_doc.h"
#include "client/shell/manager/window_manager.h"
#include "client/widgets/control_id.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/message_box.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "client/windows/items/display_settings_tab.h"
#include "client/windows/items/item_tab_ctrl.h"
#include "client/windows/items/test_stub_item_view.h"
#include "model/items/change_notification.h"
#include "model/users/system.h"
#include "tests/support/temp_folder.h"

namespace nb_item_dlg_dialog_test {

constexpr int32_t kModalTemplate = 9311;
constexpr int32_t kKindSystem = kItemKindSystem;
constexpr int32_t kPagedTemplate = 9312;
constexpr int32_t kPlainPageTemplate = 9313;

void BuildModalView(QWidget& view) {
    // The rectangles are dialog units inside the 170 by 100 the template is registered with: the
    // rightmost button ends at 124 + 40 = 164 and the lowest edge is 80 + 14 = 94.
    const CNBDialogUnits units(view.font());
    const struct {
        int32_t id;
        const char* text;
        QRect rect;
    } buttons[] = {{kIdItemPrevious, "<", QRect(4, 80, 16, 14)},
                   {kIdItemNext, ">", QRect(22, 80, 16, 14)},
                   {kIdItemLockedBy, "?", QRect(60, 80, 16, 14)},
                   {kIdItemCancel, "Cancel", QRect(80, 80, 40, 14)},
                   {kIdItemSave, "OK", QRect(124, 80, 40, 14)}};
    for (const auto& [id, text, rect] : buttons) {
        auto* button = new CNBButton(&view);
        NBSetControlId(button, id);
        button->setText(QString::fromLatin1(text));
        button->setGeometry(units.ToPixels(rect));
    }
}

// The modal template with the tab control of the pages.
void BuildPagedView(QWidget& view) {
    BuildModalView(view);
    auto* tabs = new CNBTabCtrl(&view);
    NBSetControlId(tabs, kIdItemTabs);
    // The tab control ends at 4 + 74 = 78, just above the buttons that start at 80, and at 4 + 340
    // = 344 of the 350 units of width.
    tabs->setGeometry(CNBDialogUnits(view.font()).ToPixels(QRect(4, 4, 340, 74)));
}

// A test configuration edited modally; the test says whether it changed.
class ModalSystemView : public NBStubItemView<CItemDlgDialogView> {
public:
    void OnRecordChanged(const CChangeNotificationList& changes) override {
        // The size of each list is noted before the stub's own handling runs, so one entry stands
        // for one delivered list.
        m_changeCounts.push_back(changes.GetCount());
        NBStubItemView::OnRecordChanged(changes);
    }
    void OnLookupsChanged(int32_t flags) override { m_lookupFlags.push_back(flags); }

    std::vector<int64_t> m_changeCounts;
    std::vector<int32_t> m_lookupFlags;
};

class ModalSystemWindow : public CItemDlgDialogBase {
public:
    explicit ModalSystemWindow(CHVDoc& document) : CItemDlgDialogBase(document) {
        // The template id has to be known before the dialog initialises, so it is set on
        // construction.
        SetViewTemplateId(kModalTemplate);
    }
    TView* GetView() override { return &m_view; }

    ModalSystemView m_view;
};

// A modal view with a plain page and the display-settings page.
class PagedSystemView : public ModalSystemView {
public:
    void InitializeView() override {
        // The stub initialises first, and only then is the tab control looked up by its id. The
        // order of the AddPage calls gives the tab numbers: the plain page is 0 and the display
        // settings are 1. The owner is set before its page is added, so no event can come up
        // without one.
        ModalSystemView::InitializeView();
        auto* tabs = qobject_cast<CNBTabCtrl*>(NBFindControl(this, kIdItemTabs));
        m_pPlain = CNBTabCtrl::AddPage(tabs, kPlainPageTemplate, "General");
        m_display.SetOwnerView(this);
        CNBTabCtrl::AddPage(tabs, kDisplaySettingsTemplate, "Display Settings", &m_display);
    }
    void OnPageNotify(int32_t code, int32_t* result) override {
        // A code is noted only when the result came in as a pointer to 0. Anything else is noted
        // as -1, which matches no page code.
        m_codes.push_back(result != nullptr && *result == 0 ? code : -1);
    }

    QWidget* m_pPlain = nullptr;
    CDisplaySettingsTab m_display;
    std::vector<int32_t> m_codes;
};

class PagedSystemWindow : public CItemDlgDialogBase {
public:
    explicit PagedSystemWindow(CHVDoc& document) : CItemDlgDialogBase(document) {
        SetViewTemplateId(kPagedTemplate);
    }
    TView* GetView() override { return &m_view; }

    PagedSystemView m_view;
};

class ItemDlgDialogTest : public ::testing::Test {
protected:
    ItemDlgDialogTest() : m_registry("NIMBRA_REGISTRY_USER", m_folder.Path("registry")) {}
    void SetUp() override {
        // The templates are registered before any window runs, since a dialog finds its layout by
        // template id.
        NBRegisterTemplate(kModalTemplate, {"System", QSize(170, 100), BuildModalView});
        NBRegisterTemplate(kPagedTemplate, {"System", QSize(350, 100), BuildPagedView});
        NBRegisterTemplate(kPlainPageTemplate, {"", QSize(100, 40), [](QWidget&) {}});
        NBRegisterDisplaySettingsTemplate();
        Open(2);
    }
    // Without a server: the view mode, or an add, sends nothing on closing.
    void Open(int16_t mode) {
        // No ids and no record are passed; a test that needs a record puts it into the view
        // itself.
        m_window.SetOpenParameters(&m_document, kKindSystem, mode, nullptr, 1, false, nullptr);
    }
    void TearDown() override {
        NBClearTemplates();
        // The forced logoff flag outlives a test, and Close looks at it, so it is reset for the
        // next one.
        NBSetLogoffForced(false);
    }

    // Runs the steps one after the other inside the dialog's own loop, each
    // once the one before has returned to the loop and only while the
    // dialog is open; a dialog still open after the last step is closed,
    // and counted.
    int32_t RunModal(std::vector<std::function<void()>> steps) {
        // The steps are kept in a member because they run later, from timers, one at a time. The
        // first timer is set before DoModal and fires once the loop is running.
        m_steps = std::move(steps);
        QTimer::singleShot(0, &m_window, [this] { RunStep(0); });
        return m_window.DoModal();
    }
    void RunStep(size_t index) {
        // A step may have ended the dialog. The timer it left behind then stops here, and the
        // remaining steps are not run.
        if (!m_window.isVisible()) {
            return;
        }
        // With two steps this is reached at index 2. Ending the dialog here keeps a test from
        // hanging, and the count shows that no step had closed it.
        if (index == m_steps.size()) {
            ++m_nLeftOpen;
            m_window.done(QDialog::Rejected);
            return;
        }
        ++m_nStepsRun;
        m_steps[index]();
        // The next step is queued only after this one has returned, so deferred work of the dialog
        // gets its turn in between.
        QTimer::singleShot(0, &m_window, [this, index] { RunStep(index + 1); });
    }

    // The order of these members matters: the registry setting takes its path from the folder, and
    // the window holds a reference to the document. Destruction runs backwards, so the window goes
    // before the document.
    NBTempFolder m_folder;
    NBScopedEnv m_registry;
    CNBMessageBoxRecorder m_boxes;
    CDBDoc m_document;
    ModalSystemWindow m_window{m_document};
    std::vector<std::function<void()>> m_steps;
    int m_nStepsRun = 0;
    int m_nLeftOpen = 0;
};

TEST_F(ItemDlgDialogTest, CloseEndsTheLoopWithCancel) {
    bool visibleInside = false;
    const int32_t result = RunModal({[&] {
        visibleInside = m_window.isVisible();
        m_window.Close();
    }});
    EXPECT_TRUE(visibleInside);
    EXPECT_EQ(result, kIdCancel);
    EXPECT_EQ(m_window.GetResultCode(), kIdCancel);
    // The fallback in RunStep also ends with cancel, so the result alone would not show that Close
    // did it. A count of 0 does.
    EXPECT_EQ(m_nLeftOpen, 0);
    EXPECT_TRUE(m_boxes.Texts().empty());
}

// The view knows its modal host before it initialises: Locked By? does
// nothing there (an MDI window would say it found no lock).
TEST_F(ItemDlgDialogTest, TheViewIsHostedModallyAndItsLockedByDoesNothing) {
    Open(1);
    m_window.m_view.SetRecord(std::make_unique<CSystem>());
    RunModal({[&] {
                  EXPECT_EQ(m_window.m_view.GetHost(), &m_window);
                  m_window.m_view.OnLockedBy();
              },
              [&] { m_window.EndWithResult(kIdOk, nullptr); }});
    EXPECT_TRUE(m_boxes.Texts().empty());
}

// The pages of a modal view: the first shows, the display settings show
// once chosen and hand their events to the modal view.
TEST_F(ItemDlgDialogTest, PagesOfAModalViewShowByTabAndReachTheView) {
    // This test needs the paged window, so it uses one of its own and a single timer in place of
    // RunModal.
    PagedSystemWindow window(m_document);
    window.SetOpenParameters(&m_document, kKindSystem, 2, nullptr, 1, false, nullptr);
    bool firstShown = false;
    bool displayHidden = false;
    // The first two values are read before SelectTab and checked after the loop. They show the
    // state the view opened in: page 0 visible, page 1 hidden.
    QTimer::singleShot(0, &window, [&] {
        firstShown = window.m_view.m_pPlain != nullptr && window.m_view.m_pPlain->isVisible();
        displayHidden = !window.m_view.m_display.isVisible();
        window.m_view.SelectTab(1);
        EXPECT_TRUE(window.m_view.m_display.isVisible());
        EXPECT_FALSE(window.m_view.m_pPlain->isVisible());
        qobject_cast<QPushButton*>(NBFindControl(&window.m_view.m_display, kIdDisplayUp))->click();
        window.Close();
    });
    EXPECT_EQ(window.DoModal(), kIdCancel);
    EXPECT_TRUE(firstShown);
    EXPECT_TRUE(displayHidden);
    // Exactly one code is expected, 4 for Up. A result that was not cleared would have been noted
    // as -1.
    EXPECT_EQ(window.m_view.m_codes, std::vector<int32_t>{kDisplayNotifyUp});
}

TEST_F(ItemDlgDialogTest, AConcreteWindowEndsWithItsOwnResultAndObject) {
    auto edited = std::make_unique<CSystem>();
    // The address is noted before the move, so the test can show that the very same object comes
    // back and not a copy. GetResultObject only looks at it; TakeResultObject hands it over.
    const CItemToZaziz* given = edited.get();
    const int32_t result = RunModal({[&] { m_window.EndWithResult(kIdOk, std::move(edited)); }});
    EXPECT_EQ(result, kIdOk);
    EXPECT_EQ(m_window.GetResultCode(), kIdOk);
    EXPECT_EQ(m_window.GetResultObject(), given);
    EXPECT_EQ(m_window.TakeResultObject().get(), given);
}

TEST_F(ItemDlgDialogTest, AChangeListInsideTheLoopReachesTheView) {
    // The record is what lets the changes through: the window drops them while its view has none.
    m_window.m_view.SetRecord(std::make_unique<CSystem>());
    CChangeNotificationList changes;
    changes.AddNotification(7, kKindSystem, 3);
    CWindowManager* manager = m_document.GetWindowManager();
    ASSERT_NE(manager, nullptr);
    // The calls go through the manager and not to the window, so the sign-on made during
    // initialisation is tested as well. One notification gives one list with a count of 1.
    RunModal({[&] {
                  manager->OnChangeNotifications(changes);
                  manager->OnLookupsChanged(0x2000);
              },
              [&] { m_window.Close(); }});
    EXPECT_EQ(m_window.m_view.m_changeCounts, std::vector<int64_t>{1});
    EXPECT_EQ(m_window.m_view.m_lookupFlags, std::vector<int32_t>{0x2000});
    // Once the loop is over the window hears nothing more.
    manager->OnChangeNotifications(changes);
    // Closing went through done, which signed the window off, so the same list sent again leaves
    // the count of entries at 1.
    EXPECT_EQ(m_window.m_view.m_changeCounts.size(), 1u);
}

TEST_F(ItemDlgDialogTest, WithoutARecordTheViewHearsNoChanges) {
    CChangeNotificationList changes;
    changes.AddNotification(7, kKindSystem, 3);
    // The window is signed on here just as in the test before; only the missing record keeps the
    // list from the view.
    RunModal({[&] { m_document.GetWindowManager()->OnChangeNotifications(changes); },
              [&] { m_window.Close(); }});
    EXPECT_TRUE(m_window.m_view.m_changeCounts.empty());
}

TEST_F(ItemDlgDialogTest, AForcedLogoffEndsTheLoopWithCancelAndNoQuestion) {
    // Closing this changed add window would ask.
    Open(3);
    CNimbraApp app;
    m_window.m_view.SetRecord(std::make_unique<CSystem>());
    m_window.m_view.m_bChanged = true;
    // The second step must not run: the logoff has hidden the dialog, and RunStep stops there.
    // That is why one step is counted in the end.
    const int32_t result = RunModal({[&] { app.ForceLogoff(); }, [&] { ADD_FAILURE(); }});
    EXPECT_EQ(result, kIdCancel);
    EXPECT_EQ(m_window.GetResultCode(), kIdCancel);
    EXPECT_EQ(m_nStepsRun, 1);
    EXPECT_TRUE(m_boxes.Texts().empty());
    // The logoff itself runs from the main loop, after the dialog's.
    QApplication::processEvents();
    EXPECT_FALSE(app.IsForcedLogoffQueued());
}

// Close and Escape both ask about a changed record; Cancel there keeps the
// loop running, and the next close of the unchanged record ends it.
TEST_F(ItemDlgDialogTest, CancelAtTheQuestionKeepsTheLoopRunning) {
    // Both ways need the same outcome: Close is called directly, while Escape arrives as a key
    // press and is turned into Close by the dialog.
    const std::function<void(QDialog&)> closings[] = {
        [](QDialog& dialog) { static_cast<CItemDlgDialogBase&>(dialog).Close(); },
        [](QDialog& dialog) { nb_widget_input::KeyClick(&dialog, Qt::Key_Escape); },
    };
    for (size_t way = 0; way < std::size(closings); ++way) {
        ModalSystemWindow window(m_document);
        window.SetOpenParameters(&m_document, kKindSystem, 3, nullptr, 1, false, nullptr);
        window.m_view.SetRecord(std::make_unique<CSystem>());
        window.m_view.m_bChanged = true;
        m_boxes.Clear();
        // One answer is queued for one question. The second close finds the record unchanged and
        // must not ask, so a single text is expected at the end.
        m_boxes.QueueAnswer(kIdCancel);
        bool stillOpen = false;
        bool endedByStep = false;
        QTimer::singleShot(0, &window, [&] {
            closings[way](window);
            stillOpen = window.isVisible();
            // The second try is queued rather than made at once, so it can only run if the loop is
            // still alive after the cancelled close.
            QTimer::singleShot(0, &window, [&] {
                window.m_view.m_bChanged = false;
                closings[way](window);
                endedByStep = !window.isVisible();
                if (!endedByStep) {
                    // Ending with Accepted keeps a dialog that did not close from blocking the
                    // test, and gives a result other than the expected cancel.
                    window.done(QDialog::Accepted);
                }
            });
        });
        EXPECT_EQ(window.DoModal(), kIdCancel) << way;
        EXPECT_TRUE(stillOpen) << way;
        EXPECT_TRUE(endedByStep) << way;
        EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{kItemSaveQuestion}) << way;
    }
}

}  // namespace nb_item_dlg_dialog_test

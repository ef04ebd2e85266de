/*
 * Tests an MDI child window and a modal dialog window that host views built from registered
 * templates. The fixture acts as the frame host, so windows open in its own MDI area, menu calls
 * are recorded and stored positions go to a temporary registry folder. A test opens a window,
 * usually sets it up while it is still hidden, calls PlaceWindow or LoadWindowPosition and then
 * checks geometry, flags and recorded calls. The dialog's modal run goes through a replaceable
 * runner that calls a check function instead of entering an event loop.
 */
#include "client/shell/bases/window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>

#include "client/shell/base/template_registry.h"
#include "client/shell/bases/dialog_window.h"
#include "client/shell/bases/frame_host.h"
#include "client/shell/bases/view.h"
#include "client/shell/bases/window_position.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/widget_test_input.h"
#include "common/registry/program_keys.h"
#include "tests/support/temp_folder.h"

namespace nb_window_test {

constexpr int32_t kFormTemplate = 9101;    // two edits, OK (default) and Cancel
constexpr int32_t kCornerTemplate = 9102;  // one button, no OK or Cancel
constexpr int32_t kMissingTemplate = 9199;
constexpr int32_t kFirstEdit = 1001;
constexpr int32_t kSecondEdit = 1002;
constexpr int32_t kOk = 1;
constexpr int32_t kCancel = 2;
constexpr int32_t kCornerButton = 1003;

// The parent owns the controls. Their creation order is Qt's tab order, first edit, second edit,
// OK, Cancel, and the key test counts on it for its wrap-around cases.
void BuildForm(QWidget& parent) {
    auto* first = new QLineEdit(&parent);
    NBSetControlId(first, kFirstEdit);
    first->setGeometry(10, 10, 120, 22);
    auto* second = new QLineEdit(&parent);
    NBSetControlId(second, kSecondEdit);
    second->setGeometry(10, 40, 120, 22);
    auto* ok = new QPushButton(QStringLiteral("OK"), &parent);
    NBSetControlId(ok, kOk);
    ok->setGeometry(10, 70, 60, 24);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &parent);
    NBSetControlId(cancel, kCancel);
    cancel->setGeometry(80, 70, 60, 24);
}

// No control here has id 2, so Escape finds no button to press in this view.
void BuildCorner(QWidget& parent) {
    auto* button = new QPushButton(QStringLiteral("Go"), &parent);
    NBSetControlId(button, kCornerButton);
    button->setGeometry(4, 4, 60, 24);
}

// Records what the frame does to its view: which frame was attached and how many times the view
// was initialised. OnCommand claims the single id in m_nOwnCommand, so a test can choose whether
// the view or the window gets a command.
class TestView : public TDialogView {
public:
    void AttachToFrame(TViewFrame* frame) override { m_pAttached = frame; }
    void InitializeView() override { ++m_nInitialised; }
    bool OnCommand(int32_t id) override { return id == m_nOwnCommand; }

    TViewFrame* m_pAttached = nullptr;
    int m_nInitialised = 0;
    int32_t m_nOwnCommand = 0;
};

// Gives the window its template id before Open needs it. Both views are members, so they are
// destroyed before the Qt base class deletes its remaining children, and neither is deleted a
// second time as a child.
class TestWindow : public TWindow {
public:
    explicit TestWindow(int32_t templateId = kFormTemplate) { SetViewTemplateId(templateId); }
    TView* GetView() override { return &m_view; }
    void OnMdiActivate(bool active) override {
        // Recorded before the base class acts; the call is then passed on, so the window's own
        // activation work still runs.
        m_activations.push_back(active);
        TWindow::OnMdiActivate(active);
    }

    TestView m_view;
    // A second view, placed by the test.
    TestView m_corner;
    std::vector<bool> m_activations;
};

class TestDialog : public TDialogWindow {
public:
    explicit TestDialog(int32_t templateId = kFormTemplate) { SetViewTemplateId(templateId); }
    TView* GetView() override { return &m_view; }

    TestView m_view;
};

// Counts the clicks of a view's button.
int* CountClicks(QWidget* view, int32_t id, int& clicks) {
    auto* button = qobject_cast<QPushButton*>(NBFindControl(view, id));
    // With no such button nothing is connected and the count stays as it was.
    if (button != nullptr) {
        // The lambda holds a reference, so the counter must live as long as the button can be
        // clicked.
        QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    }
    return &clicks;
}

// A main window of the test's own with its MDI client, standing in for the
// main frame; positions go to a registry folder of the test's own.
class WindowTest : public ::testing::Test, public CNBFrameHost {
protected:
    void SetUp() override {
        // A failure here makes gtest skip the test body, but TearDown still runs.
        ASSERT_TRUE(m_registry.Ok());
        NBRegisterTemplate(kFormTemplate, {"Form", QSize(80, 60), BuildForm});
        NBRegisterTemplate(kCornerTemplate, {"Corner", QSize(40, 20), BuildCorner});
        m_pArea = new QMdiArea;
        // The main window takes ownership of the area, so m_pArea is a plain pointer and is not
        // deleted by the fixture.
        m_main.setCentralWidget(m_pArea);
        m_main.resize(900, 700);
        // Shown before a window opens, so the MDI viewport has its real size when placements are
        // computed from it.
        nb_widget_input::ShowNow(&m_main);
        m_pPrevious = NBSetFrameHost(this);
    }
    void TearDown() override {
        // The earlier host comes back before the fixture dies, so the global pointer does not
        // outlive it. Windows a test leaves open are deleted later, together with m_main.
        NBSetFrameHost(m_pPrevious);
        NBClearTemplates();
    }

    QMdiArea* GetMdiArea() override { return m_pArea; }
    void RemoveEditMenuCommand(int32_t id, bool withSeparator) override {
        // Kept in call order, as the menu test compares ids, separator flags and order in one go.
        m_removed.emplace_back(id, withSeparator);
    }
    void InsertEditMenuCommands(const std::vector<int32_t>& ids) override { (void)ids; }
    // Reading the flag clears it: after true is set, the first call answers true and the next one
    // false.
    bool TakeLastMaximized() override { return std::exchange(m_bLastMaximized, false); }

    // The viewport is the part of the area that child windows sit in, so positions and centring
    // are measured against it and not against the main window.
    QSize ClientSize() const { return m_pArea->viewport()->size(); }

    void StorePosition(const char* name, const std::string& bytes) {
        CNBKeyStore store(NBRegHive::kUser);
        // A failed assertion returns from this helper alone; the calling test goes on.
        ASSERT_TRUE(store.SetBinary(GetProgramKeyPath(NBProgram::kClient), name, bytes));
    }
    std::string StoredPosition(const char* name) {
        CNBKeyStore store(NBRegHive::kUser);
        std::string bytes;
        // The result is not looked at; callers pass the bytes to Decode and assert that it
        // succeeds.
        store.GetBinary(GetProgramKeyPath(NBProgram::kClient), name, bytes);
        return bytes;
    }

    // Opened (not placed) in the MDI client; the client deletes it.
    TestWindow* OpenWindow(int32_t templateId = kFormTemplate) {
        auto* window = new TestWindow(templateId);
        EXPECT_TRUE(window->Open());
        return window;
    }

    // Must be declared before m_user, whose initialiser reads Root(). Members are destroyed in
    // reverse, so the environment variable is put back before the folder goes.
    NBTempFolder m_registry;
    NBScopedEnv m_user{kNBRegistryUserEnv, m_registry.Root()};
    QMainWindow m_main;
    QMdiArea* m_pArea = nullptr;
    CNBFrameHost* m_pPrevious = nullptr;
    std::vector<std::pair<int32_t, bool>> m_removed;
    bool m_bLastMaximized = false;
};

TEST_F(WindowTest, OpensAroundItsTemplateBuiltViewHiddenUntilPlaced) {
    // Neither of the values the window writes, 1 on placing and 0 on closing, so an untouched flag
    // can be told from a written one.
    int32_t open = -1;
    auto* window = OpenWindow();
    window->SetOpenFlag(&open);
    TestView& view = window->m_view;

    EXPECT_EQ(view.m_pAttached, window);
    EXPECT_EQ(view.GetFrame(), window);
    EXPECT_EQ(view.m_nInitialised, 1);
    EXPECT_EQ(NBGetControlId(&view), kFormTemplate);
    ASSERT_NE(NBFindControl(&view, kSecondEdit), nullptr);
    EXPECT_EQ(window->GetViews(), std::vector<TView*>{&view});
    EXPECT_EQ(view.geometry(), QRect(QPoint(0, 0), view.GetNaturalSize()));
    QPoint minimum, maximum;
    window->GetZazizSizes(minimum, maximum);
    // Opening makes the window's first size its minimum as well, so the user cannot shrink it
    // below the view.
    EXPECT_EQ(QSize(minimum.x(), minimum.y()), window->size());
    EXPECT_EQ(maximum, QPoint(-1, -1));
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(open, -1);

    window->PlaceWindow();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(view.isVisible());
    // The frame is its view and the borders round it, and no smaller.
    EXPECT_EQ(window->widget()->size(), view.GetNaturalSize());
    EXPECT_EQ(m_pArea->currentSubWindow(), window);
    EXPECT_EQ(open, 1);

    // A QPointer turns null when its object is destroyed, which shows below that closing really
    // deletes the window.
    QPointer<TWindow> alive(window);
    EXPECT_TRUE(window->RouteCommand(TViewFrame::kIdCloseWindow));
    EXPECT_EQ(open, 0);
    // Closing takes the window off the MDI area at once, while the object itself still waits for
    // its deferred deletion.
    EXPECT_TRUE(m_pArea->subWindowList().isEmpty());
    // No event loop runs here and processEvents leaves deferred deletions alone, so they are
    // delivered by hand. After this the window pointer dangles.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

TEST_F(WindowTest, AnUnregisteredTemplateOpensNothing) {
    // On the stack, since a window that fails to open is not handed to the MDI client and nobody
    // else would delete it.
    TestWindow window(kMissingTemplate);
    EXPECT_FALSE(window.Open());
    EXPECT_TRUE(m_pArea->subWindowList().isEmpty());
    EXPECT_EQ(window.m_view.GetTemplateId(), 0);
    EXPECT_EQ(window.m_view.m_pAttached, nullptr);

    TestView byName;
    EXPECT_FALSE(byName.CreateByName("NoSuchTemplate", nullptr, 0, 0));
    EXPECT_EQ(byName.GetTemplateName(), "");

    // With no frame host there is no MDI client to open into, so Open must fail even though the
    // default template is registered.
    NBSetFrameHost(nullptr);
    TestWindow noFrame;
    EXPECT_FALSE(noFrame.Open());
    // Put back before the locals are destroyed at the end of the test.
    NBSetFrameHost(this);
}

TEST_F(WindowTest, ViewsFollowTheFrameByTheirAnchors) {
    struct Case {
        int32_t horizontal, vertical;
        // Added to left, top, right and bottom when the frame grows by (dx, dy).
        bool leftMoves, topMoves, rightMoves, bottomMoves;
    };
    // The flags tell which edges follow the growth. With dx = 120, kStretch keeps left and moves
    // right, so the view gets 120 wider; kMoveHorizontal moves both edges and keeps the width;
    // kFixed moves neither. The vertical anchors do the same with dy = 70.
    const Case cases[] = {
        {TView::kStretch, TView::kStretch, false, false, true, true},
        {TView::kMoveHorizontal, TView::kMoveVertical, true, true, true, true},
        {TView::kFixed, TView::kFixed, false, false, false, false},
        {TView::kMoveHorizontal, TView::kStretch, true, false, true, true},
        {TView::kFixed, TView::kMoveVertical, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.horizontal << ", " << c.vertical);
        auto* window = OpenWindow();
        window->PlaceWindow();
        TestView& corner = window->m_corner;
        ASSERT_TRUE(corner.CreateById(kCornerTemplate, window, c.horizontal, c.vertical));
        const QSize client = window->widget()->size();
        // Set flush with the bottom-right corner before the frame takes the view, so the geometry
        // read next is the starting point the growth is measured from.
        corner.move(client.width() - corner.width(), client.height() - corner.height());
        window->AddView(&corner);
        const QRect before = corner.geometry();

        const int dx = 120, dy = 70;
        // The borders keep their width, so growing the frame by 120 x 70 grows its client by the
        // same amount.
        window->resize(window->width() + dx, window->height() + dy);
        const QRect after = corner.geometry();
        EXPECT_EQ(after.left(), before.left() + (c.leftMoves ? dx : 0));
        EXPECT_EQ(after.top(), before.top() + (c.topMoves ? dy : 0));
        EXPECT_EQ(after.right(), before.right() + (c.rightMoves ? dx : 0));
        EXPECT_EQ(after.bottom(), before.bottom() + (c.bottomMoves ? dy : 0));
        if (c.horizontal == TView::kMoveHorizontal && c.vertical == TView::kMoveVertical) {
            // Still in the bottom-right corner; the first view stretched.
            EXPECT_EQ(after.bottomRight(), QRect(QPoint(), window->widget()->size()).bottomRight());
            EXPECT_EQ(window->m_view.width(), window->m_view.GetNaturalSize().width() + dx);
        }

        // Minimised and back: no view moves.
        window->showMinimized();
        // Lets the state change and its resize events arrive before the window is restored.
        QApplication::processEvents();
        window->showNormal();
        QApplication::processEvents();
        EXPECT_EQ(corner.geometry(), after);
        EXPECT_EQ(window->m_view.width(), window->m_view.GetNaturalSize().width() + dx);
        // Deleted at once, so the next case starts with an empty MDI client.
        delete window;
    }
}

TEST_F(WindowTest, PositionsRoundTripTheNormalRectangle) {
    auto* window = OpenWindow();
    window->SetPositionValueName("FormPos");
    window->PlaceWindow();
    // This is the rectangle that must be saved, although the window is maximised when the saving
    // happens.
    window->setGeometry(40, 30, 400, 260);
    window->showMaximized();
    QApplication::processEvents();
    ASSERT_TRUE(window->isMaximized());
    window->SaveWindowPosition();

    CNBWindowPosition stored;
    ASSERT_TRUE(CNBWindowPosition::Decode(StoredPosition("FormPos"), stored));
    EXPECT_EQ(stored.nVisible, 1);
    EXPECT_EQ(stored.nState, CNBWindowPosition::kMaximised);
    EXPECT_EQ(stored.rect, QRect(40, 30, 400, 260));

    window->showNormal();
    // The part outside the client is cut off, not shifted in. A 400 x 260 window at (-15, -25)
    // ends at 385 and 235, so the stored rectangle runs from (0, 0) to the inclusive corner (384,
    // 234).
    window->move(-15, -25);
    window->SaveWindowPosition();
    ASSERT_TRUE(CNBWindowPosition::Decode(StoredPosition("FormPos"), stored));
    EXPECT_EQ(stored.nState, 0);
    EXPECT_EQ(stored.rect, QRect(QPoint(0, 0), QPoint(384, 234)));
}

TEST_F(WindowTest, LoadingAStoredPosition) {
    struct Case {
        const char* what;
        int32_t visible;
        QRect rect;
        bool hidden;
        QRect expected;
        bool shown;
    };
    const QSize client = ClientSize();
    // The window is shown when the stored value says visible and the caller did not ask for
    // hidden. A rectangle that lies wholly outside the client keeps its size and goes to (0, 0).
    const Case cases[] = {
        {"visible", 1, {50, 60, 300, 200}, false, {50, 60, 300, 200}, true},
        {"hidden asked", 1, {50, 60, 300, 200}, true, {50, 60, 300, 200}, false},
        {"saved hidden", 0, {50, 60, 300, 200}, false, {50, 60, 300, 200}, false},
        {"off the client", 1, {client.width() + 10, 5, 300, 200}, false, {0, 0, 300, 200}, true},
        {"above the client", 1, {20, -400, 300, 200}, false, {0, 0, 300, 200}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CNBWindowPosition position;
        position.nVisible = c.visible;
        position.rect = c.rect;
        std::string bytes = position.Encode();
        if (c.rect.top() < 0) {
            // A value another program wrote: its top really negative.
            bytes[10] = bytes[11] = bytes[12] = bytes[13] = '\0';
            // The bottom is stored as top plus height, -400 + 200 = -200, one more than
            // QRect::bottom() would give.
            const int32_t top = c.rect.top(), bottom = c.rect.top() + c.rect.height();
            // Copied as raw bytes because offsets 10 and 18 are not multiples of four, so writing
            // through an int32_t pointer could be misaligned.
            std::memcpy(&bytes[10], &top, 4);
            std::memcpy(&bytes[18], &bottom, 4);
        }
        StorePosition("FormPos", bytes);
        auto* window = OpenWindow();
        window->SetPositionValueName("FormPos");
        // The result is the stored visibility, not whether the window ends up shown: in the
        // "hidden asked" case it is 1 while the window stays hidden.
        EXPECT_EQ(window->LoadWindowPosition(c.hidden, {620, 430}, {400, 200}, {-1, -1}),
                  c.visible);
        EXPECT_EQ(window->geometry(), c.expected);
        EXPECT_EQ(window->isVisible(), c.shown);
        delete window;
    }
}

TEST_F(WindowTest, WithoutAStoredPositionTheDefaultPlacementHolds) {
    // A short value, a long one and none at all are no position.
    for (const std::string& bytes : {std::string(21, '\1'), std::string(23, '\1'), std::string()}) {
        SCOPED_TRACE(bytes.size());
        // The pass before left a 23-byte value in the registry, so the empty case has to delete it
        // to test an absent one.
        if (!bytes.empty()) {
            StorePosition("FormPos", bytes);
        } else {
            CNBKeyStore(NBRegHive::kUser)
                .DeleteValue(GetProgramKeyPath(NBProgram::kClient), "FormPos");
        }
        auto* window = OpenWindow();
        window->SetPositionValueName("FormPos");
        // Read before loading, which resizes the window; the expected default size is computed
        // from the size it had when opened.
        const QSize own = window->size();
        // Without a usable value the answer is 1, as for a window stored visible, even though the
        // caller asks for hidden.
        EXPECT_EQ(window->LoadWindowPosition(true, {620, 430}, {400, 200}, {-1, -1}), 1);
        const QSize expected =
            NBDefaultWindowSize({620, 430}, ClientSize(), own).expandedTo(QSize(400, 200));
        EXPECT_EQ(window->geometry(), QRect(QPoint(0, 0), expected));
        QPoint minimum, maximum;
        window->GetZazizSizes(minimum, maximum);
        // The minimum passed to the load replaces the one the window took from its view when it
        // opened.
        EXPECT_EQ(minimum, QPoint(400, 200));
        EXPECT_EQ(maximum, QPoint(-1, -1));
        delete window;
    }

    // No default width: centred in the MDI client.
    auto* window = OpenWindow();
    window->SetPositionValueName("NothingStored");
    EXPECT_EQ(window->LoadWindowPosition(false, {0, 0}, {400, 200}, {-1, -1}), 1);
    const QSize client = ClientSize();
    // Integer division, so an odd pixel of spare room falls to the right or the bottom.
    EXPECT_EQ(window->pos(), QPoint((client.width() - window->width()) / 2,
                                    (client.height() - window->height()) / 2));
    delete window;
}

TEST_F(WindowTest, TheDefaultSizeMeetsTheMdiClient) {
    // The client 500 x 300 (the main window sized for it), the window 200 x 100.
    m_main.resize(m_main.size() - ClientSize() + QSize(500, 300));
    QApplication::processEvents();
    ASSERT_EQ(ClientSize(), QSize(500, 300));
    auto* window = OpenWindow(kCornerTemplate);
    // Replaces the minimum set on opening before the window gets its 200 x 100 size.
    window->SetZazizSizes({-1, -1}, {-1, -1});
    window->SetWindowSize(200, 100);
    window->SetPositionValueName("NothingStored");
    EXPECT_EQ(window->LoadWindowPosition(true, {620, 430}, {100, 50}, {-1, -1}), 1);
    // The default 620 x 430 is larger than the client both ways, so the size ends at the client's
    // 500 x 300.
    EXPECT_EQ(window->geometry(), QRect(0, 0, 500, 300));
    delete window;
}

TEST_F(WindowTest, CascadedWindowsStepFromTheCount) {
    auto* first = OpenWindow();
    first->SetCascade(true);
    first->move(10, 10);
    // The count is static and shared by windows of earlier tests, so the test starts from its
    // present value and not from zero.
    const uint16_t count = TWindow::GetCascadeCount();
    first->PlaceWindow();
    EXPECT_EQ(first->pos(), NBCascadePosition(QRect(10, 10, 1, 1), ClientSize(), count));
    // The sum is an int; the cast wraps it like the 16-bit counter, so 65535 is followed by 0.
    EXPECT_EQ(TWindow::GetCascadeCount(), static_cast<uint16_t>(count + 1));

    auto* second = OpenWindow();
    second->SetCascade(true);
    second->move(10, 10);
    second->PlaceWindow();
    EXPECT_EQ(second->pos(), NBCascadePosition(QRect(10, 10, 1, 1), ClientSize(), count + 1));
    EXPECT_NE(second->pos(), first->pos());

    // Placed once: a second placement does not cascade again.
    second->move(10, 10);
    second->PlaceWindow();
    EXPECT_EQ(second->pos(), QPoint(10, 10));
    // Two windows cascaded, two steps counted: the repeated placement neither moved the second
    // window nor used up a step.
    EXPECT_EQ(TWindow::GetCascadeCount(), static_cast<uint16_t>(count + 2));
}

TEST_F(WindowTest, TheLastSessionsMaximisedStateHoldsForOneWindow) {
    m_bLastMaximized = true;
    auto* first = OpenWindow();
    first->PlaceWindow();
    EXPECT_TRUE(first->isMaximized());
    // QMdiArea by default maximises the next child it activates while the current one is
    // maximised. Restoring the first window makes sure a maximised second one could come from the
    // session flag alone.
    first->showNormal();
    auto* second = OpenWindow();
    second->PlaceWindow();
    EXPECT_FALSE(second->isMaximized());
}

TEST_F(WindowTest, LeavingTheCurrentChildTakesTheListCommandsOffTheEditMenu) {
    auto* first = OpenWindow();
    first->PlaceWindow();
    auto* second = OpenWindow();
    second->PlaceWindow();
    // Placing the second window activates it and deactivates the first, so the first has seen one
    // call of each kind.
    EXPECT_EQ(first->m_activations, (std::vector<bool>{true, false}));
    EXPECT_TRUE(second->IsActive());
    EXPECT_FALSE(first->IsActive());
    // What the first window's deactivation asks of the host, in that order. The first two removals
    // take a separator along, the others do not.
    const std::vector<std::pair<int32_t, bool>> expected = {
        {32787, true},  {32791, true},  {32788, false}, {32789, false},
        {32790, false}, {32976, false}, {32979, false}, {433, false},
        {434, false},   {467, false},   {468, false}};
    EXPECT_EQ(m_removed, expected);
}

TEST_F(WindowTest, CommandsGoToTheViewsFirst) {
    auto* window = OpenWindow();
    // The view now claims the close command, so a true result below does not mean that the window
    // closed.
    window->m_view.m_nOwnCommand = TViewFrame::kIdCloseWindow;
    window->PlaceWindow();
    EXPECT_TRUE(window->RouteCommand(TViewFrame::kIdCloseWindow));
    EXPECT_TRUE(window->isVisible());  // the view took it
    // Neither the view nor the window knows this id, so routing answers false and the caller can
    // try elsewhere.
    EXPECT_FALSE(window->RouteCommand(40000));
    CNBCommandRule rule;
    EXPECT_FALSE(window->RouteUpdateCommand(40000, rule));

    // The view lets go of the command, and the window itself answers for it. Asking for the update
    // state enables the command without carrying it out.
    window->m_view.m_nOwnCommand = 0;
    EXPECT_TRUE(window->RouteUpdateCommand(TViewFrame::kIdCloseWindow, rule));
    EXPECT_TRUE(rule.bEnabled);
}

TEST_F(WindowTest, AViewTakesTheKeysOfADialog) {
    QAction newIssue(QStringLiteral("&New"), &m_main);
    // Belongs to the main window, not the view, to show that a key the view has no use for still
    // reaches the shortcuts.
    newIssue.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    m_main.addAction(&newIssue);
    int shortcuts = 0;
    QObject::connect(&newIssue, &QAction::triggered, [&shortcuts] { ++shortcuts; });

    auto* window = OpenWindow();
    window->PlaceWindow();
    TView& view = window->m_view;
    QWidget* first = NBFindControl(&view, kFirstEdit);
    QWidget* second = NBFindControl(&view, kSecondEdit);
    QWidget* ok = NBFindControl(&view, kOk);
    QWidget* cancel = NBFindControl(&view, kCancel);
    int oks = 0, cancels = 0;
    CountClicks(&view, kOk, oks);
    CountClicks(&view, kCancel, cancels);
    // Whether a push button takes focus by Tab depends on the platform, so it is set here for the
    // tab order to be the same everywhere.
    ok->setFocusPolicy(Qt::StrongFocus);
    cancel->setFocusPolicy(Qt::StrongFocus);

    struct Case {
        const char* what;
        QWidget* from;
        int key;
        Qt::KeyboardModifiers modifiers;
        QWidget* focusAfter;
        int oks, cancels, shortcuts;
    };
    // Tab from Cancel goes back to the first edit and does not leave the view. Enter in an edit
    // presses the default button, but on a focused Cancel it presses Cancel, so the focused button
    // wins over the default.
    const Case cases[] = {
        {"Tab", first, Qt::Key_Tab, Qt::NoModifier, second, 0, 0, 0},
        {"Tab to OK", second, Qt::Key_Tab, Qt::NoModifier, ok, 0, 0, 0},
        {"Tab wraps", cancel, Qt::Key_Tab, Qt::NoModifier, first, 0, 0, 0},
        {"Shift+Tab wraps", first, Qt::Key_Backtab, Qt::ShiftModifier, cancel, 0, 0, 0},
        {"Enter presses the default", second, Qt::Key_Return, Qt::NoModifier, second, 1, 0, 0},
        {"Enter on Cancel presses it", cancel, Qt::Key_Enter, Qt::KeypadModifier, cancel, 0, 1, 0},
        {"Escape presses button 2", first, Qt::Key_Escape, Qt::NoModifier, first, 0, 1, 0},
        {"Ctrl+N is the main window's", first, Qt::Key_N, Qt::ControlModifier, first, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset for each case, so the expected counts are those of a single key press.
        oks = cancels = shortcuts = 0;
        c.from->setFocus();
        // Checked before the key is sent: if the focus did not arrive, the results below would say
        // nothing about the view.
        ASSERT_EQ(QApplication::focusWidget(), c.from);
        nb_widget_input::KeyClick(c.from, c.key, c.modifiers);
        EXPECT_EQ(QApplication::focusWidget(), c.focusAfter);
        EXPECT_EQ(oks, c.oks);
        EXPECT_EQ(cancels, c.cancels);
        EXPECT_EQ(shortcuts, c.shortcuts);
        // Escape and Enter press buttons, but unlike in a QDialog they must not close or hide the
        // view or its window.
        EXPECT_TRUE(view.isVisible());
        EXPECT_TRUE(window->isVisible());
    }

    // Without a button 2 Escape does nothing, and the view stays.
    TestView& corner = window->m_corner;
    ASSERT_TRUE(corner.CreateById(kCornerTemplate, window, 0, 0));
    window->AddView(&corner);
    corner.show();
    // The focus moves into the corner view, so Escape is handled there and not by the form with
    // its Cancel button.
    NBFindControl(&corner, kCornerButton)->setFocus();
    nb_widget_input::KeyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(corner.isVisible());
    EXPECT_TRUE(window->isVisible());
}

// Runs the dialog shown, without a loop, and answers what the check says.
class DialogRunner : public CNBModalRunner {
public:
    // Installs itself as the modal runner and keeps the earlier one for the destructor, so runners
    // must be destroyed in the reverse order of their creation.
    explicit DialogRunner(std::function<int32_t(QDialog&)> check)
        : m_check(std::move(check)), m_pPrevious(NBSetModalRunner(this)) {}
    ~DialogRunner() override { NBSetModalRunner(m_pPrevious); }
    int32_t Run(QDialog& dialog) override {
        ++m_nRuns;
        // Calling show() returns at once, unlike exec(), so the check can inspect and close the
        // visible dialog before DoModal returns.
        dialog.show();
        return m_check(dialog);
    }

    std::function<int32_t(QDialog&)> m_check;
    CNBModalRunner* m_pPrevious;
    int m_nRuns = 0;
};

TEST_F(WindowTest, TheModalWindowHostsItsViewAtTheViewsSize) {
    TestDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Dialog"));
    // The default size is 402 x 325 dialog units, whose pixel size depends on the font, so it is
    // converted here and not written as pixels.
    EXPECT_EQ(dialog.size(), QSize(CNBDialogUnits(dialog.font()).ToPixelsX(402),
                                   CNBDialogUnits(dialog.font()).ToPixelsY(325)));
    int32_t open = -1;
    dialog.SetOpenFlag(&open);
    // Runs inside DoModal further down, while the dialog is up. It captures the dialog by
    // reference, and its return value becomes DoModal's.
    DialogRunner runner([&](QDialog& shown) {
        EXPECT_TRUE(dialog.Open());
        dialog.PlaceWindow();
        EXPECT_EQ(open, 1);
        EXPECT_EQ(dialog.m_view.parentWidget(), &shown);
        EXPECT_EQ(dialog.m_view.m_nInitialised, 1);
        EXPECT_EQ(shown.size(), dialog.m_view.GetNaturalSize());
        EXPECT_TRUE(dialog.m_view.isVisible());
        dialog.Close();
        EXPECT_FALSE(shown.isVisible());
        // Close has to end the dialog as rejected; any other result would give 1 and fail the
        // check on DoModal.
        return shown.result() == QDialog::Rejected ? 2 : 1;
    });
    EXPECT_EQ(dialog.DoModal(), 2);
    EXPECT_EQ(open, 0);

    TestDialog missing(kMissingTemplate);
    // A view that cannot be built ends DoModal with -1 before the runner is reached, so the run
    // count stays at the 1 of the first dialog.
    EXPECT_EQ(missing.DoModal(), -1);
    EXPECT_EQ(runner.m_nRuns, 1);
}

TEST_F(WindowTest, TheModalWindowsDefaultPositionIsExactlyItsDefaultSize) {
    TestDialog dialog;
    // Called directly to build the view without a modal run, so this test needs no runner.
    ASSERT_TRUE(dialog.OnInitDialog());
    dialog.SetPositionValueName("NothingStored");
    QPoint minimum, maximum;
    dialog.GetZazizSizes(minimum, maximum);
    const QSize before = dialog.size();
    // A default size of 0 x 0 leaves the present size alone.
    EXPECT_EQ(dialog.LoadWindowPosition(true, {0, 0}, {10, 10}, {-1, -1}), 1);
    EXPECT_EQ(dialog.size(), before);
    EXPECT_EQ(dialog.LoadWindowPosition(true, {620, 430}, {10, 10}, {-1, -1}), 1);
    // Taken exactly, without fitting it to the client or the view as for an MDI child.
    EXPECT_EQ(dialog.geometry(), QRect(0, 0, 620, 430));
    QPoint minimumAfter, maximumAfter;
    dialog.GetZazizSizes(minimumAfter, maximumAfter);
    // The 10 x 10 minimum passed in is not taken over either, while an MDI child would adopt it.
    EXPECT_EQ(minimumAfter, minimum);
}

}  // namespace nb_window_test

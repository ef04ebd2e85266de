/*
 * Drives the tab control with synthetic mouse and key events and checks geometry, page changes,
 * ownership, tab images and focus. Pages that count their callbacks show how often the control
 * asked, loaded and announced them, and can be told to refuse. Small form structs build the
 * control inside a window as a dialog would, while a fixture writes bitmap files to a temporary
 * folder and adds it to the search path for the length of a test.
 */
#include "client/widgets/tabs/custom_tab_ctrl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>

#include "tests/support/temp_folder.h"

namespace nb_custom_tab_ctrl_test {

// Counts the calls the control makes to its page; m_bMayLeave is the answer given when the page is
// asked to let go.
class RecordingPage : public CCustomTabCtrlPage {
public:
    explicit RecordingPage(int32_t templateId) : CCustomTabCtrlPage(templateId) {}
    // Painted, not filled: the control gives its pages the tab's background.
    void paintEvent(QPaintEvent*) override {
        // Uses the page's own palette, so a screenshot shows exactly which pixels the page covers.
        QPainter(this).fillRect(rect(), palette().color(QPalette::Window));
    }
    void OnPageShown() override { ++m_nShown; }
    bool CanLeavePage() override {
        ++m_nAsked;
        return m_bMayLeave;
    }
    void LoadControls() override { ++m_nLoaded; }

    int m_nShown = 0;
    int m_nAsked = 0;
    int m_nLoaded = 0;
    bool m_bMayLeave = true;
};

// Sends press and release together, so the tab changes whichever of the two the style selects on.
void Press(QWidget* widget, QPoint at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

void ClickTab(CCustomTabCtrl& tabs, int index) {
    Press(tabs.GetTabBar(), tabs.GetTabBar()->tabRect(index).center());
}

// A press without a release is enough, since the strip acts on the key press.
void Key(QWidget* widget, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

// A fixed-size owner holding the control and two pages, as dialogs do.
struct TwoPages {
    // The first page is red and the second blue. Adding them in this order leaves the first shown
    // and the second hidden and disabled.
    TwoPages() {
        owner.setFixedSize(420, 320);
        tabs = new CCustomTabCtrl(&owner);
        tabs->setGeometry(0, 0, 400, 300);
        QPalette colours;
        colours.setColor(QPalette::Window, Qt::red);
        first.setPalette(colours);
        colours.setColor(QPalette::Window, Qt::blue);
        second.setPalette(colours);
        tabs->AddPage(521, "First", &first);
        tabs->AddPage(522, "Second", &second);
    }
    // Members are destroyed in reverse order, so the pages go before the owner and its control;
    // their entries in the control then read as null.
    QWidget owner;
    RecordingPage first{521};
    RecordingPage second{522};
    CCustomTabCtrl* tabs = nullptr;
};

TEST(CustomTabCtrl, PagesFillTheBodyTenInAndThirtyDown) {
    TwoPages form;
    // 400 less twice 10 is 380 wide; 300 less the top of 30 and a lower margin of 10 is 260 high.
    EXPECT_EQ(form.first.geometry(), QRect(10, 30, 380, 260));
    EXPECT_EQ(form.second.geometry(), QRect(10, 30, 380, 260));

    const QImage shot = form.tabs->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(400, 300));
    const QColor red(Qt::red);
    EXPECT_EQ(shot.pixelColor(10, 30), red);
    // The page's last pixel: 10 + 380 - 1 = 389 across and 30 + 260 - 1 = 289 down. The four
    // checks after it look one pixel outside each edge.
    EXPECT_EQ(shot.pixelColor(389, 289), red);
    EXPECT_NE(shot.pixelColor(9, 30), red);
    EXPECT_NE(shot.pixelColor(10, 29), red);
    EXPECT_NE(shot.pixelColor(390, 289), red);
    EXPECT_NE(shot.pixelColor(389, 290), red);
    // The strip stands wholly above the pages.
    EXPECT_LE(form.tabs->GetTabBar()->geometry().bottom(), 29);

    // A hidden control hears of its new size when it shows.
    form.owner.show();
    form.tabs->resize(500, 350);
    // Both pages follow the new size, the hidden one too: 500 - 20 = 480 and 350 - 40 = 310.
    EXPECT_EQ(form.first.geometry(), QRect(10, 30, 480, 310));
    EXPECT_EQ(form.second.geometry(), QRect(10, 30, 480, 310));
}

TEST(CustomTabCtrl, FirstPageShowsAndAnotherTabAsksTheOldPageFirst) {
    TwoPages form;
    EXPECT_TRUE(!form.first.isHidden() && form.first.isEnabled());
    EXPECT_TRUE(form.second.isHidden() && !form.second.isEnabled());
    EXPECT_EQ(form.first.m_nLoaded, 1);
    EXPECT_EQ(form.first.GetTabCtrl(), form.tabs);
    // The first page appears while the strip's signals are blocked, so it is shown without the
    // callback.
    EXPECT_EQ(form.first.m_nShown, 0);

    ClickTab(*form.tabs, 1);
    EXPECT_EQ(form.tabs->GetCurSel(), 1);
    // The click is a press and a release, yet the page is asked once.
    EXPECT_EQ(form.first.m_nAsked, 1);
    EXPECT_TRUE(form.first.isHidden() && !form.first.isEnabled());
    EXPECT_TRUE(!form.second.isHidden() && form.second.isEnabled());
    EXPECT_EQ(form.second.m_nShown, 1);

    // A click on the tab already chosen is no change.
    ClickTab(*form.tabs, 1);
    // The tab under the pointer is already current, so the strip passes the event on without the
    // question.
    EXPECT_EQ(form.second.m_nAsked, 0);
    EXPECT_EQ(form.second.m_nShown, 1);
}

TEST(CustomTabCtrl, RefusingPageKeepsItsTabAgainstClicksAndKeys) {
    TwoPages form;
    form.first.m_bMayLeave = false;
    ClickTab(*form.tabs, 1);
    Key(form.tabs->GetTabBar(), Qt::Key_Right);
    // One question for the click and one for the key; both were refused.
    EXPECT_EQ(form.first.m_nAsked, 2);
    EXPECT_EQ(form.tabs->GetCurSel(), 0);
    EXPECT_TRUE(!form.first.isHidden() && form.first.isEnabled());
    EXPECT_TRUE(form.second.isHidden());
    EXPECT_EQ(form.second.m_nShown, 0);

    // A key that leads nowhere asks nothing.
    Key(form.tabs->GetTabBar(), Qt::Key_Left);
    // Left of tab 0 there is no target, so the count stays at 2.
    EXPECT_EQ(form.first.m_nAsked, 2);

    form.first.m_bMayLeave = true;
    Key(form.tabs->GetTabBar(), Qt::Key_Right);
    EXPECT_EQ(form.tabs->GetCurSel(), 1);
    EXPECT_TRUE(form.first.isHidden());
    EXPECT_FALSE(form.second.isHidden());
}

TEST(CustomTabCtrl, TabWhosePageIsGoneCannotBeLeft) {
    QWidget owner;
    CCustomTabCtrl tabs(&owner);
    tabs.setGeometry(0, 0, 400, 300);
    auto* gone = new RecordingPage(521);
    RecordingPage stays(522);
    tabs.AddPage(521, "Gone", gone);
    tabs.AddPage(522, "Stays", &stays);
    // The control holds its pages through guarded pointers, so the deleted page turns into null
    // while its tab remains.
    delete gone;
    EXPECT_EQ(tabs.GetPage(0), nullptr);
    ClickTab(tabs, 1);
    // With no page to ask, OnSelChanging refuses the click and the selection stays on the empty
    // tab.
    EXPECT_EQ(tabs.GetCurSel(), 0);
    EXPECT_TRUE(stays.isHidden());
}

TEST(CustomTabCtrl, GivenPagesOutliveTheControlAndMadeOnesDieWithIt) {
    RecordingPage given(521);
    QPointer<QWidget> made;
    {
        CCustomTabCtrl tabs;
        tabs.AddPage(521, "Given", &given);
        // Passing null makes the control create the page itself, which also makes the control its
        // owner.
        made = tabs.AddPage(530, "Made", nullptr);
        ASSERT_NE(qobject_cast<CCustomTabCtrlPage*>(made.data()), nullptr);
        EXPECT_EQ(qobject_cast<CCustomTabCtrlPage*>(made.data())->GetTemplateId(), 530);
    }
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(given.parentWidget(), nullptr);
    // The page's pointer to its control cleared itself when the control died.
    EXPECT_EQ(given.GetTabCtrl(), nullptr);
    // Must work without a control: the page just changes its own bitmap.
    given.SetBitmap(0);
}

TEST(CustomTabCtrl, RemovedTabsGiveTheirPagesBackAndTheCurrentOneStaysShown) {
    TwoPages pages;
    QPointer<QWidget> made = pages.tabs->AddPage(530, "Made", nullptr);
    pages.owner.show();
    ClickTab(*pages.tabs, 1);
    ASSERT_EQ(pages.tabs->GetCurSel(), 1);
    // A tab before the current one: the current page stays current.
    EXPECT_TRUE(pages.tabs->RemovePage(0));
    // The tabs were First, Second and Made with index 1 current. With First gone, Second is still
    // current but now at index 0.
    EXPECT_EQ(pages.tabs->GetCurSel(), 0);
    EXPECT_EQ(pages.tabs->GetPage(0), &pages.second);
    EXPECT_TRUE(pages.second.isVisible());
    // The page given back has no parent, so the form remains free to destroy it as its own member.
    EXPECT_EQ(pages.first.parentWidget(), nullptr);
    EXPECT_TRUE(pages.first.isHidden());
    // The current tab itself: the next one is shown.
    EXPECT_TRUE(pages.tabs->RemovePage(0));
    EXPECT_EQ(pages.tabs->GetItemCount(), 1);
    ASSERT_NE(made, nullptr);
    // Removing the current tab makes the strip select the next one, and the control then shows
    // that page itself because the strip's signal was blocked.
    EXPECT_TRUE(made->isVisible());
    // A page the control made dies with its tab.
    EXPECT_TRUE(pages.tabs->RemovePage(0));
    EXPECT_EQ(made, nullptr);
    // No tab is left, so the strip reports -1, and the two calls below find no valid index.
    EXPECT_EQ(pages.tabs->GetCurSel(), -1);
    EXPECT_FALSE(pages.tabs->RemovePage(0));
    EXPECT_FALSE(pages.tabs->RemovePage(-1));
}

// Bitmaps 901 (teal border round a red square) and 902 (green) in a folder
// of the test's own.
class CustomTabCtrlBitmaps : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.Ok());
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(QColor(0, 128, 128));
        // Rows and columns 4 to 11 turn red, which leaves a border 4 pixels wide in the mask
        // colour.
        for (int y = 4; y < 12; ++y) {
            for (int x = 4; x < 12; ++x) {
                image.setPixelColor(x, y, Qt::red);
            }
        }
        const QString root = QString::fromStdString(m_folder.Root());
        ASSERT_TRUE(image.save(root + "/901.png"));
        image.fill(Qt::green);
        ASSERT_TRUE(image.save(root + "/902.png"));
        // Adds the folder beside those already listed, so numbered loads find the files by id.
        QDir::addSearchPath(QStringLiteral("nbbitmap"), root);
    }
    void TearDown() override {
        QStringList paths = QDir::searchPaths(QStringLiteral("nbbitmap"));
        // Takes out just this test's folder; the search paths belong to the whole process and
        // would otherwise carry it into later tests.
        paths.removeAll(QString::fromStdString(m_folder.Root()));
        QDir::setSearchPaths(QStringLiteral("nbbitmap"), paths);
    }

    NBTempFolder m_folder;
};

TEST_F(CustomTabCtrlBitmaps, PageBitmapComesAndGoesOnItsTab) {
    TwoPages form;
    QTabBar* strip = form.tabs->GetTabBar();
    EXPECT_TRUE(strip->tabIcon(0).isNull());

    form.first.SetBitmap(901);
    // The first image ever added has index 0.
    EXPECT_EQ(form.tabs->GetTabImage(0), 0);
    const QImage icon = strip->tabIcon(0).pixmap(16, 16).toImage();
    // Pixel (8, 8) lies in the red square and (1, 1) in the border, so the pair shows that the
    // mask removes one colour and leaves the other.
    EXPECT_EQ(icon.pixelColor(8, 8), QColor(Qt::red));
    EXPECT_EQ(icon.pixelColor(1, 1).alpha(), 0) << "the teal mask colour is transparent";
    EXPECT_TRUE(strip->tabIcon(1).isNull());

    form.first.SetBitmap(0);
    // The tab lets go of its image, but the list still holds it.
    EXPECT_EQ(form.tabs->GetTabImage(0), -1);
    EXPECT_TRUE(strip->tabIcon(0).isNull());

    // Images are only ever added; an id that names no bitmap shows none.
    form.second.SetBitmap(902);
    form.second.SetBitmap(901);
    // Image 0 came from the first page; 902 then became 1 and 901 became 2, so three images are
    // held although two tabs show at most one each.
    EXPECT_EQ(form.tabs->GetTabImage(1), 2);
    EXPECT_EQ(form.tabs->GetImageCount(), 3);
    form.second.SetBitmap(4711);
    // The id finds no file and loads a null bitmap, which clears the tab just as id 0 does.
    EXPECT_EQ(form.tabs->GetTabImage(1), -1);
    EXPECT_TRUE(strip->tabIcon(1).isNull());
}

TEST_F(CustomTabCtrlBitmaps, BitmapSetBeforeTheTabExistsShowsOnAdding) {
    CCustomTabCtrl tabs;
    RecordingPage page(521);
    // The page has no control yet, so the bitmap is stored and AddPage puts it on the new tab.
    page.SetBitmap(902);
    tabs.AddPage(521, "Page", &page);
    EXPECT_EQ(tabs.GetTabImage(0), 0);
    EXPECT_FALSE(tabs.GetTabBar()->tabIcon(0).isNull());
}

// A dialog whose second page begins with fields that cannot take the focus.
struct FocusForm {
    FocusForm() {
        window.setFixedSize(420, 360);
        tabs = new CCustomTabCtrl(&window);
        tabs->setGeometry(0, 0, 400, 300);
        outside = new QPushButton(QStringLiteral("OK"), &window);
        outside->setGeometry(10, 320, 80, 24);
        firstField = new QLineEdit(&first);
        // The second page starts with a disabled field, a label and a hidden field, none of which
        // may receive the focus; secondField is the first that can.
        auto* disabledField = new QLineEdit(&second);
        disabledField->setEnabled(false);
        new QLabel(QStringLiteral("Label"), &second);
        auto* hiddenField = new QLineEdit(&second);
        hiddenField->hide();
        secondField = new QLineEdit(&second);
        tabs->AddPage(521, "First", &first);
        tabs->AddPage(522, "Second", &second);
        tabs->AddPage(523, "Empty", &empty);
        window.show();
        // focusWidget reports the focus of the active window, so the window is activated and its
        // pending events handled before a test sets the focus.
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
    }
    QWidget window;
    RecordingPage first{521};
    RecordingPage second{522};
    RecordingPage empty{523};
    CCustomTabCtrl* tabs = nullptr;
    QPushButton* outside = nullptr;
    QLineEdit* firstField = nullptr;
    QLineEdit* secondField = nullptr;
};

TEST(CustomTabCtrl, FocusInAPageMovesToTheFirstTabStopOfTheNewPage) {
    FocusForm form;
    form.firstField->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), form.firstField);
    ClickTab(*form.tabs, 1);
    // The focus was inside the old page when the strip asked, so it moves on to the new page.
    EXPECT_EQ(QApplication::focusWidget(), form.secondField);

    // A page without a field takes the focus itself.
    form.secondField->setFocus();
    ClickTab(*form.tabs, 2);
    // The search through the focus chain finds no field of this page and falls back to the page
    // itself.
    EXPECT_EQ(QApplication::focusWidget(), &form.empty);
}

TEST(CustomTabCtrl, FocusOutsideThePagesStaysWhereItIs) {
    FocusForm form;
    form.outside->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), form.outside);
    ClickTab(*form.tabs, 1);
    EXPECT_EQ(form.tabs->GetCurSel(), 1);
    // The button belongs to no page, so the control leaves the focus alone although the tab
    // changed.
    EXPECT_EQ(QApplication::focusWidget(), form.outside);
}

}  // namespace nb_custom_tab_ctrl_test

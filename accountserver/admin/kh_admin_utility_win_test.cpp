// The main window's placement over the screens Qt reports, and its form's
// keyboard: Tab through the three buttons, Alt and each mnemonic pressing
// its button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "accountserver/admin/forms/kh_admin_utility.h"
#include "client/widgets/widget_test_input.h"

#include "accountserver/admin/kh_admin_utility_win.h"

namespace nb_kh_admin_utility_win_test {

struct CentringCase {
    const char* what;
    QRect screen;
    int screens;
    bool isVirtual;
    QSize window;
    std::optional<QPoint> expected;
};

TEST(KHCentredWindowPositionTest, CentresOnThePrimaryScreenOrTheFirstShareOfAVirtualDesktop) {
    const QSize window(798, 281);
    const CentringCase cases[] = {
        {"one screen", QRect(0, 0, 1920, 1080), 1, false, window, QPoint(561, 399)},
        {"virtual desktop of two: the left half", QRect(0, 0, 3840, 1080), 2, true, window,
         QPoint(561, 399)},
        {"virtual desktop of three", QRect(0, 0, 3 * 1024, 768), 3, true, window, QPoint(113, 243)},
        {"two screens, not virtual: the whole width", QRect(0, 0, 3840, 1080), 2, false, window,
         QPoint(1521, 399)},
        {"one virtual screen is not divided", QRect(0, 0, 1920, 1080), 1, true, window,
         QPoint(561, 399)},
        // Integer division of odd sizes truncates.
        {"odd sizes", QRect(0, 0, 1001, 601), 1, false, QSize(100, 100), QPoint(450, 250)},
        {"a window wider than the screen goes left of it", QRect(0, 0, 640, 480), 1, false, window,
         QPoint(-79, 99)},
        // The position is absolute, whatever the screen's origin.
        {"screen not at the origin", QRect(100, 50, 1920, 1080), 1, false, window,
         QPoint(561, 399)},
        {"no screen", QRect(0, 0, 1920, 1080), 0, false, window, std::nullopt},
        {"an empty geometry", QRect(), 1, false, window, std::nullopt},
    };
    for (const CentringCase& c : cases) {
        EXPECT_EQ(KHCentredWindowPosition(c.screen, c.screens, c.isVirtual, c.window), c.expected)
            << c.what;
    }
}

TEST(KHAdminUtilityFormTest, TabRunsThroughTheButtonsAndEachMnemonicPressesItsButton) {
    KHAdminUtility form;
    EXPECT_EQ(form.objectName().toStdString(), "KHAdminUtility");
    EXPECT_EQ(form.minimumSize(), QSize(798, 273));
    EXPECT_GE(form.width(), 798);
    EXPECT_GE(form.height(), 281);
    nb_widget_input::ShowNow(&form);
    QApplication::setActiveWindow(&form);

    QPushButton* const order[] = {form.m_buttonUsers, form.m_buttonServerLog,
                                  form.m_buttonServerOptions};
    form.m_buttonUsers->setFocus();
    for (size_t i = 1; i < std::size(order); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), order[i]) << i;
    }

    const std::pair<Qt::Key, QPushButton*> mnemonics[] = {
        {Qt::Key_U, form.m_buttonUsers},
        {Qt::Key_S, form.m_buttonServerLog},
        {Qt::Key_O, form.m_buttonServerOptions},
    };
    // A mnemonic presses its button at once and clicks it when the press
    // animation ends.
    for (const auto& [key, button] : mnemonics) {
        QTest::keyClick(&form, key, Qt::AltModifier);
        for (QPushButton* other : order) {
            EXPECT_EQ(other->isDown(), other == button)
                << QTest::toString(key) << " " << other->objectName().toStdString();
            other->setDown(false);
        }
    }
}

}  // namespace nb_kh_admin_utility_win_test

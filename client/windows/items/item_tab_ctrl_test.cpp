#include "client/windows/items/item_tab_ctrl.h"

#include <gtest/gtest.h>

#include <vector>

#include <QLineEdit>
#include <QSignalSpy>
#include <QTabBar>

#include "client/shell/base/template_registry.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dialog_units.h"

namespace nb_item_tab_ctrl_test {

constexpr int32_t kEditTemplate = 9301;
constexpr int32_t kOtherTemplate = 9302;

class ItemTabCtrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        NBClearTemplates();
        NBRegisterTemplate(kEditTemplate, {"Edit", QSize(80, 40), [](QWidget& page) {
                                               auto* edit = new QLineEdit(&page);
                                               NBSetControlId(edit, 2001);
                                           }});
        NBRegisterTemplate(kOtherTemplate, {"Other", QSize(60, 20), [](QWidget&) {}});
        m_tabs.resize(400, 300);
    }
    void TearDown() override { NBClearTemplates(); }

    CNBTabCtrl m_tabs;
};

TEST_F(ItemTabCtrlTest, OnlyTheFirstPageShowsAndEveryPageKeepsItsTemplateSize) {
    QWidget* first = CNBTabCtrl::AddPage(&m_tabs, kEditTemplate, "First");
    QWidget given;
    QWidget* second = CNBTabCtrl::AddPage(&m_tabs, kOtherTemplate, "Second", &given);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(second, &given);
    EXPECT_EQ(m_tabs.GetItemCount(), 2);
    EXPECT_EQ(m_tabs.GetPage(0), first);
    EXPECT_EQ(m_tabs.GetPage(1), second);

    EXPECT_FALSE(first->isHidden());
    EXPECT_TRUE(first->isEnabled());
    EXPECT_TRUE(second->isHidden());
    EXPECT_FALSE(second->isEnabled());

    // The page was made from its template: its control and its size.
    EXPECT_NE(NBFindControl(first, 2001), nullptr);
    const CNBDialogUnits units(first->font());
    const QRect firstRect(CCustomTabCtrl::kPageLeft, CCustomTabCtrl::kPageTop, units.ToPixelsX(80),
                          units.ToPixelsY(40));
    EXPECT_EQ(first->geometry(), firstRect);
    EXPECT_EQ(second->pos(), QPoint(CCustomTabCtrl::kPageLeft, CCustomTabCtrl::kPageTop));
    EXPECT_EQ(second->size(), QSize(units.ToPixelsX(60), units.ToPixelsY(20)));

    // Stretching the control leaves the pages as they are.
    m_tabs.resize(700, 500);
    EXPECT_EQ(first->geometry(), firstRect);
    EXPECT_EQ(second->size(), QSize(units.ToPixelsX(60), units.ToPixelsY(20)));
    second->setParent(nullptr);
}

TEST_F(ItemTabCtrlTest, APageBuiltOnceIsNotBuiltAgain) {
    QWidget page;
    ASSERT_TRUE(CNBTabCtrl::CreatePage(page, kEditTemplate));
    CNBTabCtrl::AddPage(&m_tabs, kEditTemplate, "Page", &page);
    EXPECT_EQ(page.findChildren<QLineEdit*>().size(), 1);
    QWidget unknown;
    EXPECT_FALSE(CNBTabCtrl::CreatePage(unknown, 4444));
    page.setParent(nullptr);
}

TEST_F(ItemTabCtrlTest, WithoutATabControlNothingIsAdded) {
    EXPECT_EQ(CNBTabCtrl::AddPage(nullptr, kEditTemplate, "Page"), nullptr);
}

TEST_F(ItemTabCtrlTest, AChangeOfTabIsReportedAsLeavingThenSelecting) {
    CNBTabCtrl::AddPage(&m_tabs, kEditTemplate, "First");
    CNBTabCtrl::AddPage(&m_tabs, kOtherTemplate, "Second");
    CNBTabCtrl::AddPage(&m_tabs, kOtherTemplate, "Third");
    std::vector<std::pair<char, int32_t>> seen;
    QObject::connect(&m_tabs, &CNBTabCtrl::SelChanging,
                     [&](int32_t index) { seen.emplace_back('-', index); });
    QObject::connect(&m_tabs, &CNBTabCtrl::SelChange,
                     [&](int32_t index) { seen.emplace_back('+', index); });

    m_tabs.GetTabBar()->setCurrentIndex(2);
    m_tabs.GetTabBar()->setCurrentIndex(0);
    const std::vector<std::pair<char, int32_t>> expected{{'-', 0}, {'+', 2}, {'-', 2}, {'+', 0}};
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(m_tabs.GetPage(0)->isHidden());
    EXPECT_TRUE(m_tabs.GetPage(2)->isHidden());
    EXPECT_FALSE(m_tabs.GetPage(2)->isEnabled());
}

}  // namespace nb_item_tab_ctrl_test

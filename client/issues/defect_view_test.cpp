// The issue window without a server: its template, the window manager's
// creator, the modes, the pages a user gets and the commands' enabling.
#include <gtest/gtest.h>

#include <QWidget>

#include "client/issues/defect_view_window.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/manager/window_factory.h"
#include "client/widgets/control_id.h"
#include "model/items/tracked_item.h"

namespace nb_defect_view_test {

TEST(DefectViewTemplateTest, RegistrationMakesTheTemplateAndTheIssueCreator) {
    NBGetWindowFactory().Clear();
    NBRegisterIssueWindows();
    const CNBTemplate* tmpl = NBFindTemplate(kDefectViewTemplate);
    ASSERT_NE(tmpl, nullptr);
    QWidget view;
    ASSERT_TRUE(NBBuildTemplate(*tmpl, view));
    for (const int32_t id : std::initializer_list<int32_t>{
             kIdDefectSummary, kIdDefectStatus, kIdDefectType, kIdItemTabs, kIdItemPrevious,
             kIdItemNext, kIdItemLockedBy, kIdItemSave, kIdItemCancel}) {
        EXPECT_NE(NBFindControl(&view, id), nullptr) << id;
    }
    EXPECT_TRUE(NBGetWindowFactory().HasItemCreator(kItemKindDefect));
    NBGetWindowFactory().Clear();
}

}  // namespace nb_defect_view_test

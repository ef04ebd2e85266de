/*
 * Sets up the test configuration window's frame with its template, saved position name and icon,
 * and registers its creator.
 */
#include "client/views/test_configs/system_view_window.h"

#include "client/shell/manager/window_factory.h"
#include "client/widgets/resources.h"
#include "model/items/tracked_item.h"

namespace {
constexpr int32_t kIconSystemWindow = 407;
}  // namespace

CSystemViewWindow::CSystemViewWindow(CHVDoc& document) : CItemDlgBase(document) {
    SetViewTemplateId(kSystemViewTemplate);
    SetPositionValueName(kSystemPositionName);
    SetIcon(NBLoadIcon(kIconSystemWindow));
}

CSystemViewWindow::~CSystemViewWindow() = default;

void NBRegisterSystemItemWindow() {
    // The templates come first, so they are in place before the factory can create a window.
    NBRegisterSystemViewTemplates();
    NBGetWindowFactory().SetItemCreator(
        kItemKindSystem, [](CHVDoc& document, int32_t) { return new CSystemViewWindow(document); });
}

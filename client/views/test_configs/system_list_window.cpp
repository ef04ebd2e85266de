/*
 * Describes the test configuration list mostly as data: one spec tells the shared list window its
 * kind, template, texts, commands and rights, and one table ties column numbers to menu commands.
 * Registration stores the template and a creator under the kind. A window made by that creator
 * holds its view, and the view holds the list control, so all three live and die together.
 */
#include "client/views/test_configs/system_list_window.h"

#include <iterator>
#include <vector>

#include "client/shell/base/string_table.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/manager/window_factory.h"
#include "model/items/tracked_item.h"

namespace {

// The entries are matched by position, so two neighbours of the same type can be swapped without a
// compile error.
const SKindListWindowSpec kSystemListKind = {
    kItemKindSystem,
    CSystemListCtrlView::kTemplateId,
    407,
    "ConfigListPos",
    "About_test_configs.html",
    kStringTestConfigListTitle,
    kStringTestConfigViewCommand,
    kStringTestConfigEditCommand,
    kStringTestConfigDeleteCommand,
    kStringTestConfigDuplicateCommand,
    kStringTestConfigDuplicatePrompt,
    kSystemRightAdd,
    kSystemRightView,
    kSystemRightEdit,
    kSystemRightDelete,
    kSystemRightDuplicate,
    kSystemRightRunReports,
};
// The column menu's commands of the seventeen fields: field n is 32843 + n.
constexpr CRecordListFieldCommand kSystemColumnCommands[] = {
    {1, 32844},  {2, 32845},  {3, 32846},  {4, 32847},  {5, 32848},  {6, 32849},
    {7, 32850},  {8, 32851},  {9, 32852},  {10, 32853}, {11, 32854}, {12, 32855},
    {13, 32856}, {14, 32857}, {15, 32858}, {16, 32859}, {17, 32860},
};

// An id without a string gives "" and never null, so callers can pass the result straight on.
const char* SystemString(int32_t id) {
    const char* text = NBFindStringResource(id);
    return text != nullptr ? text : "";
}

}  // namespace

CSystemListView::CSystemListView(QWidget* parent)
    : CKindListView(kItemKindSystem, kColumnMenuResource,
                    std::vector<CRecordListFieldCommand>(std::begin(kSystemColumnCommands),
                                                         std::end(kSystemColumnCommands)),
                    "Test Config Actions", parent) {}

CSystemListCtrlView::CSystemListCtrlView() {
    SetToolTipTexts("Add Test Config", "View Test Config", "Edit Test Config",
                    "Delete Test Config");
}

CSystemListWindow::CSystemListWindow() : CKindListWindow(kSystemListKind) {}

CSystemListWindow::~CSystemListWindow() = default;

void NBRegisterSystemListWindow() {
    // The title is looked up during this call, so the string table has to be ready by then.
    NBRegisterTemplate(CSystemListCtrlView::kTemplateId,
                       NBRecordListViewTemplate(SystemString(kStringTestConfigListTitle)));
    NBGetWindowFactory().SetListCreator(kItemKindSystem,
                                        [](CHVDoc&) -> TWindow* { return new CSystemListWindow; });
}

// The customer window's frame and the registration of its templates and
// creator.

#include "client/issues/customer_view_window.h"

#include "client/shell/manager/window_factory.h"
#include "client/widgets/resources.h"
#include "model/items/tracked_item.h"

namespace {
constexpr int32_t kIconCustomerWindow = 402;
}  // namespace

// The view is a member, so it lives exactly as long as the frame. It gets its document here,
// before anyone can call Open.
CCustomerViewWindow::CCustomerViewWindow(CHVDoc& document) : CItemDlgBase(document) {
    SetViewTemplateId(kCustomerViewTemplate);
    SetPositionValueName(kCustomerPositionName);
    SetIcon(NBLoadIcon(kIconCustomerWindow));
    m_view.SetOpeningDocument(&document);
}

CCustomerViewWindow::~CCustomerViewWindow() = default;

void NBRegisterCustomerItemWindow() {
    NBRegisterCustomerViewTemplates();
    // The creator ignores its number argument and returns a bare new window, which the caller
    // takes over.
    NBGetWindowFactory().SetItemCreator(kItemKindCustomer, [](CHVDoc& document, int32_t) {
        return new CCustomerViewWindow(document);
    });
}

// The issue window's frame and the registration of its templates and
// creator.

#include "client/issues/defect_view_window.h"

#include "client/issues/defect_detail_wnd.h"
#include "client/issues/defect_link_tab.h"
#include "client/issues/defect_pages.h"
#include "client/shell/manager/window_factory.h"
#include "client/widgets/resources.h"
#include "model/items/tracked_item.h"

// Sets up the frame of the issue window, leaving the content to the CDefectView it holds as a
// member, and registers the templates and the creator through which a document gets such a window.
CDefectViewWindow::CDefectViewWindow(CHVDoc& document) : CItemDlgBase(document) {
    SetViewTemplateId(kDefectViewTemplate);
    SetPositionValueName(kDefectViewPositionName);
    SetIcon(NBLoadIcon(kIconDefectWindow));
    m_view.SetOpeningDocument(&document);
}

CDefectViewWindow::~CDefectViewWindow() = default;

void CDefectViewWindow::OnMdiActivate(bool active) {
    CItemDlgBase::OnMdiActivate(active);
}

void NBRegisterIssueWindows() {
    NBRegisterDefectViewTemplate();
    NBRegisterDefectPageTemplates();
    NBRegisterDefectDetailTemplates();
    NBRegisterDefectLinkTemplate();
    // The creator returns a bare new pointer and ignores its second argument.
    NBGetWindowFactory().SetItemCreator(
        kItemKindDefect, [](CHVDoc& document, int32_t) { return new CDefectViewWindow(document); });
}

// The events toolbar.

#include "client/issues/defect_event_toolbar.h"

#include <QImage>

#include "common/nb_string.h"

std::optional<QImage> NBDecodeEventIcon(const CNBBitmap& bitmap) {
    (void)bitmap;
    return std::nullopt;
}

CDefectEventToolbar::CDefectEventToolbar(QWidget* parent)
    : CNBEventToolbarBase(QStringLiteral("Event Toolbar"), parent), m_clock(&Clock::now) {}

CDefectEventToolbar::~CDefectEventToolbar() {
    DeleteBitmaps();
}

void CDefectEventToolbar::RebuildButtons(const CWorkflow* workflow) {
    m_pWorkflow = workflow;
}

void CDefectEventToolbar::OnIdleUpdateCmdUI() {}

bool CDefectEventToolbar::GetToolTipText(int32_t id, CNBString& text) const {
    (void)id;
    (void)text;
    return false;
}

void CDefectEventToolbar::OnUpdateCmdUI(CMainFrame* frame, bool disableIfNoHandler) {
    (void)frame;
    (void)disableIfNoHandler;
}

void CDefectEventToolbar::UpdateButtons(QMdiSubWindow* activeChild,
                                        const std::function<bool(int32_t)>& route) {
    (void)activeChild;
    (void)route;
}

void CDefectEventToolbar::DeleteBitmaps() {}

void NBRegisterDefectEventToolbar() {}

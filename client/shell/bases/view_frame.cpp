/*
 * Does the work shared by the windows that host views: creating the first view, limiting and
 * storing the window's size, routing commands and moving the views on a resize. CreateFirstView
 * sets the size from which MoveViews measures the first change, so it has to run before stored or
 * default sizes are applied. Commands and their update rules take the same route, the views in the
 * order they were added and then the frame itself.
 */
#include "client/shell/bases/view_frame.h"

#include <algorithm>

#include <QWidget>

#include "client/shell/base/app_base.h"
#include "client/shell/bases/view.h"
#include "client/shell/bases/window_position.h"
#include "client/widgets/control_text.h"
#include "client/widgets/layout/nb_location.h"
#include "common/registry/program_keys.h"

namespace nb_view_frame {

constexpr char kHelpContents[] = "index.html";

CNBKeyStore ClientKeyStore() {
    return CNBKeyStore(GetProgramKey(NBProgram::kClient).m_hive);
}

// Each anchor is compared only with the values of its own axis, so kMoveVertical given as the
// horizontal anchor matches nothing and keeps the view fixed across.
CNBLocationRule AnchorRule(const TView& view) {
    CNBLocationRule rule;
    rule.bStretchX = view.GetHorizontalAnchor() == TView::kStretch;
    rule.bMoveX = view.GetHorizontalAnchor() == TView::kMoveHorizontal;
    rule.bStretchY = view.GetVerticalAnchor() == TView::kStretch;
    rule.bMoveY = view.GetVerticalAnchor() == TView::kMoveVertical;
    return rule;
}

}  // namespace nb_view_frame

using namespace nb_view_frame;

TViewFrame::~TViewFrame() = default;

void TViewFrame::AddView(TView* view) {
    if (view == nullptr) {
        return;
    }
    // Duplicates are not filtered: a view added twice would be offered each command twice and
    // moved twice by MoveViews. CreateFirstView already adds the first view itself.
    m_views.push_back(view);
    view->SetFrame(this);
}

void TViewFrame::SetZazizSizes(QPoint minimum, QPoint maximum) {
    // Stored before the check for a widget, so SetWindowSize and GetZazizSizes know the limits
    // even when there was no widget to apply them to.
    m_minTrack = minimum;
    m_maxTrack = maximum;
    QWidget* frame = GetFrameWidget();
    if (frame == nullptr) {
        return;
    }
    frame->setMinimumSize(std::max(0, m_minTrack.x()), std::max(0, m_minTrack.y()));
    // QWIDGETSIZE_MAX is Qt's own value for a widget without a maximum.
    frame->setMaximumSize(m_maxTrack.x() == kNoLimit ? QWIDGETSIZE_MAX : m_maxTrack.x(),
                          m_maxTrack.y() == kNoLimit ? QWIDGETSIZE_MAX : m_maxTrack.y());
}

void TViewFrame::GetZazizSizes(QPoint& minimum, QPoint& maximum) const {
    minimum = m_minTrack;
    maximum = m_maxTrack;
}

// The minimum is applied first and the maximum last, so the maximum wins should the two conflict.
// Each axis is limited on its own, and kNoLimit skips its step.
void TViewFrame::SetWindowSize(int32_t cx, int32_t cy, int32_t unused) {
    (void)unused;
    if (m_minTrack.x() != kNoLimit) {
        cx = std::max(cx, m_minTrack.x());
    }
    if (m_minTrack.y() != kNoLimit) {
        cy = std::max(cy, m_minTrack.y());
    }
    if (m_maxTrack.x() != kNoLimit) {
        cx = std::min(cx, m_maxTrack.x());
    }
    if (m_maxTrack.y() != kNoLimit) {
        cy = std::min(cy, m_maxTrack.y());
    }
    GetFrameWidget()->resize(cx, cy);
}

void TViewFrame::BringToTop() {
    GetFrameWidget()->raise();
}

void TViewFrame::SetTitle(const char* title) {
    GetFrameWidget()->setWindowTitle(NBToQString(title));
}

CNBString TViewFrame::GetTitle() const {
    return NBFromQString(GetFrameWidget()->windowTitle());
}

void TViewFrame::Redraw() {
    GetFrameWidget()->repaint();
}

void TViewFrame::SaveWindowPosition() const {
    WriteStoredPosition(GetWindowPosition());
}

CNBWindowPosition TViewFrame::GetWindowPosition() const {
    const QWidget* frame = GetFrameWidget();
    CNBWindowPosition position;
    position.nVisible = frame->isVisible() ? 1 : 0;
    if (frame->isMaximized()) {
        position.nState = CNBWindowPosition::kMaximised;
    } else if (frame->isMinimized()) {
        position.nState = CNBWindowPosition::kMinimised;
    }
    // The tracked normal rectangle, not the current geometry: a window saved while maximised keeps
    // the size it had before.
    position.rect = m_normalRect;
    return position;
}

// The first target to answer true ends the route, so a view can take even the help command before
// the frame sees it.
bool TViewFrame::RouteCommand(int32_t id) {
    for (TView* view : m_views) {
        if (view->OnCommand(id)) {
            return true;
        }
    }
    return OnCommand(id);
}

bool TViewFrame::RouteUpdateCommand(int32_t id, CNBCommandRule& rule) {
    for (TView* view : m_views) {
        if (view->OnUpdateCommand(id, rule)) {
            return true;
        }
    }
    return OnUpdateCommand(id, rule);
}

bool TViewFrame::OnCommand(int32_t id) {
    if (id == kIdHelp) {
        ShowHelp();
        return true;
    }
    return false;
}

bool TViewFrame::OnUpdateCommand(int32_t id, CNBCommandRule& rule) {
    (void)rule;
    // The rule is left as the caller passed it, so help is claimed without being enabled or
    // disabled here.
    return id == kIdHelp;
}

bool TViewFrame::CreateFirstView(QSize borderAllowance) {
    TView* view = GetView();
    if (view == nullptr ||
        !view->CreateById(m_nViewTemplateId, this, TView::kStretch, TView::kStretch)) {
        // At this point the view has not been added and the size limits are unchanged.
        return false;
    }
    view->AttachToFrame(this);
    const QSize client = view->GetClientSize();
    const QSize frameSize = client + borderAllowance;
    // The view's created size becomes the frame's minimum: a 400 x 300 view with an allowance of 8
    // x 27 gives 408 x 327, with no maximum.
    SetZazizSizes(QPoint(frameSize.width(), frameSize.height()), QPoint(kNoLimit, kNoLimit));
    view->setGeometry(QRect(QPoint(0, 0), client));
    AddView(view);
    GetFrameWidget()->resize(frameSize);
    // A hidden frame hears of its size only when shown: a size set before
    // then (a stored position) must still move the views from this one.
    m_lastClientSize = client;
    return true;
}

void TViewFrame::InitialUpdate() {
    QWidget* frame = GetFrameWidget();
    // TView declares no Q_OBJECT, so Qt's own search cannot pick it out and dynamic_cast has to.
    // The search also finds nested views that were never added to m_views. The list is complete
    // before the first InitializeView runs, so views created by one are not visited, and none may
    // delete a widget still to come in it.
    for (QWidget* child : frame->findChildren<QWidget*>()) {
        if (auto* view = dynamic_cast<TView*>(child)) {
            view->InitializeView();
        }
    }
    if (!m_icon.isNull()) {
        frame->setWindowIcon(m_icon);
    }
}

void TViewFrame::MoveViews(QSize clientSize, bool storeSize) {
    // With no views, or a last size of 0 x 0, there is no change to apply and the size is at most
    // stored.
    if (!m_views.empty() && !m_lastClientSize.isNull()) {
        // From 400 x 300 to 500 x 320 the change is dx = 100 and dy = 20, which each view takes up
        // as its anchors say.
        const int32_t dx = clientSize.width() - m_lastClientSize.width();
        const int32_t dy = clientSize.height() - m_lastClientSize.height();
        for (TView* view : m_views) {
            // Each move starts from where the view is now, so a view that
            // its window placed itself keeps that place.
            CNBLocation anchor;
            anchor.AttachControl(view, AnchorRule(*view));
            anchor.Apply(dx, dy);
        }
    }
    // Without storing, the next call measures from the same old size again, so a change already
    // applied would count a second time.
    if (storeSize) {
        m_lastClientSize = clientSize;
    }
}

void TViewFrame::StoreOpenFlag(int32_t value) {
    // The flag belongs to whoever supplied it and must outlive its use here; null means nobody
    // wants to know.
    if (m_pOpenFlag != nullptr) {
        *m_pOpenFlag = value;
    }
}

void TViewFrame::ShowHelp() const {
    NBWinHelp(m_strHelpTopic.empty() ? kHelpContents : m_strHelpTopic.c_str());
}

bool TViewFrame::ReadStoredPosition(CNBWindowPosition& position) const {
    std::string bytes;
    // Decoding runs only after a successful read. Either failure answers false, which sends
    // TDialogWindow::LoadWindowPosition to its default size.
    return ClientKeyStore().GetBinary(GetProgramKeyPath(NBProgram::kClient), m_strPositionName,
                                      bytes) &&
           CNBWindowPosition::Decode(bytes, position);
}

void TViewFrame::WriteStoredPosition(const CNBWindowPosition& position) const {
    // A store that cannot be written keeps the old position.
    ClientKeyStore().SetBinary(GetProgramKeyPath(NBProgram::kClient), m_strPositionName,
                               position.Encode());
}

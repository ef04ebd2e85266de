#include "client/shell/bases/window.h"

#include <algorithm>

#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QMdiArea>
#include <QScreen>

#include "client/shell/bases/frame_host.h"
#include "client/shell/bases/view.h"
#include "client/shell/bases/window_position.h"

namespace nb_window {

// Windows cascaded in this process; never decreased.
uint16_t g_nCascadeCount = 0;

// The list windows' commands in the "&Edit" menu, with whether the separator
// after each goes too; a list window puts them back when it becomes current.
// The frame takes out only what it put in, its separators included.
struct EditCommand {
    int32_t nId;
    bool bWithSeparator;
};
constexpr EditCommand kListEditCommands[] = {
    {32787, true},  {32791, true}, {32788, false}, {32789, false}, {32790, false}, {32976, false},
    {32979, false}, {433, false},  {434, false},   {467, false},   {468, false},
};

bool IsMinimised(const QWidget& widget) {
    return (widget.windowState() & Qt::WindowMinimized) != 0;
}

bool IsNormal(const QWidget& widget) {
    return (widget.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)) == 0;
}

}  // namespace nb_window

using namespace nb_window;

// The window's client: the views' parent, at absolute positions.
class TWindow::Client : public QWidget {
public:
    explicit Client(TWindow& window) : m_window(window) {}

protected:
    void resizeEvent(QResizeEvent* event) override { m_window.OnClientSize(event->size()); }

private:
    TWindow& m_window;
};

TWindow::TWindow() : TViewFrame(this) {}

TWindow::~TWindow() {
    // The MDI child's own destructor still signals; this part is gone by then.
    disconnect(m_currentChanged);
    disconnect(m_stateChanged);
}

uint16_t TWindow::GetCascadeCount() {
    return g_nCascadeCount;
}

bool TWindow::InitInDialog(QDialog& dialog, CHVDoc* document) {
    if (m_pClient != nullptr) {
        return false;
    }
    // A frameless child: no title bar or borders of its own inside the
    // dialog, whose frame the window manager draws.
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    setParent(&dialog);
    m_pDialog = &dialog;
    SetFrameWidget(&dialog);
    m_pClient = new Client(*this);
    setWidget(m_pClient);
    if (!CreateFirstView(QSize(0, 0))) {
        SetFrameWidget(this);
        m_pDialog = nullptr;
        return false;
    }
    setGeometry(dialog.contentsRect());
    show();
    dialog.installEventFilter(this);
    TrackPlacement();
    return OpenInDialog(document);
}

QDialog* TWindow::GetHostDialog() const {
    return qobject_cast<QDialog*>(m_pDialog.data());
}

bool TWindow::eventFilter(QObject* watched, QEvent* event) {
    if (m_pDialog == nullptr || watched != m_pDialog.data()) {
        return QMdiSubWindow::eventFilter(watched, event);
    }
    switch (event->type()) {
        case QEvent::Resize:
        case QEvent::ContentsRectChange:
            // What the dialog's margins leave (a toolbar above the window).
            setGeometry(m_pDialog->contentsRect());
            TrackPlacement();
            break;
        case QEvent::Move:
            TrackPlacement();
            break;
        case QEvent::Close:
            // The close box asks, as the MDI child's does.
            event->ignore();
            OnCloseRequest();
            return true;
        case QEvent::KeyPress: {
            // Escape would reject the dialog past an item window's question.
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
                OnCloseRequest();
                return true;
            }
            break;
        }
        default:
            break;
    }
    return false;
}

bool TWindow::Open() {
    if (m_pDialog != nullptr) {
        // The dialog form: the client and view exist already.
        InitialUpdate();
        return true;
    }
    CNBFrameHost* host = NBGetFrameHost();
    QMdiArea* area = host != nullptr ? host->GetMdiArea() : nullptr;
    if (area == nullptr) {
        return false;
    }
    m_pClient = new Client(*this);
    setWidget(m_pClient);
    area->addSubWindow(this);
    // The title bar and borders the MDI child's style puts round the client.
    const QMargins margins = contentsMargins();
    const QSize allowance(margins.left() + margins.right(), margins.top() + margins.bottom());
    if (!CreateFirstView(allowance)) {
        area->removeSubWindow(this);
        setWidget(nullptr);
        delete m_pClient;
        m_pClient = nullptr;
        return false;
    }
    m_pArea = area;
    m_currentChanged = connect(area, &QMdiArea::subWindowActivated, this,
                               [this](QMdiSubWindow* current) { OnCurrentChanged(current); });
    m_stateChanged = connect(this, &QMdiSubWindow::windowStateChanged, this,
                             [this](Qt::WindowStates before, Qt::WindowStates now) {
                                 if ((before & Qt::WindowActive) != (now & Qt::WindowActive)) {
                                     for (TView* view : GetViews()) {
                                         view->OnFrameActivate((now & Qt::WindowActive) != 0);
                                     }
                                 }
                             });
    InitialUpdate();
    TrackPlacement();
    return true;
}

void TWindow::PlaceWindow() {
    if (m_pDialog != nullptr) {
        show();
        for (TView* view : GetViews()) {
            view->show();
        }
        m_bPlaced = true;
        StoreOpenFlag(1);
        return;
    }
    if (m_bCascade && !m_bPlaced) {
        if (g_nCascadeCount != 0 && m_pArea != nullptr) {
            move(NBCascadePosition(geometry(), m_pArea->viewport()->size(), g_nCascadeCount));
        }
        ++g_nCascadeCount;
        m_bPlaced = true;
    }
    CNBFrameHost* host = NBGetFrameHost();
    if (host != nullptr && host->TakeLastMaximized()) {
        showMaximized();
    } else {
        show();
    }
    if (m_pArea != nullptr) {
        m_pArea->setActiveSubWindow(this);
    }
    for (TView* view : GetViews()) {
        view->show();
    }
    StoreOpenFlag(1);
}

void TWindow::Close() {
    StoreOpenFlag(0);
    if (m_pDialog != nullptr) {
        // Ends the modal run as cancelled; the one who ran it deletes us.
        if (QDialog* dialog = GetHostDialog()) {
            dialog->reject();
        }
        return;
    }
    hide();
    if (m_pArea != nullptr) {
        // Out of the MDI client at once, so that nothing walking its
        // children meets a closed window; deleted once back in the loop.
        m_pArea->removeSubWindow(this);
        m_pArea = nullptr;
    }
    deleteLater();
}

int32_t TWindow::LoadWindowPosition(bool hidden, QSize defaultSize, QPoint minimumTrack,
                                    QPoint maximumTrack) {
    if (m_pDialog != nullptr) {
        return LoadDialogPosition(defaultSize, minimumTrack, maximumTrack);
    }
    const QSize client = m_pArea != nullptr ? m_pArea->viewport()->size() : QSize();
    CNBWindowPosition position;
    if (ReadStoredPosition(position)) {
        QRect rect = position.rect;
        // A rectangle off the MDI client (a larger screen then) comes back
        // to its corner, keeping its size.
        if (!client.isEmpty() && !rect.intersects(QRect(QPoint(0, 0), client))) {
            rect.moveTopLeft(QPoint(0, 0));
        }
        setGeometry(rect);
        setVisible(position.nVisible != 0 && !hidden);
        return position.nVisible;
    }
    if (defaultSize.width() <= 0) {
        move((client.width() - width()) / 2, (client.height() - height()) / 2);
        return 1;
    }
    SetZazizSizes(minimumTrack, maximumTrack);
    const QSize size = NBDefaultWindowSize(defaultSize, client, this->size());
    SetWindowSize(size.width(), size.height());
    move(0, 0);
    return 1;
}

int32_t TWindow::LoadDialogPosition(QSize defaultSize, QPoint minimumTrack, QPoint maximumTrack) {
    CNBWindowPosition position;
    if (ReadStoredPosition(position)) {
        m_pDialog->setGeometry(position.rect);
    } else if (defaultSize.width() > 0) {
        // As in the MDI client, with the screen standing for it: a view
        // wider than the default keeps its width.
        SetZazizSizes(minimumTrack, maximumTrack);
        const QScreen* screen = m_pDialog->screen();
        const QSize area = screen != nullptr ? screen->availableSize() : QSize();
        const QSize size = NBDefaultWindowSize(defaultSize, area, m_pDialog->size());
        SetWindowSize(size.width(), size.height());
        m_pDialog->move(0, 0);
    }
    // A modal dialog always shows while it runs: a window the client left
    // hidden must not come up as an empty dialog.
    return 1;
}

bool TWindow::OnCommand(int32_t id) {
    if (id == kIdCloseWindow) {
        OnCloseRequest();
        return true;
    }
    return TViewFrame::OnCommand(id);
}

bool TWindow::OnUpdateCommand(int32_t id, CNBCommandRule& rule) {
    return id == kIdCloseWindow || TViewFrame::OnUpdateCommand(id, rule);
}

void TWindow::OnMdiActivate(bool active) {
    if (active) {
        return;
    }
    CNBFrameHost* host = NBGetFrameHost();
    if (host == nullptr) {
        return;
    }
    for (const EditCommand& command : kListEditCommands) {
        host->RemoveEditMenuCommand(command.nId, command.bWithSeparator);
    }
}

void TWindow::OnCurrentChanged(QMdiSubWindow* current) {
    // Null also comes while the main window is inactive: its current child
    // stays current then.
    if (current == nullptr && m_pArea != nullptr && m_pArea->currentSubWindow() == this) {
        return;
    }
    const bool active = current == this;
    if (active != m_bActive) {
        m_bActive = active;
        OnMdiActivate(active);
    }
}

void TWindow::closeEvent(QCloseEvent* event) {
    // The window closes itself (or refuses) through its close request.
    event->ignore();
    OnCloseRequest();
}

void TWindow::moveEvent(QMoveEvent* event) {
    QMdiSubWindow::moveEvent(event);
    TrackPlacement();
}

void TWindow::resizeEvent(QResizeEvent* event) {
    QMdiSubWindow::resizeEvent(event);
    TrackPlacement();
}

void TWindow::TrackPlacement() {
    if (m_pDialog != nullptr) {
        // Without what sits in the dialog's top margin: a toolbar added
        // after the position was restored must not add up over the runs.
        TrackNormalRect(
            m_pDialog->geometry().adjusted(0, 0, 0, -m_pDialog->contentsMargins().top()));
        return;
    }
    // Qt keeps a maximised child's restore rectangle to itself.
    if (IsNormal(*this)) {
        TrackNormalRect(geometry());
    }
}

void TWindow::OnClientSize(QSize size) {
    // Sizes while minimised are neither followed nor kept, so coming back
    // moves no view.
    if (IsMinimised(*this)) {
        return;
    }
    MoveViews(size);
}

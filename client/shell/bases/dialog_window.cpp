/*
 * Joins a Qt modal dialog to the view frame's sizes, open flag and help. DoModal first runs
 * OnInitDialog, which creates the view and makes its size the dialog's minimum, and only then
 * starts the modal run. A close request goes through OnCloseRequest to Close, which clears the
 * open flag before reject() ends the run. Every resize is passed on to the views.
 */
#include "client/shell/bases/dialog_window.h"

#include <algorithm>

#include <QCloseEvent>
#include <QKeyEvent>

#include "client/shell/bases/view.h"
#include "client/shell/bases/window_position.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"

TDialogWindow::TDialogWindow(QWidget* parent) : QDialog(parent), TViewFrame(this) {
    setWindowTitle(QString::fromLatin1(kHostCaption));
    const CNBDialogUnits units(font());
    resize(units.ToPixelsX(kHostWidth), units.ToPixelsY(kHostHeight));
}

TDialogWindow::~TDialogWindow() = default;

bool TDialogWindow::Open() {
    InitialUpdate();
    return true;
}

void TDialogWindow::PlaceWindow() {
    for (TView* view : GetViews()) {
        view->show();
    }
    StoreOpenFlag(1);
}

void TDialogWindow::Close() {
    StoreOpenFlag(0);
    reject();
}

int32_t TDialogWindow::LoadWindowPosition(bool hidden, QSize defaultSize, QPoint minimumTrack,
                                          QPoint maximumTrack) {
    (void)hidden, (void)minimumTrack, (void)maximumTrack;
    CNBWindowPosition position;
    // A stored rectangle wins over the default size. The default still passes through
    // SetWindowSize, so a width of 300 under a minimum of 400 becomes 400.
    if (ReadStoredPosition(position)) {
        setGeometry(position.rect);
        return position.nVisible;
    }
    if (defaultSize.width() > 0) {
        SetWindowSize(defaultSize.width(), defaultSize.height());
        move(0, 0);
    }
    return 1;
}

bool TDialogWindow::OnInitDialog() {
    if (!CreateFirstView(QSize(0, 0))) {
        return false;
    }
    ReservedHook(GetStoredFlag());
    m_bInitialised = true;
    return true;
}

int32_t TDialogWindow::DoModal() {
    // The flag keeps a second DoModal on the same dialog from creating and adding the view again.
    if (!m_bInitialised && !OnInitDialog()) {
        return -1;
    }
    return NBRunModal(*this);
}

void TDialogWindow::closeEvent(QCloseEvent* event) {
    // QDialog's own handler would reject at once; ignoring the event leaves the decision to
    // OnCloseRequest, which an override may turn down.
    event->ignore();
    OnCloseRequest();
}

void TDialogWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        ShowHelp();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TDialogWindow::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    // A maximised or minimised geometry is not passed on as the normal rectangle.
    if (!isMaximized() && !isMinimized()) {
        TrackNormalRect(geometry());
    }
}

void TDialogWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (!isMaximized() && !isMinimized()) {
        TrackNormalRect(geometry());
    }
    // The sizes a new dialog takes while hidden reach it as one at its first
    // show, which sets where the views start from.
    MoveViews(event->size());
}

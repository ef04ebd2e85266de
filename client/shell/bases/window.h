#pragma once
// TWindow: a record window of the main frame, an MDI child whose client is
// a plain widget holding its views at their own positions, moved by their
// anchors when the window changes size (no Qt layout). A concrete window
// holds its view as a member, names its template, position value and help
// topic, then opens and places itself:
//
//     class CUserListWindow : public TWindow {
//         TView* GetView() override { return &m_view; }
//         CUserListView m_view;
//     };
//     window->SetViewTemplateId(170);
//     window->SetPositionValueName("UserListPos");
//     if (window->Open() && window->LoadWindowPosition(true, {620, 430}, {400, 200}, {-1, -1}) ==
//     1) {
//         window->PlaceWindow();
//     }
//
// Open needs the main frame's MDI client (client/shell/bases/frame_host.h).
// Closing stores 0 through the owner's open flag and deletes the window
// once control is back in the event loop.
//
// Without a main frame (the add-ins) a window runs as the only child of a
// modal dialog instead: InitInDialog makes its client and view there and
// calls the window's OpenInDialog step; the dialog then stands for the
// frame (size, title, icon, stored position), closing ends the dialog as
// cancelled and whoever ran it deletes the window.

#include <cstdint>

#include <QMdiSubWindow>
#include <QPointer>

#include "client/shell/bases/view_frame.h"

class CHVDoc;
class QDialog;
class QMdiArea;

class TWindow : public QMdiSubWindow, public TViewFrame {
public:
    TWindow();
    ~TWindow() override;

    virtual int32_t ReservedHook(int32_t value) { return (void)value, 1; }
    // Makes the MDI child with its first view (hidden until placed); false
    // when there is no MDI client or the view's template is not registered.
    virtual bool Open();
    // Cascades on the first placement when asked, shows and activates the
    // window and its views, and stores 1 through the open flag.
    virtual void PlaceWindow();
    virtual void Close();
    // What the close box and "Close Window" do; item windows ask to save.
    virtual void OnCloseRequest() { Close(); }

    // Moves the window to its stored position and answers the stored
    // visible value, shown only when that is set and hidden is false.
    // Without a stored position of the right form: centred when the default
    // width is 0 or less; else the track sizes, the middle size of the
    // default, the MDI client's and the window's own, at (0, 0). Answers 1.
    int32_t LoadWindowPosition(bool hidden, QSize defaultSize, QPoint minimumTrack,
                               QPoint maximumTrack);

    // ---- inside a modal dialog
    // The dialog's initialisation: the window fills the dialog, makes its
    // client and first view, sizes the dialog around them and runs
    // OpenInDialog. False when the view's template is not registered.
    bool InitInDialog(QDialog& dialog, CHVDoc* document);
    // The window's step once its view exists in the dialog; the list and
    // item windows open and place themselves here.
    virtual bool OpenInDialog(CHVDoc* document) { return (void)document, true; }
    // The dialog the window runs in; null for an MDI child.
    QDialog* GetHostDialog() const;

    // 1: the first placement cascades.
    void SetCascade(bool cascade) { m_bCascade = cascade; }
    bool IsPlaced() const { return m_bPlaced; }
    // The last activation state among the MDI children.
    bool IsActive() const { return m_bActive; }
    // Windows cascaded so far in this process.
    static uint16_t GetCascadeCount();

    QWidget* GetViewParent() override { return m_pClient; }
    bool OnCommand(int32_t id) override;
    bool OnUpdateCommand(int32_t id, CNBCommandRule& rule) override;

protected:
    // The window became or stopped being the MDI client's current child.
    virtual void OnMdiActivate(bool active);
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The host dialog's moves, sizes, close box and Escape.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Client;
    friend class Client;

    // The client's new size: the views follow unless the window was
    // minimised or is just back from it.
    void OnClientSize(QSize size);
    void OnCurrentChanged(QMdiSubWindow* current);
    void TrackPlacement();
    // LoadWindowPosition inside a dialog: the dialog moves and sizes.
    int32_t LoadDialogPosition(QSize defaultSize, QPoint minimumTrack, QPoint maximumTrack);

    QPointer<QMdiArea> m_pArea;
    // A QWidget pointer: the dialog's events reach the filter while it is
    // being destroyed, no QDialog any more.
    QPointer<QWidget> m_pDialog;
    QMetaObject::Connection m_currentChanged;
    QMetaObject::Connection m_stateChanged;
    QWidget* m_pClient = nullptr;
    bool m_bMinimised = false;
    bool m_bCascade = false;
    bool m_bPlaced = false;
    bool m_bActive = false;
};

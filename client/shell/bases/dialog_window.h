#pragma once
// TDialogWindow: the modal record window, a dialog with the operations of
// TWindow in the same order. It starts as the empty host of template 453
// ("Dialog", 402 x 325 dialog units) and takes its view's size when it is
// initialised, right before it first shows:
//
//     CUserDialog dialog;                      // holds a TDialogView member
//     dialog.SetViewTemplateId(171);
//     if (dialog.DoModal() == kIdOk) { ... }
//
// A modal dialog always shows while it runs, so its stored position moves
// and sizes it but never hides it.

#include <cstdint>

#include <QDialog>

#include "client/shell/bases/view_frame.h"

class TDialogWindow : public QDialog, public TViewFrame {
public:
    static constexpr int32_t kHostTemplateId = 453;
    // The host template's caption and size in dialog units.
    static constexpr char kHostCaption[] = "Dialog";
    static constexpr int32_t kHostWidth = 402;
    static constexpr int32_t kHostHeight = 325;

    explicit TDialogWindow(QWidget* parent = nullptr);
    ~TDialogWindow() override;

    // Called at the end of the initialisation with the stored flag.
    virtual int32_t ReservedHook(int32_t value) { return (void)value, 1; }
    // The views' initial update and the icon; the dialog itself exists.
    virtual bool Open();
    // Shows the views and stores 1 through the open flag.
    virtual void PlaceWindow();
    // Stores 0 through the open flag and ends the dialog with Cancel.
    virtual void Close();
    virtual void OnCloseRequest() { Close(); }

    // As TWindow's, except without a stored position: a default width above
    // 0 gives exactly the default size at (0, 0), none leaves the dialog as
    // it is; the track sizes stay. Answers the stored visible value, else 1.
    int32_t LoadWindowPosition(bool hidden, QSize defaultSize, QPoint minimumTrack,
                               QPoint maximumTrack);

    // The view in the dialog at its size, then the reserved hook; false when
    // the view's template is not registered.
    virtual bool OnInitDialog();
    // Initialises and runs the dialog modally (client/widgets/dialogs/
    // modal_run.h): its result, or -1 when it could not be initialised.
    int32_t DoModal();

    QWidget* GetViewParent() override { return this; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool m_bInitialised = false;
};

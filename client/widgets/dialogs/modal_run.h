#pragma once
// The one road by which a dialog runs modally. The programs run it with
// exec(); tests install a runner that drives the dialog, shown without a
// nested event loop, and answers its result, so a dialog that opens another
// one is tested without waiting on a timer.
//
//     CAddEditServer add(this);
//     if (NBRunModal(add) == kIdOk) { ... }

#include <cstdint>

class QDialog;

class CNBModalRunner {
public:
    virtual ~CNBModalRunner() = default;
    // The dialog's result: 1 (OK), 2 (Cancel) or the code it ended with.
    virtual int32_t Run(QDialog& dialog) = 0;
};

// Installs the runner (null: exec()); the caller keeps it alive while it is
// installed. Returns the one installed before.
CNBModalRunner* NBSetModalRunner(CNBModalRunner* runner);

// Runs the dialog; 1 when it was accepted, 2 when it was rejected, else the
// code given to done().
int32_t NBRunModal(QDialog& dialog);

// The innermost dialog NBRunModal is running now, or null. A test runner
// shows its dialogs without modality, so QApplication::activeModalWidget()
// cannot tell.
QDialog* NBInnermostModalDialog();

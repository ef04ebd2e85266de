#pragma once
// CNBAddInDoc: the project document of the add-in library. It is the
// client's CDBDoc without a main frame: the window manager it owns is the
// one the application makes (the add-in's, which runs every window as a
// modal dialog), it writes no status text and rebuilds no menu (the
// application's frame hooks do nothing), announces no new assignment, and
// enters an event on many issues in one request without a progress window.
//
//     CNBProAddInsApp app;                     // makes every document this kind
//     CLoginDialog logon;                      // ... logs on; its document is a CNBAddInDoc
//     CDBDoc* document = app.GetConnectedDocument();
//
// Everything runs on the host's user-interface thread.

#include "client/shell/db_doc.h"

class CNBAddInDoc : public CDBDoc {
public:
    CNBAddInDoc();
    ~CNBAddInDoc() override;

    // Forgets the project and closes every window; false while one stays
    // open (its modal run has not ended).
    bool SaveWorkspace() override;
    // Change lists still reach the open windows through the window manager;
    // the document itself raises no notice.
    void OnChangeNotifications(const CChangeNotificationList& changes) override;

protected:
    // No "Processing..." window, however many issues an event goes to.
    bool ShowsActionProgress() const override { return false; }
};

#pragma once
// CNBAddInWindowManager: the window manager of the add-ins' project
// document. A development environment has no main frame, so the client's
// issue and task windows run here as modal dialogs over the host: one list
// window and one record window at a time, each created, run and deleted by
// the call that opens it.
//
//     // CNBProAddInsApp::CreateWindowManager
//     return new CNBAddInWindowManager(&document);
//     ...
//     manager->CreateListWindow(kItemKindDefect);   // returns once it closed
//
// A record window opened from the list runs over it; a second list request
// while one runs does nothing. When the connection was lost meanwhile, the
// project's close (which deletes the document and this manager) is posted
// to the event loop, so nothing of the manager is touched once it goes.

#include <cstdint>

#include <QPointer>

#include "client/shell/manager/electronic_signature_dialog.h"
#include "client/shell/manager/window_manager.h"

class QDialog;

class CNBAddInWindowManager : public CWindowManager {
public:
    explicit CNBAddInWindowManager(CHVDoc* document);
    ~CNBAddInWindowManager() override;

    // Asks the open windows to close (their modal runs end as cancelled);
    // true only when none is open, which a call from inside a run never is.
    bool CloseAllWindows() override;
    // 'dfct' with any of the rights 2, 1, 3, 4, 'task' with any of 43, 42,
    // 44, 45: the list as a modal dialog. Answers 1 when one ran.
    int32_t CreateListWindow(int32_t kind) override;
    void HideListWindow(int32_t kind, bool keep) override;
    // 'dfct' and 'task' as modal dialogs; mode 0 becomes 3 when the user's
    // settings close the window after the first add.
    void OpenItemWindow(int32_t kind, int32_t mode, CItemToZaziz* record,
                        const CAdvDynamicArray* ids, int32_t position, bool ownsIds,
                        CNBRetrieveExtra* extra) override;
    void OnLookupsChanged(int32_t flags) override;
    void OnChangeNotifications(const CChangeNotificationList& changes) override;
    // As the client's, with this manager's own signature dialog.
    bool RequestElectronicSignature(CElectronicSignature& signature) override;

    // The windows while their modal runs last; null otherwise.
    TWindow* GetListWindow() const { return m_pListWindow; }
    TWindow* GetRecordWindow() const { return m_pRecordWindow; }

private:
    // Initialises the window inside a new dialog over the host's active
    // window, runs it and deletes both; false when it could not initialise.
    bool RunInDialog(TWindow& window, TWindow*& slot);
    // After a run: when the connection was lost, the project's close is
    // posted and true says that the caller must return at once.
    bool CloseIfConnectionLost();

    CElectronicSignatureDialog m_signatureDialog;
    TWindow* m_pListWindow = nullptr;
    TWindow* m_pRecordWindow = nullptr;
};

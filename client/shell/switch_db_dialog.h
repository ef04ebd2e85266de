#pragma once
// CSwitchDBDialog: another project of the server already connected, logged
// on to with the remembered user name and password. The open project is
// closed through the application first, so a failed switch leaves none.
//
//     CSwitchDBDialog dialog(frame);
//     dialog.SetPrefs(&app.GetPrefs());
//     dialog.SetBackend(&app.GetBackend());
//     if (dialog.DoModal() == kIdOk) {
//         Install(dialog.TakeDocument());
//     } else if (dialog.HasFailed()) {
//         app.GetBackend().Disconnect();      // the logon failed after the close
//     }

#include <cstdint>
#include <memory>

#include <QDialog>

#include "common/nb_string.h"

class CDBDoc;
class CGeneralPrefs;
class CNBBackendServer;
class QListWidget;

class CSwitchDBDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int32_t kIdProjects = 2113;
    static constexpr int32_t kIdSwitch = 2804;
    static constexpr char kNoSelection[] = "You must select a project from the listbox.";

    explicit CSwitchDBDialog(QWidget* parent = nullptr);
    ~CSwitchDBDialog() override;

    void SetPrefs(CGeneralPrefs* prefs) { m_pPrefs = prefs; }
    void SetBackend(CNBBackendServer* backend) { m_pBackend = backend; }

    int32_t DoModal();
    // The new project's document after OK; the caller's from then on.
    std::unique_ptr<CDBDoc> TakeDocument();
    // Set when the dialog ended with Cancel after a logon failed.
    bool HasFailed() const { return m_bFailed; }

    // "&Switch", and a double click in the list.
    void OnSwitch();

protected:
    // The first showing fills the list from the server.
    void showEvent(QShowEvent* event) override;

private:
    void FillProjectList();
    // Steps 3 on of a switch: the logon and the new document.
    bool LogOnTo(int32_t projectId, const CNBString& projectName, CNBString user,
                 CNBString password);

    CGeneralPrefs* m_pPrefs = nullptr;
    CNBBackendServer* m_pBackend = nullptr;
    std::unique_ptr<CDBDoc> m_pDocument;
    bool m_bFailed = false;
    bool m_bFilled = false;
    QListWidget* m_pProjects;
};

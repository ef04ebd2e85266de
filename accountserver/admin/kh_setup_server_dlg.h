#pragma once
// "Setup Server List": the saved account servers, in their order, with
// Add, Edit, Delete, Up, Down, a search of the network (Find) and Close.
// Every change goes to the document's list and the registry at once.
// Close answers Accepted while the list holds a server, else Rejected;
// Escape and the close box answer Rejected.
//
//     CKHSetupServerDlg setup(doc, this);
//     if (setup.exec() == QDialog::Accepted) { ... refill from the list ... }

#include "accountserver/admin/forms/kh_setup_server.h"

class CKHAdminDoc;
class CKHPopupMenu;
class CKHSetupServerActions;
class QListWidgetItem;

class CKHSetupServerDlg : public KHSetupServer {
    Q_OBJECT

public:
    static constexpr char kHelpPage[] = "Add_server.html";

    CKHSetupServerDlg(CKHAdminDoc* doc, QWidget* parent);
    ~CKHSetupServerDlg() override;

    // Caption, actions, context menu, icons and the rows, the first selected.
    void InitDialog();
    CKHSetupServerActions* GetActions() const { return m_pActions; }
    CKHPopupMenu* GetContextMenu() const { return m_pContextMenu; }

public slots:
    // Sets the dialog up, then runs it.
    int exec() override;

protected slots:
    void slotAddServer();
    void slotEditServer();
    void slotDeleteServer();
    void slotMoveUpServer();
    void slotMoveDownServer();
    void slotFindServers();
    void slotChangeSelection();
    void slotPopupContextMenu(QListWidgetItem* item, const QPoint& globalPos);
    void slotClose();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FillServerList();
    // The selected row, -1 for none.
    int SelectedRow() const;
    // Makes the row current and selected; none for a row outside the list.
    void SelectRow(int row);
    // Exchanges rows upper and upper + 1 and their list positions.
    void SwapRows(int upper);

    CKHAdminDoc* m_pDoc;                          // not owned
    CKHSetupServerActions* m_pActions = nullptr;  // a child of the dialog
    CKHPopupMenu* m_pContextMenu = nullptr;       // owned
};

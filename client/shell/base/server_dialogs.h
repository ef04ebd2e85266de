#pragma once
// The dialogs of the server list: one entry added or edited, and the list
// set up (add, edit, delete, re-order). Both run through NBRunModal.
//
//     CAddEditServer add(parent);
//     add.SetServerList(&servers);
//     add.SetMode(CAddEditServer::kModeAdd);
//     if (add.DoModal() == kIdOk) { ... add.GetServerName() ... }

#include <QDialog>
#include <cstdint>

#include "common/nb_string.h"

class CNBButton;
class CNBEdit;
class CServerList;
class QListWidget;

class CAddEditServer : public QDialog {
    Q_OBJECT
public:
    enum : int32_t { kModeAdd = 0, kModeEdit = 1 };  // any other value: add or edit

    explicit CAddEditServer(QWidget* parent = nullptr);

    void SetServerList(CServerList* servers) { m_pServers = servers; }
    void SetMode(int32_t mode) { m_nMode = mode; }
    void SetServerName(const CNBString& name) { m_serverName = name; }
    void SetAddress(const CNBString& address) { m_address = address; }
    void SetPort(uint32_t port) { m_nPort = port; }
    const CNBString& GetServerName() const { return m_serverName; }
    const CNBString& GetAddress() const { return m_address; }
    uint32_t GetPort() const { return m_nPort; }

    // Fills the controls from the members and runs the dialog: kIdOk with
    // the members taken from valid input, kIdCancel otherwise.
    int32_t DoModal();

    // OK: the entries checked in order (name, address, port); the first that
    // fails says why and takes the focus, and the dialog stays open.
    void accept() override;
    void reject() override;

protected:
    // Each showing starts from the members, so a dialog run again shows
    // what was entered the time before.
    void showEvent(QShowEvent* event) override;

private slots:
    void ShowHelp();

private:
    void InitDialog();
    bool TakeEntries();

    CServerList* m_pServers = nullptr;
    int32_t m_nMode = kModeAdd;
    CNBString m_serverName;
    CNBString m_address;
    uint32_t m_nPort = 99;
    CNBEdit* m_pName;
    CNBEdit* m_pAddress;
    CNBEdit* m_pPort;
};

class CAddEditServerDialog : public QDialog {
    Q_OBJECT
public:
    explicit CAddEditServerDialog(QWidget* parent = nullptr);

    void SetServerList(CServerList* servers) { m_pServers = servers; }
    // 3 without a server list (nothing shown); else the dialog's result.
    int32_t DoModal();

    // The selected position; -1 without a selection.
    int32_t GetSelectedIndex() const;

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnUp();
    void OnDown();
    void UpdateButtons();
    void ShowHelp();

private:
    // Refills the list box from the list and selects the position (none
    // when out of range).
    void FillList(int32_t select);
    void MoveSelected(int32_t step);

    CServerList* m_pServers = nullptr;
    QListWidget* m_pList;
    CNBButton* m_pEdit;
    CNBButton* m_pDelete;
    CNBButton* m_pUp;
    CNBButton* m_pDown;
    // The delete question has its own help page.
    bool m_bAskingDelete = false;
};

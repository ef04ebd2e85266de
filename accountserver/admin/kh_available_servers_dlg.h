#pragma once
// "Available Keyholms": the account servers that answer the discovery probe
// on the local network, each with the name it is saved under (empty when it
// is not saved). Add saves a found server under a name; Edit changes the
// saved entry. The probe goes to the program key's "DiscoveryAddress"
// (default the broadcast address) and "DiscoveryPort" (default 5999).
//
//     CKHAvailableServersDlg find(doc, this);
//     find.exec();   // searches for about 5 s under the wait cursor, then shows

#include <cstdint>
#include <memory>

#include "accountserver/admin/forms/kh_available_servers.h"
#include "common/dropdown_data.h"
#include "common/nb_string.h"

class CKHAdminDoc;
class CKHRespondingServerList;
class QTreeWidgetItem;

// One account server that answered discovery.
class CKHFoundKeyholm {
public:
    CKHFoundKeyholm(const CNBString& address, int32_t port)
        : m_strAddress(address), m_nPort(port) {}

    CNBString m_strAddress;
    int32_t m_nPort;
};

class CKHFoundKeyholmList : public CNBOwnedList<CKHFoundKeyholm> {};

class CKHAvailableServersDlg : public KHAvailableServers {
    Q_OBJECT

public:
    static constexpr char kDiscoveryAddressValue[] = "DiscoveryAddress";
    static constexpr char kDiscoveryPortValue[] = "DiscoveryPort";

    CKHAvailableServersDlg(CKHAdminDoc* doc, QWidget* parent);
    ~CKHAvailableServersDlg() override;

    // How long the search waits for a further answer; tests shorten it.
    void SetReplyWaitMs(int32_t waitMs) { m_nReplyWaitMs = waitMs; }
    const CKHFoundKeyholmList* GetFoundList() const { return m_pFound.get(); }

    // Searches the network, then shows what answered.
    void Initialize();
    // The answering servers, in their order, as rows; the first selected.
    void ShowFound(const CKHRespondingServerList& servers);

public slots:
    // Searches, then runs the dialog.
    int exec() override;

protected slots:
    void slotAddEditServer();
    void slotSelectionChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Caption, icon and connections, once.
    void Prepare();
    // Fills the found list from the answers, in their order.
    void TakeFound(const CKHRespondingServerList& servers);
    void FillList();
    void WidenToRows();
    void UpdateAddButton();

    CKHAdminDoc* m_pDoc;  // not owned
    std::unique_ptr<CKHFoundKeyholmList> m_pFound;
    int32_t m_nReplyWaitMs;
    bool m_bConnected = false;
};

#include "accountserver/admin/kh_available_servers_dlg.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>

#include "accountserver/admin/kh_admin_doc.h"
#include "accountserver/admin/kh_admin_icons.h"
#include "accountserver/admin/kh_change_cursor.h"
#include "accountserver/admin/kh_edit_server_dlg.h"
#include "accountserver/admin/kh_server_entry.h"
#include "accountserver/protocol/keyholm_server_probe.h"
#include "accountserver/protocol/responding_servers.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dialogs/modal_run.h"
#include "common/registry/nb_registry.h"

namespace kh_available_servers_dlg {

constexpr Qt::WindowFlags kFlags =
    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// Where the probe goes: the program key's settings, the defaults for a
// missing or unusable one.
void DiscoveryTarget(CNBString& address, int32_t& port) {
    address = CKeyholmServerProbe::kDefaultDiscoveryAddress;
    port = CKeyholmServerProbe::kDefaultDiscoveryPort;
    CNBRegistry registry(NBProgram::kAccountServerAdmin);
    registry.Load();
    CNBString text;
    if (registry.GetValue(CKHAvailableServersDlg::kDiscoveryAddressValue, text, 0) &&
        !text.Trim().IsEmpty()) {
        address = text;
    }
    text.Reset();
    if (registry.GetValue(CKHAvailableServersDlg::kDiscoveryPortValue, text, 0)) {
        const uint32_t number = NBRegTextToDword(text.GetText());
        if (number >= 1 && number <= 65535) {
            port = static_cast<int32_t>(number);
        }
    }
}

}  // namespace kh_available_servers_dlg

CKHAvailableServersDlg::CKHAvailableServersDlg(CKHAdminDoc* doc, QWidget* parent)
    : KHAvailableServers(parent, "Available Keyholms", true, kh_available_servers_dlg::kFlags),
      m_pDoc(doc),
      m_nReplyWaitMs(CKeyholmServerProbe::kReplyWaitMs) {}

CKHAvailableServersDlg::~CKHAvailableServersDlg() = default;

int CKHAvailableServersDlg::exec() {
    Initialize();
    const int32_t result = NBRunModal(*this);
    return result == 2 ? QDialog::Rejected : result;
}

void CKHAvailableServersDlg::Prepare() {
    setWindowTitle(QStringLiteral("Available Keyholms"));
    m_buttonAdd->setIcon(AdminIcon(GetAdminIcons().m_pAdd));
    if (m_bConnected) {
        return;
    }
    m_bConnected = true;
    connect(m_buttonAdd, &QPushButton::clicked, this, &CKHAvailableServersDlg::slotAddEditServer);
    connect(m_listviewServers, &QTreeWidget::itemDoubleClicked, this,
            &CKHAvailableServersDlg::slotAddEditServer);
    connect(m_listviewServers, &QTreeWidget::itemSelectionChanged, this,
            &CKHAvailableServersDlg::slotSelectionChanged);
}

void CKHAvailableServersDlg::Initialize() {
    Prepare();
    CKHRespondingServerList answers;
    {
        const CHVChangeCursor wait(Qt::WaitCursor);
        CNBString address;
        int32_t port = 0;
        kh_available_servers_dlg::DiscoveryTarget(address, port);
        CKeyholmServerProbe probe;
        probe.SetTarget(address.GetText(), port);
        probe.SetReplyWaitMs(m_nReplyWaitMs);
        probe.FindServers(answers, 1);
    }
    ShowFound(answers);
}

void CKHAvailableServersDlg::ShowFound(const CKHRespondingServerList& servers) {
    Prepare();
    TakeFound(servers);
    FillList();
    if (QTreeWidgetItem* first = m_listviewServers->topLevelItem(0)) {
        m_listviewServers->setCurrentItem(first);
        first->setSelected(true);
    }
    UpdateAddButton();
}

void CKHAvailableServersDlg::TakeFound(const CKHRespondingServerList& servers) {
    m_pFound = std::make_unique<CKHFoundKeyholmList>();
    for (ArrayIndexT i = 1; i <= servers.GetCount(); ++i) {
        const CKHRespondingServer* server = servers.GetAt(i);
        if (server != nullptr) {
            // The answer's port travels as int16 and means 1 to 65535.
            m_pFound->Append(std::make_unique<CKHFoundKeyholm>(
                server->m_strAddress, static_cast<uint16_t>(server->m_nPort)));
        }
    }
}

void CKHAvailableServersDlg::FillList() {
    const QSignalBlocker quiet(m_listviewServers);
    m_listviewServers->clear();
    if (m_pFound == nullptr) {
        return;
    }
    const CKHServerEntryList* servers = m_pDoc != nullptr ? m_pDoc->GetServerList() : nullptr;
    for (ArrayIndexT i = 1; i <= m_pFound->GetCount(); ++i) {
        const CKHFoundKeyholm* found = m_pFound->GetAt(i);
        const CKHServerEntry* saved =
            servers != nullptr ? servers->FindByAddressAndPort(found->m_strAddress, found->m_nPort)
                               : nullptr;
        auto* row = new QTreeWidgetItem(m_listviewServers);
        row->setText(kColumnAddress, NBToQString(found->m_strAddress));
        row->setText(kColumnPort, QString::number(found->m_nPort));
        row->setText(kColumnName, saved != nullptr ? NBToQString(saved->GetName()) : QString());
    }
    WidenToRows();
}

void CKHAvailableServersDlg::WidenToRows() {
    // The columns at their texts' widths, side by side: the dialog grows
    // rather than clip a name or scroll sideways.
    const QHeaderView* header = m_listviewServers->header();
    const QAbstractItemView* view = m_listviewServers;
    int wanted = 2 * m_listviewServers->frameWidth();
    for (int column = 0; column < m_listviewServers->columnCount(); ++column) {
        wanted += qMax(view->sizeHintForColumn(column), header->sectionSizeHint(column));
    }
    if (m_listviewServers->topLevelItemCount() > 0) {
        wanted += m_listviewServers->verticalScrollBar()->sizeHint().width();
    }
    m_listviewServers->setMinimumWidth(wanted);
    resize(size().expandedTo(minimumSizeHint()));
}

void CKHAvailableServersDlg::slotSelectionChanged() {
    UpdateAddButton();
}

void CKHAvailableServersDlg::UpdateAddButton() {
    const QList<QTreeWidgetItem*> selected = m_listviewServers->selectedItems();
    const AdminIcons& icons = GetAdminIcons();
    const bool saved = !selected.isEmpty() && !selected.first()->text(kColumnName).isEmpty();
    m_buttonAdd->setEnabled(!selected.isEmpty());
    m_buttonAdd->setText(saved ? QStringLiteral("&Edit") : QStringLiteral("&Add"));
    m_buttonAdd->setIcon(AdminIcon(saved ? icons.m_pEdit : icons.m_pAdd));
}

void CKHAvailableServersDlg::slotAddEditServer() {
    const QList<QTreeWidgetItem*> selected = m_listviewServers->selectedItems();
    if (selected.isEmpty()) {
        return;
    }
    QTreeWidgetItem* row = selected.first();
    int position = 0;
    const CKHServerEntryList* servers = m_pDoc != nullptr ? m_pDoc->GetServerList() : nullptr;
    if (m_buttonAdd->text() == QStringLiteral("&Edit") && servers != nullptr) {
        position = static_cast<int>(servers->IndexOfName(NBFromQString(row->text(kColumnName))));
    }
    CKHEditServerDlg edit(m_pDoc, position, this, nullptr, row);
    if (edit.exec() == QDialog::Accepted) {
        m_listviewServers->viewport()->update();
        UpdateAddButton();
    }
}

void CKHAvailableServersDlg::keyPressEvent(QKeyEvent* event) {
    // No help page of its own.
    if (event->key() == Qt::Key_F1) {
        return;
    }
    KHAvailableServers::keyPressEvent(event);
}

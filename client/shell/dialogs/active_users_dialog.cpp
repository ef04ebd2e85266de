#include "client/shell/dialogs/active_users_dialog.h"

#include <algorithm>
#include <vector>

#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>

#include "client/shell/base/app_base.h"
#include "client/shell/hv_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dropdowns/id_text_model.h"
#include "common/adv_dynamic_array.h"
#include "common/dropdown_data.h"

CActiveUsersDialog::CActiveUsersDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Logged In Users"));
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(158), units.ToPixelsY(159));
    auto place = [&](QWidget* control, int32_t id, int x, int y, int w, int h) {
        if (id != 0) {
            NBSetControlId(control, id);
        }
        control->setGeometry(units.ToPixels(QRect(x, y, w, h)));
    };
    auto* heading = new QLabel(QStringLiteral("The following users have this project open:"), this);
    heading->setWordWrap(true);
    place(heading, 0, 7, 4, 144, 16);
    m_pList = new QListWidget(this);
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    place(m_pList, kIdSessions, 7, 21, 144, 97);
    place(new QLabel(QStringLiteral("List updated every five minutes"), this), kIdUpdateNote, 7,
          122, 144, 8);
    m_pLogout = new QPushButton(QStringLiteral("Log out User(s)"), this);
    place(m_pLogout, kIdLogout, 7, 138, 70, 14);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    place(close, kIdClose, 101, 138, 50, 14);
    close->setDefault(true);
    m_pLogout->setEnabled(false);

    setTabOrder(m_pList, m_pLogout);
    setTabOrder(m_pLogout, close);
    m_pList->setFocus(Qt::OtherFocusReason);

    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pLogout, &QPushButton::clicked, this, &CActiveUsersDialog::OnLogout);
    connect(m_pList, &QListWidget::itemSelectionChanged, this,
            &CActiveUsersDialog::OnSelectionChange);
    connect(&m_timer, &QTimer::timeout, this, &CActiveUsersDialog::OnTimer);
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [] { NBWinHelp(kHelpPage); });
}

CActiveUsersDialog::~CActiveUsersDialog() = default;

void CActiveUsersDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
}

void CActiveUsersDialog::OnInitDialog() {
    Refresh();
    // Qt always has a timer to give, so there is no "no timer" case.
    m_timer.start(kRefreshMs);
}

void CActiveUsersDialog::done(int result) {
    m_timer.stop();
    m_pList->clear();
    m_pWebSessions.reset();
    m_pClientSessions.reset();
    QDialog::done(result);
}

void CActiveUsersDialog::SetSessionLists(std::unique_ptr<CNBDropdownData> webSessions,
                                         std::unique_ptr<CNBDropdownData> clientSessions) {
    m_pWebSessions = std::move(webSessions);
    m_pClientSessions = std::move(clientSessions);
    FillList();
}

void CActiveUsersDialog::Refresh() {
    std::unique_ptr<CNBDropdownData> web;
    std::unique_ptr<CNBDropdownData> clients;
    m_pWebSessions.reset();
    m_pClientSessions.reset();
    if (m_pDocument != nullptr) {
        m_pDocument->GetActiveSessions(&web, &clients);
    }
    SetSessionLists(std::move(web), std::move(clients));
}

void CActiveUsersDialog::FillList() {
    struct Row {
        QString text;
        int32_t id;
    };
    std::vector<Row> rows;
    const int32_t ownSession = m_pDocument != nullptr ? m_pDocument->GetSessionID() : kOwnSession;
    auto take = [&](const CNBDropdownData* sessions, bool web) {
        for (int32_t i = 1; sessions != nullptr && i <= sessions->GetCount(); ++i) {
            const int32_t id = sessions->GetItemId(i);
            const CNBString* name = sessions->GetItemTextPtr(i);
            QString text = name != nullptr ? NBToQString(*name) : QString();
            if (web) {
                rows.push_back({text + QStringLiteral(" (Web)"), id});
            } else {
                rows.push_back({text, id == ownSession ? kOwnSession : id});
            }
        }
    };
    take(m_pClientSessions.get(), false);
    take(m_pWebSessions.get(), true);
    m_bHasEntries = !rows.empty();
    // A sorted list box: without regard to case, equal names in arrival order.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return a.text.compare(b.text, Qt::CaseInsensitive) < 0;
    });
    const QSignalBlocker quiet(m_pList);
    m_pList->clear();
    for (const Row& row : rows) {
        auto* item = new QListWidgetItem(row.text, m_pList);
        item->setData(Qt::UserRole, row.id);
    }
    m_pLogout->setEnabled(false);
}

void CActiveUsersDialog::OnSelectionChange() {
    bool other = false;
    if (m_bLogoutRight && m_bHasEntries) {
        for (const QListWidgetItem* item : m_pList->selectedItems()) {
            other = other || item->data(Qt::UserRole).toInt() != kOwnSession;
        }
    }
    m_pLogout->setEnabled(other);
}

void CActiveUsersDialog::OnLogout() {
    CAdvDynamicArray clientIds(4);
    CAdvDynamicArray webIds(4);
    bool ownSkipped = false;
    for (int row = 0; row < m_pList->count(); ++row) {
        const QListWidgetItem* item = m_pList->item(row);
        if (!item->isSelected()) {
            continue;
        }
        const int32_t id = item->data(Qt::UserRole).toInt();
        if (id == kOwnSession && !ownSkipped) {
            ownSkipped = true;
            continue;
        }
        const bool client =
            m_pClientSessions != nullptr && m_pClientSessions->FindIndexById(id) != 0;
        NBAppendId(client ? clientIds : webIds, id);
    }
    if (clientIds.GetCount() == 0 && webIds.GetCount() == 0) {
        return;
    }
    std::unique_ptr<CNBDropdownData> web;
    std::unique_ptr<CNBDropdownData> clients;
    m_pWebSessions.reset();
    m_pClientSessions.reset();
    if (m_pDocument != nullptr) {
        m_pDocument->TimeoutSessions(webIds, clientIds, &web, &clients);
    }
    SetSessionLists(std::move(web), std::move(clients));
    m_nFastRefreshes = kFastRefreshes;
    m_timer.start(kFastRefreshMs);
}

void CActiveUsersDialog::OnTimer() {
    Refresh();
    if (m_nFastRefreshes > 0 && --m_nFastRefreshes == 0) {
        m_timer.start(kRefreshMs);
    }
}

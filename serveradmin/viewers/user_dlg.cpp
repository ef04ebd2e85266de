/*
 * Edits the set of administrators as two lists held in memory and sends the result to the server
 * as a whole. LoadUsers fetches both lists, TakeUsers makes them the held ones, and FillLists
 * sorts them and rebuilds the rows. A row carries just a name and a record id, so a move looks the
 * users up in the held lists, changes those and fills both views again. TakeUsers does not touch
 * the rows, so a call to FillLists has to follow it. OnSave alone sends the edited list; closing
 * the dialog in another way drops the changes.
 */
#include "serveradmin/viewers/user_dlg.h"

#include <QItemSelectionModel>
#include <QKeySequence>
#include <QShortcut>

#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/lists/custom_list_ctrl.h"
#include "client/widgets/message_box.h"
#include "client/widgets/template_placer.h"
#include "common/nb_string.h"
#include "messages/admin/admin_user_messages.h"
#include "model/users/hv_user.h"
#include "serveradmin/shell/admin_app.h"

CUserDlg::CUserDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromLatin1(kCaption));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const CNBDialogUnits units(font());
    // Sizes are in dialog units, which scale with the font, and the rectangles below use the same
    // units. The right list ends at 224 + 145 = 369 of 376 and the bottom buttons at 157 + 14 =
    // 171 of 178, leaving a margin of 7 both times.
    setFixedSize(units.ToPixelsX(376), units.ToPixelsY(178));
    CNBTemplatePlacer t(*this);
    // Both lists are made alike: one untitled column, and extended selection so that several users
    // can be moved at once.
    const auto list = [&](int32_t id, QRect rect) {
        auto* made = t.Place(new CCustomListCtrl(this), id, rect);
        made->setSelectionMode(QAbstractItemView::ExtendedSelection);
        made->setHeaderHidden(true);
        made->InsertColumn(0, "", kListFormatLeft, 236);
        made->SubclassHeader();
        return made;
    };
    t.Label(kIdHeading, kHeading, QRect(7, 7, 300, 8));
    t.Label(kIdAvailableLabel, "Available Users:", QRect(7, 22, 145, 8));
    m_pAvailableList = list(kIdAvailable, QRect(7, 32, 145, 118));
    m_pAdd = t.Button(kIdAdd, ">> &Add >>", QRect(158, 68, 60, 14));
    m_pRemove = t.Button(kIdRemove, "<< &Remove <<", QRect(158, 88, 60, 14));
    t.Label(kIdAdministratorsLabel, "Nimbra Server Admin Utility Users:", QRect(224, 22, 145, 8));
    m_pAdministratorList = list(kIdAdministrators, QRect(224, 32, 145, 118));
    m_pSave = t.Button(kIdSave, "&OK", QRect(265, 157, 50, 14));
    m_pCancel = t.Button(kIdCancelButton, "&Cancel", QRect(319, 157, 50, 14));
    m_pCancel->setDefault(true);

    // Each call continues the chain from the widget that the previous one ended with, so the order
    // of these calls matters.
    setTabOrder(m_pAvailableList, m_pAdd);
    setTabOrder(m_pAdd, m_pRemove);
    setTabOrder(m_pRemove, m_pAdministratorList);
    setTabOrder(m_pAdministratorList, m_pSave);
    setTabOrder(m_pSave, m_pCancel);

    // The selection signals fire on changes only, so the state for "nothing selected" has to be
    // set by hand at the start.
    m_pAdd->setEnabled(false);
    m_pRemove->setEnabled(false);
    // The connection belongs to the selection model the list has now. Giving the view another
    // model would replace it and the buttons would stop following, which is why FillList puts new
    // rows into the existing model.
    connect(m_pAvailableList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CUserDlg::UpdateButtons);
    connect(m_pAdministratorList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CUserDlg::UpdateButtons);
    connect(m_pAdd, &QPushButton::clicked, this, &CUserDlg::OnAdd);
    connect(m_pRemove, &QPushButton::clicked, this, &CUserDlg::OnRemove);
    connect(m_pSave, &QPushButton::clicked, this, &CUserDlg::OnSave);
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    // F1 works whichever control of the window has the focus.
    help->setContext(Qt::WindowShortcut);
    connect(help, &QShortcut::activated, this, [] { NBAdminApp().WinHelp(kHelpPage); });
}

// Defined here because the header only declares CHVUserList, and the unique_ptr members need the
// complete type to delete it.
CUserDlg::~CUserDlg() = default;

int32_t CUserDlg::DoModal() {
    if (!LoadUsers()) {
        return kIdCancel;
    }
    FillLists();
    return NBRunModal(*this);
}

bool CUserDlg::LoadUsers() {
    CNBRequestUserList request;
    std::unique_ptr<CNBRequest> answer;
    const bool loaded = NBAdminApp().Transact(&request, answer);
    // The cast gives null for a missing answer as well as for one of another type, so the test
    // below covers both.
    const auto* users = dynamic_cast<const CNBRequestUserListResp*>(answer.get());
    if (!loaded || users == nullptr) {
        NBAdminApp().ShowRequestFailure(answer.get());
        return false;
    }
    // The lists are reached through the answer, which is destroyed on return, so the dialog keeps
    // copies. A list missing from the answer becomes an empty one.
    const auto copy = [](const CHVUserList* list) {
        return list != nullptr ? list->CreateCopy() : std::make_unique<CHVUserList>();
    };
    // Reached only on success, so a failed load leaves the lists held before untouched.
    TakeUsers(copy(users->GetAdministrators()), copy(users->GetOthers()));
    return true;
}

void CUserDlg::TakeUsers(std::unique_ptr<CHVUserList> administrators,
                         std::unique_ptr<CHVUserList> available) {
    m_pAdministrators =
        administrators != nullptr ? std::move(administrators) : std::make_unique<CHVUserList>();
    m_pAvailable = available != nullptr ? std::move(available) : std::make_unique<CHVUserList>();
}

void CUserDlg::FillList(CCustomListCtrl& rows, const CHVUserList& users, bool skipDeleted) {
    std::vector<CNBListRowModel::Row> filled;
    filled.reserve(static_cast<size_t>(users.GetCount()));
    // Positions in the list classes start at 1, so the last one is GetCount() itself.
    for (ArrayIndexT i = 1; i <= users.GetCount(); ++i) {
        const CHVUser* user = users.GetUserAt(i);
        if (user == nullptr || (skipDeleted && user->IsDeleted())) {
            continue;
        }
        CNBString name;
        user->GetFullNameFirstLast(name);
        // The id goes through uint32_t so that a negative one is not sign-extended if ListValue is
        // wider: -1 is stored as 4294967295, and MoveSelected's casts turn it back into -1.
        filled.push_back({static_cast<ListValue>(static_cast<uint32_t>(user->GetRecordID())),
                          {NBToQString(name)}});
    }
    rows.Model().AssignRows(std::move(filled));
}

void CUserDlg::FillLists() {
    // Before the first load or TakeUsers both pointers are null; empty lists then stand in.
    if (m_pAdministrators == nullptr || m_pAvailable == nullptr) {
        TakeUsers(nullptr, nullptr);
    }
    // Painting is held back while both lists are rebuilt. An early return before it is switched on
    // again would leave the dialog frozen on screen.
    setUpdatesEnabled(false);
    m_pAdministrators->Sort();
    m_pAvailable->Sort();
    // An administrator whose account is marked deleted stays listed, so that
    // he can be removed.
    FillList(*m_pAdministratorList, *m_pAdministrators, false);
    FillList(*m_pAvailableList, *m_pAvailable, true);
    setUpdatesEnabled(true);
    // Sets the buttons by whatever selection the refill has left.
    UpdateButtons();
}

void CUserDlg::UpdateButtons() {
    m_pAdd->setEnabled(m_pAvailableList->GetSelectedIndex() >= 0);
    m_pRemove->setEnabled(m_pAdministratorList->GetSelectedIndex() >= 0);
}

void CUserDlg::MoveSelected(const CCustomListCtrl& rows, CHVUserList& from, CHVUserList& to) {
    LList selected;
    // The ids are collected first, and the rows stay as they are until the caller refills them, so
    // changing the lists does not disturb this loop.
    rows.GetSelectedItemData(selected);
    for (ArrayIndexT i = 1; i <= selected.GetCount(); ++i) {
        const auto id = static_cast<int32_t>(static_cast<uint32_t>(selected.ValueAt(i)));
        ArrayIndexT index = 0;
        // A row number would not do as a position: with the second available user marked deleted,
        // the second row shows the third user. Each removal also shifts the positions after it, so
        // the lookup is done anew for each id.
        CHVUser* user = from.FindUserByRecordID(id, index);
        if (user == nullptr || index == 0) {
            continue;
        }
        // By position: a list's own removal by value would take the first
        // user of the same name.
        from.RemoveItems(1, index);
        // The same object changes lists, so this relies on the removal having taken it out without
        // destroying it.
        to.AddItem(user);
    }
}

void CUserDlg::OnAdd() {
    if (m_pAdministrators == nullptr || m_pAvailable == nullptr) {
        return;
    }
    MoveSelected(*m_pAvailableList, *m_pAvailable, *m_pAdministrators);
    FillLists();
}

void CUserDlg::OnRemove() {
    if (m_pAdministrators == nullptr || m_pAvailable == nullptr) {
        return;
    }
    // An administrator marked deleted vanishes from both views here: he joins the available list,
    // whose fill skips such users.
    MoveSelected(*m_pAdministratorList, *m_pAdministrators, *m_pAvailable);
    FillLists();
}

void CUserDlg::OnSave() {
    if (m_pAdministrators == nullptr) {
        return;
    }
    CNBRequestSaveCancelAdminUsers request;
    request.m_bCancel = false;
    // A request that borrows its list may not be written; it gets a copy.
    request.OwnAdministrators(m_pAdministrators->CreateCopy());
    std::unique_ptr<CNBRequest> answer;
    // On failure the dialog stays open with its lists unchanged, because the request was given a
    // copy, and OK can be pressed again.
    if (!NBAdminApp().Transact(&request, answer)) {
        NBAdminApp().ShowRequestFailure(answer.get());
        return;
    }
    accept();
}

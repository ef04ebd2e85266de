/*
 * Lets the user pick one of the project folders the server reports as addable. DoModal drives it:
 * it requests the folders, keeps them in m_pAddable, copies them into the list control and only
 * then opens the dialog. The choice leaves through m_strChosenDirectory, which is emptied at the
 * start of each run, so a run that ends without OK yields an empty name.
 */
#include "serveradmin/projects/db_list_dlg.h"

#include <vector>

#include <QItemSelectionModel>
#include <QKeySequence>
#include <QShortcut>

#include "client/widgets/control_text.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/lists/custom_list_ctrl.h"
#include "client/widgets/message_box.h"
#include "client/widgets/template_placer.h"
#include "common/dropdown_data.h"
#include "messages/admin/server_log_messages.h"
#include "serveradmin/shell/admin_app.h"

CDBListDlg::CDBListDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Select Project"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(186), units.ToPixelsY(160));
    CNBTemplatePlacer t(*this);
    m_pList = t.Place(new CCustomListCtrl(this), kIdList, QRect(7, 7, 172, 126));
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->InsertColumn(0, "Project Directory", kListFormatLeft, 200);
    m_pOk = t.Button(kIdOkButton, "OK", QRect(75, 139, 50, 14));
    m_pCancel = t.Button(kIdCancelButton, "Cancel", QRect(129, 139, 50, 14));
    m_pOk->setDefault(true);
    m_pOk->setEnabled(false);

    connect(m_pList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CDBListDlg::UpdateOkButton);
    // The guard ignores a double click that leaves no row selected; a negative index means none.
    connect(m_pList, &QAbstractItemView::doubleClicked, this, [this] {
        if (m_pList->GetSelectedIndex() >= 0) {
            OnOK();
        }
    });
    connect(m_pOk, &QPushButton::clicked, this, &CDBListDlg::OnOK);
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Chosen for adding an existing project: that page is its help.
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setContext(Qt::WindowShortcut);
    connect(help, &QShortcut::activated, this, [] { NBAdminApp().WinHelp("Add_existing.html"); });
}

CDBListDlg::~CDBListDlg() = default;

CNimbraAdminApp& CDBListDlg::App() const {
    return m_pApp != nullptr ? *m_pApp : NBAdminApp();
}

int32_t CDBListDlg::DoModal() {
    m_strChosenDirectory.Empty();
    if (!GetAddableProjects()) {
        return kNotShown;
    }
    // The rows must be in the control before the count is tested, because the count is read from
    // the control and not from m_pAddable.
    FillList();
    if (m_pList->GetItemCount() == 0) {
        NBMessageBox(kNothingToAdd, kMbOk | kMbIconExclamation);
        return kNotShown;
    }
    m_pList->SubclassHeader();
    return NBRunModal(*this);
}

bool CDBListDlg::GetAddableProjects() {
    m_pAddable.reset();
    CNBRequestAddDBList request;
    std::unique_ptr<CNBRequest> answer;
    const bool listed = App().Transact(&request, answer);
    // The cast gives null both for a missing answer and for one of another type, so a single test
    // covers the two.
    auto* folders = dynamic_cast<CNBRequestAddDBListResp*>(answer.get());
    if (!listed || folders == nullptr) {
        App().ShowRequestFailure(answer.get());
        return false;
    }
    // An owned list is moved out of the answer, while one that is only held is cloned, since the
    // answer is destroyed on return. With neither, m_pAddable stays null from the reset and
    // DoModal reports that there is nothing to add.
    if (folders->m_list.IsOwned()) {
        TakeAddableProjects(folders->m_list.Release());
    } else if (folders->m_list.IsHeld()) {
        TakeAddableProjects(folders->m_list->Clone());
    }
    return true;
}

void CDBListDlg::TakeAddableProjects(std::unique_ptr<CNBDropdownData> folders) {
    m_pAddable = std::move(folders);
}

void CDBListDlg::FillList() {
    std::vector<CNBListRowModel::Row> rows;
    if (m_pAddable != nullptr) {
        rows.reserve(static_cast<size_t>(m_pAddable->GetCount()));
        // Positions in the dropdown data run from 1 to GetCount() inclusive, list rows from 0:
        // three folders get the values 1, 2, 3 in rows 0, 1, 2. A null name still makes a row,
        // with empty text.
        for (int32_t i = 1; i <= m_pAddable->GetCount(); ++i) {
            const CNBString* name = m_pAddable->GetItemTextPtr(i);
            rows.push_back(
                {static_cast<ListValue>(i), {NBToQString(name != nullptr ? *name : "")}});
        }
    }
    m_pList->Model().AssignRows(std::move(rows));
    // Called by hand because a model reset drops the selection without emitting selectionChanged.
    UpdateOkButton();
}

void CDBListDlg::UpdateOkButton() {
    m_pOk->setEnabled(m_pList->GetSelectedIndex() >= 0);
}

void CDBListDlg::OnOK() {
    const int32_t row = m_pList->GetSelectedIndex();
    if (row >= 0) {
        m_strChosenDirectory = m_pList->GetItemText(row, 0);
    } else {
        m_strChosenDirectory.Empty();
    }
    accept();
}

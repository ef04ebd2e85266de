/*
 * Builds and runs a modal form over an id list that belongs to the caller and two texts of its
 * own. DoModal refuses to start without a document, its lookup and the id list; the first show
 * then fills the controls from the members, so presets have to be set before it. Adding and
 * removing write straight into the caller's id list, so those changes stay even after Cancel,
 * while subject and message are copied back only when Send goes through. The rows are a view of
 * the ids sorted by name, so the two are matched by id and not by position.
 */
#include "client/shell/dialogs/send_mail_dialog.h"

#include <algorithm>
#include <vector>

#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

#include "client/shell/base/app_base.h"
#include "client/shell/dialogs/mail_recipients_dialog.h"
#include "client/shell/hv_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/dropdowns/dropdown_data_list_box.h"
#include "client/widgets/dropdowns/id_text_model.h"
#include "client/widgets/edits/spell_edit.h"
#include "client/widgets/message_box.h"
#include "common/adv_dynamic_array.h"
#include "model/lookup/nb_lookup.h"

CSendMailDlg::CSendMailDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Send Mail"));
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(278), units.ToPixelsY(197));
    // Positions are in dialog units and scaled to pixels here, so the layout follows the font. Id
    // 0 means the control gets no id, as for the two labels.
    auto place = [&](QWidget* control, int32_t id, int x, int y, int w, int h) {
        if (id != 0) {
            NBSetControlId(control, id);
        }
        control->setGeometry(units.ToPixels(QRect(x, y, w, h)));
    };
    auto button = [&](const char* text, int32_t id, int x, int y) {
        auto* pushButton = new QPushButton(QString::fromLatin1(text), this);
        place(pushButton, id, x, y, 50, 14);
        return pushButton;
    };
    place(new QLabel(QStringLiteral("To:"), this), 0, 7, 9, 40, 8);
    m_pTo = new CNBDropdownDataListBox(this);
    m_pTo->setSelectionMode(QAbstractItemView::ExtendedSelection);
    place(m_pTo, kIdTo, 50, 7, 164, 48);
    QPushButton* add = button("Add", kIdAdd, 221, 7);
    QPushButton* remove = button("Remove", kIdRemove, 221, 25);
    place(new QLabel(QStringLiteral("Subject:"), this), 0, 7, 64, 40, 8);
    m_pSubject = new CNBSpellEdit(this, true);
    m_pSubject->SetLimitText(kSubjectBytes);
    // Without this Tab would type a tab character into the edit and the keyboard could not get
    // past it.
    m_pSubject->setTabChangesFocus(true);
    place(m_pSubject, kIdSubject, 50, 62, 221, 12);
    m_pMessage = new CNBSpellEdit(this);
    m_pMessage->setTabChangesFocus(true);
    place(m_pMessage, kIdMessage, 7, 80, 264, 90);
    QPushButton* send = button("Send", kIdSend, 83, 176);
    QPushButton* cancel = button("Cancel", kIdCancel, 145, 176);
    // Makes Enter in the one-line subject press Send; in the message Enter breaks the line
    // instead.
    send->setDefault(true);

    setTabOrder(m_pTo, add);
    setTabOrder(add, remove);
    setTabOrder(remove, m_pSubject);
    setTabOrder(m_pSubject, m_pMessage);
    setTabOrder(m_pMessage, send);
    setTabOrder(send, cancel);
    m_pTo->setFocus(Qt::OtherFocusReason);

    connect(add, &QPushButton::clicked, this, &CSendMailDlg::OnAdd);
    connect(remove, &QPushButton::clicked, this, &CSendMailDlg::OnRemove);
    connect(send, &QPushButton::clicked, this, &CSendMailDlg::OnSend);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [] { NBWinHelp(kHelpPage); });
}

CSendMailDlg::~CSendMailDlg() = default;

// The check comes before anything is shown, so a missing piece ends in kIdAbort with no window.
int32_t CSendMailDlg::DoModal() {
    const CNBLookup* lookup = m_pDocument != nullptr ? m_pDocument->GetLookup() : nullptr;
    if (lookup == nullptr || m_pRecipients == nullptr) {
        return kIdAbort;
    }
    return NBRunModal(*this);
}

void CSendMailDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog gets a show event each time it becomes visible again; the flag keeps a later one
    // from overwriting what the user has typed.
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
}

void CSendMailDlg::OnInitDialog() {
    // Every user and customer of the project, for the "To" rows' names.
    m_people.RemoveAll();
    if (const CNBLookup* lookup = m_pDocument != nullptr ? m_pDocument->GetLookup() : nullptr) {
        lookup->FillUserDropdown(m_people, true, true, false, -1, false, false, true);
    }
    m_pSubject->SetText(m_strSubject);
    m_pMessage->SetText(m_strMessage);
    LoadRecipients();
}

// Rebuilds the rows from the ids with names from m_people, then sorts only the rows. Ids 7, 5, 6
// named Cy, Ann and Bo show as Ann, Bo, Cy while the id list keeps its order.
void CSendMailDlg::LoadRecipients() {
    if (m_pRecipients == nullptr) {
        return;
    }
    m_pTo->LoadIdList(&m_people, m_pRecipients);
    CNBIdTextModel* model = m_pTo->GetItemModel();
    std::vector<CNBIdTextModel::Row> rows;
    rows.reserve(static_cast<size_t>(model->Count()));
    for (int row = 0; row < model->Count(); ++row) {
        rows.push_back(model->RowAt(row));
    }
    // Stable, so people whose names differ only in case keep the order of the id list.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const CNBIdTextModel::Row& a, const CNBIdTextModel::Row& b) {
                         return a.text.compare(b.text, Qt::CaseInsensitive) < 0;
                     });
    model->Assign(std::move(rows));
}

void CSendMailDlg::OnAdd() {
    CGetMailRecipientsDlg add(this);
    add.SetTarget(m_pDocument, m_pRecipients, true);
    if (NBRunModal(add) == kIdOk) {
        // The recipients dialog works on the same id list, so after OK the rows have to be built
        // anew to show the ids it added.
        LoadRecipients();
    }
}

void CSendMailDlg::OnRemove() {
    if (m_pRecipients == nullptr) {
        return;
    }
    // Runs from the last row up, because removing a row shifts those after it. Rows count from 0,
    // but IsItemSelected and the id list count from 1, with 0 from FindValue for an id that is not
    // there.
    for (int row = m_pTo->GetCount() - 1; row >= 0; --row) {
        if (!m_pTo->IsItemSelected(row + 1)) {
            continue;
        }
        const ArrayIndexT index = m_pRecipients->FindValue(m_pTo->GetItemId(row));
        if (index != 0) {
            m_pRecipients->RemoveItems(1, index);
        }
        m_pTo->GetItemModel()->RemoveRowAt(row);
    }
}

void CSendMailDlg::OnSend() {
    // Asks the id list and not the rows. On the warning the dialog stays open and the entered
    // texts stay in the edits.
    if (m_pRecipients == nullptr || m_pRecipients->GetCount() == 0) {
        NBMessageBox(kNoRecipient, kMbIconExclamation);
        return;
    }
    m_strSubject = m_pSubject->GetText();
    m_strMessage = m_pMessage->GetText();
    accept();
}

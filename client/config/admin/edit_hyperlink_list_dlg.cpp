#include "client/config/admin/edit_hyperlink_list_dlg.h"

#include <QPointer>

#include "client/config/config_dialog.h"
#include "client/shell/db_doc.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/lists/hyperlink_list_ctrl.h"
#include "client/widgets/message_box.h"
#include "client/widgets/template_placer.h"
#include "common/adv_dynamic_array.h"
#include "model/items/defect_hyperlink.h"

CEditHyperlinkListDlg::CEditHyperlinkListDlg(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QString::fromLatin1(kCaption));
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(380), units.ToPixelsY(200));
    CNBTemplatePlacer t(*this);
    m_pList = t.Place(new CHyperlinkListCtrl(this), kIdList, QRect(7, 7, 366, 164));
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pDelete = t.Button(kIdDelete, "Delete", QRect(7, 179, 50, 14));
    m_pClose = t.Button(kIdCancel, "Close", QRect(269, 179, 50, 14));
    m_pClose->setDefault(true);
    m_pHelp = t.Button(kIdHelp, "Help", QRect(323, 179, 50, 14));

    connect(m_pDelete, &QPushButton::clicked, this, &CEditHyperlinkListDlg::OnDelete);
    connect(m_pClose, &QPushButton::clicked, this, &CEditHyperlinkListDlg::reject);
    connect(m_pHelp, &QPushButton::clicked, this, [] { NBShowConfigHelp(kHelpTopic); });
    NBBindConfigHelp(*this, kHelpTopic);
}

CEditHyperlinkListDlg::~CEditHyperlinkListDlg() = default;

void CEditHyperlinkListDlg::Init(CDBDoc* document, CDefectHyperlinkList* hyperlinks) {
    m_pDocument = document;
    m_pHyperlinks = hyperlinks;
    m_bInitialised = false;
}

int32_t CEditHyperlinkListDlg::DoModal() {
    if (m_pDocument == nullptr || m_pHyperlinks == nullptr) {
        return kConfigNotShown;
    }
    QPointer<CEditHyperlinkListDlg> self(this);
    const int32_t result = NBRunModal(*this);
    return self == nullptr ? kIdCancel : result;
}

void CEditHyperlinkListDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
}

void CEditHyperlinkListDlg::OnInitDialog() {
    m_pList->SetDocument(m_pDocument);
    m_pList->SetHyperlinkList(m_pHyperlinks);
    m_pList->SetupColumns();
    m_pList->FillList(false);
}

void CEditHyperlinkListDlg::OnDelete() {
    if (NBMessageBox(kDeleteQuestion, kMbOkCancel | kMbIconQuestion | kMbDefButton2) != kIdOk) {
        return;
    }
    CAdvDynamicArray ids(4);
    m_pList->GetSelectedItemData(ids);
    if (ids.GetCount() == 0 || m_pDocument == nullptr || !m_pDocument->DeleteDefectHyperlink(ids)) {
        return;
    }
    m_pList->setUpdatesEnabled(false);
    m_pList->RemoveSelectedRows();
    m_pList->setUpdatesEnabled(true);
}

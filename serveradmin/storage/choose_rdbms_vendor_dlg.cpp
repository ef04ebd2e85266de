/*
 * Has the server create its tables in a given RDBMS location and reports the outcome as a dialog
 * result. SetLocation must come first, since the dialog keeps the caller's pointer and works on
 * that object directly. DoModal then has InitDialog fill the vendor list and fit the layout to the
 * location's type, and OK runs CreateTables, which writes the chosen vendor into the location and
 * sends the request. OK closes the dialog whether or not the tables were made, so the caller tells
 * the cases apart by the result.
 */
#include "serveradmin/storage/choose_rdbms_vendor_dlg.h"

#include <memory>

#include <QKeyEvent>
#include <QStyle>

#include "client/widgets/control_id.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/dialogs/scrollable_message_dlg.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/message_box.h"
#include "common/dropdown_data.h"
#include "common/wire/backend.h"
#include "messages/admin/server_location_messages.h"
#include "model/serverdb/server_db_location.h"
#include "model/serverdb/server_db_location_texts.h"
#include "serveradmin/shell/admin_app.h"

namespace {

constexpr int32_t kVendorDlgWidth = 250;
constexpr int32_t kVendorDlgHeight = 94;
constexpr int32_t kVendorFailedWidth = 600;
constexpr int32_t kVendorFailedHeight = 400;

}  // namespace

CChooseRDBMSVendorDlg::CChooseRDBMSVendorDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromLatin1(kCaption));
    const CNBDialogUnits units(font());
    auto place = [&](QWidget* control, int32_t id, const QRect& rect) {
        if (id != 0) {
            NBSetControlId(control, id);
        }
        control->setGeometry(units.ToPixels(rect));
    };
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    place(icon, 0, QRect(7, 7, 21, 20));
    auto* text = new CNBStatic(this);
    text->setText(QString::fromLatin1(kTextLine));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(text, kIdText, QRect(36, 7, 207, 26));
    m_pQuestion = new CNBStatic(this);
    m_pQuestion->setText(QString::fromLatin1(kQuestionLine));
    place(m_pQuestion, kIdQuestion, QRect(36, 38, 207, 8));
    m_pVendors = new CNBDropdownDataMenu(this);
    place(m_pVendors, kIdVendorList, QRect(36, 50, 120, 12));
    // The list takes the height its own size hint asks for; the 12 units of the template set just
    // its place and width.
    m_pVendors->resize(m_pVendors->width(), m_pVendors->sizeHint().height());
    // Both edges come from the rectangles above, 50 + 12 = 62 for the list and 7 + 26 = 33 for the
    // text. InitDialog closes the gap between them, so they have to follow any change to those
    // rectangles.
    m_nVendorListBottom = units.ToPixelsY(62);
    m_nTextBottom = units.ToPixelsY(33);

    m_pOk = new CNBButton(this);
    m_pOk->setText(QStringLiteral("OK"));
    m_pOk->setDefault(true);
    place(m_pOk, kIdOk, QRect(85, 72, 50, 14));
    m_pCancel = new CNBButton(this);
    m_pCancel->setText(QStringLiteral("Cancel"));
    m_pCancel->setAutoDefault(false);
    place(m_pCancel, kIdCancel, QRect(139, 72, 50, 14));
    m_pHelp = new CNBButton(this);
    m_pHelp->setText(QStringLiteral("Help"));
    m_pHelp->setAutoDefault(false);
    place(m_pHelp, kIdHelp, QRect(193, 72, 50, 14));
    setFixedSize(units.ToPixelsX(kVendorDlgWidth), units.ToPixelsY(kVendorDlgHeight));

    connect(m_pOk, &QPushButton::clicked, this, &CChooseRDBMSVendorDlg::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &CChooseRDBMSVendorDlg::reject);
    connect(m_pHelp, &QPushButton::clicked, this, [] { NBAdminApp().WinHelp(kHelpPage); });
}

void CChooseRDBMSVendorDlg::SetLocation(CServerDbLocation* location, int32_t useLastChecked) {
    // The location is not copied, so it has to outlive the dialog, and the vendor chosen here is
    // still in it afterwards.
    m_pLocation = location;
    m_nUseLastChecked = useLastChecked;
}

int32_t CChooseRDBMSVendorDlg::DoModal() {
    if (m_pLocation == nullptr) {
        return 3;
    }
    InitDialog();
    return NBRunModal(*this);
}

// Needs a location already set, as only DoModal tests for null. It is meant to run once for a
// dialog, because the Oracle branch moves the buttons relative to where they stand.
void CChooseRDBMSVendorDlg::InitDialog() {
    CNBDropdownData vendors;
    FillRDBMSVendorList(vendors);
    m_pVendors->LoadDropdownData(&vendors);
    if (m_pLocation->m_nType != CServerDbLocation::kOracle) {
        m_pVendors->SelectId(CServerDbLocation::kVendorSQLServer);
        return;
    }
    // The list is hidden but still used: CreateTables takes the vendor from its selection for an
    // Oracle location too.
    m_pVendors->SelectId(CServerDbLocation::kVendorOracle);
    m_pVendors->hide();
    m_pQuestion->hide();
    // This is the height of the question and the list, 62 - 33 = 29 units in pixels. The buttons
    // go from 72 to about 43 units and the dialog shrinks from 94 to about 65.
    const int32_t up = m_nVendorListBottom - m_nTextBottom;
    for (QWidget* button : {static_cast<QWidget*>(m_pOk), static_cast<QWidget*>(m_pCancel),
                            static_cast<QWidget*>(m_pHelp)}) {
        button->move(button->x(), button->y() - up);
    }
    setFixedSize(width(), height() - up);
}

void CChooseRDBMSVendorDlg::accept() {
    done(CreateTables() ? kIdOk : kIdCancel);
}

bool CChooseRDBMSVendorDlg::CreateTables() {
    CNimbraAdminApp& app = NBAdminApp();
    // Without a connection no request is sent and no message is shown; accept() then closes the
    // dialog with 2.
    if (!app.GetBackend().IsConnected()) {
        return false;
    }
    // The vendor has to be stored before CopyTo, or the request would carry the location's earlier
    // vendor.
    m_pLocation->m_nVendor = static_cast<int16_t>(m_pVendors->GetSelectedId());
    CNBRequestAdminCreateServerDbTablesOnRDBMS create;
    m_pLocation->CopyTo(create.m_location);
    // A server database made to be used as it is needs its default rows (the
    // built-in Administrator among them); a conversion's destination gets
    // its rows from the conversion.
    create.m_bInsertDefaultRecords = m_nUseLastChecked != 0;
    create.m_nWorkingLocation = m_nUseLastChecked;
    std::unique_ptr<CNBRequest> answer;
    if (app.Transact(&create, answer)) {
        NBMessageBox(kCreated, kMbOk | kMbIconInformation);
        return true;
    }
    CNBString text;
    // The answer is passed as it is, even when Transact failed without leaving one, and the text
    // is built from it by the application object.
    app.GetFailureText(answer.get(), text);
    CScrollableMessageDlg failed(this, true, true, true);
    failed.SetMessage(text.GetText(), true, false, false, true, kFailedCaption, kHelpPage);
    failed.resize(kVendorFailedWidth, kVendorFailedHeight);
    // The failure window runs modally over this dialog, which closes with 2 only after the text
    // has been dismissed.
    NBRunModal(failed);
    return false;
}

void CChooseRDBMSVendorDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        NBAdminApp().WinHelp(kHelpPage);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

/*
 * Asks which vendor a connection's database belongs to, then has the server create the project
 * tables there. The constructor builds the controls by hand and fills them last; OK stores the
 * chosen vendor before it closes the dialog, so the caller can read it once the modal run returns.
 * NBCreateProjectTables ties the steps together: ask, copy connection and vendor into one request,
 * send it, and show the server's failure text in a resized message box. Its true result means that
 * the request succeeded.
 */
#include "serveradmin/projects/project_rdbms_vendor_dlg.h"

#include <memory>

#include <QKeyEvent>
#include <QShowEvent>
#include <QStyle>

#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/dialogs/scrollable_message_dlg.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/message_box.h"
#include "common/dropdown_data.h"
#include "messages/admin/upgrade_messages.h"
#include "model/serverdb/rdbms_connection.h"
#include "model/serverdb/server_db_location_texts.h"
#include "serveradmin/shell/admin_app.h"

namespace {

constexpr char kTablesErrorCaption[] = "Error Creating Tables";

// The table-creation failure is sized once shown, after the box has placed
// its buttons for its own template, so they follow the larger size.
class CTablesErrorBox : public CScrollableMessageDlg {
public:
    explicit CTablesErrorBox(QWidget* parent) : CScrollableMessageDlg(parent, true, true, true) {}

protected:
    void showEvent(QShowEvent* event) override {
        CScrollableMessageDlg::showEvent(event);
        // A dialog gets a show event each time it is shown again, so the flag keeps a size the
        // user has since dragged.
        if (!m_bSized) {
            m_bSized = true;
            resize(600, 400);
        }
    }

private:
    bool m_bSized = false;
};

}  // namespace

CProjectRDBMSVendorDlg::CProjectRDBMSVendorDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromLatin1(kCaption));
    // Positions below are dialog units converted through this dialog's font, so the layout scales
    // with the font while the icon stays 32 by 32 pixels.
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(414), units.ToPixelsY(124));
    auto* icon = new CNBStatic(this);
    NBSetControlId(icon, kIdIcon);
    icon->setGeometry(units.ToPixels(QRect(7, 7, 21, 20)));
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    auto* text = new CNBStatic(this);
    NBSetControlId(text, kIdText);
    text->setGeometry(units.ToPixels(QRect(36, 7, 371, 58)));
    text->setWordWrap(true);
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* question = new CNBStatic(this);
    NBSetControlId(question, kIdQuestion);
    question->setText(QString::fromLatin1(kQuestion));
    question->setGeometry(units.ToPixels(QRect(36, 70, 371, 8)));
    m_pVendorList = new CNBDropdownDataMenu(this);
    NBSetControlId(m_pVendorList, kIdVendorList);
    m_pVendorList->setGeometry(units.ToPixels(QRect(36, 82, 140, 12)));
    auto* ok = new CNBButton(this);
    NBSetControlId(ok, kIdOk);
    ok->setText(QStringLiteral("OK"));
    ok->setGeometry(units.ToPixels(QRect(247, 103, 50, 14)));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    auto* cancel = new CNBButton(this);
    NBSetControlId(cancel, kIdCancel);
    cancel->setText(QStringLiteral("Cancel"));
    cancel->setGeometry(units.ToPixels(QRect(302, 103, 50, 14)));
    // Without this, Cancel would become the button Enter presses whenever it has the focus; Help
    // is treated alike.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, [this] { done(kIdCancel); });
    auto* help = new CNBButton(this);
    NBSetControlId(help, kIdHelp);
    help->setText(QStringLiteral("Help"));
    help->setGeometry(units.ToPixels(QRect(357, 103, 50, 14)));
    help->setAutoDefault(false);
    connect(help, &QPushButton::clicked, this, [] { NBAdminApp().WinHelp(kHelpPage); });
    setTabOrder(m_pVendorList, ok);
    setTabOrder(ok, cancel);
    setTabOrder(cancel, help);
    // Must stay last: it looks up the text control by id and fills the vendor list, so both have
    // to exist.
    OnInitDialog();
}

int32_t CProjectRDBMSVendorDlg::DoModal() {
    return NBRunModal(*this);
}

void CProjectRDBMSVendorDlg::OnInitDialog() {
    qobject_cast<CNBStatic*>(NBFindControl(this, kIdText))->setText(QString::fromLatin1(kText));
    CNBDropdownData vendors;
    FillRDBMSVendorList(vendors);
    m_pVendorList->LoadDropdownData(&vendors);
    // Nothing is chosen for the administrator.
    m_pVendorList->setCurrentIndex(-1);
    m_pVendorList->setFocus(Qt::OtherFocusReason);
}

void CProjectRDBMSVendorDlg::OnOK() {
    const int32_t vendor = m_pVendorList->GetSelectedId();
    // With no row selected the id is not positive, so the dialog stays open and GetVendor stays 0.
    // Choosing PostgreSQL gives 3, which passes.
    if (vendor <= 0) {
        NBMessageBox(kSelectVendor, kMbOk | kMbIconExclamation);
        return;
    }
    m_nVendor = vendor;
    done(kIdOk);
}

// F1 does the same as the Help button. Other keys go on to QDialog, which handles Enter and
// Escape.
void CProjectRDBMSVendorDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        NBAdminApp().WinHelp(kHelpPage);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool NBCreateProjectTables(QWidget* parent, const CNBDbRDBMSConnection& connection) {
    CProjectRDBMSVendorDlg vendor(parent);
    // Comparing with OK, not with Cancel, makes every other way of closing count as a refusal, and
    // nothing is sent.
    if (vendor.DoModal() != CProjectRDBMSVendorDlg::kIdOk) {
        return false;
    }
    CNBAdminCreateTablesForProjectDBRequest request;
    request.m_connection.CopyFrom(connection);
    // Vendor ids run from 1 to 3, so narrowing to 16 bits loses nothing.
    request.m_nVendor = static_cast<int16_t>(vendor.GetVendor());
    std::unique_ptr<CNBRequest> answer;
    if (NBAdminApp().Transact(&request, answer)) {
        return true;
    }
    // The answer is read only on failure, to word the message; it stays owned here until the
    // function returns.
    CNBString text;
    NBAdminApp().GetFailureText(answer.get(), text);
    CTablesErrorBox box(parent);
    box.SetMessage(text.GetText(), true, false, false, false, kTablesErrorCaption);
    NBRunModal(box);
    return false;
}

/*
 * Asks for a target file and hands it to the document's comms object, which runs the XML export.
 * InitDialog settles the password checkbox from the session's rights, and accept() later passes
 * that checkbox and the chosen path to ExportRecords. If the export fails, the comms object's last
 * error text is shown before the dialog closes.
 */
#include "accountserver/admin/kh_xml_export_dlg.h"

#include <QCheckBox>
#include <QKeyEvent>

#include "accountserver/admin/kh_admin_comms.h"
#include "accountserver/admin/kh_admin_doc.h"
#include "accountserver/admin/kh_change_cursor.h"
#include "accountserver/admin/kh_message_boxes.h"
#include "accountserver/admin/kh_target_file.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dialogs/modal_run.h"

namespace kh_xml_export_dlg {

constexpr Qt::WindowFlags kFlags =
    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// The filter picked in the last showing of the file dialog.
QString s_selectedFilter;

}  // namespace kh_xml_export_dlg

CKHXMLExportDlg::CKHXMLExportDlg(CKHAdminDoc* doc, QWidget* parent)
    : KHXMLExport(parent, "XML Export", true, kh_xml_export_dlg::kFlags), m_pDoc(doc) {
    InitDialog();
}

void CKHXMLExportDlg::InitDialog() {
    setWindowTitle(QStringLiteral("XML Export"));
    if (m_pDoc != nullptr && m_pDoc->GetComms() != nullptr &&
        m_pDoc->GetComms()->HasUserAdministrationAccessOnly()) {
        // accept() reads this box with isChecked(), so checking it and then disabling it holds the
        // answer at true for a session with user administration access only.
        m_checkEncrpyPasswd->setChecked(true);
        m_checkEncrpyPasswd->setEnabled(false);
    }
}

int CKHXMLExportDlg::exec() {
    const int32_t result = NBRunModal(*this);
    // A result of 2 becomes Rejected (0); other values, such as Accepted (1), pass unchanged.
    return result == 2 ? QDialog::Rejected : result;
}

void CKHXMLExportDlg::accept() {
    const CKHTargetFileChoice choice{QStringLiteral("Untitled.xml"),
                                     QStringLiteral("XML Files (*.xml);;All Files (*.*)"),
                                     QStringLiteral("Choose a filename to export as"),
                                     QStringLiteral("XML Export"),
                                     QStringLiteral("XML Files (*.xml)"),
                                     QStringLiteral(".xml")};
    const QString target = KHChooseTargetFile(this, choice, kh_xml_export_dlg::s_selectedFilter);
    // An empty target means no file was chosen, so no request is made.
    if (!target.isEmpty() && m_pDoc != nullptr) {
        CKHAdminComms* comms = m_pDoc->GetComms();
        bool exported = false;
        {
            // The inner block ends the wait cursor object's life before an error box can open.
            CHVChangeCursor wait(Qt::WaitCursor);
            exported =
                comms->ExportRecords(m_checkEncrpyPasswd->isChecked(), NBFromQString(target));
        }
        if (!exported) {
            ShowMessageBox(NBToQString(comms->GetLastErrorText()), this, QMessageBox::Critical,
                           nullptr, QStringLiteral("XML Export error"));
        }
    }
    QDialog::accept();
}

void CKHXMLExportDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1 && m_pDoc != nullptr) {
        m_pDoc->ShowHelp("export.html", this);
        // An accepted key event does not travel on to the parent widget.
        event->accept();
        return;
    }
    KHXMLExport::keyPressEvent(event);
}

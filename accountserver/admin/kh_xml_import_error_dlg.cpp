/*
 * Shows the server's report on an XML file in a read-only text box and saves it to a text file on
 * accept(). The text box is the only store of the messages: the constructor fills it and accept()
 * reads it back when writing. accept() closes the dialog only after a successful commit; a
 * cancelled choice or a failed write returns early and leaves the list open.
 */
#include "accountserver/admin/kh_xml_import_error_dlg.h"

#include <QKeyEvent>
#include <QSaveFile>
#include <QTextEdit>

#include "accountserver/admin/kh_message_boxes.h"
#include "accountserver/admin/kh_target_file.h"
#include "accountserver/admin/kh_widget_utils.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dialogs/modal_run.h"

namespace kh_xml_import_error_dlg {

constexpr Qt::WindowFlags kFlags =
    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// Outlives the dialog, so the next showing starts from the filter last held here; the export
// dialog keeps a separate one.
QString s_selectedFilter;

}  // namespace kh_xml_import_error_dlg

CKHXMLImportErrorDlg::CKHXMLImportErrorDlg(CKHAdminDoc* doc, const QString& messages,
                                           QWidget* parent)
    : KHXMLImportError(parent, "XML Import Warnings and Errors", true,
                       kh_xml_import_error_dlg::kFlags),
      m_pDoc(doc) {
    // What the server said, never markup.
    m_textErrors->setPlainText(messages);
    InitDialog();
}

void CKHXMLImportErrorDlg::InitDialog() {
    setWindowTitle(QStringLiteral("XML Import Warnings and Errors"));
    // Passes the dialog's own background colour, so the box can blend with its surroundings.
    SetTextEditReadOnlyLook(m_textErrors, palette().color(backgroundRole()), false);
}

int CKHXMLImportErrorDlg::exec() {
    const int32_t result = NBRunModal(*this);
    // Result 2 is reported as Rejected here too.
    return result == 2 ? QDialog::Rejected : result;
}

void CKHXMLImportErrorDlg::accept() {
    const CKHTargetFileChoice choice{QStringLiteral("XMLImportErrorMessages.txt"),
                                     QStringLiteral("Text Files (*.txt);;All Files (*.*)"),
                                     QStringLiteral("Choose a file to save as"),
                                     QStringLiteral("XML Import Warnings and Errors"),
                                     QStringLiteral("Text Files (*.txt)"),
                                     QStringLiteral(".txt")};
    const QString target =
        KHChooseTargetFile(this, choice, kh_xml_import_error_dlg::s_selectedFilter);
    if (target.isEmpty()) {
        return;
    }
    // The text's own line breaks, in the program's 8-bit texts.
    const CNBString bytes = NBFromQString(m_textErrors->toPlainText());
    QSaveFile file(target);
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failure
    // at any step leaves an existing file as it was. The chain stops at the first failing step,
    // and a short write counts as failure because the count must equal the full length. Without
    // commit() the destructor discards what was written.
    const bool written = file.open(QIODevice::WriteOnly) &&
                         file.write(bytes.GetText(), bytes.GetLength()) == bytes.GetLength() &&
                         file.commit();
    if (!written) {
        // The list stays open for another place.
        ShowMessageBox(QStringLiteral("Unable to write the file ") + target +
                           QStringLiteral(" because ") + file.errorString() + QLatin1Char('.'),
                       this, QMessageBox::Critical, nullptr,
                       QStringLiteral("XML Import Warnings and Errors"));
        return;
    }
    QDialog::accept();
}

void CKHXMLImportErrorDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1 && m_pDoc != nullptr) {
        event->accept();
        return;
    }
    KHXMLImportError::keyPressEvent(event);
}

// Screenshots of the XML dialogs: the export as it opens, the import with a
// file chosen, and the messages the gallery's account server gives for a
// file that breaks its DTD.

#include <memory>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include "accountserver/admin/gallery/kh_shot_logon.h"
#include "accountserver/admin/kh_admin_comms.h"
#include "accountserver/admin/kh_admin_doc.h"
#include "accountserver/admin/kh_xml_export_dlg.h"
#include "accountserver/admin/kh_xml_import_dlg.h"
#include "accountserver/admin/kh_xml_import_error_dlg.h"
#include "client/gallery/shot_registry.h"
#include "client/widgets/control_text.h"

namespace kh_xml_dlgs_shots {

// The first user has a full name, a login name and a phone, the second only a login name. The
// import has to reject this text, or the error dialog's shot has nothing to show.
constexpr char kBrokenFile[] =
    "<?xml version=\"1.0\" encoding=\"iso-8859-1\" standalone=\"no\"?>\r\n"
    "<!DOCTYPE KeyholmData SYSTEM \"KeyholmData.dtd\">\r\n"
    "<KeyholmData>\r\n<user><full-name><last-name>Lee</last-name><first-name>Ann</first-name>"
    "</full-name><login-name>ann.lee</login-name><phone>555 0100</phone></user>\r\n"
    "<user><login-name>ravi.patel</login-name></user>\r\n</KeyholmData>\r\n";

// The logon comes first because the dialog is built on the document behind it. A failed logon
// yields an empty widget instead of a dialog.
const NBShotRegistrar kExportShot(kKeyholmAdminShotArea, "CKHXMLExportDlg", "", [] {
    if (!NBKeyholmShotLogOn()) {
        return NBShotWidget(nullptr);
    }
    return NBShotWidget(std::make_unique<CKHXMLExportDlg>(&NBKeyholmShotDoc(), nullptr));
});

const NBShotRegistrar kImportShot(kKeyholmAdminShotArea, "CKHXMLImportDlg", "", [] {
    if (!NBKeyholmShotLogOn()) {
        return NBShotWidget(nullptr);
    }
    auto dialog = std::make_unique<CKHXMLImportDlg>(&NBKeyholmShotDoc(), nullptr);
    // As Browse leaves it.
    dialog->m_labelFile->setText(QStringLiteral("/home/admin/exports/global-users.xml"));
    dialog->m_buttonImport->setEnabled(true);
    dialog->m_buttonValidate->setEnabled(true);
    return NBShotWidget(std::move(dialog));
});

// Produces its messages by a real import instead of a fixed text, so the picture shows what the
// server answers. Each step that fails gives an empty widget.
const NBShotRegistrar kErrorShot(kKeyholmAdminShotArea, "CKHXMLImportErrorDlg", "", [] {
    if (!NBKeyholmShotLogOn()) {
        return NBShotWidget(nullptr);
    }
    const QString path = QDir::temp().filePath(QStringLiteral("kh-gallery-broken-users.xml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(kBrokenFile) < 0) {
        return NBShotWidget(nullptr);
    }
    // Closing flushes the buffered text; the import opens the file by its path and could otherwise
    // find it incomplete.
    file.close();
    CKHAdminComms& comms = *NBKeyholmShotDoc().GetComms();
    const bool valid = comms.ImportXMLFile(NBFromQString(path), true, {});
    // Removed before the result is looked at, so no outcome of the import leaves the file behind.
    QFile::remove(path);
    // An accepted file leaves no error text to show.
    if (valid) {
        return NBShotWidget(nullptr);
    }
    return NBShotWidget(std::make_unique<CKHXMLImportErrorDlg>(
        &NBKeyholmShotDoc(), NBToQString(comms.GetLastErrorText()), nullptr));
});

}  // namespace kh_xml_dlgs_shots

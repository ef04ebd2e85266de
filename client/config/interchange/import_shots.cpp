// Screenshots of the import dialogs over a hand-built project: the XML
// import with its number options, the XML import's warnings, and a text
// import run that listed refused records. They need no server.

#include <memory>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QDir>
#include <QListWidget>
#include <QRadioButton>

#include <fstream>

#include "client/config/interchange/import_dlg.h"
#include "client/config/interchange/import_status.h"
#include "client/config/interchange/import_test_support.h"
#include "client/config/interchange/import_xml_dlg.h"
#include "client/gallery/shot_registry.h"
#include "client/widgets/control_id.h"
#include "client/widgets/desktop_services_recorder.h"
#include "common/wire/backend.h"

namespace nb_import_shots {

// Built on the first call and then shared by the shots below. The pointer is released from its
// owner and kept for the life of the process, so dialogs may hold it without owning it, and
// whatever one shot changes in the project is there for the next. Null if the project could not be
// opened.
CDBDoc* ImportShotDocument() {
    static CDBDoc* document = nb_import_test::ImportProject(true).release();
    return document;
}

// A comma-separated file of three issues, its second record previewed.
const NBShotRegistrar kText("config", "CImportDlg", "preview", [] {
    // Runs once per process; later makings of this shot reuse the path.
    static const std::string path = [] {
        const std::string made =
            QDir::temp().filePath(QStringLiteral("nimbra-import-shot.csv")).toStdString();
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before anything opens it. Binary mode keeps each "\r\n" as written on every platform.
        std::ofstream(made, std::ios::binary)
            << "Number,Summary,Product,Type\r\n"
               ",Crash when saving a report,Desktop client,Bug\r\n"
               ",\"Export loses the last column, sometimes\",Issue server,Bug\r\n";
        return made;
    }();
    auto dialog = std::make_unique<CImportDlg>(ImportShotDocument());
    NBShotWidget shot(std::move(dialog));
    shot.afterShow = [](QWidget& shown) {
        auto& dialog = static_cast<CImportDlg&>(shown);
        qobject_cast<QRadioButton*>(NBFindControl(&shown, CImportDlg::kIdComma))->setChecked(true);
        qobject_cast<QCheckBox*>(NBFindControl(&shown, CImportDlg::kIdIgnoreFirst))
            ->setChecked(true);
        // The file name must be queued before OnBrowse asks for one, or there would be no answer
        // waiting.
        CNBDesktopServicesRecorder desktop;
        desktop.QueueFileName(QString::fromStdString(path));
        dialog.OnBrowse();
        dialog.OnNextRecord();
    };
    return shot;
});

// The document is set before the widget is shown, because the dialog reads its texts and the
// number option on its first show. The project was built with that option on, so the radio buttons
// appear instead of the warning.
const NBShotRegistrar kXml("config", "CImportXMLDlg", "", [] {
    auto dialog = std::make_unique<CImportXMLDlg>(nullptr);
    dialog->SetDocument(ImportShotDocument());
    return NBShotWidget(std::move(dialog));
});

const NBShotRegistrar kXmlMessages("config", "CImportXMLMessages", "", [] {
    auto messages = std::make_unique<CImportXMLMessages>(nullptr);
    messages->SetText(
        CNBString("Warning: Line 14: The pop-up menu item 'Tablet' was added to the field "
                  "Product.\r\n"
                  "Error: Line 52: Defect number 1207 is already in use. The defect was not "
                  "imported.\r\n"
                  "Warning: Line 88: The user 'Nolan, Ida' does not exist; Entered By was left "
                  "empty.\r\n"));
    return NBShotWidget(std::move(messages));
});

// Refuses every third record with the server's text.
class CImportShotBackend : public CNBBackendServer {
public:
    bool IsConnected() const override { return true; }
    bool TransactDefault(CNBRequest* request, std::unique_ptr<CNBRequest>& response,
                         const NBProgressCallback& = {}) override {
        auto answer = std::make_unique<CNBRequestResponse>(*request);
        // Counts first, then tests: requests 3, 6 and 9 are refused. The count is never reset, so
        // it runs on while the backend lives.
        if (++m_nSent % 3 == 0) {
            answer->SetStatus(16);
            answer->SetMessageText("The value 'Tablet' is not in the list of the field Product.");
        }
        response = std::move(answer);
        // True for a refused record too: the refusal travels in the answer, while false would mean
        // that the exchange itself failed.
        return true;
    }

private:
    int32_t m_nSent = 0;
};

const NBShotRegistrar kStatus("config", "CImportStatus", "errors", [] {
    // Static because the dialog keeps a bare pointer to it and outlives this function.
    static CImportShotBackend backend;
    auto status = std::make_unique<CImportStatus>(nullptr);
    status->SetConnection(&backend, ImportShotDocument()->GetLookup());
    // Record 11 is never sent, so record 12 goes out as request 11 and passes. A first run over
    // the 12 records thus lists 3, 6, 9 and 11.
    status->SetRecords(12, [](uint32_t number, CNBString& text) {
        text = ("Record " + std::to_string(number)).c_str();
        return number == 11 ? NBImportRecordRead::kTooLong : NBImportRecordRead::kRead;
    });
    NBShotWidget shot(std::move(status));
    // Called directly so the picture need not wait for the start timer, which RunImport stops.
    shot.afterShow = [](QWidget& shown) { static_cast<CImportStatus&>(shown).RunImport(); };
    return shot;
});

}  // namespace nb_import_shots

#pragma once
// CReportBody: the report window. The server turns the report data into
// HTML pages and images; the document downloads them into the private
// folder (CDBDoc::RunReportHTMLFiles) and hands the paths here. The window
// shows the first page, saves copies of the files under a name the person
// chooses, and deletes its files when it goes. Without ever opening, the
// same object prints a report:
//
//     auto* body = new CReportBody;
//     body->SetReportData(std::move(data));      // the body owns it
//     body->SetUpReport(document, "Open issues");
//     if (!body->RunReport("Preview Report - Open issues")) delete body;
//
// Printing runs on the user-interface thread behind the progress box: the
// page's QTextDocument and the QPrinter stay on the thread that made them.

#include <memory>

#include "client/reports/html_preview.h"
#include "client/shell/manager/window_factory.h"
#include "client/shell/report_run_target.h"
#include "client/widgets/lists/html_ctrl.h"
#include "common/string_list.h"

class CDBDoc;
class QPrinter;

enum : int32_t {
    kReportBodyIcon = 406,
};

constexpr char kReportPreparing[] = "Preparing report...";
constexpr char kReportGenerateFailed[] = "An error occurred while generating the report.";
constexpr const char* kReportPrintFailed = kHtmlPrintFailed;
constexpr char kReportCopyMissing[] = "An error occurred while copying the files for the report.";
constexpr char kReportGraphicCopyFailed[] =
    "An error occurred while creating a copy of a graphic file used in the report.";
constexpr char kReportPageCopyFailed[] =
    "An error occurred while creating a copy of the report file.";

// The base name of a chosen file: its name after the last folder separator,
// up to its last "." ("a.b.html" gives "a.b").
CNBString NBReportBaseName(const char* path);

class CReportBody : public CHtmlPreviewWindow, public CNBReportWindow, public CNBReportRunTarget {
public:
    CReportBody();
    // Leaves the window manager, deletes the report data and every report
    // file that still exists.
    ~CReportBody() override;

    // CNBReportWindow: the report data, then the document and the title
    // (the window is made by RunReport, never for a print).
    void SetReportData(std::unique_ptr<CNBReportData> data) override;
    void SetUpReport(CHVDoc& document, const char* title) override;
    // Runs the report and shows its first page under the caption ("Preview
    // Report - " and the title when empty); false when no page came.
    bool RunReport(const char* caption) override;
    // Runs the report and prints its first page through the print dialog
    // (run by the modal runner), then deletes the files; false when nothing
    // was printed.
    bool PrepareReport() override;

    // CNBReportRunTarget
    CNBReportData* GetReportData() const override { return m_pReportData.get(); }
    void AddHtmlFile(const CNBString& path) override;
    void AddGraphicFile(const CNBString& path) override;

    // The set-up and the MDI window made at once.
    bool OpenForDocument(CDBDoc& document, const char* title);
    // Copies of the page and its images, the page referring to the copies.
    void SaveAs() override;

    CDBDoc* GetDocument() const { return m_pDocument; }
    const CNBString& GetReportTitle() const { return m_strReportTitle; }
    const CNBStringList& GetHtmlFiles() const { return m_htmlFiles; }
    const CNBStringList& GetGraphicFiles() const { return m_graphicFiles; }

protected:
    // Runs the report into the lists.
    void RunIntoLists();
    // The MDI window, made once; false without an MDI client.
    bool OpenWindow();
    // Runs the report and prints its first page on the printer (null: the
    // one the print dialog chooses) behind "Preparing report...", then
    // deletes every report file. False when nothing printed.
    bool RunAndPrint(QPrinter* printer);
    void DeleteReportFiles();

private:
    CDBDoc* m_pDocument = nullptr;
    CNBStringList m_htmlFiles;
    CNBStringList m_graphicFiles;
    std::unique_ptr<CNBReportData> m_pReportData;
    CNBString m_strReportTitle;
    bool m_bOpened = false;
};

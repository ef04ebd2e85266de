// The document's report runs and the files runs leave on the server: the
// style-sheet check before a run, the person's choice of another sheet, and
// the fetch that brings a result file into the private folder.
// Also the release notes the server composes, received as one file.

#include <optional>

#include "client/shell/base/desktop_seams.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/shell/config_edit_support.h"
#include "client/shell/db_doc.h"
#include "client/shell/doc_request_parts.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/shell/manager/window_factory.h"
#include "client/shell/release_notes_settings.h"
#include "client/shell/report_run_target.h"
#include "client/shell/report_style_sheet_fit.h"
#include "client/widgets/message_box.h"
#include "common/files/fs_helpers.h"
#include "common/files/nb_file.h"
#include "messages/files/report_file_messages.h"
#include "messages/message_texts.h"
#include "messages/options/option_messages.h"
#include "messages/reports/report_messages.h"
#include "model/lookup/nb_lookup.h"
#include "model/reports/data/report_data.h"
#include "model/reports/report.h"
#include "model/reports/style_sheet.h"

namespace nb_doc_reports {

// The folder as a prefix the server puts names after.
CNBString FolderPrefix(const std::string& folder) {
    CNBString prefix(folder.c_str());
    if (folder.empty() || folder.back() != '/') {
        prefix += "/";
    }
    return prefix;
}

constexpr char kGenerating[] = "Generating report...";
constexpr char kNoStyleSheet[] = "The selected report does not have a specified stylesheet.";
constexpr char kSheetGone[] =
    "The stylesheet specified for the selected report is no longer available.\nPlease select "
    "another stylesheet.\n%s1\n";

bool IsDetailReport(const CReport& report) {
    return report.GetReportKind() == kReportKindDetail;
}

bool IsDetailSheet(const CStyleSheet& sheet) {
    return sheet.GetReportKind() == kStyleReportDetail;
}

// The kind of records a detail report shows; -1 for other reports.
int32_t DetailRecordType(const CReport& report) {
    const auto* detail = dynamic_cast<const CDetailReport*>(&report);
    return detail != nullptr ? detail->GetTypeToShow() : -1;
}

// Whether the sheet formats this report: a detail sheet of the report's
// records for a detail report, any other sheet for the other reports.
bool SheetFitsReport(const CStyleSheet& sheet, const CReport& report) {
    if (IsDetailReport(report)) {
        return IsDetailSheet(sheet) && sheet.GetDataProvider() == DetailRecordType(report);
    }
    return !IsDetailSheet(sheet);
}

bool LookupHoldsSheet(const CNBLookup* lookup, const CReport& report, const CStyleSheet& sheet) {
    const CItemToZazizList* sheets =
        lookup != nullptr ? lookup->GetStyleSheetList(report.GetReportKind()) : nullptr;
    for (ArrayIndexT i = 1; sheets != nullptr && i <= sheets->GetCount(); ++i) {
        const auto* listed = dynamic_cast<const CStyleSheet*>(sheets->GetItemAt(i));
        if (listed != nullptr && listed->GetScope() == sheet.GetScope() &&
            listed->GetStyleName() == sheet.GetStyleName()) {
            return true;
        }
    }
    return false;
}

// Takes the file a response brought and deletes it on the way out unless
// it was kept.
class CReceivedResultFile {
public:
    explicit CReceivedResultFile(CNBRequest* response) {
        auto* answer = dynamic_cast<CNBRequestFileTransferResponse*>(response);
        m_pFile = NBReceivedFile(answer);
        if (m_pFile != nullptr) {
            m_pAnswer = answer;
        }
    }
    ~CReceivedResultFile() {
        if (m_pFile != nullptr) {
            m_pFile->Delete();
        }
    }
    CReceivedResultFile(const CReceivedResultFile&) = delete;
    CReceivedResultFile& operator=(const CReceivedResultFile&) = delete;

    bool Has() const { return m_pFile != nullptr; }
    const CNBString& Caption() const { return m_pAnswer->GetTransfer().GetCaption(); }
    // Moved over the path; kept from then on.
    bool MoveTo(const char* path) {
        if (m_pFile == nullptr || !m_pFile->MoveTo(path, false)) {
            return false;
        }
        m_pFile = nullptr;
        return true;
    }

private:
    CNBRequestFileTransferResponse* m_pAnswer = nullptr;
    CNBFile* m_pFile = nullptr;
};

}  // namespace nb_doc_reports

using namespace nb_doc_reports;

bool CDBDoc::FetchResultFile(const CNBString& serverName, CNBString& localPath) {
    localPath.Empty();
    const std::string folder = GetTempFolder();
    // Without the private folder a file would land in the working folder.
    if (folder.empty()) {
        return false;
    }
    CNBRequestReportResultFile request;
    request.GetPath() = serverName;
    // The server names the file as this prefix and its own last component.
    request.GetNamePrefix() = FolderPrefix(folder);
    std::unique_ptr<CNBRequest> response;
    const bool ok = SendRequest(&request, response);
    CReceivedResultFile received(response.get());
    CNBString name;
    CNBString target;
    if (!ok || !received.Has() || !NBResultFileName(received.Caption(), name) ||
        JoinPath(folder.c_str(), name.GetText(), target) == 0 ||
        !received.MoveTo(target.GetText())) {
        return false;
    }
    localPath = target;
    return true;
}

void CDBDoc::RunReportHTMLFiles(CNBReportRunTarget& window) {
    CNBReportData* data = window.GetReportData();
    if (data == nullptr || data->GetReport() == nullptr ||
        !ResolveReportStyleSheet(*data->GetReport())) {
        return;
    }
    const std::string folder = GetTempFolder();
    if (folder.empty()) {
        return;
    }
    CNBRequestRunReportHTMLFiles request;
    request.m_data.Lend(data);
    request.m_strChartPrefix = FolderPrefix(folder);
    std::unique_ptr<CNBRequest> response;
    bool ok = false;
    {
        CNBProgressScope progress(kGenerating);
        ok = SendRequest(&request, response, OnRequestProgress);
    }
    auto* answer = dynamic_cast<CNBRequestRunReportHTMLFilesResp*>(response.get());
    if (!ok || answer == nullptr) {
        return;
    }
    CNBString path;
    for (ArrayIndexT i = 1; i <= answer->m_htmlFiles.GetCount(); ++i) {
        if (const CNBString* name = answer->m_htmlFiles.GetAt(i);
            name != nullptr && FetchResultFile(*name, path)) {
            window.AddHtmlFile(path);
        }
    }
    for (ArrayIndexT i = 1; i <= answer->m_imageFiles.GetCount(); ++i) {
        if (const CNBString* name = answer->m_imageFiles.GetAt(i);
            name != nullptr && FetchResultFile(*name, path)) {
            window.AddGraphicFile(path);
        }
    }
}

bool CDBDoc::ResolveReportStyleSheet(CReport& report) {
    for (;;) {
        CStyleSheet& sheet = report.GetStyleSheet();
        bool usable = false;
        if (sheet.GetScope() == kStyleScopeWithData) {
            // A local file is judged by what it holds now, not by the kind
            // stored when it was chosen.
            CNBString text;
            if (!sheet.GetStyleName().IsEmpty() && sheet.LoadFileText(text)) {
                sheet.DetectFromText(text);
                usable = SheetFitsReport(sheet, report);
            }
        } else {
            usable =
                !sheet.GetStyleName().IsEmpty() && LookupHoldsSheet(GetLookup(), report, sheet);
        }
        if (usable) {
            return true;
        }
        if (!ChooseMissingStyleSheet(report)) {
            return false;
        }
    }
}

bool CDBDoc::ChooseMissingStyleSheet(CReport& report) {
    const CNBDialogEntries& entries = NBGetDialogEntries();
    if (!entries.m_reportMissingStylesheetDlg) {
        return false;
    }
    const CStyleSheet& sheet = report.GetStyleSheet();
    const bool detailReport = IsDetailReport(report);
    CNBString text;
    if (sheet.GetStyleName().IsEmpty()) {
        text = kNoStyleSheet;
    } else if (!NBStyleSheetMisfitText(this, sheet, detailReport, DetailRecordType(report), text)) {
        text = kSheetGone;
        // The name last, so that nothing in it is taken for a placeholder.
        text.Replace("%s1", sheet.GetStyleName().GetText());
    }
    return entries.m_reportMissingStylesheetDlg(*this, text.GetText(), report.GetReportKind(),
                                                DetailRecordType(report), report);
}

// ---- release notes

namespace nb_doc_release_notes {

constexpr char kNoNotes[] = "There were no release notes to return.";

}  // namespace nb_doc_release_notes

void CDBDoc::GetSelectedDefectIds(CAdvDynamicArray& ids) const {
    auto* windows = dynamic_cast<CNBWindowManager*>(m_pWindowManager.get());
    TWindow* open = windows != nullptr ? windows->GetListWindow(kItemKindDefect) : nullptr;
    if (const auto* list = dynamic_cast<const CNBListWindow*>(open)) {
        list->GetSelectedIds(ids);
    }
}

std::unique_ptr<CNBFile> CDBDoc::GenerateReleaseNotes(const ReleaseNotesSettings& settings) {
    CNBRequestGenerateReleaseNotes request;
    request.m_strFromVersion = settings.strFromVersion;
    request.m_strThroughVersion = settings.strThroughVersion;
    request.m_nFilterId = settings.nFilterId;
    request.m_nProductId = settings.nProductId;
    request.m_bSelectedOnly = settings.bSelectedOnly;
    request.m_bNewestFirst = settings.bNewestFirst;
    request.m_bBlankLineAfterNote = settings.bBlankLine;
    request.m_strNotePrefix = settings.strPrefix;
    if (settings.bSelectedOnly) {
        CAdvDynamicArray selected(4);
        GetSelectedDefectIds(selected);
        if (NBAppendRequestIds(&selected, request.m_selectedIds) == 0) {
            CNBString text(nb_option_texts::kNoReleaseNoteIssues);
            ExpandDocFieldLabels(this, text);
            NBMessageBox(text, kMbOk | kMbIconExclamation);
            return nullptr;
        }
    }
    std::unique_ptr<CNBRequest> response;
    const bool ok = SendRequest(&request, response);
    CNBFile* received =
        NBReceivedFile(dynamic_cast<CNBRequestFileTransferResponse*>(response.get()));
    if (!ok) {
        if (received != nullptr) {
            received->Delete();
        }
        return nullptr;
    }
    if (received == nullptr) {
        NBMessageBox(nb_doc_release_notes::kNoNotes, kMbOk | kMbIconInformation);
        return nullptr;
    }
    // The response closes its own object; the file on disk is the caller's.
    return std::make_unique<CNBFile>(received->GetPathText());
}

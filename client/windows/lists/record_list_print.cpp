// The list window's printing: the options dialog, the list and detail
// prints through a report body, and the report file made from a template.
#include <cstring>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPrinter>
#include <QSaveFile>

#include "client/shell/base/app_base.h"
#include "client/shell/base/local_options.h"
#include "client/shell/hv_doc.h"
#include "client/shell/record_list_data.h"
#include "client/widgets/control_text.h"
#include "client/widgets/desktop_services.h"
#include "client/widgets/message_box.h"
#include "client/windows/lists/print_list_dialog.h"
#include "client/windows/lists/record_list_view.h"
#include "client/windows/lists/record_list_window.h"
#include "common/adv_dynamic_array.h"
#include "common/nb_string.h"
#include "common/req_buffer.h"
#include "model/fields/record_form.h"
#include "model/items/tracked_item.h"
#include "model/reports/data/detail_report_data.h"
#include "model/reports/data/list_report_data.h"
#include "model/reports/record_list.h"
#include "model/reports/report.h"
#include "model/tasks/task.h"

namespace nb_list_print {

constexpr char kTemplateTitle[] = "Select report template";
constexpr char kTemplateFilter[] =
    "Report Templates (*.rpt *.RPT);;Text Files (*.txt *.TXT);;All Files (*)";
constexpr char kSaveTitle[] = "Save Report As";
constexpr char kSaveFilter[] = "Text Files (*.txt *.TXT);;All Files (*)";
constexpr char kUntitled[] = "Untitled";
// ShowPathMessage passes the path as the single argument, so this format and the next must each
// hold exactly one %s.
constexpr char kUnreadableTemplate[] = "Unable to read the report template %s.";
constexpr char kUnwritableReport[] = "Unable to write the report file %s.";

// The application's default style sheet of a print; null without an
// application or for a detail kind without one.
const CStyleSheet* DefaultStyleSheet(bool list, int32_t kind) {
    CHVWinAppBase* app = NBGetAppBase();
    if (app == nullptr) {
        return nullptr;
    }
    // A list print uses the one list sheet whatever its record kind; kind matters only for
    // details.
    CLocalOptions::EStyleSheet which = CLocalOptions::kList;
    if (!list) {
        switch (kind) {
            case kItemKindDefect:
                which = CLocalOptions::kDefect;
                break;
            case kItemKindCustomer:
                which = CLocalOptions::kCustomer;
                break;
            case kItemKindDefectFilter:
                which = CLocalOptions::kFilter;
                break;
            case kItemKindReport:
                which = CLocalOptions::kReport;
                break;
            case kItemKindSystem:
                which = CLocalOptions::kTestConfig;
                break;
            case kItemKindTask:
                which = CLocalOptions::kWorkbook;
                break;
            case kItemKindUserGroup:
                which = CLocalOptions::kUserGroup;
                break;
            case kItemKindUser:
                which = CLocalOptions::kUser;
                break;
            // On null the callers leave the report with the style sheet it was created with.
            default:
                return nullptr;
        }
    }
    // Points into the application's options and is not the caller's to delete; the callers assign
    // the sheet to their report.
    return &app->GetPrefs().GetLocalOptions().GetStyleSheet(which);
}

// Chooses which records a detail report shows. Unlike DefaultStyleSheet, it has an answer for
// unlisted kinds too: they fall back to defects.
int16_t DetailContentsOf(int32_t kind) {
    switch (kind) {
        case kItemKindUser:
            return kReportShowUsers;
        case kItemKindUserGroup:
            return kReportShowUserGroups;
        case kItemKindSystem:
            return kReportShowTestConfigs;
        case kItemKindCustomer:
            return kReportShowCustomers;
        case kItemKindDefectFilter:
            return kReportShowFilters;
        case kItemKindReport:
            return kReportShowReports;
        case kItemKindTask:
            return kReportShowTasks;
        default:
            return kReportShowDefects;
    }
}

// The record ids of the rows printed, in row order: the selected rows, or
// every row; the selection is only read. 0 is no record.
std::vector<int32_t> PrintedIds(const CRecordListView& list, bool selectedOnly) {
    std::vector<int32_t> ids;
    const CNBRecordList* rows = list.GetRecordList();
    if (rows == nullptr) {
        return ids;
    }
    const std::vector<uint8_t> marks =
        selectedOnly ? list.GetSelectedRowMarks() : std::vector<uint8_t>();
    for (int32_t row = 1; row <= rows->GetRowCount(); ++row) {
        int32_t id = 0;
        // Marks count from 0 and rows from 1, so row 3 is marks[2]. A row past the end of the
        // marks counts as not selected.
        const bool kept =
            !selectedOnly || (static_cast<size_t>(row) <= marks.size() && marks[row - 1] != 0);
        if (kept && rows->GetRowInfo(row, &id, nullptr, nullptr, nullptr, nullptr) && id != 0) {
            ids.push_back(id);
        }
    }
    return ids;
}

// A copy of the shown rows that owns all it holds, through the wire form;
// with selectedOnly only the selected rows stay.
std::unique_ptr<CNBRecordList> CopyRows(const CRecordListView& list, bool selectedOnly) {
    const CNBRecordList* rows = list.GetRecordList();
    if (rows == nullptr) {
        return nullptr;
    }
    CNBReqBuffer buffer;
    auto copy = std::make_unique<CNBRecordList>();
    if (!rows->WriteToReqBuffer(buffer)) {
        return nullptr;
    }
    // Writing leaves the buffer at its end; reading the copy has to start at the body again.
    buffer.RewindToBody();
    if (!copy->ReadFromReqBuffer(buffer)) {
        return nullptr;
    }
    if (selectedOnly) {
        // By position: the copy's rows are the shown rows, in their order.
        std::vector<uint8_t> dropped = list.GetSelectedRowMarks();
        // Selection marks become removal marks. For a copy of four rows, marks 0, 1, 0 are first
        // filled up to 0, 1, 0, 0 and then turned into 1, 0, 1, 1, so only row 2 stays. Filling up
        // comes first so that rows without a mark are dropped.
        dropped.resize(static_cast<size_t>(copy->GetRowCount()), 0);
        for (uint8_t& mark : dropped) {
            mark = mark == 0 ? 1 : 0;
        }
        // A negative result is a failure; giving up here avoids printing rows that were not
        // selected.
        if (copy->RemoveRowsAt(dropped) < 0) {
            return nullptr;
        }
    }
    copy->SetRecordType(list.GetRecordKind());
    return copy;
}

std::unique_ptr<CNBReportData> MakeListData(const CRecordListView& list, bool selectedOnly,
                                            bool gridLines) {
    std::unique_ptr<CNBRecordList> rows = CopyRows(list, selectedOnly);
    // A failed copy ends the print here, so no report is built around missing rows.
    if (!rows) {
        return nullptr;
    }
    auto report = std::make_unique<CListReport>();
    report->SetGridLines(gridLines);
    if (const CStyleSheet* sheet = DefaultStyleSheet(true, list.GetRecordKind())) {
        report->GetStyleSheet() = *sheet;
    }
    auto data = std::make_unique<CNBItemListReportData>(std::move(report));
    // The data takes the copied rows, not the view's own list, so the view may reload while a
    // preview is open.
    data->SetRecordList(rows.release(), true);
    return data;
}

// Tasks one at a time: an id -n is no stored task but stands for a new
// issue task of record n.
std::unique_ptr<CItemToZazizList> FetchTasks(CHVDoc& document, const std::vector<int32_t>& ids) {
    auto tasks = std::make_unique<CTaskList>();
    tasks->SetOwnsItems(true);
    for (const int32_t id : ids) {
        std::unique_ptr<CItemToZaziz> task;
        // An id of -57 gives a new task of type kTypeIssue linked to record 57, without asking the
        // document. 0 does not occur, since PrintedIds leaves it out.
        if (id < 0) {
            auto made = std::make_unique<CTask>();
            made->SetType(CTask::kTypeIssue);
            made->SetLinkedIssueID(-id);
            task = std::move(made);
        } else if (const CItemToZaziz* fetched = document.GetItem(kItemKindTask, id, 2, nullptr)) {
            // The document hands out a const pointer, while the list owns its items, so the list
            // gets a clone.
            task = fetched->Clone();
        }
        // A task that could not be fetched is left out and the others still print. For other
        // kinds, MakeDetailData gives up when the list request fails.
        if (task) {
            tasks->AddItem(task.release());
        }
    }
    return tasks;
}

std::unique_ptr<CNBReportData> MakeDetailData(CHVDoc& document, const CRecordListView& list,
                                              bool selectedOnly, bool separatePages) {
    const int32_t kind = list.GetRecordKind();
    const std::vector<int32_t> ids = PrintedIds(list, selectedOnly);
    auto data = std::make_unique<CNBItemDetailReportData>();
    // With no ids nothing is requested, and the data comes back without an item list. That is not
    // a failure: null is returned only when a fetch gives no list.
    if (!ids.empty()) {
        std::unique_ptr<CItemToZazizList> records;
        if (kind == kItemKindTask) {
            records = FetchTasks(document, ids);
        } else {
            CAdvDynamicArray request(4);
            for (const int32_t id : ids) {
                // The step through uint32_t keeps the 32 bits of an id as they are; a negative id
                // would otherwise be sign-extended in a wider ListValue.
                request.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
            }
            records = document.GetItemList(kind, &request);
        }
        if (!records) {
            // The fetch has said why; an empty report would print as if it came.
            return nullptr;
        }
        // The list must own its records before it is handed over, so that they are freed with it.
        records->SetOwnsItems(true);
        data->SetItemList(records.release(), true);
    }
    auto report = std::make_unique<CDetailReport>();
    report->SetTypeToShow(DetailContentsOf(kind));
    report->SetBreakAfterItem(separatePages);
    if (const CStyleSheet* sheet = DefaultStyleSheet(false, kind)) {
        report->GetStyleSheet() = *sheet;
    }
    data->SetReport(std::move(report));
    return data;
}

// Every CR not followed by LF becomes CR LF.
void AppendWithCrLf(QByteArray& out, const char* text, int32_t length) {
    for (int32_t i = 0; i < length; ++i) {
        out.append(text[i]);
        // A CR between a and b becomes CR LF, while an existing CR LF and a lone LF stay as they
        // are. A CR at the very end also gets its LF, because each call looks only at its own
        // text.
        if (text[i] == '\r' && (i + 1 >= length || text[i + 1] != '\n')) {
            out.append('\n');
        }
    }
}

void ShowPathMessage(const char* format, const QString& path) {
    CNBString text;
    const CNBString name = NBFromQString(path);
    // The size is that of the format plus the path plus the terminating zero. As %s itself
    // disappears, this is two more than needed.
    text.Format(static_cast<int32_t>(std::strlen(format)) + name.GetLength() + 1, format,
                name.GetText());
    NBMessageBox(text, kMbOk | kMbIconExclamation);
}

}  // namespace nb_list_print

using namespace nb_list_print;

void CRecordToZazizBaseWindow::PrintList() {
    CRecordListView* list = GetListControl();
    if (list == nullptr || m_pDocument == nullptr) {
        return;
    }
    // Read before the dialog opens; it decides whether the dialog can offer the selected rows and
    // whether its answer to that is kept.
    const bool rowsSelected = list->HasSelection();
    CPrintListWindowDlg ask(this);
    // The dialog counts print kinds from 0 and m_nKind counts from 1, so 1 is taken off here and
    // added again after the dialog closes.
    ask.m_nPrintKind = m_print.m_nKind - 1;
    ask.m_bGridLines = m_print.m_bGridLines != 0;
    ask.m_bSeparatePages = m_print.m_bSeparatePages != 0;
    ask.m_bSelectedOnly = rowsSelected && m_print.m_bSelectedOnly != 0;
    ask.m_bRowsSelected = rowsSelected;
    const int32_t answer = ask.DoModal();
    // Any answer but Print or Preview leaves m_print as it was.
    if (answer != CPrintListWindowDlg::kIdPrint && answer != CPrintListWindowDlg::kIdPreview) {
        return;
    }
    m_print.m_bGridLines = ask.m_bGridLines ? 1 : 0;
    m_print.m_bSeparatePages = ask.m_bSeparatePages ? 1 : 0;
    m_print.m_nKind = static_cast<int16_t>(ask.m_nPrintKind + 1);
    // Without selected rows the dialog was given false whatever the stored setting, so its answer
    // must not overwrite the user's earlier choice.
    if (rowsSelected) {
        m_print.m_bSelectedOnly = ask.m_bSelectedOnly ? 1 : 0;
    }
    if (list->IsDisplaySettingsChanged()) {
        // The window may be destroyed during the reload. The guarded pointer shows this, and it
        // has to be checked before m_print or any other member is touched.
        const QPointer<QWidget> alive(this);
        list->ReloadAndReselect();
        if (alive.isNull()) {
            return;
        }
    }
    // A template print writes a file, so Print and Preview lead to the same place here.
    if (m_print.m_nKind == CListPrintSettings::kTemplate) {
        PrintFromTemplate();
    } else {
        PrintReport(answer == CPrintListWindowDlg::kIdPreview);
    }
}

// Previews with the settings held in m_print and without the options dialog, so a caller can set
// them first and call this directly. The body is passed on to the document and not deleted here.
void CRecordToZazizBaseWindow::PrintPreviewList() {
    if (m_pDocument == nullptr) {
        return;
    }
    if (TWindow* body = BuildListReport()) {
        m_pDocument->ShowPrintPreview(body, m_strBaseTitle.c_str());
    }
}

// Builds the data first and the window second, so a failed copy or fetch leaves no window behind.
// The caller gets a raw pointer to a new window and must take charge of it: PrintReport holds it
// in a unique_ptr, PrintPreviewList passes it to the document. Null stands for nothing to show,
// which includes the template kind.
TWindow* CRecordToZazizBaseWindow::BuildListReport() {
    CRecordListView* list = GetListControl();
    if (list == nullptr || m_pDocument == nullptr ||
        m_print.m_nKind == CListPrintSettings::kTemplate) {
        return nullptr;
    }
    // The rows are read, never selected: the user's selection stays.
    const bool selectedOnly = m_print.m_bSelectedOnly != 0 && list->HasSelection();
    std::unique_ptr<CNBReportData> data =
        m_print.m_nKind == CListPrintSettings::kDetail
            ? MakeDetailData(*m_pDocument, *list, selectedOnly, m_print.m_bSeparatePages != 0)
            : MakeListData(*list, selectedOnly, m_print.m_bGridLines != 0);
    if (!data) {
        return nullptr;
    }
    TWindow* body = NBGetWindowFactory().CreatePreviewWindow(*m_pDocument);
    // The factory's window is usable only if it is also a CNBReportWindow. Any other is deleted
    // here, and so is the null case, where delete does nothing.
    auto* report = dynamic_cast<CNBReportWindow*>(body);
    if (report == nullptr) {
        delete body;
        return nullptr;
    }
    report->SetReportData(std::move(data));
    return body;
}

void CRecordToZazizBaseWindow::PrintReport(bool preview) {
    if (preview) {
        PrintPreviewList();
        return;
    }
    // Without a default printer nothing is built or sent.
    if (m_pDocument == nullptr || NBDesktop().CreateDefaultPrinter() == nullptr) {
        return;
    }
    // The body is held only for this print and is deleted on return. The report is set up with the
    // document and title before it is prepared.
    std::unique_ptr<TWindow> body(BuildListReport());
    auto* report = dynamic_cast<CNBReportWindow*>(body.get());
    if (report == nullptr) {
        return;
    }
    report->SetUpReport(*m_pDocument, m_strBaseTitle.c_str());
    report->PrepareReport();
}

// Asks for the template and the report file, expands the template once for each printed record and
// writes the joined texts. Cancelling either dialog ends it with nothing written.
void CRecordToZazizBaseWindow::PrintFromTemplate() {
    CRecordListView* list = GetListControl();
    if (list == nullptr || m_pDocument == nullptr) {
        return;
    }
    QString templatePath = NBDesktop().GetOpenFileName(
        this, QString::fromLatin1(kTemplateTitle), QString(), QString::fromLatin1(kTemplateFilter));
    if (templatePath.isEmpty()) {
        return;
    }
    // A name typed without an extension gets one only if no such file exists: weekly becomes
    // weekly.rpt, but an existing file called weekly is used as it is, and so is weekly.txt.
    if (!QFileInfo::exists(templatePath) && QFileInfo(templatePath).suffix().isEmpty()) {
        templatePath += QStringLiteral(".rpt");
    }
    const QString reportPath = NBDesktop().GetSaveFileName(
        this, QString::fromLatin1(kSaveTitle), QString::fromLatin1(kUntitled),
        QString::fromLatin1(kSaveFilter), QStringLiteral("txt"));
    if (reportPath.isEmpty()) {
        return;
    }
    // Read once, as bytes; a folder or a missing file is no template.
    QFile templateFile(templatePath);
    if (QFileInfo(templatePath).isDir() || !templateFile.open(QIODevice::ReadOnly)) {
        ShowPathMessage(kUnreadableTemplate, templatePath);
        return;
    }
    const QByteArray templateText = templateFile.readAll();
    // readAll reports no failure by its result, which may just be short or empty, so the file's
    // error state has to be asked.
    if (templateFile.error() != QFileDevice::NoError) {
        ShowPathMessage(kUnreadableTemplate, templatePath);
        return;
    }
    templateFile.close();

    // The ids first: the requests below may replace the shown list.
    const int32_t kind = GetRecordKind();
    const std::vector<int32_t> ids =
        PrintedIds(*list, m_print.m_bSelectedOnly != 0 && list->HasSelection());
    // The whole report is gathered in memory first. One record that cannot be fetched or expanded
    // ends the print before the report file is opened. With no ids the loop is skipped and an
    // empty file is written.
    QByteArray output;
    for (const int32_t id : ids) {
        const CItemToZaziz* record = m_pDocument->GetItem(kind, id, 2, nullptr);
        if (record == nullptr) {
            return;
        }
        CRecordForm form;
        if (form.ExpandTemplate(record, templateText.constData(),
                                static_cast<int32_t>(templateText.size()), m_pDocument->GetLookup(),
                                false) != CRecordForm::kFormOk) {
            return;
        }
        // The form lives for one pass of the loop, so its text is copied to the output before it
        // goes.
        AppendWithCrLf(output, form.GetText(), form.GetLength());
    }
    // Written whole or not at all: an existing file stays as it was.
    QSaveFile report(reportPath);
    // QSaveFile writes to a temporary file, and commit puts that in place of the target. If the
    // write comes up short, commit is not reached and the temporary file is discarded.
    if (!report.open(QIODevice::WriteOnly) || report.write(output) != output.size() ||
        !report.commit()) {
        ShowPathMessage(kUnwritableReport, reportPath);
    }
}

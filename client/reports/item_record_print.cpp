/*
 * Builds a detail report of a single stored record and sends it to the default printer or to the
 * document's print preview. Both paths share one builder, which returns null when there is no item
 * list, no record to show or no report window. The print path owns the body until the call ends,
 * while the preview path hands it to the document.
 */
#include "client/reports/item_record_print.h"

#include <memory>

#include <QPointer>
#include <QPrinter>
#include <QWidget>

#include "client/reports/report_body.h"
#include "client/shell/base/app_base.h"
#include "client/shell/base/field_labels.h"
#include "client/shell/hv_doc.h"
#include "client/shell/manager/window_factory.h"
#include "client/widgets/desktop_services.h"
#include "client/windows/lists/print_list_dialog.h"
#include "model/reports/data/detail_report_data.h"
#include "model/reports/report.h"

TWindow* NBCreateItemRecordBody(QWidget& view, CHVDoc& document, const SItemRecordPrint& print) {
    std::unique_ptr<CItemToZazizList> items =
        CNBItemDetailReportData::CreateListForItemKind(print.kind);
    if (items == nullptr) {
        return nullptr;
    }
    // Guards against the view being destroyed while the document fetches the record; the build
    // then stops. An id of 0 or less skips the fetch and counts as a missing record.
    QPointer<QWidget> alive(&view);
    const CItemToZaziz* cached =
        print.id > 0 ? document.GetItem(print.kind, print.id, kItemModeView, nullptr) : nullptr;
    if (alive.isNull() || (cached == nullptr && !print.emptyWhenMissing)) {
        return nullptr;
    }
    items->SetOwnsItems(true);
    // The list owns its items, so it gets a clone and the document keeps its own. With
    // emptyWhenMissing set and no record, the list stays empty.
    if (cached != nullptr) {
        items->AddItem(cached->Clone().release());
    }
    auto data = std::make_unique<CNBItemDetailReportData>();
    data->SetItemList(items.release(), true);
    auto report = std::make_unique<CDetailReport>();
    report->SetTypeToShow(print.typeToShow);
    report->SetBreakAfterItem(false);
    if (CHVWinAppBase* app = NBGetAppBase()) {
        report->GetStyleSheet() = app->GetPrefs().GetLocalOptions().GetStyleSheet(print.styleSheet);
    }
    data->SetReport(std::move(report));
    TWindow* body = NBGetWindowFactory().CreatePreviewWindow(document);
    auto* reportWindow = dynamic_cast<CNBReportWindow*>(body);
    if (reportWindow == nullptr) {
        delete body;
        return nullptr;
    }
    reportWindow->SetReportData(std::move(data));
    return body;
}

void NBPrintItemRecord(QWidget& view, CHVDoc* document, const SItemRecordPrint& print,
                       int32_t printChoice) {
    // The modal dialog runs its own event loop, in which the view can be closed; view must not be
    // touched after that.
    QPointer<QWidget> alive(&view);
    CPrintListWindowDlg ask(view.window());
    ask.m_nPrintKind = printChoice;
    const int32_t answer = ask.DoModal();
    if (alive.isNull()) {
        return;
    }
    if (answer == CPrintListWindowDlg::kIdPreview) {
        NBPreviewItemRecord(view, document, print);
        return;
    }
    if (answer != CPrintListWindowDlg::kIdPrint || document == nullptr ||
        NBDesktop().CreateDefaultPrinter() == nullptr) {
        return;
    }
    std::unique_ptr<TWindow> body(NBCreateItemRecordBody(view, *document, print));
    auto* report = dynamic_cast<CNBReportWindow*>(body.get());
    if (report == nullptr) {
        return;
    }
    CNBString title(print.title);
    ExpandDocFieldLabels(document, title);
    report->SetUpReport(*document, title.GetText());
    report->PrepareReport();
}

void NBPreviewItemRecord(QWidget& view, CHVDoc* document, const SItemRecordPrint& print) {
    if (document == nullptr) {
        return;
    }
    if (TWindow* body = NBCreateItemRecordBody(view, *document, print)) {
        CNBString title(print.title);
        ExpandDocFieldLabels(document, title);
        document->ShowPrintPreview(body, title.GetText());
    }
}

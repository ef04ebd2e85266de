// Print preview of a list window's 10,000 rows (record_list_fixture's ten
// columns, the test project's lookup):
// - BM_BuildListReport: the list window's BuildListReport for a list print
//   (the rows copied through the wire form into an owned list report,
//   the report body made), beside BM_Baseline_ReqBufferCopy: the same list
//   written to and read from a CNBReqBuffer directly. Goal: within 1.2x.
// - BM_PreviewLoadListPage: the list report page of those rows (as the
//   report data writes it) opened from its file in the preview window and
//   laid out at the window's width, beside
//   BM_Baseline_TextDocumentSetHtml: QTextDocument::setHtml of the same
//   bytes, laid out at the same width. Goal: within 1.2x.
//
// Has its own main: the QApplication comes first.

#include <benchmark/benchmark.h>

#include <memory>

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QMainWindow>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QTextDocument>

#include "bench/record_list_fixture.h"
#include "client/reports/html_preview.h"
#include "client/reports/item_report_body.h"
#include "client/shell/base/app_base.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/db_doc.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/lists/html_ctrl.h"
#include "client/windows/lists/test_list_windows.h"
#include "common/codepage.h"
#include "common/files/mem_file.h"
#include "common/registry/program_keys.h"
#include "common/req_buffer.h"
#include "messages/session/logon_messages.h"
#include "model/fields/field_display_name.h"
#include "model/lookup/lookup_test_support.h"
#include "model/reports/data/list_report_data.h"
#include "model/reports/record_list.h"
#include "model/reports/report.h"
#include "platform/registry/key_store.h"

namespace {

// Used for the page's list and for the window's list alike. BM_BuildListReport refuses to run
// unless the window's list holds exactly this many rows.
constexpr int32_t kRows = 10000;
constexpr int kPreviewWidth = 800;
constexpr int kPreviewHeight = 600;

// Makes the page once and keeps it twice, as a file for the preview and as bytes for the setHtml
// baseline, so both parse the same HTML.
struct PrintBenchFixture {
    nb_lookup_test::NBTestProject project;
    CNBRecordList list;
    QTemporaryDir folder;
    QString pagePath;
    QByteArray page;

    PrintBenchFixture() {
        FillBenchRecordList(list, kRows);
        // The page the report data writes of these rows.
        CNBReqBuffer buffer;
        list.WriteToReqBuffer(buffer);
        // The read starts from the buffer's current position, so the rewind has to stand between
        // the write and the read.
        buffer.RewindToBody();
        auto copy = std::make_unique<CNBRecordList>();
        copy->ReadFromReqBuffer(buffer);
        auto report = std::make_unique<CListReport>();
        report->SetGridLines(true);
        CNBItemListReportData data(std::move(report));
        // After release() nothing here frees the copy; the report data holds it from this call on.
        data.SetRecordList(copy.release(), true);
        CNBMemFile html;
        data.WriteHTML(&html, &project.lookup, nullptr, nullptr);
        // A deep copy with an explicit length: the memory file goes away when the constructor
        // ends, while the page is needed for every later pass.
        page = QByteArray(reinterpret_cast<const char*>(html.GetBytes()),
                          static_cast<qsizetype>(html.GetLength()));
        pagePath = folder.filePath(QStringLiteral("list.html"));
        QFile file(pagePath);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(page);
        }
    }
};

// The application, its frame and an offline project document whose issue
// list window shows the fixture's rows.
class CPrintBenchApp : public CHVWinAppBase {
public:
    explicit CPrintBenchApp(const std::string& folder)
        : CHVWinAppBase("Nimbra", CNBKeyStore(NBRegHive::kUser, folder),
                        GetProgramKeyPath(NBProgram::kClient)) {}
    // The frame host below casts the document's manager to CNBWindowManager by reference, so
    // another type returned here would end in std::bad_cast.
    CWindowManager* CreateWindowManager(CHVDoc& document) override {
        return new CNBWindowManager(&document);
    }
};

// The member order matters. The application takes its key store folder from m_registry, which must
// therefore be built first. Destruction runs backwards: the document goes before the main window
// and the application, and the temporary folder goes last.
class CPrintBenchWindow : public CNBTestFrameHost {
public:
    CPrintBenchWindow() : m_app(m_registry.path().toStdString()) {
        m_pArea = new QMdiArea;
        m_main.setCentralWidget(m_pArea);
        m_main.resize(1000, 800);
        m_main.show();
        NBSetFrameHost(this);
        nb_list_window_test::NBRegisterTestListWindows();
        NBGetWindowFactory().SetPreviewCreator(
            [](CHVDoc&) -> TWindow* { return new CItemReportBody; });
        // A logon answer filled in by hand takes the place of a server's, which is what lets the
        // document open offline.
        CNBRequestLogonResp logon;
        logon.m_nUserId = 4;
        logon.m_lookup.Make().SetLabels(CFieldDisplayNameList::CreateDefaults().release(), true);
        logon.m_options.Make();
        CUserDisplaySettings& settings = logon.m_displaySettings.Make();
        // The window displays three columns, while the rows put into its list below carry all the
        // fixture's columns.
        nb_list_window_test::NBSetTestColumns(settings, kItemKindDefect, {1, 7, 100});
        logon.m_deniedCommands.Make(4);
        logon.m_deniedEvents.Make(4);
        logon.m_deniedGlobalRights.Make(4);
        // If the document does not open, m_pWindow stays null and BM_BuildListReport skips with an
        // error instead of running.
        if (m_document.OpenDocument(1, logon, nullptr)) {
            nb_list_window_test::NBSetTestListData(
                m_document, kItemKindDefect,
                [](CNBRecordList& list) { FillBenchRecordList(list, kRows); });
            auto& manager = dynamic_cast<CNBWindowManager&>(*m_document.GetWindowManager());
            manager.CreateListWindow(kItemKindDefect);
            m_pWindow =
                dynamic_cast<CRecordToZazizBaseWindow*>(manager.GetListWindow(kItemKindDefect));
        }
        // Also null when the manager's list window is of another class, since the pointer cast
        // above then gives null.
        if (m_pWindow != nullptr) {
            m_pWindow->resize(800, 600);
            m_pWindow->FillList();
        }
        // Handles the events left by showing, resizing and filling here, so that they don't land
        // in the first timed pass.
        QApplication::processEvents();
    }
    // The body runs before the members are destroyed, so the global host pointer is cleared while
    // the main window and the document still exist.
    ~CPrintBenchWindow() override { NBSetFrameHost(nullptr); }

    CRecordToZazizBaseWindow* Window() const { return m_pWindow; }
    const CNBRecordList* Rows() const {
        CNBRecordListData* data = m_document.GetCache()->GetListData(kItemKindDefect);
        return data != nullptr ? data->GetRecordList() : nullptr;
    }

private:
    QTemporaryDir m_registry;
    CPrintBenchApp m_app;
    QMainWindow m_main;
    CDBDoc m_document;
    CRecordToZazizBaseWindow* m_pWindow = nullptr;
};

// Built at the first call, which must come after the QApplication exists. It is a pointer rather
// than a static object so that main can delete it while the application is still alive; after that
// delete the function must not be called again.
CPrintBenchWindow& ListWindow() {
    static CPrintBenchWindow* window = new CPrintBenchWindow;
    return *window;
}

// Only the preview pair calls this, and before its loops, so the page's making is never timed and
// a filter without that pair doesn't pay for it.
PrintBenchFixture& Fixture() {
    static PrintBenchFixture* fixture = new PrintBenchFixture;
    return *fixture;
}

void BM_BuildListReport(benchmark::State& state) {
    CRecordToZazizBaseWindow* window = ListWindow().Window();
    const CNBRecordList* rows = ListWindow().Rows();
    if (window == nullptr || rows == nullptr || rows->GetRowCount() != kRows) {
        state.SkipWithError("no list window with the rows");
        return;
    }
    for (auto _ : state) {
        std::unique_ptr<TWindow> body(window->BuildListReport());
        benchmark::DoNotOptimize(body.get());
        // The body is freed with the timer stopped, so the figure covers the building alone.
        state.PauseTiming();
        body.reset();
        state.ResumeTiming();
    }
}

void BM_Baseline_ReqBufferCopy(benchmark::State& state) {
    const CNBRecordList* rows = ListWindow().Rows();
    if (rows == nullptr) {
        state.SkipWithError("no rows");
        return;
    }
    for (auto _ : state) {
        CNBReqBuffer buffer;
        rows->WriteToReqBuffer(buffer);
        buffer.RewindToBody();
        auto copy = std::make_unique<CNBRecordList>();
        benchmark::DoNotOptimize(copy->ReadFromReqBuffer(buffer));
    }
}

// The width the preview laid its page out at, for the baseline.
int g_nPreviewWidth = 784;

void BM_PreviewLoadListPage(benchmark::State& state) {
    PrintBenchFixture& fixture = Fixture();
    ListWindow();  // the frame the preview opens in
    state.counters["page_bytes"] = static_cast<double>(fixture.page.size());
    const CNBString path = NBFromQString(fixture.pagePath);
    for (auto _ : state) {
        CHtmlPreviewWindow* window = OpenHtmlPreviewWindow("Issues", path.GetText(), false, true);
        auto* html = window != nullptr
                         ? qobject_cast<CHtmlCtrl*>(NBFindControl(window, kIdHtmlPreviewArea))
                         : nullptr;
        // Either the window or its control may be missing. Deleting a null window does nothing, so
        // one path serves both cases.
        if (html == nullptr) {
            state.SkipWithError("no preview");
            delete window;
            return;
        }
        QApplication::processEvents();
        // Asking for the size forces the layout of the whole document, not just the visible part;
        // the baseline asks for the same.
        benchmark::DoNotOptimize(html->document()->size());
        state.PauseTiming();
        // Read only after the layout, when the width is settled. The cast drops any fraction, and
        // the baseline then wraps its text at this whole number.
        g_nPreviewWidth = static_cast<int>(html->document()->textWidth());
        state.counters["text_width"] = g_nPreviewWidth;
        // Each pass opens a new window, so the old one goes first, untimed.
        delete window;
        state.ResumeTiming();
    }
}

void BM_Baseline_TextDocumentSetHtml(benchmark::State& state) {
    PrintBenchFixture& fixture = Fixture();
    for (auto _ : state) {
        QTextDocument document;
        document.setHtml(QString::fromLatin1(fixture.page));
        document.setTextWidth(g_nPreviewWidth);
        benchmark::DoNotOptimize(document.size());
        state.PauseTiming();
        state.counters["text_width"] = g_nPreviewWidth;
        // Empties the document while the timer is stopped, leaving its destructor little to do in
        // timed code.
        document.clear();
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_BuildListReport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_ReqBufferCopy)->Unit(benchmark::kMillisecond);
// Registered ahead of its baseline because benchmarks run in this order by default: the preview
// stores its text width, then the baseline uses it. Run alone, the baseline lays out at the
// initial 784.
BENCHMARK(BM_PreviewLoadListPage)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Baseline_TextDocumentSetHtml)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv) {
    // Qt picks its platform plugin while the QApplication is constructed, so this must be set
    // before it. With offscreen no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // On Unix the QApplication constructor adopts the user's locale, so this call has to follow
    // it.
    KeepNumericLocaleC();
    // Set before any window or document is made, so the preview and the baseline start from the
    // same default font and size.
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Widgets must be gone before the QApplication, which ends with main. If a filter kept the
    // window from being used, this call builds it first and then deletes it.
    delete &ListWindow();
    return 0;
}

#pragma once
// Test support for the report window and its pages: a project document
// opened without a server over the test project's lookup (users, value
// lists, custom fields 301-305, style sheets) with the user and denied
// rights a test asks for; a per-kind view made of the pages a test names;
// and report windows opened on any document (this one or a real logon's)
// as the window manager opens them.
//
//     class ChartTabTest : public nb_report_tab_test::NBReportWindowTest {};
//     NBReportTestDocument doc;
//     NBReportKindPages pages(kReportKindDistrib, {{"Charting", [] {
//         return std::make_unique<CReport_ChartTab>(); }}});
//     auto report = NBMakeTestReport(kReportKindDistrib, doc.Doc().GetUserID());
//     CReportViewWindow& window = Open(doc.Doc(), kItemModeEdit, report.get());
//     auto* chart = Page<CReport_ChartTab>(window, 0);

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QPointer>

#include "client/reports/report_view.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/db_doc.h"
#include "client/shell/hv_doc.h"
#include "client/shell/manager/window_factory.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/tabs/custom_tab_ctrl.h"
#include "common/adv_dynamic_array.h"
#include "common/req_buffer.h"
#include "messages/session/logon_messages.h"
#include "model/lookup/lookup_test_support.h"
#include "model/reports/report.h"

namespace nb_report_tab_test {

struct NBReportTestProject {
    int32_t userId = 1;
    // Command rights the user lacks (87: marking reports shared).
    std::set<int32_t> denied;
};

// A project document as a logon answer opens it, without a server.
class NBReportTestDocument {
public:
    // The document may be a test's own CDBDoc (one that answers fetches).
    explicit NBReportTestDocument(const NBReportTestProject& project = {},
                                  std::unique_ptr<CDBDoc> document = nullptr)
        : m_document(std::move(document)) {
        if (m_document == nullptr) {
            m_document = std::make_unique<CDBDoc>();
        }
        CNBRequestLogonResp logon;
        logon.m_nUserId = project.userId;
        // The lookup goes over the wire form, as a logon answer carries it.
        CNBReqBuffer wire;
        EXPECT_TRUE(m_project.lookup.WriteToReqBuffer(wire));
        wire.RewindToBody();
        EXPECT_TRUE(logon.m_lookup.Make().ReadFromReqBuffer(wire));
        logon.m_options.Make();
        logon.m_displaySettings.Make();
        CAdvDynamicArray& denied = logon.m_deniedCommands.Make(4);
        for (const int32_t right : project.denied) {
            denied.AddUnique(right);
        }
        logon.m_deniedEvents.Make(4);
        logon.m_deniedGlobalRights.Make(4);
        logon.m_fieldSecurity.Make();
        EXPECT_TRUE(m_document->OpenDocument(1, logon, nullptr));
        m_document->GetLookup()->SetWorkflow(m_project.lookup.GetWorkflow());
    }
    NBReportTestDocument(const NBReportTestDocument&) = delete;
    NBReportTestDocument& operator=(const NBReportTestDocument&) = delete;

    CDBDoc& Doc() { return *m_document; }
    CNBLookup& Lookup() { return *m_document->GetLookup(); }

private:
    nb_lookup_test::NBTestProject m_project;
    std::unique_ptr<CDBDoc> m_document;
};

// One page of a test kind view: its tab's label and how it is made.
struct NBReportPageMaker {
    std::string label;
    std::function<std::unique_ptr<CReportTab>()> make;
};

// A per-kind view of the pages given, in that order.
class NBReportPagesView : public CReportViewBase {
public:
    explicit NBReportPagesView(std::vector<NBReportPageMaker> pages) : m_pages(std::move(pages)) {}

    void InitializeView() override {
        CReportViewBase::InitializeView();
        for (const NBReportPageMaker& page : m_pages) {
            AddPage(page.make(), page.label.c_str());
        }
    }

private:
    std::vector<NBReportPageMaker> m_pages;
};

// While alive, the kind's view is made by the creator given (or of the
// pages given); afterwards no view is registered for the kind.
class NBReportKindPages {
public:
    NBReportKindPages(int16_t kind, CReportKindViewCreator creator) : m_nKind(kind) {
        NBRegisterReportKindView(kind, std::move(creator));
    }
    NBReportKindPages(int16_t kind, std::vector<NBReportPageMaker> pages)
        : NBReportKindPages(kind, [pages = std::move(pages)] {
              return std::make_unique<NBReportPagesView>(pages);
          }) {}
    ~NBReportKindPages() { NBRegisterReportKindView(m_nKind, nullptr); }
    NBReportKindPages(const NBReportKindPages&) = delete;
    NBReportKindPages& operator=(const NBReportKindPages&) = delete;

private:
    int16_t m_nKind;
};

// A stored-looking report of the kind: id, name, title, owner, private,
// the kind's default sheet.
inline std::unique_ptr<CReport> NBMakeTestReport(int16_t kind, int32_t owner, int32_t id = 7,
                                                 const char* name = "weekly",
                                                 const char* title = "Weekly") {
    std::unique_ptr<CReport> report = CReportList::CreateReport(kind);
    if (report == nullptr) {
        return nullptr;
    }
    report->SetRecordID(id);
    report->SetName(name);
    report->SetTitle(title);
    report->SetOwnerId(owner);
    report->SetAccessStat(kReportPrivate);
    report->ApplyDefaultStyleSheet();
    return report;
}

// The frame, the report window's templates and creator, the message boxes
// and the desktop (printer, file dialogs) a test sees. Register the page
// templates a test needs in its own SetUp, after this one's.
class NBReportWindowTest : public ::testing::Test, public CNBTestFrame {
protected:
    void SetUp() override {
        ShowFrame(1100, 900);
        NBRegisterReportWindowFrame();
    }
    void TearDown() override {
        DeleteWindows();
        CloseWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        NBGetWindowFactory().Clear();
        PutBackHost();
        NBClearTemplates();
    }

    // A report window in the mode on the report (null in the add modes: a
    // new report of the kind), as the window manager opens it. The report
    // stays the caller's; the window shows a clone.
    CReportViewWindow& Open(CDBDoc& document, int16_t mode, const CReport* report,
                            int16_t kind = 0) {
        if (kind == 0 && report != nullptr) {
            kind = report->GetReportKind();
        }
        auto* window = new CReportViewWindow(document, kind);
        m_windows.emplace_back(window);
        EXPECT_TRUE(window->Open());
        CAdvDynamicArray* ids = nullptr;
        if (report != nullptr && mode != kItemModeAdd && mode != kItemModeAddOnce) {
            ids = new CAdvDynamicArray(4);
            ids->AppendItem(static_cast<ListValue>(report->GetRecordID()));
        }
        window->Setup(document, mode, ids, 1, true, const_cast<CReport*>(report));
        return *window;
    }

    // A report window on the reports at the position, Next and Previous
    // moving through them all; the reports are cached in the document as a
    // report list leaves them, so a move finds them without a server.
    CReportViewWindow& OpenList(CDBDoc& document, int16_t mode,
                                const std::vector<const CReport*>& reports, uint32_t position) {
        const CReport* shown = reports.at(position - 1);
        auto* window = new CReportViewWindow(document, shown->GetReportKind());
        m_windows.emplace_back(window);
        EXPECT_TRUE(window->Open());
        auto* ids = new CAdvDynamicArray(4);
        for (const CReport* report : reports) {
            ids->AppendItem(static_cast<ListValue>(report->GetRecordID()));
            document.StoreCachedItem(kItemKindReport, report->Clone());
        }
        window->Setup(document, mode, ids, position, true, const_cast<CReport*>(shown));
        return *window;
    }

    // Deletes the windows opened so far (before the document they use goes).
    void DeleteWindows() {
        for (const QPointer<CReportViewWindow>& window : m_windows) {
            delete window.data();
        }
        m_windows.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The page of the tab at the index, as its class; null for another class.
    template <class T>
    static T* Page(CReportViewWindow& window, int32_t index) {
        CCustomTabCtrl* tabs = window.View().GetTabCtrl();
        return tabs != nullptr ? dynamic_cast<T*>(tabs->GetPage(index)) : nullptr;
    }
    template <class T>
    static T* KindView(CReportViewWindow& window) {
        return dynamic_cast<T*>(window.View().GetKindView());
    }

    CNBMessageBoxRecorder m_boxes;
    CNBDesktopServicesRecorder m_desktop;
    std::vector<QPointer<CReportViewWindow>> m_windows;
};

}  // namespace nb_report_tab_test

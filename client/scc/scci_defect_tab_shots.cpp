// Screenshots of the issue window's Source Code page: files of a real cvs
// working copy with one file outside it (grey, at the bottom) in the issue
// window, and the Perforce captions on a page standing alone, whose rows
// are put in as the window's fill puts them.

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QItemSelectionModel>
#include <QMainWindow>
#include <QMdiArea>

#include "client/gallery/shot_registry.h"
#include "client/issues/defect_view_window.h"
#include "client/scc/scc_configuration.h"
#include "client/scc/scc_controller_base.h"
#include "client/scc/scc_entries.h"
#include "client/scc/scc_factory.h"
#include "client/scc/scc_result.h"
#include "client/scc/scci_defect_tab.h"
#include "client/scc/scci_defect_tab_list.h"
#include "client/shell/bases/frame_host.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/db_doc.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/tabs/custom_tab_ctrl.h"
#include "common/adv_dynamic_array.h"
#include "common/time/date_time.h"
#include "messages/session/logon_messages.h"
#include "model/defects/defect.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_display_name.h"
#include "model/fields/fixed_issue_fields.h"
#include "model/items/scc_file_record.h"
#include "model/lookup/nb_lookup.h"
#include "model/users/display_settings.h"
#include "platform/registry/key_store.h"
#include "tests/support/cvs_repository.h"
#include "tests/support/temp_folder.h"

namespace nb_scci_defect_tab_shots {

struct Row {
    std::string name;
    const char* revision;
    int16_t day;
};

// A document whose controller is the kind's, set up by hand, and the
// records the page's rows carry (an issue would own them).
class PageSource {
public:
    explicit PageSource(int32_t kind) {
        NBInstallSCCControllerFactory();
        m_document.CreateSCCController(kind);
    }
    CSCCIControllerBase* Controller() const { return m_document.GetSCCController(); }

    std::unique_ptr<CSCCIDefectTab> MakePage(const std::vector<Row>& rows) {
        auto page = std::make_unique<CSCCIDefectTab>(nullptr);
        page->AttachAnchors();
        page->Initialize(&m_document);
        page->resize(page->width() + 240, page->height() + 40);
        CSCCIDefectTabListCtrl* list = page->GetList();
        for (const Row& row : rows) {
            auto record = std::make_unique<SCCFileRecord>();
            record->SetFileName(row.name.c_str());
            record->SetRevisionFixed(row.revision);
            CHVDateTime date;
            date.SetDateTime(2026, 12, row.day, 14, 5, 0);
            record->SetDateFixed(date);
            const int32_t at = list->InsertFileRow(record.get());
            list->SetItemText(at, page->GetRevisionColumn(), row.revision);
            m_records.push_back(std::move(record));
        }
        return page;
    }

    CDBDoc m_document;
    std::vector<std::unique_ptr<SCCFileRecord>> m_records;
};

// The cvs page in its issue window, as a user with every right sees it
// editing the issue: the working copy's files and one outside it (grey, at
// the bottom), the first row selected.
NBShotWidget CvsWindowShot() {
    auto main = std::make_unique<QMainWindow>();
    auto* area = new QMdiArea;
    main->setCentralWidget(area);
    main->resize(CNBDialogUnits(QApplication::font()).ToPixels(QRect(0, 0, 490, 300)).size());
    NBShotWidget shot(std::move(main));
    shot.afterShow = [area](QWidget&) {
        static auto* repository = new NBCvsRepository;
        if (!repository->Ok()) {
            return;
        }
        static const std::string wc = repository->CheckOut("wc");
        if (wc.empty()) {
            return;
        }
        static auto* frame = new CNBTestFrameHost;
        frame->m_pArea = area;
        NBSetFrameHost(frame);
        NBRegisterIssueWindows();
        NBInstallSCCControllerFactory();
        NBRegisterSourceControlEntries();
        CNBRequestLogonResp logon;
        logon.m_nUserId = 1;
        CNBLookup& lookup = logon.m_lookup.Make();
        auto labels = CFieldDisplayNameList::CreateDefaults();
        labels->AddLabel(kLabelIdNotSet, "<not set>");
        lookup.SetLabels(labels.release(), true);
        auto* fields = new CNBFieldDefinitionList;
        AddFixedIssueFieldDefinitions(*fields);
        lookup.SetFieldDefinitions(fields, true);
        logon.m_options.Make();
        CUserDisplaySettings& settings = logon.m_displaySettings.Make();
        settings.SetSccUserName("ann");
        settings.SetSccProjectName(wc.c_str());
        settings.SetSccDatabasePath(repository->Root().c_str());
        logon.m_deniedCommands.Make(4);
        logon.m_deniedEvents.Make(4);
        logon.m_deniedGlobalRights.Make(4);
        logon.m_fieldSecurity.Make();
        // Nothing here may reach for a server; a box would hold the gallery.
        CNBMessageBoxRecorder quiet;
        static auto* document = new CDBDoc;
        if (!document->OpenDocument(1, logon, nullptr)) {
            return;
        }
        document->CreateSCCController(kSCCProviderCVS);
        if (document->GetSCCController() == nullptr) {
            return;
        }
        // The working copy is the provider project, as the sheet stores it.
        document->GetSCCController()->GetConfigurationController()->SetProjectName(wc.c_str());
        auto issue = std::make_unique<CDefect>();
        issue->SetRecordID(7);
        issue->SetDefectNum(42);
        issue->SetSummary("The parser keeps the last line of a file without a newline");
        const Row rows[] = {{"/home/ann/elsewhere/notes.txt", "", 2},
                            {wc + "/a.c", "1.1", 28},
                            {wc + "/sub/b.c", "1.1, 1.2", 30}};
        for (const Row& row : rows) {
            auto record = std::make_unique<SCCFileRecord>();
            record->SetFileName(row.name.c_str());
            record->SetRevisionFixed(row.revision);
            CHVDateTime date;
            date.SetDateTime(2026, 12, row.day, 14, 5, 0);
            record->SetDateFixed(date);
            issue->AddSCCFile(std::move(record));
        }
        document->StoreCachedItem(kItemKindDefect, std::move(issue));
        auto* ids = new CAdvDynamicArray(4);
        ids->AppendItem(7);
        auto* window = new CDefectViewWindow(*document);
        if (!window->Open()) {
            delete window;
            return;
        }
        window->Setup(*document, kItemModeEdit, ids, 1, true,
                      document->FindCachedItem(kItemKindDefect, 7));
        window->PlaceWindow();
        window->showMaximized();
        // The other issue windows of the gallery keep their pages.
        NBSetDefectSourceCodePageCreator({});
        auto* page = qobject_cast<CSCCIDefectTab*>(window->View().GetSourceCodePage());
        CCustomTabCtrl* tabs = window->View().GetTabCtrl();
        for (int32_t at = 0; page != nullptr && tabs != nullptr && at < tabs->GetItemCount();
             ++at) {
            if (tabs->GetPage(at) == page) {
                window->View().SelectTab(at);
            }
        }
        QApplication::processEvents();
        if (page != nullptr && page->GetList()->GetItemCount() > 0) {
            page->GetList()->selectionModel()->select(
                page->GetList()->model()->index(0, 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        QApplication::processEvents();
    };
    return shot;
}

const NBShotRegistrar kCvs("scc", "CSCCIDefectTab", "cvs", [] { return CvsWindowShot(); });

const NBShotRegistrar kPerforce("scc", "CSCCIDefectTab", "perforce", [] {
    // The kind needs an installed provider library, named in a machine hive
    // of the shot's own; nothing loads it here.
    NBTempFolder machine;
    NBScopedEnv machineEnv(kNBRegistryMachineEnv, machine.Root());
    const std::string key = "Software\\ShotProvider";
    CNBKeyStore store(NBRegHive::kMachine, machine.Root());
    store.SetText(kSCCInstalledProvidersKeyPath,
                  CSCCIConfiguration::ProviderNameFromKind(kSCCProviderPerforce).GetText(), key);
    store.SetText(key, kSCCServerPathValue, "/usr/lib/nimbra-shot-provider.so");
    static PageSource source(kSCCProviderPerforce);
    if (source.Controller() == nullptr) {
        return NBShotWidget(nullptr);
    }
    // Without a running provider no file is known to be controlled.
    std::unique_ptr<CSCCIDefectTab> page = source.MakePage({
        {"//depot/main/src/parser.c", "#4", 21},
        {"//depot/main/include/parser.h", "#2, #3", 22},
    });
    return NBShotWidget(std::move(page));
});

}  // namespace nb_scci_defect_tab_shots

// Screenshots of the issue window's Source Code page: files of a real cvs
// working copy with one file outside it (grey, at the bottom), and the
// Perforce captions. The page stands alone, without its issue window, so
// its rows are put in as the window's fill puts them.

#include <memory>
#include <string>
#include <vector>

#include "client/gallery/shot_registry.h"
#include "client/scc/scc_configuration.h"
#include "client/scc/scc_controller_base.h"
#include "client/scc/scc_factory.h"
#include "client/scc/scc_result.h"
#include "client/scc/scci_defect_tab.h"
#include "client/scc/scci_defect_tab_list.h"
#include "client/shell/db_doc.h"
#include "common/time/date_time.h"
#include "model/items/scc_file_record.h"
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

class CvsSource : public PageSource {
public:
    CvsSource() : PageSource(kSCCProviderCVS) {
        if (!m_repository.Ok() || Controller() == nullptr) {
            return;
        }
        m_workingCopy = m_repository.CheckOut("wc");
        m_settings.SetSccUserName("ann");
        m_settings.SetSccDatabasePath(m_repository.Root().c_str());
        CSCCIConfiguration* configuration = Controller()->GetConfigurationController();
        // The shot's own login and paths, not a logged-on project's.
        configuration->SetDocument(nullptr);
        configuration->SetProjectName(m_workingCopy.c_str());
        configuration->SetUserSettings(&m_settings);
        configuration->SetProjectPaths(&m_paths);
        CSCCIResult result;
        m_bOpen = !m_workingCopy.empty() && Controller()->OpenProject(nullptr, &result);
    }

    NBCvsRepository m_repository;
    std::string m_workingCopy;
    CUserDisplaySettings m_settings;
    SCCIProjectPathRecordList m_paths;
    bool m_bOpen = false;
};

const NBShotRegistrar kCvs("scc", "CSCCIDefectTab", "cvs", [] {
    static CvsSource source;
    if (!source.m_bOpen) {
        return NBShotWidget(nullptr);
    }
    const std::string& wc = source.m_workingCopy;
    std::unique_ptr<CSCCIDefectTab> page = source.MakePage({
        {"/home/ann/elsewhere/notes.txt", "", 2},
        {wc + "/a.c", "1.1", 28},
        {wc + "/sub/b.c", "1.1, 1.2", 30},
    });
    return NBShotWidget(std::move(page));
});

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

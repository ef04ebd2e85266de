// Screenshots of the server dialogs.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "client/gallery/shot_registry.h"
#include "client/shell/base/server_dialogs.h"
#include "client/shell/base/server_list.h"

namespace nb_server_dialogs_shots {

// A list of the gallery's own in the user hive the gallery was given,
// emptied and filled with the entries; it lives as long as the gallery.
CServerList* GalleryList(const char* key,
                         std::initializer_list<std::pair<const char*, const char*>> entries) {
    static std::vector<std::unique_ptr<CServerList>> lists;
    auto list = std::make_unique<CServerList>(CNBKeyStore(NBRegHive::kUser),
                                              std::string("SOFTWARE\\Nimbra Gallery\\") + key);
    while (list->GetCount() > 0) {
        list->RemoveAt(0);
    }
    for (const auto& entry : entries) {
        auto server = std::make_unique<CServerEntry>();
        server->m_strServerName = entry.first;
        server->m_strAddress = entry.second;
        server->m_nPort = 5150;
        list->Add(std::move(server));
    }
    lists.push_back(std::move(list));
    return lists.back().get();
}

NBShotWidget Entry(int32_t mode) {
    auto dialog = std::make_unique<CAddEditServer>();
    dialog->SetMode(mode);
    dialog->SetServerName("QA Server");
    dialog->SetAddress("qa-nimbra.example.com");
    dialog->SetPort(5150);
    return NBShotWidget(std::move(dialog));
}

NBShotWidget Setup(CServerList* servers) {
    auto dialog = std::make_unique<CAddEditServerDialog>();
    dialog->SetServerList(servers);
    return NBShotWidget(std::move(dialog));
}

const NBShotRegistrar kAdd("shell", "CAddEditServer", "add",
                           [] { return Entry(CAddEditServer::kModeAdd); });
const NBShotRegistrar kEdit("shell", "CAddEditServer", "edit",
                            [] { return Entry(CAddEditServer::kModeEdit); });
const NBShotRegistrar kThree("shell", "CAddEditServerDialog", "three-servers", [] {
    return Setup(GalleryList("Three", {{"Production", "nimbra.example.com"},
                                       {"QA Server", "qa-nimbra.example.com"},
                                       {"Local test", "127.0.0.1"}}));
});
const NBShotRegistrar kEmpty("shell", "CAddEditServerDialog", "empty",
                             [] { return Setup(GalleryList("Empty", {})); });

}  // namespace nb_server_dialogs_shots

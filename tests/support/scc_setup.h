#pragma once
// Source control set up for a client against the real servers, as a person
// sets it up: the provider named in the user hive, the person's own login
// stored with the display settings (58), and the project part saved as the
// configuration sheet's OK saves it (59 under the project's lock, then the
// document's controller made again). Header-only.
//
//     NBNameLocalSCCProvider("CVS", wc);                  // before the logon
//     ASSERT_EQ(NBStoreSCCLogin(road, {"", "", wc, repo.Root()}), "");
//     ASSERT_TRUE(NBSaveSCCProjectPart(doc, kSCCProviderCVS, wc, {wc + "/"}, fixEventId));

#include <memory>
#include <string>
#include <vector>

#include "client/scc/scc_configuration.h"
#include "client/shell/db_doc.h"
#include "messages/settings/preference_messages.h"
#include "model/items/record_lock.h"
#include "model/items/tracked_item.h"
#include "model/users/display_settings.h"
#include "platform/registry/key_store.h"
#include "tests/server/record_road_client.h"

struct NBSCCLogin {
    std::string user;
    std::string password;
    std::string project;
    std::string database;
};

// The user hive names the provider and the project the client opens (for
// CVS the working folder), with no library, as the sheet writes them.
inline bool NBNameLocalSCCProvider(const char* provider, const std::string& project) {
    CNBKeyStore store(NBRegHive::kUser);
    return store.SetText(kSCCClientKeyPath, kSCCProviderNameValue, provider) &&
           store.SetText(kSCCClientKeyPath, kSCCProviderDLLPathValue, "") &&
           store.SetText(kSCCClientKeyPath, kSCCProviderProjectNameValue, project);
}

// The road's user's stored source-control login: his settings fetched with
// their lock, changed and sent back with 58. The failure, empty when saved.
inline std::string NBStoreSCCLogin(nb_record_road_client::CClient& road, const NBSCCLogin& login) {
    CNBRequestGetDisplaySettings get;
    get.m_nUserId = road.GetUserId();
    get.m_bLock = true;
    std::unique_ptr<CNBRequest> fetched;
    if (!road.Ask(get, fetched, "get display settings")) {
        return road.Failure();
    }
    auto* answer = dynamic_cast<CNBRequestGetDisplaySettingsResp*>(fetched.get());
    CUserDisplaySettings settings;
    if (answer == nullptr || answer->m_displaySettings.Get() == nullptr ||
        !answer->m_displaySettings.Get()->CopyTo(settings)) {
        return "no display settings came";
    }
    settings.SetSccUserName(login.user.c_str());
    settings.SetSccPassword(login.password.c_str());
    settings.SetSccProjectName(login.project.c_str());
    settings.SetSccDatabasePath(login.database.c_str());
    CNBRequestSaveDisplaySettings save;
    save.m_displaySettings.Lend(&settings);
    std::unique_ptr<CNBRequest> saved;
    return road.Ask(save, saved, "save source-control login") ? std::string() : road.Failure();
}

// The project part of a logged-on document as the sheet's OK saves it: the
// paths and the fix event (0: none) under the project's lock, the lock given
// back, the document's controller made again for the kind.
inline bool NBSaveSCCProjectPart(CDBDoc& document, int32_t kind, const std::string& project,
                                 const std::vector<std::string>& paths, int32_t fixEventId) {
    std::unique_ptr<CRecordLock> heldByOther;
    if (!document.GetSCCIConfiguration(true, &heldByOther) || heldByOther != nullptr) {
        return false;
    }
    CSCCIConfiguration configuration;
    configuration.SetDocument(&document);
    bool saved = configuration.AttachUserSettings() && configuration.LoadProjectSettings() &&
                 configuration.SetProviderKind(kind, false);
    if (saved) {
        configuration.SetProjectName(project.c_str());
        configuration.ClearProjectPaths();
        for (const std::string& path : paths) {
            configuration.AddProjectPath(path.c_str());
        }
        configuration.SetFixEventEnabled(fixEventId != 0);
        configuration.SetFixEventID(fixEventId);
        saved = configuration.Save(true);
    }
    document.UnlockItem(NBKindCode("scpp"), 1);
    NBSetSCCProviderReachable(true);
    document.CreateSCCController(kind);
    return saved && document.GetSCCController() != nullptr;
}

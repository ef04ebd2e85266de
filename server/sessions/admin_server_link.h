#pragma once
// CNBAdminServerLink: what the administration session needs of the server
// application around it. The server's hooks implement it beside the
// connection threads' CHVThreadServer, so a thread finds it on its server;
// a session without one (a test of the dispatcher alone) treats the server
// database as usable and has no worker to tell.
//
//     auto* link = dynamic_cast<CNBAdminServerLink*>(thread.GetServer());
//     auto session = std::make_unique<CNBAdminSession>(link);
//
// The families of the session add what they need here, so that it stays one
// face.

#include <cstdint>

#include "serverbase/app/upgrade_convert_worker.h"

class CNBUpgradeConvertWorkerThread;
class CNBDropdownData;
class CNBString;
class CServerDbLocation;
class CServerDbOptions;

class CNBAdminServerLink {
public:
    virtual ~CNBAdminServerLink() = default;

    // False while the server runs without a usable server database (its
    // start-up could not open it).
    virtual bool IsServerDbInitialized() = 0;
    // The location stored in the registry, the server database's default
    // directory as its native directory; false when it cannot be read.
    virtual bool LoadServerDbLocation(CServerDbLocation& location) = 0;
    // Writes the location into the registry (the password sealed); false
    // with the reason.
    virtual bool SaveServerDbLocation(const CServerDbLocation& location, CNBString& errorText) = 0;
    // True while the project loader's first pass runs (projects still loading).
    virtual bool IsFirstLoadingPass() = 0;
    // The upgrade and conversion worker; null when the server has none.
    virtual CHVUpgradeConvertWorkerThread* GetConversionWorker() = 0;

    // ---- server options
    // What the options sheet reads and writes. A link without a registry or
    // application behind it (the dispatcher's own tests) answers false.

    // A value of the server's registry key; false when it is not set.
    virtual bool ReadSetting(const char* /*name*/, CNBString& /*value*/) { return false; }
    // Writes a value of the server's key; false with the registry's reason.
    virtual bool WriteSetting(const char* /*name*/, const CNBString& /*value*/,
                              CNBString& /*errorText*/) {
        return false;
    }
    // Saves the options; the maintenance thread re-reads them and the log
    // reloads its levels.
    virtual bool SaveServerOptions(CServerDbOptions& /*options*/) { return false; }
    // The account server's port and address the server's next connections
    // to it use, taken over at once.
    virtual void TakeOverKeyholmPort(int32_t /*port*/) {}
    virtual void TakeOverKeyholmAddress(const CNBString& /*address*/) {}
    // The location the server database runs on now; false when unknown.
    virtual bool GetRunningServerDbLocation(CServerDbLocation& /*location*/) { return false; }
    // The MAPI profiles and the default one's name, through a CMAPIMail made
    // for the request; false when MAPI cannot be loaded.
    virtual bool ListMapiProfiles(CNBDropdownData& /*profiles*/, CNBString& /*defaultProfile*/) {
        return false;
    }

    // ---- server-database conversion and project upgrades
    // The worker that runs both; null when the server has none.
    virtual CNBUpgradeConvertWorkerThread* GetUpgradeWorker() { return nullptr; }
    // The server-wide byte telling that a server-database conversion runs.
    virtual void SetServerDbConversionInProgress(bool /*on*/) {}
    // The server-wide project-upgrade flag; false when it already is in the
    // asked state.
    virtual bool SetProjectUpgradeInProgress(bool /*inProgress*/) { return false; }
    // 2: users cannot log on until the server restarts.
    virtual void SetServerStatusFlags(int32_t /*flags*/) {}
    // The worker's code and status lines, the lines cleared; false when its
    // status mutex could not be taken in time.
    virtual bool ReadConversionStatus(int32_t& code, CNBString& text) {
        CHVUpgradeConvertWorkerThread* worker = GetConversionWorker();
        return worker != nullptr && worker->GetStatus(code, text, true);
    }
};

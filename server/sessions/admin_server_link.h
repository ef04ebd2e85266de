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

class CHVUpgradeConvertWorkerThread;
class CNBString;
class CServerDbLocation;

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
};

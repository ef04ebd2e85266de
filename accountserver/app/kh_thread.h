#pragma once
// CKHThread: one account-server connection. It answers connect, the about
// text and the server logons itself, binds the session a logon makes, and
// hands every other request whose session id matches to that session.
//
//     auto thread = std::make_unique<CKHThread>(threadMgr, context);
//     if (thread->Start(std::move(socket))) thread.release();   // owns itself
#include <cstdint>
#include <memory>

#include "common/nb_string.h"
#include "serverbase/app/hv_thread.h"

class CKeyholmDbCache;
class CKHConnectedProductList;
class CKHSession;
class CNBRegistryInd;
class CNBRequestResponse;
class CNBUserSessionMgr;

// What a connection thread needs of the account server.
class CKHThreadContext {
public:
    virtual ~CKHThreadContext() = default;
    // Null while the account database is not usable.
    virtual CKeyholmDbCache* GetUsableDbCache() = 0;
    virtual CKeyholmDbCache& GetDbCache() = 0;
    virtual CKHConnectedProductList& GetConnectedProducts() = 0;
    virtual CNBUserSessionMgr& GetSessionMgr() = 0;
    virtual int32_t GetServerStatusFlags() = 0;
    virtual void GetServerVersionText(CNBString& text) = 0;
    // The account server's settings; null where there are none.
    virtual CNBRegistryInd* GetSettings() { return nullptr; }
};

enum : uint32_t {
    kKHThreadFlagAdminProgram = 0x4000,
    kKHThreadFlagProductServer = 0x8000,
};

enum : int16_t {
    kKHClientKindAdminProgram = 22,
    kKHClientKindProductServerKind = 23,
    kKHAdminProgramCode = 25472,
    kKHProductServerCodeLow = 25472,
    kKHProductServerCodeHigh = 25473,
};

// The verdict on a connect's client kind and version code: 0 with the
// kind's flag and welcome text, or 10 with the answer's text (empty for an
// unknown kind) and the Unusual Activity line for the address.
uint8_t KHCheckConnectKind(int16_t kind, int16_t code, const char* address, uint32_t& flag,
                           CNBString& answerText, CNBString& logText);

class CKHThread : public CHVThread {
public:
    // The server status flag: the database location changed, restart due.
    static constexpr int32_t kServerFlagLocationChanged = 0x2;

    CKHThread(CHVThreadMgr& manager, CKHThreadContext& context);
    ~CKHThread() override;

    CHVThreadSession* CreateUserSession() override { return nullptr; }
    CHVThreadSession* CreateAdminSession() override { return nullptr; }
    CHVThreadSession* CreateServerSession() override { return nullptr; }
    void HandleRequest(CNBRequest& request) override;

    // 0, 218, 208, 207 or 16; passes are remembered for the thread's life.
    uint8_t RunLogonGates(const char* userName);
    uint8_t Logon_CheckForServerIsBeingConvertedRestriction(const char* userName);
    uint8_t Logon_CheckForServerStatusIssues(const char* userName);

private:
    void HandleConnectRequest(CNBRequest& request);
    void HandleGetAboutTextRequest(CNBRequest& request);
    // Asked before any logon: the account database's status flags.
    void HandleAdminGetServerDbStatusFromServer(CNBRequest& request);
    // 8 with a session, 5 for a peer of another kind, else the gates' status.
    uint8_t CheckLogonAllowed(uint32_t kindFlag, const char* userName);
    void SendRefusal(CNBRequest& request, uint8_t status);
    // 2092 and 2050: the old protocol answers the gates' refusals with 5.
    void HandleServerLogonRequest(CNBRequest& request, bool oldProtocol);
    // 2048 makes an administration session and keeps it when the logon
    // succeeds; 2049 ends it and keeps the connection.
    void HandleAdminLogonRequest(CNBRequest& request);
    void HandleAdminLogoffRequest(CNBRequest& request);
    // Registers the session the logon answered without error, or releases
    // its id.
    template <class Session>
    void BindSession(std::unique_ptr<Session> session, CNBRequest& request);
    void Send(CNBRequestResponse& response);
    CKHSession* GetKHSession() const;
    void GetPeerAddressText(CNBString& text) const;

    CKHThreadContext& m_context;
    bool m_bStatusGatePass = false;
    bool m_bConversionGatePass = false;
};

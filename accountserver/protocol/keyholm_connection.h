#pragma once
// The issue server's exchanges with the account server. Each exchange is a
// short connection: connect as a product server (client kind 23), log on
// with the connection password, send the request, disconnect.
//
//     CNBKeyholmConnection connection;
//     CKHRequestProductServerStartup startup;
//     startup.m_nProductKind = kKHProductKindIssueServer;
//     startup.m_nProductVersion = kKHIssueServerVersion;
//     std::unique_ptr<CNBRequest> answer;
//     connection.HandleSendRequest(&startup, &answer, {}, false, true, nullptr);
//
// What the exchanges need of the server around them (where the account
// server is, the stored password, the connected flag, the update of the
// global users) comes through CNBKeyholmLink, which the server installs.
#include <atomic>
#include <cstdint>
#include <memory>

#include "common/nb_string.h"
#include "common/wire/socket_ind.h"

class CHVDateTime;
class CNBBackendServer;
class CNBMessageFactory;
class CNBRequest;

// The client kind a product server connects with.
constexpr int16_t kKHClientKindProductServer = 23;

class CNBKeyholmLink {
public:
    virtual ~CNBKeyholmLink() = default;
    virtual void GetKeyholmAddress(CNBString& address, int32_t& port) = 0;
    virtual bool IsServerDbInitialized() = 0;
    // The connection password of the server options; false when they
    // cannot be read.
    virtual bool GetKeyholmConnectionPassword(CNBString& password) = 0;
    virtual void SetKeyholmConnected(bool connected) = 0;
    // Asks the server maintenance thread for an account-server check.
    virtual void WakeKeyholmCheck() = 0;
    // The account server's update time stamp: the global users are fetched
    // when it is newer than the one held.
    virtual bool PerformUpdateFromKeyholm(const CHVDateTime& timeStamp) = 0;
};

// Not owned; null removes it.
void SetKeyholmLink(CNBKeyholmLink* link);
CNBKeyholmLink* GetKeyholmLink();
// The connection messages and the account server's rows.
const CNBMessageFactory& GetKeyholmMessageFactory();

class CHVKeyholmConnection {
public:
    CHVKeyholmConnection();
    virtual ~CHVKeyholmConnection();
    CHVKeyholmConnection(const CHVKeyholmConnection&) = delete;
    CHVKeyholmConnection& operator=(const CHVKeyholmConnection&) = delete;

    virtual bool HandleInitialization() = 0;
    virtual bool HandleSendRequest(CNBRequest* request, std::unique_ptr<CNBRequest>* response,
                                   const NBProgressCallback& progress, bool logonOnly,
                                   bool checkForUpdate, const CNBString* password) = 0;
    virtual bool HandleSendRequestToServer(const char* address, int32_t port,
                                           const CNBString* password) = 0;
    // True when the account server accepts the logon.
    bool VerifyConnection();

    uint8_t GetLastStatus() const { return m_nLastStatus; }
    const CNBString& GetLastErrorText() const { return m_strLastErrorText; }
    bool IsLoggedOn() const { return m_bLoggedOn; }

    // Once a logon failure was reported, further ones stay silent until a
    // logon succeeds (one flag for the process).
    static bool IsLogonFailureLatched();
    static void ResetLogonFailureLatch();

protected:
    std::unique_ptr<CNBBackendServer> m_pBackend;
    bool m_bLoggedOn = false;
    uint8_t m_nLastStatus = 0;
    CNBString m_strLastErrorText;
    static std::atomic<bool> s_bLogonFailureLatch;
};

class CNBKeyholmConnection : public CHVKeyholmConnection {
public:
    bool HandleInitialization() override;
    bool HandleSendRequest(CNBRequest* request, std::unique_ptr<CNBRequest>* response,
                           const NBProgressCallback& progress, bool logonOnly, bool checkForUpdate,
                           const CNBString* password) override;
    bool HandleSendRequestToServer(const char* address, int32_t port,
                                   const CNBString* password) override;
    virtual bool HandleCheckForUpdate();

private:
    // The connect message; false (status and text set) when it is refused.
    bool SendConnect();
    // The connect message and then the logon, whose answer is kept; a
    // refused connect closes the connection and leaves connected false.
    bool SendConnectAndLogon(const CNBString& password, std::unique_ptr<CNBRequest>& answer,
                             bool& connected);
    void Close();
    bool FailOnException();
};

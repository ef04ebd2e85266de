#pragma once
// CKHServerSession: the session of a product server's connection (the
// issue server). It answers the server logon, the start-up and shutdown
// announcements, the update time stamp, the user lists, user saves with the
// user-name rules, password changes, the logons and logoffs of the product
// server's users and administrators, and the batch update of a server-
// database conversion, in the current protocol and in version 1.
//
//     CKHServerSession session(products);
//     session.SetKHDbCache(&cache);                 // null: no database
//     std::unique_ptr<CNBRequestResponse> answer = session.HandleRequest(request);
#include <cstdint>
#include <functional>
#include <memory>

#include "accountserver/app/kh_session.h"

class CHVLDAPServer;
class CHVUser;
class CKHConnectedProductList;
class CKHRequestBatchUserUpdateForDBConversion;
class CNBDropdownData;
class CNBFailedLogonDelay;
class CNBRequestResponse;

class CKHServerSession : public CKHSession {
public:
    static constexpr char kLoginText[] = "Server Session Not Logged In";
    // Sent users between two progress texts of a batch update.
    static constexpr int32_t kBatchProgressStep = 100;

    // Which texts a logon's refusals log and whose address they name.
    enum class EKHLogonKind { kUser, kUserOldv1, kNimbraAdmin };

    explicit CKHServerSession(CKHConnectedProductList& products);
    ~CKHServerSession() override;

    std::unique_ptr<CNBRequestResponse> HandleRequest(CNBRequest& request) override;

    // Tests set the clock of the password age and the failed-logon delay.
    void SetClock(std::function<CHVDateTime()> clock) { m_clock = std::move(clock); }
    void SetFailedLogonDelay(CNBFailedLogonDelay* delay) { m_pLogonDelay = delay; }
    // The cache of a database that could not be opened: the server logon
    // tells from it whether an upgrade is due.
    void SetUnusableDbCache(CKeyholmDbCache* cache) { m_pUnusableCache = cache; }

    std::unique_ptr<CNBRequestResponse> HandleHandshakeRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleKHServerLogon(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleKHServerLogon_Oldv1(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleKHProductServerStartupRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleKHProductServerStartupRequest_Oldv1(
        CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleKHProductServerShutdownRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleKHGetUpdateTimeStamp(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleKHGetUpdateTimeStamp_Oldv1(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleKHUpdateProductServerRequest(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleKHUpdateProductServerRequest_Oldv1(
        CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleKHGetUserList(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleKHGetUserList_Oldv1(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleKHSaveUser(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleKHSaveUser_Oldv1(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleKHCheckUserName(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleKHProductUserChangePassword(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleKHUserLogon(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleKHUserLogon_Oldv1(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleKHUserLogoff(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleKHUserLogoff_Oldv1(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleKHNBAdminLogon(CNBRequest& request);
    std::unique_ptr<CNBRequestResponse> HandleKHBatchUserUpdateForDBConversion(CNBRequest& request);

    // The common check of a login name and a password: 0, 3, 4, 12, 106 or
    // 108, the refusal logged. address names the end party in the log; for
    // the built-in administrator without a password it must be a loopback
    // address (null: never accepted). No cache guard is held on return.
    uint8_t CheckLogon(EKHLogonKind kind, const char* loginName, const char* password,
                       const char* address, int32_t& userId, bool& mustChangePassword);

private:
    // No cache: status 12 and its log line; true when the caller must answer.
    bool AnswerNoDatabase(CNBRequestResponse& response);
    // Status 0..., the register step of 2091 and 2071.
    void RegisterProduct(CNBRequestResponse& response, int16_t kind, int32_t version,
                         const char* place);
    // Fills the answer given (a plain response for the request when none).
    std::unique_ptr<CNBRequestResponse> AnswerLogon(
        CNBRequest& request, EKHLogonKind kind, const char* loginName, const char* password,
        const char* address, bool setsUser, std::unique_ptr<CNBRequestResponse> answer = nullptr);
    template <class Response, class List, class Add>
    std::unique_ptr<CNBRequestResponse> AnswerUserList(CNBRequest& request,
                                                       const CNBDropdownData& names,
                                                       bool skipDeleted, Add add);
    std::unique_ptr<CNBRequestResponse> AnswerLogoff(CNBRequest& request, const char* loginName,
                                                     const char* address);
    // One sent user of a batch: 0 and whether to save, or the batch status
    // with the failure's message.
    uint8_t MergeBatchUser(CHVUser& user, bool& save, CNBString& message);
    CHVDateTime Now() const;

    CKHConnectedProductList& m_products;
    CNBFailedLogonDelay* m_pLogonDelay = nullptr;
    CKeyholmDbCache* m_pUnusableCache = nullptr;
    std::function<CHVDateTime()> m_clock;
};

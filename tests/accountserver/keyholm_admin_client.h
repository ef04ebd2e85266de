#pragma once
// The administration program's side of the account server over loopback for
// the end-to-end suites: a kind-22 client with transaction encryption that
// logs on and sends requests, and the answers' status, text and type. The
// program's settings and start come with it (tests/support/keyholm_home.h).
//
//     AdminClient admin(port);
//     ASSERT_TRUE(admin.Connected());
//     ASSERT_EQ(admin.Logon("Administrator", ""), 0);
//     std::unique_ptr<CNBRequest> answer = admin.Send(request);

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "accountserver/protocol/account_admin_messages.h"
#include "accountserver/protocol/keyholm_connection.h"
#include "accountserver/protocol/keyholm_factory.h"
#include "common/wire/backend.h"
#include "common/wire/connect_messages.h"
#include "tests/support/keyholm_home.h"

namespace nb_keyholm_admin_client {

inline uint8_t StatusOf(const std::unique_ptr<CNBRequest>& answer) {
    auto* response = dynamic_cast<CNBRequestResponse*>(answer.get());
    return response != nullptr ? response->GetStatus() : 255;
}

inline std::string TextOf(const std::unique_ptr<CNBRequest>& answer) {
    auto* response = dynamic_cast<CNBRequestResponse*>(answer.get());
    return response != nullptr ? response->GetMessageText().GetText() : "";
}

template <class T>
T& As(const std::unique_ptr<CNBRequest>& answer) {
    auto* typed = dynamic_cast<T*>(answer.get());
    EXPECT_NE(typed, nullptr);
    static T none;
    return typed != nullptr ? *typed : none;
}

// A product server's exchange on a connection of its own (the loopback link
// installed): connect, logon with the empty connection password, the
// request. The answer's status, or 1000 and the connection's when none came.
inline int ProductExchange(CNBRequest& request) {
    CNBKeyholmConnection connection;
    const CNBString password;
    std::unique_ptr<CNBRequest> answer;
    connection.HandleSendRequest(&request, &answer, {}, false, false, &password);
    if (dynamic_cast<CNBRequestResponse*>(answer.get()) == nullptr) {
        return 1000 + connection.GetLastStatus();
    }
    return StatusOf(answer);
}

// The administration program's side of one connection.
class AdminClient {
public:
    explicit AdminClient(int32_t port) : m_client(&GetKeyholmServerFactory()) {
        m_bConnected = m_client.Init(true) && m_client.Connect("127.0.0.1", port);
        if (m_bConnected) {
            CNBRequestConnect connect;
            connect.SetClientKind(22);
            connect.SetSessionId(-1);
            std::unique_ptr<CNBRequest> answer;
            m_bConnected = m_client.TransactDefault(&connect, answer) && StatusOf(answer) == 0 &&
                           m_client.GetSocket()->IsCipherOn();
        }
    }
    ~AdminClient() { m_client.Disconnect(); }
    bool Connected() const { return m_bConnected; }

    uint8_t Logon(const char* login, const char* password, bool checkExpiry = true,
                  bool locationSession = false) {
        CKHRequestAdminLogon logon;
        logon.m_strLoginName = login;
        logon.m_strPassword = password;
        logon.m_bCheckPasswordExpiry = checkExpiry;
        logon.m_bServerDbLocationSession = locationSession;
        std::unique_ptr<CNBRequest> answer = Send(logon);
        if (StatusOf(answer) == 0) {
            m_client.SetSessionId(answer->GetSessionId());
        }
        return StatusOf(answer);
    }
    // Progress texts ahead of the answer go to progress.
    std::unique_ptr<CNBRequest> Send(CNBRequest& request, const NBProgressCallback& progress = {}) {
        request.SetSessionId(m_client.GetSessionId());
        std::unique_ptr<CNBRequest> answer;
        m_client.TransactDefault(&request, answer, progress);
        return answer;
    }
    int32_t SessionId() const { return m_client.GetSessionId(); }

private:
    CNBBackendServer m_client;
    bool m_bConnected = false;
};

}  // namespace nb_keyholm_admin_client

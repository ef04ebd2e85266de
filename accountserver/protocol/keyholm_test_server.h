#pragma once
// A fake account server for tests: a forked loopback server that answers a
// product server's exchanges (connect, server logon, start-up, shutdown,
// update time stamp, user update) and writes one line per request it read to
// a record file, which the test reads back:
//
//     "1 23"              connect with its client kind
//     "2092 <password>"   server logon
//     "2091 92 458752"    start-up announcement: product kind, version
//     "2093 92"           update time stamp
//     "2090 0" / "2090 1" user update: full list, or changes since a stamp
//     "2072 92"           shutdown announcement
//     "2094 <login>"      a user's logon (answered m_nUserLogonStatus)
//     "2095 <login> <address>"  a user's logoff
//     "2077 <login>"      a user's password change (answered
//                         m_nChangePasswordStatus)
//
// Header-only, for the test programs of the account-server link.
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "accountserver/protocol/account_messages.h"
#include "accountserver/protocol/keyholm_connection.h"
#include "common/wire/socket.h"
#include "model/users/hv_user.h"
#include "tests/support/wire_test_server.h"

// The issue server's side of the account-server link, pointed at a server on
// 127.0.0.1 with the empty connection password.
class CNBLoopbackKeyholmLink : public CNBKeyholmLink {
public:
    explicit CNBLoopbackKeyholmLink(int32_t port) : m_nPort(port) {}
    void GetKeyholmAddress(CNBString& address, int32_t& port) override {
        address.Assign("127.0.0.1");
        port = m_nPort;
    }
    bool IsServerDbInitialized() override { return true; }
    bool GetKeyholmConnectionPassword(CNBString& password) override {
        password.Empty();
        return true;
    }
    void SetKeyholmConnected(bool /*connected*/) override {}
    void WakeKeyholmCheck() override {}
    bool PerformUpdateFromKeyholm(const CHVDateTime& /*timeStamp*/) override { return true; }

private:
    int32_t m_nPort;
};

struct NBFakeKeyholmOptions {
    std::string m_strPassword;
    std::string m_strRecordFile;
    // The stamp the account server reports, as day number from 2020-01-01.
    int32_t m_nStampDay = 1;
    bool m_bRegisterAgain = false;
    int32_t m_nUsers = 2;
    // The answer to a user's logon, with its text when not 0.
    uint8_t m_nUserLogonStatus = 0;
    std::string m_strUserLogonText = "The user name or password is wrong.";
    uint8_t m_nChangePasswordStatus = 0;
    std::string m_strChangePasswordText = "The password does not meet the rules.";
    // The answer to an administrator's logon: its status and session id.
    uint8_t m_nAdminLogonStatus = 0;
    int32_t m_nAdminLogonSessionId = 77;
};

class CNBFakeKeyholm {
public:
    bool Start(const NBFakeKeyholmOptions& options) {
        m_options = options;
        return m_server.Start([options](CNBSocket& connection) { Serve(connection, options); });
    }
    bool Stop() { return m_server.Stop(); }
    int32_t GetPort() const { return m_server.GetPort(); }

    std::vector<std::string> ReadRecord() const {
        std::vector<std::string> lines;
        std::ifstream in(m_options.m_strRecordFile);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    static CHVDateTime Stamp(int32_t day) {
        CHVDateTime stamp;
        stamp.SetDateTime(2020, 1, 1, 0, 0, 0);
        stamp.AddDays(day);
        return stamp;
    }

private:
    static void Record(const NBFakeKeyholmOptions& options, const std::string& line) {
        const int handle =
            ::open(options.m_strRecordFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (handle >= 0) {
            const std::string text = line + "\n";
            if (::write(handle, text.data(), text.size()) < 0) {
            }
            ::close(handle);
        }
    }

    static void Serve(CNBSocket& connection, const NBFakeKeyholmOptions& options) {
        connection.SetMessageFactory(&GetKeyholmMessageFactory());
        for (int round = 0; round < 100; ++round) {
            std::unique_ptr<CNBRequest> message;
            if (!connection.ReceiveRequest(message, 5, true)) {
                if (!connection.IsOpen() || connection.GetErrorKind() != kSocketErrorTimeout) {
                    return;
                }
                continue;
            }
            if (!Answer(connection, *message, options)) {
                return;
            }
        }
    }

    static bool Answer(CNBSocket& connection, CNBRequest& message,
                       const NBFakeKeyholmOptions& options) {
        std::unique_ptr<CNBRequestResponse> response;
        switch (message.GetType()) {
            case kMsgTypeConnect: {
                auto& connect = static_cast<CNBRequestConnect&>(message);
                Record(options, "1 " + std::to_string(connect.GetClientKind()));
                response = std::make_unique<CNBRequestConnectResp>(message);
                break;
            }
            case kMsgTypeDisconnect:
                return false;
            case kMsgTypeKHServerLogon: {
                auto& logon = static_cast<CKHRequestServerLogon&>(message);
                Record(options, std::string("2092 ") + logon.m_strConnectionPassword.GetText());
                response = std::make_unique<CKHRequestServerLogonResp>(message);
                if (options.m_strPassword != logon.m_strConnectionPassword.GetText()) {
                    response->SetFlag(kMsgFlagError, true);
                    response->SetStatus(4);
                    response->SetMessageText("The connection password is wrong.");
                } else {
                    response->SetSessionId(77);
                }
                break;
            }
            case kMsgTypeKHProductServerStartup: {
                auto& startup = static_cast<CKHRequestProductServerStartup&>(message);
                Record(options, "2091 " + std::to_string(startup.m_nProductKind) + " " +
                                    std::to_string(startup.m_nProductVersion));
                response = std::make_unique<CNBRequestResponse>(message);
                break;
            }
            case kMsgTypeKHProductServerShutdown: {
                auto& shutdown = static_cast<CKHRequestProductServerShutdown&>(message);
                Record(options, "2072 " + std::to_string(shutdown.m_nProductKind));
                response = std::make_unique<CNBRequestResponse>(message);
                break;
            }
            case kMsgTypeKHGetUpdateTimeStamp: {
                auto& request = static_cast<CKHRequestGetUpdateTimeStamp&>(message);
                Record(options, "2093 " + std::to_string(request.m_nProductKind));
                auto stamp = std::make_unique<CKHRequestGetUpdateTimeStampResp>(message);
                stamp->m_updateTimeStamp = Stamp(options.m_nStampDay);
                stamp->m_bRegisterAgain = options.m_bRegisterAgain;
                response = std::move(stamp);
                break;
            }
            case kMsgTypeKHUpdateProductServer: {
                auto& request = static_cast<CKHRequestUpdateProductServer&>(message);
                Record(options, std::string("2090 ") + (request.m_bChangesOnly ? "1" : "0"));
                auto users = std::make_unique<CKHRequestUpdateProductServerResp>(message);
                auto list = std::make_unique<CHVUserList>();
                for (int32_t i = 0; i < options.m_nUsers; ++i) {
                    auto* user = new CHVUser;
                    user->SetRecordID(100 + i);
                    user->SetLoginName(("user" + std::to_string(options.m_nUsers - i)).c_str());
                    user->SetFirstName("Global");
                    list->AddItem(user);
                }
                users->m_users.Own(std::move(list));
                users->m_updateTimeStamp = Stamp(options.m_nStampDay);
                response = std::move(users);
                break;
            }
            case kMsgTypeKHUserLogon: {
                auto& logon = static_cast<CKHRequestUserLogon&>(message);
                Record(options, std::string("2094 ") + logon.m_strLoginName.GetText());
                response = std::make_unique<CKHRequestUserLogonResp>(message);
                response->SetStatus(options.m_nUserLogonStatus);
                if (options.m_nUserLogonStatus != 0) {
                    response->SetMessageText(options.m_strUserLogonText.c_str());
                }
                break;
            }
            case kMsgTypeKHUserLogoff: {
                auto& logoff = static_cast<CKHRequestUserLogoff&>(message);
                Record(options, std::string("2095 ") + logoff.m_strLoginName.GetText() + " " +
                                    logoff.m_strClientAddress.GetText());
                response = std::make_unique<CKHRequestUserLogoffResp>(message);
                break;
            }
            case kMsgTypeKHNBAdminLogon: {
                auto& logon = static_cast<CKHRequestNBAdminLogon&>(message);
                Record(options, std::string("2053 ") + logon.m_strLoginName.GetText() + " " +
                                    logon.m_strClientAddress.GetText());
                auto answer = std::make_unique<CKHRequestNBAdminLogonResp>(message);
                answer->SetStatus(options.m_nAdminLogonStatus);
                answer->SetSessionId(options.m_nAdminLogonSessionId);
                answer->m_bLoggedOn = options.m_nAdminLogonStatus == 0;
                response = std::move(answer);
                break;
            }
            case kMsgTypeKHProductUserChangePassword: {
                auto& change = static_cast<CKHRequestProductUserChangePassword&>(message);
                Record(options, std::string("2077 ") + change.m_strLoginName.GetText());
                response = std::make_unique<CNBRequestResponse>(message);
                response->SetStatus(options.m_nChangePasswordStatus);
                if (options.m_nChangePasswordStatus != 0) {
                    response->SetMessageText(options.m_strChangePasswordText.c_str());
                }
                break;
            }
            default:
                response = std::make_unique<CNBRequestResponse>(message);
                response->SetFlag(kMsgFlagError, true);
                response->SetStatus(15);
                break;
        }
        response->Validate();
        return connection.SendRequest(response.get());
    }

    NBFakeKeyholmOptions m_options;
    CNBForkedServer m_server;
};

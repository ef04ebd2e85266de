#pragma once
// CMAPIMail: the transport behind the server's MAPI option. Each message is
// composed as SMTP composes it and handed to the local submission program
// ("SendmailPath", default /usr/sbin/sendmail) as "sendmail -t -i".
//
//     CMAPIMail mapi(runningAsService, CMAPIMail::ReadSendmailPath(settings));
//     if (mapi.Initialize() && mapi.Logon(profile, password)) mapi.SendMailMessage(message);
//     mapi.Logoff();

#include <cstdint>
#include <string>

#include "common/nb_string.h"
#include "server/app/mail/mail_server.h"

class CNBDropdownData;
class CNBRegistryInd;

class CMAPIMail : public CNBMailServer {
public:
    static constexpr const char* kSendmailPathSetting = "SendmailPath";
    // The one profile there is when the program is available.
    static constexpr const char* kProfileName = "sendmail";

    CMAPIMail(bool runningAsService, std::string sendmailPath);
    ~CMAPIMail() override;

    // "SendmailPath", or /usr/sbin/sendmail when it is not set.
    static std::string ReadSendmailPath(CNBRegistryInd& settings);

    // False with "The mail submission program is not available: " + the path
    // when it is not an executable file.
    bool Initialize();
    // Succeeds after Initialize whatever the profile and password.
    bool Logon(const char* profileName, const char* password);
    bool Logoff();

    // Recipients whose address fails the address check are marked "could
    // not send"; the others go in one run of the program. Exit status 0 is
    // success; another status, a signal or the time limit fails the send.
    bool SendMailMessage(CNBMailMessage& message) override;
    bool SendsOnlyInternetRecipients() const override { return false; }
    const char* GetTransportName() const override { return "MAPI"; }

    // "sendmail" when the program is available; false otherwise.
    bool GetDefaultProfileName(CNBString& name);
    // The one entry "sendmail" (id 1) when the program is available, else
    // none; false when there is none.
    bool GetProfileNames(CNBDropdownData& list);

    // The run's time limit (tests shorten it).
    void SetTimeLimitMs(int32_t limitMs) { m_nTimeLimitMs = limitMs; }
    bool IsRunningAsService() const { return m_runningAsService; }

private:
    bool m_runningAsService = false;
    std::string m_strSendmailPath;
    bool m_bInitialized = false;
    bool m_bLoggedOn = false;
    int32_t m_nTimeLimitMs;
};

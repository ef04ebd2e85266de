// The options sheet of the administration session in process, on a native
// server database built for the test and a registry hive of its own: the
// Reboot values read and written, the page clearing and keys of 145, the
// port texts, the local administrator password pair, the save's registry
// failure and the options-edit scope of the dispatcher.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/dropdown_data.h"
#include "common/registry/nb_registry.h"
#include "common/wire/message_test_support.h"
#include "messages/admin/admin_user_messages.h"
#include "messages/admin/server_options_messages.h"
#include "messages/message_bytes_test_support.h"
#include "model/serverdb/rdbms_connection.h"
#include "model/serverdb/server_db_location.h"
#include "model/serverdb/server_db_options.h"
#include "server/serverdb/server_db_test_support.h"
#include "server/sessions/admin_server_link.h"
#include "server/sessions/admin_session.h"
#include "tests/support/free_port.h"
#include "tests/support/temp_folder.h"

namespace nb_admin_session_options_test {

// The application's side over a real registry hive and the test's server
// database.
class COptionsLink : public CNBAdminServerLink {
public:
    // The link keeps references to the registry and the database, so both must outlive it. The
    // fixture declares them before the link, and members are destroyed in reverse order.
    COptionsLink(CNBRegistry& registry, CHalvornServerDB& serverDb, std::string sendmail)
        : m_registry(registry), m_serverDb(serverDb), m_strSendmail(std::move(sendmail)) {}

    bool IsServerDbInitialized() override { return true; }
    // Reports a native location every time, whatever was saved before. A save with a native
    // location therefore finds no change, while an RDBMS location counts as changed on every save,
    // including a repeated one.
    bool LoadServerDbLocation(CServerDbLocation& location) override {
        location.Clear();
        location.m_nType = CServerDbLocation::kNative;
        return true;
    }
    bool SaveServerDbLocation(const CServerDbLocation& location, CNBString& errorText) override {
        // Recorded before the registry write, so the vector counts the attempts to store a
        // location, not just the successful ones.
        m_savedLocation.push_back(location.m_strDataSource.GetText());
        // When the write fails, the comma expression copies the registry's error text and then
        // yields false, so the caller gets the reason along with the refusal.
        return m_registry.SetValue("DBName", location.m_strDataSource, 0) ||
               (errorText = m_registry.GetErrorText(), false);
    }
    bool IsFirstLoadingPass() override { return false; }
    CHVUpgradeConvertWorkerThread* GetConversionWorker() override { return nullptr; }
    bool ReadSetting(const char* name, CNBString& value) override {
        return m_registry.GetValue(name, value, 0);
    }
    bool WriteSetting(const char* name, const CNBString& value, CNBString& errorText) override {
        if (m_registry.SetValue(name, value, 0)) {
            return true;
        }
        // The text is handed out on failure only. The session reports it in place of its own
        // general registry message, which the failed-write test relies on.
        errorText = m_registry.GetErrorText();
        return false;
    }
    bool SaveServerOptions(CServerDbOptions& options) override {
        return m_serverDb.SaveServerDbOptions(options, true);
    }
    // The two takeover methods just record their value. A port of 0 or an empty address afterwards
    // means that the session did not get as far as taking it over.
    void TakeOverKeyholmPort(int32_t port) override { m_nKeyholmPort = port; }
    void TakeOverKeyholmAddress(const CNBString& address) override {
        m_strKeyholmAddress = address.GetText();
    }
    bool GetRunningServerDbLocation(CServerDbLocation& location) override {
        // The running location equals the stored one here, so the sheet sees no pending location
        // change through this link.
        return LoadServerDbLocation(location);
    }
    // As the server's sendmail stand-in answers: one profile while the
    // program is there.
    bool ListMapiProfiles(CNBDropdownData& profiles, CNBString& defaultProfile) override {
        // Looked up on each call and not remembered, so a test can make MAPI unavailable halfway
        // through by deleting the file.
        if (!std::filesystem::exists(m_strSendmail)) {
            return false;
        }
        const CNBString name("sendmail");
        profiles.AppendItemString(1, &name);
        defaultProfile = name;
        return true;
    }

    int32_t m_nKeyholmPort = 0;
    std::string m_strKeyholmAddress;
    std::vector<std::string> m_savedLocation;

private:
    CNBRegistry& m_registry;
    CHalvornServerDB& m_serverDb;
    std::string m_strSendmail;
};

// A request of any type without members.
class CAnyType : public CNBRequest {
public:
    // Carries nothing but its type number. A handler that casts the request to its own class gets
    // null and does no work, so what such a request changes in the session comes from the
    // dispatcher.
    explicit CAnyType(int16_t type) : CNBRequest(type) {}
    bool Init() override { return true; }
    bool IsValid() override { return true; }
    int32_t WriteMembers(CNBReqBuffer&) override { return 0; }
    int32_t ReadMembers(CNBReqBuffer&) override { return 0; }
};

// Each test gets its own registry hive and native server database, joined by COptionsLink and
// driven through the session's HandleRequest as the real requests are. The helpers open an edit
// (Load), change it (Update) and look behind the session at what was really stored (Stored,
// Setting).
class AdminOptionsSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_hive.Ok());
        m_registry.Load();
        ASSERT_TRUE(m_location.Ok());
        ASSERT_TRUE(m_serverDb.Initialize(m_location.ConnectionType()));
        // While this file is there, MAPI is available.
        m_strSendmail = m_hive.Path("sendmail");
        // The link asks only whether the file exists and does not run it.
        std::ofstream(m_strSendmail) << "#!/bin/sh\nexit 0\n";
        m_link = std::make_unique<COptionsLink>(m_registry, m_serverDb, m_strSendmail);
        m_session = std::make_unique<CNBAdminSession>(m_link.get());
        m_session->SetServerDB(&m_serverDb);
        m_session->SetClientAddress("127.0.0.1");
    }
    void TearDown() override {
        // The session and the link use the database, so the session goes first and the databases
        // are closed after it.
        m_session.reset();
        m_serverDb.CloseAllDatabases();
    }

    std::unique_ptr<CNBRequestResponse> Ask(CNBRequest& request) {
        return m_session->HandleRequest(request);
    }
    // For request types that have no members, such as cancelling and saving the edit. The answer
    // is dereferenced directly, so the type must be one the session answers.
    template <int16_t Type>
    uint8_t AskBare() {
        CNBRequestWithoutMembers<Type> bare;
        return Ask(bare)->GetStatus();
    }
    // Opens an edit, or returns the one already open. A test that wants fresh values from the
    // registry has to end the edit first.
    std::unique_ptr<CNBRequestAdminLoadEditServerDbOptionsResp> Load() {
        CNBRequestAdminLoadEditServerDbOptions load;
        std::unique_ptr<CNBRequestResponse> answer = Ask(load);
        EXPECT_EQ(answer->GetStatus(), 0) << answer->GetMessageText().GetText();
        return std::unique_ptr<CNBRequestAdminLoadEditServerDbOptionsResp>(
            dynamic_cast<CNBRequestAdminLoadEditServerDbOptionsResp*>(answer.release()));
    }
    std::unique_ptr<CNBRequestResponse> Update(
        int32_t page, const std::vector<std::pair<int32_t, std::string>>& values) {
        CNBRequestAdminUpdateEditServerDbOptions update;
        update.m_nPage = page;
        for (const auto& [code, text] : values) {
            update.AddValue(code, text.c_str());
        }
        return Ask(update);
    }
    // No value deletes the setting, which is not the same as storing an empty text: the session
    // falls back to the plain name only in the first case.
    void SetSetting(const char* name, std::optional<std::string> value) {
        if (value) {
            ASSERT_TRUE(m_registry.SetValue(name, value->c_str(), 0));
        } else {
            m_registry.DeleteValue(name, false);
        }
    }
    // A missing setting reads as "<unset>", so that a comparison can tell it from one stored as
    // empty.
    std::string Setting(const char* name) {
        CNBString value;
        return m_registry.GetValue(name, value, 0) ? value.GetText() : "<unset>";
    }
    // Reads straight from the database, past the session, so changes that exist only in an open
    // edit do not show up here.
    std::unique_ptr<CServerDbOptions> Stored() {
        auto options = std::make_unique<CServerDbOptions>();
        EXPECT_TRUE(m_serverDb.ReadServerDbOptions(*options));
        return options;
    }
    // Ports travel as signed 16-bit values. Going through uint16_t gives the real number back:
    // -25536 on the wire is port 40000.
    static int32_t Port(int16_t wire) { return static_cast<uint16_t>(wire); }

    // The declaration order matters: the environment variable needs the folder's path, and it must
    // be set when SetUp loads the registry. The database stands before the link and the session so
    // that it is destroyed after them.
    NBTempFolder m_hive;
    NBScopedEnv m_machine{"NIMBRA_REGISTRY_MACHINE", m_hive.Root()};
    CNBRegistry m_registry{NBProgram::kIssueServer};
    nb_server_db_test::NBNativeServerDb m_location;
    nb_server_db_test::NBTestServerDB m_serverDb;
    std::string m_strSendmail;
    std::unique_ptr<COptionsLink> m_link;
    std::unique_ptr<CNBAdminSession> m_session;
};

TEST_F(AdminOptionsSessionTest, LoadShowsTheRebootValuesTheNextStartUses) {
    struct Case {
        std::optional<std::string> reboot;
        std::optional<std::string> plain;
        int32_t shown;
    };
    // The four cases are a Reboot value over a plain one, a plain one alone, neither, and an empty
    // Reboot value over a plain one. The last gives 99 and not 5000, because a value that exists
    // ends the search even when it is empty.
    const Case cases[] = {
        {"6000", "5000", 6000},
        {std::nullopt, "5000", 5000},
        {std::nullopt, std::nullopt, 99},
        // A Reboot value that is set but empty: the default.
        {"", "5000", 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reboot.value_or("<unset>") + " over " + c.plain.value_or("<unset>"));
        SetSetting("RebootServerPort", c.reboot);
        SetSetting("ServerPort", c.plain);
        auto answer = Load();
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(Port(answer->m_nServerPort), c.shown);
        // No keyholm settings exist in this hive, so these are the defaults in every case.
        EXPECT_EQ(Port(answer->m_nAccountServerPort), 5100);
        EXPECT_EQ(answer->m_strAccountServerAddress, "localhost");
        // Without the cancel the next Load would return the open working copy, and the newly
        // written settings would go unnoticed.
        EXPECT_EQ(AskBare<kMsgTypeAdminCancelEditServerDbOptions>(), 0);
    }
    auto answer = Load();
    EXPECT_EQ(answer->m_nEventLogKind, kEventLogUnixSystemLog);
    EXPECT_EQ(answer->m_nServerPlatform, kServerPlatformLinux);
    EXPECT_TRUE(answer->m_bServerFlag);
    EXPECT_EQ(answer->m_logLevels.GetCount(), 6);
    EXPECT_EQ(answer->m_mailKinds.GetCount(), 2);
    EXPECT_EQ(answer->m_intervals.GetCount(), 5);
    // A new server database does not select MAPI.
    EXPECT_EQ(answer->m_nMapiStatus, kMapiNotUsed);
    EXPECT_FALSE(answer->m_mapiProfiles);
}

TEST_F(AdminOptionsSessionTest, MapiPartFollowsTheSelectionAndTheSubmissionProgram) {
    const auto askProfiles = [&] {
        CNBRequestServerMAPIOptions profiles;
        auto answer = Ask(profiles);
        EXPECT_EQ(answer->GetStatus(), 0);
        return std::unique_ptr<CNBRequestServerMAPIOptionsResp>(
            dynamic_cast<CNBRequestServerMAPIOptionsResp*>(answer.release()));
    };
    // This request reads the stored options and not the edit, so it reports MAPI as unused here
    // and finds the profiles further down only once the edit has been saved.
    EXPECT_EQ(askProfiles()->m_nMapiStatus, kMapiNotUsed);
    Load();
    ASSERT_EQ(Update(kServerOptionsPageMail, {{NBWireOrderCode("MAPI"), "1"}})->GetStatus(), 0);
    auto answer = Load();
    ASSERT_EQ(answer->m_nMapiStatus, kMapiProfilesFound);
    ASSERT_TRUE(answer->m_mapiProfiles);
    ASSERT_EQ(answer->m_mapiProfiles->GetCount(), 1);
    EXPECT_EQ(*answer->m_mapiProfiles->GetItemTextPtr(1), "sendmail");
    // No profile named: the default one becomes the options'.
    EXPECT_EQ(answer->m_options->m_strMapiProfile, "sendmail");
    ASSERT_EQ(AskBare<kMsgTypeAdminSaveEditServerDbOptions>(), 0);
    auto profiles = askProfiles();
    EXPECT_EQ(profiles->m_nMapiStatus, kMapiProfilesFound);
    EXPECT_EQ(profiles->m_strDefaultProfile, "sendmail");

    // Without the program: state 2, and the answer's copy loses MAPI.
    std::filesystem::remove(m_strSendmail);
    // The save ended the previous edit, so this load starts a new one from the database, where
    // MAPI is still selected.
    answer = Load();
    EXPECT_EQ(answer->m_nMapiStatus, kMapiLibraryMissing);
    EXPECT_FALSE(answer->m_mapiProfiles);
    EXPECT_FALSE(answer->m_options->m_bMapiEnabled);
    // The selection is lost in the answer's copy alone. Missing the program for a while must not
    // switch MAPI off in the database.
    EXPECT_TRUE(Stored()->m_bMapiEnabled);
    EXPECT_EQ(askProfiles()->m_nMapiStatus, kMapiLibraryMissing);
}

TEST_F(AdminOptionsSessionTest, EachPageClearsItsCheckBoxesBeforeItsEntriesApply) {
    Load();
    const int32_t everyBox[] = {NBWireOrderCode("SLOG"), NBWireOrderCode("SWRN"),
                                NBWireOrderCode("MAPI"), NBWireOrderCode("PMAP"),
                                NBWireOrderCode("SMTP"), NBWireOrderCode("PSMT"),
                                NBWireOrderCode("ONEM"), NBWireOrderCode("UTEN")};
    // Page 0 clears none of these boxes, so they can be ticked one request at a time. If it did,
    // each request would undo the one before it and only the last box would stay on.
    for (const int32_t code : everyBox) {
        ASSERT_EQ(Update(0, {{code, "1"}})->GetStatus(), 0);
    }
    // The SMTP box is cleared with its page and set again by the same request, which shows that
    // clearing comes first. The keyholm address is accepted here too: the page number decides
    // which boxes are cleared, not which values may be sent.
    ASSERT_EQ(Update(kServerOptionsPageMail, {{NBWireOrderCode("SMTP"), "1"},
                                              {NBWireOrderCode("HOST"), "mail.example.org"},
                                              {kServerOptionCodeAccountServerAddress, "keys.lan"}})
                  ->GetStatus(),
              0);
    auto answer = Load();
    const CServerDbOptions& options = *answer->m_options.Get();
    EXPECT_TRUE(options.m_bSmtpEnabled);
    EXPECT_FALSE(options.m_bMapiEnabled);
    EXPECT_FALSE(options.m_bMapiPaused);
    EXPECT_FALSE(options.m_bSmtpPaused);
    EXPECT_FALSE(options.m_bOneEmailPerConnection);
    // Other pages' boxes stay.
    EXPECT_TRUE(options.m_bWriteAllToStartupLog);
    EXPECT_TRUE(options.m_bUseCipher);
    EXPECT_EQ(options.m_strSmtpHost, "mail.example.org");
    EXPECT_EQ(answer->m_strAccountServerAddress, "keys.lan");

    // An update without values still clears the page's boxes, which is how unticking the last box
    // arrives. The password page sent this way also passes the pair check, as nothing was typed.
    ASSERT_EQ(Update(kServerOptionsPageLogging, {})->GetStatus(), 0);
    ASSERT_EQ(Update(kServerOptionsPagePasswords, {})->GetStatus(), 0);
    answer = Load();
    EXPECT_FALSE(answer->m_options->m_bWriteAllToStartupLog);
    EXPECT_FALSE(answer->m_options->m_bWarnIfNotService);
    EXPECT_FALSE(answer->m_options->m_bUseCipher);
    EXPECT_TRUE(answer->m_options->m_bSmtpEnabled);
}

TEST_F(AdminOptionsSessionTest, PortsAcceptOnlyANumberFromOneTo65535) {
    SetSetting("RebootServerPort", "5150");
    Load();
    struct Case {
        const char* text;
        uint8_t status;
        int32_t shown;
    };
    // The refused texts cover zero, a number above the range, letters among digits, an empty text
    // and a sign. The accepted ones include both ends of the range, 1 and 65535.
    const Case cases[] = {
        {"0", 23, 5150},   {"70000", 23, 5150}, {"8o8o", 23, 5150},  {"", 23, 5150},
        {"-80", 23, 5150}, {"40000", 0, 40000}, {"65535", 0, 65535}, {"1", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        for (const int32_t code : {kServerOptionCodePort, kServerOptionCodeAccountServerPort}) {
            // The value a refused text must leave in place: 5150 comes from the registry, 5100 is
            // the default keyholm port.
            const int32_t before = code == kServerOptionCodePort ? 5150 : 5100;
            auto answer = Update(1, {{code, c.text}});
            EXPECT_EQ(answer->GetStatus(), c.status);
            if (c.status != 0) {
                EXPECT_STREQ(answer->GetMessageText().GetText(),
                             "The port must be a number from 1 to 65535.");
            }
            auto load = Load();
            const int16_t shown =
                code == kServerOptionCodePort ? load->m_nServerPort : load->m_nAccountServerPort;
            EXPECT_EQ(Port(shown), c.status == 0 ? c.shown : before);
            // Drops the accepted port and opens a new edit, so each case starts from the stored
            // values again.
            EXPECT_EQ(AskBare<kMsgTypeAdminCancelEditServerDbOptions>(), 0);
            Load();
        }
    }
}

TEST_F(AdminOptionsSessionTest, LocalPasswordPairIsCheckedAgainstTheStoredHash) {
    // The stored password is the empty initial one; make it a real one.
    Load();
    const int32_t kNew = kServerOptionCodeAdminPassword;
    const int32_t kConfirm = kServerOptionCodeAdminPasswordConfirm;
    // The new password and its confirmation match, so no current password is asked for. It lies in
    // the working copy until the save, which stores it as a hash.
    ASSERT_EQ(Update(3, {{kNew, "first-Pass1"}, {kConfirm, "first-Pass1"}})->GetStatus(), 0);
    ASSERT_EQ(AskBare<kMsgTypeAdminSaveEditServerDbOptions>(), 0);
    ASSERT_TRUE(m_serverDb.ValidateSuperUserPassword("first-Pass1"));
    struct Case {
        const char* label;
        std::vector<std::pair<int32_t, std::string>> values;
        uint8_t status;
        const char* valid;
    };
    // Each case gives the values sent, the expected status and the password that must be valid
    // after the save. With the placeholder as new password, the confirmation is taken as the
    // current password: "first-Pass1" passes, while "first-pass1" fails on a single letter's case.
    const Case cases[] = {
        {"pair differs", {{kNew, "next-Pass2"}, {kConfirm, "next-Pass3"}}, 23, "first-Pass1"},
        {"left as shown", {{kNew, "********"}, {kConfirm, ""}}, 0, "first-Pass1"},
        {"no pair on the page", {}, 0, "first-Pass1"},
        {"placeholder in both", {{kNew, "********"}, {kConfirm, "********"}}, 23, "first-Pass1"},
        {"typed current password",
         {{kNew, "********"}, {kConfirm, "first-Pass1"}},
         0,
         "first-Pass1"},
        {"wrong current password",
         {{kNew, "********"}, {kConfirm, "first-pass1"}},
         23,
         "first-Pass1"},
        // The stored hash is no password that confirms itself.
        {"stored form as current", {{kNew, "********"}, {kConfirm, "<hash>"}}, 23, "first-Pass1"},
        {"new pair", {{kNew, "next-Pass2"}, {kConfirm, "next-Pass2"}}, 0, "next-Pass2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Fetched in each round so that the "<hash>" case sends the form stored at that moment,
        // and so that the byte search below looks for that form too.
        CNBString hash;
        m_serverDb.m_ServerOptionsTblMgr.GetLocalAdminPassword(hash);
        Load();
        // The cases are const, so the hash is put into a copy of the values.
        auto values = c.values;
        for (auto& [code, text] : values) {
            if (text == "<hash>") {
                text = hash.GetText();
            }
        }
        EXPECT_EQ(Update(3, values)->GetStatus(), c.status);
        // The sheet never sends the stored form or a new clear text.
        auto shown = Load();
        // Searches the whole encoded answer and not single members, so a password showing up in
        // any field would be found. The placeholder must be there, which proves that the search
        // sees the password fields.
        const NBBytes bytes = WireBytes(*shown);
        EXPECT_TRUE(NBHasBytes(bytes, "********"));
        for (const char* secret : {hash.GetText(), "first-Pass1", "next-Pass2"}) {
            EXPECT_FALSE(NBHasBytes(bytes, secret)) << secret;
        }
        // The save succeeds after a refused update as well: the refusal left the working copy's
        // password alone, so the old one must still be valid.
        EXPECT_EQ(AskBare<kMsgTypeAdminSaveEditServerDbOptions>(), 0);
        EXPECT_TRUE(m_serverDb.ValidateSuperUserPassword(c.valid));
    }
}

TEST_F(AdminOptionsSessionTest, SaveWritesOnlyTheRebootValuesAndKeepsTheEditOnAFailedWrite) {
    SetSetting("ServerPort", "5000");
    SetSetting("RebootServerPort", "5000");
    Load();
    ASSERT_EQ(Update(1, {{kServerOptionCodePort, "6000"},
                         {kServerOptionCodeAccountServerPort, "5200"},
                         {kServerOptionCodeAccountServerAddress, "keys.lan"},
                         {NBWireOrderCode("EMAD"), "ops@example.org"}})
                  ->GetStatus(),
              0);
    // A damaged hive is neither read nor written over.
    const std::string hive = m_hive.Path("machine.reg");
    // Keeps the intact hive so that it can be put back for the second attempt.
    std::stringstream kept;
    kept << std::ifstream(hive).rdbuf();
    std::ofstream(hive, std::ios::trunc) << "not a hive\n";
    CNBRequestAdminSaveEditServerDbOptions save;
    auto answer = Ask(save);
    // The hive is damaged after the edit was loaded, so the save gets past the database steps and
    // fails at the first registry write.
    EXPECT_EQ(answer->GetStatus(), 26);
    // The search is case-sensitive. The session's own fallback text spells Registry with a
    // capital, so the lower-case word shows that the link's error text was passed on.
    EXPECT_NE(std::string(answer->GetMessageText().GetText()).find("registry"), std::string::npos)
        << answer->GetMessageText().GetText();
    EXPECT_TRUE(m_session->HasEditedOptions());
    // Still 0: the keyholm port is not taken over when its write failed.
    EXPECT_EQ(m_link->m_nKeyholmPort, 0);
    // The options were saved before the registry writes.
    EXPECT_EQ(Stored()->m_strLogEmailAddress, "ops@example.org");

    std::ofstream(hive, std::ios::trunc) << kept.str();
    // The same request is sent again without a new load. It can succeed only because the failed
    // save kept the edit and its values.
    answer = Ask(save);
    EXPECT_EQ(answer->GetStatus(), 0) << answer->GetMessageText().GetText();
    EXPECT_FALSE(m_session->HasEditedOptions());
    // A second registry object reads the file from disk, so the checks see what was really written
    // and not what m_registry holds in memory.
    CNBRegistry reread(NBProgram::kIssueServer);
    reread.Load();
    CNBString value;
    EXPECT_TRUE(reread.GetValue("RebootServerPort", value, 0));
    EXPECT_EQ(value, "6000");
    EXPECT_TRUE(reread.GetValue("ServerPort", value, 0));
    // The plain value stays at 5000 beside the new Reboot value of 6000, and no plain KeyholmPort
    // is created: the save writes under the Reboot names alone.
    EXPECT_EQ(value, "5000");
    EXPECT_TRUE(reread.GetValue("RebootKeyholmPort", value, 0));
    EXPECT_EQ(value, "5200");
    EXPECT_FALSE(reread.GetValue("KeyholmPort", value, 0));
    // Taken over at once for the next account-server connections.
    EXPECT_EQ(m_link->m_nKeyholmPort, 5200);
    EXPECT_EQ(m_link->m_strKeyholmAddress, "keys.lan");
    EXPECT_EQ(AskBare<kMsgTypeAdminSaveEditServerDbOptions>(), 7);
}

TEST_F(AdminOptionsSessionTest, OptionsEditEndsWithRequestsOfOtherFamilies) {
    struct Case {
        int16_t type;
        bool kept;
    };
    // 82 belongs to the project definitions, 80 to the log; 288 and 219
    // belong to the sheet.
    const Case cases[] = {{82, false}, {80, false}, {288, true}, {219, true}, {89, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Load();
        ASSERT_TRUE(m_session->HasEditedOptions());
        CAnyType other(c.type);
        // The answer is not looked at, because a request without members may get none. What counts
        // is whether the dispatcher let the edit live.
        Ask(other);
        EXPECT_EQ(m_session->HasEditedOptions(), c.kept);
        // A kept edit is saved with 0, which also ends it; a dropped one gives 7. Either way no
        // edit is open when the next round loads.
        EXPECT_EQ(AskBare<kMsgTypeAdminSaveEditServerDbOptions>(), c.kept ? 0 : 7);
    }
    // With no edit open, an update is refused with 7 just as a save is.
    EXPECT_EQ(Update(1, {})->GetStatus(), 7);
}

TEST_F(AdminOptionsSessionTest, OldSaveKeepsPlaceholdersAndTheLocalAdministratorsPort) {
    std::unique_ptr<CServerDbOptions> options = Stored();
    options->m_strSmtpPassword = "smtp-secret";
    ASSERT_TRUE(m_serverDb.SaveServerDbOptions(*options, true));
    CNBDbRDBMSConnectionList connections;
    // The list takes the pointer over and frees the connection, so the test does not delete it.
    auto* connection = new CNBDbRDBMSConnection;
    connection->m_strDataSource = "projects";
    connection->m_strUserName = "nb";
    connection->m_strPassword = "rdbms-secret";
    connections.AddItem(connection);
    ASSERT_TRUE(m_serverDb.SaveRDBMSConnectionList(&connections));
    // Read back to learn the record ID, which the save request must carry for the stored password
    // to be found again.
    CNBDbRDBMSConnectionList stored;
    ASSERT_TRUE(m_serverDb.ReadAllRDBMSConnectionsIntoList(&stored));
    ASSERT_EQ(stored.GetCount(), 1u);
    const int32_t id = stored.GetConnectionAt(1)->GetRecordID();
    SetSetting("RebootServerPort", "5150");

    // The fresh database still has the empty initial password, so a logon without any values makes
    // this session the local administrator's.
    CNBRequestAdminLogon logon;
    ASSERT_EQ(Ask(logon)->GetStatus(), 0);
    ASSERT_TRUE(m_session->IsLocalAdministrator());
    for (const char* user : {"nb", "other-user"}) {
        SCOPED_TRACE(user);
        CNBRequestSaveServerDbOptions save;
        CServerDbOptions& sent = save.m_options.Make();
        Stored()->CopyTo(sent);
        sent.m_strSmtpPassword = "********";
        sent.m_strLocalAdminPassword = "********";
        // Sent to be ignored: the session is the local administrator's, so RebootServerPort must
        // keep its 5150. The keyholm port on the next line has no such limit and is written.
        save.m_nServerPort = 7000;
        save.m_nAccountServerPort = 5100;
        save.m_nextLocation.m_nType = CServerDbLocation::kNative;
        auto* back = new CNBDbRDBMSConnection;
        // Copied from the list read before the loop, so both rounds start from the same definition
        // and differ only in the user name.
        back->CopyFrom(*stored.GetConnectionAt(1));
        back->m_strUserName = user;
        back->m_strPassword = "********";
        save.m_connections.AddItem(back);
        auto answer = Ask(save);
        EXPECT_EQ(answer->GetStatus(), 0) << answer->GetMessageText().GetText();
        EXPECT_EQ(Stored()->m_strSmtpPassword, "smtp-secret");
        CNBDbRDBMSConnectionList now;
        ASSERT_TRUE(m_serverDb.ReadAllRDBMSConnectionsIntoList(&now));
        ASSERT_NE(now.FindConnection(id), nullptr);
        // The stored password never follows the definition to another user.
        EXPECT_EQ(now.FindConnection(id)->m_strPassword,
                  std::string(user) == "nb" ? "rdbms-secret" : "");
        EXPECT_EQ(Setting("RebootServerPort"), "5150");
        EXPECT_EQ(Setting("RebootKeyholmPort"), "5100");
        // The local administrator password is unchanged.
        EXPECT_TRUE(m_serverDb.ValidateSuperUserPassword(""));
    }
    // A request without options has nothing to save and is answered with 255.
    CNBRequestSaveServerDbOptions empty;
    EXPECT_EQ(Ask(empty)->GetStatus(), 255);
}

// The placeholder stands for the stored keyholm password only at the
// stored address and port: elsewhere 219 is refused before anything
// connects, so the secret never leaves for a host an administrator names.
TEST_F(AdminOptionsSessionTest, TestConnectionSendsTheStoredPasswordOnlyToTheStoredKeyholm) {
    std::unique_ptr<CServerDbOptions> options = Stored();
    options->m_strAccountServerPassword = "keyholm-secret";
    ASSERT_TRUE(m_serverDb.SaveServerDbOptions(*options, true));
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ASSERT_GE(listener, 0);
    // The port is left at 0, so the system picks a free one, and getsockname then tells which.
    // Nothing ever accepts on this socket, so an attempt to connect would stay in the queue for
    // poll to see.
    sockaddr_in bound{};
    bound.sin_family = AF_INET;
    bound.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(bound);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&bound), sizeof(bound)), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&bound), &length), 0);
    const std::string port = std::to_string(ntohs(bound.sin_port));
    const std::string otherPort = std::to_string(NBFreeLoopbackPort());
    CNBRequestAdminLogon logon;
    ASSERT_EQ(Ask(logon)->GetStatus(), 0);

    struct Case {
        const char* storedAddress;
        std::string storedPort;
        // The plain settings, which the reboot values replace, name the
        // listener.
        bool plainMatches;
    };
    // Each case breaks one thing: the address, then the port, then the address again while the
    // plain settings match the listener. The third shows that plain settings do not count once
    // Reboot values exist.
    const Case cases[] = {
        {"keys.lan", port, false},
        {"127.0.0.1", otherPort, false},
        {"127.0.0.2", port, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.storedAddress) + ":" + c.storedPort);
        SetSetting("RebootKeyholmAddress", c.storedAddress);
        SetSetting("RebootKeyholmPort", c.storedPort);
        SetSetting("KeyholmAddress",
                   c.plainMatches ? std::optional<std::string>("127.0.0.1") : std::nullopt);
        SetSetting("KeyholmPort", c.plainMatches ? std::optional<std::string>(port) : std::nullopt);
        CNBRequestAdminTestConnection test;
        test.m_strAddress = "127.0.0.1";
        // The cast goes through uint16_t because a port above 32767 does not fit the signed field:
        // 40000 becomes -25536.
        test.m_nPort = static_cast<int16_t>(static_cast<uint16_t>(std::stoi(port)));
        test.m_strConnectionPassword = "********";
        auto answer = Ask(test);
        EXPECT_EQ(answer->GetStatus(), 16);
        EXPECT_NE(std::string(answer->GetMessageText().GetText()).find("Type the password"),
                  std::string::npos)
            << answer->GetMessageText().GetText();
        // A timeout of 0 makes this a plain look at the queue. The answer is already there, so a
        // connection made for it would be waiting by now.
        pollfd pending{listener, POLLIN, 0};
        EXPECT_EQ(::poll(&pending, 1, 0), 0) << "nothing connected";
    }
    ::close(listener);
}

// A location on the PostgreSQL fixture: validated without the check for
// another server, stored, and the server's claim on it cleared.
TEST_F(AdminOptionsSessionTest, OldSaveStoresAnRdbmsLocationAndClearsItsServerId) {
    nb_server_db_test::NBPgServerDb pg;
    ASSERT_TRUE(pg.Ok()) << pg.Error();
    // Marks the database as claimed by another server. The save must succeed all the same and
    // clear the claim.
    ASSERT_TRUE(pg.Pg().Exec("UPDATE SERVERID SET ServUUID = '{OTHER}', RefID = 4"));
    ASSERT_TRUE(pg.Pg().Exec("INSERT INTO SERVUSER (IDRECORD, UserName) VALUES (1, 'x')"));
    CNBRequestSaveServerDbOptions save;
    Stored()->CopyTo(save.m_options.Make());
    save.m_nextLocation.m_nType = CServerDbLocation::kODBC;
    save.m_nextLocation.m_strDataSource = pg.Pg().DataSource().c_str();
    save.m_nextLocation.m_strUserName = pg.Pg().User().c_str();
    save.m_nextLocation.m_strPassword = pg.Pg().Password().c_str();
    auto answer = Ask(save);
    EXPECT_EQ(answer->GetStatus(), 0) << answer->GetMessageText().GetText();
    EXPECT_EQ(m_link->m_savedLocation, std::vector<std::string>{pg.Pg().DataSource()});
    // COALESCE reads a null claim like an empty one. RefID must still be 4, so only the server's
    // identifier was cleared and the rest of the row was left alone.
    EXPECT_EQ(pg.Pg().Query("SELECT COALESCE(ServUUID, '') || '|' || RefID FROM SERVERID"), "|4");

    // A database without the server's tables is never stored.
    ASSERT_TRUE(pg.Pg().Exec("DROP TABLE SERVUSER"));
    // The link goes on reporting a native location, so the same request counts as a change again
    // and is validated a second time.
    answer = Ask(save);
    EXPECT_EQ(answer->GetStatus(), 23);
    EXPECT_EQ(std::string(answer->GetMessageText().GetText())
                  .rfind("There is a problem with the server database configuration.", 0),
              0u)
        << answer->GetMessageText().GetText();
    // The count stays at 1: the refused location was turned away by the validation, before the
    // link was asked to store it.
    EXPECT_EQ(m_link->m_savedLocation.size(), 1u);
}

// unixODBC reads its ini files once per process: 87 lists the system data
// sources in a process of its own.
TEST_F(AdminOptionsSessionTest, OldLoadListsTheSystemDataSources) {
    // In this style the child process runs the test binary anew, so no earlier test in the parent
    // can have made unixODBC read its ini files already.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string folder = m_hive.Root();
    // Ends the process with a code that tells the failures apart: 2 when the request gave no
    // usable answer, 1 when the source or the platform is wrong, 0 when both are right.
    const auto listInThisProcess = [&] {
        std::ofstream(folder + "/odbc.ini") << "[NimbraOptionsSource]\nDriver=PostgreSQL Unicode\n";
        std::ofstream(folder + "/odbcinst.ini") << "[PostgreSQL Unicode]\nDriver=psqlodbcw.so\n";
        // Must be set before the request below, the child's first listing of data sources. The
        // last argument replaces a value inherited from the environment.
        setenv("ODBCSYSINI", folder.c_str(), 1);
        CNBRequestServerDbOptions load;
        auto answer = Ask(load);
        auto* options = dynamic_cast<CNBRequestServerDbOptionsResp*>(answer.get());
        if (options == nullptr || options->GetStatus() != 0) {
            std::exit(2);
        }
        ArrayIndexT found = 0;
        const bool listed = options->m_dataSources.Find("NimbraOptionsSource", false, found);
        std::exit(listed && options->m_nServerPlatform == 4 ? 0 : 1);
    };
    EXPECT_EXIT(listInThisProcess(), ::testing::ExitedWithCode(0), "");
}

}  // namespace nb_admin_session_options_test

/*
 * Sends signature and signature-settings requests through a logged-on session and checks the
 * status, the issued signature, the session's flags, the waits and the log lines. The fixture
 * gives the administrator a known password and swaps the server's log hook and the failed-logon
 * delay's clock for recorders, so a test reads g_signatureLog and m_waits afterwards. Both swaps
 * reach beyond the fixture, so what SetUp replaces TearDown must put back. Misses are counted in
 * the session: a test that logs on again starts from zero, while a change of the project options
 * reaches a session already open.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "common/log_hook.h"
#include "messages/options/option_messages.h"
#include "messages/projects/project_messages.h"
#include "model/options/db_options.h"
#include "model/users/user.h"
#include "server/sessions/user_session_test_support.h"
#include "serverbase/app/failed_logon_delay.h"

namespace nb_user_session_test {

namespace {

// The capture below is a free function with no fixture to write to, so its lines land here. SetUp
// empties it, or lines of an earlier test would be counted.
std::vector<std::string> g_signatureLog;
// Puts the kind ahead of the text so that one string compare covers both: kind 4 with "User x" is
// kept as "4 User x".
void CaptureSignatureLog(int32_t kind, const char* text, int32_t, const char*, const char*) {
    g_signatureLog.push_back(std::to_string(kind) + " " + text);
}

}  // namespace

// The administrator's project copy of the password is "Secret7"; the
// failed-logon wait is recorded instead of slept.
class SignatureTest : public UserSessionTest {
protected:
    void SetUp() override {
        UserSessionTest::SetUp();
        User(0)->SetPassword("Secret7");
        m_strLogin = User(0)->GetLoginName().GetText();
        g_signatureLog.clear();
        // The hook found here is kept so that TearDown can put it back.
        m_previousLog = SetLogServerMessageHook(CaptureSignatureLog);
        GetFailedLogonDelay().SetBaseDelayMs(100);
        // The clock stands still at 0, so the recorded waits depend on the number of misses and
        // not on how fast the test runs.
        GetFailedLogonDelay().SetClockForTest([] { return int64_t{0}; },
                                              [this](int32_t ms) { m_waits.push_back(ms); });
    }
    void TearDown() override {
        // The recorder set in SetUp holds this fixture's address, so it must be replaced before
        // the fixture is destroyed. A steady clock and a real sleep take its place.
        GetFailedLogonDelay().SetClockForTest(
            [] {
                return std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                    .count();
            },
            [](int32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
        // Without this the 100 ms base of SetUp would carry over into later tests of the same
        // process.
        GetFailedLogonDelay().SetBaseDelayMs(CNBFailedLogonDelay::kDefaultBaseDelayMs);
        SetLogServerMessageHook(m_previousLog);
        UserSessionTest::TearDown();
    }
    // Writes to the cached project options that the handlers read on each request, so no new logon
    // is needed. A maxAttempts of 0 means no maximum: misses then wait and do not end the session.
    void SetOptions(bool componentOnly, int32_t maxAttempts) {
        CNBDbOptions& options = Cache().GetProjectOptions();
        options.SetFlag(kOptSignatureComponentOnly, componentOnly);
        options.SetNumber(kOptMaxSignatureAttempts, maxAttempts);
    }
    std::unique_ptr<CNBRequestValidateSignatureResp> Sign(CNBUserSession& session, const char* user,
                                                          const char* password,
                                                          const char* meaning = "approve") {
        CNBRequestValidateSignature request;
        request.m_strUserName = user;
        request.m_strPassword = password;
        request.m_strReason = meaning;
        return Typed<CNBRequestValidateSignatureResp>(session.HandleRequest(request));
    }
    std::unique_ptr<CNBRequestLoadEditElectronicSignatureResp> Settings(CNBUserSession& session) {
        CNBRequestLoadEditElectronicSignature request;
        return Typed<CNBRequestLoadEditElectronicSignatureResp>(session.HandleRequest(request));
    }

    std::string m_strLogin;
    std::vector<int32_t> m_waits;
    NBLogHook m_previousLog = nullptr;
};

// Name and password are typed in another case than they are stored, with the full signature
// required, so both compares are exercised.
TEST_F(SignatureTest, AGoodSignatureIsIssuedToTheSessionWithAKeyedText) {
    SetOptions(false, 3);
    auto session = LoggedOn(0);
    auto answer = Sign(*session, "PADMIN", "secret7", "reviewed");
    ASSERT_NE(answer, nullptr);
    ASSERT_EQ(answer->GetStatus(), 0) << "login and password compare without case";
    const CElectronicSignature* signature = answer->m_object.Get();
    ASSERT_NE(signature, nullptr);
    const std::string text = signature->GetSignatureText().GetText();
    ASSERT_EQ(text.size(), 32u);
    EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos) << text;
    EXPECT_EQ(signature->GetRecordKind(), kItemKindDefect);
    EXPECT_STREQ(signature->GetSigner().GetText(), m_strLogin.c_str());
    EXPECT_STREQ(signature->GetMeaning().GetText(), "reviewed");
    EXPECT_TRUE(signature->GetDateSigned().IsSet());
    // The session keeps the signature and the answer carries a copy, so the two are separate
    // objects that must agree in their text. The list counts from 1.
    ASSERT_EQ(session->GetIssuedSignatures().GetEntryCount(), 1);
    EXPECT_EQ(session->GetIssuedSignatures().GetAt(1)->GetSignatureText(),
              signature->GetSignatureText());
    // The same signer a second later gets another text.
    auto again = Sign(*session, "padmin", "Secret7");
    ASSERT_NE(again->m_object.Get(), nullptr);
    EXPECT_NE(again->m_object.Get()->GetSignatureText(), signature->GetSignatureText());
}

TEST_F(SignatureTest, TheNameCountsOnlyWhenTheProjectAsksForMoreThanTheComponent) {
    struct Case {
        const char* name;
        bool componentOnly;
        const char* user;
        const char* password;
        const char* stored;
        int32_t status;
    };
    // "Secret" is the start of the stored "Secret7", so a compare that stopped at the shorter text
    // would be caught. In the last two rows the typed text equals the stored one and is still
    // refused, because an empty copy or the placeholder counts as no password.
    const Case cases[] = {
        {"full, right", false, "padmin", "SECRET7", "Secret7", 0},
        {"full, wrong name", false, "ann", "Secret7", "Secret7", 185},
        {"full, wrong password", false, "padmin", "Secret8", "Secret7", 185},
        {"component, any name", true, "nobody", "Secret7", "Secret7", 0},
        {"component, wrong password", true, "padmin", "Secret", "Secret7", 185},
        {"no password held", true, "padmin", "", "", 185},
        {"the placeholder held", true, "padmin", "********", "********", 185},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetOptions(c.componentOnly, 0);
        User(0)->SetPassword(c.stored);
        // A new session for each row, so the count of issued signatures below is 1 or 0 from that
        // row alone.
        auto session = LoggedOn(0);
        auto answer = Sign(*session, c.user, c.password);
        EXPECT_EQ(answer->GetStatus(), c.status);
        EXPECT_EQ(answer->m_object.Get() != nullptr, c.status == 0);
        EXPECT_EQ(session->GetIssuedSignatures().GetEntryCount(), c.status == 0 ? 1 : 0);
    }
}

// At the project's maximum every kind of session is answered 17, logged,
// and stopped: a web session logged off, a Windows one ended after the answer.
TEST_F(SignatureTest, TheMaximumOfMissesStopsWindowsAndWebSessions) {
    SetOptions(true, 3);
    const std::string line =
        "4 User " + m_strLogin + " exceeded the maximum number of electronic signature attempts.";
    for (const uint32_t flags : {uint32_t{0}, CNBSession::kFlagWeb}) {
        SCOPED_TRACE(flags);
        g_signatureLog.clear();
        auto session = LoggedOn(flags);
        EXPECT_EQ(Sign(*session, "padmin", "guess1")->GetStatus(), 185);
        EXPECT_EQ(Sign(*session, "padmin", "guess2")->GetStatus(), 185);
        // Two misses are still under the maximum of 3, so nothing may stop the session yet.
        EXPECT_FALSE(session->HasFlag(CNBSession::kFlagEndsWithConnection));
        auto third = Sign(*session, "padmin", "guess3");
        EXPECT_EQ(third->GetStatus(), 17);
        EXPECT_EQ(third->m_object.Get(), nullptr);
        // The signature handler sets this flag itself only when the session is not a web one. For
        // a web session it requests a logoff, and the flag must be there once HandleRequest has
        // returned.
        EXPECT_TRUE(session->HasFlag(CNBSession::kFlagEndsWithConnection));
        // A web session's logoff logs its own line after it.
        ASSERT_FALSE(g_signatureLog.empty());
        EXPECT_EQ(g_signatureLog[0], line);
        EXPECT_EQ(g_signatureLog.size(), flags == 0 ? 1u : 2u);
    }
    // The handler waits after a miss only when the maximum is 0 or less, so the six misses above
    // leave no wait behind.
    EXPECT_TRUE(m_waits.empty()) << "a maximum replaces the logon wait";
}

TEST_F(SignatureTest, AGoodSignatureAfterMissesStartsTheCountAgain) {
    SetOptions(true, 5);
    auto session = LoggedOn(0);
    Sign(*session, "padmin", "wrong");
    Sign(*session, "padmin", "wrong");
    // Asking for the settings reports the count and leaves it alone: two misses against a maximum
    // of 5.
    auto settings = Settings(*session);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->m_nFailedAttempts, 2);
    EXPECT_EQ(settings->m_nMaxAttempts, 5);
    EXPECT_FALSE(settings->m_bFullSignatureRequired);
    EXPECT_EQ(Sign(*session, "padmin", "Secret7")->GetStatus(), 0);
    EXPECT_EQ(Settings(*session)->m_nFailedAttempts, 0);
    // The same session must see the changed options at its next request, since the settings are
    // read from the cache each time.
    Cache().GetProjectOptions().SetFlag(kOptSignatureMeaningRequired, true);
    SetOptions(false, 0);
    settings = Settings(*session);
    EXPECT_TRUE(settings->m_bFullSignatureRequired);
    EXPECT_TRUE(settings->m_bMeaningRequired);
    EXPECT_EQ(settings->m_nMaxAttempts, 0);
}

TEST_F(SignatureTest, WithoutAMaximumEachMissWaitsAsAFailedLogon) {
    SetOptions(true, 0);
    auto session = LoggedOn(0);
    // Waits are recorded per client address, so the session needs one for its misses to add up.
    session->SetClientAddress("192.0.2.44");
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Sign(*session, "padmin", "wrong")->GetStatus(), 185);
    }
    EXPECT_FALSE(session->HasFlag(CNBSession::kFlagEndsWithConnection));
    // The wait starts at the base of 100 and doubles with each further miss from the same address:
    // 100, 200, 400, 800.
    EXPECT_EQ(m_waits, (std::vector<int32_t>{100, 200, 400, 800}));
    EXPECT_TRUE(g_signatureLog.empty());
}

}  // namespace nb_user_session_test

// The project options stored on a project of either back end, whole from
// the Windows client (69, 70) and page by page from the web sheet (170 to
// 173): what a save leaves comes back from a fresh load, secrets leave the
// server only as placeholders and a placeholder keeps the stored one.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/wire/message_test_support.h"
#include "messages/options/option_messages.h"
#include "model/items/record_lock.h"
#include "model/options/db_options.h"
#include "server/sessions/audit_session_test_support.h"

namespace nb_user_session_test {
namespace {

using nb_nimbra_test::NBBackEnd;

constexpr int32_t kOptionsRight = 28;

// A carrier item as the web gateway sends it: the code's first letter in
// the lowest byte.
int32_t WebCode(const char* code) {
    return static_cast<int32_t>(static_cast<uint8_t>(code[0]) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 8) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 16) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(code[3])) << 24));
}

std::string Nbsp(std::string text) {
    for (size_t at = text.find(' '); at != std::string::npos; at = text.find(' ', at)) {
        text.replace(at, 1, "&nbsp;");
    }
    return text;
}

class ProjectOptionsSavesTest : public NBAuditSessionTest {
protected:
    const CNBDbOptions& Stored() { return Cache().GetDbOptions(); }
    std::unique_ptr<CNBUserSession> LoggedOn(int32_t userId, int32_t low16,
                                             const std::vector<int32_t>& rights, bool web) {
        return NBAuditSessionTest::LoggedOn(userId, low16, web, rights);
    }
    // 69 as the client reads it off the wire.
    std::unique_ptr<CNBRequestGetNBDbOptionsResp> FetchAsClient(CNBUserSession& session,
                                                                bool lock) {
        CNBRequestGetNBDbOptions get;
        get.m_bLock = lock;
        auto sent = Typed<CNBRequestGetNBDbOptionsResp>(session.HandleRequest(get));
        if (sent == nullptr) {
            return nullptr;
        }
        auto back = std::make_unique<CNBRequestGetNBDbOptionsResp>();
        CNBReqBuffer buffer;
        Load(buffer, WireBytes(*sent));
        EXPECT_EQ(back->ReadFromBuffer(buffer), 0);
        return back;
    }
    uint8_t Update(CNBUserSession& session, int16_t page,
                   std::initializer_list<std::pair<const char*, const char*>> values,
                   CNBString* message = nullptr) {
        CNBRequestUpdateEditNBDbOptions update;
        update.m_nOptionGroup = page;
        for (const auto& [code, text] : values) {
            update.m_values.InsertItem(-1, WebCode(code), text);
        }
        std::unique_ptr<CNBRequestResponse> answer = session.HandleRequest(update);
        if (message != nullptr) {
            *message = answer->GetMessageText();
        }
        return answer->GetStatus();
    }
    uint8_t Status(CNBUserSession& session, CNBRequest& request) {
        return session.HandleRequest(request)->GetStatus();
    }
};

TEST_P(ProjectOptionsSavesTest, WholeOptionsAreStoredAndAPlaceholderKeepsTheStoredSecret) {
    std::unique_ptr<CNBUserSession> ada = LoggedOn(m_project.AdaId(), 0x11, {kOptionsRight}, false);
    std::unique_ptr<CNBUserSession> bob = LoggedOn(m_project.BobId(), 0x22, {}, false);

    // Without right 28 neither the lock nor a save is had.
    CNBRequestGetNBDbOptions lock;
    lock.m_bLock = true;
    EXPECT_EQ(Status(*bob, lock), 5);
    CNBRequestSaveNBDbOptions refused;
    Stored().Clone(refused.m_options.Make());
    refused.m_options.GetOwned()->SetText(kOptProjectDescription, "by bob");
    EXPECT_EQ(Status(*bob, refused), 5);
    EXPECT_STRNE(Stored().GetText(kOptProjectDescription).GetText(), "by bob");

    std::unique_ptr<CNBRequestGetNBDbOptionsResp> got = FetchAsClient(*ada, true);
    ASSERT_NE(got, nullptr);
    ASSERT_EQ(got->GetStatus(), 0);
    EXPECT_FALSE(got->m_recordLock) << "bob's refusal locked nothing";
    CNBRequestSaveNBDbOptions save;
    got->m_options->Clone(save.m_options.Make());
    save.m_options.GetOwned()->SetText(kOptMailImportPassword, "pop-secret");
    ASSERT_EQ(Status(*ada, save), 0);
    EXPECT_STREQ(Stored().GetText(kOptMailImportPassword).GetText(), "pop-secret");

    // The client sees a placeholder; sent back with a change, it keeps the secret.
    got = FetchAsClient(*ada, true);
    ASSERT_NE(got, nullptr);
    EXPECT_STREQ(got->m_options->GetText(kOptMailImportPassword).GetText(),
                 PasswordPlaceholder.GetText());
    EXPECT_FALSE(got->m_recordLock);
    CNBRequestSaveNBDbOptions again;
    got->m_options->Clone(again.m_options.Make());
    again.m_options.GetOwned()->SetText(kOptProjectDescription, "described");
    ASSERT_EQ(Status(*ada, again), 0);

    // The save gave the lock back; a store without it is refused.
    std::unique_ptr<CNBRequestResponse> unlocked = ada->HandleRequest(again);
    EXPECT_EQ(unlocked->GetStatus(), 12);
    EXPECT_STREQ(unlocked->GetMessageText().GetText(), "Record not locked error.");
    Reload();
    EXPECT_STREQ(Stored().GetText(kOptMailImportPassword).GetText(), "pop-secret");
    EXPECT_STREQ(Stored().GetText(kOptProjectDescription).GetText(), "described");
}

TEST_P(ProjectOptionsSavesTest, TheWebSheetSavesOnlyOptionsThatPassTheirChecks) {
    std::unique_ptr<CNBUserSession> ada = LoggedOn(m_project.AdaId(), 0x11, {kOptionsRight}, true);
    CNBRequestLoadEditNBDbOptions load;
    ASSERT_EQ(Status(*ada, load), 0);

    EXPECT_EQ(Update(*ada, 1, {{"PDES", "from the web"}}), 0);
    CNBString message;
    EXPECT_EQ(Update(*ada, 5, {{"IMWI", "0"}, {"IMWO", "5"}}, &message), 11);
    EXPECT_STREQ(message.GetText(),
                 "The time to wait for initial connection response must be between 1 and 60.");

    CNBRequestSaveEditNBDbOptions save;
    std::unique_ptr<CNBRequestResponse> failed = ada->HandleRequest(save);
    EXPECT_EQ(failed->GetStatus(), 11);
    EXPECT_EQ(std::string(failed->GetMessageText().GetText()),
              Nbsp("The following problems were found with the configured project "
                   "options:<br><br> * The time to wait for initial connection response must "
                   "be between 1 and 60."));
    EXPECT_STRNE(Stored().GetText(kOptProjectDescription).GetText(), "from the web");

    // Still in edit: the page is corrected and the sheet saved.
    EXPECT_EQ(Update(*ada, 5, {{"IMWI", "7"}, {"IMWO", "5"}, {"IMPW", "pop-secret"}}), 0);
    ASSERT_EQ(Status(*ada, save), 0);
    EXPECT_EQ(Update(*ada, 5, {{"IMWI", "8"}}), 7) << "the save ended the editing";

    // The page sends the placeholder it was shown back: the secret stays.
    ASSERT_EQ(Status(*ada, load), 0);
    EXPECT_EQ(
        Update(*ada, 5, {{"IMWI", "9"}, {"IMWO", "5"}, {"IMPW", PasswordPlaceholder.GetText()}}),
        0);
    ASSERT_EQ(Status(*ada, save), 0);
    Reload();
    EXPECT_STREQ(Stored().GetText(kOptProjectDescription).GetText(), "from the web");
    EXPECT_EQ(Stored().GetNumber(kOptMailImportWaitInitial), 9);
    EXPECT_STREQ(Stored().GetText(kOptMailImportPassword).GetText(), "pop-secret");
}

NB_BOTH_BACK_ENDS(ProjectOptionsSavesTest);

}  // namespace
}  // namespace nb_user_session_test

/*
 * Runs user sessions against the seeded project's cache and checks what a client would see:
 * statuses, message flags, notification lists and lookup updates. Most sessions come from the
 * fixture's LoggedOn, and the bare ones stand for a connection without a user or project. Notices
 * from other sessions are put in with HandleChangeNotification and show their effect when the next
 * request is handled. Options and filters are changed directly in m_db.m_cache, which the sessions
 * read. A test that calls a session method directly, not through HandleRequest, releases the cache
 * lock with UnlockDbCache before it goes on.
 */
#include "server/sessions/user_session.h"

#include <gtest/gtest.h>

#include "common/log_test_support.h"
#include "common/req_buffer.h"
#include "common/wire/connect_messages.h"
#include "messages/lookup/lookup_messages.h"
#include "messages/session/session_messages.h"
#include "model/defects/defect_list.h"
#include "model/filters/defect_filter.h"
#include "model/options/db_options.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/cache/nimbra_db_cache_test_support.h"
#include "server/serverdb/nimbra_server_db.h"
#include "server/sessions/user_session_test_support.h"

namespace nb_user_session_test {

using CNBRequestUnknownType = CNBRequestWithoutMembers<9999>;
using CNBRequestTypeOne = CNBRequestWithoutMembers<1>;
using CNBRequestTypeFortyEight = CNBRequestWithoutMembers<48>;
using CNBRequestTypeSeven = CNBRequestWithoutMembers<7>;
using CNBRequestTypeFour = CNBRequestWithoutMembers<4>;

// Each row sends one request to a fresh session. Status 5 means the request does not fit the logon
// state, 15 a type the logged-on session does not know, and 16 a type that is known but not served
// in that state.
TEST_F(UserSessionTest, TheGateAnswersByStateAndType) {
    struct Case {
        const char* label;
        bool loggedOn;
        uint32_t flags;
        std::unique_ptr<CNBRequest> request;
        uint8_t status;
        const char* text;
    };
    // Type 1 without a logon gets 16 and not 5, so it passes the logon check and fails later. The
    // notifications request appears twice: it succeeds with 0 for a plain session and gets 16 once
    // kFlagReportBug is set, so the flag alone makes the difference.
    Case cases[] = {
        {"not logged on, a list request", false, 0, std::make_unique<CNBRequestTypeSeven>(), 5,
         "Session not logged in."},
        {"not logged on, connect", false, 0, std::make_unique<CNBRequestTypeOne>(), 16,
         "Unhandled Request!."},
        {"logged on, logon again", true, 0, std::make_unique<CNBRequestTypeFour>(), 5,
         "Session already logged in."},
        {"logged on, unknown type", true, 0, std::make_unique<CNBRequestUnknownType>(), 15,
         "Unhandled Request!."},
        {"logged on, a bug report", true, 0, std::make_unique<CNBRequestTypeFortyEight>(), 16,
         "Unhandled Request!."},
        {"logged on, notifications", true, 0, std::make_unique<CNBRequestGetChangeNotifications>(),
         0, ""},
        {"bug-report page, any other type", true, CNBSession::kFlagReportBug,
         std::make_unique<CNBRequestGetChangeNotifications>(), 16, "Unhandled Request!."},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::unique_ptr<CNBUserSession> session =
            c.loggedOn ? LoggedOn(c.flags) : std::make_unique<CNBUserSession>();
        // LoggedOn has already set these flags. The repeat is for the bare session, whose rows all
        // pass 0.
        session->SetFlag(c.flags, true);
        // Sequence and compression flag are set so that the checks below can prove the header is
        // copied into refusals as well as into successful answers.
        c.request->SetSequence(41);
        c.request->SetFlag(kMsgFlagCompressionAllowed, true);
        std::unique_ptr<CNBRequestResponse> response = session->HandleRequest(*c.request);
        ASSERT_NE(response, nullptr);
        EXPECT_EQ(response->GetStatus(), c.status);
        EXPECT_STREQ(response->GetMessageText().GetText(), c.text);
        EXPECT_EQ(response->GetSequence(), 41);
        EXPECT_TRUE(response->HasFlag(kMsgFlagCompressionAllowed));
        // The error flag must agree with the status in both directions: set for 5, 15 and 16,
        // clear for 0.
        EXPECT_EQ(response->HasFlag(kMsgFlagError), c.status != 0);
        // The test does not ask for kFlagEndsWithConnection by name. It must be there in the
        // bug-report row and absent in the others.
        EXPECT_EQ(session->HasFlag(CNBSession::kFlagEndsWithConnection),
                  (c.flags & CNBSession::kFlagReportBug) != 0);
        EXPECT_EQ(session->GetCacheReadLock(), nullptr) << "the read lock outlived the request";
    }
}

// With no user and no project set, the rights questions must answer false and not fail. The
// administrator's session at the end shows that right 1 can be granted at all.
TEST_F(UserSessionTest, ASessionWithoutAUserHasNoRights) {
    CNBUserSession nobody;
    EXPECT_FALSE(nobody.HasSecurityRight(1));
    EXPECT_EQ(nobody.GetSecurity().IsEventAllowed(1), false);
    EXPECT_FALSE(nobody.GetSecurity().HasAnyGlobalUserRight());
    auto admin = LoggedOn(0);
    EXPECT_TRUE(admin->HasSecurityRight(1));
}

// Six notices go in and two must come out. The doubled save of the first issue counts once and the
// change of type 6 on the second issue is kept, while the type 7 change of another user's record
// and the two lookup kinds stay out of the list.
TEST_F(UserSessionTest, ANonWebClientHearsOfAnotherSessionsSaveOnce) {
    auto session = LoggedOn(0);
    const int32_t issue = m_project.Issues()[0];
    const int32_t otherUser = m_project.Users()[1];
    CChangeNotificationList saved;
    saved.AddNotification(issue, kItemKindDefect, 2);
    session->HandleChangeNotifications(saved);
    session->HandleChangeNotifications(saved);  // queued twice
    session->HandleChangeNotification(CChangeNotification(otherUser, kItemKindUser, 7));
    session->HandleChangeNotification(
        CChangeNotification(m_project.Issues()[1], kItemKindDefect, 6));
    // These two concern lookup kinds, not records the client lists. Together they must leave
    // exactly 0x40 in the lookup update flags, so the unknown kind "xxxx" adds no bit of its own
    // that the check would miss.
    session->HandleChangeNotification(CChangeNotification(3, NBKindCode("xxxx"), 2));
    session->HandleChangeNotification(CChangeNotification(-1, NBKindCode("prio"), 2));

    // The session does not know this type, yet the answer must still carry both waiting flags:
    // queued notices are worked off with any request, not just with the one that fetches them.
    CNBRequestUnknownType any;
    std::unique_ptr<CNBRequestResponse> first = session->HandleRequest(any);
    EXPECT_TRUE(first->HasFlag(kMsgFlagNotificationsWaiting));
    EXPECT_TRUE(first->HasFlag(kMsgFlagLookupsChanged));
    EXPECT_EQ(session->GetLookupUpdateFlags(), 0x40);

    CNBRequestGetChangeNotifications fetch;
    auto fetched = session->HandleRequest(fetch);
    auto* notifications = static_cast<CNBRequestGetChangeNotificationsResp*>(fetched.get());
    ASSERT_NE(notifications->GetNotifications(), nullptr);
    // GetAt counts from 1, so the save is entry 1 and the released lock entry 2.
    const CChangeNotificationList& list = *notifications->GetNotifications();
    ASSERT_EQ(list.GetCount(), 2u);  // the save once, the released lock; not another's kind 7
    EXPECT_EQ(list.GetAt(1)->GetRecordId(), issue);
    EXPECT_EQ(list.GetAt(2)->GetChangeType(), 6);
    // The fetch empties what was waiting, so its own answer must no longer announce notifications.
    EXPECT_FALSE(fetched->HasFlag(kMsgFlagNotificationsWaiting));

    // Asking for changes only hands the collected update to the response. The session must then
    // hold none, or the next answer would announce the same changes again.
    CNBRequestGetLookupObject lookup;
    lookup.SetChangesOnly(true);
    auto update = session->HandleRequest(lookup);
    EXPECT_EQ(update->GetStatus(), 0);
    EXPECT_FALSE(update->HasFlag(kMsgFlagLookupsChanged));
    EXPECT_EQ(session->GetLookupUpdate(), nullptr) << "handed over";
}

// Notices of kItemKindUserBase cause record headers to be sent, collected under kItemKindUser in
// the lookup update. Four notices for three records give two headers: one for the user named
// twice, one marked deleted for the id that is gone, and none for the id the cache does not hold.
TEST_F(UserSessionTest, AHeaderNoticeSendsTheRecordsHeaderWithTheLookupUpdate) {
    auto session = LoggedOn(0);
    const int32_t added = m_project.Users()[1];
    const int32_t gone = 424242;
    session->HandleChangeNotification(CChangeNotification(added, kItemKindUserBase, 1));
    session->HandleChangeNotification(CChangeNotification(added, kItemKindUserBase, 2));
    // Change type 3 needs no cached record: the header is made from the id alone and marked
    // deleted. The same missing id with type 2, below, yields nothing.
    session->HandleChangeNotification(CChangeNotification(gone, kItemKindUserBase, 3));
    // Not in the cache: nothing to send.
    session->HandleChangeNotification(CChangeNotification(gone + 1, kItemKindUserBase, 2));

    CNBRequestUnknownType any;
    EXPECT_TRUE(session->HandleRequest(any)->HasFlag(kMsgFlagLookupsChanged));
    EXPECT_EQ(session->GetLookupUpdateFlags(), 4);
    CNBRequestGetLookupObject lookup;
    lookup.SetChangesOnly(true);
    auto update = session->HandleRequest(lookup);
    auto* answer = static_cast<CNBRequestGetLookupObjectResp*>(update.get());
    // The update must belong to the response, since the session gives it up when it answers.
    ASSERT_TRUE(answer->GetLookup().IsOwned());
    const CItemToZazizList* users = answer->GetLookup()->GetListByCode(kItemKindUser);
    ASSERT_NE(users, nullptr);
    ASSERT_EQ(users->GetCount(), 2u) << "one header a record";
    const CItemToZaziz* header = users->FindItemByRecordID(added);
    ASSERT_NE(header, nullptr);
    EXPECT_FALSE(header->IsDeleted());
    const CItemToZaziz* deleted = users->FindItemByRecordID(gone);
    ASSERT_NE(deleted, nullptr);
    EXPECT_TRUE(deleted->IsDeleted());
}

// Both filters belong to the second user and differ only in access. The session is the
// administrator's, so the test also shows that full rights do not let a private filter's notice
// through.
TEST_F(UserSessionTest, AnotherUsersPrivateFilterIsNotPassedOn) {
    // Add a private filter owned by another user straight into the cache.
    auto filter = std::make_unique<CDefectFilter>();
    filter->SetRecordID(900);
    filter->SetOwnerId(m_project.Users()[1]);
    filter->SetAccessStat(kFilterPrivate);
    auto shared = std::make_unique<CDefectFilter>();
    shared->SetRecordID(901);
    shared->SetOwnerId(m_project.Users()[1]);
    shared->SetAccessStat(kFilterSharedWithCustomers);
    // After release() the test no longer frees the filters; it leaves them to the cache's list.
    m_db.m_cache.GetFilterList().AddItem(filter.release());
    m_db.m_cache.GetFilterList().AddItem(shared.release());

    auto session = LoggedOn(0);
    session->HandleChangeNotification(CChangeNotification(900, kItemKindDefectFilter, 1));
    session->HandleChangeNotification(CChangeNotification(901, kItemKindDefectFilter, 1));
    // Called directly to skip the request gate. HandleRequest would have released the read lock
    // itself, so here the test has to.
    session->ProcessChangeNotificationsForNonWebSession();
    session->UnlockDbCache();
    ASSERT_NE(session->GetClientNotifications(), nullptr);
    ASSERT_EQ(session->GetClientNotifications()->GetCount(), 1u);
    EXPECT_EQ(session->GetClientNotifications()->GetAt(1)->GetRecordId(), 901);
}

// A web session reacts to a notice by dropping the shown list of that kind, so that it is built
// anew, and keeps nothing queued. A SOAP session leaves its queue untouched when it handles a
// request.
TEST_F(UserSessionTest, AWebSessionDropsListsAndASoapSessionWorksNone) {
    auto web = LoggedOn(CNBSession::kFlagWeb);
    web->SetShownList(kItemKindDefect, std::make_unique<CDefectList>());
    // The class of this list does not matter. It stands under another kind to prove that only the
    // changed kind's list is dropped.
    web->SetShownList(kItemKindUser, std::make_unique<CDefectList>());
    web->HandleChangeNotification(CChangeNotification(m_project.Issues()[1], kItemKindDefect, 2));
    CNBRequestUnknownType any;
    auto answered = web->HandleRequest(any);
    EXPECT_EQ(web->GetShownList(kItemKindDefect), nullptr);
    EXPECT_NE(web->GetShownList(kItemKindUser), nullptr);
    EXPECT_FALSE(answered->HasFlag(kMsgFlagNotificationsWaiting));
    EXPECT_EQ(web->GetQueuedNotificationCount(), 0u);

    auto soap = LoggedOn(CNBSession::kFlagSoap);
    soap->HandleChangeNotification(CChangeNotification(m_project.Issues()[1], kItemKindDefect, 2));
    soap->HandleRequest(any);
    EXPECT_EQ(soap->GetQueuedNotificationCount(), 1u);
}

// Signatures pass freely until the project requires them. From then on a signature must match one
// in the session's issued list, and each issued one is good for a single save.
TEST_F(UserSessionTest, RequiredSignaturesMustBeOnesTheSessionWasIssued) {
    CNBDbOptions& options = m_db.m_cache.GetProjectOptions();
    auto signature = [](const char* text, int32_t a, int32_t b) {
        auto made = std::make_unique<CElectronicSignature>();
        made->SetSignatureText(text);
        made->SetCompletionFlag(a);
        made->SetReservedB(b);
        return made;
    };
    constexpr char kFormat[] =
        "User %s tried to save a defect with an invalid electronic signature.";

    auto session = LoggedOn(0);
    // Starts at a value no outcome uses, so the check for 0 proves that the call wrote the status.
    uint8_t status = 99;
    auto unchecked =
        session->ValidateElectronicSignature(signature("any", 2, 2).get(), kFormat, status);
    EXPECT_EQ(status, 0);
    ASSERT_NE(unchecked, nullptr) << "not required: a copy passes unchecked";

    options.SetFlag(kOptSignaturesRequired, true);
    options.SetFlag(kOptAuditTrailEnabled, true);
    session->GetIssuedSignatures().AddSignature(signature("issued", 0, 0));
    struct Case {
        const char* label;
        uint32_t flags;
        std::unique_ptr<CElectronicSignature> sent;
        bool accepted;
    };
    // The order of the rows matters, because they share one session and one issued signature. The
    // SOAP row is refused without using it up, the "issued" row then consumes it, and the last row
    // sends the same text again and must fail.
    Case cases[] = {
        {"none", 0, nullptr, false},
        {"not issued", 0, signature("forged", 2, 2), false},
        {"the import pair is no exception", 0, signature("whatever", 10, 17), false},
        {"a SOAP save", CNBSession::kFlagSoap, signature("issued", 2, 2), false},
        {"issued", 0, signature("issued", 2, 3), true},
        {"issued, used twice", 0, signature("issued", 2, 3), false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.label);
        nb_log_test::LogCapture log;
        // Set or cleared for every row, so the SOAP flag does not carry over into the rows after
        // it.
        session->SetFlag(CNBSession::kFlagSoap, (c.flags & CNBSession::kFlagSoap) != 0);
        auto accepted = session->ValidateElectronicSignature(c.sent.get(), kFormat, status);
        session->UnlockDbCache();
        EXPECT_EQ(accepted != nullptr, c.accepted);
        EXPECT_EQ(status, c.accepted ? 0 : 16);
        if (accepted != nullptr) {
            // The issued signature was stored with 0 and the client sent 3. The accepted copy must
            // carry the sent value.
            EXPECT_EQ(accepted->GetReservedB(), 3) << "takes the sent kinds";
        } else {
            // Each refusal writes exactly one log line, with the login name put into the caller's
            // format.
            ASSERT_EQ(log.Lines().size(), 1u);
            EXPECT_EQ(log.Lines()[0],
                      "4 User padmin tried to save a defect with an invalid electronic signature.");
        }
    }
}

// Four option bits, 0xC600 = 0x8000 + 0x4000 + 0x0400 + 0x0200, are checked together. With two
// options on and two off, 0x4000 and 0x0200 must be set and the other two clear.
TEST_F(UserSessionTest, WebNavigationFlagsFollowRightsAndOptions) {
    auto session = LoggedOn(CNBSession::kFlagWeb);
    CNBDbOptions& options = m_db.m_cache.GetProjectOptions();
    options.SetFlag(kOptHideWebNavButton, true);
    options.SetFlag(kOptReplaceWebGraphics, false);
    options.SetFlag(kOptWebSpellCheckOff, true);
    options.SetFlag(kOptEnabledEventsOnly, false);
    const uint16_t flags = static_cast<uint16_t>(session->GetWebNavigationFlags());
    session->UnlockDbCache();
    EXPECT_EQ(flags & 0xC600, 0x4200);
    EXPECT_EQ(flags & 0x1, 0x1) << "the administrator may work on issues";

    // Without a project there are neither rights nor options. The comparison is exact, so bit 0x1
    // must be clear as well.
    CNBUserSession noProject;
    EXPECT_EQ(static_cast<uint16_t>(noProject.GetWebNavigationFlags()), 0xC600)
        << "no rights, and options that cannot be read set all four option bits";
}

}  // namespace nb_user_session_test

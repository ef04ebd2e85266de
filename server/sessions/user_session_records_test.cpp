/*
 * Drives a session's fetch, save and unlock requests for issue and user records, checking who may
 * read or lock a record, what goes out over the wire and what a save is allowed to change. The
 * small helpers build one request and pass it to HandleRequest, so the tests go through the
 * session's own dispatch. A typical test logs a session on, narrows its rights with GrantOnly,
 * takes the record's lock, sends the request and then looks into m_db.m_cache, which the sessions
 * of one test share. A save of an existing record is expected to succeed only under its lock, so
 * the lock comes first.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "common/wire/message_test_support.h"
#include "messages/items/item_messages.h"
#include "messages/session/session_messages.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/users/user.h"
#include "server/sessions/user_session_test_support.h"

namespace nb_user_session_test {

using RecordsTest = UserSessionTest;

// Sends one fetch and returns the response under its concrete type. A refusal is expected in that
// same type, which is how FetchRefusals can read status 5, 6 or 11 through this helper.
std::unique_ptr<CNBRequestGetItemToZazizResp> Fetch(CNBUserSession& session, int32_t kind,
                                                    int32_t id, bool lock) {
    CNBRequestGetItemToZaziz request;
    request.SetRecordKind(kind);
    request.SetRecordId(id);
    request.SetLock(lock);
    std::unique_ptr<CNBRequestResponse> response = session.HandleRequest(request);
    auto* typed = dynamic_cast<CNBRequestGetItemToZazizResp*>(response.get());
    EXPECT_NE(typed, nullptr) << "status " << int(response->GetStatus());
    // typed and response point at the same object, so response has to give up ownership before a
    // second unique_ptr takes it; otherwise the object would be deleted twice.
    response.release();
    return std::unique_ptr<CNBRequestGetItemToZazizResp>(typed);
}

// A kind with an id frees that one record, while the tests pass 0 for both to free what the
// session has locked.
std::unique_ptr<CNBRequestResponse> Unlock(CNBUserSession& session, int32_t kind, int32_t id) {
    CNBRequestUnlockItemToZaziz request;
    request.SetRecordType(kind);
    request.SetRecordId(id);
    return session.HandleRequest(request);
}

// Being locked out is not a refusal: the second session still gets status 0, and only m_recordLock
// tells it that somebody else holds the record and who that is.
TEST_F(RecordsTest, FetchingARecordLocksItOnlyForAnEditorAndShowsAnotherSessionsLock) {
    const int32_t issue = m_project.Issues()[0];
    auto first = LoggedOn(0);
    auto second = LoggedOn(0, 0, 0x2222);
    auto firstFetch = Fetch(*first, kItemKindDefect, issue, true);
    ASSERT_EQ(firstFetch->GetStatus(), 0);
    EXPECT_NE(firstFetch->m_item.Get(), nullptr);
    EXPECT_TRUE(firstFetch->HasPreparedBuffer()) << "a lent record must be written under the lock";
    EXPECT_FALSE(firstFetch->m_recordLock);
    EXPECT_TRUE(m_db.m_cache.IsRecordLockedBy(issue, kItemKindDefect, first->GetSessionID()));

    auto secondFetch = Fetch(*second, kItemKindDefect, issue, true);
    EXPECT_EQ(secondFetch->GetStatus(), 0);
    ASSERT_TRUE(secondFetch->m_recordLock);
    EXPECT_EQ(secondFetch->m_recordLock->GetSessionId(), first->GetSessionID());

    // A viewer without the edit right gets the record unlocked.
    auto viewer = LoggedOn(0, 0, 0x3333);
    // Right 2 is enough to fetch an issue but not to lock it, so the lock flag in the request is
    // passed over without an error.
    GrantOnly(*viewer, {2});
    // A second issue is used because the first is still locked by another session, which alone
    // would explain why the viewer gets no lock.
    const int32_t other = m_project.Issues()[1];
    EXPECT_EQ(Fetch(*viewer, kItemKindDefect, other, true)->GetStatus(), 0);
    EXPECT_FALSE(m_db.m_cache.IsRecordLockedBy(other, kItemKindDefect, viewer->GetSessionID()));

    // Unlocking everything frees the first session's lock.
    EXPECT_EQ(Unlock(*first, 0, 0)->GetStatus(), 0);
    EXPECT_FALSE(m_db.m_cache.IsRecordLockedBy(issue, kItemKindDefect, first->GetSessionID()));
}

// Each case runs in a new session that holds exactly the listed rights. The expected codes are 5
// for a missing right, 6 for a record that is not found and 11 for an unknown kind; the last row
// is the control that succeeds. Fetching without a lock keeps the cases independent of each other.
TEST_F(RecordsTest, FetchRefusals) {
    struct Case {
        const char* label;
        std::initializer_list<int32_t> rights;
        int32_t kind;
        int32_t id;
        uint8_t status;
    };
    const int32_t issue = m_project.Issues()[0];
    const int32_t ann = m_project.Users()[1];
    // In the third row the rights cannot be what fails: ann exists, but as a user, so asking for
    // her id as a customer gives 6, the same answer as for an id that does not exist.
    const Case cases[] = {
        {"an issue without right 2", {3}, kItemKindDefect, issue, 5},
        {"a user without right 6", {2, 3}, kItemKindUser, ann, 5},
        {"a user asked for as a customer", {6, 57}, kItemKindCustomer, ann, 6},
        {"an unknown id", {2}, kItemKindDefect, 999999, 6},
        {"an unknown kind", {2}, NBKindCode("zzzz"), issue, 11},
        {"a user with right 6", {6}, kItemKindUser, ann, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto session = LoggedOn(0);
        GrantOnly(*session, c.rights);
        EXPECT_EQ(Fetch(*session, c.kind, c.id, false)->GetStatus(), c.status);
    }
}

TEST_F(RecordsTest, AFetchedUserCarriesThePlaceholderNeverThePassword) {
    const int32_t ann = m_project.Users()[1];
    // The password is written straight into the cached record so that the test has a known text to
    // look for in the response.
    static_cast<CUser*>(m_db.m_cache.GetUserList().FindItemByRecordID(ann))->SetPassword("s3cret!");
    auto session = LoggedOn(0);
    auto response = Fetch(*session, kItemKindUser, ann, false);
    ASSERT_EQ(response->GetStatus(), 0);
    const NBBytes bytes = WireBytes(*response);
    // The raw bytes are searched before anything is parsed, so the password would be noticed in
    // whatever field of the message it had been written.
    const std::string wire(bytes.begin(), bytes.end());
    EXPECT_EQ(wire.find("s3cret!"), std::string::npos);
    CNBRequestGetItemToZazizResp back;
    CNBReqBuffer buffer;
    Load(buffer, bytes);
    ASSERT_EQ(back.ReadFromBuffer(buffer), 0);
    const auto* user = dynamic_cast<const CUser*>(back.m_item.Get());
    ASSERT_NE(user, nullptr);
    EXPECT_STREQ(user->GetPassword().GetText(), PasswordPlaceholder);
    // The session belongs to the project's first user, so ann herself has no session in this test.
    EXPECT_TRUE(back.m_bNotLoggedOn);
}

// The request owns a copy, so the caller keeps its issue and can send the same edit several times,
// as the test below does.
std::unique_ptr<CNBRequestResponse> SaveIssue(CNBUserSession& session, const CDefect& issue) {
    CNBRequestSaveItemToZaziz request;
    request.m_nRecordKind = kItemKindDefect;
    request.m_item.Own(issue.CreateCopy());
    return session.HandleRequest(request);
}

// The same edit is sent three times: without a lock (12), without the edit right (5) and with both
// (0). The reader holds no lock either, so getting 5 and not 12 also shows that the right is
// checked before the lock.
TEST_F(RecordsTest, SavingAnIssueNeedsItsLockAndTheEditRight) {
    const int32_t id = m_project.Issues()[0];
    auto session = LoggedOn(0);
    // The edit is made on a copy. Changing the cached issue itself would make the summary check at
    // the end pass even if the save did nothing.
    std::unique_ptr<CDefect> edited =
        static_cast<CDefect*>(m_db.m_cache.GetDefectList().FindItemByRecordID(id))->CreateCopy();
    edited->SetSummary("Saved through the generic save");

    auto unlocked = SaveIssue(*session, *edited);
    EXPECT_EQ(unlocked->GetStatus(), 12);
    EXPECT_STREQ(unlocked->GetMessageText().GetText(), "Record not locked error.");

    auto reader = LoggedOn(0, 0, 0x2222);
    GrantOnly(*reader, {2});
    EXPECT_EQ(SaveIssue(*reader, *edited)->GetStatus(), 5);

    ASSERT_EQ(Fetch(*session, kItemKindDefect, id, true)->GetStatus(), 0);
    auto saved = SaveIssue(*session, *edited);
    EXPECT_EQ(saved->GetStatus(), 0) << saved->GetMessageText().GetText();
    const auto* stored = static_cast<CDefect*>(m_db.m_cache.GetDefectList().FindItemByRecordID(id));
    EXPECT_STREQ(stored->GetSummary().GetText(), "Saved through the generic save");
    // A finished save must not leave the session holding the cache's read lock.
    EXPECT_EQ(session->GetCacheReadLock(), nullptr);
}

TEST_F(RecordsTest, UnlockingOneRecordLeavesTheOthers) {
    const int32_t a = m_project.Issues()[0];
    const int32_t b = m_project.Issues()[1];
    auto session = LoggedOn(0);
    ASSERT_EQ(Fetch(*session, kItemKindDefect, a, true)->GetStatus(), 0);
    ASSERT_EQ(Fetch(*session, kItemKindDefect, b, true)->GetStatus(), 0);
    EXPECT_EQ(Unlock(*session, kItemKindDefect, a)->GetStatus(), 0);
    EXPECT_FALSE(m_db.m_cache.IsRecordLockedBy(a, kItemKindDefect, session->GetSessionID()));
    EXPECT_TRUE(m_db.m_cache.IsRecordLockedBy(b, kItemKindDefect, session->GetSessionID()));
}

}  // namespace nb_user_session_test

namespace nb_user_session_test {

std::unique_ptr<CNBRequestResponse> SaveUser(CNBUserSession& session, const CUser& user) {
    return SaveUserAsClient(session, user);
}

// The session is logged on as ann and has no rights at all. Saving her own record still works, but
// only the first name is taken over; group, login name and password stay as stored. Another user's
// record is refused outright.
TEST_F(RecordsTest, OnesOwnUserRecordKeepsItsGroupRightsAndPasswordWithoutTheRight) {
    const int32_t ann = m_project.Users()[1];
    const int32_t bob = m_project.Users()[2];
    auto* cached = static_cast<CUser*>(m_db.m_cache.GetUserList().FindItemByRecordID(ann));
    cached->SetPassword("s3cret!");
    const int32_t group =
        static_cast<CUser*>(m_db.m_cache.GetUserList().FindItemByRecordID(m_project.Users()[0]))
            ->GetGroupId();
    cached->SetGroupId(group);
    auto session = LoggedOn(0, 1);
    GrantOnly(*session, {});
    // The lock is taken directly from the cache, which keeps the fetch and its right checks out of
    // this test.
    ASSERT_TRUE(m_db.m_cache.GetRecordLockForUserSession(ann, kItemKindUser, ann,
                                                         session->GetSessionID(), nullptr));
    std::unique_ptr<CUser> other =
        static_cast<CUser*>(m_db.m_cache.GetUserList().FindItemByRecordID(bob))->CreateCopy();
    EXPECT_EQ(SaveUser(*session, *other)->GetStatus(), 5) << "another user needs right 7";

    std::unique_ptr<CUser> edited = cached->CreateCopy();
    edited->SetFirstName("Annette");
    // Adding 77 gives a group that differs from the stored one whatever its id is, so a change
    // that slipped through would show.
    edited->SetGroupId(group + 77);
    edited->SetCommandsDenied("");
    edited->SetLoginName("root");
    auto saved = SaveUser(*session, *edited);
    ASSERT_EQ(saved->GetStatus(), 0) << saved->GetMessageText().GetText();
    // The record is looked up again because the save may have put another object in the place of
    // the one found earlier.
    cached = static_cast<CUser*>(m_db.m_cache.GetUserList().FindItemByRecordID(ann));
    EXPECT_STREQ(cached->GetFirstName().GetText(), "Annette");
    EXPECT_EQ(cached->GetGroupId(), group);
    EXPECT_STREQ(cached->GetLoginName().GetText(), "ann");
    EXPECT_STREQ(cached->GetPassword().GetText(), "s3cret!") << "the placeholder keeps it";
}

}  // namespace nb_user_session_test

namespace nb_user_session_test {

// The session edits another user under its lock, holding all rights but the
// given ones.
class ProtectedUserFieldsTest : public RecordsTest {
protected:
    // Grants every right from 1 to kCommandCount except the missing ones: {122} leaves out just
    // that number, {} leaves out none. The user's lock is taken for the new session, so no other
    // session may hold it at that moment.
    std::unique_ptr<CNBUserSession> EditorWithout(std::initializer_list<int32_t> missing,
                                                  int32_t lockedUser) {
        auto session = LoggedOn(0);
        std::vector<int32_t> rights;
        for (int32_t number = 1; number <= CSecurity::kCommandCount; ++number) {
            if (std::find(missing.begin(), missing.end(), number) == missing.end()) {
                rights.push_back(number);
            }
        }
        GrantOnly(*session, rights);
        EXPECT_TRUE(m_db.m_cache.GetRecordLockForUserSession(
            lockedUser, kItemKindUser, m_project.Users()[0], session->GetSessionID(), nullptr));
        return session;
    }
    // Returns the cached record itself, not a copy: setters called on it change the cache at once.
    // Look it up again after a save.
    CUser* Stored(int32_t id) {
        return static_cast<CUser*>(m_db.m_cache.GetUserList().FindItemByRecordID(id));
    }
    // A second group, stored once.
    int32_t OtherGroup() {
        // 0 means the group has not been created yet. The save writes the new id into
        // m_nOtherGroup, so later calls return it without saving a second group.
        if (m_nOtherGroup == 0) {
            CUserGroup group;
            group.SetRecordID(-1);
            group.SetName("Testers");
            EXPECT_EQ(m_db.m_cache.SaveUserGroupRecord(group, 0, &m_nOtherGroup), 0);
        }
        return m_nOtherGroup;
    }
    int32_t m_nOtherGroup = 0;
};

TEST_F(ProtectedUserFieldsTest, WithoutTheGroupRightASaveKeepsTheStoredGroupAndANewUserGetsNone) {
    const int32_t ann = m_project.Users()[1];
    const int32_t group = Stored(m_project.Users()[0])->GetGroupId();
    Stored(ann)->SetGroupId(group);
    // Both rounds send the same group change. The first name changes in both, which proves that
    // without right 122 the save goes through and just the group is kept back.
    for (const bool withRight : {false, true}) {
        SCOPED_TRACE(withRight ? "with right 122" : "without right 122");
        auto session = withRight ? EditorWithout({}, ann) : EditorWithout({122}, ann);
        std::unique_ptr<CUser> edited = Stored(ann)->CreateCopy();
        edited->SetFirstName(withRight ? "Anna" : "Annette");
        edited->SetGroupId(OtherGroup());
        auto saved = SaveUserAsClient(*session, *edited);
        ASSERT_EQ(saved->GetStatus(), 0) << saved->GetMessageText().GetText();
        EXPECT_STREQ(Stored(ann)->GetFirstName().GetText(), withRight ? "Anna" : "Annette");
        EXPECT_EQ(Stored(ann)->GetGroupId(), withRight ? OtherGroup() : group);
        // Puts the group back and frees the lock, so that the next EditorWithout can lock ann
        // again and later checks start from the same state.
        Stored(ann)->SetGroupId(group);
        EXPECT_EQ(Unlock(*session, 0, 0)->GetStatus(), 0);
    }

    auto session = EditorWithout({122}, ann);
    CUser added;
    added.SetRecordID(-1);
    added.SetLastName("Newcomer");
    // The new user asks for a group that exists, so the 0 expected below comes from the missing
    // right and not from a bad id.
    added.SetGroupId(group);
    auto saved = SaveUserAsClient(*session, added);
    ASSERT_EQ(saved->GetStatus(), 0) << saved->GetMessageText().GetText();
    CUserList& users = m_db.m_cache.GetUserList();
    const CUser* stored = nullptr;
    // The id given to the new user is not known here, so the list, counted from 1, is searched by
    // last name.
    for (ArrayIndexT i = 1; i <= users.GetCount(); ++i) {
        const CUser* user = users.GetUserAt(i);
        stored = std::string(user->GetLastName().GetText()) == "Newcomer" ? user : stored;
    }
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetGroupId(), 0);
}

// Without right 38 the login name and the old user names are blanked in what is sent, while the
// cached record keeps them. Saving that blanked record back must then not wipe or replace the
// stored values.
TEST_F(ProtectedUserFieldsTest, WithoutTheLoginRightAnotherUsersLoginIsNeitherShownNorChanged) {
    const int32_t ann = m_project.Users()[1];
    CUser* stored = Stored(ann);
    stored->SetPassword("s3cret!");
    stored->AddOldUsername("annie");
    auto session = EditorWithout({38}, ann);

    auto fetched = Fetch(*session, kItemKindUser, ann, false);
    ASSERT_EQ(fetched->GetStatus(), 0);
    const NBBytes bytes = WireBytes(*fetched);
    const std::string wire(bytes.begin(), bytes.end());
    EXPECT_EQ(wire.find("annie"), std::string::npos);
    CNBRequestGetItemToZazizResp back;
    CNBReqBuffer buffer;
    Load(buffer, bytes);
    ASSERT_EQ(back.ReadFromBuffer(buffer), 0);
    const auto* shown = dynamic_cast<const CUser*>(back.m_item.Get());
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->GetLoginName().IsEmpty());
    EXPECT_EQ(shown->GetOldUserNames().GetCount(), 0u);
    EXPECT_STREQ(Stored(ann)->GetLoginName().GetText(), "ann") << "the stored record stays";

    // The record as the client got it, saved with a login and password typed in.
    std::unique_ptr<CUser> edited = shown->CreateCopy();
    edited->SetFirstName("Annette");
    edited->SetLoginName("mallory");
    edited->SetPassword("typed");
    auto saved = SaveUserAsClient(*session, *edited, "ann");
    ASSERT_EQ(saved->GetStatus(), 0) << saved->GetMessageText().GetText();
    stored = Stored(ann);
    EXPECT_STREQ(stored->GetFirstName().GetText(), "Annette");
    EXPECT_STREQ(stored->GetLoginName().GetText(), "ann");
    EXPECT_STREQ(stored->GetPassword().GetText(), "s3cret!");
    EXPECT_TRUE(stored->HasOldUsername("annie"));

    // One's own record is never withheld.
    auto own = LoggedOn(0, 1, 0x2222);
    // Right 38 is missing here as well, yet ann sees her login name because the record is her own.
    GrantOnly(*own, {6});
    auto mine = Fetch(*own, kItemKindUser, ann, false);
    ASSERT_EQ(mine->GetStatus(), 0);
    EXPECT_STREQ(static_cast<const CUser*>(mine->m_item.Get())->GetLoginName().GetText(), "ann");
}

}  // namespace nb_user_session_test

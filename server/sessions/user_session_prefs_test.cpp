/*
 * Drives the preference messages through a session's request handler and compares the edited user,
 * the project's stored user and the session's own state afterwards. A test logs a session on,
 * opens a user record as its edit, sends values built by Prefs and reads the results back. The
 * plain update changes only the edited copy and needs no record lock, while the save also stores
 * it, needs the lock and ends the edit. The last test covers the cancel message, which ends an
 * edit without storing.
 */
#include <gtest/gtest.h>

#include <string>

#include "messages/edit/issue_edit_messages.h"
#include "messages/settings/preference_messages.h"
#include "model/spelling/lexicon.h"
#include "model/users/display_settings.h"
#include "model/users/user.h"
#include "server/sessions/user_session_test_support.h"

namespace nb_user_session_test {

class PrefsTest : public UserSessionTest {
protected:
    // The session's own user record (the administrator's) as its edit.
    static CUser* EditOwn(CNBUserSession& session, bool lock) {
        // The status is dropped here; a failed open shows as a null result, which the tests assert
        // on before they use the record.
        uint8_t status = 0;
        return static_cast<CUser*>(
            session.SetEditingRecord(kItemKindUser, session.GetUserRecordID(), lock, &status));
    }
    // Both message types carry the same values. By default this builds the plain update; naming
    // CNBRequestSaveEditPrefs sends them as a save, which passes through the same ApplyPrefsUpdate
    // first.
    template <class Request = CNBRequestUpdateEditPrefs>
    static std::unique_ptr<Request> Prefs(int16_t recordsPerPage) {
        auto request = std::make_unique<Request>();
        // The placeholder leaves the password as it is, so tests about other values never touch
        // it.
        request->m_strPassword = PasswordPlaceholder;
        request->m_nRecordsPerPage = recordsPerPage;
        request->m_nNameOrder = 0;
        request->m_nStateShowsAssignment = 0;
        request->m_nGreyClosed = 0;
        request->m_nAfterAdd = CUserDisplaySettings::kAfterAddClose;
        request->m_nTimeZoneChoice = CUserDisplaySettings::kWebTimeZoneOffset;
        request->m_nTimeOffset = -3600;
        request->m_nSpellingOptions = 0x1 | 0x2;
        request->m_nSpellingLanguage = 7;
        request->m_nLexiconSearch = 2;
        return request;
    }
    static std::unique_ptr<CNBRequestResponse> Send(CNBUserSession& session, CNBRequest& request) {
        return session.HandleRequest(request);
    }
};

TEST_F(PrefsTest, RecordsPerPageAreHeldToOneThousandAndAtLeastOne) {
    // Pairs of sent and kept values: -3 is raised to 1, 5000 is cut to 1000, and 40 lies in the
    // range and passes unchanged.
    const std::pair<int16_t, int16_t> cases[] = {{0, 1}, {-3, 1}, {5000, 1000}, {40, 40}};
    auto session = LoggedOn(0);
    // No record lock is needed, since the update writes only to the session's edited copy. That
    // copy stays open after each update, so the pointer holds for the whole loop.
    CUser* own = EditOwn(*session, false);
    ASSERT_NE(own, nullptr);
    for (const auto& [sent, kept] : cases) {
        SCOPED_TRACE(sent);
        auto request = Prefs(sent);
        EXPECT_EQ(Send(*session, *request)->GetStatus(), 0);
        EXPECT_EQ(own->GetDisplaySettings().GetRecordsPerPage(), kept);
    }
}

// Display values go in with right 111, spelling values with right 135;
// an assignment value of 2 (hidden) keeps the stored one.
TEST_F(PrefsTest, EachGroupOfValuesNeedsItsRight) {
    struct Case {
        const char* name;
        std::initializer_list<int32_t> rights;
        bool display;
        bool spelling;
    };
    const Case cases[] = {
        {"both", {111, 135}, true, true},
        {"display only", {111}, true, false},
        {"spelling only", {135}, false, true},
        {"neither", {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = LoggedOn(0);
        GrantOnly(*session, c.rights);
        CUser* own = EditOwn(*session, false);
        ASSERT_NE(own, nullptr);
        CUserDisplaySettings& settings = own->GetDisplaySettings();
        // Both flags start as the opposite of the 0 that Prefs sends, so a value that was written
        // shows up as a change.
        settings.SetAssignmentInStatus(true);
        settings.SetGreyClosed(true);
        const int16_t pages = settings.GetRecordsPerPage();
        const int16_t language = own->GetLexiconInfo().GetLanguageId();
        auto request = Prefs(77);
        // With right 111 the value 2 skips the setter, and without it the whole group is skipped,
        // so the flag stays true in all four cases.
        request->m_nStateShowsAssignment = 2;
        // A missing right is no error: its group of values is passed over and the status is still
        // 0.
        EXPECT_EQ(Send(*session, *request)->GetStatus(), 0);
        EXPECT_EQ(settings.GetRecordsPerPage(), c.display ? 77 : pages);
        EXPECT_EQ(settings.GetGreyClosed(), !c.display);
        EXPECT_TRUE(settings.GetAssignmentInStatus());
        if (c.display) {
            EXPECT_EQ(settings.GetNameOrder(), 0);
            EXPECT_EQ(settings.GetAfterAdd(), CUserDisplaySettings::kAfterAddClose);
            EXPECT_EQ(settings.GetWebTimeZoneOption(), CUserDisplaySettings::kWebTimeZoneOffset);
            EXPECT_EQ(settings.GetWebTimeZoneOffset(), -3600);
        }
        EXPECT_EQ(own->GetLexiconInfo().GetLanguageId(), c.spelling ? 7 : language);
        if (c.spelling) {
            EXPECT_EQ(own->GetLexiconInfo().GetLexiconSearch(), 2);
            // Only the bits under the user mask are compared, since the option word may hold
            // others beside them.
            EXPECT_EQ(own->GetLexiconInfo().GetOptionBits() & CUserLexiconInfo::kUserOptionMask,
                      0x1 | 0x2);
        }
    }
}

TEST_F(PrefsTest, OnlyTheOwnEditedUserTakesPreferences) {
    auto session = LoggedOn(0);
    auto request = Prefs(55);
    // With no edited record there is no user to write to, which gives the same 7 as editing
    // somebody else.
    EXPECT_EQ(Send(*session, *request)->GetStatus(), 7) << "nothing edited";
    uint8_t status = 0;
    // The kind is right here but the record is not: the administrator's session edits ann, whose
    // id differs from the session's own user id.
    auto* ann = static_cast<CUser*>(
        session->SetEditingRecord(kItemKindUser, m_project.Users()[1], false, &status));
    ASSERT_NE(ann, nullptr);
    const int16_t pages = ann->GetDisplaySettings().GetRecordsPerPage();
    auto response = Send(*session, *request);
    EXPECT_EQ(response->GetStatus(), 7);
    EXPECT_TRUE(response->HasFlag(kMsgFlagError));
    EXPECT_EQ(ann->GetDisplaySettings().GetRecordsPerPage(), pages);
    // The save meets the same ownership check before it looks at the lock or the cache, so ann's
    // cached record keeps its value too.
    auto save = Prefs<CNBRequestSaveEditPrefs>(55);
    EXPECT_EQ(Send(*session, *save)->GetStatus(), 7);
    EXPECT_EQ(User(1)->GetDisplaySettings().GetRecordsPerPage(), pages);
}

// The load's placeholder keeps the password; a new one goes in when the
// session may change it, and one the account server would refuse changes
// nothing at all.
TEST_F(PrefsTest, ThePasswordFollowsTheLogonsPermissionAndItsLengthLimit) {
    struct Case {
        const char* name;
        bool mayChange;
        std::string sent;
        uint8_t status;
        bool replaced;
    };
    // The limit is inclusive: 32 characters go in, while 33 give the record-save code 21, which
    // reaches the client as status 23 with its text. Without the logon's permission the password
    // is skipped silently with status 0.
    const Case cases[] = {
        {"placeholder", true, PasswordPlaceholder.GetText(), 0, false},
        {"new", true, "fresh-secret", 0, true},
        {"32 characters", true, std::string(32, 'p'), 0, true},
        {"33 characters", true, std::string(33, 'p'), 23, false},
        {"not allowed at logon", false, "fresh-secret", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = LoggedOn(0);
        session->SetMayChangePassword(c.mayChange);
        CUser* own = EditOwn(*session, false);
        ASSERT_NE(own, nullptr);
        own->SetPassword("old-secret");
        const int16_t pages = own->GetDisplaySettings().GetRecordsPerPage();
        // The value sent must differ from the stored one, or an unwanted write would go unseen; if
        // 90 is already stored, 91 is sent.
        auto request = Prefs(pages == 90 ? 91 : 90);
        request->m_strPassword = c.sent.c_str();
        auto response = Send(*session, *request);
        EXPECT_EQ(response->GetStatus(), c.status);
        EXPECT_STREQ(own->GetPassword().GetText(), c.replaced ? c.sent.c_str() : "old-secret");
        if (c.status != 0) {
            EXPECT_STREQ(response->GetMessageText().GetText(),
                         "Passwords cannot be longer than 32 characters.");
            // The password is checked ahead of the display values, so a refusal leaves those
            // untouched as well.
            EXPECT_EQ(own->GetDisplaySettings().GetRecordsPerPage(), pages);
        }
    }
}

// Ann is no global user: her saves stay in the project.
TEST_F(PrefsTest, SavedPreferencesReachTheProjectAndTheSessionAndEndTheEdit) {
    const int32_t own = m_project.Users()[1];
    ASSERT_FALSE(User(1)->IsGlobal());
    auto session = LoggedOn(0, 1);
    GrantOnly(*session, {111, 135});
    // The save refuses an edit that was opened without the record lock, so it is taken here.
    ASSERT_NE(EditOwn(*session, true), nullptr);
    ASSERT_TRUE(session->HoldsEditRecordLock());
    auto save = Prefs<CNBRequestSaveEditPrefs>(66);
    auto response = Send(*session, *save);
    ASSERT_EQ(response->GetStatus(), 0) << response->GetMessageText().GetText();
    CUserDisplaySettings stored;
    ASSERT_TRUE(Cache().GetUserDisplaySettings(own, stored));
    EXPECT_EQ(stored.GetRecordsPerPage(), 66);
    EXPECT_EQ(stored.GetWebTimeZoneOffset(), -3600);
    // The session answers from its own copy of the settings, which the save refreshes after the
    // project has taken the record.
    EXPECT_EQ(session->GetDisplaySettings().GetRecordsPerPage(), 66);
    EXPECT_EQ(session->GetEditingRecord(), nullptr);
    // Ending the edit also gives the record lock back.
    EXPECT_FALSE(Cache().IsRecordLockedBy(own, kItemKindUser, session->GetSessionID()));
}

// Without its record lock, or once the lock was taken from it, the save
// stores nothing and the edit stays for the client to retry.
TEST_F(PrefsTest, ASaveWithoutTheRecordLockStoresNothing) {
    const int32_t own = m_project.Users()[1];
    CUserDisplaySettings before;
    ASSERT_TRUE(Cache().GetUserDisplaySettings(own, before));
    {
        auto session = LoggedOn(0, 1);
        // Opened without the lock, the edit fails the session's own HoldsEditRecordLock check,
        // which gives 7 before the cache is asked for anything.
        ASSERT_NE(EditOwn(*session, false), nullptr);
        auto save = Prefs<CNBRequestSaveEditPrefs>(before.GetRecordsPerPage() + 1);
        EXPECT_EQ(Send(*session, *save)->GetStatus(), 7);
        EXPECT_NE(session->GetEditingRecord(), nullptr);
    }
    {
        auto session = LoggedOn(0, 1, 0x4444);
        ASSERT_NE(EditOwn(*session, true), nullptr);
        // Releasing a record lock writes the cache, so the session's read lock has to go first.
        session->ReleaseCacheReadLock();
        // The lock is taken away in the cache without telling the session. Its own check still
        // passes, and the cache's check in StoreUserRecord finds code 4, which becomes status 12
        // instead of 7.
        Cache().ReleaseRecordLock(own, kItemKindUser, session->GetSessionID());
        auto save = Prefs<CNBRequestSaveEditPrefs>(before.GetRecordsPerPage() + 1);
        auto response = Send(*session, *save);
        EXPECT_EQ(response->GetStatus(), 12);
        EXPECT_STREQ(response->GetMessageText().GetText(), "Record not locked error.");
        EXPECT_NE(session->GetEditingRecord(), nullptr);
    }
    CUserDisplaySettings after;
    ASSERT_TRUE(Cache().GetUserDisplaySettings(own, after));
    // Both attempts sent the stored value plus one, so an equal value proves that neither was
    // stored.
    EXPECT_EQ(after.GetRecordsPerPage(), before.GetRecordsPerPage());
}

TEST_F(PrefsTest, CancellingARecordEditEndsWhateverIsEditedAndItsUserMarker) {
    const int32_t ann = m_project.Users()[1];
    auto session = LoggedOn(0);
    uint8_t status = 0;
    ASSERT_NE(session->SetEditingRecord(kItemKindUser, ann, true, &status), nullptr);
    // The marker is kept apart from the edited record, so it is set by hand to give the cancel
    // something to clear.
    session->MarkUserEdit(ann);
    CNBRequestCancelEditRecord cancel;
    // The request names a defect although a user is being edited; the handler reads neither member
    // and ends the current edit.
    cancel.m_nRecordId = 4242;
    cancel.m_nRecordType = kItemKindDefect;
    EXPECT_EQ(session->HandleRequest(cancel)->GetStatus(), 0);
    EXPECT_EQ(session->GetEditingRecord(), nullptr);
    EXPECT_FALSE(session->IsUserEditMarked());
    EXPECT_FALSE(Cache().IsRecordLockedBy(ann, kItemKindUser, session->GetSessionID()));
}

}  // namespace nb_user_session_test

// The product-server messages against bytes built by hand, read through a
// factory that knows the account server's rows.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "accountserver/protocol/account_messages.h"
#include "common/archive.h"
#include "common/archive_dump.h"
#include "common/wire/message_factory.h"
#include "common/wire/message_test_support.h"
#include "common/wire_test_builder.h"

namespace {

// Stays an incomplete type: it is only compared by is_same_v, which needs no definition.
struct NBNone;

// Has to be a template: only there does if constexpr leave the untaken branch uninstantiated, so a
// row without a request or response never asks the factory to register NBNone.
template <class Request, class Response>
void AccountRow(CNBMessageFactory& factory, int16_t type) {
    if constexpr (!std::is_same_v<Request, NBNone>) {
        factory.RegisterRequest<Request>(type);
    }
    if constexpr (!std::is_same_v<Response, NBNone>) {
        factory.RegisterResponse<Response>(type);
    }
}

// Built once, on the first call, and then shared as const by the tests that read messages.
// Including the catalogue expands each of its rows into one AccountRow call on the local factory.
const CNBMessageFactory& AccountFactory() {
    static const CNBMessageFactory factory = [] {
        CNBMessageFactory made;
// The client, addin and admin columns are dropped, so a row is registered whatever they say.
#define NB_MESSAGE(id, request, response, client, addin, admin) \
    AccountRow<request, response>(made, id);
#include "accountserver/protocol/account_catalogue.inc"
#undef NB_MESSAGE
        return made;
    }();
    return factory;
}

// The parameters are not in wire order: the bytes run 'g', sequence, type, flags, session. Flags,
// sequence and session are all int32_t, so swapped arguments still compile.
NBWireBuilder AccountHead(int16_t type, int32_t flags, int32_t sequence, int32_t session) {
    NBWireBuilder b;
    b.Byte('g').Long(sequence).Short(type).Long(flags).Long(session);
    return b;
}

// A response's head and the common body with status 0 and no text.
NBWireBuilder AccountAnswerHead(int16_t type, int32_t sequence, int32_t session) {
    // Answers carry flags 1 where the requests in these tests carry 0. The session goes out twice,
    // in the head and again in the common body after the status byte.
    NBWireBuilder b = AccountHead(type, 1, sequence, session);
    b.Byte(0).Long(session).Text("");
    return b;
}

// Reads the bytes through the factory, as a receiver would, and checks that the type id led to
// class T. A mismatch is recorded as a failure and gives null, so callers assert the pointer
// before using it. The answer code is handed out before the cast and is therefore available even
// then.
template <class T>
std::unique_ptr<T> ReadAccountMessage(const NBBytes& bytes, int32_t* answer = nullptr) {
    CNBReqBuffer received;
    Load(received, bytes);
    int32_t code = -1;
    std::unique_ptr<CNBRequest> message = AccountFactory().CreateServerMessage(received, &code);
    if (answer) {
        *answer = code;
    }
    T* typed = dynamic_cast<T*>(message.get());
    EXPECT_NE(typed, nullptr);
    if (!typed) {
        return nullptr;
    }
    // Ownership moves only after the cast has succeeded; on the early return above, message still
    // deletes the object.
    message.release();
    return std::unique_ptr<T>(typed);
}

// 2001-01-01 00:00:00, in seconds from the calendar's origin.
constexpr double kNewCentury = 63145526400.0;

// The same moment as kNewCentury, reached through the calendar: 730851 days of 86400 seconds are
// 63145526400. Tests set this value and expect the constant in the bytes.
CHVDateTime NewCentury() {
    CHVDateTime when;
    when.SetDateTime(2001, 1, 1, 0, 0, 0);
    return when;
}

std::unique_ptr<CHVUser> ServerUser() {
    auto user = std::make_unique<CHVUser>();
    user->SetRecordID(12);
    user->SetFirstName("Ann");
    user->SetLastName("Lee");
    user->SetLoginName("alee");
    user->SetPassword("stored-hash");
    return user;
}

// Gives one user's bytes without the message header, ready to append to a hand-built body. They
// come from the user's own writer, so the tests using them check where a user stands in a message,
// not the layout of its fields.
NBBytes UserBytes(const CHVUser& user) {
    CNBReqBuffer buffer;
    user.WriteMembersToReqBuffer(buffer);
    return NBBytes(buffer.GetData() + CNBReqBuffer::kHeaderSize,
                   buffer.GetData() + buffer.GetLength());
}

// Members follow the head in the order Members visits them. Only the first message sets a
// sequence; the others show the defaults, sequence 0 and session -1.
TEST(AccountMessages, StringBodiesInOrder) {
    CKHRequestNBAdminLogon logon;
    logon.SetSequence(3);
    logon.m_strLoginName = "admin";
    logon.m_strPassword = "pw";
    logon.m_strClientAddress = "10.0.0.2";
    EXPECT_EQ(WireBytes(logon),
              AccountHead(2053, 0, 3, -1).Text("admin").Text("pw").Text("10.0.0.2").Bytes());

    CKHRequestUserLogoff logoff;
    logoff.m_strLoginName = "ann";
    logoff.m_strClientAddress = "host";
    EXPECT_EQ(WireBytes(logoff), AccountHead(2095, 0, 0, -1).Text("ann").Text("host").Bytes());

    CKHRequestServerLogon server;
    server.m_strConnectionPassword = "link";
    EXPECT_EQ(WireBytes(server), AccountHead(2092, 0, 0, -1).Text("link").Bytes());
}

TEST(AccountMessages, PasswordsAreMaskedInDumps) {
    CKHRequestUserLogon logon;
    logon.m_strLoginName = "ann";
    logon.m_strPassword = "open-sesame";
    const std::string dump = NBDumpMembers(logon, true);
    // Members passes the password through Secret and the login name through Text. Finding the name
    // as well shows that the dump was not simply empty.
    EXPECT_EQ(dump.find("open-sesame"), std::string::npos) << dump;
    EXPECT_NE(dump.find("ann"), std::string::npos) << dump;

    CKHRequestProductUserChangePassword change;
    change.m_strPassword = "n3w";
    EXPECT_EQ(NBDumpMembers(change, true).find("n3w"), std::string::npos);
}

// The same two strings as 161's request (new field relationships),
// whose line is transcribed here: the two classes share no code.
TEST(AccountMessages, PasswordChangeHasTheIssueServersTwoStringSignature) {
    // One word per member of the body. A Secret counts as text here, so the signature does not
    // show which member is masked.
    const std::string transcribed161 = "text text";
    CKHRequestProductUserChangePassword change;
    EXPECT_EQ(NBMessageSignature(change), transcribed161);
}

TEST(AccountMessages, StartupCarriesKindAndVersion) {
    CKHRequestProductServerStartup startup;
    startup.m_nProductKind = kKHProductKindIssueServer;
    startup.m_nProductVersion = kKHIssueServerVersion;
    // Spelled as literals, so a changed constant in the header fails here. 0x00070000 is major 7,
    // minor 0, third number 0.
    const NBBytes expected = AccountHead(2091, 0, 0, -1).Short(92).Long(0x00070000).Bytes();
    EXPECT_EQ(WireBytes(startup), expected);
    auto read = ReadAccountMessage<CKHRequestProductServerStartup>(expected);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->m_nProductKind, 92);
    EXPECT_EQ(read->m_nProductVersion, 0x00070000);

    CKHRequestProductServerShutdown shutdown;
    shutdown.m_nProductKind = kKHProductKindIssueServer;
    EXPECT_EQ(WireBytes(shutdown), AccountHead(2072, 0, 0, -1).Short(92).Bytes());
}

TEST(AccountMessages, UserListAnswerMarksItsTimeStampWithAByte) {
    // One user for both sides: a user made a second later is stamped apart.
    std::unique_ptr<CHVUser> user = ServerUser();
    // Must be taken before the release below, which leaves user null.
    const NBBytes userBytes = UserBytes(*user);
    CHVUserList users;
    users.AddItem(user.release());
    CKHRequestGetUserListResp answer;
    answer.SetSequence(8);
    // The answer only borrows the list, which is declared earlier and so outlives it. Held but not
    // owned is what makes BorrowsObjects true.
    answer.m_users.Lend(&users);
    answer.m_updateTimeStamp = NewCentury();
    EXPECT_TRUE(answer.BorrowsObjects());
    answer.PrepareBuffer();
    // After the common body: presence 1, a count of 1, the user, the one-byte mark 1 and the date.
    const NBBytes expected = AccountAnswerHead(2089, 8, -1)
                                 .Byte(1)
                                 .Long(1)
                                 .Append(userBytes)
                                 .Byte(1)
                                 .Date(true, kNewCentury)
                                 .Bytes();
    EXPECT_EQ(WireBytes(answer), expected);

    auto read = ReadAccountMessage<CKHRequestGetUserListResp>(expected);
    ASSERT_TRUE(read);
    // Unlike the lent list above, a list that was read belongs to the message.
    ASSERT_TRUE(read->m_users.IsOwned());
    // Positions in a user list count from 1, so the only user is at 1, not 0.
    ASSERT_EQ(read->m_users->GetCount(), 1);
    // The server form: the stored password travels as it is.
    EXPECT_EQ(read->m_users->GetUserAt(1)->GetPassword(), "stored-hash");
    EXPECT_EQ(read->m_updateTimeStamp.GetValue(), kNewCentury);
}

TEST(AccountMessages, TimeStampMarksOfZeroLeaveTheStampUnset) {
    // 2090's answer: no list, mark 0, nothing after it.
    auto list = ReadAccountMessage<CKHRequestUpdateProductServerResp>(
        AccountAnswerHead(2090, 1, -1).Byte(0).Byte(0).Bytes());
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->m_users);
    EXPECT_FALSE(list->m_updateTimeStamp.IsSet());

    // 2093's answer: int16 mark 0, and the register-again flag still read.
    int32_t answer = -1;
    auto stamp = ReadAccountMessage<CKHRequestGetUpdateTimeStampResp>(
        AccountAnswerHead(2093, 1, -1).Short(0).Byte(1).Bytes(), &answer);
    // A zero mark takes no date bytes with it: the flag's byte follows the int16 directly, and a
    // reader that still expected a date would swallow it.
    ASSERT_TRUE(stamp);
    EXPECT_EQ(answer, 0);
    EXPECT_FALSE(stamp->m_updateTimeStamp.IsSet());
    EXPECT_TRUE(stamp->m_bRegisterAgain);
}

TEST(AccountMessages, TimeStampAnswerAlwaysSendsTheMark) {
    CKHRequestGetUpdateTimeStampResp answer;
    answer.m_bRegisterAgain = true;
    // An unset time stamp is still sent with mark 1, followed by an empty date. The mark therefore
    // says that a date field follows, not that the date is set.
    EXPECT_EQ(WireBytes(answer), AccountAnswerHead(2093, 0, -1).Short(1).NoDate().Byte(1).Bytes());
    answer.m_updateTimeStamp = NewCentury();
    answer.m_bRegisterAgain = false;
    const NBBytes expected =
        AccountAnswerHead(2093, 0, -1).Short(1).Date(true, kNewCentury).Byte(0).Bytes();
    EXPECT_EQ(WireBytes(answer), expected);
    auto read = ReadAccountMessage<CKHRequestGetUpdateTimeStampResp>(expected);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->m_updateTimeStamp.GetValue(), kNewCentury);
}

TEST(AccountMessages, UpdateRequestAndLoginNames) {
    CKHRequestUpdateProductServer update;
    update.m_bChangesOnly = true;
    update.m_lastUpdateTimeStamp = NewCentury();
    // This date goes through NBDateMember directly, so no mark stands between the flag and the
    // date.
    EXPECT_EQ(WireBytes(update),
              AccountHead(2090, 0, 0, -1).Byte(1).Date(true, kNewCentury).Bytes());

    CKHRequestGetUserList names;
    EXPECT_EQ(names.m_loginNames.GetCount(), 0);
    // Taken from the writer rather than built by hand, so this checks the round trip only. Empty
    // must stay empty, since an empty carrier asks for every user.
    NBBytes empty = WireBytes(names);
    auto read = ReadAccountMessage<CKHRequestGetUserList>(empty);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->m_loginNames.GetCount(), 0);
}

TEST(AccountMessages, SaveUserCarriesTheServerForm) {
    auto user = ServerUser();
    CKHRequestSaveUser save;
    // Lent, not handed over: user keeps ownership and is still needed for the expected bytes
    // below.
    save.m_user.Lend(user.get());
    save.m_bNewUser = true;
    save.m_strFormerLoginName = "ann";
    save.PrepareBuffer();
    const NBBytes expected =
        AccountHead(2088, 0, 0, -1).Byte(1).Append(UserBytes(*user)).Byte(1).Text("ann").Bytes();
    EXPECT_EQ(WireBytes(save), expected);

    auto read = ReadAccountMessage<CKHRequestSaveUser>(expected);
    ASSERT_TRUE(read);
    ASSERT_TRUE(read->m_user.IsOwned());
    EXPECT_EQ(read->m_user->GetPassword(), "stored-hash");
    EXPECT_TRUE(read->m_bNewUser);
    EXPECT_EQ(read->m_strFormerLoginName, "ann");

    // Absent: presence 0, then the flag and the name.
    auto none =
        ReadAccountMessage<CKHRequestSaveUserResp>(AccountAnswerHead(2088, 0, -1).Byte(0).Bytes());
    // The answer's body ends at the presence byte; the flag and former name belong to the request
    // alone.
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->m_user);
}

TEST(AccountMessages, RefusesBadMarksAndHostileCounts) {
    struct Case {
        const char* what;
        NBBytes bytes;
    };
    // Presence bytes may only be 0 or 1. The two counts promise 2147483647 and 100000 users with
    // no bytes behind them, so they have to be refused against what is left in the buffer. The
    // batch has no presence byte because its list is a direct member.
    const std::vector<Case> cases = {
        {"presence 2", AccountHead(2088, 0, 0, -1).Byte(2).Bytes()},
        {"list presence 7", AccountAnswerHead(2089, 0, -1).Byte(7).Bytes()},
        {"user count past the end",
         AccountAnswerHead(2089, 0, -1).Byte(1).Long(0x7FFFFFFF).Bytes()},
        {"batch count past the end", AccountHead(2110, 0, 0, -1).Long(100000).Bytes()},
        {"string list presence 3", AccountHead(2080, 0, 0, -1).Short(0).Byte(3).Bytes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CNBReqBuffer received;
        Load(received, c.bytes);
        // Starts at 0, the code of a good read, so the refusal must come from the factory.
        // ReadAccountMessage is not used here because it records a failure when no message of the
        // wanted type comes back.
        int32_t answer = 0;
        AccountFactory().CreateServerMessage(received, &answer);
        EXPECT_EQ(answer, kMessageReadRefused);
    }
}

TEST(AccountMessages, BatchUpdateOwnsTheUsersItRead) {
    std::unique_ptr<CHVUser> user = ServerUser();
    const NBBytes userBytes = UserBytes(*user);
    CKHRequestBatchUserUpdateForDBConversion batch;
    batch.m_users.AddItem(user.release());
    const NBBytes bytes = WireBytes(batch);
    // The count follows the head directly, where the answer of 2089 has a presence byte first.
    EXPECT_EQ(bytes, AccountHead(2110, 0, 0, -1).Long(1).Append(userBytes).Bytes());
    auto read = ReadAccountMessage<CKHRequestBatchUserUpdateForDBConversion>(bytes);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->m_users.GetCount(), 1);
    EXPECT_EQ(read->m_users.GetUserAt(1)->GetLoginName(), "alee");
}

TEST(AccountMessages, MemberlessRequestsAndBareAnswers) {
    CKHRequestChangeActivation activation;
    EXPECT_EQ(WireBytes(activation), AccountHead(2058, 0, 0, -1).Bytes());
    CKHRequestUserLogonResp logon;
    EXPECT_EQ(WireBytes(logon), AccountAnswerHead(2094, 0, -1).Bytes());
    // 2053's answer adds one bool to the common body.
    auto read = ReadAccountMessage<CKHRequestNBAdminLogonResp>(
        AccountAnswerHead(2053, 4, 9).Byte(1).Bytes());
    ASSERT_TRUE(read);
    // Session 9 stands in both the head and the common body, so this does not tell which of the
    // two is returned.
    EXPECT_EQ(read->GetSessionId(), 9);
    EXPECT_TRUE(read->m_bLoggedOn);
    // Writing the read message again must give the same bytes, which also covers the sequence 4
    // and the answer flag in the head.
    EXPECT_EQ(WireBytes(*read), AccountAnswerHead(2053, 4, 9).Byte(1).Bytes());
}

}  // namespace

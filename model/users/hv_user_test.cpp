/*
 * Checks the user record and its list against message bytes built by hand, so a change in field
 * order or width shows as a byte mismatch. FullHVUser and FullUserBytes describe the same user
 * twice, once through the setters and once as the expected bytes, and must be changed together.
 * The first group of tests covers a single user: the server form, the client form that hides
 * passwords, refused and short messages, defaults, validation and comparison. The second group
 * covers the list: its wire form, sorting, searching, shared views and updating from another list.
 * Positions in the lists count from 1, and index 0 means not found.
 */
#include "model/users/hv_user.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/req_buffer.h"
#include "common/test_support.h"
#include "common/wire_test_builder.h"
#include "model/fields/hv_lookup.h"

namespace {

// 2004-02-29 12:30:00 UTC: the Unix epoch (62167219200 s after 0000-01-01)
// plus 1078057800 s.
constexpr double kLeapDaySeconds = 63245277000.0;

// Must name the same moment as kLeapDaySeconds, because dates set from here are compared with
// bytes built from that constant.
CHVDateTime LeapDay() {
    CHVDateTime when;
    when.SetDateTime(2004, 2, 29, 12, 30, 0);
    return when;
}

// Builds a phone or e-mail entry; T needs the four setters used here. The result is a bare new
// object, so the caller hands it to a user's list or wraps it in a unique_ptr.
template <class T>
T* MakeEntry(int32_t id, int32_t userId, int32_t type, const char* text) {
    auto* entry = new T;
    entry->SetRecordID(id);
    entry->SetUserId(userId);
    entry->SetType(type);
    entry->SetText(text);
    return entry;
}

// The object side of the golden form. Several values differ on purpose from those of a new user
// (LDAP server 3 instead of -1, commands denied "2" instead of "1,2", password change forbidden
// instead of allowed), so a member that is skipped on the wire shows up as its default.
std::unique_ptr<CHVUser> FullHVUser(const char* password = "s3cret") {
    auto user = std::make_unique<CHVUser>();
    user->SetRecordID(77);
    user->SetFirstName("Ann");
    user->SetLastName("Lee");
    user->SetLoginName("alee");
    user->SetPassword(password);
    user->SetNotes("Night shift");
    user->SetCustomer(false);
    user->SetLastLogout(LeapDay());
    user->SetCompany("Acme");
    user->SetAddress("1 Main St");
    user->SetEnabled(true);
    user->SetGlobal(true);
    user->SetCommandsDenied("2");
    user->SetPasswordChanged(LeapDay());
    user->SetMustChangePassword(true);
    user->SetLdapServerId(3);
    // Four different bytes, so a swapped byte order cannot go unnoticed.
    user->SetReserved(0x0A0B0C0D);
    user->GetPhones().AddItem(MakeEntry<CPhoneNumber>(11, 77, 5, "555-0100"));
    user->AddEmail(MakeEntry<CEmail>(12, 77, 1, "ann@example.com"));
    auto* old = new COldPassword;
    old->SetRecordID(13);
    old->SetUserId(77);
    old->SetPassword("hunter2");
    old->SetLastUsed(LeapDay());
    user->GetOldPasswords().AddItem(old);
    user->AddOldUsername("annl");
    user->AddOldUsername("ann.lee");
    // The modified date is left unset, which is why the golden form ends with an unset date before
    // the last flag.
    user->SetCanChangePassword(false);
    // Not part of the global user's form.
    user->SetGroupId(99);
    user->SetBetaSite(true);
    user->SetActive(false);
    return user;
}

// The form as the account server and the issue server exchange it, in
// pieces: the fixed part, the phone, e-mail and old-password lists, the old
// user names, the rest.
std::vector<std::vector<uint8_t>> FullUserPieces(const std::string& password,
                                                 const std::string& oldPassword) {
    // Both passwords are parameters because the client form differs from the server form in just
    // these texts; the other values repeat FullHVUser.
    NBWireBuilder fixed;
    fixed.RecordPart(77).Text("Ann").Text("Lee").Text("alee").Text(password).Text("Night shift");
    fixed.Byte(0);                      // customer
    fixed.Date(true, kLeapDaySeconds);  // last logout
    fixed.Text("Acme").Text("1 Main St");
    fixed.Byte(1).Byte(1);              // enabled, global
    fixed.Text("2");                    // commands denied
    fixed.Date(true, kLeapDaySeconds);  // password changed
    fixed.Byte(1);                      // must change password
    fixed.Long(3).Long(0x0A0B0C0D);     // LDAP server, reserved
    NBWireBuilder phones;
    // A list piece opens with its count as a four-byte number, followed by the entries.
    // CountOffsets relies on the count being the first thing in the piece.
    phones.Long(1).RecordPart(11).Long(77).Long(5).Text("555-0100");
    NBWireBuilder emails;
    emails.Long(1).RecordPart(12).Long(77).Long(1).Text("ann@example.com");
    NBWireBuilder old;
    old.Long(1).RecordPart(13).Long(77).Text(oldPassword).Date(true, kLeapDaySeconds);
    NBWireBuilder names;
    names.Long(2).Text("annl").Text("ann.lee");
    NBWireBuilder rest;
    rest.Date(false, 0.0);  // modified
    rest.Byte(0);           // can change password
    return {fixed.Bytes(), phones.Bytes(), emails.Bytes(),
            old.Bytes(),   names.Bytes(),  rest.Bytes()};
}

// Joins the pieces in wire order. With the default arguments the result matches FullHVUser() with
// its default password.
std::vector<uint8_t> FullUserBytes(const std::string& password = "s3cret",
                                   const std::string& oldPassword = "hunter2") {
    NBWireBuilder b;
    for (const std::vector<uint8_t>& piece : FullUserPieces(password, oldPassword)) {
        b.Append(piece);
    }
    return b.Bytes();
}

// Where each of the four counts lies in the golden form.
std::vector<size_t> CountOffsets() {
    // The passwords must be the defaults of FullUserBytes, since a text of another length would
    // shift the later offsets.
    std::vector<std::vector<uint8_t>> pieces = FullUserPieces("s3cret", "hunter2");
    std::vector<size_t> offsets;
    size_t at = 0;
    for (size_t i = 0; i < 4; ++i) {
        // After piece i is added, the sum is the start of piece i + 1, which opens with a count.
        // The four results are therefore phones, e-mails, old passwords and old user names, in
        // that order.
        at += pieces[i].size();
        offsets.push_back(at);
    }
    return offsets;
}

// Goes round in full: write and compare with the golden bytes, read those bytes into a new user,
// write that user again, and finally write a clone. Comparing the second output catches a member
// that is read into the wrong place even when no single check below names it.
TEST(CHVUserTest, WireFormInItsOwnOrder) {
    std::unique_ptr<CHVUser> user = FullHVUser();
    CNBReqBuffer buffer;
    ASSERT_TRUE(user->WriteMembersToReqBuffer(buffer));
    EXPECT_EQ(NBBodyBytes(buffer), FullUserBytes());

    CHVUser read;
    NBWireBuilder().Append(FullUserBytes()).LoadInto(buffer);
    ASSERT_TRUE(read.ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(Text(read.GetPassword()), "s3cret");
    EXPECT_EQ(read.GetReserved(), 0x0A0B0C0D);
    ASSERT_EQ(read.GetOldPasswords().GetCount(), 1u);
    EXPECT_EQ(Text(read.GetOldPasswords().GetEntry(1)->GetPassword()), "hunter2");
    // The name was sent as "ann.lee", so this also shows that the lookup of old names ignores
    // case.
    EXPECT_TRUE(read.HasOldUsername("ANN.LEE"));
    // Members of the project user are not carried.
    EXPECT_EQ(read.GetGroupId(), 0);
    EXPECT_TRUE(read.IsActive());
    CNBReqBuffer again;
    read.WriteMembersToReqBuffer(again);
    EXPECT_EQ(NBBodyBytes(again), FullUserBytes());

    std::unique_ptr<CItemToZaziz> clone = user->Clone();
    CNBReqBuffer cloned;
    clone->WriteMembersToReqBuffer(cloned);
    EXPECT_EQ(NBBodyBytes(cloned), FullUserBytes());
}

// Reading into a user that already holds entries must not append. Before the first read there are
// two phones and three old names; afterwards there are the one and two that the message carries.
TEST(CHVUserTest, ReadingReplacesTheOwnedLists) {
    std::unique_ptr<CHVUser> user = FullHVUser();
    user->GetPhones().AddItem(MakeEntry<CPhoneNumber>(21, 77, 2, "fax"));
    user->AddOldUsername("third");
    CNBReqBuffer buffer;
    NBWireBuilder().Append(FullUserBytes()).LoadInto(buffer);
    ASSERT_TRUE(user->ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(user->GetPhones().GetCount(), 1u);
    EXPECT_EQ(user->GetOldUserNames().GetCount(), 2u);

    // A missing list (-1) reads as an empty one.
    NBWireBuilder b;
    // The shortest sensible user written out by hand: record ID, first, last and login name, empty
    // password and notes, the customer flag, last logout, company and address.
    b.RecordPart(1)
        .Text("A")
        .Text("B")
        .Text("ab")
        .Text("")
        .Text("")
        .Byte(0)
        .Date(false, 0)
        .Text("")
        .Text("");
    // Enabled, global, commands denied, password changed, must change password, LDAP server and
    // the reserved number.
    b.Byte(1).Byte(0).Text("1,2").Date(false, 0).Byte(0).Long(-1).Long(0);
    // The four list counts, then the modified date and the can-change-password flag. The lists
    // were filled by the read above, so counts of 0 below prove that -1 clears them.
    b.Long(-1).Long(-1).Long(-1).Long(-1).Date(false, 0).Byte(1);
    b.LoadInto(buffer);
    ASSERT_TRUE(user->ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(user->GetPhones().GetCount(), 0u);
    EXPECT_EQ(user->GetEmails().GetCount(), 0u);
    EXPECT_EQ(user->GetOldPasswords().GetCount(), 0u);
    EXPECT_EQ(user->GetOldUserNames().GetCount(), 0u);
    EXPECT_EQ(Text(user->GetLoginName()), "ab");
}

// Puts four bad values into each of the four counts, sixteen messages in all. A reader that
// trusted such a count would try to build entries from bytes that are not there.
TEST(CHVUserTest, RefusesCountsTheMessageCannotHold) {
    const std::vector<uint8_t> good = FullUserBytes();
    const std::vector<size_t> countAt = CountOffsets();
    CNBReqBuffer b;
    for (size_t at : countAt) {
        // -2 lies just below the permitted -1, 1000 is a plausible number that the remaining bytes
        // cannot hold, and the last two are the largest and smallest 32-bit values.
        for (int32_t bad : {-2, 1000, 0x7FFFFFFF, static_cast<int32_t>(0x80000000u)}) {
            std::vector<uint8_t> bytes = good;
            // Confirms that the offset really points at a count before it is overwritten: the low
            // byte is 2 for the old names and 1 for the other lists. Adding 0 turns the byte into
            // an int, so a failure prints a number and not a character.
            ASSERT_EQ(bytes[at] + 0, at == countAt[3] ? 2 : 1) << at;
            std::memcpy(&bytes[at], &bad, 4);
            NBWireBuilder().Append(bytes).LoadInto(b);
            CHVUser user;
            // Leaves a trace of earlier content, so that a refusal which merely stops reading
            // would be noticed.
            user.SetFirstName("kept?");
            EXPECT_FALSE(user.ReadMembersFromReqBuffer(b)) << at << " " << bad;
            // Refused: the user is as new.
            EXPECT_TRUE(user.GetFirstName().IsEmpty());
            EXPECT_EQ(user.GetRecordID(), -1);
            EXPECT_EQ(user.GetPhones().GetCount() + user.GetEmails().GetCount() +
                          user.GetOldPasswords().GetCount() + user.GetOldUserNames().GetCount(),
                      0u);
            // The message carries "2" ahead of the counts, so finding the default "1,2" shows that
            // fields read before the bad count are reset as well.
            EXPECT_EQ(Text(user.GetCommandsDenied()), "1,2");
        }
    }
}

// Running out of bytes is not a refusal, unlike a bad count. The first 20 bytes still give the
// record ID; what lies beyond the end reads as zero, so texts come out empty and a count of 0
// gives an empty list.
TEST(CHVUserTest, ShortMessageReadsAsZeros) {
    std::vector<uint8_t> cut = FullUserBytes();
    cut.resize(20);
    CNBReqBuffer b;
    NBWireBuilder().Append(cut).LoadInto(b);
    CHVUser user;
    EXPECT_TRUE(user.ReadMembersFromReqBuffer(b));
    EXPECT_EQ(user.GetRecordID(), 77);
    EXPECT_TRUE(user.GetPassword().IsEmpty());
    EXPECT_EQ(user.GetPhones().GetCount(), 0u);
}

// In the form for clients the password becomes a fixed placeholder and old passwords become empty
// texts. The old-password entry itself stays, with its IDs and date, so the layout equals that of
// the server form.
TEST(CHVUserTest, ClientFormHidesPasswords) {
    std::unique_ptr<CHVUser> user = FullHVUser();
    CNBReqBuffer buffer;
    ASSERT_TRUE(user->WriteMembersForClient(buffer));
    // The placeholder's length is fixed, so it says nothing about the length of the real password.
    EXPECT_EQ(NBBodyBytes(buffer), FullUserBytes(Text(PasswordPlaceholder), ""));
    EXPECT_EQ(PasswordPlaceholder.GetLength(), 8);

    // An empty password stays empty.
    std::unique_ptr<CHVUser> open = FullHVUser("");
    CNBReqBuffer openBuffer;
    open->WriteMembersForClient(openBuffer);
    EXPECT_EQ(NBBodyBytes(openBuffer), FullUserBytes("", ""));

    CHVUserList list;
    // The list takes over the released user.
    list.AddItem(FullHVUser().release());
    CNBReqBuffer listBuffer;
    ASSERT_TRUE(list.WriteForClient(listBuffer));
    // The list form is a count followed by the users in their client form, so the hiding must
    // reach through the list as well.
    EXPECT_EQ(NBBodyBytes(listBuffer),
              NBWireBuilder().Long(1).Append(FullUserBytes(Text(PasswordPlaceholder), "")).Bytes());
}

// The way back from a client. The placeholder means unchanged and keeps "s3cret", a new text
// replaces it, and an empty text clears it. Old passwords from the client are ignored: the message
// says "forged", yet the stored "hunter2" remains.
TEST(CHVUserTest, ClientAnswerKeepsStoredSecrets) {
    struct Case {
        std::string sent;
        std::string kept;
    } cases[] = {
        {Text(PasswordPlaceholder), "s3cret"},
        {"n3w", "n3w"},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CHVUser> stored = FullHVUser();
        CNBReqBuffer b;
        NBWireBuilder().Append(FullUserBytes(c.sent, "forged")).LoadInto(b);
        ASSERT_TRUE(stored->ReadMembersFromClient(b));
        EXPECT_EQ(Text(stored->GetPassword()), c.kept) << c.sent;
        ASSERT_EQ(stored->GetOldPasswords().GetCount(), 1u);
        EXPECT_EQ(Text(stored->GetOldPasswords().GetEntry(1)->GetPassword()), "hunter2");
    }
    // The server-to-server reader takes what it reads.
    std::unique_ptr<CHVUser> stored = FullHVUser();
    CNBReqBuffer b;
    NBWireBuilder().Append(FullUserBytes(Text(PasswordPlaceholder), "x")).LoadInto(b);
    ASSERT_TRUE(stored->ReadMembersFromReqBuffer(b));
    // Between servers the placeholder has no special meaning and is stored like another text, so
    // reading a client's answer with this reader would overwrite the real password.
    EXPECT_EQ(stored->GetPassword(), PasswordPlaceholder);
}

// These values matter beyond this test: refused reads fall back to them, and members that a
// message does not carry keep them.
TEST(CHVUserTest, Defaults) {
    CHVUser user;
    EXPECT_EQ(Text(user.GetCommandsDenied()), "1,2");
    EXPECT_EQ(user.GetLdapServerId(), -1);
    // A new user counts as having a password date from the start, while the modified date stays
    // unset until something sets it.
    EXPECT_TRUE(user.GetPasswordChanged().IsSet());
    EXPECT_FALSE(user.GetModifiedDate().IsSet());
    EXPECT_TRUE(user.IsEnabled());
    EXPECT_TRUE(user.CanChangePassword());
    CPhoneNumber phone;
    EXPECT_EQ(phone.GetUserId(), -1);
    EXPECT_EQ(phone.GetType(), 1);
}

// The login name is checked before the first and last name, as the row with three empty names
// shows by getting the login message. For a valid user the message stays empty.
TEST(CHVUserTest, Validate) {
    struct Case {
        const char* first;
        const char* last;
        const char* login;
        bool valid;
        const char* message;
    } cases[] = {
        {"Ann", "Lee", "alee", true, ""},
        {"Ann", "Lee", "", false, "Please enter a unique login name for this user."},
        {"", "", "", false, "Please enter a unique login name for this user."},
        {"Ann", "", "alee", false,
         "Please enter a unique name for this user to distinguish her or him from other users."},
        {"", "Lee", "alee", false,
         "Please enter a unique name for this user to distinguish her or him from other users."},
    };
    for (const Case& c : cases) {
        CHVUser user;
        user.SetFirstName(c.first);
        user.SetLastName(c.last);
        user.SetLoginName(c.login);
        CNBString message;
        EXPECT_EQ(user.Validate(message, 0, 0, 0), c.valid);
        EXPECT_EQ(Text(message), c.message);
    }
}

TEST(CHVUserTest, NotesAndOldNames) {
    CHVUser user;
    // One character over the limit, so the text is cut to 4000 and not rejected.
    user.SetNotes(std::string(4001, 'n').c_str());
    EXPECT_EQ(user.GetNotes().GetLength(), 4000);
    user.SetNotes("short");
    EXPECT_EQ(Text(user.GetNotes()), "short");

    user.AddOldUsername("Old");
    // Differs from the stored name by case alone and counts as a duplicate, so the list still
    // holds one name.
    user.AddOldUsername("OLD");
    EXPECT_EQ(user.GetOldUserNames().GetCount(), 1u);
    // The second argument chooses whether case is ignored: "old" does not match the stored "Old"
    // with false, but does with true.
    EXPECT_FALSE(user.RemoveOldUsername("old", false));
    EXPECT_TRUE(user.RemoveOldUsername("old", true));
    EXPECT_FALSE(user.HasOldUsername("Old"));
    // A null entry is passed over and adds nothing to the list.
    user.AddEmail(nullptr);
    EXPECT_EQ(user.GetEmails().GetCount(), 0u);
}

// Types 1 to 5 have names of their own. The loop runs one step past both ends, since 0, 6 and
// negative numbers must fall back to "Other" and not index outside a table.
TEST(CHVUserTest, PhoneTypeNames) {
    const char* names[] = {"Other", "Work", "Fax", "Home", "Pager", "Mobile", "Other"};
    for (int32_t type = 0; type <= 6; ++type) {
        EXPECT_STREQ(CPhoneNumber::GetTypeName(type), names[type]);
    }
    EXPECT_STREQ(CPhoneNumber::GetTypeName(-1), "Other");
}

// Entries are equal when type and text match; record and user IDs do not count, as "work" and
// "other" show. A missing entry equals one with an empty text, which lets HasSameData accept phone
// lists of different lengths.
TEST(CHVUserTest, ContactEntriesAndSameData) {
    std::unique_ptr<CPhoneNumber> empty(MakeEntry<CPhoneNumber>(1, 1, 1, ""));
    std::unique_ptr<CPhoneNumber> work(MakeEntry<CPhoneNumber>(2, 1, 1, "555"));
    std::unique_ptr<CPhoneNumber> fax(MakeEntry<CPhoneNumber>(3, 1, 2, "555"));
    std::unique_ptr<CPhoneNumber> other(MakeEntry<CPhoneNumber>(9, 8, 1, "555"));
    EXPECT_TRUE(AreContactEntriesEqual(nullptr, nullptr));
    EXPECT_TRUE(AreContactEntriesEqual(nullptr, empty.get()));
    EXPECT_TRUE(AreContactEntriesEqual(empty.get(), nullptr));
    EXPECT_FALSE(AreContactEntriesEqual(nullptr, work.get()));
    EXPECT_FALSE(AreContactEntriesEqual(work.get(), fax.get()));
    EXPECT_TRUE(AreContactEntriesEqual(work.get(), other.get()));

    std::unique_ptr<CHVUser> a = FullHVUser();
    std::unique_ptr<CHVUser> b = FullHVUser();
    EXPECT_TRUE(a->HasSameData(*b));
    // Fields outside the comparison do not count.
    b->SetPassword("other");
    b->SetLdapServerId(8);
    b->GetOldPasswords().EmptyListAndDeleteContents();
    EXPECT_TRUE(a->HasSameData(*b));
    // A missing second phone equals an empty one.
    b->GetPhones().AddItem(MakeEntry<CPhoneNumber>(30, 77, 3, ""));
    EXPECT_TRUE(a->HasSameData(*b));
    // The same extra phone now has a text, so it no longer equals a missing one.
    b->GetPhones().GetEntry(2)->SetText("1");
    EXPECT_FALSE(a->HasSameData(*b));

    std::unique_ptr<CHVUser> c = FullHVUser();
    // The address is compared with case, unlike the login names in the list searches.
    c->SetAddress("1 MAIN ST");
    EXPECT_FALSE(a->HasSameData(*c));
    std::unique_ptr<CHVUser> d = FullHVUser();
    // Same address but another type, which is enough to make the users differ.
    d->GetEmails().GetEntry(1)->SetType(2);
    EXPECT_FALSE(a->HasSameData(*d));

    EXPECT_TRUE(a->GetEmails().ContainsAddress("ann@example.com"));
    EXPECT_FALSE(a->GetEmails().ContainsAddress("ANN@example.com"));
}

// Builds a user with a few names and hands over a bare new object; the caller passes it to a list
// or wraps it in a unique_ptr.
CHVUser* Global(int32_t id, const char* login, const char* first = "F", const char* last = "L") {
    auto* user = new CHVUser;
    user->SetRecordID(id);
    user->SetLoginName(login);
    user->SetFirstName(first);
    user->SetLastName(last);
    return user;
}

// Gives the login names in list order, with a space after each, so one string comparison checks
// order and content together. An empty list gives an empty string.
std::string Logins(const CHVUserList& list) {
    std::string logins;
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        logins += Text(list.GetUserAt(i)->GetLoginName()) + " ";
    }
    return logins;
}

// Owner value 3 and sort field 3 are set so that a header, if one were written, would show. The
// expected bytes hold just the count 2 and the two users.
TEST(CHVUserListTest, WireFormHasNoHeader) {
    CHVUserList list(3);
    list.SetPrimarySortField(3);
    list.AddItem(FullHVUser().release());
    list.AddItem(Global(5, "bob"));
    CNBReqBuffer buffer;
    ASSERT_TRUE(list.WriteToReqBuffer(buffer));
    CNBReqBuffer one;
    // This user's password date is set when it is created, so the expected bytes come from its own
    // writer and not from fixed values.
    list.GetUserAt(2)->WriteMembersToReqBuffer(one);
    EXPECT_EQ(NBBodyBytes(buffer),
              NBWireBuilder().Long(2).Append(FullUserBytes()).Append(NBBodyBytes(one)).Bytes());

    // Received in the order sent, appended after what the list holds.
    buffer.RewindToBody();
    CHVUserList read;
    read.AddItem(Global(1, "zed"));
    ASSERT_TRUE(read.ReadFromReqBuffer(buffer));
    EXPECT_EQ(Logins(read), "zed alee bob ");
    EXPECT_EQ(read.CreateItem(), nullptr);

    std::unique_ptr<CHVUserList> copy = list.CreateCopy();
    EXPECT_TRUE(copy->OwnsItems());
    EXPECT_EQ(Logins(*copy), "alee bob ");
    EXPECT_EQ(copy->GetItemKind(), kItemKindGlobalUser);

    CNBReqBuffer missing;
    // A missing list is written as the count -1. Reading that returns false here and leaves the
    // list empty, whereas a -1 for a list inside a user reads as an empty list and succeeds.
    CHVUserList::WriteToReqBuffer(nullptr, missing);
    EXPECT_EQ(NBBodyBytes(missing), NBWireBuilder().Long(-1).Bytes());
    missing.RewindToBody();
    CHVUserList none;
    EXPECT_FALSE(none.ReadFromReqBuffer(missing));
    EXPECT_EQ(none.GetCount(), 0u);
}

// A refused message must leave the list as it was. In the third case the first user is intact and
// the second has an impossible phone count, so users read before the failure must not stay behind.
TEST(CHVUserListTest, RefusedReadAddsNothing) {
    const std::vector<uint8_t> user = FullUserBytes();
    std::vector<uint8_t> brokenPhones = user;
    const int32_t huge = 100000;
    const size_t phoneCountAt = CountOffsets()[0];
    // Makes sure the offset points at the phone count of 1 before it is overwritten.
    ASSERT_EQ(brokenPhones[phoneCountAt], 1);
    std::memcpy(&brokenPhones[phoneCountAt], &huge, 4);
    struct Case {
        std::vector<uint8_t> bytes;
    } cases[] = {
        // More users than the rest could hold even at their shortest.
        {NBWireBuilder().Long(50).Append(user).Bytes()},
        {NBWireBuilder().Long(-7).Append(user).Bytes()},
        {NBWireBuilder().Long(2).Append(user).Append(brokenPhones).Bytes()},
    };
    for (const Case& c : cases) {
        CNBReqBuffer b;
        NBWireBuilder().Append(c.bytes).LoadInto(b);
        CHVUserList list;
        list.AddItem(Global(1, "kept"));
        EXPECT_FALSE(list.ReadFromReqBuffer(b));
        EXPECT_EQ(Logins(list), "kept ");
    }
}

// Looks up names first in a list sorted by login name, then in one sorted the other way, where a
// search that relies on ascending order would miss users.
TEST(CHVUserListTest, LoginSearch) {
    CHVUserList list;
    list.SetPrimarySortField(3);
    const char* logins[] = {"delta", "Alpha", "echo", "charlie", "Bravo", "foxtrot"};
    int32_t id = 1;
    for (const char* login : logins) {
        list.AddItem(Global(id++, login));
    }
    // Items are placed in order as they are added, ignoring case: "Bravo" stands between "Alpha"
    // and "charlie".
    EXPECT_EQ(Logins(list), "Alpha Bravo charlie delta echo foxtrot ");
    for (const char* login : logins) {
        ArrayIndexT index = 0;
        CHVUser* found = list.FindUserByLoginNameAndIndex(login, index);
        ASSERT_NE(found, nullptr) << login;
        EXPECT_EQ(list.GetUserAt(index), found);
    }
    EXPECT_NE(list.FindUserByLoginName("ALPHA"), nullptr);
    // Covers the places where a search can go wrong: before the first name, between two names, a
    // mere prefix of "delta", and past the last name. The index starts at 5 so that its reset to 0
    // is visible.
    for (const char* absent : {"", "aaa", "bz", "delt", "zulu"}) {
        ArrayIndexT index = 5;
        EXPECT_EQ(list.FindUserByLoginNameAndIndex(absent, index), nullptr) << absent;
        EXPECT_EQ(index, 0u);
    }

    // Sorted otherwise: the linear search still finds every user.
    list.SetPrimarySortDirection(kSortDescending);
    list.Sort();
    EXPECT_EQ(Logins(list), "foxtrot echo delta charlie Bravo Alpha ");
    for (const char* login : logins) {
        EXPECT_NE(list.FindUserByLoginName(login), nullptr) << login;
    }

    ArrayIndexT index = 0;
    // IDs were given out in the order of the array, so 4 is "charlie". In the descending order it
    // also stands at position 4.
    CHVUser* byId = list.FindUserByRecordID(4, index);
    ASSERT_NE(byId, nullptr);
    EXPECT_EQ(Text(byId->GetLoginName()), "charlie");
    EXPECT_EQ(index, 4u);
    EXPECT_EQ(list.FindUserByRecordID(40, index), nullptr);
    byId->AddOldUsername("chuck");
    EXPECT_EQ(list.FindUserByOldUsername("CHUCK", index), byId);
    // An old name must match as a whole; the beginning of "chuck" is not enough.
    EXPECT_EQ(list.FindUserByOldUsername("chu", index), nullptr);
}

// Fields 1 to 4 are first name, last name, login name and company. "Zed" after "amy" and "acme"
// equal to "ACME" show that case is ignored, as a plain byte comparison would put "Z" before "a".
TEST(CHVUserListTest, CompareByField) {
    CHVUserList list;
    std::unique_ptr<CHVUser> a(Global(1, "b", "Zed", "Adams"));
    std::unique_ptr<CHVUser> b(Global(2, "A", "amy", "Young"));
    a->SetCompany("acme");
    b->SetCompany("ACME");
    EXPECT_EQ(list.CompareItemsByField(1, a.get(), b.get()), 1);
    EXPECT_EQ(list.CompareItemsByField(2, a.get(), b.get()), -1);
    EXPECT_EQ(list.CompareItemsByField(3, a.get(), b.get()), 1);
    EXPECT_EQ(list.CompareItemsByField(4, a.get(), b.get()), 0);
    // Other fields: the full name, first name first without a lookup.
    EXPECT_EQ(list.CompareItemsByField(9, a.get(), b.get()), 1);
    CHVLookup lookup;
    lookup.SetNameFormat(kNameOrderLastFirst);
    list.SetLookup(&lookup);
    // With the last name first, "Adams" comes before "Young", so the answer turns round although
    // the users are unchanged.
    EXPECT_EQ(list.CompareItemsByField(9, a.get(), b.get()), -1);
}

// A view has its own order but points at the list's users. Field 2 in descending order gives Zeta,
// Moss, Able, which is alice, bob, carol.
TEST(CHVUserListTest, SortedViewSharesUsers) {
    CHVUserList list(6);
    list.SetPrimarySortField(3);
    list.AddItem(Global(1, "carol", "Carol", "Able"));
    list.AddItem(Global(2, "alice", "Alice", "Zeta"));
    list.AddItem(Global(3, "bob", "Bob", "Moss"));
    CHVLookup lookup;
    std::unique_ptr<CHVUserList> view = list.CreateSortedView(2, kSortDescending, &lookup);
    EXPECT_FALSE(view->OwnsItems());
    EXPECT_EQ(view->GetOwnerValue(), 6);
    EXPECT_EQ(view->GetLookup(), &lookup);
    EXPECT_EQ(Logins(*view), "alice bob carol ");
    EXPECT_EQ(view->GetUserAt(1), list.GetUserAt(1));
    // The view does not own its items, so its end must leave the users in the list alive.
    view.reset();
    EXPECT_EQ(Logins(list), "alice bob carol ");
}

// Users are matched by record ID, so a new login name updates the existing object and moves it to
// its new place. Users absent from the source, here "carl", stay untouched and get no date.
TEST(CHVUserListTest, UpdateUsersFromFollowsRenames) {
    CHVUserList mine;
    mine.SetPrimarySortField(3);
    mine.AddItem(Global(1, "anna"));
    mine.AddItem(Global(2, "bert"));
    mine.AddItem(Global(3, "carl"));
    CHVUser* bert = mine.GetUserAt(2);

    CHVUserList source;
    source.AddItem(Global(2, "zoe", "Zoe", "Bert"));  // renamed
    source.AddItem(Global(4, "dora"));                // new
    source.AddItem(Global(1, "ANNA", "Anna", "X"));   // only the case changed
    CHVDateTime stamp = LeapDay();
    mine.UpdateUsersFrom(source, &stamp);

    EXPECT_EQ(Logins(mine), "ANNA carl dora zoe ");
    // The renamed user is the same object, moved.
    EXPECT_EQ(mine.GetUserAt(4), bert);
    EXPECT_EQ(Text(bert->GetFirstName()), "Zoe");
    EXPECT_TRUE(bert->GetModifiedDate().IsSameDay(stamp));
    EXPECT_TRUE(mine.GetUserAt(3)->GetModifiedDate().IsSet());
    EXPECT_FALSE(mine.GetUserAt(2)->GetModifiedDate().IsSet());
    // Finding "zoe" needs the list to be in order again after the rename, and "bert" must be gone
    // as a login name.
    EXPECT_EQ(mine.FindUserByLoginName("zoe"), bert);
    EXPECT_EQ(mine.FindUserByLoginName("bert"), nullptr);

    CHVDateTime later = LeapDay();
    later.AddDays(1);
    mine.SetAllModifyDates(later);
    for (ArrayIndexT i = 1; i <= mine.GetCount(); ++i) {
        EXPECT_TRUE(mine.GetUserAt(i)->GetModifiedDate().IsSameDay(later));
    }
    mine.EmptyListAndDeleteContents();
    EXPECT_EQ(mine.GetCount(), 0u);
}

}  // namespace

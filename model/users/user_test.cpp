/*
 * Checks the project user record, its lists and its HTML summary, mostly by comparing written
 * bytes or text with expected ones. Several wire tests start from FullUser, and ExpectedBytes
 * spells out its values in wire order, so a member added to the form needs a place in both. The
 * tests with altered input find their positions by counting back from the end of the body, where
 * the notification rules, the lexicon and a one-byte flag stand in that order. The summary tests
 * render into a memory file through a small project lookup defined near the end.
 */
#include "model/users/user.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/files/mem_file.h"
#include "common/req_buffer.h"
#include "common/test_support.h"
#include "common/wire_test_builder.h"
#include "model/fields/hv_lookup.h"
#include "model/lookup/nb_lookup.h"

namespace {

// Builds a user whose members mostly differ from the defaults, so that a member lost in writing or
// reading shows up. The caller owns the result.
std::unique_ptr<CUser> FullUser() {
    auto user = std::make_unique<CUser>();
    user->SetRecordID(41);
    user->SetFirstName("Ann");
    user->SetLastName("Lee");
    user->SetLoginName("alee");
    user->SetPassword("s3cret");
    // The raw pointer is handed to the list and not freed here.
    auto* old = new COldPassword;
    old->SetRecordID(2);
    old->SetPassword("hunter2");
    user->GetOldPasswords().AddItem(old);
    user->SetBetaSite(true);
    // The two low bytes differ, so a group id written in the wrong byte order would not match.
    user->SetGroupId(0x0102);
    user->SetActive(false);
    user->GetSystem()->SetName("PC1");
    user->GetDisplaySettings().SetSccPassword("scc-pw");
    user->GetDisplaySettings().SetRecordsPerPage(50);
    // The counters all have different values, which exposes two members swapped on the wire. The
    // last-reported date stays unset, so the form contains one set and one unset date.
    CUserStats& stats = user->GetStats();
    stats.m_nTotal = 10;
    stats.m_nReported = 4;
    stats.m_nAssigned = 3;
    stats.m_nFixed = 2;
    stats.m_dHoursFixing = 1.5;
    stats.m_nVerified = 6;
    stats.m_nClosed = 7;
    stats.m_nReopened = 8;
    stats.m_lastLogin.SetDateTime(2004, 2, 29, 12, 30, 0);
    user->GetNotifyRules().SetOwnerId(41);
    user->GetLexiconInfo().SetLanguageId(24941);
    user->GetLexiconInfo().GetWords().AddWord("Nimbra");
    user->SetLexiconChanged(true);
    return user;
}

// The user's form built part by part: the global-user form and the embedded
// records come from their own (separately tested) writers, the members this
// record adds in wire order.
std::vector<uint8_t> ExpectedBytes(const CUser& user, bool forClient) {
    CNBReqBuffer part;
    if (forClient) {
        // The qualified name calls the base class version even though the object is a CUser, so
        // this part holds the global-user form only. Without it the project members would be
        // included here and then appended again.
        user.CHVUser::WriteMembersForClient(part);
    } else {
        user.CHVUser::WriteMembersToReqBuffer(part);
    }
    NBWireBuilder b;
    b.Append(NBBodyBytes(part));
    b.Byte(1).Long(0x0102).Byte(0);  // beta site, group, active
    // The test configuration: record part, name, 12 texts, a flag, four
    // devices, other hardware.
    b.RecordPart(-1).Text("PC1");
    for (int i = 0; i < 12; ++i) {
        b.Text("");
    }
    b.Byte(0);
    for (int i = 0; i < 4; ++i) {
        b.Byte(0).Text("");
    }
    b.Text("");
    // The display settings need the client variant as well, because they hold a password of their
    // own.
    CNBReqBuffer settings;
    if (forClient) {
        user.GetDisplaySettings().WriteMembersForClient(settings);
    } else {
        user.GetDisplaySettings().WriteMembersToReqBuffer(settings);
    }
    b.Append(NBBodyBytes(settings));
    // The order is total, reported, assigned, fixed, hours, verified, closed, re-opened. The hours
    // are a double in the middle of the 32-bit counters.
    b.Long(10).Long(4).Long(3).Long(2).Double(1.5).Long(6).Long(7).Long(8);
    // 2004-02-29 12:30:00 UTC, then the unset last-reported date.
    b.Date(true, 63245277000.0).NoDate();
    // These are 8 bytes, 4 for the owner and 4 for the number of lists. A later test cuts out
    // exactly this stretch.
    b.Long(41).Long(0);  // notification rules: owner, no lists
    CNBReqBuffer lexicon;
    user.GetLexiconInfo().WriteMembersToReqBuffer(lexicon);
    b.Append(NBBodyBytes(lexicon));
    // The lexicon-changed flag is the last byte of the form. The tests that count back from the
    // end subtract 1 for it.
    b.Byte(1);
    return b.Bytes();
}

TEST(UserTest, WritesTheProjectMembersAfterTheGlobalUserForm) {
    std::unique_ptr<CUser> user = FullUser();
    CNBReqBuffer buffer;
    ASSERT_TRUE(user->WriteMembersToReqBuffer(buffer));
    EXPECT_EQ(NBBodyBytes(buffer), ExpectedBytes(*user, false));
}

TEST(UserTest, ReadsItsFormBackIntoTheOwnedObjects) {
    std::unique_ptr<CUser> user = FullUser();
    CNBReqBuffer buffer;
    user->WriteMembersToReqBuffer(buffer);
    // Writing leaves the buffer at its end, so it has to be rewound before the same bytes can be
    // read.
    buffer.RewindToBody();
    CUser read;
    // The pointer is taken before the read to show that reading fills the existing configuration
    // object and does not replace it. A pointer obtained earlier therefore remains valid.
    CSystem* system = read.GetSystem();
    ASSERT_TRUE(read.ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(read.GetSystem(), system);
    EXPECT_TRUE(read.IsBetaSite());
    EXPECT_EQ(read.GetGroupId(), 0x0102);
    EXPECT_FALSE(read.IsActive());
    EXPECT_EQ(Text(read.GetSystem()->GetName()), "PC1");
    EXPECT_EQ(read.GetDisplaySettings().GetRecordsPerPage(), 50);
    EXPECT_EQ(Text(read.GetDisplaySettings().GetSccPassword()), "scc-pw");
    EXPECT_EQ(read.GetStats().m_nReopened, 8);
    EXPECT_EQ(read.GetStats().m_dHoursFixing, 1.5);
    EXPECT_EQ(read.GetNotifyRules().GetOwnerId(), 41);
    EXPECT_EQ(read.GetLexiconInfo().GetLanguageId(), 24941);
    EXPECT_EQ(read.GetLexiconInfo().GetWords().GetEntryCount(), 1);
    EXPECT_TRUE(read.IsLexiconChanged());
    EXPECT_EQ(Text(read.GetPassword()), "s3cret");

    // The copy is made from the user that was read, yet it is compared with the bytes of the first
    // user. One comparison thus covers reading, copying and writing together.
    std::unique_ptr<CUser> copy = read.CreateCopy();
    ASSERT_TRUE(copy);
    CNBReqBuffer again;
    copy->WriteMembersToReqBuffer(again);
    EXPECT_EQ(NBBodyBytes(again), ExpectedBytes(*user, false));
}

// Goes through the round trip with a client: write the scrubbed form, read it back unchanged, then
// read a form with new passwords. The stored secrets must be absent from the first and survive the
// second.
TEST(UserTest, ClientFormScrubsEverySecretAndAPlaceholderComesBackUnchanged) {
    std::unique_ptr<CUser> user = FullUser();
    CNBReqBuffer buffer;
    ASSERT_TRUE(user->WriteMembersForClient(buffer));
    EXPECT_EQ(NBBodyBytes(buffer), ExpectedBytes(*user, true));
    const std::vector<uint8_t> body = NBBodyBytes(buffer);
    for (const char* secret : {"s3cret", "hunter2", "scc-pw"}) {
        SCOPED_TRACE(secret);
        // The string is built from the whole byte range, so zero bytes in the body do not end the
        // search early.
        const std::string bytes(body.begin(), body.end());
        EXPECT_EQ(bytes.find(secret), std::string::npos);
    }

    // The client sends the placeholders back: nothing changes.
    buffer.RewindToBody();
    // The read goes into the user that still holds the real values. A placeholder can only be
    // resolved against those, so a new object would not do here.
    ASSERT_TRUE(user->ReadMembersFromClient(buffer));
    EXPECT_EQ(Text(user->GetPassword()), "s3cret");
    EXPECT_EQ(Text(user->GetDisplaySettings().GetSccPassword()), "scc-pw");
    ASSERT_EQ(user->GetOldPasswords().GetCount(), 1u);
    EXPECT_EQ(Text(user->GetOldPasswords().GetEntry(1)->GetPassword()), "hunter2");

    // A new password from the client is taken.
    std::unique_ptr<CUser> edited = FullUser();
    edited->SetPassword("changed");
    edited->GetDisplaySettings().SetSccPassword("scc-new");
    CNBReqBuffer sent;
    // This uses the full form, so the new passwords are in it as plain values and not as
    // placeholders.
    edited->WriteMembersToReqBuffer(sent);
    sent.RewindToBody();
    ASSERT_TRUE(user->ReadMembersFromClient(sent));
    EXPECT_EQ(Text(user->GetPassword()), "changed");
    EXPECT_EQ(Text(user->GetDisplaySettings().GetSccPassword()), "scc-new");
    EXPECT_EQ(Text(user->GetOldPasswords().GetEntry(1)->GetPassword()), "hunter2");
}

// Overwrites single counts in a valid form and expects the read to fail with nothing left over
// from the members already read.
TEST(UserTest, RefusedCountsLeaveTheUserAsNew) {
    CUser fresh;
    CNBReqBuffer freshBytes;
    fresh.WriteMembersToReqBuffer(freshBytes);
    // Lists check received counts against this; a real user is never shorter.
    EXPECT_GE(NBBodyBytes(freshBytes).size(), static_cast<size_t>(CUser::kMinWireBytes));

    std::unique_ptr<CUser> user = FullUser();
    CNBReqBuffer lexicon;
    user->GetLexiconInfo().WriteMembersToReqBuffer(lexicon);
    const size_t lexiconBytes = NBBodyBytes(lexicon).size();
    CNBReqBuffer written;
    user->WriteMembersToReqBuffer(written);
    const std::vector<uint8_t> good = NBBodyBytes(written);
    // Counts back over the final flag byte and the lexicon to the point where the lexicon begins.
    // The 4 bytes just before it are the number of notification lists.
    const size_t lexiconAt = good.size() - 1 - lexiconBytes;
    struct Case {
        const char* name;
        size_t at;
        int32_t count;
    };
    // The first two cases hit the number of notification lists, one with a huge value and one with
    // a negative value. The third hits the word count 12 bytes into the lexicon, so the rules
    // before it have been read without error.
    const Case cases[] = {
        {"notification lists", lexiconAt - 4, 0x7FFFFFFF},
        {"notification lists negative", lexiconAt - 4, -2},
        // Record part, option bits and language id precede the word count.
        {"lexicon words", lexiconAt + 6 + 4 + 2, 0x10000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bad = good;
        // Copying bytes works at any offset, whereas writing through an int32_t pointer would need
        // an aligned position.
        std::memcpy(&bad[c.at], &c.count, 4);
        CNBReqBuffer buffer;
        NBWireBuilder().Append(bad).LoadInto(buffer);
        CUser read;
        EXPECT_FALSE(read.ReadMembersFromReqBuffer(buffer));
        // The damage lies well behind the id and name, so these had valid values in the input.
        // They must be back at a new user's state, including the two phone entries and the one
        // e-mail entry.
        EXPECT_EQ(read.GetRecordID(), -1);
        EXPECT_TRUE(read.GetFirstName().IsEmpty());
        EXPECT_EQ(read.GetPhones().GetCount(), 2u);
        EXPECT_EQ(read.GetEmails().GetCount(), 1u);
        CNBReqBuffer after;
        read.WriteMembersToReqBuffer(after);
        // Equal to a new user except for the password-changed time (now).
        EXPECT_EQ(NBBodyBytes(after).size(), NBBodyBytes(freshBytes).size());
        EXPECT_EQ(read.GetLexiconInfo().GetWords().GetEntryCount(), 0);
    }
}

// A peer writes a notification rule list it holds none of as the count -1.
TEST(UserTest, AbsentNotificationRuleListKeepsTheUser) {
    std::unique_ptr<CUser> user = FullUser();
    CNBReqBuffer lexicon;
    user->GetLexiconInfo().WriteMembersToReqBuffer(lexicon);
    CNBReqBuffer written;
    user->WriteMembersToReqBuffer(written);
    const std::vector<uint8_t> good = NBBodyBytes(written);
    // The rules (owner, no lists) stand before the lexicon and its flag.
    const size_t rulesAt = good.size() - 1 - NBBodyBytes(lexicon).size() - 8;
    // Rebuilds the form around new rules: everything before them, then owner 41, one list and that
    // list's count of -1, then everything after the old 8 bytes. The rules now take 12 bytes, so
    // the body grows by 4.
    NBWireBuilder bytes;
    bytes.Raw(good.data(), rulesAt);
    bytes.Long(41).Long(1).Long(-1);
    bytes.Raw(good.data() + rulesAt + 8, good.size() - rulesAt - 8);
    CNBReqBuffer buffer;
    bytes.LoadInto(buffer);

    CUser read;
    ASSERT_TRUE(read.ReadMembersFromReqBuffer(buffer));
    // The count of -1 must consume its own 4 bytes and no more. Otherwise the lexicon and the flag
    // behind it would be read from the wrong place.
    EXPECT_EQ(buffer.GetRemaining(), 0);
    EXPECT_EQ(read.GetRecordID(), 41);
    EXPECT_EQ(Text(read.GetFirstName()), "Ann");
    EXPECT_EQ(read.GetNotifyRules().GetOwnerId(), 41);
    ASSERT_EQ(read.GetNotifyRules().GetListCount(), 1);
    // The absent list still takes its place among the lists, but as an empty one. Positions start
    // at 1.
    EXPECT_EQ(read.GetNotifyRules().GetListAt(1)->GetCount(), 0u);
    EXPECT_EQ(read.GetLexiconInfo().GetWords().GetEntryCount(), 1);
    EXPECT_TRUE(read.IsLexiconChanged());
}

TEST(UserTest, NewUserHasItsContactEntriesAndDefaults) {
    CUser user;
    EXPECT_EQ(user.GetPhones().GetCount(), 2u);
    EXPECT_EQ(user.GetPhoneType(0), 1);
    EXPECT_EQ(user.GetPhoneType(1), 1);
    EXPECT_EQ(user.GetEmails().GetCount(), 1u);
    EXPECT_EQ(user.GetEmailType(), 1);
    EXPECT_EQ(user.GetLexiconInfo().GetOptionBits(), 0x3CF80);
    EXPECT_FALSE(user.IsLexiconChanged());
    EXPECT_FALSE(user.GetStats().m_lastLogin.IsSet());

    // With no e-mail entry left the type falls back to 1. Asking for the address string then
    // creates the missing entry, and the assignment goes into that entry.
    user.GetEmails().RemoveAll();
    EXPECT_EQ(user.GetEmailType(), 1);
    user.GetEmailAddressString().Assign("ann@example.com");
    ASSERT_EQ(user.GetEmails().GetCount(), 1u);
    EXPECT_EQ(Text(user.GetEmails().GetEntry(1)->GetText()), "ann@example.com");
}

// Covers two rules: a first or last name is required, and a login name requires a security group.
// "Doe" without login passes with group 0, while "Ann" with login "alee" needs a group such as 2.
TEST(UserTest, Validation) {
    struct Case {
        const char* first;
        const char* last;
        const char* login;
        int32_t group;
        bool valid;
        const char* message;
    };
    const char* noName =
        "Please enter a unique name for this user to distinguish her or him from other users.";
    const char* noGroup = "You must select a security group for this user.";
    const Case cases[] = {
        {"", "", "", 0, false, noName},   {"", "", "x", 3, false, noName},
        {"", "Doe", "", 0, true, ""},     {"Ann", "", "alee", 0, false, noGroup},
        {"Ann", "", "alee", 2, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + "/" + c.last + "/" + c.login);
        CUser user;
        // The same customer flag and company are set in each case, so the outcome depends only on
        // the names, the login and the group.
        user.SetCustomer(true);
        user.SetCompany("Acme");
        user.SetFirstName(c.first);
        user.SetLastName(c.last);
        user.SetLoginName(c.login);
        user.SetGroupId(c.group);
        CNBString message;
        EXPECT_EQ(user.Validate(message, 0, 0, 0), c.valid);
        EXPECT_EQ(Text(message), c.message);
    }
}

TEST(UserTest, EmailReceptionAndStatus) {
    struct Case {
        const char* name;
        bool active;
        bool global;
        bool enabled;
        int32_t type;
        const char* address;
        bool canReceive;
        bool ignoringAddress;
        int32_t status;
    };
    // Types 1 and 2 can receive e-mail, type 3 cannot. A missing address blocks reception unless
    // the caller ignores it, and it leaves the status at 1. Inactive gives status 2 and a disabled
    // global user status 4, and both block reception in either mode.
    const Case cases[] = {
        {"smtp", true, false, true, 1, "a@b", true, true, 1},
        {"mapi", true, false, true, 2, "a@b", true, true, 1},
        {"other type", true, false, true, 3, "a@b", false, false, 1},
        {"no address", true, false, true, 1, "", false, true, 1},
        {"inactive", false, false, true, 1, "a@b", false, false, 2},
        {"global disabled", true, true, false, 1, "a@b", false, false, 4},
        {"global enabled", true, true, true, 1, "a@b", true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CUser user;
        user.SetActive(c.active);
        user.SetGlobal(c.global);
        user.SetEnabled(c.enabled);
        user.SetEmailType(c.type);
        user.SetEmailAddress(c.address);
        EXPECT_EQ(user.CanReceiveEmail(false), c.canReceive);
        EXPECT_EQ(user.CanReceiveEmail(true), c.ignoringAddress);
        CNBFieldValue value;
        int32_t kind = 0;
        // The status is worked out from the user's own flags, so it is available with a null
        // lookup.
        ASSERT_TRUE(user.GetFieldValue(CUser::kFieldStatus, value, kind, nullptr));
        EXPECT_EQ(value.m_nValue, c.status);
        EXPECT_EQ(kind, 41);
    }
}

TEST(UserTest, ImportCodes) {
    CUser user;
    user.SetNotes("keep");
    user.SetPassword("stored");
    user.SetGroupId(5);
    struct Case {
        // Four letters and the terminating zero.
        char code[5];
        std::string text;
        int32_t answer;
    };
    // The answers seen here are 0 for accepted, 1 for an unknown code, 2 for an unusable group, 3
    // for an empty e-mail type and 4 for text that is too long. All cases act on the same user, so
    // the checks after the loop see their combined effect.
    const Case cases[] = {
        {"NOTE", std::string(4001, 'n'), 4},
        {"UGRP", "", 2},
        {"UGRP", "-1", 2},
        {"PWRD", "plain", 0},
        {"FNAM", "Dick", 0},
        {"BETA", "1", 0},
        {"ISGL", "1", 0},
        {"ETYP", "", 3},
        {"ETYP", "2", 0},
        {"PNM2", "555", 0},
        {"PTP2", "5", 0},
        {"BRND", "Acme PC", 0},  // handed to the test configuration
        {"ZZZZ", "x", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(user.SetFieldFromImportCode(NBKindCode(c.code), CNBString(c.text.c_str())),
                  c.answer);
    }
    // Refused values leave the earlier ones in place. The password is different: its code is
    // answered with 0, yet the stored password does not change.
    EXPECT_EQ(Text(user.GetNotes()), "keep");
    EXPECT_EQ(user.GetGroupId(), 5);
    EXPECT_EQ(Text(user.GetPassword()), "stored");
    EXPECT_EQ(Text(user.GetFirstName()), "Dick");
    EXPECT_TRUE(user.IsBetaSite());
    EXPECT_TRUE(user.IsGlobal());
    EXPECT_EQ(user.GetEmailType(), 2);
    // The codes ending in 2 address the second phone, which has index 1.
    EXPECT_EQ(std::string(user.GetPhoneNumberText(1)), "555");
    EXPECT_EQ(user.GetPhoneType(1), 5);
    // 4000 characters is the longest text accepted for the notes. The 4001 characters in the table
    // were refused as a whole, not cut.
    EXPECT_EQ(
        user.SetFieldFromImportCode(NBKindCode("NOTE"), CNBString(std::string(4000, 'n').c_str())),
        0);
    EXPECT_EQ(user.GetNotes().GetLength(), 4000);
}

TEST(UserTest, ListRowFields) {
    CUser user;
    user.SetRecordID(9);
    // The address has 17 characters, so a limit of 10 cuts it to 7 characters plus three dots. A
    // limit of 3 leaves no room for text beside the dots, and the address goes out whole.
    user.SetAddress("12345678901234567");
    user.SetPhoneNumber(0, "555-0100");
    user.SetPhoneType(0, 3);
    user.SetPhoneRecordID(0, 70);
    user.SetEmailType(2);
    struct Case {
        int32_t field;
        int32_t maxLength;
        int32_t kind;
        NBWireBuilder bytes;
    };
    const Case cases[] = {
        {CUser::kFieldAddress, 10, 13, NBWireBuilder().Byte(1).Text("1234567...")},
        {CUser::kFieldAddress, 3, 13, NBWireBuilder().Byte(1).Text("12345678901234567")},
        {CUser::kFieldPhone1, 0, 7,
         NBWireBuilder().Byte(1).RecordPart(70).Long(-1).Long(3).Text("555-0100")},
        {CUser::kFieldName, 0, NBKindCode("user"), NBWireBuilder().Long(9)},
        // The row reports the e-mail type as a plain number.
        {CUser::kFieldEmailType, 0, 0, NBWireBuilder().Long(2)},
        {14, 0, -7, NBWireBuilder().Byte(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        CNBReqBuffer buffer;
        // The start value -7 is one that no field reports. The unknown field 14 must leave it
        // untouched, return false and still write a zero byte.
        int32_t kind = -7;
        EXPECT_EQ(user.WriteFieldValueToReqBuffer(c.field, buffer, kind, nullptr, c.maxLength),
                  c.field != 14);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(NBBodyBytes(buffer), c.bytes.Bytes());
    }
    // A known field without an entry behind it is still a success: the call returns true and
    // writes a single zero byte to say that no phone follows.
    user.GetPhones().RemoveAll();
    CNBReqBuffer buffer;
    int32_t kind = 0;
    EXPECT_TRUE(user.WriteFieldValueToReqBuffer(CUser::kFieldPhone2, buffer, kind, nullptr, 0));
    EXPECT_EQ(NBBodyBytes(buffer), NBWireBuilder().Byte(0).Bytes());
}

TEST(UserTest, SwapDisplaySettingsKeepsOrTakesTheBlocks) {
    for (bool keepBlocks : {true, false}) {
        SCOPED_TRACE(keepBlocks);
        CUser cached;
        CUser saved;
        cached.GetDisplaySettings().SetRecordsPerPage(30);
        cached.GetDisplaySettings().SetFilterID(kItemKindDefect, 111);
        saved.GetDisplaySettings().SetRecordsPerPage(40);
        saved.GetDisplaySettings().SetFilterID(kItemKindDefect, 222);
        // The addresses are noted before the call, since the two users must exchange the objects
        // themselves and not only their contents.
        CUserDisplaySettings* cachedObject = &cached.GetDisplaySettings();
        CUserDisplaySettings* savedObject = &saved.GetDisplaySettings();
        cached.SwapDisplaySettings(saved, keepBlocks);
        EXPECT_EQ(&cached.GetDisplaySettings(), savedObject);
        EXPECT_EQ(&saved.GetDisplaySettings(), cachedObject);
        // The values are the cached user's in both objects.
        EXPECT_EQ(cached.GetDisplaySettings().GetRecordsPerPage(), 30);
        EXPECT_EQ(saved.GetDisplaySettings().GetRecordsPerPage(), 30);
        // The filter id stands for the blocks. It ends up as the cached user's 111 when blocks are
        // kept and as the saved user's 222 otherwise, in both objects alike.
        const int32_t blocks = keepBlocks ? 111 : 222;
        EXPECT_EQ(cached.GetDisplaySettings().GetFilterID(kItemKindDefect), blocks);
        EXPECT_EQ(saved.GetDisplaySettings().GetFilterID(kItemKindDefect), blocks);
    }
}

TEST(UserTest, TakesGlobalUserData) {
    CHVUser global;
    global.SetFirstName("Ann");
    global.SetLastName("Lee");
    global.SetLoginName("alee");
    global.SetPassword("pw");
    global.SetEnabled(false);
    global.SetLdapServerId(4);
    global.AddOldUsername("annl");
    auto* phone = new CPhoneNumber;
    phone->SetText("555");
    phone->SetType(5);
    phone->SetRecordID(61);
    global.GetPhones().AddItem(phone);
    auto* old = new COldPassword;
    old->SetPassword("older");
    global.GetOldPasswords().AddItem(old);

    // With false, only the account data is taken: password, enabled flag, LDAP server, old user
    // names and old passwords. The user becomes global, but keeps its own first name and gets no
    // modified date.
    CUser partial;
    partial.SetFirstName("Keep");
    partial.TakeGlobalUserData(&global, false);
    EXPECT_EQ(Text(partial.GetFirstName()), "Keep");
    EXPECT_EQ(Text(partial.GetPassword()), "pw");
    EXPECT_FALSE(partial.IsEnabled());
    EXPECT_TRUE(partial.IsGlobal());
    EXPECT_EQ(partial.GetLdapServerId(), 4);
    EXPECT_TRUE(partial.HasOldUsername("annl"));
    ASSERT_EQ(partial.GetOldPasswords().GetCount(), 1u);
    EXPECT_FALSE(partial.GetModifiedDate().IsSet());

    // With true, names and contact data are taken too and the modified date is set. The phone
    // fills the first of the two existing entries, together with its type and record id, so the
    // count stays at 2.
    CUser full;
    full.TakeGlobalUserData(&global, true);
    EXPECT_EQ(Text(full.GetLoginName()), "alee");
    EXPECT_EQ(std::string(full.GetPhoneNumberText(0)), "555");
    EXPECT_EQ(full.GetPhoneType(0), 5);
    EXPECT_EQ(full.GetPhoneEntry(0)->GetRecordID(), 61);
    EXPECT_EQ(full.GetPhones().GetCount(), 2u);
    EXPECT_TRUE(full.GetModifiedDate().IsSet());

    // A null source changes nothing.
    full.TakeGlobalUserData(nullptr, true);
    EXPECT_EQ(Text(full.GetLoginName()), "alee");
}

// Each change is made to a new copy, so one difference is tested at a time. Letter case in the
// login name counts as a difference, display settings do not.
TEST(UserTest, DiffersFrom) {
    CUser a;
    a.SetRecordID(3);
    a.SetLoginName("alee");
    std::unique_ptr<CUser> b = a.CreateCopy();
    EXPECT_FALSE(a.DiffersFrom(*b));
    b->SetLoginName("ALEE");
    EXPECT_TRUE(a.DiffersFrom(*b));
    b = a.CreateCopy();
    b->SetEmailAddress("x@y");
    EXPECT_TRUE(a.DiffersFrom(*b));
    b = a.CreateCopy();
    b->GetDisplaySettings().SetRecordsPerPage(99);
    EXPECT_FALSE(a.DiffersFrom(*b));
}

TEST(UserListTest, BaseListFormCarriesTheLightKindAndRecords) {
    CUserList list(6);
    auto* user = new CUser;
    user->SetRecordID(41);
    user->SetFirstName("Ann");
    user->SetLastName("Lee");
    // The password is set only to show that it is left out: the expected bytes below have no place
    // for it.
    user->SetPassword("s3cret");
    list.AddItem(user);
    CNBReqBuffer buffer;
    ASSERT_TRUE(CUserList::WriteAsBaseList(&list, buffer));
    NBWireBuilder expected;
    expected.Long(1).Short(1).Long(1).Long(-1).Long(6).Long(NBKindCode("usrb")).Byte(1).Short(0);
    expected.RecordPart(41).Text("Ann").Text("Lee").Text("");
    expected.Byte(0).Text("").Byte(1).Byte(0).Long(0);  // customer, company, enabled, global, group
    // The new user has no e-mail address, so the third flag, which tells whether e-mail can be
    // received, is 0.
    expected.Byte(0).Byte(1).Byte(0).Byte(1);  // beta, active, can receive e-mail, change password
    EXPECT_EQ(NBBodyBytes(buffer), expected.Bytes());

    buffer.RewindToBody();
    // The bytes are read by the list of light users, which shows that the form written from full
    // users is one this list accepts.
    CUserBaseList light;
    ASSERT_TRUE(light.ReadFromReqBuffer(buffer));
    ASSERT_EQ(light.GetCount(), 1u);
    EXPECT_EQ(Text(light.GetRecordAt<CUserBase>(1)->GetLastName()), "Lee");
}

TEST(UserListTest, ClientFormScrubsEveryUser) {
    CUserList list;
    // The list takes over the user, so release() gives up the pointer without deleting the object.
    list.AddItem(FullUser().release());
    CNBReqBuffer buffer;
    ASSERT_TRUE(list.WriteForClient(buffer));
    const std::vector<uint8_t> body = NBBodyBytes(buffer);
    const std::string bytes(body.begin(), body.end());
    EXPECT_EQ(bytes.find("s3cret"), std::string::npos);
    EXPECT_EQ(bytes.find("scc-pw"), std::string::npos);

    buffer.RewindToBody();
    CUserList read;
    // This is the plain reader, which has no stored user to compare with. The placeholder
    // therefore stays in place as the password text.
    ASSERT_TRUE(read.ReadFromReqBuffer(buffer));
    ASSERT_EQ(read.GetCount(), 1u);
    EXPECT_EQ(Text(read.GetUserAt(1)->GetPassword()), Text(PasswordPlaceholder));
    // The login name was written as "alee", so the search by login ignores case.
    EXPECT_EQ(read.FindUserByLoginName("ALEE"), read.GetUserAt(1));
}

TEST(UserListTest, SortsByFieldThenName) {
    CUserList list;
    list.SetOwnsItems(false);
    CUser a;
    a.SetFirstName("Zed");
    a.SetLastName("Adams");
    a.SetCompany("Acme");
    CUser b;
    b.SetFirstName("Amy");
    b.SetLastName("Brown");
    b.SetCompany("acme");
    // The cast to the base class comes first because it may adjust the address. Reinterpreting a
    // CUser pointer directly would skip that step, and the list would then treat the value as the
    // wrong address.
    const auto va = reinterpret_cast<ListValue>(static_cast<CItemToZaziz*>(&a));
    const auto vb = reinterpret_cast<ListValue>(static_cast<CItemToZaziz*>(&b));
    // Without a lookup names sort last name first.
    EXPECT_EQ(list.CompareValues(va, vb), -1);
    list.SetPrimarySortField(CUser::kFieldCompany);
    // "Acme" and "acme" compare equal, so the names decide and Adams comes before Brown.
    EXPECT_EQ(list.CompareValues(va, vb), -1);
    list.SetPrimarySortDirection(kSortDescending);
    // The companies are still equal, so descending order reverses the comparison by name as well.
    EXPECT_EQ(list.CompareValues(va, vb), 1);
    CHVLookup lookup;
    lookup.SetNameFormat(kNameOrderFirstLast);
    list.SetLookup(&lookup);
    list.SetPrimarySortDirection(kSortAscending);
    // With first names in front, "Zed" follows "Amy", which turns the earlier result around
    // although the users and the sort field are the same.
    EXPECT_EQ(list.CompareValues(va, vb), 1);
    // Without the project lookup the group compares equal, and the name decides.
    list.SetLookup(nullptr);
    list.SetPrimarySortField(CUser::kFieldGroup);
    EXPECT_EQ(list.CompareValues(va, vb), -1);
}

}  // namespace

namespace {

// A lookup with the few texts a summary asks for.
class CSummaryLookup : public CNBLookup {
public:
    bool GetItemText(CNBString& text, const CNBFieldValue& value, int32_t valueKind,
                     bool) const override {
        if (valueKind == kItemKindUserGroup) {
            // The angle brackets are there so that the summary has something to encode.
            text.Assign(value.m_nValue == 3 ? "Dev <ops>" : "");
            return true;
        }
        // Kind 6 is the one the summary passes when it asks for the name of the e-mail type.
        if (valueKind == 6) {
            text.Assign(value.m_nValue == 1 ? "Internet" : "MAPI");
            return true;
        }
        // Other kinds get an empty text and false.
        text.Empty();
        return false;
    }
    void ReplaceLabelMacros(CNBString& text) const override {
        std::string s(text.GetText());
        for (const auto& [macro, label] : {std::pair<std::string, std::string>{"%DFUP_L%", "Bugs"},
                                           {"%DFLP_L%", "bugs"},
                                           {"%DFLS_L%", "bug"},
                                           {"%TCFG_L%", "Test Config"}}) {
            // Replaces until the macro is gone. The loop ends only because no label contains its
            // own macro, which must also hold for labels added later.
            for (size_t at = s.find(macro); at != std::string::npos; at = s.find(macro)) {
                s.replace(at, macro.size(), label);
            }
        }
        text.Assign(s.c_str());
    }
};

// Returns the complete output as a string. Its length comes from the file, so a summary that
// writes nothing gives an empty string.
std::string Summary(const CUser& user, CHVLookup* lookup) {
    CNBMemFile file;
    file.OpenCreate();
    user.WriteHTMLSummary(&file, lookup, 0, nullptr);
    return std::string(reinterpret_cast<const char*>(file.GetBytes()),
                       static_cast<size_t>(file.GetLength()));
}

TEST(UserTest, HtmlSummaryOfAUser) {
    CUser user;
    user.SetFirstName("Ann");
    user.SetLastName("Lee");
    user.SetLoginName("alee");
    user.SetGroupId(3);
    // The user is active but global and not enabled, which is enough for the inactive mark
    // expected in the name row.
    user.SetGlobal(true);
    user.SetEnabled(false);
    user.SetPhoneNumber(0, "555-0100");
    user.SetEmailAddress("ann@example.com");
    // 3 of 8 issues is 37.5 percent, shown as 37 because the fraction is dropped.
    user.GetStats().m_nTotal = 8;
    user.GetStats().m_nReported = 3;
    user.GetStats().m_dHoursFixing = 2.5;
    CSummaryLookup lookup;
    lookup.SetNameFormat(kNameOrderLastFirst);
    const std::string html = Summary(user, &lookup);
    const char* const parts[] = {
        "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=4 WIDTH=100%>\n<TR BGCOLOR=#FFFFFF>"
        "<TD COLSPAN=2><B>Name:</B> Lee, Ann <B> (Inactive)</B></TD>"
        "</TR>\n<TR BGCOLOR=#FFFFFF><TD><B>Security Group:</B> Dev &lt;ops&gt;</TD>"
        "<TD><B>Login:</B> alee</TD>"
        "</TR>\n<TR BGCOLOR=#FFFFFF><TD><B>Work:</B> 555-0100</TD><TD><B>Work:</B> </TD>"
        "</TR>\n<TR BGCOLOR=#FFFFFF><TD COLSPAN=2><B>Email:</B> Internet - ann@example.com</TD>"
        "</TR>\n<TR BGCOLOR=#FFFFFF><TD COLSPAN=2><HR><BR><B>Notes:</B>&nbsp;</TD></TR>\n"
        "<TR BGCOLOR=#FFFFFF><TD ALIGN=CENTER COLSPAN=2><HR><BR>--- Test Config ---</TD></TR>"
        "<TR BGCOLOR=#FFFFFF><TD ALIGN=LEFT VALIGN=TOP COLSPAN=2><TABLE",
        "</TD></TR>\n<TR BGCOLOR=#FFFFFF><TD ALIGN=CENTER COLSPAN=2><HR><BR>--- Statistics: "
        "---</TD></TR><TR BGCOLOR=#FFFFFF><TD COLSPAN=2><B>Last logged in:</B> Never</TD>"
        "</TR>\n<TR BGCOLOR=#FFFFFF><TD><B>Bugs reported by user:</B> 3 (37%)</TD>"
        "<TD><B>Last reported a bug:</B> Never</TD>",
        "<TD><B>Time user spent fixing bugs:</B>  2.50 hrs</TD>",
        ("<TD COLSPAN=2><CENTER><I>Note: Percentages represent % of total bugs (8) in the "
         "project file.</I></CENTER></TD></TR>\n</TABLE>\n"),
    };
    // Each part is searched for behind the end of the previous one, so the parts must appear in
    // this order. Text between them is not checked, such as the inside of the configuration's own
    // table.
    size_t from = 0;
    for (const char* part : parts) {
        SCOPED_TRACE(part);
        const size_t at = html.find(part, from);
        ASSERT_NE(at, std::string::npos) << html;
        from = at + std::strlen(part);
    }
    // The last part must end exactly where the output ends, so nothing may follow the closing
    // table tag.
    EXPECT_EQ(from, html.size());
    EXPECT_EQ(Summary(user, nullptr), "");
    // A plain CHVLookup is refused just like a null pointer: the summary stays empty because it
    // needs a CNBLookup.
    CHVLookup base;
    EXPECT_EQ(Summary(user, &base), "");
}

TEST(UserTest, HtmlSummaryOfACustomer) {
    CUser user;
    user.SetLastName("Doe");
    user.SetCustomer(true);
    user.SetAddress("1 Main St");
    // The total stays 0, so this also covers the case without a project total: the count is shown
    // with 0 percent and no division takes place.
    user.GetStats().m_nReported = 2;
    CSummaryLookup lookup;
    const std::string html = Summary(user, &lookup);
    EXPECT_NE(html.find("<TD COLSPAN=2><B>Name:</B> Doe</TD>"), std::string::npos);
    EXPECT_NE(html.find("<TD COLSPAN=2><B>Address:</B> 1 Main St</TD>"), std::string::npos);
    EXPECT_NE(html.find("<TD><B>Bugs reported by customer:</B> 2 (0%)</TD>"), std::string::npos);
    // Customers have no row for the last login, unlike other users.
    EXPECT_EQ(html.find("Last logged in"), std::string::npos);
}

}  // namespace

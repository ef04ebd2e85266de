/*
 * Checks the server option messages against wires built by hand, field by field, in both
 * directions. Most tests fill a message and compare its bytes with the expected wire; some also
 * read a wire back and inspect the typed result, or expect a malformed one to be refused. The
 * others cover the page codes, the password codes and the drop-down choices. A change to the order
 * or width of a member therefore shows up here as a byte difference.
 */
#include "messages/admin/server_options_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/archive_dump.h"
#include "common/wire/message_test_support.h"
#include "common/wire_test_builder.h"
#include "messages/message_bytes_test_support.h"
#include "messages/message_wire_test_support.h"
#include "model/serverdb/rdbms_connection.h"

namespace {

// Dropdown data as the administration program writes it: count,
// selection, then id and text.
void AppendOptionEntries(NBWireBuilder& b, int32_t selection,
                         const std::vector<std::pair<int32_t, std::string>>& items) {
    // The count comes from the vector, so it can't disagree with the entries that follow; the
    // selection is passed separately.
    b.Long(static_cast<int32_t>(items.size())).Long(selection);
    for (const auto& [id, text] : items) {
        b.Long(id).Text(text);
    }
}

std::vector<std::pair<int32_t, std::string>> OptionItems(const CNBDropdownData& data) {
    std::vector<std::pair<int32_t, std::string>> items;
    // Item positions run from 1 up to and including GetCount(), unlike a vector index.
    for (int32_t i = 1; i <= data.GetCount(); ++i) {
        items.emplace_back(data.GetItemId(i), data.GetItemTextPtr(i)->GetText());
    }
    return items;
}

TEST(ServerOptionMessages, UpdateEntryCodesSpellTheirLettersOnTheWire) {
    CNBRequestAdminUpdateEditServerDbOptions update;
    update.m_nPage = kServerOptionsPageLogging;
    update.AddValue(kServerOptionCodePort, "8080");
    update.AddValue(kServerOptionCodeAdminPassword, "********");
    // Nothing selected: the selection -1.
    NBWireBuilder expected = NBMessageWire(145, 0, -1).Long(1).Long(2).Long(-1);
    // Raw writes the four letters with nothing before them, since an entry's id takes exactly four
    // bytes on the wire.
    expected.Raw("PORT", 4).Text("8080").Raw("SUPW", 4).Text("********");
    EXPECT_EQ(WireBytes(update), expected.Bytes());

    // As the administration program sends it.
    NBWireBuilder sent = NBMessageWire(145, 0, -1).Long(2);
    // The page is 2, the mail page, yet the entry is PORT. Reading doesn't match codes to pages;
    // both values arrive as sent.
    sent.Long(1).Long(-1).Raw("PORT", 4).Text("8080");
    auto read = NBReadServerMessage(sent);
    auto* typed = dynamic_cast<CNBRequestAdminUpdateEditServerDbOptions*>(read.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->m_nPage, 2);
    ASSERT_EQ(typed->m_values.GetCount(), 1);
    EXPECT_EQ(typed->m_values.GetItemId(1), kServerOptionCodePort);
    // The first letter sits in the lowest byte: P, O, R, T are 0x50, 0x4F, 0x52, 0x54, which makes
    // the id 0x54524F50.
    EXPECT_EQ(typed->m_values.GetItemId(1), 'P' | 'O' << 8 | 'R' << 16 | 'T' << 24);
}

TEST(ServerOptionMessages, CheckBoxCodesOfEachPage) {
    // Undoes the packing by taking the lowest byte first; each cast keeps just the low eight bits
    // of the shifted code.
    auto spelt = [](int32_t code) {
        return std::string{static_cast<char>(code), static_cast<char>(code >> 8),
                           static_cast<char>(code >> 16), static_cast<char>(code >> 24)};
    };
    auto page = [&spelt](int32_t number) {
        std::vector<std::string> codes;
        for (int32_t code : ServerOptionCheckBoxCodes(number)) codes.push_back(spelt(code));
        return codes;
    };
    EXPECT_EQ(page(kServerOptionsPageLogging), (std::vector<std::string>{"SLOG", "SWRN"}));
    EXPECT_EQ(page(kServerOptionsPageMail),
              (std::vector<std::string>{"MAPI", "PMAP", "SMTP", "PSMT", "ONEM"}));
    EXPECT_EQ(page(kServerOptionsPagePasswords), (std::vector<std::string>{"UTEN"}));
    // Pages 1 to 3 have check boxes, so 4 is the first number past them.
    EXPECT_TRUE(page(4).empty());
    EXPECT_EQ(spelt(kServerOptionCodeAccountServerPort), "KHPT");
    EXPECT_EQ(spelt(kServerOptionCodeAccountServerAddress), "KHAD");
    const int32_t passwordCodes[] = {kServerOptionCodeAdminPassword,
                                     kServerOptionCodeAdminPasswordConfirm,
                                     kServerOptionCodeSmtpPassword, kServerOptionCodeMapiPassword,
                                     kServerOptionCodeAccountServerPassword};
    std::vector<std::string> spelledPasswords;
    for (int32_t code : passwordCodes) {
        spelledPasswords.push_back(spelt(code));
        EXPECT_TRUE(IsServerOptionPasswordCode(code)) << spelt(code);
    }
    EXPECT_EQ(spelledPasswords, (std::vector<std::string>{"SUPW", "CSPW", "SPWD", "MPWD", "KHPW"}));
    EXPECT_FALSE(IsServerOptionPasswordCode(kServerOptionCodePort));
    // SMTP is a check box on the mail page, while SPWD holds the password.
    EXPECT_FALSE(IsServerOptionPasswordCode(NBWireOrderCode("SMTP")));
}

TEST(ServerOptionMessages, OptionPageChoices) {
    CNBDropdownData levels, kinds, intervals;
    // The old item must be gone after the fill, which proves that filling replaces the contents
    // rather than adding to them.
    kinds.InsertItem(-1, 9, "stale");
    FillServerLogLevels(levels);
    FillServerMailKinds(kinds);
    FillServerIntervals(intervals);
    using Items = std::vector<std::pair<int32_t, std::string>>;
    EXPECT_EQ(OptionItems(levels), (Items{{0, "No Logging"},
                                          {1, "Severe Error"},
                                          {2, "Error"},
                                          {3, "Warning"},
                                          {4, "Unusual Activity"},
                                          {5, "Information"}}));
    EXPECT_EQ(OptionItems(kinds), (Items{{1, "Internet"}, {2, "MAPI"}}));
    // The ids are positions, not minutes: id 4 stands for 30 minutes.
    EXPECT_EQ(OptionItems(intervals), (Items{{1, "1 minute"},
                                             {2, "5 minutes"},
                                             {3, "10 minutes"},
                                             {4, "30 minutes"},
                                             {5, "1 hour"}}));
}

TEST(ServerOptionMessages, MapiProfilesFollowAnInt16Flag) {
    CNBRequestServerMAPIOptionsResp answer;
    answer.m_nMapiStatus = kMapiLibraryMissing;
    // No profile list is held, so a flag of 0 stands in its place and the status, 2, follows
    // directly.
    EXPECT_EQ(WireBytes(answer), NBResponseWire(88, -1).Short(0).Short(2).Text("").Bytes());

    // With flag 1 the list comes next, here two items with the first selected, and only then the
    // status and the default profile.
    NBWireBuilder wire = NBResponseWire(88, -1).Short(1);
    AppendOptionEntries(wire, 1, {{1, "Outlook"}, {2, "Shared"}});
    wire.Short(0).Text("Outlook");
    auto read = NBReadServerMessage(wire);
    auto* typed = dynamic_cast<CNBRequestServerMAPIOptionsResp*>(read.get());
    ASSERT_NE(typed, nullptr);
    // The reader created this list, so the message owns it.
    ASSERT_TRUE(typed->m_profiles.IsOwned());
    EXPECT_EQ(typed->m_profiles->GetCount(), 2);
    EXPECT_EQ(typed->m_strDefaultProfile, "Outlook");

    // The flag is strictly 0 or 1; other values don't count as "present".
    NBExpectRefused(NBResponseWire(88, -1).Short(2), "int16 flag 2");
}

TEST(ServerOptionMessages, TestConnectionMasksItsPassword) {
    CNBRequestAdminTestConnection test;
    test.m_strAddress = "keys.local";
    test.m_nPort = 5100;
    test.m_strConnectionPassword = "link-secret";
    // The password is written to the wire like an ordinary text. The masking concerns the dump
    // checked below.
    EXPECT_EQ(WireBytes(test),
              NBMessageWire(219, 0, -1).Text("keys.local").Short(5100).Text("link-secret").Bytes());
    EXPECT_EQ(NBDumpMembers(test, true).find("link-secret"), std::string::npos);
}

TEST(ServerOptionMessages, FoundAccountServersTravelEmbedded) {
    CNBRequestAdminFindKeyholmsResp answer;
    // The list takes ownership of the server through the unique_ptr.
    answer.m_servers.Append(std::make_unique<CKHRespondingServer>("192.168.0.4", 5100));
    const NBBytes expected =
        NBResponseWire(242, -1).Long(1).Text("192.168.0.4").Short(5100).Bytes();
    EXPECT_EQ(WireBytes(answer), expected);

    // An absent list reads back empty; the message is not refused.
    int32_t code = -1;
    // The code starts at -1, so the 0 expected below must have been set by the reader.
    auto read = NBReadServerMessage(NBResponseWire(242, -1).Long(-1), &code);
    auto* typed = dynamic_cast<CNBRequestAdminFindKeyholmsResp*>(read.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(typed->m_servers.GetCount(), 0);

    // A count of 2147483647 with no entries behind it is refused, whereas -1 above means no list.
    NBExpectRefused(NBResponseWire(242, -1).Long(0x7FFFFFFF), "hostile count");
}

}  // namespace

namespace {

TEST(ServerOptionMessages, OptionsAnswerFlagsAndDefaults) {
    CNBRequestServerDbOptionsResp answer;
    NBWireBuilder location;
    // An empty location: type 0, five texts, a number and two more texts.
    location.Short(0).Text("").Text("").Text("").Text("").Text("").Short(0).Text("").Text("");
    NBWireBuilder expected = NBResponseWire(87, -1);
    // In order: no options, no profiles, port 99, the flag byte, event log kind 0, MAPI status 0,
    // then the account server's port and address.
    expected.Short(0).Short(0).Short(99).Byte(0).Short(0).Short(0).Short(5100).Text("localhost");
    // The two zero counts are the connections and the data sources. The next location precedes the
    // current one, and platform 1 with the unused text closes the message.
    expected.Long(0).Long(0).Cat(location).Cat(location).Short(1).Text("");
    EXPECT_EQ(WireBytes(answer), expected.Bytes());
}

TEST(ServerOptionMessages, StoredPasswordsLeaveAsThePlaceholder) {
    CServerDbOptions stored;
    stored.m_strSmtpPassword = "smtp-secret";
    stored.m_strLocalAdminPassword = "admin-hash";
    CNBDbRDBMSConnectionList connections;
    auto* connection = new CNBDbRDBMSConnection;
    connection->m_strPassword = "rdbms-secret";
    connections.AddItem(connection);

    CNBRequestAdminLoadEditServerDbOptionsResp answer;
    // Lending leaves the options with the test, so they must outlive their use by the answer; they
    // are declared before it.
    answer.m_options.Lend(&stored);
    answer.m_connections.CopyFrom(connections);
    answer.m_nextLocation.m_strPassword = "location-secret";
    FillServerLogLevels(answer.m_logLevels);
    answer.PrepareBuffer();
    const NBBytes bytes = WireBytes(answer);
    // The secrets take three routes: two inside the options object, one in the connection list and
    // one in the location record. Each route has to replace its own password.
    for (const char* secret : {"smtp-secret", "admin-hash", "rdbms-secret", "location-secret"}) {
        EXPECT_FALSE(NBHasBytes(bytes, secret)) << secret;
    }
    // Shows that a placeholder is sent, not that the password fields were merely left out.
    EXPECT_TRUE(NBHasBytes(bytes, "********"));
    // The int16 flag of the options comes straight after the common body.
    EXPECT_EQ(NBBytes(bytes.begin() + NBResponseWire(144, -1).Bytes().size(),
                      bytes.begin() + NBResponseWire(144, -1).Bytes().size() + 2),
              NBWireBuilder().Short(1).Bytes());

    // What the program sends back keeps the placeholder for the handler.
    auto read = NBReadServerMessage(NBWireBuilder().Append(bytes));
    auto* loaded = dynamic_cast<CNBRequestAdminLoadEditServerDbOptionsResp*>(read.get());
    ASSERT_NE(loaded, nullptr);
    // The options were lent on the sending side, but the message read back owns its own copy.
    ASSERT_TRUE(loaded->m_options.IsOwned());
    EXPECT_EQ(loaded->m_options->m_strSmtpPassword, PasswordPlaceholder);
    EXPECT_EQ(loaded->m_logLevels.GetCount(), 6);
    // Writing the placeholder must not touch the lent object, or the server's stored password
    // would be lost.
    EXPECT_EQ(stored.m_strSmtpPassword, "smtp-secret");
}

TEST(ServerOptionMessages, SaveAndLocationCheckRequests) {
    CNBRequestSaveServerDbOptions save;
    NBWireBuilder location;
    // Type 1 is the native kind, and the directory is the fifth text; the remaining fields stay
    // empty.
    location.Short(1).Text("").Text("").Text("").Text("").Text("/srv/nb").Short(0).Text("").Text(
        "");
    save.m_nextLocation.m_nType = CServerDbLocation::kNative;
    save.m_nextLocation.m_strDirectory = "/srv/nb";
    // With no options held, flag 0 goes out and the ports follow at their defaults, 99 and 5100.
    // The 0 before the location is the empty connection list.
    EXPECT_EQ(WireBytes(save), NBMessageWire(90, 0, -1)
                                   .Short(0)
                                   .Short(99)
                                   .Short(5100)
                                   .Text("localhost")
                                   .Long(0)
                                   .Cat(location)
                                   .Bytes());

    CNBRequestValidateServerDBLocationChanges check;
    check.m_location.m_nType = CServerDbLocation::kNative;
    check.m_location.m_strDirectory = "/srv/nb";
    // Byte 0 leaves the in-use check on; byte 1 is the default of the member the server doesn't
    // read.
    EXPECT_EQ(WireBytes(check), NBMessageWire(313, 0, -1).Cat(location).Byte(0).Byte(1).Bytes());
    CNBRequestValidateServerDBLocationChangesResp result;
    result.m_nValue = 3;
    // The result is a single int16 after the common response body; 3 reports a database that
    // another server uses.
    EXPECT_EQ(WireBytes(result), NBResponseWire(313, -1).Short(3).Bytes());
}

}  // namespace

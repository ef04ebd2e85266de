/*
 * Compares the bytes that administration messages write with bytes built by hand in wire order,
 * and reads some of them back. The fill helpers set up records and the matching wire helpers
 * append the bytes expected for them, so a changed field or default has to be changed in both.
 * Other tests cover list ownership, filter and sort rules, and bodies that must be refused.
 * Comparing hex text makes a mismatch readable in the test output.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/wire_test_builder.h"
#include "messages/admin/rdbms_messages.h"
#include "messages/admin/server_log_messages.h"
#include "messages/message_bytes_test_support.h"
#include "messages/message_texts.h"
#include "messages/message_wire_test_support.h"

namespace {

// In seconds: 732005 days of 86400 make 63245232000, and 12:30:00 adds 45000.
constexpr double kAdminLeapDay = 63245277000.0;  // 2004-02-29 12:30:00

// The id is a parameter so that a test can hold two connections and tell them apart. The values
// must stay in step with AdminConnectionWire.
void AdminFillConnection(CNBDbRDBMSConnection& c, int32_t id = 7) {
    c.SetRecordID(id);
    c.m_nType = 1;
    c.m_strHostName = "h";
    c.m_strPort = "1521";
    c.m_strDataSource = "ORCL";
    c.m_strUserName = "u";
    c.m_strPassword = "secret";
}

// A connection filled by AdminFillConnection, with the password as given
// and no choices.
NBWireBuilder& AdminConnectionWire(NBWireBuilder& b, const std::string& password, int32_t id = 7) {
    // Appends to the caller's builder and returns that same builder, so callers may ignore the
    // result or go on chaining, as with .Long(7) for a trailing id.
    b.RecordPart(id).Short(1).Text("h").Text("1521").Text("ORCL").Text("u").Text(password);
    return b.Long(999).Long(1).Text("1521").Text("").Long(0).Long(-1);
}

// A default project whose connection is filled as above.
NBWireBuilder& AdminProjectWire(NBWireBuilder& b, const std::string& password) {
    // The project's own members come first and its connection last. The record id is -1 because
    // the tests leave the project at its defaults.
    b.RecordPart(-1).Text("").Text("").Short(0).Byte(1).Byte(1).Byte(1).Byte(0).Byte(0).Short(1);
    b.Long(0).Text("").Text("").Text("").Text("").Byte(0).Long(0).Text("").Long(0);
    return AdminConnectionWire(b, password);
}

// The eight-character form, expected in project messages and in the connection list sent with
// them. The connection dialog, update and test messages use six characters instead. The two are
// not interchangeable here, since the length before the text differs as well, 8 against 6.
const std::string kShown = "********";

}  // namespace

TEST(AdminLogMessages, DeleteLogSendsTheInt16FlagBeforeTheDate) {
    CNBRequestDeleteLog request;
    request.m_limit.SetDateTime(2004, 2, 29, 12, 30, 0);
    request.m_strLimitText = "2/29/2004";
    NBWireBuilder expected = NBMessageWire(kMsgTypeDeleteLog, 0, -1);
    // The parts after the header are the delete-all byte, the int16 flag, 9 bytes of date (flag
    // and double) and the text with its length: 1 + 2 + 9 + 4 + 9 = 25 bytes.
    expected.Byte(0).Short(1).Date(true, kAdminLeapDay).Text("2/29/2004");
    EXPECT_EQ(NBHexText(WireBytes(request)), NBHexText(expected.Bytes()));

    // A sender's 0 leaves the date out; any other value reads it.
    NBWireBuilder without = NBMessageWire(kMsgTypeDeleteLog, 0, -1);
    // The text follows the flag directly. A reader that expected a date here would take the text's
    // length and characters for it, and the last check would fail.
    without.Byte(1).Short(0).Text("3/1/2004");
    auto read = NBReadAs<CNBRequestDeleteLog>(without.Bytes());
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->m_bDeleteAll);
    EXPECT_FALSE(read->m_limit.IsSet());
    EXPECT_EQ(Text(read->m_strLimitText), "3/1/2004");
}

TEST(AdminLogMessages, LogListAndDirectoryListShareTheInt16Presence) {
    CNBRequestLogListResp log;
    // An absent list is the flag 0 alone, with no count after it.
    EXPECT_EQ(NBHexText(WireBytes(log)), NBHexText(NBResponseWire(80, -1).Short(0).Bytes()));
    auto entry = std::make_unique<CNBLogMessage>();
    entry->SetRecordID(3);
    entry->m_nLogLevel = 2;
    CNBLogMessageList& entries = log.m_list.Make();
    // The list takes over the entry, so the unique_ptr has to let go of it.
    entries.AddItem(entry.release());
    // Short(1) says the list is present and Long(1) is its count; the entry's untouched members
    // follow at their defaults.
    NBWireBuilder expected = NBResponseWire(80, -1).Short(1).Long(1);
    expected.RecordPart(3).NoDate().Short(2).Text("").Long(0).Text("").Text("");
    EXPECT_EQ(NBHexText(WireBytes(log)), NBHexText(expected.Bytes()));

    CNBRequestAddDBListResp dirs;
    dirs.m_list.Make().InsertItem(-1, 1, "Tracker");
    NBWireBuilder d = NBResponseWire(98, -1).Short(1).Long(1).Long(-1).Long(1).Text("Tracker");
    EXPECT_EQ(NBHexText(WireBytes(dirs)), NBHexText(d.Bytes()));
    // The bytes after the flag form an empty list, so it is the flag 2 that gets the body refused.
    // This is stricter than the date flag of the delete request.
    EXPECT_NO_FATAL_FAILURE(
        NBExpectRefused(NBResponseWire(98, -1).Short(2).Long(0).Long(-1), "flag 2"));
}

TEST(AdminLogMessages, ProjectListHidesEveryConnectionPassword) {
    CNBRequestDataBaseListResp response;
    auto project = std::make_unique<CNBDbProject>();
    AdminFillConnection(project->m_connection);
    response.m_projects.Make().AddItem(project.release());
    auto connection = std::make_unique<CNBDbRDBMSConnection>();
    // Id 8 sets this connection apart from the project's own, which has id 7.
    AdminFillConnection(*connection, 8);
    response.m_connections.AddItem(connection.release());
    response.m_bProjectsLoading = true;

    NBWireBuilder expected = NBResponseWire(82, -1).Short(1).Long(1);
    AdminProjectWire(expected, kShown);
    expected.Byte(0).Byte(0).Byte(1).Long(1);
    AdminConnectionWire(expected, kShown, 8);
    expected.Short(1).Text("");
    EXPECT_EQ(NBHexText(WireBytes(response)), NBHexText(expected.Bytes()));
    // The records themselves keep their passwords.
    EXPECT_EQ(Text(response.m_connections.FindConnection(8)->m_strPassword), "secret");

    auto read = NBReadAs<CNBRequestDataBaseListResp>(expected.Bytes());
    ASSERT_NE(read, nullptr);
    ASSERT_TRUE(read->m_projects);
    // A list made while reading belongs to the message, unlike one that was lent to it.
    EXPECT_TRUE(read->m_projects.IsOwned());
    EXPECT_EQ(read->m_projects.Get()->GetCount(), 1u);
    EXPECT_EQ(read->m_nServerKind, 1);
}

TEST(AdminLogMessages, LentProjectListOutlivesTheResponse) {
    CNBDbProjectList cache;
    cache.AddItem(new CNBDbProject);
    {
        CNBRequestDataBaseListResp response;
        response.m_projects.Lend(&cache);
        EXPECT_TRUE(response.BorrowsObjects());
        response.PrepareBuffer();
    }
    // The response has been written and destroyed by now. Had it deleted the lent list, this call
    // would touch a destroyed object and the cache would be destroyed a second time at the end of
    // the test.
    EXPECT_EQ(cache.GetCount(), 1u);
}

TEST(AdminLogMessages, AddEditAnswerDefaultsToAnExistingDirectory) {
    CNBRequestDeleteDataBase remove;
    CNBRequestAddEditDataBaseResp answer(remove);
    answer.Init();
    // The type comes from the request being answered, not from the response class, so one class
    // can answer several requests.
    EXPECT_EQ(answer.GetType(), kMsgTypeDeleteDataBase);
    EXPECT_EQ(NBHexText(WireBytes(answer)), NBHexText(NBResponseWire(84, -1).Byte(1).Bytes()));
    EXPECT_TRUE(answer.m_bDirectoryExists);
}

TEST(AdminLogMessages, FilteredPageChoicesAndSortColumns) {
    CNBRequestAdminFilteredLogListResp response;
    response.FillChoices(kLogKindWarning, kLogFilterOnly);
    EXPECT_EQ(response.m_kinds.GetCount(), 5);
    EXPECT_EQ(response.m_kinds.GetSelection(), 3);
    EXPECT_EQ(Text(*response.m_kinds.GetItemTextPtr(4)), "Unusual Activity");
    EXPECT_EQ(response.m_modes.GetItemId(1), 0);
    EXPECT_EQ(response.m_modes.GetSelection(), 3);
    EXPECT_EQ(Text(*response.m_modes.GetItemTextPtr(1)), "and More Severe");
    // 9 matches no kind, so the selection falls back to 0. The count stays at 5 because a second
    // call replaces the choices and does not add to them.
    response.FillChoices(9, 0);
    EXPECT_EQ(response.m_kinds.GetSelection(), 0);
    EXPECT_EQ(response.m_kinds.GetCount(), 5);

    CNBRequestAdminFilteredLogList request;
    // Pairs of the column sent and the column used. 5 and 6 change places, and the values outside
    // 1 to 6 (0, 7 and -1) fall back to column 1.
    const std::pair<int16_t, int32_t> columns[] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 4},
                                                   {5, 6}, {6, 5}, {7, 1}, {-1, 1}};
    for (auto [sent, used] : columns) {
        request.m_nSortColumn = sent;
        EXPECT_EQ(request.GetListSortColumn(), used) << sent;
    }
    // The request sets no page size, so this is the default.
    EXPECT_EQ(request.GetPageSizeUsed(), 500);
    // A lower number is more severe and a warning is level 3. "And more severe" therefore passes 1
    // but not 4, "and less severe" passes 5 but not 2, and "only" passes 3 alone.
    request.m_nLogKind = kLogKindWarning;
    request.m_nFilterMode = kLogFilterAndMoreSevere;
    EXPECT_TRUE(request.PassesFilter(1));
    EXPECT_FALSE(request.PassesFilter(4));
    request.m_nFilterMode = kLogFilterAndLessSevere;
    EXPECT_TRUE(request.PassesFilter(5));
    EXPECT_FALSE(request.PassesFilter(2));
    request.m_nFilterMode = kLogFilterOnly;
    EXPECT_TRUE(request.PassesFilter(3));
    EXPECT_FALSE(request.PassesFilter(4));

    // The int16 and the bool before the page's entries are written and read.
    CNBRequestAdminFilteredLogListResp empty;
    NBWireBuilder expected = NBResponseWire(148, -1);
    expected.Long(0).Long(-1).Long(0).Long(-1).Long(0).Long(0).Long(0).Long(0).Short(0).Byte(0);
    expected.Long(0);
    EXPECT_EQ(NBHexText(WireBytes(empty)), NBHexText(expected.Bytes()));
}

TEST(AdminLogMessages, HostileCountsAreRefused) {
    // The count promises 2147483647 entries, but no bytes follow it.
    NBWireBuilder log = NBResponseWire(80, -1).Short(1).Long(0x7FFFFFFF);
    EXPECT_NO_FATAL_FAILURE(NBExpectRefused(log, "log count"));
    NBWireBuilder projects = NBMessageWire(kMsgTypeAddEditDataBase, 0, -1).Long(-5);
    EXPECT_NO_FATAL_FAILURE(NBExpectRefused(projects, "negative project count"));
    NBWireBuilder cut = NBMessageWire(kMsgTypeAddEditDataBase, 0, -1).Long(1);
    // The 5000 stands where the length of the project's first text belongs, and the body ends
    // right after it.
    cut.RecordPart(1).Long(5000);
    EXPECT_NO_FATAL_FAILURE(NBExpectRefused(cut, "cut project"));
}

TEST(AdminRdbmsMessages, UpdateCarriesTheRecordBeforeTheId) {
    CNBRequestAdminUpdateRDBMSConnection update;
    AdminFillConnection(update.m_connection);
    update.m_nConnectionId = 7;
    NBWireBuilder expected = NBMessageWire(kMsgTypeAdminUpdateRDBMSConnection, 0, -1);
    AdminConnectionWire(expected, "******").Long(7);
    // What the client sends back is the mask; the message carries it as given.
    update.m_connection.m_strPassword = "******";
    EXPECT_EQ(NBHexText(WireBytes(update)), NBHexText(expected.Bytes()));

    // Written id first it does not read back as the same message.
    NBWireBuilder idFirst = NBMessageWire(kMsgTypeAdminUpdateRDBMSConnection, 0, -1).Long(7);
    // With the id in front, the reader takes 7 as the start of the record and every later member
    // is shifted by four bytes.
    AdminConnectionWire(idFirst, "******");
    int32_t answer = 0;
    std::unique_ptr<CNBRequest> read = NBReadServerMessage(idFirst, &answer);
    auto* typed = dynamic_cast<CNBRequestAdminUpdateRDBMSConnection*>(read.get());
    // The shifted body may be refused, give no message of this type, or give one with a wrong id.
    // The test accepts each of these, but not an id of 7. A null result is covered too, since
    // dynamic_cast of null gives null.
    EXPECT_TRUE(answer == kMessageReadRefused || !typed || typed->m_nConnectionId != 7);

    // The handler keeps the stored password where the mask came back.
    CNBDbRDBMSConnection stored;
    AdminFillConnection(stored);
    CNBReqBuffer body;
    NBWireBuilder record;
    AdminConnectionWire(record, "******").LoadInto(body);
    // The stored record holds "secret" and the incoming one the six-character mask, so the read
    // has to leave the password alone while taking the other members.
    ASSERT_TRUE(NBReadKeepingSecrets(stored, body, NBSecretForm::kMask));
    EXPECT_EQ(Text(stored.m_strPassword), "secret");
}

TEST(AdminRdbmsMessages, ConnectionDialogShowsTheMaskAndTheEmptyTrailingMembers) {
    CNBRequestAdminAddEditRDBMSConnectionResp response;
    AdminFillConnection(response.m_connection);
    response.m_dataSources.AddText("Sales");
    response.m_nConnectionId = 7;
    response.m_bUsedByActiveProject = true;
    NBWireBuilder expected = NBResponseWire(288, -1);
    AdminConnectionWire(expected, "******");
    // The list, the id 7 and the first byte are what the test set. The Byte(0), Short(1) and empty
    // text after them are defaults, which are written all the same.
    expected.Long(1).Text("Sales").Long(7).Byte(1).Byte(0).Short(1).Text("");
    EXPECT_EQ(NBHexText(WireBytes(response)), NBHexText(expected.Bytes()));

    // 350 is answered by the same class under its own type.
    CNBRequestUpdateOnRDBMSConnectionChange change;
    CNBRequestAdminAddEditRDBMSConnectionResp answer(change);
    EXPECT_EQ(answer.GetType(), kMsgTypeUpdateOnRDBMSConnectionChange);
    EXPECT_EQ(answer.m_nUnused, 1);

    CNBRequestTestConnectionResp tested;
    AdminFillConnection(tested.m_connection);
    tested.m_strReport = kAdminConnectionSucceededText;
    tested.m_nResult = kConnectionTestPassed;
    // A passed test is sent as 0, followed by the report with its line end, and the connection
    // comes last.
    NBWireBuilder t =
        NBResponseWire(287, -1).Long(0).Text("The RDBMS connection was successful.\r\n");
    AdminConnectionWire(t, "******");
    EXPECT_EQ(NBHexText(WireBytes(tested)), NBHexText(t.Bytes()));
}

TEST(AdminRdbmsMessages, ProjectDialogAnswers) {
    CNBRequestAdminAddEditProjectResp open;
    AdminFillConnection(open.m_project.m_connection);
    open.m_bProjectPathsAllowed = true;
    NBWireBuilder expected = NBResponseWire(298, -1);
    AdminProjectWire(expected, kShown);
    expected.Byte(1).Long(0).Byte(0).Long(0).Long(-1).Long(0).Byte(1);
    EXPECT_EQ(NBHexText(WireBytes(open)), NBHexText(expected.Bytes()));

    CNBRequestAdminUpdateEditProjectResp update;
    AdminFillConnection(update.m_project.m_connection);
    NBWireBuilder u = NBResponseWire(299, -1);
    AdminProjectWire(u, kShown);
    u.Byte(0).Long(0).Long(0).Long(-1).Long(0);
    EXPECT_EQ(NBHexText(WireBytes(update)), NBHexText(u.Bytes()));

    CNBRequestAdminAddEditProject request;
    NBWireBuilder r = NBMessageWire(298, 0, -1).Long(0).Long(-1).Long(-1);
    EXPECT_EQ(NBHexText(WireBytes(request)), NBHexText(r.Bytes()));

    CNBRequestAdminSaveEditProjectResp saved;
    EXPECT_EQ(NBHexText(WireBytes(saved)),
              NBHexText(NBResponseWire(300, -1).Text("").Byte(1).Bytes()));
}

/*
 * Checks how the server database records and their lists are written to and read from request
 * buffers, and how they copy, sort, count and compare. The Fill functions give a record known
 * values and the matching Bytes functions spell the same values out by hand in wire order, so a
 * value changed in one must be changed in its partner. ServerDbBytes and ServerDbClientBytes turn
 * a record into bytes for that comparison, the first with passwords as stored, the second with
 * them hidden. Later tests reuse the wire form as a snapshot to show that a record did not change.
 * Each test builds its own records, so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/archive.h"
#include "common/req_buffer.h"
#include "common/test_support.h"
#include "common/wire_test_builder.h"
#include "model/serverdb/db_project.h"
#include "model/serverdb/log_message.h"
#include "model/serverdb/project_info.h"
#include "model/serverdb/rdbms_connection.h"
#include "model/serverdb/secret_form.h"
#include "model/serverdb/server_db_location.h"
#include "model/serverdb/server_db_options.h"
#include "model/serverdb/server_user.h"

namespace {

// 2004-02-29 12:30:00 UTC in seconds after 0000-01-01.
constexpr double kServerDbLeapDay = 63245277000.0;

// The two limits, 50 and 2, differ from the defaults 999 and 1, so a member that is not written or
// read shows up in the bytes. Meant for a fresh connection: the choice is inserted, not set, so a
// second call would insert another.
void FillConnection(CNBDbRDBMSConnection& c, const char* password = "secret") {
    c.SetRecordID(7);
    c.m_nType = 1;
    c.m_strHostName = "db.example";
    c.m_strPort = "1521";
    c.m_strDataSource = "ORCL";
    c.m_strUserName = "scott";
    c.m_strPassword = password;
    c.m_nMaxConnections = 50;
    c.m_nMinConnections = 2;
    c.m_strOptions = "opt=1";
    c.m_choices.InsertItem(-1, 4, "Pick");
}

// The port goes out twice, after the host name and again after the two limits, and both copies
// must agree. The form ends with the choices: count 1, then -1, then key 4 with its text. That -1
// is also written for an empty list, so it is not the first argument of InsertItem.
NBWireBuilder ConnectionBytes(const std::string& password = "secret") {
    NBWireBuilder b;
    b.RecordPart(7).Short(1).Text("db.example").Text("1521").Text("ORCL").Text("scott");
    b.Text(password).Long(50).Long(2).Text("1521").Text("opt=1");
    return b.Long(1).Long(-1).Long(4).Text("Pick");
}

// The connection id 7 equals the record id that FillConnection gives to the nested connection. The
// parameter for the list order exists for the list test, which needs projects that differ in it.
void FillProject(CNBDbProject& p, int16_t order = 3) {
    p.SetRecordID(12);
    p.m_strDescription = "Tracker";
    p.m_strDirectory = "tracker";
    p.m_nListOrder = order;
    p.m_bWebLogin = false;
    p.m_bCompactOnce = true;
    p.m_nProjectType = CNBDbProject::kRDBMSProject;
    p.m_nConnectionId = 7;
    p.m_strProjectName = "TRK";
    p.m_strProjectUUID = "{uuid}";
    p.m_strProjectVersion = "7.0";
    p.m_strNotes = "n";
    p.m_nSessionCount = 4;
    p.m_bNeedsUpgrade = true;
    p.m_nLoadStatus = 5;
    p.m_strLoadStatusText = "Loading";
    FillConnection(p.m_connection);
}

// Of the five flag bytes after the list order, the second is the web login, turned off, and the
// fifth is the compact flag, turned on; the other three keep their defaults 1, 1 and 0. The
// session count follows the load status text, and the whole connection record, with its own record
// part, closes the form. The password is passed on to that connection.
NBWireBuilder ProjectBytes(const std::string& password = "secret", int16_t order = 3) {
    NBWireBuilder b;
    b.RecordPart(12).Text("Tracker").Text("tracker").Short(order);
    b.Byte(1).Byte(0).Byte(1).Byte(0).Byte(1).Short(2).Long(7);
    b.Text("TRK").Text("{uuid}").Text("7.0").Text("n").Byte(1).Long(5).Text("Loading").Long(4);
    return b.Cat(ConnectionBytes(password));
}

// The four passwords sp, mp, kp and la all differ, so two of them swapped on the wire or in a copy
// would be noticed.
void FillOptions(CServerDbOptions& o) {
    o.m_nWebTimeout = 30;
    o.m_nServerDbLogLevel = 1;
    o.m_nSystemLogLevel = 2;
    o.m_nEmailLogLevel = 3;
    o.m_strLogEmailAddress = "log@x";
    o.m_bSmtpEnabled = true;
    o.m_strSmtpHost = "smtp";
    o.m_strSmtpUserName = "su";
    o.m_strSmtpPassword = "sp";
    o.m_bMapiEnabled = true;
    o.m_strMapiPassword = "mp";
    o.m_strMapiProfile = "prof";
    o.m_strWebWelcome = "hi";
    o.m_bMapiPaused = true;
    o.m_strReturnEmailAddress = "ret@x";
    o.m_bWarnIfNotService = false;
    o.m_nEmailAddressType = 2;
    o.m_nSoapTimeout = 20;
    o.m_bUseCipher = true;
    o.m_strAccountServerPassword = "kp";
    o.m_nUserCacheRefresh = 4;
    o.m_strLocalAdminPassword = "la";
}

// Each password is a parameter of its own because the client form hides them one by one and an
// empty one stays empty. Three of the bytes written as 0 belong to members that FillOptions does
// not set: the one after the SMTP flag, the one before the paused flag and the one after the
// return address.
NBWireBuilder OptionsBytes(const std::string& smtp, const std::string& mapi,
                           const std::string& account, const std::string& admin) {
    NBWireBuilder b;
    b.Short(30).Short(1).Short(2).Short(3).Text("log@x").Byte(1).Byte(0);
    b.Text("smtp").Text("su").Text(smtp).Byte(1).Text(mapi).Text("prof").Text("hi");
    b.Byte(0).Byte(1).Text("ret@x").Byte(0).Byte(0).Short(2).Short(20).Byte(1);
    return b.Text(account).Short(4).Text(admin);
}

// Type and vendor are numbered separately: kOracle is 3 on the wire and kVendorOracle is 1. A
// stored connection has yet another numbering, in which Oracle is type 1.
void FillLocation(CServerDbLocation& l) {
    l.m_nType = CServerDbLocation::kOracle;
    l.m_strDataSource = "svc";
    l.m_strUserName = "u";
    l.m_strPassword = "pw";
    l.m_strOptions = "o";
    l.m_strDirectory = "ServerDB";
    l.m_nVendor = CServerDbLocation::kVendorOracle;
    l.m_strHostName = "h";
    l.m_strPort = "1521";
}

// The vendor is not next to the type: it stands between the directory and the host name, so the
// host and port come last.
NBWireBuilder LocationBytes(const std::string& password = "pw") {
    NBWireBuilder b;
    b.Short(3).Text("svc").Text("u").Text(password).Text("o").Text("ServerDB").Short(1);
    return b.Text("h").Text("1521");
}

// The server form carries passwords as stored. Anything with a WriteMembersToReqBuffer fits, which
// is why records with and without passwords share this helper.
template <class T>
std::vector<uint8_t> ServerDbBytes(const T& record) {
    CNBReqBuffer buffer;
    record.WriteMembersToReqBuffer(buffer);
    return NBBodyBytes(buffer);
}

// The client form has the same layout as the server form; only the text in place of a password
// that is set differs. That is why the same Bytes functions can check both.
template <class T>
std::vector<uint8_t> ServerDbClientBytes(const T& record) {
    CNBReqBuffer buffer;
    record.WriteMembersForClient(buffer);
    return NBBodyBytes(buffer);
}

}  // namespace

// The expected bytes are built by hand and not by a round trip, because a writer and a reader that
// share the same wrong order would still agree with each other.
TEST(ServerDbRecordsTest, WireFormsInTheirOwnOrder) {
    CNBDbRDBMSConnection connection;
    FillConnection(connection);
    EXPECT_EQ(ServerDbBytes(connection), ConnectionBytes().Bytes());

    CNBDbProject project;
    FillProject(project);
    EXPECT_EQ(ServerDbBytes(project), ProjectBytes().Bytes());

    CServerDbOptions options;
    FillOptions(options);
    EXPECT_EQ(ServerDbBytes(options), OptionsBytes("sp", "mp", "kp", "la").Bytes());

    CServerDbLocation location;
    FillLocation(location);
    EXPECT_EQ(ServerDbBytes(location), LocationBytes().Bytes());

    CNBLogMessage entry;
    entry.SetRecordID(3);
    // The date goes out as a flag byte and a double that counts seconds. This moment is 732005
    // days after 0000-01-01, so 732005 * 86400 + 45000 for 12:30 gives 63245277000, the constant
    // expected below.
    entry.m_logDate.SetDateTime(2004, 2, 29, 12, 30, 0);
    entry.m_nLogLevel = 5;
    entry.m_strMessage = "started";
    entry.m_nErrorNumber = -2;
    entry.m_strDatabaseName = "Server Database";
    entry.m_strUserName = "admin";
    NBWireBuilder log;
    log.RecordPart(3).Date(true, kServerDbLeapDay).Short(5).Text("started").Long(-2);
    log.Text("Server Database").Text("admin");
    EXPECT_EQ(ServerDbBytes(entry), log.Bytes());

    CNBServerUser user;
    user.SetRecordID(9);
    // The modified mark travels in the record part, so the expected bytes pass true there. The
    // other records in this test are not marked and use the builder's default.
    user.SetModified();
    user.m_strUserName = "ann";
    user.m_strPassword = "stored";
    EXPECT_EQ(ServerDbBytes(user),
              NBWireBuilder().RecordPart(9, true).Text("ann").Text("stored").Bytes());

    // The identification travels as its record part alone.
    CNBProjectInfo info;
    info.SetRecordID(4);
    info.m_nProjectId = 8;
    info.m_strName = "TRK";
    info.m_strUUID = "{u}";
    EXPECT_EQ(ServerDbBytes(info), NBWireBuilder().RecordPart(4).Bytes());
}

// Fixes the values of records nobody has filled in. A changed default would reach the other side
// of the wire unnoticed by the tests that set their members.
TEST(ServerDbRecordsTest, Defaults) {
    CNBDbRDBMSConnection connection;
    NBWireBuilder c;
    c.RecordPart(-1).Short(0).Text("").Text("").Text("").Text("").Text("").Long(999).Long(1);
    c.Text("").Text("").Long(0).Long(-1);
    EXPECT_EQ(ServerDbBytes(connection), c.Bytes());

    CNBDbProject project;
    NBWireBuilder p;
    p.RecordPart(-1).Text("").Text("").Short(0).Byte(1).Byte(1).Byte(1).Byte(0).Byte(0).Short(1);
    // The builder for the default connection is appended here, since a project always carries its
    // connection, even when its connection id is 0.
    p.Long(0).Text("").Text("").Text("").Text("").Byte(0).Long(0).Text("").Long(0).Cat(c);
    EXPECT_EQ(ServerDbBytes(project), p.Bytes());

    CServerDbOptions options;
    NBWireBuilder o;
    o.Short(15).Short(0).Short(0).Short(0).Text("").Byte(0).Byte(0).Text("").Text("").Text("");
    o.Byte(0).Text("").Text("").Text("").Byte(0).Byte(0).Text("").Byte(0).Byte(1).Short(1);
    o.Short(10).Byte(0).Text("").Short(2).Text("");
    EXPECT_EQ(ServerDbBytes(options), o.Bytes());

    CServerDbLocation location;
    // Filled first so that Clear has something to remove. Type and vendor must both return to 0
    // and the texts to empty.
    FillLocation(location);
    location.Clear();
    NBWireBuilder l;
    l.Short(0).Text("").Text("").Text("").Text("").Text("").Short(0).Text("").Text("");
    EXPECT_EQ(ServerDbBytes(location), l.Bytes());

    CNBLogMessageFilteredList page;
    EXPECT_TRUE(page.m_bOwnsItems);
    // Sort column 0 means unsorted: a new page keeps its entries in the order they were added
    // until SetSortColumn picks a column.
    EXPECT_EQ(page.GetSortColumn(), 0);
    EXPECT_TRUE(page.IsAscending());
}

// Reading stores the port twice and the later text wins. The data source lies between the two
// ports, so checking it shows that the first port was still consumed and the members after it did
// not shift.
TEST(ServerDbRecordsTest, SecondPortIsTheOneKept) {
    NBWireBuilder b;
    b.RecordPart(7).Short(0).Text("").Text("first").Text("dsn").Text("").Text("");
    b.Long(9).Long(1).Text("second").Text("").Long(0).Long(-1);
    CNBReqBuffer buffer;
    b.LoadInto(buffer);
    CNBDbRDBMSConnection connection;
    ASSERT_TRUE(connection.ReadMembersFromReqBuffer(buffer));
    EXPECT_EQ(Text(connection.m_strPort), "second");
    EXPECT_EQ(Text(connection.m_strDataSource), "dsn");
}

TEST(ServerDbRecordsTest, ClientFormsShowThePlaceholder) {
    // The placeholder is eight asterisks and the mask written by WriteMembersMasked is six. The
    // two lengths matter when the answer comes back, because they tell the reader what was shown.
    const std::string shown = Text(PasswordPlaceholder);
    CNBDbRDBMSConnection connection;
    FillConnection(connection);
    EXPECT_EQ(ServerDbClientBytes(connection), ConnectionBytes(shown).Bytes());
    CNBReqBuffer masked;
    connection.WriteMembersMasked(masked);
    EXPECT_EQ(NBBodyBytes(masked), ConnectionBytes("******").Bytes());

    CNBDbProject project;
    FillProject(project);
    EXPECT_EQ(ServerDbClientBytes(project), ProjectBytes(shown).Bytes());

    CServerDbOptions options;
    FillOptions(options);
    // Emptied to show that one unset password among four stays empty while the other three turn
    // into the placeholder.
    options.m_strMapiPassword.Empty();
    EXPECT_EQ(ServerDbClientBytes(options), OptionsBytes(shown, "", shown, shown).Bytes());

    CServerDbLocation location;
    FillLocation(location);
    EXPECT_EQ(ServerDbClientBytes(location), LocationBytes(shown).Bytes());

    // An empty password stays empty, so "none" and "set" differ.
    connection.m_strPassword.Empty();
    EXPECT_EQ(ServerDbClientBytes(connection), ConnectionBytes("").Bytes());
    // The server form is untouched by the client forms.
    connection.m_strPassword = "secret";
    EXPECT_EQ(ServerDbBytes(connection), ConnectionBytes().Bytes());
}

TEST(ServerDbRecordsTest, AnswersKeepTheStoredPasswordOnlyWhereShown) {
    // The stored password is kept only if the text sent back equals exactly what was shown. Six
    // asterisks mean unchanged after the mask, but after the placeholder they are a new password
    // of six asterisks. An empty answer clears the password.
    struct Case {
        const char* sent;
        NBSecretForm shownAs;
        const char* kept;
    };
    const Case cases[] = {
        {"********", NBSecretForm::kPlaceholder, "secret"},
        {"other", NBSecretForm::kPlaceholder, "other"},
        {"", NBSecretForm::kPlaceholder, ""},
        {"******", NBSecretForm::kPlaceholder, "******"},
        {"******", NBSecretForm::kMask, "secret"},
        {"*****", NBSecretForm::kMask, "*****"},
        {"********", NBSecretForm::kMask, "********"},
        {"changed", NBSecretForm::kMask, "changed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        CNBDbRDBMSConnection stored;
        FillConnection(stored);
        CNBReqBuffer buffer;
        ConnectionBytes(c.sent).LoadInto(buffer);
        // The caller has to say which form the other side was shown, since the buffer does not
        // tell. A wrong choice here would store the asterisks themselves as the password.
        ASSERT_TRUE(NBReadKeepingSecrets(stored, buffer, c.shownAs));
        EXPECT_EQ(Text(stored.m_strPassword), c.kept);
        // The answer carries its own choice and the stored record already had one. A count of 1
        // shows that reading replaces the choices and does not add to them.
        EXPECT_EQ(stored.m_choices.GetCount(), 1);
    }
}

TEST(ServerDbRecordsTest, EveryRecordKeepsItsStoredPasswordsOnThePlaceholder) {
    const std::string shown = Text(PasswordPlaceholder);
    CServerDbOptions options;
    FillOptions(options);
    CNBReqBuffer sent;
    // The four passwords are decided separately: two placeholders keep sp and kp, a new text
    // replaces mp, and an empty text clears the local administrator's password.
    OptionsBytes(shown, "new mapi", shown, "").LoadInto(sent);
    ASSERT_TRUE(options.ReadMembersFromClient(sent));
    EXPECT_EQ(Text(options.m_strSmtpPassword), "sp");
    EXPECT_EQ(Text(options.m_strMapiPassword), "new mapi");
    EXPECT_EQ(Text(options.m_strAccountServerPassword), "kp");
    EXPECT_EQ(Text(options.m_strLocalAdminPassword), "");

    CServerDbLocation location;
    FillLocation(location);
    CNBReqBuffer back;
    LocationBytes(shown).LoadInto(back);
    ASSERT_TRUE(location.ReadMembersFromClient(back));
    EXPECT_EQ(Text(location.m_strPassword), "pw");

    CNBDbProject project;
    FillProject(project);
    CNBReqBuffer edited;
    // The placeholder sits inside the nested connection, so the project has to pass the keeping of
    // secrets down to it. The changed list order 9 shows that the rest of the answer is still
    // taken over.
    ProjectBytes(shown, 9).LoadInto(edited);
    ASSERT_TRUE(project.ReadMembersFromClient(edited));
    EXPECT_EQ(Text(project.m_connection.m_strPassword), "secret");
    EXPECT_EQ(project.m_nListOrder, 9);

    // A refused answer leaves nothing to keep.
    CNBDbRDBMSConnection connection;
    FillConnection(connection);
    CNBReqBuffer cut;
    // The message ends right after the 40 that stands where the host name should begin, so the
    // read fails in the middle of the record.
    NBWireBuilder().RecordPart(7).Short(1).Long(40).LoadInto(cut);
    EXPECT_FALSE(connection.ReadMembersFromClient(cut));
}

// Sorting happens while the list is read. Projects 20 to 23 arrive with the orders 3, 1, 3 and 2
// and end up as 21, 23, 20, 22; the two with order 3 keep the order in which they arrived.
TEST(ServerDbRecordsTest, ProjectListReadsInListOrder) {
    NBWireBuilder b;
    b.Long(4);
    const int16_t orders[] = {3, 1, 3, 2};
    for (int i = 0; i < 4; ++i) {
        NBWireBuilder one = ProjectBytes("secret", orders[i]);
        std::vector<uint8_t> bytes = one.Bytes();
        // The record id comes first with its low byte in front, so replacing one byte is enough
        // while the ids stay below 256; the other three bytes are already 0 from id 12.
        bytes[0] = static_cast<uint8_t>(20 + i);  // record id
        b.Append(bytes);
    }
    CNBReqBuffer buffer;
    b.LoadInto(buffer);
    CNBDbProjectList list;
    ASSERT_TRUE(list.ReadFromReqBuffer(buffer));
    ASSERT_EQ(list.GetCount(), 4u);
    const int32_t ids[] = {21, 23, 20, 22};
    // List positions count from 1 while the array counts from 0, hence the i - 1.
    for (ArrayIndexT i = 1; i <= 4; ++i) {
        EXPECT_EQ(list.GetProjectAt(i)->GetRecordID(), ids[i - 1]);
    }
    EXPECT_EQ(list.FindProject(23)->m_nListOrder, 2);

    CNBReqBuffer client;
    list.WriteForClient(client);
    NBWireBuilder expected;
    expected.Long(4);
    // Projects go out in sorted order, not in the order they arrived, so the expected bytes are
    // put together along the sorted ids.
    for (int32_t id : ids) {
        std::vector<uint8_t> bytes =
            ProjectBytes(Text(PasswordPlaceholder), list.FindProject(id)->m_nListOrder).Bytes();
        bytes[0] = static_cast<uint8_t>(id);
        expected.Append(bytes);
    }
    EXPECT_EQ(NBBodyBytes(client), expected.Bytes());

    // Comparing the two lists as bytes covers their order as well as the content of each project,
    // including the stored passwords.
    CNBDbProjectList copy;
    ASSERT_TRUE(copy.CopyFrom(list));
    CNBReqBuffer a;
    CNBReqBuffer c;
    list.WriteToReqBuffer(a);
    copy.WriteToReqBuffer(c);
    EXPECT_EQ(NBBodyBytes(a), NBBodyBytes(c));
}

TEST(ServerDbRecordsTest, ListsRefuseHostileCountsAndBrokenRecords) {
    struct Case {
        const char* name;
        NBWireBuilder bytes;
    };
    NBWireBuilder oneGoodOneCut;
    // Announces two records and holds one whole connection and the start of a second, so the
    // failure comes only after a record has already been read.
    oneGoodOneCut.Long(2).Cat(ConnectionBytes()).RecordPart(8).Short(0).Long(1000);
    const Case cases[] = {
        {"absent", NBWireBuilder().Long(-1)},
        {"negative", NBWireBuilder().Long(-2)},
        {"huge", NBWireBuilder().Long(0x7FFFFFFF)},
        {"more than the message holds", NBWireBuilder().Long(3).Cat(ConnectionBytes())},
        {"second record cut", oneGoodOneCut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNBDbRDBMSConnectionList connections;
        // The list starts with an entry, so a count of 0 afterwards proves that a refused read
        // drops what was there before as well as any record read before the failure.
        connections.AddItem(new CNBDbRDBMSConnection);
        CNBReqBuffer buffer;
        c.bytes.LoadInto(buffer);
        EXPECT_FALSE(connections.ReadFromReqBuffer(buffer));
        EXPECT_EQ(connections.GetCount(), 0u);

        CNBDbProjectList projects;
        // Loaded again for each list, because the read before it has already consumed part of the
        // buffer. The records in it are connections, but each kind of list has to refuse these
        // bytes.
        c.bytes.LoadInto(buffer);
        EXPECT_FALSE(projects.ReadFromReqBuffer(buffer));
        CNBLogMessageFilteredList log;
        c.bytes.LoadInto(buffer);
        EXPECT_FALSE(log.ReadFromReqBuffer(buffer));
        EXPECT_EQ(log.GetCount(), 0u);

        CNBServerUserList users;
        users.AddItem(new CNBServerUser);
        c.bytes.LoadInto(buffer);
        EXPECT_FALSE(users.ReadFromReqBuffer(buffer));
        EXPECT_EQ(users.GetCount(), 0u);
    }
}

TEST(ServerDbRecordsTest, CopiesGoThroughTheWire) {
    CNBDbProject project;
    FillProject(project);
    // Clones and copies go through the server form, so passwords arrive as stored and not as the
    // placeholder. It also means that a member missing from the wire form would be missing from
    // the copy.
    std::unique_ptr<CNBDbProject> clone = project.Clone();
    ASSERT_TRUE(clone);
    EXPECT_EQ(ServerDbBytes(*clone), ProjectBytes().Bytes());

    CNBDbRDBMSConnection connection;
    ASSERT_TRUE(connection.CopyFrom(project.m_connection));
    ASSERT_TRUE(connection.CopyFrom(project.m_connection));  // choices replaced, not added
    EXPECT_EQ(ServerDbBytes(connection), ConnectionBytes().Bytes());
    EXPECT_EQ(ServerDbBytes(*connection.Clone()), ConnectionBytes().Bytes());

    CNBDbRDBMSConnectionList list;
    // release gives up the unique_ptr's hold on the clone, and the list has it from then on.
    // Without it the connection would be deleted at the end of this statement.
    list.AddItem(connection.Clone().release());
    CNBDbRDBMSConnectionList copy;
    // An entry that must be gone afterwards: CopyFrom replaces the content of the list, so the
    // count has to be 1 and not 2.
    copy.AddItem(new CNBDbRDBMSConnection);
    ASSERT_TRUE(copy.CopyFrom(list));
    ASSERT_EQ(copy.GetCount(), 1u);
    EXPECT_EQ(ServerDbBytes(*copy.FindConnection(7)), ConnectionBytes().Bytes());

    CServerDbOptions options;
    FillOptions(options);
    CServerDbOptions other;
    // CopyTo runs the other way from CopyFrom: the object it is called on is the source and the
    // argument is overwritten.
    ASSERT_TRUE(options.CopyTo(other));
    EXPECT_EQ(ServerDbBytes(other), OptionsBytes("sp", "mp", "kp", "la").Bytes());

    CServerDbLocation location;
    FillLocation(location);
    CServerDbLocation target;
    ASSERT_TRUE(location.CopyTo(target));
    EXPECT_EQ(ServerDbBytes(target), LocationBytes().Bytes());
}

// Records start with int32 byte byte, the record part, while the options have none and start with
// their first member. The signature notices a member added, dropped or changed in type, but not
// two neighbours of the same type that swapped places; the distinct values in the wire form test
// catch those.
TEST(ServerDbRecordsTest, SignaturesSpellTheWireForms) {
    CNBDbRDBMSConnection connection;
    EXPECT_EQ(NBMemberSignature(connection),
              "int32 byte byte int16 text text text text text int32 int32 text text list");
    CServerDbOptions options;
    EXPECT_EQ(NBMemberSignature(options),
              "int16 int16 int16 int16 text byte byte text text text byte text text text byte "
              "byte text byte byte int16 int16 byte text int16 text");
    CNBLogMessage entry;
    EXPECT_EQ(NBMemberSignature(entry), "int32 byte byte byte double int16 text int32 text text");
}

TEST(ServerDbRecordsTest, ServerUserPasswordReachesTheProgramAsThePlaceholder) {
    const std::string shown = Text(PasswordPlaceholder);
    CNBServerUserList users;
    // The pointer stays in use after AddItem: the list keeps this very object, so the changes read
    // into it below show up when the list is written again.
    auto* user = new CNBServerUser;
    user->SetRecordID(3);
    user->m_strUserName = "ann";
    user->m_strPassword = "stored";
    users.AddItem(user);
    // A user with default values has no password, and its empty text must go out empty and not as
    // the placeholder.
    users.AddItem(new CNBServerUser);

    CNBReqBuffer client;
    users.WriteForClient(client);
    NBWireBuilder expected;
    expected.Long(2).RecordPart(3).Text("ann").Text(shown).RecordPart(-1).Text("").Text("");
    EXPECT_EQ(NBBodyBytes(client), expected.Bytes());

    CNBReqBuffer back;
    NBWireBuilder().RecordPart(3).Text("ann2").Text(shown).LoadInto(back);
    ASSERT_TRUE(user->ReadMembersFromClient(back));
    EXPECT_EQ(Text(user->m_strUserName), "ann2");
    EXPECT_EQ(Text(user->m_strPassword), "stored");

    CNBReqBuffer server;
    users.WriteToReqBuffer(server);
    // Writing leaves the buffer's position at the end, so it has to go back to the start of the
    // body before the list can be read from it.
    server.RewindToBody();
    CNBServerUserList read;
    ASSERT_TRUE(read.ReadFromReqBuffer(server));
    ASSERT_EQ(read.GetCount(), 2u);
    // The server form has to bring the real password back. The placeholder here would mean that
    // the client form had been used or that the answer above had overwritten the password.
    EXPECT_EQ(Text(read.GetUserAt(1)->m_strPassword), "stored");
    read.EmptyListAndDeleteContents();
    EXPECT_EQ(read.GetCount(), 0u);
}

// Whether the identification is new depends on the project id and not on the record id: record id
// 5 alone still counts as new, and record id -1 with project id 2 does not.
TEST(ServerDbRecordsTest, ProjectInfoIsNewUntilItHasAProjectId) {
    CNBProjectInfo info;
    info.SetRecordID(5);
    EXPECT_TRUE(info.IsNew());
    EXPECT_EQ(info.m_nServerDbId, -1);
    info.m_nProjectId = 2;
    info.SetRecordID(-1);
    EXPECT_FALSE(info.IsNew());
}

namespace {

// The key as the administration program sends it: the first letter highest.
int32_t OptionKey(const char* letters) {
    // Unsigned, so that shifting a letter into the top byte cannot overflow a signed value; the
    // cast keeps a negative char from filling the upper bits. WTIM has the codes 57, 54, 49 and 4D
    // in hex and gives 0x5754494D. The text must have at least four characters.
    uint32_t key = 0;
    for (int i = 0; i < 4; ++i) {
        key = key << 8 | static_cast<uint8_t>(letters[i]);
    }
    return static_cast<int32_t>(key);
}

using OptionSeen = std::string (*)(const CServerDbOptions&);

}  // namespace

// Each lambda reads one option back as text, so a single table can compare numbers, flags and
// texts; a flag becomes 0 or 1. They must stay without captures, or they would no longer convert
// to the plain function pointer in OptionSeen.
TEST(ServerDbRecordsTest, SetOptionFromKeyAppliesEachKindOfOption) {
    const OptionSeen web = [](const CServerDbOptions& o) {
        return std::to_string(o.m_nWebTimeout);
    };
    const OptionSeen soap = [](const CServerDbOptions& o) {
        return std::to_string(o.m_nSoapTimeout);
    };
    const OptionSeen smtp = [](const CServerDbOptions& o) {
        return std::to_string(o.m_bSmtpEnabled);
    };
    const OptionSeen warn = [](const CServerDbOptions& o) {
        return std::to_string(o.m_bWarnIfNotService);
    };
    const OptionSeen cipher = [](const CServerDbOptions& o) {
        return std::to_string(o.m_bUseCipher);
    };
    const OptionSeen address = [](const CServerDbOptions& o) {
        return Text(o.m_strLogEmailAddress);
    };
    const OptionSeen account = [](const CServerDbOptions& o) {
        return Text(o.m_strAccountServerPassword);
    };
    const OptionSeen level = [](const CServerDbOptions& o) {
        return std::to_string(o.m_nServerDbLogLevel);
    };
    const OptionSeen refresh = [](const CServerDbOptions& o) {
        return std::to_string(o.m_nUserCacheRefresh);
    };
    // Status 0 means that the key is known, 1 that it is not, and 3 that the value was empty or
    // null. Status 3 does not mean that nothing happened: the empty value is still applied, so a
    // text becomes empty and a number is treated as 0.
    struct Case {
        const char* key;
        const char* value;
        int32_t status;
        OptionSeen seen;  // null: nothing may change
        const char* expected;
    };
    // Timeouts are limited to a range: WTIM to 5 through 1440, STIM to 2 through 1440. An empty
    // WTIM counts as 0 and is therefore raised to 5. SDLL is cut to 16 bits, so 65539, which is
    // 65536 + 3, becomes 3. SUPW is accepted without changing anything, and keys distinguish case,
    // so wtim is unknown.
    const Case cases[] = {
        {"WTIM", "3", 0, web, "5"},
        {"WTIM", "5", 0, web, "5"},
        {"WTIM", "5000", 0, web, "1440"},
        {"WTIM", "", 3, web, "5"},
        {"STIM", "0", 0, soap, "2"},
        {"STIM", "7", 0, soap, "7"},
        {"STIM", "1441", 0, soap, "1440"},
        {"SMTP", "0", 0, smtp, "0"},
        {"SMTP", "1", 0, smtp, "1"},
        {"SWRN", "0", 0, warn, "1"},
        {"UTEN", "0", 0, cipher, "0"},
        {"UTEN", "1", 0, cipher, "1"},
        {"EMAD", "", 3, address, ""},
        {"EMAD", nullptr, 3, address, ""},
        {"EMAD", "ops@x", 0, address, "ops@x"},
        {"KHPW", "kh", 0, account, "kh"},
        {"SDLL", "65539", 0, level, "3"},
        {"KHUC", "", 3, refresh, "0"},
        {"SUPW", "x", 0, nullptr, ""},
        {"XXXX", "1", 1, nullptr, ""},
        {"wtim", "30", 1, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + (c.value ? c.value : "(null)"));
        CServerDbOptions options;
        // Both values differ from the defaults, so that clearing the address or turning the cipher
        // off is visible as a change.
        options.m_strLogEmailAddress = "old@x";
        options.m_bUseCipher = true;
        CServerDbOptions before;
        ASSERT_TRUE(options.CopyTo(before));
        EXPECT_EQ(options.SetOptionFromKey(OptionKey(c.key), c.value), c.status);
        if (c.seen) {
            EXPECT_EQ(c.seen(options), c.expected);
        } else {
            // With no single option to look at, the whole record is compared with the copy taken
            // before the call, which would reveal a change to any option on the wire.
            EXPECT_EQ(ServerDbBytes(options), ServerDbBytes(before));
        }
    }
}

TEST(ServerDbRecordsTest, ClearFlagFromKeyTurnsOffOnlyTheNamedFlag) {
    CServerDbOptions options;
    options.m_bSmtpEnabled = true;
    // The bystander: it is on and not named by either key, so it has to be still on at the end.
    options.m_bMapiEnabled = true;
    options.m_bUseCipher = true;
    options.ClearFlagFromKey(OptionKey("SMTP"));
    options.ClearFlagFromKey(OptionKey("UTEN"));
    EXPECT_FALSE(options.m_bSmtpEnabled);
    EXPECT_FALSE(options.m_bUseCipher);
    EXPECT_TRUE(options.m_bMapiEnabled);
    CServerDbOptions before;
    ASSERT_TRUE(options.CopyTo(before));
    options.ClearFlagFromKey(OptionKey("HOST"));
    // SDLL is a key that SetOptionFromKey knows, but it sets a number and not a flag, so clearing
    // it must leave the log level alone.
    options.ClearFlagFromKey(OptionKey("SDLL"));
    EXPECT_EQ(ServerDbBytes(options), ServerDbBytes(before));
}

TEST(ServerDbRecordsTest, UserCacheRefreshSeconds) {
    // Choices 1 to 5 stand for fixed times from one minute to one hour. Values outside that range
    // give 300 seconds, the same as the default choice 2. This covers the 0 that an empty KHUC
    // value stores.
    const std::pair<int16_t, int32_t> cases[] = {{1, 60},   {2, 300}, {3, 600}, {4, 1800},
                                                 {5, 3600}, {0, 300}, {6, 300}, {-1, 300}};
    for (const auto& [choice, seconds] : cases) {
        CServerDbOptions options;
        options.m_nUserCacheRefresh = choice;
        EXPECT_EQ(options.GetUserCacheRefreshSeconds(), seconds) << choice;
    }
}

TEST(ServerDbRecordsTest, SetDbPathDropsTrailingDotsAndBlanks) {
    // Dots and blanks are removed from the end in any mixture until another character is met: the
    // text x. . loses a dot, a blank and a dot. A text made only of them becomes empty, while a
    // leading dot and inner blanks stay.
    const std::pair<const char*, const char*> cases[] = {
        {"x. .", "x"}, {"sales", "sales"}, {"/srv/a b", "/srv/a b"}, {". . ", ""}, {".x", ".x"}};
    for (const auto& [given, kept] : cases) {
        CNBDbProject project;
        project.SetDbPath(given);
        EXPECT_EQ(Text(project.m_strDirectory), kept) << given;
    }
    CNBDbProject project;
    project.SetDbPath("kept");
    // Null leaves the directory as it was, unlike an empty text, which would be a new value.
    project.SetDbPath(nullptr);
    EXPECT_EQ(Text(project.m_strDirectory), "kept");
}

namespace {

// The caller owns the result until it hands it to a list or a unique_ptr. The list order stays at
// the default 0, so projects made here keep the order in which they are added.
CNBDbProject* NewProject(int32_t id, const char* directory, const char* name, int16_t type) {
    auto* p = new CNBDbProject;
    p->SetRecordID(id);
    p->m_strDirectory = directory;
    p->m_strProjectName = name;
    p->m_nProjectType = type;
    return p;
}

}  // namespace

TEST(ServerDbRecordsTest, ProjectUniquenessByDirectoryAndRdbmsName) {
    CNBDbProjectList list;
    CNBDbProject* sales = NewProject(1, "/srv/sales", "Sales", CNBDbProject::kNativeProject);
    list.AddInListOrder(sales);
    list.AddInListOrder(NewProject(2, "/srv/db", "Shared", CNBDbProject::kRDBMSProject));
    struct Case {
        const char* directory;
        const char* name;
        int16_t type;
        bool unique;
    };
    // A native project may repeat a name but not a directory. An RDBMS project may not repeat a
    // name, even that of a native project, as the second row shows. Both comparisons distinguish
    // case.
    const Case cases[] = {
        {"/srv/other", "Sales", CNBDbProject::kNativeProject, true},
        {"/srv/other", "Sales", CNBDbProject::kRDBMSProject, false},
        {"/srv/other", "Shared", CNBDbProject::kRDBMSProject, false},
        {"/srv/other", "shared", CNBDbProject::kRDBMSProject, true},
        {"/srv/sales", "New", CNBDbProject::kNativeProject, false},
        {"/srv/Sales", "New", CNBDbProject::kNativeProject, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.directory) + " " + c.name);
        // The candidate is only compared and not added to the list, so the unique_ptr deletes it
        // after each row.
        std::unique_ptr<CNBDbProject> candidate(NewProject(-1, c.directory, c.name, c.type));
        EXPECT_EQ(list.IsProjectUnique(*candidate), c.unique);
    }
    // A project is not its own duplicate, and an empty list has none.
    EXPECT_TRUE(list.IsProjectUnique(*sales));
    CNBDbProjectList empty;
    EXPECT_TRUE(empty.IsProjectUnique(*sales));
}

TEST(ServerDbRecordsTest, AProjectTheListCannotTakeIsDeleted) {
    // Reports its own deletion through the flag. This relies on the virtual destructor of the
    // base, because the list knows the object only as a CNBDbProject.
    struct CountedProject : CNBDbProject {
        explicit CountedProject(bool* deleted) : m_pDeleted(deleted) {}
        ~CountedProject() override { *m_pDeleted = true; }
        bool* m_pDeleted;
    };
    CNBDbProjectList list;
    bool deleted = false;
    {
        // A locked list refuses to insert.
        LArrayLock lock(list);
        // The call takes over the project even when it returns false, so a caller must not delete
        // it again or use it afterwards.
        EXPECT_FALSE(list.AddInListOrder(new CountedProject(&deleted)));
    }
    EXPECT_TRUE(deleted);
    EXPECT_EQ(list.GetCount(), 0u);
}

TEST(ServerDbRecordsTest, ProjectsCountedByConnectionAndFoundByUUID) {
    CNBDbProjectList list;
    struct Row {
        int32_t connection;
        bool active;
        bool deleted;
        int32_t sessions;
    };
    // For connection 7 the two deleted rows never count, which leaves three. Of these the first is
    // the active one, the second is inactive with sessions and the third is inactive and idle, so
    // both narrower counts are 1. The deleted row with 5 sessions would show up if the deleted
    // mark were ignored.
    const Row rows[] = {{7, true, false, 0}, {7, false, false, 2}, {7, false, false, 0},
                        {7, false, true, 5}, {7, true, true, 0},   {8, false, false, 1}};
    int32_t id = 1;
    for (const Row& r : rows) {
        CNBDbProject* p = NewProject(id, "", "", CNBDbProject::kRDBMSProject);
        // The id moves on here, after NewProject has used it, so project 1 gets {U1} and so on up
        // to {U6}.
        p->m_strProjectUUID = ("{U" + std::to_string(id++) + "}").c_str();
        p->m_nConnectionId = r.connection;
        p->m_bActive = r.active;
        p->SetDeleted(r.deleted);
        p->m_nSessionCount = r.sessions;
        list.AddInListOrder(p);
    }
    EXPECT_EQ(list.CountProjectsUsingRDBMSConnection(7), 3);
    EXPECT_EQ(list.CountActiveProjectsUsingRDBMSConnection(7), 1);
    EXPECT_EQ(list.CountInactiveProjectsInUseOnRDBMSConnection(7), 1);
    EXPECT_EQ(list.CountInactiveProjectsInUseOnRDBMSConnection(8), 1);
    EXPECT_EQ(list.CountProjectsUsingRDBMSConnection(9), 0);

    CNBProjectInfo info;
    // Project 4 is one of the deleted rows, yet its UUID is found: this search does not skip
    // deleted projects as the counts do. The comparison needs the same case and the whole text,
    // closing brace included.
    info.m_strUUID = "{U4}";
    EXPECT_TRUE(list.ContainsProjectUUID(info));
    info.m_strUUID = "{u4}";
    EXPECT_FALSE(list.ContainsProjectUUID(info));
    info.m_strUUID = "{U4";
    EXPECT_FALSE(list.ContainsProjectUUID(info));
    EXPECT_EQ(list.FindProject(3)->m_nSessionCount, 0);
    EXPECT_EQ(list.FindProject(30), nullptr);
}

TEST(ServerDbRecordsTest, ConnectionMatchesByKind) {
    CNBDbRDBMSConnection odbc;
    odbc.m_nType = CNBDbRDBMSConnection::kStoredODBC;
    odbc.m_strDataSource = "Tracker";
    odbc.m_strUserName = "u";
    odbc.m_strHostName = "h";
    odbc.m_strPort = "1";
    CNBDbRDBMSConnection oracle;
    FillConnection(oracle);  // Oracle ORCL, scott at db.example:1521
    struct Case {
        const CNBDbRDBMSConnection* stored;
        int16_t type;
        const char* dataSource;
        const char* user;
        const char* host;
        const char* port;
        bool match;
    };
    // ODBC compares the data source alone, so the first row matches despite a different user, host
    // and port. Oracle compares all four. Case is ignored, but a trailing blank or a shortened
    // text is a difference, and so is another type or a null data source.
    const Case cases[] = {
        {&odbc, 0, "TRACKER", "other", "elsewhere", "99", true},
        {&odbc, 0, "Tracker ", "u", "h", "1", false},
        {&odbc, 0, "Track", "u", "h", "1", false},
        {&odbc, 1, "Tracker", "u", "h", "1", false},
        {&odbc, 0, nullptr, "u", "h", "1", false},
        {&oracle, 1, "orcl", "SCOTT", "DB.example", "1521", true},
        {&oracle, 1, "ORCL", "scott", "db.example", "1521 ", false},
        {&oracle, 1, "ORCL", "scot", "db.example", "1521", false},
        {&oracle, 1, "ORCL", "scott", "db", "1521", false},
        {&oracle, 0, "ORCL", "scott", "db.example", "1521", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dataSource ? c.dataSource : "(null)") + "/" + c.port);
        EXPECT_EQ(c.stored->Matches(c.type, c.dataSource, c.user, c.host, c.port), c.match);
    }
    CNBDbRDBMSConnection other;
    ASSERT_TRUE(other.CopyFrom(oracle));
    EXPECT_TRUE(oracle.IsSameDataSource(other));
    other.m_strPort = "1522";
    EXPECT_FALSE(oracle.IsSameDataSource(other));
    // The user, host and port copied from the Oracle connection stay in place. As an ODBC
    // connection they no longer matter, so ORCL against orcl is enough for a match.
    other.m_nType = CNBDbRDBMSConnection::kStoredODBC;
    odbc.m_strDataSource = "orcl";
    EXPECT_TRUE(odbc.IsSameDataSource(other));
}

namespace {

CNBLogMessage* NewEntry(int32_t id, int16_t level, const char* message = "") {
    auto* e = new CNBLogMessage;
    e->SetRecordID(id);
    e->m_nLogLevel = level;
    e->m_strMessage = message;
    return e;
}

// Positions in the list start at 1, so the loop runs up to and including the count.
std::vector<int32_t> Ids(const CNBLogMessageList& list) {
    std::vector<int32_t> ids;
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        ids.push_back(list.GetMessageAt(i)->GetRecordID());
    }
    return ids;
}

}  // namespace

TEST(ServerDbRecordsTest, FilteredLogSortsByColumnWithTiesByRecordId) {
    CNBLogMessageFilteredList page;
    page.AddItem(NewEntry(4, 2, "beta"));
    page.AddItem(NewEntry(-1, 2, "Alpha"));  // 0xFFFFFFFF: the highest id
    page.AddItem(NewEntry(9, 5, ""));
    page.AddItem(NewEntry(2, 2, "alpha"));
    page.AddItem(NewEntry(7, 1, "gamma"));

    // Entries of equal level are ordered by record id, compared without sign, and the direction
    // applies to this tie as well. Descending, the three entries of level 2 therefore come as -1,
    // 4, 2, and ascending as 2, 4, -1.
    page.SetSortColumn(CNBLogMessageFilteredList::kSortLogLevel, false);
    EXPECT_EQ(Ids(page), (std::vector<int32_t>{9, -1, 4, 2, 7}));
    page.SetSortColumn(CNBLogMessageFilteredList::kSortLogLevel, true);
    EXPECT_EQ(Ids(page), (std::vector<int32_t>{7, 2, 4, -1, 9}));

    // The other direction only reverses: an entry changed meanwhile stays put.
    page.GetMessageAt(1)->m_nLogLevel = 9;
    page.SetSortColumn(CNBLogMessageFilteredList::kSortLogLevel, false);
    EXPECT_EQ(Ids(page), (std::vector<int32_t>{9, -1, 4, 2, 7}));
    page.SetSortColumn(CNBLogMessageFilteredList::kSortLogLevel, false);
    EXPECT_EQ(Ids(page), (std::vector<int32_t>{9, -1, 4, 2, 7}));

    // Texts ignore case, an empty one first; equal texts by id.
    page.SetSortColumn(CNBLogMessageFilteredList::kSortMessage, true);
    EXPECT_EQ(Ids(page), (std::vector<int32_t>{9, 2, -1, 4, 7}));

    // Column 0 keeps the order; sorting by it would have gone by id.
    page.SetSortColumn(CNBLogMessageFilteredList::kSortNone, true);
    EXPECT_EQ(Ids(page), (std::vector<int32_t>{9, 2, -1, 4, 7}));
    // With column 0 the comparison falls back to the record id: 9 against 2 gives 1. An entry
    // compared with itself gives -1 and not 0, so the result cannot be used to test for equality.
    EXPECT_EQ(page.CompareItems(*page.GetMessageAt(1), *page.GetMessageAt(2)), 1);
    EXPECT_EQ(page.CompareItems(*page.GetMessageAt(1), *page.GetMessageAt(1)), -1);
}

TEST(ServerDbRecordsTest, LogListDeletesOnlyWhatItOwns) {
    CNBLogMessage held;
    // An empty text is reported as null and not as an empty string, so callers have to check the
    // result before they use it as text.
    EXPECT_EQ(held.GetMessageText(), nullptr);
    EXPECT_EQ(held.GetUserNameText(), nullptr);
    held.m_strMessage = "m";
    held.m_strUserName = "u";
    EXPECT_STREQ(held.GetMessageText(), "m");
    EXPECT_STREQ(held.GetUserNameText(), "u");

    CNBLogMessageList borrowed;
    // The entry lives on the stack, so the list must not delete it. The flag has to be off before
    // the list is emptied, because a list owns its entries by default, as the second half of the
    // test relies on.
    borrowed.m_bOwnsItems = false;
    borrowed.AddItem(&held);
    borrowed.EmptyListAndDeleteContents();  // the sanitizer fails a delete here
    EXPECT_EQ(borrowed.GetCount(), 0u);

    CNBLogMessageList owning;
    owning.AddItem(NewEntry(1, 1));
    owning.EmptyListAndDeleteContents();  // and a leak here
    EXPECT_EQ(owning.GetCount(), 0u);
}

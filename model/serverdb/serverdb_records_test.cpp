#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/archive.h"
#include "common/req_buffer.h"
#include "common/test_support.h"
#include "common/wire_test_builder.h"
#include "model/serverdb/db_project.h"
#include "model/serverdb/log_message.h"
#include "model/serverdb/rdbms_connection.h"
#include "model/serverdb/secret_form.h"
#include "model/serverdb/server_db_location.h"
#include "model/serverdb/server_db_options.h"

namespace {

// 2004-02-29 12:30:00 UTC in seconds after 0000-01-01.
constexpr double kServerDbLeapDay = 63245277000.0;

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

NBWireBuilder ConnectionBytes(const std::string& password = "secret") {
    NBWireBuilder b;
    b.RecordPart(7).Short(1).Text("db.example").Text("1521").Text("ORCL").Text("scott");
    b.Text(password).Long(50).Long(2).Text("1521").Text("opt=1");
    return b.Long(1).Long(-1).Long(4).Text("Pick");
}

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

NBWireBuilder ProjectBytes(const std::string& password = "secret", int16_t order = 3) {
    NBWireBuilder b;
    b.RecordPart(12).Text("Tracker").Text("tracker").Short(order);
    b.Byte(1).Byte(0).Byte(1).Byte(0).Byte(1).Short(2).Long(7);
    b.Text("TRK").Text("{uuid}").Text("7.0").Text("n").Byte(1).Long(5).Text("Loading").Long(4);
    return b.Cat(ConnectionBytes(password));
}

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

NBWireBuilder OptionsBytes(const std::string& smtp, const std::string& mapi,
                           const std::string& account, const std::string& admin) {
    NBWireBuilder b;
    b.Short(30).Short(1).Short(2).Short(3).Text("log@x").Byte(1).Byte(0);
    b.Text("smtp").Text("su").Text(smtp).Byte(1).Text(mapi).Text("prof").Text("hi");
    b.Byte(0).Byte(1).Text("ret@x").Byte(0).Byte(0).Short(2).Short(20).Byte(1);
    return b.Text(account).Short(4).Text(admin);
}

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

NBWireBuilder LocationBytes(const std::string& password = "pw") {
    NBWireBuilder b;
    b.Short(3).Text("svc").Text("u").Text(password).Text("o").Text("ServerDB").Short(1);
    return b.Text("h").Text("1521");
}

template <class T>
std::vector<uint8_t> ServerDbBytes(const T& record) {
    CNBReqBuffer buffer;
    record.WriteMembersToReqBuffer(buffer);
    return NBBodyBytes(buffer);
}

template <class T>
std::vector<uint8_t> ServerDbClientBytes(const T& record) {
    CNBReqBuffer buffer;
    record.WriteMembersForClient(buffer);
    return NBBodyBytes(buffer);
}

}  // namespace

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
}

TEST(ServerDbRecordsTest, Defaults) {
    CNBDbRDBMSConnection connection;
    NBWireBuilder c;
    c.RecordPart(-1).Short(0).Text("").Text("").Text("").Text("").Text("").Long(999).Long(1);
    c.Text("").Text("").Long(0).Long(-1);
    EXPECT_EQ(ServerDbBytes(connection), c.Bytes());

    CNBDbProject project;
    NBWireBuilder p;
    p.RecordPart(-1).Text("").Text("").Short(0).Byte(1).Byte(1).Byte(1).Byte(0).Byte(0).Short(1);
    p.Long(0).Text("").Text("").Text("").Text("").Byte(0).Long(0).Text("").Long(0).Cat(c);
    EXPECT_EQ(ServerDbBytes(project), p.Bytes());

    CServerDbOptions options;
    NBWireBuilder o;
    o.Short(15).Short(0).Short(0).Short(0).Text("").Byte(0).Byte(0).Text("").Text("").Text("");
    o.Byte(0).Text("").Text("").Text("").Byte(0).Byte(0).Text("").Byte(0).Byte(1).Short(1);
    o.Short(10).Byte(0).Text("").Short(2).Text("");
    EXPECT_EQ(ServerDbBytes(options), o.Bytes());

    CServerDbLocation location;
    FillLocation(location);
    location.Clear();
    NBWireBuilder l;
    l.Short(0).Text("").Text("").Text("").Text("").Text("").Short(0).Text("").Text("");
    EXPECT_EQ(ServerDbBytes(location), l.Bytes());

    CNBLogMessageFilteredList page;
    EXPECT_TRUE(page.m_bOwnsItems);
    EXPECT_EQ(page.GetSortColumn(), 0);
    EXPECT_TRUE(page.IsAscending());
}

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
        ASSERT_TRUE(NBReadKeepingSecrets(stored, buffer, c.shownAs));
        EXPECT_EQ(Text(stored.m_strPassword), c.kept);
        EXPECT_EQ(stored.m_choices.GetCount(), 1);
    }
}

TEST(ServerDbRecordsTest, EveryRecordKeepsItsStoredPasswordsOnThePlaceholder) {
    const std::string shown = Text(PasswordPlaceholder);
    CServerDbOptions options;
    FillOptions(options);
    CNBReqBuffer sent;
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
    ProjectBytes(shown, 9).LoadInto(edited);
    ASSERT_TRUE(project.ReadMembersFromClient(edited));
    EXPECT_EQ(Text(project.m_connection.m_strPassword), "secret");
    EXPECT_EQ(project.m_nListOrder, 9);

    // A refused answer leaves nothing to keep.
    CNBDbRDBMSConnection connection;
    FillConnection(connection);
    CNBReqBuffer cut;
    NBWireBuilder().RecordPart(7).Short(1).Long(40).LoadInto(cut);
    EXPECT_FALSE(connection.ReadMembersFromClient(cut));
}

TEST(ServerDbRecordsTest, ProjectListReadsInListOrder) {
    NBWireBuilder b;
    b.Long(4);
    const int16_t orders[] = {3, 1, 3, 2};
    for (int i = 0; i < 4; ++i) {
        NBWireBuilder one = ProjectBytes("secret", orders[i]);
        std::vector<uint8_t> bytes = one.Bytes();
        bytes[0] = static_cast<uint8_t>(20 + i);  // record id
        b.Append(bytes);
    }
    CNBReqBuffer buffer;
    b.LoadInto(buffer);
    CNBDbProjectList list;
    ASSERT_TRUE(list.ReadFromReqBuffer(buffer));
    ASSERT_EQ(list.GetCount(), 4u);
    const int32_t ids[] = {21, 23, 20, 22};
    for (ArrayIndexT i = 1; i <= 4; ++i) {
        EXPECT_EQ(list.GetProjectAt(i)->GetRecordID(), ids[i - 1]);
    }
    EXPECT_EQ(list.FindProject(23)->m_nListOrder, 2);

    CNBReqBuffer client;
    list.WriteForClient(client);
    NBWireBuilder expected;
    expected.Long(4);
    for (int32_t id : ids) {
        std::vector<uint8_t> bytes =
            ProjectBytes(Text(PasswordPlaceholder), list.FindProject(id)->m_nListOrder).Bytes();
        bytes[0] = static_cast<uint8_t>(id);
        expected.Append(bytes);
    }
    EXPECT_EQ(NBBodyBytes(client), expected.Bytes());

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
        connections.AddItem(new CNBDbRDBMSConnection);
        CNBReqBuffer buffer;
        c.bytes.LoadInto(buffer);
        EXPECT_FALSE(connections.ReadFromReqBuffer(buffer));
        EXPECT_EQ(connections.GetCount(), 0u);

        CNBDbProjectList projects;
        c.bytes.LoadInto(buffer);
        EXPECT_FALSE(projects.ReadFromReqBuffer(buffer));
        CNBLogMessageFilteredList log;
        c.bytes.LoadInto(buffer);
        EXPECT_FALSE(log.ReadFromReqBuffer(buffer));
        EXPECT_EQ(log.GetCount(), 0u);
    }
}

TEST(ServerDbRecordsTest, CopiesGoThroughTheWire) {
    CNBDbProject project;
    FillProject(project);
    std::unique_ptr<CNBDbProject> clone = project.Clone();
    ASSERT_TRUE(clone);
    EXPECT_EQ(ServerDbBytes(*clone), ProjectBytes().Bytes());

    CNBDbRDBMSConnection connection;
    ASSERT_TRUE(connection.CopyFrom(project.m_connection));
    ASSERT_TRUE(connection.CopyFrom(project.m_connection));  // choices replaced, not added
    EXPECT_EQ(ServerDbBytes(connection), ConnectionBytes().Bytes());
    EXPECT_EQ(ServerDbBytes(*connection.Clone()), ConnectionBytes().Bytes());

    CNBDbRDBMSConnectionList list;
    list.AddItem(connection.Clone().release());
    CNBDbRDBMSConnectionList copy;
    copy.AddItem(new CNBDbRDBMSConnection);
    ASSERT_TRUE(copy.CopyFrom(list));
    ASSERT_EQ(copy.GetCount(), 1u);
    EXPECT_EQ(ServerDbBytes(*copy.FindConnection(7)), ConnectionBytes().Bytes());

    CServerDbOptions options;
    FillOptions(options);
    CServerDbOptions other;
    ASSERT_TRUE(options.CopyTo(other));
    EXPECT_EQ(ServerDbBytes(other), OptionsBytes("sp", "mp", "kp", "la").Bytes());

    CServerDbLocation location;
    FillLocation(location);
    CServerDbLocation target;
    ASSERT_TRUE(location.CopyTo(target));
    EXPECT_EQ(ServerDbBytes(target), LocationBytes().Bytes());
}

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

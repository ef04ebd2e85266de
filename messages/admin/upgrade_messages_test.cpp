/*
 * Checks the upgrade messages byte for byte: a test fills a message, writes it with WireBytes and
 * compares the result, as hex text, with a layout spelled out through NBMessageWire for requests
 * or NBResponseWire for answers. Some layouts are also read back, and cut or impossible ones must
 * be refused. Answers with conflicts or connections are searched for the plain passwords the
 * helpers put in. A member that changes its place or width in Members shows up here as a mismatch.
 */
#include "messages/admin/upgrade_messages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/test_support.h"
#include "common/wire/message_test_support.h"
#include "messages/message_wire_test_support.h"
#include "model/serverdb/db_project.h"
#include "model/serverdb/rdbms_connection.h"
#include "model/users/user_conflict.h"

namespace {

// Both users have the login name kim but different passwords, so a search of the written bytes can
// tell which of the two got out. The caller owns the result.
std::unique_ptr<CNBUserConflict> UpgradeConflict() {
    auto conflict = std::make_unique<CNBUserConflict>();
    conflict->SetKind(kUserConflictSameLoginAndNames);
    conflict->SetProject("Legacy");
    conflict->GetProjectUser().SetLoginName("kim");
    conflict->GetProjectUser().SetPassword("old-project-pw");
    conflict->GetGlobalUser().SetLoginName("kim");
    conflict->GetGlobalUser().SetPassword("global-pw-hash");
    return conflict;
}

// The password is a text found nowhere else in the sample, so finding it in an answer can only
// mean that the stored password was written.
std::unique_ptr<CNBDbRDBMSConnection> StoredConnection(int32_t id) {
    auto connection = std::make_unique<CNBDbRDBMSConnection>();
    connection->SetRecordID(id);
    connection->m_strDataSource = "issues";
    connection->m_strUserName = "nb";
    connection->m_strPassword = "db-secret";
    return connection;
}

std::unique_ptr<CNBDbProject> RDBMSProject(int32_t id, const char* directory) {
    auto project = std::make_unique<CNBDbProject>();
    project->SetRecordID(id);
    project->m_strDirectory = directory;
    project->m_nProjectType = CNBDbProject::kRDBMSProject;
    // The connection is nested in the project, so its password reaches the wire only through the
    // project's own writing. The temporary lives until the end of this statement, long enough to
    // be copied from.
    project->m_connection.CopyFrom(*StoredConnection(4));
    return project;
}

// Takes the expected bytes from the list's own WriteForClient. A comparison with them proves where
// the list stands in a message and that its client form was chosen, not how the list itself is
// laid out.
template <class List>
NBBytes ListClientBytes(const List& list) {
    CNBReqBuffer buffer;
    list.WriteForClient(buffer);
    return NBBodyBytes(buffer);
}

// The same for a single conflict: its members alone, without the count that a list puts in front.
NBBytes ConflictClientBytes(const CNBUserConflict& conflict) {
    CNBReqBuffer buffer;
    conflict.WriteMembersForClient(buffer);
    return NBBodyBytes(buffer);
}

// An untouched request must already write its defaults: mode 0, rule 0, no attachments in the
// database and the limit 10.
TEST(WebUpgradeConfirm, FourSelectionMembersWithItsOwnDefaults) {
    CNBWebAdminConfirmUpgradeNBProjectRequest confirm;
    EXPECT_EQ(NBHexText(WireBytes(confirm)),
              NBHexText(NBMessageWire(kMsgTypeWebAdminConfirmUpgradeNBProject, 0, -1)
                            .Long(0)
                            .Long(0)
                            .Byte(0)
                            .Long(10)
                            .Bytes()));
    confirm.m_nConflictMode = kUserConflictModeListFirst;
    confirm.m_nUserDataRule = kUserDataRuleFillEmpty;
    confirm.m_bAttachmentsInDatabase = true;
    confirm.m_nAttachmentSizeLimit = 25;
    // The enum values go out as numbers: list first is mode 2 and fill empty is rule 2. The same
    // bytes serve as the expected output and as the input of the read below.
    const NBWireBuilder wire = NBMessageWire(kMsgTypeWebAdminConfirmUpgradeNBProject, 0, -1)
                                   .Long(2)
                                   .Long(2)
                                   .Byte(1)
                                   .Long(25);
    EXPECT_EQ(NBHexText(WireBytes(confirm)), NBHexText(wire.Bytes()));
    auto read = NBReadAs<CNBWebAdminConfirmUpgradeNBProjectRequest>(wire.Bytes());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_nAttachmentSizeLimit, 25);
    // Init on a filled message has to undo what was read, taking the limit from 25 back to 10.
    read->Init();
    EXPECT_EQ(read->m_nAttachmentSizeLimit, kDefaultAttachmentSizeLimit);

    CNBWebAdminConfirmUpgradeNBProjectResponse answer;
    answer.m_bResolveConflictsFirst = true;
    EXPECT_EQ(
        NBHexText(WireBytes(answer)),
        NBHexText(NBResponseWire(kMsgTypeWebAdminConfirmUpgradeNBProject, -1).Byte(1).Bytes()));
}

TEST(WebUpgradePages, BeginAndDestinationLayouts) {
    CNBWebAdminBeginUpgradeNBProjectRequest begin;
    begin.m_projectIds.CopyFrom(*NBIdArray({3, 5}));
    begin.m_bConvert = true;
    // An id array goes out as 4, the count 2 and then the ids 3 and 5; the convert flag follows as
    // a single byte.
    const NBWireBuilder beginWire = NBMessageWire(kMsgTypeWebAdminBeginUpgradeNBProject, 0, -1)
                                        .Long(4)
                                        .Long(2)
                                        .Long(3)
                                        .Long(5)
                                        .Byte(1);
    EXPECT_EQ(NBHexText(WireBytes(begin)), NBHexText(beginWire.Bytes()));
    // A reused request holds only the ids it read.
    CNBReqBuffer again;
    Load(again, beginWire.Bytes());
    // The request still holds 3 and 5 here, and the array's reader appends. Without the
    // RemoveAllItems in IdArray the count below would be 4 instead of 2.
    EXPECT_EQ(begin.ReadFromBuffer(again), 0);
    EXPECT_EQ(begin.m_projectIds.GetCount(), 2u);

    // Set and unset flags alternate, so a flag written in its neighbour's place changes the bytes.
    // The count, a long, stands between the third flag and the last.
    CNBWebAdminBeginUpgradeNBProjectResponse taken;
    taken.m_bOlderThanVersion6 = true;
    taken.m_nProjectCount = 2;
    taken.m_bNoRDBMSConnection = true;
    EXPECT_EQ(NBHexText(WireBytes(taken)),
              NBHexText(NBResponseWire(kMsgTypeWebAdminBeginUpgradeNBProject, -1)
                            .Byte(0)
                            .Byte(1)
                            .Byte(0)
                            .Long(2)
                            .Byte(1)
                            .Bytes()));

    // A new request names no storage: kind 0 is neither native (1) nor RDBMS (2), and the
    // connection id is -1. The empty name is still written, as a text without characters.
    CNBWebAdminSaveProjectDestinationRequest destination;
    EXPECT_EQ(NBHexText(WireBytes(destination)),
              NBHexText(NBMessageWire(kMsgTypeWebAdminSaveProjectDestination, 0, -1)
                            .Short(0)
                            .Long(-1)
                            .Text("")
                            .Bytes()));
    // Tables exist is the fourth flag, directly before the count, and native to RDBMS comes after
    // the count.
    CNBWebAdminSaveProjectDestinationResponse saved;
    saved.m_bTablesExist = true;
    saved.m_nProjectCount = 1;
    saved.m_bNativeToRDBMS = true;
    EXPECT_EQ(NBHexText(WireBytes(saved)),
              NBHexText(NBResponseWire(kMsgTypeWebAdminSaveProjectDestination, -1)
                            .Byte(0)
                            .Byte(0)
                            .Byte(0)
                            .Byte(1)
                            .Long(1)
                            .Byte(1)
                            .Bytes()));
}

TEST(WebUpgradeConflicts, ListAndOneConflictGoInTheClientForm) {
    CNBWebAdminGetUserConflictListResponse list;
    list.m_conflicts.AddConflict(UpgradeConflict());
    const NBBytes written = WireBytes(list);
    // The list is its count, 1, followed directly by the conflict's members in client form.
    // Positions start at 1, so GetAt(1) is the conflict just added.
    EXPECT_EQ(NBHexText(written),
              NBHexText(NBResponseWire(kMsgTypeWebAdminGetUserConflictList, -1)
                            .Long(1)
                            .Append(ConflictClientBytes(*list.m_conflicts.GetAt(1)))
                            .Bytes()));
    // Neither user's password may leave the server, so both are searched for in the whole message,
    // header included.
    EXPECT_FALSE(NBHasBytes(written, "old-project-pw"));
    EXPECT_FALSE(NBHasBytes(written, "global-pw-hash"));

    CNBWebAdminGetUserConflictResponse one;
    one.m_conflict.CopyFrom(*UpgradeConflict());
    const NBBytes oneWritten = WireBytes(one);
    EXPECT_EQ(NBHexText(oneWritten), NBHexText(NBResponseWire(kMsgTypeWebAdminGetUserConflict, -1)
                                                   .Append(ConflictClientBytes(one.m_conflict))
                                                   .Bytes()));
    EXPECT_FALSE(NBHasBytes(oneWritten, "global-pw-hash"));
    // Writing uses the client form but reading uses the plain record, so this works only while
    // both have the same layout. The reader gets the placeholder as if it were the password, and
    // the project name unchanged.
    auto read = NBReadAs<CNBWebAdminGetUserConflictResponse>(oneWritten);
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->m_conflict.GetProject().GetText(), "Legacy");
    EXPECT_STREQ(read->m_conflict.GetGlobalUser().GetPassword().GetText(), PasswordPlaceholder);

    // No conflict follows the count, so a reader that trusted it would run past the end of the
    // message or reserve room for two billion entries.
    NBExpectRefused(NBResponseWire(kMsgTypeWebAdminGetUserConflictList, -1).Long(0x7FFFFFFF),
                    "335 conflict count beyond the message");
    // A negative count must be refused as well; taken as unsigned, -7 would be a huge number.
    NBExpectRefused(NBResponseWire(kMsgTypeWebAdminGetUserConflictList, -1).Long(-7),
                    "335 negative conflict count");
}

TEST(WebUpgradeConflicts, SavedResolutionIsKindThreeNamesAndMergeMode) {
    CNBWebAdminSaveUserConflictRequest save;
    save.m_resolution.SetKind(kUserResolutionNewNames);
    save.m_resolution.SetLoginName("kim2");
    save.m_resolution.SetLastName("Lee");
    // Kind 1 stands for new names. The name that was not set still takes its place as an empty
    // text, which keeps the last name third, and the merge mode 0 closes the record.
    const NBWireBuilder wire = NBMessageWire(kMsgTypeWebAdminSaveUserConflict, 0, -1)
                                   .Long(1)
                                   .Text("kim2")
                                   .Text("")
                                   .Text("Lee")
                                   .Long(0);
    EXPECT_EQ(NBHexText(WireBytes(save)), NBHexText(wire.Bytes()));
    // The 900 stands where the login name's length is read, and no characters follow it.
    NBExpectRefused(NBMessageWire(kMsgTypeWebAdminSaveUserConflict, 0, -1).Long(1).Long(900),
                    "337 login name cut");
}

// One id gives the array 4, 1, 7, and the active flag comes after it.
TEST(UpgradeSmallMessages, ActivateStatusAndTheAnalyzeReport) {
    CNBWebAdminActivateProjectsRequest activate;
    activate.m_projectIds.CopyFrom(*NBIdArray({7}));
    activate.m_bActive = true;
    EXPECT_EQ(NBHexText(WireBytes(activate)),
              NBHexText(NBMessageWire(kMsgTypeWebAdminActivateProjects, 0, -1)
                            .Long(4)
                            .Long(1)
                            .Long(7)
                            .Byte(1)
                            .Bytes()));

    CNBReqAdminGetServerDbConvertStatusResp status;
    // Two status lines joined with CR LF travel as one text; the line break is not a separator on
    // the wire.
    status.m_strNotes = "Copying users\r\nCopying issues";
    status.m_nConvertStatus = kConvertStatusRunning;
    EXPECT_EQ(NBHexText(WireBytes(status)),
              NBHexText(NBResponseWire(kMsgTypeAdminGetServerDbConvertStatus, -1)
                            .Text("Copying users\r\nCopying issues")
                            .Long(12)
                            .Bytes()));

    CNBAdminRunAnalyzeReportHTMLResponse report;
    // With status 15 the expected header carries the status and, beside the response flag, the bit
    // 0x80000000. The report's text is still written, though empty.
    report.SetStatus(15);
    EXPECT_EQ(NBHexText(WireBytes(report)),
              NBHexText(NBResponseWire(kMsgTypeAdminRunAnalyzeReportHTML, -1, 15, "",
                                       kWireResponseFlag | static_cast<int32_t>(0x80000000u))
                            .Text("")
                            .Bytes()));
}

TEST(ProjectUpgrade, ListsThenTheirOptionsInTheirOrder) {
    CNBConfirmUpgradeNBProjectRequest confirm;
    // release keeps the temporary unique_ptr from deleting the project that was just handed to the
    // list.
    confirm.m_sources.AddItem(RDBMSProject(1, "Alpha").release());
    // Source and destination differ in id and directory, so swapping the two lists would change
    // the bytes.
    confirm.m_destinations.AddItem(RDBMSProject(-1, "Alpha_1").release());
    confirm.m_bUsersMove = true;
    confirm.m_nUserDataRule = kUserDataRuleReplace;
    confirm.m_bAttachmentsInDatabase = true;
    // After the two lists come users move 1, automatic 0, rule 3 for replace, convert 0,
    // attachments 1 and the limit, which was not set and so is 10.
    const NBWireBuilder wire = NBMessageWire(kMsgTypeConfirmUpgradeNBProject, 0, -1)
                                   .Append(NBRecordBytes(confirm.m_sources))
                                   .Append(NBRecordBytes(confirm.m_destinations))
                                   .Byte(1)
                                   .Byte(0)
                                   .Long(3)
                                   .Byte(0)
                                   .Byte(1)
                                   .Long(10);
    EXPECT_EQ(NBHexText(WireBytes(confirm)), NBHexText(wire.Bytes()));
    auto read = NBReadAs<CNBConfirmUpgradeNBProjectRequest>(wire.Bytes());
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->m_destinations.GetCount(), 1u);
    // Alpha_1 is the destination's directory; finding Alpha here would mean that the source list
    // was read into the wrong member.
    EXPECT_STREQ(read->m_destinations.GetProjectAt(1)->m_strDirectory.GetText(), "Alpha_1");

    // The conflicts go out with their passwords hidden, the rule echoed.
    CNBConfirmUpgradeNBProjectResponse answer;
    answer.m_conflicts.AddConflict(UpgradeConflict());
    answer.m_nUserDataRule = kUserDataRuleReplace;
    const NBBytes written = WireBytes(answer);
    EXPECT_EQ(NBHexText(written), NBHexText(NBResponseWire(kMsgTypeConfirmUpgradeNBProject, -1)
                                                .Append(ListClientBytes(answer.m_conflicts))
                                                .Long(3)
                                                .Bytes()));
    EXPECT_FALSE(NBHasBytes(written, "global-pw-hash"));

    // This is a request, so its conflicts go as full records and not in client form. The two empty
    // project lists shrink to a count of 0 each, and the rule is 1 for keep. Unlike the confirm
    // request it has no flags for moving users or resolving automatically.
    CNBContinueUpgradeNBProjectRequest next;
    next.m_conflicts.AddConflict(UpgradeConflict());
    next.m_nUserDataRule = kUserDataRuleKeep;
    EXPECT_EQ(NBHexText(WireBytes(next)),
              NBHexText(NBMessageWire(kMsgTypeContinueUpgradeNBProject, 0, -1)
                            .Long(0)
                            .Long(0)
                            .Append(NBRecordBytes(next.m_conflicts))
                            .Long(1)
                            .Byte(0)
                            .Byte(0)
                            .Long(10)
                            .Bytes()));

    CNBUpgradeNBProjectRequest upgrade;
    upgrade.m_bRefuseProjectsInUse = true;
    EXPECT_EQ(NBHexText(WireBytes(upgrade)),
              NBHexText(NBMessageWire(kMsgTypeUpgradeNBProject, 0, -1).Long(0).Byte(1).Bytes()));
    // Only one byte follows a count of 0x7FFFFFFF, so the project list must be refused before its
    // items are read.
    NBExpectRefused(NBMessageWire(kMsgTypeUpgradeNBProject, 0, -1).Long(0x7FFFFFFF).Byte(0),
                    "324 project count beyond the message");
}

TEST(ProjectUpgrade, AnswersWithConnectionsSendThePlaceholder) {
    CNBWebAdminGetProjectInfoForDestinationResponse info;
    info.m_connections.AddItem(StoredConnection(4).release());
    info.m_bSeveralProjects = true;
    info.m_strProjectName = "Alpha";
    const NBBytes written = WireBytes(info);
    // The connections go first, although the class declares them after the two flags: the order in
    // Members decides, not that of the declarations.
    EXPECT_EQ(NBHexText(written),
              NBHexText(NBResponseWire(kMsgTypeWebAdminGetProjectInfoForDestination, -1)
                            .Append(ListClientBytes(info.m_connections))
                            .Byte(1)
                            .Byte(0)
                            .Text("Alpha")
                            .Bytes()));
    EXPECT_FALSE(NBHasBytes(written, "db-secret"));
    // The absence of the password alone would also hold if the field were dropped; the placeholder
    // shows that it was replaced.
    EXPECT_TRUE(NBHasBytes(written, PasswordPlaceholder.GetText()));

    CNBAdminVerifyProjectNameAndDirAreUniqueResponse unique;
    // Here the connection sits inside a project, so the client form of the project list has to
    // reach down to the connection's password.
    unique.m_projects.AddItem(RDBMSProject(-1, "Alpha_1").release());
    const NBBytes uniqueWritten = WireBytes(unique);
    EXPECT_EQ(NBHexText(uniqueWritten),
              NBHexText(NBResponseWire(kMsgTypeAdminVerifyProjectNameAndDirAreUnique, -1)
                            .Append(ListClientBytes(unique.m_projects))
                            .Bytes()));
    EXPECT_FALSE(NBHasBytes(uniqueWritten, "db-secret"));

    // The request's list is empty and goes out as the count 0, with the make unique flag behind
    // it.
    CNBAdminVerifyProjectNameAndDirAreUniqueRequest check;
    check.m_bMakeUnique = true;
    EXPECT_EQ(NBHexText(WireBytes(check)),
              NBHexText(NBMessageWire(kMsgTypeAdminVerifyProjectNameAndDirAreUnique, 0, -1)
                            .Long(0)
                            .Byte(1)
                            .Bytes()));
}

TEST(ProjectUpgrade, ConnectionChecksCarryTheRecordThenTheVendor) {
    // The connection goes as a full record, since this is a request, and the vendor follows as a
    // short: 2 for SQL Server.
    CNBAdminCreateTablesForProjectDBRequest create;
    create.m_connection.CopyFrom(*StoredConnection(6));
    create.m_nVendor = kRDBMSVendorSQLServer;
    EXPECT_EQ(NBHexText(WireBytes(create)),
              NBHexText(NBMessageWire(kMsgTypeAdminCreateTablesForProjectDB, 0, -1)
                            .Append(NBRecordBytes(create.m_connection))
                            .Short(2)
                            .Bytes()));
    // Native to RDBMS is the fourth flag here and stands before the count, while the save
    // destination answer writes it after the count. The two answers share members but not a
    // layout.
    CNBAdminCreateTablesForProjectDBResponse made;
    made.m_bNativeToRDBMS = true;
    made.m_nProjectCount = 3;
    EXPECT_EQ(NBHexText(WireBytes(made)),
              NBHexText(NBResponseWire(kMsgTypeAdminCreateTablesForProjectDB, -1)
                            .Byte(0)
                            .Byte(0)
                            .Byte(0)
                            .Byte(1)
                            .Long(3)
                            .Bytes()));
    // Builds the request from its bytes alone. The id 6 comes back only if the connection record
    // starts right after the request's own header.
    auto verify = NBReadAs<CNBAdminVerifyTablesExistForRDBMSConnRequest>(
        NBMessageWire(kMsgTypeAdminVerifyTablesExistForRDBMSConn, 0, -1)
            .Append(NBRecordBytes(*StoredConnection(6)))
            .Bytes());
    ASSERT_NE(verify, nullptr);
    EXPECT_EQ(verify->m_connection.GetRecordID(), 6);
}

}  // namespace

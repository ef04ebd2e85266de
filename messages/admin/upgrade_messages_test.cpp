#include "messages/admin/upgrade_messages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/test_support.h"
#include "common/wire/message_test_support.h"
#include "messages/message_wire_test_support.h"
#include "model/users/user_conflict.h"

namespace {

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

NBBytes ConflictClientBytes(const CNBUserConflict& conflict) {
    CNBReqBuffer buffer;
    conflict.WriteMembersForClient(buffer);
    return NBBodyBytes(buffer);
}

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
    const NBWireBuilder wire = NBMessageWire(kMsgTypeWebAdminConfirmUpgradeNBProject, 0, -1)
                                   .Long(2)
                                   .Long(2)
                                   .Byte(1)
                                   .Long(25);
    EXPECT_EQ(NBHexText(WireBytes(confirm)), NBHexText(wire.Bytes()));
    auto read = NBReadAs<CNBWebAdminConfirmUpgradeNBProjectRequest>(wire.Bytes());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_nAttachmentSizeLimit, 25);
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
    EXPECT_EQ(begin.ReadFromBuffer(again), 0);
    EXPECT_EQ(begin.m_projectIds.GetCount(), 2u);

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

    CNBWebAdminSaveProjectDestinationRequest destination;
    EXPECT_EQ(NBHexText(WireBytes(destination)),
              NBHexText(NBMessageWire(kMsgTypeWebAdminSaveProjectDestination, 0, -1)
                            .Short(0)
                            .Long(-1)
                            .Text("")
                            .Bytes()));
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
    EXPECT_EQ(NBHexText(written),
              NBHexText(NBResponseWire(kMsgTypeWebAdminGetUserConflictList, -1)
                            .Long(1)
                            .Append(ConflictClientBytes(*list.m_conflicts.GetAt(1)))
                            .Bytes()));
    EXPECT_FALSE(NBHasBytes(written, "old-project-pw"));
    EXPECT_FALSE(NBHasBytes(written, "global-pw-hash"));

    CNBWebAdminGetUserConflictResponse one;
    one.m_conflict.CopyFrom(*UpgradeConflict());
    const NBBytes oneWritten = WireBytes(one);
    EXPECT_EQ(NBHexText(oneWritten), NBHexText(NBResponseWire(kMsgTypeWebAdminGetUserConflict, -1)
                                                   .Append(ConflictClientBytes(one.m_conflict))
                                                   .Bytes()));
    EXPECT_FALSE(NBHasBytes(oneWritten, "global-pw-hash"));
    auto read = NBReadAs<CNBWebAdminGetUserConflictResponse>(oneWritten);
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->m_conflict.GetProject().GetText(), "Legacy");
    EXPECT_STREQ(read->m_conflict.GetGlobalUser().GetPassword().GetText(), PasswordPlaceholder);

    NBExpectRefused(NBResponseWire(kMsgTypeWebAdminGetUserConflictList, -1).Long(0x7FFFFFFF),
                    "335 conflict count beyond the message");
    NBExpectRefused(NBResponseWire(kMsgTypeWebAdminGetUserConflictList, -1).Long(-7),
                    "335 negative conflict count");
}

TEST(WebUpgradeConflicts, SavedResolutionIsKindThreeNamesAndMergeMode) {
    CNBWebAdminSaveUserConflictRequest save;
    save.m_resolution.SetKind(kUserResolutionNewNames);
    save.m_resolution.SetLoginName("kim2");
    save.m_resolution.SetLastName("Lee");
    const NBWireBuilder wire = NBMessageWire(kMsgTypeWebAdminSaveUserConflict, 0, -1)
                                   .Long(1)
                                   .Text("kim2")
                                   .Text("")
                                   .Text("Lee")
                                   .Long(0);
    EXPECT_EQ(NBHexText(WireBytes(save)), NBHexText(wire.Bytes()));
    NBExpectRefused(NBMessageWire(kMsgTypeWebAdminSaveUserConflict, 0, -1).Long(1).Long(900),
                    "337 login name cut");
}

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
    status.m_strNotes = "Copying users\r\nCopying issues";
    status.m_nConvertStatus = kConvertStatusRunning;
    EXPECT_EQ(NBHexText(WireBytes(status)),
              NBHexText(NBResponseWire(kMsgTypeAdminGetServerDbConvertStatus, -1)
                            .Text("Copying users\r\nCopying issues")
                            .Long(12)
                            .Bytes()));

    CNBAdminRunAnalyzeReportHTMLResponse report;
    report.SetStatus(15);
    EXPECT_EQ(NBHexText(WireBytes(report)),
              NBHexText(NBResponseWire(kMsgTypeAdminRunAnalyzeReportHTML, -1, 15, "",
                                       kWireResponseFlag | static_cast<int32_t>(0x80000000u))
                            .Text("")
                            .Bytes()));
}

}  // namespace

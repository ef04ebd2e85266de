#include "messages/settings/preference_messages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/archive_dump.h"
#include "common/req_buffer.h"
#include "common/wire/message_test_support.h"
#include "common/wire_test_builder.h"
#include "messages/message_bytes_test_support.h"
#include "messages/message_samples_test_support.h"
#include "messages/message_wire_test_support.h"
#include "model/fields/hv_lookup.h"
#include "model/workflow/workflow_test_fixture.h"

namespace {

constexpr int32_t kDfct = 0x64666374;
constexpr int32_t kDflt = 0x64666c74;

// Dropdown data as a peer writes it: count, selection, then id and text.
void AppendDropdown(NBWireBuilder& b, int32_t selection,
                    const std::vector<std::pair<int32_t, std::string>>& items) {
    b.Long(static_cast<int32_t>(items.size())).Long(selection);
    for (const auto& [id, text] : items) {
        b.Long(id).Text(text);
    }
}

TEST(TimeZones, TableMatchesTheTranscribedList) {
    std::ifstream in(NIMBRA_MESSAGES_TESTDATA_DIR "/time_zones.txt");
    ASSERT_TRUE(in) << "time_zones.txt";
    std::vector<std::pair<int32_t, std::string>> expected;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        expected.emplace_back(std::stoi(line.substr(0, tab)), line.substr(tab + 1));
    }
    ASSERT_EQ(expected.size(), 30u);
    EXPECT_EQ(expected.front().first, -43200);
    EXPECT_EQ(expected.back().first, 43200);

    // The list the load response carries: table order, nothing selected.
    CNBDropdownData zones;
    CHVLookup::FillTimeZoneDropdown(zones);
    NBWireBuilder wire;
    AppendDropdown(wire, -1, expected);
    CNBReqBuffer buffer;
    ASSERT_TRUE(zones.WriteToReqBuffer(buffer));
    EXPECT_EQ(NBBytes(buffer.GetData() + CNBReqBuffer::kHeaderSize,
                      buffer.GetData() + buffer.GetLength()),
              wire.Bytes());
}

TEST(LoadEditPrefsResponse, GoldenBytesAndDefaults) {
    CNBRequestLoadEditPrefsResp response;
    // Only the warning, the user id and the lexicon search start at non-zero.
    EXPECT_EQ(NBDumpMembers(response, true),
              "byte 0, int32 -1, text \"\", int16 0, text \"\", text \"\", int16 0, byte 0, "
              "byte 0, byte 0, byte 1, byte 0, byte 0, byte 0, int16 0, int16 0, int32 0, "
              "list absent, list, list, int32 -1, byte 0, int32 0, int16 0, list, int32 1, "
              "byte 0, byte 0, byte 0");

    response.SetSessionId(21);
    response.m_nItemWindowFlags = 0x81;
    response.m_strNoMailReason = "No address";
    response.m_strPasswordPlaceholder = PasswordPlaceholder;
    response.m_nRecordsPerPage = 50;
    response.m_nNameOrder = 1;
    response.m_nStateShowsAssignment = 2;
    response.m_nGreyClosed = 1;
    response.m_bMayEditDisplay = true;
    response.m_nAfterAdd = 3;
    response.m_nTimeZoneChoice = 2;
    response.m_nTimeOffset = -12600;
    CNBDropdownData& zones = response.m_timeZones.Make();
    zones.InsertItem(-1, -12600, "(GMT -3:30) Newfoundland");
    response.m_notificationRules.InsertItem(-1, 7, "Mine");
    response.m_notificationRules.SetSelection(1);
    response.m_nUserId = 12;
    response.m_bSpellingAvailable = true;
    response.m_nSpellingOptions = 5;
    response.m_nSpellingLanguage = 1033;
    response.m_lexicons.InsertItem(-1, -1, "<not set>");

    NBWireBuilder expected = NBResponseWire(35, 21);
    expected.Short(0x81).Text("No address").Text(PasswordPlaceholder.GetText());
    expected.Short(50).Byte(1).Byte(2).Byte(1).Byte(1);  // display values, warning
    expected.Byte(0).Byte(1).Byte(0);                    // rights 81, 111, password flag
    expected.Short(3).Short(2).Long(-12600);
    AppendDropdown(expected, -1, {{-12600, "(GMT -3:30) Newfoundland"}});
    expected.Long(0);  // no display names
    AppendDropdown(expected, 1, {{7, "Mine"}});
    expected.Long(12).Byte(0).Long(5).Short(1033);
    AppendDropdown(expected, -1, {{-1, "<not set>"}});
    expected.Long(1).Byte(1).Byte(0).Byte(0);
    const NBBytes bytes = WireBytes(response);
    EXPECT_EQ(NBHexText(bytes), NBHexText(expected.Bytes()));

    // Without right 111 the zones go as an absent list and read back absent.
    response.m_timeZones.Reset();
    std::unique_ptr<CNBRequestLoadEditPrefsResp> read =
        NBReadAs<CNBRequestLoadEditPrefsResp>(WireBytes(response));
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(read->m_timeZones);
    EXPECT_EQ(read->m_notificationRules.GetSelection(), 1);
    EXPECT_EQ(read->m_nTimeOffset, -12600);
}

TEST(EditPrefsUpdate, UpdateAndSaveShareTheLayoutAndMaskThePassword) {
    CNBRequestUpdateEditPrefs update;
    CNBRequestSaveEditPrefs save;
    for (CNBRequestUpdateEditPrefs* request :
         std::vector<CNBRequestUpdateEditPrefs*>{&update, &save}) {
        request->m_strPassword = "s3cret";
        request->m_nRecordsPerPage = 5000;
        request->m_nNameOrder = 1;
        request->m_nTimeZoneChoice = 1;
        request->m_nTimeOffset = 3600;
        request->m_nSpellingLanguage = 7;
        EXPECT_EQ(NBDumpMembers(*request).find("s3cret"), std::string::npos);
    }
    save.m_bUnread = true;
    auto body = [](int16_t type) {
        NBWireBuilder b = NBMessageWire(type, 0, -1);
        b.Text("s3cret").Short(5000).Byte(1).Byte(0).Byte(0).Byte(1);  // warning defaults to 1
        b.Short(0).Short(1).Long(3600).Long(0).Short(7).Long(1);
        return b;
    };
    EXPECT_EQ(NBHexText(WireBytes(update)), NBHexText(body(259).Bytes()));
    EXPECT_EQ(NBHexText(WireBytes(save)), NBHexText(body(36).Byte(1).Bytes()));

    // The save reads back as itself, values and the trailing bool; Init
    // resets both the update's members and its own.
    std::unique_ptr<CNBRequestSaveEditPrefs> read =
        NBReadAs<CNBRequestSaveEditPrefs>(body(36).Byte(1).Bytes());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetType(), 36);
    EXPECT_STREQ(read->m_strPassword.GetText(), "s3cret");
    EXPECT_EQ(read->m_nRecordsPerPage, 5000);
    EXPECT_TRUE(read->m_bUnread);
    read->Init();
    EXPECT_TRUE(read->m_strPassword.IsEmpty());
    EXPECT_TRUE(read->m_bWarnFieldRelation);
    EXPECT_EQ(read->m_nLexiconSearch, 1);
    EXPECT_FALSE(read->m_bUnread);
}

TEST(DisplaySettings, FetchSendsTheClientFormAndStoreReadsPlainly) {
    CUserDisplaySettings stored;
    stored.SetSccUserName("ada");
    stored.SetSccPassword("vault-key");
    CRecordLock lock(12, NBKindCode("user"), 3, 77);

    CNBRequestGetDisplaySettingsResp response;
    response.m_displaySettings.Lend(&stored);
    response.m_recordLock.Lend(&lock);
    const NBBytes bytes = WireBytes(response);
    EXPECT_FALSE(NBHasBytes(bytes, "vault-key"));
    {
        CNBReqBuffer clientForm;
        ASSERT_TRUE(stored.WriteMembersForClient(clientForm));
        NBWireBuilder expected = NBResponseWire(57, -1);
        expected.Byte(1).Raw(clientForm.GetData() + CNBReqBuffer::kHeaderSize,
                             clientForm.GetLength() - CNBReqBuffer::kHeaderSize);
        expected.Byte(1).Append(NBRecordBytes(lock));
        EXPECT_EQ(NBHexText(bytes), NBHexText(expected.Bytes()));
    }
    std::unique_ptr<CNBRequestGetDisplaySettingsResp> read =
        NBReadAs<CNBRequestGetDisplaySettingsResp>(bytes);
    ASSERT_NE(read, nullptr);
    ASSERT_TRUE(read->m_displaySettings.IsOwned() && read->m_recordLock.IsOwned());
    EXPECT_EQ(read->m_displaySettings->GetSccPassword(), PasswordPlaceholder);
    EXPECT_EQ(read->m_recordLock->GetSessionId(), 77);

    // What the client sends back is read as sent: the placeholder stays for
    // the handler to recognise.
    CNBRequestSaveDisplaySettings save;
    save.m_nRecordKind = NBKindCode("dflt");
    save.m_displaySettings.Own(std::make_unique<CUserDisplaySettings>());
    ASSERT_TRUE(read->m_displaySettings->CopyTo(
        const_cast<CUserDisplaySettings&>(*save.m_displaySettings.Get())));
    NBWireBuilder sent = NBMessageWire(58, 0, -1);
    sent.Long(kDflt).Byte(0).Byte(1).Append(NBRecordBytes(*save.m_displaySettings.Get()));
    EXPECT_EQ(NBHexText(WireBytes(save)), NBHexText(sent.Bytes()));
    std::unique_ptr<CNBRequestSaveDisplaySettings> stored58 =
        NBReadAs<CNBRequestSaveDisplaySettings>(sent.Bytes());
    ASSERT_NE(stored58, nullptr);
    EXPECT_EQ(stored58->m_nRecordKind, kDflt);
    EXPECT_FALSE(stored58->m_listWindow);
    ASSERT_TRUE(stored58->m_displaySettings.IsOwned());
    EXPECT_EQ(stored58->m_displaySettings->GetSccPassword(), PasswordPlaceholder);
}

TEST(DisplaySettings, StoreOfOneListWindowCarriesOnlyItsAttributes) {
    CNBRequestSaveDisplaySettings save;
    save.m_nRecordKind = kDflt;
    CListWindowAttribute& attributes = save.m_listWindow.Make();
    attributes.Reset();
    NBWireBuilder expected = NBMessageWire(58, 0, -1);
    expected.Long(kDflt).Byte(1).Append(NBRecordBytes(attributes)).Byte(0);
    EXPECT_EQ(NBHexText(WireBytes(save)), NBHexText(expected.Bytes()));

    int32_t answer = -1;
    std::unique_ptr<CNBRequestSaveDisplaySettings> read =
        NBReadAs<CNBRequestSaveDisplaySettings>(expected.Bytes(), &answer);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(read->m_listWindow.IsOwned());
    EXPECT_FALSE(read->m_displaySettings);
}

TEST(DisplaySettings, PresenceBytesOtherThanZeroOrOneAreRefused) {
    NBWireBuilder fetched = NBResponseWire(57, -1);
    fetched.Byte(2);
    NBExpectRefused(fetched, "57 settings flag");
    NBWireBuilder lockFlag = NBResponseWire(57, -1);
    lockFlag.Byte(0).Byte(0xff);
    NBExpectRefused(lockFlag, "57 lock flag");
    NBWireBuilder stored = NBMessageWire(58, 0, -1);
    stored.Long(kDflt).Byte(0).Byte(2);
    NBExpectRefused(stored, "58 settings flag");
}

// A to-do answer as the server fills it: the edit copies, field security,
// denied events and workflow lent, the rest owned.
struct ServerCopies {
    CTask task;
    CDefect defect;
    CFieldSecurityList security;
    CAdvDynamicArray denied{4u};
    CWorkflowBuilder workflow;

    ServerCopies() {
        task.SetRecordID(5);
        task.SetSummary("Write the notes");
        defect.SetRecordID(42);
        security.SetAccessLevel(2, kFieldSecurityEdit, 1);
        denied.ParseCommaList("3");
        workflow.State(1, "Open");
        // Inactive: only the full form would carry it.
        workflow.State(2, "Retired", kStateAttributeOpen, false);
        workflow.Event(1, "Close", {1});
    }
};

TEST(LoadEditToDoResponse, TaskEntryGoldenBytesWithTheWorkflowSummary) {
    ServerCopies server;
    CNBRequestLoadEditToDoResp response;
    response.SetSessionId(8);
    response.m_nItemWindowFlags = 0x80;
    response.m_nIssueRights = 0x10000;
    response.m_strLockHolder = "Bob";
    response.m_nLockState = kLockStateHeldElsewhere;
    response.m_nUserId = 3;
    response.m_task.Lend(&server.task);
    response.m_popups[CNBRequestLoadEditToDoResp::kTaskPopup].Make().InsertItem(-1, 2, "High");
    response.m_versionValues.Make().InsertItem(-1, 9, "1.0");
    response.m_nTimeZoneChoice = 2;
    response.m_nTimeOffset = 3600;
    response.m_workflow.Lend(&server.workflow.Workflow());
    response.m_bSpellingOffInProject = true;

    CNBReqBuffer summary;
    ASSERT_TRUE(server.workflow.Workflow().WriteSummaryToReqBuffer(summary));
    const NBBytes summaryBytes(summary.GetData() + CNBReqBuffer::kHeaderSize,
                               summary.GetData() + summary.GetLength());
    ASSERT_NE(summaryBytes, NBRecordBytes(server.workflow.Workflow()));

    NBWireBuilder expected = NBResponseWire(43, 8);
    expected.Short(0x80).Long(0x10000).Short(0).Short(0).Short(0);
    expected.Byte(89).Text("Bob").Long(3);
    expected.Byte(0).Long(0);                             // field definitions, names
    expected.Byte(1).Append(NBRecordBytes(server.task));  // the task
    expected.Byte(0).Text("");                            // no issue, status text
    for (int i = 0; i < CNBRequestLoadEditToDoResp::kPopupCount; ++i) {
        if (i == CNBRequestLoadEditToDoResp::kTaskPopup) {
            AppendDropdown(expected, -1, {{2, "High"}});
        } else {
            expected.Long(-1);
        }
    }
    expected.Long(-1).Long(-1).Long(-1);  // listboxes, event history
    expected.Short(0).Text("").Text("").Text("").Byte(0).Short(0);
    AppendDropdown(expected, -1, {{9, "1.0"}});
    expected.Long(-1).Long(-1);  // history, relationships
    expected.Short(2).Long(3600).Byte(0);
    expected.Byte(1).Long(kDfct).Append(summaryBytes);
    expected.Byte(0).Byte(0).Byte(1);
    // Lent objects are written while the server still holds them.
    ASSERT_TRUE(response.BorrowsObjects());
    response.PrepareBuffer();
    const NBBytes bytes = WireBytes(response);
    EXPECT_EQ(NBHexText(bytes), NBHexText(expected.Bytes()));

    std::unique_ptr<CNBRequestLoadEditToDoResp> read = NBReadAs<CNBRequestLoadEditToDoResp>(bytes);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->m_task.IsOwned());
    EXPECT_FALSE(read->m_defect);
    ASSERT_TRUE(read->m_workflow.IsOwned());
    EXPECT_NE(read->m_workflow->FindStateDefinition(1), nullptr);
    EXPECT_EQ(read->m_workflow->FindStateDefinition(2), nullptr);
    for (int i = 0; i < CNBRequestLoadEditToDoResp::kPopupCount; ++i) {
        EXPECT_EQ(read->m_popups[i].IsHeld(), i == CNBRequestLoadEditToDoResp::kTaskPopup) << i;
    }
    EXPECT_FALSE(read->m_history || read->m_relationships || read->m_notifyList);
    EXPECT_STREQ(read->m_strLockHolder.GetText(), "Bob");
}

TEST(LoadEditToDoResponse, IssueEntryLendsWhenFilledAndOwnsWhenRead) {
    ServerCopies server;
    NBBytes bytes;
    {
        CNBRequestLoadEditToDoResp response;
        response.m_task.Lend(&server.task);
        response.m_defect.Lend(&server.defect);
        response.m_fieldSecurity.Lend(&server.security);
        response.m_deniedEvents.Lend(&server.denied);
        response.m_workflow.Lend(&server.workflow.Workflow());
        response.m_linkDefinitions.Make();
        response.m_history.Make();
        EXPECT_TRUE(response.BorrowsObjects());
        response.PrepareBuffer();
        bytes = WireBytes(response);
    }
    // The lent copies outlive the response.
    EXPECT_EQ(server.task.GetRecordID(), 5);
    EXPECT_EQ(server.defect.GetRecordID(), 42);

    std::unique_ptr<CNBRequestLoadEditToDoResp> read = NBReadAs<CNBRequestLoadEditToDoResp>(bytes);
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(read->BorrowsObjects());
    EXPECT_TRUE(read->m_task.IsOwned() && read->m_defect.IsOwned());
    EXPECT_EQ(read->m_defect->GetRecordID(), 42);
    EXPECT_TRUE(read->m_fieldSecurity.IsOwned() && read->m_deniedEvents.IsOwned());
    EXPECT_TRUE(read->m_linkDefinitions.IsOwned() && read->m_history.IsOwned());
    EXPECT_FALSE(read->m_linkManager);
    read->Init();
    EXPECT_FALSE(read->m_task || read->m_defect || read->m_workflow || read->m_history);
    EXPECT_EQ(read->m_nUserId, -1);
}

TEST(LoadEditToDoResponse, BadFlagsAndHostileCountsAreRefused) {
    // Up to the task's presence byte.
    auto head = [] {
        NBWireBuilder b = NBResponseWire(43, 8);
        b.Short(0).Long(0).Short(0).Short(0).Short(0).Byte(0).Text("").Long(-1);
        return b;
    };
    NBWireBuilder badDefinitions = head();
    badDefinitions.Byte(3);
    NBExpectRefused(badDefinitions, "field definitions flag");
    NBWireBuilder hugeNames = head();
    hugeNames.Byte(0).Long(0x7fffffff);
    NBExpectRefused(hugeNames, "display-name count");
    NBWireBuilder hugePopup = head();
    hugePopup.Byte(0).Long(0).Byte(0).Byte(0).Text("").Long(0x7fffffff).Long(-1);
    NBExpectRefused(hugePopup, "pop-up count");
}

}  // namespace

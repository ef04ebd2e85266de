/*
 * Drives a user session through its report editing, release notes and related requests, and checks
 * status codes, message texts and the state left behind. A request goes into HandleRequest and
 * acts on the editing record that the session owns, so tests put a record there with
 * SetEditingRecord or a load request, send changes, then read the same record through a plain
 * pointer. GrantOnly replaces the user's rights between requests, which makes the order of grants
 * and requests part of each scenario. In the answers here 0 is success, 5 is a refusal over rights
 * or access, and 7 means the request does not match the record being edited. WriteReleaseNotes is
 * also called directly, with events built in memory and no session.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/files/fs_helpers.h"
#include "messages/options/option_messages.h"
#include "messages/peer/peer_messages.h"
#include "messages/reports/report_messages.h"
#include "model/events/defect_event.h"
#include "model/fields/field_security.h"
#include "model/options/db_options.h"
#include "model/reports/report.h"
#include "model/reports/report_chart.h"
#include "model/reports/style_sheet.h"
#include "server/cache/nimbra_db_cache_test_support.h"
#include "server/sessions/user_session_test_support.h"

namespace nb_user_session_test {

namespace {

// A four-letter code as the web form sends it: its bytes reversed.
int32_t Wire(const char* code) {
    // The first character lands in the highest byte, so "ABCD" gives 0x41424344 and the swap turns
    // it into 0x44434241. The cast to uint8_t matters where char is signed: a character above 0x7F
    // would otherwise be sign-extended and overwrite the bytes already shifted in.
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        value = (value << 8) | static_cast<uint8_t>(code[i]);
    }
    SwapBytes32(value);
    return static_cast<int32_t>(value);
}

}  // namespace

// Helpers for tests that edit a report. They all use record id -1, the id of a report that has not
// been stored yet, so the id in a request matches the record that EditDistrib puts in the session.
class ReportEditTest : public UserSessionTest {
protected:
    // A distribution report with charts at positions 1..count as the edited record.
    CDistribReport* EditDistrib(CNBUserSession& session, int32_t charts) {
        // The report belongs to the first project user and is private. Tests that need other
        // sharing or another owner set it themselves afterwards.
        auto report = std::make_unique<CDistribReport>();
        report->SetRecordID(-1);
        report->SetOwnerId(m_project.Users()[0]);
        report->SetAccessStat(kReportPrivate);
        for (int32_t p = 1; p <= charts; ++p) {
            auto chart = std::make_unique<CReportChart>();
            chart->SetPosition(p);
            chart->SetTitle(CNBString(("c" + std::to_string(p)).c_str()));
            // Every chart gets one data field, 5, because a chart with an empty data list fails
            // the page 4 check. Titles c1, c2 and so on let a test follow a chart after its
            // position has changed.
            auto data = std::make_unique<CAdvDynamicArray>(4);
            data->AppendItem(5);
            chart->SetDataProviderList(std::move(data));
            report->GetChartList().AddChart(std::move(chart));
        }
        report->SetSelectedChartPosition(1);
        // Ownership moves into the session and the caller gets a non-owning pointer back. The next
        // SetEditingRecord on that session replaces the record, so a pointer from an earlier call
        // must not be used after it.
        return static_cast<CDistribReport*>(
            session.SetEditingRecord(kItemKindReport, std::move(report)));
    }
    // Sends one page of the report form. The values are four-letter codes with their text, added
    // in the order given, and page goes into m_nFieldGroup, which selects the fields and checks
    // that apply. An empty list still submits the page.
    std::unique_ptr<CNBRequestResponse> Update(
        CNBUserSession& session, int16_t page,
        const std::vector<std::pair<const char*, std::string>>& values) {
        CNBRequestUpdateReport update;
        update.m_nRecordId = -1;
        update.m_nFieldGroup = page;
        for (const auto& [code, text] : values) {
            update.m_values.InsertItem(-1, Wire(code), text.c_str());
        }
        return session.HandleRequest(update);
    }
    // Sends a column action for the edited report. keys is a comma-separated list of field keys,
    // such as "2,5,8".
    std::unique_ptr<CNBRequestResponse> Modify(CNBUserSession& session, int32_t action,
                                               const std::string& keys) {
        CNBRequestModifyReportField modify;
        modify.m_nAction = action;
        modify.m_nRecordId = -1;
        modify.m_strFieldKeys = keys.c_str();
        return session.HandleRequest(modify);
    }
};

// Each row gives chart settings and the exact message expected. Rows sit on a bound or one step
// past it: heights 175 and 768 pass while 174 and 769 fail. When several settings are wrong, their
// lines are joined in a fixed order, height before width.
TEST_F(ReportEditTest, TheChartChecksReportEachFailedBoundInOrder) {
    struct Case {
        const char* label;
        int32_t type;
        int16_t height;
        int16_t width;
        int16_t labelPosition;
        int16_t spacing;
        std::vector<int32_t> data;
        std::string message;  // empty: passes
    } cases[] = {
        {"lowest height", kChartTypeBar, 175, 400, 0, 5, {5}, ""},
        {"highest height", kChartTypeBar, 768, 1024, 0, 25, {5}, ""},
        {"height below",
         kChartTypeBar,
         174,
         400,
         0,
         5,
         {5},
         "&nbsp;&nbsp;&nbsp;The chart height must be between 175 and 768.<br/>"},
        {"height above, width below",
         kChartTypeBar,
         769,
         199,
         0,
         5,
         {5},
         "&nbsp;&nbsp;&nbsp;The chart height must be between 175 and 768.<br/>"
         "&nbsp;&nbsp;&nbsp;The chart width must be between 200 and 1024.<br/>"},
        // A pie is not checked for spacing and density.
        {"pie label position",
         kChartTypePie,
         400,
         400,
         -16,
         99,
         {5},
         "&nbsp;&nbsp;&nbsp;The chart label position must be between -15 and 25.<br/>"},
        {"pie at the bounds", kChartType3DPie, 400, 400, 25, 99, {5}, ""},
        {"bar spacing",
         kChartTypeBar,
         400,
         400,
         -99,
         4,
         {5},
         "&nbsp;&nbsp;&nbsp;The chart label spacing must be between 5 and 25.<br/>"},
        {"no data",
         kChartTypeBar,
         400,
         400,
         0,
         5,
         {},
         "&nbsp;&nbsp;&nbsp;You must select a value for the Data to Chart field.<br/>"},
        {"totals with another",
         kChartTypeBar,
         400,
         400,
         0,
         5,
         {401, 5},
         "&nbsp;&nbsp;&nbsp;The Data to Chart field cannot have column totals selected in "
         "combination with any other field.<br/>"},
        {"totals alone", kChartTypeBar, 400, 400, 0, 5, {401}, ""},
    };
    auto session = LoggedOn(CNBSession::kFlagWeb);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new report for each row keeps the settings of one row out of the next, while the
        // session is shared by all of them.
        CDistribReport* report = EditDistrib(*session, 1);
        CReportChart* chart = report->GetChartList().FindChartAtPosition(1);
        chart->SetChartType(c.type);
        chart->SetHeight(c.height);
        chart->SetWidth(c.width);
        chart->SetPieLabelPosition(c.labelPosition);
        chart->SetBarLabelSpacing(c.spacing);
        auto data = std::make_unique<CAdvDynamicArray>(4);
        for (int32_t d : c.data) {
            data->AppendItem(d);
        }
        chart->SetDataProviderList(std::move(data));
        // The settings were written straight into the chart, so page 4 is submitted without values
        // and the check runs on what the chart already holds.
        auto response = Update(*session, 4, {});
        EXPECT_EQ(response->GetStatus(), c.message.empty() ? 0 : 105);
        EXPECT_EQ(std::string(response->GetMessageText().GetText()), c.message);
    }
    // The check is the chart page's only: page 2 of a distribution report skips it.
    CDistribReport* report = EditDistrib(*session, 1);
    // A height of 10 would be refused on page 4, so status 0 here shows that the check did not
    // run.
    report->GetChartList().FindChartAtPosition(1)->SetHeight(10);
    EXPECT_EQ(Update(*session, 2, {})->GetStatus(), 0);
}

// 'NEWG' adds a chart and selects it, 'CHRT' selects by position, and 'DELG' deletes the selected
// chart and moves the later ones up by one. Names are independent of positions: after Chart_1 is
// deleted, Chart_2 stands at position 1 and the next new chart becomes Chart_1 at position 2.
TEST_F(ReportEditTest, NewChartsTakeTheSmallestFreeNameAndADeletionClosesTheGap) {
    auto session = LoggedOn(CNBSession::kFlagWeb);
    CDistribReport* report = EditDistrib(*session, 0);
    ASSERT_EQ(Update(*session, 1, {{"NEWG", "1"}})->GetStatus(), 0);
    ASSERT_EQ(Update(*session, 1, {{"NEWG", "1"}})->GetStatus(), 0);
    CReportChartList& charts = report->GetChartList();
    EXPECT_STREQ(charts.FindChartAtPosition(1)->GetTitle().GetText(), "Chart_1");
    EXPECT_STREQ(charts.FindChartAtPosition(2)->GetTitle().GetText(), "Chart_2");
    EXPECT_EQ(report->GetSelectedChartPosition(), 2);
    // Chart_1, never stored, goes; the next new chart is named with 1 again.
    ASSERT_EQ(Update(*session, 1, {{"CHRT", "1"}})->GetStatus(), 0);
    ASSERT_EQ(Update(*session, 1, {{"DELG", "1"}})->GetStatus(), 0);
    EXPECT_STREQ(charts.FindChartAtPosition(1)->GetTitle().GetText(), "Chart_2");
    ASSERT_EQ(Update(*session, 1, {{"NEWG", "1"}})->GetStatus(), 0);
    EXPECT_STREQ(charts.FindChartAtPosition(2)->GetTitle().GetText(), "Chart_1");

    // From here charts refers to the list of the replaced report, so the remaining checks go
    // through report again. Deleting position 2 of c1, c2, c3, c4 leaves c1, c3, c4, with the
    // selection on position 1 and nothing at position 4.
    report = EditDistrib(*session, 4);
    ASSERT_EQ(Update(*session, 1, {{"CHRT", "2"}})->GetStatus(), 0);
    ASSERT_EQ(Update(*session, 1, {{"DELG", "1"}})->GetStatus(), 0);
    EXPECT_EQ(report->GetSelectedChartPosition(), 1);
    EXPECT_STREQ(report->GetChartList().FindChartAtPosition(2)->GetTitle().GetText(), "c3");
    EXPECT_STREQ(report->GetChartList().FindChartAtPosition(3)->GetTitle().GetText(), "c4");
    EXPECT_EQ(report->GetChartList().FindChartAtPosition(4), nullptr);

    // 'CHRT' and 'UPDN' move the chart at that position.
    ASSERT_EQ(Update(*session, 1, {{"CHRT", "1"}, {"UPDN", "2"}})->GetStatus(), 0);
    EXPECT_STREQ(report->GetChartList().FindChartAtPosition(3)->GetTitle().GetText(), "c1");
}

// The page update carries no 'SHAR' value at first, and the sharing must stay as it was although
// other fields of the page are reset.
TEST_F(ReportEditTest, SharingNeedsRight87AndSurvivesThePageReset) {
    auto session = LoggedOn(CNBSession::kFlagWeb);
    CDistribReport* report = EditDistrib(*session, 0);
    report->SetAccessStat(kReportSharedWithUsers);
    ASSERT_EQ(Update(*session, 1, {{"NAME", "x"}})->GetStatus(), 0);
    EXPECT_EQ(report->GetAccessStat(), kReportSharedWithUsers) << "the reset keeps the sharing";
    EXPECT_STREQ(report->GetName().GetText(), "x");

    GrantOnly(*session, {22});
    // Without right 87 the sharing value is dropped silently: the update still answers 0, and only
    // the unchanged access state shows that it had no effect. With 87 the same value "1" switches
    // the report to shared with everyone.
    ASSERT_EQ(Update(*session, 1, {{"SHAR", "1"}})->GetStatus(), 0);
    EXPECT_EQ(report->GetAccessStat(), kReportSharedWithUsers);
    GrantOnly(*session, {22, 87});
    ASSERT_EQ(Update(*session, 1, {{"SHAR", "1"}})->GetStatus(), 0);
    EXPECT_EQ(report->GetAccessStat(), kReportSharedWithEveryone);

    // The session is editing record -1, so an update naming record 77 is refused with 7. Once the
    // editing record is cleared, a matching id is no help either, and both updates and column
    // changes get the same answer.
    CNBRequestUpdateReport other;
    other.m_nRecordId = 77;
    other.m_bExisting = true;
    EXPECT_EQ(session->HandleRequest(other)->GetStatus(), 7);
    session->SetEditingRecord(0, nullptr);
    EXPECT_EQ(Update(*session, 1, {})->GetStatus(), 7);
    EXPECT_EQ(Modify(*session, kReportColumnsAdd, "5")->GetStatus(), 7);
}

TEST_F(ReportEditTest, ListColumnsAreLimitedAsTheyGrowAndMoveWithinTheList) {
    auto session = LoggedOn(CNBSession::kFlagWeb);
    auto made = std::make_unique<CListReport>();
    made->SetRecordID(-1);
    auto* list =
        static_cast<CListReport*>(session->SetEditingRecord(kItemKindReport, std::move(made)));
    // Reads the columns as comma-separated text, so one comparison covers both which columns are
    // present and their order. It reads the live list on each call and so sees the latest change.
    const auto columns = [&] {
        CNBString text;
        list->GetColumns().FormatCommaList(text);
        return std::string(text.GetText());
    };
    ASSERT_EQ(Modify(*session, kReportColumnsAdd, "2,5,8")->GetStatus(), 0);
    ASSERT_EQ(Modify(*session, kReportColumnsUp, "5")->GetStatus(), 0);
    EXPECT_EQ(columns(), "5,2,8");
    // Three moves that must change nothing: 5 is already first, 8 is already last, and 99 is not
    // in the list.
    Modify(*session, kReportColumnsUp, "5");
    Modify(*session, kReportColumnsDown, "8");
    Modify(*session, kReportColumnsDown, "99");
    EXPECT_EQ(columns(), "5,2,8") << "the ends and an absent key stay";
    Modify(*session, kReportColumnsDown, "5");
    EXPECT_EQ(columns(), "2,5,8");
    ASSERT_EQ(Modify(*session, kReportColumnsRemove, "5")->GetStatus(), 0);
    EXPECT_EQ(columns(), "2,8");

    // The list holds 2 and 8 at this point, and 358 more keys bring it to 360. Starting at 0x10000
    // keeps the filler keys clear of the small field keys added before and after, so no key is a
    // duplicate.
    for (int32_t key = 0x10000; key < 0x10000 + 358; ++key) {
        ASSERT_TRUE(list->AddColumn(key));
    }
    ASSERT_EQ(list->GetColumns().GetCount(), 360u);
    // The results agree with comparing the current count plus the full number of requested keys
    // against 363 before each key is added. For three keys, 360 + 3 = 363 lets 11 in, then 361 + 3
    // = 364 stops at 12. Columns added before the stop remain, even though the answer is 16.
    auto three = Modify(*session, kReportColumnsAdd, "11,12,13");
    EXPECT_EQ(three->GetStatus(), 16);
    EXPECT_STREQ(three->GetMessageText().GetText(),
                 "The maximum number of items that a detail report may contain is 363.");
    EXPECT_EQ(list->GetColumns().GetCount(), 361u) << "the first of three fits";
    list->RemoveColumn(11);
    // Removing 11 brought the count back to 360. With ten keys requested, 360 + 10 is already
    // above 363 at the first one, so the list does not grow.
    EXPECT_EQ(Modify(*session, kReportColumnsAdd, "20,21,22,23,24,25,26,27,28,29")->GetStatus(),
              16);
    EXPECT_EQ(list->GetColumns().GetCount(), 360u) << "none of ten fits";
}

// ------------------------------------------------------------ release notes

struct NoteEvent {
    const char* version;
    const char* notes;
};

// Builds events from version and notes pairs and returns the text written for them. natural
// selects number-aware version order, newestFirst reverses the order, blankLine separates the
// notes, and prefix goes in front of each note.
std::string Notes(const std::vector<NoteEvent>& given, bool natural, bool newestFirst = false,
                  bool blankLine = false, const char* prefix = "") {
    std::vector<std::unique_ptr<CDefectEvent>> owned;
    std::vector<const CHVEvent*> events;
    for (const NoteEvent& e : given) {
        auto event = std::make_unique<CDefectEvent>();
        event->SetReleaseVersion(e.version);
        event->SetNotes(e.notes);
        // WriteReleaseNotes takes plain pointers, so owned keeps the events alive until it
        // returns. The pointer has to be taken before the move, which leaves event empty; the
        // object itself stays at the same address when owned grows.
        events.push_back(event.get());
        owned.push_back(std::move(event));
    }
    std::string text;
    CNBUserSession::WriteReleaseNotes(events, natural, newestFirst, blankLine, CNBString(prefix),
                                      text);
    return text;
}

TEST(ReleaseNotesText, VersionsSortAndHeadTheirNotes) {
    const std::vector<NoteEvent> three = {{"1.10", "ten"}, {"1.9", "nine"}, {"1.2", "two"}};
    const std::string rule = "--------------\r\n";
    // Natural order compares the parts as numbers, giving 1.2, 1.9, 1.10. Plain order compares
    // text, where "1.10" comes first because '1' sorts before '2' and '9'.
    EXPECT_EQ(Notes(three, true), "version 1.2\r\n" + rule + "two\r\n\r\nversion 1.9\r\n" + rule +
                                      "nine\r\n\r\nversion 1.10\r\n" + rule + "ten\r\n");
    EXPECT_EQ(Notes(three, false), "version 1.10\r\n" + rule + "ten\r\n\r\nversion 1.2\r\n" + rule +
                                       "two\r\n\r\nversion 1.9\r\n" + rule + "nine\r\n");
    // Thirteen characters cover "version 1.10" and the CR after it, enough to show that the
    // highest version now leads.
    EXPECT_EQ(Notes(three, true, true).substr(0, 13), "version 1.10\r");

    // Equal versions keep their order under one heading; an empty version
    // comes first without a heading, and last under an empty one.
    EXPECT_EQ(Notes({{"2", "a"}, {"", "e"}, {"2", "b"}}, true),
              "e\r\n\r\nversion 2\r\n" + rule + "a\r\nb\r\n");
    EXPECT_EQ(Notes({{"2", "a"}, {"", "e"}}, true, true),
              "version 2\r\n" + rule + "a\r\n\r\nversion \r\n" + rule + "e\r\n");

    // Line ends become CRLF; a note ending in a lone CR gets no more.
    EXPECT_EQ(Notes({{"", "x\ny\n"}, {"", "z\r"}, {"", ""}}, false, false, true, "* "),
              "* x\r\ny\r\n\r\n\r\n* z\r\n\r\n* \r\n");
}

class ReleaseNotesTest : public UserSessionTest {};

TEST_F(ReleaseNotesTest, RightsSelectionAndNoEventsAnswerWithoutAFile) {
    auto session = LoggedOn(CNBSession::kFlagWeb);
    CNBRequestGenerateReleaseNotes notes;
    GrantOnly(*session, {91});
    EXPECT_EQ(session->HandleRequest(notes)->GetStatus(), 5);
    // Right 2 alone is still refused; the request gets past the rights check once 26 is granted
    // with it.
    GrantOnly(*session, {2});
    EXPECT_EQ(session->HandleRequest(notes)->GetStatus(), 5);
    GrantOnly(*session, {2, 26});
    notes.m_bSelectedOnly = true;
    auto none = session->HandleRequest(notes);
    EXPECT_EQ(none->GetStatus(), 11);
    // The wording depends on the project's own labels, so the expected text goes through the same
    // macro replacement instead of being spelled out.
    CNBString expected("No %DFLP_L% were selected to generate release notes for.");
    Cache().GetLookup().ReplaceLabelMacros(expected);
    EXPECT_STREQ(none->GetMessageText().GetText(), expected.GetText());

    // Having no events at all is not an error, unlike an empty selection: the answer is 0 with an
    // empty path, and no temporary file is registered with the session.
    notes.m_bSelectedOnly = false;
    auto empty = Typed<CNBRequestGenerateReleaseNotesResp>(session->HandleRequest(notes));
    EXPECT_EQ(empty->GetStatus(), 0);
    EXPECT_TRUE(empty->GetTransfer().GetPath().IsEmpty());
    EXPECT_EQ(session->GetTemporaryReportFiles().GetCount(), 0);
}

// ------------------------------------------------------------ the other requests

TEST_F(ReportEditTest, LoadingAReportFollowsModeRightsOwnershipAndSharing) {
    const int32_t ann = m_project.Users()[1];
    // Saves a list report with the given owner and access state to the cache and returns the id it
    // was stored under. The name is built from both values, so the reports made here differ in
    // name.
    auto stored = [&](int32_t owner, int16_t access) {
        CListReport report;
        report.SetRecordID(-1);
        report.SetName(("r" + std::to_string(owner) + "_" + std::to_string(access)).c_str());
        report.SetOwnerId(owner);
        report.SetAccessStat(access);
        int32_t id = 0;
        EXPECT_EQ(Cache().SaveReport(report, 0, &id), 0);
        return id;
    };
    auto open = [](CNBUserSession& session, int32_t id, uint8_t mode, int16_t kind = 0) {
        CNBRequestLoadEditReport load;
        load.m_nRecordId = id;
        load.m_nMode = mode;
        load.m_nReportKind = kind;
        return session.HandleRequest(load);
    };
    auto session = LoggedOn(CNBSession::kFlagWeb);
    GrantOnly(*session, {2, 22, 23, 24, 26, 88, 89});
    // Another user's private report is refused although the view rights are granted, and the
    // refusal must leave the session without an editing record.
    EXPECT_EQ(open(*session, stored(ann, kReportPrivate), kReportOpenView)->GetStatus(), 5);
    EXPECT_EQ(session->GetEditingRecord(), nullptr);
    EXPECT_EQ(open(*session, stored(ann, kReportSharedWithCustomers), kReportOpenEdit)->GetStatus(),
              5);
    const int32_t shared = stored(ann, kReportSharedWithUsers);
    auto viewed = Typed<CNBRequestLoadEditReportResp>(open(*session, shared, kReportOpenView));
    ASSERT_EQ(viewed->GetStatus(), 0);
    // Right 87 is not among those granted and the report is Ann's. Further down, a user with 87
    // who adds a report of their own gets true.
    EXPECT_FALSE(viewed->m_bMayChangeSharing);
    EXPECT_EQ(session->GetEditingRecord()->GetRecordID(), shared);
    GrantOnly(*session, {2, 88});
    EXPECT_EQ(open(*session, shared, kReportOpenView)->GetStatus(), 5) << "another's needs 23";
    GrantOnly(*session, {22, 23});
    EXPECT_EQ(open(*session, shared, kReportOpenView)->GetStatus(), 5) << "issues need 2";

    GrantOnly(*session, {22, 87});
    // Adding takes no stored id; the kind alone decides the class, and 2 yields a distribution
    // report that starts private and belongs to the logged-on user. The unknown kind 9 answers 16,
    // and without right 22 adding is refused with 5.
    auto added = Typed<CNBRequestLoadEditReportResp>(open(*session, 0, kReportOpenAdd, 2));
    ASSERT_EQ(added->GetStatus(), 0);
    const auto* made = dynamic_cast<const CDistribReport*>(session->GetEditingRecord());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetAccessStat(), kReportPrivate);
    EXPECT_EQ(made->GetOwnerId(), m_project.Users()[0]);
    EXPECT_TRUE(added->m_bMayChangeSharing);
    EXPECT_EQ(open(*session, 0, kReportOpenAdd, 9)->GetStatus(), 16);
    GrantOnly(*session, {23});
    EXPECT_EQ(open(*session, 0, kReportOpenAdd, 2)->GetStatus(), 5);
}

// The web editor's column choosers: chosen columns in their order, hidden
// ones named as hidden, and event fields offered only with 'SIWF'.
TEST_F(ReportEditTest, AWebListReportsColumnChoosersFollowFieldSecurityAndTheEventOption) {
    // List box positions start at 1, so the loop runs up to and including the count. GetItem is
    // given null for the outputs that are not wanted.
    auto ids = [](const CNBListboxData& box) {
        std::vector<int32_t> out;
        for (int32_t i = 1; i <= box.GetCount(); ++i) {
            int32_t id = 0;
            box.GetItem(i, &id, nullptr, nullptr);
            out.push_back(id);
        }
        return out;
    };
    auto text = [](const CNBListboxData& box, int32_t index) {
        CNBString out;
        box.GetItem(index, nullptr, nullptr, &out);
        return std::string(out.GetText());
    };
    const int32_t assign = nb_cache_test::EventIdByName(Cache().GetWorkflow(), "Assign");
    // An event column key holds the event id in its upper 16 bits and the field of that event in
    // the lower 16.
    const int32_t eventKey = (assign << 16) | kEventFieldBy;
    CListReport report;
    report.SetRecordID(-1);
    report.SetName("columns");
    report.SetOwnerId(m_project.Users()[0]);
    report.SetAccessStat(kReportPrivate);
    // Field 5 is added before 1 so that the expected {5, 1} proves the stored order is kept and
    // not sorted.
    ASSERT_TRUE(report.AddColumn(5));
    ASSERT_TRUE(report.AddColumn(1));
    int32_t stored = 0;
    ASSERT_EQ(Cache().SaveReport(report, 0, &stored), 0);
    struct Case {
        const char* label;
        bool eventFields;
        bool hideSummary;
    } cases[] = {
        {"event fields off", false, false},
        {"event fields on", true, false},
        {"summary hidden", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // This flag decides here whether event fields are offered. It belongs to the cache shared
        // by all rows, so each row sets it explicitly, whereas field security is changed on the
        // row's own new session.
        Cache().GetProjectOptions().SetFlag(kOptShowInactiveStates, c.eventFields);
        auto session = LoggedOn(CNBSession::kFlagWeb);
        if (c.hideSummary) {
            session->GetFieldSecurity().SetAccessLevel(5, kFieldSecurityEdit, kFieldAccessHidden);
        }
        GrantOnly(*session, {2, 88});
        CNBRequestLoadEditReport load;
        load.m_nRecordId = stored;
        load.m_nMode = kReportOpenView;
        auto response = Typed<CNBRequestLoadEditReportResp>(session->HandleRequest(load));
        ASSERT_EQ(response->GetStatus(), 0);
        const auto& list = dynamic_cast<const CListReport&>(*session->GetEditingRecord());

        EXPECT_EQ(ids(response->m_columns), (std::vector<int32_t>{5, 1}));
        // Comparing the two booleans checks both directions: the placeholder appears when the
        // summary is hidden and must not appear otherwise.
        EXPECT_EQ(text(response->m_columns, 1) == "<hidden field>", c.hideSummary);
        const std::vector<int32_t> offered = ids(response->m_fields);
        // Columns already chosen must not be offered a second time, so 5 and 1 are absent from the
        // field list.
        EXPECT_EQ(std::count(offered.begin(), offered.end(), 5), 0);
        EXPECT_EQ(std::count(offered.begin(), offered.end(), 1), 0);
        EXPECT_EQ(std::count(offered.begin(), offered.end(), eventKey), c.eventFields ? 1 : 0);
        EXPECT_EQ(list.GetSelectedColumnFormat(), 1000);
        // Each section format heads its indented columns.
        ASSERT_GT(response->m_formatElements.GetCount(), 0);
        // rfind with position 0 looks only at the start of the text, so a result other than 0
        // means the first entry is a heading without indentation.
        EXPECT_NE(text(response->m_formatElements, 1).rfind("&nbsp;", 0), 0u);
        int32_t indented = 0;
        for (int32_t i = 1; i <= response->m_formatElements.GetCount(); ++i) {
            indented +=
                text(response->m_formatElements, i).rfind("&nbsp;&nbsp;&nbsp;&nbsp;", 0) == 0;
        }
        EXPECT_GE(indented, 2);
    }
}

TEST_F(ReportEditTest, ANewWebTrendReportOffersOpenAtStartFoundAndTheFirstStyleSheet) {
    auto session = LoggedOn(CNBSession::kFlagWeb);
    GrantOnly(*session, {22});
    CNBRequestLoadEditReport load;
    load.m_nMode = kReportOpenAdd;
    load.m_nReportKind = kReportKindTrend;
    auto response = Typed<CNBRequestLoadEditReportResp>(session->HandleRequest(load));
    ASSERT_EQ(response->GetStatus(), 0);
    // Position 0 stands for "not found" in a dropdown, since entries count from 1. The trend list
    // therefore must contain "Found" and must not contain a plain "Open", whose place is taken by
    // "Open at Start".
    const CNBDropdownData& states = response->m_choices[kChoiceTrendStates];
    ASSERT_GT(states.GetCount(), 1);
    CNBString first;
    int32_t firstId = 0;
    states.GetItem(1, &firstId, &first);
    EXPECT_EQ(firstId, 91);
    EXPECT_STREQ(first.GetText(), "Open at Start");
    EXPECT_NE(states.FindIndexByCText("Found"), 0);
    EXPECT_EQ(states.FindIndexByCText("Open"), 0);
    EXPECT_GT(response->m_choices[kChoicePeriodUnits].GetCount(), 0);
    EXPECT_GT(response->m_choices[kChoiceChartTypes].GetCount(), 0);
    EXPECT_GT(response->m_choices[kChoiceDefectSortFields].GetCount(), 0);
}

// The editor's style sheet by its name (taking that entry's id), else the
// first one for a sheet with neither.
TEST_F(ReportEditTest, AWebReportsStyleSheetIsSelectedByName) {
    for (const char* name : {"A.xslt", "B.xslt"}) {
        auto sheet = std::make_unique<CStyleSheet>();
        sheet->SetStyleName(name);
        sheet->SetReportKind(kStyleReportTrend);
        sheet->SetScope(kStyleScopeServer);
        Cache().GetTrendStyleSheets().AddSheet(std::move(sheet));
    }
    struct Case {
        const char* label;
        int32_t id;
        const char* name;
        int32_t selected;  // 0: none
        int32_t idAfter;
    } cases[] = {
        {"by name", -1, "B.xslt", 2, 2},
        {"a name must match exactly", -1, "b.xslt", 0, -1},
        {"neither", -1, "", 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CTrendReport report;
        report.SetRecordID(-1);
        report.SetName(c.label);
        report.SetOwnerId(m_project.Users()[0]);
        report.SetAccessStat(kReportPrivate);
        report.GetStyleSheet().SetRecordID(c.id);
        report.GetStyleSheet().SetStyleName(c.name);
        report.GetStyleSheet().SetScope(kStyleScopeServer);
        int32_t stored = 0;
        ASSERT_EQ(Cache().SaveReport(report, 0, &stored), 0);
        // The load request works from the cached report, so the name has to be put on that object
        // before the session opens it.
        auto* cached = dynamic_cast<CReport*>(Cache().GetReportList().FindItemByRecordID(stored));
        ASSERT_NE(cached, nullptr);
        // The stored sheet keeps no name of its own; the cached copy gets it.
        if (*c.name != '\0') {
            cached->GetStyleSheet().SetStyleName(c.name);
        }
        auto session = LoggedOn(CNBSession::kFlagWeb);
        GrantOnly(*session, {88});
        CNBRequestLoadEditReport load;
        load.m_nRecordId = stored;
        load.m_nMode = kReportOpenView;
        auto response = Typed<CNBRequestLoadEditReportResp>(session->HandleRequest(load));
        ASSERT_EQ(response->GetStatus(), 0);
        const CNBDropdownData& sheets = response->m_choices[kChoiceStyleSheets];
        ASSERT_EQ(sheets.GetCount(), 2);
        const int32_t at = sheets.GetSelection();
        // GetSelection gives a position, with 0 for no selection, and the item id is looked up
        // only for a real position.
        EXPECT_EQ(at > 0 ? sheets.GetItemId(at) : 0, c.selected);
        const auto& edited = dynamic_cast<const CReport&>(*session->GetEditingRecord());
        EXPECT_EQ(edited.GetStyleSheet().GetRecordID(), c.idAfter);
    }
}

TEST_F(ReportEditTest, ReportKindsReleaseNotePageAndAnIdleHelpDesk) {
    auto session = LoggedOn(CNBSession::kFlagWeb);
    CNBRequestGetAllowedReportTypes kinds;
    auto allowed = Typed<CNBRequestGetAllowedReportTypesResp>(session->HandleRequest(kinds));
    EXPECT_EQ(allowed->GetStatus(), 0);
    EXPECT_GT(allowed->m_reportKinds.GetCount(), 0);
    EXPECT_GT(allowed->m_fieldDisplayNames.GetCount(), 0u);

    CNBRequestLoadReleaseNotes page;
    auto loaded = Typed<CNBRequestLoadReleaseNotesResp>(session->HandleRequest(page));
    EXPECT_EQ(loaded->GetStatus(), 0);
    EXPECT_TRUE(loaded->m_filters);
    EXPECT_TRUE(loaded->m_products);

    CNBRequestServerDetailReport detail;
    // The right is checked before the integration: with only right 2 the answer is 5, and with 109
    // the request gets far enough to report with 15 that the integration is off.
    detail.m_nRecordKind = NBKindCode("dfct");
    GrantOnly(*session, {2});
    EXPECT_EQ(session->HandleRequest(detail)->GetStatus(), 5);
    GrantOnly(*session, {109});
    auto off = session->HandleRequest(detail);
    EXPECT_EQ(off->GetStatus(), 15);
    EXPECT_STREQ(off->GetMessageText().GetText(), "Integration not enabled.");
}

}  // namespace nb_user_session_test

// The log viewer's filter, sort orders, day limit and export lines, and its
// list over a log handed to it (no server).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>

#include "client/widgets/lists/custom_list_ctrl.h"

#include "client/widgets/control_id.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/edits/spell_edit.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "common/time/time_zone_test_support.h"
#include "messages/admin/server_log_messages.h"
#include "serveradmin/viewers/log_dlg.h"
#include "serveradmin/viewers/log_dlg_df.h"
#include "serveradmin/viewers/log_export.h"
#include "serveradmin/viewers/log_view.h"

namespace {

using List = CNBLogMessageFilteredList;

// The log takes the entry over and the returned pointer is for further setup, so callers must not
// delete it. The time is given in seconds after 2024-01-01 00:00:00.
CNBLogMessage* AddEntry(CNBLogMessageList& log, int32_t id, int16_t level, const char* message,
                        int32_t error = 0, double when = 0) {
    auto* entry = new CNBLogMessage;
    entry->SetRecordID(id);
    entry->m_nLogLevel = level;
    entry->m_strMessage = message;
    entry->m_nErrorNumber = error;
    // Zero means no date at all: m_logDate stays unset, which is how the tests get entries that
    // sort before every dated one.
    if (when > 0) {
        CHVDateTime at;
        at.SetDateTime(2024, 1, 1, 0, 0, 0);
        at.AddSecondsCount(when);
        entry->m_logDate = at;
    }
    log.AddItem(entry);
    return entry;
}

// Record ids in the order shown, so that a whole view can be compared with one list of numbers.
std::vector<int32_t> Ids(const CLogDlgView& view) {
    std::vector<int32_t> ids;
    for (int32_t row = 0; row < view.GetRowCount(); ++row) {
        ids.push_back(view.EntryAt(row)->GetRecordID());
    }
    return ids;
}

// Levels 1 to 5 twice, an unknown kind 9 and a 0.
void AddLevels(CNBLogMessageList& log) {
    // Ids run on through both passes: level n has the ids n and n + 5, so level 1 is held by 1 and
    // 6, and level 5 by 5 and 10. The expected id lists of the later tests rest on this.
    int32_t id = 1;
    for (int pass = 0; pass < 2; ++pass) {
        for (int16_t level = 1; level <= 5; ++level) {
            AddEntry(log, id++, level, "entry");
        }
    }
    // These two lie just outside the levels 1 to 5 on either side. In Refill, with the range 1 to
    // 3, level 9 gives 9 - 1 = 8, past the span of 2, and level 0 gives -1, which wraps to a huge
    // unsigned number and fails the same comparison.
    AddEntry(log, 90, 9, "kind nine");
    AddEntry(log, 91, 0, "kind zero");
}

TEST(LogDlgViewTest, TheFilterTakesTheLevelsOfItsModeAndNeverAnUnknownKind) {
    CNBLogMessageList log;
    AddLevels(log);
    CLogDlgView view;
    // No entry here has a date, so all keys are 0 and the order falls to the record ids. The
    // levels then come mixed, and the filter cannot pass by cutting one run out of the list.
    view.SetSortColumn(List::kSortLogDate, true);
    struct Case {
        int32_t level;
        int32_t mode;
        std::vector<int16_t> levels;
    };
    // Both open-ended modes include the chosen level itself. The last two cases are the extremes:
    // from level 1 downwards in severity everything known passes, from level 1 upwards just level
    // 1 does.
    const Case cases[] = {
        {kLogKindWarning, kLogFilterAndMoreSevere, {1, 2, 3}},
        {kLogKindWarning, kLogFilterAndLessSevere, {3, 4, 5}},
        {kLogKindWarning, kLogFilterOnly, {3}},
        {kLogKindInformation, kLogFilterAndMoreSevere, {1, 2, 3, 4, 5}},
        {kLogKindSevereError, kLogFilterAndLessSevere, {1, 2, 3, 4, 5}},
        {kLogKindSevereError, kLogFilterAndMoreSevere, {1}},
    };
    for (const Case& c : cases) {
        view.Filter(log, c.level, c.mode);
        std::vector<int16_t> shown;
        for (int32_t row = 0; row < view.GetRowCount(); ++row) {
            shown.push_back(view.EntryAt(row)->m_nLogLevel);
        }
        // The distinct levels are compared here and the row count below. Together they show that
        // both entries of each level came through, which the deduplicated list alone would hide.
        std::sort(shown.begin(), shown.end());
        shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
        EXPECT_EQ(shown, c.levels) << c.level << "/" << c.mode;
        EXPECT_EQ(view.GetRowCount(), static_cast<int32_t>(2 * c.levels.size()));
    }
}

// Ties, empty and null texts, case, long common prefixes, Windows-1252
// letters and unset dates: the view's keyed sort against the list's own
// compare-based sort.
TEST(LogDlgViewTest, EverySortColumnOrdersAsTheListsOwnCompareDoesBothWays) {
    CNBLogMessageList log;
    const char* messages[] = {"Unable to send mail to b",
                              "unable to send mail to A",
                              "Unable to send mail to a",
                              "",
                              "Unable",
                              "unable",
                              "\xC9t\xE9",
                              "\xE9t\xE9",
                              "zeta",
                              "Unable to send mail to a",
                              "Unable to"};
    // Multiplying by 7 modulo 101 gives the ids 40, 78, 41, 85, 90, 24, 67, 65, 51, 54 and 75: all
    // different, in no order. Ids divisible by 3 or 4 get the time 0 and so no date. Error numbers
    // run from -1 to 1, which checks that negative numbers sort below zero in the unsigned keys.
    int32_t id = 40;
    for (const char* message : messages) {
        // Record ids not in list order, some dates equal, one unset.
        CNBLogMessage* entry = AddEntry(log, id, static_cast<int16_t>(id % 5 + 1), message,
                                        (id % 3) - 1, id % 4 == 0 ? 0 : (id % 3) * 60);
        // The two spellings fold to the same four bytes, so in this column every entry ties and
        // the record id alone decides the order.
        entry->m_strDatabaseName = id % 2 ? "Proj" : "proj";
        // The user name repeats the message, so both text columns meet the same hard cases: texts
        // that differ past the eighth byte, as "Unable to send mail to a" and "... to b" do, and
        // those that end within it.
        entry->m_strUserName = message;
        id = id * 7 % 101;
    }
    // The loop counts through the column constants, so a column is covered as long as its constant
    // lies between these two.
    for (int32_t column = List::kSortLogDate; column <= List::kSortUserName; ++column) {
        for (const bool ascending : {true, false}) {
            CLogDlgView view;
            // The column is set before the view has a log, so Sort returns at once and the
            // ordering happens within Filter.
            view.SetSortColumn(column, ascending);
            // Levels here are id % 5 + 1, thus 1 to 5, and this filter lets all of them through.
            // The view must hold the complete log to be comparable with the unfiltered list below.
            view.Filter(log, kLogKindInformation, kLogFilterAndMoreSevere);

            List oracle;
            // The entries belong to the log. A second owning list would delete them again when it
            // goes out of scope.
            oracle.m_bOwnsItems = false;
            for (ArrayIndexT i = 1; i <= log.GetCount(); ++i) {
                oracle.AddItem(log.GetMessageAt(i));
            }
            // Sorting comes after the entries are in, so the list's own comparison puts the full
            // set in order.
            oracle.SetSortColumn(column, ascending);
            std::vector<int32_t> expected;
            for (ArrayIndexT i = 1; i <= oracle.GetCount(); ++i) {
                expected.push_back(oracle.GetMessageAt(i)->GetRecordID());
            }
            EXPECT_EQ(Ids(view), expected) << "column " << column << " ascending " << ascending;
        }
    }
}

TEST(LogDlgViewTest, TheSameColumnAgainReversesAndTheFilterKeepsTheDirection) {
    CNBLogMessageList log;
    AddLevels(log);
    CLogDlgView view;
    view.SetSortColumn(List::kSortLogLevel, true);
    // Ascending by level with ties by id gives 1, 6, 2, 7, 3, 8, 4, 9, 5, 10; the entries 90 and
    // 91 are left out.
    view.Filter(log, kLogKindInformation, kLogFilterAndMoreSevere);
    const std::vector<int32_t> ascending = Ids(view);
    // The same column with the other direction reverses the rows in place. Ties turn round too, so
    // id 10 comes before id 5.
    view.SetSortColumn(List::kSortLogLevel, false);
    std::vector<int32_t> reversed = ascending;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(Ids(view), reversed);
    EXPECT_EQ(view.EntryAt(0)->m_nLogLevel, 5);

    // A new filter comes out in the direction the view is in.
    view.Filter(log, kLogKindWarning, kLogFilterAndMoreSevere);
    // The ordered log stays ascending inside the view, and Refill reads it from the end when
    // descending. Levels 3, 2, 1 therefore come with the higher id of each pair first.
    EXPECT_EQ(Ids(view), (std::vector<int32_t>{8, 3, 7, 2, 6, 1}));
    view.SetSortColumn(List::kSortLogLevel, true);
    EXPECT_EQ(Ids(view), (std::vector<int32_t>{1, 6, 2, 7, 3, 8}));

    // A log changed under the view is ordered again, not read stale.
    AddEntry(log, 100, 1, "new");
    // Filter compares the log's serial and change count with those it last ordered, so the added
    // entry forces a new ordering. The view is ascending again by now, and 100 comes last among
    // the entries of level 1.
    view.Filter(log, kLogKindSevereError, kLogFilterOnly);
    EXPECT_EQ(Ids(view), (std::vector<int32_t>{1, 6, 100}));
    // After this the view holds no pointers into the log, and a row number that was valid before
    // yields null.
    view.Detach();
    EXPECT_EQ(view.GetRowCount(), 0);
    EXPECT_EQ(view.EntryAt(0), nullptr);
}

CHVDateTime Utc(int16_t year, int16_t month, int16_t day, int16_t hour, int16_t minute,
                int16_t second) {
    CHVDateTime when;
    when.SetDateTime(year, month, day, hour, minute, second);
    return when;
}

// Berlin: CET (+1) until 2024-03-31 02:00, then CEST (+2) until 2024-10-27
// 03:00. Midnight plus a day less a second would be an hour off on both.
TEST(LogDlgDFTest, TheLimitIsTheLastLocalSecondOfTheDayAcrossClockChanges) {
    const CNBScopedTimeZone berlin("Europe/Berlin");
    struct Case {
        const char* text;
        CHVDateTime limit;
    };
    // A day ends at 23:59:59 local time: 22:59:59 UTC under CET, 21:59:59 UTC under CEST. March 31
    // has 23 hours and starts at 23:00 UTC the day before, so adding 86399 seconds would give
    // 22:59:59, an hour late. October 27 has 25 hours, and the same sum would fall an hour short.
    const Case cases[] = {
        {"3/30/2024", Utc(2024, 3, 30, 22, 59, 59)},
        {"3/31/2024", Utc(2024, 3, 31, 21, 59, 59)},
        {"4/1/2024", Utc(2024, 4, 1, 21, 59, 59)},
        {"10/27/2024", Utc(2024, 10, 27, 22, 59, 59)},
        {"10/26/2024", Utc(2024, 10, 26, 21, 59, 59)},
    };
    for (const Case& c : cases) {
        CHVDateTime limit;
        ASSERT_TRUE(CLogDlgDF::LastSecondOfDay(c.text, limit)) << c.text;
        // Both dates are compared as storage text, which goes down to the second and is readable
        // when a case fails.
        CNBString got, want;
        limit.GetStorageText(got);
        c.limit.GetStorageText(want);
        EXPECT_STREQ(got.GetText(), want.GetText()) << c.text;
    }
    // Month 31 and February 30 do not exist, and the other two are no dates at all. A refused text
    // must also leave the output unset, not half filled.
    for (const char* bad : {"31/31/2024", "", "abc", "2/30/2024"}) {
        CHVDateTime limit;
        EXPECT_FALSE(CLogDlgDF::LastSecondOfDay(bad, limit)) << bad;
        EXPECT_FALSE(limit.IsSet()) << bad;
    }
}

TEST(LogExportTest, EachEntryIsOneTabSeparatedLineEndedByCrLf) {
    const CNBScopedTimeZone utc("UTC");
    CNBLogMessage entry;
    entry.m_logDate = Utc(2024, 1, 2, 15, 4, 5);
    entry.m_nLogLevel = 3;
    entry.m_nErrorNumber = -12;
    // Each line-break or tab character becomes one space, so CR LF gives two. Left in, they would
    // split the entry over several lines or shift its columns.
    entry.m_strMessage = "line one\r\nline\ttwo\n";
    entry.m_strDatabaseName = "Proj\xE9";
    entry.m_strUserName = "Jo";
    std::string out;
    NBAppendLogExportLine(entry, out);
    EXPECT_EQ(out, "1/2/2024 3:04:05 PM\tWarning\t-12\tline one  line two \tProj\xE9\tJo\r\n");

    // An entry with nothing set still yields all five tabs, so the columns stay aligned. The unset
    // date, the unknown kind 9 and the missing texts come out empty, while the error number is
    // written as 0.
    CNBLogMessage bare;
    bare.m_nLogLevel = 9;
    out.clear();
    NBAppendLogExportLine(bare, out);
    EXPECT_EQ(out, "\t\t0\t\t\t\r\n");
}

// The export's made-once texts against the single way, in zones with
// hour and half-hour clock changes and under other time pictures.
TEST(LogExportTest, TheCachedDateTextsAreTheSingleWaysTexts) {
    // A copy, since the loop below replaces the settings and the last line puts these back.
    const CHVDateSettings original = *GetDateSettings();
    std::vector<CHVDateTime> values;
    CHVDateTime start = Utc(2023, 12, 30, 0, 0, 0);
    for (int32_t i = 0; i < 1000; ++i) {
        CHVDateTime at = start;
        // The step is 18 h 51 min 59 s, so each value falls at another time of day. A thousand of
        // them span more than two years and thus several clock changes.
        at.AddSecondsCount(67919.0 * i);
        values.push_back(at);
    }
    // Every second around the Berlin and Lord Howe spring changes.
    for (const CHVDateTime& around :
         {Utc(2024, 3, 31, 0, 58, 0), Utc(2024, 10, 5, 15, 28, 0), Utc(2024, 4, 6, 14, 58, 0)}) {
        // Each window runs from two minutes before a change to two minutes after it. Berlin
        // changes at 01:00 UTC; Lord Howe goes forward half an hour at 15:30 UTC in October and
        // back at 15:00 UTC in April.
        for (int32_t second = 0; second < 240; ++second) {
            CHVDateTime at = around;
            at.AddSecondsCount(second);
            values.push_back(at);
        }
    }
    // Three values off the common path: a fraction of a second, a year long before time zones, and
    // a date that is not set.
    CHVDateTime fraction = Utc(2024, 5, 1, 10, 0, 0);
    fraction.AddSecondsCount(0.5);
    values.push_back(fraction);
    values.push_back(Utc(1500, 6, 1, 12, 0, 0));
    values.push_back(CHVDateTime());
    for (const char* picture : {"h:mm:ss tt", "HH:mm:ss", "h:m:s tt", "h:mm tt", "ss 'x' ss"}) {
        CHVDateSettings settings = original;
        settings.m_strTime = picture;
        SetDateSettings(settings);
        for (const char* zone : {"Europe/Berlin", "Australia/Lord_Howe", "America/St_Johns"}) {
            const CNBScopedTimeZone pinned(zone);
            // A new cache for each zone and picture: texts made under one of them would be wrong
            // under the next. Within a pass all values share it, so later ones can meet what
            // earlier ones left behind.
            auto dates = std::make_unique<CHVLocalDateTexts>();
            for (const CHVDateTime& value : values) {
                std::string cached;
                dates->Append(value, cached);
                CNBString single;
                NBLogDateText(value, single);
                ASSERT_EQ(cached, single.GetText()) << zone << " " << picture;
            }
        }
    }
    SetDateSettings(original);
}

// The dialog over a log handed to it, as the answer of 80 would.
class LogDlgListTest : public ::testing::Test {
protected:
    // Entry i has the id i + 1, the error number i, the level i % 5 + 1 and a date i + 1 minutes
    // after midnight. Each level thus has 1000 entries, and by date, oldest first, entry i stands
    // in row i.
    void SetUp() override {
        auto log = std::make_unique<CNBLogMessageList>();
        for (int32_t i = 0; i < kEntries; ++i) {
            CNBLogMessage* entry =
                AddEntry(*log, i + 1, static_cast<int16_t>(i % 5 + 1),
                         i == 7 ? "first line\r\nsecond line" : "message", i, 60.0 * (i + 1));
            entry->m_strDatabaseName = "Project";
            entry->m_strUserName = "jo";
        }
        m_dlg.TakeLog(std::move(log));
        m_dlg.FillList();
        nb_widget_input::ShowNow(&m_dlg);
    }
    template <class T>
    T* Control(int32_t id) {
        // The cast gives null for an id whose control is of another class. Text uses the result
        // unchecked, so its id must be that of a CNBEdit.
        return dynamic_cast<T*>(NBFindControl(&m_dlg, id));
    }
    std::string Text(int32_t id) { return Control<CNBEdit>(id)->GetText().GetText(); }

    static constexpr int32_t kEntries = 5000;
    CLogDlg m_dlg{nullptr};
};

TEST_F(LogDlgListTest, TheFirstPaintFormatsOnlyTheRowsOnScreen) {
    EXPECT_EQ(Text(CLogDlg::kIdCount), "5000");
    // Grabbing the list renders it, so the cells on screen are formatted by now whatever the
    // window system has painted. The count is read before the test itself asks for any cell.
    m_dlg.GetList().grab();
    const uint64_t formatted = m_dlg.GetModel().GetFormatCount();
    EXPECT_GT(formatted, 0u);
    // The limit allows 200 rows, far more than fit on screen and far fewer than the 5000 in the
    // log.
    EXPECT_LT(formatted, 200u * CLogListModel::kColumnCount) << "every row formatted";
    EXPECT_EQ(m_dlg.GetModel().CellText(7, 3), "first line  second line");
    // The role holds horizontal and vertical flags in one number, so the test masks out the one it
    // wants.
    EXPECT_EQ(m_dlg.GetModel().data(m_dlg.GetModel().index(0, 2), Qt::TextAlignmentRole).toInt() &
                  Qt::AlignRight,
              Qt::AlignRight);
}

TEST_F(LogDlgListTest, HeaderClicksFlipTheOrderAndTheFilterListsRefill) {
    QHeaderView& header = m_dlg.GetList().Header();
    EXPECT_EQ(m_dlg.GetView().EntryAt(0)->GetRecordID(), 1) << "by date, oldest first";
    // Calling the signal stands for a click on that heading. The list starts with the oldest
    // first, so the first click turns it round and the second turns it back.
    header.sectionClicked(0);
    EXPECT_EQ(m_dlg.GetView().EntryAt(0)->GetRecordID(), kEntries);
    header.sectionClicked(0);
    EXPECT_EQ(m_dlg.GetView().EntryAt(0)->GetRecordID(), 1);
    // A click on another column flips the direction as well. The order was ascending, so the error
    // numbers come descending with 4999 on top.
    header.sectionClicked(2);
    EXPECT_EQ(m_dlg.GetView().EntryAt(0)->m_nErrorNumber, kEntries - 1) << "the direction flips";

    // The combo box counts from 0 and the levels from 1, hence the subtraction. The mode's
    // constant is itself the index.
    Control<QComboBox>(CLogDlg::kIdLevel)->setCurrentIndex(kLogKindWarning - 1);
    Control<QComboBox>(CLogDlg::kIdMode)->setCurrentIndex(kLogFilterOnly);
    EXPECT_EQ(Text(CLogDlg::kIdCount), "1000");
    for (int32_t row = 0; row < m_dlg.GetView().GetRowCount(); ++row) {
        ASSERT_EQ(m_dlg.GetView().EntryAt(row)->m_nLogLevel, kLogKindWarning);
    }
    EXPECT_EQ(m_dlg.GetModel().rowCount(), 1000);
}

TEST_F(LogDlgListTest, TheSelectedEntryFillsTheDetailsAndSurvivesAResize) {
    const CNBScopedTimeZone utc("UTC");
    // Row 7 is entry 7: 60 * 8 seconds after midnight is 12:08 AM, and 7 % 5 + 1 = 3 is the
    // warning level.
    m_dlg.GetList().SelectRow(7);
    EXPECT_EQ(Text(CLogDlg::kIdDate), "1/1/2024 12:08:00 AM");
    EXPECT_EQ(Text(CLogDlg::kIdLevelText), "Warning");
    EXPECT_EQ(Text(CLogDlg::kIdErrorNumber), "7");
    // The details keep the line break that the list's cell shows as two spaces.
    EXPECT_EQ(std::string(Control<CNBSpellEdit>(CLogDlg::kIdMessage)->GetText().GetText()),
              "first line\r\nsecond line");
    EXPECT_EQ(Text(CLogDlg::kIdProject), "Project");
    EXPECT_EQ(Text(CLogDlg::kIdUser), "jo");

    QWidget* list = NBFindControl(&m_dlg, CLogDlg::kIdList);
    QWidget* close = NBFindControl(&m_dlg, CLogDlg::kIdClose);
    QWidget* group = NBFindControl(&m_dlg, CLogDlg::kIdGroup);
    const QRect listBefore = list->geometry();
    const QRect closeBefore = close->geometry();
    const QRect groupBefore = group->geometry();
    m_dlg.resize(m_dlg.size() + QSize(100, 60));
    // The list takes the growth on its right and bottom edges, the Close button moves by all of
    // it, and the details group moves down and gets wider but not taller.
    EXPECT_EQ(list->geometry(), listBefore.adjusted(0, 0, 100, 60));
    EXPECT_EQ(close->geometry(), closeBefore.translated(100, 60));
    EXPECT_EQ(group->geometry(), groupBefore.adjusted(0, 60, 100, 60));
    EXPECT_EQ(m_dlg.GetList().GetSelectedRow(), 7);
    EXPECT_EQ(Text(CLogDlg::kIdErrorNumber), "7");
    // Qt holds a resize to the minimum size, which is the initial one, so the smaller request has
    // no effect below it.
    m_dlg.resize(m_dlg.GetInitialSize() - QSize(50, 50));
    EXPECT_GE(m_dlg.width(), m_dlg.minimumWidth());
    EXPECT_EQ(m_dlg.minimumSize(), m_dlg.GetInitialSize());

    // A new filter drops the selection and empties the details.
    Control<QComboBox>(CLogDlg::kIdMode)->setCurrentIndex(kLogFilterOnly);
    EXPECT_EQ(Text(CLogDlg::kIdErrorNumber), "");
    EXPECT_EQ(Text(CLogDlg::kIdDate), "");
}

TEST_F(LogDlgListTest, EnterAndEscapeCloseTheViewer) {
    QWidget* close = NBFindControl(&m_dlg, CLogDlg::kIdClose);
    EXPECT_TRUE(static_cast<QPushButton*>(close)->isDefault());
    nb_widget_input::KeyClick(&m_dlg, Qt::Key_Escape);
    EXPECT_FALSE(m_dlg.isVisible());
    EXPECT_EQ(m_dlg.result(), QDialog::Rejected);
    // Escape has hidden the dialog, so it is shown again before the second key is tried.
    nb_widget_input::ShowNow(&m_dlg);
    // The key goes to the list, not to the dialog, since that is where the focus is while someone
    // browses the entries.
    nb_widget_input::KeyClick(NBFindControl(&m_dlg, CLogDlg::kIdList), Qt::Key_Return);
    EXPECT_FALSE(m_dlg.isVisible()) << "Return goes to the default button";
}

// Enter takes the date as OK does, a non-date keeps the dialog, Escape
// cancels.
TEST(LogDlgDFTest, EnterTakesTheDateAndEscapeCancels) {
    // With local time equal to UTC, the last second of the day reads 23:59:59 in the stored date
    // as well.
    const CNBScopedTimeZone utc("UTC");
    // Set up before the dialog is used, so that the message about the wrong date is recorded and
    // can be compared.
    CNBMessageBoxRecorder boxes;
    CLogDlgDF ask(nullptr);
    nb_widget_input::ShowNow(&ask);
    auto* date = dynamic_cast<CNBEdit*>(NBFindControl(&ask, CLogDlgDF::kIdDate));
    ASSERT_NE(date, nullptr);
    date->setText(QStringLiteral("31/31/2024"));
    nb_widget_input::KeyClick(date, Qt::Key_Return);
    EXPECT_TRUE(ask.isVisible());
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"The date entered was not a valid entry."});
    date->setText(QStringLiteral("2/29/2024"));
    nb_widget_input::KeyClick(date, Qt::Key_Return);
    EXPECT_FALSE(ask.isVisible());
    EXPECT_EQ(ask.result(), QDialog::Accepted);
    CNBString text;
    ask.GetDate().GetStorageText(text);
    // The storage text is year, month and day followed directly by the time. 2024 is a leap year,
    // so February 29 is accepted.
    EXPECT_STREQ(text.GetText(), "2024022923:59:59");

    CLogDlgDF again(nullptr);
    nb_widget_input::ShowNow(&again);
    nb_widget_input::KeyClick(NBFindControl(&again, CLogDlgDF::kIdDate), Qt::Key_Escape);
    EXPECT_FALSE(again.isVisible());
    EXPECT_EQ(again.result(), QDialog::Rejected);
}

}  // namespace

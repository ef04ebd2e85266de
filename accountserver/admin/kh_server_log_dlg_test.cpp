// The server log window without a server: the filter by kind, the sorted
// list's order and reversal, the rows' texts and compare table, the export's
// bytes and file name, and the window over a log handed to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QTextEdit>
#include <QTreeWidget>

#include "accountserver/admin/kh_server_log_dlg.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/message_box_recorder.h"
#include "tests/support/temp_folder.h"

namespace kh_server_log_dlg_test {

struct SEntry {
    int32_t id;
    int16_t kind;
    int second;  // of 2026-03-04 10:00
    const char* text;
    int32_t error;
    const char* user;
};

std::unique_ptr<CKHLogMessageList> MakeLog(const std::vector<SEntry>& entries) {
    auto log = std::make_unique<CKHLogMessageList>();
    for (const SEntry& e : entries) {
        auto* message = new CKHLogMessage;
        message->SetRecordID(e.id);
        message->SetLevel(e.kind);
        CHVDateTime when;
        when.SetDateTime(2026, 3, 4, 10, static_cast<int16_t>(e.second / 60),
                         static_cast<int16_t>(e.second % 60));
        message->SetLogDate(when);
        message->SetText(e.text);
        message->SetErrorNumber(e.error);
        message->SetUserName(e.user);
        log->AddMessage(message);
    }
    return log;
}

std::vector<int32_t> Ids(const CKHLogMessageList& list) {
    std::vector<int32_t> ids;
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        ids.push_back(list.GetMessageAt(i)->GetRecordID());
    }
    return ids;
}

// One entry of each kind 1 to 5 and one of kind 7; the id is the kind.
std::unique_ptr<CKHLogMessageList> KindsLog() {
    std::vector<SEntry> entries;
    for (int16_t kind : {1, 2, 3, 4, 5, 7}) {
        entries.push_back({kind, kind, kind, "m", 0, "u"});
    }
    return MakeLog(entries);
}

TEST(KHServerLogFilter, KindsPassByTheFilterKindAndModifier) {
    struct SCase {
        int32_t kind;
        int32_t modifier;
        std::vector<int32_t> kinds;
    };
    const SCase cases[] = {
        {3, kKHLogMoreSevere, {1, 2, 3}},
        {3, kKHLogLessSevere, {3, 4, 5, 7}},
        {3, kKHLogOnly, {3}},
        {5, kKHLogMoreSevere, {1, 2, 3, 4, 5}},
        {5, kKHLogLessSevere, {5, 7}},
        {1, kKHLogMoreSevere, {1}},
    };
    const std::unique_ptr<CKHLogMessageList> log = KindsLog();
    for (const SCase& c : cases) {
        CKHLogMessageFilteredList filtered;
        filtered.SetSortColumn(kKHLogSortKind, CKHLogMessageFilteredList::kAscending);
        filtered.FillFiltered(*log, c.kind, c.modifier);
        EXPECT_EQ(Ids(filtered), c.kinds) << c.kind << " modifier " << c.modifier;
        EXPECT_FALSE(filtered.OwnsItems());
    }
    // A name not in the table counts as "Information".
    EXPECT_EQ(KHLogKindOfName(QStringLiteral("Warning")), 3);
    EXPECT_EQ(KHLogKindOfName(QStringLiteral("Debug")), 5);
    EXPECT_EQ(KHLogKindName(7), QString());
}

TEST(KHServerLogFilter, CompareItemsTiesByIdAndInvertsDescending) {
    // Two entries alike in every column but the id, and one that differs.
    const std::unique_ptr<CKHLogMessageList> log = MakeLog({
        {10, 3, 5, "Alpha", 7, "ann"},
        {20, 3, 5, "alpha", 7, "ANN"},
        {30, 4, 9, "beta", 8, "bob"},
    });
    const CKHLogMessage* a = log->GetMessageAt(1);
    const CKHLogMessage* b = log->GetMessageAt(2);
    const CKHLogMessage* c = log->GetMessageAt(3);
    for (int32_t column = 0; column <= 6; ++column) {
        CKHLogMessageFilteredList list;
        list.SetSortColumn(column, CKHLogMessageFilteredList::kAscending);
        EXPECT_EQ(list.CompareItems(a, b), -1) << "tie by id, column " << column;
        EXPECT_EQ(list.CompareItems(b, a), 1) << column;
        EXPECT_EQ(list.CompareItems(a, c), -1) << column;
        list.SetSortColumn(column, CKHLogMessageFilteredList::kDescending);
        EXPECT_EQ(list.CompareItems(a, b), 1) << "inverted, column " << column;
        EXPECT_EQ(list.CompareItems(b, a), -1) << column;
    }
    CKHLogMessageFilteredList byError;
    byError.SetSortColumn(kKHLogSortErrorNumber, CKHLogMessageFilteredList::kAscending);
    EXPECT_EQ(byError.CompareItems(c, a), 1);
}

TEST(KHServerLogFilter, SetSortColumnReversesInPlaceAndSortsOnANewColumn) {
    const std::unique_ptr<CKHLogMessageList> log = MakeLog({
        {3, 5, 1, "c", 0, ""},
        {1, 5, 3, "a", 0, ""},
        {2, 5, 2, "b", 0, ""},
    });
    CKHLogMessageFilteredList list;
    list.FillFiltered(*log, 5, kKHLogMoreSevere);
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{3, 1, 2})) << "no sort column: the log's order";
    list.SetSortColumn(kKHLogSortNone, CKHLogMessageFilteredList::kDescending);
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{2, 1, 3})) << "reversed, not sorted";
    list.SetSortColumn(kKHLogSortNone, CKHLogMessageFilteredList::kDescending);
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{2, 1, 3})) << "the same: unchanged";
    list.SetSortColumn(kKHLogSortDate, CKHLogMessageFilteredList::kAscending);
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{3, 2, 1}));
    list.SetSortColumn(kKHLogSortMessage, CKHLogMessageFilteredList::kDescending);
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{3, 2, 1}));
}

TEST(KHServerLogRows, TextsAndTheCompareTable) {
    const std::unique_ptr<CKHLogMessageList> log = MakeLog({
        {1, 2, 5, "first\r\nsecond\nthird", -2, "ann"},
        {2, 4, 9, "", 8, ""},
        {3, 9, 5, "Beta", 8, "Bob"},
    });
    QTreeWidget tree;
    tree.setColumnCount(5);
    // The tree owns its rows.
    std::vector<CKHServerLogListViewItem*> rows;
    for (int i = 0; i < 3; ++i) {
        rows.push_back(new CKHServerLogListViewItem(&tree));
        rows.back()->SetData(log->GetMessageAt(i + 1));
    }
    EXPECT_EQ(rows[0]->text(1), QStringLiteral("Error"));
    EXPECT_EQ(rows[0]->text(2), QStringLiteral("-2"));
    EXPECT_EQ(rows[0]->text(3), QStringLiteral("first second third"));
    EXPECT_EQ(rows[0]->text(4), QStringLiteral("ann"));
    EXPECT_EQ(rows[2]->text(1), QString()) << "kind 9 has no name";
    EXPECT_EQ(rows[0]->text(5), QString());

    struct SCase {
        int a;
        int b;
        int column;
        int result;
    };
    const SCase cases[] = {
        {0, 1, 0, -1}, {1, 0, 0, 1},  {0, 2, 0, 0},   // dates
        {0, 1, 1, -1}, {2, 1, 1, 1},  {1, 1, 1, 0},   // kinds
        {0, 1, 2, -1}, {1, 2, 2, 0},                  // error numbers
        {1, 0, 3, 1},  {0, 1, 3, -1}, {2, 0, 3, -1},  // empty message last; "Beta" < "first"
        {1, 0, 4, 1},  {0, 2, 4, -1},                 // users as messages
        {0, 1, 5, -1}, {1, 0, 5, -1},                 // no such column
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(rows[c.a]->compare(rows[c.b], c.column, true), c.result)
            << c.a << " vs " << c.b << " column " << c.column;
    }
    auto* plain = new QTreeWidgetItem(&tree);
    EXPECT_EQ(rows[0]->compare(plain, 1, true), -1);
    auto* empty = new CKHServerLogListViewItem(&tree);
    EXPECT_EQ(empty->compare(rows[0], 0, true), -1);
    EXPECT_EQ(empty->compare(rows[0], 3, true), 0);
    EXPECT_EQ(rows[0]->compare(empty, 4, true), 0);
}

TEST(KHServerLogExport, LinesKeepTheMessageAndNameTheFile) {
    const std::unique_ptr<CKHLogMessageList> log = MakeLog({
        {1, 3, 7, "line one\r\nline two", -1, "ann"},
        {2, 8, 8, "odd kind", 12, ""},
    });
    auto dateText = [&](int index) {
        CNBString text;
        log->GetMessageAt(index)->GetLogDate().FormatLocalDateTime(text, true, false);
        return std::string(text.GetText());
    };
    EXPECT_NE(dateText(1).find(":07"), std::string::npos) << "seconds shown: " << dateText(1);
    const std::string expected = dateText(1) +
                                 "\tWarning\t4294967295\tline one\r\nline two\tann\r\n" +
                                 dateText(2) + "\t\t12\todd kind\t\r\n";
    EXPECT_EQ(KHBuildLogExport(*log).toStdString(), expected);

    // Dates over many hours, days and seconds of the day, a fraction of a
    // second and an unset date: each as the single way formats it.
    CKHLogMessageList spread;
    std::string expectedDates;
    CHVDateTime when;
    when.SetDateTime(1969, 12, 30, 23, 59, 58);
    for (int i = 0; i < 300; ++i) {
        auto* message = new CKHLogMessage;
        CHVDateTime at = when;
        if (i == 7) {
            at.AddSecondsCount(0.25);
        } else if (i == 8) {
            at.Clear();
        }
        message->SetLogDate(at);
        spread.AddMessage(message);
        CNBString text;
        at.FormatLocalDateTime(text, true, false);
        expectedDates += std::string(text.GetText()) + "\t\t0\t\t\r\n";
        when.AddSecondsCount(i < 150 ? 26000 + i : 3.0e7 + 7);
    }
    EXPECT_EQ(KHBuildLogExport(spread).toStdString(), expectedDates);

    const QString text = QStringLiteral("Text Files (*.txt)");
    const QString all = QStringLiteral("All Files (*.*)");
    struct SCase {
        const char* chosen;
        QString filter;
        const char* path;
    };
    const SCase cases[] = {
        {"/t/log", all, "/t/log"},          {"/t/log", text, "/t/log.txt"},
        {"/t/log.TXT", text, "/t/log.TXT"}, {"/t/log.txt.bak", text, "/t/log.txt.bak.txt"},
        {"/t/log.csv", all, "/t/log.csv"},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(KHLogExportPath(QString::fromLatin1(c.chosen), c.filter).toStdString(), c.path);
    }
}

class KHServerLogWindowTest : public ::testing::Test {
protected:
    // The window over a log of the three entries, newest last in the log.
    void Open() {
        m_pDlg = std::make_unique<CKHServerLogDlg>(nullptr, nullptr);
        m_pDlg->TakeLog(MakeLog({
                            {1, 3, 1, "Warned\nof it", 4, "ann"},
                            {2, 5, 2, "", 0, "bob"},
                            {3, 1, 3, "Broken", 9, ""},
                        }),
                        true);
    }
    QTreeWidget* List() { return m_pDlg->findChild<QTreeWidget*>("m_listviewLogs"); }
    QString Cell(int row, int column) { return List()->topLevelItem(row)->text(column); }
    int RowCount() { return List()->topLevelItemCount(); }
    void Choose(const char* combo, int index) {
        auto* box = m_pDlg->findChild<QComboBox*>(combo);
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    QString Field(const char* name) { return m_pDlg->findChild<QLineEdit*>(name)->text(); }

    CNBMessageBoxRecorder m_boxes;
    std::unique_ptr<CKHServerLogDlg> m_pDlg;
};

TEST_F(KHServerLogWindowTest, ListsNewestFirstFiltersSortsAndShowsTheSelection) {
    Open();
    EXPECT_EQ(m_pDlg->windowTitle(), QStringLiteral("View Server Log"));
    EXPECT_EQ(m_pDlg->findChild<QComboBox*>("m_comboFilter")->currentText(),
              QStringLiteral("Information"));
    EXPECT_EQ(m_pDlg->findChild<QComboBox*>("m_comboFilterModifier")->currentText(),
              QStringLiteral("and More Severe"));
    ASSERT_EQ(RowCount(), 3);
    EXPECT_EQ(Field("m_lineeditRecords"), QStringLiteral("3"));
    EXPECT_EQ(Cell(0, 3), QStringLiteral("Broken"));
    EXPECT_EQ(Cell(2, 3), QStringLiteral("Warned of it"));
    EXPECT_EQ(List()->headerItem()->text(0), QStringLiteral("Date*"));

    List()->topLevelItem(2)->setSelected(true);
    EXPECT_EQ(Field("m_lineeditLogLevel"), QStringLiteral("Warning"));
    EXPECT_EQ(Field("m_lineeditErrorNum"), QStringLiteral("4"));
    EXPECT_EQ(Field("m_lineeditUser"), QStringLiteral("ann"));
    EXPECT_EQ(Field("m_lineeditLogDate"), Cell(2, 0));
    EXPECT_EQ(m_pDlg->findChild<QTextEdit*>("m_texteditLogMessage")->toPlainText(),
              QStringLiteral("Warned of it"));

    // "Message" ascending: the empty message last; descending: first.
    List()->header()->setSortIndicator(3, Qt::AscendingOrder);
    EXPECT_EQ(Cell(0, 3), QStringLiteral("Broken"));
    EXPECT_EQ(Cell(2, 3), QString());
    List()->header()->setSortIndicator(3, Qt::DescendingOrder);
    EXPECT_EQ(Cell(0, 3), QString());

    Choose("m_comboFilter", 2);          // Warning
    Choose("m_comboFilterModifier", 2);  // Only
    ASSERT_EQ(RowCount(), 1);
    EXPECT_EQ(Field("m_lineeditRecords"), QStringLiteral("1"));
    EXPECT_EQ(Field("m_lineeditLogLevel"), QString()) << "the details emptied";
    Choose("m_comboFilter", 0);  // Severe Error, Only
    ASSERT_EQ(RowCount(), 1);
    EXPECT_EQ(Cell(0, 1), QStringLiteral("Severe Error"));
    EXPECT_TRUE(m_boxes.Texts().empty());

    // Nothing passes: the box only when asked for, "0" either way.
    m_pDlg->TakeLog(MakeLog({{4, 5, 1, "x", 0, ""}}), false);
    EXPECT_EQ(RowCount(), 0);
    EXPECT_EQ(Field("m_lineeditRecords"), QStringLiteral("0"));
    EXPECT_TRUE(m_boxes.Texts().empty());
    m_pDlg->TakeLog(MakeLog({{4, 5, 1, "x", 0, ""}}), true);
    ASSERT_EQ(m_boxes.Texts(), std::vector<std::string>{"No records to display."});
    EXPECT_EQ(m_boxes.Boxes()[0].caption, "Server Log");
}

// A header click orders the rows as the rows' compare table says, for every
// column both ways, and keeps the selection with its rows.
TEST_F(KHServerLogWindowTest, HeaderSortsFollowTheCompareTableAndKeepTheSelection) {
    m_pDlg = std::make_unique<CKHServerLogDlg>(nullptr, nullptr);
    m_pDlg->TakeLog(MakeLog({
                        {1, 3, 40, "beta", 5, "Bob"},
                        {2, 1, 10, "", -3, ""},
                        {3, 5, 40, "Alpha", 5, "ann"},
                        {4, 2, 20, "alpha", 900, "bob"},
                        {5, 5, 30,
                         "\xC9"
                         "cole",
                         0, ""},
                        {6, 4, 10, "beta", -3, "Ann"},
                    }),
                    false);
    ASSERT_EQ(RowCount(), 6);
    List()->topLevelItem(1)->setSelected(true);
    List()->topLevelItem(4)->setSelected(true);
    const QString first = Cell(1, 3) + Cell(1, 2);
    const QString second = Cell(4, 3) + Cell(4, 2);
    for (int column = 0; column < 5; ++column) {
        for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            List()->header()->setSortIndicator(column, order);
            std::vector<QString> selected;
            for (int i = 0; i < RowCount(); ++i) {
                auto* row = static_cast<CKHServerLogListViewItem*>(List()->topLevelItem(i));
                if (row->isSelected()) {
                    selected.push_back(Cell(i, 3) + Cell(i, 2));
                }
                if (i + 1 == RowCount()) {
                    continue;
                }
                const int result = row->compare(List()->topLevelItem(i + 1), column, true);
                EXPECT_TRUE(order == Qt::AscendingOrder ? result <= 0 : result >= 0)
                    << "column " << column << " order " << order << " rows " << i;
            }
            EXPECT_EQ(selected.size(), 2u) << column;
            EXPECT_TRUE(std::find(selected.begin(), selected.end(), first) != selected.end());
            EXPECT_TRUE(std::find(selected.begin(), selected.end(), second) != selected.end());
        }
    }
}

TEST_F(KHServerLogWindowTest, ExportWritesTheWholeLogOrSaysWhyNot) {
    Open();
    NBTempFolder folder;
    CNBDesktopServicesRecorder desktop;
    // Under "All Files" a name without extension stays as typed; under the
    // text filter ".txt" goes on; the filtered-out entries are written too.
    Choose("m_comboFilterModifier", 2);
    const QString plain = QString::fromStdString(folder.Root()) + QStringLiteral("/log");
    desktop.QueueFileName(plain);
    desktop.QueueSelectedFilter(QStringLiteral("All Files (*.*)"));
    desktop.QueueFileName(plain);
    desktop.QueueSelectedFilter(QStringLiteral("Text Files (*.txt)"));
    m_pDlg->slotExportLog();
    m_pDlg->slotExportLog();
    EXPECT_EQ(desktop.m_fileDialogs.front(),
              QStringLiteral("Export File | Text Files (*.txt);;All Files (*.*)"));
    EXPECT_EQ(desktop.m_saveDialogs.front(), " | Export File | " + QDir::currentPath())
        << "the dialog's own replace question";
    for (const QString& path : {plain, plain + QStringLiteral(".txt")}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        EXPECT_EQ(file.readAll(), KHBuildLogExport(*m_pDlg->GetLog()));
    }
    EXPECT_TRUE(KHBuildLogExport(*m_pDlg->GetLog()).contains("\tWarned\nof it\tann\r\n"))
        << "the message's own break kept";

    // Cancel writes nothing and says nothing; an empty name or a folder that
    // is not there says the one error.
    m_pDlg->slotExportLog();
    desktop.QueueFileName(QString::fromStdString(folder.Root()) + QStringLiteral("/none/log"));
    m_pDlg->slotExportLog();
    ASSERT_EQ(m_boxes.Texts(),
              std::vector<std::string>{"The keyholm was unable to create the file in the specified "
                                       "location."});
    EXPECT_EQ(m_boxes.Boxes()[0].caption, "Error");

    m_boxes.Clear();
    m_pDlg->TakeLog(std::make_unique<CKHLogMessageList>(), false);
    m_pDlg->slotExportLog();
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"There are no log entries to export."});
    EXPECT_EQ(desktop.m_fileDialogs.size(), 4u) << "no dialog for an empty log";
}

}  // namespace kh_server_log_dlg_test

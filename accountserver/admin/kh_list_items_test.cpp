// The grayable list rows: gray text while grayed and not selected, cell
// texts built only for the cells shown, the record pointer and the count
// of rows below.
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include <QImage>
#include <QListWidget>
#include <QTreeWidget>

#include "accountserver/admin/kh_list_items.h"
#include "client/widgets/widget_test_input.h"

namespace kh_list_items_test {

// The darkest pixel's lightness inside the rectangle: text in black is
// near 0, text in Qt's gray near 160.
int DarkestIn(const QImage& image, const QRect& area) {
    int darkest = 255;
    for (int y = area.top(); y <= area.bottom() && y < image.height(); ++y) {
        for (int x = area.left(); x <= area.right() && x < image.width(); ++x) {
            darkest = std::min(darkest, QColor(image.pixel(x, y)).lightness());
        }
    }
    return darkest;
}

// A row whose texts come from its record only when asked.
class CCountingRow : public CHVListViewItem {
public:
    CCountingRow(QTreeWidget* tree, std::map<std::pair<int, int>, int>& calls, int row)
        : CHVListViewItem(tree), m_calls(calls), m_nRow(row) {}
    void UpdateCellText(int column) override {
        ++m_calls[{m_nRow, column}];
        setText(column, QStringLiteral("r%1c%2").arg(m_nRow).arg(column));
    }

private:
    std::map<std::pair<int, int>, int>& m_calls;
    int m_nRow;
};

TEST(KHListItemsTest, AGrayedRowIsGrayUnlessSelectedAndPaintsNormallyWhenCleared) {
    QTreeWidget tree;
    tree.setColumnCount(2);
    tree.resize(300, 200);
    auto* gray = new CHVListViewItem(&tree, QStringLiteral("WWWWWW"), QStringLiteral("MMMMMM"));
    auto* plain = new CHVListViewItem(&tree, QStringLiteral("WWWWWW"), QStringLiteral("MMMMMM"));
    gray->SetGrayed(true);
    tree.setCurrentItem(nullptr);
    tree.clearSelection();
    nb_widget_input::ShowNow(&tree);
    const auto darkest = [&tree](QTreeWidgetItem* item, int column) {
        const QImage image = tree.viewport()->grab().toImage();
        return DarkestIn(image, tree.visualItemRect(item).intersected(
                                    QRect(tree.columnViewportPosition(column), 0,
                                          tree.columnWidth(column), tree.viewport()->height())));
    };
    EXPECT_GT(darkest(gray, 0), 120);
    EXPECT_GT(darkest(gray, 1), 120) << "every column is gray";
    EXPECT_LT(darkest(plain, 0), 80) << "the next row keeps the normal colour";
    EXPECT_TRUE(gray->IsGrayed());

    // Selected, the row shows the highlighted text, not gray.
    EXPECT_EQ(gray->data(0, Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::gray));
    gray->setSelected(true);
    const QImage image = tree.viewport()->grab().toImage();
    const QRect cell = tree.visualItemRect(gray)
                           .intersected(QRect(tree.columnViewportPosition(1), 0,
                                              tree.columnWidth(1), tree.viewport()->height()))
                           .adjusted(2, 1, -2, -1);
    int lightest = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        for (int x = cell.left(); x <= cell.right(); ++x) {
            lightest = std::max(lightest, QColor(image.pixel(x, y)).lightness());
        }
    }
    EXPECT_GT(lightest, 230) << "highlighted text on the selection";
    gray->setSelected(false);

    gray->SetGrayed(false);
    EXPECT_LT(darkest(gray, 0), 80);
    EXPECT_FALSE(gray->data(0, Qt::ForegroundRole).isValid());
}

TEST(KHListItemsTest, CellTextsAreBuiltForTheCellsShownOnly) {
    std::map<std::pair<int, int>, int> calls;
    QTreeWidget tree;
    tree.setColumnCount(3);
    tree.setUniformRowHeights(true);
    tree.resize(300, 120);
    constexpr int kRows = 200;
    for (int row = 0; row < kRows; ++row) {
        new CCountingRow(&tree, calls, row);
    }
    nb_widget_input::ShowNow(&tree);
    calls.clear();
    const QImage painted = tree.viewport()->grab().toImage();
    (void)painted;
    int shownRows = 0;
    for (int row = 0; row < kRows; ++row) {
        const bool shown =
            tree.visualItemRect(tree.topLevelItem(row)).intersects(tree.viewport()->rect());
        shownRows += shown ? 1 : 0;
        for (int column = 0; column < 3; ++column) {
            const int count = calls.count({row, column}) ? calls[{row, column}] : 0;
            if (shown) {
                EXPECT_EQ(count, 1) << "row " << row << " column " << column;
                EXPECT_EQ(tree.topLevelItem(row)->text(column),
                          QStringLiteral("r%1c%2").arg(row).arg(column));
            } else {
                EXPECT_EQ(count, 0) << "row " << row << " is not shown";
            }
        }
    }
    EXPECT_GT(shownRows, 0);
    EXPECT_LT(shownRows, kRows);
    // The texts set while painting ask for one more paint, which sets the
    // same texts and asks for none.
    for (int round = 0; round < 3; ++round) {
        QApplication::processEvents();
    }
    calls.clear();
    for (int round = 0; round < 3; ++round) {
        QApplication::processEvents();
    }
    EXPECT_TRUE(calls.empty()) << "setting the same text while painting must not paint again";
}

TEST(KHListItemsTest, ARowCarriesItsRecordAndCountsItsRowsBelow) {
    QTreeWidget tree;
    auto* top = new CHVListViewItem(&tree);
    int record = 7;
    EXPECT_EQ(top->GetData(), nullptr);
    EXPECT_FALSE(top->IsGrayed());
    top->SetData(&record);
    EXPECT_EQ(top->GetData(), &record);
    EXPECT_EQ(top->CountDescendants(), 0);
    auto* child = new QTreeWidgetItem(top);
    new QTreeWidgetItem(child);
    new QTreeWidgetItem(child);
    new QTreeWidgetItem(top);
    EXPECT_EQ(top->CountDescendants(), 4);
    top->SetGrayed(true);
    top->InitMembers();
    EXPECT_EQ(top->GetData(), nullptr);
    EXPECT_FALSE(top->IsGrayed());

    // Up to eight texts; only the given columns are set.
    auto* full = new CHVListViewItem(&tree, "1", "2", "3", "4", "5", "6", "7", "8");
    EXPECT_EQ(full->columnCount(), 8);
    EXPECT_EQ(full->text(7), QStringLiteral("8"));
    auto* two = new CHVListViewItem(&tree, "a", "b");
    EXPECT_EQ(two->columnCount(), 2);
}

TEST(KHListItemsTest, AGrayedListBoxEntryIsGrayAndTheNextIsNot) {
    QListWidget list;
    list.resize(200, 100);
    auto* gray = new CHVListBoxItem(&list, QStringLiteral("WWWWWWWW"));
    auto* plain = new CHVListBoxItem(&list, QStringLiteral("WWWWWWWW"));
    gray->m_bGrayed = true;
    nb_widget_input::ShowNow(&list);
    const QImage image = list.viewport()->grab().toImage();
    EXPECT_GT(DarkestIn(image, list.visualItemRect(gray)), 120);
    EXPECT_LT(DarkestIn(image, list.visualItemRect(plain)), 80);
    gray->setText(QStringLiteral("renamed"));
    EXPECT_EQ(list.item(0)->text(), QStringLiteral("renamed"));
}

}  // namespace kh_list_items_test

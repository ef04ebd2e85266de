// The template field lists offscreen over entries built here: the mark's
// clicks and pixels, and a drag across rows, in the export and import lists.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTest>

#include <memory>

#include "client/config/interchange/template_field_table.h"
#include "client/issues/defect_links_test_support.h"
#include "client/widgets/widget_test_input.h"
#include "model/items/tracked_item.h"
#include "tests/support/headless_client.h"
#include "tests/support/temp_folder.h"

namespace nb_template_field_table_test {

// Users' fields: Name, Phone 1, Phone 2, Email Address, Active.
constexpr int32_t kName = 1;
constexpr int32_t kPhone = 3;
constexpr int32_t kEmail = 9;
constexpr int32_t kActive = 12;

class TemplateFieldTableTest : public ::testing::Test {
protected:
    NBTempFolder m_prefs;
    CNBHeadlessClient m_app{m_prefs.Root()};
    std::unique_ptr<CDBDoc> m_document = nb_defect_links_test::LinkProject({});
};

TEST_F(TemplateFieldTableTest, TheMarkTogglesAndADragMovesTheEntry) {
    CExportTable table;
    table.resize(300, 400);
    table.InsertColumns();
    CNBTemplateEntries entries = {{kName, 1}, {kPhone, 1}, {4, 0}, {kEmail, 1}, {kActive, 0}};
    table.SetContext(m_document->GetLookup(), kItemKindUser);
    table.SetEntries(&entries);
    nb_widget_input::ShowNow(&table);
    auto at = [&](int32_t row, int32_t x) {
        return QPoint(x, table.visualRect(table.Model().index(row, 0)).center().y());
    };
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, at(2, 10));
    EXPECT_EQ(entries[2].m_nSelected, 1);
    EXPECT_EQ(table.RowName(2).GetText(), std::string("Phone 2"));
    // From place 2 to place 5 across 3 and 4: the ones between move up.
    QTest::mousePress(table.viewport(), Qt::LeftButton, {}, at(1, 60));
    EXPECT_TRUE(table.IsDragging());
    for (const int32_t row : {2, 3, 4}) {
        QMouseEvent move(QEvent::MouseMove, at(row, 60), table.viewport()->mapToGlobal(at(row, 60)),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(table.viewport(), &move);
    }
    QTest::mouseRelease(table.viewport(), Qt::LeftButton, {}, at(4, 60));
    EXPECT_FALSE(table.IsDragging());
    EXPECT_EQ(entries,
              (CNBTemplateEntries{{kName, 1}, {4, 1}, {kEmail, 1}, {kActive, 0}, {kPhone, 1}}));
    // The mark: in the text colour where its rows' bits are set, clear elsewhere.
    const QImage& mark = table.GetMarkImage();
    EXPECT_EQ(mark.size(), QSize(32, 32));
    EXPECT_EQ(mark.pixel(6, 16), table.palette().color(QPalette::WindowText).rgb());
    EXPECT_EQ(qAlpha(mark.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(mark.pixel(26, 5)), 255);

    // The import list's mark is its second column; an empty column ticks too.
    CImportTable imports;
    imports.resize(400, 300);
    imports.InsertColumns();
    CNBTemplateEntries columns = {{kName, 1}, {kTemplateEmptyColumn, 0}};
    imports.SetEntries(&columns);
    nb_widget_input::ShowNow(&imports);
    const int32_t markX = imports.header()->sectionViewportPosition(1) + 5;
    QTest::mouseClick(imports.viewport(), Qt::LeftButton, {},
                      QPoint(markX, imports.visualRect(imports.Model().index(1, 0)).center().y()));
    EXPECT_EQ(columns[1].m_nSelected, 1);
    QTest::mouseClick(imports.viewport(), Qt::LeftButton, {},
                      QPoint(20, imports.visualRect(imports.Model().index(0, 0)).center().y()));
    EXPECT_EQ(columns[0].m_nSelected, 1);  // the value column neither ticks nor drags
    EXPECT_FALSE(imports.IsDragging());
}

}  // namespace nb_template_field_table_test

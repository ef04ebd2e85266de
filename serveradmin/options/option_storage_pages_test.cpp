// The storage pages' rules that need no server: which new connections the
// connection page refuses next to the server database's location, the
// connection list's columns at two fonts, and the location line shortened
// in the middle.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QScrollBar>
#include <QWidget>

#include <string>
#include <vector>

#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/lists/custom_list_ctrl.h"
#include "client/widgets/message_box_recorder.h"
#include "serveradmin/options/option_rdbms_page.h"
#include "serveradmin/options/option_server_db_page.h"

namespace nb_option_storage_pages_test {

// One row: where the server database is, and the connection entered against it. The location's
// user, host and port are not in the row because RefusalOn fixes them, so a row differs from the
// location by its own values.
struct RefusalCase {
    const char* what;
    int16_t locationType;
    const char* locationSource;
    int16_t connectionType;
    const char* dataSource;
    const char* user;
    const char* host;
    const char* port;
    const char* expected;  // null: taken
};

// Refusal of the entered connection on a sheet whose list holds "Listed"
// (marked deleted when asked) and whose server database is on the
// location given, reached as "owner" on db.example:1521.
const char* RefusalOn(const RefusalCase& c, bool listedDeleted = false) {
    // Sheet and page are built afresh for each row, so no row sees another's list. The page's
    // controls are never created: the refusal is worked out from the sheet and the entered
    // connection alone.
    COptionDlg sheet(nullptr);
    auto* listed = new CNBDbRDBMSConnection;
    listed->m_strDataSource = "Listed";
    listed->SetDeleted(listedDeleted);
    sheet.m_connections.AddItem(listed);
    sheet.m_nextLocation.m_nType = c.locationType;
    sheet.m_nextLocation.m_strDataSource = c.locationSource;
    sheet.m_nextLocation.m_strUserName = "owner";
    sheet.m_nextLocation.m_strHostName = "db.example";
    sheet.m_nextLocation.m_strPort = "1521";
    CRDBMSConnections page(sheet);
    CNBDbRDBMSConnection entered;
    entered.m_nType = c.connectionType;
    entered.m_strDataSource = c.dataSource;
    entered.m_strUserName = c.user;
    entered.m_strHostName = c.host;
    entered.m_strPort = c.port;
    // The caller reads the result after this sheet and page are gone, so RefusalOfNew has to
    // return text that does not belong to them, such as the class constants the rows expect.
    return page.RefusalOfNew(entered);
}

TEST(RDBMSConnectionsRefusalTest, TheServerDatabasesOwnRDBMSThenDuplicates) {
    const char* own = CRDBMSConnections::kSameAsServerDb;
    const char* twice = CRDBMSConnections::kNotUnique;
    constexpr int16_t kOdbc = CNBDbRDBMSConnection::kStoredODBC;
    constexpr int16_t kOracle = CNBDbRDBMSConnection::kStoredOracle;
    constexpr int16_t kOdbcLocation = CServerDbLocation::kODBC;
    constexpr int16_t kOracleLocation = CServerDbLocation::kOracle;
    constexpr int16_t kNativeLocation = CServerDbLocation::kNative;
    // The ODBC rows show that the data source name alone decides: "anyone" is refused although the
    // location's user is "owner". For Oracle one difference is enough to pass, such as port 1522
    // against 1521. In the last row "Listed" is both the location's source and in the list, and
    // the server database's message wins. The check after the loop takes the row at index 7, the
    // one entering "LISTED", so a row inserted above it has to move that index.
    const std::vector<RefusalCase> cases = {
        {"ODBC: the data source alone, in any case", kOdbcLocation, "ServerDb", kOdbc, "serverdb",
         "anyone", "", "", own},
        {"ODBC: another data source", kOdbcLocation, "ServerDb", kOdbc, "Projects", "owner", "", "",
         nullptr},
        {"ODBC location, Oracle connection", kOdbcLocation, "ServerDb", kOracle, "ServerDb",
         "owner", "db.example", "1521", nullptr},
        {"Oracle: service, user and host in any case, the same port", kOracleLocation, "ServerDb",
         kOracle, "SERVERDB", "OWNER", "DB.EXAMPLE", "1521", own},
        {"Oracle: another port", kOracleLocation, "ServerDb", kOracle, "ServerDb", "owner",
         "db.example", "1522", nullptr},
        {"Oracle: another user", kOracleLocation, "ServerDb", kOracle, "ServerDb", "other",
         "db.example", "1521", nullptr},
        {"native location: only the list counts", kNativeLocation, "ServerDb", kOdbc, "ServerDb",
         "owner", "", "", nullptr},
        {"a listed data source, in another case", kNativeLocation, "", kOdbc, "LISTED", "someone",
         "", "", twice},
        {"the server database's own comes first", kOdbcLocation, "Listed", kOdbc, "Listed", "owner",
         "", "", own},
    };
    for (const RefusalCase& c : cases) {
        // EXPECT_STREQ also accepts null on both sides, which is how the rows without a refusal
        // pass.
        EXPECT_STREQ(RefusalOn(c), c.expected) << c.what;
    }
    // A connection marked deleted no longer counts.
    EXPECT_EQ(RefusalOn(cases[7], true), nullptr);
}

TEST(SetLocationTextTest, AWidePathIsShortenedInTheMiddleAndKeptWholeInTheTip) {
    QWidget page;
    auto* line = new QLabel(&page);
    NBSetControlId(line, COptionServerDB::kIdLocation);
    // The width has to be set before the text, since the line is shortened to fit it. 120 pixels
    // are far too few for the path below, while "D: /x" fits.
    line->setGeometry(0, 0, 120, 16);
    const std::string wide =
        "Database Directory: /srv/nimbra/a/very/long/folder/name/for/the/server/NBServDb/";
    SetLocationText(page, COptionServerDB::kIdLocation, wide.c_str());
    const QString shown = line->text();
    EXPECT_LT(shown.size(), static_cast<int>(wide.size()));
    // Both ends stay; the middle gives way.
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    // Only the ends are checked, because the number of characters kept between them depends on the
    // font.
    EXPECT_TRUE(shown.startsWith("Data")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("/")) << shown.toStdString();
    EXPECT_EQ(line->toolTip().toStdString(), wide);

    // A second call on the same label: the short text appears whole and the tip left by the long
    // path has to be cleared.
    SetLocationText(page, COptionServerDB::kIdLocation, "D: /x");
    EXPECT_EQ(line->text(), "D: /x");
    EXPECT_TRUE(line->toolTip().isEmpty());
}

// More connections than the list shows, at the usual font and 1.25 times
// it: the three columns fit beside the vertical scroll bar, each wide enough
// for its heading.
TEST(RDBMSConnectionsListTest, TheColumnsFitWithoutAHorizontalScrollBar) {
    // The sizes are 9 and 11.25 points. Each round has its own sheet and page, so no measurement
    // carries over from the other font.
    for (const double scale : {1.0, 1.25}) {
        COptionDlg sheet(nullptr);
        // 30 rows are enough to bring up the vertical scroll bar, which takes width from the
        // columns. With a short list the test would miss the case where they only just fit.
        for (int32_t i = 0; i < 30; ++i) {
            auto* connection = new CNBDbRDBMSConnection;
            connection->m_strDataSource = ("Projects" + std::to_string(i)).c_str();
            connection->m_strUserName = "nimbra";
            sheet.m_connections.AddItem(connection);
        }
        CRDBMSConnections page(sheet);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(9.0 * scale);
        // The font is set before EnsureCreated, so the controls are created and their columns
        // measured with it.
        page.setFont(font);
        page.EnsureCreated();
        page.resize(page.sizeHint());
        page.show();
        // Showing and laying out leave events in the queue. They have to run before the visibility
        // of the scroll bars and the column widths are read.
        QCoreApplication::processEvents();
        auto* list =
            qobject_cast<CCustomListCtrl*>(NBFindControl(&page, CRDBMSConnections::kIdList));
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(list->verticalScrollBar()->isVisible()) << scale;
        EXPECT_FALSE(list->horizontalScrollBar()->isVisible()) << scale;
        const QFontMetrics metrics(list->font());
        for (int32_t column = 0; column < 3; ++column) {
            const QString heading = list->model()->headerData(column, Qt::Horizontal).toString();
            // The heading is measured in the list's own font, so the comparison grows with the
            // scale. The column has to be strictly wider than the bare text.
            EXPECT_GT(list->GetColumnWidth(column), metrics.horizontalAdvance(heading))
                << scale << " " << heading.toStdString();
        }
        const QWidget* add = NBFindControl(&page, CRDBMSConnections::kIdAdd);
        // The list must end left of the Add button, so room for the columns cannot be won by
        // running under the buttons.
        EXPECT_GT(add->x(), list->geometry().right()) << scale;
    }
}

}  // namespace nb_option_storage_pages_test

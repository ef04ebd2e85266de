// The conversion destination dialog without a server: the types a native
// server database may go to, the ODBC row shift, the checks that keep the
// dialog open before anything is sent, and Cancel's question.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "common/string_list.h"
#include "model/serverdb/rdbms_connection.h"
#include "serveradmin/shell/admin_app.h"
#include "serveradmin/storage/conv_serv_db_dest_dlg.h"
#include "serveradmin/storage/conv_serv_db_status_dlg.h"
#include "tests/support/temp_folder.h"

namespace nb_conv_serv_db_dest_dlg_test {

using Fields = CServerDbLocationFields;

class ConvServDbDestDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_app = std::make_unique<CNimbraAdminApp>(CNBKeyStore(NBRegHive::kUser, m_folder.Root()),
                                                  "SOFTWARE\\Nimbra Test");
        m_sources.AddText("nimbra_pg");
        m_sources.AddText("other_source");
        CServerDbLocation start;
        start.m_nType = CServerDbLocation::kNative;
        start.m_strDirectory = "/srv/nimbra/NBServDb";
        m_dialog.SetLocation(start);
        m_dialog.SetDataSources(&m_sources);
        m_dialog.SetProjectConnections(&m_connections);
        m_dialog.SetServerOSType(4);
        m_dialog.Prepare();
        nb_widget_input::ShowNow(&m_dialog);
    }
    QWidget* Control(int32_t id) { return NBFindControl(&m_dialog, id); }
    QLineEdit* Edit(int32_t id) { return qobject_cast<QLineEdit*>(Control(id)); }
    QComboBox* Combo(int32_t id) { return qobject_cast<QComboBox*>(Control(id)); }
    void EnterPg(const char* source) {
        Combo(Fields::kIdDataSource)->setEditText(QString::fromLatin1(source));
        Edit(Fields::kIdUser)->setText(QStringLiteral(" nimbra "));
        Edit(Fields::kIdPassword)->setText(QStringLiteral("  pw "));
    }

    NBTempFolder m_folder;
    CNBMessageBoxRecorder m_boxes;
    std::unique_ptr<CNimbraAdminApp> m_app;
    CNBStringList m_sources;
    CNBDbRDBMSConnectionList m_connections;
    CConvServDbDestDlg m_dialog{nullptr};
};

TEST_F(ConvServDbDestDlgTest, ANativeServerDatabaseGoesOnlyToODBCWithTheRowsShifted) {
    QComboBox* types = Combo(Fields::kIdTypeList);
    ASSERT_EQ(types->count(), 1);
    EXPECT_EQ(types->itemText(0).toStdString(), "ODBC");
    EXPECT_EQ(m_dialog.windowTitle().toStdString(), CConvServDbDestDlg::kCaption);
    EXPECT_TRUE(Control(Fields::kIdDataSource)->isVisible());
    EXPECT_FALSE(Control(Fields::kIdServiceName)->isVisible());
    EXPECT_FALSE(Control(Fields::kIdHost)->isVisible());
    EXPECT_FALSE(Control(CConvServDbDestDlg::kIdDirectory)->isVisible());
    EXPECT_TRUE(Control(Fields::kIdTest)->isVisible());
    // ODBC has no host and port: user and password take their rows.
    EXPECT_EQ(Control(Fields::kIdUser)->y(), Control(Fields::kIdHost)->y());
    EXPECT_EQ(Control(Fields::kIdPassword)->y(), Control(Fields::kIdPort)->y());
    EXPECT_EQ(Combo(Fields::kIdDataSource)->count(), 2);
}

TEST_F(ConvServDbDestDlgTest, ChecksBeforeTheQuestionKeepTheDialogAndSendNothing) {
    // No data source: the location's own entry check.
    m_dialog.OnOK();
    ASSERT_EQ(m_boxes.Texts().size(), 1u);
    EXPECT_FALSE(m_boxes.Texts()[0].empty());
    EXPECT_TRUE(m_dialog.isVisible());

    // A project's connection on the same data source, spelt otherwise.
    auto connection = std::make_unique<CNBDbRDBMSConnection>();
    connection->m_nType = CNBDbRDBMSConnection::kStoredODBC;
    connection->m_strDataSource = "NIMBRA_PG";
    connection->m_strUserName = "someone";
    m_connections.AddItem(connection.release());
    EnterPg("nimbra_pg");
    m_dialog.OnOK();
    ASSERT_EQ(m_boxes.Texts().size(), 2u);
    EXPECT_EQ(m_boxes.Texts()[1], CConvServDbDestDlg::kProjectConnectionClash);
    EXPECT_TRUE(m_dialog.isVisible());

    // Another source passes the checks; No to the question starts nothing.
    EnterPg("other_source");
    m_boxes.QueueAnswer(kIdNo);
    m_dialog.OnOK();
    ASSERT_EQ(m_boxes.Texts().size(), 3u);
    EXPECT_EQ(m_boxes.Texts()[2], CConvServDbDestDlg::kBeginQuestion);
    EXPECT_TRUE(m_dialog.isVisible());
    // The entries as read: trimmed, the password as typed.
    const CServerDbLocation& read = m_dialog.GetDestination();
    EXPECT_EQ(read.m_nType, CServerDbLocation::kODBC);
    EXPECT_STREQ(read.m_strDataSource.GetText(), "other_source");
    EXPECT_STREQ(read.m_strUserName.GetText(), "nimbra");
    EXPECT_STREQ(read.m_strPassword.GetText(), "  pw ");
    EXPECT_STREQ(read.m_strDirectory.GetText(), "/srv/nimbra/NBServDb");
}

TEST_F(ConvServDbDestDlgTest, WithoutProjectConnectionsAnRDBMSDestinationIsRefused) {
    CServerDbLocation native;
    native.m_nType = CServerDbLocation::kNative;
    EXPECT_TRUE(m_dialog.IsNotProjectConnection(native));
    CServerDbLocation odbc;
    odbc.m_nType = CServerDbLocation::kODBC;
    odbc.m_strDataSource = "nimbra_pg";
    EXPECT_TRUE(m_dialog.IsNotProjectConnection(odbc));
    m_dialog.SetProjectConnections(nullptr);
    EXPECT_FALSE(m_dialog.IsNotProjectConnection(odbc));
    EXPECT_TRUE(m_dialog.IsNotProjectConnection(native));
}

// A native start shown as ODBC (the only type it may go to) is no change.
TEST_F(ConvServDbDestDlgTest, CancelAsksOnlyAfterAChange) {
    struct Case {
        const char* label;
        bool change;
        int32_t answer;
        bool staysOpen;
        size_t boxes;
    };
    const Case cases[] = {
        {"unchanged", false, 0, false, 0},
        {"changed, Cancel stays", true, kIdCancel, true, 1},
        {"changed, No discards", true, kIdNo, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CConvServDbDestDlg dialog(nullptr);
        CServerDbLocation start;
        start.m_nType = CServerDbLocation::kNative;
        start.m_strDirectory = "/srv/nimbra/NBServDb";
        dialog.SetLocation(start);
        dialog.SetProjectConnections(&m_connections);
        dialog.Prepare();
        nb_widget_input::ShowNow(&dialog);
        CNBMessageBoxRecorder boxes;
        if (c.change) {
            qobject_cast<QComboBox*>(NBFindControl(&dialog, Fields::kIdDataSource))
                ->setEditText(QStringLiteral("nimbra_pg"));
            boxes.QueueAnswer(c.answer);
        }
        qobject_cast<QPushButton*>(NBFindControl(&dialog, CConvServDbDestDlg::kIdCancel))->click();
        EXPECT_EQ(boxes.Texts().size(), c.boxes);
        if (c.boxes > 0) {
            EXPECT_EQ(boxes.Texts()[0], CConvServDbDestDlg::kChangesQuestion);
        }
        EXPECT_EQ(dialog.isVisible(), c.staysOpen);
    }
}

TEST_F(ConvServDbDestDlgTest, HelpAndF1OpenTheConversionTopicInBothDialogs) {
    CNBDesktopServicesRecorder desktop;
    qobject_cast<QPushButton*>(Control(CConvServDbDestDlg::kIdHelp))->click();
    Edit(Fields::kIdUser)->setFocus(Qt::OtherFocusReason);
    nb_widget_input::KeyClick(Edit(Fields::kIdUser), Qt::Key_F1);
    CConvServDbStatusDlg status(nullptr);
    nb_widget_input::ShowNow(&status);
    QWidget* notes = NBFindControl(&status, CConvServDbStatusDlg::kIdNotes);
    notes->setFocus(Qt::OtherFocusReason);
    nb_widget_input::KeyClick(notes, Qt::Key_F1);
    EXPECT_EQ(desktop.m_helpTopics,
              (std::vector<QString>{"ConvertServerDb.html", "ConvertServerDb.html",
                                    "ConvertServerDb.html"}));
}

}  // namespace nb_conv_serv_db_dest_dlg_test

// The vendor question: the three vendors with none chosen, OK refused until
// one is chosen, and the chosen one handed back; the help topics of the
// vendor question and the upgrade confirmation from F1 and Help.
#include <gtest/gtest.h>

#include <QAbstractButton>

#include "client/widgets/control_id.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "serveradmin/projects/confirm_upgrade_dlg.h"
#include "serveradmin/projects/project_rdbms_vendor_dlg.h"
#include "serveradmin/shell/admin_app.h"
#include "tests/support/temp_folder.h"

// Clicks OK twice on one dialog, first with no vendor and then with one, to show that a refusal
// leaves it usable.
TEST(ProjectRDBMSVendorDlgTest, OkTakesOnlyAChosenVendor) {
    CNBMessageBoxRecorder boxes;
    CProjectRDBMSVendorDlg dialog(nullptr);
    nb_widget_input::ShowNow(&dialog);
    auto* list = qobject_cast<CNBDropdownDataMenu*>(
        NBFindControl(&dialog, CProjectRDBMSVendorDlg::kIdVendorList));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(2), "PostgreSQL");
    // An index of -1 means no row is current, though three are listed.
    EXPECT_EQ(list->currentIndex(), -1);
    auto* ok =
        qobject_cast<QAbstractButton*>(NBFindControl(&dialog, CProjectRDBMSVendorDlg::kIdOk));
    ok->click();
    // Comparing the whole list also proves that exactly one message appeared.
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{CProjectRDBMSVendorDlg::kSelectVendor});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.GetVendor(), 0);
    // Selects by vendor id, not by row; the same 2 must come back from GetVendor after OK.
    ASSERT_TRUE(list->SelectId(2));
    ok->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), CProjectRDBMSVendorDlg::kIdOk);
    EXPECT_EQ(dialog.GetVendor(), 2);
}

TEST(ProjectRDBMSVendorDlgTest, F1AndHelpOpenTheDialogsTopics) {
    NBTempFolder folder;
    // Both F1 and Help go through NBAdminApp(), so the application object is set up before any key
    // or click.
    CNimbraAdminApp app(CNBKeyStore(NBRegHive::kUser, folder.Root()),
                        "SOFTWARE\\Nimbra Admin Test");
    CNBDesktopServicesRecorder desktop;
    CProjectRDBMSVendorDlg vendor(nullptr);
    CConfirmUpgradeDlg upgrade(nullptr);
    // These flags are set before the dialog is shown; the topic expected from it is the conversion
    // page.
    upgrade.m_bConvert = true;
    upgrade.m_bUserData = true;
    for (QDialog* dialog : {static_cast<QDialog*>(&vendor), static_cast<QDialog*>(&upgrade)}) {
        nb_widget_input::ShowNow(dialog);
        nb_widget_input::KeyClick(dialog, Qt::Key_F1);
        // Both dialogs give their Help button the id 9, which lets one loop drive them.
        qobject_cast<QAbstractButton*>(NBFindControl(dialog, 9))->click();
    }
    // Each dialog adds its topic twice, once for F1 and once for Help, so two dialogs leave four
    // entries in loop order.
    EXPECT_EQ(desktop.m_helpTopics,
              (std::vector<QString>{"RDBMSTables.html", "RDBMSTables.html",
                                    "ConvertEarlyProject.html", "ConvertEarlyProject.html"}));
}

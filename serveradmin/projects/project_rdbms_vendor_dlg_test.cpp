// The vendor question: the three vendors with none chosen, OK refused until
// one is chosen, and the chosen one handed back.
#include <gtest/gtest.h>

#include <QAbstractButton>

#include "client/widgets/control_id.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "serveradmin/projects/project_rdbms_vendor_dlg.h"

TEST(ProjectRDBMSVendorDlgTest, OkTakesOnlyAChosenVendor) {
    CNBMessageBoxRecorder boxes;
    CProjectRDBMSVendorDlg dialog(nullptr);
    nb_widget_input::ShowNow(&dialog);
    auto* list = qobject_cast<CNBDropdownDataMenu*>(
        NBFindControl(&dialog, CProjectRDBMSVendorDlg::kIdVendorList));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(2), "PostgreSQL");
    EXPECT_EQ(list->currentIndex(), -1);
    auto* ok =
        qobject_cast<QAbstractButton*>(NBFindControl(&dialog, CProjectRDBMSVendorDlg::kIdOk));
    ok->click();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{CProjectRDBMSVendorDlg::kSelectVendor});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.GetVendor(), 0);
    ASSERT_TRUE(list->SelectId(2));
    ok->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), CProjectRDBMSVendorDlg::kIdOk);
    EXPECT_EQ(dialog.GetVendor(), 2);
}

// The Projects window without a server, on a list filled by hand: the
// refusals that must send nothing (moves past either end, Delete of native
// or active projects, a template that needs an upgrade), the dimmed rows,
// the columns' widths at two fonts, and the button layout a server without
// RDBMS support gets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QHeaderView>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "client/widgets/control_id.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "serveradmin/projects/database_dlg.h"
#include "serveradmin/projects/project_list_ctrl.h"
#include "serveradmin/shell/admin_app.h"
#include "tests/support/temp_folder.h"

namespace nb_database_dlg_test {

// Exercises the Projects window by writing a list answer straight into its protected members. Each
// test builds the window over the kThree rows, drives its handlers, selection or keys, and checks
// the recorded boxes, the rows or the buttons. The fixture supplies a fresh application object
// first. The window is local to the test body, so it is gone before TearDown destroys that object.
// Where a refusal must send nothing, the test clears m_bRequestSent or relies on the new
// application, then reads it after the handler.
constexpr char kAppKey[] = "SOFTWARE\\Halvorn Software\\Nimbra Pro\\Nimbra Client";

struct SHandProject {
    int32_t id;
    const char* description;
    int16_t type;
    bool active;
    bool needsUpgrade;
};

// The window with the answer of a list request put in by hand.
class CHandFilledDataBaseDlg : public CDataBaseDlg {
public:
    // Does by hand what a refresh and the first fill would do. The system type and the destroyable
    // flag must be set before InitLayout, which chooses the buttons from them.
    CHandFilledDataBaseDlg(const std::vector<SHandProject>& projects, int16_t osType,
                           bool destroyable)
        : CDataBaseDlg(nullptr) {
        m_pProjects = std::make_unique<CNBDbProjectList>();
        int16_t order = 0;
        for (const SHandProject& p : projects) {
            auto* project = new CNBDbProject;
            project->SetRecordID(p.id);
            project->m_strDescription = p.description;
            project->m_strDirectory = p.description;
            project->m_nProjectType = p.type;
            project->m_bActive = p.active;
            project->m_bNeedsUpgrade = p.needsUpgrade;
            // Orders 1, 2, 3 follow the vector, so a project's row is its index in it.
            project->m_nListOrder = ++order;
            m_pProjects->AddInListOrder(project);
        }
        m_nServerOSType = osType;
        m_bRDBMSProjectsDestroyable = destroyable;
        InitLayout();
        FillProjectList(false, false);
    }
    QWidget* Control(int32_t id) { return NBFindControl(this, id); }
    // Starts from a cleared selection, so cases in a loop do not add up; an empty vector leaves
    // nothing selected.
    void SelectRows(const std::vector<int32_t>& rows) {
        GetList().clearSelection();
        for (int32_t row : rows) {
            GetList().SelectItem(row);
        }
        // back() on an empty vector is undefined, so the current row is set only when there is
        // one.
        if (!rows.empty()) {
            GetList().setCurrentIndex(GetList().Model().index(rows.back(), 0));
        }
    }
};

class DataBaseDlgUnitTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The key store is rooted in the test's temporary folder, so each test starts with its own
        // settings.
        m_pApp = std::make_unique<CNimbraAdminApp>(CNBKeyStore(NBRegHive::kUser, m_folder.Root()),
                                                   kAppKey);
    }
    void TearDown() override { m_pApp.reset(); }

    NBTempFolder m_folder;
    CNBMessageBoxRecorder m_boxes;
    std::unique_ptr<CNimbraAdminApp> m_pApp;
};

// Row 0 is native and active, row 1 RDBMS and inactive, row 2 RDBMS, active and in need of an
// upgrade. The ids 5, 7 and 9 differ from the row numbers, so a mix-up of the two shows.
const std::vector<SHandProject> kThree = {
    {5, "Alpha", CNBDbProject::kNativeProject, true, false},
    {7, "Beta", CNBDbProject::kRDBMSProject, false, false},
    {9, "Gamma", CNBDbProject::kRDBMSProject, true, true},
};

TEST_F(DataBaseDlgUnitTest, MovesPastEitherEndAreRefusedAndSendNothing) {
    CHandFilledDataBaseDlg dlg(kThree, 4, false);
    struct Case {
        int32_t row;
        bool up;
        const char* text;
    };
    const Case cases[] = {
        {0, true, "You can't move this project up anymore."},
        {2, false, "You can't move this project down anymore."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        m_boxes.Clear();
        // The flag would otherwise carry over from one case to the next.
        m_pApp->m_bRequestSent = false;
        dlg.SelectRows({c.row});
        c.up ? dlg.OnUp() : dlg.OnDown();
        EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{c.text});
        EXPECT_FALSE(m_pApp->m_bRequestSent.load());
        // The selection is where it was.
        EXPECT_EQ(dlg.GetList().GetSelectedIndex(), c.row);
    }
    // Without a selection nothing happens at all.
    m_boxes.Clear();
    // With no selection the handlers must return before they reach either refusal, so no box may
    // appear.
    dlg.SelectRows({});
    dlg.OnUp();
    dlg.OnDown();
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(DataBaseDlgUnitTest, DeleteRefusesNativeAndActiveProjectsWithoutSending) {
    // Destroyable is true here, so Delete is a button the window really offers.
    CHandFilledDataBaseDlg dlg(kThree, 4, true);
    // The texts are written out instead of taken from the window's constants, so a change of
    // wording there fails this test.
    const char* const kNative =
        "One or more of the selected projects is a native project and cannot be permanently "
        "deleted.";
    const char* const kActive =
        "One or more of the selected projects is currently active.  Projects must be made "
        "inactive before they can be deleted.";
    struct Case {
        std::vector<int32_t> rows;
        const char* text;
    };
    // Alpha is both native and active, yet row 0 alone expects the native text, so that check
    // comes before the active one. In the last case Beta is RDBMS and inactive and gives no
    // refusal; Gamma is the one that does.
    const Case cases[] = {
        // The native project anywhere in the selection stops the walk.
        {{1, 0}, kNative},
        {{0}, kNative},
        {{2}, kActive},
        {{1, 2}, kActive},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        m_boxes.Clear();
        m_pApp->m_bRequestSent = false;
        dlg.SelectRows(c.rows);
        dlg.OnDelete();
        EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{c.text});
        EXPECT_FALSE(m_pApp->m_bRequestSent.load());
    }
}

TEST_F(DataBaseDlgUnitTest, ATemplateThatNeedsAnUpgradeIsRefused) {
    CHandFilledDataBaseDlg dlg(kThree, 4, false);
    // Gamma is the only row with needsUpgrade set. The refusal has to come before the set-up
    // dialog opens.
    dlg.SelectRows({2});
    dlg.OnCreateFromTemplate();
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{CDataBaseDlg::kTemplateNeedsUpgrade});
    EXPECT_FALSE(m_pApp->m_bRequestSent.load());
}

TEST_F(DataBaseDlgUnitTest, InactiveProjectsAreDimmedAndRowsCarryTheirIds) {
    CHandFilledDataBaseDlg dlg(kThree, 4, false);
    CProjectListCtrl& list = dlg.GetList();
    ASSERT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.RowLook(0), EListRowLook::kNormal);
    // Only Beta is inactive. Gamma needs an upgrade but is active, so it keeps the normal look.
    EXPECT_EQ(list.RowLook(1), EListRowLook::kDisabled);
    EXPECT_EQ(list.RowLook(2), EListRowLook::kNormal);
    // A row past the list's copy is not drawn.
    EXPECT_EQ(list.RowLook(3), EListRowLook::kHidden);
    // The item data is the project's record id, 7, and not its row, 1.
    EXPECT_EQ(list.GetItemData(1), 7u);
    EXPECT_EQ(list.GetItemText(1, 0), "7");
    EXPECT_EQ(list.GetItemText(0, 4), "Nimbra Pro Native");
    EXPECT_EQ(list.GetItemText(0, 5), "Alpha");
    EXPECT_EQ(list.GetItemText(1, 4), "RDBMS");
}

// The application's font for one scope.
class CAppFontScope {
public:
    // The initialiser runs before the body, so m_before holds the font from before the change.
    explicit CAppFontScope(const QFont& font) : m_before(QApplication::font()) {
        QApplication::setFont(font);
    }
    ~CAppFontScope() { QApplication::setFont(m_before); }

private:
    QFont m_before;
};

TEST_F(DataBaseDlgUnitTest, EveryColumnIsAsWideAsItsHeadingNeeds) {
    // The sizes come to 9 and 11.25 points. The font is set before the window is built, and the
    // window, declared after the scope, is destroyed before the old font returns.
    for (const double scale : {1.0, 1.25}) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(9.0 * scale);
        const CAppFontScope scope(font);
        CHandFilledDataBaseDlg dlg(kThree, 4, false);
        CProjectListCtrl& list = dlg.GetList();
        for (int32_t column = 0; column < list.model()->columnCount(); ++column) {
            // What the style asks for the heading's text and margins.
            EXPECT_GE(list.GetColumnWidth(column), list.header()->sectionSizeHint(column))
                << scale << " "
                << list.model()->headerData(column, Qt::Horizontal).toString().toStdString();
        }
    }
}

TEST_F(DataBaseDlgUnitTest, TheButtonsFollowTheSelectionAndTheServersSystem) {
    struct Case {
        int16_t osType;
        bool destroyable;
        bool convertShown;
        bool deleteShown;
        bool deleteInConvertsPlace;
    };
    // System 4 supports RDBMS projects and 3 does not. Delete takes Convert's place only in the
    // last case: with 3 and false both are hidden and Delete is not moved.
    const Case cases[] = {
        {4, false, true, false, false},
        {4, true, true, true, false},
        {3, false, false, false, false},
        {3, true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.osType) + (c.destroyable ? " destroyable" : ""));
        CHandFilledDataBaseDlg dlg(kThree, c.osType, c.destroyable);
        // isVisible is false for a child until its window is shown, whatever the layout chose.
        nb_widget_input::ShowNow(&dlg);
        QWidget* convert = dlg.Control(CDataBaseDlg::kIdConvert);
        QWidget* remove = dlg.Control(CDataBaseDlg::kIdRemove);
        QWidget* del = dlg.Control(CDataBaseDlg::kIdDelete);
        EXPECT_EQ(convert->isVisible(), c.convertShown);
        EXPECT_EQ(del->isVisible(), c.deleteShown);
        // A hidden widget keeps its position, so the comparison works with Convert hidden too.
        EXPECT_EQ(del->pos() == convert->pos(), c.deleteInConvertsPlace);
        EXPECT_FALSE(remove->isEnabled());
        dlg.SelectRows({0});
        EXPECT_TRUE(remove->isEnabled());
        EXPECT_EQ(convert->isEnabled(), c.osType != 3);
        // Row 0 is native, yet Delete is enabled: the button follows the selection and the
        // destroyable flag, and the refusal of native projects is left to OnDelete.
        EXPECT_EQ(del->isEnabled(), c.destroyable);
        dlg.SelectRows({});
        EXPECT_FALSE(remove->isEnabled());
        EXPECT_FALSE(del->isEnabled());
    }
}

}  // namespace nb_database_dlg_test

namespace nb_database_dlg_test {

TEST_F(DataBaseDlgUnitTest, F1OpensTheProjectsPage) {
    CNBDesktopServicesRecorder desktop;
    CHandFilledDataBaseDlg dlg(kThree, 4, false);
    nb_widget_input::ShowNow(&dlg);
    QApplication::setActiveWindow(&dlg);
    // The key goes to the list, not the window, so this also shows that F1 works while a child
    // control has it.
    QTest::keyClick(&dlg.GetList(), Qt::Key_F1);
    EXPECT_EQ(desktop.m_helpTopics, std::vector<QString>{"About_databases.html"});
}

}  // namespace nb_database_dlg_test

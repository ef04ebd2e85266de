// The export dialogs offscreen over a project built here, without a server:
// the XML export's modes and kind list with their checks. The exports
// against the real servers are in tests/client/interchange_export_test.cpp.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "client/config/config_dialog.h"
#include "client/config/interchange/export_xml_dlg.h"
#include "client/issues/defect_links_test_support.h"
#include "client/widgets/control_id.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/dropdowns/dropdown_data_list_box.h"
#include "client/widgets/message_box_recorder.h"
#include "common/adv_dynamic_array.h"
#include "model/items/tracked_item.h"
#include "tests/support/headless_client.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace nb_export_dlgs_test {

using Xml = CExportXMLDlg;

std::unique_ptr<CAdvDynamicArray> IdList(const std::vector<int32_t>& ids) {
    auto list = std::make_unique<CAdvDynamicArray>(4);
    for (const int32_t id : ids) {
        list->AppendItem(static_cast<ListValue>(id));
    }
    return list;
}

CNBDropdownDataListBox* Kinds(QWidget* dialog) {
    return qobject_cast<CNBDropdownDataListBox*>(NBFindControl(dialog, Xml::kIdKinds));
}

QAbstractButton* Button(QWidget* dialog, int32_t id) {
    return qobject_cast<QAbstractButton*>(NBFindControl(dialog, id));
}

// What the XML dialog shows: the first radio button, which one is checked,
// the kind list's state and selected rows, and the history option.
struct XmlState {
    std::string selectedText;
    bool selectedEnabled = false;
    bool allChecked = false;
    bool kindsEnabled = false;
    std::vector<std::string> selectedKinds;
    bool historyEnabled = false;
    bool operator==(const XmlState&) const = default;
};

void PrintTo(const XmlState& s, std::ostream* out) {
    *out << '"' << s.selectedText << "\" " << s.selectedEnabled << s.allChecked << s.kindsEnabled
         << s.historyEnabled;
    for (const std::string& kind : s.selectedKinds) {
        *out << " [" << kind << ']';
    }
}

XmlState StateOf(QWidget* dialog) {
    XmlState state;
    state.selectedText = Button(dialog, Xml::kIdSelected)->text().toStdString();
    state.selectedEnabled = Button(dialog, Xml::kIdSelected)->isEnabled();
    state.allChecked = Button(dialog, Xml::kIdAll)->isChecked();
    state.kindsEnabled = Kinds(dialog)->isEnabled();
    for (int32_t row = 0; row < Kinds(dialog)->GetCount(); ++row) {
        if (Kinds(dialog)->IsItemSelected(row + 1)) {
            state.selectedKinds.push_back(Kinds(dialog)->GetItemText(row).GetText());
        }
    }
    state.historyEnabled = Button(dialog, Xml::kIdHistory)->isEnabled();
    return state;
}

void ClickRow(CNBDropdownDataListBox* list, int32_t row) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(row, 0)).center());
}

class ExportDlgsTest : public ::testing::Test {
protected:
    // Runs the XML dialog over the selection, the step driving it.
    int32_t RunXml(std::unique_ptr<CAdvDynamicArray> selection, int32_t kind,
                   CNBScriptedModalRunner::Step step) {
        m_runner.Queue(std::move(step));
        Xml dialog;
        dialog.SetContext(m_document.get(), std::move(selection), kind);
        return dialog.DoModal();
    }

    NBTempFolder m_prefs;
    CNBHeadlessClient m_app{m_prefs.Root()};
    CNBMessageBoxRecorder m_boxes;
    CNBDesktopServicesRecorder m_desktop;
    CNBScriptedModalRunner m_runner;
    std::unique_ptr<CDBDoc> m_document = nb_defect_links_test::LinkProject({});
};

TEST_F(ExportDlgsTest, XmlExportOpensByWhereItCameFrom) {
    struct Case {
        const char* name;
        bool selection;
        int32_t kind;
        XmlState state;
    };
    const Case cases[] = {
        {"main menu", false, 0, {"Export only the selected items", false, true, true, {}, false}},
        {"two users",
         true,
         kItemKindUser,
         {"Export only the selected users", true, false, false, {"Users"}, false}},
        {"issues",
         true,
         kItemKindDefect,
         {"Export only the selected defects", true, false, false, {"Defects"}, true}},
        {"test configurations",
         true,
         kItemKindSystem,
         {"Export only the selected test configurations",
          true,
          false,
          false,
          {"Test Configurations"},
          false}},
        // Reports are not in the file: as from the main menu.
        {"reports",
         true,
         kItemKindReport,
         {"Export only the selected items", false, true, true, {}, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XmlState shown;
        RunXml(c.selection ? IdList({4, 9}) : nullptr, c.kind,
               [&](QDialog& dialog) { shown = StateOf(&dialog); });
        EXPECT_EQ(shown, c.state);
    }
    EXPECT_EQ(m_runner.Titles().front(), Xml::kCaption);
}

TEST_F(ExportDlgsTest, XmlExportRefusesAnEmptyChoiceBeforeAskingForTheFile) {
    // From the main menu nothing is chosen; from a list an empty selection.
    RunXml(nullptr, 0, [](QDialog& dialog) { Button(&dialog, kIdOk)->click(); });
    RunXml(IdList({}), kItemKindUser, [](QDialog& dialog) { Button(&dialog, kIdOk)->click(); });
    EXPECT_EQ(m_boxes.Texts(),
              (std::vector<std::string>{Xml::kNoKindChosen, Xml::kNothingSelected}));
    EXPECT_TRUE(m_desktop.m_fileDialogs.empty());
    EXPECT_EQ(m_runner.LeftOpen(), 2);
}

TEST_F(ExportDlgsTest, XmlExportKindsFollowTheModeAndACancelledFileLeavesTheDialogOpen) {
    XmlState picked;
    XmlState back;
    XmlState allAgain;
    RunXml(IdList({4}), kItemKindCustomer, [&](QDialog& dialog) {
        Button(&dialog, Xml::kIdAll)->click();
        ClickRow(Kinds(&dialog), 0);  // issues
        picked = StateOf(&dialog);
        ClickRow(Kinds(&dialog), 0);
        Button(&dialog, Xml::kIdSelected)->click();
        back = StateOf(&dialog);
        Button(&dialog, Xml::kIdAll)->click();
        allAgain = StateOf(&dialog);
        Button(&dialog, kIdOk)->click();  // the file dialog is cancelled
        EXPECT_TRUE(dialog.isVisible());
    });
    EXPECT_EQ(picked.selectedKinds, (std::vector<std::string>{"Defects", "Customers"}));
    EXPECT_TRUE(picked.historyEnabled);
    EXPECT_TRUE(picked.kindsEnabled);
    // Back to the selection: its kind alone, the list locked, no history.
    EXPECT_EQ(back.selectedKinds, std::vector<std::string>{"Customers"});
    EXPECT_FALSE(back.kindsEnabled);
    EXPECT_FALSE(back.historyEnabled);
    EXPECT_TRUE(allAgain.kindsEnabled);
    EXPECT_EQ(
        m_desktop.m_fileDialogs,
        std::vector<QString>{QStringLiteral("Export XML File | XML Files (*.xml);;All Files (*)")});
    EXPECT_EQ(m_desktop.m_saveSuffixes, std::vector<QString>{QStringLiteral("xml")});
    EXPECT_EQ(m_runner.LeftOpen(), 1);
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(ExportDlgsTest, XmlExportWithoutADocumentShowsNothing) {
    Xml dialog;
    EXPECT_EQ(dialog.DoModal(), kConfigNotShown);
    EXPECT_TRUE(m_runner.Titles().empty());
}

}  // namespace nb_export_dlgs_test

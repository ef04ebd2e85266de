// The export dialogs offscreen over a project built here, without a server:
// the text file's bytes for a hand-built record list, the text export
// dialog's kinds, selection and cached template, and the XML export's modes and kind list with
// their checks. The exports against the real servers are in
// tests/client/interchange_export_test.cpp.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QTest>

#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "client/config/config_dialog.h"
#include "client/config/files/replacing_file.h"
#include "client/config/interchange/export_dlg.h"
#include "client/config/interchange/export_xml_dlg.h"
#include "client/config/interchange/template_field_table.h"
#include "client/config/interchange/text_export.h"
#include "client/issues/defect_links_test_support.h"
#include "client/widgets/control_id.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/dropdowns/dropdown_data_list_box.h"
#include "client/widgets/message_box_recorder.h"
#include "client/widgets/widget_test_input.h"
#include "common/adv_dynamic_array.h"
#include "common/files/nb_file.h"
#include "model/items/tracked_item.h"
#include "model/lookup/nb_lookup.h"
#include "model/reports/record_list.h"
#include "tests/support/headless_client.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace nb_export_dlgs_test {

using Xml = CExportXMLDlg;
using Text = CExportDlg;

// Users' fields: Name, Phone 1, Email Address, Active.
constexpr int32_t kName = 1;
constexpr int32_t kPhone = 3;
constexpr int32_t kEmail = 9;
constexpr int32_t kActive = 12;

// One row per list of texts; a missing text leaves the row short there.
std::unique_ptr<CNBRecordList> UserRows(const std::vector<std::vector<const char*>>& rows) {
    // The ids given to AddColumn are the ones the template entries use, so an entry meets its
    // column by id and not by position. The last test case relies on this: its entries ask for the
    // email before the name.
    auto list = std::make_unique<CNBRecordList>();
    list->SetRecordType(kItemKindUser);
    list->AddColumn(kName, 13);
    list->AddColumn(kPhone, 13);
    list->AddColumn(kEmail, 13);
    list->AddColumn(kActive, 0);
    int32_t id = 0;
    for (const auto& texts : rows) {
        auto cells = std::make_unique<CNBRecordListCells>();
        for (const char* text : texts) {
            // A null pointer is a cell of its own and leaves no gap: it holds the number 7, not a
            // text, so the writer has to turn a number into text. Only a list shorter than the
            // four columns leaves cells out, as {"Ann"} does for all but the name.
            cells->push_back(text == nullptr
                                 ? CNBRecordListCell::FromValue(7)
                                 : CNBRecordListCell::Own(std::make_unique<CNBString>(text)));
        }
        // Rows get the ids 1, 2 and so on in the order given. The cells are moved into the list,
        // so a fresh set is made for each row.
        EXPECT_TRUE(list->AddRow(++id, 0, std::move(cells), true, 0, 0));
    }
    return list;
}

// No ids give an empty list, not a null one. The XML dialog treats the two differently: null is
// the main menu, an empty list is a selection with nothing in it.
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

// Works for both dialogs and for radio buttons, check boxes and push buttons alike, since all of
// them derive from QAbstractButton. A control of another class comes back as null.
QAbstractButton* Button(QWidget* dialog, int32_t id) {
    return qobject_cast<QAbstractButton*>(NBFindControl(dialog, id));
}

// The assertion needs a void function and leaves only this one when it fails; the calling step
// carries on with its next line. A click runs the connected slots before it returns, so the result
// can be read at once, and a disabled button ignores it.
void Click(QWidget* dialog, int32_t id) {
    QAbstractButton* button = Button(dialog, id);
    ASSERT_NE(button, nullptr) << id;
    button->click();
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
    // Compares all members, which lets one EXPECT_EQ check a whole dialog state. The struct stays
    // an aggregate, so the test cases fill it by member order and a new or moved member changes
    // what their braces mean.
    bool operator==(const XmlState&) const = default;
};

// GoogleTest finds this by its name in the namespace of XmlState and uses it for failure messages.
// The four flags print as digits, with history before the selected kinds: the main menu state
// reads "Export only the selected items" 0110.
void PrintTo(const XmlState& s, std::ostream* out) {
    *out << '"' << s.selectedText << "\" " << s.selectedEnabled << s.allChecked << s.kindsEnabled
         << s.historyEnabled;
    for (const std::string& kind : s.selectedKinds) {
        *out << " [" << kind << ']';
    }
}

// Copies everything out of the controls, because the dialog is gone by the time a test compares
// the state. RunXml destroys it on return.
XmlState StateOf(QWidget* dialog) {
    XmlState state;
    state.selectedText = Button(dialog, Xml::kIdSelected)->text().toStdString();
    state.selectedEnabled = Button(dialog, Xml::kIdSelected)->isEnabled();
    state.allChecked = Button(dialog, Xml::kIdAll)->isChecked();
    state.kindsEnabled = Kinds(dialog)->isEnabled();
    for (int32_t row = 0; row < Kinds(dialog)->GetCount(); ++row) {
        // The two calls count rows differently: the first row is 1 for IsItemSelected and 0 for
        // GetItemText.
        if (Kinds(dialog)->IsItemSelected(row + 1)) {
            state.selectedKinds.push_back(Kinds(dialog)->GetItemText(row).GetText());
        }
    }
    state.historyEnabled = Button(dialog, Xml::kIdHistory)->isEnabled();
    return state;
}

// Sends a real mouse click, so the list's own selection rules decide what happens to the other
// rows. It goes to the viewport, which is the widget that receives an item view's mouse events and
// the one whose coordinates visualRect uses.
void ClickRow(CNBDropdownDataListBox* list, int32_t row) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(row, 0)).center());
}

class ExportDlgsTest : public ::testing::Test {
protected:
    // Runs the XML dialog over the selection, the step driving it.
    int32_t RunXml(std::unique_ptr<CAdvDynamicArray> selection, int32_t kind,
                   CNBScriptedModalRunner::Step step) {
        // The step must be queued before DoModal, which runs it while the dialog is up. Steps may
        // capture the test's locals by reference, since DoModal returns only after the step has
        // finished.
        m_runner.Queue(std::move(step));
        Xml dialog;
        // Hands the selection over to the dialog, unlike the text dialog, which only borrows a
        // pointer to its list.
        dialog.SetContext(m_document.get(), std::move(selection), kind);
        return dialog.DoModal();
    }

    // The order of these members matters: the client is built from this folder's path, and the
    // document comes last. Destruction runs backwards, so the document goes first and the folder
    // outlives everything that was given its path.
    NBTempFolder m_prefs;
    CNBHeadlessClient m_app{m_prefs.Root()};
    CNBMessageBoxRecorder m_boxes;
    CNBDesktopServicesRecorder m_desktop;
    CNBScriptedModalRunner m_runner;
    std::unique_ptr<CDBDoc> m_document = nb_defect_links_test::LinkProject({});
};

TEST_F(ExportDlgsTest, TheTextFileQuotesConvertsAndKeepsTheHeadingsColumns) {
    struct Case {
        const char* name;
        CNBTemplateEntries entries;
        CNBTextExportOptions options;
        std::vector<std::vector<const char*>> rows;
        std::string bytes;
    };
    const CNBTemplateEntries nameEmailActive = {{kName, 1}, {kEmail, 1}, {kActive, 1}};
    // The options read as delimiter, headings line, CR conversion. A text with a quote mark only
    // gains one more at its end (Bo "B becomes Bo "B"), while a CR, or a comma under the comma
    // delimiter, puts the whole text in quotes. A tab turns into a blank under either delimiter,
    // so "1\t2" is written as 1 2.
    const Case cases[] = {
        {"tab to blank, one quote more, <not set> empty, a number through the lookup",
         nameEmailActive,
         {'\t', true, false},
         {{"Ann\tLee", "555", "<not set>", nullptr}, {"Bo \"B", "", "b@x", nullptr}},
         "Name\tEmail Address\tActive\r\n"
         "Ann Lee\t\t7\r\n"
         "Bo \"B\"\tb@x\t7\r\n"},
        {"a CR is quoted, converted or not; LF stays",
         {{kName, 1}, {kPhone, 1}},
         {'\t', false, true},
         {{"two\r\nlines", "x\"y\"z\""}},
         "\"two \nlines\"\tx\"y\"z\"\"\r\n"},
        {"the same CR kept",
         {{kName, 1}},
         {'\t', false, false},
         {{"two\r\nlines"}},
         "\"two\r\nlines\"\r\n"},
        {"a comma is quoted only with the comma delimiter",
         {{kName, 1}, {kPhone, 1}},
         {',', false, false},
         {{"Lee, Ann", "1\t2"}},
         "\"Lee, Ann\",1 2\r\n"},
        {"an unselected last entry leaves a delimiter on every line",
         {{kName, 1}, {kPhone, 0}},
         {'\t', true, false},
         {{"Ann", "555"}},
         "Name\t\r\nAnn\t\r\n"},
        {"a cell the row lacks is an empty field in its column",
         {{kEmail, 1}, {kName, 1}},
         {'\t', false, false},
         {{"Ann"}},
         "\tAnn\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CNBRecordList> list = UserRows(c.rows);
        // Built anew for each case, as it depends on the entries and options of that case.
        CNBTextExportFormatter format(kItemKindUser, c.entries, *m_document->GetLookup(),
                                      c.options);
        const std::string path = m_prefs.Path("export.txt");
        CNBReplacingFile file;
        std::vector<int32_t> rowsSeen;
        ASSERT_TRUE(file.OpenBeside(path.c_str()));
        // The callback counts record rows only: the first case writes three lines, one of them the
        // headings, and must report two rows.
        ASSERT_TRUE(
            NBWriteTextExport(file, *list, format, [&](int32_t row) { rowsSeen.push_back(row); }));
        // The content is read back only after the commit, which puts the file in place of the one
        // the previous case left under the same path.
        ASSERT_TRUE(file.CommitReplace());
        EXPECT_EQ(ReadWholeFile(path), c.bytes);
        EXPECT_EQ(rowsSeen.size(), c.rows.size());
    }
}

TEST_F(ExportDlgsTest, TextExportOffersTheSelectionForItsKindAndKeepsTheTemplate) {
    // The dialog keeps only a pointer to this list, so the list has to outlive it.
    CAdvDynamicArray chosen(4);
    chosen.AppendItem(static_cast<ListValue>(4));
    struct Seen {
        bool selectedOnly = false;
        bool selectedOnlyEnabled = false;
        int32_t rows = 0;
    };
    Seen opened;
    Seen otherKind;
    m_runner.Queue([&](QDialog& dialog) {
        auto& text = static_cast<Text&>(dialog);
        auto* selectedOnly =
            qobject_cast<CNBButton*>(NBFindControl(&dialog, Text::kIdSelectedOnly));
        opened = {selectedOnly->GetCheck() == 1, selectedOnly->isEnabled(),
                  text.GetFieldTable()->GetItemCount()};
        auto* kinds = qobject_cast<QComboBox*>(NBFindControl(&dialog, Text::kIdKind));
        EXPECT_EQ(kinds->itemText(0).toStdString(), "Defect");
        EXPECT_EQ(kinds->count(), 8);
        kinds->setCurrentIndex(2);
        // Setting the index from code does not emit the combo box's activated signal, as a
        // person's choice would. Calling the handler directly makes the switch happen whichever
        // signal is connected.
        text.OnKindChanged();
        // The selection holds users, so under another kind the option must be both unticked and
        // disabled, and the table refilled with that kind's 11 fields.
        otherKind = {selectedOnly->GetCheck() == 1, selectedOnly->isEnabled(),
                     text.GetFieldTable()->GetItemCount()};
        kinds->setCurrentIndex(1);
        text.OnKindChanged();
        // Group off, the first entry (Name) off too: the order and ticks stay.
        text.GetTemplate()->GetEntries()[0].m_nSelected = 0;
        std::swap(text.GetTemplate()->GetEntries()[1], text.GetTemplate()->GetEntries()[2]);
        // Clears the ticks but must leave the swapped order alone. With nothing ticked, OK is
        // refused and the dialog stays open.
        Click(&dialog, Text::kIdSelectNone);
        Click(&dialog, kIdOk);
        EXPECT_TRUE(dialog.isVisible());
    });
    Text first(m_document.get(), &chosen, kItemKindUser);
    first.DoModal();
    EXPECT_TRUE(opened.selectedOnly);
    EXPECT_TRUE(opened.selectedOnlyEnabled);
    EXPECT_EQ(opened.rows, 9);
    EXPECT_FALSE(otherKind.selectedOnly);
    EXPECT_FALSE(otherKind.selectedOnlyEnabled);
    EXPECT_EQ(otherKind.rows, 11);
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{Text::kNoFieldsSelected});
    // The check for ticked fields comes before the file is asked for.
    EXPECT_TRUE(m_desktop.m_fileDialogs.empty());

    // From the main menu: no selection to offer, the users' template as left.
    CNBTemplateEntries shown;
    bool offered = true;
    m_runner.Queue([&](QDialog& dialog) {
        shown = static_cast<Text&>(dialog).GetTemplate()->GetEntries();
        offered = NBFindControl(&dialog, Text::kIdSelectedOnly)->isEnabled();
    });
    // A new dialog over the same document: what it shows can only come from the template the
    // document caches, not from the first dialog.
    Text second(m_document.get(), nullptr, kItemKindUser);
    second.DoModal();
    EXPECT_FALSE(offered);
    // Stops the test here if the size is wrong, as the next lines index into the entries.
    ASSERT_EQ(shown.size(), 9u);
    // Fields 3 and 4 stood at places 1 and 2 before the swap, so 4 now comes first, and both are
    // unticked.
    EXPECT_EQ(shown[1], (CNBTemplateEntry{4, 0}));
    EXPECT_EQ(shown[2], (CNBTemplateEntry{3, 0}));
}

TEST_F(ExportDlgsTest, ASavedTemplateLoadsBackItsEntriesAndOptionsAndAStrangerIsRefused) {
    const std::string saved = m_prefs.Path("users.etm");
    const std::string stranger = m_prefs.Path("other.etm");
    // The length is given because the text holds a zero byte, at which a plain C string would end
    // after "immp". The temporary stream closes at the end of the statement, so the file is
    // complete before the dialog reads it.
    std::ofstream(stranger, std::ios::binary) << std::string("immp\0\3", 6);
    // The names are used up in order: one for the save, one for the load of the same file, and one
    // for the refused load.
    m_desktop.QueueFileName(QString::fromStdString(saved));
    m_desktop.QueueFileName(QString::fromStdString(saved));
    m_desktop.QueueFileName(QString::fromStdString(stranger));
    CNBTemplateEntries before;
    CNBTemplateEntries after;
    // Both start as the opposite of what is expected, so a step that never ran cannot pass.
    bool commaAfter = false;
    bool headingsAfter = true;
    m_runner.Queue([&](QDialog& dialog) {
        auto& text = static_cast<Text&>(dialog);
        CNBTemplateEntries& entries = text.GetTemplate()->GetEntries();
        std::swap(entries[0], entries[3]);
        entries[1].m_nSelected = 0;
        // A copy, since the entries are the cached template itself and the later clicks change
        // them in place.
        before = entries;
        Click(&dialog, Text::kIdComma);
        Click(&dialog, Text::kIdHeadings);
        Click(&dialog, Text::kIdSave);
        // Changed again, then the file puts back what it holds.
        Click(&dialog, Text::kIdSelectAll);
        Click(&dialog, Text::kIdTab);
        // The headings start ticked: the first click turned them off for the save, this one turns
        // them on again, and the load must turn them off.
        Click(&dialog, Text::kIdHeadings);
        Click(&dialog, Text::kIdLoad);
        after = text.GetTemplate()->GetEntries();
        commaAfter = Button(&dialog, Text::kIdComma)->isChecked();
        headingsAfter = Button(&dialog, Text::kIdHeadings)->isChecked();
        // Loads the stranger. A refused file must leave the entries as the previous load set them.
        Click(&dialog, Text::kIdLoad);
        EXPECT_EQ(text.GetTemplate()->GetEntries(), before);
    });
    Text dialog(m_document.get(), nullptr, kItemKindUser);
    dialog.DoModal();
    // The size, 65 bytes in all, is checked by itself because a changed file layout could still
    // load back correctly when saving and loading change together.
    EXPECT_EQ(ReadWholeFile(saved).size(), 14u + 5u * 9u + 6u);
    EXPECT_EQ(after, before);
    EXPECT_TRUE(commaAfter);
    EXPECT_FALSE(headingsAfter);
    ASSERT_EQ(m_boxes.Texts().size(), 1u);
    EXPECT_EQ(m_boxes.Texts()[0], "Error: " + stranger + " is not an export template.");
    // One suffix for three file dialogs: only the save asks for one.
    EXPECT_EQ(m_desktop.m_saveSuffixes, std::vector<QString>{QStringLiteral("etm")});
}

TEST_F(ExportDlgsTest, XmlExportOpensByWhereItCameFrom) {
    struct Case {
        const char* name;
        bool selection;
        int32_t kind;
        XmlState state;
    };
    // The history option is enabled only where defects are among the chosen kinds. Kind 0 without
    // a selection is how the main menu opens the dialog.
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
        // The step only reads the state and presses nothing, so each case shows the dialog exactly
        // as it opens.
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
    // The messages must come in this order, one per dialog, which also shows that a null list and
    // an empty one are told apart.
    EXPECT_EQ(m_boxes.Texts(),
              (std::vector<std::string>{Xml::kNoKindChosen, Xml::kNothingSelected}));
    EXPECT_TRUE(m_desktop.m_fileDialogs.empty());
    // Neither refusal closed its dialog, so both were still open when their steps ended.
    EXPECT_EQ(m_runner.LeftOpen(), 2);
}

TEST_F(ExportDlgsTest, XmlExportKindsFollowTheModeAndACancelledFileLeavesTheDialogOpen) {
    XmlState picked;
    XmlState back;
    XmlState allAgain;
    RunXml(IdList({4}), kItemKindCustomer, [&](QDialog& dialog) {
        // Switching to all items unlocks the kind list but keeps the selection's kind, Customers,
        // selected. The click on the first row then adds to it.
        Button(&dialog, Xml::kIdAll)->click();
        ClickRow(Kinds(&dialog), 0);  // issues
        picked = StateOf(&dialog);
        // A second click on the same row takes Defects out again, leaving Customers alone.
        ClickRow(Kinds(&dialog), 0);
        Button(&dialog, Xml::kIdSelected)->click();
        back = StateOf(&dialog);
        Button(&dialog, Xml::kIdAll)->click();
        allAgain = StateOf(&dialog);
        // No file name was queued for this test, so the file dialog returns without one.
        Button(&dialog, kIdOk)->click();  // the file dialog is cancelled
        EXPECT_TRUE(dialog.isVisible());
    });
    // StateOf walks the rows from the top, so Defects comes first although it was picked last.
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
    // Cancelling the file dialog is not an error and brings up no message.
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(ExportDlgsTest, XmlExportWithoutADocumentShowsNothing) {
    Xml dialog;
    // SetContext was not called, so DoModal returns at once. The runner recording no title shows
    // that no dialog was run.
    EXPECT_EQ(dialog.DoModal(), kConfigNotShown);
    EXPECT_TRUE(m_runner.Titles().empty());
}

}  // namespace nb_export_dlgs_test

// The two bug reporter customisation dialogs offscreen over a project built
// here, without a server: a program's settings block and a Palm OS database
// written by the dialogs read back equal to what the dialogs hold, the
// project's settings, the field controls, and the files refused with their
// messages and left unchanged.

#include <unistd.h>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QProcess>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "client/config/config_dialog.h"
#include "client/config/fenlark/customize_fenlark_dlg.h"
#include "client/config/fenlark/customize_palm_fenlark_dlg.h"
#include "client/config/fields/add_edit_name_dialog.h"
#include "client/issues/defect_links_test_support.h"
#include "client/widgets/control_id.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/message_box_recorder.h"
#include "common/files/nb_file.h"
#include "model/lookup/lookup_test_support.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace nb_fenlark_dlgs_test {

using Win = CCustomizeFenlarkDlg;
using Palm = CCustomizePalmFenlarkDlg;

// Reads in binary so the bytes compare exactly. A file that cannot be opened gives an empty
// string.
std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// High byte first: 4 becomes the bytes 0 and 4. The two characters are listed in braces so that a
// zero byte is kept and does not end the string.
std::string U16(uint16_t value) {
    return {static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
}

// A program with a block of the version: six fields of one value each, the
// three texts, and from version 4 every field visible and named.
std::string Program(uint16_t version) {
    std::string content = "F*K*" + U16(version);
    for (int32_t field = 0; field < 6; ++field) {
        // Strings carry their length in one byte in front; 2 covers the "v" and the digit, so
        // field 0 gets "v0".
        content += U16(1) + U16(1) + "\x02v" + std::to_string(field);
    }
    // The 0x0d is a length, 13: six characters, a carriage return and six more. A changed text
    // needs its length byte changed too.
    content += std::string("\x05Title\x0dLine 1\rLine 2\x02PX");
    if (version >= 4) {
        for (int32_t field = 0; field < 6; ++field) {
            content += U16(1) + U16(0) + "\x04Name";
        }
    }
    // Zeros fill the block up to 4092 bytes, so that with the four of the end tag it is 4096 long
    // from tag to tag. The text before and after stands for the rest of the program.
    content.resize(4096 - 4, '\0');
    return "MZ header" + content + "E*K*" + "code";
}

class FenlarkDlgsTest : public ::testing::Test {
protected:
    // Gives the project two types, one severity and a required severity field. The tests count on
    // these numbers, and on the lists not set here being empty.
    FenlarkDlgsTest() {
        CNBLookup& lookup = *m_document->GetLookup();
        lookup.SetList(NBKindCode("type"),
                       nb_lookup_test::MakeValueList(NBKindCode("type"), {"Bug", "Feature"}), true);
        lookup.SetList(NBKindCode("sevr"),
                       nb_lookup_test::MakeValueList(NBKindCode("sevr"), {"Crash"}), true);
        CNBFieldDefinition* severity =
            lookup.GetFieldDefinitions()->FindFieldByKey(kItemKindDefect, 33);
        // If the field is not found nothing is made required, and the tests that expect a required
        // severity then fail.
        if (severity != nullptr) {
            severity->SetRequired(true);
        }
    }

    template <class Dialog>
    void Open(Dialog& dialog) {
        // The document goes in before the dialog is shown, and show is used in place of DoModal so
        // that the test keeps control.
        dialog.SetDocument(m_document.get());
        dialog.show();
    }
    void Write(const std::string& path, const std::string& bytes) {
        // The stream is a temporary, closed at the end of the statement, so the bytes are in the
        // file before a dialog opens it.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    // The block the program now holds.
    bool ReadProgram(NBFenlarkConfig& config, uint16_t& version) {
        CNBFile file(m_program.c_str());
        NBFenlarkBlockPlace place;
        // Each step needs the one before it: the place is filled in by the search and then used
        // for reading. When this returns false, config and version mean nothing.
        return file.OpenRead() && FindFenlarkSettingsBlock(file, place) && place.m_bFound &&
               ReadFenlarkSettingsBlock(file, place, config, version) == ENBFenlarkBlockRead::kRead;
    }
    // Null when the id is missing or belongs to another kind of control; the tests use the result
    // without checking.
    QCheckBox* Check(QWidget& dialog, int32_t id) {
        return qobject_cast<QCheckBox*>(NBFindControl(&dialog, id));
    }

    std::unique_ptr<CDBDoc> m_document = nb_defect_links_test::LinkProject({});
    CNBMessageBoxRecorder m_boxes;
    CNBDesktopServicesRecorder m_desktop;
    NBTempFolder m_folder;
    // Initialised from m_folder, so it must stay declared after it.
    std::string m_program = m_folder.Path("fenlark.exe");
};

TEST_F(FenlarkDlgsTest, WindowsVersionThreeKeepsFieldSettingsOffAndWritesVersionThree) {
    Write(m_program, Program(3));
    Win dialog;
    Open(dialog);
    dialog.SelectProgram(m_program.c_str());
    ASSERT_TRUE(dialog.HasProgram());
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{Win::kOldVersionText});
    EXPECT_EQ(m_boxes.Boxes()[0].caption, Win::kMessageCaption);
    // Field 0 is already current, so its pass looks at the state SelectProgram left, while 4 goes
    // through a change of field. Free form stays enabled because a version 3 block does hold that
    // flag.
    for (const int32_t field : {0, 4}) {
        qobject_cast<QComboBox*>(NBFindControl(&dialog, Win::kIdField))->setCurrentIndex(field);
        EXPECT_FALSE(Check(dialog, Win::kIdVisible)->isEnabled());
        EXPECT_FALSE(Check(dialog, Win::kIdRequired)->isEnabled());
        EXPECT_FALSE(NBFindControl(&dialog, Win::kIdName)->isEnabled());
        EXPECT_TRUE(Check(dialog, Win::kIdFreeForm)->isEnabled());
    }
    // The block has a lone carriage return between the lines; the dialog holds the pair CR LF.
    EXPECT_EQ(dialog.GetConfig().m_strInstructions, "Line 1\r\nLine 2");

    // The project's settings: values, the version field free-form alone,
    // the required severity made visible.
    m_boxes.QueueAnswer(kIdYes);
    // The confirmation is answered from the queue during the call, which is why the answer is
    // queued beforehand.
    dialog.OnUseProjectSettings();
    const NBFenlarkConfig& config = dialog.GetConfig();
    ASSERT_EQ(config.m_values[0].GetCount(), 2u);
    EXPECT_STREQ(config.m_values[0].TextAt(2), "Feature");
    // The program had "v2" here and the project has no list for this field, so zero shows that old
    // values are replaced and not added to.
    EXPECT_EQ(config.m_values[2].GetCount(), 0u);
    EXPECT_EQ(config.m_freeForm[kFenlarkFieldVersion], 1);
    EXPECT_EQ(config.m_freeForm[0], 0);
    EXPECT_EQ(config.m_required[1], 1);
    EXPECT_EQ(config.m_names[1], "Severity");
    EXPECT_EQ(qobject_cast<QComboBox*>(NBFindControl(&dialog, Win::kIdField))->itemText(1),
              QStringLiteral("Severity"));

    m_boxes.QueueAnswer(kIdOk);
    dialog.accept();
    NBFenlarkConfig back;
    uint16_t version = 0;
    ASSERT_TRUE(ReadProgram(back, version));
    EXPECT_EQ(version, 3);
    // Equals would not do here: a version 3 block has no room for visible flags or names, so only
    // what it stores is compared.
    for (int32_t field = 0; field < kFenlarkFieldCount; ++field) {
        EXPECT_EQ(back.m_values[field].GetCount(), config.m_values[field].GetCount());
        EXPECT_EQ(back.m_freeForm[field], config.m_freeForm[field]);
    }
    EXPECT_EQ(back.m_strTitle, "Title");
}

TEST_F(FenlarkDlgsTest, WindowsVersionFourReadsBackEqualAndAHiddenFieldIsNotRequired) {
    Write(m_program, Program(4));
    Win dialog;
    Open(dialog);
    dialog.SelectProgram(m_program.c_str());
    ASSERT_TRUE(dialog.HasProgram());
    EXPECT_TRUE(m_boxes.Texts().empty());
    QCheckBox* visible = Check(dialog, Win::kIdVisible);
    QCheckBox* required = Check(dialog, Win::kIdRequired);
    ASSERT_TRUE(visible->isEnabled());
    ASSERT_TRUE(visible->isChecked());
    // The program has the field as not required. Setting the box first makes sure that hiding the
    // field is what clears it.
    required->setChecked(true);
    // A click sends the signal a user's click would, so the dialog's own handler runs.
    visible->click();
    EXPECT_FALSE(visible->isChecked());
    EXPECT_FALSE(required->isChecked());
    EXPECT_FALSE(required->isEnabled());
    // The flags are looked at after moving to field 1, so that leaving field 0 is covered as well
    // and must not bring the required flag back.
    qobject_cast<QComboBox*>(NBFindControl(&dialog, Win::kIdField))->setCurrentIndex(1);
    EXPECT_EQ(dialog.GetConfig().m_visible[0], 0);
    EXPECT_EQ(dialog.GetConfig().m_required[0], 0);

    m_boxes.QueueAnswer(kIdOk);
    dialog.accept();
    NBFenlarkConfig back;
    uint16_t version = 0;
    ASSERT_TRUE(ReadProgram(back, version));
    EXPECT_EQ(version, 4);
    EXPECT_TRUE(back.Equals(dialog.GetConfig()));
    // The block is rewritten within its own space, so the file neither grows nor shrinks.
    EXPECT_EQ(Contents(m_program).size(), Program(4).size());

    // Cancelling the update question closes and writes nothing.
    const std::string before = Contents(m_program);
    Win again;
    Open(again);
    again.SelectProgram(m_program.c_str());
    // Makes a change, so that there would be something to write if the answer were ignored.
    Check(again, Win::kIdFreeForm)->click();
    m_boxes.QueueAnswer(kIdCancel);
    again.accept();
    EXPECT_EQ(again.result(), QDialog::Accepted);
    EXPECT_TRUE(Contents(m_program) == before);
}

TEST_F(FenlarkDlgsTest, WindowsRefusesFilesWithTheirMessagesAndLeavesThemAlone) {
    // Two errors have a text of their own; EACCES stands for the rest, which get the general one.
    EXPECT_STREQ(Win::OpenFailureText(EMFILE), Win::kTooManyFilesText);
    EXPECT_STREQ(Win::OpenFailureText(ETXTBSY), Win::kInUseText);
    EXPECT_STREQ(Win::OpenFailureText(EACCES), Win::kNotFenlarkText);
    // One file is too short for any block, the other long enough but without a tag.
    for (const std::string& bytes : {std::string("MZ"), std::string(9000, 'x')}) {
        Write(m_program, bytes);
        Win dialog;
        Open(dialog);
        dialog.SelectProgram(m_program.c_str());
        EXPECT_FALSE(dialog.HasProgram());
        EXPECT_EQ(m_boxes.Texts().back(), Win::kNotFenlarkText);
        EXPECT_TRUE(Contents(m_program) == bytes);
    }

    // A program that is running cannot be opened for writing.
    std::filesystem::copy_file("/bin/sleep", m_program,
                               std::filesystem::copy_options::overwrite_existing);
    // The appended block is a valid one, so the refusal can only come from opening the file. The
    // system still runs the program with bytes added at its end.
    std::ofstream(m_program, std::ios::binary | std::ios::app) << Program(4);
    // Needed to start the copy, and it also rules out a missing write permission as the reason for
    // the refusal.
    std::filesystem::permissions(m_program, std::filesystem::perms::owner_all);
    QProcess running;
    running.start(QString::fromStdString(m_program), {QStringLiteral("30")});
    ASSERT_TRUE(running.waitForStarted(5000));
    const std::string before = Contents(m_program);
    Win dialog;
    Open(dialog);
    // Must happen while the process runs, since Linux refuses to open for writing a program being
    // executed. It is stopped before the results are compared, so it does not outlive the
    // temporary folder.
    dialog.SelectProgram(m_program.c_str());
    running.kill();
    running.waitForFinished(5000);
    EXPECT_FALSE(dialog.HasProgram());
    EXPECT_EQ(m_boxes.Texts().back(), Win::kInUseText);
    EXPECT_TRUE(Contents(m_program) == before);
}

TEST_F(FenlarkDlgsTest, PalmSavesTheProjectSettingsAsADatabaseThatReadsBackEqual) {
    Palm dialog;
    dialog.SetDocument(m_document.get());
    // DoModal's start without running it.
    dialog.LoadProjectDefaults();
    const std::string path = m_folder.Path("Fenlark-Config.pdb");
    Write(path, std::string(1000, 'o'));
    // Two names cleared, one to blanks: both are named, in field order.
    dialog.show();
    CNBEdit* name = qobject_cast<CNBEdit*>(NBFindControl(&dialog, Palm::kIdName));
    name->SetText("   ");
    // Changing the field is what stores the three blanks for field 0; field 2 is then stored by
    // accept itself.
    qobject_cast<QComboBox*>(NBFindControl(&dialog, Palm::kIdField))->setCurrentIndex(2);
    name->SetText("");
    dialog.accept();
    EXPECT_EQ(m_boxes.Texts().back(),
              "The following field(s) need to have field names set: Type, Product.");
    // A refused save leaves the dialog open so the names can be filled in.
    EXPECT_FALSE(dialog.isHidden());

    name->SetText(" Prod ");
    qobject_cast<QComboBox*>(NBFindControl(&dialog, Palm::kIdField))->setCurrentIndex(0);
    name->SetText("Kind");
    // The file chooser takes its answer from this queue, so the path must be there before accept.
    m_desktop.QueueFileName(QString::fromStdString(path));
    dialog.accept();
    // The blanks around the name are dropped when it is stored.
    EXPECT_EQ(dialog.GetConfig().m_names[2], "Prod");
    // Written whole over the larger old file.
    CNBFile file(path.c_str());
    ASSERT_TRUE(file.OpenRead());
    FenlarkConfigHeader header;
    NBFenlarkConfig back;
    ASSERT_TRUE(ReadFenlarkConfig(file, header, back));
    EXPECT_TRUE(back.Equals(dialog.GetConfig()));
    EXPECT_EQ(back.m_required[1], 1);
    EXPECT_EQ(back.m_freeForm[kFenlarkFieldVersion], 1);
    EXPECT_STREQ(back.m_values[0].TextAt(1), "Bug");
    EXPECT_EQ(file.GetLength(), static_cast<int64_t>(Contents(path).size()));
    // The database holds the name with a colon after it, yet the configuration read back equals
    // the dialog's, which has none: it is added on writing and taken off on reading.
    EXPECT_NE(Contents(path).find("Kind:"), std::string::npos);
    EXPECT_EQ(Contents(path).find("ooo"), std::string::npos);
}

TEST_F(FenlarkDlgsTest, PalmLoadRefusesOtherFilesAndNewerDatabasesWithTheSettingsKept) {
    Palm dialog;
    Open(dialog);
    dialog.LoadProjectDefaults();
    qobject_cast<QAbstractButton*>(NBFindControl(&dialog, Palm::kIdEditMode))->click();
    // In edit mode there is nothing to save until a database has been loaded, so OK waits for
    // that.
    EXPECT_FALSE(NBFindControl(&dialog, kIdOk)->isEnabled());
    EXPECT_TRUE(NBFindControl(&dialog, Palm::kIdBrowse)->isEnabled());

    const std::string path = m_folder.Path("config.pdb");
    Write(path, "not a database at all, but long enough to have a header........................");
    dialog.LoadDatabase(path.c_str());
    EXPECT_EQ(m_boxes.Texts().back(), Palm::kInvalidText);

    // A version-2 database: newer.
    NBFenlarkConfig config;
    config.m_strTitle = "From the file";
    FenlarkConfigHeader header;
    {
        // The inner block ends the file object, and with it the open file, before the bytes are
        // read back.
        CNBFile out(path.c_str());
        ASSERT_TRUE(out.OpenCreate());
        ASSERT_TRUE(WriteFenlarkConfig(out, header, config));
    }
    std::string bytes = Contents(path);
    // The version is a big-endian pair at offsets 34 and 35 of a Palm OS database header, so
    // changing the low byte is enough. All else stays valid, and the refusal can only be due to
    // the version.
    bytes[35] = 2;
    Write(path, bytes);
    dialog.LoadDatabase(path.c_str());
    EXPECT_EQ(m_boxes.Texts().back(), Palm::kNewerText);
    EXPECT_FALSE(NBFindControl(&dialog, kIdOk)->isEnabled());
    // Still the project's name: a refused database changes nothing in the dialog.
    EXPECT_EQ(dialog.GetConfig().m_names[0], "Type");

    // Version 0: the default names, all visible, none required.
    bytes[35] = 0;
    Write(path, bytes);
    dialog.LoadDatabase(path.c_str());
    EXPECT_EQ(m_boxes.Texts().back(), Palm::kOlderText);
    EXPECT_EQ(dialog.GetConfig().m_strTitle, "From the file");
    EXPECT_EQ(dialog.GetConfig().m_names[4], "Reproduced");
    // The project's defaults had made severity required; 0 shows that loading replaced them.
    EXPECT_EQ(dialog.GetConfig().m_required[1], 0);
    EXPECT_TRUE(NBFindControl(&dialog, kIdOk)->isEnabled());
}

TEST_F(FenlarkDlgsTest, PalmSaveOverAReadOnlyDatabaseFailsWithTheFileUnchanged) {
    // Permission bits do not hold root back, so the save would succeed and the test would fail for
    // no reason.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes any file";
    }
    const std::string path = m_folder.Path("locked.pdb");
    Write(path, "old bytes");
    // Renaming a new file over this one needs only a writable folder, which this is. The failure
    // therefore has to come from the old file's own permission being respected.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    Palm dialog;
    Open(dialog);
    dialog.LoadProjectDefaults();
    m_desktop.QueueFileName(QString::fromStdString(path));
    dialog.accept();
    EXPECT_EQ(m_boxes.Texts().back(), Palm::kSaveFailedText);
    EXPECT_EQ(Contents(path), "old bytes");
}

// The name dialog typing the text and pressing OK, its caption and limit
// noted.
CNBScriptedModalRunner::Step TypeName(const char* text, std::string& caption, int32_t& limit) {
    // The step runs later, inside the modal dialog, and holds references to caption and limit and
    // the bare text pointer. All three must still exist then.
    return [text, &caption, &limit](QDialog& shown) {
        // The cast is unchecked, so a step may be queued only for calls that open the name dialog.
        auto& name = static_cast<CAddEditNameDialog&>(shown);
        caption = shown.windowTitle().toStdString();
        limit = name.m_nMaxLength;
        qobject_cast<CNBEdit*>(NBFindControl(&shown, CAddEditNameDialog::kIdName))->SetText(text);
        name.accept();
    };
}

TEST_F(FenlarkDlgsTest, ValuesAreAddedUniqueIgnoringCaseAndBlanksAndEditedFreely) {
    Write(m_program, Program(4));
    Win dialog;
    Open(dialog);
    dialog.SelectProgram(m_program.c_str());
    CNBScriptedModalRunner runner;
    std::string caption;
    int32_t limit = 0;
    // Differs from the program's "v0" in case and in the blanks around it, and must still count as
    // the same name.
    runner.Queue(TypeName("  V0 ", caption, limit));
    dialog.OnAddValue();
    EXPECT_EQ(caption, "Add Type");
    // 255 is the most that the one-byte length in front of a stored string can express.
    EXPECT_EQ(limit, 255);
    EXPECT_EQ(m_boxes.Texts().back(), CNBFenlarkDlgBase::kDuplicateText);
    EXPECT_EQ(dialog.GetConfig().m_values[0].GetCount(), 1u);
    runner.Queue(TypeName("Other", caption, limit));
    dialog.OnAddValue();
    ASSERT_EQ(dialog.GetConfig().m_values[0].GetCount(), 2u);
    // The new last row is selected; editing it into a duplicate is taken.
    runner.Queue(TypeName("v0", caption, limit));
    dialog.OnEditValue();
    EXPECT_EQ(caption, "Edit Type");
    EXPECT_STREQ(dialog.GetConfig().m_values[0].TextAt(2), "v0");

    // Deleting asks first; Cancel keeps the value.
    m_boxes.QueueAnswer(kIdCancel);
    // The edited row is still selected, so this acts on the second value; without a selection no
    // question would be asked.
    dialog.OnDeleteValue();
    EXPECT_EQ(dialog.GetConfig().m_values[0].GetCount(), 2u);
    m_boxes.QueueAnswer(kIdOk);
    dialog.OnDeleteValue();
    EXPECT_EQ(m_boxes.Texts().back(), Win::kDeleteText);
    EXPECT_EQ(dialog.GetConfig().m_values[0].GetCount(), 1u);

    // The Palm OS version field takes values of at most 32 characters.
    Palm palm;
    Open(palm);
    // Sets up what DoModal would open with, without entering its loop.
    palm.StartFromProject();
    qobject_cast<QComboBox*>(NBFindControl(&palm, Palm::kIdField))->setCurrentIndex(3);
    runner.Queue(TypeName("2.0", caption, limit));
    palm.OnAddValue();
    EXPECT_EQ(caption, "Add Version");
    EXPECT_EQ(limit, 32);
    // First in the list, because the project has no versions of its own.
    EXPECT_STREQ(palm.GetConfig().m_values[3].TextAt(1), "2.0");
}

// Both calls must return before a modal loop starts; with no step queued to close the dialog, the
// test would otherwise hang.
TEST_F(FenlarkDlgsTest, WithoutADocumentNeitherDialogOpens) {
    Win windows;
    EXPECT_EQ(windows.DoModal(), kConfigNotShown);
    Palm palm;
    EXPECT_EQ(palm.DoModal(), kConfigNotShown);
}

}  // namespace nb_fenlark_dlgs_test

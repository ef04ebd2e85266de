// The import dialogs offscreen without a server: the XML import's file
// choice and options, its messages dialog, and the text import run against
// a backend that answers in process (what each request carries, the notes,
// the saved error list). The sessions against the real servers are in
// tests/client/text_import_test.cpp.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "client/config/config_dialog.h"
#include "client/config/interchange/import_dlg.h"
#include "client/config/interchange/import_status.h"
#include "client/config/interchange/import_test_support.h"
#include "client/config/interchange/import_xml_dlg.h"
#include "client/shell/base/field_labels.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/desktop_services_recorder.h"
#include "client/widgets/message_box_recorder.h"
#include "common/wire/backend.h"
#include "messages/message_texts.h"
#include "model/items/electronic_signature.h"
#include "model/lookup/nb_lookup.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/temp_folder.h"

namespace nb_import_dlgs_test {

using Xml = CImportXMLDlg;
using Status = CImportStatus;

// EXPECT_NE is used because the fatal ASSERT_ macros need a function that returns void. A missing
// control is therefore reported with its id and null still goes back to the caller, so a caller
// that dereferences the result depends on the control being there.
QWidget* Control(QWidget* dialog, int32_t id) {
    QWidget* control = NBFindControl(dialog, id);
    EXPECT_NE(control, nullptr) << id;
    return control;
}

// QAbstractButton::click() does nothing on a disabled button, so a click that should have been
// possible shows up as an unchanged state in the checks that follow. Handlers that open a file
// dialog or a message box run inside this call, so their answers must be queued before it.
void Click(QWidget* dialog, int32_t id) {
    qobject_cast<QAbstractButton*>(Control(dialog, id))->click();
}

// GoogleTest builds a new fixture for each test, so the recorders and the runner start with
// nothing queued or recorded. Within one test they keep accumulating, which is why the
// table-driven tests clear what they compare row by row.
class ImportDlgsTest : public ::testing::Test {
protected:
    NBTempFolder m_folder;
    CNBDesktopServicesRecorder m_desktop;
    CNBMessageBoxRecorder m_boxes;
    CNBScriptedModalRunner m_runner;
};

// One dialog goes through all the rows, so their order is part of the test: the last row fails on
// the empty file just as the second does, but keeps the good file chosen by the row before it. The
// "%s %lu" in the empty file's name shows that a path reaches the message as plain text and not as
// a format.
TEST_F(ImportDlgsTest, XmlFileChoiceKeepsTheLastGoodFileAndNamesTheBadOnes) {
    const std::string good = m_folder.Path("issues.xml");
    const std::string empty = m_folder.Path("empty %s %lu.xml");
    WriteWholeFile(good, "<a/>");
    WriteWholeFile(empty, "");
    struct Case {
        std::string path;  // empty: cancelled
        // An empty text here means that the row expects no message box at all, as for the
        // cancelled and the good choice.
        std::string box;
        std::string shown;  // the file name text afterwards
        bool enabled;
    } cases[] = {
        {"", "", Xml::kNoFileText, false},
        {empty, "The file " + empty + " is empty.", Xml::kNoFileText, false},
        {m_folder.Path("missing.xml"),
         "The file " + m_folder.Path("missing.xml") + " could not be opened for reading.",
         Xml::kNoFileText, false},
        {good, "", good, true},
        // The earlier choice stays.
        {empty, "The file " + empty + " is empty.", good, true},
    };
    Xml dialog(nullptr);
    // The step is queued first and runs while NBRunModal shows the dialog. Capturing by reference
    // works because the table and the dialog are still in scope then.
    m_runner.Queue([&](QDialog& shown) {
        EXPECT_EQ(shown.windowTitle().toStdString(), Xml::kCaption);
        for (const Case& c : cases) {
            m_desktop.QueueFileName(QString::fromStdString(c.path));
            // The recorder keeps its texts across rows, so without this clear the later rows would
            // also compare the boxes of the earlier ones.
            m_boxes.Clear();
            Click(&shown, Xml::kIdBrowse);
            EXPECT_EQ(m_boxes.Texts(),
                      c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box})
                << c.path;
            EXPECT_EQ(
                qobject_cast<QLabel*>(Control(&shown, Xml::kIdFileName))->text().toStdString(),
                c.shown);
            // Both buttons follow whether a file is held, not whether the latest choice worked: in
            // the last row a box appears and they still stay enabled.
            EXPECT_EQ(Control(&shown, kIdOk)->isEnabled(), c.enabled) << c.path;
            EXPECT_EQ(Control(&shown, Xml::kIdValidate)->isEnabled(), c.enabled) << c.path;
        }
        shown.reject();
    });
    NBRunModal(dialog);
    // Each recorded file dialog is its title and its filters joined by " | ". The first of the
    // five is enough, as the same button opens them all.
    EXPECT_EQ(m_desktop.m_fileDialogs.front().toStdString(),
              "Open XML file | XML Files (*.xml);;Text Files (*.txt);;All Files (*.*)");
}

TEST_F(ImportDlgsTest, WithoutTheProjectsNumberOptionOnlyTheWarningShows) {
    // No SetDocument call is made here, so the dialog has no project to read the number option
    // from and must behave as if the option were off.
    Xml dialog(nullptr);
    m_runner.Queue([&](QDialog& shown) {
        EXPECT_FALSE(Control(&shown, Xml::kIdAssignNumbers)->isVisible());
        EXPECT_FALSE(Control(&shown, Xml::kIdNumbersFromFile)->isVisible());
        EXPECT_FALSE(Control(&shown, Xml::kIdNumbersNote)->isVisible());
        auto* warning = qobject_cast<QPlainTextEdit*>(Control(&shown, Xml::kIdNumbersWarning));
        EXPECT_TRUE(warning->isVisible());
        EXPECT_TRUE(warning->isReadOnly());
        EXPECT_TRUE(
            warning->toPlainText().startsWith(QStringLiteral("The project option to assign ")));
        // Even a checked hidden choice sends 0.
        qobject_cast<QRadioButton*>(Control(&shown, Xml::kIdNumbersFromFile))->setChecked(true);
        EXPECT_EQ(dialog.GetNumberOption(), 0);
        // This button belongs to the other group. Checking it must set the popup option to 1 and
        // leave the number choice made just above checked.
        qobject_cast<QRadioButton*>(Control(&shown, Xml::kIdUseDefaultValue))->setChecked(true);
        EXPECT_EQ(dialog.GetPopupOption(), 1);
        // The two groups choose apart.
        EXPECT_TRUE(
            qobject_cast<QRadioButton*>(Control(&shown, Xml::kIdNumbersFromFile))->isChecked());
        // Without a file "Import" just closes.
        EXPECT_TRUE(dialog.Run(false));
        shown.reject();
    });
    NBRunModal(dialog);
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(ImportDlgsTest, WithTheProjectsNumberOptionTheFilesNumbersCanBeChosen) {
    // True asks for a project with the number option on. The dialog gets a bare pointer to it, so
    // the project is declared first and is destroyed after the dialog.
    std::unique_ptr<CDBDoc> project = nb_import_test::ImportProject(true);
    ASSERT_NE(project, nullptr);
    Xml dialog(nullptr);
    dialog.SetDocument(project.get());
    m_runner.Queue([&](QDialog& shown) {
        EXPECT_FALSE(Control(&shown, Xml::kIdNumbersWarning)->isVisible());
        auto* fromFile = qobject_cast<QRadioButton*>(Control(&shown, Xml::kIdNumbersFromFile));
        EXPECT_TRUE(fromFile->isVisible());
        // Labels expanded.
        EXPECT_FALSE(fromFile->text().contains(QLatin1Char('%'))) << fromFile->text().toStdString();
        // Being visible is not enough to change the option: it stays 0 until the button is checked
        // and then becomes 1, whereas in the test without a project the same checked button still
        // gives 0.
        EXPECT_EQ(dialog.GetNumberOption(), 0);
        fromFile->setChecked(true);
        EXPECT_EQ(dialog.GetNumberOption(), 1);
        shown.reject();
    });
    NBRunModal(dialog);
}

// The text mixes a byte above 0x7F, a CR LF, a bare LF and printf-like sequences. Saving must
// write the same bytes back, so a change of encoding, a line end conversion or a formatting pass
// would each break the comparison.
TEST_F(ImportDlgsTest, XmlMessagesSaveTheTextAsItIsAndNeverShrink) {
    // The name is chosen without an extension, and the file is later read from this path plus
    // ".txt", so the dialog has to add the extension itself.
    const std::string path = m_folder.Path("warnings");
    const std::string text = "Line 3: unknown field \xE9\r\nLine 9: %s %lu\n";
    m_desktop.QueueFileName(QString::fromStdString(path));
    CImportXMLMessages messages(nullptr);
    messages.SetText(CNBString(text.c_str()));
    m_runner.Queue([&](QDialog& shown) {
        EXPECT_EQ(shown.windowTitle().toStdString(), CImportXMLMessages::kTitle);
        // With the minimum equal to the initial size, the window can grow but cannot be made
        // smaller than it opened.
        EXPECT_EQ(shown.minimumSize(), messages.GetInitialSize());
        Click(&shown, CImportXMLMessages::kIdSaveAs);
        Click(&shown, CImportXMLMessages::kIdClose);
    });
    EXPECT_EQ(NBRunModal(messages), kIdOk);
    EXPECT_EQ(ReadWholeFile(path + ".txt"), text);
    EXPECT_EQ(m_desktop.m_fileDialogs.front().toStdString(),
              "Save XML Import Error Messages | Text Files (*.txt);;All Files (*.*)");
}

// Answers each import request from a table by its record text: a refusal
// with its message, a failed exchange, or (not in the table) a plain answer.
class ImportAnswerBackend : public CNBBackendServer {
public:
    // Maps a record's full text to the message it is refused with. The key must match the sent
    // line exactly, delimiters included.
    std::map<std::string, std::string> m_refusals;
    // The record text whose exchange fails: the call returns false and no response is set, unlike
    // a refusal, which is a completed exchange with a bad status.
    std::string m_strBroken;
    // Lines in the order they arrived, refused and failed ones included, so this shows what was
    // sent and not what was accepted.
    std::vector<std::string> m_lines;
    // Gets an entry for issue requests alone, so it does not line up by index with the types once
    // person requests are in the run.
    std::vector<bool> m_signed;
    std::vector<int32_t> m_types;

    bool IsConnected() const override { return true; }
    // Recognises the two import requests by their dynamic type, logs them and then picks the
    // outcome. Other requests return false before anything is logged, so they cannot disturb the
    // counts that the tests compare.
    bool TransactDefault(CNBRequest* request, std::unique_ptr<CNBRequest>& response,
                         const NBProgressCallback& = {}) override {
        std::string line;
        if (auto* issue = dynamic_cast<CNBRequestImportDefect*>(request)) {
            line = issue->m_strLine.GetText();
            m_signed.push_back(issue->m_signature.Get() != nullptr);
        } else if (auto* person = dynamic_cast<CNBRequestImportUserOrCustomer*>(request)) {
            line = person->m_strLine.GetText();
        } else {
            // The document's own requests around a run.
            return false;
        }
        // Logging comes before the check for the broken line, so a record whose exchange fails
        // still counts as sent.
        m_types.push_back(request->GetType());
        m_lines.push_back(line);
        if (line == m_strBroken) {
            return false;
        }
        // The answer is built from the request and changed only for a refusal. A line missing from
        // the table keeps the status that the constructor gave it.
        auto answer = std::make_unique<CNBRequestResponse>(*request);
        if (auto refusal = m_refusals.find(line); refusal != m_refusals.end()) {
            answer->SetStatus(16);
            answer->SetMessageText(refusal->second.c_str());
        }
        response = std::move(answer);
        return true;
    }
};

class ImportRunTest : public ImportDlgsTest {
protected:
    // Runs the import of the records (the ones marked "LONG" read as too
    // long); the dialog's state when the run ended is checked by the step.
    void Run(Status& status, const std::vector<std::string>& records,
             const std::function<void(QDialog&)>& after) {
        // The status dialog gets the addresses of fixture members, which outlive the Status
        // objects declared in the test bodies.
        status.SetConnection(&m_backend, &m_lookup);
        status.SetRecords(static_cast<uint32_t>(records.size()),
                          [records](uint32_t number, CNBString& text) {
                              text = records.at(number - 1).c_str();
                              // The text is filled in for a "LONG" record too. It is the returned
                              // kind that tells the dialog not to send it.
                              return records.at(number - 1) == "LONG" ? NBImportRecordRead::kTooLong
                                                                      : NBImportRecordRead::kRead;
                          });
        m_runner.Queue([&](QDialog& shown) {
            // Before the run there are no notes to save, so the button must still be hidden.
            EXPECT_FALSE(Control(&shown, Status::kIdSaveAs)->isVisible());
            // The cast holds because the step is queued for the DoModal call below, so the dialog
            // passed in is the Status itself. The import runs to its end inside this call, which
            // lets the next lines check the final state directly.
            static_cast<Status&>(shown).RunImport();
            // The closing text is the same when records were refused or lost; failures show up in
            // the notes alone.
            EXPECT_EQ(qobject_cast<QLabel*>(Control(&shown, Status::kIdStatus))->text(),
                      QStringLiteral("Import complete."));
            EXPECT_TRUE(Control(&shown, Status::kIdClose)->isEnabled());
            if (after) {
                // The caller's checks run before Close is clicked, while the dialog is still up
                // and its controls can be read or used.
                after(shown);
            }
            Click(&shown, Status::kIdClose);
        });
        EXPECT_EQ(status.DoModal(), kIdOk);
    }
    // Reads the list widget, so the comparison covers the lines that the user sees. The tests of
    // the import dialog use GetNotes instead.
    static std::vector<std::string> Listed(QDialog& shown) {
        auto* notes = qobject_cast<QListWidget*>(Control(&shown, Status::kIdNotes));
        std::vector<std::string> lines;
        for (int32_t i = 0; i < notes->count(); ++i) {
            lines.push_back(notes->item(i)->text().toStdString());
        }
        return lines;
    }

    ImportAnswerBackend m_backend;
    CNBLookup m_lookup;
};

// "b,2" is the third record read but is reported as record 2, because the skipped heading does not
// count. The "%s" in the server's message must reach the list and the saved file unexpanded.
TEST_F(ImportRunTest, IgnoringTheFirstRecordSendsTheRestAndNumbersTheNotesFromTheFirstSent) {
    m_backend.m_refusals["b,2"] = "Duplicate %s reference";
    const std::string path = m_folder.Path("errors");
    m_desktop.QueueFileName(QString::fromStdString(path));
    Status status(nullptr);
    status.SetIgnoreFirstRecord(true);
    CElectronicSignature signature;
    // The signature is set once for the run, and both issue requests must carry it, hence the two
    // true entries checked below.
    status.SetSignature(&signature);
    Run(status, {"heading", "a,1", "b,2"}, [&](QDialog& shown) {
        EXPECT_EQ(Listed(shown), std::vector<std::string>{"Record 2: Duplicate %s reference"});
        EXPECT_TRUE(Control(&shown, Status::kIdSaveAs)->isVisible());
        Click(&shown, Status::kIdSaveAs);
    });
    EXPECT_EQ(m_backend.m_lines, (std::vector<std::string>{"a,1", "b,2"}));
    EXPECT_EQ(m_backend.m_types, (std::vector<int32_t>{102, 102}));
    EXPECT_EQ(m_backend.m_signed, (std::vector<bool>{true, true}));
    // A single note is saved without a line break after it. The path was again queued without its
    // extension.
    EXPECT_EQ(ReadWholeFile(path + ".txt"), "Record 2: Duplicate %s reference");
    EXPECT_EQ(m_desktop.m_fileDialogs.front().toStdString(),
              "Save Text Import Error Messages | Text Files (*.txt);;All Files (*.*)");
}

// Six records cover a refusal in two wordings, another refusal, a record that is too long, a
// failed exchange and a success. The failed exchange at record 5 is not in the table's notes,
// because only the start of its text is checked.
TEST_F(ImportRunTest, FailuresAreListedAndTheRunGoesOn) {
    const std::string notSet = Status::kNotSetRefusal;
    // The Part's wording and the server's own, with the project's labels.
    const std::string ownNotSet = nb_import_export_texts::kSummaryNotSet;
    m_backend.m_refusals = {
        {"no summary", notSet}, {"no description", ownNotSet}, {"bad", "Bad product"}};
    m_backend.m_strBroken = "lost";
    struct Case {
        bool waived;
        std::vector<std::string> notes;
    } cases[] = {
        {false,
         {"Record 1: " + notSet, "Record 2: " + ownNotSet, "Record 3: Bad product",
          "Record 4: The record is longer than 32767 characters and was not imported."}},
        // Waived: only the refusals for the missing summary go unlisted.
        {true,
         {"Record 3: Bad product",
          "Record 4: The record is longer than 32767 characters and was not imported."}},
    };
    for (const Case& c : cases) {
        // The backend belongs to the fixture and serves both rows, so the lines of the first row
        // must go before the second is compared.
        m_backend.m_lines.clear();
        const std::string path = m_folder.Path(c.waived ? "waived.txt" : "listed.txt");
        // Here the chosen name already ends in ".txt", and the file is read back under exactly
        // that name, so the extension must not be added twice.
        m_desktop.QueueFileName(QString::fromStdString(path));
        Status status(nullptr);
        status.SetSummaryAndDescriptionWaived(c.waived);
        std::vector<std::string> listed;
        Run(status, {"no summary", "no description", "bad", "LONG", "lost", "fine"},
            [&](QDialog& shown) {
                listed = Listed(shown);
                Click(&shown, Status::kIdSaveAs);
            });
        // The long record is never sent; the others are, each once.
        EXPECT_EQ(m_backend.m_lines, (std::vector<std::string>{"no summary", "no description",
                                                               "bad", "lost", "fine"}));
        // This has to be fatal: the next lines take end() - 1 and back(), which are undefined on
        // an empty vector. The extra one is the note for the failed exchange.
        ASSERT_EQ(listed.size(), c.notes.size() + 1) << c.waived;
        EXPECT_EQ(std::vector<std::string>(listed.begin(), listed.end() - 1), c.notes);
        EXPECT_EQ(listed.back().rfind("Record 5: ", 0), 0u) << listed.back();
        // The saved file is the listed lines with CR LF between them and none after the last, so
        // two notes give "first\r\nsecond".
        std::string joined;
        for (const std::string& line : listed) {
            joined += (joined.empty() ? "" : "\r\n") + line;
        }
        EXPECT_EQ(ReadWholeFile(path), joined);
    }
}

// Users and customers share request type 105 and differ in the m_bCustomer flag. The second half
// checks that DoModal returns kConfigNotShown, without opening the dialog, when there are no
// records or the kind is unknown.
TEST_F(ImportRunTest, UsersAndCustomersGoAsPersonRequestsAndNothingToImportIsSaid) {
    for (const int32_t kind : {Status::kKindUsers, Status::kKindCustomers}) {
        m_backend.m_types.clear();
        Status status(nullptr);
        status.SetRecordKind(kind);
        status.SetReadOptions(',', false);
        Run(status, {"Ann"}, [&](QDialog& shown) { EXPECT_TRUE(Listed(shown).empty()); });
        EXPECT_EQ(m_backend.m_types, std::vector<int32_t>{105});
        // The person request is a member of the status dialog, so the values it was sent with can
        // still be read after the run.
        EXPECT_EQ(status.m_personRequest.m_bCustomer, kind == Status::kKindCustomers);
        EXPECT_EQ(status.m_personRequest.m_nDelimiter, ',');
    }
    // The order of the kinds fixes the order of the recorded boxes, which are compared by index
    // further down.
    for (const int32_t kind : {Status::kKindUsers, Status::kKindCustomers, Status::kKindIssues}) {
        Status status(nullptr);
        status.SetRecordKind(kind);
        status.SetConnection(&m_backend, &m_lookup);
        status.SetRecords(0, [](uint32_t, CNBString&) { return NBImportRecordRead::kRead; });
        EXPECT_EQ(status.DoModal(), kConfigNotShown);
    }
    Status unknown(nullptr);
    // This kind has a record to import, so the refusal comes from the kind alone. It adds no box:
    // the three boxes counted below belong to the three empty imports.
    unknown.SetRecordKind(3);
    unknown.SetConnection(&m_backend, &m_lookup);
    unknown.SetRecords(1, [](uint32_t, CNBString&) { return NBImportRecordRead::kRead; });
    EXPECT_EQ(unknown.DoModal(), kConfigNotShown);
    ASSERT_EQ(m_boxes.Texts().size(), 3u);
    EXPECT_EQ(m_boxes.Texts()[0], "No users to import.");
    EXPECT_EQ(m_boxes.Texts()[1], "No customers to import.");
    // The label through the lookup (the bare one here has no labels).
    EXPECT_EQ(m_boxes.Texts()[2].rfind("No ", 0), 0u) << m_boxes.Texts()[2];
    // Just the two person runs opened a dialog; the four calls that returned kConfigNotShown left
    // no title.
    EXPECT_EQ(m_runner.Titles().size(), 2u);
}

// ---- the text import dialog over a file written here

class ImportDialogTest : public ImportDlgsTest {
protected:
    // Builds the expected note from the dialog's own format text by putting the record number in
    // place of "%lu", so the tests do not repeat the wording.
    static std::string NoteFor(const char* format, uint32_t number) {
        CNBString line(format);
        line.Replace("%lu", std::to_string(number).c_str(), 1);
        return line.GetText();
    }
    // SessionSettings returns a reference to settings that outlast a dialog, so a delimiter chosen
    // in one test would carry over to the next without this reset. Quote handling is then switched
    // on, which the record counts in the quoted files rely on.
    void SetUp() override {
        m_pProject = nb_import_test::ImportProject(false, &m_backend);
        ASSERT_NE(m_pProject, nullptr);
        CImportDlg::SessionSettings() = CNBTemplateFileOptions{};
        CImportDlg::SessionSettings().m_nHandleQuotes = 1;
    }
    // The bytes travel as a std::string, so they may contain zero bytes, as the template files do.
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = m_folder.Path(name);
        WriteWholeFile(path, bytes);
        return path;
    }
    // The file name must be queued before the click, because the click itself opens the file
    // dialog that takes it.
    void Browse(QDialog& shown, const std::string& path) {
        m_desktop.QueueFileName(QString::fromStdString(path));
        Click(&shown, CImportDlg::kIdBrowse);
    }
    // Takes the field texts of the previewed record from the dialog's data and not from a widget,
    // so control characters such as CR and tab can be compared exactly.
    static std::vector<std::string> Preview(const CImportDlg& dialog) {
        std::vector<std::string> shown;
        for (const CNBString& text : dialog.GetPreviewTexts()) {
            shown.push_back(text.GetText());
        }
        return shown;
    }
    static std::string Previewing(QDialog& shown) {
        return qobject_cast<QLabel*>(Control(&shown, CImportDlg::kIdPreviewing))
            ->text()
            .toStdString();
    }

    // Declared before the project, which was given its address, so the project is destroyed first
    // and the backend is still there for it.
    ImportAnswerBackend m_backend;
    std::unique_ptr<CDBDoc> m_pProject;
};

TEST_F(ImportDialogTest, BrowsingIndexesTheFileAndTheArrowsWalkItsRecords) {
    // Five line ends make three records: the second line is empty and is dropped, and the CR LF
    // between the quotes belongs to the field and does not end the record.
    const std::string path = Write("three.txt", "a\tb\r\n\r\ne,f\tg\r\n\"c\r\nstill c\"\td\r\n");
    CImportDlg dialog(m_pProject.get());
    m_runner.Queue([&](QDialog& shown) {
        EXPECT_FALSE(Control(&shown, kIdOk)->isEnabled());
        Browse(shown, path);
        EXPECT_TRUE(Control(&shown, kIdOk)->isEnabled());
        EXPECT_EQ(dialog.GetRecordCount(), 3u);
        EXPECT_EQ(Previewing(shown), "Previewing record 1 of 3");
        EXPECT_FALSE(Control(&shown, CImportDlg::kIdPrevious)->isEnabled());
        Click(&shown, CImportDlg::kIdNext);
        Click(&shown, CImportDlg::kIdNext);
        // Quotes stripped, the CR inside them kept; the empty line skipped.
        EXPECT_EQ(Preview(dialog), (std::vector<std::string>{"c\rstill c", "d"}));
        EXPECT_EQ(Previewing(shown), "Previewing record 3 of 3");
        EXPECT_FALSE(Control(&shown, CImportDlg::kIdNext)->isEnabled());
        Click(&shown, CImportDlg::kIdPrevious);
        EXPECT_TRUE(Control(&shown, CImportDlg::kIdNext)->isEnabled());
        EXPECT_EQ(Preview(dialog), (std::vector<std::string>{"e,f", "g"}));
        // Comma: the file indexed again and the same record cut at its comma.
        qobject_cast<QRadioButton*>(Control(&shown, CImportDlg::kIdComma))->click();
        EXPECT_EQ(Previewing(shown), "Previewing record 2 of 3");
        // Under the new delimiter the tab is ordinary text, so "e,f\tg" changes from "e,f" and "g"
        // into "e" and "f\tg". The position stays on record 2 through the new indexing.
        EXPECT_EQ(Preview(dialog), (std::vector<std::string>{"e", "f\tg"}));
        shown.reject();
    });
    NBRunModal(dialog);
    // The delimiter was stored although the dialog was rejected, so the choice does not depend on
    // pressing OK.
    EXPECT_EQ(CImportDlg::SessionSettings().m_nImportDelimiter, ',');
    EXPECT_EQ(m_desktop.m_fileDialogs.front().toStdString(),
              "Open | Text Files (*.txt);;CSV (Comma delimited) (*.csv);;All Files (*.*)");
}

// Person imports without a name are stopped outright, while an issue import without summary and
// description asks first. Cancel sends nothing and OK sends both records, the refused one
// included.
TEST_F(ImportDialogTest, TheMappingIsCheckedBeforeAnythingIsSent) {
    const std::string path = Write("people.txt", "Ann\t555\r\nBo\t556\r\n");
    struct Case {
        int32_t kind;
        int answer;  // to the summary question
        std::vector<std::string> boxes;
        size_t sent;
    } cases[] = {
        {kItemKindUser, 0, {"Name must be selected in order to import users"}, 0},
        {kItemKindCustomer, 0, {"Name must be selected in order to import customers"}, 0},
        {kItemKindDefect, kIdCancel, {"Summary or Description was not checked."}, 0},
        {kItemKindDefect, kIdOk, {"Summary or Description was not checked."}, 2},
    };
    for (const Case& c : cases) {
        m_backend.m_lines.clear();
        m_boxes.Clear();
        // The server's own refusal when neither goes is not listed.
        CNBString notSet(nb_import_export_texts::kSummaryNotSet);
        // The refusal has to carry the project's labels, expanded through its own lookup, to be
        // recognised as the missing summary refusal that goes unlisted.
        ExpandFieldLabelsWith(m_pProject->GetLookup(), notSet);
        m_backend.m_refusals = {{"Ann\t555", notSet.GetText()}};
        CImportDlg dialog(m_pProject.get());
        std::vector<std::string> notes;
        m_runner.Queue([&](QDialog& shown) {
            dialog.SetRecordKind(c.kind);
            Browse(shown, path);
            // Clearing the selection on these entries is what brings up each row's message. It
            // comes after SetRecordKind so that it changes the template of the kind under test.
            for (CNBTemplateEntry& entry : dialog.GetTemplate()->GetEntries()) {
                if (entry.m_nFieldKey == 1 || entry.m_nFieldKey == 2 || entry.m_nFieldKey == 54) {
                    entry.m_nSelected = 0;
                }
            }
            // A zero marks the rows whose box is a plain message; no answer is queued for them.
            if (c.answer != 0) {
                m_boxes.QueueAnswer(c.answer);
            }
            if (c.sent > 0) {
                // The status dialog opens inside the OK click, so its step must be queued before
                // that click. Rows that send nothing queue no step, as no second dialog is
                // expected.
                m_runner.Queue([&](QDialog& run) {
                    static_cast<CImportStatus&>(run).RunImport();
                    notes = static_cast<CImportStatus&>(run).GetNotes().empty()
                                ? std::vector<std::string>{}
                                : std::vector<std::string>{"listed"};
                    Click(&run, CImportStatus::kIdClose);
                });
            }
            Click(&shown, kIdOk);
            // A failed check leaves the import dialog open and the step has to reject it. After a
            // run it has already closed itself.
            EXPECT_EQ(shown.isVisible(), c.sent == 0) << c.kind;
            if (shown.isVisible()) {
                shown.reject();
            }
        });
        NBRunModal(dialog);
        // The document's own refresh afterwards finds no lookups in this
        // backend's answers; only the dialog's boxes count.
        const std::vector<std::string> shown = m_boxes.WindowTexts();
        ASSERT_FALSE(shown.empty()) << c.kind;
        EXPECT_EQ(shown[0].rfind(c.boxes[0], 0), 0u) << shown[0];
        // Boxes that start with "An unknown error" come from the refresh and are left out, so
        // exactly one box must remain: the one that the row names.
        EXPECT_EQ(std::count_if(shown.begin(), shown.end(),
                                [](const std::string& text) {
                                    return text.rfind("An unknown error", 0) != 0;
                                }),
                  1)
            << c.kind;
        EXPECT_EQ(m_backend.m_lines.size(), c.sent) << c.kind;
        EXPECT_TRUE(notes.empty());
    }
}

TEST_F(ImportDialogTest, ALoadedTemplateSetsTheKindAndOptionsAndRecutsThePreview) {
    const std::string data = Write("data.txt", "Ann,555\tx\r\n");
    // Version 3, users, Name and Phone 1, then ignore first, comma, no
    // quotes, no vertical tabs: written by hand from the layout.
    const std::string itm = Write("users.itm", std::string("immp\x00\x03resu\x02\x00\x00\x00"
                                                           "\x01\x00\x00\x00\x01"
                                                           "\x03\x00\x00\x00\x01"
                                                           "\x01\x00,\x00\x00\x00\x00",
                                                           31));
    CImportDlg dialog(m_pProject.get());
    m_runner.Queue([&](QDialog& shown) {
        Browse(shown, data);
        EXPECT_EQ(Preview(dialog), (std::vector<std::string>{"Ann,555", "x"}));
        m_desktop.QueueFileName(QString::fromStdString(itm));
        Click(&shown, CImportDlg::kIdLoadTemplate);
        EXPECT_EQ(dialog.GetRecordKind(), kItemKindUser);
        EXPECT_EQ(dialog.GetTemplate()->GetEntryCount(), 2u);
        EXPECT_TRUE(
            qobject_cast<QRadioButton*>(Control(&shown, CImportDlg::kIdComma))->isChecked());
        EXPECT_TRUE(
            qobject_cast<QCheckBox*>(Control(&shown, CImportDlg::kIdIgnoreFirst))->isChecked());
        EXPECT_EQ(qobject_cast<QComboBox*>(Control(&shown, CImportDlg::kIdKind))->currentText(),
                  QStringLiteral("User"));
        // The data file was not chosen again, yet its record is now cut at the comma: "Ann,555"
        // and "x" became "Ann" and "555\tx".
        EXPECT_EQ(Preview(dialog), (std::vector<std::string>{"Ann", "555\tx"}));
        shown.reject();
    });
    NBRunModal(dialog);
    // GoogleTest evaluates the streamed part only when the check fails, so front() is not reached
    // on an empty list.
    EXPECT_TRUE(m_boxes.WindowTexts().empty()) << m_boxes.WindowTexts().front();
    EXPECT_EQ(m_desktop.m_fileDialogs.back().toStdString(),
              "Load Import Template | Import Templates (*.itm);;All Files (*.*)");
}

TEST_F(ImportDialogTest, ATemplatesQuoteRuleReindexesSoPreviewAndRunReadTheSameRecords) {
    // Two records with quotes handled, three without.
    const std::string data = Write("quoted.txt", "\"a\r\nb\",c\r\nd\r\n");
    // Version 3, users, Name and Phone 1, then no ignore first, comma, the
    // quote rule, no vertical tabs.
    auto writeTemplate = [&](const std::string& name, bool quotes) {
        return Write(name, std::string("immp\x00\x03resu\x02\x00\x00\x00"
                                       "\x01\x00\x00\x00\x01"
                                       "\x03\x00\x00\x00\x01"
                                       "\x00\x00,",
                                       27) +
                               std::string(quotes ? "\x01" : "\x00", 1) + std::string(3, '\0'));
    };
    const std::string quotesOff = writeTemplate("off.itm", false);
    const std::string quotesOn = writeTemplate("on.itm", true);
    CImportDlg dialog(m_pProject.get());
    m_runner.Queue([&](QDialog& shown) {
        Browse(shown, data);
        EXPECT_EQ(Previewing(shown), "Previewing record 1 of 2");
        m_desktop.QueueFileName(QString::fromStdString(quotesOff));
        Click(&shown, CImportDlg::kIdLoadTemplate);
        EXPECT_EQ(Previewing(shown), "Previewing record 1 of 3");
        Click(&shown, CImportDlg::kIdNext);
        Click(&shown, CImportDlg::kIdNext);
        EXPECT_EQ(Preview(dialog), std::vector<std::string>{"d"});
        // Back to two records: the third is gone, the last one is shown.
        m_desktop.QueueFileName(QString::fromStdString(quotesOn));
        Click(&shown, CImportDlg::kIdLoadTemplate);
        // The preview stood on record 3, which no longer exists, so the position is pulled back to
        // the new last record.
        EXPECT_EQ(Previewing(shown), "Previewing record 2 of 2");
        EXPECT_EQ(Preview(dialog), std::vector<std::string>{"d"});
        EXPECT_FALSE(Control(&shown, CImportDlg::kIdNext)->isEnabled());
        m_desktop.QueueFileName(QString::fromStdString(quotesOff));
        Click(&shown, CImportDlg::kIdLoadTemplate);
        // The position is kept when the count grows again, so record 2 is now the second half of
        // the quoted text, and Next becomes available.
        EXPECT_EQ(Previewing(shown), "Previewing record 2 of 3");
        EXPECT_EQ(Preview(dialog), (std::vector<std::string>{"b\"", "c"}));
        EXPECT_TRUE(Control(&shown, CImportDlg::kIdNext)->isEnabled());
        m_runner.Queue([&](QDialog& run) {
            static_cast<CImportStatus&>(run).RunImport();
            EXPECT_TRUE(static_cast<CImportStatus&>(run).GetNotes().empty());
            Click(&run, CImportStatus::kIdClose);
        });
        Click(&shown, kIdOk);
    });
    NBRunModal(dialog);
    // The run sends what the preview counted: three raw lines with their quotes and commas left
    // in, not cut into fields.
    EXPECT_EQ(m_backend.m_lines, (std::vector<std::string>{"\"a", "b\",c", "d"}));
}

// The file is indexed first and then rewritten before the import starts, so the run meets records
// that are no longer where they were found. Each one must become a note under its own number, and
// the records that can still be read must go out.
TEST_F(ImportDialogTest, RecordsThatCannotBeSentAreListedAndTheRestGo) {
    // 40000 characters exceed the limit of 32767, so record 2 is noted as too long in all three
    // rows, including the first, where the file's content does not change.
    const std::string head = "a\t1\r\n" + std::string(40000, 'L') + "\r\n";
    const std::string tooLong = NoteFor(Status::kTooLongLine, 2);
    struct Case {
        std::string after;  // the file's bytes once it was indexed
        std::vector<std::string> sent;
        std::vector<std::string> notes;
    } cases[] = {
        {head + "b\t2\r\nc\t3\r\n", {"a\t1", "b\t2", "c\t3"}, {tooLong}},
        // Cut after the third record: the fourth is not there.
        {head + "b\t2\r\n", {"a\t1", "b\t2"}, {tooLong, NoteFor(Status::kUnreadableLine, 4)}},
        // Cut inside the third.
        {head + "b\t",
         {"a\t1"},
         {tooLong, NoteFor(Status::kUnreadableLine, 3),
          NoteFor(Status::kUnreadableLine, 4)}},
    };
    int32_t run = 0;
    for (const Case& c : cases) {
        m_backend.m_lines.clear();
        // The running number gives each row a file of its own: changed0.txt, changed1.txt and
        // changed2.txt.
        const std::string path =
            Write("changed" + std::to_string(run++) + ".txt", head + "b\t2\r\nc\t3\r\n");
        CImportDlg dialog(m_pProject.get());
        std::vector<std::string> notes;
        m_runner.Queue([&](QDialog& shown) {
            Browse(shown, path);
            // The long record counts here as well, which is why the notes for the later ones carry
            // the numbers 3 and 4.
            EXPECT_EQ(dialog.GetRecordCount(), 4u);
            // This must stay between browsing and OK. Any earlier and the dialog would index the
            // changed file; any later and the run would already be over.
            WriteWholeFile(path, c.after);
            m_runner.Queue([&](QDialog& status) {
                static_cast<CImportStatus&>(status).RunImport();
                for (const CNBString& note : static_cast<CImportStatus&>(status).GetNotes()) {
                    notes.push_back(note.GetText());
                }
                Click(&status, CImportStatus::kIdClose);
            });
            Click(&shown, kIdOk);
        });
        NBRunModal(dialog);
        EXPECT_EQ(m_backend.m_lines, c.sent) << c.after.size();
        EXPECT_EQ(notes, c.notes) << c.after.size();
    }
}

}  // namespace nb_import_dlgs_test

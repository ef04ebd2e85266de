// The report window without a server: pages and images handed to it as the
// document's run hands them, shown, saved with its images renamed, printed
// to PDF by the list windows' body, and deleted when the window goes.

#include "client/reports/report_body.h"

#include <QMdiArea>
#include <QPrintDialog>

#include <memory>
#include <string>
#include <vector>

#include "client/reports/item_report_body.h"
#include "client/reports/reports_test_frame.h"
#include "client/shell/base/desktop_seam_recorder.h"
#include "client/widgets/control_id.h"
#include "client/widgets/lists/html_ctrl.h"
#include "tests/support/pdf_text.h"
#include "tests/support/scripted_modal_runner.h"

namespace nb_report_body_test {

// Fixture shared by the report window and item body tests. m_pages and m_graphics hold the paths
// written by the last WriteFiles, and both existence checks read them, so a check made after a
// second WriteFiles speaks of the newer set. A new set reuses the same file names.
class ReportBodyTest : public CNBViewerTestFrame {
protected:
    // Two pages and three images in the private folder, the pages naming
    // the images by their full paths as the server writes them.
    void WriteFiles() {
        // The order matters, as saved images are numbered by it: chart1.png becomes _Graphic_1 and
        // bars.gif _Graphic_3. The second name has two dots, to show which part is kept as the
        // extension.
        m_graphics = {Write("chart1.png", "PNG-1"), Write("pie.chart.jpg", "JPG-2"),
                      Write("bars.gif", "GIF-3")};
        std::string page = "<html><body><p>First page</p>";
        // Each path goes in twice, as an image source and as plain text, so a save that replaced
        // just the first occurrence would show.
        for (const std::string& graphic : m_graphics) {
            page += "<img src=\"" + graphic + "\"><p>" + graphic + "</p>";
        }
        m_pages = {Write("report.html", page + "</body></html>"),
                   Write("second.html", "<p>Second page</p>")};
    }
    // Works for both body classes, which take their files through the same two calls. The files
    // are written before their paths are handed over, and the caller owns the body.
    template <class Body>
    std::unique_ptr<Body> BodyWithFiles() {
        auto body = std::make_unique<Body>();
        WriteFiles();
        for (const std::string& path : m_pages) {
            body->AddHtmlFile(CNBString(path.c_str()));
        }
        for (const std::string& path : m_graphics) {
            body->AddGraphicFile(CNBString(path.c_str()));
        }
        // Nothing for an empty path.
        body->AddGraphicFile(CNBString());
        return body;
    }
    // True when nothing is missing. This is not the opposite of NoFileExists: with one file of
    // five left, both return false, so a partial deletion fails either expectation.
    bool AllFilesExist() const {
        for (const auto* list : {&m_pages, &m_graphics}) {
            for (const std::string& path : *list) {
                if (!PathExists(path)) {
                    return false;
                }
            }
        }
        return true;
    }
    bool NoFileExists() const {
        for (const auto* list : {&m_pages, &m_graphics}) {
            for (const std::string& path : *list) {
                if (PathExists(path)) {
                    return false;
                }
            }
        }
        return true;
    }

    std::vector<std::string> m_pages;
    std::vector<std::string> m_graphics;
};

TEST_F(ReportBodyTest, TheBaseNameIsTheFileNameUpToItsLastDot) {
    // The dot is looked for in the file name alone: "/o.ut/plain" keeps "plain" although its
    // folder has a dot. A name that starts with its last dot, or a path ending in a slash, gives
    // an empty base.
    const std::pair<const char*, const char*> cases[] = {
        {"/out/Summary.html", "Summary"},
        {"/out/a.b.html", "a.b"},
        {"/o.ut/plain", "plain"},
        {"name.", "name"},
        {".html", ""},
        {"/out/", ""},
    };
    for (const auto& [path, base] : cases) {
        EXPECT_EQ(std::string(NBReportBaseName(path).GetText()), base) << path;
    }
}

TEST_F(ReportBodyTest, AWindowShowsTheFirstPageUnderItsCaptionAndDeletesItsFilesWhenItGoes) {
    std::unique_ptr<CReportBody> body = BodyWithFiles<CReportBody>();
    CNBDesktopRecorder seam;
    // Three, not four: the empty path added last by BodyWithFiles was not stored.
    EXPECT_EQ(body->GetGraphicFiles().GetCount(), 3);
    ASSERT_TRUE(body->RunReport("Preview Report - Weekly"));
    // Comparing the whole list also proves that the progress box opened once and was closed before
    // RunReport returned.
    EXPECT_EQ(seam.m_events,
              (std::vector<std::string>{"progress: Preparing report...", "progress closed"}));
    EXPECT_EQ(body->windowTitle(), QStringLiteral("Preview Report - Weekly"));
    EXPECT_TRUE(body->isVisible());
    const QSize client = m_pArea->viewport()->size();
    // The window leaves 25 pixels free on every side: in an area of 800 by 600 it would be 750 by
    // 550 at (25, 25).
    EXPECT_EQ(body->geometry(), QRect(25, 25, client.width() - 50, client.height() - 50));
    auto* html = qobject_cast<CHtmlCtrl*>(NBFindControl(body.get(), kIdHtmlPreviewArea));
    // An assertion, not an expectation, because the lines below dereference the pointer.
    ASSERT_NE(html, nullptr);
    // The page fills the window's width, less the view's margin.
    EXPECT_GT(html->width(), body->width() - 40);
    EXPECT_TRUE(html->toPlainText().contains(QStringLiteral("First page")));
    EXPECT_FALSE(html->toPlainText().contains(QStringLiteral("Second page")));
    // The rule starts out fresh, and the return value says whether the window handles the command
    // at all; the enabled state is checked apart from it.
    CNBCommandRule rule;
    ASSERT_TRUE(body->OnUpdateCommand(kCmdHtmlSaveAs, rule));
    EXPECT_TRUE(rule.bEnabled);
    // Saving leaves the window's files in place.
    m_desktop.QueueFileName(QString::fromStdString(m_folder.Path("out.html")));
    // The file name has to be queued before this call, since the save asks for it while it runs.
    body->SaveAs();
    EXPECT_TRUE(AllFilesExist());
    // Destroying the window is what deletes the files, so the check for their absence has to
    // follow the reset.
    body.reset();
    EXPECT_TRUE(NoFileExists());
    EXPECT_TRUE(m_boxes.Texts().empty());

    // After a maximized window it opens maximized, filling the area.
    m_bNextMaximized = true;
    // The first window took its files with it, so this one gets a newly written set. The maximized
    // flag has to be set before RunReport opens the window.
    std::unique_ptr<CReportBody> full = BodyWithFiles<CReportBody>();
    ASSERT_TRUE(full->RunReport("Preview Report - Full"));
    EXPECT_TRUE(full->isMaximized());
    EXPECT_EQ(full->geometry(), m_pArea->viewport()->rect());
    full.reset();

    // Without a page there is no window and no message.
    auto empty = std::make_unique<CReportBody>();
    // The body was given no files at all, so RunReport returns false before anything is added to
    // the area.
    EXPECT_FALSE(empty->RunReport("Preview Report - none"));
    EXPECT_TRUE(m_pArea->subWindowList().isEmpty());
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(ReportBodyTest, SavingCopiesTheImagesUnderTheChosenNameAndPointsThePageAtThem) {
    // Only one page, so that the saved page is the one with the images.
    WriteFiles();
    auto body = std::make_unique<CReportBody>();
    body->AddHtmlFile(CNBString(m_pages[0].c_str()));
    for (const std::string& path : m_graphics) {
        body->AddGraphicFile(CNBString(path.c_str()));
    }
    // A folder of its own lets ListTree compare exactly what the save wrote, without the source
    // files beside it.
    std::filesystem::create_directory(m_folder.Path("Out"));
    m_desktop.QueueFileName(QString::fromStdString(m_folder.Path("Out/Summary.v2.html")));
    body->SaveAs();
    EXPECT_TRUE(m_boxes.Texts().empty());
    // The base name runs to the last dot, so "Summary.v2.html" gives "Summary.v2". Each image
    // keeps just its last extension: pie.chart.jpg, the second one, ends as
    // "Summary.v2_Graphic_2.jpg".
    EXPECT_EQ(ListTree(m_folder.Path("Out")),
              (std::set<std::string>{"Summary.v2.html", "Summary.v2_Graphic_1.png",
                                     "Summary.v2_Graphic_2.jpg", "Summary.v2_Graphic_3.gif"}));
    EXPECT_EQ(ReadWholeFile(m_folder.Path("Out/Summary.v2_Graphic_2.jpg")), "JPG-2");
    const std::string saved = ReadWholeFile(m_folder.Path("Out/Summary.v2.html"));
    // Both occurrences of each full path became the bare new name. Without a folder in it, the
    // page finds its images wherever the two are moved together.
    EXPECT_EQ(saved,
              "<html><body><p>First page</p>"
              "<img src=\"Summary.v2_Graphic_1.png\"><p>Summary.v2_Graphic_1.png</p>"
              "<img src=\"Summary.v2_Graphic_2.jpg\"><p>Summary.v2_Graphic_2.jpg</p>"
              "<img src=\"Summary.v2_Graphic_3.gif\"><p>Summary.v2_Graphic_3.gif</p>"
              "</body></html>");
    // One entry means that the name was asked for once, for the page; the image names follow from
    // it without another dialog.
    EXPECT_EQ(
        m_desktop.m_fileDialogs,
        std::vector<QString>{QStringLiteral("Save Report Files... | HTML Files (*.html *.HTML)")});
    EXPECT_TRUE(AllFilesExist());
}

// Each case breaks a different step of the save and expects one message for it. A second message
// would mean that the save went on after the failure.
TEST_F(ReportBodyTest, ASaveStopsAtTheFirstFileThatCannotBeCopied) {
    struct Case {
        const char* what;
        const char* target;
        // Counted from one, so that zero can mean none; the loop subtracts one for the index, and
        // 2 removes m_graphics[1].
        int removeGraphic;  // 0: none
        bool removePage;
        const char* message;
    };
    // With the target folder absent, the message expected is the one about graphics, which shows
    // that images are copied before pages.
    const Case cases[] = {
        {"a graphic is gone", "ok/r.html", 2, false, kReportCopyMissing},
        {"the page is gone", "ok/r.html", 0, true, kReportCopyMissing},
        {"no such folder", "none/r.html", 0, false, kReportGraphicCopyFailed},
    };
    std::filesystem::create_directory(m_folder.Path("ok"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The recorded boxes outlive a pass, so without this the second case would also see the
        // first one's message.
        m_boxes.Clear();
        // Declared inside the loop, so the body goes at the end of each pass, before the next one
        // writes the same files again, including the one removed here.
        std::unique_ptr<CReportBody> body = BodyWithFiles<CReportBody>();
        if (c.removeGraphic != 0) {
            std::filesystem::remove(m_graphics[static_cast<size_t>(c.removeGraphic - 1)]);
        }
        if (c.removePage) {
            std::filesystem::remove(m_pages[1]);
        }
        m_desktop.QueueFileName(QString::fromStdString(m_folder.Path(c.target)));
        body->SaveAs();
        EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(m_boxes.Boxes().front().style & kMbIconMask, kMbIconExclamation);
    }
    // The graphics written before the stop stay.
    EXPECT_TRUE(PathExists(m_folder.Path("ok/r_Graphic_1.png")));
    // A page copy that cannot be written: the target is a folder.
    m_boxes.Clear();
    std::unique_ptr<CReportBody> body = std::make_unique<CReportBody>();
    // A page without images takes the save straight to the page copy, the step under test.
    body->AddHtmlFile(CNBString(Write("p.html", "<p>p</p>").c_str()));
    std::filesystem::create_directory(m_folder.Path("ok/dir.html"));
    m_desktop.QueueFileName(QString::fromStdString(m_folder.Path("ok/dir.html")));
    body->SaveAs();
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{kReportPageCopyFailed});
}

TEST_F(ReportBodyTest, TheItemBodyPrintsTheFirstPageToTheDefaultPrinterAndDeletesTheFiles) {
    const std::string pdf = m_folder.Path("out.pdf");
    // This path stands in for a default printer and has to be set before PrepareReport looks for
    // one.
    m_desktop.m_strPdfPath = QString::fromStdString(pdf);
    CNBDesktopRecorder seam;
    std::unique_ptr<CItemReportBody> body = BodyWithFiles<CItemReportBody>();
    ASSERT_TRUE(body->PrepareReport());
    const std::string text = NBPdfText(pdf);
    EXPECT_NE(text.find("First page"), std::string::npos) << text;
    EXPECT_EQ(text.find("Second page"), std::string::npos) << text;
    EXPECT_TRUE(NoFileExists());
    // The lists are emptied along with the files, so the body does not try to delete the same
    // paths again when it is destroyed.
    EXPECT_EQ(body->GetHtmlFiles().GetCount(), 0);
    EXPECT_EQ(body->GetGraphicFiles().GetCount(), 0);
    EXPECT_EQ(seam.m_events,
              (std::vector<std::string>{"progress: Preparing report...", "progress closed"}));
    EXPECT_TRUE(m_pArea->subWindowList().isEmpty());
    EXPECT_TRUE(m_boxes.Texts().empty());

    // No page: nothing printed, nothing said.
    std::filesystem::remove(pdf);
    auto empty = std::make_unique<CItemReportBody>();
    EXPECT_FALSE(empty->PrepareReport());
    EXPECT_FALSE(PathExists(pdf));
    // No default printer: nothing printed, the files kept for the window.
    m_desktop.m_strPdfPath.clear();
    // The new body is built, and its files written, before the assignment destroys the old one.
    // That leaves the new files alone because the old body's lists are already empty.
    body = BodyWithFiles<CItemReportBody>();
    EXPECT_FALSE(body->PrepareReport());
    EXPECT_TRUE(AllFilesExist());
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(ReportBodyTest, ThePrintDialogRunsWithoutTheBoxAndAFailedPrintIsSaid) {
    CNBDesktopRecorder seam;
    CNBScriptedModalRunner runner;
    std::vector<std::string> atDialog;
    // Queues the answer to the next dialog. The path is captured by value because the callback
    // runs after printTo has returned, while the two event lists are captured by reference and
    // outlive the run.
    const auto printTo = [&](const std::string& pdf) {
        runner.Queue([&atDialog, &seam, pdf](QDialog& dialog) {
            // A snapshot taken while the dialog is up, which shows that the first progress box had
            // closed before the dialog appeared.
            atDialog = seam.m_events;
            auto* print = qobject_cast<QPrintDialog*>(&dialog);
            ASSERT_NE(print, nullptr);
            // Output goes to a file through the dialog's own printer, so the test needs no real
            // one.
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(QString::fromStdString(pdf));
            print->done(QDialog::Accepted);
        });
    };
    const std::string pdf = m_folder.Path("printed.pdf");
    printTo(pdf);
    std::unique_ptr<CReportBody> body = BodyWithFiles<CReportBody>();
    ASSERT_TRUE(body->PrepareReport());
    EXPECT_EQ(atDialog,
              (std::vector<std::string>{"progress: Preparing report...", "progress closed"}));
    // The second pair belongs to the printing that follows the accepted dialog.
    EXPECT_EQ(seam.m_events,
              (std::vector<std::string>{"progress: Preparing report...", "progress closed",
                                        "progress: Preparing report...", "progress closed"}));
    EXPECT_NE(NBPdfText(pdf).find("First page"), std::string::npos);
    EXPECT_TRUE(NoFileExists());
    EXPECT_TRUE(m_boxes.Texts().empty());

    // A PDF that cannot be written, chosen in the dialog or the default
    // printer's: said, false, the files gone all the same.
    const std::string unwritable = m_folder.Path("none/printed.pdf");
    // The folder "none" is not created in this test, so the printer cannot open its output file.
    printTo(unwritable);
    body = BodyWithFiles<CReportBody>();
    EXPECT_FALSE(body->PrepareReport());
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{kReportPrintFailed});
    EXPECT_TRUE(NoFileExists());

    m_boxes.Clear();
    // The same failure without a dialog, reached through the default printer.
    m_desktop.m_strPdfPath = QString::fromStdString(unwritable);
    std::unique_ptr<CItemReportBody> item = BodyWithFiles<CItemReportBody>();
    EXPECT_FALSE(item->PrepareReport());
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{kReportPrintFailed});
    EXPECT_TRUE(NoFileExists());
    EXPECT_FALSE(PathExists(unwritable));
}

}  // namespace nb_report_body_test

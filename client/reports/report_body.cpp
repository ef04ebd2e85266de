/*
 * Takes a report from its downloaded files to the screen, the printer or a saved copy. The work
 * turns on two lists of paths counted from 1, pages and images, which are filled while
 * RunIntoLists runs the report. RunReport shows page 1 and leaves the files in place, so that
 * SaveAs can copy them until the destructor deletes them. RunAndPrint prints page 1 and deletes
 * the files before it returns. SetUpReport has to come before either, because without a document
 * RunIntoLists does nothing.
 */
#include "client/reports/report_body.h"

#include <exception>
#include <string>
#include <vector>

#include <QFileInfo>
#include <QMdiArea>
#include <QPrinter>

#include "client/shell/base/desktop_seams.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/bases/frame_host.h"
#include "client/shell/db_doc.h"
#include "client/shell/manager/window_manager.h"
#include "client/widgets/control_text.h"
#include "client/widgets/lists/html_ctrl.h"
#include "client/widgets/message_box.h"
#include "client/widgets/resources.h"
#include "common/files/fs_helpers.h"
#include "common/files/nb_file.h"
#include "model/reports/data/report_data.h"

namespace nb_report_body {

// Where the report window sits inside the main frame's client area.
constexpr int kReportMargin = 25;

// Accepts null and empty paths, so callers can pass the result of GetAt(1) straight in when no
// page may have come.
bool FileExists(const CNBString* path) {
    return path != nullptr && !path->IsEmpty() && IsRegularFile(path->GetText(), 'r');
}

void DeleteFiles(CNBStringList& files) {
    for (ArrayIndexT i = 1; i <= files.GetCount(); ++i) {
        // A file that cannot go does not keep the others.
        if (const CNBString* path = files.GetAt(i); FileExists(path)) {
            DeletePath(path->GetText());
        }
    }
    // Emptying the list makes a second call harmless: after a print has deleted the files, the
    // destructor finds nothing left to do.
    files.DeleteAll();
}

// The text after the last "." of the name part; empty without one.
std::string ExtensionOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: in "/a.b/img" the dot is at 2 and the slash
    // at 4, so the result is empty. "/a/img.png" gives "png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return {};
    }
    return path.substr(dot + 1);
}

bool ReadAll(const char* path, std::string& bytes) {
    CNBFile file(path);
    if (!file.OpenRead()) {
        return false;
    }
    const int64_t length = file.GetLength();
    // Read takes its count as an int32_t, so a longer file is refused here instead of having its
    // length cut by the cast below.
    if (length < 0 || length > INT32_MAX) {
        return false;
    }
    bytes.resize(static_cast<size_t>(length));
    // An empty file succeeds without a read. A short read counts as failure, and the caller must
    // then not use the bytes.
    return length == 0 || file.Read(bytes.data(), static_cast<int32_t>(length)) == length;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    // An empty search text is found at every position, so the loop below would never end.
    if (from.empty()) {
        return;
    }
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
        text.replace(at, from.size(), to);
        // The search goes on after the inserted text, so a replacement that contains the searched
        // text is not replaced again; turning "a" into "aa" would otherwise run forever.
        at += to.size();
    }
}

// The saved page refers to the saved images beside it.
bool PointPageAtCopies(const char* page, const CNBStringList& graphics,
                       const std::vector<std::string>& names) {
    std::string bytes;
    if (!ReadAll(page, bytes)) {
        return false;
    }
    for (ArrayIndexT i = 1; i <= graphics.GetCount(); ++i) {
        if (const CNBString* path = graphics.GetAt(i)) {
            // The full path in the page becomes a bare file name, which a browser looks up beside
            // the page. List positions start at 1 and vector positions at 0, hence i - 1; names
            // needs an entry for every image, in the list's order.
            ReplaceAll(bytes, path->GetText(), names[static_cast<size_t>(i - 1)]);
        }
    }
    return WriteFileReplacing(page, bytes.data(), bytes.size());
}

}  // namespace nb_report_body

using namespace nb_report_body;

// Null is treated as an empty path. The folder is cut off first, so a dot in a folder name does
// not count: "/x.y/Report.html" gives "Report".
CNBString NBReportBaseName(const char* path) {
    const std::string text = path != nullptr ? path : "";
    const size_t slash = text.find_last_of('/');
    std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
    if (const size_t dot = name.find_last_of('.'); dot != std::string::npos) {
        name.erase(dot);
    }
    return CNBString(name.c_str());
}

CReportBody::CReportBody() {
    SetIcon(NBLoadIcon(kReportBodyIcon));
    SetViewTemplateId(kHtmlPreviewTemplate);
}

CReportBody::~CReportBody() {
    if (m_pReportData != nullptr) {
        // The window is taken out of the manager before the report data goes, so GetReportData
        // still answers while it is being removed.
        if (m_pDocument != nullptr && m_pDocument->GetWindowManager() != nullptr) {
            m_pDocument->GetWindowManager()->RemoveWindow(this);
        }
        m_pReportData.reset();
    }
    DeleteReportFiles();
}

void CReportBody::SetReportData(std::unique_ptr<CNBReportData> data) {
    m_pReportData = std::move(data);
}

void CReportBody::SetUpReport(CHVDoc& document, const char* title) {
    // A document of another class leaves the pointer null. RunIntoLists then adds no pages, and
    // the run ends with false.
    m_pDocument = dynamic_cast<CDBDoc*>(&document);
    m_strReportTitle = title != nullptr ? title : "";
    SetDocumentName(m_strReportTitle.GetText());
    SetViewTemplateId(kHtmlPreviewTemplate);
    SetWindowTitle(
        (std::string(CWindowManager::kReportTitlePrefix) + m_strReportTitle.GetText()).c_str());
}

bool CReportBody::OpenForDocument(CDBDoc& document, const char* title) {
    SetUpReport(document, title);
    return OpenWindow();
}

bool CReportBody::OpenWindow() {
    if (!m_bOpened) {
        if (NBFindTemplate(kHtmlPreviewTemplate) == nullptr) {
            NBRegisterHtmlPreviewTemplate();
        }
        // A failed Open leaves the flag false, so the next call tries again; after a success the
        // call only answers true.
        m_bOpened = Open();
    }
    return m_bOpened;
}

void CReportBody::AddHtmlFile(const CNBString& path) {
    if (!path.IsEmpty()) {
        m_htmlFiles.AddText(path.GetText());
    }
}

void CReportBody::AddGraphicFile(const CNBString& path) {
    if (!path.IsEmpty()) {
        m_graphicFiles.AddText(path.GetText());
    }
}

void CReportBody::RunIntoLists() {
    if (m_pDocument != nullptr) {
        m_pDocument->RunReportHTMLFiles(*this);
    }
}

bool CReportBody::RunReport(const char* caption) {
    if (caption != nullptr && caption[0] != '\0') {
        SetWindowTitle(caption);
    }
    // Declared outside the try block so that the catch can close the box before its message
    // appears.
    std::unique_ptr<CNBProgressDialog> progress = CreateProgressDialog(kReportPreparing);
    try {
        RunIntoLists();
        // The page is checked first, so no window is made for a report that brought none. This
        // return shows no message; the caller learns of it from the false.
        if (!FileExists(m_htmlFiles.GetAt(1)) || !OpenWindow()) {
            return false;
        }
        SetAllowSave(1);
        PlaceWindow();
        // Sized once shown, so that the view follows the new size; a
        // maximized window keeps the whole area.
        CNBFrameHost* host = NBGetFrameHost();
        QMdiArea* area = host != nullptr && !isMaximized() ? host->GetMdiArea() : nullptr;
        if (area != nullptr) {
            const QSize client = area->viewport()->size();
            // The margin is taken off on both sides: a client area of 1000 by 800 gives a window
            // at 25, 25 that is 950 wide and 750 high.
            setGeometry(kReportMargin, kReportMargin, client.width() - 2 * kReportMargin,
                        client.height() - 2 * kReportMargin);
        }
        // The page comes once the window has its size: a long page is laid
        // out at every width it is given. The window deletes its report
        // files itself, not the view.
        GetPreviewView().ShowFile(m_htmlFiles.GetAt(1)->GetText(), false, true);
        progress.reset();
        return true;
    } catch (const std::exception&) {
        progress.reset();
        NBMessageBox(kReportGenerateFailed, kMbIconExclamation);
        return false;
    }
}

bool CReportBody::PrepareReport() {
    // A null printer makes RunAndPrint ask for one through the print dialog.
    return RunAndPrint(nullptr);
}

bool CReportBody::RunAndPrint(QPrinter* printer) {
    // The page is laid out and printed here, on this thread, while the box
    // says why the program is busy.
    std::unique_ptr<CNBProgressDialog> progress = CreateProgressDialog(kReportPreparing);
    try {
        RunIntoLists();
        const CNBString* page = m_htmlFiles.GetAt(1);
        // Two flags, because not printing is not always a failure. When no page came or no printer
        // was chosen, both stay false and no message appears; failed is set only when PrintTo
        // itself answers false.
        bool printed = false;
        bool failed = false;
        if (FileExists(page)) {
            // The page and its images load from the folder they were fetched to.
            CHtmlCtrl html;
            if (printer == nullptr) {
                // The box would stand over the print dialog.
                progress.reset();
                printer = html.ChoosePrinter();
                if (printer != nullptr) {
                    progress = CreateProgressDialog(kReportPreparing);
                }
            }
            if (printer != nullptr) {
                const QString path = NBToQString(*page);
                // The folder is set before Navigate so that it already applies when the page and
                // its images are loaded.
                html.SetAllowedFolder(QFileInfo(path).absolutePath());
                html.Navigate(path);
                printed = html.PrintTo(printer);
                failed = !printed;
            }
        }
        // The HTML control is gone by now, so nothing still loads from these files. The page
        // pointer came from the list emptied here and must not be used past this line.
        DeleteReportFiles();
        progress.reset();
        if (failed) {
            NBMessageBox(kReportPrintFailed, kMbIconExclamation);
        }
        return printed;
    } catch (const std::exception&) {
        // An exception skips the deletion above, so it is repeated here; either way no downloaded
        // file outlives the print.
        DeleteReportFiles();
        progress.reset();
        NBMessageBox(kReportPrintFailed, kMbIconExclamation);
        return false;
    }
}

void CReportBody::DeleteReportFiles() {
    DeleteFiles(m_htmlFiles);
    DeleteFiles(m_graphicFiles);
}

// Images are copied before pages because the rewritten page needs their new names. The first
// missing file or failed copy ends the save with a message.
void CReportBody::SaveAs() {
    const CHtmlSaveChoice choice{"Save Report Files...", "html", "HTML Files (*.html *.HTML)"};
    const CNBString target = NBAskSavePath(
        this, choice, CNBString((std::string(m_strReportTitle.GetText()) + ".html").c_str()));
    // Without a chosen path nothing is copied and no message appears.
    if (target.IsEmpty()) {
        return;
    }
    const CNBString base = NBReportBaseName(target.GetText());
    const std::string folder = QFileInfo(NBToQString(target)).absolutePath().toStdString();
    std::vector<std::string> names;
    for (ArrayIndexT n = 1; n <= m_graphicFiles.GetCount(); ++n) {
        const CNBString* graphic = m_graphicFiles.GetAt(n);
        if (!FileExists(graphic)) {
            NBMessageBox(kReportCopyMissing, kMbIconExclamation);
            return;
        }
        const std::string extension = ExtensionOf(graphic->GetText());
        // The number is the image's position in the list: saving as "Open.html" turns a second
        // image "img7.png" into "Open_Graphic_2.png".
        std::string name = std::string(base.GetText()) + "_Graphic_" + std::to_string(n);
        if (!extension.empty()) {
            name += "." + extension;
        }
        if (!CopyPath(graphic->GetText(), (folder + "/" + name).c_str(), false)) {
            NBMessageBox(kReportGraphicCopyFailed, kMbIconExclamation);
            return;
        }
        // Every pass either adds one name or leaves the function, so names matches m_graphicFiles
        // entry for entry, as PointPageAtCopies requires.
        names.push_back(name);
    }
    // Each page to the one chosen path in turn: the last one stays there.
    for (ArrayIndexT i = 1; i <= m_htmlFiles.GetCount(); ++i) {
        const CNBString* page = m_htmlFiles.GetAt(i);
        if (!FileExists(page)) {
            NBMessageBox(kReportCopyMissing, kMbIconExclamation);
            return;
        }
        // The copy is made first and only the copy is rewritten, so the downloaded page keeps the
        // full paths that a later save searches for. If copying fails, the rewrite is skipped;
        // both failures share one message.
        if (!CopyPath(page->GetText(), target.GetText(), false) ||
            !PointPageAtCopies(target.GetText(), m_graphicFiles, names)) {
            NBMessageBox(kReportPageCopyFailed, kMbIconExclamation);
            return;
        }
    }
}

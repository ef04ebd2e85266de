/*
 * Shows an HTML page, picture or web address in a browser control under three buttons, either as
 * an MDI window or as a modal dialog. Both opening functions register the view template if needed,
 * open the frame and only then show the file, because the browser control takes the place of a
 * control that the template builds. The file's path and its delete-on-close flag live in the
 * CHtmlPreviewContent inside the view, so destroying the frame destroys the content, which deletes
 * the file. Print and Page Setup run on the content; Save As goes from the button to the frame,
 * which knows the name to propose.
 */
#include "client/reports/html_preview.h"

#include <algorithm>

#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QUrl>

#include "client/shell/base/template_registry.h"
#include "client/shell/base/window_helpers.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/desktop_services.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/lists/html_ctrl.h"
#include "client/widgets/message_box.h"
#include "common/files/fs_helpers.h"

namespace nb_html_preview {

constexpr char kHtmlTitlePrefix[] = "View Html - ";

// Builds the template's controls in dialog units, which are scaled by the view's font. The sizes
// fit the 261 by 64 template: the area starts at 18 and is 46 high, so it ends exactly at the
// bottom edge.
void BuildHtmlPreview(QWidget& view) {
    const CNBDialogUnits units(view.font());
    struct Button {
        int32_t id;
        const char* text;
        int x;
    };
    // Each button is 50 wide and the x values step by 54, which leaves gaps of 4 units.
    const Button buttons[] = {
        {kIdHtmlPreviewPrint, "Print...", 2},
        {kIdHtmlPreviewPageSetup, "Page Setup...", 56},
        {kIdHtmlPreviewSaveAs, "Save As...", 110},
    };
    for (const Button& b : buttons) {
        auto* button = new CNBButton(&view);
        button->setText(QString::fromLatin1(b.text));
        NBSetControlId(button, b.id);
        button->setGeometry(units.ToPixels(QRect(b.x, 2, 50, 14)));
    }
    // Replaced by the browser control once a file is shown.
    auto* area = new QFrame(&view);
    // ShowFile and OnSize both find the area through this id, so it must stay in step with them.
    NBSetControlId(area, kIdHtmlPreviewArea);
    area->setFrameShape(QFrame::StyledPanel);
    area->setGeometry(units.ToPixels(QRect(0, 18, 261, 46)));
}

// Both opening functions call this each time; the lookup keeps the template from being registered
// twice.
void EnsureHtmlTemplate() {
    if (NBFindTemplate(kHtmlPreviewTemplate) == nullptr) {
        NBRegisterHtmlPreviewTemplate();
    }
}

// "Weekly" gives "View Html - Weekly"; a null title leaves just the prefix.
CNBString HtmlTitleOf(const char* title) {
    CNBString text(kHtmlTitlePrefix);
    if (title != nullptr) {
        text += title;
    }
    return text;
}

// The shown file copied to a path the person chooses; a missing source
// copies nothing and says nothing.
void SaveShownFile(QWidget* owner, const CNBString& path, const CNBString& proposed,
                   bool graphicsByEnding) {
    const CNBString target =
        NBAskSavePath(owner, NBHtmlSaveChoiceFor(path.GetText(), graphicsByEnding), proposed);
    // An empty target means the save dialog was cancelled. The source is checked after the dialog,
    // because it may have gone while the viewer or the dialog was open, and because a web address
    // is no regular file.
    if (target.IsEmpty() || !IsRegularFile(path.GetText(), 'r')) {
        return;
    }
    if (!CopyPath(path.GetText(), target.GetText(), false)) {
        NBMessageBox(kHtmlPreviewCopyFailed, kMbIconExclamation);
    }
}

// The view's buttons: Print and Page Setup on its content, Save As by the
// frame that holds it.
template <class TBase, class SaveAs>
void ConnectPreviewButtons(CHtmlPreviewViewOf<TBase>& view, SaveAs saveAs) {
    // The view is the context object of each connection, so Qt drops the connections with the view
    // and the captured reference is not used after it. The buttons are found through the content,
    // so Bind must have run first.
    const auto connect = [&view](int32_t id, auto action) {
        if (QPushButton* button = view.GetContent().GetButton(id)) {
            QObject::connect(button, &QPushButton::clicked, &view, action);
        }
    };
    connect(kIdHtmlPreviewPrint, [&view] { view.Print(); });
    connect(kIdHtmlPreviewPageSetup, [&view] { view.PageSetup(); });
    connect(kIdHtmlPreviewSaveAs, saveAs);
}

}  // namespace nb_html_preview

using namespace nb_html_preview;

void NBRegisterHtmlPreviewTemplate() {
    NBRegisterTemplate(kHtmlPreviewTemplate, {"", QSize(261, 64), BuildHtmlPreview});
}

// With graphicsByEnding, "chart.gif" gives the GIF texts, while "CHART.GIF" and "page.htm" fall
// through to HTML. Without it, or with a null path, the answer is HTML whatever the ending.
CHtmlSaveChoice NBHtmlSaveChoiceFor(const char* path, bool graphicsByEnding) {
    const CHtmlSaveChoice html{"Save Html File...", "html", "HTML Files (*.html *.HTML)"};
    if (!graphicsByEnding || path == nullptr) {
        return html;
    }
    const std::string text(path);
    const auto endsWith = [&text](const char* end) {
        const std::string e(end);
        // The length test must come first: for a path of 2 characters and an ending of 4 the
        // unsigned subtraction would wrap to a huge position and compare would throw.
        return text.size() >= e.size() && text.compare(text.size() - e.size(), e.size(), e) == 0;
    };
    if (endsWith(".jpg")) {
        return {"Save Graphic File...", "jpg", "JPEG Files (*.jpg)"};
    }
    if (endsWith(".gif")) {
        return {"Save Graphic File...", "gif", "GIF Files (*.gif)"};
    }
    return html;
}

CNBString NBAskSavePath(QWidget* owner, const CHtmlSaveChoice& choice, const CNBString& proposed) {
    const QString path = NBDesktop().GetSaveFileName(
        owner, QString::fromLatin1(choice.title), NBToQString(proposed),
        QString::fromLatin1(choice.filter), QString::fromLatin1(choice.extension));
    return path.isEmpty() ? CNBString() : NBFromQString(path);
}

// Sizes the frame even without a main window; then only the move is left out.
void NBCentreViewerOnMainWindow(QWidget& frame, QWidget* main) {
    frame.resize(kHtmlPreviewFrameSize);
    if (main == nullptr) {
        return;
    }
    const QRect client = main->rect();
    // A client area of 1000 by 800 gives (190, 185) for the 620 by 430 frame. One only 500 wide
    // would give -60, which is raised to 0.
    const QPoint origin(std::max(0, (client.width() - frame.width()) / 2),
                        std::max(0, (client.height() - frame.height()) / 2));
    // The origin is relative to the main window, so it is turned into screen coordinates before
    // the move.
    frame.move(main->mapToGlobal(origin));
}

// ---------------------------------------------------------------- the shared part

CHtmlPreviewContent::~CHtmlPreviewContent() {
    DeleteOwnFile();
}

// Uses the path and flag of the last ShowFile. A file that has already gone is passed over without
// complaint, so callers need not check first.
void CHtmlPreviewContent::DeleteOwnFile() {
    // A web address is no file of ours.
    if (m_bDeleteOnClose && !m_strPath.IsEmpty() && IsRegularFile(m_strPath.GetText(), 'r')) {
        DeletePath(m_strPath.GetText());
    }
}

void CHtmlPreviewContent::Bind(QWidget* view) {
    // The size taken here is the baseline from which OnSize works out its first difference.
    m_pView = view;
    m_lastSize = view->size();
}

// Null before Bind, and null when the control with that id is not a push button; callers test for
// it.
QPushButton* CHtmlPreviewContent::GetButton(int32_t id) const {
    return m_pView != nullptr ? qobject_cast<QPushButton*>(NBFindControl(m_pView, id)) : nullptr;
}

void CHtmlPreviewContent::ShowFile(QWidget* view, const char* path, bool deleteOnClose,
                                   bool allowSave, bool allowPrint) {
    // A file shown before and handed over with it goes now, unless shown again.
    if (path == nullptr || m_strPath.Compare(path) != 0) {
        // Must run before the two fields below are overwritten, since it works on the old path and
        // the old flag. For the same path nothing is deleted and the new flag simply replaces the
        // old one.
        DeleteOwnFile();
    }
    m_bDeleteOnClose = deleteOnClose;
    m_strPath = path != nullptr ? path : "";
    // The control is made once and reused for later files. If it cannot be created the pointer
    // stays null, Print and PageSetup return false, and the next ShowFile tries again.
    if (m_pHtml == nullptr) {
        auto* html = new CHtmlCtrl;
        // A scroll bar that appears once a long page is laid out narrows
        // the page and lays all of it out a second time.
        html->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        if (html->CreateFromStatic(kIdHtmlPreviewArea, view)) {
            m_pHtml = html;
        } else {
            delete html;
        }
    }
    if (m_pHtml != nullptr) {
        const QString shown = NBToQString(m_strPath);
        // Text without a scheme, such as "report.html", is taken as a local file and not guessed
        // to be a web host; an address with a scheme keeps it.
        const QUrl url = QUrl::fromUserInput(shown, QString(), QUrl::AssumeLocalFile);
        if (url.isLocalFile()) {
            // Set before Navigate, so that the page's own pictures and styles are already allowed
            // when it loads.
            m_pHtml->SetAllowedFolder(QFileInfo(url.toLocalFile()).absolutePath());
        }
        m_pHtml->Navigate(shown);
    }
    if (QPushButton* saveAs = GetButton(kIdHtmlPreviewSaveAs); saveAs != nullptr && !allowSave) {
        saveAs->setEnabled(false);
    }
    if (!allowPrint) {
        // Page Setup has no permission of its own; it goes with printing.
        for (const int32_t id : {kIdHtmlPreviewPrint, kIdHtmlPreviewPageSetup}) {
            if (QPushButton* button = GetButton(id)) {
                button->setEnabled(false);
            }
        }
    }
}

// Grows the area by the change in size, not to a computed size, so its margins stay whatever the
// font made them. From 400 by 300 to 460 by 340 it grows by 60 and 40. Before Bind there is no
// view, and the size is only remembered.
void CHtmlPreviewContent::OnSize(QSize size) {
    QWidget* area = m_pView != nullptr ? NBFindControl(m_pView, kIdHtmlPreviewArea) : nullptr;
    if (area != nullptr && m_lastSize.isValid()) {
        GrowWindowBy(area, size.width() - m_lastSize.width(), size.height() - m_lastSize.height());
    }
    m_lastSize = size;
}

bool CHtmlPreviewContent::Print() {
    return m_pHtml != nullptr && m_pHtml->Print();
}

bool CHtmlPreviewContent::PageSetup() {
    return m_pHtml != nullptr && m_pHtml->PageSetup();
}

// ---------------------------------------------------------------- the views

void CHtmlPreviewView::AttachToFrame(TViewFrame* frame) {
    // Null when the frame is of another class; Save As and the title update are then skipped.
    m_pWindow = dynamic_cast<CHtmlPreviewWindow*>(frame);
}

void CHtmlPreviewView::InitializeView() {
    // The base call binds the content, without which no button would be found to connect. The
    // frame pointer is read at the click, not here.
    CHtmlPreviewViewOf::InitializeView();
    ConnectPreviewButtons(*this, [this] {
        if (m_pWindow != nullptr) {
            m_pWindow->SaveAs();
        }
    });
}

void CHtmlPreviewView::ShowFile(const char* path, bool deleteOnClose, bool allowSave) {
    m_content.ShowFile(this, path, deleteOnClose, allowSave, true);
    if (m_pWindow != nullptr) {
        m_pWindow->SetTitle(m_pWindow->GetWindowTitle().GetText());
    }
}

void CHtmlDialogPreviewView::AttachToFrame(TViewFrame* frame) {
    m_pDialog = dynamic_cast<CHtmlPreviewDialog*>(frame);
}

void CHtmlDialogPreviewView::InitializeView() {
    CHtmlPreviewViewOf::InitializeView();
    ConnectPreviewButtons(*this, [this] {
        if (m_pDialog != nullptr) {
            m_pDialog->SaveAs();
        }
    });
}

void CHtmlDialogPreviewView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Qt hands an ignored key event on to the parent widget, which is how Escape reaches the
        // dialog. The early return keeps the base class from handling the key first.
        event->ignore();
        return;
    }
    CHtmlPreviewViewOf::keyPressEvent(event);
}

void CHtmlDialogPreviewView::ShowFile(const char* path, bool deleteOnClose, bool allowSave,
                                      bool allowPrint) {
    m_content.ShowFile(this, path, deleteOnClose, allowSave, allowPrint);
    if (m_pDialog != nullptr) {
        m_pDialog->SetTitle(m_pDialog->GetDialogTitle().GetText());
    }
}

// ---------------------------------------------------------------- the window

CHtmlPreviewWindow::CHtmlPreviewWindow() {
    SetViewTemplateId(kHtmlPreviewTemplate);
}

void CHtmlPreviewWindow::SaveAs() {
    // The last argument keeps the HTML texts even when a picture is shown; the dialog passes true
    // and goes by the ending.
    SaveShownFile(this, m_view.GetPath(), m_strDocumentName, false);
}

// Returns true for its own three ids even when nothing was done, so a Save As that is not allowed
// does not go on to TWindow.
bool CHtmlPreviewWindow::OnCommand(int32_t id) {
    switch (id) {
        case kCmdHtmlPrint:
            m_view.Print();
            return true;
        case kCmdHtmlPageSetup:
            m_view.PageSetup();
            return true;
        case kCmdHtmlSaveAs:
            // SaveAs itself does not look at this flag. The command is stopped here, the button by
            // ShowFile disabling it.
            if (m_nAllowSave != 0) {
                SaveAs();
            }
            return true;
        default:
            return TWindow::OnCommand(id);
    }
}

bool CHtmlPreviewWindow::OnUpdateCommand(int32_t id, CNBCommandRule& rule) {
    switch (id) {
        case kCmdHtmlPrint:
        case kCmdHtmlPageSetup:
            rule.bEnabled = true;
            return true;
        case kCmdHtmlSaveAs:
            rule.bEnabled = m_nAllowSave != 0;
            return true;
        default:
            return TWindow::OnUpdateCommand(id, rule);
    }
}

// ---------------------------------------------------------------- the dialog

CHtmlPreviewDialog::CHtmlPreviewDialog(const char* title, const char* documentName,
                                       const char* path, bool deleteOnClose, bool allowSave,
                                       bool allowPrint, QWidget* parent)
    : TDialogWindow(parent),
      m_strTitle(title),
      m_strDocumentName(documentName),
      m_strPath(path),
      m_bDeleteOnClose(deleteOnClose),
      m_bAllowSave(allowSave),
      m_bAllowPrint(allowPrint) {
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    SetViewTemplateId(kHtmlPreviewTemplate);
}

void CHtmlPreviewDialog::SaveAs() {
    SaveShownFile(this, m_view.GetPath(), m_strDocumentName, true);
}

// The order matters: the frame gets its size and place, the view is opened with its controls, and
// the file comes last because ShowFile needs the area and the buttons.
int32_t CHtmlPreviewDialog::ReservedHook(int32_t value) {
    (void)value;
    // Takes the top-level window of the parent, so a parent deep inside the main window still
    // centres the dialog on the whole of it.
    NBCentreViewerOnMainWindow(*this,
                               parentWidget() != nullptr ? parentWidget()->window() : nullptr);
    Open();
    PlaceWindow();
    m_view.ShowFile(m_strPath.GetText(), m_bDeleteOnClose, m_bAllowSave, m_bAllowPrint);
    return 1;
}

// Print is the one viewer command handled here; the dialog's Page Setup and Save As work through
// their buttons.
bool CHtmlPreviewDialog::OnCommand(int32_t id) {
    if (id == kCmdHtmlPrint) {
        if (m_bAllowPrint) {
            m_view.Print();
        }
        return true;
    }
    return TDialogWindow::OnCommand(id);
}

bool CHtmlPreviewDialog::OnUpdateCommand(int32_t id, CNBCommandRule& rule) {
    if (id == kCmdHtmlPrint) {
        rule.bEnabled = m_bAllowPrint;
        return true;
    }
    return TDialogWindow::OnUpdateCommand(id, rule);
}

// ---------------------------------------------------------------- opening

CHtmlPreviewWindow* OpenHtmlPreviewWindow(const char* title, const char* path, bool deleteOnClose,
                                          bool allowSave) {
    EnsureHtmlTemplate();
    auto* window = new CHtmlPreviewWindow;
    window->SetAllowSave(allowSave ? 1 : 0);
    window->SetDocumentName(title);
    window->SetWindowTitle(HtmlTitleOf(title).GetText());
    if (!window->Open()) {
        delete window;
        // ShowFile has not run, so the deleted window knew nothing of the path. The file is
        // removed here to keep the promise that the caller may forget it.
        if (deleteOnClose && path != nullptr && IsRegularFile(path, 'r')) {
            DeletePath(path);
        }
        return nullptr;
    }
    window->PlaceWindow();
    // Sized once shown, as the other viewers: a hidden window's first size
    // would not reach its view.
    if (!window->isMaximized()) {
        window->resize(kHtmlPreviewFrameSize);
    }
    // The page comes once the window has its size: a long page is laid out
    // at every width it is given.
    window->GetPreviewView().ShowFile(path, deleteOnClose, allowSave);
    return window;
}

void ShowHtmlPreview(const char* title, const char* path, bool deleteOnClose, bool allowSave,
                     bool allowPrint) {
    EnsureHtmlTemplate();
    CHtmlPreviewDialog dialog(HtmlTitleOf(title).GetText(), title, path, deleteOnClose, allowSave,
                              allowPrint, QApplication::activeWindow());
    // Returns when the dialog has closed. The dialog is a local object, so its end on leaving this
    // function deletes a file handed over for deletion.
    dialog.DoModal();
}

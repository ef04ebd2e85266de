#pragma once
// The HTML viewer: an HTML page or a web address in the browser control
// (CHtmlCtrl) under "Print...", "Page Setup..." and "Save As...", as an MDI
// window (CHtmlPreviewWindow) or a modal dialog (CHtmlPreviewDialog), both
// on view template 364. A viewer can delete the file it shows when it
// closes, so a caller may hand over a temporary file and forget it.
//
//     OpenHtmlPreviewWindow("Workflow", path, true, true);   // the window owns path now
//     ShowHtmlPreview("chart.gif", gifPath, false, true, false);
//
// A page loads only what lies in its own folder (CHtmlCtrl's rule).

#include <cstdint>

#include <QResizeEvent>
#include <QSize>

#include "client/shell/bases/dialog_window.h"
#include "client/shell/bases/view.h"
#include "client/shell/bases/window.h"
#include "common/nb_string.h"

class CHtmlCtrl;
class QPushButton;

enum : int32_t {
    kHtmlPreviewTemplate = 364,
    kIdHtmlPreviewPrint = 1303,
    kIdHtmlPreviewPageSetup = 1304,
    kIdHtmlPreviewSaveAs = 1307,
    kIdHtmlPreviewArea = 2268,
    kCmdHtmlPageSetup = 57606,
    kCmdHtmlPrint = 57607,
    kCmdHtmlSaveAs = 390,
};

constexpr char kHtmlPreviewCopyFailed[] = "An error occurred while creating a copy of the file.";
// The size both viewer frames open at, in pixels.
constexpr QSize kHtmlPreviewFrameSize(620, 430);

void NBRegisterHtmlPreviewTemplate();

// The Save dialog's texts for a shown path: graphics by their ending,
// compared with case (".jpg", ".gif"), anything else as HTML.
struct CHtmlSaveChoice {
    const char* title;
    const char* extension;
    // Qt's form of the filter.
    const char* filter;
};
CHtmlSaveChoice NBHtmlSaveChoiceFor(const char* path, bool graphicsByEnding);

// Asks for a path with the choice's texts, the proposed name given; the
// dialog adds the extension to a name without one before it asks about
// replacing a file. Empty when cancelled.
CNBString NBAskSavePath(QWidget* owner, const CHtmlSaveChoice& choice, const CNBString& proposed);

// Centres a frame of the viewers' size on the main window's client area,
// never above or left of it.
void NBCentreViewerOnMainWindow(QWidget& frame, QWidget* main);

// What both HTML views share: the buttons, the browser control made when a
// file is shown, the file deleted on close, the area following the view.
class CHtmlPreviewContent {
public:
    CHtmlPreviewContent() = default;
    ~CHtmlPreviewContent();
    CHtmlPreviewContent(const CHtmlPreviewContent&) = delete;
    CHtmlPreviewContent& operator=(const CHtmlPreviewContent&) = delete;

    void Bind(QWidget* view);
    // Makes the browser control in place of the area and shows the path;
    // "Save As..." disabled without saving, "Print..." and "Page Setup..."
    // without printing.
    void ShowFile(QWidget* view, const char* path, bool deleteOnClose, bool allowSave,
                  bool allowPrint);
    void OnSize(QSize size);
    bool Print();
    bool PageSetup();

    CHtmlCtrl* GetHtmlCtrl() const { return m_pHtml; }
    const CNBString& GetPath() const { return m_strPath; }
    bool GetDeleteOnClose() const { return m_bDeleteOnClose; }
    QPushButton* GetButton(int32_t id) const;

private:
    // The shown file, when it is ours to delete.
    void DeleteOwnFile();

    QWidget* m_pView = nullptr;
    CHtmlCtrl* m_pHtml = nullptr;
    CNBString m_strPath;
    bool m_bDeleteOnClose = false;
    QSize m_lastSize;
};

// The view of either frame; the frame answers Save As.
template <class Base>
class CHtmlPreviewViewOf : public Base {
public:
    void InitializeView() override {
        Base::InitializeView();
        m_content.Bind(this);
    }
    bool Print() { return m_content.Print(); }
    bool PageSetup() { return m_content.PageSetup(); }
    CHtmlCtrl* GetHtmlCtrl() const { return m_content.GetHtmlCtrl(); }
    const CNBString& GetPath() const { return m_content.GetPath(); }
    CHtmlPreviewContent& GetContent() { return m_content; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        Base::resizeEvent(event);
        m_content.OnSize(event->size());
    }

    CHtmlPreviewContent m_content;
};

class CHtmlPreviewWindow;
class CHtmlPreviewDialog;

class CHtmlPreviewView : public CHtmlPreviewViewOf<TView> {
public:
    void AttachToFrame(TViewFrame* frame) override;
    void InitializeView() override;
    // The window's title goes on its frame.
    void ShowFile(const char* path, bool deleteOnClose, bool allowSave);

private:
    CHtmlPreviewWindow* m_pWindow = nullptr;
};

class CHtmlDialogPreviewView : public CHtmlPreviewViewOf<TDialogView> {
public:
    void AttachToFrame(TViewFrame* frame) override;
    void InitializeView() override;
    void ShowFile(const char* path, bool deleteOnClose, bool allowSave, bool allowPrint);

protected:
    // Escape is the dialog's: it closes it.
    void keyPressEvent(QKeyEvent* event) override;

private:
    CHtmlPreviewDialog* m_pDialog = nullptr;
};

class CHtmlPreviewWindow : public TWindow {
public:
    CHtmlPreviewWindow();
    TView* GetView() override { return &m_view; }
    CHtmlPreviewView& GetPreviewView() { return m_view; }

    void SetWindowTitle(const char* title) { m_strTitle = title != nullptr ? title : ""; }
    const CNBString& GetWindowTitle() const { return m_strTitle; }
    // Proposed as the file name by Save As.
    void SetDocumentName(const char* name) { m_strDocumentName = name != nullptr ? name : ""; }
    const CNBString& GetDocumentName() const { return m_strDocumentName; }
    void SetAllowSave(int32_t allow) { m_nAllowSave = allow; }
    int32_t GetAllowSave() const { return m_nAllowSave; }

    // A copy of the shown file where the person chooses.
    virtual void SaveAs();

    bool OnCommand(int32_t id) override;
    bool OnUpdateCommand(int32_t id, CNBCommandRule& rule) override;

private:
    CHtmlPreviewView m_view;
    CNBString m_strTitle;
    CNBString m_strDocumentName;
    int32_t m_nAllowSave = 0;
};

class CHtmlPreviewDialog : public TDialogWindow {
public:
    CHtmlPreviewDialog(const char* title, const char* documentName, const char* path,
                       bool deleteOnClose, bool allowSave, bool allowPrint, QWidget* parent);
    TView* GetView() override { return &m_view; }
    CHtmlDialogPreviewView& GetPreviewView() { return m_view; }
    const CNBString& GetDialogTitle() const { return m_strTitle; }

    void SaveAs();
    // Centred over the main window, the view opened, the file shown.
    int32_t ReservedHook(int32_t value) override;
    bool OnCommand(int32_t id) override;
    bool OnUpdateCommand(int32_t id, CNBCommandRule& rule) override;

private:
    CHtmlDialogPreviewView m_view;
    CNBString m_strTitle;
    CNBString m_strDocumentName;
    CNBString m_strPath;
    bool m_bDeleteOnClose;
    bool m_bAllowSave;
    bool m_bAllowPrint;
};

// Null when the window could not open (no MDI client).
CHtmlPreviewWindow* OpenHtmlPreviewWindow(const char* title, const char* path, bool deleteOnClose,
                                          bool allowSave);
// Runs the dialog modally over the active window; returns once it closed.
void ShowHtmlPreview(const char* title, const char* path, bool deleteOnClose, bool allowSave,
                     bool allowPrint);

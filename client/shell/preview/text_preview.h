#pragma once
// Plain-text files (text attachments, release notes) in a read-and-save
// window: an MDI window (CTextPreviewWindow) or a modal dialog
// (CTextPreviewDialog), each one multi-line edit 1117 under a "Save As..."
// button 1118 on view template 195.
//
//     CNBString error;
//     if (!OpenTextPreview("Save Attachment As", "notes.txt", path, true, &error)) {
//         NBMessageBox(error, kMbIconExclamation);      // the file was not deleted
//     }
//
// The programs register template 195 once (NBRegisterTextPreviewTemplate);
// opening a preview registers it when nothing did.

#include <cstdint>

#include <QResizeEvent>
#include <QSize>

#include "client/shell/bases/dialog_window.h"
#include "client/shell/bases/view.h"
#include "client/shell/bases/window.h"
#include "common/nb_string.h"

class CNBButton;
class CNBMemFile;
class QPlainTextEdit;

enum : int32_t {
    kTextPreviewTemplate = 195,
    kIdTextPreviewEdit = 1117,
    kIdTextPreviewSaveAs = 1118,
    kTextPreviewSaveIcon = 200,
};

constexpr char kTextPreviewEmpty[] =
    "The selected text file is 0 bytes long - so it cannot be viewed.";
// The size both preview frames open at, in pixels.
constexpr QSize kTextPreviewFrameSize(620, 430);

// Copies the file's bytes into the memory file, which stays empty when the
// file cannot be opened. The first block of at most 512 bytes decides the
// line ends: with a CR LF pair anywhere in it every byte is copied as it
// stands; otherwise every CR of the file is written as CR LF. A read error
// ends the copy and keeps what was copied.
void ReadTextFile(const char* path, CNBMemFile& text);

// False, with the file error's text, when the file could not be deleted
// after reading (then no window opens). An empty or unreadable file shows
// the 0-bytes message instead of a window and answers true.
bool OpenTextPreview(const char* saveTitle, const char* displayName, const char* path,
                     bool deleteAfterReading, CNBString* error = nullptr);
// The same in a modal dialog over the parent; returns once it is closed.
bool ShowTextPreviewDialog(const char* saveTitle, const char* displayName, const char* path,
                           bool deleteAfterReading, CNBString* error = nullptr,
                           QWidget* parent = nullptr);

void NBRegisterTextPreviewTemplate();

// What the two views share: the edit and button of the template, the text,
// Save As, the edit following the view's size and the Edit commands.
class CTextPreviewContent {
public:
    explicit CTextPreviewContent(const char* saveTitle) : m_strSaveTitle(saveTitle) {}

    // Finds the template's controls in the view and gives the button its icon.
    void Bind(QWidget* view);
    // The whole memory file, as text, into the edit.
    void SetText(CNBMemFile& text);
    // Asks for a file name; the edit's text goes there as Windows-1252 with
    // CR LF line ends. Cancelling writes nothing.
    void OnSaveAs(QWidget* owner);
    // The edit grows by the change of the view's size.
    void OnSize(QSize size);
    bool OnCommand(int32_t id);
    bool OnUpdateCommand(int32_t id, struct CNBCommandRule& rule);

    QPlainTextEdit* GetEdit() const { return m_pEdit; }

private:
    CNBString m_strSaveTitle;
    CNBButton* m_pSaveAs = nullptr;
    QPlainTextEdit* m_pEdit = nullptr;
    QSize m_lastSize;
};

// The view of either frame: the record windows' TView or the modal
// windows' TDialogView, with the same members and behaviour.
template <class Base>
class CTextPreviewViewOf : public Base {
public:
    explicit CTextPreviewViewOf(const char* saveTitle) : m_content(saveTitle) {}

    void InitializeView() override {
        Base::InitializeView();
        m_content.Bind(this);
    }
    void AttachToFrame(TViewFrame* frame) override { (void)frame; }
    void SetText(CNBMemFile& text) { m_content.SetText(text); }
    void OnSaveAs() { m_content.OnSaveAs(this->window()); }
    bool OnCommand(int32_t id) override { return m_content.OnCommand(id) || Base::OnCommand(id); }
    bool OnUpdateCommand(int32_t id, CNBCommandRule& rule) override {
        return m_content.OnUpdateCommand(id, rule) || Base::OnUpdateCommand(id, rule);
    }
    QPlainTextEdit* GetEdit() const { return m_content.GetEdit(); }

protected:
    void resizeEvent(QResizeEvent* event) override {
        Base::resizeEvent(event);
        m_content.OnSize(event->size());
    }

private:
    CTextPreviewContent m_content;
};

class CTextPreviewView : public CTextPreviewViewOf<TView> {
public:
    using CTextPreviewViewOf::CTextPreviewViewOf;
};

class CDialogTextPreviewView : public CTextPreviewViewOf<TDialogView> {
public:
    using CTextPreviewViewOf::CTextPreviewViewOf;

protected:
    // Escape is the dialog's: it closes it.
    void keyPressEvent(QKeyEvent* event) override;
};

class CTextPreviewWindow : public TWindow {
public:
    explicit CTextPreviewWindow(const char* saveTitle) : m_view(saveTitle) {}
    TView* GetView() override { return &m_view; }
    CTextPreviewView& GetPreviewView() { return m_view; }

private:
    CTextPreviewView m_view;
};

class CTextPreviewDialog : public TDialogWindow {
public:
    // The text is read while the dialog initialises; it stays the caller's.
    CTextPreviewDialog(const char* saveTitle, const char* title, CNBMemFile* text, QWidget* parent);
    TView* GetView() override { return &m_view; }
    CDialogTextPreviewView& GetPreviewView() { return m_view; }
    // Places the dialog centred over its parent, opens the view and puts
    // the text in.
    int32_t ReservedHook(int32_t value) override;

private:
    CDialogTextPreviewView m_view;
    CNBString m_strTitle;
    CNBMemFile* m_pText;
};

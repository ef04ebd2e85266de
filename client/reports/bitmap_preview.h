#pragma once
// The picture viewer: a Windows bitmap file painted in a scrolling child
// window (CBitmapWnd), as an MDI window (CBMPPreviewWindow) or a modal dialog
// (CBMPPreviewDialog), both on view template 252. The file is read once;
// the viewer can delete it as soon as the picture is in memory.
//
//     OpenBitmapPreviewWindow("Screen shot", path, true);   // path is gone afterwards
//
// The file's headers are outside input: every size in them is checked
// against what the file holds before anything is allocated or read.

#include <cstdint>

#include <QAbstractScrollArea>
#include <QPixmap>
#include <QResizeEvent>
#include <QSize>

#include "client/shell/bases/dialog_window.h"
#include "client/shell/bases/view.h"
#include "client/shell/bases/window.h"
#include "common/nb_string.h"

class QImage;

enum : int32_t {
    kBitmapPreviewTemplate = 252,
    kIdBitmapPreviewPage = 1308,
    // Pixels a scroll bar's arrow moves.
    kBitmapLineStep = 96,
};

constexpr char kBitmapFileEmpty[] = "The selected file is empty.";
constexpr char kBitmapFileShort[] =
    "The selected file does not have sufficient data and may not display properly.";

void NBRegisterBitmapPreviewTemplate();

enum class EBitmapRead {
    kPicture,      // the whole picture
    kShortPixels,  // the picture from the pixels there were
    kEmpty,        // no picture
    kShortHeader,  // no picture: a header, the colour table or a large picture's pixels cut short
    kUnreadable,   // no picture: the file cannot be opened or is of a kind not drawn
};

// Reads a Windows bitmap file (uncompressed, 1 to 32 bits per pixel, or 16
// and 32 bits with bit-field masks) into the image.
EBitmapRead NBReadWindowsBitmap(const char* path, QImage& image);

// The scrolling picture: the part of the bitmap from the scroll position
// on, in the top-left corner. Arrows move 96 pixels, pages half the width
// or the whole height; the thumb acts when let go.
class CBitmapWnd : public QAbstractScrollArea {
public:
    explicit CBitmapWnd(QWidget* parent = nullptr);

    // The bitmap stays the caller's; null: nothing to paint.
    void SetBitmap(const QPixmap* bitmap, int32_t width, int32_t height);
    int32_t GetScrollX() const;
    int32_t GetScrollY() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // Each range from 0 to the bitmap's extent less the client's.
    void SetRanges();

    const QPixmap* m_pBitmap = nullptr;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
};

// What both views share: the page control made a CBitmapWnd, the loading
// and the page following the view.
class CBitmapPreviewContent {
public:
    void Bind(QWidget* view);
    // Shows the message of a failed or short read; false without a picture.
    bool LoadBitmapFile(const char* path, bool deleteAfterLoading);
    void OnSize(QSize size);

    CBitmapWnd* GetBitmapWnd() const { return m_pWnd; }
    int32_t GetBitmapWidth() const { return m_nWidth; }
    int32_t GetBitmapHeight() const { return m_nHeight; }

private:
    QWidget* m_pView = nullptr;
    CBitmapWnd* m_pWnd = nullptr;
    QPixmap m_bitmap;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    bool m_bDeleteAfterLoading = false;
    QSize m_lastSize;
};

template <class Base>
class CBitmapPreviewViewOf : public Base {
public:
    void InitializeView() override {
        Base::InitializeView();
        m_content.Bind(this);
    }
    CBitmapPreviewContent& GetContent() { return m_content; }
    CBitmapWnd* GetBitmapWnd() const { return m_content.GetBitmapWnd(); }

protected:
    void resizeEvent(QResizeEvent* event) override {
        Base::resizeEvent(event);
        m_content.OnSize(event->size());
    }

    CBitmapPreviewContent m_content;
};

class CBMPPreviewWindow;
class CBMPPreviewDialog;

class CBMPPreviewView : public CBitmapPreviewViewOf<TView> {
public:
    void AttachToFrame(TViewFrame* frame) override;
    // The window's title goes on its frame once the picture is read.
    bool LoadBitmapFile(const char* path, bool deleteAfterLoading);

private:
    CBMPPreviewWindow* m_pWindow = nullptr;
};

class CBMPDialogPreviewView : public CBitmapPreviewViewOf<TDialogView> {
public:
    void AttachToFrame(TViewFrame* frame) override;
    bool LoadBitmapFile(const char* path, bool deleteAfterLoading);

protected:
    // Escape is the dialog's: it closes it.
    void keyPressEvent(QKeyEvent* event) override;

private:
    CBMPPreviewDialog* m_pDialog = nullptr;
};

class CBMPPreviewWindow : public TWindow {
public:
    CBMPPreviewWindow();
    TView* GetView() override { return &m_view; }
    CBMPPreviewView& GetPreviewView() { return m_view; }
    void SetWindowTitle(const char* title) { m_strTitle = title != nullptr ? title : ""; }
    const CNBString& GetWindowTitle() const { return m_strTitle; }

private:
    CBMPPreviewView m_view;
    CNBString m_strTitle;
};

class CBMPPreviewDialog : public TDialogWindow {
public:
    CBMPPreviewDialog(const char* title, const char* path, bool deleteAfterLoading,
                      QWidget* parent);
    TView* GetView() override { return &m_view; }
    CBMPDialogPreviewView& GetPreviewView() { return m_view; }
    const CNBString& GetDialogTitle() const { return m_strTitle; }
    // Centred over the main window, the view opened, the picture read.
    int32_t ReservedHook(int32_t value) override;

private:
    CBMPDialogPreviewView m_view;
    CNBString m_strTitle;
    CNBString m_strPath;
    bool m_bDeleteAfterLoading;
};

// Null when the window could not open (no MDI client).
CBMPPreviewWindow* OpenBitmapPreviewWindow(const char* title, const char* path,
                                           bool deleteAfterLoading);
void ShowBitmapPreview(const char* title, const char* path, bool deleteAfterLoading);

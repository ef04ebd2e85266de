/*
 * Reads a Windows bitmap file into a QImage and shows it in a scrolling control, in a window of
 * its own or in a modal dialog. NBReadWindowsBitmap has ReadLayout check the headers, loads the
 * pixel bytes and lets Decode turn them into an image, even when the file is cut short.
 * CBitmapPreviewContent is the part both views share: it puts a CBitmapWnd in place of the
 * template's page control, loads the file, deletes it if asked and keeps the pixmap the control
 * draws from. The template must be registered before a frame opens, which both opening functions
 * see to.
 */
#include "client/reports/bitmap_preview.h"

#include <algorithm>
#include <array>
#include <bit>
#include <utility>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include "client/reports/html_preview.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/base/window_helpers.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/message_box.h"
#include "common/files/fs_helpers.h"
#include "common/files/nb_file.h"

namespace nb_bitmap_preview {

constexpr char kBitmapTitlePrefix[] = "View Bitmap - ";
constexpr int32_t kFileHeaderSize = 14;
constexpr int32_t kInfoHeaderSize = 40;
// The largest information header (version 5) whose extra bytes are skipped.
constexpr uint32_t kLargestInfoHeader = 124;
// More pixels than this are refused rather than allocated from a header.
constexpr int64_t kMostPixels = int64_t{1} << 26;
// A file whose pixel data is cut short gets at most this many: the blank
// rest is allocated on the header's word alone.
constexpr int64_t kMostPixelsCut = int64_t{1} << 24;
constexpr uint32_t kCompressionNone = 0;
constexpr uint32_t kCompressionBitFields = 3;
// Room for the frame beside the picture, as the window grows to fit it.
constexpr int32_t kFrameAllowance = 18;

// Put together byte by byte, lowest first, so neither the machine's byte order nor the alignment
// of p matters: 28 00 00 00 in hex gives 40.
uint32_t U32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// One channel from a bit-field mask, scaled to 0..255.
int Channel(uint32_t value, uint32_t mask) {
    // An empty mask would leave max at 0 and divide by it below.
    if (mask == 0) {
        return 0;
    }
    // For mask 0x03E0 the shift is 5 and max is 31, so a field of 31 gives 255 and a field of 16
    // gives 16 * 255 / 31 = 131.
    const int shift = std::countr_zero(mask);
    const uint32_t max = mask >> shift;
    return static_cast<int>(((value & mask) >> shift) * 255u / max);
}

// What Decode needs, filled in by ReadLayout. The palette serves depths 1, 4 and 8, the masks 16
// and 32; 24 bits uses neither. rowBytes includes the padding at the end of a row.
struct CBitmapLayout {
    int32_t width = 0;
    int32_t height = 0;  // rows, always positive
    bool topDown = false;
    uint16_t bitCount = 0;
    uint32_t masks[3] = {0, 0, 0};
    std::vector<QRgb> palette;
    int64_t rowBytes = 0;
};

// Rows from the pixel bytes there are; what is missing stays black.
QImage Decode(const CBitmapLayout& layout, const std::vector<uint8_t>& pixels) {
    QImage image(layout.width, layout.height, QImage::Format_RGB32);
    image.fill(Qt::black);
    const int64_t have = static_cast<int64_t>(pixels.size());
    for (int32_t row = 0; row < layout.height; ++row) {
        const int64_t start = row * layout.rowBytes;
        // Rows lie one after another, so when one starts past the data, no later one has any.
        if (start >= have) {
            break;
        }
        const int32_t y = layout.topDown ? row : layout.height - 1 - row;
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const uint8_t* src = pixels.data() + start;
        const int64_t left = have - start;
        for (int32_t x = 0; x < layout.width; ++x) {
            const int64_t bit = int64_t{x} * layout.bitCount;
            const int64_t byte = bit / 8;
            // Depths below 8 divide to 0 but still need one whole byte. A pixel whose bytes are
            // not all there ends the row.
            const int64_t bytes = std::max<int64_t>(1, layout.bitCount / 8);
            if (byte + bytes > left) {
                break;
            }
            const uint8_t* p = src + byte;
            switch (layout.bitCount) {
                case 1:
                case 4:
                case 8: {
                    // The leftmost pixel sits in the highest bits. At 4 bits, pixel 0 gets shift 8
                    // - 4 - 0 = 4 and pixel 1 gets 8 - 4 - 4 = 0.
                    const int shift = 8 - layout.bitCount - static_cast<int>(bit % 8);
                    const uint32_t index = (*p >> shift) & ((1u << layout.bitCount) - 1);
                    // The palette may hold fewer colours than the depth can name: with 10 entries
                    // at 4 bits, index 12 is drawn black.
                    line[x] = index < layout.palette.size() ? layout.palette[index] : qRgb(0, 0, 0);
                    break;
                }
                case 16:
                case 32: {
                    const uint32_t v = layout.bitCount == 16 ? U16(p) : U32(p);
                    line[x] = qRgb(Channel(v, layout.masks[0]), Channel(v, layout.masks[1]),
                                   Channel(v, layout.masks[2]));
                    break;
                }
                default:  // 24
                    // The file stores blue, green, red.
                    line[x] = qRgb(p[2], p[1], p[0]);
                    break;
            }
        }
    }
    return image;
}

// The headers read and checked; the file stands at the end of the colour
// table. kPicture when pixels can follow.
EBitmapRead ReadLayout(CNBFile& file, uint32_t& pixelWanted, uint32_t& pixelOffset,
                       CBitmapLayout& layout) {
    uint8_t head[kFileHeaderSize];
    const int32_t got = file.Read(head, kFileHeaderSize);
    if (got < 0) {
        return EBitmapRead::kUnreadable;
    }
    if (got == 0) {
        return EBitmapRead::kEmpty;
    }
    uint8_t info[kInfoHeaderSize];
    // One to thirteen bytes are not an empty file but too few for a header.
    if (got < kFileHeaderSize || file.Read(info, kInfoHeaderSize) != kInfoHeaderSize) {
        return EBitmapRead::kShortHeader;
    }
    const uint32_t fileSize = U32(head + 2);
    pixelOffset = U32(head + 10);
    // Both are unsigned, so an offset beyond the stated size has to give 0 here instead of
    // wrapping to a huge count.
    pixelWanted = fileSize > pixelOffset ? fileSize - pixelOffset : 0;
    const uint32_t infoSize = U32(info);
    // The casts bring back the sign. A negative height marks rows stored from the top down.
    const auto width = static_cast<int32_t>(U32(info + 4));
    const auto height = static_cast<int32_t>(U32(info + 8));
    layout.bitCount = U16(info + 14);
    const uint32_t compression = U32(info + 16);
    const uint32_t coloursUsed = U32(info + 32);
    // A later header's extra bytes; bit-field masks open them.
    std::vector<uint8_t> extra;
    // Read even when no mask is wanted, so that the file stands at the colour table afterwards. A
    // 124-byte header has 84 bytes here.
    if (infoSize > kInfoHeaderSize && infoSize <= kLargestInfoHeader) {
        extra.resize(infoSize - kInfoHeaderSize);
        if (file.Read(extra.data(), static_cast<int32_t>(extra.size())) !=
            static_cast<int32_t>(extra.size())) {
            return EBitmapRead::kShortHeader;
        }
    }
    const bool fields =
        compression == kCompressionBitFields && (layout.bitCount == 16 || layout.bitCount == 32);
    // Any other compression is refused, and so are bit fields at a depth other than 16 or 32.
    if (compression != kCompressionNone && !fields) {
        return EBitmapRead::kUnreadable;
    }
    if (fields) {
        // After a 40-byte header extra is empty and the three masks, 4 bytes each, follow in the
        // file. A longer header carries them as its first extra bytes.
        if (extra.size() < 12) {
            extra.resize(12);
            if (file.Read(extra.data(), 12) != 12) {
                return EBitmapRead::kShortHeader;
            }
        }
        for (int i = 0; i < 3; ++i) {
            layout.masks[i] = U32(extra.data() + 4 * i);
        }
    } else if (layout.bitCount == 16) {
        // Without masks of its own, a 16-bit pixel has five bits for each channel and an unused
        // top bit.
        layout.masks[0] = 0x7C00;
        layout.masks[1] = 0x03E0;
        layout.masks[2] = 0x001F;
    } else if (layout.bitCount == 32) {
        layout.masks[0] = 0xFF0000;
        layout.masks[1] = 0x00FF00;
        layout.masks[2] = 0x0000FF;
    }
    switch (layout.bitCount) {
        case 1:
        case 4:
        case 8: {
            const uint32_t full = 1u << layout.bitCount;
            // A count of 0, or one that is not below the full size, means a full table: 8 bits
            // with a count of 0 reads 256 entries, 1024 bytes.
            const uint32_t entries = coloursUsed > 0 && coloursUsed < full ? coloursUsed : full;
            std::vector<uint8_t> table(entries * 4);
            if (file.Read(table.data(), static_cast<int32_t>(table.size())) !=
                static_cast<int32_t>(table.size())) {
                return EBitmapRead::kShortHeader;
            }
            for (uint32_t i = 0; i < entries; ++i) {
                // An entry is blue, green, red and a fourth byte that is not used.
                layout.palette.push_back(qRgb(table[4 * i + 2], table[4 * i + 1], table[4 * i]));
            }
            break;
        }
        case 16:
        case 24:
        case 32:
            break;
        default:
            return EBitmapRead::kShortHeader;
    }
    // INT32_MIN has no positive counterpart in 32 bits, so it must be turned away before
    // std::abs(height) below. The product is taken in 64 bits, where two 32-bit sides cannot
    // overflow.
    if (width <= 0 || height == 0 || height == INT32_MIN ||
        int64_t{width} * std::abs(int64_t{height}) > kMostPixels) {
        return EBitmapRead::kShortHeader;
    }
    layout.width = width;
    layout.height = std::abs(height);
    layout.topDown = height < 0;
    // Rows are padded to a multiple of 4 bytes. Five pixels of 24 bits are 120 bits; (120 + 31) /
    // 32 * 4 gives 16 bytes, of which 15 hold pixels.
    layout.rowBytes = (int64_t{width} * layout.bitCount + 31) / 32 * 4;
    return EBitmapRead::kPicture;
}

void DeleteHandedOverBitmap(const char* path) {
    if (path != nullptr && IsRegularFile(path, 'e')) {
        DeletePath(path);
    }
}

void EnsureBitmapTemplate() {
    // Looked up first, so that a second preview does not register the template again.
    if (NBFindTemplate(kBitmapPreviewTemplate) == nullptr) {
        NBRegisterBitmapPreviewTemplate();
    }
}

// A null title leaves the prefix alone.
CNBString BitmapTitleOf(const char* title) {
    CNBString text(kBitmapTitlePrefix);
    if (title != nullptr) {
        text += title;
    }
    return text;
}

void BuildBitmapPreview(QWidget& view) {
    const CNBDialogUnits units(view.font());
    // The page-view control; the view makes it a CBitmapWnd.
    auto* page = new QWidget(&view);
    // LoadBitmapFile finds the control to replace by this id.
    NBSetControlId(page, kIdBitmapPreviewPage);
    page->setGeometry(units.ToPixels(QRect(0, 0, 400, 280)));
}

}  // namespace nb_bitmap_preview

using namespace nb_bitmap_preview;

void NBRegisterBitmapPreviewTemplate() {
    NBRegisterTemplate(kBitmapPreviewTemplate, {"", QSize(400, 280), BuildBitmapPreview});
}

EBitmapRead NBReadWindowsBitmap(const char* path, QImage& image) {
    // Cleared first, so that each refusal below leaves a null image, which is what LoadBitmapFile
    // tests.
    image = QImage();
    CNBFile file(path);
    if (path == nullptr || !file.OpenRead()) {
        return EBitmapRead::kUnreadable;
    }
    uint32_t wanted = 0;
    uint32_t offset = 0;
    CBitmapLayout layout;
    const EBitmapRead header = ReadLayout(file, wanted, offset, layout);
    if (header != EBitmapRead::kPicture) {
        return header;
    }
    // The pixels where the header puts them, when that lies past the table.
    const int64_t length = file.GetLength();
    int64_t position = file.Tell();
    // An offset that points back into the headers or past the end of the file is ignored, and the
    // pixels are read from where the colour table ended.
    if (offset >= position && offset <= length && file.Seek(offset)) {
        position = offset;
    }
    const int64_t needed = layout.rowBytes * layout.height;
    // The smaller of what the header claims and what the picture takes. At 100 x 100 with 24 bits
    // a row has 300 bytes, so 30000 are read even if 40000 are claimed.
    const int64_t want = std::min<int64_t>(wanted, needed);
    // A picture of 8000 x 4000 has 32000000 pixels, below the general limit but above the one for
    // cut files, so it loads only with all its data there.
    if (length - position < needed && int64_t{layout.width} * layout.height > kMostPixelsCut) {
        return EBitmapRead::kShortHeader;
    }
    std::vector<uint8_t> pixels(
        static_cast<size_t>(std::clamp<int64_t>(std::min(want, length - position), 0, want)));
    // The pixel limit and at most four bytes a pixel keep the size within 2^28, so the int32_t
    // cast holds.
    const int32_t read =
        pixels.empty() ? 0 : file.Read(pixels.data(), static_cast<int32_t>(pixels.size()));
    // A failed read counts as no bytes, which gives a black picture reported as kShortPixels when
    // bytes were wanted.
    pixels.resize(static_cast<size_t>(std::max(read, 0)));
    image = Decode(layout, pixels);
    return static_cast<int64_t>(pixels.size()) < want ? EBitmapRead::kShortPixels
                                                      : EBitmapRead::kPicture;
}

// ---------------------------------------------------------------- CBitmapWnd

CBitmapWnd::CBitmapWnd(QWidget* parent) : QAbstractScrollArea(parent) {
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
        bar->setSingleStep(kBitmapLineStep);
        // The picture moves when the thumb is let go, not while it is dragged.
        bar->setTracking(false);
    }
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

// Only the pointer is kept: the caller must keep the pixmap alive, and call again when the picture
// changes so that the ranges follow its size.
void CBitmapWnd::SetBitmap(const QPixmap* bitmap, int32_t width, int32_t height) {
    m_pBitmap = bitmap;
    m_nWidth = std::max(width, 0);
    m_nHeight = std::max(height, 0);
    SetRanges();
    viewport()->update();
}

int32_t CBitmapWnd::GetScrollX() const {
    return horizontalScrollBar()->value();
}

int32_t CBitmapWnd::GetScrollY() const {
    return verticalScrollBar()->value();
}

void CBitmapWnd::SetRanges() {
    // A picture 500 wide in a viewport of 300 scrolls from 0 to 200; one that fits gets 0 to 0,
    // and its bar goes. A page is half the viewport across but a whole one down.
    const QSize client = viewport()->size();
    // setRange clamps the position into the new range and keeps it.
    horizontalScrollBar()->setRange(0, std::max(0, m_nWidth - client.width()));
    verticalScrollBar()->setRange(0, std::max(0, m_nHeight - client.height()));
    horizontalScrollBar()->setPageStep(std::max(1, client.width() / 2));
    verticalScrollBar()->setPageStep(std::max(1, client.height()));
}

void CBitmapWnd::paintEvent(QPaintEvent* event) {
    (void)event;
    if (m_pBitmap == nullptr || m_pBitmap->isNull()) {
        return;
    }
    QPainter painter(viewport());
    const QSize client = viewport()->size();
    // Cut to the picture's size, so it is drawn unscaled from the top left corner and the rest of
    // the viewport stays as background.
    const QRect source(GetScrollX(), GetScrollY(), std::min(client.width(), m_nWidth),
                       std::min(client.height(), m_nHeight));
    painter.drawPixmap(QPoint(0, 0), *m_pBitmap, source);
}

void CBitmapWnd::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The ranges depend on the viewport. Enlarging it can pull the scroll position back, so the
    // whole picture is painted again.
    SetRanges();
    viewport()->repaint();
}

// Qt calls this when a bar's value has changed, so the repaint already draws from the new
// position.
void CBitmapWnd::scrollContentsBy(int dx, int dy) {
    viewport()->scroll(dx, dy);
    viewport()->repaint();
}

// ---------------------------------------------------------------- the shared part

void CBitmapPreviewContent::Bind(QWidget* view) {
    m_pView = view;
    // Gives the first OnSize a size to measure its difference from.
    m_lastSize = view->size();
}

bool CBitmapPreviewContent::LoadBitmapFile(const char* path, bool deleteAfterLoading) {
    m_bDeleteAfterLoading = deleteAfterLoading;
    // Made here, not while the frame initialises its views: the page
    // control it replaces goes.
    if (m_pWnd == nullptr && m_pView != nullptr) {
        auto* wnd = new CBitmapWnd;
        if (SubclassChildControl(m_pView, kIdBitmapPreviewPage, wnd)) {
            m_pWnd = wnd;
        } else {
            // Without a page control to take over, the new one is dropped and the file is still
            // loaded, just not shown.
            delete wnd;
        }
    }
    QImage image;
    const EBitmapRead read = NBReadWindowsBitmap(path, image);
    // Handed over to be forgotten: gone whether or not a picture came out.
    if (deleteAfterLoading) {
        DeleteHandedOverBitmap(path);
    }
    // Short pixel data gets the box and is still shown, since its image is not null. For
    // kUnreadable there is no box, only the false result.
    if (read == EBitmapRead::kEmpty) {
        NBMessageBox(kBitmapFileEmpty, kMbIconExclamation);
    } else if (read == EBitmapRead::kShortHeader || read == EBitmapRead::kShortPixels) {
        NBMessageBox(kBitmapFileShort, kMbIconExclamation);
    }
    if (image.isNull()) {
        return false;
    }
    // The size is taken before the image is moved into the pixmap. The control gets the address of
    // m_bitmap, so the pixmap must be in place first.
    m_nWidth = image.width();
    m_nHeight = image.height();
    m_bitmap = QPixmap::fromImage(std::move(image));
    if (m_pWnd != nullptr) {
        m_pWnd->SetBitmap(&m_bitmap, m_nWidth, m_nHeight);
    }
    return true;
}

void CBitmapPreviewContent::OnSize(QSize size) {
    // The control changes by the same amount as the view, which keeps its margins: a view going
    // from 400 to 450 wide widens it by 50.
    if (m_pWnd != nullptr && m_lastSize.isValid()) {
        GrowWindowBy(m_pWnd, size.width() - m_lastSize.width(),
                     size.height() - m_lastSize.height());
    }
    m_lastSize = size;
}

// ---------------------------------------------------------------- the views

void CBMPPreviewView::AttachToFrame(TViewFrame* frame) {
    // Null when the frame is of another type; loading then leaves the title alone.
    m_pWindow = dynamic_cast<CBMPPreviewWindow*>(frame);
}

bool CBMPPreviewView::LoadBitmapFile(const char* path, bool deleteAfterLoading) {
    const bool loaded = m_content.LoadBitmapFile(path, deleteAfterLoading);
    if (loaded && m_pWindow != nullptr) {
        m_pWindow->SetTitle(m_pWindow->GetWindowTitle().GetText());
    }
    return loaded;
}

void CBMPDialogPreviewView::AttachToFrame(TViewFrame* frame) {
    m_pDialog = dynamic_cast<CBMPPreviewDialog*>(frame);
}

bool CBMPDialogPreviewView::LoadBitmapFile(const char* path, bool deleteAfterLoading) {
    const bool loaded = m_content.LoadBitmapFile(path, deleteAfterLoading);
    if (loaded && m_pDialog != nullptr) {
        m_pDialog->SetTitle(m_pDialog->GetDialogTitle().GetText());
    }
    return loaded;
}

void CBMPDialogPreviewView::keyPressEvent(QKeyEvent* event) {
    // An ignored key event goes on to the parent widget, so the dialog around the view gets to act
    // on Escape.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    CBitmapPreviewViewOf::keyPressEvent(event);
}

// ---------------------------------------------------------------- the frames

CBMPPreviewWindow::CBMPPreviewWindow() {
    SetViewTemplateId(kBitmapPreviewTemplate);
}

CBMPPreviewDialog::CBMPPreviewDialog(const char* title, const char* path, bool deleteAfterLoading,
                                     QWidget* parent)
    : TDialogWindow(parent),
      m_strTitle(title),
      m_strPath(path),
      m_bDeleteAfterLoading(deleteAfterLoading) {
    SetViewTemplateId(kBitmapPreviewTemplate);
}

int32_t CBMPPreviewDialog::ReservedHook(int32_t value) {
    (void)value;
    // Open comes before the load, which needs the view's page control in order to replace it. The
    // load's result is not looked at: the title is set and 1 returned either way.
    NBCentreViewerOnMainWindow(*this,
                               parentWidget() != nullptr ? parentWidget()->window() : nullptr);
    Open();
    PlaceWindow();
    m_view.LoadBitmapFile(m_strPath.GetText(), m_bDeleteAfterLoading);
    SetTitle(m_strTitle.GetText());
    return 1;
}

// ---------------------------------------------------------------- opening

CBMPPreviewWindow* OpenBitmapPreviewWindow(const char* title, const char* path,
                                           bool deleteAfterLoading) {
    EnsureBitmapTemplate();
    auto* window = new CBMPPreviewWindow;
    window->SetWindowTitle(BitmapTitleOf(title).GetText());
    if (!window->Open()) {
        delete window;
        // No load will follow to delete the file that was handed over, so it is done here.
        if (deleteAfterLoading) {
            DeleteHandedOverBitmap(path);
        }
        return nullptr;
    }
    // The template's size is where the window starts, not its least.
    window->SetZazizSizes(QPoint(TViewFrame::kNoLimit, TViewFrame::kNoLimit),
                          QPoint(TViewFrame::kNoLimit, TViewFrame::kNoLimit));
    window->SetTitle(window->GetWindowTitle().GetText());
    CBMPPreviewView& view = window->GetPreviewView();
    view.LoadBitmapFile(path, deleteAfterLoading);
    window->PlaceWindow();
    if (!window->isMaximized()) {
        // Wide and high enough for the whole picture, within 620 x 430.
        const QSize frame = window->size();
        // What the frame takes beyond its view, added to the picture's size to get the outer size
        // needed.
        const QSize chrome = frame - view.size();
        const QSize needed =
            QSize(view.GetContent().GetBitmapWidth(), view.GetContent().GetBitmapHeight()) +
            chrome + QSize(kFrameAllowance, kFrameAllowance);
        // Keeps the current size if it lies between bound and need, else moves it to the nearer of
        // them. With bound 620, a width of 400 becomes 500 for a need of 500 and 620 for a need of
        // 900, and stays 400 for a need of 300.
        const auto fit = [](int current, int bound, int need) {
            return std::clamp(current, std::min(bound, need), std::max(bound, need));
        };
        window->resize(fit(frame.width(), kHtmlPreviewFrameSize.width(), needed.width()),
                       fit(frame.height(), kHtmlPreviewFrameSize.height(), needed.height()));
    }
    return window;
}

void ShowBitmapPreview(const char* title, const char* path, bool deleteAfterLoading) {
    EnsureBitmapTemplate();
    // The active window becomes the parent, and ReservedHook centres the dialog by it. The file is
    // loaded there too, not here.
    CBMPPreviewDialog dialog(BitmapTitleOf(title).GetText(), path, deleteAfterLoading,
                             QApplication::activeWindow());
    dialog.DoModal();
}

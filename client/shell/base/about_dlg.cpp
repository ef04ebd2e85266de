/*
 * Shows a picture with the version text over it, either as a timed splash or as a modal box. The
 * constructor only creates the controls at dialog-unit sizes; the first showEvent calls
 * InitDialog, which loads the picture and settles size and position. The choice of picture and of
 * OK button must therefore be made before the box is first shown. ShowSplash pumps events itself,
 * since no main loop is running yet, while ShowAbout leaves that to NBRunModal.
 */
#include "client/shell/base/about_dlg.h"

#include <thread>

#include <QApplication>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/resources.h"

// The picture lives in this library's resources, which a static link keeps
// only when something names them.
static void NBInitAboutResources() {
    Q_INIT_RESOURCE(about);
}

CNBString NBAboutVersionText() {
    CNBString text("version ");
    text += NBFileVersion();
    return text;
}

CTransparentText::CTransparentText(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setAttribute(Qt::WA_TranslucentBackground);
}

// Measuring and painting both take the parent's font from here, so the position GetTextLeft
// computes fits the text that paintEvent draws.
QFont CTransparentText::TextFont() const {
    return parentWidget() != nullptr ? parentWidget()->font() : font();
}

// In a label 200 wide, a text 80 wide starts at 120 when right-aligned and at 60 when centred. A
// text wider than the label gives a negative start in both cases.
int32_t CTransparentText::GetTextLeft() const {
    const int32_t textWidth = QFontMetrics(TextFont()).horizontalAdvance(text());
    if ((alignment() & Qt::AlignRight) != 0) {
        return width() - textWidth;
    }
    if ((alignment() & Qt::AlignHCenter) != 0) {
        return (width() - textWidth) / 2;
    }
    return 0;
}

void CTransparentText::paintEvent(QPaintEvent* event) {
    (void)event;
    QPainter painter(this);
    painter.setFont(TextFont());
    painter.setPen(palette().color(QPalette::WindowText));
    // From the top, unclipped, nothing behind it.
    painter.drawText(GetTextLeft(), QFontMetrics(TextFont()).ascent(), text());
}

CAboutDlg::CAboutDlg(QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::FramelessWindowHint), m_pMainWindow(mainWindow) {
    NBInitAboutResources();
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    setFont(font);
    const CNBDialogUnits units(font);
    resize(units.ToPixelsX(252), units.ToPixelsY(153));

    m_pOk = new CNBButton(this);
    m_pOk->setText(QStringLiteral("OK"));
    NBSetControlId(m_pOk, 1);
    m_pOk->setGeometry(units.ToPixels(QRect(197, 136, 51, 14)));
    m_pOk->setDefault(true);
    connect(m_pOk, &QPushButton::clicked, this, &QDialog::accept);

    m_pVersion = new CTransparentText(this);
    NBSetControlId(m_pVersion, kIdVersion);
    m_pVersion->setGeometry(units.ToPixels(QRect(12, 84, 80, 8)));
}

CAboutDlg::~CAboutDlg() = default;

void CAboutDlg::SetVersionText(const CNBString& text) {
    m_strVersion = text;
    m_pVersion->setText(NBToQString(text));
}

void CAboutDlg::SetPicture(int32_t bitmapId, int32_t versionId) {
    m_nBitmapId = bitmapId;
    NBSetControlId(m_pVersion, versionId);
}

void CAboutDlg::InitDialog() {
    if (QWidget* hidden = NBFindControl(this, kIdHidden)) {
        hidden->hide();
    }
    m_pOk->setVisible(m_bWithOkButton);
    m_bitmap = NBLoadBitmap(m_nBitmapId);
    if (!m_bitmap.isNull()) {
        const int32_t width = m_bitmap.width();
        const int32_t height = m_bitmap.height();
        // For a picture 290 high and a button 20 high, the button's top is at 264. The box is 294
        // high with the button and 268 without it, which cuts off the strip where the button would
        // be. Without a picture the constructor's sizes stay.
        m_pOk->move(width - m_pOk->width() - 12, height - m_pOk->height() - 6);
        setFixedSize(width, m_bWithOkButton ? height + 4 : height - m_pOk->height() - 2);
    }
    QRect over;
    if (m_pMainWindow != nullptr) {
        over = m_pMainWindow->frameGeometry();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        over = screen->availableGeometry();
    }
    if (over.isValid()) {
        // Must follow setFixedSize, because the centring uses the final width and height.
        move(over.center() - QPoint(width() / 2, height() / 2));
    }
}

void CAboutDlg::showEvent(QShowEvent* event) {
    if (!m_bInitialised) {
        m_bInitialised = true;
        InitDialog();
    }
    QDialog::showEvent(event);
}

void CAboutDlg::paintEvent(QPaintEvent* event) {
    (void)event;
    QPainter painter(this);
    // With the OK button the box is four pixels taller than the picture, and this fill is what
    // shows in that strip.
    painter.fillRect(rect(), Qt::white);
    painter.drawPixmap(0, 0, m_bitmap);
}

void CAboutDlg::ShowSplash(const Clock& now) {
    CAboutDlg splash;
    splash.SetVersionText(NBAboutVersionText());
    splash.SetWithOkButton(false);
    splash.show();
    // Before the main window and its timers exist; input waits until after.
    constexpr auto kFlags = QEventLoop::ExcludeUserInputEvents;
    const auto exposeBy = now() + kSplashExposeBound;
    // The native window may not be exposed straight after show(), and painting before that might
    // not be seen. If it is still not exposed at the bound, the splash is painted and held all the
    // same.
    while ((splash.windowHandle() == nullptr || !splash.windowHandle()->isExposed()) &&
           now() < exposeBy) {
        QApplication::processEvents(kFlags, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    splash.repaint();
    // The hold is counted from after the repaint, so time spent waiting for exposure does not
    // shorten it.
    const auto holdUntil = now() + kSplashHold;
    for (auto at = now(); at < holdUntil; at = now()) {
        QApplication::processEvents(kFlags, 10);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(holdUntil - at);
        // Sleeps no longer than the time left at the start of the pass: with 4 ms to go it sleeps
        // 4 ms, not 10. Without the sleep the loop would spin, as processEvents returns once no
        // events are pending.
        std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(10)));
    }
}

int32_t CAboutDlg::ShowAbout(QWidget* mainWindow) {
    CAboutDlg box(mainWindow);
    box.SetVersionText(NBAboutVersionText());
    box.SetWithOkButton(true);
    return NBRunModal(box);
}

/*
 * Turns style-based message boxes, a progress box and desktop requests into Qt widgets. Masks
 * split the style word into buttons, icon and default button; each button carries its answer as a
 * control id, which is read back from the clicked button after the modal run. Boxes built from a
 * list of labels do without ids and answer with an index. The desktop seam installs itself on
 * construction and puts the one before it back on destruction, so nested seams have to be
 * destroyed in reverse order of creation.
 */
#include "client/shell/base/qt_seams.h"

#include <algorithm>

#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>

#include "client/shell/base/app_base.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/resources.h"

namespace nb_qt_seams {

constexpr char kAppName[] = "Nimbra";

struct BoxButton {
    QMessageBox::StandardButton button;
    int32_t answer;
};

// The buttons of each style, left to right; an unknown style is OK alone.
const std::vector<BoxButton>& ButtonsOf(uint32_t style) {
    // The button bits of the style index this table, so the order of the rows carries meaning: row
    // 4 is Yes and No. It is static because the function hands out a reference to a row.
    static const std::vector<BoxButton> kRows[] = {
        {{QMessageBox::Ok, kIdOk}},
        {{QMessageBox::Ok, kIdOk}, {QMessageBox::Cancel, kIdCancel}},
        {{QMessageBox::Abort, kIdAbort},
         {QMessageBox::Retry, kIdRetry},
         {QMessageBox::Ignore, kIdIgnore}},
        {{QMessageBox::Yes, kIdYes}, {QMessageBox::No, kIdNo}, {QMessageBox::Cancel, kIdCancel}},
        {{QMessageBox::Yes, kIdYes}, {QMessageBox::No, kIdNo}},
        {{QMessageBox::Retry, kIdRetry}, {QMessageBox::Cancel, kIdCancel}},
    };
    const uint32_t buttons = style & kMbButtonsMask;
    // There are six rows, so button bits of 6 or more give row 0.
    return kRows[buttons < std::size(kRows) ? buttons : 0];
}

// Looks at the icon bits alone, so the button and default-button bits in the same word do not
// disturb the choice.
QMessageBox::Icon IconOf(uint32_t style) {
    switch (style & kMbIconMask) {
        case kMbIconStop:
            return QMessageBox::Critical;
        case kMbIconQuestion:
            return QMessageBox::Question;
        case kMbIconExclamation:
            return QMessageBox::Warning;
        case kMbIconInformation:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

// A modal dialog comes first, so that a box raised while one is open becomes its child and stacks
// above it. Null when the program has no active window; the box then has no parent.
QWidget* ActiveWindow() {
    QWidget* modal = QApplication::activeModalWidget();
    return modal != nullptr ? modal : QApplication::activeWindow();
}

}  // namespace nb_qt_seams

using namespace nb_qt_seams;

// ------------------------------------------------------------ message box

std::unique_ptr<QMessageBox> NBMakeMessageBox(const char* text, uint32_t style,
                                              const char* helpPage, QWidget* parent) {
    // The unique_ptr owns the box even when it has a parent: deleting it takes it out of the
    // parent's children, so it is not deleted twice.
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowTitle(QString::fromLatin1(kAppName));
    box->setIcon(IconOf(style));
    // Texts come from servers and files as often as from the program.
    box->setTextFormat(Qt::PlainText);
    box->setText(NBToQString(text != nullptr ? text : ""));
    const std::vector<BoxButton>& buttons = ButtonsOf(style);
    std::vector<QPushButton*> made;
    for (const BoxButton& spec : buttons) {
        QPushButton* button = box->addButton(spec.button);
        // The id doubles as the answer: NBMessageBoxAnswer reads it back from the clicked button.
        NBSetControlId(button, spec.answer);
        made.push_back(button);
    }
    // The default-button bits become a zero-based index: kMbDefButton2 gives 1, the second button.
    // An index past the row, as kMbDefButton3 with a lone OK, falls back to the first button.
    const size_t defaultIndex = (style & kMbDefButtonMask) >> 8;
    box->setDefaultButton(made[defaultIndex < made.size() ? defaultIndex : 0]);
    if (helpPage != nullptr) {
        // Added after the default is set and kept out of `made`, so the style's default index
        // cannot land on Help.
        QPushButton* help = box->addButton(QMessageBox::Help);
        NBSetControlId(help, kIdHelp);
        // Every button of the box's row closes it; Help must not.
        QObject::disconnect(help, &QAbstractButton::clicked, box->findChild<QDialogButtonBox*>(),
                            nullptr);
        // Copied because the lambda lives as long as the box, which may be longer than the
        // caller's text.
        const std::string page = helpPage;
        QObject::connect(help, &QAbstractButton::clicked, box.get(),
                         [page] { NBWinHelp(page.c_str()); });
    }
    return box;
}

// Falls back to the style's default answer when no button was clicked, when the clicked one has id
// 0, or when it is Help. Call it while the box still exists, since the answer is read from the
// button itself.
int32_t NBMessageBoxAnswer(const QMessageBox& box, uint32_t style) {
    const QAbstractButton* clicked = box.clickedButton();
    const int32_t id = clicked != nullptr ? NBGetControlId(clicked) : 0;
    return id != 0 && id != kIdHelp ? id : NBDefaultMessageBoxAnswer(style);
}

namespace nb_qt_seams {

int32_t RunMessageBox(QMessageBox& box, uint32_t style) {
    // raise and activateWindow need a window that is already shown, so the box is shown here,
    // ahead of the modal run.
    if ((style & kMbSetForeground) != 0) {
        box.show();
        box.raise();
        box.activateWindow();
    }
    NBRunModal(box);
    return NBMessageBoxAnswer(box, style);
}

}  // namespace nb_qt_seams

int32_t CNBQtMessageBox::Show(const char* text, uint32_t style, int32_t helpTopic,
                              const char* helpPage) {
    (void)helpTopic;
    // The topic number plays no part; a page alone decides whether the box gets a Help button.
    std::unique_ptr<QMessageBox> box = NBMakeMessageBox(text, style, helpPage, ActiveWindow());
    return RunMessageBox(*box, style);
}

int32_t CNBQtMessageBox::ShowWithCaption(const char* text, uint32_t style, const char* caption) {
    std::unique_ptr<QMessageBox> box = NBMakeMessageBox(text, style, nullptr, ActiveWindow());
    // No caption of its own: the program's name, as any other box.
    if (caption != nullptr && caption[0] != '\0') {
        box->setWindowTitle(NBToQString(caption));
    }
    return RunMessageBox(*box, style);
}

// Answers with the position of the clicked button: 0 for the first, 1 for the second, and 2 for
// any later button as well as for a box closed without a choice.
int32_t CNBQtMessageBox::ShowWithButtons(const char* text, int32_t icon, const char* caption,
                                         const std::vector<std::string>& buttons,
                                         int32_t defaultIndex, int32_t escapeIndex) {
    QMessageBox box(ActiveWindow());
    box.setWindowTitle(NBToQString(caption != nullptr ? caption : ""));
    // The number is taken as Qt's own icon value, not as style bits: 3 shows Critical, while 7 is
    // out of range and shows no icon.
    box.setIcon(icon >= QMessageBox::NoIcon && icon <= QMessageBox::Question
                    ? static_cast<QMessageBox::Icon>(icon)
                    : QMessageBox::NoIcon);
    box.setTextFormat(Qt::PlainText);
    box.setText(NBToQString(text != nullptr ? text : ""));
    std::vector<QPushButton*> made;
    for (const std::string& label : buttons) {
        // One role for all keeps them in the given order and lets Qt pick
        // no escape button of its own.
        made.push_back(box.addButton(NBToQString(label.c_str()), QMessageBox::ActionRole));
    }
    // Gives null for an index outside the list, so -1 leaves the default or the escape button
    // unassigned.
    const auto at = [&made](int32_t index) -> QPushButton* {
        return index >= 0 && index < static_cast<int32_t>(made.size()) ? made[index] : nullptr;
    };
    if (QPushButton* button = at(defaultIndex)) {
        box.setDefaultButton(button);
    }
    if (QPushButton* button = at(escapeIndex)) {
        box.setEscapeButton(button);
    }
    NBRunModal(box);
    // clickedButton is null when nothing was pressed; the search then ends at made.end() and the
    // answer is 2.
    const auto clicked = std::find(made.begin(), made.end(), box.clickedButton());
    const auto index = static_cast<int32_t>(clicked - made.begin());
    return clicked != made.end() && index < 2 ? index : 2;
}

// ------------------------------------------------------------ progress

CNBQtProgressDialog::CNBQtProgressDialog(const char* text, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_pText(new QLabel(this)) {
    setWindowTitle(QString::fromLatin1(kAppName));
    // Modeless, so the constructor returns with the box on the screen and the caller's work goes
    // on.
    setModal(false);
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(167), units.ToPixelsY(46));
    NBSetControlId(m_pText, kTextId);
    m_pText->setTextFormat(Qt::PlainText);
    m_pText->setAlignment(Qt::AlignCenter);
    // The line sits in the middle of the 46 units of height: 19 above, 8 for the text, 19 below.
    m_pText->setGeometry(units.ToPixels(QRect(0, 19, 167, 8)));
    // Installed on the label, not on the dialog, so that the label's own paint events are counted.
    m_pText->installEventFilter(this);
    m_pText->setText(NBToQString(text != nullptr ? text : ""));
    if (parent != nullptr) {
        // Makes the two centres meet: subtracting this box's own centre moves its corner up and
        // left by half its size. rect() has to be final by now, so setFixedSize comes earlier.
        move(parent->geometry().center() - rect().center());
    }
    show();
    repaint();
}

void CNBQtProgressDialog::SetText(const char* text) {
    m_pText->setText(NBToQString(text != nullptr ? text : ""));
    m_pText->repaint();
}

// Counts without consuming: the event goes on to the base class, and the label still paints
// itself. Returning true for a paint would leave the text blank.
bool CNBQtProgressDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pText && event->type() == QEvent::Paint) {
        ++m_nPaints;
    }
    return QDialog::eventFilter(watched, event);
}

// ------------------------------------------------------------ desktop

CNBQtDesktopSeam::CNBQtDesktopSeam() : m_pPrevious(NBSetDesktopSeam(this)) {}

CNBQtDesktopSeam::~CNBQtDesktopSeam() {
    NBSetDesktopSeam(m_pPrevious);
}

// The QPointer turns null when its window is destroyed, so the active window takes over instead of
// a dangling pointer. The result can still be null, which callers have to expect.
QWidget* CNBQtDesktopSeam::MainWindow() const {
    return m_pMainWindow != nullptr ? m_pMainWindow.data() : QApplication::activeWindow();
}

std::unique_ptr<CNBProgressDialog> CNBQtDesktopSeam::CreateProgressDialog(const char* text) {
    return std::make_unique<CNBQtProgressDialog>(text, MainWindow());
}

bool CNBQtDesktopSeam::IsMainWindowInForeground() {
    QWidget* main = MainWindow();
    return main != nullptr && main->isActiveWindow();
}

void CNBQtDesktopSeam::ActivateMainWindow() {
    QWidget* main = MainWindow();
    if (main == nullptr) {
        return;
    }
    // Restored first, because raise alone does not bring back a minimized window.
    if (main->isMinimized()) {
        main->showNormal();
    }
    main->raise();
    main->activateWindow();
}

void CNBQtDesktopSeam::RestorePreviousForeground() {
    // The window system gives the focus back when the box closes; a program
    // may not take another program's window to the front here.
}

// Both checks come before m_pTray is touched: a failure leaves an earlier icon in place, while
// success replaces and destroys it.
bool CNBQtDesktopSeam::AddTrayIcon(int32_t iconId, const char* tip) {
    const QIcon icon = NBLoadIcon(iconId);
    if (!QSystemTrayIcon::isSystemTrayAvailable() || icon.isNull()) {
        return false;
    }
    m_pTray = std::make_unique<QSystemTrayIcon>(icon);
    m_pTray->setToolTip(NBToQString(tip != nullptr ? tip : ""));
    QObject::connect(m_pTray.get(), &QSystemTrayIcon::activated, m_pTray.get(),
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         // m_trayClick is read at the moment of the click, so the handler may be
                         // set or changed after the icon was added. The test for an empty handler
                         // matters, since calling an empty std::function throws.
                         if (reason != QSystemTrayIcon::Unknown && m_trayClick) {
                             m_trayClick();
                         }
                     });
    m_pTray->show();
    return true;
}

// Swaps the picture in place, so the tooltip and the click connection stay. False when no icon was
// added or the id loads nothing.
bool CNBQtDesktopSeam::ChangeTrayIcon(int32_t iconId) {
    const QIcon icon = NBLoadIcon(iconId);
    if (m_pTray == nullptr || icon.isNull()) {
        return false;
    }
    m_pTray->setIcon(icon);
    return true;
}

bool CNBQtDesktopSeam::DeleteTrayIcon() {
    if (m_pTray == nullptr) {
        return false;
    }
    // A click removes the icon from inside the icon's own signal.
    m_pTray->hide();
    // release empties m_pTray at once, so a second call returns false and a new icon can be added,
    // while the old object lives on until the event loop deletes it.
    m_pTray.release()->deleteLater();
    return true;
}

void CNBQtDesktopSeam::PlaySoundResource(int32_t soundId) {
    // The widgets have no sound player: the desktop's bell stands for it.
    (void)soundId;
    QApplication::beep();
}

void CNBQtDesktopSeam::PlaySystemSound(const char* name) {
    (void)name;
    // The name makes no difference: each system sound is the same beep.
    QApplication::beep();
}

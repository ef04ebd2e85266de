/*
 * Checks the about box in both its forms and the label drawn over it. The modal tests queue a step
 * on a CNBScriptedModalRunner before calling ShowAbout, and the step inspects or closes the dialog
 * while that call is still running. The splash test passes in a clock of its own, which both moves
 * time on and observes the window from inside ShowSplash. The label test reads pixels from a
 * grabbed image.
 */
#include "client/shell/base/about_dlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QWindow>

#include "client/widgets/control_id.h"
#include "client/widgets/widget_test_input.h"
#include "tests/support/scripted_modal_runner.h"

namespace nb_about_dlg_test {

// The client picture's size in pixels. Expected box sizes are derived from it, such as 290 + 4 =
// 294 for the modal height, so a new picture means new values here.
constexpr int32_t kPictureWidth = 371;
constexpr int32_t kPictureHeight = 290;

QWidget* OkOf(QDialog& dialog) {
    return NBFindControl(&dialog, 1);
}

TEST(AboutDlg, TheVersionTextNamesTheBuildsVersion) {
    EXPECT_STREQ(NBFileVersion(), "7.0.3");
    EXPECT_STREQ(NBAboutVersionText().GetText(), "version 7.0.3");
}

TEST(AboutDlg, TheModalBoxIsFourPixelsTallerThanThePictureWithOkInItsCorner) {
    QWidget main;
    main.setGeometry(100, 80, 900, 700);
    QSize size;
    QRect ok;
    bool okShown = false;
    QString version;
    QPoint centre;
    CNBScriptedModalRunner runner;
    // The box is a local of ShowAbout and is gone when that returns, so the step copies out
    // everything the checks below need.
    runner.Queue([&](QDialog& dialog) {
        size = dialog.size();
        ok = OkOf(dialog)->geometry();
        okShown = OkOf(dialog)->isVisible();
        version = qobject_cast<QLabel*>(NBFindControl(&dialog, CAboutDlg::kIdVersion))->text();
        centre = dialog.geometry().center();
        dialog.accept();
    });
    EXPECT_EQ(CAboutDlg::ShowAbout(&main), 1);
    EXPECT_EQ(size, QSize(kPictureWidth, kPictureHeight + 4));
    EXPECT_TRUE(okShown);
    EXPECT_EQ(ok.topLeft(),
              QPoint(kPictureWidth - ok.width() - 12, kPictureHeight - ok.height() - 6));
    EXPECT_EQ(version, QStringLiteral("version 7.0.3"));
    // Integer halving can put the centres slightly apart. A 371 by 294 box over a main window
    // centred at (549, 429) is moved to (364, 282), and its own centre comes out at (549, 428).
    EXPECT_LE((centre - main.frameGeometry().center()).manhattanLength(), 2);
}

TEST(AboutDlg, EnterAndEscapeBothCloseTheBox) {
    struct Case {
        // The expected result for Escape is 2, whereas QDialog::Rejected is 0, so the results of
        // ShowAbout are not to be compared with Qt's own codes.
        int key;
        int32_t result;
    };
    for (const Case c :
         {Case{Qt::Key_Return, 1}, Case{Qt::Key_Enter, 1}, Case{Qt::Key_Escape, 2}}) {
        bool open = true;
        CNBScriptedModalRunner runner;
        runner.Queue([&](QDialog& dialog) {
            // Keys go to the focus widget as real input would, and to the dialog itself when
            // nothing has the focus.
            QWidget* target =
                QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &dialog;
            nb_widget_input::KeyClick(target, c.key);
            // The step never calls accept or reject, so a dialog no longer visible here was closed
            // by the key alone.
            open = dialog.isVisible();
        });
        EXPECT_EQ(CAboutDlg::ShowAbout(nullptr), c.result) << c.key;
        EXPECT_FALSE(open) << c.key;
        EXPECT_EQ(runner.LeftOpen(), 0) << c.key;
    }
}

TEST(AboutDlg, TheSplashShowsWithoutOkShorterThanThePictureAndIsGoneAfterHalfASecond) {
    using namespace std::chrono;
    // Each look at the clock moves it on 100 ms and notes the splash.
    steady_clock::time_point at = steady_clock::now();
    int32_t looks = 0;
    std::vector<QSize> sizes;
    bool okShown = false;
    bool exposed = false;
    // ShowSplash calls show() before its first look at the clock, so even that look can find the
    // splash. The 100 ms steps are added to a local time, so the hold ends after a fixed number of
    // looks whatever the machine's speed.
    const auto clock = [&] {
        ++looks;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* splash = qobject_cast<CAboutDlg*>(window); splash && splash->isVisible()) {
                sizes.push_back(splash->size());
                okShown = okShown || OkOf(*splash)->isVisible();
                exposed = exposed || (splash->windowHandle() != nullptr &&
                                      splash->windowHandle()->isExposed());
            }
        }
        at += milliseconds(100);
        return at;
    };
    CAboutDlg::ShowSplash(clock);
    ASSERT_FALSE(sizes.empty());
    CAboutDlg probe;
    probe.SetWithOkButton(false);
    // The probe is never shown, so its button has the height the constructor gave it. InitDialog
    // only moves the button, which makes this height valid for the splash too.
    const int32_t okHeight = OkOf(probe)->height();
    EXPECT_EQ(sizes.back(), QSize(kPictureWidth, kPictureHeight - okHeight - 2));
    EXPECT_FALSE(okShown);
    EXPECT_TRUE(exposed);
    // Held five steps of 100 ms, then destroyed.
    EXPECT_LE(looks, 12);
    for (QWidget* window : QApplication::topLevelWidgets()) {
        EXPECT_EQ(qobject_cast<CAboutDlg*>(window) != nullptr && window != &probe, false);
    }
}

TEST(TransparentText, TheTextIsPlacedByItsMeasuredWidthOverWhatLiesBelow) {
    QWidget parent;
    parent.resize(300, 40);
    parent.setAutoFillBackground(true);
    QPalette colours = parent.palette();
    colours.setColor(QPalette::Window, Qt::red);
    colours.setColor(QPalette::WindowText, Qt::black);
    parent.setPalette(colours);
    auto* text = new CTransparentText(&parent);
    // The label covers x 10 to 209 and y 10 to 29 of the parent, hence the 10 added to each
    // expected position below and the rows scanned.
    text->setGeometry(10, 10, 200, 20);
    text->setText(QStringLiteral("version 7.0.3"));
    const int32_t width = QFontMetrics(parent.font()).horizontalAdvance(text->text());

    struct Case {
        Qt::Alignment alignment;
        int32_t left;
    };
    for (const Case c : {Case{Qt::AlignLeft, 0}, Case{Qt::AlignRight, 200 - width},
                         Case{Qt::AlignHCenter, (200 - width) / 2}}) {
        text->setAlignment(c.alignment);
        EXPECT_EQ(text->GetTextLeft(), c.left) << c.alignment;
        const QImage shot = parent.grab().toImage();
        int32_t first = -1;
        int32_t last = -1;
        for (int32_t x = 0; x < 300; ++x) {
            for (int32_t y = 10; y < 30; ++y) {
                // The red background has a red value of 255 and the black text one near 0, so 128
                // separates them and skips the faintest edge pixels.
                if (shot.pixelColor(x, y).red() < 128) {
                    first = first < 0 ? x : first;
                    last = x;
                }
            }
        }
        EXPECT_GE(first, 10 + c.left) << c.alignment;
        EXPECT_LE(last, 10 + c.left + width) << c.alignment;
        // A glyph may begin a little to the right of its drawing position, so up to three pixels
        // are allowed.
        EXPECT_LE(first, 10 + c.left + 3) << c.alignment;
        EXPECT_EQ(shot.pixelColor(12, 28), QColor(Qt::red)) << "no background";
    }
}

}  // namespace nb_about_dlg_test

// The progress dialog: its set-up, closing refused without a cancel button
// until the work is done, and the label's shortening in the middle.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include "accountserver/admin/kh_progress_dlg.h"
#include "client/widgets/widget_test_input.h"
#include "common/nb_string.h"

namespace kh_progress_dlg_test {

// Closes the dialog from its title bar; whether it went.
bool CloseFromTitleBar(CHVProgressDlg& dialog) {
    nb_widget_input::ShowNow(&dialog);
    QCloseEvent close;
    QApplication::sendEvent(&dialog, &close);
    if (close.isAccepted()) {
        dialog.hide();
    }
    return close.isAccepted();
}

TEST(KHProgressDlgTest, WithoutCancelItStaysUntilTheWorkIsDone) {
    const CNBString caption("Import");
    CHVProgressDlg dialog(nullptr, &caption, QStringLiteral("Importing users..."), false, QString(),
                          nullptr);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("CHVProgressDlg"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Import"));
    EXPECT_TRUE(dialog.isModal());
    EXPECT_EQ(dialog.width(), 500);
    EXPECT_EQ(dialog.minimumSize(), QSize(200, 50));
    EXPECT_EQ(dialog.GetLabel()->text(), QStringLiteral("Importing users..."));
    EXPECT_TRUE(dialog.findChildren<QPushButton*>().isEmpty());
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMinMaxButtonsHint);

    dialog.setAutoReset(false);
    dialog.setAutoClose(false);
    dialog.setMaximum(10);
    dialog.setValue(3);
    EXPECT_EQ(dialog.width(), 500) << "the first progress keeps the width";
    EXPECT_FALSE(CloseFromTitleBar(dialog));
    nb_widget_input::KeyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible()) << "Escape is refused as well";
    EXPECT_FALSE(dialog.wasCanceled());
    dialog.setValue(10);
    EXPECT_TRUE(CloseFromTitleBar(dialog));
}

TEST(KHProgressDlgTest, WithCancelItClosesEarly) {
    CHVProgressDlg dialog(nullptr, nullptr, QStringLiteral("Exporting"), true,
                          QStringLiteral("Stop"), nullptr);
    EXPECT_EQ(dialog.windowTitle(), QString());
    const QList<QPushButton*> buttons = dialog.findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons.front()->text(), QStringLiteral("Stop"));
    dialog.setMaximum(10);
    dialog.setValue(3);
    EXPECT_TRUE(CloseFromTitleBar(dialog));
    EXPECT_TRUE(dialog.wasCanceled());
}

TEST(KHProgressDlgTest, ALongLabelKeepsItsStartAndAsMuchOfItsEndAsFits) {
    CHVProgressDlg dialog(nullptr, nullptr, QString(), false, QString(), nullptr);
    QLabel* label = dialog.GetLabel();
    QFont mono(QStringLiteral("DejaVu Sans Mono"), 10);
    mono.setStyleHint(QFont::Monospace);
    label->setFont(mono);
    const int advance = QFontMetrics(mono).horizontalAdvance(QLatin1Char('x'));
    label->setFixedWidth(40 * advance);
    label->resize(40 * advance, label->height());
    QString text;
    for (int i = 0; i < 80; ++i) {
        text += QChar(QLatin1Char('a' + i % 26));
    }
    dialog.SetLabelTextElided(text);
    EXPECT_EQ(label->text(), text.left(10) + QStringLiteral(" ... ") + text.right(23));

    dialog.SetLabelTextElided(text.left(40));
    EXPECT_EQ(label->text(), text.left(40)) << "a text that fits is shown whole";

    // As wide as the shortened start: nothing to share out, the start alone.
    label->setFixedWidth(5 * advance);
    label->resize(5 * advance, label->height());
    dialog.SetLabelTextElided(text.left(15));
    EXPECT_EQ(label->text(), text.left(10) + QStringLiteral(" ... "));
    // Shorter than the start: no part of the end is shown twice.
    dialog.SetLabelTextElided(text.left(12));
    EXPECT_LE(label->text().length(), 15);
}

}  // namespace kh_progress_dlg_test

#include "client/shell/base/window_helpers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

#include <string>
#include <vector>

#include "client/shell/base/app_base_recorder.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/widget_test_input.h"
#include "tests/support/temp_folder.h"

namespace nb_window_helpers_test {

TEST(WindowHelpersTest, TheObjectTakesTheControlsPlaceStateAndTabPosition) {
    QWidget dialog;
    auto* first = new QLineEdit(&dialog);
    auto* plain = new QLineEdit(&dialog);
    auto* last = new QLineEdit(&dialog);
    NBSetControlId(first, 10);
    NBSetControlId(plain, 11);
    NBSetControlId(last, 12);
    plain->setGeometry(20, 30, 120, 22);
    plain->setText("typed");
    plain->setToolTip("tip");
    plain->setEnabled(false);
    plain->setFont(QFont("DejaVu Serif", 11));

    auto* special = new CNBEdit;
    ASSERT_TRUE(SubclassChildControl(&dialog, 11, special));
    EXPECT_EQ(NBFindControl(&dialog, 11), special);
    EXPECT_EQ(special->parentWidget(), &dialog);
    EXPECT_EQ(special->geometry(), QRect(20, 30, 120, 22));
    EXPECT_EQ(special->text().toStdString(), "typed");
    EXPECT_EQ(special->toolTip().toStdString(), "tip");
    EXPECT_FALSE(special->isEnabled());
    EXPECT_EQ(special->font().family().toStdString(), "DejaVu Serif");
    EXPECT_EQ(dialog.findChildren<QLineEdit*>().size(), 3);
    EXPECT_EQ(first->nextInFocusChain(), special);
    EXPECT_EQ(special->nextInFocusChain(), last);

    // Nothing to take over: nothing happens, the caller keeps the object.
    QLineEdit orphan;
    EXPECT_FALSE(SubclassChildControl(&dialog, 99, &orphan));
    EXPECT_FALSE(SubclassChildControl(nullptr, 11, &orphan));
    EXPECT_EQ(orphan.parentWidget(), nullptr);
}

TEST(WindowHelpersTest, GrowWindowByMovesTheRightAndBottomEdges) {
    QWidget parent;
    auto* child = new QWidget(&parent);
    child->setGeometry(10, 20, 100, 50);
    GrowWindowBy(child, 15, -10);
    EXPECT_EQ(child->geometry(), QRect(10, 20, 115, 40));
}

class MDIAreaTest : public ::testing::Test {
protected:
    NBTempFolder m_folder;
    CNBTestAppBase m_app{m_folder.Root()};
};

TEST_F(MDIAreaTest, WindowsCentreInTheAreaButNeverLeftOfOrAboveIt) {
    QWidget frame;
    frame.setGeometry(100, 80, 600, 500);
    auto* area = new QWidget(&frame);
    area->setGeometry(0, 40, 600, 400);
    nb_widget_input::ShowNow(&frame);
    m_app.m_pMDIArea = area;
    int32_t width = 0;
    int32_t height = 0;
    GetMDIClientSize(width, height);
    EXPECT_EQ(width, 600);
    EXPECT_EQ(height, 400);

    struct Case {
        QSize size;
        QPoint at;  // in the area's coordinates
    };
    const Case cases[] = {
        {{200, 100}, {200, 150}},
        {{600, 400}, {0, 0}},
        {{800, 100}, {0, 150}},
        {{100, 900}, {250, 0}},
    };
    for (const Case& c : cases) {
        auto* child = new QWidget(area);
        child->resize(c.size);
        CenterInMDIClient(child);
        EXPECT_EQ(child->pos(), c.at);
        EXPECT_EQ(child->size(), c.size);
        // A window elsewhere lands on the same place of the screen.
        auto* other = new QWidget(&frame);
        other->resize(c.size);
        CenterInMDIClient(other);
        EXPECT_EQ(other->mapToGlobal(QPoint(0, 0)), area->mapToGlobal(c.at));
    }
}

TEST_F(MDIAreaTest, WithoutAnAreaTheScreensAvailableSpaceStandsForIt) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    int32_t width = 0;
    int32_t height = 0;
    GetMDIClientSize(width, height);
    EXPECT_EQ(width, screen.width());
    EXPECT_EQ(height, screen.height());
    QWidget window;
    window.resize(200, 100);
    CenterInMDIClient(&window);
    EXPECT_EQ(window.pos(),
              screen.topLeft() + QPoint((screen.width() - 200) / 2, (screen.height() - 100) / 2));
}

TEST(WindowHelpersTest, FittedTextIsCutFromItsEndUntilTheAlternativeFits) {
    QWidget dialog;
    auto* label = new QLabel(&dialog);
    NBSetControlId(label, 2199);
    label->setFont(QFont("DejaVu Sans", 9));
    const QFontMetrics metrics = label->fontMetrics();
    label->resize(metrics.horizontalAdvance("C:/Projects/Web") + 2, 20);
    const int room = label->contentsRect().width();
    auto shown = [&] { return label->text().toStdString(); };

    const char* path = "C:/Projects/Web Portal/Attachments";
    SetFittedControlText(&dialog, 2199, path, nullptr);
    EXPECT_EQ(shown(), path);
    SetFittedControlText(&dialog, 2199, "C:/Pro", "...");
    EXPECT_EQ(shown(), "C:/Pro");

    SetFittedControlText(&dialog, 2199, path, "...");
    const std::string cut = shown();
    ASSERT_GT(cut.size(), 3u);
    EXPECT_EQ(cut.substr(cut.size() - 3), "...");
    EXPECT_EQ(std::string(path).rfind(cut.substr(0, cut.size() - 3), 0), 0u);
    EXPECT_LE(metrics.horizontalAdvance(label->text()), room);
    // The longest such text: one more character would not fit.
    const QString longer = QString::fromLatin1(path).left(static_cast<int>(cut.size()) - 2) + "...";
    EXPECT_GT(metrics.horizontalAdvance(longer), room);

    // An alternative wider than the control is all that is left.
    const std::string wide(40, 'W');
    SetFittedControlText(&dialog, 2199, path, wide.c_str());
    EXPECT_EQ(shown(), wide);

    // The checked form acts only with a window, a control and an alternative.
    label->setText("kept");
    SetFittedControlTextChecked(&dialog, 2199, path, nullptr);
    SetFittedControlTextChecked(nullptr, 2199, path, "...");
    SetFittedControlTextChecked(&dialog, 0, path, "...");
    EXPECT_EQ(shown(), "kept");
    SetFittedControlTextChecked(&dialog, 2199, "short", "...");
    EXPECT_EQ(shown(), "short");
}

// The cut by halving gives what cutting one character at a time gave.
TEST(WindowHelpersTest, FittedTextIsTheLongestStartThatFitsWithTheAlternative) {
    QWidget dialog;
    auto* label = new QLabel(&dialog);
    NBSetControlId(label, 2199);
    label->setFont(QFont("DejaVu Sans", 9));
    const QFontMetrics metrics = label->fontMetrics();
    const auto oneAtATime = [&](const QString& text, const QString& tail) {
        const int room = label->contentsRect().width();
        if (metrics.horizontalAdvance(text) <= room) {
            return text;
        }
        qsizetype keep = text.size();
        while (keep > 0 && metrics.horizontalAdvance(text.left(keep) + tail) > room) {
            --keep;
        }
        return text.left(keep) + tail;
    };
    const char* const texts[] = {
        "Summary contains the string \"crane inspection overdue on the north quay\"",
        "iiiiiiiiiiiiiiiiiiiiWWWWWWWWWWWWWWWWWWWWiiiiiiiiii",
        "W",
        // Windows-1252: accents, the euro sign and the trade mark.
        "Caf\xe9 na\xefve r\xe9sum\xe9 \x80 12 \x99 of the fields",
    };
    for (const char* tail : {":", "...", "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"}) {
        for (const char* text : texts) {
            for (const int width : {0, 1, 9, 23, 57, 120, 240, 900}) {
                label->resize(width, 20);
                SetFittedControlText(&dialog, 2199, text, tail);
                EXPECT_EQ(label->text(), oneAtATime(NBToQString(text), NBToQString(tail)))
                    << text << " at " << width << " with " << tail;
            }
        }
    }
}

TEST(WindowHelpersTest, MenuTextsTakeTheLabelsAndASubmenuKeepsItsMenu) {
    QMenuBar bar;
    QMenu* activities = bar.addMenu("&Activities");
    QMenu* issues = bar.addMenu("%DFUP_L%");
    QAction* add = issues->addAction("&New %DFUS_L%...");
    QMenu* sub = issues->addMenu("Duplicating %DFLM_L%");
    sub->addAction("Again");
    QAction loose("%DFUS_L% loose");

    for (QAction* action :
         {activities->menuAction(), issues->menuAction(), add, sub->menuAction(), &loose}) {
        UpdateMenuTextLabels(nullptr, action);
    }
    UpdateMenuTextLabels(nullptr, nullptr);
    EXPECT_EQ(activities->title().toStdString(), "&Activities");
    EXPECT_EQ(issues->title().toStdString(), "Defects");
    EXPECT_EQ(add->text().toStdString(), "&New Defect...");
    EXPECT_EQ(sub->title().toStdString(), "Duplicating defect(s)");
    EXPECT_EQ(loose.text().toStdString(), "%DFUS_L% loose");
    // The submenus still hang where they were.
    EXPECT_EQ(bar.actions().at(0)->menu(), activities);
    EXPECT_EQ(bar.actions().at(1)->menu(), issues);
    EXPECT_EQ(issues->actions().at(1)->menu(), sub);
    EXPECT_EQ(sub->actions().size(), 1);
}

}  // namespace nb_window_helpers_test

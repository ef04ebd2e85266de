// The grid cells' looks: colours on screen, the brush rebuilt only on a
// change of look, the focus dropped on leaving the selected look, and the
// check box's click handler.

#include "client/widgets/grid/grid_cells.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include "client/widgets/widget_test_input.h"

namespace {

// Counts the paint events of the widget it is installed on. Returning false lets each event travel
// on, so the widget still paints.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++m_nPaints;
        }
        return false;
    }
    int m_nPaints = 0;
};

TEST(GridCells, StaticSelectedTwiceRepaintsTwiceAndRebuildsItsBrushOnce) {
    CGridStatic cell;
    cell.setFixedSize(60, 20);
    nb_widget_input::ShowNow(&cell);
    PaintCounter paints;
    cell.installEventFilter(&paints);
    // Taken as a baseline because construction has already built a brush once.
    const int32_t builds = cell.Look().BrushBuilds();
    for (int pass = 1; pass <= 2; ++pass) {
        cell.SetSelected(true);
        // update() only posts a repaint, and Qt merges pending ones. Handling events inside the
        // loop keeps the two passes from collapsing into a single paint.
        QApplication::processEvents();
        EXPECT_EQ(paints.m_nPaints, pass);
    }
    // The second pass asks for the look already in use, so Select returns early and only the first
    // pass builds a brush. From a count of 1 this gives 2, and leaving the look below gives 3.
    EXPECT_EQ(cell.Look().BrushBuilds(), builds + 1);
    cell.SetSelected(false);
    EXPECT_EQ(cell.Look().BrushBuilds(), builds + 2);
}

TEST(GridCells, EachLookPaintsItsBackgroundAndTextColours) {
    const QPalette system = QApplication::palette();
    CGridStatic cell;
    cell.setFixedSize(60, 20);
    const QImage normal = cell.grab().toImage();
    // QColor::rgb() reports an alpha of 255, so the pixel's alpha is forced to the same value
    // before comparing.
    EXPECT_EQ(normal.pixel(30, 10) | 0xFF000000u, system.color(QPalette::Base).rgb());
    EXPECT_EQ(cell.palette().color(QPalette::WindowText), system.color(QPalette::ButtonText));
    cell.SetSelected(true);
    const QImage selected = cell.grab().toImage();
    EXPECT_EQ(selected.pixel(30, 10) | 0xFF000000u, system.color(QPalette::Highlight).rgb());
    EXPECT_EQ(cell.palette().color(QPalette::WindowText), system.color(QPalette::HighlightedText));
}

TEST(GridCells, LeavingTheSelectedLookDropsTheFocusOfBoxAndComboOnly) {
    QWidget grid;
    auto* box = new CGridCheckbox(&grid);
    auto* combo = new CGridComboBox(&grid);
    auto* label = new CGridStatic(&grid);
    label->setFocusPolicy(Qt::StrongFocus);
    nb_widget_input::ShowNow(&grid);
    // Proves that each cell can take the focus at all; otherwise the later checks for lost focus
    // could pass without testing anything.
    for (QWidget* cell : std::initializer_list<QWidget*>{box, combo, label}) {
        cell->setFocus();
        ASSERT_TRUE(cell->hasFocus());
    }
    box->SetSelected(true);
    box->setFocus();
    box->SetSelected(true);  // no change of look keeps the focus
    EXPECT_TRUE(box->hasFocus());
    box->SetSelected(false);
    EXPECT_FALSE(box->hasFocus());

    combo->SetSelected(true);
    combo->setFocus();
    combo->SetSelected(false);
    EXPECT_FALSE(combo->hasFocus());

    // CGridStatic passes false for kDropsFocus, so the same steps leave its focus alone.
    label->SetSelected(true);
    label->setFocus();
    label->SetSelected(false);
    EXPECT_TRUE(label->hasFocus());
}

TEST(GridCells, CheckboxCallsTheGridAfterTheClickIsHandled) {
    CGridCheckbox box;
    box.setText(QStringLiteral("Open"));
    box.setFixedSize(80, 20);
    nb_widget_input::ShowNow(&box);
    nb_widget_input::Click(&box, QPoint(8, 10));  // no handler yet
    EXPECT_TRUE(box.isChecked());
    std::vector<bool> seen;
    box.SetOwnerHandler([&seen](CGridCheckbox& clicked) { seen.push_back(clicked.isChecked()); });
    nb_widget_input::Click(&box, QPoint(8, 10));
    nb_widget_input::Click(&box, QPoint(8, 10));
    // The click made without a handler left the box checked, so the next two report false and then
    // true. A handler run before the base class would see true and then false.
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

}  // namespace

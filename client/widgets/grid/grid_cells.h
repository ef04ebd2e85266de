#pragma once
// The cells of the filter restriction grid: a check box, a static text and
// a combo box that paint themselves in a normal or a selected look, so that
// a grid row can show as selected.
//
//     CGridStatic* cell = new CGridStatic(grid);
//     cell->SetSelected(row == selectedRow);
#include <cstdint>
#include <functional>

#include <QBrush>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QLabel>

// The colours of one cell: its text, its background and the brush made from
// the background, rebuilt only when the background changes.
class CGridCellLook {
public:
    // The normal look.
    CGridCellLook();

    // False when the look was already in use.
    bool Select(bool selected);
    bool IsSelected() const { return m_bSelected; }
    QColor TextColour() const { return m_textColour; }
    QColor BackgroundColour() const { return m_backgroundColour; }
    const QBrush& Brush() const { return m_brush; }
    // How often the brush was made, construction included.
    int32_t BrushBuilds() const { return m_nBrushBuilds; }
    // What the cell answers when its parent asks for its colours: the text
    // and background colours go into the palette the cell paints with.
    void ApplyTo(QWidget& cell) const;

private:
    void SetColours(const QColor& text, const QColor& background);

    QColor m_textColour;
    QColor m_backgroundColour;
    QBrush m_brush;
    int32_t m_nBrushBuilds = 0;
    bool m_bSelected = false;
};

// Cell is the control; a cell that takes the focus loses it when it leaves
// the selected look.
template <class Cell, bool kDropsFocus>
class CGridCell : public Cell {
public:
    explicit CGridCell(QWidget* parent = nullptr) : Cell(parent) { m_look.ApplyTo(*this); }

    // Repaints in every case; the look changes only when it differs.
    void SetSelected(bool selected) {
        if (m_look.Select(selected)) {
            m_look.ApplyTo(*this);
            if (kDropsFocus && !selected && this->hasFocus()) {
                this->clearFocus();
            }
        }
        this->update();
    }
    bool IsSelected() const { return m_look.IsSelected(); }
    const CGridCellLook& Look() const { return m_look; }

private:
    CGridCellLook m_look;
};

class CGridStatic : public CGridCell<QLabel, false> {
public:
    explicit CGridStatic(QWidget* parent = nullptr);
};

class CGridComboBox : public CGridCell<QComboBox, true> {
public:
    explicit CGridComboBox(QWidget* parent = nullptr);
};

class CGridCheckbox : public CGridCell<QCheckBox, true> {
public:
    // The grid's handling of a click on the box.
    using ClickHandler = std::function<void(CGridCheckbox&)>;

    explicit CGridCheckbox(QWidget* parent = nullptr);

    // The grid sets it; empty clears it.
    void SetOwnerHandler(ClickHandler handler) { m_handler = std::move(handler); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ClickHandler m_handler;
};

/*
 * Keeps a cell's colours in a look object and copies them into the widget's palette. Select only
 * records the state and picks the colours, so ApplyTo has to follow before the cell shows them.
 * The check box also passes left-button releases on to its owner.
 */
#include "client/widgets/grid/grid_cells.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPalette>

CGridCellLook::CGridCellLook() {
    const QPalette system = QApplication::palette();
    SetColours(system.color(QPalette::ButtonText), system.color(QPalette::Base));
}

bool CGridCellLook::Select(bool selected) {
    if (selected == m_bSelected) {
        return false;
    }
    m_bSelected = selected;
    const QPalette system = QApplication::palette();
    if (selected) {
        SetColours(system.color(QPalette::HighlightedText), system.color(QPalette::Highlight));
    } else {
        SetColours(system.color(QPalette::ButtonText), system.color(QPalette::Base));
    }
    return true;
}

void CGridCellLook::SetColours(const QColor& text, const QColor& background) {
    m_textColour = text;
    // The build count makes the first call produce a brush whatever the default background
    // compares equal to.
    if (background != m_backgroundColour || m_nBrushBuilds == 0) {
        m_backgroundColour = background;
        m_brush = QBrush(background);
        ++m_nBrushBuilds;
    }
}

void CGridCellLook::ApplyTo(QWidget& cell) const {
    QPalette palette = cell.palette();
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(role, m_textColour);
    }
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button}) {
        palette.setBrush(role, m_brush);
    }
    cell.setPalette(palette);
    // Without this a plain label would let its parent's background show through.
    cell.setAutoFillBackground(true);
}

CGridStatic::CGridStatic(QWidget* parent) : CGridCell(parent) {}

CGridComboBox::CGridComboBox(QWidget* parent) : CGridCell(parent) {}

CGridCheckbox::CGridCheckbox(QWidget* parent) : CGridCell(parent) {}

void CGridCheckbox::mouseReleaseEvent(QMouseEvent* event) {
    QCheckBox::mouseReleaseEvent(event);
    // The base class has already toggled the box, so the handler reads the new state. Calling an
    // empty std::function would throw.
    if (event->button() == Qt::LeftButton && m_handler) {
        m_handler(*this);
    }
}

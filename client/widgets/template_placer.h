/*
 * Creates child widgets on a page and puts them where a dialog template says, converting dialog
 * units to pixels with the page's font. The typed methods each create one kind of control with the
 * page as parent and pass it through Place, which sets the id and the geometry. Text, where there
 * is some, is read as Latin-1. The page owns the controls, so the pointers returned are for
 * further setup, not for deleting.
 */
#pragma once
// Places a template's controls in dialog units, each under its control id
// (0: none), for the template builders of record windows and their pages.
//
//     CNBTemplatePlacer t(page);
//     t.Label(0, "Notes:", QRect(10, 7, 40, 8));
//     t.MultiLine(1132, QRect(10, 17, 330, 120));

#include <cstdint>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRect>

#include "client/widgets/control_id.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/edits/spell_edit.h"

// Keeps a reference to the page, so it must not outlive it; a local variable in the builder
// function is enough.
class CNBTemplatePlacer {
public:
    // The units come from the font the page has now, so a page with its own font needs it set
    // before the placer is made.
    explicit CNBTemplatePlacer(QWidget& page) : m_page(page), m_units(page.font()) {}

    // Returns the control in its own type, so that callers can go on to type-specific calls
    // without a cast.
    template <class T>
    T* Place(T* control, int32_t id, QRect rect) {
        if (id != 0) {
            NBSetControlId(control, id);
        }
        control->setGeometry(m_units.ToPixels(rect));
        return control;
    }
    QLabel* Label(int32_t id, const char* text, QRect rect) {
        auto* label = Place(new CNBStatic(&m_page), id, rect);
        label->setText(QString::fromLatin1(text));
        return label;
    }
    QLineEdit* Edit(int32_t id, QRect rect) { return Place(new QLineEdit(&m_page), id, rect); }
    CNBEdit* NBEdit(int32_t id, QRect rect) { return Place(new CNBEdit(&m_page), id, rect); }
    CNBSpellEdit* MultiLine(int32_t id, QRect rect) {
        return Place(new CNBSpellEdit(&m_page), id, rect);
    }
    CNBDropdownDataMenu* Menu(int32_t id, QRect rect) {
        // Only the position and width of the rectangle last: its height is replaced below by the
        // size hint's.
        auto* menu = Place(new CNBDropdownDataMenu(&m_page), id, rect);
        // The closed box keeps its own height.
        menu->resize(menu->width(), menu->sizeHint().height());
        return menu;
    }
    QCheckBox* Check(int32_t id, const char* text, QRect rect) {
        auto* check = Place(new QCheckBox(QString::fromLatin1(text), &m_page), id, rect);
        return check;
    }
    CNBButton* Button(int32_t id, const char* text, QRect rect) {
        auto* button = Place(new CNBButton(&m_page), id, rect);
        button->setText(QString::fromLatin1(text));
        return button;
    }

private:
    QWidget& m_page;
    CNBDialogUnits m_units;
};

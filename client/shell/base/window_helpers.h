#pragma once
// What the client's windows and dialogs do to their controls, to the MDI
// area and to menu items.
//
// A control of a special class is made directly by a dialog built in code.
// SubclassChildControl serves code that holds a dialog with a plain control
// in the place: the special object takes that control's place and state,
// and the plain control goes.
//
//     auto* amount = new CNBEdit;
//     if (!SubclassChildControl(dialog, 1203, amount)) delete amount;
//     SetFittedControlText(dialog, 2199, longPath, "...");

#include <cstdint>

class CHVAppDocument;
class QAction;
class QWidget;

// The object takes the control's parent, id, geometry, font, tooltip,
// enabled and shown state, text (when both have one) and place in the tab
// order; the control is destroyed and the dialog owns the object. False,
// with nothing done, when the dialog or the control is missing.
bool SubclassChildControl(QWidget* dialog, int32_t id, QWidget* object);

// Moves the window's right edge by dx and its bottom edge by dy.
void GrowWindowBy(QWidget* window, int32_t dx, int32_t dy);

// The MDI area's size (the application's hook), else the screen's
// available size.
void GetMDIClientSize(int32_t& width, int32_t& height);
// Places the window, its size kept, in the middle of the MDI area (else the
// screen's available area), never left of or above the area's origin.
void CenterInMDIClient(QWidget* window);

// Without an alternative the control shows the text. With one, a text too
// wide for the control is cut from its end until the rest followed by the
// alternative fits, or nothing is left to cut.
void SetFittedControlText(QWidget* window, int32_t controlId, const char* text,
                          const char* alternative);
// The same, only when the window, the control id and the alternative are given.
void SetFittedControlTextChecked(QWidget* window, int32_t controlId, const char* text,
                                 const char* alternative);

// A menu item's text with the document's field labels (the built-in ones
// without a document); a submenu's item keeps its menu. An action in no
// menu is left alone.
void UpdateMenuTextLabels(const CHVAppDocument* document, QAction* action);

// Whether a Shift key is down now.
bool IsShiftDown();

#pragma once
// The Edit menu's commands on the focused text control (QLineEdit,
// QPlainTextEdit or QTextEdit), shared by the views that hold edits: Cut,
// Copy and Delete apply only to a selection; Paste, Undo and Select All
// whenever a view takes them. Print is shown disabled.
//
//     bool CMyView::OnCommand(int32_t id) {
//         return NBDoEditCommand(id, QApplication::focusWidget()) || TView::OnCommand(id);
//     }
//     bool CMyView::OnUpdateCommand(int32_t id, CNBCommandRule& rule) {
//         return NBUpdateEditCommand(id, QApplication::focusWidget(), rule) || ...;
//     }

#include <cstdint>

struct CNBCommandRule;
class QWidget;

enum : int32_t {
    kCmdEditCopy = 57634,
    kCmdEditCut = 57635,
    kCmdEditPaste = 57637,
    kCmdEditUndo = 57643,
    kCmdEditDelete = 32785,
    kCmdEditSelectAll = 32786,
    // Print, which a view without printing keeps disabled.
    kCmdPrint = 57607,
};

// Whether the id is one of the commands above.
bool NBIsEditCommand(int32_t id);
// Carries the command out on the control (nothing when it is no text
// control); false for any other id.
bool NBDoEditCommand(int32_t id, QWidget* focused);
// Sets the rule for the command; false for any other id.
bool NBUpdateEditCommand(int32_t id, const QWidget* focused, CNBCommandRule& rule);
// The record windows' stricter rule: every command needs a focused text
// control; Undo one that is writable and can undo, Paste one that is
// writable while the clipboard holds text.
bool NBUpdateFieldEditCommand(int32_t id, const QWidget* focused, CNBCommandRule& rule);

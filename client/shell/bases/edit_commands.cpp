/*
 * Carries out the edit commands on whichever text control has the focus and works out when their
 * menu items are enabled. The three supported Qt classes share no editing base class, so each
 * helper tries them in turn by cast, and one template holds the operations for all three. Two
 * update rules exist: a loose one, where Paste, Undo and Select All are always on, and a field
 * rule that looks at the control first and falls back on the loose one for the rest.
 */
#include "client/shell/bases/edit_commands.h"

#include <type_traits>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextEdit>

#include "client/shell/bases/command_target.h"
#include "client/widgets/desktop_services.h"

namespace nb_edit_commands {

// QPlainTextEdit does not derive from QTextEdit, so it needs a cast of its own. A null or foreign
// widget fails all three casts and counts as having no selection.
bool HasSelection(const QWidget* focused) {
    if (const auto* line = qobject_cast<const QLineEdit*>(focused)) {
        return line->hasSelectedText();
    }
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(focused)) {
        return plain->textCursor().hasSelection();
    }
    if (const auto* rich = qobject_cast<const QTextEdit*>(focused)) {
        return rich->textCursor().hasSelection();
    }
    return false;
}

// The same operations on the three kinds; a one-line edit deletes its
// selection and has no caret to scroll into view.
template <class Edit>
void DoOnEdit(int32_t id, Edit* edit) {
    // A read-only field only copies and selects, as typing into it would.
    if (edit->isReadOnly() && id != kCmdEditCopy && id != kCmdEditSelectAll) {
        // NBDoEditCommand still answers true after this, so a refused Paste is not offered to the
        // next target.
        return;
    }
    switch (id) {
        case kCmdEditCut:
            edit->cut();
            break;
        case kCmdEditCopy:
            edit->copy();
            break;
        case kCmdEditPaste:
            edit->paste();
            break;
        case kCmdEditUndo:
            edit->undo();
            break;
        case kCmdEditDelete:
            // The choice has to be made at compile time: QLineEdit has no textCursor(), so an
            // ordinary if would not compile for it.
            if constexpr (std::is_same_v<Edit, QLineEdit>) {
                edit->del();
            } else {
                // textCursor() returns a copy, but a removal through it changes the control's own
                // document and can be undone there.
                edit->textCursor().removeSelectedText();
            }
            break;
        case kCmdEditSelectAll:
            edit->selectAll();
            if constexpr (!std::is_same_v<Edit, QLineEdit>) {
                edit->ensureCursorVisible();
            }
            break;
        default:
            break;
    }
}

// -1: no text control; else whether it is read-only (1) or not (0).
int32_t ReadOnlyState(const QWidget* focused) {
    if (const auto* line = qobject_cast<const QLineEdit*>(focused)) {
        return line->isReadOnly() ? 1 : 0;
    }
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(focused)) {
        return plain->isReadOnly() ? 1 : 0;
    }
    if (const auto* rich = qobject_cast<const QTextEdit*>(focused)) {
        return rich->isReadOnly() ? 1 : 0;
    }
    return -1;
}

bool CanUndo(const QWidget* focused) {
    // A one-line edit keeps its own undo history, while the other two keep theirs in their
    // document.
    if (const auto* line = qobject_cast<const QLineEdit*>(focused)) {
        return line->isUndoAvailable();
    }
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(focused)) {
        return plain->document()->isUndoAvailable();
    }
    if (const auto* rich = qobject_cast<const QTextEdit*>(focused)) {
        return rich->document()->isUndoAvailable();
    }
    return false;
}

}  // namespace nb_edit_commands

// Print is not among these, so NBDoEditCommand answers false for it and the field rule hands it
// straight to NBUpdateEditCommand.
bool NBIsEditCommand(int32_t id) {
    switch (id) {
        case kCmdEditCut:
        case kCmdEditCopy:
        case kCmdEditPaste:
        case kCmdEditUndo:
        case kCmdEditDelete:
        case kCmdEditSelectAll:
            return true;
        default:
            return false;
    }
}

bool NBDoEditCommand(int32_t id, QWidget* focused) {
    if (!NBIsEditCommand(id)) {
        return false;
    }
    if (auto* line = qobject_cast<QLineEdit*>(focused)) {
        nb_edit_commands::DoOnEdit(id, line);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(focused)) {
        nb_edit_commands::DoOnEdit(id, plain);
    } else if (auto* rich = qobject_cast<QTextEdit*>(focused)) {
        nb_edit_commands::DoOnEdit(id, rich);
    }
    // True even when no text control has the focus: the command then does nothing, but its route
    // ends here.
    return true;
}

bool NBUpdateEditCommand(int32_t id, const QWidget* focused, CNBCommandRule& rule) {
    switch (id) {
        case kCmdEditCut:
        case kCmdEditCopy:
        case kCmdEditDelete:
            rule.bEnabled = nb_edit_commands::HasSelection(focused);
            return true;
        case kCmdEditPaste:
        case kCmdEditUndo:
        case kCmdEditSelectAll:
            rule.bEnabled = true;
            return true;
        case kCmdPrint:
            // Claiming Print with a disabled rule stops the update route, so no later target can
            // enable it.
            rule.bEnabled = false;
            return true;
        default:
            return false;
    }
}

bool NBUpdateFieldEditCommand(int32_t id, const QWidget* focused, CNBCommandRule& rule) {
    if (!NBIsEditCommand(id)) {
        return NBUpdateEditCommand(id, focused, rule);
    }
    // With a button focused the state is -1, which turns off Undo, Paste and Select All; a
    // read-only field gives 1, which leaves Select All on.
    const int32_t readOnly = nb_edit_commands::ReadOnlyState(focused);
    switch (id) {
        case kCmdEditUndo:
            rule.bEnabled = readOnly == 0 && nb_edit_commands::CanUndo(focused);
            return true;
        case kCmdEditPaste:
            // The clipboard is asked only when the control is writable.
            rule.bEnabled = readOnly == 0 && !NBDesktop().GetClipboardText().isEmpty();
            return true;
        case kCmdEditSelectAll:
            rule.bEnabled = readOnly >= 0;
            return true;
        default:
            return NBUpdateEditCommand(id, focused, rule);
    }
}

/*
 * A plain text edit for Windows-1252 text, with an optional byte limit, its own context menu and a
 * spell check. Menu entries, the spell check shortcut and the clipboard keys meet in OnCommand,
 * and pasted or dropped text passes through InsertText, which cuts it to the room left. SetText
 * remembers both the bytes given and the text they were shown as, so that GetText can return the
 * same bytes while nothing was edited. The spell check makes a quick pass first and puts
 * corrections back as one undoable edit.
 */
#include "client/widgets/edits/spell_edit.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/widgets/control_context.h"
#include "client/widgets/control_text.h"
#include "client/widgets/desktop_services.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/edits/spell_check_dlg.h"
#include "client/widgets/message_box.h"
#include "model/items/security.h"
#include "model/spelling/lexicon.h"
#include "model/spelling/spell_language.h"
#include "platform/spell/spell_engine.h"

namespace {

// The document's own text: what toPlainText gives, but with no-break
// spaces kept.
QString SpellEditRawText(const QTextDocument* document) {
    // The raw text separates paragraphs by U+2029 and line breaks within one by U+2028. Both
    // become "\n", the only line end that the counting and converting code here looks for.
    QString text = document->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

// What the text takes in the system's form.
int32_t SpellEditBytes(QString text) {
    // A line end counts as two bytes: "a\nb" takes 4.
    text.replace(u'\n', QLatin1String("\r\n"));
    return NBCp1252Length(text);
}

QString SpellEditOneLine(QString text) {
    // The pair has to go first, so that "a\r\nb" becomes "a b" with one blank and not two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    text.replace(QChar::ParagraphSeparator, u' ');
    text.replace(QChar::LineSeparator, u' ');
    return text;
}

}  // namespace

CNBSpellEdit::CNBSpellEdit(QWidget* parent, bool singleLine)
    : QPlainTextEdit(parent), m_bSingleLine(singleLine) {
    m_pSpellShortcut = new QAction(this);
    m_pSpellShortcut->setShortcut(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_C));
    // The shortcut works only while this edit has the focus, so several such edits in one window
    // do not compete for the same keys. It needs the action added to the widget, as done below.
    m_pSpellShortcut->setShortcutContext(Qt::WidgetShortcut);
    connect(m_pSpellShortcut, &QAction::triggered, this, [this] { OnCommand(kCmdSpellCheck); });
    addAction(m_pSpellShortcut);
    if (m_bSingleLine) {
        setLineWrapMode(QPlainTextEdit::NoWrap);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setTabChangesFocus(true);
        // One line never scrolls vertically, and this keeps a resize from
        // laying the text out again at once: it is laid out when painted.
        setCenterOnScroll(true);
        // About as high as a one-line edit of the same font.
        document()->setDocumentMargin(2);
        // Frame and document margin count twice, for top and bottom.
        const int margins = 2 * (frameWidth() + static_cast<int>(document()->documentMargin()));
        setFixedHeight(fontMetrics().lineSpacing() + margins);
    }
}

void CNBSpellEdit::SetText(const CNBString& text) {
    m_strGiven = text;
    const QString shown = NBToQString(text);
    // Only the display is flattened to one line. m_strGiven keeps the line ends, and GetText
    // returns them as long as the text is untouched.
    setPlainText(m_bSingleLine ? SpellEditOneLine(shown) : shown);
    document()->setModified(false);
    // Read back from the document instead of copying shown, because a "\r\n" that goes in comes
    // out as "\n". Comparing with shown would make untouched text look edited.
    m_strShown = SpellEditRawText(document());
}

CNBString CNBSpellEdit::GetText() const {
    QString text = SpellEditRawText(document());
    // Converting to Unicode and back can lose bytes that have no Windows-1252 character, so
    // untouched text skips the conversion. Undoing every edit clears the modified flag, and the
    // text counts as untouched again.
    if (!document()->isModified() && text == m_strShown) {
        return m_strGiven;
    }
    text.replace(u'\n', QLatin1String("\r\n"));
    return NBFromQString(text);
}

QString CNBSpellEdit::SelectedText() const {
    QString text = textCursor().selectedText();
    // Qt marks line ends in a selection by U+2029. They must become "\n", or RoomLeft would not
    // count them as two bytes.
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

// The caller deletes the menu. Should it not, the menu goes with this edit, its parent.
QMenu* CNBSpellEdit::CreateContextMenu() {
    auto* menu = new QMenu(this);
    const bool writable = !isReadOnly();
    const QTextCursor cursor = textCursor();
    const bool selected = cursor.hasSelection();
    // The count includes the final paragraph end, so an empty document gives 1 and a length of 0.
    // Select All is then greyed.
    const int length = document()->characterCount() - 1;
    const bool allSelected = cursor.selectionStart() == 0 && cursor.selectionEnd() == length;
    auto add = [&](const char* text, int32_t command, bool enabled) {
        QAction* action = menu->addAction(QString::fromLatin1(text));
        action->setData(command);
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
    };
    add("&Undo\tCtrl+Z", kCmdUndo, writable && document()->isUndoAvailable());
    menu->addSeparator();
    add("Cu&t\tCtrl+X", kCmdCut, writable && selected);
    add("&Copy\tCtrl+C", kCmdCopy, selected);
    add("&Paste\tCtrl+V", kCmdPaste, writable && !NBDesktop().GetClipboardText().isEmpty());
    add("Cl&ear\tDel", kCmdClear, writable && selected);
    menu->addSeparator();
    add("Select Al&l\tCtrl+A", kCmdSelectAll, length > 0 && !allSelected);
    menu->addSeparator();
    add("Spell Check ...\tShift+Ctrl+C", kCmdSpellCheck, CanSpellCheck());
    return menu;
}

bool CNBSpellEdit::OnCommand(int32_t command) {
    // Keys get here without passing the greyed menu entries, so cases that need a writable edit or
    // a selection test for it again. True means the command is known, even when there was nothing
    // to do.
    switch (command) {
        case kCmdUndo:
            undo();
            return true;
        case kCmdCut:
            if (!isReadOnly() && textCursor().hasSelection()) {
                NBDesktop().SetClipboardText(SelectedText());
                // Must come after the clipboard call, since the selected text is gone from here
                // on.
                textCursor().removeSelectedText();
            }
            return true;
        case kCmdCopy:
            if (textCursor().hasSelection()) {
                NBDesktop().SetClipboardText(SelectedText());
            }
            return true;
        case kCmdPaste:
            if (!isReadOnly()) {
                InsertText(NBDesktop().GetClipboardText());
            }
            return true;
        case kCmdClear:
            if (!isReadOnly()) {
                textCursor().removeSelectedText();
            }
            return true;
        case kCmdSelectAll:
            selectAll();
            return true;
        case kCmdSpellCheck:
            CheckSpelling();
            return true;
        default:
            return false;
    }
}

int32_t CNBSpellEdit::RoomLeft() const {
    if (m_nLimitBytes <= 0) {
        return INT32_MAX;
    }
    // Inserted text replaces the selection, so the selected bytes count as room. With a limit of
    // 10, "abcdefgh" and "gh" selected, that is 10 - 8 + 2 = 4. The result can be negative,
    // because SetText does not apply the limit.
    return m_nLimitBytes - SpellEditBytes(SpellEditRawText(document())) +
           SpellEditBytes(SelectedText());
}

void CNBSpellEdit::InsertText(QString text) {
    text = NBClipboardTextBeforeNul(text);
    if (m_bSingleLine) {
        text = SpellEditOneLine(text);
    }
    // Done before counting: SpellEditBytes adds a "\r" to each "\n" and would count an existing
    // pair as three bytes.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    while (!text.isEmpty() && SpellEditBytes(text) > RoomLeft()) {
        // Shortens from the end until the rest fits. With 5 bytes of room "ab\ncde" needs 7, loses
        // "e" and "d", and "ab\nc" goes in. A surrogate pair is removed as a whole, so no half
        // character remains.
        text.chop(text.size() > 1 && text.back().isLowSurrogate() ? 2 : 1);
    }
    if (!text.isEmpty()) {
        textCursor().insertText(text);
        ensureCursorVisible();
    }
}

void CNBSpellEdit::insertFromMimeData(const QMimeData* source) {
    // Dropped and middle-click text: what a paste would insert.
    if (source != nullptr && source->hasText() && !isReadOnly()) {
        InsertText(source->text());
    }
}

void CNBSpellEdit::keyPressEvent(QKeyEvent* event) {
    if (m_bSingleLine && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // Ignored, the key travels on to the parent, where a dialog can use it for its default
        // button.
        event->ignore();
        return;
    }
    // A typed character or line end past the limit goes nowhere.
    const QString typed = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
                              ? QStringLiteral("\n")
                              : event->text();
    // Backspace, Delete and control combinations carry no text or a control character and are let
    // through, so a full edit can still be shortened. A line end needs two bytes: with one byte
    // left, Enter is swallowed while a letter still fits.
    if (!typed.isEmpty() && (typed[0] >= u' ' || typed[0] == u'\t' || typed[0] == u'\n') &&
        typed[0] != QChar(0x7F) && !isReadOnly() && SpellEditBytes(typed) > RoomLeft()) {
        event->accept();
        return;
    }
    // The clipboard keys take the menu's road to the clipboard.
    const std::pair<QKeySequence::StandardKey, int32_t> keys[] = {{QKeySequence::Cut, kCmdCut},
                                                                  {QKeySequence::Copy, kCmdCopy},
                                                                  {QKeySequence::Paste, kCmdPaste}};
    for (const auto& [key, command] : keys) {
        if (event->matches(key)) {
            OnCommand(command);
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CNBSpellEdit::contextMenuEvent(QContextMenuEvent* event) {
    if (parentWidget() == nullptr) {
        return;
    }
    setFocus(Qt::PopupFocusReason);
    // The menu belongs to this function and is deleted once exec has returned.
    std::unique_ptr<QMenu> menu(CreateContextMenu());
    menu->exec(event->globalPos());
}

bool CNBSpellEdit::CanSpellCheck() const {
    const CSecurity* rights = CSecurity::GetCurrent();
    return NBGetControlContext() != nullptr && rights != nullptr &&
           rights->IsCommandEnabled(kSpellCheckRight) != 0 && !isReadOnly() &&
           !document()->isEmpty();
}

// False means the check is not allowed or has no session, and the person is told nothing. True
// covers a clean text, a reported engine error and a canceled dialog alike.
bool CNBSpellEdit::CheckSpelling() {
    CNBControlContext* context = NBGetControlContext();
    const CSecurity* rights = CSecurity::GetCurrent();
    // The rights are tested again here because the shortcut reaches this method without asking
    // CanSpellCheck.
    if (parentWidget() == nullptr || isReadOnly() || context == nullptr || rights == nullptr ||
        rights->IsCommandEnabled(kSpellCheckRight) == 0) {
        return false;
    }
    nbspell::CNBSpellSession* session = context->GetSpellSession();
    if (session == nullptr) {
        return false;
    }
    const CNBString text = GetText();
    // A view into text, which therefore has to stay unchanged until the comparison with the
    // corrected text below.
    const std::string_view bytes(text.GetText(), static_cast<size_t>(text.GetLength()));

    // A quick pass first: a clean text needs no dialog.
    int32_t result = session->OpenBlock(bytes);
    nbspell::CNBSpellWordResult word;
    if (result >= 0) {
        result = session->CheckNextWord(word);
    }
    // Any result that passes both tests is a reported word. Its details are not used: the dialog
    // opens the text again and starts at the first word. It may still stay hidden, when all the
    // reported words are changed automatically.
    if (result == nbspell::kEndOfBlock) {
        NBMessageBox("All words are spelled correctly.", kMbOk);
        return true;
    }
    if (result < 0) {
        CNBString error;
        GetSpellEngineErrorText(result, error);
        NBMessageBox(error, kMbOk | kMbIconExclamation);
        return true;
    }

    nbspell::CNBSpellLexicon* user = context->GetUserLexicon();
    // Taken before the dialog runs, because a higher count afterwards is how added words are
    // noticed.
    const size_t before = user != nullptr ? user->WordCount() : 0;
    CNBSpellCheckDlg dialog(parentWidget(), *session, user, text);
    // After a cancel the corrections made so far are dropped and the edit keeps its text.
    if (dialog.Check() >= 0) {
        const CNBString corrected = dialog.GetText();
        // Equal bytes are not written back, which would otherwise add an undo step and mark the
        // text as modified.
        if (std::string_view(corrected.GetText(), static_cast<size_t>(corrected.GetLength())) !=
            bytes) {
            // One edit step, so Undo brings the text back.
            QTextCursor all(document());
            // Replacing a selection keeps the undo history, which setPlainText would clear.
            all.select(QTextCursor::Document);
            all.insertText(NBToQString(corrected));
        }
    }

    // The user's words, when the person added some, go to the server.
    if (user != nullptr && user->WordCount() > before) {
        // Reached after a cancel too, since Add has already stored its words by then. The whole
        // user list is sent, not just the new words.
        std::vector<std::string> words;
        user->ListWords(words);
        CLexiconWordList list;
        for (const std::string& w : words) {
            list.AddWord(w.c_str());
        }
        if (list.GetEntryCount() > 0) {
            context->SendLexiconWords(list);
        }
    }
    return true;
}

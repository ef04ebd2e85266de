#include "accountserver/admin/kh_text_edit.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocumentFragment>

#include "client/widgets/control_text.h"

namespace kh_text_edit {

bool IsLineBreak(QChar c) {
    // A selection's paragraph and line separators are line breaks stored.
    return c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar::ParagraphSeparator ||
           c == QChar::LineSeparator;
}

// Whether a key's text goes into the text (not an editing or control key).
bool InsertsText(const QString& text) {
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if ((code >= 0x20 && code != 0x7F) || code == '\t' || IsLineBreak(c)) {
            return true;
        }
    }
    return false;
}

// Ctrl and Ctrl+Shift keys are commands; Ctrl+Alt (AltGr elsewhere) types.
bool IsShortcut(Qt::KeyboardModifiers modifiers) {
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
    return held == Qt::ControlModifier || held == (Qt::ControlModifier | Qt::ShiftModifier);
}

}  // namespace kh_text_edit

using namespace kh_text_edit;

CHVTextEdit::CHVTextEdit(QWidget* parent, const char* name) : QTextEdit(parent) {
    if (name != nullptr) {
        setObjectName(QString::fromLatin1(name));
    }
    setTabChangesFocus(true);
    // The field keeps plain text; the limit counts what it keeps.
    setAcceptRichText(false);
}

void CHVTextEdit::SetMaxLength(int limit) {
    m_nMaxLength = limit;
}

int CHVTextEdit::CountedLength(const QString& text) const {
    int length = NBCp1252Length(text);
    if (m_bCountLineBreaksTwice) {
        for (const QChar c : text) {
            if (IsLineBreak(c)) {
                ++length;
            }
        }
    }
    return length;
}

bool CHVTextEdit::CanInsert(const QString& text) const {
    if (m_nMaxLength == -1) {
        return true;
    }
    // Every character counts at least one and takes at most two units: a
    // huge paste is refused without converting it.
    if (text.size() / 2 > m_nMaxLength) {
        return false;
    }
    const long long present = CountedLength(toPlainText());
    const long long added = CountedLength(text);
    if (present + added <= m_nMaxLength) {
        return true;
    }
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) {
        return false;
    }
    const long long replaced = CountedLength(cursor.selection().toPlainText());
    return present - replaced + added <= m_nMaxLength;
}

void CHVTextEdit::Refuse() {
    ++m_nBeeps;
    QApplication::beep();
}

void CHVTextEdit::keyPressEvent(QKeyEvent* event) {
    QString inserted;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        inserted = QStringLiteral("\r");
    } else if (event->key() == Qt::Key_Tab && !tabChangesFocus()) {
        inserted = QStringLiteral("\t");
    } else if (!IsShortcut(event->modifiers()) && InsertsText(event->text())) {
        inserted = event->text();
    }
    if (!inserted.isEmpty() && !isReadOnly() && !CanInsert(inserted)) {
        Refuse();
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void CHVTextEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (!event->commitString().isEmpty() && !CanInsert(event->commitString())) {
        Refuse();
        // The composition goes on; only its result is refused.
        QInputMethodEvent composing(event->preeditString(), event->attributes());
        QTextEdit::inputMethodEvent(&composing);
        return;
    }
    QTextEdit::inputMethodEvent(event);
}

bool CHVTextEdit::canInsertFromMimeData(const QMimeData* source) const {
    return QTextEdit::canInsertFromMimeData(source) && CanInsert(source->text());
}

void CHVTextEdit::insertFromMimeData(const QMimeData* source) {
    if (source == nullptr) {
        return;
    }
    if (!CanInsert(source->text())) {
        Refuse();
        return;
    }
    QTextEdit::insertFromMimeData(source);
}

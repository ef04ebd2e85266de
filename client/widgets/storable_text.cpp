/*
 * Keeps text that Windows-1252 cannot hold out of Qt edits while the person works in them. An
 * application-wide event filter sees widgets as they are polished and hands them to the guard,
 * which connects to the edit's own change signal. The handler compares the new text with its
 * storable form, writes that form back when the two differ, and then reports the refused
 * characters. Filtering and reporting share one composing step and one test for a storable
 * character, so they agree on what was dropped. The report function is a single process-wide
 * setting.
 */
#include "client/widgets/storable_text.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolTip>

#include "common/codepage.h"

namespace {

// Set on an edit once its signal is connected. Without the mark a second guarding would connect a
// second handler, and one refusal would be told twice.
constexpr char kGuardedProperty[] = "nbStorableTextGuard";

// Below 0x80 and from 0xA0 to 0xFF a character's Unicode value equals its Windows-1252 byte, so a
// range check is enough there.
bool IsStorable(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        return true;
    }
    // A text edit's paragraph and line breaks, and the place of an image.
    if (c == 0x2029 || c == 0x2028 || c == 0xFFFC) {
        return true;
    }
    // Between those ranges byte and Unicode value differ, so the 32 bytes are translated and
    // compared. The euro sign U+20AC, for example, matches at byte 0x80.
    for (unsigned b = 0x80; b <= 0x9F; ++b) {
        if (Cp1252ToUnicode(static_cast<unsigned char>(b)) == c) {
            return true;
        }
    }
    return false;
}

// Joins a letter and its combining accent where Unicode has a single character for the pair: "e"
// and U+0301 become U+00E9, which passes as one storable character.
QString Composed(const QString& text) {
    return text.normalized(QString::NormalizationForm_C);
}

// Told at the control, where the person typed.
void ShowAtEdit(QWidget* edit, const QString& message) {
    QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), message, edit);
}

// Null stands for ShowAtEdit; Report makes that choice at the time of each refusal.
NBStorableTextReport g_report = nullptr;

// The refused text can be empty although the edit was rewritten: composing "e" and U+0301 changes
// the text but drops nothing, so the person is told nothing.
void Report(QWidget* edit, const QString& refused) {
    if (!refused.isEmpty()) {
        (g_report != nullptr ? g_report : ShowAtEdit)(edit, NBUnstorableMessage(refused));
    }
}

void GuardLine(QLineEdit* line) {
    QObject::connect(line, &QLineEdit::textEdited, line, [line](const QString& text) {
        const QString kept = NBStorableText(text);
        if (kept == text) {
            return;
        }
        // The cursor goes after as many characters as survive to its left. With "a日b" and the
        // cursor at 2, the left part "a日" shrinks to "a", so the cursor lands at 1.
        const int cursor = NBStorableText(text.left(line->cursorPosition())).size();
        // setText emits textChanged but not textEdited, so this handler does not call itself. It
        // also moves the cursor to the end, which is why the position is worked out before and set
        // after.
        line->setText(kept);
        line->setCursorPosition(cursor);
        Report(line, NBUnstorableCharacters(text));
    });
}

// The two text edit classes share no base that offers isReadOnly, so the caller passes the
// question as a function. It is asked at each change, so a later switch of the read-only state
// counts.
void GuardDocument(QWidget* edit, QTextDocument* document, const std::function<bool()>& readOnly) {
    // Shared by the handler's calls: replacing the text below changes the document again, and the
    // flag makes that nested call return at once.
    auto fixing = std::make_shared<bool>(false);
    QObject::connect(document, &QTextDocument::contentsChange, edit,
                     [edit, document, readOnly, fixing](int position, int, int added) {
                         if (*fixing || added <= 0 || readOnly()) {
                             return;
                         }
                         QTextCursor range(document);
                         range.setPosition(position);
                         // The document's character count includes its closing paragraph
                         // separator, behind which no cursor can stand. The reported count of
                         // added characters may reach that far, so the end is held at the last
                         // valid position.
                         range.setPosition(
                             std::min(position + added, document->characterCount() - 1),
                             QTextCursor::KeepAnchor);
                         const QString inserted = range.selectedText();
                         const QString kept = NBStorableText(inserted);
                         if (kept == inserted) {
                             return;
                         }
                         *fixing = true;
                         // One step with the person's own edit for Undo.
                         range.joinPreviousEditBlock();
                         // Replaces the selected range, so the text around the insertion is not
                         // touched.
                         range.insertText(kept);
                         range.endEditBlock();
                         *fixing = false;
                         Report(edit, NBUnstorableCharacters(inserted));
                     });
}

// Guards each edit as it is first shown.
class CStorableTextFilter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Polish && watched->isWidgetType()) {
            NBGuardStorableText(static_cast<QWidget*>(watched));
        }
        // False lets the polish event go on to the widget, which still needs it.
        return false;
    }
};

}  // namespace

QString NBUnstorableCharacters(const QString& text) {
    QString refused;
    // Going through UTF-32 keeps a character outside the basic plane, such as an emoji, in one
    // piece instead of two surrogates that would be judged separately.
    for (const char32_t c : Composed(text).toUcs4()) {
        if (!IsStorable(c)) {
            const QString one = QString::fromUcs4(&c, 1);
            // "日本語日" therefore gives "日本語".
            if (!refused.contains(one)) {
                refused += one;
            }
        }
    }
    return refused;
}

QString NBStorableText(const QString& text) {
    QString kept;
    const QString composed = Composed(text);
    kept.reserve(composed.size());
    for (const char32_t c : composed.toUcs4()) {
        if (IsStorable(c)) {
            kept += QString::fromUcs4(&c, 1);
        }
    }
    return kept;
}

QString NBUnstorableMessage(const QString& refused) {
    return QStringLiteral("These characters cannot be stored in Nimbra and were not entered: ") +
           refused;
}

void NBGuardStorableText(QWidget* edit) {
    if (edit == nullptr || edit->property(kGuardedProperty).toBool()) {
        return;
    }
    if (auto* line = qobject_cast<QLineEdit*>(edit)) {
        GuardLine(line);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(edit)) {
        GuardDocument(plain, plain->document(), [plain] { return plain->isReadOnly(); });
    } else if (auto* rich = qobject_cast<QTextEdit*>(edit)) {
        GuardDocument(rich, rich->document(), [rich] { return rich->isReadOnly(); });
    } else {
        return;
    }
    // Reached only by the three kinds of edit above; other widgets stay unmarked.
    edit->setProperty(kGuardedProperty, true);
}

void NBInstallStorableTextGuard(QApplication& application) {
    // One filter serves the process: a second call finds the pointer set and does nothing. The
    // application owns the filter as its parent.
    static CStorableTextFilter* filter = nullptr;
    if (filter == nullptr) {
        filter = new CStorableTextFilter(&application);
        application.installEventFilter(filter);
    }
}

NBStorableTextReport NBSetStorableTextReport(NBStorableTextReport report) {
    return std::exchange(g_report, report);
}

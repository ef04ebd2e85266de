/*
 * Notes the texts of a window's editable controls, finds the ones that differ later and offers to
 * keep them. Take and Changed both read through EditableText, so the two texts are always gained
 * the same way. Changed looks up each label only when asked, and NBFieldLabelOf finds it from
 * where the labels stand beside the control. NBOfferToKeepTexts formats the texts once and then
 * asks in a loop until they are kept or let go.
 */
#include "client/widgets/edited_texts.h"

#include <algorithm>

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextEdit>

#include "client/widgets/control_text.h"
#include "client/widgets/desktop_services.h"
#include "client/widgets/message_box.h"

namespace {

constexpr char kKeepFileTitle[] = "Keep the Typed Text";
constexpr char kKeepFileFilter[] = "Text Files (*.txt);;All Files (*)";
constexpr char kKeepFileFailed[] = "The text could not be written to ";

// The text a person can change in the control; false for any other control
// and for the parts of a drop-down or spin box, which count as the whole.
bool EditableText(const QWidget& control, QString& text) {
    const QWidget* parent = control.parentWidget();
    if (auto* line = qobject_cast<const QLineEdit*>(&control)) {
        // The line edit inside a drop-down or spin box is a child widget of its own. Without this
        // test its text would be noted a second time.
        if (line->isReadOnly() || qobject_cast<const QComboBox*>(parent) != nullptr ||
            qobject_cast<const QAbstractSpinBox*>(parent) != nullptr) {
            return false;
        }
        text = line->text();
        return true;
    }
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(&control)) {
        text = plain->toPlainText();
        return !plain->isReadOnly();
    }
    if (auto* rich = qobject_cast<const QTextEdit*>(&control)) {
        text = rich->toPlainText();
        return !rich->isReadOnly();
    }
    if (auto* combo = qobject_cast<const QComboBox*>(&control)) {
        // A drop-down that cannot be typed into counts as well, since the person can change its
        // choice.
        text = combo->currentText();
        return true;
    }
    if (auto* spin = qobject_cast<const QAbstractSpinBox*>(&control)) {
        text = spin->text();
        return !spin->isReadOnly();
    }
    return false;
}

QString CleanLabel(QString text) {
    // After a removal the search goes on one past the gap, so the second half of "&&" stays: "A &&
    // B" becomes "A & B" and "&Summary:" becomes "Summary:".
    for (qsizetype at = text.indexOf(u'&'); at >= 0; at = text.indexOf(u'&', at + 1)) {
        text.remove(at, 1);
    }
    // Trimmed before the colon is looked for, so that "Notes: " also loses it.
    text = text.trimmed();
    if (text.endsWith(u':')) {
        text.chop(1);
    }
    return text;
}

}  // namespace

void CNBEditedTexts::Take(const QWidget& root) {
    // A second call forgets the notes of the first.
    m_entries.clear();
    // The search goes through all depths below the root but leaves out the root itself.
    for (QWidget* control : root.findChildren<QWidget*>()) {
        QString text;
        if (EditableText(*control, text)) {
            m_entries.push_back({control, text});
        }
    }
}

std::vector<NBEditedText> CNBEditedTexts::Changed() const {
    std::vector<NBEditedText> changed;
    for (const Entry& entry : m_entries) {
        QString text;
        // The pointer turns null when its widget is destroyed, so it is tested before use. A
        // control made read-only since the note drops out here too.
        if (!entry.widget.isNull() && EditableText(*entry.widget, text) && text != entry.text) {
            changed.push_back({NBFieldLabelOf(*entry.widget), text});
        }
    }
    return changed;
}

QString NBFieldLabelOf(const QWidget& control) {
    const QWidget* parent = control.parentWidget();
    const QRect place = control.geometry();
    // A label's middle within the control's first line counts as its row.
    const int rowBottom =
        place.top() + std::min(place.height(), 2 * control.fontMetrics().height());
    const QLabel* left = nullptr;
    const QLabel* above = nullptr;
    for (QObject* child : parent != nullptr ? parent->children() : QObjectList()) {
        auto* label = qobject_cast<const QLabel*>(child);
        // isHidden is true only for a label hidden on its own account, so labels in a window not
        // yet shown still count.
        if (label == nullptr || label->isHidden() || CleanLabel(label->text()).isEmpty()) {
            continue;
        }
        const QRect at = label->geometry();
        // Geometry is relative to the shared parent, which is why only siblings are compared. The
        // few pixels of slack allow for slight overlaps and uneven rows.
        if (at.right() <= place.left() + 2 && at.center().y() >= place.top() - 3 &&
            at.center().y() <= rowBottom) {
            // Of several labels on the left, the one reaching furthest right is the nearest.
            if (left == nullptr || at.right() > left->geometry().right()) {
                left = label;
            }
        } else if (at.bottom() <= place.top() + 2 && at.left() < place.right() &&
                   at.right() > place.left()) {
            // Of the labels above, the lowest wins: for an edit at 75, one ending at 70 beats one
            // ending at 45.
            if (above == nullptr || at.bottom() > above->geometry().bottom()) {
                above = label;
            }
        }
    }
    // A label on the left wins over any above, however close that one is.
    if (const QLabel* label = left != nullptr ? left : above) {
        return CleanLabel(label->text());
    }
    if (!control.accessibleName().isEmpty()) {
        return CleanLabel(control.accessibleName());
    }
    return QStringLiteral("Text");
}

QString NBFormatKeptTexts(const QString& title, const std::vector<NBEditedText>& texts) {
    QString kept = title + u'\n';
    for (const NBEditedText& text : texts) {
        kept += u'\n' + text.label + QStringLiteral(":\n") + text.text + u'\n';
    }
    return kept;
}

bool NBOfferToKeepTexts(QWidget* parent, const char* question, const QString& title,
                        const std::vector<NBEditedText>& texts) {
    const QString kept = NBFormatKeptTexts(title, texts);
    // Each break below leaves only the switch, so the loop asks again; only a return ends it.
    for (;;) {
        switch (NBMessageBox(question, kMbYesNoCancel | kMbIconExclamation)) {
            case kIdYes:
                NBDesktop().SetClipboardText(kept);
                return true;
            case kIdNo: {
                QString name = title;
                // Replaces characters that Windows does not allow in file names, so "Issue 5: a/b"
                // is suggested as "Issue 5_ a_b".
                name.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|]")), "_");
                const QString path = NBDesktop().GetSaveFileName(
                    parent, QString::fromLatin1(kKeepFileTitle),
                    QDir::home().filePath(name + QStringLiteral(".txt")),
                    QString::fromLatin1(kKeepFileFilter), QStringLiteral("txt"));
                if (path.isEmpty()) {
                    break;
                }
                // QSaveFile writes to a temporary file and puts it in place at commit, so a failed
                // write leaves a file already at that path as it was.
                QSaveFile file(path);
                if (file.open(QIODevice::WriteOnly) && file.write(kept.toUtf8()) >= 0 &&
                    file.commit()) {
                    return true;
                }
                NBMessageBox(NBFromQString(QString::fromLatin1(kKeepFileFailed) + path +
                                           QStringLiteral(": ") + file.errorString()),
                             kMbOk | kMbIconExclamation);
                break;
            }
            default:
                return false;
        }
    }
}

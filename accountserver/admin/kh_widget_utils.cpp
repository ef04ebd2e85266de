/*
 * Gives edits a read-only look, sizes widgets to their texts, moves lists into combo boxes and
 * silences Qt's messages. The widening measures through ContentWidth, so both follow one rule for
 * what a widget needs. The lists count from 1 and combo boxes from 0, and the fill and read
 * functions convert between the two. Reading an id back works by position alone, so it needs the
 * same data that filled the box, unchanged since. The fill functions append and never clear.
 */
#include "accountserver/admin/kh_widget_utils.h"

#include <algorithm>
#include <cstdlib>

#include <QColor>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPalette>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QWidget>

#include "client/widgets/control_text.h"
#include "common/dropdown_data.h"
#include "common/nb_string.h"
#include "common/string_list.h"

namespace kh_widget_utils {

// Base is the background of text entry areas and Window the general one. All three groups are set,
// so the colour stays when the window loses focus or the widget is disabled. Other palette roles
// keep their values.
void SetReadOnlyPalette(QWidget* widget, const QColor& color, bool clickFocusOnly) {
    QPalette palette = widget->palette();
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, color);
        palette.setColor(group, QPalette::Window, color);
    }
    widget->setPalette(palette);
    if (clickFocusOnly) {
        // Without the flag the widget's own focus policy stays as it was.
        widget->setFocusPolicy(Qt::ClickFocus);
    }
}

// Every measured text gets an "x" of slack.
int Measure(const QFontMetrics& metrics, const QString& text) {
    // Because of the added letter an empty text still has a width.
    return metrics.horizontalAdvance(text + QLatin1Char('x'));
}

}  // namespace kh_widget_utils

using namespace kh_widget_utils;

// The read-only flag is set here and not in the shared helper, because QWidget has no setReadOnly;
// each edit class declares its own.
void SetLineEditReadOnlyLook(QLineEdit* edit, const QColor& color, bool clickFocusOnly) {
    if (edit == nullptr) {
        return;
    }
    edit->setReadOnly(true);
    SetReadOnlyPalette(edit, color, clickFocusOnly);
}

void SetTextEditReadOnlyLook(QTextEdit* edit, const QColor& color, bool clickFocusOnly) {
    if (edit == nullptr) {
        return;
    }
    edit->setReadOnly(true);
    SetReadOnlyPalette(edit, color, clickFocusOnly);
}

int ContentWidth(QWidget* widget, bool allComboItems) {
    if (widget == nullptr) {
        return 1;
    }
    const QFontMetrics metrics(widget->font());
    int width = 1;
    if (auto* text = qobject_cast<QTextEdit*>(widget)) {
        // A block is a paragraph, measured as one line, so the result is the width at which the
        // longest paragraph needs no wrapping.
        for (QTextBlock block = text->document()->begin(); block.isValid(); block = block.next()) {
            width = std::max(width, Measure(metrics, block.text()));
        }
    } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        width = Measure(metrics, line->text());
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // Measuring all items leaves room for any later choice; otherwise the width fits only the
        // current one.
        if (allComboItems) {
            for (int i = 0; i < combo->count(); ++i) {
                width = std::max(width, Measure(metrics, combo->itemText(i)));
            }
        } else {
            width = Measure(metrics, combo->currentText());
        }
        // Only the current item's icon counts, even when all texts are measured. With no current
        // item the index is -1 and no icon width is added.
        const QIcon icon = combo->itemIcon(combo->currentIndex());
        if (combo->currentIndex() >= 0 && !icon.isNull()) {
            width += icon.actualSize(combo->iconSize()).width();
        }
        width += 20;
    }
    // The size hint is a floor and the maximum is applied last, so the maximum wins. A widget of
    // another class gets its hint, or 1 when the hint is invalid and its width is -1.
    width = std::max(width, widget->sizeHint().width());
    return std::min(width, widget->maximumWidth());
}

void WidenToContent(QWidget* widget, bool allComboItems) {
    if (widget == nullptr) {
        return;
    }
    // Stays 500 when the widget has no screen, and is the least limit on a narrow one.
    int limit = 500;
    if (const QScreen* screen = widget->screen()) {
        limit = std::max(limit, screen->availableGeometry().width());
    }
    const int content = ContentWidth(widget, allComboItems);
    // Only ever widens: a widget already wide enough keeps its minimum too. With 1920 available
    // pixels the new minimum is at most 1910.
    if (widget->width() < content) {
        widget->setMinimumWidth(content < limit - 10 ? content : limit - 10);
    }
}

void FillComboFromDropdownData(QComboBox* combo, const CNBDropdownData& data) {
    if (combo == nullptr) {
        return;
    }
    for (int32_t index = 1; index <= data.GetCount(); ++index) {
        const CNBString* text = data.GetItemTextPtr(index);
        // An absent text still takes a place, or every later item would answer with its
        // neighbour's id.
        combo->addItem(text != nullptr ? NBToQString(*text) : QString());
    }
    // Counts from the box's first item, so the selection is right only if the box was empty before
    // the fill.
    const int32_t selection = data.GetSelection();
    if (selection >= 1 && selection <= combo->count()) {
        combo->setCurrentIndex(selection - 1);
    } else if (combo->count() > 0) {
        combo->setCurrentIndex(0);
    }
}

void FillComboFromStringList(QComboBox* combo, const CNBStringList& list) {
    if (combo == nullptr) {
        return;
    }
    // -1 when nothing is current. That value is not put back, as setCurrentIndex(-1) would clear
    // the choice.
    const int current = combo->currentIndex();
    for (ArrayIndexT index = 1; index <= list.GetCount(); ++index) {
        // Absent texts are skipped here, so box positions can fall behind the list's and must not
        // be used as list indexes.
        if (const CNBString* text = list.GetAt(index)) {
            combo->addItem(NBToQString(*text));
        }
    }
    // The first item added to an empty box becomes current by itself.
    if (current >= 0) {
        combo->setCurrentIndex(current);
    }
}

int32_t GetComboSelectedId(QComboBox* combo, const CNBDropdownData& data, int32_t defaultId) {
    if (combo == nullptr) {
        return defaultId;
    }
    int32_t id = 0;
    // Without a current item the index is -1 and the position 0, which no item has, so the default
    // is returned.
    return data.GetItem(combo->currentIndex() + 1, &id, nullptr) ? id : defaultId;
}

void QuietMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    (void)context;
    (void)text;
    // _Exit runs no atexit handlers or static destructors, so nothing more of the program executes
    // after a fatal message.
    if (type == QtFatalMsg) {
        // Qt aborts when a fatal handler returns.
        std::_Exit(1);
    }
}

// The handler holds for the whole process. The previous one, which qInstallMessageHandler returns,
// is not kept, so it cannot be restored from here.
void InstallQuietMessageHandler() {
    qInstallMessageHandler(QuietMessageHandler);
}

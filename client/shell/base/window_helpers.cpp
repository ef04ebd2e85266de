#include "client/shell/base/window_helpers.h"

#include <algorithm>

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QVariant>
#include <QWidget>

#include "client/shell/base/app_base.h"
#include "client/shell/base/field_labels.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"

namespace nb_window_helpers {

// The MDI area, or the screen's available area when there is none, in
// global coordinates; the area's widget, null for the screen.
QRect MDIArea(QWidget*& area) {
    const CHVWinAppBase* app = NBGetAppBase();
    area = app != nullptr ? app->GetMDIClientArea() : nullptr;
    if (area != nullptr) {
        return QRect(area->mapToGlobal(QPoint(0, 0)), area->size());
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

// The start of a length placed in the middle of a span; never before the
// span's start when the length does not fit.
int Centred(int start, int span, int length) {
    return std::max(start + (span - length) / 2, start);
}

// The width a control gives its text.
int TextRoom(const QWidget& control) {
    int room = control.contentsRect().width();
    if (const auto* label = qobject_cast<const QLabel*>(&control)) {
        room -= 2 * label->margin() + std::max(label->indent(), 0);
    }
    return room;
}

}  // namespace nb_window_helpers

using namespace nb_window_helpers;

bool SubclassChildControl(QWidget* dialog, int32_t id, QWidget* object) {
    QWidget* control = dialog != nullptr ? NBFindControl(dialog, id) : nullptr;
    if (control == nullptr || object == nullptr) {
        return false;
    }
    object->setParent(control->parentWidget());
    NBSetControlId(object, id);
    object->setGeometry(control->geometry());
    object->setFont(control->font());
    object->setToolTip(control->toolTip());
    object->setEnabled(control->isEnabled());
    const QVariant text = control->property("text");
    if (text.isValid() && object->property("text").isValid()) {
        object->setProperty("text", text);
    }
    // Right after the control in the tab order, which is the control's place
    // once it has gone.
    QWidget::setTabOrder(control, object);
    object->setVisible(!control->isHidden());
    const bool focused = control->hasFocus();
    delete control;
    if (focused) {
        object->setFocus(Qt::OtherFocusReason);
    }
    return true;
}

void GrowWindowBy(QWidget* window, int32_t dx, int32_t dy) {
    if (window == nullptr) {
        return;
    }
    window->resize(window->width() + dx, window->height() + dy);
    window->update();
}

void GetMDIClientSize(int32_t& width, int32_t& height) {
    QWidget* area = nullptr;
    const QRect rect = MDIArea(area);
    width = rect.width();
    height = rect.height();
}

void CenterInMDIClient(QWidget* window) {
    if (window == nullptr) {
        return;
    }
    QWidget* area = nullptr;
    const QRect rect = MDIArea(area);
    const QSize size = window->frameGeometry().size();
    QPoint at(Centred(rect.left(), rect.width(), size.width()),
              Centred(rect.top(), rect.height(), size.height()));
    if (!window->isWindow()) {
        at = window->parentWidget()->mapFromGlobal(at);
    }
    window->move(at);
}

void SetFittedControlText(QWidget* window, int32_t controlId, const char* text,
                          const char* alternative) {
    QWidget* control = window != nullptr ? NBFindControl(window, controlId) : nullptr;
    if (control == nullptr) {
        return;
    }
    QString shown = NBToQString(text != nullptr ? text : "");
    if (alternative != nullptr) {
        const QFontMetrics metrics = control->fontMetrics();
        const int room = TextRoom(*control);
        const QString tail = NBToQString(alternative);
        if (metrics.horizontalAdvance(shown) > room) {
            // The longest start that fits with the alternative, by halving:
            // a longer start is never narrower, and measuring a long text
            // once per character cut is what made a grid of them slow.
            qsizetype fits = 0;
            qsizetype wide = shown.size();
            while (wide - fits > 1) {
                const qsizetype keep = fits + (wide - fits) / 2;
                if (metrics.horizontalAdvance(shown.left(keep) + tail) > room) {
                    wide = keep;
                } else {
                    fits = keep;
                }
            }
            shown = shown.left(fits) + tail;
        }
    }
    control->setProperty("text", shown);
}

void SetFittedControlTextChecked(QWidget* window, int32_t controlId, const char* text,
                                 const char* alternative) {
    if (window != nullptr && controlId != 0 && alternative != nullptr) {
        SetFittedControlText(window, controlId, text, alternative);
    }
}

void UpdateMenuTextLabels(const CHVAppDocument* document, QAction* action) {
    if (action == nullptr) {
        return;
    }
    const QList<QObject*> shownIn = action->associatedObjects();
    if (std::none_of(shownIn.begin(), shownIn.end(), [](QObject* object) {
            return qobject_cast<QMenu*>(object) != nullptr ||
                   qobject_cast<QMenuBar*>(object) != nullptr;
        })) {
        return;
    }
    CNBString text = NBFromQString(action->text());
    ExpandDocFieldLabels(document, text);
    // A submenu's menu hangs on its action, which keeps it.
    action->setText(NBToQString(text));
}

bool IsShiftDown() {
    return (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) != 0;
}

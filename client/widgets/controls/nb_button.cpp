/*
 * Runs a push button that can also act as a check box, the kind being fixed at construction. The
 * paint event picks a painter by kind, which folds the widget's flags into one theme state number
 * and then draws panel, icon, caption and focus frame in layers. The partly checked state lives in
 * a flag beside Qt's own checked flag, so SetCheck and nextCheckState have to keep the two in
 * step. A process-wide switch moves icon and caption, and the size hint reads it just as painting
 * does.
 */
#include "client/widgets/controls/nb_button.h"

#include "client/widgets/resources.h"

#include <algorithm>

#include <QAccessible>
#include <QFile>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

namespace nb_button {

// Shared by all buttons and read afresh at each size hint and each paint; no button keeps a copy.
bool g_bAdministrationIconLook = false;

constexpr int32_t kIconSize = 16;

// Where an icon button's text starts.
int32_t IconTextLeft() {
    return g_bAdministrationIconLook ? 38 : 22;
}

// The administration program's icon buttons write in their own font.
QFont AdministrationFont() {
    QFont bold(QStringLiteral("Helv"), 9);
    bold.setBold(true);
    return bold;
}

}  // namespace nb_button

CNBButton::CNBButton(QWidget* parent, Kind kind) : QPushButton(parent), m_kind(kind) {
    // Without tracking, Qt sends move events only while a mouse button is held, and the hot look
    // would not start on plain hovering.
    setMouseTracking(true);
    if (kind == Kind::kCheckBox) {
        setCheckable(true);
        // Enter goes to the dialog's default button, as with any check box.
        setAutoDefault(false);
        setDefault(false);
    }
}

bool CNBButton::SetIcon(int32_t iconId) {
    // Goes through the other overload even when the load gives nothing, so a failed id also clears
    // an icon set earlier.
    SetIcon(NBLoadIcon(iconId));
    return HasIcon();
}

void CNBButton::SetIcon(const QIcon& icon) {
    m_icon = icon;
    // The size hint depends on the icon, so the layout has to ask for it again.
    updateGeometry();
    update();
}

void CNBButton::SetCheck(int32_t check) {
    // Set before Qt's flag changes, so that a slot on toggled that calls GetCheck already sees the
    // new value: going from 1 to 2, it reads 2.
    m_bPartlyChecked = check == 2;
    if (check != 1 && isChecked() && !autoExclusive() && group() == nullptr) {
        // Before unchecking, Qt searches the parent's whole subtree for an
        // exclusive group, which on a page of many controls costs more than
        // everything else here; a box of no group is simply cleared.
        setCheckable(false);
        // Turning checkable off drops Qt's checked flag without any signal, and turning it on
        // again leaves the box unchecked. What setChecked would have announced is therefore sent
        // by hand below.
        setCheckable(true);
        QAccessible::State state;
        // Names which state has changed, not its new value.
        state.checked = true;
        QAccessibleStateChangeEvent changed(this, state);
        QAccessible::updateAccessibility(&changed);
        emit toggled(false);
    } else {
        // Emits toggled only on a real change; 0 or 2 on a box already unchecked stays silent.
        setChecked(check == 1);
    }
    // Needed when only the partly checked flag moves, as from 0 to 2: Qt sees no change there and
    // would not repaint.
    update();
}

// Qt calls this for a click or the space bar. The flag is cleared before setChecked, so slots on
// toggled read 1 and not 2.
void CNBButton::nextCheckState() {
    if (m_bPartlyChecked) {
        m_bPartlyChecked = false;
        setChecked(true);
        return;
    }
    QPushButton::nextCheckState();
}

void CNBButton::SetMultiLine(bool multiLine) {
    m_bMultiLine = multiLine;
    if (multiLine && m_kind == Kind::kPushButton) {
        setDefault(false);
    }
    update();
}

void CNBButton::SetAdministrationIconLook(bool administrationLook) {
    nb_button::g_bAdministrationIconLook = administrationLook;
}

int32_t CNBButton::PushButtonState(bool enabled, bool focused, bool hot, bool pressed) {
    // The order of the tests is the precedence, since each one overwrites the result before it.
    int32_t state = kNBPushButtonNormal;
    if (focused) {
        state = kNBPushButtonDefaulted;
    }
    if (hot) {
        state = kNBPushButtonHot;
    }
    if (pressed) {
        state = kNBPushButtonPressed;
    }
    if (!enabled) {
        state = kNBPushButtonDisabled;
    }
    return state;
}

QSize CNBButton::sizeHint() const {
    if (m_kind != Kind::kCheckBox) {
        QSize hint = QPushButton::sizeHint();
        if (HasIcon()) {
            // The text stands past the icon, not centred: room for both.
            const QFontMetrics metrics(
                nb_button::g_bAdministrationIconLook ? nb_button::AdministrationFont() : font());
            // Measured in the font the caption will be painted in. A caption 60 wide with a margin
            // of 6 asks for 22 + 60 + 6 = 88 pixels, or 38 + 60 + 6 = 104 in the administration
            // look.
            const int textWidth = metrics.size(Qt::TextShowMnemonic, text()).width();
            const int margin = style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, this);
            hint.setWidth(std::max(hint.width(), nb_button::IconTextLeft() + textWidth + margin));
            hint.setHeight(std::max(hint.height(), nb_button::kIconSize + 6));
        }
        return hint;
    }
    // The push-button hint would count a button frame; the style adds the indicator and its gap to
    // the text instead.
    QStyleOptionButton option;
    option.initFrom(this);
    option.text = text();
    const QSize textSize = fontMetrics().size(Qt::TextShowMnemonic, text());
    return style()->sizeFromContents(QStyle::CT_CheckBox, &option, textSize, this);
}

QSize CNBButton::minimumSizeHint() const {
    return m_kind == Kind::kCheckBox ? sizeHint() : QPushButton::minimumSizeHint();
}

void CNBButton::paintEvent(QPaintEvent* event) {
    if (m_bMultiLine && m_kind == Kind::kPushButton) {
        // The base class opens its own painter on this widget, so this has to happen before the
        // one below exists.
        QPushButton::paintEvent(event);
        return;
    }
    QPainter painter(this);
    if (m_kind == Kind::kCheckBox) {
        PaintCheckBox(painter);
    } else {
        PaintPushButton(painter);
    }
}

void CNBButton::PaintPushButton(QPainter& painter) {
    const bool pushed = isDown();
    const QRect area = rect();
    painter.fillRect(area, palette().color(QPalette::Button));

    CHVThemeData theme = m_theme.OpenThemeData(this, "BUTTON");
    const int32_t state = PushButtonState(isEnabled(), hasFocus() || isDefault(), m_bHot, pushed);
    if (m_theme.IsThemeBackgroundPartiallyTransparent(theme, kNBButtonPartPush, state)) {
        m_theme.DrawThemeParentBackground(this, &painter, area);
    }
    m_theme.DrawThemeBackground(theme, &painter, kNBButtonPartPush, state, area);

    const bool adminLook = nb_button::g_bAdministrationIconLook;
    if (HasIcon()) {
        // On a button 24 high the icon's top is (24 - 16) / 2 = 4. Only the administration look,
        // with its fixed corner, moves the icon when pushed.
        QPoint at(3, area.top() + (area.height() - nb_button::kIconSize) / 2);
        if (adminLook) {
            at = pushed ? QPoint(6, 4) : QPoint(5, 3);
        }
        const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
        // The administration program's large icons have 32 pixels; a
        // smaller icon keeps its own size.
        const int32_t size = adminLook ? 32 : nb_button::kIconSize;
        painter.drawPixmap(at, m_icon.pixmap(QSize(size, size), devicePixelRatio(), mode));
    }

    const QString caption = text();
    if (!caption.isEmpty()) {
        QRect textRect = area;
        if (pushed) {
            // Top and bottom move together, so vertically centred text drops by a full pixel; the
            // right edge stays inside the button.
            textRect.adjust(1, 1, 0, 1);
        }
        int alignment = Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
        if (HasIcon()) {
            // This replaces the left edge adjusted above, so the pushed pixel is added again: 22
            // becomes 23, 38 becomes 39.
            textRect.setLeft(nb_button::IconTextLeft() + (pushed ? 1 : 0));
            alignment |= Qt::AlignLeft;
        } else {
            alignment |= Qt::AlignHCenter;
        }
        painter.save();
        if (adminLook && HasIcon()) {
            // Has to be set before the text call, which measures and shortens the caption with the
            // painter's font.
            painter.setFont(nb_button::AdministrationFont());
        }
        m_theme.DrawThemeText(theme, &painter, kNBButtonPartPush, state, caption, alignment,
                              textRect);
        painter.restore();
    }

    if (pushed || hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = area.adjusted(3, 3, -4, -4);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

void CNBButton::PaintCheckBox(QPainter& painter) {
    QStyleOptionButton option;
    option.initFrom(this);
    option.text = text();
    const QRect indicator = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
    const QRect contents = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);

    int32_t state = kNBThemeStateNormal;
    if (!isEnabled()) {
        state = kNBThemeStateDisabled;
    } else if (isDown()) {
        state = kNBThemeStatePressed;
    } else if (m_bHot) {
        state = kNBThemeStateHot;
    }
    if (m_bPartlyChecked) {
        // The blocks of check-box states have the same order inside, so adding the distance
        // between blocks keeps hot, pressed or disabled: hot is 2, and checked and hot is 2 + 4 =
        // 6.
        state += kNBCheckBoxMixedNormal - kNBCheckBoxUncheckedNormal;
    } else if (isChecked()) {
        state += kNBCheckBoxCheckedNormal - kNBCheckBoxUncheckedNormal;
    }

    CHVThemeData theme = m_theme.OpenThemeData(this, "BUTTON");
    m_theme.DrawThemeBackground(theme, &painter, kNBButtonPartCheckBox, state, indicator);
    if (!text().isEmpty()) {
        m_theme.DrawThemeText(theme, &painter, kNBButtonPartCheckBox, state, text(),
                              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, contents);
    }
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = style()->subElementRect(QStyle::SE_CheckBoxFocusRect, &option, this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

void CNBButton::mouseMoveEvent(QMouseEvent* event) {
    QPushButton::mouseMoveEvent(event);
    // Only the first move after entering repaints; later ones find the flag set.
    if (!m_bHot) {
        m_bHot = true;
        update();
    }
}

void CNBButton::leaveEvent(QEvent* event) {
    QPushButton::leaveEvent(event);
    m_bHot = false;
    update();
}

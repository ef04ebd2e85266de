/*
 * Answers theme-style calls, made with part and state numbers, by drawing through the widget's own
 * Qt style and palette. OpenThemeData turns a list of class names into a handle that carries the
 * widget and a kind, and the calls that take the handle branch on that kind. Helpers translate
 * state numbers into style flags and colour properties into palette roles. Nothing is kept between
 * calls, so a changed style or palette shows at the next draw. The calls that report success
 * return false for a closed handle or an unknown part, and then draw nothing.
 */
#include "client/widgets/controls/windows_theme.h"

#include <QColor>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QString>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

namespace nb_windows_theme {

// Common states 1 normal, 2 hot, 3 pressed, 4 disabled.
QStyle::State StateFlags(int32_t state) {
    switch (state) {
        case kNBThemeStateHot:
            return QStyle::State_Enabled | QStyle::State_Raised | QStyle::State_MouseOver;
        case kNBThemeStatePressed:
            return QStyle::State_Enabled | QStyle::State_Sunken;
        case kNBThemeStateDisabled:
            return QStyle::State_Raised;
        // Takes the normal state and any number not listed, so an unexpected state still draws as
        // an enabled, raised control.
        default:
            return QStyle::State_Enabled | QStyle::State_Raised;
    }
}

// Check boxes: 1 to 4 unchecked, 5 to 8 checked, 9 to 12 partly checked.
int32_t CheckBoxCommonState(int32_t state) {
    // States count from 1, so 1 is taken off before the remainder and put back after: 6 gives 5 %
    // 4 + 1 = 2, hot, and 12 gives 11 % 4 + 1 = 4, disabled. A bare 4 % 4 would give 0.
    return (state - 1) % 4 + 1;
}

bool IsDisabledState(const CHVThemeData& data, int32_t part, int32_t state) {
    // Headers are never treated as disabled here, whatever the number; check boxes have three
    // disabled states, 4, 8 and 12; for the rest it is 4 alone.
    if (data.GetKind() == CHVThemeData::Kind::kHeader) {
        return false;
    }
    if (data.GetKind() == CHVThemeData::Kind::kButton && part == kNBButtonPartCheckBox) {
        return CheckBoxCommonState(state) == kNBThemeStateDisabled;
    }
    return state == kNBThemeStateDisabled;
}

void SetStateAndPalette(QStyleOption& option, QStyle::State state) {
    option.state = state;
    // Styles take colours from the palette's current group, which initFrom set from the widget's
    // real condition. It has to follow the state asked for, or a disabled state on an enabled
    // widget would be drawn in active colours.
    option.palette.setCurrentColorGroup((state & QStyle::State_Enabled) ? QPalette::Active
                                                                        : QPalette::Disabled);
}

bool DrawButtonPart(const QWidget* widget, QPainter* painter, int32_t part, int32_t state,
                    const QRect& rect) {
    QStyleOptionButton option;
    // Has to come first, because it also fills in the rectangle and state that are replaced below.
    option.initFrom(widget);
    option.rect = rect;
    if (part == kNBButtonPartPush) {
        const bool defaulted = state == kNBPushButtonDefaulted;
        // The default look is not one of the common states: it is the normal panel plus a feature
        // flag that lets the style add its own mark.
        SetStateAndPalette(option, StateFlags(defaulted ? kNBPushButtonNormal : state));
        if (defaulted) {
            option.features |= QStyleOptionButton::DefaultButton;
        }
        // The bevel is the panel alone; icon and caption are left to the caller.
        widget->style()->drawControl(QStyle::CE_PushButtonBevel, &option, painter, widget);
        return true;
    }
    if (part == kNBButtonPartCheckBox) {
        QStyle::State flags = StateFlags(CheckBoxCommonState(state));
        // Tested from the highest block down: 10 is partly checked, 6 falls through to checked, 2
        // to unchecked.
        flags |= state >= kNBCheckBoxMixedNormal     ? QStyle::State_NoChange
                 : state >= kNBCheckBoxCheckedNormal ? QStyle::State_On
                                                     : QStyle::State_Off;
        SetStateAndPalette(option, flags);
        widget->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, painter, widget);
        return true;
    }
    return false;
}

bool DrawHeaderPart(const QWidget* widget, QPainter* painter, int32_t part, int32_t state,
                    const QRect& rect) {
    if (part != kNBHeaderPartItem) {
        return false;
    }
    QStyleOptionHeader option;
    option.initFrom(widget);
    option.rect = rect;
    // State 4 is drawn as normal, in line with IsDisabledState, which knows no disabled header.
    SetStateAndPalette(option, StateFlags(state == kNBThemeStateDisabled ? 1 : state));
    widget->style()->drawControl(QStyle::CE_HeaderSection, &option, painter, widget);
    return true;
}

// Both parts take the whole control's rectangle; the style places the arrow.
bool DrawComboPart(const QWidget* widget, QPainter* painter, int32_t part, int32_t state,
                   const QRect& rect) {
    if (part != kNBComboPartDropDownButton && part != kNBComboPartBorder) {
        return false;
    }
    QStyleOptionComboBox option;
    option.initFrom(widget);
    option.rect = rect;
    // A combo box that is not editable is drawn as one drop-down control, without a text field.
    option.editable = false;
    option.frame = true;
    SetStateAndPalette(option, StateFlags(state));
    // The part only chooses which piece the style is asked to draw; the rectangle is the same for
    // both.
    option.subControls =
        part == kNBComboPartBorder ? QStyle::SC_ComboBoxFrame : QStyle::SC_ComboBoxArrow;
    option.activeSubControls =
        state == kNBThemeStatePressed ? QStyle::SC_ComboBoxArrow : QStyle::SC_None;
    widget->style()->drawComplexControl(QStyle::CC_ComboBox, &option, painter, widget);
    return true;
}

// Has to list the same parts as the drawing functions above. A part added only there could be
// drawn, but its colours and edges would be refused.
bool HasPart(const CHVThemeData& data, int32_t part) {
    switch (data.GetKind()) {
        case CHVThemeData::Kind::kButton:
            return part == kNBButtonPartPush || part == kNBButtonPartCheckBox;
        case CHVThemeData::Kind::kHeader:
            return part == kNBHeaderPartItem;
        case CHVThemeData::Kind::kComboBox:
            return part == kNBComboPartDropDownButton || part == kNBComboPartBorder;
        case CHVThemeData::Kind::kNone:
            break;
    }
    return false;
}

// Leaves role as it was when the property is unknown, so callers have to look at the answer first.
bool ColourRole(int32_t property, QPalette::ColorRole& role) {
    switch (property) {
        case kNBThemeColourBorder:
            role = QPalette::Mid;
            return true;
        case kNBThemeColourFill:
            role = QPalette::Button;
            return true;
        case kNBThemeColourText:
            role = QPalette::ButtonText;
            return true;
        case kNBThemeColourEdgeLight:
            role = QPalette::Midlight;
            return true;
        case kNBThemeColourEdgeHighlight:
            role = QPalette::Light;
            return true;
        case kNBThemeColourEdgeShadow:
            role = QPalette::Dark;
            return true;
        case kNBThemeColourEdgeDarkShadow:
            role = QPalette::Shadow;
            return true;
        default:
            return false;
    }
}

// One line of an edge: its top-left and bottom-right colour properties.
struct EdgeLine {
    // The bit in the caller's edge value that asks for this line. A line not asked for is not
    // drawn and takes up no pixel.
    uint32_t nBit;
    int32_t nTopLeft;
    int32_t nBottomRight;
};

// Outer line first: each line drawn moves the rest one pixel in.
constexpr EdgeLine kOuterLines[] = {
    {kNBEdgeRaisedOuter, kNBThemeColourEdgeLight, kNBThemeColourEdgeDarkShadow},
    {kNBEdgeSunkenOuter, kNBThemeColourEdgeShadow, kNBThemeColourEdgeHighlight},
};
// Drawn after the outer lines, inside whatever those have left.
constexpr EdgeLine kInnerLines[] = {
    {kNBEdgeRaisedInner, kNBThemeColourEdgeHighlight, kNBThemeColourEdgeShadow},
    {kNBEdgeSunkenInner, kNBThemeColourEdgeDarkShadow, kNBThemeColourEdgeLight},
};

}  // namespace nb_windows_theme

CHVThemeData CHVWindowsTheme::OpenThemeData(const QWidget* widget, const char* classList) const {
    if (widget == nullptr || classList == nullptr) {
        return {};
    }
    // The list is read from left to right and the first known name wins, whatever its case or
    // surrounding blanks: "X; button" skips X and opens the button kind. If no name is known, the
    // handle comes back closed.
    const QStringList names = QString::fromLatin1(classList).split(u';', Qt::SkipEmptyParts);
    for (const QString& raw : names) {
        const QString name = raw.trimmed();
        if (name.compare(u"BUTTON", Qt::CaseInsensitive) == 0) {
            return CHVThemeData(widget, CHVThemeData::Kind::kButton);
        }
        if (name.compare(u"HEADER", Qt::CaseInsensitive) == 0) {
            return CHVThemeData(widget, CHVThemeData::Kind::kHeader);
        }
        if (name.compare(u"COMBOBOX", Qt::CaseInsensitive) == 0) {
            return CHVThemeData(widget, CHVThemeData::Kind::kComboBox);
        }
    }
    return {};
}

bool CHVWindowsTheme::IsThemeBackgroundPartiallyTransparent(const CHVThemeData& data, int32_t part,
                                                            int32_t) const {
    // Decided by kind and part alone; the state plays no role. A caller that gets true paints the
    // parent's background before the panel.
    return data.IsOpen() && data.GetKind() == CHVThemeData::Kind::kButton &&
           (part == kNBButtonPartPush || part == kNBButtonPartCheckBox);
}

void CHVWindowsTheme::DrawThemeParentBackground(const QWidget* widget, QPainter* painter,
                                                const QRect& rect) const {
    if (widget == nullptr || painter == nullptr) {
        return;
    }
    // Takes the parent's brush from its palette and does not run the parent's painting, so
    // anything the parent draws itself is not reproduced. A widget without a parent uses its own
    // brush.
    const QWidget* behind = widget->parentWidget() != nullptr ? widget->parentWidget() : widget;
    painter->fillRect(rect, behind->palette().brush(behind->backgroundRole()));
}

bool CHVWindowsTheme::DrawThemeBackground(const CHVThemeData& data, QPainter* painter, int32_t part,
                                          int32_t state, const QRect& rect) const {
    if (!data.IsOpen() || painter == nullptr) {
        return false;
    }
    switch (data.GetKind()) {
        case CHVThemeData::Kind::kButton:
            return nb_windows_theme::DrawButtonPart(data.GetWidget(), painter, part, state, rect);
        case CHVThemeData::Kind::kHeader:
            return nb_windows_theme::DrawHeaderPart(data.GetWidget(), painter, part, state, rect);
        case CHVThemeData::Kind::kComboBox:
            return nb_windows_theme::DrawComboPart(data.GetWidget(), painter, part, state, rect);
        case CHVThemeData::Kind::kNone:
            break;
    }
    return false;
}

bool CHVWindowsTheme::DrawThemeText(const CHVThemeData& data, QPainter* painter, int32_t part,
                                    int32_t state, const QString& text, int alignment,
                                    const QRect& rect) const {
    if (!data.IsOpen() || painter == nullptr) {
        return false;
    }
    const QWidget* widget = data.GetWidget();
    // The colour follows the state passed in, not whether the widget itself is enabled.
    const bool enabled = !nb_windows_theme::IsDisabledState(data, part, state);
    QPalette palette = widget->palette();
    palette.setCurrentColorGroup(enabled ? QPalette::Active : QPalette::Disabled);
    QString shown = text;
    // Shortening works on a single line, so text that wraps or has line breaks is left whole.
    if ((alignment & Qt::TextWordWrap) == 0 && !text.contains(u'\n')) {
        // Measured with the painter's font, not the widget's, because the caller may have set
        // another one for this text.
        shown = QFontMetrics(painter->font()).elidedText(text, Qt::ElideRight, rect.width());
    }
    widget->style()->drawItemText(painter, rect, alignment, palette, enabled, shown,
                                  QPalette::ButtonText);
    return true;
}

bool CHVWindowsTheme::GetThemeColor(const CHVThemeData& data, int32_t part, int32_t state,
                                    int32_t property, QColor& colour) const {
    QPalette::ColorRole role = QPalette::NoRole;
    // The handle is tested first, since the colour is read from its widget. On failure the
    // caller's colour stays untouched.
    if (!data.IsOpen() || !nb_windows_theme::HasPart(data, part) ||
        !nb_windows_theme::ColourRole(property, role)) {
        return false;
    }
    const QPalette::ColorGroup group = nb_windows_theme::IsDisabledState(data, part, state)
                                           ? QPalette::Disabled
                                           : QPalette::Active;
    colour = data.GetWidget()->palette().color(group, role);
    return true;
}

bool CHVWindowsTheme::DrawThemeEdge(const CHVThemeData& data, QPainter* painter, int32_t part,
                                    int32_t state, const QRect& rect, uint32_t edge, uint32_t flags,
                                    QRect* content) const {
    // Set before anything can fail, so the caller gets a usable rectangle, the whole one, even
    // when the answer is false.
    if (content != nullptr) {
        *content = rect;
    }
    QColor probe;
    // One lookup tests handle and part together. The properties in the line tables are all known
    // to ColourRole, so the lookups inside the loop need no check of their own.
    if (painter == nullptr || !GetThemeColor(data, part, state, kNBThemeColourFill, probe)) {
        return false;
    }
    QRect inside = rect;
    // Draws one line around inside and then shrinks inside by it. With all four sides, one outer
    // and one inner line, a 10 x 10 rectangle leaves 8 x 8 and then 6 x 6 for the content.
    auto drawLine = [&](const nb_windows_theme::EdgeLine& line) {
        // A small rectangle can be used up by the outer line; the inner one is then skipped and
        // not drawn inside out.
        if ((edge & line.nBit) == 0 || inside.width() <= 0 || inside.height() <= 0) {
            return;
        }
        QColor topLeft;
        QColor bottomRight;
        GetThemeColor(data, part, state, line.nTopLeft, topLeft);
        GetThemeColor(data, part, state, line.nBottomRight, bottomRight);
        // Right and bottom last: their colour takes the top-right and
        // bottom-left corners, as the classic edge has it.
        if ((flags & kNBEdgeLeft) != 0) {
            painter->fillRect(QRect(inside.left(), inside.top(), 1, inside.height()), topLeft);
        }
        if ((flags & kNBEdgeTop) != 0) {
            painter->fillRect(QRect(inside.left(), inside.top(), inside.width(), 1), topLeft);
        }
        if ((flags & kNBEdgeRight) != 0) {
            painter->fillRect(QRect(inside.right(), inside.top(), 1, inside.height()), bottomRight);
        }
        if ((flags & kNBEdgeBottom) != 0) {
            painter->fillRect(QRect(inside.left(), inside.bottom(), inside.width(), 1),
                              bottomRight);
        }
        // Only sides that were drawn move in: with the bottom alone, a height of 20 becomes 19 and
        // the width stays.
        inside.adjust((flags & kNBEdgeLeft) != 0 ? 1 : 0, (flags & kNBEdgeTop) != 0 ? 1 : 0,
                      (flags & kNBEdgeRight) != 0 ? -1 : 0, (flags & kNBEdgeBottom) != 0 ? -1 : 0);
    };
    for (const nb_windows_theme::EdgeLine& line : nb_windows_theme::kOuterLines) {
        drawLine(line);
    }
    for (const nb_windows_theme::EdgeLine& line : nb_windows_theme::kInnerLines) {
        drawLine(line);
    }
    if (content != nullptr) {
        *content = inside;
    }
    return true;
}

bool CHVWindowsTheme::EnableThemeDialogTexture(QWidget* widget, uint32_t flags) const {
    if (widget == nullptr) {
        return false;
    }
    // The disable flag wins when both are given.
    const bool tabTexture =
        (flags & kNBDialogTextureDisable) == 0 && (flags & kNBDialogTextureUseTab) != 0;
    if (!tabTexture) {
        widget->setBackgroundRole(QPalette::Window);
    }
    // With the tab texture the widget stops filling itself, so what its parent paints shows
    // through; otherwise it fills itself with the window colour. The answer is true in both cases.
    widget->setAutoFillBackground(!tabTexture);
    return true;
}

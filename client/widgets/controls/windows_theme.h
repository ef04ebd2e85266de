#pragma once
// Themed drawing for the controls that draw their own parts (buttons, the
// custom header, the check combo). The programs are always themed: every step
// is drawn with the matching QStyle primitive of the widget's style, so the
// controls look like the rest of the desktop.
//
//     CHVWindowsTheme theme;
//     CHVThemeData data = theme.OpenThemeData(this, "BUTTON");
//     if (theme.IsAppThemed() && data.IsOpen()) {
//         theme.DrawThemeBackground(data, &painter, kNBButtonPartPush, kNBPushButtonHot, rect());
//         theme.DrawThemeText(data, &painter, kNBButtonPartPush, kNBPushButtonHot, text(),
//                             Qt::AlignCenter, rect());
//     }
//
// Parts and states keep the numbers the drawing code is written against.
// Colours, edges and the dialog texture come from the widget's palette:
//
//     QColor fill;
//     theme.GetThemeColor(data, kNBHeaderPartItem, kNBThemeStateNormal, kNBThemeColourFill, fill);
//     QRect content;
//     theme.DrawThemeEdge(data, &painter, kNBHeaderPartItem, kNBThemeStateNormal, rect(),
//                         kNBEdgeSunken, kNBEdgeRect | kNBEdgeAdjust, &content);
//     theme.EnableThemeDialogTexture(page, kNBDialogTextureTab);

#include <cstdint>

#include <QPointer>

class QColor;
class QPainter;
class QRect;
class QString;
class QWidget;

// Class "BUTTON".
constexpr int32_t kNBButtonPartPush = 1;
constexpr int32_t kNBButtonPartCheckBox = 3;
constexpr int32_t kNBPushButtonNormal = 1;
constexpr int32_t kNBPushButtonHot = 2;
constexpr int32_t kNBPushButtonPressed = 3;
constexpr int32_t kNBPushButtonDisabled = 4;
constexpr int32_t kNBPushButtonDefaulted = 5;
// Check box states: unchecked 1 to 4, checked 5 to 8, partly checked 9 to 12
// (normal, hot, pressed, disabled).
constexpr int32_t kNBCheckBoxUncheckedNormal = 1;
constexpr int32_t kNBCheckBoxCheckedNormal = 5;
constexpr int32_t kNBCheckBoxMixedNormal = 9;
// Class "HEADER": the section, normal 1, hot 2, pressed 3.
constexpr int32_t kNBHeaderPartItem = 1;
// Class "COMBOBOX": the arrow button and the frame; normal 1, hot 2, pressed 3, disabled 4.
// Both are drawn over the whole control's rectangle: the style places the arrow.
constexpr int32_t kNBComboPartDropDownButton = 1;
constexpr int32_t kNBComboPartBorder = 4;
// The state numbers the parts share.
constexpr int32_t kNBThemeStateNormal = 1;
constexpr int32_t kNBThemeStateHot = 2;
constexpr int32_t kNBThemeStatePressed = 3;
constexpr int32_t kNBThemeStateDisabled = 4;

// Colour properties: the border, the fill, the text and the four colours of
// a three-dimensional edge.
constexpr int32_t kNBThemeColourBorder = 3801;
constexpr int32_t kNBThemeColourFill = 3802;
constexpr int32_t kNBThemeColourText = 3803;
constexpr int32_t kNBThemeColourEdgeLight = 3804;
constexpr int32_t kNBThemeColourEdgeHighlight = 3805;
constexpr int32_t kNBThemeColourEdgeShadow = 3806;
constexpr int32_t kNBThemeColourEdgeDarkShadow = 3807;
// Edges: an outer and an inner line, each raised or sunken.
constexpr uint32_t kNBEdgeRaisedOuter = 0x1;
constexpr uint32_t kNBEdgeSunkenOuter = 0x2;
constexpr uint32_t kNBEdgeRaisedInner = 0x4;
constexpr uint32_t kNBEdgeSunkenInner = 0x8;
constexpr uint32_t kNBEdgeRaised = kNBEdgeRaisedOuter | kNBEdgeRaisedInner;
constexpr uint32_t kNBEdgeSunken = kNBEdgeSunkenOuter | kNBEdgeSunkenInner;
// The sides an edge is drawn on; with none nothing is drawn.
constexpr uint32_t kNBEdgeLeft = 0x1;
constexpr uint32_t kNBEdgeTop = 0x2;
constexpr uint32_t kNBEdgeRight = 0x4;
constexpr uint32_t kNBEdgeBottom = 0x8;
constexpr uint32_t kNBEdgeRect = 0xF;
constexpr uint32_t kNBEdgeAdjust = 0x2000;
// The dialog texture: off (the window's plain background), on, and on with
// the tab page's background.
constexpr uint32_t kNBDialogTextureDisable = 0x1;
constexpr uint32_t kNBDialogTextureEnable = 0x2;
constexpr uint32_t kNBDialogTextureUseTab = 0x4;
constexpr uint32_t kNBDialogTextureTab = kNBDialogTextureEnable | kNBDialogTextureUseTab;

// Theme data of one window class for one widget; not open for an unknown class.
class CHVThemeData {
public:
    enum class Kind { kNone, kButton, kHeader, kComboBox };

    CHVThemeData() = default;
    CHVThemeData(const QWidget* widget, Kind kind) : m_pWidget(widget), m_kind(kind) {}

    bool IsOpen() const { return m_kind != Kind::kNone && !m_pWidget.isNull(); }
    Kind GetKind() const { return m_kind; }
    const QWidget* GetWidget() const { return m_pWidget; }

private:
    QPointer<const QWidget> m_pWidget;
    Kind m_kind = Kind::kNone;
};

class CHVWindowsTheme {
public:
    CHVWindowsTheme() = default;
    virtual ~CHVWindowsTheme() = default;

    bool IsAppThemed() const { return true; }
    // classList names one or more classes separated by ";": the first known opens.
    CHVThemeData OpenThemeData(const QWidget* widget, const char* classList) const;
    void CloseThemeData(CHVThemeData& data) const { data = CHVThemeData(); }

    // The push button's rounded panel lets the parent show at its corners.
    bool IsThemeBackgroundPartiallyTransparent(const CHVThemeData& data, int32_t part,
                                               int32_t state) const;
    // Fills the rectangle with what the widget's parent shows behind it.
    void DrawThemeParentBackground(const QWidget* widget, QPainter* painter,
                                   const QRect& rect) const;
    // False for a closed theme or a part the class does not have.
    bool DrawThemeBackground(const CHVThemeData& data, QPainter* painter, int32_t part,
                             int32_t state, const QRect& rect) const;
    // The palette's colour for the property, in the disabled group for a
    // disabled state; false for a closed theme, a part the class does not
    // have or an unknown property (the colour stays).
    bool GetThemeColor(const CHVThemeData& data, int32_t part, int32_t state, int32_t property,
                       QColor& colour) const;
    // The edge's lines on the sides the flags name, in the part's edge
    // colours; content (when given) gets the rectangle inside the lines
    // drawn. False, and content the rectangle, as GetThemeColor.
    bool DrawThemeEdge(const CHVThemeData& data, QPainter* painter, int32_t part, int32_t state,
                       const QRect& rect, uint32_t edge, uint32_t flags, QRect* content) const;
    // With the tab texture the window draws nothing behind its children,
    // so the tab control's page shows; disabled (or enabled without the tab
    // texture) it fills itself with the window colour. False without a window.
    bool EnableThemeDialogTexture(QWidget* widget, uint32_t flags) const;
    // alignment is Qt's; single-line text is cut with an ellipsis at the end.
    bool DrawThemeText(const CHVThemeData& data, QPainter* painter, int32_t part, int32_t state,
                       const QString& text, int alignment, const QRect& rect) const;
};

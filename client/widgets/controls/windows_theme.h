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

#include <cstdint>

#include <QPointer>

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
    // alignment is Qt's; single-line text is cut with an ellipsis at the end.
    bool DrawThemeText(const CHVThemeData& data, QPainter* painter, int32_t part, int32_t state,
                       const QString& text, int alignment, const QRect& rect) const;
};

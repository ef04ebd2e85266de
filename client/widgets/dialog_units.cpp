/*
 * Measures a font once in the constructor and turns dialog units into pixels from the two stored
 * sizes. Widths are rounded only after scaling by the fractional average, heights by integer
 * arithmetic.
 */
#include "client/widgets/dialog_units.h"

#include <algorithm>
#include <cmath>

#include <QFontMetrics>

CNBDialogUnits::CNBDialogUnits(const QFont& font) {
    // The average width of the 52 letters.
    static const QString kLetters =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    m_fBaseWidth = std::max(1.0, QFontMetricsF(font).horizontalAdvance(kLetters) / 52.0);
    m_nBaseHeight = QFontMetrics(font).height();
}

int32_t CNBDialogUnits::GetBaseWidth() const {
    return static_cast<int32_t>(std::lround(m_fBaseWidth));
}

int32_t CNBDialogUnits::ToPixelsX(int32_t units) const {
    return static_cast<int32_t>(std::lround(units * m_fBaseWidth / 4.0));
}

int32_t CNBDialogUnits::ToPixelsY(int32_t units) const {
    // Rounded half away from zero, as a multiply-then-divide of the system.
    const int64_t product = static_cast<int64_t>(units) * m_nBaseHeight;
    // Division truncates toward zero, so the 4 takes the product's sign: at height 17, 12 units
    // give 208 / 8 = 26 and -12 give -26.
    return static_cast<int32_t>(product >= 0 ? (product + 4) / 8 : (product - 4) / 8);
}

QRect CNBDialogUnits::ToPixels(const QRect& units) const {
    return QRect(ToPixelsX(units.x()), ToPixelsY(units.y()), ToPixelsX(units.width()),
                 ToPixelsY(units.height()));
}

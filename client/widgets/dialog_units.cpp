#include "client/widgets/dialog_units.h"

#include <QFontMetrics>

namespace {

// Rounded as the system rounds a multiply-then-divide.
int32_t MulDiv(int32_t value, int32_t multiplier, int32_t divisor) {
    const int64_t product = static_cast<int64_t>(value) * multiplier;
    const int64_t half = divisor / 2;
    return static_cast<int32_t>(product >= 0 ? (product + half) / divisor
                                             : (product - half) / divisor);
}

}  // namespace

CNBDialogUnits::CNBDialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    // The average width of the 52 letters, rounded up by half a letter.
    static const QString kLetters =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int width = metrics.horizontalAdvance(kLetters);
    m_nBaseWidth = (width / 26 + 1) / 2;
    m_nBaseHeight = metrics.height();
    if (m_nBaseWidth < 1) {
        m_nBaseWidth = 1;
    }
}

int32_t CNBDialogUnits::ToPixelsX(int32_t units) const {
    return MulDiv(units, m_nBaseWidth, 4);
}

int32_t CNBDialogUnits::ToPixelsY(int32_t units) const {
    return MulDiv(units, m_nBaseHeight, 8);
}

QRect CNBDialogUnits::ToPixels(const QRect& units) const {
    return QRect(ToPixelsX(units.x()), ToPixelsY(units.y()), ToPixelsX(units.width()),
                 ToPixelsY(units.height()));
}

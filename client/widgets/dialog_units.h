#pragma once
// Dialog templates give geometry in dialog units: a quarter of the dialog
// font's average character width across, an eighth of its height down. The
// average is the font's own, unrounded: a rounded one would shrink a wide
// font's units by up to half a pixel a letter, and cut the texts they hold.
//
//     CNBDialogUnits units(dialog->font());
//     edit->setGeometry(units.ToPixels(QRect(7, 20, 120, 12)));

#include <cstdint>

#include <QFont>
#include <QRect>

class CNBDialogUnits {
public:
    explicit CNBDialogUnits(const QFont& font);

    // The average letter, rounded to a pixel.
    int32_t GetBaseWidth() const;
    int32_t GetBaseHeight() const { return m_nBaseHeight; }
    int32_t ToPixelsX(int32_t units) const;
    int32_t ToPixelsY(int32_t units) const;
    QRect ToPixels(const QRect& units) const;

private:
    double m_fBaseWidth;
    int32_t m_nBaseHeight;
};

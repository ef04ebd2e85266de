#pragma once
// Dialog templates give geometry in dialog units: a quarter of the dialog
// font's average character width across, an eighth of its height down.
//
//     CNBDialogUnits units(dialog->font());
//     edit->setGeometry(units.ToPixels(QRect(7, 20, 120, 12)));

#include <cstdint>

#include <QFont>
#include <QRect>

class CNBDialogUnits {
public:
    explicit CNBDialogUnits(const QFont& font);

    int32_t GetBaseWidth() const { return m_nBaseWidth; }
    int32_t GetBaseHeight() const { return m_nBaseHeight; }
    int32_t ToPixelsX(int32_t units) const;
    int32_t ToPixelsY(int32_t units) const;
    QRect ToPixels(const QRect& units) const;

private:
    int32_t m_nBaseWidth;
    int32_t m_nBaseHeight;
};

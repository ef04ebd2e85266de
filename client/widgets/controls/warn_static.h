#pragma once
// The static text for warnings: red on whatever its parent shows behind it,
// black where that background is itself reddish (red at least 164 and green
// or blue below 96). The label never fills its background.
//
//     auto* warning = new CNBWarnStatic(page);
//     warning->setText(QStringLiteral("Changes take effect at the next logon."));

#include <QColor>
#include <QLabel>

#include "client/widgets/layout/nb_location.h"

class CNBWarnStatic : public QLabel, public CNBLocation {
    Q_OBJECT

public:
    explicit CNBWarnStatic(QWidget* parent = nullptr);

    // The text colour over a background of this colour.
    static QColor WarningTextColour(const QColor& background);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Screenshots of the buttons and labels.

#include <QHBoxLayout>
#include <QLabel>

#include "client/gallery/shot_registry.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/controls/warn_static.h"

namespace nb_controls_shots {

NBShotWidget Buttons(bool enabled) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    auto* ok = new CNBButton(row);
    ok->setText(QStringLiteral("OK"));
    ok->setDefault(true);
    auto* cancel = new CNBButton(row);
    cancel->setText(QStringLiteral("Cancel"));
    auto* check = new CNBButton(row, CNBButton::Kind::kCheckBox);
    check->setText(QStringLiteral("Always login"));
    check->SetCheck(1);
    for (QWidget* w :
         {static_cast<QWidget*>(ok), static_cast<QWidget*>(cancel), static_cast<QWidget*>(check)}) {
        w->setEnabled(enabled);
        layout->addWidget(w);
    }
    return NBShotPanel(row, QSize(360, 60));
}

NBShotWidget Warning(bool onRed) {
    auto* label = new CNBWarnStatic;
    label->setText(QStringLiteral("Electronic signatures are required."));
    auto shot = NBShotPanel(label, QSize(300, 40));
    if (onRed) {
        QPalette palette = shot.widget->palette();
        palette.setColor(QPalette::Window, QColor(200, 40, 40));
        shot.widget->setPalette(palette);
        shot.widget->setAutoFillBackground(true);
    }
    return shot;
}

const NBShotRegistrar kButtons("widgets", "CNBButton", "normal", [] { return Buttons(true); });
const NBShotRegistrar kButtonsOff("widgets", "CNBButton", "disabled",
                                  [] { return Buttons(false); });
const NBShotRegistrar kWarning("widgets", "CNBWarnStatic", "normal", [] { return Warning(false); });
const NBShotRegistrar kWarningRed("widgets", "CNBWarnStatic", "on-red",
                                  [] { return Warning(true); });

}  // namespace nb_controls_shots

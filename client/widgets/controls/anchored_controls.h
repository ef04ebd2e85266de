#pragma once
// Controls that are their Qt class plus a layout anchor, so that a resizable
// window can move and stretch them (see CNBLocation).
//
//     auto* label = new CNBStatic(page);
//     label->setText(NBToQString(record.GetName()));
//     label->AttachControl(label);

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

#include "client/widgets/layout/nb_location.h"

// Static text; plain text, as every label that may show outside text.
class CNBStatic : public QLabel, public CNBLocation {
    Q_OBJECT

public:
    explicit CNBStatic(QWidget* parent = nullptr);
};

// A frame that can stretch with its dialog.
class CNBGroupBox : public QGroupBox, public CNBLocation {
    Q_OBJECT

public:
    explicit CNBGroupBox(QWidget* parent = nullptr);
};

class CNBComboBox : public QComboBox, public CNBLocation {
    Q_OBJECT

public:
    explicit CNBComboBox(QWidget* parent = nullptr);
};

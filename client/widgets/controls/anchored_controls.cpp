#include "client/widgets/controls/anchored_controls.h"

CNBStatic::CNBStatic(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
}

CNBGroupBox::CNBGroupBox(QWidget* parent) : QGroupBox(parent) {}

// Items stay in the order the owner adds them, and typing adds none.
CNBComboBox::CNBComboBox(QWidget* parent) : QComboBox(parent) {
    setInsertPolicy(QComboBox::NoInsert);
}

// Screenshots of the buttons, labels, frames, drop-downs and of a dialog laid
// out by a rule table.

#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QStyle>

#include "client/gallery/shot_registry.h"
#include "client/widgets/control_id.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/controls/warn_static.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/layout/dialog_layout.h"

namespace nb_controls_shots {

// Shows a default button, an ordinary one and a ticked check box side by side, so that one picture
// covers their looks in the same enabled state.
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
    // The casts give the list a single element type; CNBButton pointers are used here only as
    // plain widgets.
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
    // The colour is set on the shot's own widget rather than on the label, so the picture shows
    // how the label looks on a background that it did not set. Auto-fill makes that widget paint
    // its Window colour.
    if (onRed) {
        QPalette palette = shot.widget->palette();
        palette.setColor(QPalette::Window, QColor(200, 40, 40));
        shot.widget->setPalette(palette);
        shot.widget->setAutoFillBackground(true);
    }
    return shot;
}

NBShotWidget PressedButton() {
    auto* button = new CNBButton;
    button->setText(QStringLiteral("Assign"));
    auto shot = NBShotPanel(button, QSize(120, 46));
    // setDown draws the pressed look without a mouse and emits no pressed or clicked signal. It
    // waits until the button has been shown.
    shot.afterShow = [button](QWidget&) { button->setDown(true); };
    return shot;
}

// The icons come from the current style, so their look follows the platform. Each button has a
// text as well as an icon.
NBShotWidget IconButtons() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    // Without margins the buttons get the full height of the row; the stretch at the end takes the
    // spare width and keeps them together on the left.
    layout->setContentsMargins(0, 0, 0, 0);
    auto* previous = new CNBButton(row);
    previous->SetIcon(row->style()->standardIcon(QStyle::SP_ArrowBack));
    previous->setText(QStringLiteral("Previous Issue"));
    auto* next = new CNBButton(row);
    next->SetIcon(row->style()->standardIcon(QStyle::SP_ArrowForward));
    next->setText(QStringLiteral("Next Issue"));
    layout->addWidget(previous);
    layout->addWidget(next);
    layout->addStretch();
    return NBShotPanel(row, QSize(234, 50));
}

// The check box on its own, in a state.
NBShotWidget CheckBox(bool checked, bool enabled) {
    auto* box = new CNBButton(nullptr, CNBButton::Kind::kCheckBox);
    box->setText(QStringLiteral("Notify me when the issue is closed"));
    box->SetCheck(checked ? 1 : 0);
    box->setEnabled(enabled);
    return NBShotPanel(box, QSize(280, 40));
}

// Both the names and the values are CNBStatic labels, so the picture shows the class in each role
// of a form row.
NBShotWidget Statics() {
    auto* form = new QWidget;
    auto* layout = new QFormLayout(form);
    const char* const kRows[][2] = {{"Assigned To:", "Jane Miller"},
                                    {"Priority:", "High"},
                                    {"Date Entered:", "3/14/2026 9:42 AM"}};
    for (const auto& row : kRows) {
        auto* name = new CNBStatic(form);
        name->setText(QString::fromLatin1(row[0]));
        auto* value = new CNBStatic(form);
        value->setText(QString::fromLatin1(row[1]));
        layout->addRow(name, value);
    }
    return NBShotPanel(form, QSize(270, 90));
}

NBShotWidget GroupBox() {
    auto* group = new CNBGroupBox;
    group->setTitle(QStringLiteral("Filter"));
    auto* layout = new QFormLayout(group);
    auto* status = new CNBComboBox(group);
    status->addItems({QStringLiteral("Open"), QStringLiteral("Closed")});
    auto* owner = new CNBComboBox(group);
    owner->addItems({QStringLiteral("Jane Miller"), QStringLiteral("Tom Becker")});
    // Given a string, the form layout makes a plain QLabel for it, so the captions here are not
    // CNBStatic.
    layout->addRow(QStringLiteral("Status:"), status);
    layout->addRow(QStringLiteral("Assigned To:"), owner);
    return NBShotPanel(group, QSize(260, 110));
}

NBShotWidget ComboBox(bool enabled) {
    auto* combo = new CNBComboBox;
    combo->addItems({QStringLiteral("High"), QStringLiteral("Medium"), QStringLiteral("Low")});
    // Selects "Medium", the second entry, as indexes start at 0.
    combo->setCurrentIndex(1);
    combo->setEnabled(enabled);
    return NBShotPanel(combo, QSize(180, 44));
}

// A dialog whose list stretches and whose buttons keep their corner.
class CAssignDialog : public QDialog {
public:
    // These ids link each placed control to its row in the layout table. A control whose id has no
    // row there has no layout rule.
    static constexpr int32_t kIdLabel = 1001;
    static constexpr int32_t kIdList = 1002;
    static constexpr int32_t kIdOk = 1;
    static constexpr int32_t kIdCancel = 2;

    // The units are taken from the dialog's font, which is ready because the QDialog base is built
    // before the members.
    CAssignDialog() : m_units(font()) {
        setWindowTitle(QStringLiteral("Assign To"));
        // The size leaves an even border around the controls: the list and Cancel both end at 166
        // (6 + 160 and 123 + 43), 6 units short of 172. The buttons end at 101 (88 + 13), 5 short
        // of 106.
        resize(m_units.ToPixels(QRect(0, 0, 172, 106)).size());
        auto* label = new CNBStatic(this);
        label->setText(QStringLiteral("Choose the user to assign the issue to:"));
        Place(label, kIdLabel, QRect(6, 5, 160, 9));
        auto* list = new QListWidget(this);
        list->addItems({QStringLiteral("Jane Miller"), QStringLiteral("Tom Becker"),
                        QStringLiteral("Ana Silva"), QStringLiteral("Lee Chen"),
                        QStringLiteral("Omar Haddad")});
        list->setCurrentRow(1);
        Place(list, kIdList, QRect(6, 16, 160, 66));
        auto* ok = new CNBButton(this);
        ok->setText(QStringLiteral("OK"));
        ok->setDefault(true);
        Place(ok, kIdOk, QRect(74, 88, 43, 13));
        auto* cancel = new CNBButton(this);
        cancel->setText(QStringLiteral("Cancel"));
        Place(cancel, kIdCancel, QRect(123, 88, 43, 13));
        // The table is static, so it outlives the constructor and is still there when later
        // resizes apply the layout. OK and Cancel have identical entries, so both react alike to a
        // resize and the gap of 6 units between them (74 + 43 = 117 to 123) is kept.
        static const CDialogLayoutRow kRows[] = {
            {kIdLabel, {1, 0, 1}, {1, 0, 2}, {1, 0, 3}, {1, 0, 2}},
            {kIdList, {1, 0, 1}, {1, 0, 2}, {1, 0, 3}, {1, 0, 4}},
            {kIdOk, {1, 0, 3}, {1, 0, 4}, {1, 0, 3}, {1, 0, 4}},
            {kIdCancel, {1, 0, 3}, {1, 0, 4}, {1, 0, 3}, {1, 0, 4}},
        };
        // Comes last, when all four controls have their ids and starting rectangles. The 4 is the
        // number of rows in the table and must change with it.
        m_layout.Init(this, nullptr, kRows, 4);
    }

protected:
    // The base class handles the event first, then the rules move the controls to fit the new
    // size. The resize call in the constructor does not get here early: Qt holds back the event of
    // a hidden widget until it is shown, and by then Init has run.
    void resizeEvent(QResizeEvent* event) override {
        QDialog::resizeEvent(event);
        m_layout.Apply();
    }

private:
    // The rectangle in dialog units.
    void Place(QWidget* control, int32_t id, const QRect& rect) {
        // The id goes on together with the rectangle, so no control placed this way can be left
        // without the id that its table row refers to.
        NBSetControlId(control, id);
        control->setGeometry(m_units.ToPixels(rect));
    }

    // Computed once from the font at construction; a later font change does not alter the
    // rectangles already placed.
    CNBDialogUnits m_units;
    CDialogLayout m_layout;
};

// The resized shot starts from the same dialog and enlarges it only after it is shown, so the
// picture proves the rules at work on a visible window. It grows by 68 units across (240 - 172)
// and 54 down (160 - 106).
NBShotWidget LaidOutDialog(bool resized) {
    NBShotWidget shot(std::make_unique<CAssignDialog>());
    if (resized) {
        shot.afterShow = [](QWidget& dialog) {
            dialog.resize(CNBDialogUnits(dialog.font()).ToPixels(QRect(0, 0, 240, 160)).size());
        };
    }
    return shot;
}

// Each registrar keeps a function instead of a widget. These objects are built before main() runs,
// when there is no QApplication yet, and Qt does not allow a widget to be made without one.
const NBShotRegistrar kButtons("widgets", "CNBButton", "normal", [] { return Buttons(true); });
const NBShotRegistrar kButtonsOff("widgets", "CNBButton", "disabled",
                                  [] { return Buttons(false); });
const NBShotRegistrar kPressed("widgets", "CNBButton", "pressed", [] { return PressedButton(); });
const NBShotRegistrar kIcons("widgets", "CNBButton", "icon", [] { return IconButtons(); });
const NBShotRegistrar kUnchecked("widgets", "CNBButton", "checkbox-unchecked",
                                 [] { return CheckBox(false, true); });
const NBShotRegistrar kChecked("widgets", "CNBButton", "checkbox-checked",
                               [] { return CheckBox(true, true); });
// The disabled box is ticked as well, so that the greyed tick can be seen.
const NBShotRegistrar kCheckOff("widgets", "CNBButton", "checkbox-disabled",
                                [] { return CheckBox(true, false); });
const NBShotRegistrar kWarning("widgets", "CNBWarnStatic", "normal", [] { return Warning(false); });
const NBShotRegistrar kWarningRed("widgets", "CNBWarnStatic", "on-red",
                                  [] { return Warning(true); });
const NBShotRegistrar kStatic("widgets", "CNBStatic", "normal", [] { return Statics(); });
const NBShotRegistrar kGroup("widgets", "CNBGroupBox", "normal", [] { return GroupBox(); });
const NBShotRegistrar kCombo("widgets", "CNBComboBox", "normal", [] { return ComboBox(true); });
const NBShotRegistrar kComboOff("widgets", "CNBComboBox", "disabled",
                                [] { return ComboBox(false); });
// Both layout shots use the same dialog class, so they differ only in the resize and can be
// compared side by side.
const NBShotRegistrar kLayout("widgets", "CDialogLayout", "initial",
                              [] { return LaidOutDialog(false); });
const NBShotRegistrar kLayoutResized("widgets", "CDialogLayout", "resized",
                                     [] { return LaidOutDialog(true); });

}  // namespace nb_controls_shots

#include "client/widgets/dialogs/new_password_layout.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "client/widgets/control_id.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/message_box.h"

SNBNewPasswordFields NBBuildNewPasswordLayout(QDialog& dialog, int32_t newPasswordId,
                                              int32_t confirmPasswordId) {
    dialog.setWindowTitle(QStringLiteral("Change Password"));
    const CNBDialogUnits units(dialog.font());
    dialog.setFixedSize(units.ToPixelsX(186), units.ToPixelsY(66));
    auto place = [&](QWidget* control, int32_t id, int x, int y, int w, int h) {
        if (id != 0) {
            NBSetControlId(control, id);
        }
        control->setGeometry(units.ToPixels(QRect(x, y, w, h)));
    };
    auto password = [&](const char* label, int32_t id, int y) {
        auto* text = new QLabel(QString::fromLatin1(label), &dialog);
        place(text, 0, 7, y + 2, 64, 8);
        auto* edit = new QLineEdit(&dialog);
        edit->setEchoMode(QLineEdit::Password);
        place(edit, id, 74, y, 105, 12);
        text->setBuddy(edit);
        return edit;
    };
    SNBNewPasswordFields fields;
    fields.newPassword = password("New Password:", newPasswordId, 7);
    fields.confirmPassword = password("Confirm Password:", confirmPasswordId, 25);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    place(ok, kIdOk, 75, 45, 50, 14);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    place(cancel, kIdCancel, 129, 45, 50, 14);
    cancel->setAutoDefault(false);
    QWidget::setTabOrder(fields.newPassword, fields.confirmPassword);
    QWidget::setTabOrder(fields.confirmPassword, ok);
    QWidget::setTabOrder(ok, cancel);
    // accept is virtual: the dialog's own check runs.
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    return fields;
}

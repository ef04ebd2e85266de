#pragma once
// The layout of a Change Password dialog: the new password and its
// confirmation, each masked beside its label, over OK (the default, which
// calls the dialog's accept) and Cancel (reject), in a fixed size. The
// dialog keeps its own checks and request.
//
//     const SNBNewPasswordFields fields = NBBuildNewPasswordLayout(*this, 1199, 1200);
//     m_pNewPassword = fields.newPassword;

#include <cstdint>

class QDialog;
class QLineEdit;

struct SNBNewPasswordFields {
    QLineEdit* newPassword = nullptr;
    QLineEdit* confirmPassword = nullptr;
};

// Builds the controls into the dialog under the two entries' control ids
// (OK and Cancel take 1 and 2) and titles it "Change Password".
SNBNewPasswordFields NBBuildNewPasswordLayout(QDialog& dialog, int32_t newPasswordId,
                                              int32_t confirmPasswordId);

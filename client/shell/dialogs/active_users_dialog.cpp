#include "client/shell/dialogs/active_users_dialog.h"

CActiveUsersDialog::CActiveUsersDialog(QWidget* parent) : QDialog(parent) {}

CActiveUsersDialog::~CActiveUsersDialog() = default;

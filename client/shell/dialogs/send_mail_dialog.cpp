#include "client/shell/dialogs/send_mail_dialog.h"

CSendMailDlg::CSendMailDlg(QWidget* parent) : QDialog(parent) {}

CSendMailDlg::~CSendMailDlg() = default;

int32_t CSendMailDlg::DoModal() { return 3; }

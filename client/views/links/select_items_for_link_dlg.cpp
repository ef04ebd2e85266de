#include "client/views/links/select_items_for_link_dlg.h"

CSelectItemsForLinkDlg::CSelectItemsForLinkDlg(QWidget* parent) : QDialog(parent) {}

CSelectItemsForLinkDlg::~CSelectItemsForLinkDlg() = default;

void CSelectItemsForLinkDlg::SetData(CDBDoc*, CLink*, CLinkedItemInfoList*) {}

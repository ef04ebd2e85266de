#include "client/shell/db_doc.h"

void CDBDoc::ShowDefectList() {}
void CDBDoc::ShowUserList() {}
void CDBDoc::ShowCustomerList() {}
void CDBDoc::ShowGroupList() {}
void CDBDoc::ShowTestConfigList() {}
void CDBDoc::ShowTaskList() {}
void CDBDoc::ShowFilterList() {}
void CDBDoc::ShowReportList() {}
void CDBDoc::NewDefect() {}
void CDBDoc::NewUser() {}
void CDBDoc::NewCustomer() {}
void CDBDoc::NewGroup() {}
void CDBDoc::NewTestConfig() {}
void CDBDoc::NewTask() {}
void CDBDoc::NewFilter() {}
void CDBDoc::NewReport(int32_t) {}

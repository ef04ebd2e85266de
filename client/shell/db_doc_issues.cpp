#include "client/shell/db_doc.h"

bool CDBDoc::GoToIssue(int32_t, int32_t) { return false; }
void CDBDoc::QuickFind() {}
void CDBDoc::ImportFenlarkFiles() {}

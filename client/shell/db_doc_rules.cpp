#include "client/shell/db_doc.h"

void CDBDoc::EditNotificationRules() {}
void CDBDoc::EditAutoAssignRules() {}

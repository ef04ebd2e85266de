#include "client/shell/db_doc.h"

void CDBDoc::ConfigureWorkflow() {}

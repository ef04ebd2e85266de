#include "client/shell/db_doc.h"

void CDBDoc::EditCustomFields() {}
void CDBDoc::EditCustomFieldItems(int32_t) {}
void CDBDoc::EditEventCustomFieldItems(int32_t) {}

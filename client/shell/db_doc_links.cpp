#include "client/shell/db_doc.h"

void CDBDoc::ShowLinkViewDialog(CItemToZaziz*) {}
void CDBDoc::ConfigureLinkDefinitions() {}
void CDBDoc::EditHyperlinks() {}

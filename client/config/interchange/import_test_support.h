#pragma once
// A project for the import dialogs' tests and screenshots without a
// server: the built-in labels, the test project's fields and the project
// option that lets imports take issue numbers from the file.
//
//     std::unique_ptr<CDBDoc> project = nb_import_test::ImportProject(true, &backend);

#include <memory>

#include "client/shell/db_doc.h"
#include "common/adv_dynamic_array.h"
#include "messages/session/logon_messages.h"
#include "model/fields/field_display_name.h"
#include "model/lookup/lookup_test_support.h"
#include "model/options/db_options.h"
#include "model/users/display_settings.h"

namespace nb_import_test {

// The server, when given, is the backend the document sends through.
inline std::unique_ptr<CDBDoc> ImportProject(bool numbersFromImports,
                                             CNBBackendServer* server = nullptr) {
    auto document = std::make_unique<CDBDoc>();
    CNBRequestLogonResp logon;
    logon.m_nUserId = 1;
    CNBLookup& lookup = logon.m_lookup.Make();
    lookup.SetLabels(CFieldDisplayNameList::CreateDefaults().release(), true);
    lookup.SetFieldDefinitions(nb_lookup_test::MakeTestProjectFields(), true);
    logon.m_options.Make().SetFlag(kOptNumberTextImport, numbersFromImports);
    logon.m_displaySettings.Make();
    logon.m_deniedCommands.Make(4);
    logon.m_deniedEvents.Make(4);
    logon.m_deniedGlobalRights.Make(4);
    if (!document->OpenDocument(1, logon, server)) {
        return nullptr;
    }
    return document;
}

}  // namespace nb_import_test

#pragma once
// What every page of the project options sheet holds: the sheet's private
// copy of the options, the lookup for labels and pop-up lists, the document
// and the mode. A page writes the copy only in edit mode.
//
//     class CDBOptionsReportsPage : public CDBOptionsPage { ... };
//     page.SetOptions(options, lookup, &document, kConfigModeEdit);

#include <cstdint>

#include "client/config/config_sheet.h"

class CDBDoc;
class CNBDbOptions;
class CNBLookup;

class CDBOptionsPage : public CNBConfigPage {
public:
    using CNBConfigPage::CNBConfigPage;

    void SetOptions(CNBDbOptions* options, CNBLookup* lookup, CDBDoc* document, int32_t mode) {
        m_pOptions = options;
        m_pLookup = lookup;
        SetConfigContext(document, mode);
    }
    CNBDbOptions* GetOptions() const { return m_pOptions; }
    CNBLookup* GetLookup() const { return m_pLookup; }

private:
    CNBDbOptions* m_pOptions = nullptr;
    CNBLookup* m_pLookup = nullptr;
};

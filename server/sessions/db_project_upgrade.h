#pragma once
// CNBDbProjectUpgrade: what an administration session keeps while the web
// wizard drives a project upgrade or conversion: clones of the selected
// projects whose destinations the pages set, the selection as it was, the
// user conflicts found for the destinations and the worker's parameters.

#include <cstdint>
#include <memory>

#include "model/serverdb/db_project.h"
#include "model/users/user_conflict.h"

class CNBDbProjectUpgrade {
public:
    explicit CNBDbProjectUpgrade(bool conversion) : m_bConversion(conversion) {}

    bool HasMultipleProjects() const { return m_bConversion && m_selected.GetCount() > 1; }

    CNBDbProjectList m_destinations;
    CNBDbProjectList m_selected;
    // Null until the conflicts were fetched once.
    std::unique_ptr<CNBUserConflictList> m_pConflicts;
    bool m_bOlderVersion = false;
    bool m_bConversion = false;
    int32_t m_nStartMode = 0;
    int32_t m_nOptionValue = 0;
    bool m_bOptionByte = false;
    int32_t m_nOptionNumber = 10;
    int32_t m_nCurrentIndex = 1;
    // In m_destinations, or null.
    CNBDbProject* m_pCurrentProject = nullptr;
    // In m_pConflicts, or null.
    CNBUserConflict* m_pCurrentConflict = nullptr;
};

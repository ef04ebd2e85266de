#pragma once
// Test support: a document that is only the base document (no project
// document): its own cache and window manager, the server given or none,
// and every record operation empty.
//
//     CNBPlainTestDocument document;                // no server
//     CNBPlainTestDocument online(&backend);        // requests go to backend

#include <cstdint>
#include <memory>

#include "client/shell/client_cache.h"
#include "client/shell/hv_doc.h"
#include "client/shell/manager/window_manager.h"
#include "common/adv_dynamic_array.h"
#include "model/items/record_lock.h"
#include "model/reports/data/report_data.h"
#include "model/users/display_settings.h"

class CNBPlainTestDocument : public CHVDoc {
public:
    explicit CNBPlainTestDocument(CNBBackendServer* server = nullptr) {
        m_pServer = server;
        m_pCache = std::make_unique<CNBCache>();
        m_pCache->SetDocument(this);
        m_pWindowManager = std::make_unique<CWindowManager>(this);
    }

    void RetrieveItem(int32_t, int32_t, int32_t, CNBRetrieveExtra*) override {}
    bool SaveItem(int32_t, CItemToZaziz*, bool, bool, const char*) override { return false; }
    std::unique_ptr<CUserDisplaySettings> GetDisplaySettings(
        int32_t, std::unique_ptr<CRecordLock>*) override {
        return nullptr;
    }
    bool SaveDisplaySettings(int32_t) override { return false; }
    void RefreshLookups(bool, int32_t) override {}
    std::unique_ptr<CNBReportData> GetReportData(const CReport&) override { return nullptr; }
    void SetUserSecurity(std::unique_ptr<CAdvDynamicArray>, std::unique_ptr<CAdvDynamicArray>,
                         std::unique_ptr<CAdvDynamicArray>) override {}
    std::unique_ptr<CItemToZaziz> CreateNewItem(int32_t) override { return nullptr; }
    const void* GetKindObject(int32_t) override { return nullptr; }
};

#pragma once
// Document tests against both servers as make run starts them: a helper
// road (m_admin, a user of the Administrator's group, since the
// Administrator logs on once at a time) and the headless client under test,
// not yet logged on, whose window manager records what it is asked.
//
//     class MyTest : public NBHelperDocumentSuite<CNBRecordingWindowsClient<MyWindows>> {
//     protected:
//         MyTest() : NBHelperDocumentSuite("helper") {}
//     };

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/shell/client_cache.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/shell/db_doc.h"
#include "client/shell/record_list_data.h"
#include "common/adv_dynamic_array.h"
#include "model/reports/record_list.h"
#include "tests/server/session_suite.h"
#include "tests/support/headless_client.h"
#include "tests/support/temp_folder.h"

// Keeps the list windows the document asks for.
class CNBListWindowsRecorder : public CNBRecordingWindowManager {
public:
    using CNBRecordingWindowManager::CNBRecordingWindowManager;
    int32_t CreateListWindow(int32_t kind) override {
        m_created.push_back(kind);
        return 1;
    }
    std::vector<int32_t> m_created;
};

// A headless client whose window manager is a TWindows.
template <class TWindows>
class CNBRecordingWindowsClient : public CNBHeadlessClient {
public:
    using CNBHeadlessClient::CNBHeadlessClient;
    CWindowManager* CreateWindowManager(CHVDoc& document) override {
        m_pLists = new TWindows(&document);
        return m_pLists;
    }
    TWindows* m_pLists = nullptr;
};

// The ids as a list the document's requests take.
inline std::unique_ptr<CAdvDynamicArray> NBIdList(const std::vector<int32_t>& ids) {
    auto list = std::make_unique<CAdvDynamicArray>(4);
    for (const int32_t id : ids) {
        list->AppendItem(static_cast<ListValue>(static_cast<uint32_t>(id)));
    }
    return list;
}

template <class TClient>
class NBHelperDocumentSuite : public nb_record_road_client::NBSessionSuite {
protected:
    // The helper's login starts with the stem.
    explicit NBHelperDocumentSuite(const char* helperStem) : m_pszHelperStem(helperStem) {}

    void SetUp() override {
        nb_record_road_client::NBSessionSuite::SetUp();
        const std::string helper = Unique(m_pszHelperStem);
        {
            std::unique_ptr<nb_record_road_client::CClient> admin = LogOnAdmin();
            ASSERT_TRUE(admin->AddUserLikeMe(helper, "pass-" + helper)) << admin->Failure();
            ASSERT_TRUE(admin->LogOff()) << admin->Failure();
        }
        m_admin = LogOn(helper, "pass-" + helper);
        ASSERT_FALSE(m_admin->Failed()) << m_admin->Failure();
        m_client = std::make_unique<TClient>(m_prefs.Root());
    }
    void TearDown() override {
        NBGetDialogEntries() = CNBDialogEntries();
        m_client.reset();
        if (m_admin != nullptr) {
            m_admin->LogOff();
        }
        nb_record_road_client::NBSessionSuite::TearDown();
    }

    CDBDoc& Doc() { return *m_client->GetDBDoc(); }
    void LogOnAsAdministrator() {
        ASSERT_TRUE(m_client->ConnectAndLogOn(Servers().GetIssueServerPort(), "Administrator",
                                              Servers().GetAdminPassword()))
            << m_client->Failure();
    }
    std::vector<std::string> Boxes() const { return m_client->m_boxes.Texts(); }
    // The issues' ids in the document's issue list, fetched again.
    std::vector<int32_t> ListedIssues() {
        std::vector<int32_t> ids;
        Doc().GetRecordList(kItemKindDefect, nullptr, false);
        CNBRecordListData* data = Doc().GetCache()->GetListData(kItemKindDefect);
        const CNBRecordList* list = data != nullptr ? data->GetRecordList() : nullptr;
        for (int32_t row = 1; list != nullptr && row <= list->GetRowCount(); ++row) {
            int32_t id = 0;
            list->GetRowInfo(row, &id, nullptr, nullptr, nullptr, nullptr);
            ids.push_back(id);
        }
        return ids;
    }

    NBTempFolder m_prefs;
    std::unique_ptr<nb_record_road_client::CClient> m_admin;
    std::unique_ptr<TClient> m_client;

private:
    const char* m_pszHelperStem;
};

#pragma once
// Test support for the issue window's fields: a project document opened
// without a server over the test project's lookup (users, value lists,
// custom fields 301-305), with the options, field security, denied rights
// and relationships a test asks for, and issue windows opened on it as the
// window manager opens them.
//
//     NBDefectFieldsProject project;
//     project.hidden = {{9, 2}, {8, 2}};               // field, setting kind
//     NBDefectFieldsDocument doc(project);
//     CDefectView& view = doc.Open(kItemModeEdit, issue.get());

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QPointer>

#include "client/issues/defect_view_window.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/bases/test_frame_host.h"
#include "client/shell/db_doc.h"
#include "client/shell/manager/window_factory.h"
#include "client/shell/manager/window_manager.h"
#include "client/widgets/message_box_recorder.h"
#include "common/req_buffer.h"
#include "messages/session/logon_messages.h"
#include "model/defects/defect.h"
#include "model/fields/field_security.h"
#include "model/fields/relational_field_record.h"
#include "model/items/security.h"
#include "model/lookup/lookup_test_support.h"
#include "model/options/db_options.h"
#include "model/users/display_settings.h"

namespace nb_defect_fields_test {

// One relationship: parent and child field keys, and per parent item the
// child items it takes away.
struct NBRelation {
    int32_t parent;
    int32_t child;
    std::map<int32_t, std::vector<int32_t>> removed;
};

struct NBDefectFieldsProject {
    // Field, setting kind and level.
    std::vector<std::tuple<int32_t, int16_t, int16_t>> security;
    std::set<int32_t> denied;
    std::vector<NBRelation> relations;
    int32_t versionFormat = 0;
    int32_t customFieldsOnMain = 0;
    bool forceOnAdd = true;
    bool forceOnEdit = true;
    bool warnForced = true;
};

// The relationships of a project, as the lookup holds them.
inline std::unique_ptr<CRelationalFieldRecordList> NBMakeRelations(
    const std::vector<NBRelation>& relations) {
    auto list = std::make_unique<CRelationalFieldRecordList>();
    int32_t id = 1;
    for (const NBRelation& relation : relations) {
        auto record = std::make_unique<CRelationalFieldRecord>(relation.parent, relation.child);
        record->SetRecordID(id++);
        for (const auto& [parentItem, children] : relation.removed) {
            record->EnsureRuleForParentItem(parentItem);
            for (const int32_t child : children) {
                record->FindRuleForParentItem(parentItem)->AddChild(child);
            }
        }
        list->Append(std::move(record));
    }
    return list;
}

class NBDefectFieldsDocument {
public:
    explicit NBDefectFieldsDocument(const NBDefectFieldsProject& project = {}) {
        m_document = std::make_unique<CDBDoc>();
        CNBRequestLogonResp logon;
        logon.m_nUserId = 1;
        // The test project's lookup, as a logon answer carries it.
        CNBReqBuffer wire;
        EXPECT_TRUE(m_project.lookup.WriteToReqBuffer(wire));
        wire.RewindToBody();
        CNBLookup& lookup = logon.m_lookup.Make();
        EXPECT_TRUE(lookup.ReadFromReqBuffer(wire));
        CNBDbOptions& options = logon.m_options.Make();
        options.SetNumber(kOptVersionFormat, project.versionFormat);
        options.SetNumber(kOptCustomFieldsOnMain, project.customFieldsOnMain);
        options.SetFlag(kOptAddForceRelNotSet, project.forceOnAdd);
        options.SetFlag(kOptEditForceRelNotSet, project.forceOnEdit);
        logon.m_displaySettings.Make().SetWarnFieldRelation(project.warnForced);
        CAdvDynamicArray& denied = logon.m_deniedCommands.Make(4);
        for (const int32_t right : project.denied) {
            denied.AddUnique(right);
        }
        logon.m_deniedEvents.Make(4);
        logon.m_deniedGlobalRights.Make(4);
        CFieldSecurityList& security = logon.m_fieldSecurity.Make();
        for (const auto& [field, kind, level] : project.security) {
            security.SetAccessLevel(field, kind, level);
        }
        EXPECT_TRUE(m_document->OpenDocument(1, logon, nullptr));
        CNBLookup* opened = m_document->GetLookup();
        opened->SetWorkflow(m_project.lookup.GetWorkflow());
        if (!project.relations.empty()) {
            opened->SetRelationalFieldRecords(NBMakeRelations(project.relations).release(), true);
        }
    }

    // The windows go before the document they use.
    ~NBDefectFieldsDocument() {
        for (const QPointer<CDefectViewWindow>& window : m_windows) {
            delete window.data();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    NBDefectFieldsDocument(const NBDefectFieldsDocument&) = delete;
    NBDefectFieldsDocument& operator=(const NBDefectFieldsDocument&) = delete;

    CDBDoc& Doc() { return *m_document; }
    CNBLookup& Lookup() { return *m_document->GetLookup(); }

    // An issue window in the mode on the issue (null: a new one), as the
    // window manager opens it.
    CDefectViewWindow& Open(int16_t mode, CDefect* issue) {
        auto* window = new CDefectViewWindow(*m_document);
        m_windows.emplace_back(window);
        EXPECT_TRUE(window->Open());
        CAdvDynamicArray* ids = nullptr;
        if (issue != nullptr && mode != kItemModeAdd && mode != kItemModeAddOnce) {
            ids = new CAdvDynamicArray(4);
            ids->AppendItem(static_cast<ListValue>(issue->GetRecordID()));
        }
        window->Setup(*m_document, mode, ids, 1, true, issue);
        return *window;
    }

private:
    nb_lookup_test::NBTestProject m_project;
    std::unique_ptr<CDBDoc> m_document;
    std::vector<QPointer<CDefectViewWindow>> m_windows;
};

// The frame, the registered issue window and the message boxes a test sees.
class NBDefectFieldsTest : public ::testing::Test, public CNBTestFrame {
protected:
    void SetUp() override {
        ShowFrame(1100, 900);
        NBRegisterIssueWindows();
    }
    void TearDown() override {
        CloseWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        NBGetWindowFactory().Clear();
        PutBackHost();
        NBClearTemplates();
    }

    CNBMessageBoxRecorder m_boxes;
};

}  // namespace nb_defect_fields_test

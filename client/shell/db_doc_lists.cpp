// The menu commands that open a record kind's list window or a window to
// add one record.

#include <initializer_list>

#include "client/shell/db_doc.h"
#include "client/shell/manager/window_manager.h"
#include "common/wire/backend.h"
#include "model/items/security.h"
#include "model/items/tracked_item.h"
#include "model/links/link.h"
#include "model/links/link_manager.h"

namespace {

// The rights of which any one opens the kind's list window, in the order
// they are tested.
struct CDocListRights {
    // A kind without a row in the table counts as having no right, so ShowList hides its window.
    int32_t nKind;
    // An initializer_list only refers to its values. The braces in the static table keep them
    // alive as long as the table; a list assigned later from a temporary would dangle.
    std::initializer_list<int32_t> rights;
};

const CDocListRights kDocListRights[] = {
    {kItemKindDefect, {2, 1, 3, 4}},
    {kItemKindUser, {6, 5, 7, 8}},
    {kItemKindCustomer, {57, 56, 58, 59}},
    {kItemKindUserGroup, {10, 9, 11, 12}},
    {kItemKindSystem, {15, 14, 16, 17}},
    {kItemKindTask, {43, 42, 44, 45}},
    {kItemKindDefectFilter, {83, 19, 18, 84, 20, 85, 21}},
    {kItemKindReport, {88, 23, 22, 89, 24, 90, 25}},
};

// One enabled right is enough. For tasks with only 44 enabled, 43 and 42 fail and 44 returns true.
// Without a security object the answer is false for every kind.
bool DocHoldsListRight(const CSecurity* security, int32_t kind) {
    for (const CDocListRights& entry : kDocListRights) {
        if (entry.nKind != kind) {
            continue;
        }
        for (const int32_t right : entry.rights) {
            if (security != nullptr && security->IsCommandEnabled(right) != 0) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

namespace nb_doc_lists {

// Without a connected server nothing happens, and a window already open is not hidden either.
void ShowList(CDBDoc& document, int32_t kind) {
    CNBBackendServer* server = document.GetServer();
    if (server == nullptr || !server->IsConnected()) {
        return;
    }
    if (DocHoldsListRight(document.GetSecurity(), kind)) {
        document.GetWindowManager()->CreateListWindow(kind);
    } else {
        // Rights are tested at each call, so a list window opened earlier is hidden once the
        // rights for it are gone.
        document.GetWindowManager()->HideListWindow(kind, false);
    }
}

// Users and customers open as people without a session on the server.
void OpenAddWindow(CDBDoc& document, int32_t kind, bool notLoggedOn, int32_t reportKind) {
    // This lives only until the function returns, so the pointer passed below must not be kept.
    CNBRetrieveExtra extra;
    extra.m_bNotLoggedOn = notLoggedOn;
    extra.m_nReportType = reportKind;
    // Extra data is passed only when it says something: NewDefect gives false and 0 and so passes
    // null, NewCustomer gives true and passes it. NewReport with kind 0 passes null too.
    const bool any = notLoggedOn || reportKind != 0;
    document.OpenItemWindow(kind, kItemModeAdd, nullptr, 1, false, any ? &extra : nullptr);
}

}  // namespace nb_doc_lists

void CDBDoc::ShowDefectList() {
    nb_doc_lists::ShowList(*this, kItemKindDefect);
}
void CDBDoc::ShowUserList() {
    nb_doc_lists::ShowList(*this, kItemKindUser);
}
void CDBDoc::ShowCustomerList() {
    nb_doc_lists::ShowList(*this, kItemKindCustomer);
}
void CDBDoc::ShowGroupList() {
    nb_doc_lists::ShowList(*this, kItemKindUserGroup);
}
// Test configurations go by kItemKindSystem, here and in NewTestConfig.
void CDBDoc::ShowTestConfigList() {
    nb_doc_lists::ShowList(*this, kItemKindSystem);
}
void CDBDoc::ShowTaskList() {
    nb_doc_lists::ShowList(*this, kItemKindTask);
}
void CDBDoc::ShowFilterList() {
    nb_doc_lists::ShowList(*this, kItemKindDefectFilter);
}
void CDBDoc::ShowReportList() {
    nb_doc_lists::ShowList(*this, kItemKindReport);
}
void CDBDoc::NewDefect() {
    nb_doc_lists::OpenAddWindow(*this, kItemKindDefect, false, 0);
}
void CDBDoc::NewUser() {
    nb_doc_lists::OpenAddWindow(*this, kItemKindUser, true, 0);
}
void CDBDoc::NewCustomer() {
    nb_doc_lists::OpenAddWindow(*this, kItemKindCustomer, true, 0);
}
void CDBDoc::NewGroup() {
    nb_doc_lists::OpenAddWindow(*this, kItemKindUserGroup, false, 0);
}
void CDBDoc::NewTestConfig() {
    nb_doc_lists::OpenAddWindow(*this, kItemKindSystem, false, 0);
}
void CDBDoc::NewTask() {
    nb_doc_lists::OpenAddWindow(*this, kItemKindTask, false, 0);
}
void CDBDoc::NewFilter() {
    nb_doc_lists::OpenAddWindow(*this, kItemKindDefectFilter, false, 0);
}
void CDBDoc::NewReport(int32_t reportKind) {
    nb_doc_lists::OpenAddWindow(*this, kItemKindReport, false, reportKind);
}

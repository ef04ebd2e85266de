#pragma once
// Test support for the Links page's tests and shots: a project document
// without a server that knows two link definitions, and the link manager of
// an issue with three links.
//
//     std::unique_ptr<CDBDoc> document = nb_defect_links_test::LinkProject({141});
//     auto fetching = nb_defect_links_test::LinkProject<CMyDoc>({}, false);
//     CNBRetrieveExtra extra;
//     extra.m_pLinkManager = nb_defect_links_test::ThreeLinks();

#include <cstdint>
#include <memory>
#include <set>

#include "client/shell/db_doc.h"
#include "common/adv_dynamic_array.h"
#include "messages/session/logon_messages.h"
#include "model/fields/field_display_name.h"
#include "model/items/tracked_item.h"
#include "model/links/link.h"
#include "model/links/link_manager.h"
#include "model/links/link_manager_test_support.h"
#include "model/lookup/lookup_test_support.h"
#include "model/users/display_settings.h"

namespace nb_defect_links_test {

constexpr int32_t kShownId = 10;
constexpr int32_t kOtherId = 11;
constexpr int32_t kUnnumberedId = 12;
constexpr int32_t kMissingId = 13;
constexpr int32_t kPeerLink = 501;
constexpr int32_t kParentLink = 502;
constexpr int32_t kRemovedDefinitionLink = 503;
constexpr int32_t kDuplicateDefinition = 2001;
constexpr int32_t kFamilyDefinition = 2002;

// The shown issue 10 (number 5), closed 11, 12 without a number yet and 13
// not found; a peer link of 10 and 11, a broken parent-child link of 10
// over 12 and 13, and a link whose definition the project no longer has.
inline std::unique_ptr<CLinkManager> ThreeLinks() {
    auto manager = std::make_unique<CLinkManager>();
    struct Entry {
        int32_t id;
        int32_t number;
        const char* title;
        const char* status;
        bool open;
    };
    const Entry entries[] = {
        {kShownId, 5, "Crane stalls", "Open", true},
        {kOtherId, 6, "Crane stalls again", "Closed", false},
        {kUnnumberedId, kLinkedItemNoNumber, "Hoist brake", "Open", true},
        {kMissingId, kLinkedItemNotFound, "Defect not found in database", "", true},
    };
    for (const Entry& e : entries) {
        auto entry = std::make_unique<CLinkedItemInfo>(kItemKindDefect, e.id);
        entry->SetNumber(e.number);
        entry->SetTitle(e.title);
        entry->m_strStatusText = e.status;
        entry->SetOpen(e.open);
        manager->AddLinkedItemInfo(std::move(entry));
    }
    auto peer = nb_link_test::PeerLink(kPeerLink, {kShownId, kOtherId});
    peer->SetDefinitionID(kDuplicateDefinition);
    peer->SetComment("Same fault");
    manager->AddLink(std::move(peer));
    auto family = nb_link_test::ParentLink(kParentLink, kFamilyDefinition, kShownId,
                                           {kUnnumberedId, kMissingId});
    family->SetParentChild(true);
    family->SetComment("Brake parts");
    family->SetBroken(true);
    manager->AddLink(std::move(family));
    auto orphan = nb_link_test::PeerLink(kRemovedDefinitionLink, {kShownId, kOtherId});
    orphan->SetDefinitionID(77);
    manager->AddLink(std::move(orphan));
    return manager;
}

// A project document without a server (or over the one given): labels, the
// two link definitions, every right but those denied, and whether a double
// click opens the edit dialog; null when it does not open. Document may
// stand in for the server's fetches.
template <class Document = CDBDoc>
inline std::unique_ptr<Document> LinkProject(const std::set<int32_t>& denied,
                                             bool doubleClickEdits = true,
                                             CNBBackendServer* server = nullptr) {
    auto document = std::make_unique<Document>();
    CNBRequestLogonResp logon;
    logon.m_nUserId = 1;
    CNBLookup& lookup = logon.m_lookup.Make();
    auto labels = CFieldDisplayNameList::CreateDefaults();
    labels->AddLabel(kLabelIdNotSet, "<not set>");
    lookup.SetLabels(labels.release(), true);
    lookup.SetFieldDefinitions(nb_lookup_test::MakeTestProjectFields(), true);
    auto* definitions = new CLinkDefinitionList;
    nb_link_test::AddDefinition(*definitions, kDuplicateDefinition, "Duplicate", false, {});
    nb_link_test::AddDefinition(*definitions, kFamilyDefinition, "Parts", true, {});
    lookup.SetLinkDefinitions(definitions, true);
    logon.m_options.Make();
    logon.m_displaySettings.Make().SetDoubleClickEdits(doubleClickEdits);
    CAdvDynamicArray& rights = logon.m_deniedCommands.Make(4);
    for (const int32_t right : denied) {
        rights.AddUnique(right);
    }
    logon.m_deniedEvents.Make(4);
    logon.m_deniedGlobalRights.Make(4);
    if (!document->OpenDocument(1, logon, server)) {
        return nullptr;
    }
    return document;
}

}  // namespace nb_defect_links_test

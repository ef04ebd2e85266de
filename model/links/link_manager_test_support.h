/*
 * Builds links and link definitions in one call each, so that a test shows only the ids that
 * matter. The items share the type kDfct, so an item id alone tells them apart.
 */
#pragma once
// Links and definitions for the link manager's and link diagram's tests.

#include <initializer_list>
#include <memory>
#include <utility>

#include "model/links/link.h"
#include "model/links/link_definition.h"

namespace nb_link_test {

inline constexpr int32_t kDfct = 0x64666374;

inline std::unique_ptr<CLinkedItem> Item(int32_t itemId) {
    return std::make_unique<CLinkedItem>(kDfct, itemId);
}

inline std::unique_ptr<CLink> PeerLink(int32_t id, std::initializer_list<int32_t> items) {
    auto link = std::make_unique<CLink>();
    link->SetRecordID(id);
    for (int32_t item : items) {
        // AddChild hands back an item already held instead of adding it again, so {20, 20, 50}
        // gives two children.
        link->AddChild(Item(item));
    }
    return link;
}

// The children go in before the parent, so a parent that is also listed as a child is already held
// when SetParent sees it.
inline std::unique_ptr<CLink> ParentLink(int32_t id, int32_t definitionId, int32_t parent,
                                         std::initializer_list<int32_t> children) {
    auto link = PeerLink(id, children);
    link->SetDefinitionID(definitionId);
    link->SetParent(Item(parent));
    link->SetRecordID(id);
    return link;
}

// Each rule is a relation followed by a type; hasParent is set apart from the rules.
inline CLinkDefinition* AddDefinition(CLinkDefinitionList& list, int32_t id, const char* name,
                                      bool hasParent,
                                      std::initializer_list<std::pair<int32_t, int32_t>> rules) {
    auto* definition = new CLinkDefinition;
    definition->SetRecordID(id);
    definition->SetName(name);
    for (const auto& [relation, type] : rules) {
        definition->GetBehaviors().AddBehavior(
            std::make_unique<CLinkWorkflowBehavior>(relation, type));
    }
    definition->GetBehaviors().SetHasParent(hasParent);
    list.AddItem(definition);
    return definition;
}

}  // namespace nb_link_test

// Screenshots of the link-definition dialogs over a hand-built list: the
// whole list in full and in the restricted mode, and one definition with a
// parent and with peers. They need no server.

#include <memory>

#include "client/gallery/shot_registry.h"
#include "client/issues/defect_links_test_support.h"
#include "client/views/links/config_link_definition_dlg.h"
#include "client/views/links/edit_link_definition_dlg.h"
#include "client/views/links/link_definition_list_ctrl.h"
#include "model/links/link_definition.h"

namespace nb_link_definitions_shots {

// The project is built on the first call and kept for the whole run. release() gives up ownership
// and nothing here deletes it, so the shots can all hold the same pointer.
CDBDoc* LinkDefinitionsShotDocument() {
    static CDBDoc* document = nb_defect_links_test::LinkProject({}).release();
    return document;
}

// Each pair in rules becomes one behavior of the definition; an empty list leaves it with none.
CLinkDefinition* AddShotDefinition(CLinkDefinitionList& list, int32_t id, const char* name,
                                   const char* description, bool active,
                                   std::initializer_list<std::pair<int32_t, int32_t>> rules) {
    auto* definition = new CLinkDefinition;
    definition->SetRecordID(id);
    definition->SetName(name);
    definition->SetDescription(description);
    definition->SetActive(active);
    for (const auto& [relation, type] : rules) {
        definition->GetBehaviors().AddBehavior(
            std::make_unique<CLinkWorkflowBehavior>(relation, type));
    }
    // The order is one past the present count, so definitions line up as they are added: with
    // three in the list, the next goes in at 4.
    list.InsertAtOrder(definition, static_cast<int32_t>(list.GetCount()) + 1, true);
    return definition;
}

// A fresh list per shot: the dialogs change it in place.
CLinkDefinitionList* ShotDefinitions() {
    auto* list = new CLinkDefinitionList;
    AddShotDefinition(*list, 1, "Related Defects", "Issues that describe the same fault", true, {});
    AddShotDefinition(*list, 2, "Parts of a release",
                      "A release issue and the issues that must be closed first", true,
                      {{kLinkRelationParentRestricts, kLinkChildrenClosedBeforeParent}});
    AddShotDefinition(*list, 3, "Duplicate", "Reported twice (no longer offered)", false, {});
    AddShotDefinition(*list, 4, "Build steps", "Steps closed one after another", true,
                      {{kLinkRelationChildOrder, kLinkChildrenClosedInOrder}});
    return list;
}

NBShotWidget ConfigShot(int32_t mode, int32_t row) {
    static CLinkDefinitionList* lists[2] = {};
    // The full mode uses slot 1 and any other mode slot 0. The list is static because the dialog
    // gets a bare pointer to it and lives on after this function returns; a later call in the same
    // mode takes the same list.
    CLinkDefinitionList*& list = lists[mode == CConfigLinkDefinitionDlg::kModeFull ? 1 : 0];
    if (list == nullptr) {
        list = ShotDefinitions();
        if (mode == CConfigLinkDefinitionDlg::kModeRestricted) {
            // The record ID of -1 sets this fifth definition apart from the four with IDs 1 to 4,
            // so the restricted shot has both kinds.
            AddShotDefinition(*list, -1, "Escalation", "Added while others are logged on", true,
                              {});
        }
    }
    auto dialog = std::make_unique<CConfigLinkDefinitionDlg>();
    dialog->SetData(LinkDefinitionsShotDocument(), mode, list);
    NBShotWidget shot(std::move(dialog));
    // The callback runs after ConfigShot has returned, so the row is captured by value. The cast
    // inside holds because this shot was built around that dialog type.
    shot.afterShow = [row](QWidget& shown) {
        CLinkDefinitionListCtrl* definitions =
            static_cast<CConfigLinkDefinitionDlg&>(shown).GetListCtrl();
        definitions->SelectItem(row);
    };
    return shot;
}

// The dialog keeps a bare pointer to the definition, so its list has to outlive the returned
// widget; the callers below hold theirs in statics.
NBShotWidget EditShot(CLinkDefinition* definition) {
    auto dialog = std::make_unique<CEditLinkDefinitionDlg>();
    dialog->SetViewData(CEditLinkDefinitionDlg::kModeEdit, definition,
                        LinkDefinitionsShotDocument());
    return NBShotWidget(std::move(dialog));
}

// The stored "Duplicate" dimmed, the first row selected.
const NBShotRegistrar kFull("views", "CConfigLinkDefinitionDlg", "full",
                            [] { return ConfigShot(CConfigLinkDefinitionDlg::kModeFull, 0); });

// A stored definition selected: only to be viewed and moved.
const NBShotRegistrar kRestricted("views", "CConfigLinkDefinitionDlg", "restricted", [] {
    return ConfigShot(CConfigLinkDefinitionDlg::kModeRestricted, 1);
});

const NBShotRegistrar kParent("views", "CEditLinkDefinitionDlg", "parent", [] {
    static CLinkDefinitionList* list = ShotDefinitions();
    // The index is 1-based, so 2 is "Parts of a release", whose one behavior has the parent
    // relation.
    return EditShot(list->GetDefinitionAt(2));
});

const NBShotRegistrar kPeers("views", "CEditLinkDefinitionDlg", "peers", [] {
    static CLinkDefinitionList* list = ShotDefinitions();
    // Index 4 is "Build steps", the definition whose behavior orders the children among
    // themselves. The list is separate from the one in the parent shot, so changes made there do
    // not show here.
    return EditShot(list->GetDefinitionAt(4));
});

}  // namespace nb_link_definitions_shots

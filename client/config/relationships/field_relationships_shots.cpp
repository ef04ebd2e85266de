// Screenshots of the field relationship dialogs over a hand-built project:
// the list of relationships, the choice of a new one's fields, and the
// rules of Priority over Severity. They need no server.

#include <memory>

#include "client/config/relationships/add_field_relationship_dlg.h"
#include "client/config/relationships/field_relationships_dlg.h"
#include "client/config/relationships/relate_parent_child_records_dlg.h"
#include "client/gallery/shot_registry.h"
#include "client/issues/defect_links_test_support.h"
#include "model/fields/relational_field_record.h"
#include "model/lookup/lookup_test_support.h"

namespace nb_field_relationships_shots {

constexpr int32_t kShotPriority = 5;
constexpr int32_t kShotSeverity = 33;

// The project's pop-up values and a custom pop-up Platform (301).
CDBDoc* RelationshipsShotDocument() {
    // Built on the first call and shared by the shots below. The released pointer is never
    // deleted, so the lookup taken from it stays valid for every dialog that keeps it.
    static CDBDoc* document = [] {
        CDBDoc* made = nb_defect_links_test::LinkProject({}).release();
        CNBLookup& lookup = *made->GetLookup();
        auto values = [&](int32_t code, std::initializer_list<const char*> names) {
            lookup.SetList(code, nb_lookup_test::MakeValueList(code, names), true);
        };
        values(NBKindCode("prio"), {"Urgent", "High", "Medium", "Low"});
        values(NBKindCode("sevr"),
               {"Crash", "Data loss", "Wrong result", "Cosmetic", "Suggestion"});
        values(NBKindCode("prod"), {"Desktop client", "Issue server", "Web pages"});
        values(NBKindCode("comp"), {"Installer", "Reports", "Mail"});
        values(NBKindCode("type"), {"Bug", "Feature", "Question"});
        return made;
    }();
    return document;
}

// Each call builds a new list of three, so the shot that hands its list to a dialog shares no
// records with the one that keeps a list of its own.
std::unique_ptr<CRelationalFieldRecordList> ShotRelationships() {
    auto list = std::make_unique<CRelationalFieldRecordList>();
    int32_t id = 1;
    for (const auto& [parent, child] :
         {std::pair{3, 24}, std::pair{kShotPriority, kShotSeverity}, std::pair{4, 301}}) {
        auto relation = std::make_unique<CRelationalFieldRecord>(parent, child);
        relation->SetRecordID(id++);
        list->Append(std::move(relation));
    }
    return list;
}

const NBShotRegistrar kList("config", "CFieldRelationshipsDlg", "", [] {
    auto dialog = std::make_unique<CFieldRelationshipsDlg>();
    dialog->SetDocument(RelationshipsShotDocument());
    // DoModal is not run here, so nothing is fetched. The rows are filled by the first show event,
    // which needs both the document and the list to be in place by then.
    dialog->SetList(ShotRelationships());
    return NBShotWidget(std::move(dialog));
});

const NBShotRegistrar kAdd("config", "CAddFieldRelationshipDlg", "", [] {
    // Static because Init gets only a plain pointer, and the dialog is returned from this function
    // and lives on after it.
    static std::unique_ptr<CRelationalFieldRecordList> list = ShotRelationships();
    auto dialog = std::make_unique<CAddFieldRelationshipDlg>();
    dialog->Init(RelationshipsShotDocument()->GetLookup(), list.get());
    dialog->FillParentCandidates();
    return NBShotWidget(std::move(dialog));
});

// High takes Suggestion and Cosmetic away.
const NBShotRegistrar kRules("config", "CRelateParentChildRecordsDlg", "", [] {
    // Static for the same reason: the dialog keeps a plain pointer to the record. It also writes
    // check marks back into it, so whatever is changed there carries over to a later call.
    static auto relation = [] {
        auto made = std::make_unique<CRelationalFieldRecord>(kShotPriority, kShotSeverity);
        // Counted from one in the lists above, 2 is High, and 4 and 5 are Cosmetic and Suggestion.
        // The rule has to exist before the next two lines, since looking up a value without one
        // gives null.
        made->EnsureRuleForParentItem(2);
        made->FindRuleForParentItem(2)->AddChild(4);
        made->FindRuleForParentItem(2)->AddChild(5);
        return made;
    }();
    auto dialog = std::make_unique<CRelateParentChildRecordsDlg>();
    dialog->Init(RelationshipsShotDocument()->GetLookup(), relation.get());
    NBShotWidget shot(std::move(dialog));
    // The row can be chosen only after the show. Until the first show event fills the parent list
    // it has no rows, and SelectParentRow ignores the call; the fill itself then ends by choosing
    // row 0.
    shot.afterShow = [](QWidget& shown) {
        static_cast<CRelateParentChildRecordsDlg&>(shown).SelectParentRow(2);
    };
    return shot;
});

}  // namespace nb_field_relationships_shots

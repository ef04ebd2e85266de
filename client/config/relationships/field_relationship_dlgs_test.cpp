// The field relationship dialogs offscreen over a project document without a
// server: the fields offered as parent and child, the checks of the rules
// dialog and what they leave in the relationship, and the list dialog's
// buttons, deleting and Cancel; a save the server refuses, from a scripted
// peer. The session against the real servers is in
// tests/client/field_relationships_test.cpp.

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "client/config/config_dialog.h"
#include "client/config/relationships/add_field_relationship_dlg.h"
#include "client/config/relationships/field_relationships_dlg.h"
#include "client/config/relationships/relate_parent_child_records_dlg.h"
#include "client/issues/defect_links_test_support.h"
#include "client/widgets/control_id.h"
#include "client/widgets/dropdowns/checkable_item_list.h"
#include "client/widgets/lists/custom_list_ctrl.h"
#include "client/widgets/message_box_recorder.h"
#include "common/wire/backend.h"
#include "common/wire/message_factory.h"
#include "messages/message_registry.h"
#include "messages/relations/relation_messages.h"
#include "messages/session/logon_messages.h"
#include "messages/session/session_messages.h"
#include "model/fields/relational_field_record.h"
#include "model/lookup/lookup_test_support.h"
#include "tests/support/headless_client.h"
#include "tests/support/scripted_modal_runner.h"
#include "tests/support/scripted_peer.h"
#include "tests/support/temp_folder.h"

namespace nb_field_relationship_dlgs_test {

using Rules = CRelateParentChildRecordsDlg;
using Add = CAddFieldRelationshipDlg;
using List = CFieldRelationshipsDlg;

constexpr int32_t kType = 4;
constexpr int32_t kPrio = 5;
constexpr int32_t kSevr = 33;
// An event field's key joins the event and the field number, so 301 in event 1 and 301 in event 2
// are different fields, and neither is the issue field 301.
const int32_t kCause = MakeFieldKey(1, 301);
const int32_t kPhase = MakeFieldKey(1, 302);
const int32_t kReason = MakeFieldKey(2, 301);

// The record as it would be written to a request, for comparing two states of it as a whole. The
// length is passed along, so zero bytes do not cut the string short.
std::string Bytes(const CRelationalFieldRecord& relation) {
    CNBReqBuffer buffer;
    relation.WriteMembersToReqBuffer(buffer);
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
}

std::vector<int32_t> IdsOf(const CNBDropdownData& dropdown) {
    std::vector<int32_t> ids;
    // Dropdown items are counted from 1, unlike the list rows further down.
    for (int32_t i = 1; i <= dropdown.GetCount(); ++i) {
        ids.push_back(dropdown.GetItemId(i));
    }
    return ids;
}

bool Offers(const CNBDropdownData& dropdown, int32_t key) {
    // An index of 0 means the key is not in the list.
    return dropdown.FindIndexById(key) != 0;
}

void Click(QWidget* dialog, int32_t id) {
    auto* button = qobject_cast<QAbstractButton*>(NBFindControl(dialog, id));
    // A failed ASSERT here ends Click but not the test that called it, so the message carries the
    // id of the control that was not found.
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

bool Enabled(QWidget* dialog, int32_t id) {
    return NBFindControl(dialog, id)->isEnabled();
}

CCheckableItemList* Checks(QWidget* dialog) {
    return qobject_cast<CCheckableItemList*>(NBFindControl(dialog, Rules::kIdChildValues));
}

// The checks shown, in child-value order.
std::vector<bool> Shown(QWidget* dialog) {
    std::vector<bool> checks;
    for (int32_t i = 1; i <= Checks(dialog)->GetItemCount(); ++i) {
        checks.push_back(Checks(dialog)->IsItemChecked(i));
    }
    return checks;
}

// Adds a relationship to the list and returns a pointer to it. The list owns the record, so the
// pointer is good for as long as the record stays in the list. The default record id of -1 marks a
// relationship that has not been stored yet.
CRelationalFieldRecord* Relation(CRelationalFieldRecordList& list, int32_t parent, int32_t child,
                                 int32_t recordId = -1) {
    auto made = std::make_unique<CRelationalFieldRecord>(parent, child);
    made->SetRecordID(recordId);
    CRelationalFieldRecord* raw = made.get();
    list.Append(std::move(made));
    return raw;
}

// Priority High 1, Low 2, Mid 3; Severity Crash 1, Minor 2, Cosmetic 3; the
// test project's Platform (301) and Assign's Cause (1:301); Assign also has
// a pop-up Phase (1:302), Close only a pop-up Reason (2:301).
class FieldRelationshipDlgsTest : public ::testing::Test {
protected:
    FieldRelationshipDlgsTest() {
        m_workflow.State(1, "Open");
        m_workflow.State(3, "Closed", kStateAttributeClosed);
        m_workflow.Event(1, "Assign", {1});
        m_workflow.Event(2, "Close", {3});
        // The constructor's body runs after all members are built, so the document that
        // SetUpProject fills already exists.
        SetUpProject();
    }

    // The document's lists and fields.
    void SetUpProject() {
        // Kept apart from the constructor because the last test replaces the document and has to
        // fill the new one in the same way.
        CNBLookup& lookup = Lookup();
        lookup.SetWorkflow(&m_workflow.Workflow());
        // The values get their ids from their position, counted from 1, and the rules tests below
        // name them by these ids.
        lookup.SetList(NBKindCode("prio"),
                       nb_lookup_test::MakeValueList(NBKindCode("prio"), {"High", "Low", "Mid"}),
                       true);
        lookup.SetList(
            NBKindCode("sevr"),
            nb_lookup_test::MakeValueList(NBKindCode("sevr"), {"Crash", "Minor", "Cosmetic"}),
            true);
        lookup.SetList(NBKindCode("type"),
                       nb_lookup_test::MakeValueList(NBKindCode("type"), {"Bug", "Feature"}), true);
        CNBFieldDefinitionList* fields = nb_lookup_test::MakeTestProjectFields();
        // The event and the field number, here 1 and 302, must match the pair that kPhase is made
        // from, or the tests would look for a key no field has.
        nb_lookup_test::AddTestField(*fields, 9201, 1, 302, "PHAS", "Phase", "Phase",
                                     kFieldControlPopup, kFieldValueInteger, 2);
        nb_lookup_test::AddTestField(*fields, 9202, 2, 301, "REAS", "Reason", "Reason",
                                     kFieldControlPopup, kFieldValueInteger, 1);
        // The two extra fields are added before the list is handed over, so the lookup receives it
        // complete.
        lookup.SetFieldDefinitions(fields, true);
    }

    // Looked up through m_document on each call, so it follows the document when a test replaces
    // it.
    CNBLookup& Lookup() { return *m_document->GetLookup(); }

    // The rules dialog on the relationship, driven by the step.
    int32_t RunRules(CRelationalFieldRecord& relation, CNBScriptedModalRunner::Step step) {
        // Queued first, because DoModal returns only when the dialog has closed, and closing it is
        // up to the step.
        m_runner.Queue(std::move(step));
        Rules dialog;
        dialog.Init(&Lookup(), &relation);
        return dialog.DoModal();
    }

    NBTempFolder m_prefs;
    CNBHeadlessClient m_app{m_prefs.Root()};
    CNBMessageBoxRecorder m_boxes;
    CNBScriptedModalRunner m_runner;
    std::unique_ptr<CDBDoc> m_document = nb_defect_links_test::LinkProject({});
    CWorkflowBuilder m_workflow;
    CRelationalFieldRecordList m_list;
};

TEST_F(FieldRelationshipDlgsTest, CandidatesKeepChainsOpenAndEventsToThemselves) {
    // Builds the chain Type → Priority → Severity out of stored relationships.
    Relation(m_list, kType, kPrio, 11);
    Relation(m_list, kPrio, kSevr, 12);
    Add add;
    add.Init(&Lookup(), &m_list);

    // Under the end of Type → Priority → Severity: neither the chain's root
    // nor a field that already has a parent.
    add.FillChildCandidates(kSevr);
    EXPECT_FALSE(Offers(add.GetChildCandidates(), kType));
    EXPECT_FALSE(Offers(add.GetChildCandidates(), kPrio));
    EXPECT_FALSE(Offers(add.GetChildCandidates(), kSevr));
    EXPECT_TRUE(Offers(add.GetChildCandidates(), 12));
    EXPECT_TRUE(Offers(add.GetChildCandidates(), kCause)) << "an issue field may lead an event's";

    // An event field's children come from its own event only.
    add.FillChildCandidates(kCause);
    // Cause drops out as the parent itself, Reason because it belongs to event 2, and the issue
    // fields because they belong to no event.
    EXPECT_EQ(IdsOf(add.GetChildCandidates()), std::vector<int32_t>{kPhase});

    // Close's Reason has no partner in Close.
    add.FillParentCandidates();
    EXPECT_TRUE(Offers(add.GetParentCandidates(), kCause));
    // Cause and Phase are each other's partner in Assign, so both may still be parents.
    EXPECT_TRUE(Offers(add.GetParentCandidates(), kPhase));
    EXPECT_FALSE(Offers(add.GetParentCandidates(), kReason));
    // Severity is already a child and is still offered: having a parent does not stop a field from
    // leading others, which is how chains grow.
    EXPECT_TRUE(Offers(add.GetParentCandidates(), kSevr));

    // Cause → Phase: Phase is taken and Cause is Phase's parent, so
    // neither has a partner left.
    Relation(m_list, kCause, kPhase);
    add.FillParentCandidates();
    EXPECT_FALSE(Offers(add.GetParentCandidates(), kCause));
    EXPECT_FALSE(Offers(add.GetParentCandidates(), kPhase));
}

TEST_F(FieldRelationshipDlgsTest, AddOffersOkOnlyWithAChildAndHandsBackTheChoice) {
    Add add;
    // Before Init there is neither a lookup nor a list, so the dialog does not open and no step is
    // needed.
    EXPECT_EQ(add.DoModal(), kConfigNotShown);
    add.Init(&Lookup(), &m_list);
    m_runner.Queue([](QDialog& dialog) {
        auto* parent = qobject_cast<QComboBox*>(NBFindControl(&dialog, Add::kIdParentField));
        // Choosing the parent rebuilds the child menu, so the child's index may be looked up only
        // after this line.
        parent->setCurrentIndex(parent->findData(kPrio));
        auto* child = qobject_cast<QComboBox*>(NBFindControl(&dialog, Add::kIdChildField));
        // findData gives -1 for a missing entry: a field is not offered as its own child.
        EXPECT_EQ(child->findData(kPrio), -1);
        child->setCurrentIndex(child->findData(kSevr));
        EXPECT_TRUE(Enabled(&dialog, kIdOk));
        Click(&dialog, kIdOk);
    });
    ASSERT_EQ(add.DoModal(), kIdOk);
    EXPECT_EQ(m_runner.Titles(), std::vector<std::string>{Add::kCaption});
    EXPECT_EQ(add.GetParentKey(), kPrio);
    EXPECT_EQ(add.GetChildKey(), kSevr);
}

TEST_F(FieldRelationshipDlgsTest, StoredChecksLeaveRulesOnlyWhereAValueIsTakenAway) {
    CRelationalFieldRecord* relation = Relation(m_list, kPrio, kSevr, 12);
    relation->EnsureRuleForParentItem(1);
    // A rule lists the children it takes away, not the ones it allows. Ensure comes first so that
    // Find has a rule to return.
    relation->FindRuleForParentItem(1)->AddChild(2);  // High: no Minor
    relation->EnsureRuleForParentItem(2);
    relation->FindRuleForParentItem(2)->AddChild(3);  // Low: no Cosmetic
    const int32_t result = RunRules(*relation, [&](QDialog& dialog) {
        auto& rules = static_cast<Rules&>(dialog);
        EXPECT_EQ(rules.GetCurrentParentValue(), 0) << "the no-value entry comes first";
        EXPECT_EQ(Shown(&dialog), (std::vector<bool>{true, true, true}));
        rules.SelectParentRow(1);  // High
        EXPECT_EQ(Shown(&dialog), (std::vector<bool>{true, false, true}));
        // Every child unchecked: no rule, so all are allowed and shown so.
        Click(&dialog, Rules::kIdDisableAll);
        rules.SelectParentRow(2);  // Low
        // Looked at after the move to Low, by which time the checks of the High row have been
        // stored.
        EXPECT_EQ(relation->FindRuleForParentItem(1), nullptr);
        // Every child checked: the rule stays and takes nothing away.
        Click(&dialog, Rules::kIdEnableAll);
        rules.SelectParentRow(3);  // Mid, no rule yet
        ASSERT_NE(relation->FindRuleForParentItem(2), nullptr);
        EXPECT_EQ(relation->FindRuleForParentItem(2)->GetCount(), 0u);
        // Takes Crash away from Mid, which had no rule until now.
        Checks(&dialog)->SetItemChecked(1, false);
        rules.SelectParentRow(1);
        // High lost its rule above, so coming back to it shows all three children checked.
        EXPECT_EQ(Shown(&dialog), (std::vector<bool>{true, true, true}));
        Click(&dialog, kIdOk);
    });
    EXPECT_EQ(result, kIdOk);
    EXPECT_TRUE(relation->IsModified());
    // The first two pairs were forbidden at the start and are allowed now. Crash under Mid is the
    // one pair taken away, and its neighbour Minor stays allowed.
    EXPECT_TRUE(relation->IsChildAllowed(1, 2));
    EXPECT_TRUE(relation->IsChildAllowed(2, 3));
    EXPECT_FALSE(relation->IsChildAllowed(3, 1));
    EXPECT_TRUE(relation->IsChildAllowed(3, 2));
}

TEST_F(FieldRelationshipDlgsTest, ChosenParentRowIsScrolledIntoView) {
    // Eighty values in place of three, with ids equal to their positions. Row 0 is the no-value
    // entry, so row 70 holds the value 70.
    auto* many = new CFieldItemNameList(NBKindCode("prio"), 0);
    for (int32_t id = 1; id <= 80; ++id) {
        many->AddNewItem(("Priority " + std::to_string(id)).c_str(), id, id);
    }
    Lookup().SetList(NBKindCode("prio"), many, true);
    CRelationalFieldRecord* relation = Relation(m_list, kPrio, kSevr, 12);
    RunRules(*relation, [&](QDialog& dialog) {
        auto& rules = static_cast<Rules&>(dialog);
        auto* parents = qobject_cast<QListWidget*>(NBFindControl(&dialog, Rules::kIdParentValues));
        ASSERT_NE(parents, nullptr);
        auto inView = [parents](int32_t row) {
            // contains() wants the whole row inside the viewport; one that is partly cut off
            // counts as out of view.
            return parents->viewport()->rect().contains(
                parents->visualItemRect(parents->item(row)));
        };
        ASSERT_FALSE(inView(70)) << "the list must be too short for every value";
        // Many steps in one turn: the last row chosen is the one in view.
        for (int32_t row = 1; row <= 70; ++row) {
            rules.SelectParentRow(row);
        }
        // Gives scrolling that was put off to the event loop its chance to happen before the
        // check.
        QApplication::processEvents();
        EXPECT_TRUE(inView(70));
        EXPECT_EQ(rules.GetCurrentParentValue(), 70);
        // Arrow keys move the choice and scroll with it, a turn per key.
        parents->setFocus();
        // 65 steps up from row 70 end at row 5.
        for (int32_t key = 0; key < 65; ++key) {
            QTest::keyClick(parents, Qt::Key_Up);
            QApplication::processEvents();
        }
        EXPECT_EQ(rules.GetCurrentParentValue(), 5);
        EXPECT_TRUE(inView(5));
        QTest::keyClick(parents, Qt::Key_End);
        QApplication::processEvents();
        // With the no-value entry at row 0 the last of the 80 values is row 80.
        EXPECT_TRUE(inView(80));
        Click(&dialog, kIdCancel);
    });
}

TEST_F(FieldRelationshipDlgsTest, RulesCancelAsksAndNoPutsEveryRuleBack) {
    CRelationalFieldRecord* relation = Relation(m_list, kPrio, kSevr, 12);
    relation->EnsureRuleForParentItem(1);
    relation->FindRuleForParentItem(1)->AddChild(2);
    // Taken before the first run, so the comparison at the end covers both runs.
    const std::string before = Bytes(*relation);

    // Unchanged: no question.
    EXPECT_EQ(RunRules(*relation, [](QDialog& dialog) { Click(&dialog, kIdCancel); }), kIdCancel);
    EXPECT_TRUE(m_boxes.Boxes().empty());

    // The answers are used in the order they are queued: the first Cancel click meets Cancel and
    // stays open, the second meets No and closes.
    m_boxes.QueueAnswer(kIdCancel);
    m_boxes.QueueAnswer(kIdNo);
    const int32_t result = RunRules(*relation, [&](QDialog& dialog) {
        static_cast<Rules&>(dialog).SelectParentRow(1);
        // Changes both kinds of rule, one that existed (High) and the row without one (Low), so
        // that No has more than a single edit to undo.
        Click(&dialog, Rules::kIdEnableAll);
        static_cast<Rules&>(dialog).SelectParentRow(2);
        Click(&dialog, Rules::kIdDisableAll);
        Click(&dialog, kIdCancel);
        EXPECT_TRUE(dialog.isVisible()) << "Cancel of the question stays";
        Click(&dialog, kIdCancel);
    });
    EXPECT_EQ(result, kIdCancel);
    ASSERT_EQ(m_boxes.Boxes().size(), 2u);
    EXPECT_EQ(m_boxes.Boxes()[0].text, kConfigChangesQuestion);
    // The third of Yes, No and Cancel is the default button, so pressing Enter without reading
    // loses nothing and keeps the dialog open.
    EXPECT_EQ(m_boxes.Boxes()[0].style, kMbYesNoCancel | kMbIconExclamation | kMbDefButton3);
    EXPECT_EQ(Bytes(*relation), before);
    // The modified mark has to go back as well as the rules, or the relationship would still count
    // as changed.
    EXPECT_FALSE(relation->IsModified());
    EXPECT_EQ(Rules().DoModal(), kConfigNotShown);
}

TEST_F(FieldRelationshipDlgsTest, ListButtonsDeletingAndCancel) {
    auto list = std::make_unique<CRelationalFieldRecordList>();
    Relation(*list, kType, kPrio, 11);  // stored
    Relation(*list, kPrio, kSevr);      // added in this session
    List dialog;
    dialog.SetDocument(m_document.get());
    // Three answers for three questions: No and Yes for the two tries at deleting the stored row,
    // then No for the question on Cancel.
    m_boxes.QueueAnswer(kIdNo);
    m_boxes.QueueAnswer(kIdYes);
    m_boxes.QueueAnswer(kIdNo);
    m_runner.Queue([&](QDialog& shown) {
        auto* rows = qobject_cast<CCustomListCtrl*>(NBFindControl(&shown, List::kIdList));
        ASSERT_EQ(rows->GetItemCount(), 2);
        EXPECT_EQ(rows->GetSelectedIndex(), 0);
        // List rows and columns count from 0, so this is the child field of the second
        // relationship.
        EXPECT_STREQ(rows->GetItemText(1, 1).GetText(), "Severity");
        EXPECT_TRUE(Enabled(&shown, List::kIdEdit));
        EXPECT_TRUE(Enabled(&shown, List::kIdAdd));

        // The one added here goes without a question.
        rows->clearSelection();
        rows->SelectItem(1);
        Click(&shown, List::kIdDelete);
        EXPECT_TRUE(m_boxes.Boxes().empty());
        // A relationship that was not stored leaves the list altogether. The stored one further
        // down stays in the list with a deleted mark while its row goes.
        EXPECT_EQ(dialog.GetList()->GetCount(), 1u);
        EXPECT_EQ(rows->GetSelectedIndex(), 0) << "the previous row when the last went";

        // The stored one asks; No keeps it, Yes marks it deleted.
        Click(&shown, List::kIdDelete);
        EXPECT_EQ(rows->GetItemCount(), 1);
        Click(&shown, List::kIdDelete);
        // Two questions for the stored row, and none from the deletion before it.
        ASSERT_EQ(m_boxes.Boxes().size(), 2u);
        EXPECT_EQ(m_boxes.Boxes()[0].text, List::kDeleteQuestion);
        EXPECT_EQ(m_boxes.Boxes()[0].style, kMbYesNo | kMbIconInformation | kMbDefButton2);
        EXPECT_EQ(rows->GetItemCount(), 0);
        EXPECT_TRUE(dialog.GetList()->GetAt(1)->IsDeleted());
        EXPECT_FALSE(Enabled(&shown, List::kIdEdit));
        EXPECT_FALSE(Enabled(&shown, List::kIdDelete));

        // Changed: Cancel asks, and No ends without OK.
        Click(&shown, kIdCancel);
    });
    // The list moves into the dialog, which is why the step reads it through GetList.
    EXPECT_EQ(dialog.RunOnList(std::move(list)), kIdCancel);
    ASSERT_EQ(m_boxes.Boxes().size(), 3u);
    EXPECT_EQ(m_boxes.Boxes()[2].text, kConfigChangesQuestion);
}

TEST_F(FieldRelationshipDlgsTest, AddIsOfferedWhileRowsDifferFromWhatTheFieldsAllow) {
    // The count is 8 + Platform + Assign's Cause and Phase + Close's Reason.
    const int32_t allowed = Lookup().CountRelationshipFields();
    // Fixes the number the rest of the test builds on: 8 + 1 + 2 + 1 = 12.
    ASSERT_EQ(allowed, 12);
    auto full = std::make_unique<CRelationalFieldRecordList>();
    for (int32_t i = 0; i < allowed; ++i) {
        // Twelve rows with different child keys, which need not be real fields, as the row count
        // is what matters here. The record ids from 100 up make them stored relationships, so
        // deleting one asks first.
        Relation(*full, kType, 1000 + i, 100 + i);
    }
    // Starts as true, so the check at the end fails if the step does not run.
    bool addEnabled = true;
    m_runner.Queue([&](QDialog& shown) {
        addEnabled = Enabled(&shown, List::kIdAdd);
        auto* rows = qobject_cast<CCustomListCtrl*>(NBFindControl(&shown, List::kIdList));
        rows->clearSelection();
        rows->SelectItem(0);
        m_boxes.QueueAnswer(kIdYes);
        Click(&shown, List::kIdDelete);
        // Eleven rows against twelve allowed: the two numbers differ, so Add comes back.
        EXPECT_TRUE(Enabled(&shown, List::kIdAdd)) << "one row fewer";
        // The deletion is a change, so reject asks before closing, and the answer has to be
        // waiting.
        m_boxes.QueueAnswer(kIdNo);
        shown.reject();
    });
    List dialog;
    dialog.SetDocument(m_document.get());
    dialog.RunOnList(std::move(full));
    EXPECT_FALSE(addEnabled);
    EXPECT_EQ(List().DoModal(), kConfigNotShown);
}

TEST_F(FieldRelationshipDlgsTest, ARefusedSaveGivesTheLockBackOnce) {
    CNBScriptedPeer peer;
    // The peer answers the fetch with one stored relationship and refuses the save. Other requests
    // leave the handler with an empty reply.
    ASSERT_TRUE(peer.Start([](CNBRequest& request, const CNBScriptedPeer::Note&) {
        CNBScriptedPeer::Reply reply;
        if (request.GetType() == kMsgTypeGetFieldRelationships) {
            auto answer = std::make_unique<CNBRequestGetFieldRelationshipsResp>(request);
            answer->CopyHeaderFrom(request);
            Relation(answer->m_relationships.Make(), kType, kPrio, 11);
            reply.m_messages.push_back(std::move(answer));
        } else if (request.GetType() == kMsgTypeSaveFieldRelationships) {
            auto refused = std::make_unique<CNBRequestResponse>(request);
            refused->CopyHeaderFrom(request);
            refused->SetStatus(4);
            // The end of this text is searched for in the second message box, which shows that the
            // server's own words reach the user.
            refused->SetMessageText("The relationships are not locked by you.");
            reply.m_messages.push_back(std::move(refused));
        }
        return reply;
    }));
    CNBBackendServer backend(&GetClientMessageFactory());
    ASSERT_TRUE(backend.Init(true));
    ASSERT_TRUE(backend.Connect("127.0.0.1", peer.GetPort()));
    CNBRequestLogon logon;
    std::unique_ptr<CNBRequest> response;
    // The logon is the first message the peer receives, and it is taken off the recorded list
    // below.
    ASSERT_TRUE(backend.TransactDefault(&logon, response));
    m_document = nb_defect_links_test::LinkProject({}, true, &backend);
    ASSERT_NE(m_document, nullptr);
    // The document made on the connection has a lookup of its own, without the lists and fields
    // the constructor set up.
    SetUpProject();

    m_runner.Queue([&](QDialog& shown) {
        auto* rows = qobject_cast<CCustomListCtrl*>(NBFindControl(&shown, List::kIdList));
        ASSERT_EQ(rows->GetItemCount(), 1);
        rows->SelectItem(0);
        // The relationship has a record id, so deleting it asks. The deletion also gives OK a
        // change to save.
        m_boxes.QueueAnswer(kIdYes);
        Click(&shown, List::kIdDelete);
        Click(&shown, kIdOk);
    });
    List dialog;
    dialog.SetDocument(m_document.get());
    // A refused save still ends as OK; the refusal shows in the message box and in the unlock.
    EXPECT_EQ(dialog.DoModal(), kIdOk);
    // After the logon: the fetch, the refused save and one unlock.
    std::vector<int32_t> sent = peer.ReceivedTypes();
    // The document belongs to the fixture and would outlive the local backend it was opened on, so
    // it is dropped here, before the connection closes. The types were copied first, so traffic
    // from closing down does not get into the list.
    m_document.reset();
    backend.Disconnect();
    EXPECT_TRUE(peer.Stop());
    ASSERT_FALSE(sent.empty());
    sent.erase(sent.begin());
    // The whole sequence is compared, so a second unlock or a repeated save would fail the test as
    // surely as a missing one.
    EXPECT_EQ(sent,
              (std::vector<int32_t>{kMsgTypeGetFieldRelationships, kMsgTypeSaveFieldRelationships,
                                    kMsgTypeUnlockItemToZaziz}));
    // The first box is the question about deleting, the second the refusal.
    ASSERT_EQ(m_boxes.Boxes().size(), 2u);
    EXPECT_NE(m_boxes.Boxes()[1].text.find("not locked by you"), std::string::npos);
}

}  // namespace nb_field_relationship_dlgs_test

// Custom field definitions edited through a session over a project of
// either back end: the web steps on the issue custom fields and on the
// workflow's edited event, their load, save and cancel, the whole-list load
// and save of the Windows client, and the main window's count of custom
// fields. What a save stores comes back after a reload.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "messages/fields/custom_field_messages.h"
#include "messages/web/web_event_messages.h"
#include "model/fields/field_definition.h"
#include "model/options/db_options.h"
#include "model/workflow/web_workflow_edit.h"
#include "server/sessions/audit_session_test_support.h"
#include "serverbase/app/user_session_mgr.h"

namespace nb_user_session_test {
namespace {

constexpr int32_t kIssues = kCustomFieldOwnerDefect;
constexpr int32_t kWorkflow = kCustomFieldOwnerWorkflow;

std::vector<std::string> Rows(const CNBDropdownData& rows) {
    std::vector<std::string> texts;
    for (int32_t i = 1; i <= rows.GetCount(); ++i) {
        CNBString text;
        int32_t id = 0;
        rows.GetItem(i, &id, &text);
        texts.push_back(std::to_string(id) + " " + text.GetText());
    }
    return texts;
}

class CustomFieldsTest : public NBAuditSessionTest {
protected:
    // A Windows client's session of an editor of custom fields and the workflow.
    std::unique_ptr<CNBUserSession> LoggedOn(int32_t low16 = 0x1234) {
        return NBAuditSessionTest::LoggedOn(m_project.AdaId(), low16, false, {29, 125});
    }
    std::unique_ptr<CNBResponseLoadEditCustomFields> Load(CNBUserSession& session,
                                                          int32_t kind = kIssues) {
        CNBRequestLoadEditCustomFields request;
        request.m_nOwnerKind = kind;
        return Typed<CNBResponseLoadEditCustomFields>(session.HandleRequest(request));
    }
    std::unique_ptr<CNBResponseAddCustomField> Add(CNBUserSession& session, int32_t position,
                                                   const std::string& name, const std::string& code,
                                                   int32_t type = kFieldControlEdit,
                                                   int32_t size = 80, int32_t kind = kIssues) {
        CNBRequestAddCustomField request;
        request.m_nPosition = position;
        request.m_strName = name.c_str();
        request.m_strLongLabel = (name + " label").c_str();
        request.m_strCode = code.c_str();
        request.m_nFieldType = type;
        request.m_nFieldOptions = kFieldValueInteger;
        request.m_nMaxLength = size;
        request.m_nOwnerKind = kind;
        return Typed<CNBResponseAddCustomField>(session.HandleRequest(request));
    }
    std::unique_ptr<CNBRequestResponse> Change(CNBUserSession& session, int32_t current,
                                               int32_t moveTo, const std::string& name,
                                               const std::string& code, int32_t kind = kIssues) {
        CNBReqEndCustomFieldEdit request;
        request.m_strName = name.c_str();
        request.m_strLongLabel = (name + " label").c_str();
        request.m_strCode = code.c_str();
        request.m_nNewPosition = moveTo;
        request.m_nMaxSize = 40;
        request.m_nOwnerKind = kind;
        request.m_nCurrentPosition = current;
        return session.HandleRequest(request);
    }
    std::unique_ptr<CNBRequestResponse> Move(CNBUserSession& session, int32_t position, bool up,
                                             int32_t kind = kIssues) {
        CNBRequestMoveEditCustomFields request;
        request.m_nOwnerKind = kind;
        request.m_nPosition = position;
        request.m_bTowardsFirst = up;
        request.m_nMainWindowCount = 3;
        return session.HandleRequest(request);
    }
    std::unique_ptr<CNBRequestResponse> Delete(CNBUserSession& session, int32_t position,
                                               bool toggle, int32_t kind = kIssues) {
        CNBRequestDeleteEditCustomFields request;
        request.m_nPosition = position;
        request.m_bToggleActive = toggle;
        request.m_nOwnerKind = kind;
        return session.HandleRequest(request);
    }
    std::unique_ptr<CNBRequestResponse> Save(CNBUserSession& session, int16_t count,
                                             int32_t kind = kIssues) {
        CNBRequestSaveEditCustomFields request;
        request.m_nMainWindowCount = count;
        request.m_nOwnerKind = kind;
        return session.HandleRequest(request);
    }
    static CNBFieldDefinitionListEditObj& Edited(CNBUserSession& session) {
        return *static_cast<CNBFieldDefinitionListEditObj*>(session.GetEditingObject());
    }
    // The issue custom field at the position, or a dummy name.
    static std::string NameAt(const CNBFieldDefinitionList& list, int32_t position,
                              int32_t owner = 0) {
        const CNBFieldDefinition* field = list.FindByPosition(kIssues, owner, position);
        return field != nullptr ? field->GetShortName().GetText() : "-";
    }
    // The stored custom fields of issues by position.
    std::vector<std::string> StoredNames() {
        CNBCacheReadLockInd lock(&Cache());
        std::vector<std::string> names;
        const CNBFieldDefinitionList& fields = Cache().GetFieldDefinitions();
        for (int32_t position = 1; position <= static_cast<int32_t>(fields.GetCount());
             ++position) {
            const CNBFieldDefinition* field = fields.FindByPosition(kIssues, 0, position);
            if (field != nullptr && field->IsCustomField()) {
                names.push_back(field->GetShortName().GetText());
            }
        }
        return names;
    }
    static int32_t LiveCustomFields(const CNBFieldDefinitionList& list) {
        int32_t live = 0;
        for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
            const CNBFieldDefinition* field = list.GetDefinitionAt(i);
            live += field->IsCustomField() && field->GetEntityRID() == 0 && !field->IsDeleted();
        }
        return live;
    }
    int32_t StoredCount() { return Cache().GetProjectOptions().GetNumber(kOptCustomFieldsOnMain); }
};

TEST_P(CustomFieldsTest, IssueFieldsAreAddedChangedMovedDeletedAndSaved) {
    auto session = LoggedOn();
    auto loaded = Load(*session);
    ASSERT_EQ(loaded->GetStatus(), 0) << loaded->GetMessageText().GetText();
    EXPECT_EQ(Rows(loaded->m_fields), (std::vector<std::string>{"0 <None Defined>"}));
    EXPECT_EQ(loaded->m_nHold, kConfigAnswerNo) << "no session manager: never alone";
    ASSERT_TRUE(Cache().IsRecordLockedBy(1, kLockCodeCustomFields, session->GetSessionID()));

    auto first = Add(*session, 0, "Alpha", "abc");
    ASSERT_EQ(first->GetStatus(), 0) << first->GetMessageText().GetText();
    EXPECT_EQ(first->m_nPosition, 1);
    const CNBFieldDefinition* alpha = Edited(*session).FindByPosition(kIssues, 0, 1);
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->GetFieldID(), kFirstCustomFieldId) << "event fields have ids of their own";
    EXPECT_STREQ(alpha->GetFieldCode().GetText(), "Z_ABC");
    EXPECT_EQ(alpha->GetMaxSize(), 80);
    ASSERT_EQ(Add(*session, 99, "Beta", "b", kFieldControlPopup)->GetStatus(), 0);
    ASSERT_EQ(Add(*session, 2, "C<&>", "c", kFieldControlCheckBox)->GetStatus(), 11)
        << "names may not hold markup characters";
    ASSERT_EQ(Add(*session, 2, "Gamma", "g&h", kFieldControlCheckBox)->GetStatus(), 11);
    ASSERT_EQ(Add(*session, 2, "Gamma", "g", kFieldControlCheckBox)->GetStatus(), 0);
    CNBFieldDefinitionListEditObj& edited = Edited(*session);
    EXPECT_EQ(NameAt(edited, 1) + NameAt(edited, 2) + NameAt(edited, 3), "AlphaGammaBeta");
    EXPECT_EQ(edited.FindByPosition(kIssues, 0, 3)->GetMaxSize(), 255) << "only edit boxes";

    // The rows the page lists, and the same after a reload of the page.
    const std::vector<std::string> rows = {"1 [1] Alpha [Integer] [%Z_ABC%]",
                                           "2 [2] Gamma [Check Box] [%Z_G%]",
                                           "3 [3] Beta [Pop-up Menu] [%Z_B%]"};
    EXPECT_EQ(Rows(Load(*session)->m_fields), rows);

    EXPECT_STREQ(Move(*session, 1, true)->GetMessageText().GetText(), "1") << "already first";
    EXPECT_STREQ(Move(*session, 3, false)->GetMessageText().GetText(), "3") << "already last";
    EXPECT_STREQ(Move(*session, 3, true)->GetMessageText().GetText(), "2");
    EXPECT_EQ(NameAt(edited, 2) + NameAt(edited, 3), "BetaGamma");

    auto changed = Change(*session, 3, 1, "Gamma2", std::string(32, 'q'));
    ASSERT_EQ(changed->GetStatus(), 0) << changed->GetMessageText().GetText();
    const CNBFieldDefinition* gamma = edited.FindByPosition(kIssues, 0, 1);
    ASSERT_NE(gamma, nullptr);
    EXPECT_STREQ(gamma->GetShortName().GetText(), "Gamma2");
    EXPECT_EQ(std::string(gamma->GetFieldCode().GetText()), "Z_" + std::string(30, 'Q'));
    EXPECT_EQ(NameAt(edited, 2) + NameAt(edited, 3), "AlphaBeta");
    ASSERT_EQ(Change(*session, 1, 0, "Gamma3", "q")->GetStatus(), 0);
    EXPECT_EQ(NameAt(edited, 1), "Gamma3") << "position 0 keeps the place";

    // A refused change leaves the field as it was.
    auto clash = Change(*session, 1, 2, "Alpha", "q");
    EXPECT_EQ(clash->GetStatus(), 86);
    EXPECT_NE(std::string(clash->GetMessageText().GetText()).find("name already"),
              std::string::npos);
    EXPECT_EQ(NameAt(edited, 1) + NameAt(edited, 2), "Gamma3Alpha");
    EXPECT_EQ(Change(*session, 9, 1, "Nobody", "n")->GetStatus(), 12);

    // Never stored: the delete removes the field and closes the gap.
    ASSERT_EQ(Delete(*session, 1, false)->GetStatus(), 0);
    EXPECT_EQ(NameAt(edited, 1) + NameAt(edited, 2) + NameAt(edited, 3), "AlphaBeta-");
    EXPECT_EQ(Delete(*session, 7, false)->GetStatus(), 12);

    auto saved = Save(*session, 4);
    ASSERT_EQ(saved->GetStatus(), 0) << saved->GetMessageText().GetText();
    EXPECT_EQ(session->GetEditingObject(), nullptr);
    EXPECT_FALSE(Cache().IsRecordLocked(1, kLockCodeCustomFields, nullptr));
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_NE(StoredCount(), 4) << "the count needs the exclusive lock";
    session.reset();
    Reload();
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Alpha", "Beta"})) << "reloaded";
    session = LoggedOn();

    // Stored: the delete marks the field and takes it out of the order;
    // the toggle brings the mark back off, at position 0.
    ASSERT_EQ(Load(*session)->GetStatus(), 0);
    CNBFieldDefinitionListEditObj& again = Edited(*session);
    ASSERT_EQ(Delete(*session, 1, false)->GetStatus(), 0);
    const CNBFieldDefinition* marked = nullptr;
    for (ArrayIndexT i = 1; i <= again.GetCount(); ++i) {
        if (again.GetDefinitionAt(i)->GetShortName() == "Alpha") {
            marked = again.GetDefinitionAt(i);
        }
    }
    ASSERT_NE(marked, nullptr);
    EXPECT_TRUE(marked->IsDeleted());
    EXPECT_EQ(marked->GetPosition(), 0);
    EXPECT_EQ(NameAt(again, 1), "Beta");
    EXPECT_EQ(Rows(Load(*session)->m_fields),
              (std::vector<std::string>{"1 [1] Beta [Pop-up Menu] [%Z_B%]"}));
    EXPECT_EQ(Move(*session, 0, true)->GetStatus(), 16) << "a deleted field has no place";
    ASSERT_EQ(Delete(*session, 0, true)->GetStatus(), 0);
    EXPECT_FALSE(marked->IsDeleted());
    EXPECT_EQ(marked->GetPosition(), 0);
}

TEST_P(CustomFieldsTest, AddedFieldsTakeTheirPlaceSizeAndLimits) {
    auto session = LoggedOn();
    ASSERT_EQ(Load(*session)->GetStatus(), 0);
    // Fields earlier tests stored come first.
    const int32_t base = LiveCustomFields(Edited(*session));
    for (const char* name : {"One", "Two", "Three", "Four"}) {
        ASSERT_EQ(Add(*session, 0, name, name)->GetStatus(), 0);
    }
    struct Case {
        const char* label;
        int32_t position;
        std::string name;
        std::string code;
        int32_t type;
        int32_t size;
        uint8_t status;
        int32_t placed;
        int16_t maxSize;
        int32_t options;
    };
    const Case cases[] = {
        {"at 2 the rest move down", 2, "At2", "at2", kFieldControlEdit, 80, 0, 2, 80, 1},
        {"0 goes last", 0, "Zero", "zero", kFieldControlEdit, 0, 0, 6, 0, 1},
        {"past the end goes last", 50, "Far", "far", kFieldControlDate, 9, 0, 7, 255, 1},
        {"size -1 clears the options", 1, "NoSize", "ns", kFieldControlEdit, -1, 0, 1, 0, 0},
        {"32-character name", 1, std::string(32, 'n'), "n32", kFieldControlEdit, 5, 0, 1, 5, 1},
        {"33-character name", 1, std::string(33, 'm'), "m33", kFieldControlEdit, 5, 11, 0, 0, 0},
        {"30-character code", 1, "Code30", std::string(30, 'c'), kFieldControlEdit, 5, 0, 1, 5, 1},
        {"31-character code", 1, "Code31", std::string(31, 'd'), kFieldControlEdit, 5, 11, 0, 0, 0},
        {"code taken", 1, "Again", "one", kFieldControlEdit, 5, 86, 0, 0, 0},
        {"empty long label of a name", 1, "", "e", kFieldControlEdit, 5, 11, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CNBFieldDefinitionListEditObj& edited = Edited(*session);
        const int32_t before = static_cast<int32_t>(edited.GetCount());
        const int32_t position =
            c.position == 0 || c.position >= 50 ? c.position : base + c.position;
        auto added = Add(*session, position, c.name, c.code, c.type, c.size);
        ASSERT_EQ(added->GetStatus(), c.status) << added->GetMessageText().GetText();
        if (c.status != 0) {
            EXPECT_EQ(static_cast<int32_t>(edited.GetCount()), before) << "nothing kept";
            EXPECT_FALSE(added->GetMessageText().IsEmpty());
            continue;
        }
        EXPECT_EQ(added->m_nPosition, base + c.placed);
        const CNBFieldDefinition* field = edited.FindByPosition(kIssues, 0, base + c.placed);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(std::string(field->GetShortName().GetText()), c.name);
        EXPECT_EQ(field->GetMaxSize(), c.maxSize);
        EXPECT_EQ(field->GetFieldOpts(), c.options);
    }
    CNBFieldDefinitionListEditObj& edited = Edited(*session);
    EXPECT_EQ(NameAt(edited, base + 6) + NameAt(edited, base + 7) + NameAt(edited, base + 8),
              "TwoThreeFour")
        << "the adds before them shifted them";
    ASSERT_EQ(LiveCustomFields(edited), base + 10);
    // Positions stay a run without gaps or twins.
    std::vector<int32_t> seen(edited.GetCount() + 1, 0);
    for (ArrayIndexT i = 1; i <= edited.GetCount(); ++i) {
        const CNBFieldDefinition* field = edited.GetDefinitionAt(i);
        if (field->IsCustomField() && field->GetEntityRID() == 0) {
            ++seen.at(field->GetPosition());
        }
    }
    for (size_t position = 1; position <= static_cast<size_t>(base + 10); ++position) {
        EXPECT_EQ(seen[position], 1) << position;
    }
}

TEST_P(CustomFieldsTest, StepsNeedTheRightAndTheEditedCopy) {
    auto session = LoggedOn();
    EXPECT_EQ(Add(*session, 0, "A", "a")->GetStatus(), 7) << "nothing edited";
    EXPECT_EQ(Move(*session, 1, true)->GetStatus(), 7);
    EXPECT_EQ(Delete(*session, 1, false)->GetStatus(), 7);
    EXPECT_EQ(Change(*session, 1, 1, "A", "a")->GetStatus(), 7);
    auto noWorkflow = Add(*session, 0, "A", "a", kFieldControlEdit, 5, kWorkflow);
    EXPECT_EQ(noWorkflow->GetStatus(), 12);
    EXPECT_STREQ(noWorkflow->GetMessageText().GetText(),
                 "The workflow editing object was unable to be retrieved");
    EXPECT_EQ(Add(*session, 0, "A", "a", kFieldControlEdit, 5, NBKindCode("zzzz"))->GetStatus(), 7);
    EXPECT_EQ(Load(*session, NBKindCode("zzzz"))->GetStatus(), 11);

    auto limited = LoggedOn(0x4321);
    GrantOnly(*limited, {2});
    EXPECT_EQ(Load(*limited)->GetStatus(), 5);
    EXPECT_FALSE(Cache().IsRecordLocked(1, kLockCodeCustomFields, nullptr)) << "nothing locked";
    CNBRequestGetCustomFieldDefinitionEditObjList whole;
    EXPECT_EQ(limited->HandleRequest(whole)->GetStatus(), 5);
    EXPECT_FALSE(Cache().IsRecordLocked(1, kLockCodeCustomFields, nullptr));
}

TEST_P(CustomFieldsTest, ASecondEditorSeesTheHolderAndMayNotSave) {
    auto first = LoggedOn();
    ASSERT_EQ(Load(*first)->GetStatus(), 0);
    auto second = LoggedOn(0x2222);
    auto refused = Load(*second);
    EXPECT_EQ(refused->GetStatus(), 22);
    EXPECT_EQ(refused->m_nLocked, kConfigAnswerYes);
    EXPECT_FALSE(refused->m_strLockText.IsEmpty());
    EXPECT_EQ(Save(*second, -1)->GetStatus(), 5) << "a view-only copy";
    EXPECT_TRUE(Cache().IsRecordLockedBy(1, kLockCodeCustomFields, first->GetSessionID()));

    CNBRequestGetCustomFieldDefinitionEditObjList whole;
    auto held =
        Typed<CNBRequestGetCustomFieldDefinitionEditObjListResp>(second->HandleRequest(whole));
    ASSERT_EQ(held->GetStatus(), 0);
    EXPECT_FALSE(held->m_definitions);
    ASSERT_TRUE(held->m_lock);
    EXPECT_EQ(held->m_lock->GetSessionId(), first->GetSessionID());
}

TEST_P(CustomFieldsTest, TheWholeListIsLoadedWithItsLockAndSavedWithTheCountWhenAlone) {
    CNBUserSessionMgr manager;
    auto session = LoggedOn();
    session->SetUserSessionMgr(&manager);
    ASSERT_TRUE(manager.Add(session.get()));

    CNBRequestGetCustomFieldDefinitionEditObjList load;
    auto loaded =
        Typed<CNBRequestGetCustomFieldDefinitionEditObjListResp>(session->HandleRequest(load));
    ASSERT_EQ(loaded->GetStatus(), 0);
    ASSERT_TRUE(loaded->m_definitions);
    EXPECT_TRUE(loaded->m_bHoldGranted);
    EXPECT_EQ(loaded->m_nMainWindowCount, StoredCount());
    EXPECT_EQ(Cache().GetProjectAdminLockSessionID(), session->GetSessionID());

    CNBRequestSaveCustomFieldDefinitionEditObjList save;
    auto list = std::make_unique<CNBFieldDefinitionListEditObj>();
    list->CopyAllDefinitions(*loaded->m_definitions.Get());
    const int32_t last = LiveCustomFields(*list) + 1;
    const auto id = static_cast<int16_t>(list->NextCustomFieldId(kFirstCustomFieldId));
    list->CreateDefinition(kIssues, 0, id, "Z_WHOLE", 15, "Whole", "Whole label", "",
                           kFieldControlEdit, 0, true, false, true, -1, 20, last, true);
    save.m_definitions.Own(std::move(list));
    const int16_t count = static_cast<int16_t>(StoredCount() + 2);
    save.m_nMainWindowCount = count;
    auto saved = session->HandleRequest(save);
    ASSERT_EQ(saved->GetStatus(), 0) << saved->GetMessageText().GetText();
    EXPECT_EQ(StoredCount(), count);
    ASSERT_FALSE(StoredNames().empty());
    EXPECT_EQ(StoredNames().back(), "Whole");
    EXPECT_FALSE(Cache().IsRecordLocked(1, kLockCodeCustomFields, nullptr));
    EXPECT_NE(Cache().GetProjectAdminLockSessionID(), session->GetSessionID());

    // Without the lock the cache refuses the list.
    auto again = session->HandleRequest(save);
    EXPECT_EQ(again->GetStatus(), 12);
    EXPECT_STREQ(again->GetMessageText().GetText(), "Record not locked error.");
    CNBRequestSaveCustomFieldDefinitionEditObjList empty;
    EXPECT_EQ(session->HandleRequest(empty)->GetStatus(), 11);

    // The web road saves over what the whole save stored.
    ASSERT_EQ(Load(*session)->GetStatus(), 0);
    ASSERT_EQ(Add(*session, 0, "After whole", "afterwhole")->GetStatus(), 0);
    auto web = Save(*session, -1);
    EXPECT_EQ(web->GetStatus(), 0) << web->GetMessageText().GetText();
    const std::vector<std::string> names = StoredNames();
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[names.size() - 2] + "," + names.back(), "Whole,After whole");
    manager.Remove(session.get());
    session.reset();
    Reload();
    EXPECT_EQ(StoredNames(), names) << "reloaded";
    EXPECT_EQ(StoredCount(), count) << "reloaded";
}

TEST_P(CustomFieldsTest, TheWebCountIsTheSessionsWhileItHoldsTheExclusiveLock) {
    CNBUserSessionMgr manager;
    auto session = LoggedOn();
    session->SetUserSessionMgr(&manager);
    ASSERT_TRUE(manager.Add(session.get()));
    CNBRequestUpdateCustomFieldsOptions update;
    update.m_nMainWindowCount = 9;
    EXPECT_EQ(session->HandleRequest(update)->GetStatus(), 0);
    auto loaded = Load(*session);
    ASSERT_EQ(loaded->GetStatus(), 0);
    EXPECT_EQ(loaded->m_nHold, kConfigAnswerYes);
    EXPECT_EQ(loaded->m_nMainWindowCount, StoredCount()) << "239 without the lock changed nothing";

    EXPECT_EQ(session->HandleRequest(update)->GetStatus(), 0);
    EXPECT_EQ(Load(*session)->m_nMainWindowCount, 9);
    ASSERT_EQ(Add(*session, 0, "Counted", "cnt")->GetStatus(), 0);
    ASSERT_EQ(Save(*session, 6)->GetStatus(), 0);
    EXPECT_EQ(StoredCount(), 6);
    EXPECT_NE(Cache().GetProjectAdminLockSessionID(), session->GetSessionID());
    manager.Remove(session.get());
    session.reset();
    Reload();
    EXPECT_EQ(StoredCount(), 6) << "reloaded";
    EXPECT_EQ(StoredNames(), std::vector<std::string>{"Counted"}) << "reloaded";
}

TEST_P(CustomFieldsTest, EventFieldsAreEditedInTheWorkflowCopyAndCancelledBack) {
    auto session = LoggedOn();
    uint8_t status = 0;
    auto* workflow = static_cast<CWebDefectWorkflowEditObj*>(
        session->SetEditingObject(NBKindCode("wflw"), 0, true, &status));
    ASSERT_NE(workflow, nullptr) << int(status);
    EXPECT_EQ(Load(*session, kWorkflow)->GetStatus(), 12) << "no event is being edited";
    auto* event =
        dynamic_cast<CEventDefinitionEditObj*>(workflow->GetEventList()->GetDefinitionAt(1));
    ASSERT_NE(event, nullptr);
    workflow->BeginEditEvent(event);
    workflow->SetEventDialogTab(kEventTabFields);

    workflow->SetDialogMode(kWorkflowEditModeViewOnly);
    auto viewed = Load(*session, kWorkflow);
    ASSERT_EQ(viewed->GetStatus(), 0) << viewed->GetMessageText().GetText();
    EXPECT_EQ(viewed->m_nEditMode, kWorkflowEditModeViewOnly);
    EXPECT_EQ(viewed->m_nLocked, kConfigAnswerNo);
    EXPECT_EQ(Rows(viewed->m_fields), (std::vector<std::string>{"0 <None Defined>"}))
        << "the event's own fields are not custom rows";
    EXPECT_EQ(Delete(*session, 1, false, kWorkflow)->GetStatus(), 5);

    workflow->SetDialogMode(kWorkflowEditModeChange);
    ASSERT_EQ(Load(*session, kWorkflow)->GetStatus(), 0);
    const auto fieldsBefore = event->GetFieldDefinitions().GetCount();
    auto added = Add(*session, 0, "Extra", "extra", kFieldControlEdit, 10, kWorkflow);
    ASSERT_EQ(added->GetStatus(), 0) << added->GetMessageText().GetText();
    EXPECT_EQ(added->m_nOwnerRecordId, event->GetKey());
    EXPECT_EQ(event->GetFieldDefinitions().GetCount(), fieldsBefore + 1);
    auto rows = Load(*session, kWorkflow);
    ASSERT_EQ(rows->m_fields.GetCount(), 1);
    EXPECT_NE(std::string(rows->m_fields.GetItemTextPtr(1)->GetText())
                  .find("Extra [Integer] [%Z_EXTRA%] [Active]"),
              std::string::npos);
    EXPECT_EQ(
        Add(*session, 0, std::string(33, 'x'), "x", kFieldControlEdit, 10, kWorkflow)->GetStatus(),
        11);

    CNBRequestCancelEditCustomFields cancel;
    cancel.m_nValue = kWorkflow;
    auto page = Typed<CNBReqDispEventDefinitionDlgResp>(session->HandleRequest(cancel));
    ASSERT_EQ(page->GetStatus(), 0) << page->GetMessageText().GetText();
    EXPECT_EQ(event->GetFieldDefinitions().GetCount(), fieldsBefore) << "the add is undone";
    EXPECT_EQ(page->m_nEventId, event->GetKey());
    EXPECT_EQ(page->m_nTab, kEventTabFields);
    EXPECT_EQ(page->m_nPageMode, kWorkflowEditModeChange);
    EXPECT_STREQ(page->m_strName.GetText(), event->GetName().GetText());
    EXPECT_GT(page->m_fieldDisplayNames.GetCount(), 0);
    EXPECT_EQ(session->GetEditingObject(), workflow) << "the workflow stays edited";

    ASSERT_EQ(Load(*session, kWorkflow)->GetStatus(), 0);
    ASSERT_EQ(Add(*session, 0, "Kept", "kept", kFieldControlEdit, 10, kWorkflow)->GetStatus(), 0);
    auto savedPage = Typed<CNBReqDispEventDefinitionDlgResp>(Save(*session, -1, kWorkflow));
    ASSERT_EQ(savedPage->GetStatus(), 0);
    EXPECT_EQ(event->GetFieldDefinitions().GetCount(), fieldsBefore + 1);
    workflow->SetEventDialogTab(9);
    EXPECT_EQ(Save(*session, -1, kWorkflow)->GetStatus(), 12) << "no such tab";
}

TEST_P(CustomFieldsTest, OneFieldIsLentWithTheLabelsAndTheModes) {
    auto session = LoggedOn();
    ASSERT_EQ(Load(*session)->GetStatus(), 0);
    auto added = Add(*session, 0, "Shown", "shown");
    ASSERT_EQ(added->GetStatus(), 0);
    CNBReqEditCustomField request;
    request.SetPosition(added->m_nPosition);
    request.SetOwnerKind(kIssues);
    auto shown = Typed<CNBReqEditCustomFieldResp>(session->HandleRequest(request));
    ASSERT_EQ(shown->GetStatus(), 0) << shown->GetMessageText().GetText();
    ASSERT_TRUE(shown->m_definition);
    EXPECT_STREQ(shown->m_definition->GetShortName().GetText(), "Shown");
    EXPECT_TRUE(shown->HasPreparedBuffer()) << "the lent field is written at once";
    EXPECT_EQ(shown->m_nEditMode, kConfigEditModeChange);
    EXPECT_GT(shown->m_fieldDisplayNames.GetCount(), 0);
    request.SetPosition(999);
    auto missing = session->HandleRequest(request);
    EXPECT_EQ(missing->GetStatus(), 7);
    EXPECT_STREQ(missing->GetMessageText().GetText(),
                 "The object that this action was requested on was not found on the server.");

    CNBRequestCancelEditCustomFields cancel;
    cancel.m_nValue = kIssues;
    EXPECT_EQ(session->HandleRequest(cancel)->GetStatus(), 0);
    EXPECT_EQ(session->GetEditingObject(), nullptr);
    const std::vector<std::string> names = StoredNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "Shown"), 0) << "the cancel stored nothing";
}

NB_BOTH_BACK_ENDS(CustomFieldsTest);

}  // namespace
}  // namespace nb_user_session_test

// The e-mail template saves of both roads on a project of either back end:
// what the save stores comes back after the project is loaded afresh, and a
// failed save still ends the editing. And the pop-up field entries the
// administration answer lists.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "messages/mail/mail_messages.h"
#include "messages/options/option_messages.h"
#include "model/fields/field_definition.h"
#include "model/mail/email_template.h"
#include "model/workflow/web_workflow_edit.h"
#include "model/workflow/workflow_records.h"
#include "server/sessions/audit_session_test_support.h"

namespace nb_user_session_test {
namespace {

// Drives user sessions through template requests and checks the status of the answers, then looks
// in the project cache for what was stored. One road sends a whole template list in a single
// request; the other opens an edited copy in the session, changes it through updates and saves it
// with a request that is given no templates. Both tests call Reload() before looking a template
// up, so that the result does not rest on state left by the save. The last test needs neither a
// session nor a project: it fills pop-up entry lists straight from field definitions built in
// memory.
class TemplateSavesTest : public NBAuditSessionTest {
protected:
    std::unique_ptr<CNBUserSession> LoggedOn(int32_t userId, int32_t low16, bool web) {
        return NBAuditSessionTest::LoggedOn(userId, low16, web, {120});
    }
    // Walks the cached list, whose positions start at 1, and passes over deleted entries, so a
    // deleted template of the same name does not count as stored. The pointer still belongs to the
    // cache; look it up again after a Reload() instead of keeping an old one.
    const CEmailTemplate* StoredTemplate(const char* name) {
        CEmailTemplateList& templates = Cache().GetEmailTemplates();
        for (ArrayIndexT i = 1; i <= templates.GetCount(); ++i) {
            const CEmailTemplate* each = templates.GetFullTemplateAt(i);
            if (!each->IsDeleted() && each->GetName() == CNBString(name)) {
                return each;
            }
        }
        return nullptr;
    }
    // Group 7 and the cleared all-groups flag go together: the whole-list test checks both after
    // the reload, so a change here must be matched there.
    static std::unique_ptr<CEmailTemplate> Template(const char* name, const char* subject) {
        auto made = std::make_unique<CEmailTemplate>();
        made->SetName(name);
        made->SetSubject(subject);
        made->SetBody("%NURL%");
        made->SetForAllGroups(false);
        made->AddGroup(7);
        return made;
    }
    // Returns the bare status so a test can compare it in one line. The tests add a template by
    // passing position -1 with erase false. The request takes over the sent template; a null one
    // leaves its template member untouched.
    uint8_t Update(CNBUserSession& session, int32_t position, bool erase,
                   std::unique_ptr<CEmailTemplate> sent) {
        CNBRequestUpdateEmailTemplates update;
        update.m_nTemplatePosition = position;
        update.m_bDelete = erase;
        if (sent != nullptr) {
            update.m_template.Own(std::move(sent));
        }
        return session.HandleRequest(update)->GetStatus();
    }
};

TEST_P(TemplateSavesTest, WholeListSaveStoresUnderTheLockOf96) {
    std::unique_ptr<CNBUserSession> ada = LoggedOn(m_project.AdaId(), 0x11, false);
    CNBRequestGetEmailTemplateList get;
    auto got = Typed<CNBRequestGetEmailTemplateListResp>(ada->HandleRequest(get));
    ASSERT_NE(got, nullptr);
    ASSERT_EQ(got->GetStatus(), 0);
    ASSERT_NE(got->GetTemplates(), nullptr);
    // The answer keeps its own list, while the save takes ownership of the one it is given.
    // Writing to a buffer and reading back yields a separate list that already holds the existing
    // templates, and the rewind has to come before the read.
    auto list = std::make_unique<CEmailTemplateList>();
    CNBReqBuffer copy;
    got->GetTemplates()->WriteToReqBuffer(copy);
    copy.RewindToBody();
    ASSERT_TRUE(list->ReadFromReqBuffer(copy));
    // The list takes a raw pointer, so release() hands the template over and keeps it from being
    // freed twice.
    list->AddItem(Template("Release", "Released %DFLS_L%").release());

    CNBRequestSaveEmailTemplateList save;
    save.SetTemplates(std::move(list));
    auto saved = ada->HandleRequest(save);
    ASSERT_EQ(saved->GetStatus(), 0) << saved->GetMessageText().GetText();

    Reload();
    const CEmailTemplate* stored = StoredTemplate("Release");
    ASSERT_NE(stored, nullptr);
    EXPECT_STREQ(stored->GetSubject().GetText(), "Released %DFLS_L%");
    EXPECT_FALSE(stored->IsForAllGroups());
    EXPECT_TRUE(stored->HasGroup(7));
}

TEST_P(TemplateSavesTest, EditedCopySavesAndAFailedSaveEndsTheEditing) {
    std::unique_ptr<CNBUserSession> ada = LoggedOn(m_project.AdaId(), 0x11, true);
    std::unique_ptr<CNBUserSession> bob = LoggedOn(m_project.BobId(), 0x22, true);
    CNBRequestLoadEditEmailTemplates load;
    auto loaded = Typed<CNBRequestLoadEditEmailTemplatesResp>(ada->HandleRequest(load));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetStatus(), 0) << loaded->GetMessageText().GetText();
    EXPECT_EQ(loaded->m_nLocked, 0);

    // Bob opens the editor in view: Ada holds the lock.
    auto viewed = Typed<CNBRequestLoadEditEmailTemplatesResp>(bob->HandleRequest(load));
    ASSERT_NE(viewed, nullptr);
    EXPECT_EQ(viewed->GetStatus(), 0);
    // A lock held by someone else does not fail the load: the status stays 0 and only this flag
    // differs, 0 for Ada and 'Y' for Bob.
    EXPECT_EQ(viewed->m_nLocked, 'Y');
    // Bob's update is accepted although he lacks the lock, because it changes his session's copy;
    // the refusal comes at the save.
    EXPECT_EQ(Update(*bob, -1, false, Template("Bob's", "b")), 0);
    CNBRequestSaveEditEmailTemplates save;
    auto failed = bob->HandleRequest(save);
    EXPECT_NE(failed->GetStatus(), 0);
    // Status 7 shows that no editing is open any more. The same update gave 0 before the failed
    // save, and Ada gets 7 too after her successful one.
    EXPECT_EQ(Update(*bob, -1, false, Template("again", "a")), 7);

    ASSERT_EQ(Update(*ada, -1, false, Template("Closing", "Closed %DFLS_L%")), 0);
    auto saved = ada->HandleRequest(save);
    ASSERT_EQ(saved->GetStatus(), 0) << saved->GetMessageText().GetText();
    EXPECT_EQ(Update(*ada, -1, false, Template("late", "l")), 7);

    Reload();
    EXPECT_NE(StoredTemplate("Closing"), nullptr);
    // Bob's accepted update must have left no trace in the store, since his save failed.
    EXPECT_EQ(StoredTemplate("Bob's"), nullptr);
}

// The TEST_P bodies above run only for the parameters instantiated for the suite.
NB_BOTH_BACK_ENDS(TemplateSavesTest);

// Issue fields from 300 on and event fields past the basic seven, pop-ups
// only, live and active; event fields carry their event's order.
TEST(DropdownFieldEditList, ListsLivePopupFieldsByOwner) {
    struct SField {
        int32_t owner;
        int16_t id;
        int16_t type;
        bool active;
        bool deleted;
        const char* shortName;
        const char* longName;
    };
    // Each row but two breaks one rule. Owner 0 marks an issue field: 25 is below 300, 302 is
    // inactive, 303 is deleted and 304 has another control type. Owner 9 stands for an event,
    // where id 3 falls within the basic seven. That leaves Area and Cause, which share id 301, so
    // the id alone does not tell them apart.
    const SField fields[] = {
        {0, 301, kFieldControlPopup, true, false, "Area", "Issue Area"},
        {0, 25, kFieldControlPopup, true, false, "Builtin", "Builtin"},
        {0, 302, kFieldControlPopup, false, false, "Inactive", "Inactive"},
        {0, 303, kFieldControlPopup, true, true, "Deleted", "Deleted"},
        {0, 304, static_cast<int16_t>(kFieldControlPopup + 1), true, false, "Text", "Text"},
        {9, 3, kFieldControlPopup, true, false, "Notes", "Event Notes"},
        {9, 301, kFieldControlPopup, true, false, "Cause", "Fix Cause"},
    };
    CNBFieldDefinitionList definitions;
    int32_t position = 0;
    for (const SField& field : fields) {
        auto definition = std::make_unique<CNBFieldDefinition>();
        // The pre-increment numbers the rows from 1, so Area gets position 1 and Cause 7.
        definition->Set(kItemKindDefect, field.owner, field.id, "CODE", 0, field.shortName,
                        field.longName, "", field.type, 0, false, false, false, 0, 20, ++position,
                        field.active);
        definition->SetDeleted(field.deleted);
        definitions.AddItem(definition.release());
    }
    CWebDropdownFieldDefEditInfoList issues;
    CNBUserSession::FillDropdownFieldEditList(issues, definitions, nullptr, 0, true, false);
    ASSERT_EQ(issues.GetCount(), 1u);
    // An issue entry shows the short name, "Area" and not "Issue Area"; the event entry below
    // shows the long one, "Fix Cause".
    EXPECT_STREQ(issues.GetEntryAt(1)->GetText().GetText(), "Area");
    EXPECT_EQ(issues.GetEntryAt(1)->GetKind(), kWebDropdownKindIssueField);
    EXPECT_EQ(issues.GetEntryAt(1)->GetPosition(), 1);

    CWebDropdownFieldDefEditInfoList events;
    CNBUserSession::FillDropdownFieldEditList(events, definitions, nullptr, 0, false, false);
    ASSERT_EQ(events.GetCount(), 1u);
    EXPECT_STREQ(events.GetEntryAt(1)->GetText().GetText(), "Fix Cause");
    EXPECT_EQ(events.GetEntryAt(1)->GetKind(), kWebDropdownKindEventField);
    EXPECT_EQ(events.GetEntryAt(1)->GetOwnerId(), 9);
    EXPECT_EQ(events.GetEntryAt(1)->GetOwnerOrder(), 0);

    CWebDropdownFieldDefEditInfoList all;
    // With the last flag set the list takes both kinds, even though the flag before it is false as
    // in the events call: Area and Cause make 2.
    CNBUserSession::FillDropdownFieldEditList(all, definitions, nullptr, 0, false, true);
    EXPECT_EQ(all.GetCount(), 2u);
}

}  // namespace
}  // namespace nb_user_session_test

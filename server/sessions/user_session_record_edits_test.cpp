#include <gtest/gtest.h>

#include "messages/edit/issue_edit_messages.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/fields/field_definition.h"
#include "server/sessions/user_session_test_support.h"

namespace nb_user_session_test {

class RecordEditsTest : public UserSessionTest {
protected:
    // Only these issue fields are required from here on.
    void RequireOnly(std::initializer_list<int32_t> fields) {
        auto& definitions =
            *const_cast<CNBFieldDefinitionList*>(m_db.m_cache.GetLookup().GetFieldDefinitions());
        for (ArrayIndexT i = 1; i <= definitions.GetCount(); ++i) {
            CNBFieldDefinition* definition = definitions.GetDefinitionAt(i);
            bool required = false;
            for (int32_t field : fields) {
                required =
                    required || (definition->GetEntityType() == kItemKindDefect &&
                                 definition->GetFieldID() == field && !definition->IsEventField());
            }
            definition->SetRequired(required);
        }
    }
};

std::unique_ptr<CNBRequestResponse> UpdateIssue(CNBUserSession& session, int32_t id, bool existing,
                                                int32_t field, const char* text) {
    CNBRequestUpdateDefect request;
    request.m_nRecordId = id;
    request.m_bExisting = existing;
    request.m_nOwner = 1;
    request.m_values.InsertItem(-1, field, text);
    return session.HandleRequest(request);
}

std::unique_ptr<CNBRequestResponse> SaveEdited(CNBUserSession& session, int32_t id, int32_t kind) {
    CNBRequestSaveEditRecord request;
    request.m_nRecordId = id;
    request.m_nRecordType = kind;
    return session.HandleRequest(request);
}

const CDefect* Stored(CNimbraDbCache& cache, int32_t id) {
    return static_cast<const CDefect*>(cache.GetDefectList().FindItemByRecordID(id));
}

TEST_F(RecordEditsTest, AnEditedIssueIsLockedChangedAndSavedWhileASecondEditorIsRefused) {
    const int32_t id = m_project.Issues()[0];
    RequireOnly({2});
    auto editor = LoggedOn(0);
    auto second = LoggedOn(0, 0, 0x2222);
    auto loaded = LoadIssue(*editor, id, kItemWindowEdit);
    ASSERT_EQ(loaded->GetStatus(), 0) << loaded->GetMessageText().GetText();
    EXPECT_EQ(loaded->m_nLockState, 0);
    EXPECT_NE(loaded->m_defect.Get(), nullptr);
    EXPECT_TRUE(loaded->HasPreparedBuffer());
    EXPECT_NE(loaded->m_nIssueRights & 0x400000, 0) << "right 2's bit";

    auto seen = LoadIssue(*second, id, kItemWindowEdit);
    ASSERT_EQ(seen->GetStatus(), 0);
    EXPECT_EQ(seen->m_nLockState, kRecordLockedByOther);
    EXPECT_FALSE(seen->m_strLockHolder.IsEmpty());
    EXPECT_EQ(UpdateIssue(*second, id, true, 7, "not mine")->GetStatus(), 0);
    EXPECT_EQ(SaveEdited(*second, id, kItemKindDefect)->GetStatus(), 7);

    EXPECT_EQ(UpdateIssue(*editor, id + 1000, true, 7, "other id")->GetStatus(), 7);
    EXPECT_EQ(UpdateIssue(*editor, id, true, 2, "Edited summary")->GetStatus(), 0);
    auto saved = SaveEdited(*editor, id, kItemKindDefect);
    ASSERT_EQ(saved->GetStatus(), 0) << saved->GetMessageText().GetText();
    EXPECT_STREQ(Stored(m_db.m_cache, id)->GetSummary().GetText(), "Edited summary");
    EXPECT_FALSE(m_db.m_cache.IsRecordLockedBy(id, kItemKindDefect, editor->GetSessionID()));
    EXPECT_EQ(editor->GetEditingRecord(), nullptr);
}

TEST_F(RecordEditsTest, AReadOnlyFieldIsLeftAloneAndAnUnchangedCopyIsNotWritten) {
    const int32_t id = m_project.Issues()[1];
    const CNBString before = Stored(m_db.m_cache, id)->GetSummary();
    auto session = LoggedOn(0);
    ASSERT_EQ(LoadIssue(*session, id, kItemWindowEdit)->GetStatus(), 0);
    session->GetFieldSecurity().SetAccessLevel(2, kFieldSecurityEdit, kFieldAccessReadOnly);
    EXPECT_EQ(UpdateIssue(*session, id, true, 2, "sneaked in")->GetStatus(), 0);
    EXPECT_TRUE(static_cast<CDefect*>(session->GetEditingRecord())->GetSummary() == before);
    auto saved = SaveEdited(*session, id, kItemKindDefect);
    EXPECT_EQ(saved->GetStatus(), 0);
    EXPECT_TRUE(Stored(m_db.m_cache, id)->GetSummary() == before);
    EXPECT_FALSE(m_db.m_cache.IsRecordLockedBy(id, kItemKindDefect, session->GetSessionID()));
}

TEST_F(RecordEditsTest, LoadRefusalsLeaveNoEditingRecord) {
    const int32_t id = m_project.Issues()[0];
    auto session = LoggedOn(0);
    GrantOnly(*session, {2});
    EXPECT_EQ(LoadIssue(*session, id, kItemWindowEdit)->GetStatus(), 5);
    EXPECT_EQ(session->GetEditingRecord(), nullptr);
    EXPECT_FALSE(m_db.m_cache.IsRecordLockedBy(id, kItemKindDefect, session->GetSessionID()));
    EXPECT_EQ(LoadIssue(*session, id, kItemWindowView)->GetStatus(), 0);
    EXPECT_EQ(LoadIssue(*session, 999999, kItemWindowView)->GetStatus(), 6);
}

TEST_F(RecordEditsTest, ANewIssueIsAddedAndMissingRequiredFieldsAreNamed) {
    auto session = LoggedOn(0);
    const size_t before = IssueCount();
    // Two required fields the new issue leaves empty.
    RequireOnly({2, 25});
    const int32_t required = 2;
    auto added = LoadIssue(*session, -1, kItemWindowAdd);
    ASSERT_EQ(added->GetStatus(), 0) << added->GetMessageText().GetText();
    auto missing = SaveEdited(*session, -1, kItemKindDefect);
    EXPECT_EQ(missing->GetStatus(), 23);
    const std::string text = missing->GetMessageText().GetText();
    EXPECT_EQ(text.rfind("The following field(s) are required:", 0), 0u) << text;
    size_t breaks = 0;
    for (size_t at = text.find(" <BR> "); at != std::string::npos;
         at = text.find(" <BR> ", at + 1)) {
        ++breaks;
    }
    EXPECT_EQ(breaks, static_cast<size_t>(required)) << text;

    EXPECT_EQ(UpdateIssue(*session, -1, false, 2, "A new issue")->GetStatus(), 0);
    EXPECT_EQ(UpdateIssue(*session, -1, false, 25, "REF-1")->GetStatus(), 0);
    auto saved = SaveEdited(*session, -1, kItemKindDefect);
    ASSERT_EQ(saved->GetStatus(), 0) << saved->GetMessageText().GetText();
    EXPECT_EQ(IssueCount(), before + 1);
}

}  // namespace nb_user_session_test

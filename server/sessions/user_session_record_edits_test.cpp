/*
 * Drives a user session through its edit cycle: an issue or filter becomes the session's editing
 * record, update requests change that copy, and a save request writes it to the cache. The small
 * helpers build one request each and send it through HandleRequest, so the tests take the same
 * path as a client. Results are checked twice, by the status of the response and by reading the
 * cache, its locks and the session's editing record. An update changes nothing in the cache until
 * the save, so the order load, update, save matters in each test.
 */
#include <gtest/gtest.h>

#include <string>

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
        // The lookup hands out const definitions, so the cast changes the cache's own list. Both
        // sessions of a test therefore see the new required flags.
        auto& definitions =
            *const_cast<CNBFieldDefinitionList*>(m_db.m_cache.GetLookup().GetFieldDefinitions());
        // The list counts from 1. Every definition is written, so a field not named loses its
        // flag, as do event fields and those of other entity types that share a number with a
        // named field.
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

// Sends one field value for the editing record. A new issue is addressed with id -1 and existing
// set to false.
std::unique_ptr<CNBRequestResponse> UpdateIssue(CNBUserSession& session, int32_t id, bool existing,
                                                int32_t field, const char* text) {
    CNBRequestUpdateDefect request;
    request.m_nRecordId = id;
    request.m_bExisting = existing;
    request.m_nOwner = 1;
    request.m_values.InsertItem(-1, field, text);
    return session.HandleRequest(request);
}

// The request carries only id and kind; the values saved are those already in the session's
// editing record.
std::unique_ptr<CNBRequestResponse> SaveEdited(CNBUserSession& session, int32_t id, int32_t kind) {
    CNBRequestSaveEditRecord request;
    request.m_nRecordId = id;
    request.m_nRecordType = kind;
    return session.HandleRequest(request);
}

// Reads the cache's copy rather than the editing record, so a test sees only what a save has
// really written.
const CDefect* Stored(CNimbraDbCache& cache, int32_t id) {
    return static_cast<const CDefect*>(cache.GetDefectList().FindItemByRecordID(id));
}

TEST_F(RecordEditsTest, AnEditedIssueIsLockedChangedAndSavedWhileASecondEditorIsRefused) {
    const int32_t id = m_project.Issues()[0];
    // With just field 2 required, no other empty field can make the save fail with status 23.
    RequireOnly({2});
    auto editor = LoggedOn(0);
    auto second = LoggedOn(0, 0, 0x2222);
    auto loaded = LoadIssue(*editor, id, kItemWindowEdit);
    ASSERT_EQ(loaded->GetStatus(), 0) << loaded->GetMessageText().GetText();
    EXPECT_EQ(loaded->m_nLockState, 0);
    EXPECT_NE(loaded->m_defect.Get(), nullptr);
    EXPECT_TRUE(loaded->HasPreparedBuffer());
    EXPECT_NE(loaded->m_nIssueRights & 0x400000, 0) << "right 2's bit";

    // A locked issue still loads for the second session; the lock state and the holder's name tell
    // it that the record is taken.
    auto seen = LoadIssue(*second, id, kItemWindowEdit);
    ASSERT_EQ(seen->GetStatus(), 0);
    EXPECT_EQ(seen->m_nLockState, kRecordLockedByOther);
    EXPECT_FALSE(seen->m_strLockHolder.IsEmpty());
    // The update succeeds because it touches only the second session's own copy. The missing lock
    // counts at the save, which gives 7.
    EXPECT_EQ(UpdateIssue(*second, id, true, 7, "not mine")->GetStatus(), 0);
    EXPECT_EQ(SaveEdited(*second, id, kItemKindDefect)->GetStatus(), 7);

    // The id must match the editing record: another id gives 7 and leaves the copy usable for the
    // next update.
    EXPECT_EQ(UpdateIssue(*editor, id + 1000, true, 7, "other id")->GetStatus(), 7);
    EXPECT_EQ(UpdateIssue(*editor, id, true, 2, "Edited summary")->GetStatus(), 0);
    auto saved = SaveEdited(*editor, id, kItemKindDefect);
    ASSERT_EQ(saved->GetStatus(), 0) << saved->GetMessageText().GetText();
    EXPECT_STREQ(Stored(m_db.m_cache, id)->GetSummary().GetText(), "Edited summary");
    // A successful save ends the edit: the lock is gone and so is the editing record.
    EXPECT_FALSE(m_db.m_cache.IsRecordLockedBy(id, kItemKindDefect, editor->GetSessionID()));
    EXPECT_EQ(editor->GetEditingRecord(), nullptr);
}

TEST_F(RecordEditsTest, AReadOnlyFieldIsLeftAloneAndAnUnchangedCopyIsNotWritten) {
    const int32_t id = m_project.Issues()[1];
    const CNBString before = Stored(m_db.m_cache, id)->GetSummary();
    auto session = LoggedOn(0);
    ASSERT_EQ(LoadIssue(*session, id, kItemWindowEdit)->GetStatus(), 0);
    // Set after the load, so the restriction meets an editing record that is already open. The
    // update then answers 0 but drops the value.
    session->GetFieldSecurity().SetAccessLevel(2, kFieldSecurityEdit, kFieldAccessReadOnly);
    EXPECT_EQ(UpdateIssue(*session, id, true, 2, "sneaked in")->GetStatus(), 0);
    EXPECT_TRUE(static_cast<CDefect*>(session->GetEditingRecord())->GetSummary() == before);
    // Saving an unchanged copy still succeeds and still gives up the lock.
    auto saved = SaveEdited(*session, id, kItemKindDefect);
    EXPECT_EQ(saved->GetStatus(), 0);
    EXPECT_TRUE(Stored(m_db.m_cache, id)->GetSummary() == before);
    EXPECT_FALSE(m_db.m_cache.IsRecordLockedBy(id, kItemKindDefect, session->GetSessionID()));
}

TEST_F(RecordEditsTest, LoadRefusalsLeaveNoEditingRecord) {
    const int32_t id = m_project.Issues()[0];
    auto session = LoggedOn(0);
    // Right 2 alone is enough to view but not to edit: the same issue gives 5 in the edit window
    // and 0 in the view window.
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
    // Must equal the number of fields passed to RequireOnly above, since the message holds one
    // break for each missing field: fields 2 and 25 give two.
    const int32_t required = 2;
    auto added = LoadIssue(*session, -1, kItemWindowAdd);
    ASSERT_EQ(added->GetStatus(), 0) << added->GetMessageText().GetText();
    auto missing = SaveEdited(*session, -1, kItemKindDefect);
    EXPECT_EQ(missing->GetStatus(), 23);
    const std::string text = missing->GetMessageText().GetText();
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(text.rfind("The following field(s) are required:", 0), 0u) << text;
    size_t breaks = 0;
    for (size_t at = text.find(" <BR> "); at != std::string::npos;
         at = text.find(" <BR> ", at + 1)) {
        ++breaks;
    }
    EXPECT_EQ(breaks, static_cast<size_t>(required)) << text;

    // The refused save kept the editing record, so the missing fields can be filled in and the
    // same new issue saved again.
    EXPECT_EQ(UpdateIssue(*session, -1, false, 2, "A new issue")->GetStatus(), 0);
    EXPECT_EQ(UpdateIssue(*session, -1, false, 25, "REF-1")->GetStatus(), 0);
    auto saved = SaveEdited(*session, -1, kItemKindDefect);
    ASSERT_EQ(saved->GetStatus(), 0) << saved->GetMessageText().GetText();
    EXPECT_EQ(IssueCount(), before + 1);
}

// A filter editor saves a new filter with right 18 and a stored one with
// right 20 or 84, whoever owns it; never a stored one without its lock.
TEST_F(RecordEditsTest, AFilterSaveNeedsItsRightAndAStoredFilterItsLock) {
    const int32_t anns = SaveTestFilter(Cache(), m_project.Users()[1], 1, "ann's filter");
    struct Case {
        const char* name;
        bool isNew;
        bool lock;
        std::initializer_list<int32_t> rights;
        uint8_t status;
    };
    const Case cases[] = {
        {"new with 18", true, false, {18}, 0},
        {"new without 18", true, false, {20, 84}, 5},
        {"stored with 84 alone", false, true, {84}, 0},
        {"stored with 20 alone", false, true, {20}, 0},
        {"stored with neither", false, true, {18}, 5},
        {"stored without its lock", false, false, {20, 84}, 7},
    };
    int32_t n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = LoggedOn(0, 0, 0x3000 + ++n);
        // Each case has its own name. Case 3 leaves the stored filter as "renamed 3", so case 5
        // cannot pass or fail on a name left by an earlier one.
        const std::string name = "renamed " + std::to_string(n);
        CItemToZaziz* record = nullptr;
        if (c.isNew) {
            auto filter = std::make_unique<CDefectFilter>();
            filter->SetRecordID(-1);
            filter->SetOwnerId(m_project.Users()[0]);
            record = session->SetEditingRecord(kItemKindDefectFilter, std::move(filter));
        } else {
            uint8_t status = 0;
            record = session->SetEditingRecord(kItemKindDefectFilter, anns, c.lock, &status);
        }
        ASSERT_NE(record, nullptr);
        static_cast<CDefectFilter*>(record)->SetName(name.c_str());
        // Rights are cut down only after the editing record is set, so the status checked below
        // comes from the save alone.
        GrantOnly(*session, c.rights);
        const size_t before = Cache().GetFilterList().GetCount();
        auto saved = SaveEdited(*session, record->GetRecordID(), kItemKindDefectFilter);
        EXPECT_EQ(saved->GetStatus(), c.status) << saved->GetMessageText().GetText();
        if (c.isNew) {
            EXPECT_EQ(Cache().GetFilterList().GetCount(), before + (c.status == 0 ? 1 : 0));
        } else {
            const auto* stored =
                static_cast<const CFilter*>(Cache().GetFilterList().FindItemByRecordID(anns));
            // The new name must be stored exactly when the save was expected to succeed; a refused
            // save must leave the old one.
            EXPECT_EQ(stored->GetName() == name.c_str(), c.status == 0);
        }
        // Clears the editing record before the next case works on the same stored filter.
        session->SetEditingRecord(0, nullptr);
    }
}

}  // namespace nb_user_session_test

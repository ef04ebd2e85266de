/*
 * Drives a user session in process with request objects and checks the responses, the session's
 * working copies and the cached issues behind them. A test logs on, in many cases loads an event
 * so that the session holds it, changes that held event or sends uploads and field values, and
 * then saves it onto one or more issues. The order matters: a save or an upload with no event held
 * is refused, and a successful save ends the holding. The fixture's helpers build the requests,
 * and two derived fixtures add upload files and rules between related fields. Workflow, field
 * definitions and the attachment limit are shared outside the session, so several tests put back
 * what they changed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/wire/message_test_support.h"
#include "messages/edit/issue_edit_messages.h"
#include "messages/events/event_entry_messages.h"
#include "messages/files/attachment_messages.h"
#include "messages/message_bytes_test_support.h"
#include "messages/users/user_messages.h"
#include "model/defects/defect.h"
#include "model/defects/defect_list.h"
#include "model/events/defect_event.h"
#include "model/fields/relational_field_record.h"
#include "model/items/reported_by.h"
#include "model/users/user_group.h"
#include "server/sessions/user_session_support.h"
#include "server/sessions/user_session_test_support.h"
#include "tests/support/temp_folder.h"

namespace nb_user_session_test {

// Tests see an issue in two places: Stored() gives the record in the project, while the session's
// editing record is its private working copy. Comparing the two shows whether a request went only
// into the copy or through to storage.
class EventsTest : public UserSessionTest {
protected:
    // Looks the event up by name in the cached workflow, so that no test depends on the number an
    // event definition happens to have in the seed.
    int32_t EventId(const char* name) {
        return nb_cache_test::EventIdByName(Cache().GetWorkflow(), name);
    }
    const CDefect* Stored(int32_t id) { return StoredIssue(id); }
    // Copies of the first seeded issue until the project holds count issues;
    // the ids of all of them, the seeded ones first.
    std::vector<int32_t> IssuesUpTo(size_t count) {
        std::vector<int32_t> ids = m_project.Issues();
        AddIssueCopies(ids, count);
        return ids;
    }
    std::unique_ptr<CNBRequestLoadAddDefectActionResp> LoadEvent(CNBUserSession& session,
                                                                 int32_t definition,
                                                                 const std::vector<int32_t>& ids) {
        // The request carries only the definition and the issue ids. What a successful load leaves
        // behind is in the session, namely the held event that a later SaveEvent stores.
        CNBRequestLoadAddDefectAction request;
        request.m_nEventDefinitionId = definition;
        for (int32_t id : ids) {
            request.m_issueIds.AppendItem(static_cast<uint32_t>(id));
        }
        return Typed<CNBRequestLoadAddDefectActionResp>(session.HandleRequest(request));
    }
    // A number of 0 adds the held event as a new one. Any other number is the position, counted
    // from 1, of the existing event that was opened for editing. The request has no event of its
    // own here, so what gets stored is the event held by the session.
    std::unique_ptr<CNBRequestResponse> SaveEvent(CNBUserSession& session, int32_t definition,
                                                  const std::vector<int32_t>& ids,
                                                  int32_t number = 0) {
        CNBRequestSaveDefectAction request;
        // The save request keeps the definition id in 16 bits, unlike the load request above, so
        // the id has to fit into an int16_t.
        request.m_nEventDefinitionId = static_cast<int16_t>(definition);
        request.m_nEventNumber = number;
        for (int32_t id : ids) {
            request.m_issueIds.AppendItem(static_cast<uint32_t>(id));
        }
        return session.HandleRequest(request);
    }
    // Makes the issue the session's editing record. The helper returns void because ASSERT_EQ can
    // only be used in a function without a return value.
    void EditIssue(CNBUserSession& session, int32_t id) {
        CNBRequestLoadEditDefect request;
        request.m_nRecordId = id;
        request.m_nMode = kItemWindowEdit;
        ASSERT_EQ(session.HandleRequest(request)->GetStatus(), 0);
    }
    // Turns the general response into the expected type and hands over ownership. The cast runs
    // while response still owns the object; release() then gives it up, so that the two pointers
    // do not both delete it.
    template <class T>
    static std::unique_ptr<T> Typed(std::unique_ptr<CNBRequestResponse> response) {
        auto* typed = dynamic_cast<T*>(response.get());
        EXPECT_NE(typed, nullptr);
        response.release();
        return std::unique_ptr<T>(typed);
    }
};

// Twelve issues, one locked by another session: the eleven others get the
// event, progress goes out after the fifth and the tenth, and the answer
// says records were locked.
TEST_F(EventsTest, AnEventOnTwelveIssuesSkipsALockedOneAndReportsProgress) {
    const std::vector<int32_t> ids = IssuesUpTo(12);
    const int32_t comment = EventId("Comment");
    ASSERT_NE(comment, 0);
    // The eighth issue is locked, which lies between the two progress reports. The save therefore
    // has to pass over it and go on to reach the tenth.
    const int32_t locked = ids[7];
    ASSERT_TRUE(Cache().GetRecordLockForUserSession(locked, kItemKindDefect, m_project.Users()[1],
                                                    0x7777, nullptr));
    // The counts are taken for each issue separately, because the issues need not start with the
    // same number of events.
    std::vector<int32_t> before;
    for (int32_t id : ids) {
        before.push_back(Stored(id)->GetEventCount());
    }
    auto session = LoggedOn(0);
    std::vector<std::string> progress;
    // Returning true tells the session that the text was delivered and the save may go on; the
    // next test returns false to stop it.
    session->SetProgressObserver([&](const char* text) {
        progress.push_back(text);
        return true;
    });
    auto loaded = LoadEvent(*session, comment, ids);
    ASSERT_EQ(loaded->GetStatus(), 0) << loaded->GetMessageText().GetText();
    ASSERT_NE(session->GetEditingEvent(), nullptr);
    // Both sides point at the same object: the response refers to the session's held event and not
    // to a copy of it.
    EXPECT_EQ(loaded->m_event.Get(), session->GetEditingEvent());
    EXPECT_TRUE(loaded->HasPreparedBuffer());
    // Stands in for the user's typing. The save request below carries no event, so these notes can
    // reach the issues only through the event held by the session.
    const_cast<CDefectEvent*>(session->GetEditingEvent())->SetNotes("checked by the lead");

    auto saved = SaveEvent(*session, comment, ids);
    EXPECT_EQ(saved->GetStatus(), 18);
    EXPECT_STREQ(saved->GetMessageText().GetText(),
                 "One or more records are locked by another user.");
    // The percentage is the number of issues handled out of all twelve, with the locked one
    // included, rounded to the nearest whole number: 5 / 12 is 41.7 and gives 42, 10 / 12 is 83.3
    // and gives 83.
    EXPECT_EQ(progress, (std::vector<std::string>{"% 42", "% 83"}));
    for (size_t i = 0; i < ids.size(); ++i) {
        const CDefect* issue = Stored(ids[i]);
        if (ids[i] == locked) {
            EXPECT_EQ(issue->GetEventCount(), before[i]);
            continue;
        }
        ASSERT_EQ(issue->GetEventCount(), before[i] + 1) << ids[i];
        // Positions count from 1, so the event count is also the position of the last event. An
        // issue that had 3 events now has 4, and the added one is GetEvent(4).
        const CDefectEvent* added = issue->GetEvent(issue->GetEventCount());
        EXPECT_EQ(added->GetEventDefinitionID(), comment);
        EXPECT_STREQ(added->GetNotes().GetText(), "checked by the lead");
        // The save must give back the lock on each issue it changed, or other users would stay
        // shut out of it.
        EXPECT_FALSE(Cache().IsRecordLockedBy(ids[i], kItemKindDefect, session->GetSessionID()));
    }
    // Saving onto a list of issues must not leave one of them behind as the session's editing
    // record.
    EXPECT_EQ(session->GetEditingRecord(), nullptr);
}

TEST_F(EventsTest, AClientThatCannotHearProgressStopsTheSaveAfterTheFifthIssue) {
    // Seven issues are enough to have some left after the first report, which comes after the
    // fifth; with five or fewer there would be nothing to show that the save stopped.
    const std::vector<int32_t> ids = IssuesUpTo(7);
    const int32_t comment = EventId("Comment");
    auto session = LoggedOn(0);
    session->SetProgressObserver([](const char*) { return false; });
    ASSERT_EQ(LoadEvent(*session, comment, ids)->GetStatus(), 0);
    // ids[5] is the sixth issue, the first one that must stay untouched. Its count is read before
    // the save so that an event added in spite of the stop would show.
    const int32_t sixth = Stored(ids[5])->GetEventCount();
    EXPECT_EQ(SaveEvent(*session, comment, ids)->GetStatus(), 18);
    // Undelivered progress also marks the session to end with its connection. The status alone
    // would not tell this case apart, since a locked record gives 18 as well.
    EXPECT_TRUE(session->HasFlag(CNBSession::kFlagEndsWithConnection));
    EXPECT_EQ(Stored(ids[5])->GetEventCount(), sixth) << "nothing after the fifth";
}

// On the issue being edited the event goes into the working copy only; a
// refused event and bad requests change nothing.
TEST_F(EventsTest, AnEventOnTheEditedIssueChangesOnlyTheWorkingCopy) {
    const int32_t id = m_project.Issues()[0];
    const int32_t comment = EventId("Comment");
    auto session = LoggedOn(0);
    EditIssue(*session, id);
    const auto* edited = static_cast<const CDefect*>(session->GetEditingRecord());
    const int32_t count = edited->GetEventCount();

    // These refusals come in a fixed order: first a save with nothing held, then loads without
    // issues or without a definition, which must not leave an event held either.
    EXPECT_EQ(SaveEvent(*session, comment, {id})->GetStatus(), 11) << "no event held";
    EXPECT_EQ(LoadEvent(*session, comment, {})->GetStatus(), 11);
    EXPECT_EQ(LoadEvent(*session, 0, {id})->GetStatus(), 11);
    ASSERT_EQ(LoadEvent(*session, comment, {id})->GetStatus(), 0);
    // A refused save keeps the held event. The same event, loaded once above, survives this call
    // and the missing notes below and is finally stored by the third save.
    EXPECT_EQ(SaveEvent(*session, comment, {})->GetStatus(), 11);
    // Finds the notes field that belongs to this event definition. A field matches only with both
    // the entity and the field id, because other events can have a notes field of their own.
    CNBFieldDefinition* notes = nullptr;
    auto& fields = *const_cast<CNBFieldDefinitionList*>(Cache().GetLookup().GetFieldDefinitions());
    for (ArrayIndexT i = 1; i <= fields.GetCount(); ++i) {
        CNBFieldDefinition* field = fields.GetDefinitionAt(i);
        notes = field->GetEntityRID() == comment && field->GetFieldID() == kEventFieldNotes ? field
                                                                                            : notes;
    }
    ASSERT_NE(notes, nullptr);
    // This changes the definition in the shared lookup and not a copy, so the flag is cleared
    // again before the save that has to succeed with empty notes.
    notes->SetRequired(true);
    auto missing = SaveEvent(*session, comment, {id});
    EXPECT_EQ(missing->GetStatus(), 23);
    // The label is read from the lookup rather than written out, so the expected message follows
    // whatever name the seed gives the field.
    CNBString label;
    Cache().GetLookup().GetFieldName(kItemKindDefect, notes->GetFieldKey(), label, true);
    EXPECT_EQ(std::string(missing->GetMessageText().GetText()),
              std::string("The following field(s) are required: <BR> ") + label.GetText());
    notes->SetRequired(false);
    auto saved = SaveEvent(*session, comment, {id});
    ASSERT_EQ(saved->GetStatus(), 0) << saved->GetMessageText().GetText();
    // The pointer taken before the saves is still the session's working copy, so the new event can
    // be seen through it without asking for the record again.
    EXPECT_EQ(edited->GetEventCount(), count + 1);
    EXPECT_TRUE(edited->GetEvent(count + 1)->IsNew());
    EXPECT_EQ(Stored(id)->GetEventCount(), count) << "stored with the issue only";
    // A successful save ends the holding, which is why the next part has to load the event once
    // more.
    EXPECT_EQ(session->GetEditingEvent(), nullptr);

    // The group now denies the event: it may be neither loaded nor saved.
    ASSERT_EQ(LoadEvent(*session, comment, {id})->GetStatus(), 0);
    CAdvDynamicArray denied(4);
    denied.AppendItem(static_cast<uint32_t>(comment));
    session->GetSecurity().SetDeniedEvents(&denied);
    // The event was loaded while it was still allowed. The refusal shows that the denied list is
    // looked at again on saving and not only on loading; the two steps answer with different
    // statuses, 5 here and 11 for the load.
    EXPECT_EQ(SaveEvent(*session, comment, {id})->GetStatus(), 5);
    auto refused = LoadEvent(*session, comment, {id});
    EXPECT_EQ(refused->GetStatus(), 11);
    const std::string text = refused->GetMessageText().GetText();
    // rfind with position 0 matches only at the very start, so this tests for a prefix. The rest
    // of the sentence is not compared, except that no raw %DF marker may be left in it.
    EXPECT_EQ(text.rfind("Action not valid for selected ", 0), 0u) << text;
    EXPECT_EQ(text.find("%DF"), std::string::npos) << text;
    EXPECT_EQ(edited->GetEventCount(), count + 1);
}

// An existing event is edited through a clone: its right (76 the user's
// own, 77 another's), its position and its definition are checked.
TEST_F(EventsTest, AnExistingEventIsEditedInPlaceWithItsRight) {
    const int32_t id = m_project.Issues()[0];
    const int32_t assign = EventId("Assign");
    auto session = LoggedOn(0);
    EditIssue(*session, id);
    const auto* edited = static_cast<const CDefect*>(session->GetEditingRecord());
    const int32_t count = edited->GetEventCount();
    // The record id is remembered because the event is looked up by it after the save, which
    // spares the test from relying on the event keeping its position.
    const int32_t recordId = edited->GetEvent(1)->GetRecordID();

    CNBRequestEditDefectAction edit;
    // An issue other than the one being edited, and then a position one past the last event, are
    // both answered with 7 before any right is tested.
    edit.m_nRecordId = id + 1000;
    edit.m_nEventNumber = 1;
    EXPECT_EQ(session->HandleRequest(edit)->GetStatus(), 7);
    edit.m_nRecordId = id;
    edit.m_nEventNumber = count + 1;
    EXPECT_EQ(session->HandleRequest(edit)->GetStatus(), 7);
    edit.m_nEventNumber = 1;
    // Only one of the two rights is granted at a time, so that neither can stand in for the other.
    // With 77 alone the user's own event stays closed, and nothing may be held after the refusal.
    GrantOnly(*session, {1, 2, 3, 77});
    EXPECT_EQ(session->HandleRequest(edit)->GetStatus(), 5) << "the admin's own event needs 76";
    EXPECT_EQ(session->GetEditingEvent(), nullptr);
    GrantOnly(*session, {1, 2, 3, 76});
    auto loaded = Typed<CNBRequestEditDefectActionResp>(session->HandleRequest(edit));
    ASSERT_EQ(loaded->GetStatus(), 0) << loaded->GetMessageText().GetText();
    EXPECT_EQ(loaded->m_nEventDefinitionId, assign);
    ASSERT_NE(session->GetEditingEvent(), nullptr);
    // The pointers must differ: the notes set next go into the clone, and the event in the issue
    // stays as it was until the save.
    EXPECT_NE(session->GetEditingEvent(), edited->GetEvent(1));
    const_cast<CDefectEvent*>(session->GetEditingEvent())->SetNotes("edited notes");

    // The save has to name the same definition and the same position as the event that was opened.
    // Each mismatch gives 6 and leaves the clone held, so the correct save after them still finds
    // it.
    EXPECT_EQ(SaveEvent(*session, assign + 1, {id}, 1)->GetStatus(), 6);
    EXPECT_EQ(SaveEvent(*session, assign, {id}, count + 1)->GetStatus(), 6);
    auto saved = SaveEvent(*session, assign, {id}, 1);
    ASSERT_EQ(saved->GetStatus(), 0) << saved->GetMessageText().GetText();
    // An unchanged count shows that the event was replaced and not added a second time.
    ASSERT_EQ(edited->GetEventCount(), count);
    const CDefectEvent* changed = nullptr;
    for (int32_t n = 1; n <= count; ++n) {
        changed = edited->GetEvent(n)->GetRecordID() == recordId ? edited->GetEvent(n) : changed;
    }
    ASSERT_NE(changed, nullptr);
    EXPECT_STREQ(changed->GetNotes().GetText(), "edited notes");
    EXPECT_TRUE(changed->IsModified());
}

// A web form's number beyond the largest value is refused with the field's
// short label; values of fields the user may not change are not applied.
TEST_F(EventsTest, AWebNumberBeyondTheLargestIsRefusedWithTheFieldsLabel) {
    const int32_t id = m_project.Issues()[0];
    const int32_t estimate = EventId("Estimate");
    auto session = LoggedOn(CNBSession::kFlagWeb);
    ASSERT_EQ(LoadEvent(*session, estimate, {id})->GetStatus(), 0);
    // A field key holds the event definition in its upper 16 bits and the field in its lower 16.
    // Definition 3, for example, gives 3 << 16 = 196608 plus the field's number.
    const int32_t hours = (estimate << 16) | kEventFieldHours;
    const int32_t notes = (estimate << 16) | kEventFieldNotes;
    CNBRequestSaveDefectAction request;
    request.m_nEventDefinitionId = static_cast<int16_t>(estimate);
    request.m_issueIds.AppendItem(static_cast<uint32_t>(id));
    // Web values travel as text under their field key. These eleven digits are far above
    // 2147483647, the whole part of the limit in the message, so the number must be refused rather
    // than cut down to fit.
    request.m_fieldValues.InsertItem(-1, hours, "99999999999");
    auto refused = session->HandleRequest(request);
    EXPECT_EQ(refused->GetStatus(), 23);
    const std::string text = refused->GetMessageText().GetText();
    EXPECT_EQ(text.rfind("The maximum value for the ", 0), 0u) << text;
    const std::string tail = " field is 2147483647.99.";
    ASSERT_GT(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    // The text has to be longer than its fixed beginning and end together, which proves that a
    // label stands between them without fixing its wording.
    EXPECT_GT(text.size(), std::string("The maximum value for the ").size() + tail.size());

    // The notes become read-only after the event was loaded, so the check has to happen when the
    // submitted values are applied. The valid hours in the same request give the session something
    // it may accept.
    session->GetFieldSecurity().SetAccessLevel(notes, kFieldSecurityAdd, kFieldAccessReadOnly);
    CNBRequestSaveDefectAction readOnly;
    readOnly.m_nEventDefinitionId = static_cast<int16_t>(estimate);
    readOnly.m_issueIds.AppendItem(static_cast<uint32_t>(id));
    readOnly.m_fieldValues.InsertItem(-1, hours, "2");
    readOnly.m_fieldValues.InsertItem(-1, notes, "typed on a read-only field");
    session->HandleRequest(readOnly);
    // The status is left open on purpose. If the save went through, no event is held any more; if
    // it did not, the event still held must have empty notes.
    EXPECT_TRUE(session->GetEditingEvent() == nullptr ||
                session->GetEditingEvent()->GetNotes().IsEmpty());
}

TEST_F(EventsTest, ReportedByRecordsAreAddedAndTheLastOneIsReplacedByAnEmptyOne) {
    const int32_t id = m_project.Issues()[1];
    auto session = LoggedOn(0);
    // Sends one change and returns the typed answer, whose m_nValue is the number of records
    // afterwards. The position counts from 1 and matters for removing; calls that add pass 0.
    auto change = [&](bool remove, int32_t issue, int32_t position) {
        CNBRequestAddRemoveReportedBy request;
        request.SetRemove(remove);
        request.SetDefectId(issue);
        request.SetReportedBy(position);
        return Typed<CNBRequestAddRemoveReportedByResp>(session->HandleRequest(request));
    };
    EXPECT_EQ(change(false, id, 0)->GetStatus(), 7) << "not edited";
    EditIssue(*session, id);
    const auto* edited = static_cast<const CDefect*>(session->GetEditingRecord());
    const int32_t start = edited->GetReportedByCount();

    auto added = change(false, id, 0);
    EXPECT_EQ(added->GetStatus(), 0);
    EXPECT_EQ(added->m_nValue, start + 1);
    EXPECT_TRUE(edited->GetReportedByRecord(start + 1)->IsNew());
    // After the add there are start + 1 records, so start + 2 is the first position that does not
    // exist. With one record at the start there are now two, and position 3 is refused.
    EXPECT_EQ(change(true, id, start + 2)->GetStatus(), 6);
    // Removes from the end, so the position is always that of the last record and stays valid. The
    // loop stops at one record, because removing that one behaves differently and is tested on its
    // own.
    for (int32_t count = start + 1; count > 1; --count) {
        auto removed = change(true, id, count);
        EXPECT_EQ(removed->GetStatus(), 0);
        EXPECT_EQ(removed->m_nValue, count - 1);
    }
    ASSERT_EQ(edited->GetReportedByCount(), 1);
    // The remaining record gets an id of its own first. When the record found after the removal is
    // a new one, it must be another record and not the old one left in place.
    edited->GetReportedByRecord(1)->SetRecordID(4242);
    auto last = change(true, id, 1);
    EXPECT_EQ(last->GetStatus(), 0);
    EXPECT_EQ(last->m_nValue, 1);
    ASSERT_EQ(edited->GetReportedByCount(), 1);
    EXPECT_TRUE(edited->GetReportedByRecord(1)->IsNew()) << "a new empty record";

    // Each right is granted without the other, and the operation it does not cover is tried. The
    // final count confirms that neither refused request changed the list.
    GrantOnly(*session, {1, 2, 3, 99});
    EXPECT_EQ(change(true, id, 1)->GetStatus(), 5) << "removing needs 100";
    GrantOnly(*session, {1, 2, 3, 100});
    EXPECT_EQ(change(false, id, 0)->GetStatus(), 5) << "adding needs 99";
    EXPECT_EQ(edited->GetReportedByCount(), 1);
}

class EventAttachmentsTest : public EventsTest {
protected:
    void TearDown() override {
        // The limit is set through a free function and outlives the session and the fixture, so a
        // lowered value would carry over into later tests in the same process.
        nb_user_session::SetMaxAttachmentBytes(kDefaultMaxAttachmentBytes);
        EventsTest::TearDown();
    }
    // A received upload as the connection hands it on.
    std::string Upload(CNBRequestAddEventAttachment& request, const char* clientName,
                       const std::string& content) {
        const std::string path = m_folder.Path("NBf" + std::to_string(++m_nUploads) + ".tmp");
        WriteWholeFile(path, content);
        request.GetTransfer().SetFile(std::make_unique<CNBFile>(path.c_str()));
        request.GetTransfer().GetCaption() = clientName;
        request.GetTransfer().SetByteCount(static_cast<int32_t>(content.size()));
        return path;
    }
    std::string ArchiveFolder() { return m_project.Path("Attach"); }

    NBTempFolder m_folder;
    int32_t m_nUploads = 0;
};

TEST_F(EventAttachmentsTest, AnUploadGoesIntoTheArchiveOrIsDeleted) {
    const int32_t id = m_project.Issues()[0];
    auto session = LoggedOn(0);
    // Each refusal in this test is followed by a check that the temporary file is gone. The
    // session takes over the received file, so it has to delete it on every way out, or refused
    // uploads would pile up on the disk.
    CNBRequestAddEventAttachment early;
    const std::string unheld = Upload(early, "a.txt", "x");
    EXPECT_EQ(session->HandleRequest(early)->GetStatus(), 7) << "no event being entered";
    EXPECT_FALSE(std::filesystem::exists(unheld));

    ASSERT_EQ(LoadEvent(*session, EventId("Comment"), {id})->GetStatus(), 0);
    GrantOnly(*session, {1, 2, 3, 127});
    CNBRequestAddEventAttachment unallowed;
    const std::string refusedUpload = Upload(unallowed, "a.txt", "x");
    EXPECT_EQ(session->HandleRequest(unallowed)->GetStatus(), 5) << "attaching needs right 94";
    EXPECT_FALSE(std::filesystem::exists(refusedUpload));
    GrantOnly(*session, {1, 2, 3, 94});
    nb_user_session::SetMaxAttachmentBytes(int64_t{1} << 20);
    CNBRequestAddEventAttachment large;
    const std::string big = Upload(large, "big.bin", "y");
    // The file itself holds a single byte; only the announced count is 1048577, one more than the
    // limit of 1048576. The refusal therefore rests on the transfer's byte count.
    large.GetTransfer().SetByteCount((1 << 20) + 1);
    auto refused = session->HandleRequest(large);
    EXPECT_EQ(refused->GetStatus(), 16);
    EXPECT_STREQ(refused->GetMessageText().GetText(),
                 "The file is too large to attach. The server accepts files up to 1 MB.");
    EXPECT_FALSE(std::filesystem::exists(big));

    // Without the folder the archive file cannot be created. This failure has the same status 16
    // as the oversized file, so only the message tells the two apart.
    std::filesystem::remove_all(ArchiveFolder());
    CNBRequestAddEventAttachment unplaced;
    const std::string homeless = Upload(unplaced, "a.txt", "z");
    auto failed = session->HandleRequest(unplaced);
    EXPECT_EQ(failed->GetStatus(), 16);
    EXPECT_EQ(
        std::string(failed->GetMessageText().GetText()).rfind("Error creating archive file [", 0),
        0u)
        << failed->GetMessageText().GetText();
    EXPECT_FALSE(std::filesystem::exists(homeless));

    std::filesystem::create_directories(ArchiveFolder());
    CNBRequestAddEventAttachment spec;
    const std::string uploaded = Upload(spec, "C:\\Docs\\Spec_final.doc", "the spec");
    auto added = session->HandleRequest(spec);
    ASSERT_EQ(added->GetStatus(), 0) << added->GetMessageText().GetText();
    EXPECT_FALSE(std::filesystem::exists(uploaded));
    // The held event is the same object through the following uploads, so this pointer also shows
    // the attachments they add.
    const CDefectEvent* event = session->GetEditingEvent();
    ASSERT_EQ(event->GetFileAttachmentCount(), 1);
    const CFileAttachment* attachment = event->GetFileAttachment(1);
    // Only the last part of the client's path is kept as the file name. Backslashes count as
    // separators here and forward slashes in the second upload below, whatever system the server
    // runs on.
    EXPECT_STREQ(attachment->GetFileName().GetText(), "Spec_final.doc");
    EXPECT_EQ(attachment->GetFileSize(), 8u);
    EXPECT_TRUE(attachment->IsNew());
    const std::string archived = ArchiveFolder() + "/" + attachment->GetArchiveFile().GetText();
    EXPECT_EQ(ReadWholeFile(archived), "the spec");

    // A second upload gets its own archive name; one from a path the peer
    // named is neither archived nor touched.
    CNBRequestAddEventAttachment second;
    Upload(second, "notes/readme.txt", "second");
    ASSERT_EQ(session->HandleRequest(second)->GetStatus(), 0);
    EXPECT_STRNE(event->GetFileAttachment(2)->GetArchiveFile().GetText(),
                 attachment->GetArchiveFile().GetText());
    EXPECT_STREQ(event->GetFileAttachment(2)->GetFileName().GetText(), "readme.txt");
    const std::string foreign = m_folder.Path("peer.txt");
    WriteWholeFile(foreign, "theirs");
    CNBRequestAddEventAttachment sent;
    sent.GetTransfer().SetPath(foreign.c_str());
    sent.GetTransfer().SetByteCount(6);
    // The request is written to its wire form and read back, because that is what marks the path
    // as coming from the peer. A path set directly on a request would not take that way.
    auto named = NBReadAs<CNBRequestAddEventAttachment>(WireBytes(sent));
    ASSERT_NE(named, nullptr);
    ASSERT_TRUE(named->GetTransfer().IsPathFromPeer());
    // The request is answered with success although nothing is attached, so the unchanged file and
    // the count of 2 are what prove that the path was ignored.
    EXPECT_EQ(session->HandleRequest(*named)->GetStatus(), 0);
    EXPECT_EQ(ReadWholeFile(foreign), "theirs");
    EXPECT_EQ(event->GetFileAttachmentCount(), 2);
}

// The client sends the event it edited; the files uploaded meanwhile into
// the working copy go with it.
TEST_F(EventAttachmentsTest, AnEditedEventKeepsTheClientsChangesAndTheUploadedFiles) {
    std::filesystem::create_directories(ArchiveFolder());
    const int32_t id = m_project.Issues()[0];
    const int32_t assign = EventId("Assign");
    auto session = LoggedOn(0);
    EditIssue(*session, id);
    const auto* edited = static_cast<const CDefect*>(session->GetEditingRecord());
    const int32_t recordId = edited->GetEvent(1)->GetRecordID();
    CNBRequestEditDefectAction edit;
    edit.m_nRecordId = id;
    edit.m_nEventNumber = 1;
    ASSERT_EQ(session->HandleRequest(edit)->GetStatus(), 0);
    const int32_t before = session->GetEditingEvent()->GetFileAttachmentCount();
    CNBRequestAddEventAttachment upload;
    Upload(upload, "log.txt", "log lines");
    ASSERT_EQ(session->HandleRequest(upload)->GetStatus(), 0);

    CNBRequestSaveDefectAction save;
    save.m_nEventDefinitionId = static_cast<int16_t>(assign);
    save.m_nEventNumber = 1;
    save.m_issueIds.AppendItem(static_cast<uint32_t>(id));
    // The clone comes from the event in the issue and not from the session's held copy, so it does
    // not contain the uploaded log file. Clone() returns the base type, hence the cast back before
    // the request takes ownership.
    std::unique_ptr<CHVEvent> sent = edited->GetEvent(1)->Clone();
    sent->SetNotes("changed in the window");
    save.m_event.Own(std::unique_ptr<CDefectEvent>(static_cast<CDefectEvent*>(sent.release())));
    auto saved = session->HandleRequest(save);
    ASSERT_EQ(saved->GetStatus(), 0) << saved->GetMessageText().GetText();
    const CDefectEvent* changed = nullptr;
    for (int32_t n = 1; n <= edited->GetEventCount(); ++n) {
        changed = edited->GetEvent(n)->GetRecordID() == recordId ? edited->GetEvent(n) : changed;
    }
    ASSERT_NE(changed, nullptr);
    EXPECT_STREQ(changed->GetNotes().GetText(), "changed in the window");
    // One more attachment than before shows that the two sources were merged: the notes come from
    // the event in the request, the file from the held copy. Taking either one alone would lose a
    // change.
    ASSERT_EQ(changed->GetFileAttachmentCount(), before + 1);
    EXPECT_STREQ(changed->GetFileAttachment(before + 1)->GetFileName().GetText(), "log.txt");
    EXPECT_EQ(session->GetEditingEvent(), nullptr);
}

TEST_F(EventsTest, TheEventSummaryShowsWhatTheFieldSecurityLets) {
    const int32_t assign = EventId("Assign");
    auto session = LoggedOn(0);
    ASSERT_TRUE(session->SetUpLookup());
    CDefect issue;
    auto parent = std::make_unique<CDefectEvent>();
    parent->SetEventDefinitionID(assign);
    parent->SetUserID(m_project.Users()[1]);
    parent->AddAssignedUser(m_project.Users()[1]);
    parent->AddAssignedUser(m_project.Users()[2]);
    // Three attachments with the middle one deleted: the summary must count 2, since deleted ones
    // are left out.
    for (int32_t i = 0; i < 3; ++i) {
        auto attachment = std::make_unique<CFileAttachment>();
        attachment->SetDeleted(i == 1);
        parent->AddFileAttachment(std::move(attachment));
    }
    issue.AddEvent(std::move(parent), true, nullptr);
    auto child = std::make_unique<CDefectEvent>();
    child->SetEventDefinitionID(assign);
    child->SetUserID(m_project.Users()[2]);
    // The parent has to be in the issue already, because its temporary key is read here. The child
    // refers to it by that key plus one, and the summary marks such an event with a leading dash.
    child->SetMultiUserParent(issue.GetEvent(1)->GetTemporaryKey() + 1);
    child->SetOverrideWorkflow(true);
    // No user has this id, which leads to the name Unknown in the override part of the line.
    child->SetOverrideUserID(999999);
    issue.AddEvent(std::move(child), true, nullptr);

    CNBUserSession& s = *session;
    CNBLookup& lookup = const_cast<CNBLookup&>(Cache().GetLookup());
    CFieldSecurityList shown;
    CNBDropdownData lines;
    s.BuildEventSummaryList(&lines, &issue, &lookup, shown);
    ASSERT_EQ(lines.GetCount(), 2);
    std::vector<std::string> texts;
    for (int32_t i = 1; i <= 2; ++i) {
        CNBString text;
        lines.GetItem(i, nullptr, &text);
        texts.push_back(text.GetText());
    }
    // The order of the two lines is not part of the test, so the child is recognised by its dash
    // and the other line is taken as the parent.
    const std::string& first = texts[0].rfind("- ", 0) == 0 ? texts[1] : texts[0];
    const std::string& second = texts[0].rfind("- ", 0) == 0 ? texts[0] : texts[1];
    EXPECT_EQ(first.rfind("Assign:  by ", 0), 0u) << first;
    EXPECT_NE(first.find("; To: "), std::string::npos) << first;
    EXPECT_NE(first.find("; (2 attachments)"), std::string::npos) << first;
    EXPECT_EQ(second.rfind("- Assign:  by ", 0), 0u) << second;
    EXPECT_NE(second.find("OVERRIDE by : Unknown"), std::string::npos) << second;

    CFieldSecurityList hidden;
    hidden.SetAccessLevel((assign << 16) | kEventFieldBy, kFieldSecurityEdit, kFieldAccessHidden);
    hidden.SetAccessLevel(45, kFieldSecurityEdit, kFieldAccessHidden);
    CNBDropdownData without;
    s.BuildEventSummaryList(&without, &issue, &lookup, hidden);
    for (int32_t i = 1; i <= without.GetCount(); ++i) {
        CNBString text;
        without.GetItem(i, nullptr, &text);
        const std::string line = text.GetText();
        // The check covers the override part too. It reads "OVERRIDE by : Unknown" when shown in
        // full, so with the user hidden the word OVERRIDE has to remain while " by " disappears.
        EXPECT_EQ(line.find(" by "), std::string::npos) << line;
        EXPECT_EQ(line.find("attachments"), std::string::npos) << line;
        if (line.rfind("- ", 0) == 0) {
            EXPECT_NE(line.find("OVERRIDE"), std::string::npos) << line;
        }
    }
    // There is nothing to compare here; the call only has to return normally when no list is
    // given.
    s.BuildEventSummaryList(nullptr, &issue, &lookup, shown);
}

TEST_F(EventsTest, AGroupsEventListMarksTheEventsItDenies) {
    const int32_t assign = EventId("Assign");
    const int32_t comment = EventId("Comment");
    CEventDefinition* inactive = Cache().GetWorkflow().FindEventDefinition(comment);
    ASSERT_NE(inactive, nullptr);
    inactive->SetActive(false);
    auto session = LoggedOn(0);
    CUserGroup group;
    auto denied = std::make_unique<CAdvDynamicArray>(4);
    denied->AppendItem(static_cast<uint32_t>(assign));
    group.SetDeniedEvents(std::move(denied));
    CNBListboxData list;
    session->BuildGroupEventList(&list, &group);
    // The definition belongs to the shared workflow, so it is made active again as soon as the
    // list is built and before any check can fail.
    inactive->SetActive(true);
    // Starts at -1, a value that differs from the expected kind 0, so the test also fails when the
    // denied event is missing from the list altogether.
    int32_t assignKind = -1;
    for (int32_t i = 1; i <= list.GetCount(); ++i) {
        int32_t id = 0;
        int16_t kind = 0;
        list.GetItem(i, &id, &kind, nullptr);
        EXPECT_NE(id, comment) << "inactive events are not listed";
        assignKind = id == assign ? kind : assignKind;
    }
    EXPECT_EQ(assignKind, 0);
    EXPECT_GT(list.GetCount(), 1);
}

// The issues' priorities (1 and 2 in the seed) as the parent of a field
// whose rules differ between them.
class RelationalEventsTest : public EventsTest {
protected:
    // Adds a rule that takes one child value away when the parent has the given value. Parent
    // values without a rule keep the full list of child values. The relation is handed over to the
    // cache's shared list.
    void Relate(int32_t parent, int32_t child, int32_t parentValue, int32_t excludedChild) {
        auto relation = std::make_unique<CRelationalFieldRecord>(parent, child);
        auto rule = std::make_unique<CParentChildRule>(parentValue);
        rule->AddChild(excludedChild);
        relation->AddRule(std::move(rule));
        Cache().GetFieldRelationships().Append(std::move(relation));
    }
    std::vector<std::pair<int32_t, std::string>> Values(int32_t field) {
        CNBDropdownData values;
        Cache().GetLookup().FillFieldValueDropdown(values, field, false);
        std::vector<std::pair<int32_t, std::string>> out;
        for (int32_t i = 1; i <= values.GetCount(); ++i) {
            int32_t id = 0;
            CNBString text;
            values.GetItem(i, &id, &text);
            out.emplace_back(id, text.GetText());
        }
        return out;
    }
};

TEST_F(RelationalEventsTest, ScriptRowsListTheChildValuesEachParentValueAllows) {
    const auto priorities = Values(5);
    const auto severities = Values(33);
    ASSERT_GE(priorities.size(), 2u);
    ASSERT_GE(severities.size(), 2u);
    Relate(5, 33, priorities[0].first, severities[0].first);
    auto session = LoggedOn(0);
    ASSERT_TRUE(session->SetUpLookup());
    const CNBLookup& lookup = Cache().GetLookup();

    // Builds the expected value list from the given index on. With severities 1, 2 and 3, list(1,
    // false) gives 2,3 and list(0, false) gives 1,2,3; with text set, each entry is the quoted
    // name instead.
    auto list = [&](size_t from, bool text) {
        std::string out;
        for (size_t i = from; i < severities.size(); ++i) {
            out += (i > from ? "," : "");
            out += text ? "\"" + severities[i].second + "\"" : std::to_string(severities[i].first);
        }
        return out;
    };
    CNBDropdownData rows;
    session->PopulateRelationalDataDropdown(rows, lookup, false, kFieldSecurityAdd,
                                            session->GetFieldSecurity(), nullptr, kItemKindDefect,
                                            false);
    std::vector<std::pair<int32_t, std::string>> got;
    for (int32_t i = 1; i <= rows.GetCount(); ++i) {
        int32_t id = 0;
        CNBString text;
        rows.GetItem(i, &id, &text);
        got.emplace_back(id, text.GetText());
    }
    // One row for each priority and one more with the complete child list. Four priorities, for
    // example, give five rows.
    ASSERT_EQ(got.size(), priorities.size() + 1);
    const std::string first = "{name:\"field_5\",value:" + std::to_string(priorities[0].first) +
                              ",child:\"field_33\",values:[" + list(1, false) + "]}";
    EXPECT_EQ(got[0], std::make_pair(5, first));
    const std::string second = "{name:\"field_5\",value:" + std::to_string(priorities[1].first) +
                               ",child:\"field_33\",values:[" + list(0, false) + "]}";
    EXPECT_EQ(got[1], std::make_pair(5, second));
    // The last row names the child field as its own parent and carries both ids and texts, so a
    // script can find the text that belongs to an id.
    const std::string whole = "{name:\"field_33\",value:" + std::to_string(priorities[0].first) +
                              ",child:\"field_33\",values:[" + list(0, false) + "],texts:[" +
                              list(0, true) + "]}";
    EXPECT_EQ(got.back(), std::make_pair(33, whole));

    // With the flag set the rows carry quoted texts in place of ids, for the parent value as well,
    // and the row with the complete list falls away.
    CNBDropdownData texts;
    session->PopulateRelationalDataDropdown(texts, lookup, true, kFieldSecurityAdd,
                                            session->GetFieldSecurity(), nullptr, kItemKindDefect,
                                            false);
    ASSERT_EQ(texts.GetCount(), static_cast<int32_t>(priorities.size())) << "no whole lists";
    CNBString text;
    texts.GetItem(1, nullptr, &text);
    EXPECT_EQ(std::string(text.GetText()), "{name:\"field_5\",value:\"" + priorities[0].second +
                                               "\",child:\"field_33\",values:[" + list(1, true) +
                                               "]}");

    // The field security is passed in as an argument, so hiding the child in a separate list is
    // enough and the session's own rights stay as they are.
    CFieldSecurityList hidden;
    hidden.SetAccessLevel(33, kFieldSecurityAdd, kFieldAccessHidden);
    CNBDropdownData none;
    session->PopulateRelationalDataDropdown(none, lookup, false, kFieldSecurityAdd, hidden, nullptr,
                                            kItemKindDefect, false);
    EXPECT_EQ(none.GetCount(), 0) << "a hidden child has no rows";
}

TEST_F(RelationalEventsTest, IssuesThatDisagreeOnAParentValueGetTheEventOneByOne) {
    const int32_t fix = EventId("Fix");
    const CNBFieldDefinitionList& fields = *Cache().GetLookup().GetFieldDefinitions();
    int32_t child = 0;
    for (ArrayIndexT i = 1; i <= fields.GetCount(); ++i) {
        const CNBFieldDefinition* field = fields.GetDefinitionAt(i);
        // Keeps the first custom field of this event; once child is set, later matches no longer
        // change it. Zero means that none was found.
        child = child == 0 && field->GetEntityRID() == fix && field->IsCustomField()
                    ? field->GetFieldKey()
                    : child;
    }
    ASSERT_NE(child, 0);
    const auto priorities = Values(5);
    ASSERT_GE(priorities.size(), 2u);
    // Only parent value 1 has a rule, so issues with priorities 1 and 2 would offer different
    // child values for one shared event. That difference is the conflict; the excluded value
    // itself plays no part.
    Relate(5, child, 1, 12345);
    auto session = LoggedOn(0);
    const std::vector<int32_t>& ids = m_project.Issues();
    auto refused = LoadEvent(*session, fix, {ids[0], ids[1]});
    EXPECT_EQ(refused->GetStatus(), 18);
    const std::string text = refused->GetMessageText().GetText();
    EXPECT_EQ(text.rfind("The event cannot be entered. One or more fields in the<br/>", 0), 0u)
        << text;
    // The message is meant for display as HTML: line breaks must have become <br/> tags, and no
    // raw %DF marker may remain.
    EXPECT_EQ(text.find('\n'), std::string::npos) << text;
    EXPECT_EQ(text.find("%DF"), std::string::npos) << text;
    CNBString label;
    Cache().GetLookup().GetFieldLabelText(5, label);
    EXPECT_NE(text.find(std::string("Conflicting Fields:<br/><br/>") + label.GetText() + "<br/>"),
              std::string::npos)
        << text;
    EXPECT_EQ(session->GetEditingEvent(), nullptr);
    // Issues of one priority agree.
    EXPECT_NE(LoadEvent(*session, fix, {ids[0], ids[2]})->GetStatus(), 18);
}

// A closed issue whose links keep it closed takes no event that reopens it.
TEST_F(EventsTest, LinksThatKeepAnIssueClosedRefuseAReopeningEvent) {
    const int32_t id = m_project.Issues().back();
    CDefect* issue = Issue(id);
    ASSERT_TRUE(issue->IsClosed());
    // This call and the one further down differ in the fifth argument alone. With false there the
    // event is refused, with true it is accepted, so the other flags cannot be what decides.
    issue->SetLinkBytes(true, false, false, true, false, true);
    auto session = LoggedOn(0);
    auto refused = LoadEvent(*session, EventId("Re-Open"), {id});
    EXPECT_EQ(refused->GetStatus(), 16);
    EXPECT_STREQ(refused->GetMessageText().GetText(),
                 "The specified event is not valid for the selected items due to workflow "
                 "restrictions set by item links.");
    EXPECT_EQ(session->GetEditingEvent(), nullptr);
    // Changes the stored issue while the session stays logged on. The next load must look at the
    // links again instead of keeping the earlier refusal.
    issue->SetLinkBytes(true, false, false, true, true, true);
    auto loaded = LoadEvent(*session, EventId("Re-Open"), {id});
    EXPECT_EQ(loaded->GetStatus(), 0) << loaded->GetMessageText().GetText();
    EXPECT_EQ(loaded->m_nOpenClosedState, 0);
}

}  // namespace nb_user_session_test

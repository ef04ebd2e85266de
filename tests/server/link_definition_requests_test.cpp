// The link definitions edited over loopback, as the desktop client (293 to
// 295) and the web gateway (305 to 311) edit them, on both servers as make
// run starts them: what a session alone may do, what it may do while
// another user is logged on, and definitions that links use.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/dropdown_data.h"
#include "common/wire/message_factory.h"
#include "messages/links/link_definition_messages.h"
#include "messages/links/link_messages.h"
#include "messages/message_registry.h"
#include "model/items/record_lock.h"
#include "model/links/link_definition.h"
#include "tests/server/request_table.h"
#include "tests/server/session_suite.h"

namespace nb_link_definition_requests_test {

using namespace nb_record_road_client;

// The stored definition that the tests look up, rename, delete and link under. The cases and
// sequences below expect the served project to hold it under exactly this name.
constexpr char kRelatedDefects[] = "Related Defects";

// The web pages' answers are no class of the desktop client's factory.
const CNBMessageFactory& PageFactory() {
    // Built once, on first use, and never deleted, because ReadPages hands clients a plain pointer
    // to it that has to stay valid for as long as they read answers.
    static const CNBMessageFactory* factory = [] {
        auto* made = new CNBMessageFactory;
        RegisterServerMessages(*made);
        return made;
    }();
    return *factory;
}

// Call this before sending a request that is answered with a web page. The setting stays on the
// client, and the desktop requests still work after it: two of the tests call FetchDefinitions on
// a client that was switched here.
void ReadPages(CClient& client) {
    client.Backend().SetMessageFactory(&PageFactory());
}

// Null when the answer is of another class. The pointer is borrowed and is good as long as the
// answer itself.
template <class T>
T* As(CNBRequest& answer) {
    return dynamic_cast<T*>(&answer);
}

// The answer of the type wanted with the status wanted; null (a test
// failure) otherwise.
template <class T>
T* Exchange(CClient& client, CNBRequest& request, std::unique_ptr<CNBRequest>& answer,
            int32_t status) {
    // The returned pointer points into the caller's answer, so a test that passes the same answer
    // to its next exchange must first copy what it still needs from the page. The tests do this
    // with RowsOf, RowNames and RowTexts.
    const int32_t got = client.Send(request, answer);
    auto* typed = answer != nullptr ? dynamic_cast<T*>(answer.get()) : nullptr;
    // A second cast, to the common response class, lets a wrong status be reported with the
    // server's own text even when the answer is not of the type wanted.
    auto* response = dynamic_cast<CNBRequestResponse*>(answer.get());
    EXPECT_EQ(got, status) << (response != nullptr ? response->GetMessageText().GetText() : "");
    EXPECT_NE(typed, nullptr) << "answer type " << (answer ? answer->GetType() : 0);
    // The right type with the wrong status also gives null, so a caller's ASSERT_NE on the pointer
    // covers both conditions.
    return got == status ? typed : nullptr;
}

// With edit set the request also asks for the edit lock, which then stays with the session after
// the answer has been read. Callers dereference the result within the call, where the temporary
// lives until the exchange is over.
std::unique_ptr<CNBRequestRetrieveLinkDefinitionList> Retrieve(bool edit) {
    auto retrieve = std::make_unique<CNBRequestRetrieveLinkDefinitionList>();
    retrieve->SetForEditing(edit);
    return retrieve;
}

// The project's live definitions as a fresh fetch gives them, in order.
std::unique_ptr<CLinkDefinitionList> FetchDefinitions(CClient& client, bool edit) {
    std::unique_ptr<CNBRequest> answer;
    auto* got =
        Exchange<CNBRequestRetrieveLinkDefinitionListResp>(client, *Retrieve(edit), answer, 0);
    // The right answer class may still carry no list, so both are checked before the list is taken
    // out.
    if (got == nullptr || got->GetDefinitions() == nullptr) {
        ADD_FAILURE() << "no definitions";
        return nullptr;
    }
    // The list is released from the answer because the answer dies with this function. From here
    // on the caller owns the list and the definitions in it.
    return got->ReleaseDefinitions();
}

// Positions count from 1. A deleted definition stays in the list with a mark, so it has to be
// skipped here, and the order of the rest is kept because the tests compare order as well as
// names.
std::vector<std::string> LiveNames(const CLinkDefinitionList& list) {
    std::vector<std::string> names;
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        if (!list.GetDefinitionAt(i)->IsDeleted()) {
            names.emplace_back(list.GetDefinitionAt(i)->GetName().GetText());
        }
    }
    return names;
}

// Gives the list's own object, not a copy: a change made through it is a change to the list that
// is later saved, and the pointer ends with the list. Deleted definitions are found too. Null when
// no name matches.
CLinkDefinition* Named(const CLinkDefinitionList& list, const std::string& name) {
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        if (list.GetDefinitionAt(i)->GetName() == name.c_str()) {
            return list.GetDefinitionAt(i);
        }
    }
    return nullptr;
}

// The names a fresh logon is given: a user of its own, since the
// Administrator is logged on already.
std::vector<std::string> FreshNames(CClient& admin) {
    // Both statics are set on the first call alone, so one reader account is added, through the
    // client of that call, and later calls log on with the same name. If adding it failed, each
    // later call reports that again.
    static const std::string login = NBSessionSuite::Unique("reader");
    static const bool added = admin.AddUserLikeMe(login, "pass-" + login);
    EXPECT_TRUE(added) << admin.Failure();
    std::unique_ptr<CClient> reader = NBSessionSuite::LogOn(login, "pass-" + login);
    EXPECT_FALSE(reader->Failed()) << reader->Failure();
    // Fetched for viewing, so this look at the stored names does not ask for the lock that the
    // session under test may hold or be waiting to get.
    std::unique_ptr<CLinkDefinitionList> list = FetchDefinitions(*reader, false);
    // Logged off before returning, so the reader does not stay behind as another user in the
    // project, and the next call can log on under the same name.
    EXPECT_TRUE(reader->LogOff()) << reader->Failure();
    return list != nullptr ? LiveNames(*list) : std::vector<std::string>{};
}

// ---- the web pages

std::unique_ptr<CNBReqWebBeginEditLinkDefinitionList> Begin(bool edit) {
    auto begin = std::make_unique<CNBReqWebBeginEditLinkDefinitionList>();
    begin->SetEdit(edit);
    return begin;
}

// The place is the id a row carries, as RowsOf reads it, not its position on the page. Commands
// that concern no single row, such as add, save, cancel and redisplay, are sent with 0.
std::unique_ptr<CNBReqWebEditLinkDefinitionList> ListCommand(int32_t command, int32_t place) {
    auto edit = std::make_unique<CNBReqWebEditLinkDefinitionList>();
    edit->SetCommand(command);
    edit->SetPlace(place);
    return edit;
}

// One posted form value. The text is borrowed, so a string built for it has to live until
// DefinitionOk has run. For a check box the code being present is what ticks it, which is why the
// tests send boxes with an empty text.
struct SPageValue {
    int32_t code;
    const char* text;
};

// Place 0 sends the values as a new definition, and any other place applies them to the row with
// that id. The server needs the editing to have begun in the same session, otherwise it answers 7.
std::unique_ptr<CNBReqWebEditLinkDefinition> DefinitionOk(int32_t place,
                                                          const std::vector<SPageValue>& values) {
    auto edit = std::make_unique<CNBReqWebEditLinkDefinition>();
    edit->SetCommand(kLinkDefinitionCmdOk);
    edit->SetPlace(place);
    for (const SPageValue& value : values) {
        edit->GetValues().InsertItem(-1, value.code, value.text);
    }
    return edit;
}

// A row copied out of the page, so it can still be compared after the answer has been replaced.
struct SRow {
    int32_t place;
    std::string text;
};

std::vector<SRow> RowsOf(CNBReqWebDispLinkDefinitionListResp& page) {
    std::vector<SRow> rows;
    // Rows count from 1, and GetItem fills in the id and the text through the two pointers.
    for (int32_t i = 1; i <= page.GetDefinitions().GetCount(); ++i) {
        int32_t id = 0;
        CNBString text;
        page.GetDefinitions().GetItem(i, &id, &text);
        rows.push_back({id, text.GetText()});
    }
    return rows;
}

// The place of the row whose text starts with the name; 0 when none.
int32_t PlaceOf(CNBReqWebDispLinkDefinitionListResp& page, const std::string& name) {
    for (const SRow& row : RowsOf(page)) {
        // The " [" after the name keeps a name from matching a longer one that starts with it:
        // "Renamed" does not match a row "Renamed 2 [...". Row texts are HTML-encoded and the
        // comparison respects case, so a name holding a character such as < must be passed encoded
        // to be found.
        if (row.text.rfind(name + " [", 0) == 0) {
            return row.place;
        }
    }
    return 0;
}

// The whole row text with its bracketed parts, for checks that a refused command changed nothing.
// RowNames would miss a change of description or active state.
std::vector<std::string> RowTexts(CNBReqWebDispLinkDefinitionListResp& page) {
    std::vector<std::string> texts;
    for (const SRow& row : RowsOf(page)) {
        texts.push_back(row.text);
    }
    return texts;
}

std::vector<std::string> RowNames(CNBReqWebDispLinkDefinitionListResp& page) {
    std::vector<std::string> names;
    for (const SRow& row : RowsOf(page)) {
        // Cuts at the first " [", so "Kind [new][Active]" gives "Kind". A name that contained " ["
        // itself would be cut short, so the names used here avoid it.
        names.push_back(row.text.substr(0, row.text.find(" [")));
    }
    return names;
}

// The list page 305 answers a session alone in the project, editing.
bool BeginAlone(CClient& client) {
    // Leaves the session in editing, which the list and definition commands need. With another
    // user logged on the server answers a warning page instead, so Exchange reports a failure and
    // this returns false. ReadPages has to come first.
    std::unique_ptr<CNBRequest> answer;
    auto* page = Exchange<CNBReqWebDispLinkDefinitionListResp>(client, *Begin(true), answer, 0);
    return page != nullptr && page->GetHoldsLock() && page->GetExclusive();
}

// A link of two new issues stored under the definition (343 to 345).
bool StoreLink(CClient& client, int32_t definitionId) {
    // Fresh issues are made for each link, so the call does not depend on issues that other tests
    // left behind.
    std::vector<int32_t> ids;
    if (!NBSessionSuite::AddIssues(
            client, {NBSessionSuite::Unique("linked a "), NBSessionSuite::Unique("linked b ")},
            ids)) {
        return false;
    }
    // The three requests work on one link kept open by the session: the first opens a new link
    // over both issues, the second gives it the definition, the third stores it. Their order
    // cannot change.
    CNBRequestLoadEditLink load;
    load.m_nMode = kLinkEditNew;
    for (int32_t id : ids) {
        load.m_issueIds.AppendItem(id);
    }
    CNBRequestUpdateEditLink update;
    update.m_nDefinitionId = definitionId;
    CNBRequestSaveEditLink save;
    std::unique_ptr<CNBRequest> answer;
    // The chain stops at the first request that fails, so the text read at the end is that of the
    // save. A save can be answered and still carry a message, hence the link counts as stored only
    // when the text is empty.
    return client.Ask(load, answer, "open the link") &&
           client.Ask(update, answer, "its definition") && client.Ask(save, answer, "save it") &&
           As<CNBRequestResponse>(*answer)->GetMessageText().IsEmpty();
}

class LinkDefinitionRequestsTest : public NBSessionSuite {
protected:
    // A second user logged on to the project, so that no session is alone.
    std::unique_ptr<CClient> LogOnSecondUser(CClient& admin) {
        // A new login for each call, so a user added by an earlier test on the same servers does
        // not clash. The caller keeps the client for as long as the project should have two users,
        // and logs it off.
        const std::string login = Unique("second");
        EXPECT_TRUE(admin.AddUserLikeMe(login, "pass-" + login)) << admin.Failure();
        std::unique_ptr<CClient> second = LogOn(login, "pass-" + login);
        EXPECT_FALSE(second->Failed()) << second->Failure();
        return second;
    }
};

// ---------------------------------------------------------------- the table

std::vector<SRequestCase> Cases() {
    // Each case gives a name, a message type, a function that makes the request, the status
    // expected and a check of the answer, where {} means no further check. For the page cases the
    // type is that of the page answered, not of the request. The making function gets the
    // logged-on client and may first send other requests on it to set up the state.
    return {
        {"RetrieveToViewLendsTheListAndNoLock", 293, [](CClient&) { return Retrieve(false); }, 0,
         [](CNBRequest& answer, CClient&) {
             auto* got = As<CNBRequestRetrieveLinkDefinitionListResp>(answer);
             ASSERT_NE(got, nullptr);
             ASSERT_NE(got->GetDefinitions(), nullptr);
             EXPECT_NE(Named(*got->GetDefinitions(), kRelatedDefects), nullptr);
             // A null lock does not say whether this session holds one: the sequences below expect
             // null from a successful retrieve to edit as well.
             EXPECT_EQ(got->GetLock(), nullptr);
             EXPECT_FALSE(got->GetExclusive());
         }},
        {"RetrieveToEditAloneIsExclusive", 293, [](CClient&) { return Retrieve(true); }, 0,
         [](CNBRequest& answer, CClient&) {
             auto* got = As<CNBRequestRetrieveLinkDefinitionListResp>(answer);
             ASSERT_NE(got, nullptr);
             EXPECT_NE(got->GetDefinitions(), nullptr);
             EXPECT_TRUE(got->GetExclusive());
         }},
        {"UnlockWithoutTheLock",
         294,
         [](CClient&) { return Make<CNBRequestUnlockLinkDefinitionList>(); },
         22,
         {}},
        {"UnlockAfterRetrieveToEdit",
         294,
         [](CClient& c) {
             // This fetch takes the lock that the request then gives back. The list it returns is
             // dropped at once, but the lock belongs to the session and not to the list. Without
             // this line the answer is 22, as in the case before.
             FetchDefinitions(c, true);
             return Make<CNBRequestUnlockLinkDefinitionList>();
         },
         0,
         {}},
        {"SaveWithoutAList",
         295,
         [](CClient&) { return Make<CNBRequestSaveLinkDefinitionList>(); },
         11,
         {}},
        {"SaveWithoutTheLockIsRefused",
         295,
         [](CClient& c) {
             // Fetched for viewing, so the save carries a good list but the session has no lock:
             // 12, where a save with no list at all gets 11.
             std::unique_ptr<CLinkDefinitionList> list = FetchDefinitions(c, false);
             return Make<CNBRequestSaveLinkDefinitionList>(
                 [&](auto& r) { r.SetDefinitions(std::move(list)); });
         },
         12,
         {}},
        {"BeginToEditAloneShowsTheList", kMsgTypeWebDispLinkDefinitionList,
         [](CClient& c) {
             // Switched while the request is being made, before it is sent, so that its answer can
             // be read as a page.
             ReadPages(c);
             return Begin(true);
         },
         0,
         [](CNBRequest& answer, CClient&) {
             auto* page = As<CNBReqWebDispLinkDefinitionListResp>(answer);
             ASSERT_NE(page, nullptr);
             EXPECT_TRUE(page->GetHoldsLock());
             EXPECT_TRUE(page->GetExclusive());
             EXPECT_NE(PlaceOf(*page, kRelatedDefects), 0);
             // Selection 0 means that no row is selected. After an add or a move it is the
             // position of the row, counted from 1.
             EXPECT_EQ(page->GetDefinitions().GetSelection(), 0);
             EXPECT_GT(page->GetFieldDisplayNames().GetCount(), 0u);
         }},
        {"BeginToViewTakesNoLock", kMsgTypeWebDispLinkDefinitionList,
         [](CClient& c) {
             ReadPages(c);
             return Begin(false);
         },
         0,
         [](CNBRequest& answer, CClient&) {
             auto* page = As<CNBReqWebDispLinkDefinitionListResp>(answer);
             ASSERT_NE(page, nullptr);
             EXPECT_FALSE(page->GetHoldsLock());
             EXPECT_FALSE(page->GetExclusive());
         }},
        {"ListCommandWithoutTheEditObject",
         kMsgTypeWebDispLinkDefinitionList,
         [](CClient& c) {
             ReadPages(c);
             return ListCommand(kLinkListCmdRedisplay, 0);
         },
         7,
         {}},
        {"ListCommandWithoutAPlace",
         kMsgTypeWebDispLinkDefinitionList,
         [](CClient& c) {
             ReadPages(c);
             // The editing is begun here so that 7 comes from the place 0, which names no row to
             // move, and not from the lack of an editing session as in the case before.
             BeginAlone(c);
             return ListCommand(kLinkListCmdMoveDown, 0);
         },
         7,
         {}},
        {"UnknownListCommandIsUnhandled",
         308,
         [](CClient& c) {
             ReadPages(c);
             BeginAlone(c);
             // The editing has begun and a place is given, so the command number is what remains
             // for the server to turn down, and it answers 16 rather than 7.
             return ListCommand(42, 1);
         },
         16,
         {}},
        {"NewDefinitionPage", kMsgTypeWebDispLinkDefinition,
         [](CClient& c) {
             ReadPages(c);
             BeginAlone(c);
             return ListCommand(kLinkListCmdAdd, 0);
         },
         0,
         [](CNBRequest& answer, CClient&) {
             auto* page = As<CNBReqWebDispLinkDefinitionResp>(answer);
             ASSERT_NE(page, nullptr);
             // Place 0 marks the page as one for a new definition. It is the same value
             // DefinitionOk sends back to add it.
             EXPECT_EQ(page->GetPlace(), 0);
             EXPECT_TRUE(page->GetDefinition().GetName().IsEmpty());
         }},
        {"CancelEndsTheEditing",
         kMsgTypeWebEndEditLinkDefinitionList,
         [](CClient& c) {
             ReadPages(c);
             BeginAlone(c);
             return ListCommand(kLinkListCmdCancel, 0);
         },
         0,
         {}},
        {"DefinitionPageWithoutTheEditObject",
         kMsgTypeWebDispLinkDefinitionList,
         [](CClient& c) {
             ReadPages(c);
             return DefinitionOk(0, {{kLinkValueName, "x"}});
         },
         7,
         {}},
        {"BlankNameIsRefused", kMsgTypeWebDispLinkDefinitionList,
         [](CClient& c) {
             ReadPages(c);
             BeginAlone(c);
             // Spaces alone count as blank, so a check for an empty string would not be enough on
             // the server.
             return DefinitionOk(0, {{kLinkValueName, "   "}});
         },
         23,
         [](CNBRequest& answer, CClient&) {
             EXPECT_STREQ(As<CNBRequestResponse>(answer)->GetMessageText().GetText(),
                          "The link definition name cannot be blank.");
         }},
        {"DuplicateNameIsRefused", kMsgTypeWebDispLinkDefinitionList,
         [](CClient& c) {
             ReadPages(c);
             BeginAlone(c);
             // Differs from the stored name in case alone, which shows that uniqueness is judged
             // without regard to case.
             return DefinitionOk(0, {{kLinkValueName, "related defects"}});
         },
         86,
         [](CNBRequest& answer, CClient&) {
             auto* page = As<CNBReqWebDispLinkDefinitionListResp>(answer);
             ASSERT_NE(page, nullptr);
             EXPECT_STREQ(page->GetMessageText().GetText(),
                          "The link definition name is not unique.");
             // PlaceOf respects case, so the stored "Related Defects" does not match here, and 0
             // means that no row with the lower-case name was added.
             EXPECT_EQ(PlaceOf(*page, "related defects"), 0) << "nothing was added";
         }},
        {"ViewOneStoredDefinition", kMsgTypeWebDispLinkDefinition,
         [](CClient& c) {
             std::unique_ptr<CLinkDefinitionList> list = FetchDefinitions(c, false);
             const CLinkDefinition* related = list ? Named(*list, kRelatedDefects) : nullptr;
             // The id is copied out because the list ends with this function. If the definition is
             // not found, -1 is sent, and the case then fails on the answer instead of on a null
             // pointer.
             const int32_t id = related != nullptr ? related->GetRecordID() : -1;
             ReadPages(c);
             return Make<CNBReqWebViewLinkDefinition>([id](auto& r) { r.SetDefinitionId(id); });
         },
         0,
         [](CNBRequest& answer, CClient&) {
             auto* page = As<CNBReqWebDispLinkDefinitionResp>(answer);
             ASSERT_NE(page, nullptr);
             EXPECT_STREQ(page->GetDefinition().GetName().GetText(), kRelatedDefects);
             // The definition comes from the stored project and not from a list being edited, so
             // it has no place there.
             EXPECT_EQ(page->GetPlace(), 0);
         }},
        {"ViewOfAMissingDefinition",
         kMsgTypeWebDispLinkDefinition,
         [](CClient& c) {
             ReadPages(c);
             return Make<CNBReqWebViewLinkDefinition>([](auto& r) { r.SetDefinitionId(987654); });
         },
         16,
         {}},
    };
}

// Joins the logged-on suite with the table, so each case of Cases runs as a test of its own.
class LinkDefinitionRequestTable : public LinkDefinitionRequestsTest,
                                   public ::testing::WithParamInterface<SRequestCase> {};

TEST_P(LinkDefinitionRequestTable, AnswersWithTheStatusAndBodyOfTheRequest) {
    RunRequestCase(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Requests, LinkDefinitionRequestTable, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<SRequestCase>& info) {
                             // The case name becomes part of the test name, so googletest needs it
                             // to be unique in the table and made of letters, digits and
                             // underscores.
                             return std::string(info.param.m_pName);
                         });

// ---------------------------------------------------------------- sequences

TEST_F(LinkDefinitionRequestsTest, WithAnotherUserOnTheWebOnlyAddsAndMoves) {
    // The second user stays logged on throughout, so the administrator gets the lock but not
    // exclusive editing: an add and a move go through, while changes to a stored definition are
    // ignored, up to the final save.
    std::unique_ptr<CClient> admin = LogOnAdmin();
    ASSERT_FALSE(admin->Failed()) << admin->Failure();
    std::unique_ptr<CClient> second = LogOnSecondUser(*admin);
    ReadPages(*admin);
    ReadPages(*second);
    std::unique_ptr<CNBRequest> answer;

    auto* warning =
        Exchange<CNBReqWebEditLinkDefinitionWarningResp>(*admin, *Begin(true), answer, 0);
    ASSERT_NE(warning, nullptr);
    EXPECT_STREQ(warning->GetWarning().GetText(),
                 "You can only add and re-order link definitions while other users are logged "
                 "into Nimbra Pro.\nOther users must logout if you want to edit, delete, or "
                 "inactivate link definitions.");
    EXPECT_TRUE(warning->GetHoldsLock());
    EXPECT_FALSE(warning->GetExclusive());

    // The other user may only look, and is told who edits.
    auto* viewed = Exchange<CNBReqWebDispLinkDefinitionListResp>(*second, *Begin(true), answer, 0);
    ASSERT_NE(viewed, nullptr);
    EXPECT_FALSE(viewed->GetHoldsLock());
    EXPECT_EQ(std::string(viewed->GetLockDescription().GetText()).rfind("Record locked by: ", 0),
              0u)
        << viewed->GetLockDescription().GetText();

    // The markup in the name shows that the page encodes it while the stored name stays as typed.
    const std::string added = Unique("Kind <b>");
    auto* page = Exchange<CNBReqWebDispLinkDefinitionListResp>(
        *admin, *DefinitionOk(0, {{kLinkValueName, added.c_str()}, {kLinkValueDescription, "new"}}),
        answer, 0);
    ASSERT_NE(page, nullptr);
    const std::vector<SRow> rows = RowsOf(*page);
    // The new row needs one above it for the move up and for the look at the second last row
    // further down.
    ASSERT_GE(rows.size(), 2u);
    CNBString encoded(added.c_str());
    encoded.EncodeHtmlChars();
    EXPECT_EQ(rows.back().text, std::string(encoded.GetText()) + " [new][Active]");
    const int32_t addedPlace = rows.back().place;
    // The new definition is last, so its position counted from 1 equals the number of rows.
    EXPECT_EQ(page->GetDefinitions().GetSelection(), static_cast<int32_t>(rows.size()));

    // Moving up works, and the selection follows the definition.
    page = Exchange<CNBReqWebDispLinkDefinitionListResp>(
        *admin, *ListCommand(kLinkListCmdMoveUp, addedPlace), answer, 0);
    ASSERT_NE(page, nullptr);
    std::vector<std::string> moved = RowNames(*page);
    ASSERT_EQ(moved.size(), rows.size());
    // With three rows the new one goes from position 3 to 2, which is index 1 here and selection 2
    // in the next check.
    EXPECT_EQ(moved[moved.size() - 2], encoded.GetText());
    EXPECT_EQ(page->GetDefinitions().GetSelection(), static_cast<int32_t>(rows.size()) - 1);
    const std::vector<std::string> before = RowTexts(*page);

    // Deleting, deactivating and changing a stored one change nothing.
    const int32_t stored = PlaceOf(*page, kRelatedDefects);
    ASSERT_NE(stored, 0);
    // These are answered with status 0 and the ordinary list page, not with an error, so the
    // unchanged row texts are what shows that nothing happened.
    for (int32_t command : {kLinkListCmdDelete, kLinkListCmdToggleActive}) {
        page = Exchange<CNBReqWebDispLinkDefinitionListResp>(*admin, *ListCommand(command, stored),
                                                             answer, 0);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(RowTexts(*page), before) << "command " << command;
    }
    page = Exchange<CNBReqWebDispLinkDefinitionListResp>(
        *admin, *DefinitionOk(stored, {{kLinkValueName, "Renamed"}}), answer, 0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(RowTexts(*page), before);

    std::vector<std::string> expected = RowNames(*page);
    // Page names are encoded and stored names are not, so the new definition's name is put in as
    // typed before the comparison. It stands second last since the move. The copy is taken before
    // the save because that exchange replaces the answer the page belongs to.
    expected[expected.size() - 2] = added;
    ASSERT_NE(Exchange<CNBReqWebEndEditLinkDefinitionListResp>(
                  *admin, *ListCommand(kLinkListCmdSave, 0), answer, 0),
              nullptr);
    EXPECT_EQ(FreshNames(*admin), expected);
    EXPECT_TRUE(second->LogOff()) << second->Failure();
    EXPECT_TRUE(admin->LogOff()) << admin->Failure();
}

TEST_F(LinkDefinitionRequestsTest, WithAnotherUserTheWholeSaveOnlyAddsAndMoves) {
    std::unique_ptr<CClient> admin = LogOnAdmin();
    ASSERT_FALSE(admin->Failed()) << admin->Failure();
    std::unique_ptr<CClient> second = LogOnSecondUser(*admin);
    std::unique_ptr<CNBRequest> answer;
    // Taken before any change, as the yardstick for both refusals and, with the new name put in
    // front, for the save that succeeds.
    const std::vector<std::string> before = FreshNames(*admin);

    // A stored definition renamed or deleted: refused, nothing saved.
    for (int round = 0; round < 2; ++round) {
        // Fetched anew in each round, since the save takes the list over and the first round's
        // change must not carry into the second.
        std::unique_ptr<CLinkDefinitionList> list = FetchDefinitions(*admin, true);
        ASSERT_NE(list, nullptr);
        CLinkDefinition* related = Named(*list, kRelatedDefects);
        ASSERT_NE(related, nullptr);
        if (round == 0) {
            related->SetName("Renamed");
        } else {
            related->SetDeleted(true);
        }
        // An addition is allowed by itself. Sent along with the forbidden change, it shows that
        // the save is refused as a whole and not in part.
        auto add = std::make_unique<CLinkDefinition>();
        add->SetName(Unique("Refused ").c_str());
        // The list owns the definition from here on, which is why the unique_ptr gives it up.
        list->AddSortedItem(add.release());
        CNBRequestSaveLinkDefinitionList save;
        save.SetDefinitions(std::move(list));
        EXPECT_EQ(admin->Send(save, answer), 5) << "round " << round;
        EXPECT_EQ(FreshNames(*admin), before) << "round " << round;
    }

    // Added and re-ordered: saved, and the lock is free again.
    std::unique_ptr<CLinkDefinitionList> list = FetchDefinitions(*admin, true);
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->CountLiveItems(), 2);
    const std::string added = Unique("Whole ");
    auto add = std::make_unique<CLinkDefinition>();
    add->SetName(added.c_str());
    add->SetOrder(1);
    // Placed first, so the stored definitions all move back by one: A, B becomes new, A, B. One
    // save thus tests an addition and a new order together.
    list->InsertAtOrder(add.release(), 1, true);
    CNBRequestSaveLinkDefinitionList save;
    save.SetDefinitions(std::move(list));
    EXPECT_EQ(admin->Send(save, answer), 0)
        << As<CNBRequestResponse>(*answer)->GetMessageText().GetText();
    std::vector<std::string> expected = before;
    expected.insert(expected.begin(), added);
    EXPECT_EQ(FreshNames(*admin), expected);
    auto* free =
        Exchange<CNBRequestRetrieveLinkDefinitionListResp>(*second, *Retrieve(true), answer, 0);
    ASSERT_NE(free, nullptr);
    // No lock of another session is reported, so the administrator's was given back by the save,
    // without an unlock request or a logoff.
    EXPECT_EQ(free->GetLock(), nullptr);
    EXPECT_NE(free->GetDefinitions(), nullptr);
    EXPECT_TRUE(second->LogOff()) << second->Failure();
    EXPECT_TRUE(admin->LogOff()) << admin->Failure();
}

TEST_F(LinkDefinitionRequestsTest, ADefinitionLinksUseIsNotDeleted) {
    std::unique_ptr<CClient> admin = LogOnAdmin();
    ASSERT_FALSE(admin->Failed()) << admin->Failure();
    // Kept to the end of the test: it gives the id to link under, and its names are what the
    // project must still hold after both refused deletions.
    std::unique_ptr<CLinkDefinitionList> stored = FetchDefinitions(*admin, false);
    ASSERT_NE(stored, nullptr);
    ASSERT_NE(Named(*stored, kRelatedDefects), nullptr);
    ASSERT_TRUE(StoreLink(*admin, Named(*stored, kRelatedDefects)->GetRecordID()))
        << admin->Failure();
    std::unique_ptr<CNBRequest> answer;

    // The web road.
    ReadPages(*admin);
    ASSERT_TRUE(BeginAlone(*admin));
    // BeginAlone does not hand its page on, so the list is asked for again to get the definition's
    // place and the row texts before the deletion.
    auto* page = Exchange<CNBReqWebDispLinkDefinitionListResp>(
        *admin, *ListCommand(kLinkListCmdRedisplay, 0), answer, 0);
    ASSERT_NE(page, nullptr);
    const int32_t place = PlaceOf(*page, kRelatedDefects);
    const std::vector<std::string> before = RowTexts(*page);
    page = Exchange<CNBReqWebDispLinkDefinitionListResp>(
        *admin, *ListCommand(kLinkListCmdDelete, place), answer, 221);
    ASSERT_NE(page, nullptr);
    EXPECT_STREQ(page->GetMessageText().GetText(),
                 "The link definition is currently in use and cannot be deleted.");
    EXPECT_EQ(RowTexts(*page), before);
    // Ends the web editing before the same session fetches the list to edit it by the other road.
    // The refused deletion must not reach the project through this save either.
    ASSERT_NE(Exchange<CNBReqWebEndEditLinkDefinitionListResp>(
                  *admin, *ListCommand(kLinkListCmdSave, 0), answer, 0),
              nullptr);

    // The whole list, with the in-use marks the client was given cleared.
    std::unique_ptr<CLinkDefinitionList> list = FetchDefinitions(*admin, true);
    ASSERT_NE(list, nullptr);
    CLinkDefinition* related = Named(*list, kRelatedDefects);
    ASSERT_NE(related, nullptr);
    EXPECT_TRUE(related->IsInUse());
    // The client clears the mark it was given, so a 221 below shows that the server looks at the
    // links themselves and does not rely on what the client sends.
    related->SetInUse(false);
    related->SetDeleted(true);
    CNBRequestSaveLinkDefinitionList save;
    save.SetDefinitions(std::move(list));
    EXPECT_EQ(admin->Send(save, answer), 221);
    EXPECT_EQ(FreshNames(*admin), LiveNames(*stored));
    EXPECT_TRUE(admin->LogOff()) << admin->Failure();
}

TEST_F(LinkDefinitionRequestsTest, RestrictionWithoutABoxKeepsTheTextsTakenAndTheBehaviours) {
    std::unique_ptr<CClient> admin = LogOnAdmin();
    ASSERT_FALSE(admin->Failed()) << admin->Failure();
    ReadPages(*admin);
    std::unique_ptr<CNBRequest> answer;
    ASSERT_TRUE(BeginAlone(*admin));
    const std::string name = Unique("Restricted ");
    // The definition starts with the parent box and one behaviour ticked. The refused pages below
    // leave the parent box out and send another behaviour, so the two forms can be told apart in
    // what is kept.
    auto* page = Exchange<CNBReqWebDispLinkDefinitionListResp>(
        *admin,
        *DefinitionOk(0, {{kLinkValueName, name.c_str()},
                          {kLinkValueHasParent, ""},
                          {kLinkBehaviorCodes[4].nCode, ""}}),
        answer, 0);
    ASSERT_NE(page, nullptr);
    const int32_t place = PlaceOf(*page, name);
    ASSERT_NE(place, 0);

    // The direction is the restriction value sent with the page, and the text is the refusal
    // expected for it. The direction also serves as a suffix that gives each round its own name.
    struct SRefusal {
        const char* direction;
        const char* text;
    };
    for (const SRefusal& refusal :
         {SRefusal{"1",
                   "Choosing 'Parent restricts workflow' requires selecting at least one "
                   "workflow restriction."},
          SRefusal{"2",
                   "Choosing 'Child restricts workflow' requires selecting at least one "
                   "workflow restriction."}}) {
        SCOPED_TRACE(refusal.direction);
        // No workflow restriction is ticked, so the page is refused with 23, yet the name and the
        // description go into the list being edited. The place stays valid through the renaming,
        // so the second round uses it again.
        page = Exchange<CNBReqWebDispLinkDefinitionListResp>(
            *admin,
            *DefinitionOk(place, {{kLinkValueName, (name + refusal.direction).c_str()},
                                  {kLinkValueDescription, "taken"},
                                  {kLinkValueRestriction, refusal.direction},
                                  {kLinkBehaviorCodes[5].nCode, ""}}),
            answer, 23);
        ASSERT_NE(page, nullptr);
        EXPECT_STREQ(page->GetMessageText().GetText(), refusal.text);
        EXPECT_NE(PlaceOf(*page, name + refusal.direction), 0) << "the name was taken";
        // Opening the row shows the definition as the editing list holds it now, which the row
        // text does not show in full.
        auto* opened = Exchange<CNBReqWebDispLinkDefinitionResp>(
            *admin, *ListCommand(kLinkListCmdEdit, place), answer, 0);
        ASSERT_NE(opened, nullptr);
        CLinkDefinition& definition = opened->GetDefinition();
        EXPECT_STREQ(definition.GetDescription().GetText(), "taken");
        EXPECT_FALSE(definition.HasParent()) << "the parent box was not sent";
        const CLinkBehaviorSet& behaviors = definition.GetBehaviors();
        // Both lookups use the same class and relation and differ in the last argument alone. One
        // behaviour must be there and the other not, so a set that held both or neither would
        // fail.
        EXPECT_NE(behaviors.FindBehavior(kLinkBehaviorClassWorkflow, kLinkRelationChildOrder,
                                         kLinkChildrenClosedInOrder),
                  nullptr);
        EXPECT_EQ(behaviors.FindBehavior(kLinkBehaviorClassWorkflow, kLinkRelationChildOrder,
                                         kLinkChildrenReopenedInReverse),
                  nullptr);
    }
    // Cancelled and not saved, so the definition made for this test does not reach the stored
    // project.
    ASSERT_NE(Exchange<CNBReqWebEndEditLinkDefinitionListResp>(
                  *admin, *ListCommand(kLinkListCmdCancel, 0), answer, 0),
              nullptr);
    EXPECT_TRUE(admin->LogOff()) << admin->Failure();
}

TEST_F(LinkDefinitionRequestsTest, TheSessionsEndGivesTheLocksBack) {
    // The lock is taken once by each road, and the session then logs off without giving it back,
    // so the logoff itself has to free it.
    for (bool web : {false, true}) {
        SCOPED_TRACE(web ? "web" : "windows");
        std::unique_ptr<CClient> admin = LogOnAdmin();
        ASSERT_FALSE(admin->Failed()) << admin->Failure();
        ReadPages(*admin);
        if (web) {
            ASSERT_TRUE(BeginAlone(*admin));
        } else {
            ASSERT_NE(FetchDefinitions(*admin, true), nullptr);
        }
        EXPECT_TRUE(admin->LogOff()) << admin->Failure();
        // Another logon is alone again and gets both locks.
        std::unique_ptr<CClient> next = LogOnAdmin();
        ASSERT_FALSE(next->Failed()) << next->Failure();
        std::unique_ptr<CNBRequest> answer;
        // Both rounds check with the desktop request, so the second also shows that a lock taken
        // through the web pages does not stand in the way of the desktop road.
        auto* got =
            Exchange<CNBRequestRetrieveLinkDefinitionListResp>(*next, *Retrieve(true), answer, 0);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->GetLock(), nullptr);
        EXPECT_TRUE(got->GetExclusive());
        // This session now holds the lock itself, and the next round can be alone only once it has
        // logged off.
        EXPECT_TRUE(next->LogOff()) << next->Failure();
    }
}

}  // namespace nb_link_definition_requests_test

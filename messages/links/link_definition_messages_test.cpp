/*
 * Checks the link definition messages against hand-built byte images, for the desktop requests as
 * well as the web requests and pages. A request case pairs a function that makes the message with
 * one that appends the expected members to a common head; the message is written, the expected
 * bytes are read back, and the result is written again. Further tests follow a list from lender to
 * receiver, expect malformed flags and counts to be refused, and ask the pages which request types
 * they answer.
 */
#include "messages/links/link_definition_messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "common/test_support.h"
#include "common/wire/message_test_support.h"
#include "messages/message_texts.h"
#include "messages/message_wire_test_support.h"
#include "model/links/link_manager_test_support.h"

namespace {

// Only looks at the message as T; the caller's unique_ptr keeps owning it, so the reference is
// good for as long as that pointer holds the message.
template <class T>
T& LinkDefinitionAs(std::unique_ptr<CNBRequest>& read) {
    T* typed = dynamic_cast<T*>(read.get());
    EXPECT_NE(typed, nullptr);
    return *typed;
}

// A request of any type id: a page answer looks only at type and sequence.
class LinkPageRequest : public CNBRequestUndefined {
public:
    LinkPageRequest(int16_t type, int32_t sequence) {
        SetType(type);
        SetSequence(sequence);
    }
};

// Makes a list with a single definition, "Blocks", that has one workflow behaviour. Places count
// from 1, so the tests fetch it with GetDefinitionAt(1). Each call builds a new list, which the
// caller owns.
std::unique_ptr<CLinkDefinitionList> LinkDefinitionSample() {
    auto list = std::make_unique<CLinkDefinitionList>();
    nb_link_test::AddDefinition(*list, 3, "Blocks", true,
                                {{kLinkRelationParentRestricts, kLinkChildrenClosedBeforeParent}});
    return list;
}

// The requests in wire order: the lock flags after command and place, the
// page's values last, 311's id -1 by default.
TEST(LinkDefinitionMessages, GoldenBytesOfTheRequests) {
    // The members function adds only what follows the head, so for unlock, which has no members,
    // it adds nothing.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CNBRequest>()> make;
        std::function<void(NBWireBuilder&)> members;
    };
    const Case cases[] = {
        {"retrieve for editing",
         [] {
             auto m = std::make_unique<CNBRequestRetrieveLinkDefinitionList>();
             m->SetForEditing(true);
             return m;
         },
         [](NBWireBuilder& w) { w.Byte(1); }},
        {"unlock", [] { return std::make_unique<CNBRequestUnlockLinkDefinitionList>(); },
         [](NBWireBuilder&) {}},
        {"save without a list", [] { return std::make_unique<CNBRequestSaveLinkDefinitionList>(); },
         [](NBWireBuilder& w) { w.Byte(0); }},
        {"begin web edit",
         [] {
             auto m = std::make_unique<CNBReqWebBeginEditLinkDefinitionList>();
             m->SetEdit(true);
             return m;
         },
         [](NBWireBuilder& w) { w.Byte(1); }},
        {"list command",
         [] {
             auto m = std::make_unique<CNBReqWebEditLinkDefinitionList>();
             // Move up is command 8, so the members are 8, place 2, then 1 for holding the lock
             // and 0 for not being exclusive.
             m->SetCommand(kLinkListCmdMoveUp);
             m->SetPlace(2);
             m->SetLockFlags(true, false);
             return m;
         },
         [](NBWireBuilder& w) { w.Long(8).Long(2).Byte(1).Byte(0); }},
        // Value codes spell themselves in reading order on the wire.
        {"definition OK",
         [] {
             auto m = std::make_unique<CNBReqWebEditLinkDefinition>();
             m->SetCommand(kLinkDefinitionCmdOk);
             m->SetLockFlags(true, true);
             m->GetValues().InsertItem(-1, kLinkValueName, "Blocks");
             // Entry 5 is the last behaviour, 'RPIO'. The page switches a behaviour by the
             // presence of its code, so the text stays empty.
             m->GetValues().InsertItem(-1, kLinkBehaviorCodes[5].nCode, "");
             return m;
         },
         [](NBWireBuilder& w) {
             // Command 1, place 0 and both lock flags, then the value list: count 2 and selection
             // -1, as nothing was selected. Code and text of each value follow in the order of
             // insertion.
             w.Long(1).Long(0).Byte(1).Byte(1).Long(2).Long(-1);
             w.Byte('N').Byte('A').Byte('M').Byte('E').Text("Blocks");
             w.Byte('R').Byte('P').Byte('I').Byte('O').Text("");
         }},
        {"view, default id", [] { return std::make_unique<CNBReqWebViewLinkDefinition>(); },
         [](NBWireBuilder& w) { w.Long(-1); }},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CNBRequest> sent = c.make();
        sent->SetSessionId(6);
        NBWireBuilder wire = NBMessageWire(sent->GetType(), 0, 6);
        c.members(wire);
        EXPECT_EQ(NBHexText(WireBytes(*sent)), NBHexText(wire.Bytes())) << c.name;
        int32_t answer = -1;
        // Reads the hand-built bytes and not the sent ones, so the reader is still tested against
        // the expected layout when the comparison above has failed.
        std::unique_ptr<CNBRequest> read = NBReadServerMessage(wire, &answer);
        EXPECT_EQ(answer, 0) << c.name;
        ASSERT_NE(read, nullptr) << c.name;
        // typeid on the objects compares their exact classes, where a dynamic_cast would also
        // accept a derived one.
        EXPECT_EQ(typeid(*read), typeid(*sent)) << c.name;
        // Writing the read message again shows that its members arrived, without a getter check
        // for each class.
        EXPECT_EQ(NBHexText(WireBytes(*read)), NBHexText(wire.Bytes())) << c.name;
    }
}

// Not for editing the server lends the project's own list, which outlives
// the response; the receiver owns the copy it reads (LSan sees a leak
// otherwise), and so does a read save.
TEST(LinkDefinitionMessages, LentListOutlivesTheResponseAndReadOnesAreOwned) {
    std::unique_ptr<CLinkDefinitionList> project = LinkDefinitionSample();
    NBBytes bytes;
    {
        CNBRequestRetrieveLinkDefinitionListResp response;
        response.SetSessionId(2);
        response.LendDefinitions(project.get());
        EXPECT_TRUE(response.BorrowsObjects());
        response.PrepareBuffer();
        bytes = WireBytes(response);
    }
    NBWireBuilder wire = NBResponseWire(kMsgTypeRetrieveLinkDefinitionList, 2);
    // Exclusive 0, second flag 0, list present 1 with its bytes, and lock absent 0.
    wire.Byte(0).Byte(0).Byte(1).Append(NBRecordBytes(*project)).Byte(0);
    EXPECT_EQ(NBHexText(bytes), NBHexText(wire.Bytes()));
    ASSERT_EQ(project->GetCount(), 1u);

    std::unique_ptr<CNBRequest> read = NBReadThroughServerFactory(bytes, nullptr);
    auto& back = LinkDefinitionAs<CNBRequestRetrieveLinkDefinitionListResp>(read);
    // Only a held object that is not owned counts as lent. The list read here is owned, and the
    // absent lock does not count at all.
    EXPECT_FALSE(back.BorrowsObjects());
    ASSERT_NE(back.GetDefinitions(), nullptr);
    EXPECT_EQ(Text(back.GetDefinitions()->GetDefinitionAt(1)->GetName()), "Blocks");
    EXPECT_EQ(back.GetLock(), nullptr);

    CNBRequestSaveLinkDefinitionList save;
    save.SetDefinitions(LinkDefinitionSample());
    std::unique_ptr<CNBRequest> saved = NBReadBack(save);
    // Release moves the list out of the message, so it stays usable whatever happens to the
    // message afterwards.
    std::unique_ptr<CLinkDefinitionList> taken =
        LinkDefinitionAs<CNBRequestSaveLinkDefinitionList>(saved).ReleaseDefinitions();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->GetCount(), 1u);
}

// Another session's lock: exclusive and the second flag, no list, the lock
// ('ldfn' on record id 1, letters from the most significant byte).
TEST(LinkDefinitionMessages, LockedListAnswersTheHoldersLock) {
    CNBRequestRetrieveLinkDefinitionListResp response;
    response.SetLock(std::make_unique<CRecordLock>(kLinkDefinitionsLockRecordId,
                                                   kLockTypeLinkDefinitions, 17, 5));
    // No session id was set on this response, so the head carries -1.
    NBWireBuilder wire = NBResponseWire(kMsgTypeRetrieveLinkDefinitionList, -1);
    wire.Byte(0).Byte(0).Byte(0).Byte(1).Append(NBRecordBytes(*response.GetLock()));
    const NBBytes sent = WireBytes(response);
    EXPECT_EQ(NBHexText(sent), NBHexText(wire.Bytes()));
    // The lock type has 'l' in its highest byte, and a long goes out lowest byte first, so the
    // letters appear reversed. The value codes of the definition page are built the other way
    // round and therefore read forwards.
    EXPECT_TRUE(NBHasBytes(sent, "nfdl"));
    std::unique_ptr<CNBRequest> read = NBReadServerMessage(wire);
    auto& back = LinkDefinitionAs<CNBRequestRetrieveLinkDefinitionListResp>(read);
    EXPECT_EQ(back.GetDefinitions(), nullptr);
    ASSERT_NE(back.GetLock(), nullptr);
    EXPECT_EQ(back.GetLock()->GetRecordId(), 1);
}

TEST(LinkDefinitionMessages, BadFlagsAndHostileCountsAreRefused) {
    NBWireBuilder badFlag = NBResponseWire(kMsgTypeRetrieveLinkDefinitionList, 2);
    // A presence byte may be 0 or 1. The third byte here, after exclusive and the second flag, is
    // the list's.
    badFlag.Byte(1).Byte(0).Byte(2);
    NBExpectRefused(badFlag, "list flag 2");

    NBWireBuilder hostile = NBMessageWire(kMsgTypeSaveLinkDefinitionList, 0, 1);
    // The largest int32 passes a check for negative counts, yet no definition follows it. The
    // reader has to refuse such a count instead of trusting it.
    hostile.Byte(1).Long(0x7FFFFFFF);
    NBExpectRefused(hostile, "list of 2^31-1 definitions");

    NBWireBuilder values = NBMessageWire(kMsgTypeWebEditLinkDefinition, 0, 1);
    // Valid command, place and lock flags come first, so that the reader gets as far as the count
    // of the value list. Selection -1 follows, and then no values.
    values.Long(1).Long(0).Byte(1).Byte(1).Long(0x7FFFFFFF).Long(-1);
    NBExpectRefused(values, "2^31-1 values");
}

// The pages: warning, list page and definition page in wire order.
TEST(LinkDefinitionMessages, GoldenBytesOfThePages) {
    CNBReqWebEditLinkDefinitionWarningResp warning;
    warning.GetWarning() = nb_link_texts::kOnlyAddAndReorder;
    warning.SetLockFlags(true, false);
    EXPECT_EQ(NBHexText(WireBytes(warning)),
              NBHexText(NBResponseWire(kMsgTypeWebEditLinkDefinitionWarning, -1)
                            .Text(nb_link_texts::kOnlyAddAndReorder)
                            .Byte(1)
                            .Byte(0)
                            .Bytes()));

    CNBReqWebDispLinkDefinitionListResp list;
    list.GetFieldDisplayNames().Add("%DFUS_L%", "Issue", 1);
    list.GetDefinitions().InsertItem(-1, 1, "Blocks [][Active]");
    // The selection is an index from 0, while the item id is the definition's place from 1. The
    // first row therefore travels as selection 0 with id 1.
    list.GetDefinitions().SetSelection(0);
    list.SetFeatureFlags(0x41);
    list.GetLockDescription() = "kim since 10:02";
    NBWireBuilder listWire = NBResponseWire(kMsgTypeWebDispLinkDefinitionList, -1);
    listWire.Long(1).Text("%DFUS_L%").Text("Issue").Long(1);
    listWire.Long(1).Long(0).Long(1).Text("Blocks [][Active]");
    listWire.Short(0x41).Byte(0).Byte(0).Text("kim since 10:02");
    EXPECT_EQ(NBHexText(WireBytes(list)), NBHexText(listWire.Bytes()));

    std::unique_ptr<CLinkDefinitionList> sample = LinkDefinitionSample();
    CNBReqWebDispLinkDefinitionResp page;
    // The page holds its definition by value, so the sample is copied into it and not lent.
    page.GetDefinition().CopyFrom(*sample->GetDefinitionAt(1));
    page.SetFeatureFlags(3);
    page.SetPlace(1);
    page.SetLockFlags(true, true);
    NBWireBuilder pageWire = NBResponseWire(kMsgTypeWebDispLinkDefinition, -1);
    // The leading 0 is the count of an empty display name list, which has no selection after it as
    // a dropdown list would. Feature flags 3, place 1 and both lock flags follow.
    pageWire.Long(0).Short(3).Long(1).Byte(1).Byte(1);
    pageWire.Append(NBRecordBytes(*sample->GetDefinitionAt(1)));
    EXPECT_EQ(NBHexText(WireBytes(page)), NBHexText(pageWire.Bytes()));
    std::unique_ptr<CNBRequest> read = NBReadServerMessage(pageWire);
    auto& back = LinkDefinitionAs<CNBReqWebDispLinkDefinitionResp>(read);
    EXPECT_EQ(Text(back.GetDefinition().GetName()), "Blocks");
    EXPECT_NE(back.GetDefinition().GetBehaviors().FindBehavior(kLinkBehaviorClassWorkflow,
                                                               kLinkRelationParentRestricts,
                                                               kLinkChildrenClosedBeforeParent),
              nullptr);
}

// Which requests each link page answers; 309 and 312 never their own type.
TEST(LinkDefinitionMessages, PagesAnswerTheRequestsTheirPageLists) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CNBWebPageResponse>()> make;
        // Plain numbers instead of the header's constants, so that a changed constant value makes
        // the test fail.
        std::vector<int16_t> answers;
    };
    const Case cases[] = {
        {"warning",
         [] { return std::make_unique<CNBReqWebEditLinkDefinitionWarningResp>(); },
         {306, 305}},
        {"list page",
         [] { return std::make_unique<CNBReqWebDispLinkDefinitionListResp>(); },
         {307, 305, 308, 310}},
        {"definition page",
         [] { return std::make_unique<CNBReqWebDispLinkDefinitionResp>(); },
         {308, 311}},
        {"end of editing",
         [] { return std::make_unique<CNBReqWebEndEditLinkDefinitionListResp>(); },
         {308}},
    };
    for (const Case& c : cases) {
        // Tries each page against all the link definition type ids, so a type wrongly accepted
        // shows up as well as one wrongly left out.
        for (int16_t type : {293, 294, 295, 305, 306, 307, 308, 309, 310, 311, 312}) {
            CNBReqWebEditLinkDefinitionList request;
            request.SetSequence(12);
            request.SetSessionId(8);
            request.SetFlags(kMsgFlagCompressionAllowed);
            std::unique_ptr<CNBWebPageResponse> page = c.make();
            const int16_t own = page->GetType();
            // Takes sequence, session id and the compression flag from the request but must keep
            // the page's own type; the request here is a 308.
            page->CopyHeaderFrom(request);
            EXPECT_EQ(page->GetType(), own) << c.name;
            EXPECT_EQ(page->GetSequence(), 12) << c.name;
            EXPECT_EQ(page->GetSessionId(), 8) << c.name;
            EXPECT_TRUE(page->HasFlag(kMsgFlagCompressionAllowed)) << c.name;
            const bool listed =
                std::find(c.answers.begin(), c.answers.end(), type) != c.answers.end();
            EXPECT_EQ(page->IsResponseTo(LinkPageRequest(type, 12)), listed)
                << c.name << " to " << type;
            // Sequence 13 differs from the copied 12, so even a request of a listed type is not
            // the one being answered.
            EXPECT_FALSE(page->IsResponseTo(LinkPageRequest(type, 13))) << c.name;
        }
    }
}

}  // namespace

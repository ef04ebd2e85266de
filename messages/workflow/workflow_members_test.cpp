// Every message that carries the project's workflow, read as a peer reads
// it: the same message written without and with the workflow differs only at
// the workflow member, which a peer's reader takes in the form the member
// list names, and what follows it is what follows the absent member.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "messages/edit/issue_edit_messages.h"
#include "messages/events/event_entry_messages.h"
#include "messages/lists/record_list_messages.h"
#include "messages/message_wire_test_support.h"
#include "messages/session/logon_messages.h"
#include "messages/settings/preference_messages.h"
#include "messages/workflow/workflow_member_test_support.h"
#include "messages/workflow/workflow_messages.h"
#include "model/workflow/workflow_test_fixture.h"

namespace {

// The project's workflow: an inactive state, which only the full form sends.
struct NBProjectWorkflow {
    CWorkflowBuilder builder;
    NBProjectWorkflow() {
        builder.State(1, "Open");
        builder.State(2, "Retired", kStateAttributeOpen, false);
        builder.Event(10, "Assign", {1});
    }
    const CDefectWorkflow& Get() { return builder.Workflow(); }
};

struct NBWorkflowCarrier {
    const char* name;
    // The int32 record type before the workflow.
    bool typed;
    bool summary;
    // The message, with the workflow lent when one is given, prepared.
    std::function<std::unique_ptr<CNBRequest>(const CDefectWorkflow*)> make;
};

template <class T>
std::unique_ptr<CNBRequest> NBLendingMessage(const CDefectWorkflow* workflow) {
    auto message = std::make_unique<T>();
    if (workflow != nullptr) {
        message->m_workflow.Lend(workflow);
    }
    message->PrepareBuffer();
    return message;
}

// 7 and 21 send the workflow to web sessions among their web members.
template <class T>
std::unique_ptr<CNBRequest> NBWebListMessage(const CDefectWorkflow* workflow) {
    auto message = std::make_unique<T>();
    if (workflow != nullptr) {
        message->Web().LendWorkflow(workflow);
    }
    message->PrepareBuffer();
    return message;
}

std::unique_ptr<CNBRequest> NBSavedWorkflow(const CDefectWorkflow* workflow) {
    auto message = std::make_unique<CNBRequestSaveEditWorkflowResp>();
    message->m_nRecordType = kWorkflowRecordType;
    if (workflow != nullptr) {
        message->m_workflow.Lend(workflow);
    }
    message->PrepareBuffer();
    return message;
}

}  // namespace

TEST(WorkflowMembers, EveryCarrierSendsTheFormItsMemberListNames) {
    const NBWorkflowCarrier carriers[] = {
        {"4 logon", false, false, NBLendingMessage<CNBRequestLogonResp>},
        {"7 web issue list", true, false, NBWebListMessage<CNBRequestGetRecordListResp>},
        {"8 add and view", true, false, NBLendingMessage<CNBRequestLoadEditDefectResp>},
        {"21 web column headings", true, false,
         NBWebListMessage<CNBRequestLoadEditColumnHeadingsResp>},
        {"27 new event", false, true, NBLendingMessage<CNBRequestLoadAddDefectActionResp>},
        {"28 edit event", false, false, NBLendingMessage<CNBRequestEditDefectActionResp>},
        {"43 to-do entry", true, true, NBLendingMessage<CNBRequestLoadEditToDoResp>},
        {"180 SOAP session data", false, false, NBLendingMessage<CNBRequestSoapInfoResp>},
        {"205 saved workflow", false, false, NBSavedWorkflow},
        {"207 workflow definition", false, false,
         NBLendingMessage<CNBRequestDefectWorkflowDefinitionResp>},
    };
    NBProjectWorkflow project;
    for (const NBWorkflowCarrier& carrier : carriers) {
        SCOPED_TRACE(carrier.name);
        std::unique_ptr<CNBRequest> without = carrier.make(nullptr);
        std::unique_ptr<CNBRequest> with = carrier.make(&project.Get());
        const NBBytes absent = WireBytes(*without);
        const NBBytes present = WireBytes(*with);
        size_t at = 0;
        while (at < absent.size() && at < present.size() && absent[at] == present[at]) {
            ++at;
        }
        ASSERT_LT(at, absent.size());
        ASSERT_EQ(absent[at], 0) << "the absent workflow's presence byte";

        NBPeerWorkflow read = NBPeerReadWorkflowMember(present, at, carrier.typed);
        ASSERT_TRUE(read.workflow) << NBHexText(NBBytes(present.begin() + at, present.end()));
        EXPECT_NE(read.workflow->FindStateDefinition(1), nullptr);
        EXPECT_EQ(read.workflow->FindStateDefinition(2) == nullptr, carrier.summary);
        EXPECT_EQ(NBHexText(read.rest), NBHexText(NBBytes(absent.begin() + at + 1, absent.end())));

        // The message's own reader takes the peer's bytes back.
        int32_t answer = -1;
        std::unique_ptr<CNBRequest> back = NBReadThroughServerFactory(present, &answer);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(answer, 0);
        EXPECT_EQ(NBHexText(WireBytes(*back)), NBHexText(present));

        // Only issues have a workflow: another record type refuses the message.
        if (carrier.typed) {
            NBBytes other = present;
            NBWireBuilder user;
            user.Long(NBKindCode("user"));
            std::copy(user.Bytes().begin(), user.Bytes().end(), other.begin() + at + 1);
            answer = -1;
            NBReadThroughServerFactory(other, &answer);
            EXPECT_EQ(answer, kMessageReadRefused);
        }
    }
}

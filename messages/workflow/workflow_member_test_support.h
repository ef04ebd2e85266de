#pragma once
// A peer's reading of the workflow member of a message, as the member lists
// give it: presence byte 1; the int32 record type 'dfct' where the list
// names one before the workflow; then the workflow's own form (or its
// summary form), which begins with the record type again, read by the
// workflow's reader alone. The message's own reader plays no part.
//
//     NBPeerWorkflow read = NBPeerReadWorkflowMember(bytes, at, /*typed=*/true);
//     ASSERT_TRUE(read.workflow);               // the member read so
//     EXPECT_EQ(read.rest, bytesAfterTheMember);

#include <cstddef>
#include <memory>

#include "common/req_buffer.h"
#include "common/wire/message_test_support.h"
#include "common/wire_test_builder.h"
#include "model/items/tracked_item.h"
#include "model/workflow/defect_workflow.h"

struct NBPeerWorkflow {
    // Null when the bytes at the member do not read as the form asked for.
    std::unique_ptr<CDefectWorkflow> workflow;
    // The bytes after the member.
    NBBytes rest;
};

inline NBPeerWorkflow NBPeerReadWorkflowMember(const NBBytes& bytes, size_t at, bool typed) {
    NBPeerWorkflow read;
    if (at >= bytes.size()) {
        return read;
    }
    CNBReqBuffer buffer;
    NBWireBuilder().Raw(bytes.data() + at, bytes.size() - at).LoadInto(buffer);
    if (buffer.ReadByte() != 1 || (typed && buffer.ReadLong() != kItemKindDefect)) {
        return read;
    }
    auto workflow = std::make_unique<CDefectWorkflow>();
    // A workflow cut short reads as zeros; the rest then shows it.
    if (!workflow->ReadMembersFromReqBuffer(buffer) ||
        workflow->GetRecordType() != kItemKindDefect) {
        return read;
    }
    read.rest.assign(bytes.end() - buffer.GetRemaining(), bytes.end());
    read.workflow = std::move(workflow);
    return read;
}

// The member as a peer writes it, around the workflow's own bytes (or its
// summary's).
inline NBBytes NBWorkflowMemberWire(const NBBytes& workflowBytes, bool typed) {
    NBWireBuilder b;
    b.Byte(1);
    if (typed) {
        b.Long(kItemKindDefect);
    }
    return b.Append(workflowBytes).Bytes();
}

/*
 * Carries user conflicts, and lists of them, through request buffers for sending and copying. A
 * list is written as counted entries and read back by ReadFromReqBuffer, which ends up either
 * complete or empty. The client form differs only in the method that writes each entry. Both
 * CopyFrom methods write the source into a temporary buffer, rewind it and read it back, so a copy
 * holds what the wire form carries.
 */
#include "model/users/user_conflict.h"

#include <utility>

#include "common/req_buffer.h"
#include "model/items/wire_copy.h"

bool CNBUserConflict::WriteMembersForClient(CNBReqBuffer& buffer) const {
    CNBArchiveWriter writer(buffer);
    // The cast lets this const method call the non-const Members; the writer must therefore leave
    // the members unchanged.
    const_cast<CNBUserConflict*>(this)->Members(writer, true);
    return writer.Ok();
}

std::unique_ptr<CNBUserConflict> CNBUserConflict::CreateCopy() const {
    return NBCopyThroughWire(*this);
}

void CNBUserConflict::CopyFrom(const CNBUserConflict& other) {
    if (&other == this) {
        return;
    }
    CNBReqBuffer buffer;
    other.WriteMembersToReqBuffer(buffer);
    // Writing leaves the position behind the last byte, so without the rewind the read would not
    // start at the members.
    buffer.RewindToBody();
    ReadMembersFromReqBuffer(buffer);
}

void CNBUserConflict::SetResolution(int32_t kind, const char* loginName, const char* firstName,
                                    const char* lastName, int32_t mergeMode) {
    m_resolution.SetKind(kind);
    // Only the values that belong to the kind are passed on; for other kinds the name and merge
    // arguments are ignored.
    if (kind == kUserResolutionNewNames) {
        m_resolution.SetLoginName(loginName);
        m_resolution.SetFirstName(firstName);
        m_resolution.SetLastName(lastName);
    } else if (kind == kUserResolutionMerge) {
        m_resolution.SetMergeMode(mergeMode);
    }
}

bool CNBUserConflictList::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    WriteCountedEntries(buffer, [](const CNBUserConflict& conflict, CNBReqBuffer& out) {
        conflict.WriteMembersToReqBuffer(out);
    });
    return true;
}

bool CNBUserConflictList::WriteToReqBuffer(const CNBUserConflictList* list, CNBReqBuffer& buffer) {
    if (!list) {
        // A count of -1 marks a null list, as distinct from 0 for an empty one; ReadFromReqBuffer
        // answers it with false and an empty list.
        buffer.WriteLong(-1);
        return true;
    }
    return list->WriteToReqBuffer(buffer);
}

bool CNBUserConflictList::WriteForClient(CNBReqBuffer& buffer) const {
    WriteCountedEntries(buffer, [](const CNBUserConflict& conflict, CNBReqBuffer& out) {
        conflict.WriteMembersForClient(out);
    });
    return true;
}

bool CNBUserConflictList::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    EmptyListAndDeleteContents();
    const int32_t count = buffer.ReadLong();
    // Checked before Reserve, so a count larger than the remaining bytes could fill does not lead
    // to a huge allocation.
    if (count < 0 || !buffer.CanHold(count, CNBUserConflict::kMinWireBytes)) {
        return false;
    }
    Reserve(static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        auto conflict = std::make_unique<CNBUserConflict>();
        if (!conflict->ReadMembersFromReqBuffer(buffer)) {
            // The rest of the message is out of step.
            EmptyListAndDeleteContents();
            return false;
        }
        Append(std::move(conflict));
    }
    return true;
}

void CNBUserConflictList::CopyFrom(const CNBUserConflictList& other) {
    if (&other == this) {
        return;
    }
    CNBReqBuffer buffer;
    other.WriteToReqBuffer(buffer);
    buffer.RewindToBody();
    ReadFromReqBuffer(buffer);
}

std::unique_ptr<CNBUserConflictList> CNBUserConflictList::CreateCopy() const {
    auto copy = std::make_unique<CNBUserConflictList>();
    copy->CopyFrom(*this);
    return copy;
}

/*
 * Moves lists of file records and of project path records through request buffers and copies them.
 * Both lists are written as a count followed by the records, with -1 in place of the count for a
 * null list. Reading goes through ReadCountedRecords into a local vector, and the records join the
 * list only once it succeeds, so a refused count leaves the list as it was. Positions in both
 * lists run from 1.
 */
#include "model/items/scc_file_record.h"

#include <vector>

#include "common/req_buffer.h"

namespace {

// Reads count records of T into `out` (count checked against the message
// first); false for -1 and for a refused count, the position then back where
// it was.
template <class T>
bool ReadCountedRecords(CNBReqBuffer& buffer, int32_t minBytes,
                        std::vector<std::unique_ptr<T>>& out) {
    const int32_t start = buffer.GetPosition();
    const int32_t count = buffer.ReadLong();
    // The static writers send -1 for a null list. The count stays consumed here, so the caller can
    // read on with whatever follows, though it gets the same false as for a refused count.
    if (count == -1) {
        return false;
    }
    // Has to come before the reserve, so that a count the message cannot hold never decides how
    // much memory is asked for.
    if (!buffer.CanHold(count, minBytes)) {
        buffer.SetPosition(start);
        return false;
    }
    out.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        auto record = std::make_unique<T>();
        record->ReadMembersFromReqBuffer(buffer);
        out.push_back(std::move(record));
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------- file record

SCCFileRecord::SCCFileRecord(const SCCFileRecord& other) : CItemWithDBRecordId() {
    // The base part starts fresh and Assign takes only the name, revision and date, so the new
    // record does not get the other's record id.
    Assign(other);
}

std::unique_ptr<SCCFileRecord> SCCFileRecord::CreateCopy() const {
    CNBReqBuffer buffer;
    WriteMembersToReqBuffer(buffer);
    // Without going back to the start of the body, the read would begin behind the bytes just
    // written.
    buffer.RewindToBody();
    auto copy = std::make_unique<SCCFileRecord>();
    copy->ReadMembersFromReqBuffer(buffer);
    return copy;
}

void SCCFileRecord::Assign(const SCCFileRecord& other) {
    m_strFileName.AssignString(other.m_strFileName);
    m_strRevisionFixed.AssignString(other.m_strRevisionFixed);
    m_dateFixed.Assign(other.m_dateFixed);
}

// Adding "1.2" and then "1.3" to an empty text gives "1.2, 1.3". An empty text added to a filled
// one still brings its separator.
void SCCFileRecord::AppendRevisionText(const char* text) {
    if (!m_strRevisionFixed.IsEmpty()) {
        m_strRevisionFixed.Append(", ");
    }
    m_strRevisionFixed.Append(text);
}

// ---------------------------------------------------------------- file list

bool SCCFileList::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    buffer.WriteLong(static_cast<int32_t>(GetCount()));
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        GetAt(i)->WriteMembersToReqBuffer(buffer);
    }
    return true;
}

bool SCCFileList::WriteToReqBuffer(const SCCFileList* list, CNBReqBuffer& buffer) {
    // Keeps a null list (-1) apart from an empty one (0): ReadFromReqBuffer returns false for the
    // first and true for the second.
    if (!list) {
        buffer.WriteLong(-1);
        return true;
    }
    return list->WriteToReqBuffer(buffer);
}

bool SCCFileList::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    std::vector<std::unique_ptr<SCCFileRecord>> records;
    if (!ReadCountedRecords(buffer, SCCFileRecord::kMinWireBytes, records)) {
        return false;
    }
    // The records are added behind those already held. A caller that wants to replace the content
    // must empty the list first.
    Reserve(static_cast<uint32_t>(records.size()));
    for (auto& record : records) {
        Append(std::move(record));
    }
    return true;
}

// The first match wins if ids repeat. The position is optional and is set to 0 when nothing is
// found, which no entry can have.
SCCFileRecord* SCCFileList::FindFileByRecordID(int32_t id, ArrayIndexT* position) const {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        if (GetAt(i)->GetRecordID() == id) {
            if (position) {
                *position = i;
            }
            return GetAt(i);
        }
    }
    if (position) {
        *position = 0;
    }
    return nullptr;
}

SCCFileRecord* SCCFileList::FindFileByName(const char* name, ArrayIndexT* position) const {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        if (GetAt(i)->GetFileName().Compare(name, false) == 0) {
            if (position) {
                *position = i;
            }
            return GetAt(i);
        }
    }
    if (position) {
        *position = 0;
    }
    return nullptr;
}

void SCCFileList::CopyFrom(const SCCFileList& other) {
    // Copying a list onto itself must stop here, because DeleteAll would destroy the records about
    // to be copied.
    if (&other == this) {
        return;
    }
    DeleteAll();
    Reserve(other.GetCount());
    for (ArrayIndexT i = 1; i <= other.GetCount(); ++i) {
        Append(other.GetAt(i)->CreateCopy());
    }
}

// ---------------------------------------------------------------- project paths

bool SCCIProjectPathRecord::WriteMembersWithFlag(CNBReqBuffer& buffer, bool withRecordPart) const {
    CNBArchiveWriter writer(buffer);
    // The cast is needed because MembersWithFlag is not const; the archive handed to it is a
    // writer.
    const_cast<SCCIProjectPathRecord*>(this)->MembersWithFlag(writer, withRecordPart);
    return writer.Ok();
}

bool SCCIProjectPathRecordList::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    buffer.WriteLong(static_cast<int32_t>(GetCount()));
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        // The flag belongs to the list, so its records are all written in the same form, with or
        // without the record part.
        GetAt(i)->WriteMembersWithFlag(buffer, m_bWithRecordPart);
    }
    return true;
}

bool SCCIProjectPathRecordList::WriteToReqBuffer(const SCCIProjectPathRecordList* list,
                                                 CNBReqBuffer& buffer) {
    if (!list) {
        buffer.WriteLong(-1);
        return true;
    }
    return list->WriteToReqBuffer(buffer);
}

bool SCCIProjectPathRecordList::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    std::vector<std::unique_ptr<SCCIProjectPathRecord>> records;
    if (!ReadCountedRecords(buffer, SCCIProjectPathRecord::kMinWireBytes, records)) {
        return false;
    }
    Reserve(static_cast<uint32_t>(records.size()));
    for (auto& record : records) {
        Append(std::move(record));
    }
    return true;
}

void SCCIProjectPathRecordList::CopyFrom(const SCCIProjectPathRecordList* other) {
    // A null source leaves this list unchanged, whereas an empty one clears it.
    if (!other || other == this) {
        return;
    }
    // Needed because ReadFromReqBuffer appends. The copy is made by writing the other list to a
    // buffer and reading it back from the start of the body.
    DeleteAll();
    CNBReqBuffer buffer;
    other->WriteToReqBuffer(buffer);
    buffer.RewindToBody();
    ReadFromReqBuffer(buffer);
}

/*
 * Moves list-window columns and the choices of a settings page to and from a wire buffer, and
 * merges one column list into another. Cloning a column uses the same wire form as sending it, so
 * a member added to the column's member template is sent, read and cloned alike. A merge first
 * patches widths in the incoming list and then replaces this list with copies of it. Readers empty
 * their target before reading, and leave it empty or reset when they refuse a message.
 */
#include "model/fields/column_attribute.h"

#include "common/req_buffer.h"

std::unique_ptr<CColumnAttribute> CColumnAttribute::Clone() const {
    CNBReqBuffer buffer;
    WriteToReqBuffer(buffer);
    buffer.RewindToBody();
    auto copy = std::make_unique<CColumnAttribute>();
    if (!copy->ReadFromReqBuffer(buffer)) {
        return nullptr;
    }
    return copy;
}

// ---------------------------------------------------------------- CColumnAttributeList

bool CColumnAttributeList::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    buffer.WriteLong(static_cast<int32_t>(GetCount()));
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        GetAt(i)->WriteToReqBuffer(buffer);
    }
    return true;
}

bool CColumnAttributeList::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    DeleteAll();
    int32_t count = buffer.ReadLong();
    // The count is tested before Reserve uses it, so neither a negative number nor one beyond the
    // bytes at hand can size an allocation.
    if (count < 0 || !buffer.CanHold(count, CColumnAttribute::kWireBytes)) {
        return false;
    }
    Reserve(static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        auto column = std::make_unique<CColumnAttribute>();
        if (!column->ReadFromReqBuffer(buffer) || !Append(std::move(column))) {
            // A column that fails part way also discards the ones already read, so a refused
            // message never leaves half a list.
            DeleteAll();
            return false;
        }
    }
    return true;
}

bool CColumnAttributeList::AddColumn(int32_t columnId, int16_t width) {
    return Append(std::make_unique<CColumnAttribute>(columnId, width));
}

bool CColumnAttributeList::GetColumnAt(ArrayIndexT index, int32_t& columnId, int16_t& width) const {
    columnId = 0;
    width = 0;
    if (index == 0 || index > GetCount()) {
        return false;
    }
    const CColumnAttribute* column = GetAt(index);
    columnId = column->GetColumnId();
    width = column->GetWidth();
    return true;
}

CColumnAttribute* CColumnAttributeList::FindColumn(int32_t columnId) const {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        if (GetAt(i)->GetColumnId() == columnId) {
            return GetAt(i);
        }
    }
    return nullptr;
}

bool CColumnAttributeList::ContainsColumn(int32_t columnId) const {
    return FindColumn(columnId) != nullptr;
}

bool CColumnAttributeList::CopyFrom(const CColumnAttributeList& other) {
    // DeleteAll below would destroy the source if a list were copied onto itself.
    if (&other == this) {
        return true;
    }
    DeleteAll();
    Reserve(other.GetCount());
    for (ArrayIndexT i = 1; i <= other.GetCount(); ++i) {
        if (!Append(other.GetAt(i)->Clone())) {
            return false;
        }
    }
    return true;
}

bool CColumnAttributeList::MergeFrom(CColumnAttributeList& other) {
    for (ArrayIndexT i = 1; i <= other.GetCount(); ++i) {
        CColumnAttribute* column = other.GetAt(i);
        // Widths have to be looked up before CopyFrom, which empties this list. A column not found
        // here keeps the width it came with.
        if (const CColumnAttribute* kept = FindColumn(column->GetColumnId())) {
            column->SetWidth(kept->GetWidth());
        }
    }
    return CopyFrom(other);
}

// ---------------------------------------------------------------- CDisplaySettingsDispInfo

void CDisplaySettingsDispInfo::Reset() {
    m_nId = 0;
    m_recordTypes.RemoveAll();
    m_filters.RemoveAll();
    m_fields.RemoveAll();
    m_columns.RemoveAll();
    m_bValid = true;
}

bool CDisplaySettingsDispInfo::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    CNBArchiveWriter writer(buffer);
    // Members() is shared with the reader, so it cannot be const.
    return const_cast<CDisplaySettingsDispInfo*>(this)->Members(writer);
}

bool CDisplaySettingsDispInfo::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    // The carriers' readers append.
    Reset();
    CNBArchiveReader reader(buffer);
    // Members answers only for the four lists, so the reader's own state is asked as well.
    if (Members(reader) && reader.Ok()) {
        return true;
    }
    Reset();
    return false;
}

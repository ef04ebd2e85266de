/*
 * Keeps a user's display preferences: one block per kind of list (filter, sort, quick links,
 * events, columns) plus general options. CDisplaySettings reaches the blocks only through
 * GetListWindowAttribute, which CUserDisplaySettings answers from a table of kinds parallel to its
 * array of blocks. Reading, writing and copying whole objects go through Members() and a request
 * buffer, and a refused read ends in a reset to the defaults. CConversionUserDisplaySettings adds
 * notification flags and three filters, and passes import codes it doesn't know to its base.
 */
#include "model/users/display_settings.h"

#include "common/req_buffer.h"
#include "model/items/tracked_item.h"

namespace {

// T is the static type of the caller's *this, and it decides whose Members() runs. That is why
// each settings class has its own thin wrappers around these templates instead of inheriting them.
template <class T>
bool WriteForm(const T& self, CNBReqBuffer& buffer, bool forClient) {
    CNBArchiveWriter writer(buffer);
    // Members() is shared with the reader, so it cannot be const.
    return const_cast<T&>(self).Members(writer, forClient);
}

// A refused block leaves the object as constructed rather than half read.
template <class T>
bool ReadForm(T& self, CNBReqBuffer& buffer) {
    CNBArchiveReader reader(buffer);
    // Both conditions count: Members() must accept the content and the reader must still be in
    // order at the end.
    if (self.Members(reader) && reader.Ok()) {
        return true;
    }
    self.ResetAll();
    return false;
}

// What a client sent back: a placeholder keeps the stored password.
template <class T>
bool ReadFormFromClient(T& self, CNBReqBuffer& buffer) {
    // Has to be taken before ReadForm, which overwrites the password.
    const CNBString stored(self.GetSccPassword());
    if (!ReadForm(self, buffer)) {
        return false;
    }
    // Begins with the stored password and gives it up only for a real one. If the client sends the
    // placeholder back, the stored text is put back into the object; if it sends a new text, that
    // one stays.
    CNBString password(stored);
    password.AssignUnlessPlaceholder(self.GetSccPassword());
    self.SetSccPassword(password.GetText());
    return true;
}

// A column id with its starting width. SetDefaultColumns skips entries with id 0.
struct DefaultColumn {
    int32_t m_nColumnId;
    int16_t m_nWidth;
};

// The default columns of one list kind. The pointer is borrowed from one of the constant arrays
// below, which live as long as the program.
struct DefaultColumnSet {
    int32_t m_nListKind;
    const DefaultColumn* m_pColumns;
    int32_t m_nCount;
};

// Order matters in these tables: columns are added to the list as they stand here, so tasks get 1,
// 2, 4, 5 and then 3.
constexpr DefaultColumn kIssueColumns[] = {{1, 32}, {2, 234}, {4, 112}, {5, 78}, {6, 102}};
constexpr DefaultColumn kCustomerColumns[] = {{1, 276}, {5, 138}, {9, 138}, {10, 40}};
constexpr DefaultColumn kUserColumns[] = {{1, 276}, {2, 138}, {11, 52}};
constexpr DefaultColumn kGroupColumns[] = {{1, 128}, {2, 372}, {3, 120}};
constexpr DefaultColumn kTestConfigColumns[] = {{1, 292}, {2, 88}, {3, 88}};
constexpr DefaultColumn kReportColumns[] = {{1, 120}, {2, 252}, {3, 80}};
constexpr DefaultColumn kFilterColumns[] = {{1, 120}, {2, 332}};
constexpr DefaultColumn kTaskColumns[] = {{1, 44}, {2, 36}, {4, 234}, {5, 112}, {3, 78}};

// Takes the count from the array's type, so it can't drift from the table: kIssueColumns gives 5,
// kTaskColumns 5, kFilterColumns 2. Since only a pointer is kept, the array must have static
// lifetime.
template <size_t N>
constexpr DefaultColumnSet Columns(int32_t kind, const DefaultColumn (&columns)[N]) {
    return {kind, columns, static_cast<int32_t>(N)};
}

// Entries are matched to their list by kind, so their order here is free, unlike that of
// kListKinds.
constexpr DefaultColumnSet kDefaultColumns[] = {
    Columns(NBKindCode("dfct"), kIssueColumns),      Columns(NBKindCode("cust"), kCustomerColumns),
    Columns(NBKindCode("user"), kUserColumns),       Columns(NBKindCode("ugrp"), kGroupColumns),
    Columns(NBKindCode("scfg"), kTestConfigColumns), Columns(NBKindCode("rprt"), kReportColumns),
    Columns(NBKindCode("dflt"), kFilterColumns),     Columns(NBKindCode("task"), kTaskColumns),
};

// Links an import code to the single bit it switches in the notification flags.
struct NotificationFlagCode {
    int32_t m_nCode;
    int32_t m_nBit;
};

// Each code has a bit of its own. The values have gaps, such as 0x4 and 0x8, and importing never
// touches the bits in between.
constexpr NotificationFlagCode kNotificationFlagCodes[] = {
    {NBKindCode("MLAS"), 0x1},     {NBKindCode("MLMS"), 0x2},       {NBKindCode("MLND"), 0x10},
    {NBKindCode("MLMA"), 0x20},    {NBKindCode("MLAA"), 0x40},      {NBKindCode("MLDN"), 0x80},
    {NBKindCode("MLED"), 0x1000},  {NBKindCode("MLMC"), 0x2000},    {NBKindCode("MLAC"), 0x4000},
    {NBKindCode("MLCM"), 0x8000},  {NBKindCode("MLSC"), 0x10000},   {NBKindCode("MLDA"), 0x20000},
    {NBKindCode("MLDC"), 0x40000}, {NBKindCode("MLMR"), 0x1000000}, {NBKindCode("MLNR"), 0x2000000},
};

// The one code whose bit means the opposite of its imported value.
constexpr int32_t kInvertedFlagCode = NBKindCode("MLCM");

// Applies to the first list window only, whereas the quick links value below goes to every window.
constexpr int32_t kNewUserSortField = 2;
constexpr int32_t kNewUserQuickLinks = 4;

}  // namespace

// ---------------------------------------------------------------- CListWindowAttribute

bool CListWindowAttribute::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    CNBArchiveWriter writer(buffer);
    return const_cast<CListWindowAttribute*>(this)->Members(writer);
}

bool CListWindowAttribute::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    // The old columns go first, so that after a successful read the list holds only what the
    // message brought.
    m_columns.EmptyListAndDeleteContents();
    CNBArchiveReader reader(buffer);
    if (Members(reader) && reader.Ok()) {
        return true;
    }
    // A refused message may have filled some members already; the reset keeps a mix of old and new
    // values from remaining.
    Reset();
    return false;
}

// Here -1 stands for no filter and no secondary sort, while sort fields count from 1. Quick links
// start at 0; CUserDisplaySettings::ResetAll raises them afterwards.
void CListWindowAttribute::Reset() {
    m_nFilterId = -1;
    m_nPrimarySortField = 1;
    m_nSecondarySortField = -1;
    m_nSortOrder = 1;
    m_nQuickLinks = 0;
    m_eventIds.RemoveAllItems();
    m_columns.EmptyListAndDeleteContents();
}

// Copies by writing the block and reading it back, so the copy covers exactly what Members()
// covers. If the read is refused, the target is left reset and the answer is false.
bool CListWindowAttribute::CopyTo(CListWindowAttribute& other) const {
    if (&other == this) {
        return true;
    }
    CNBReqBuffer buffer;
    WriteMembersToReqBuffer(buffer);
    // Writing leaves the position at the end; without going back there would be nothing to read.
    buffer.RewindToBody();
    return other.ReadMembersFromReqBuffer(buffer);
}

// ---------------------------------------------------------------- CDisplaySettings

int32_t CDisplaySettings::GetFilterID(int32_t listKind) const {
    const CListWindowAttribute* block = GetListWindowAttribute(listKind);
    return block ? block->GetFilterID() : 0;
}

// An unknown kind is ignored without notice, as in the other setters below.
void CDisplaySettings::SetFilterID(int32_t listKind, int32_t id) {
    if (CListWindowAttribute* block = GetListWindowAttribute(listKind)) {
        block->SetFilterID(id);
    }
}

int32_t CDisplaySettings::GetPrimarySortField(int32_t listKind) const {
    const CListWindowAttribute* block = GetListWindowAttribute(listKind);
    return block ? block->GetPrimarySortField() : 0;
}

void CDisplaySettings::SetPrimarySortField(int32_t listKind, int32_t field) {
    if (CListWindowAttribute* block = GetListWindowAttribute(listKind)) {
        block->SetPrimarySortField(field);
    }
}

// Answers 0 for an unknown kind but -1 for a block just reset, so callers can tell the two apart.
int32_t CDisplaySettings::GetSecondarySortField(int32_t listKind) const {
    const CListWindowAttribute* block = GetListWindowAttribute(listKind);
    return block ? block->GetSecondarySortField() : 0;
}

void CDisplaySettings::SetSecondarySortField(int32_t listKind, int32_t field) {
    if (CListWindowAttribute* block = GetListWindowAttribute(listKind)) {
        block->SetSecondarySortField(field);
    }
}

void CDisplaySettings::SetSortOrder(int32_t listKind, int16_t order) {
    if (CListWindowAttribute* block = GetListWindowAttribute(listKind)) {
        block->SetSortOrder(order);
    }
}

void CDisplaySettings::SetQuickLinks(int32_t listKind, int32_t value) {
    if (CListWindowAttribute* block = GetListWindowAttribute(listKind)) {
        block->SetQuickLinks(value);
    }
}

// Hands out the block's own list, so changes through the pointer take effect at once. It stays
// owned by the settings; null means the kind is unknown.
CAdvDynamicArray* CDisplaySettings::GetEventList(int32_t listKind) {
    CListWindowAttribute* block = GetListWindowAttribute(listKind);
    return block ? &block->GetEventList() : nullptr;
}

CColumnAttributeList* CDisplaySettings::GetColumnAttributeList(int32_t listKind) {
    CListWindowAttribute* block = GetListWindowAttribute(listKind);
    return block ? &block->GetColumnAttributeList() : nullptr;
}

const CColumnAttributeList* CDisplaySettings::GetColumnAttributeList(int32_t listKind) const {
    const CListWindowAttribute* block = GetListWindowAttribute(listKind);
    return block ? &block->GetColumnAttributeList() : nullptr;
}

// False either for an unknown kind, with the target untouched, or for a failed copy, with the
// target reset.
bool CDisplaySettings::CopyListWindowAttribute(int32_t listKind,
                                               CListWindowAttribute& target) const {
    const CListWindowAttribute* block = GetListWindowAttribute(listKind);
    return block && block->CopyTo(target);
}

// Takes the column over in any case. For an unknown kind it is never moved on, so it is destroyed
// when the call returns and the answer is false.
bool CDisplaySettings::AddColumnAttribute(int32_t listKind,
                                          std::unique_ptr<CColumnAttribute> column) {
    CColumnAttributeList* columns = GetColumnAttributeList(listKind);
    return columns && columns->Append(std::move(column));
}

// ---------------------------------------------------------------- CUserDisplaySettings

const int32_t CUserDisplaySettings::kListKinds[kListWindowCount] = {
    NBKindCode("dfct"), NBKindCode("cust"), NBKindCode("user"), NBKindCode("ugrp"),
    NBKindCode("scfg"), NBKindCode("rprt"), NBKindCode("dflt"), NBKindCode("task"),
};

// Only this class's part can be set here, because a derived object's own members don't exist yet
// while its base is being constructed.
CUserDisplaySettings::CUserDisplaySettings() {
    CUserDisplaySettings::ResetAll();
}

// Sets the state of a new user. It is also where a refused read ends up, so a member added to the
// class needs its starting value here.
void CUserDisplaySettings::ResetAll() {
    CItemWithDBRecordId::Reset();
    for (CListWindowAttribute& block : m_listWindows) {
        block.Reset();
        // Must follow Reset(), which puts the quick links back to 0.
        block.SetQuickLinks(kNewUserQuickLinks);
    }
    // Index 0 is the "dfct" window, the first entry of kListKinds. The line has to come after the
    // loop, or Reset() would turn the field back to 1.
    m_listWindows[0].SetPrimarySortField(kNewUserSortField);
    m_bPlaySound = true;
    m_bShowDialog = false;
    m_bDoubleClickEdits = true;
    m_nNameOrder = 1;
    m_bAssignmentInStatus = true;
    m_nRecordsPerPage = 20;
    m_bGreyClosed = true;
    m_bWarnFieldRelation = true;
    m_nAfterAdd = kAfterAddKeepPopups;
    m_strSccUserName.Assign("");
    m_strSccPassword.Assign("");
    m_strSccProjectName.Assign("");
    m_strSccDatabasePath.Assign("");
    m_nWebTimeZoneOption = kWebTimeZoneServer;
    m_nWebTimeZoneOffset = 0;
}

// The form without the client switch; CopyTo uses it too, so a copy carries the members as they
// are.
bool CUserDisplaySettings::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    return WriteForm(*this, buffer, false);
}

bool CUserDisplaySettings::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    return ReadForm(*this, buffer);
}

bool CUserDisplaySettings::WriteMembersForClient(CNBReqBuffer& buffer) const {
    return WriteForm(*this, buffer, true);
}

// Differs from the plain read only in the password, which survives when the client returns the
// placeholder.
bool CUserDisplaySettings::ReadMembersFromClient(CNBReqBuffer& buffer) {
    return ReadFormFromClient(*this, buffer);
}

// Replaces whatever columns the lists have. ResetAll leaves the lists empty, so a new user has no
// columns until this is called.
void CUserDisplaySettings::SetDefaultColumns() {
    for (const DefaultColumnSet& set : kDefaultColumns) {
        CColumnAttributeList* columns = GetColumnAttributeList(set.m_nListKind);
        // A kind this object has no window for is passed over.
        if (!columns) {
            continue;
        }
        columns->EmptyListAndDeleteContents();
        for (int32_t i = 0; i < set.m_nCount; ++i) {
            if (set.m_pColumns[i].m_nColumnId != 0) {
                columns->AddColumn(set.m_pColumns[i].m_nColumnId, set.m_pColumns[i].m_nWidth);
            }
        }
    }
}

// Position i in kListKinds belongs to m_listWindows[i], so both must keep the same order and
// length. Null for an unknown kind is what the CDisplaySettings accessors turn into 0, false or no
// action.
CListWindowAttribute* CUserDisplaySettings::GetListWindowAttribute(int32_t listKind) {
    for (int32_t i = 0; i < kListWindowCount; ++i) {
        if (kListKinds[i] == listKind) {
            return &m_listWindows[i];
        }
    }
    return nullptr;
}

int32_t CUserDisplaySettings::SetFieldFromImportCode(int32_t code, const CNBString& text) {
    // An empty text answers 3 and leaves the number as it was. An unknown code answers 1 whatever
    // its text.
    const int32_t answer = text.IsEmpty() ? 3 : 0;
    if (code == NBKindCode("TZOP")) {
        if (!text.IsEmpty()) {
            m_nWebTimeZoneOption = static_cast<int16_t>(text.ToLong());
        }
        return answer;
    }
    if (code == NBKindCode("TZOF")) {
        if (!text.IsEmpty()) {
            m_nWebTimeZoneOffset = text.ToLong();
        }
        return answer;
    }
    return 1;
}

// Copies the options and texts but neither the record id nor the list windows, which
// CopyListWindowsTo handles. A new option has to be added here by hand, as this copy doesn't go
// through Members().
void CUserDisplaySettings::CopyValues(const CUserDisplaySettings& other) {
    if (&other == this) {
        return;
    }
    m_bPlaySound = other.m_bPlaySound;
    m_bShowDialog = other.m_bShowDialog;
    m_bDoubleClickEdits = other.m_bDoubleClickEdits;
    m_nNameOrder = other.m_nNameOrder;
    m_bAssignmentInStatus = other.m_bAssignmentInStatus;
    m_nRecordsPerPage = other.m_nRecordsPerPage;
    m_bGreyClosed = other.m_bGreyClosed;
    m_bWarnFieldRelation = other.m_bWarnFieldRelation;
    m_nAfterAdd = other.m_nAfterAdd;
    m_strSccUserName.AssignString(other.m_strSccUserName);
    m_strSccPassword.AssignString(other.m_strSccPassword);
    m_strSccProjectName.AssignString(other.m_strSccProjectName);
    m_strSccDatabasePath.AssignString(other.m_strSccDatabasePath);
    m_nWebTimeZoneOption = other.m_nWebTimeZoneOption;
    m_nWebTimeZoneOffset = other.m_nWebTimeZoneOffset;
}

bool CUserDisplaySettings::CopyListWindowsTo(CUserDisplaySettings& other) const {
    bool ok = true;
    for (int32_t i = 0; i < kListWindowCount; ++i) {
        // The copy stands before "&& ok" on purpose: the other way round, one failure would skip
        // all windows after it. So if window 2 fails, windows 3 to 7 are still copied and the
        // answer is false.
        ok = m_listWindows[i].CopyTo(other.m_listWindows[i]) && ok;
    }
    return ok;
}

// Drops the columns only; filters, sort settings and events stay.
void CUserDisplaySettings::ClearColumnLists() {
    for (CListWindowAttribute& block : m_listWindows) {
        block.GetColumnAttributeList().EmptyListAndDeleteContents();
    }
}

bool CUserDisplaySettings::CopyTo(CUserDisplaySettings& other) const {
    if (&other == this) {
        return true;
    }
    CNBReqBuffer buffer;
    // The class name is spelled out here and in the read below to switch off virtual dispatch. For
    // a CConversionUserDisplaySettings object both ends then use the shorter base form; if only
    // one did, the bytes would no longer match the reader.
    CUserDisplaySettings::WriteMembersToReqBuffer(buffer);
    buffer.RewindToBody();
    return other.CUserDisplaySettings::ReadMembersFromReqBuffer(buffer);
}

// ---------------------------------------------------------------- CConversionUserDisplaySettings

void CConversionUserDisplaySettings::ResetAll() {
    // The base resets its part first, then come the members added here. ReadForm ends up in this
    // version when T is this class.
    CUserDisplaySettings::ResetAll();
    m_nNotificationFlags = kDefaultNotificationFlags;
    m_nFilterS = 0;
    m_nFilterA = 0;
    m_nFilterC = 0;
}

// Same call as in the base, but T is now this class, so its own Members() runs.
bool CConversionUserDisplaySettings::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    return WriteForm(*this, buffer, false);
}

bool CConversionUserDisplaySettings::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    return ReadForm(*this, buffer);
}

bool CConversionUserDisplaySettings::WriteMembersForClient(CNBReqBuffer& buffer) const {
    return WriteForm(*this, buffer, true);
}

bool CConversionUserDisplaySettings::ReadMembersFromClient(CNBReqBuffer& buffer) {
    return ReadFormFromClient(*this, buffer);
}

// Tries the three filters first, then the notification flags, then the base. The answers keep the
// base's meaning: 0 set, 3 empty text, 1 unknown code.
int32_t CConversionUserDisplaySettings::SetFieldFromImportCode(int32_t code,
                                                               const CNBString& text) {
    const int32_t answer = text.IsEmpty() ? 3 : 0;
    // Picks the member to set, so the rule that an empty text changes nothing is written once for
    // all three filters.
    int32_t* filter = code == NBKindCode("FILS")   ? &m_nFilterS
                      : code == NBKindCode("FILA") ? &m_nFilterA
                      : code == NBKindCode("FILC") ? &m_nFilterC
                                                   : nullptr;
    if (filter) {
        if (!text.IsEmpty()) {
            *filter = text.ToLong();
        }
        return answer;
    }
    for (const NotificationFlagCode& flag : kNotificationFlagCodes) {
        if (flag.m_nCode != code) {
            continue;
        }
        // Only the first character counts, and an empty text gives a character that is neither '0'
        // nor '1'. So, unlike a filter, a flag is changed by an empty text: its bit is cleared,
        // and the answer is 3.
        const char first = text.IsEmpty() ? '\0' : text.GetText()[0];
        // For most codes "1" sets the bit and anything else clears it. For MLCM "0" sets 0x8000,
        // while "1", an empty text or any other text clears it.
        const bool set = code == kInvertedFlagCode ? first == '0' : first == '1';
        if (set) {
            // Touches one bit and keeps the rest: with flags 0x3, MLND "1" gives 0x13, and a later
            // "0" brings back 0x3.
            m_nNotificationFlags |= flag.m_nBit;
        } else {
            m_nNotificationFlags &= ~flag.m_nBit;
        }
        return answer;
    }
    // The base knows the two time zone codes and answers 1 for anything else.
    return CUserDisplaySettings::SetFieldFromImportCode(code, text);
}

/*
 * Describes the fields of record kinds: it validates, copies and resets single definitions, and
 * searches, filters and renumbers lists of them. A definition is copied through its wire form when
 * both classes match; between the plain and the edit class only the scalar members go that way,
 * and popup values are rebuilt in the target's own item class. Most list queries pass a predicate
 * to a few shared scanning helpers and differ in how they test kind, owner and deletion. Code that
 * creates definitions for a list holds them in a unique_ptr until the list has accepted them.
 */
#include "model/fields/field_definition.h"

#include <typeinfo>
#include <utility>

#include "common/compare.h"
#include "common/dropdown_data.h"
#include "common/req_buffer.h"
#include "common/string_list.h"
#include "model/fields/field_item_name.h"
#include "model/items/wire_copy.h"

namespace {

// Shared by ValidateLengths and ValidateUniqueness, so both kinds of message open alike.
constexpr const char* kProblemsOpening =
    "The following problems were found with the field definition:";
// Carries its own line break, so problems can be appended one after another with no separator to
// manage.
constexpr const char* kProblemLine = "\r\n * ";
constexpr int32_t kMaxFieldCodeLength = 32;
// Room for the generated prefix within the longest code.
constexpr int32_t kMaxUnprefixedCodeLength = 30;

bool EqualNoCase(const CNBString& a, const CNBString& b) {
    return a.CompareString(b, true) == 0;
}

// The opening has to end just before the upper bound: "The field code must be between 1 and " with
// a maximum of 32 becomes "The field code must be between 1 and 32 characters."
void AddLengthProblem(CNBString& problems, const char* opening, int32_t maximum) {
    problems.Append(kProblemLine);
    problems.Append(opening);
    problems.AppendInt(maximum);
    problems.Append(" characters.");
}

// Returns the first match in list order, or null. The result is the list's own element and not a
// copy, so a change made through it shows in the list. Entries are dereferenced untested, so the
// list must hold no null definitions.
template <class Pred>
CNBFieldDefinition* FindFirst(const CNBFieldDefinitionList& list, Pred pred) {
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        CNBFieldDefinition* d = list.GetDefinitionAt(i);
        if (pred(*d)) {
            return d;
        }
    }
    return nullptr;
}

template <class Pred>
int32_t CountWhere(const CNBFieldDefinitionList& list, Pred pred) {
    int32_t n = 0;
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        n += pred(*list.GetDefinitionAt(i)) ? 1 : 0;
    }
    return n;
}

// Empties the target and fills it, not owning, with the matching definitions.
template <class Pred>
void CollectInto(const CNBFieldDefinitionList& list, CNBFieldDefinitionList& target, Pred pred) {
    // The target must be a different list from the source, because it is emptied before the scan
    // starts.
    target.RemoveAll();
    // The matches stay in the source list too, so the target must not delete them, and it must not
    // be used once the source has freed them.
    target.m_bOwnsItems = false;
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        CNBFieldDefinition* d = list.GetDefinitionAt(i);
        if (pred(*d)) {
            target.AppendItem(reinterpret_cast<ListValue>(d));
        }
    }
}

// On a refused read the record is left as a new one. A record the message
// does not wholly hold is refused too: past the end the buffer answers zeros
// and keeps its place, so the members after a cut one would take its bytes.
// Such a read takes fewer bytes than the record's own wire form.
template <class T>
bool ReadOrReset(T& record, CNBReqBuffer& buffer) {
    // Remembered because the record may start anywhere in the buffer. If its own form takes 80
    // bytes but the message ends 4 bytes early, the position advances by only 76, and the
    // comparison below refuses the record.
    const int32_t start = buffer.GetPosition();
    bool whole = NBReadMembers(record, buffer);
    if (whole) {
        CNBReqBuffer form;
        NBWriteMembers(record, form);
        // The form's length includes the buffer header, while the difference of positions counts
        // the record's bytes alone, so the header is taken off first.
        whole = form.GetLength() - CNBReqBuffer::kHeaderSize == buffer.GetPosition() - start;
    }
    if (!whole) {
        record.Reset();
        return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------- free functions

int32_t MakeFieldAttributeFlags(bool import, bool exportable, bool importSelected,
                                bool exportSelected) {
    // The arguments do not influence one another: an importSelected without import is passed on as
    // given.
    return (import ? kFieldAttImport : 0) | (exportable ? kFieldAttExport : 0) |
           (importSelected ? kFieldAttImportSelected : 0) |
           (exportSelected ? kFieldAttExportSelected : 0);
}

// Callers have to test the result and not the text: a date-time kind answers true with empty text,
// while an unknown kind answers false with the same empty text.
bool GetFieldValueTypeName(int32_t valueKind, CNBString& text) {
    switch (valueKind) {
        case kFieldValueText:
            text = "String";
            return true;
        case kFieldValueInteger:
            text = "Integer";
            return true;
        case kFieldValueDecimal:
            text = "Decimal Number";
            return true;
        case kFieldValueDateTime:
            text.Empty();
            return true;
        case kFieldValueHyperlink:
            text = "Hyperlink";
            return true;
        default:
            text.Empty();
            return false;
    }
}

bool GetFieldControlName(int16_t controlKind, int32_t valueKind, CNBString& text) {
    switch (controlKind) {
        case kFieldControlPopup:
            text = "Pop-up Menu";
            return true;
        case kFieldControlEdit:
            // An edit field is named after the type of its value, such as "Integer". "Edit Box" is
            // used just for value kinds that GetFieldValueTypeName does not know.
            if (!GetFieldValueTypeName(valueKind, text)) {
                text = "Edit Box";
            }
            return true;
        case kFieldControlCheckBox:
            text = "Check Box";
            return true;
        case kFieldControlDate:
            text = valueKind == kFieldValueDateTime ? "Date/Time" : "Date";
            return true;
        case kFieldControlVersionPopup:
            text = "Version Pop-up Menu";
            return true;
        default:
            text.Empty();
            return false;
    }
}

CNBString& AddGeneratedNamePrefix(CNBString& text) {
    // Cutting before inserting keeps the result within the longest code: a text of 40 characters
    // is cut to 30, and the two-character prefix brings it to 32. Inserting first would cost the
    // text's end a different amount.
    text.Truncate(kMaxUnprefixedCodeLength);
    text.Insert(kGeneratedNamePrefix, 0);
    return text;
}

CNBString& StripGeneratedNamePrefix(CNBString& text) {
    if (text.StartsWith(CNBString(kGeneratedNamePrefix), false)) {
        // The 2 must stay equal to the length of kGeneratedNamePrefix. One prefix is removed at
        // most, and text without it is left unchanged.
        text.ReplaceRange(0, 2, "");
    }
    return text;
}

// Empty text passes this check; ValidateLengths tests for emptiness separately.
bool IsValidFieldLabelText(const CNBString& text) {
    for (int32_t i = 0; i < text.GetLength(); ++i) {
        const char c = text.GetAt(i);
        if (c == '>' || c == '<' || c == '%' || c == '&') {
            return false;
        }
    }
    // These endings are the ones GetLabelMacro and GetLongLabelMacro add. A code "Cost_L" between
    // percent signs would read "%Cost_L%", which is also the label macro of a field with the code
    // "Cost".
    return !text.EndsWith(CNBString("_L"), false) && !text.EndsWith(CNBString("_LL"), false);
}

bool FieldValueTextsDiffer(int16_t controlKind, const CNBString& a, const CNBString& b) {
    // An unset value may arrive as empty text or as the words shown for it. For a check box ""
    // therefore equals "No", and for a date "" equals "<not set>"; for other kinds the texts are
    // compared as they are.
    const char* emptyEquals = controlKind == kFieldControlCheckBox ? "No"
                              : controlKind == kFieldControlDate   ? "<not set>"
                                                                   : nullptr;
    if (emptyEquals) {
        // The conditional yields a temporary string, and binding it to a const reference keeps it
        // alive until the comparison is done.
        const CNBString& left = a.IsEmpty() ? CNBString(emptyEquals) : a;
        const CNBString& right = b.IsEmpty() ? CNBString(emptyEquals) : b;
        return !(left == right);
    }
    return !(a == b);
}

// ---------------------------------------------------------------- definition

CNBFieldDefinition::CNBFieldDefinition() = default;

CNBFieldDefinition::~CNBFieldDefinition() = default;

// Holds the base part of a reset, so that the edit object's Reset can run it and then restore its
// own marks. Any new member needs its starting value here, because a refused read relies on a
// reset to undo what was already read.
void CNBFieldDefinition::ResetMembers() {
    CItemWithDBRecordId::Reset();
    m_nEntityType = 0;
    m_nEntityRID = 0;
    m_nFieldID = 0;
    m_nFieldType = -1;
    m_nFieldOpts = 0;
    m_nAttFlag = 0;
    m_strWebCode.Empty();
    m_strShortName.Empty();
    m_strLongName.Empty();
    m_strFieldCode.Empty();
    m_nMaxSize = 0;
    m_nPosition = 0;
    m_bActive = true;
    m_bEdtReqDflt = true;
    m_bRequired = false;
    m_bAllowDeflt = true;
    m_nDefaultVal = kFieldDefaultNoDefault;
    m_pItemList.reset();
}

void CNBFieldDefinition::Reset() {
    ResetMembers();
}

bool CNBFieldDefinition::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    return NBWriteMembers(*this, buffer);
}

bool CNBFieldDefinition::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    return ReadOrReset(*this, buffer);
}

// The owner must have an item list when this runs, since it is dereferenced without a test.
bool CNBFieldDefinition::ItemListSlot::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    return owner->m_pItemList->WriteToReqBuffer(buffer);
}

bool CNBFieldDefinition::ItemListSlot::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    // Values are read into a list the owner already holds; this slot does not create one, and
    // without one it answers false.
    if (!owner->m_pItemList || !owner->m_pItemList->ReadFromReqBuffer(buffer)) {
        return false;
    }
    // The definition owns its values whatever the sender's list said.
    owner->m_pItemList->SetOwnsItems(true);
    return true;
}

// Takes ownership and frees the list held before, so pointers obtained earlier from GetItemList no
// longer hold.
void CNBFieldDefinition::SetItemList(std::unique_ptr<CFieldItemNameList> list) {
    m_pItemList = std::move(list);
}

void CNBFieldDefinition::DeleteItemList() {
    m_pItemList.reset();
}

// Replaces any list already held with an empty one, so existing values are lost. The edit object
// has its own form of this, which creates a list of edit values.
CFieldItemNameList* CNBFieldDefinition::CreateItemList() {
    SetItemList(std::make_unique<CFieldItemNameList>(0, 0));
    return m_pItemList.get();
}

// Takes ownership of the item whatever happens, so the caller must not delete it afterwards.
void CNBFieldDefinition::AddPopupItem(CFieldItemName* item) {
    if (!item) {
        return;
    }
    // Every early return from here on frees the item. It is released only after AppendItem has
    // accepted it; releasing it sooner would leak it on a failed append.
    std::unique_ptr<CFieldItemName> owned(item);
    if (!m_pItemList && !CreateItemList()) {
        return;
    }
    if (m_pItemList->AppendItem(reinterpret_cast<ListValue>(owned.get()))) {
        owned.release();
    }
}

// Fills the scalar members only: the record id and the popup values stay as they were. The default
// value is stored as given, without applying ApplyDefaultValueRules.
void CNBFieldDefinition::Set(int32_t entityType, int32_t entityRID, int16_t fieldId,
                             const char* fieldCode, int32_t attFlag, const char* shortName,
                             const char* longName, const char* webCode, int16_t fieldType,
                             int32_t fieldOpts, bool edtReqDflt, bool required, bool allowDefault,
                             int32_t defaultValue, int16_t maxSize, int32_t position, bool active) {
    m_nEntityType = entityType;
    m_nEntityRID = entityRID;
    m_nFieldID = fieldId;
    m_strFieldCode.Assign(fieldCode);
    m_nAttFlag = attFlag;
    m_strShortName.Assign(shortName);
    m_strLongName.Assign(longName);
    m_strWebCode.Assign(webCode);
    m_nFieldType = fieldType;
    m_nFieldOpts = fieldOpts;
    m_bEdtReqDflt = edtReqDflt;
    m_bRequired = required;
    m_bAllowDeflt = allowDefault;
    m_nDefaultVal = defaultValue;
    m_nMaxSize = maxSize;
    m_nPosition = position;
    m_bActive = active;
}

bool CNBFieldDefinition::CopyFrom(const CNBFieldDefinition& other) {
    // The Reset below would wipe the source if a definition were copied onto itself.
    if (&other == this) {
        return true;
    }
    Reset();
    // Another class's wire form (an edit object's extra bytes) would not
    // read back as this one's.
    if (typeid(other) != typeid(*this)) {
        // False takes over any item list the source has, even an empty one or one on a field that
        // is not a popup.
        CopyConverting(other, false);
        return true;
    }
    // Equal classes share one wire form, so writing and reading back copies whatever that form
    // carries. If the read is refused, this definition stays reset and the caller gets false.
    CNBReqBuffer buffer;
    other.WriteMembersToReqBuffer(buffer);
    buffer.RewindToBody();
    return ReadMembersFromReqBuffer(buffer);
}

// Bridges the plain and the edit class, whose full wire forms differ, by sending only the scalar
// members through a buffer. The popup values are then copied one at a time.
void CNBFieldDefinition::CopyConverting(const CNBFieldDefinition& source, bool popupItemsOnly) {
    CNBReqBuffer buffer;
    CNBArchiveWriter writer(buffer);
    // ScalarMembers serves the writer and the reader alike and so cannot be const; with a writer
    // the source is only read from.
    const_cast<CNBFieldDefinition&>(source).ScalarMembers(writer);
    buffer.RewindToBody();
    CNBArchiveReader reader(buffer);
    ScalarMembers(reader);

    const CFieldItemNameList* items = source.GetItemList();
    // By this point the scalar members are already copied, so returning here gives a usable
    // definition that merely takes no values from the source.
    if (!items || (popupItemsOnly &&
                   (source.GetFieldType() != kFieldControlPopup || items->GetCount() == 0))) {
        return;
    }
    CFieldItemNameList* target = CreateItemList();
    if (!target) {
        return;
    }
    // Each value becomes one of this definition's own item class.
    for (ArrayIndexT i = 1; i <= items->GetCount(); ++i) {
        const CFieldItemName* item = items->GetItemNameAt(i);
        std::unique_ptr<CItemToZaziz> created(target->CreateItem());
        auto* copy = dynamic_cast<CFieldItemName*>(created.get());
        // A value that is null, of another class or refuses to copy is left out, and the remaining
        // ones still follow.
        if (item && copy && copy->CopyFrom(*item)) {
            // AddPopupItem becomes the owner as soon as it is called, so the unique_ptr has to let
            // go first or the value would be deleted twice.
            created.release();
            AddPopupItem(copy);
        }
    }
}

// Answers 0 alike for a field that is not a popup, for a missing list and for an unknown name, so
// a caller cannot tell these apart. Of two values with the same name the first one counts.
int32_t CNBFieldDefinition::FindPopupItemIdByName(const char* name) const {
    if (m_nFieldType != kFieldControlPopup || !m_pItemList) {
        return 0;
    }
    for (ArrayIndexT i = 1; i <= m_pItemList->GetCount(); ++i) {
        const CFieldItemName* item = m_pItemList->GetItemNameAt(i);
        if (item && item->GetName() == name) {
            return item->GetRecordID();
        }
    }
    return 0;
}

void CNBFieldDefinition::FillPopupItemDropdown(CNBDropdownData& dropdown, bool addNotSet,
                                               bool addDoNotChange) const {
    // The optional rows go in before the values, so they head the list. Their ids -1 and 0 share
    // one number range with the record ids of the values.
    dropdown.RemoveAll();
    if (addDoNotChange) {
        dropdown.InsertItem(-1, -1, "<Do Not Change>");
    }
    if (addNotSet) {
        dropdown.InsertItem(-1, 0, "<not set>");
    }
    if (m_pItemList) {
        for (ArrayIndexT i = 1; i <= m_pItemList->GetCount(); ++i) {
            const CFieldItemName* item = m_pItemList->GetItemNameAt(i);
            if (item) {
                dropdown.InsertItem(-1, item->GetRecordID(), item->GetName().GetText());
            }
        }
    }
    // FindIndexById gives a 1-based row, or 0 when the default is not listed, in which case the
    // first row is selected. With both optional rows present, a default of 0 selects row 2, "<not
    // set>".
    const int32_t selected = dropdown.FindIndexById(m_nDefaultVal);
    dropdown.SetSelection(selected ? selected : 1);
}

void CNBFieldDefinition::SortPopupItems() {
    if (m_pItemList) {
        m_pItemList->Sort();
    }
}

// Settles a default only where none was chosen. A definition with any other default leaves at
// once, which keeps its m_bAllowDeflt as well.
void CNBFieldDefinition::ApplyDefaultValueRules() {
    if (m_nDefaultVal != kFieldDefaultNoDefault) {
        return;
    }
    switch (m_nFieldType) {
        case kFieldControlPopup:
        case kFieldControlVersionPopup:
            m_nDefaultVal = kFieldDefaultNone;
            m_bAllowDeflt = true;
            break;
        case kFieldControlEdit:
            // An edit field keeps the no-default value and forbids a default, whereas the popup,
            // check box and date cases get a concrete value and allow one.
            m_bAllowDeflt = false;
            break;
        case kFieldControlCheckBox:
        case kFieldControlDate:
            m_nDefaultVal = 0;
            m_bAllowDeflt = true;
            break;
        default:
            break;
    }
}

// m_nFieldOpts is passed as the value kind, so it decides how edit and date fields are described.
bool CNBFieldDefinition::GetControlDescription(CNBString& text) const {
    return GetFieldControlName(m_nFieldType, m_nFieldOpts, text);
}

// A field with the code "Cost" gives "%Cost_L%" here and "%Cost_LL%" in GetLongLabelMacro. The
// suffix is why codes may not end in "_L" or "_LL" themselves.
CNBString& CNBFieldDefinition::GetLabelMacro(CNBString& text) const {
    text = "%";
    text.AppendString(m_strFieldCode);
    text.Append("_L%");
    return text;
}

CNBString& CNBFieldDefinition::GetLongLabelMacro(CNBString& text) const {
    text = "%";
    text.AppendString(m_strFieldCode);
    text.Append("_LL%");
    return text;
}

bool CNBFieldDefinition::IsValidFieldCode(const CNBString& code, bool hasPrefix) {
    // Stripping works in place, so it is done on a copy and the caller's code keeps its prefix.
    CNBString bare(code);
    if (hasPrefix) {
        StripGeneratedNamePrefix(bare);
    }
    return IsValidFieldLabelText(bare);
}

// Gathers every problem before answering, so the user sees all of them in one message.
bool CNBFieldDefinition::ValidateLengths(CNBString& message, bool hasPrefix,
                                         int32_t maxNameLength) const {
    CNBString problems;
    if (m_strShortName.IsEmpty() || m_strShortName.GetLength() > maxNameLength) {
        AddLengthProblem(problems, "The field name must be between 1 and ", maxNameLength);
    }
    if (m_strLongName.IsEmpty() || m_strLongName.GetLength() > kMaxFieldLongLabelLength) {
        AddLengthProblem(problems, "The long label must be between 1 and ",
                         kMaxFieldLongLabelLength);
    }
    // A code that already carries the prefix may use the full 32 characters. One without it gets
    // 30, which leaves room for what AddGeneratedNamePrefix inserts.
    const int32_t codeLimit = hasPrefix ? kMaxFieldCodeLength : kMaxUnprefixedCodeLength;
    if (m_strFieldCode.IsEmpty() || m_strFieldCode.GetLength() > codeLimit) {
        AddLengthProblem(problems, "The field code must be between 1 and ", codeLimit);
    }
    // One line covers the code and both labels, so a bad character in several of them is reported
    // once.
    if (!IsValidFieldCode(m_strFieldCode, hasPrefix) || !IsValidFieldLabelText(m_strShortName) ||
        !IsValidFieldLabelText(m_strLongName)) {
        problems.Append(kProblemLine);
        problems.Append(
            "Field names, long labels, and field codes must not contain \"%\", \"&\", \">\", "
            "or \"<\" and may not end with \"_L\" or \"_LL\"");
    }
    // The message is written only on failure, so text the caller already holds there survives a
    // successful check.
    if (problems.IsEmpty()) {
        return true;
    }
    message = kProblemsOpening;
    message.AppendString(problems);
    return false;
}

// ---------------------------------------------------------------- edit object

CNBFieldDefinitionEditObj::CNBFieldDefinitionEditObj() {
    m_nAttFlag = 15;
}

// True takes popup values only from a popup field that has some. For other fields the edit object
// starts without an item list, and AddPopupItem creates one when it is needed.
CNBFieldDefinitionEditObj::CNBFieldDefinitionEditObj(const CNBFieldDefinition& source) {
    CopyConverting(source, true);
}

// A refused read ends here too by way of Reset, so marks taken from a partial message do not
// linger.
void CNBFieldDefinitionEditObj::ResetMarks() {
    m_bUsedInHistory = false;
    m_bUsedInReports = false;
    m_bUsedInFilters = false;
    m_bExisting = true;
}

void CNBFieldDefinitionEditObj::Reset() {
    ResetMembers();
    ResetMarks();
}

// The body looks like the base's, but here the helper is given an edit object and so sends the
// edit class's own members. Without this method the marks would not travel.
bool CNBFieldDefinitionEditObj::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    return NBWriteMembers(*this, buffer);
}

bool CNBFieldDefinitionEditObj::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    return ReadOrReset(*this, buffer);
}

CFieldItemNameList* CNBFieldDefinitionEditObj::CreateItemList() {
    SetItemList(std::make_unique<CFieldItemNameEditObjList>(0, 0));
    return m_pItemList.get();
}

void CNBFieldDefinitionEditObj::AddPopupItem(CFieldItemName* item) {
    if (!item) {
        return;
    }
    std::unique_ptr<CFieldItemName> owned(item);
    // An edit object's list holds edit values, so a plain value is exchanged for an edit copy and
    // the original is freed. The caller's pointer may therefore be dead even after a successful
    // add. If the copy fails, nothing is added.
    if (!dynamic_cast<CFieldItemNameEditObj*>(owned.get())) {
        auto edit = std::make_unique<CFieldItemNameEditObj>();
        if (!edit->CopyFrom(*owned)) {
            return;
        }
        owned = std::move(edit);
    }
    CNBFieldDefinition::AddPopupItem(owned.release());
}

void CNBFieldDefinitionEditObj::CopyItemsInto(CFieldItemNameEditObjList& values) const {
    // The lookup is null both for a missing list and for a plain one, and in either case the
    // caller's list is emptied so that no earlier values remain in it.
    if (const CFieldItemNameEditObjList* held = GetFieldItemNameEditObjList(*this)) {
        held->CopyTo(values, true);
    } else {
        values.RemoveAll();
    }
}

void CNBFieldDefinitionEditObj::TakeItemsFrom(const CFieldItemNameEditObjList& values) {
    // With no list to update and no values to bring, the field stays without a list instead of
    // gaining an empty one. A field that has a list goes on even when no values come in.
    if (GetItemList() == nullptr && values.GetCount() == 0) {
        return;
    }
    // The field's own edit list keeps its header; a plain one is replaced,
    // since an edit list copies only into an edit list.
    CFieldItemNameList* target = GetFieldItemNameEditObjList(*this);
    if (target == nullptr) {
        target = CreateItemList();
    }
    if (target != nullptr) {
        values.CopyTo(*target, true);
    }
}

std::unique_ptr<CNBFieldDefinitionEditObj> CNBFieldDefinitionEditObj::Clone() const {
    return NBCopyThroughWire(*this);
}

// The text is composed even when no mark is set, so the caller has to know that the field is in
// use before asking.
CNBString& CNBFieldDefinitionEditObj::GetInUseMessage(CNBString& text) const {
    CNBStringList uses;
    if (m_bUsedInHistory) {
        uses.AddText("historical defect info");
    }
    if (m_bUsedInFilters) {
        uses.AddText("filters");
    }
    if (m_bUsedInReports) {
        uses.AddText("reports");
    }
    text = "This field cannot be deleted because it is being used in ";
    uses.JoinAsSentence(text, true, nullptr, ".");
    return text;
}

// Gives null both when the field has no list and when its list is a plain one. The list still
// belongs to the edit object.
CFieldItemNameEditObjList* GetFieldItemNameEditObjList(const CNBFieldDefinitionEditObj& editObj) {
    return dynamic_cast<CFieldItemNameEditObjList*>(editObj.GetItemList());
}

// ---------------------------------------------------------------- list

CItemWithDBRecordId* CNBFieldDefinitionList::CreateItem() const {
    // The caller owns the new object. CreateDefinition gets its objects from here and does not
    // name a class itself.
    return new CNBFieldDefinition;
}

CNBFieldDefinition* CNBFieldDefinitionList::FindField(int32_t kind, int32_t owner,
                                                      int32_t fieldId) const {
    return FindFirst(*this, [&](const CNBFieldDefinition& d) {
        return d.GetFieldID() == fieldId && d.GetEntityRID() == owner && d.IsOfKind(kind);
    });
}

CNBFieldDefinition* CNBFieldDefinitionList::FindByRecordId(int32_t kind, int32_t recordId) const {
    return FindFirst(*this, [&](const CNBFieldDefinition& d) {
        return d.GetEntityType() == kind && d.GetRecordID() == recordId;
    });
}

// The record id is looked up first and the owner tested afterwards, so a match that belongs to
// another owner gives null and the search does not go on.
CNBFieldDefinition* CNBFieldDefinitionList::FindEventValueField(int32_t kind, int32_t owner,
                                                                int32_t recordId) const {
    CNBFieldDefinition* definition = FindByRecordId(kind, recordId);
    return definition && definition->GetEntityRID() == owner ? definition : nullptr;
}

CNBFieldDefinition* CNBFieldDefinitionList::FindByPosition(int32_t kind, int32_t owner,
                                                           int32_t position) const {
    return FindFirst(*this, [&](const CNBFieldDefinition& d) {
        return d.IsOfKind(kind) && d.GetEntityRID() == owner && d.GetPosition() == position;
    });
}

// Active means not deleted here; the definition's own active flag is not tested, unlike in
// FindFieldIdByCode.
CNBFieldDefinition* CNBFieldDefinitionList::FindActiveByPosition(int32_t kind, int32_t owner,
                                                                 int32_t position) const {
    return FindFirst(*this, [&](const CNBFieldDefinition& d) {
        return !d.IsDeleted() && d.GetEntityType() == kind && d.GetEntityRID() == owner &&
               d.GetPosition() == position;
    });
}

// Compares the stored entity type directly where FindField asks IsOfKind, and tests neither
// deletion nor the active flag.
CNBFieldDefinition* CNBFieldDefinitionList::FindSameField(int32_t kind, int32_t owner,
                                                          int32_t fieldId) const {
    return FindFirst(*this, [&](const CNBFieldDefinition& d) {
        return d.GetEntityType() == kind && d.GetEntityRID() == owner && d.GetFieldID() == fieldId;
    });
}

// No owner is compared, so when two owners use the same label, list order decides which field is
// returned.
CNBFieldDefinition* CNBFieldDefinitionList::FindByShortLabel(int32_t kind, const char* text) const {
    return FindFirst(*this, [&](const CNBFieldDefinition& d) {
        return d.IsOfKind(kind) && d.GetShortName() == text;
    });
}

CNBFieldDefinition* CNBFieldDefinitionList::FindByLongLabel(int32_t kind, int32_t owner,
                                                            const char* text) const {
    return FindFirst(*this, [&](const CNBFieldDefinition& d) {
        return d.IsOfKind(kind) && d.GetEntityRID() == owner && d.GetLongName() == text;
    });
}

// Callers have to look at found, because the 0 returned for a failed search says nothing by
// itself. Deleted and inactive fields are passed over.
int32_t CNBFieldDefinitionList::FindFieldIdByCode(const char* code, bool strip, bool& found,
                                                  int32_t* owner) const {
    // Set before the first return, so found and the owner are defined on every path.
    found = false;
    if (owner) {
        *owner = 0;
    }
    CNBString wanted(code);
    if (strip) {
        // A placeholder is at least its two delimiters.
        if (wanted.GetLength() < 2) {
            return 0;
        }
        // Drops one character at each end without looking at it: "%Cost%" has length 6, so 4
        // characters from offset 1 give "Cost". A bare "%%" becomes empty and is turned away
        // below.
        CNBString bare(wanted.GetText() + 1, wanted.GetLength() - 2);
        wanted = bare;
    }
    // Fields without a code have none to be found by.
    if (wanted.IsEmpty()) {
        return 0;
    }
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        const CNBFieldDefinition* d = GetDefinitionAt(i);
        if (!d->IsDeleted() && d->IsActive() && d->GetFieldCode() == wanted) {
            found = true;
            if (owner) {
                *owner = d->GetEntityRID();
            }
            return d->GetFieldID();
        }
    }
    return 0;
}

// Joins the owner and the field id into one key, so the same field id under two owners can be told
// apart.
int32_t CNBFieldDefinitionList::FindFieldKeyByCode(const char* code, bool strip,
                                                   bool& found) const {
    int32_t owner = 0;
    const int32_t fieldId = FindFieldIdByCode(code, strip, found, &owner);
    return found ? MakeFieldKey(owner, fieldId) : 0;
}

int32_t CNBFieldDefinitionList::CountFieldsOfRecordType(int32_t kind) const {
    return CountWhere(*this, [&](const CNBFieldDefinition& d) { return d.IsOfKind(kind); });
}

// Deleted definitions still count here; CountLiveCustomFieldsOfOwner leaves them out.
int32_t CNBFieldDefinitionList::CountCustomFieldsOfOwner(int32_t kind, int32_t owner) const {
    return CountWhere(*this, [&](const CNBFieldDefinition& d) {
        return d.GetEntityType() == kind && d.GetEntityRID() == owner && d.IsCustomField();
    });
}

int32_t CNBFieldDefinitionList::CountLiveCustomFieldsOfOwner(int32_t kind, int32_t owner) const {
    return CountWhere(*this, [&](const CNBFieldDefinition& d) {
        return !d.IsDeleted() && d.GetEntityType() == kind && d.GetEntityRID() == owner &&
               d.IsCustomField();
    });
}

int32_t CNBFieldDefinitionList::CountCustomFields() const {
    return CountWhere(
        *this, [](const CNBFieldDefinition& d) { return d.IsCustomField() && !d.IsDeleted(); });
}

// Answers one more than the highest field id in the list, but no less than the starting value.
// With a minimum of 400, ids 310 and 405 give 406, while 310 alone gives 400.
int32_t CNBFieldDefinitionList::NextCustomFieldId(int32_t minimum) const {
    int32_t next = minimum > 300 ? minimum : kFirstCustomFieldId;
    // Every definition takes part, whatever its kind and even if deleted, so a new id cannot
    // collide with one still in the list.
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        const int32_t above = GetDefinitionAt(i)->GetFieldID() + 1;
        next = above > next ? above : next;
    }
    return next;
}

void CNBFieldDefinitionList::GetFieldsOfRecordType(CNBFieldDefinitionList& target,
                                                   int32_t kind) const {
    CollectInto(*this, target, [&](const CNBFieldDefinition& d) { return d.IsOfKind(kind); });
}

void CNBFieldDefinitionList::GetFieldsOfOwner(CNBFieldDefinitionList& target, int32_t kind,
                                              int32_t owner, bool same) const {
    CollectInto(*this, target, [&](const CNBFieldDefinition& d) {
        // The comparison with same turns the owner test round: true selects the fields of this
        // owner, false those of every other owner.
        return d.IsOfKind(kind) && (d.GetEntityRID() == owner) == same;
    });
}

void CNBFieldDefinitionList::GetCustomFieldsOfOwner(CNBFieldDefinitionList& target, int32_t kind,
                                                    int32_t owner) const {
    CollectInto(*this, target, [&](const CNBFieldDefinition& d) {
        return d.GetEntityType() == kind && d.GetEntityRID() == owner && d.IsCustomField();
    });
}

void CNBFieldDefinitionList::GetFixedFieldsOfOwner(CNBFieldDefinitionList& target, int32_t kind,
                                                   int32_t owner) const {
    CollectInto(*this, target, [&](const CNBFieldDefinition& d) {
        return d.GetEntityType() == kind && d.GetEntityRID() == owner && d.IsFixedField();
    });
}

// Takes no owner, so one call gathers the matching fields of all owners of this kind.
void CNBFieldDefinitionList::GetVersionPopupCustomFields(CNBFieldDefinitionList& target,
                                                         int32_t kind) const {
    CollectInto(*this, target, [&](const CNBFieldDefinition& d) {
        return d.GetEntityType() == kind && d.IsCustomField() &&
               d.GetFieldType() == kFieldControlVersionPopup;
    });
}

bool CNBFieldDefinitionList::InsertSortedIfNotNull(CNBFieldDefinition* definition) {
    if (!definition) {
        return false;
    }
    return AddSorted(reinterpret_cast<ListValue>(definition)) != 0;
}

bool CNBFieldDefinitionList::AddDefinition(CNBFieldDefinition* definition) {
    if (!definition) {
        return false;
    }
    // The default is settled before the definition enters the list. InsertSortedIfNotNull skips
    // this step and inserts the definition as it stands.
    definition->ApplyDefaultValueRules();
    return InsertSortedIfNotNull(definition);
}

CNBFieldDefinition* CNBFieldDefinitionList::CreateDefinition(
    int32_t entityType, int32_t entityRID, int16_t fieldId, const char* fieldCode, int32_t attFlag,
    const char* shortName, const char* longName, const char* webCode, int16_t fieldType,
    int32_t fieldOpts, bool edtReqDflt, bool required, bool allowDefault, int32_t defaultValue,
    int16_t maxSize, int32_t position, bool active) {
    std::unique_ptr<CItemWithDBRecordId> created(CreateItem());
    // CreateItem answers the base class, so the type is tested before use; an object of another
    // class is freed by created and the caller gets null.
    auto* definition = dynamic_cast<CNBFieldDefinition*>(created.get());
    if (!definition) {
        return nullptr;
    }
    definition->Set(entityType, entityRID, fieldId, fieldCode, attFlag, shortName, longName,
                    webCode, fieldType, fieldOpts, edtReqDflt, required, allowDefault, defaultValue,
                    maxSize, position, active);
    // created still owns the definition during the add, so a failed add frees it. After a
    // successful one the release leaves the list as its holder, and the returned pointer is only
    // borrowed.
    if (!AddItem(definition)) {
        return nullptr;
    }
    created.release();
    return definition;
}

// Matches on the owner id alone, so fields of every record kind pass to the new owner.
void CNBFieldDefinitionList::ReplaceOwnerId(int32_t from, int32_t to) {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        CNBFieldDefinition* d = GetDefinitionAt(i);
        if (d->GetEntityRID() == from) {
            d->SetEntityRID(to);
        }
    }
}

// Call this after the definition has received its new position. It moves only the neighbours,
// closing the gap at the old place and making room at the new one.
void CNBFieldDefinitionList::MoveToPosition(const CNBFieldDefinition* definition,
                                            int32_t previousPosition) {
    if (!definition) {
        return;
    }
    const int32_t now = definition->GetPosition();
    if (now == previousPosition) {
        return;
    }
    // Positions count among the fields of one kind and owner.
    const bool movedDown = now > previousPosition;
    // Moving from 2 to 5 gives the range 3 to 5 and a step of -1, so 3, 4, 5 become 2, 3, 4.
    // Moving from 5 to 2 gives the range 2 to 4 and a step of 1, so they become 3, 4, 5.
    const int32_t low = movedDown ? previousPosition + 1 : now;
    const int32_t high = movedDown ? now : previousPosition - 1;
    const int32_t step = movedDown ? -1 : 1;
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        CNBFieldDefinition* d = GetDefinitionAt(i);
        // The moved definition already stands at its new position, which lies inside the range, so
        // shifting it as well would undo its move by one place.
        if (d == definition || d->GetEntityType() != definition->GetEntityType() ||
            d->GetEntityRID() != definition->GetEntityRID()) {
            continue;
        }
        if (d->GetPosition() >= low && d->GetPosition() <= high) {
            d->SetPosition(d->GetPosition() + step);
        }
    }
}

void CNBFieldDefinitionList::SortPopupItemLists() {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        CNBFieldDefinition* d = GetDefinitionAt(i);
        // Values of fixed fields and of version popups keep the order they have.
        if (d->IsCustomField() && d->GetFieldType() == kFieldControlPopup) {
            d->SortPopupItems();
        }
    }
}

bool CNBFieldDefinitionList::CheckUniqueness(const CNBFieldDefinition* definition,
                                             CNBFDefUniquenessCheckResults& results) const {
    // Starts afresh so that a results object can be reused. The loop only clears flags, so one
    // clash is enough and a later definition cannot undo it.
    results = CNBFDefUniquenessCheckResults{};
    if (!definition) {
        return true;
    }
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        const CNBFieldDefinition* d = GetDefinitionAt(i);
        // Compared by address, so the definition has to be the list's own object; a copy would
        // clash with its original. Deleted definitions no longer reserve their names.
        if (d == definition || d->IsDeleted()) {
            continue;
        }
        // The three comparisons are independent and the loop does not stop at a clash, so the
        // results cover every text in conflict.
        if (EqualNoCase(d->GetShortName(), definition->GetShortName())) {
            results.m_bShortNameUnique = false;
        }
        if (EqualNoCase(d->GetLongName(), definition->GetLongName())) {
            results.m_bLongLabelUnique = false;
        }
        if (EqualNoCase(d->GetFieldCode(), definition->GetFieldCode())) {
            results.m_bFieldCodeUnique = false;
        }
    }
    return results.m_bShortNameUnique && results.m_bLongLabelUnique && results.m_bFieldCodeUnique;
}

bool CNBFieldDefinitionList::ValidateUniqueness(const CNBFieldDefinition* definition,
                                                const CNBFieldDefinitionList* secondList,
                                                CNBString& message, const char* suffix) const {
    if (!definition) {
        return true;
    }
    CNBFDefUniquenessCheckResults here;
    CNBFDefUniquenessCheckResults there;
    CheckUniqueness(definition, here);
    // Without a second list, there keeps its initial flags and so adds no clash of its own.
    if (secondList) {
        secondList->CheckUniqueness(definition, there);
    }
    CNBStringList problems;
    // A short name has to be unique only within this list, so a clash in the second list is not
    // reported, unlike for labels and codes.
    if (!here.m_bShortNameUnique) {
        problems.AddText("There is a field with that name already in this list.");
    }
    // Gives a single line per rule even when both lists clash. The suffix goes before the full
    // stop and only for a clash in the second list, so it is not used when no second list is
    // given.
    auto addClash = [&](bool clashHere, bool clashThere, const char* text) {
        if (!clashHere && !clashThere) {
            return;
        }
        CNBString problem(text);
        if (clashThere) {
            problem.Append(suffix);
        }
        problem.Append(".");
        problems.AddText(problem.GetText());
    };
    addClash(!here.m_bLongLabelUnique, !there.m_bLongLabelUnique,
             "Long labels must be unique across all custom fields");
    addClash(!here.m_bFieldCodeUnique, !there.m_bFieldCodeUnique,
             "Field codes must be unique across all custom fields");
    if (problems.GetCount() == 0) {
        return true;
    }
    message = kProblemsOpening;
    problems.Join(message, kProblemLine, "\r\n\r\n * ", nullptr, true, nullptr);
    return false;
}

// ---------------------------------------------------------------- edit list

CItemWithDBRecordId* CNBFieldDefinitionListEditObj::CreateItem() const {
    // Definitions that CreateDefinition makes for this list are edit objects because of this.
    return new CNBFieldDefinitionEditObj;
}

// Adds to whatever the list already holds. The source keeps its definitions, since each one is
// converted into a separate edit object.
void CNBFieldDefinitionListEditObj::CopyOwnerDefinitions(const CNBFieldDefinitionList& source,
                                                         int32_t kind, int32_t owner) {
    for (ArrayIndexT i = 1; i <= source.GetCount(); ++i) {
        const CNBFieldDefinition* d = source.GetDefinitionAt(i);
        if (d->IsOfKind(kind) && d->GetEntityRID() == owner) {
            auto copy = std::make_unique<CNBFieldDefinitionEditObj>(*d);
            // The copy is released only once the list has it; a refused copy is freed at the end
            // of the block and the loop goes on with the next.
            if (AddItem(copy.get())) {
                copy.release();
            }
        }
    }
}

// Applies no filter, so definitions of every kind and owner are copied, deleted ones included.
void CNBFieldDefinitionListEditObj::CopyAllDefinitions(const CNBFieldDefinitionList& source) {
    for (ArrayIndexT i = 1; i <= source.GetCount(); ++i) {
        auto copy = std::make_unique<CNBFieldDefinitionEditObj>(*source.GetDefinitionAt(i));
        if (AddItem(copy.get())) {
            copy.release();
        }
    }
}

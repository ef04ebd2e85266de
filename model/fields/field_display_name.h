#pragma once
// A project's renamable labels and the field-label macros that stand for them
// in texts: "%" + four-letter code + "_L%" (the label as configured) or
// "_LL%" (the label in lower case). A token list built from the labels
// replaces the macros before a text is shown.
//
//     CFieldDisplayNameLookupList tokens;
//     BuildFieldLabelTokens(&labels, tokens);
//     CNBString text = "New %DFLS_L%: %SUMM_LL%";
//     tokens.ReplaceTokens(text);              // "New defect: summary"

#include <cstdint>
#include <memory>

#include "common/db_record.h"
#include "common/nb_string.h"
#include "common/sorted_list.h"

class CNBReqBuffer;

// Ids of the labels that have macros, and of other texts kept in the same list.
enum : int32_t {
    kLabelIdDefectUpperSingular = 26001,
    kLabelIdSummary = 26007,
    kLabelIdReference = 26013,
    kLabelIdCustomFieldsTab = 26028,
    kLabelIdLinkFields = 26029,
    kLabelIdYes = 24700,
    kLabelIdNo = 24701,
    kLabelIdNone = 24702,
    kLabelIdNotSet = 24710,
};

struct CFieldLabelMacro {
    const char* m_pszMacro;
    int32_t m_nLabelId;
    // Whether the macro has a lower-case twin ending in "_LL%".
    bool m_bHasLowerCase;
    // The label of a new project.
    const char* m_pszDefaultText;
};

// The 28 macros in the order the token list is built.
inline constexpr int32_t kFieldLabelMacroCount = 28;
extern const CFieldLabelMacro kFieldLabelMacros[kFieldLabelMacroCount];

// The built-in default text of a label id with a macro, null for another id.
const char* FindDefaultFieldLabel(int32_t labelId);
// The default text into text and true; for another id text is emptied and
// the answer is false.
bool GetDefaultFieldLabel(CNBString& text, int32_t labelId);
// The label's macro ("%TYPE_L%" for 26008), null for another id.
const char* GetFieldLabelMacro(int32_t labelId);

// A label; its record id is the label id.
class CFieldDisplayName : public CItemWithDBRecordId {
public:
    // Record part and a text count.
    static constexpr int32_t kMinWireBytes = CItemWithDBRecordId::kMinWireBytes + 4;

    CFieldDisplayName() = default;
    CFieldDisplayName(int32_t labelId, const char* text) : m_strText(text) { SetRecordID(labelId); }

    template <class Ar>
    void Members(Ar& ar) {
        CItemWithDBRecordId::Members(ar);
        ar.Text(m_strText);
    }
    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const override;
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) override;

    // A copy made through the wire form; null when none can be made.
    std::unique_ptr<CFieldDisplayName> Clone() const;

    const CNBString& GetText() const { return m_strText; }
    void SetText(const char* text) { m_strText = text; }

private:
    CNBString m_strText;
};

// Owns its labels, kept in ascending order of label id.
class CFieldDisplayNameList : public CItemWithDBRecordIdList {
public:
    CFieldDisplayNameList() = default;

    CItemWithDBRecordId* CreateItem() const override { return new CFieldDisplayName; }
    int32_t GetMinItemWireBytes() const override { return CFieldDisplayName::kMinWireBytes; }
    // At its sorted place; ownership passes to the list.
    bool AddItem(CItemWithDBRecordId* item) override;
    bool AddLabel(int32_t labelId, const char* text);
    // Adds what it reads at the sorted places, keeping what is there. False
    // for the count -1 and for a count the message cannot hold (nothing added).
    bool ReadFromReqBuffer(CNBReqBuffer& buffer) override;
    // A list with every label of a new project.
    static std::unique_ptr<CFieldDisplayNameList> CreateDefaults();

    // The label's text; null when there is no label with that id.
    const CNBString* GetDisplayName(int32_t labelId) const;
    CFieldDisplayName* GetLabelAt(ArrayIndexT index) const {
        return GetRecordAt<CFieldDisplayName>(index);
    }
    std::unique_ptr<CFieldDisplayNameList> Clone() const;
    void EmptyListAndDeleteContents() { RemoveAll(); }
};

struct CFieldDisplayNameLookupItem {
    CNBString m_strToken;
    CNBString m_strText;
    // The label id; 0 for a lower-case twin.
    int32_t m_nValue = 0;
};

// Owns its items, in building order.
class CFieldDisplayNameLookupList : public USortedList {
public:
    // Two text counts and the value.
    static constexpr int32_t kMinItemWireBytes = 12;

    CFieldDisplayNameLookupList() = default;
    ~CFieldDisplayNameLookupList() override;
    CFieldDisplayNameLookupList(const CFieldDisplayNameLookupList&) = delete;
    CFieldDisplayNameLookupList& operator=(const CFieldDisplayNameLookupList&) = delete;

    bool Add(const char* token, const char* text, int32_t value);
    CFieldDisplayNameLookupItem* GetItemAt(ArrayIndexT index) const {
        return PtrAt<CFieldDisplayNameLookupItem>(index);
    }
    void EmptyListAndDeleteContents();

    // int32 count, then per item token, text and int32 value.
    bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    // Appends what it reads; the count -1 reads nothing. A negative count or
    // one the message cannot hold answers false with nothing added.
    bool ReadFromReqBuffer(CNBReqBuffer& buffer);

    // Replaces every macro of the list in the text. In HTML the labels go in
    // encoded: they are project data that anyone with the right may rename.
    void ReplaceTokens(CNBString& text, bool html = false) const;
};

// Empties the token list, then appends an item for each of the 28 macros (an
// empty replacement when the label is missing) followed, for the macros that
// have one, by its lower-case twin.
void BuildFieldLabelTokens(const CFieldDisplayNameList* labels,
                           CFieldDisplayNameLookupList& tokens);

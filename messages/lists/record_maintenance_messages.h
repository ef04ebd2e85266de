#pragma once
// Deleting the records of a list (18), switching users or customers active
// or inactive (33), and the web gateway's advanced search: applying it to the
// issue list (115), clearing filter restrictions (116) and turning the search
// into a filter of its own (117). Each is answered with a plain response.

#include <cstdint>

#include "common/adv_dynamic_array.h"
#include "common/wire/connect_messages.h"
#include "common/wire/message.h"
#include "messages/lists/item_list_messages.h"

enum : int16_t {
    kMsgTypeDeleteRecords = 18,
    kMsgTypeChangeActivation = 33,
    kMsgTypeExecuteAdvancedSearch = 115,
    kMsgTypeClearFilterRestrictions = 116,
    kMsgTypeConvertAdvancedSearchToFilter = 117,
};

// The record kind, the ids (deleted from the last to the first) and the
// signature that deleting issues asks for.
class CNBRequestDeleteRecords : public CNBRecordSelectionRequest {
public:
    CNBRequestDeleteRecords() : CNBRecordSelectionRequest(kMsgTypeDeleteRecords) {}
};

class CNBRequestChangeActivation : public CNBRequest {
public:
    CNBRequestChangeActivation() : CNBRequest(kMsgTypeChangeActivation) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nKind);
        if constexpr (Ar::kReading) {
            m_ids.RemoveAllItems();  // the array's reader appends
        }
        ar.List(&m_ids);
        ar.Long(m_nActivation);
    }

    // 'user' or 'cust'.
    int32_t m_nKind = 0;
    CAdvDynamicArray m_ids{4};
    // 1 and 3 make the records active, any other value inactive.
    int32_t m_nActivation = 0;
};

using CNBRequestExecuteAdvancedSearch = CNBRequestWithoutMembers<kMsgTypeExecuteAdvancedSearch>;
using CNBRequestConvertAdvancedSearchToFilter =
    CNBRequestWithoutMembers<kMsgTypeConvertAdvancedSearchToFilter>;

class CNBRequestClearFilterRestrictions : public CNBRequest {
public:
    CNBRequestClearFilterRestrictions() : CNBRequest(kMsgTypeClearFilterRestrictions) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Byte(m_bAdvancedSearch);
        ar.Byte(m_bLinkedItems);
        ar.Long(m_nFilterId);
    }

    // The session's advanced-search filter.
    bool m_bAdvancedSearch = false;
    // The session's filter of linked items.
    bool m_bLinkedItems = false;
    // With both bools 0: the filter being edited, when it has this id.
    int32_t m_nFilterId = 0;
};

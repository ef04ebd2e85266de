#include "messages/lists/item_list_messages.h"

#include <utility>

#include "model/fields/field_item_name.h"
#include "model/reports/data/detail_report_data.h"
#include "model/users/user.h"

std::unique_ptr<CItemToZazizList> MakeItemListForKind(int32_t kind) {
    switch (kind) {
        case NBKindCode("comp"):
        case NBKindCode("fres"):
        case NBKindCode("prio"):
        case NBKindCode("prod"):
        case NBKindCode("reso"):
        case NBKindCode("rpro"):
        case NBKindCode("sevr"):
        case NBKindCode("stat"):
        case NBKindCode("type"):
        case NBKindCode("usta"):
            return std::make_unique<CFieldItemNameList>(kind, 0);
        default:
            // The record kinds: the lists a detail report reads too.
            return CNBItemDetailReportData::CreateListForItemKind(kind);
    }
}

bool CNBRecordSelectionRequest::Init() {
    m_nKind = 0;
    m_ids.RemoveAllItems();
    m_signature.Reset();
    return true;
}

bool CNBRequestGetItemToZazizList::Init() {
    m_nKind = 0;
    m_ids.RemoveAllItems();
    return true;
}

bool CNBRequestGetItemToZazizListResp::Init() {
    LendList(0, nullptr);
    return true;
}

void CNBRequestGetItemToZazizListResp::LendList(int32_t kind, const CItemToZazizList* list) {
    m_list.Lend(list);
    m_nKind = list ? kind : 0;
}

void CNBRequestGetItemToZazizListResp::OwnList(int32_t kind,
                                               std::unique_ptr<CItemToZazizList> list) {
    m_nKind = list ? kind : 0;
    m_list.Own(std::move(list));
}

bool CNBRequestGetItemToZazizListResp::WritePeopleForClient(CNBReqBuffer& buffer) const {
    const auto* people = dynamic_cast<const CUserList*>(m_list.Get());
    if (people == nullptr || (m_nKind != kItemKindUser && m_nKind != kItemKindCustomer)) {
        return false;
    }
    return people->WriteForClient(buffer);
}

void CNBEditValueList::SetList(int32_t code, std::unique_ptr<CFieldItemNameEditObjList> list) {
    m_nCode = list ? code : 0;
    m_list.Own(std::move(list));
}

bool CNBRequestGetFieldItemNameEditObjListResp::Init() {
    m_bExactUseMarks = false;
    m_values.Reset();
    m_lock.Reset();
    return true;
}

bool CNBRequestSaveFieldItemNameEditObjList::Init() {
    m_values.Reset();
    return true;
}

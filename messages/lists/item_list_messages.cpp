#include "messages/lists/item_list_messages.h"

#include <utility>

#include "model/defects/defect_list.h"
#include "model/filters/defect_filter.h"
#include "model/reports/report.h"
#include "model/tasks/task.h"
#include "model/users/system.h"
#include "model/users/user.h"
#include "model/users/user_group.h"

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
        case kItemKindCustomer:
        case kItemKindUser:
            return std::make_unique<CUserList>();
        case kItemKindDefect:
            return std::make_unique<CDefectList>();
        case kItemKindDefectFilter:
            return std::make_unique<CDefectFilterList>();
        case kItemKindReport:
            return std::make_unique<CReportList>();
        case kItemKindSystem:
            return std::make_unique<CSystemList>();
        case kItemKindTask:
            return std::make_unique<CTaskList>();
        case kItemKindUserGroup:
            return std::make_unique<CUserGroupList>();
        default:
            return nullptr;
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

bool CNBRequestGetFieldItemNameEditObjList::Init() {
    m_nCode = 0;
    return true;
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

/*
 * Makes the empty record that a reader then fills, and sets the item messages back to their
 * defaults. When reading, NBItemOfKindMembers takes the kind, and for a report its report kind,
 * off the wire before NBMakeItemOfKind is asked for the object.
 */
#include "messages/items/item_messages.h"

#include "messages/lent_objects.h"
#include "model/defects/defect.h"
#include "model/filters/defect_filter.h"
#include "model/tasks/task.h"
#include "model/users/system.h"

std::unique_ptr<CItemToZaziz> NBMakeItemOfKind(int32_t kind, int16_t reportKind) {
    switch (kind) {
        case kItemKindUser:
        case kItemKindCustomer:
            // Users and customers share one class, so only the kind code sent beside the record
            // tells them apart.
            return std::make_unique<CUser>();
        case kItemKindDefect:
            return std::make_unique<CDefect>();
        case kItemKindDefectFilter:
            return std::make_unique<CDefectFilter>();
        case kItemKindLink:
            return std::make_unique<CLink>();
        case kItemKindReport:
            // Only reports use reportKind; NBItemOfKindMembers passes 0 for the other kinds.
            return CReportList::CreateReport(reportKind);
        case kItemKindSystem:
            return std::make_unique<CSystem>();
        case kItemKindTask:
            return std::make_unique<CTask>();
        case kItemKindUserGroup:
            return std::make_unique<CUserGroup>();
        default:
            // The cases match the kinds listed in NBItemOfKindMembers; a new kind has to go into
            // both.
            return nullptr;
    }
}

bool CNBRequestFlagAndTwoNumbers::Init() {
    m_bFlag = false;
    m_nFirst = 0;
    m_nSecond = 0;
    return true;
}

bool CNBRequestGetItemToZazizResp::Init() {
    m_nRecordKind = 0;
    m_item.Reset();
    m_recordLock.Reset();
    m_pRecordList.reset();
    m_bNotLoggedOn = false;
    m_userGroup.Reset();
    m_linkManager.Reset();
    m_linkedItems.Reset();
    return true;
}

bool CNBRequestGetItemToZazizResp::BorrowsObjects() const {
    // The record list is left out because a unique_ptr always owns it; another NBHeld member would
    // have to be added.
    return NBAnyLent(m_item, m_recordLock, m_userGroup, m_linkManager, m_linkedItems);
}

bool CNBRequestSaveItemToZaziz::Init() {
    m_nRecordKind = 0;
    m_item.Reset();
    m_bCheckOtherSessions = false;
    m_strFormerLoginName.Empty();
    return true;
}

bool CNBRequestValidateEditingFilter::Init() {
    m_nFilterId = -1;
    m_bAdvancedFind = false;
    m_bSecondAdvancedFind = false;
    return true;
}

bool CNBRequestGetAllowedReportTypesResp::Init() {
    m_nFeatureFlags = 0;
    m_reportKinds.RemoveAll();
    m_fieldDisplayNames.EmptyListAndDeleteContents();
    return true;
}

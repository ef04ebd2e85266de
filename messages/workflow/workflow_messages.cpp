/*
 * Resets the members that the workflow and global-user messages add to the common ones, and
 * reports whether a response points at objects it does not own. The server lends such objects and
 * has to keep them valid until the buffer is prepared; a response read from the wire owns what it
 * made and so reports no borrowing. Two small helpers pick a list text and build a progress
 * message.
 */
#include "messages/workflow/workflow_messages.h"

#include "messages/lent_objects.h"
#include "messages/message_texts.h"
#include "messages/progress_messages.h"

bool CNBRequestLoadEditWorkflow::Init() {
    m_nRecordType = kWorkflowRecordType;
    m_bViewOnly = false;
    return true;
}

// Zero is not the workflow record type, so a sender sets m_nRecordType along with the workflow: a
// reader accepts type 0 only while the presence flag is clear.
bool CNBRequestLoadEditWorkflowResp::Init() {
    m_nRecordType = 0;
    m_bExclusive = false;
    m_workflow.Reset();
    m_lock.Reset();
    return true;
}

bool CNBRequestLoadEditWorkflowResp::BorrowsObjects() const {
    return NBAnyLent(m_workflow, m_lock);
}

bool CNBRequestSaveEditWorkflow::Init() {
    m_nRecordType = kWorkflowRecordType;
    m_workflow.Reset();
    return true;
}

bool CNBRequestSaveEditWorkflowResp::Init() {
    m_nRecordType = 0;
    m_workflow.Reset();
    return true;
}

bool CNBRequestSaveEditWorkflowResp::BorrowsObjects() const {
    return NBAnyLent(m_workflow);
}

bool CNBRequestDefectWorkflowDefinitionResp::Init() {
    m_workflow.Reset();
    return true;
}

bool CNBRequestDefectWorkflowDefinitionResp::BorrowsObjects() const {
    return NBAnyLent(m_workflow);
}

const char* NewGlobalUserItemText(int32_t recordType) {
    // Anything but 'cust' gets the user text, an unset type of 0 included.
    return recordType == NBKindCode("cust") ? kNewGlobalCustomerItemText : kNewGlobalUserItemText;
}

bool CNBRequestPromoteUser::Init() {
    m_nUserId = -1;
    m_nGlobalUserId = kNewGlobalUserId;
    m_strLoginName.Empty();
    return true;
}

bool CNBRequestLoadEditPromoteUser::Init() {
    m_nUserId = -1;
    m_nRecordType = 0;
    return true;
}

bool CNBRequestLoadEditPromoteUserResp::Init() {
    m_globalUsers.RemoveAll();
    m_user.Reset();
    return true;
}

bool CNBRequestLoadEditPromoteUserResp::BorrowsObjects() const {
    return NBAnyLent(m_user);
}

bool CNBRequestKHUserListResp::Init() {
    m_users.Reset();
    return true;
}

bool CNBRequestKHUserListResp::BorrowsObjects() const {
    return NBAnyLent(m_users);
}

bool CNBRequestLoadEditAddGlobalUser::Init() {
    m_nRecordType = -1;
    m_bIncludeInactive = false;
    return true;
}

bool CNBRequestLoadEditAddGlobalUserResp::Init() {
    m_globalUsers.RemoveAll();
    return true;
}

bool CNBRequestSaveAddGlobalUsers::Init() {
    m_globalUserIds.RemoveAllItems();
    m_nUnused = 0;
    return true;
}

std::unique_ptr<CNBRequestStatusResponse> MakeAddGlobalUsersProgress(const CNBRequest& request,
                                                                     int32_t done, int32_t total) {
    // The percentage is rounded: 50 of 120 reads 42%, 100 of 120 reads 83%.
    return NBMakePercentProgress(request, kAddGlobalUsersProgressFormat, done, total);
}

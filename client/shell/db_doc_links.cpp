// The document's requests about links between records: the link diagram,
// a record's links and its linked items, the link definitions' edit session
// and the project's issue hyperlinks.

#include "client/shell/commands/dialog_entries.h"
#include "client/shell/config_edit_support.h"
#include "client/shell/db_doc.h"
#include "client/shell/doc_request_parts.h"
#include "client/widgets/message_box.h"
#include "common/adv_dynamic_array.h"
#include "messages/hyperlinks/hyperlink_messages.h"
#include "messages/links/link_definition_messages.h"
#include "messages/links/link_messages.h"
#include "messages/message_texts.h"
#include "messages/reports/report_messages.h"
#include "model/filters/defect_filter.h"
#include "model/items/defect_hyperlink.h"
#include "model/items/record_lock.h"
#include "model/links/link.h"
#include "model/links/link_definition.h"
#include "model/links/link_manager.h"

namespace nb_doc_links {

// Shown by ConfigureLinkDefinitions when neither a lock nor a list came back.
constexpr char kNoDefinitions[] = "The server failed to return a list of link definitions.";

// The server's message when the answer failed with a status; true otherwise.
bool EndedWithoutStatus(bool sent, const std::unique_ptr<CNBRequest>& response, CNBString& text) {
    auto* answer = dynamic_cast<CNBRequestResponse*>(response.get());
    // The cast gives null for no response as well as for one of another type. With no status to
    // read, the send result alone decides and the text stays as it was.
    if (answer == nullptr) {
        return sent;
    }
    // A nonzero status means failure even when the send itself succeeded.
    if (answer->GetStatus() != 0) {
        answer->CopyMessageTo(text);
        return false;
    }
    return sent;
}

}  // namespace nb_doc_links

using namespace nb_doc_links;

// Takes two round trips: the first has the server make the image and name it, the second brings
// that file into the private folder through FetchResultFile. The path is emptied first and set
// only by a complete fetch, so it is empty after every failure.
bool CDBDoc::GenerateLinkDiagram(int16_t style, int32_t kind, int32_t id, CNBString& path) {
    path.Empty();
    CNBRequestGenerateLinkDiagram request;
    request.m_nStyle = style;
    request.m_nRecordKind = kind;
    request.m_nRecordId = id;
    std::unique_ptr<CNBRequest> response;
    if (!SendRequest(&request, response)) {
        return false;
    }
    auto* answer = dynamic_cast<CNBRequestGenerateLinkDiagramResp*>(response.get());
    return answer != nullptr && FetchResultFile(answer->GetImageFile(), path);
}

// A kind of 0 or an id of -1 names no record and is turned away before anything is sent. Null also
// stands for a failed send or an answer of another type, so a caller cannot tell these cases
// apart. The caller owns the manager it gets.
std::unique_ptr<CLinkManager> CDBDoc::RetrieveLinkManager(int32_t kind, int32_t id) {
    if (kind == 0 || id == -1) {
        return nullptr;
    }
    CNBRequestRetrieveLinkManager request;
    request.m_item = CHalvornRecordIdentifier(kind, id);
    std::unique_ptr<CNBRequest> response;
    if (!SendRequest(&request, response)) {
        return nullptr;
    }
    auto* answer = dynamic_cast<CNBRequestRetrieveLinkManagerResp*>(response.get());
    return answer != nullptr ? answer->Take() : nullptr;
}

void CDBDoc::ShowLinkViewDialog(CItemToZaziz* record) {
    const CNBDialogEntries& entries = NBGetDialogEntries();
    // The dialog entry may be unset; the command then does nothing and shows no message.
    if (entries.m_linkViewDlg) {
        entries.m_linkViewDlg(*this, record);
    }
}

// Only the type and id of each entry go out, and the details come back in a new list that the
// caller owns. The list passed in is not changed. An empty list is still sent; only a null one is
// turned away.
std::unique_ptr<CLinkedItemInfoList> CDBDoc::RetrieveLinkedItemInfo(
    const CLinkedItemInfoList* items) {
    if (items == nullptr) {
        return nullptr;
    }
    CNBRequestRetrieveLinkedItemInfo request;
    // Entries count from 1 up to and including the entry count. Null entries are skipped, so the
    // request can hold fewer identifiers than the list has entries.
    for (int32_t i = 1; i <= items->GetEntryCount(); ++i) {
        if (const CLinkedItemInfo* item = items->GetEntryAt(i)) {
            request.m_identifiers.AddIdentifier(
                new CHalvornRecordIdentifier(item->GetItemType(), item->GetItemID()));
        }
    }
    std::unique_ptr<CNBRequest> response;
    if (!SendRequest(&request, response)) {
        return nullptr;
    }
    auto* answer = dynamic_cast<CNBRequestRetrieveLinkedItemInfoResp*>(response.get());
    return answer != nullptr ? answer->Take() : nullptr;
}

// Both parameters carry values in and out: the answer overwrites the filter id and may replace the
// filter. When null is returned before an answer of the right type is found, both are as the
// caller left them.
std::unique_ptr<CLinkedItemInfoList> CDBDoc::RetrieveLinkedItemInfoForFilter(
    int32_t& filterId, std::unique_ptr<CDefectFilter>* filter) {
    // Turned away only when there is neither an id nor a place for a filter. With id -1 and a
    // pointer to a filter the request goes out.
    if (filterId == -1 && filter == nullptr) {
        return nullptr;
    }
    CNBRequestRetrieveLinkedItemInfoForFilter request;
    request.m_nFilterId = filterId;
    if (filter != nullptr && *filter != nullptr) {
        request.m_filter.Lend(filter->get());
    }
    std::unique_ptr<CNBRequest> response;
    if (!SendRequest(&request, response)) {
        return nullptr;
    }
    auto* answer = dynamic_cast<CNBRequestRetrieveLinkedItemInfoForFilterResponse*>(response.get());
    if (answer == nullptr) {
        return nullptr;
    }
    filterId = answer->m_nFilterId;
    // The caller's filter is replaced only if the answer brought one and the caller gave a place
    // for it. Otherwise the old filter stays, although the id above has already been updated.
    if (std::unique_ptr<CDefectFilter> used = answer->TakeFilter();
        used != nullptr && filter != nullptr) {
        // The request lent the old filter; it goes only now.
        request.m_filter.Reset();
        *filter = std::move(used);
    }
    return answer->TakeItems();
}

// Asks for the definitions for editing, so a caller that gets them must end the session with a
// save or an unlock. The lock can be set whether or not a list came, which is why
// ConfigureLinkDefinitions looks at the lock first.
std::unique_ptr<CLinkDefinitionList> CDBDoc::RetrieveLinkDefinitionList(
    std::unique_ptr<CRecordLock>* lock, bool* canEdit, CNBString& text) {
    // The outputs are cleared before the send, so that an old lock or an old true cannot pass for
    // this request's answer.
    if (lock != nullptr) {
        lock->reset();
    }
    if (canEdit != nullptr) {
        *canEdit = false;
    }
    CNBRequestRetrieveLinkDefinitionList request;
    request.SetForEditing(true);
    std::unique_ptr<CNBRequest> response;
    // The send result is not used; the type of the answer decides. An answer that came with a
    // failed send still hands over its message and lock.
    SendRequest(&request, response);
    auto* answer = dynamic_cast<CNBRequestRetrieveLinkDefinitionListResp*>(response.get());
    if (answer == nullptr) {
        return nullptr;
    }
    answer->CopyMessageTo(text);
    if (canEdit != nullptr) {
        *canEdit = answer->GetExclusive();
    }
    if (lock != nullptr) {
        *lock = answer->ReleaseLock();
    }
    return answer->ReleaseDefinitions();
}

// Ends the edit session without saving. On false, the text has the server's message only if an
// answer came with a nonzero status.
bool CDBDoc::UnlockLinkDefinitionList(CNBString& text) {
    CNBRequestUnlockLinkDefinitionList request;
    std::unique_ptr<CNBRequest> response;
    const bool sent = SendRequest(&request, response);
    return EndedWithoutStatus(sent, response, text);
}

// The answered flag tells whether any response came, whatever its status. A refused save returns
// false with answered true, a save without a response false with answered false, and
// ConfigureLinkDefinitions gives the lock back only in the second case.
bool CDBDoc::SaveLinkDefinitionList(const CLinkDefinitionList& list, CNBString& text,
                                    bool* answered) {
    CNBRequestSaveLinkDefinitionList request;
    request.LendDefinitions(&list);
    std::unique_ptr<CNBRequest> response;
    const bool sent = SendRequest(&request, response);
    if (answered != nullptr) {
        *answered = response != nullptr;
    }
    return EndedWithoutStatus(sent, response, text);
}

void CDBDoc::ConfigureLinkDefinitions() {
    const CNBDialogEntries& entries = NBGetDialogEntries();
    // Tested before the fetch, because the fetch asks for editing and a return after it would
    // leave the session open.
    if (!entries.m_configLinkDefinitionDlg) {
        return;
    }
    std::unique_ptr<CRecordLock> lock;
    bool canEdit = false;
    CNBString text;
    std::unique_ptr<CLinkDefinitionList> list = RetrieveLinkDefinitionList(&lock, &canEdit, text);
    if (lock != nullptr) {
        NBShowConfigLock(*this, std::move(lock));
        return;
    }
    if (list == nullptr) {
        NBMessageBox(kNoDefinitions, kMbOk | kMbIconExclamation);
        return;
    }
    // The notice does not end the command: the dialog still opens, gets the flag, and its result
    // is saved in the same way.
    if (!canEdit) {
        NBMessageBox(nb_link_texts::kOnlyAddAndReorder, kMbOk | kMbIconExclamation);
    }
    // The dialog works on the list itself, so what it leaves there is what gets saved. False means
    // no save, and the session is given back at once.
    if (!entries.m_configLinkDefinitionDlg(*this, canEdit, *list)) {
        UnlockLinkDefinitionList(text);
        return;
    }
    // A save the server answered ended the editing, refused or not; only
    // one that got no answer leaves the lock to give back.
    bool answered = false;
    if (!SaveLinkDefinitionList(*list, text, &answered) && !answered) {
        UnlockLinkDefinitionList(text);
    }
}

std::unique_ptr<CDefectHyperlinkList> CDBDoc::GetDefectHyperlinkList() {
    CNBReqGetDefectHyperlinkList request;
    std::unique_ptr<CNBRequest> response;
    if (!SendRequest(&request, response)) {
        return nullptr;
    }
    auto* answer = dynamic_cast<CNBReqGetDefectHyperlinkListResp*>(response.get());
    return answer != nullptr ? answer->TakeList() : nullptr;
}

// Returns false without asking the server when no id could be added to the request. Otherwise the
// result is that of the send.
bool CDBDoc::DeleteDefectHyperlink(const CAdvDynamicArray& ids) {
    CNBReqDeleteDefectHyperlink request;
    if (NBAppendRequestIds(&ids, request.m_recordIds) == 0) {
        return false;
    }
    std::unique_ptr<CNBRequest> response;
    return SendRequest(&request, response);
}

// Unlike the link definitions, the hyperlinks are fetched without asking for a lock, and nothing
// is saved or unlocked here afterwards. The list lives only until the dialog returns.
void CDBDoc::EditHyperlinks() {
    const CNBDialogEntries& entries = NBGetDialogEntries();
    if (!entries.m_editHyperlinkListDlg) {
        return;
    }
    if (std::unique_ptr<CDefectHyperlinkList> list = GetDefectHyperlinkList()) {
        entries.m_editHyperlinkListDlg(*this, *list);
    }
}

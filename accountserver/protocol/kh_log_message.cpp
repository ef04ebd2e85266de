/*
 * Stores log entries in a pointer list and moves them to and from a counted wire form. The
 * counted-record templates walk the entries, while the list supplies the storage and decides by
 * its ownership flag whether emptying it also deletes them.
 */
#include "accountserver/protocol/kh_log_message.h"

#include <memory>

#include "common/counted_records.h"

void CKHLogMessageList::AddMessage(CKHLogMessage* message) {
    if (message) {
        AppendItem(reinterpret_cast<ListValue>(message));
    }
}

bool CKHLogMessageList::WriteToReqBuffer(CNBReqBuffer& buffer) const {
    return NBWriteCountedRecords<CKHLogMessage>(*this, buffer);
}

bool CKHLogMessageList::ReadFromReqBuffer(CNBReqBuffer& buffer) {
    return NBReadCountedRecords<CKHLogMessage>(buffer,
                                               [this](std::unique_ptr<CKHLogMessage> message) {
                                                   // The entries read are allocated for this list and
                                                   // have no other owner, so it must own them even if
                                                   // it was built as non-owning; otherwise they would
                                                   // leak.
                                                   m_bOwnsItems = true;
                                                   AddMessage(message.release());
                                               });
}

void CKHLogMessageList::EmptyListAndDeleteContents() {
    if (m_bOwnsItems) {
        for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
            delete GetMessageAt(i);
        }
    }
    // Runs after the deletes, so no dangling pointers stay behind and a second call, such as the
    // destructor's, finds nothing to delete.
    RemoveAllItems();
}

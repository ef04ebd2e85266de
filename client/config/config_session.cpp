#include "client/config/config_session.h"

#include "client/shell/hv_doc.h"

CNBConfigSession::CNBConfigSession(CHVDoc& document, int32_t lockKind, int32_t lockRecord)
    : m_document(document), m_nLockKind(lockKind), m_nLockRecord(lockRecord) {}

CNBConfigSession::~CNBConfigSession() {
    // A destructor must not throw; an unlock that fails is shown by the
    // request road and the server ends the session with the connection.
    try {
        Unlock();
    } catch (...) {
    }
}

bool CNBConfigSession::Save(const std::function<bool()>& save, bool unlockAfterRefusal) {
    if (m_bEnded) {
        return false;
    }
    if (m_document.IsConnectionLost()) {
        m_bEnded = true;
        return false;
    }
    // Ended before the save runs: a save that throws must not be followed
    // by an unlock of a session the server may already have closed.
    m_bEnded = true;
    if (save()) {
        return true;
    }
    if (unlockAfterRefusal) {
        m_bEnded = false;
        Unlock();
    }
    return false;
}

void CNBConfigSession::Unlock() {
    if (m_bEnded) {
        return;
    }
    m_bEnded = true;
    if (!m_document.IsConnectionLost()) {
        m_document.UnlockItem(m_nLockKind, m_nLockRecord);
    }
}

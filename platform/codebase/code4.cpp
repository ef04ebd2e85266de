// The engine context: start and end, error code, flush and close of every
// file the context opened.

#include "platform/codebase/data4_internal.h"
#include "platform/codebase/file_system.h"
#include "platform/codebase/nbcb.h"

namespace nbcb {

// Starts a context, writes out or closes everything it opened, and keeps its last error code.
// Closing leaves the context and its log usable for further opens; only code4initUndo, which the
// destructor also runs, closes the log and ends the context. Where several steps can fail, the
// first error is the one returned.
Code4::Code4() = default;

Code4::~Code4() {
    code4initUndo(this);
}

int32_t code4initLow(Code4* c4, int32_t version) {
    if (c4 == nullptr) {
        return kErrParam;
    }
    if (version != kInterfaceVersion) {
        c4->m_nErrorCode = kErrVersion;
        return kErrVersion;
    }
    // Starting a live context again first closes its tables and log.
    if (c4->m_bInitialised) {
        code4initUndo(c4);
    }
    // A file system set by the caller beforehand is kept.
    if (c4->m_pFileSystem == nullptr) {
        c4->m_pFileSystem = &DefaultFileSystem();
    }
    c4->m_bInitialised = true;
    c4->m_nErrorCode = kOk;
    return kOk;
}

int32_t code4initUndo(Code4* c4) {
    if (c4 == nullptr) {
        return kErrParam;
    }
    // Tables go first, since rollback and the checkpoint in code4close still need the log.
    int32_t rc = code4close(c4);
    if (c4->m_pLog) {
        int32_t closed = c4->m_pLog->Close();
        rc = rc == kOk ? closed : rc;
        c4->m_pLog.reset();
    }
    c4->m_bInitialised = false;
    return rc;
}

// A checkpoint: every file written and synced.
int32_t code4flush(Code4* c4) {
    if (c4 == nullptr) {
        return kErrParam;
    }
    int32_t rc = kOk;
    for (DATA4* data : c4->m_vecOpenData) {
        int32_t flushed = internal::FlushData(data, true);
        rc = rc == kOk ? flushed : rc;
    }
    // Checkpoint only once every table has flushed without error.
    if (rc == kOk && c4->m_pLog) {
        rc = c4->m_pLog->Checkpoint();
    }
    if (rc != kOk) {
        c4->m_nErrorCode = rc;
    }
    return rc;
}

int32_t code4close(Code4* c4) {
    if (c4 == nullptr) {
        return kErrParam;
    }
    int32_t rc = kOk;
    if (c4->m_pLog && c4->m_pLog->m_bTranActive) {
        // Rollback must run while the tables are still open.
        rc = RollbackTran(c4);
    }
    while (!c4->m_vecOpenData.empty()) {
        // The loop relies on d4close removing the table from m_vecOpenData.
        int32_t closed = d4close(c4->m_vecOpenData.back());
        rc = rc == kOk ? closed : rc;
    }
    if (c4->m_pLog && !c4->m_pLog->Broken()) {
        int32_t checkpointed = c4->m_pLog->Checkpoint();
        rc = rc == kOk ? checkpointed : rc;
    }
    return rc;
}

// Returns the code it replaces, so passing kOk reads and clears the error in one call.
int32_t error4set(Code4* c4, int32_t code) {
    if (c4 == nullptr) {
        return kErrParam;
    }
    int32_t previous = c4->m_nErrorCode;
    c4->m_nErrorCode = code;
    return previous;
}

int32_t error4code(const Code4* c4) {
    return c4 ? c4->m_nErrorCode : kErrParam;
}

}  // namespace nbcb

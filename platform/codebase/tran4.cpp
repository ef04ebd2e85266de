// The context's log and transactions: code4logCreate, code4tran*.

#include "platform/codebase/data4_internal.h"

namespace nbcb {

int32_t code4logCreate(Code4* c4, const char* path, const char*) {
    if (c4 == nullptr || !c4->m_bInitialised || path == nullptr || path[0] == '\0' || c4->m_pLog ||
        !c4->m_vecOpenData.empty()) {
        return Fail(c4, kErrParam);
    }
    if (c4->m_bReadOnly) {
        return Fail(c4, kErrReadOnly);
    }
    return Fail(c4, CNBLog::Create(*c4->m_pFileSystem, path, c4->m_bSafety, c4->m_pLog));
}

int32_t code4tranStart(Code4* c4) {
    if (c4 == nullptr) {
        return kErrParam;
    }
    CNBLog* log = c4->m_pLog.get();
    if (log == nullptr || log->m_bTranActive) {
        return Fail(c4, kErrTran);
    }
    if (log->Broken()) {
        return Fail(c4, kErrSync);
    }
    // Changes made before the transaction are a unit of their own; the
    // tables without any (nearly always all) cost no look-up of their files.
    for (DATA4* d : c4->m_vecOpenData) {
        int32_t rc = d->m_bAppending ? kOk : StoreCurrent(d);
        if (rc == kOk) {
            rc = FlushCaches(d);
        }
        if (rc != kOk) {
            return Fail(c4, rc);
        }
    }
    if (const int32_t rc = log->Commit(log->Changed(false), false); rc != kOk) {
        return Fail(c4, rc);
    }
    log->m_bTranActive = true;
    log->m_nTranError = kOk;
    return kOk;
}

int32_t RollbackTran(Code4* c4) {
    CNBLog* log = c4->m_pLog.get();
    if (log == nullptr) {
        return kErrTran;
    }
    log->Rollback();
    int32_t rc = kOk;
    for (DATA4* d : c4->m_vecOpenData) {
        if (OutsideTran(d)) {
            continue;
        }
        int32_t reloaded = ReloadTable(d);
        rc = rc == kOk ? reloaded : rc;
    }
    log->m_bTranActive = false;
    log->m_nTranError = kOk;
    return rc;
}

int32_t SpillTran(Code4* c4) {
    CNBLog* log = c4->m_pLog.get();
    // Every append asks: all the log's files together under the bound means
    // no subset of them is over it, and the tables need not be gathered.
    if (log->PendingBytes() <= log->m_nPendingBound) {
        return kOk;
    }
    std::vector<CNBFileState*> states;
    for (DATA4* d : c4->m_vecOpenData) {
        if (!OutsideTran(d)) {
            const std::vector<CNBFileState*> table = TableStates(d);
            states.insert(states.end(), table.begin(), table.end());
        }
    }
    int32_t rc = log->SpillIfLarge(states);
    if (rc != kOk && log->m_nTranError == kOk) {
        log->m_nTranError = rc;
    }
    return rc;
}

int32_t code4tranCommit(Code4* c4) {
    if (c4 == nullptr) {
        return kErrParam;
    }
    CNBLog* log = c4->m_pLog.get();
    if (log == nullptr || !log->m_bTranActive) {
        return Fail(c4, kErrTran);
    }
    // Every table's buffered record and cached bytes into the views first.
    int32_t rc = kOk;
    for (DATA4* d : c4->m_vecOpenData) {
        if (OutsideTran(d)) {
            continue;
        }
        int32_t stored = d->m_bAppending ? kOk : StoreCurrent(d);
        if (stored == kOk) {
            stored = FlushCaches(d);
        }
        rc = rc == kOk ? stored : rc;
    }
    if (log->m_nTranError != kOk) {
        rc = log->m_nTranError;
    }
    if (rc == kOk) {
        log->m_bTranActive = false;
        rc = log->Commit(log->Changed(false), !c4->m_bCommitLater);
    }
    if (rc != kOk) {
        RollbackTran(c4);
        return Fail(c4, rc);
    }
    for (DATA4* d : c4->m_vecOpenData) {
        d->m_bTouched = false;
    }
    return kOk;
}

int32_t code4tranRollback(Code4* c4) {
    if (c4 == nullptr) {
        return kErrParam;
    }
    if (c4->m_pLog == nullptr || !c4->m_pLog->m_bTranActive) {
        return Fail(c4, kErrTran);
    }
    return Fail(c4, RollbackTran(c4));
}

int32_t code4tranStatus(const Code4* c4) {
    return c4 != nullptr && c4->m_pLog && c4->m_pLog->m_bTranActive ? kTranActive : 0;
}

CNBLogMark code4logMark(Code4* c4) {
    CNBLogMark mark;
    if (c4 != nullptr && c4->m_pLog) {
        mark.m_pFlush = c4->m_pLog->Flush();
        mark.m_nLsn = c4->m_pLog->LastLsn();
    }
    return mark;
}

int32_t CNBLogMark::Wait() const {
    return m_pFlush == nullptr ? kOk : m_pFlush->WaitDurable(m_nLsn);
}

int32_t code4logLimits(Code4* c4, uint64_t bytes, uint32_t seconds) {
    if (c4 == nullptr) {
        return kErrParam;
    }
    CNBLog* log = c4->m_pLog.get();
    if (log == nullptr) {
        return Fail(c4, kErrTran);
    }
    log->m_nLimit = std::max<uint64_t>(bytes, 64u << 10);
    log->m_nMaxAgeMicros = static_cast<uint64_t>(seconds) * 1000000u;
    return kOk;
}

CNBLogCounts code4logCounts(const Code4* c4) {
    return c4 != nullptr && c4->m_pLog ? c4->m_pLog->m_counts : CNBLogCounts{};
}

namespace tran4_bulk {

void SetDirect(const std::vector<CNBFileState*>& states, bool on) {
    for (CNBFileState* state : states) {
        state->m_bBulk = on;
        state->m_bDirect = on;
    }
}

// Before the table's files go direct: nothing of it pending, its committed
// bytes on disk, and no frame of it left for a recovery to replay over what
// the direct writes put there.
int32_t HandOverFromLog(DATA4* d, CNBLog& log) {
    const std::vector<CNBFileState*> states = TableStates(d);
    for (CNBFileState* state : states) {
        if (state->HasPending() && InTransaction(d)) {
            return kErrTran;
        }
    }
    int32_t rc = log.Commit(states, false);
    if (rc == kOk) {
        rc = log.m_bTranActive ? log.WriteThrough(states, true) : log.Checkpoint();
    }
    if (rc != kOk) {
        return rc;
    }
    for (CNBFileState* state : states) {
        if (state->m_nFileNo != 0) {
            return kErrTran;
        }
    }
    SetDirect(states, true);
    return kOk;
}

}  // namespace tran4_bulk

int32_t d4bulkLoad(DATA4* d, int32_t on) {
    if (d == nullptr) {
        return kErrParam;
    }
    if (on == 0) {
        return Fail(d, EndBulkLoad(d));
    }
    if (d->m_bBulk) {
        return kOk;
    }
    if (ReadOnly(d)) {
        return Fail(d, kErrReadOnly);
    }
    // A changed record belongs to what came before: its unit or the transaction.
    int32_t rc = d->m_bAppending ? kOk : StoreCurrent(d);
    if (rc == kOk) {
        rc = FlushCaches(d);
    }
    if (rc == kOk && d->m_pCode->m_pLog) {
        rc = tran4_bulk::HandOverFromLog(d, *d->m_pCode->m_pLog);
    }
    if (rc != kOk) {
        return Fail(d, rc);
    }
    d->m_bBulk = true;
    return kOk;
}

int32_t EndBulkLoad(DATA4* d) {
    if (!d->m_bBulk) {
        return kOk;
    }
    int32_t rc = d->m_bAppending ? kOk : StoreCurrent(d);
    int32_t flushed = FlushCaches(d);
    rc = rc == kOk ? flushed : rc;
    if (rc == kOk) {
        rc = SyncTableFiles(d);
    }
    // Logged again whatever happened: a failure is the caller's to act on.
    tran4_bulk::SetDirect(TableStates(d), false);
    d->m_bBulk = false;
    return rc;
}

bool NeedsRecovery(Code4* c4) {
    CNBLog* log = c4->m_pLog.get();
    if (log == nullptr || !log->m_bNeedsRecovery) {
        return false;
    }
    // The fix may have run since.
    log->m_bNeedsRecovery =
        internal::FolderNeedsRecovery(log->Base(), DirectoryOf(log->Path()), log->Path());
    return log->m_bNeedsRecovery;
}

}  // namespace nbcb

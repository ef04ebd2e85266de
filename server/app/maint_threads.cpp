/*
 * Runs the background upkeep of the server on one thread and the upkeep of each started project on
 * a thread of its own. Both kinds loop the same way: they sleep in WaitForRequest, collect the
 * reasons posted to them, run the steps that were asked for or have come due, and set the time of
 * the next run. The server thread also empties the mail queue, with growing pauses after failed
 * logins. The server thread is joined by its interface, while a project thread is detached and
 * deletes its own interface, so the project list learns of its end through a shared flag. Options
 * have to be read before the other steps, since they fill the schedule.
 */
#include "server/app/maint_threads.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <thread>

#include "common/files/fs_helpers.h"
#include "common/log_hook.h"
#include "common/sync/read_lock_list.h"
#include "model/mail/mail_message.h"
#include "server/app/mail/importing_email.h"
#include "server/app/mail/mapi_mail.h"
#include "server/app/mail/smtp_mail.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/serverdb/halvorn_server_db.h"
#include "serverbase/app/peer_log_limiter.h"
#include "serverbase/app/upgrade_convert_worker.h"
#include "serverbase/database/server_db_host.h"

namespace {

// An unset time is not due, and a time equal to now is: with next at 12:00:00 the step runs from
// 12:00:00 on, not from 12:00:01.
bool IsDue(const CHVDateTime& next, const CHVDateTime& now) {
    return next.IsSet() && !now.IsEarlier(next);
}

// Works on a copy, so the caller's time stays as it was. Negative seconds give a moment in the
// past, which the session check uses for its cut-off times.
CHVDateTime Later(const CHVDateTime& now, int32_t seconds) {
    CHVDateTime when = now;
    when.AddSeconds(seconds, 1);
    return when;
}

// Switches a schedule off with a set but unreachable date. It differs from an unset time, which
// the server pass takes as a reason to run the session check at once.
CHVDateTime Never() {
    CHVDateTime when;
    when.SetMaxDate();
    return when;
}

void LogProjectStep(int32_t kind, const char* text, int32_t projectId) {
    LogServerMessageForProject(kind, text, 0, projectId);
}

}  // namespace

// ---- server maintenance thread

CMaintThreadServerInterface::CMaintThreadServerInterface(CNBMaintContext& context)
    : m_context(context) {}

// The thread works through this object, so it has to end before the members go. Destroying a
// std::thread that is still joinable would also terminate the process.
CMaintThreadServerInterface::~CMaintThreadServerInterface() {
    ShutdownAndJoin();
}

// Builds the processing object on the new thread's own stack, so it lives just as long as Run
// does. std::thread reports failure by throwing, which is turned into a log entry and false here.
bool CMaintThreadServerInterface::SpawnMaintThread() {
    try {
        m_thread = std::thread([this] {
            CMaintThreadServerProcessing processing(*this);
            processing.Run();
        });
        return true;
    } catch (...) {
        LogServerMessage(kLogSevereError,
                         "An error occurred creating a maintenance thread for the Nimbra Pro "
                         "server.  Email notification will be disabled due to the maintenance "
                         "thread error.");
        return false;
    }
}

// Does nothing when no thread was started or it was already joined, so a second call is harmless.
// The request to shut down has to precede the join, because the thread leaves Run only when
// WaitForRequest returns 0.
void CMaintThreadServerInterface::ShutdownAndJoin() {
    if (m_thread.joinable()) {
        Shutdown();
        m_thread.join();
    }
}

CMaintThreadServerProcessing::CMaintThreadServerProcessing(CMaintThreadServerInterface& owner)
    : m_owner(owner), m_context(owner.GetContext()) {}

// The options read clears both retry times, so it has to come before the one-minute delay is set,
// or the delay would be lost. Setting m_mailWaiting makes the first pass look into the queue
// although nobody has posted mail.
void CMaintThreadServerProcessing::Begin() {
    PerformReadOptionsFromDatabase();
    m_mailWaiting = true;
    // No mail goes out during the thread's first minute.
    m_smtpRetry.m_time = Later(m_context.Now(), 60);
    m_mapiRetry.m_time = m_smtpRetry.m_time;
    m_poolValidationMinutes = m_context.ReadValidatePoolMinutes();
    m_nextPoolValidation = Later(m_context.Now(), m_poolValidationMinutes * 60);
}

// A result of 0 from WaitForRequest ends the thread; any other result starts a pass, whether or
// not a reason was posted. The running mark covers just the pass, not the wait.
void CMaintThreadServerProcessing::Run() {
    Begin();
    while (m_owner.WaitForRequest(kWaitMilliseconds) != 0) {
        m_owner.SetRunning(true);
        RunPass();
        m_owner.SetRunning(false);
    }
}

void CMaintThreadServerProcessing::RunPass() {
    if (m_context.IsShuttingDown()) {
        return;
    }
    bool mail = false;
    bool options = false;
    bool validate = false;
    bool keyholmCheck = false;
    // Each pair ties a reason flag of the owner to a local. The rest of the pass decides by the
    // locals.
    m_owner.TakeReasons({{&m_owner.m_mailReason, &mail},
                         {&m_owner.m_optionsReason, &options},
                         {&m_owner.m_validateReason, &validate},
                         {&m_owner.m_keyholmCheckReason, &keyholmCheck}});
    NBPeerLogLimiter().WriteHeldCounts();
    // A lost connection is tried again on each pass. A failure is logged and the pass goes on, so
    // mail and session checks do not depend on the Keyholm.
    if (!m_context.IsKeyholmConnected()) {
        try {
            m_context.PerformKeyholmConnect();
        } catch (...) {
            LogUnexpectedError(kLogSevereError,
                               "CMaintThreadServerProcessing::PerformKeyholmConnect");
        }
    }
    // Comes ahead of the steps below because they work with m_options and with the times that the
    // read sets.
    if (options) {
        PerformReadOptionsFromDatabase();
    }
    // m_mailWaiting keeps the result of the last look into the queue. Mail held back by a retry
    // time is thus looked at again on later passes without a new request.
    if (mail || m_mailWaiting) {
        PerformSendMail();
    }
    // Read after the mail step, which can take long, so the due tests below compare with the
    // present time and not with the start of the pass.
    const CHVDateTime now = m_context.Now();
    // The unset time is tested separately because IsDue calls it not due. It stands for a schedule
    // that no successful options read or session check has filled yet.
    if (IsDue(m_nextSessionCheck, now) || !m_nextSessionCheck.IsSet()) {
        PerformSessionTimeoutCheck();
    }
    // The schedule counts only while the Keyholm is connected, but a posted request runs the check
    // even without a connection or before its time. Shutdown is tested again since the steps
    // before may have taken a while.
    if (((m_context.IsKeyholmConnected() && IsDue(m_nextKeyholmCheck, now)) || keyholmCheck) &&
        !m_context.IsShuttingDown()) {
        PerformKeyholmCheck();
    }
    PerformServerDbConversionCheck();
    if (validate || IsDue(m_nextPoolValidation, now)) {
        PerformValidatePooledConnections();
        // Runs after a scheduled validation too, so a request posted since the flags were
        // collected counts as served by this run.
        m_owner.ClearReason(&m_owner.m_validateReason);
    }
}

// When the read reports failure, the method returns before touching the schedule and the retry
// states, so the thread carries on with its old times.
void CMaintThreadServerProcessing::PerformReadOptionsFromDatabase() {
    try {
        if (!m_context.ReadServerDbOptions(m_options)) {
            return;
        }
        const CHVDateTime now = m_context.Now();
        // The session check becomes due at once so that changed timeouts take effect in this pass,
        // while the Keyholm check waits a full period from now.
        m_nextSessionCheck = now;
        m_keyholmCheckSeconds = m_options.GetUserCacheRefreshSeconds();
        m_nextKeyholmCheck = Later(now, m_keyholmCheckSeconds);
        // New settings may cure a failed login, so the pause is dropped and the next failure
        // starts again with the shortest one.
        ResetRetryCount(m_smtpRetry);
        ResetRetryCount(m_mapiRetry);
    } catch (...) {
        LogUnexpectedError(kLogError, "CMaintThreadInterfaceBase::PerformReadOptionsFromDatabase");
    }
}

// Turns each timeout in minutes into a cut-off time. A web timeout of 20 gives 20 * -60 = -1200
// seconds, so sessions inactive since 20 minutes ago are ended. A timeout of 0 or less leaves that
// kind of session alone.
void CMaintThreadServerProcessing::PerformSessionTimeoutCheck() {
    try {
        const CHVDateTime now = m_context.Now();
        if (m_options.m_nWebTimeout > 0) {
            m_context.TimeoutWebSessionsInactiveSince(Later(now, -60 * m_options.m_nWebTimeout));
        }
        if (m_options.m_nSoapTimeout > 0) {
            m_context.TimeoutSoapSessionsInactiveSince(Later(now, -60 * m_options.m_nSoapTimeout));
        }
        m_context.KillInactiveThreads();
        // Reached only when the steps above did not throw. After an exception the old time stands,
        // so the check is due again on the next pass.
        m_nextSessionCheck = Later(now, kSessionCheckSeconds);
    } catch (...) {
        LogUnexpectedError(kLogError, "CMaintThreadInterfaceBase::PerformSessionTimeoutCheck");
    }
}

void CMaintThreadServerProcessing::PerformKeyholmCheck() {
    try {
        if (m_context.CheckKeyholmForUpdates()) {
            m_context.ProcessServerUserUpdates();
        } else {
            LogServerMessage(kLogWarning,
                             "The server maintenance thread failed to establish a connection with "
                             "the Keyholm when checking for updates to the global user list.");
        }
    } catch (...) {
        LogUnexpectedError(kLogSevereError, "CMaintThreadServerProcessing::PerformKeyholmCheck");
    }
    // Set outside the try block, so a failed check also waits a full period instead of being
    // repeated on each pass. The period runs from the end of the check.
    m_nextKeyholmCheck = Later(m_context.Now(), m_keyholmCheckSeconds);
}

// Ends a server database conversion whose worker has stopped reporting progress. Without a worker,
// or when its last status time cannot be read, nothing is cancelled.
void CMaintThreadServerProcessing::PerformServerDbConversionCheck() {
    if (m_context.ReadServerDbStatusFlags(2000) != 32) {
        return;
    }
    CHVUpgradeConvertWorkerThread* worker = m_context.GetConversionWorker();
    CHVDateTime last;
    if (worker == nullptr || !worker->GetLastStatusUpdateTime(last, 2000)) {
        return;
    }
    CHVDateTime limit = m_context.Now();
    limit.AddSeconds(-60.0 * kStalledConversionMinutes, 1);
    // A status exactly at the limit still counts as alive: with a limit of 11:00, an update at
    // 11:00 keeps the conversion going and one at 10:59 does not. A worker with no status time at
    // all is treated as stalled.
    if (last.IsSet() && !last.IsEarlier(limit)) {
        return;
    }
    worker->RequestCancel();
    worker->SetStatusText(
        "The server db conversion process was unable to finish successfully.\nCheck the "
        "Startup.log in the Nimbra Pro server application directory for more detailed "
        "information.",
        14);
    m_context.EndFailedServerDbConversion();
}

void CMaintThreadServerProcessing::PerformValidatePooledConnections() {
    m_context.ValidatePooledConnections(m_poolValidationMinutes);
    // Counts from the end of the validation, and also after a requested one, so a request pushes
    // the scheduled run back by a full period.
    m_nextPoolValidation = Later(m_context.Now(), m_poolValidationMinutes * 60);
}

// ---- sending the mail queue

void CMaintThreadServerProcessing::PerformSendMail() {
    try {
        if (m_options.m_bSmtpEnabled && !m_options.m_bSmtpPaused) {
            // Set only to enter the loop. With one email per connection, each round sends over a
            // new connection and SendEmailForThisDatabase sets the flag again. Three such mails
            // take three rounds, and a fourth finds the queue empty and ends the loop.
            m_moreMail = true;
            while (m_moreMail && !m_context.IsShuttingDown()) {
                // Cleared before the readiness test, because a round that finds no mail or an
                // unexpired retry time would otherwise repeat without end.
                m_moreMail = false;
                if (IsMailReadyToSend(m_smtpRetry)) {
                    SendEmailViaSMTP();
                }
            }
        }
        // Comes after SMTP and looks into the queue afresh, so with both transports enabled MAPI
        // gets only what SMTP has left there.
        if (m_options.m_bMapiEnabled && !m_options.m_bMapiPaused &&
            IsMailReadyToSend(m_mapiRetry)) {
            SendEmailViaMAPI();
        }
    } catch (...) {
    }
}

// Besides answering, it records in m_mailWaiting whether the queue holds mail, even when the retry
// time still forbids sending. That record brings later passes back here. An unset retry time means
// no waiting, and a missing queue counts as empty.
bool CMaintThreadServerProcessing::IsMailReadyToSend(const SNBMailRetryState& retry) {
    CHalvornServerDB* queue = m_context.GetMailQueue();
    CNBMailMessage message;
    m_mailWaiting = queue != nullptr && queue->GetNextMailMessageToSend(&message, 0, false);
    return m_mailWaiting && (!retry.m_time.IsSet() || retry.m_time.IsEarlier(m_context.Now()));
}

void CMaintThreadServerProcessing::SendEmailViaSMTP() {
    CSMTPMail smtp;
    // The configured wait is raised to the transport's minimum when it is lower, so a setting of 0
    // cannot make the replies time out at once.
    smtp.SetReplyWaitSeconds(
        std::max(CSMTPMail::kMinReplyWaitSeconds, m_context.GetSmtpReplyWaitSeconds()));
    smtp.SetTlsSettings(m_context.GetMailTlsSettings());
    if (smtp.Open(m_options.m_strSmtpHost, CSMTPMail::kDefaultPort, m_options.m_strSmtpUserName,
                  m_options.m_strSmtpPassword)) {
        // The login worked, so the count of failures starts over. Only failed logins lengthen the
        // pause; a mail refused later on this connection leaves the retry state alone.
        ResetRetryCount(m_smtpRetry);
        SendEmailForThisDatabase(smtp, m_options.m_bOneEmailPerConnection);
        smtp.Close();
        return;
    }
    CNBString text("Sending email failed while logging into the SMTP server.  ");
    text.AppendString(smtp.GetLastErrorText());
    LogServerMessageWithoutMail(kLogWarning, text, smtp.GetLastErrorCode());
    ScheduleRetry(m_smtpRetry);
}

void CMaintThreadServerProcessing::SendEmailViaMAPI() {
    CMAPIMail mapi(m_context.IsRunningAsService(), m_context.GetSendmailPath());
    // Both ways to fail before sending share this: they log the transport's own error and lengthen
    // the MAPI pause, which is kept apart from the SMTP one.
    const auto fail = [&](const char* prefix) {
        CNBString text(prefix);
        text.AppendString(mapi.GetLastErrorText());
        LogServerMessageWithoutMail(kLogWarning, text, mapi.GetLastErrorCode());
        ScheduleRetry(m_mapiRetry);
    };
    if (!mapi.Initialize()) {
        fail("Sending email failed due to an MAPI initialization error.  ");
        return;
    }
    if (!mapi.Logon(m_options.m_strMapiProfile, m_options.m_strMapiPassword)) {
        fail("Sending email failed while logging into the MAPI server.  ");
        return;
    }
    ResetRetryCount(m_mapiRetry);
    // The whole queue goes through one session here; the setting for one email per connection
    // applies to SMTP alone.
    SendEmailForThisDatabase(mapi, false);
    // The mail has been dealt with by now, so a failed logoff is only logged and sets no retry
    // time.
    if (!mapi.Logoff()) {
        CNBString text("After sending email, an error occurred closing the MAPI session.  ");
        text.AppendString(mapi.GetLastErrorText());
        LogServerMessageWithoutMail(kLogUnusualActivity, text, mapi.GetLastErrorCode());
    }
}

// Walks the queue in one connection until it is empty, a send fails or the server shuts down.
// False means a failed send, a missing queue or an exception. m_moreMail is left true only when a
// single mail was sent and the caller should open another connection.
bool CMaintThreadServerProcessing::SendEmailForThisDatabase(CNBMailServer& transport,
                                                            bool onePerConnection) {
    bool result = true;
    m_moreMail = false;
    CHalvornServerDB* queue = m_context.GetMailQueue();
    if (queue == nullptr) {
        return false;
    }
    try {
        const bool smtpOnly = transport.SendsOnlyInternetRecipients();
        CNBMailMessage message;
        bool found = queue->GetNextMailMessageToSend(&message, 0, smtpOnly);
        // At shutdown the rest stays queued for the next start.
        while (found && result && !m_context.IsShuttingDown()) {
            message.NormalizeLineEnds();
            // Such a mail is sent once for each recipient. Because the message then holds a single
            // recipient, a successful send takes only that one off the queue. With three
            // recipients and a failure at the second, the first is done and the other two remain
            // for a later pass.
            if (message.IsMsgPerRecp()) {
                // Those left in the side list stay queued in the database.
                CNBMailRecipientList side;
                message.GetRecipients().MoveAllTo(side);
                while (side.GetCount() > 0 && result && !m_context.IsShuttingDown()) {
                    message.GetRecipients().RemoveAll();
                    side.MoveFirstTo(message.GetRecipients());
                    result = SendEmailForMessage(message, transport);
                    // Leaves after the first recipient. The message stays in the queue with the
                    // others, and the next connection picks it up again for the next one.
                    if (onePerConnection) {
                        break;
                    }
                }
            } else {
                result = SendEmailForMessage(message, transport);
            }
            // One failed send ends the whole walk, so the mails behind it wait as well. The break
            // also skips the delete below, since this mail still has someone to reach.
            if (!result) {
                break;
            }
            // The message itself goes only when its last recipient is gone; after a partial
            // delivery it has to stay for the rest.
            queue->DeleteMailMessageIfNoRecipients(message.GetRecordID());
            if (onePerConnection) {
                m_moreMail = true;
                break;
            }
            // Passing the record ID of the mail just handled moves the walk on from it, where the
            // 0 of the first call started at the front.
            found = queue->GetNextMailMessageToSend(&message, message.GetRecordID(), smtpOnly);
        }
    } catch (...) {
        LogServerMessageWithoutMail(
            kLogUnusualActivity,
            "An unknown error occurred in CMaintThreadServerProcessing::SendEmailForThisDatabase");
        return false;
    }
    return result;
}

// Sends the message to the recipients it holds at this moment and takes them off the queue right
// after success, so they are not mailed twice. A failure is logged and ends the caller's walk.
bool CMaintThreadServerProcessing::SendEmailForMessage(CNBMailMessage& message,
                                                       CNBMailServer& transport) {
    CHalvornServerDB* queue = m_context.GetMailQueue();
    if (transport.SendMailMessage(message)) {
        if (queue != nullptr && !queue->DeleteMailMessageRecipients(&message)) {
            // The rows would offer the same mail again at once: end the pass.
            LogServerMessageWithoutMail(
                kLogError,
                "An email was sent, but its recipients could not be removed from the mail "
                "queue.  Sending stops until the next pass.");
            m_moreMail = false;
            return false;
        }
        return true;
    }
    CNBString text;
    transport.GetSendFailureText(text);
    LogServerMessageWithoutMail(kLogWarning, text, transport.GetLastErrorCode());
    // The attempt is counted in the message first and then saved with it, so the queue carries the
    // count to the next try.
    message.CountAttempt();
    if (queue != nullptr) {
        queue->SaveMailMessageChanges(&message);
    }
    return false;
}

// The cleared time is unset, which IsMailReadyToSend reads as free to send now.
void CMaintThreadServerProcessing::ResetRetryCount(SNBMailRetryState& retry) {
    retry.m_count = 0;
    retry.m_time = CHVDateTime();
}

// Lengthens the pause with each failure in a row: the first three wait 5, 15 and 30 minutes, and
// from a count of 4 on the wait is 60 minutes. A successful login or a fresh options read starts
// the row again.
void CMaintThreadServerProcessing::ScheduleRetry(SNBMailRetryState& retry) {
    retry.m_count = retry.m_count > 0 ? static_cast<int16_t>(retry.m_count + 1) : 1;
    static constexpr int32_t kRetryMinutes[] = {5, 15, 30};
    const int32_t minutes = retry.m_count <= 3 ? kRetryMinutes[retry.m_count - 1] : 60;
    retry.m_time = Later(m_context.Now(), minutes * 60);
}

// ---- project maintenance threads

CNBMaintThreadInterface::CNBMaintThreadInterface(CNBMaintContext& context, int32_t databaseId)
    : m_context(context), m_nDatabaseId(databaseId) {}

CNBMaintThreadInterface::~CNBMaintThreadInterface() = default;

// Starts the detached thread that will own and delete this object. On false no thread exists and
// the object still belongs to the caller.
bool CNBMaintThreadInterface::SpawnMaintThread() {
    try {
        // Only tests that the project's cache can be had; the pointer is not kept, and the thread
        // fetches its own.
        CNimbraDbCache* cache = m_context.GetDbCache(m_nDatabaseId);
        if (cache == nullptr) {
            LogServerMessage(kLogSevereError,
                             "CNBMaintThreadInterface::SpawnMaintThread failed to get cache "
                             "pointer.");
            return false;
        }
        std::thread thread(&CNBMaintThreadInterface::ThreadProc, this);
        // From the start of the thread on, this object may be deleted at any moment, so nothing
        // after this point may use a member.
        thread.detach();
        return true;
    } catch (const std::system_error& error) {
        CNBString text;
        text.Format(200,
                    "An error, %d, occurred creating a maintenance thread for a Nimbra project, "
                    "%d.  The Email import and Fenlark import features are disabled without a "
                    "maintenance thread.",
                    error.code().value(), m_nDatabaseId);
        LogServerMessage(kLogSevereError, text.GetText());
    } catch (...) {
        LogUnexpectedError(kLogSevereError, "CNBMaintThreadInterface::SpawnMaintThread");
    }
    return false;
}

// Body of a project thread: it registers its ID with the cache, waits out the start delay, works
// until told to stop and then disposes of the interface that started it.
void CNBMaintThreadInterface::ThreadProc(CNBMaintThreadInterface* owner) {
    // Copied before anything else, because the flag has to be set after the owner, and the owner's
    // own pointer to it, are gone.
    const std::shared_ptr<std::atomic<bool>> ended = owner->m_pEnded;
    if (CNimbraDbCache* cache = owner->m_context.GetDbCache(owner->m_nDatabaseId)) {
        cache->SetMaintThreadId(NBCurrentThreadId());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(owner->m_nStartDelayMs));
    {
        // The block ends the processing object before the owner is deleted, since it holds a
        // reference to the owner.
        CNBMaintThreadProcessing processing(*owner);
        processing.Run();
    }
    // A Shutdown still waiting holds the mutex; the interface goes after it.
    {
        CNBMutexMgr guard(&owner->GetInterfaceMutex());
        guard.GetLock(kLongLockTimeoutMs);
    }
    // The guard's block has closed by now, so the interface mutex is no longer held through a
    // guard when the interface is destroyed.
    delete owner;
    // Has to stay last: whoever sees true may rely on the interface being deleted.
    ended->store(true);
}

// Leaves the steps that depend on options switched off until a read succeeds. The lexicon check
// needs no option, so it alone gets a real time here.
CNBMaintThreadProcessing::CNBMaintThreadProcessing(CNBMaintThreadInterface& owner)
    : m_owner(owner), m_context(owner.GetContext()) {
    m_nextFenlark = m_nextMailImport = m_nextLockCleanup = m_nextGlobalUsers = m_nextHyperlinks =
        m_nextStyleSheets = Never();
    m_nextLexicons = Later(m_context.Now(), kLexiconSeconds);
}

void CNBMaintThreadProcessing::Run() {
    Begin();
    // The wait is read anew for each round, because an options read during a pass can change it.
    while (m_owner.WaitForRequest(m_waitMilliseconds) != 0) {
        m_owner.SetRunning(true);
        RunPass();
        m_owner.SetRunning(false);
    }
}

// The options read makes the global user update due at once, and the update then moves it on by a
// full period. In the other order, the first pass would do the update a second time.
void CNBMaintThreadProcessing::Begin() {
    m_databaseId = m_owner.GetDatabaseID();
    PerformReadOptionsFromDatabase();
    PerformKeyholmUpdate();
}

// Runs the posted steps first and the due ones after them. Most steps set their next time when
// they finish, so one that was just run on request is normally not due again below. The audit log
// has no schedule and runs on request only, while lexicons and hyperlinks go by time alone.
void CNBMaintThreadProcessing::RunPass() {
    if (m_context.IsShuttingDown()) {
        return;
    }
    bool fenlark = false;
    bool mailImport = false;
    bool lockCleanup = false;
    bool options = false;
    bool styleSheets = false;
    bool auditLog = false;
    bool globalUsers = false;
    m_owner.TakeReasons({{&m_owner.m_fenlarkReason, &fenlark},
                         {&m_owner.m_mailImportReason, &mailImport},
                         {&m_owner.m_lockCleanupReason, &lockCleanup},
                         {&m_owner.m_optionsReason, &options},
                         {&m_owner.m_styleSheetReason, &styleSheets},
                         {&m_owner.m_auditLogReason, &auditLog},
                         {&m_owner.m_globalUserReason, &globalUsers}});
    // Must be first: it replaces the options the imports use and sets their times to now, so an
    // enabled import runs in this same pass through the due tests below.
    if (options) {
        PerformReadOptionsFromDatabase();
    }
    if (fenlark) {
        PerformFenlarkImport();
    }
    if (mailImport) {
        PerformPOP3Import();
    }
    if (styleSheets) {
        PerformStyleSheetImport();
    }
    if (auditLog) {
        PerformAuditLogArchive();
    }
    if (globalUsers) {
        PerformKeyholmUpdate();
    }
    if (lockCleanup) {
        PerformLockCleanup();
    }
    // Taken after the requested steps, so times that came due while they ran are already seen in
    // this pass.
    const CHVDateTime now = m_context.Now();
    if (IsDue(m_nextFenlark, now)) {
        PerformFenlarkImport();
    }
    if (IsDue(m_nextMailImport, now)) {
        PerformPOP3Import();
    }
    if (IsDue(m_nextLockCleanup, now)) {
        PerformLockCleanup();
    }
    if (IsDue(m_nextStyleSheets, now)) {
        PerformStyleSheetImport();
    }
    if (IsDue(m_nextGlobalUsers, now)) {
        PerformKeyholmUpdate();
    }
    if (IsDue(m_nextLexicons, now)) {
        PerformLexiconImport();
    }
    if (IsDue(m_nextHyperlinks, now)) {
        PerformExpiredHyperlinkRemoval();
    }
}

// A period of 0 or less means the step is off. Callers use it at the end of a step, so the period
// lies between the end of one run and the start of the next.
CHVDateTime CNBMaintThreadProcessing::NextRun(int32_t periodSeconds) {
    return periodSeconds > 0 ? Later(m_context.Now(), periodSeconds) : Never();
}

// Looks the cache up by project ID at each use instead of keeping a pointer. The result can be
// null.
CNimbraDbCache* CNBMaintThreadProcessing::GetCache() {
    return m_context.GetDbCache(m_databaseId);
}

// Used both when the schedule is built and right before an import. It stops at the first gap, so
// with both the host and the account missing only the host is reported.
bool CNBMaintThreadProcessing::CheckMailImportSettings() {
    if (m_options.GetText(kOptMailImportHost).IsEmpty()) {
        LogProjectStep(kLogWarning,
                       "Unable to import via internet email because no POP3 Host is configured.  "
                       "Please specify a POP3 Host on the Import Mail tab of the Project Options "
                       "dialog box.",
                       m_databaseId);
        return false;
    }
    if (m_options.GetText(kOptMailImportAccount).IsEmpty()) {
        LogProjectStep(kLogWarning,
                       "Unable to import via internet email because no Account Name is "
                       "configured.  Please specify an Account Name on the Import Mail tab of the "
                       "Project Options dialog box.",
                       m_databaseId);
        return false;
    }
    return true;
}

void CNBMaintThreadProcessing::PerformReadOptionsFromDatabase() {
    // Read into a local first, so a failed read leaves the options, the schedule and the wait of
    // the thread as they were.
    CNBDbOptions options;
    if (!m_context.ReadProjectOptions(m_databaseId, options)) {
        LogProjectStep(kLogWarning,
                       "Unable to get the cache object while reading options from database in "
                       "maintenance thread.",
                       m_databaseId);
        return;
    }
    m_options = std::move(options);
    const CHVDateTime now = m_context.Now();
    // Upper bound of the wait in seconds; shorter intervals below lower it so that the thread
    // wakes often enough for them. An interval of 600 leaves it at 15, while one of 10 brings it
    // down to 10.
    int32_t wait = 15;
    // Both are put to off first, because a disabled import or incomplete settings skip the block
    // below and must not leave the earlier schedule running.
    m_mailImportSeconds = 0;
    m_nextMailImport = Never();
    if (m_options.GetFlag(kOptMailImportEnabled) && CheckMailImportSettings()) {
        m_mailImportSeconds = m_options.GetMailImportIntervalSeconds();
        if (m_mailImportSeconds != 0) {
            m_nextMailImport = now;
            wait = std::min(wait, m_mailImportSeconds);
        }
    }
    m_fenlarkSeconds = m_options.GetFenlarkImportIntervalSeconds();
    m_nextFenlark = m_fenlarkSeconds != 0 ? now : Never();
    if (m_fenlarkSeconds != 0) {
        wait = std::min(wait, m_fenlarkSeconds);
    }
    m_styleSheetSeconds = m_options.GetStyleSheetIntervalSeconds();
    CNimbraDbCache* cache = GetCache();
    // Without a cache or directory the folder keeps its former value; if that is empty, the
    // stylesheet step loads nothing.
    if (const char* folder = cache != nullptr ? cache->GetDatabaseDirectory() : nullptr) {
        JoinPath(folder, "StyleSheets", m_strStyleSheetFolder);
    }
    m_nextStyleSheets = m_styleSheetSeconds != 0 ? now : Never();
    if (m_styleSheetSeconds != 0) {
        wait = std::min(wait, m_styleSheetSeconds);
    }
    m_nextLockCleanup = now;
    wait = std::min(wait, kLockCleanupSeconds);
    m_nextGlobalUsers = now;
    wait = std::min(wait, kGlobalUserSeconds);
    // Works from m_options, so it has to follow their replacement above.
    ComputeNextHyperlinkCheck(cache);
    // The floor of one second keeps the loop from spinning should an interval below 1 come out of
    // the options.
    m_waitMilliseconds = std::max(wait, 1) * 1000;
}

void CNBMaintThreadProcessing::PerformLockCleanup() {
    try {
        if (CNimbraDbCache* cache = GetCache()) {
            cache->CleanUpLocksOfDeadSessions();
        } else {
            LogProjectStep(kLogError,
                           "Failed to get a cache object while cleaning up locks in the "
                           "maintenance thread.",
                           m_databaseId);
        }
    } catch (...) {
        LogProjectStep(kLogError,
                       "Exception encountered while cleaning up locks in maintenance thread.",
                       m_databaseId);
    }
    // Placed after the catch, so a missing cache or an exception still moves the time on and is
    // not repeated and logged on each pass. The other steps that end with NextRun work the same
    // way.
    m_nextLockCleanup = NextRun(kLockCleanupSeconds);
}

void CNBMaintThreadProcessing::PerformKeyholmUpdate() {
    try {
        if (CNimbraDbCache* cache = GetCache()) {
            cache->ProcessGlobalUserChanges(kGlobalUserWaitMs);
        } else {
            LogProjectStep(kLogUnusualActivity,
                           "Failed to get a cache object while performing keyholm update in the "
                           "maintenance thread.",
                           m_databaseId);
        }
    } catch (...) {
        LogProjectStep(kLogError,
                       "Exception encountered while performing a keyholm update in maintenance "
                       "thread.",
                       m_databaseId);
    }
    m_nextGlobalUsers = NextRun(kGlobalUserSeconds);
}

// Sets no next time, since it runs only when the audit log reason is posted. A missing cache is
// passed over without a log entry.
void CNBMaintThreadProcessing::PerformAuditLogArchive() {
    try {
        if (CNimbraDbCache* cache = GetCache()) {
            cache->ArchiveAuditLog();
        }
    } catch (...) {
        LogProjectStep(kLogError,
                       "Exception encountered while archiving the Audit Log in maintenance "
                       "thread.",
                       m_databaseId);
    }
}

void CNBMaintThreadProcessing::PerformLexiconImport() {
    try {
        if (CNimbraDbCache* cache = GetCache()) {
            cache->CheckLexiconsForUpdates();
        } else {
            LogProjectStep(kLogUnusualActivity,
                           "Failed to get a cache object while importing new lexicons in the "
                           "maintenance thread.",
                           m_databaseId);
        }
    } catch (...) {
        LogProjectStep(kLogError,
                       "Exception encountered while importing new lexicons in the maintenance "
                       "thread.",
                       m_databaseId);
    }
    // The period is a constant, so this step keeps running even if no options could be read.
    m_nextLexicons = NextRun(kLexiconSeconds);
}

void CNBMaintThreadProcessing::PerformFenlarkImport() {
    try {
        // Subsystem 16: ImportFenlarkFolder with the project's folders is called here.
    } catch (...) {
        LogProjectStep(kLogError,
                       "Exception encountered while performaing Fenlark import in maintenance "
                       "thread.",
                       m_databaseId);
    }
    m_nextFenlark = NextRun(m_fenlarkSeconds);
}

void CNBMaintThreadProcessing::PerformPOP3Import() {
    try {
        // Tested again because a posted request leads here even when the options read left the
        // schedule switched off.
        if (CheckMailImportSettings()) {
            const auto wait = [this](NBDbOptionMember member) {
                return static_cast<int16_t>(
                    std::clamp<int32_t>(m_options.GetNumber(member), 0, INT16_MAX));
            };
            ImportDefectsFromMail(GetCache(), m_databaseId, m_options.GetText(kOptMailImportHost),
                                  m_options.GetText(kOptMailImportAccount),
                                  m_options.GetText(kOptMailImportPassword),
                                  wait(kOptMailImportWaitInitial), wait(kOptMailImportWaitOther),
                                  m_context.GetMailTlsSettings());
        }
    } catch (...) {
        LogProjectStep(kLogError,
                       "Exception encountered while performaing email import in maintenance "
                       "thread.",
                       m_databaseId);
    }
    // With an interval of 0 this gives Never, so an import run on request does not start a
    // schedule.
    m_nextMailImport = NextRun(m_mailImportSeconds);
}

void CNBMaintThreadProcessing::PerformStyleSheetImport() {
    try {
        CNimbraDbCache* cache = GetCache();
        if (cache == nullptr) {
            LogProjectStep(kLogUnusualActivity,
                           "Failed to get a cache object while importing stylesheets in the "
                           "maintenance thread.",
                           m_databaseId);
        } else if (!m_strStyleSheetFolder.IsEmpty()) {
            // An empty folder would mean the current one: only a known folder is read.
            cache->ReloadStyleSheets(m_strStyleSheetFolder.GetText());
        }
    } catch (...) {
        LogProjectStep(kLogError,
                       "Exception encountered while performaing stylesheet import in maintenance "
                       "thread.",
                       m_databaseId);
    }
    m_nextStyleSheets = NextRun(m_styleSheetSeconds);
}

void CNBMaintThreadProcessing::PerformExpiredHyperlinkRemoval() {
    CNimbraDbCache* cache = GetCache();
    if (cache != nullptr) {
        cache->RemoveExpiredHyperlinks();
    } else {
        LogProjectStep(kLogUnusualActivity,
                       "Failed to get a cache object while performing expired hyperlink removal.",
                       m_databaseId);
    }
    // The removal may have taken the oldest link away, so the next time is worked out from what is
    // left.
    ComputeNextHyperlinkCheck(cache);
}

// Sets the next removal to the moment the oldest hyperlink expires plus five seconds. With the
// oldest at 10:00, period 3 and a count of 2, 2 * 3600 seconds lead to 12:00 and the check runs at
// 12:00:05.
void CNBMaintThreadProcessing::ComputeNextHyperlinkCheck(CNimbraDbCache* cache) {
    if (cache == nullptr) {
        LogProjectStep(kLogUnusualActivity,
                       "Failed to get a cache object while computing the next time to check for "
                       "expired hyperlinks.",
                       m_databaseId);
        // The old time stays in force, so a removal that was due is tried again on the next pass.
        return;
    }
    if (!m_options.GetFlag(kOptHyperlinkExpires)) {
        m_nextHyperlinks = Never();
        return;
    }
    CHVDateTime next;
    // When no time is reported, the validity period is counted from now.
    if (cache->GetEarliestHyperlinkTime(next) == 0) {
        next = m_context.Now();
    }
    const int32_t count = m_options.GetNumber(kOptHyperlinkValidFor);
    bool valid = true;
    // The stored values are 3 for hours, 4 for days, 6 for months and 7 for years. Any other
    // value, 5 included, makes the period invalid and switches the cleanup off.
    switch (m_options.GetNumber(kOptHyperlinkPeriod)) {
        case 3:
            next.AddSeconds(3600.0 * count, 1);
            break;
        case 4:
            next.AddDays(count);
            break;
        case 6:
            next.AddMonths(count);
            break;
        case 7:
            next.AddYears(count);
            break;
        default:
            valid = false;
            break;
    }
    if (valid && next.IsSet()) {
        // Puts the check a little behind the computed expiry and not right on it.
        next.AddSeconds(5, 1);
    }
    if (!valid || !next.IsSet()) {
        // Nothing comes due after this, so only a later options read can bring the cleanup back.
        m_nextHyperlinks = Never();
        LogProjectStep(kLogError,
                       "Expired hyperlink cleanup has been disabled due to a problem with the "
                       "expiration period. Please verify these options are correct.",
                       m_databaseId);
        return;
    }
    m_nextHyperlinks = next;
}

// ---- the list of project threads

CMaintThreadList::~CMaintThreadList() {
    ShutdownAllMaintThreads();
}

// Stores the bare pointer without taking ownership. False means the mutex could not be had in time
// or the list could not grow, and the thread is then not in the list.
bool CMaintThreadList::AddMaintThreadToList(CNBMaintThreadInterface* thread) {
    try {
        CNBMutexMgr guard(&m_mutex);
        if (!guard.GetLock(CMaintThreadInterfaceBase::kLongLockTimeoutMs)) {
            return false;
        }
        m_threads.push_back(thread);
        return true;
    } catch (...) {
        LogUnexpectedError(kLogError, "CMaintThreadInterfaceBase::AddMaintThreadToList");
        return false;
    }
}

// The index is counted from 1, so the first entry gives 1 and 0 means not found. A lock that
// cannot be had in time gives the same answer as an unknown project.
CNBMaintThreadInterface* CMaintThreadList::FindMaintThread(int32_t databaseId, int32_t& index) {
    index = 0;
    CNBMutexMgr guard(&m_mutex);
    if (!guard.GetLock(CMaintThreadInterfaceBase::kLongLockTimeoutMs)) {
        return nullptr;
    }
    for (size_t i = 0; i < m_threads.size(); ++i) {
        if (m_threads[i]->GetDatabaseID() == databaseId) {
            index = static_cast<int32_t>(i + 1);
            return m_threads[i];
        }
    }
    return nullptr;
}

// Creates, lists and starts a project's thread under one lock, then connects the cache's wake hook
// to it. The unique_ptr keeps the interface until the start has succeeded, so the early returns
// free it.
bool CMaintThreadList::StartProjectMaintThread(int32_t databaseId) {
    auto thread = std::make_unique<CNBMaintThreadInterface>(m_context, databaseId);
    thread->SetStartDelayMs(m_nStartDelayMs);
    CNBMutexMgr guard(&m_mutex);
    if (!guard.GetLock(CMaintThreadInterfaceBase::kLongLockTimeoutMs)) {
        return false;
    }
    // The thread deletes its interface when it ends, so the list holds it
    // before the thread can run.
    CNBMaintThreadInterface* held = thread.get();
    m_threads.push_back(held);
    if (!held->Start()) {
        // The lock has been held since the push, so the last entry is still this one. The
        // unique_ptr then deletes the interface that never got a thread.
        m_threads.pop_back();
        return false;
    }
    // The running thread owns the interface from here on; keeping it in the unique_ptr would
    // delete it twice.
    thread.release();
    if (CNimbraDbCache* cache = m_context.GetDbCache(databaseId)) {
        // The hook captures the project ID and not the interface, which its thread may delete. It
        // also captures this list, which is why the shutdown methods clear it.
        cache->SetMaintThreadWakeHook([this, databaseId, cache](uint64_t) {
            const uint32_t reasons = cache->TakeMaintWakeReasons();
            // Maps each wake bit to the reason flag it posts. With the options and audit log bits
            // both set, the project is woken twice, once for each flag.
            const std::pair<uint32_t, bool CNBMaintThreadInterface::*> posted[] = {
                {CNimbraDbCache::kMaintWakeOptions, &CNBMaintThreadInterface::m_optionsReason},
                {CNimbraDbCache::kMaintWakeFenlark, &CNBMaintThreadInterface::m_fenlarkReason},
                {CNimbraDbCache::kMaintWakeMailImport,
                 &CNBMaintThreadInterface::m_mailImportReason},
                {CNimbraDbCache::kMaintWakeAuditLog, &CNBMaintThreadInterface::m_auditLogReason},
            };
            for (const auto& [bit, reason] : posted) {
                if ((reasons & bit) != 0) {
                    WakeProjectThread(databaseId, reason);
                }
            }
        });
    }
    return true;
}

// Finds the thread by ID under the list's mutex, so the shutdown methods cannot remove the entry
// meanwhile. A project without a listed thread is passed over silently.
void CMaintThreadList::WakeProjectThread(int32_t databaseId,
                                         bool CNBMaintThreadInterface::*reason) {
    CNBMutexMgr guard(&m_mutex);
    if (!guard.GetLock(CMaintThreadInterfaceBase::kLongLockTimeoutMs)) {
        return;
    }
    for (CNBMaintThreadInterface* thread : m_threads) {
        if (thread->GetDatabaseID() == databaseId) {
            thread->WakeWithReason(&(thread->*reason));
            return;
        }
    }
}

// Asks a thread to stop and waits for it by polling the flag, since a detached thread cannot be
// joined. The flag has to be copied before Shutdown, as the interface may be gone right after it.
// The wait ends at the deadline even if the flag is still false.
void CMaintThreadList::ShutdownAndWait(CNBMaintThreadInterface* thread) {
    const std::shared_ptr<std::atomic<bool>> ended = thread->GetEndedFlag();
    thread->Shutdown();
    // The thread deletes the interface; only the flag is read from here on.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(CMaintThreadInterfaceBase::kLongLockTimeoutMs);
    while (!ended->load() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Stops the first listed thread of the project; an unknown ID changes nothing.
void CMaintThreadList::ShutdownSingleMaintThread(int32_t databaseId) {
    try {
        CNBMutexMgr guard(&m_mutex);
        if (!guard.GetLock(CMaintThreadInterfaceBase::kLongLockTimeoutMs)) {
            return;
        }
        for (size_t i = 0; i < m_threads.size(); ++i) {
            if (m_threads[i]->GetDatabaseID() == databaseId) {
                if (CNimbraDbCache* cache = m_context.GetDbCache(databaseId)) {
                    // Disconnected before the thread is stopped, so the cache no longer posts
                    // requests for it.
                    cache->SetMaintThreadWakeHook({});
                }
                ShutdownAndWait(m_threads[i]);
                // Removes just the stored pointer; deleting the interface is the thread's job.
                m_threads.erase(m_threads.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    } catch (...) {
        LogUnexpectedError(kLogError, "CMaintThreadInterfaceBase::ShutdownSingleMaintThread");
    }
}

// Stops the threads one after another from the back, so the waits add up. An entry is dropped only
// after its wait, and the list's mutex is held throughout, which keeps new threads from being
// added meanwhile.
void CMaintThreadList::ShutdownAllMaintThreads() {
    try {
        CNBMutexMgr guard(&m_mutex);
        if (!guard.GetLock(CMaintThreadInterfaceBase::kLongLockTimeoutMs)) {
            return;
        }
        while (!m_threads.empty()) {
            CNBMaintThreadInterface* thread = m_threads.back();
            if (CNimbraDbCache* cache = m_context.GetDbCache(thread->GetDatabaseID())) {
                // The hook refers to this list, and the destructor comes through here, so it is
                // cleared before the list goes away.
                cache->SetMaintThreadWakeHook({});
            }
            ShutdownAndWait(thread);
            m_threads.pop_back();
        }
    } catch (...) {
        LogUnexpectedError(kLogError, "CMaintThreadInterfaceBase::ShutdownAllMaintThreads");
    }
}

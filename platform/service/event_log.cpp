/*
 * Passes log lines to syslog(3), choosing the priority from the log kind.
 */
#include "platform/service/event_log.h"

#include <syslog.h>

int NBSyslogPriorityOfKind(int32_t kind) {
    switch (kind) {
        case 1:
            return LOG_CRIT;
        case 2:
            return LOG_ERR;
        case 3:
            return LOG_WARNING;
        case 4:
            return LOG_NOTICE;
        default:
            return LOG_INFO;
    }
}

CNBSyslogSink::CNBSyslogSink(std::string ident) : m_strIdent(std::move(ident)) {
    openlog(m_strIdent.c_str(), LOG_PID, LOG_DAEMON);
}

CNBSyslogSink::~CNBSyslogSink() {
    closelog();
}

void CNBSyslogSink::Write(int32_t kind, const std::string& text) {
    // The fixed "%s" makes percent signs in the text print as they are instead of being taken as
    // conversions.
    syslog(NBSyslogPriorityOfKind(kind), "%s", text.c_str());
}

#pragma once
// The system log that stands in for the event log: syslog(3) with the
// program's name as ident. Log kinds map to priorities: 1 crit, 2 err,
// 3 warning, 4 notice, 5, 7 and every other kind info.
//
//     CNBSyslogSink sink("nimbra-server");
//     sink.Write(kLogError, "Unable to ...");
#include <cstdint>
#include <string>

int NBSyslogPriorityOfKind(int32_t kind);

// Where the server log's system-log target writes; tests put a recorder here.
class CNBEventLogSink {
public:
    virtual ~CNBEventLogSink() = default;
    virtual void Write(int32_t kind, const std::string& text) = 0;
};

class CNBSyslogSink : public CNBEventLogSink {
public:
    explicit CNBSyslogSink(std::string ident);
    ~CNBSyslogSink() override;
    void Write(int32_t kind, const std::string& text) override;

private:
    // openlog keeps the pointer, so the text lives as long as the sink.
    std::string m_strIdent;
};

#include "serverbase/tables/rule_columns.h"

#include <initializer_list>

// File-local, named so that no other source of a unity batch meets these.
namespace rule_columns {

// Mail texts end every line, the last one too, with CR LF.
std::string MailLines(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

constexpr char kRule71[] =
    "-----------------------------------------------------------------------";
constexpr char kRule62[] = "--------------------------------------------------------------";
constexpr char kSentBy[] = "This message was sent to you by Nimbra";

std::string NotificationBodyA(const char* firstLine) {
    return MailLines({firstLine, "", "%SUMM_L%: %SUMM%", "", "%TYPE_L%: %TYPE%", "%SEVR_L%: %SEVR%",
                      "%PRIO_L%: %PRIO%", "", "%DESC_L%: %DESC%", "", kRule71, kSentBy, kRule71});
}

std::string NotificationBodyB() {
    return MailLines({"%DFUS_L% %DNUM% changed on %DATL%.", "", "%SUMM_L%: %SUMM%", "",
                      "%TYPE_L%: %TYPE%", "%SEVR_L%: %SEVR%", "%PRIO_L%: %PRIO%", "",
                      "%DESC_L%: %DESC%", "", "Change: %CHNG%", kRule71, kSentBy, kRule71});
}

std::string ClosedBody() {
    return MailLines({"%DFUS_L% %DNUM% was closed on %DATL%.", "", "%SUMM_L%: %SUMM%", "", kRule71,
                      kSentBy, kRule71});
}

std::string ChangeBody() {
    return MailLines({"%CHNG%", kRule71, kSentBy, kRule71});
}

std::string AcknowledgementBody() {
    return MailLines(
        {"Welcome to the Nimbra technical support system.",
         "",
         "This is an automated acknowledgement that we received your message on %DATL%.",
         "",
         "\tYour link has been given Reference No. %SEQN%",
         "",
         "Should you wish to check on the status of your issue, please refer to the Reference No.",
         "",
         "If you don't receive an answer to your issue in the next few days, please realize we "
         "save all issues that we are unable to process in a timely manner, and plan to answer "
         "them as soon as time permits.",
         "",
         "Thank you for your input.",
         "",
         "-- Technical Support Group",
         "   support@example.com",
         "",
         "Your original message...",
         "",
         "%MAIL%",
         kRule62,
         "Sent to you by Nimbra",
         "Nimbra issue tracking",
         "https://www.example.com/nimbra",
         kRule62});
}

}  // namespace rule_columns

std::vector<CDefaultEmailTemplate> GetDefaultEmailTemplates() {
    using namespace rule_columns;
    return {
        {1, "Email Acknowledgement",
         "This message is sent to individuals who submit bug reports via email.", "Re: %SUMM%",
         AcknowledgementBody()},
        {2, "%DFUS_L% Assignment",
         "This message is sent to users when %DFLP_L% are assigned to them.",
         "%DFUS_L% %DNUM% has been assigned to you",
         NotificationBodyA("%DFUS_L% %DNUM% was assigned to you on %DATL%.")},
        {3, "%DFUS_L% Changed", "This message is sent to users when %DFLP_L% change.",
         "%DFUS_L% %DNUM% has changed", NotificationBodyB()},
        {4, "%DFUS_L% Added", "This message is sent to users when %DFLP_L% are added.",
         "%DFUS_L% %DNUM% was added to project",
         NotificationBodyA("%DFUS_L% %DNUM% was added to the project file on %DATL%.")},
        {7, "%DFUS_L% Closed",
         "This message is sent to each %FNDB_L% user when a %DFLS_L% is closed.",
         "%DFUS_L% %DNUM% has been closed", ClosedBody()},
        {5, "%DFUP_L% Merged", "This message is sent to users when %DFLP_L% merge.",
         "%DFUP_L% merged into #%DNUM%", ChangeBody()},
        {6, "%DFUP_L% Renumbered", "This message is sent to users when %DFLP_L% are renumbered.",
         "%DFUP_L% were renumbered", ChangeBody()},
    };
}

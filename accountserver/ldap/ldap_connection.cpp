/*
 * Opens LDAP connections with their own TLS settings, binds an account on them and searches for
 * users. ConnectAndBind runs the whole sequence: OpenLDAPConnection builds the URLs, applies the
 * settings, connects and starts TLS where needed, then the root DSE tells the protocol version and
 * SASL mechanisms, and BindToLDAPServer picks a SASL or a simple bind. SearchLDAPUsers works on
 * the handle of such a session. The session owns the handle and the SASL context and records the
 * encryption state and the step that failed. Results hold an LDAP or a SASL code, told apart by
 * m_bSASL, because the two number ranges overlap.
 */
#include "accountserver/ldap/ldap_connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "accountserver/protocol/ldap_data_record.h"
#include "common/codepage.h"
#include "common/compare.h"
#include "common/log_hook.h"

namespace nb_ldap {

// Unbinding also frees the handle, even one that never reached a server, so the pointer must not
// be used afterwards.
void LdapCloser::operator()(LDAP* ld) const {
    if (ld) {
        ldap_unbind_ext_s(ld, nullptr, nullptr);
    }
}

// sasl_dispose sets the pointer it is given to null; here that is the local parameter, not the
// owner's copy.
void SaslCloser::operator()(sasl_conn_t* conn) const {
    if (conn) {
        sasl_dispose(&conn);
    }
}

void MessageCloser::operator()(LDAPMessage* message) const {
    if (message) {
        ldap_msgfree(message);
    }
}

// The SASL library is initialized once per process, and threads arriving meanwhile wait for it.
// The result is kept, so a failed first attempt is reported to later callers too and is not
// repeated.
int32_t InitializeSaslClient() {
    static std::once_flag once;
    static int32_t result = SASL_FAIL;
    std::call_once(once, [] { result = sasl_client_init(nullptr); });
    return result;
}

namespace {

// Debian's own CA bundle: the system's store, named so that a library
// configuration file cannot put another in its place.
constexpr const char* kSystemCAFile = "/etc/ssl/certs/ca-certificates.crt";

// The program's strings are in code page 1252 while LDAP version 3 expects UTF-8: a u with umlaut,
// the single byte FC, becomes the two bytes C3 BC.
std::string Utf8(const CNBString& text) {
    return Cp1252ToUtf8(std::string_view(text.GetText(), text.GetLength()));
}

// The library allocates the message, so it is copied and then released with ldap_memfree. A null
// handle or a missing message gives an empty string.
std::string DiagnosticOf(LDAP* ld) {
    char* message = nullptr;
    std::string text;
    if (ld && ldap_get_option(ld, LDAP_OPT_DIAGNOSTIC_MESSAGE, &message) == LDAP_OPT_SUCCESS &&
        message) {
        text = message;
        ldap_memfree(message);
    }
    return text;
}

// The library's text, and its diagnostic when it has one.
std::string DescribeFailure(LDAP* ld, int rc) {
    std::string text = ldap_err2string(rc);
    const std::string diagnostic = DiagnosticOf(ld);
    if (!diagnostic.empty()) {
        text += " (" + diagnostic + ")";
    }
    return text;
}

// Sets one TLS option. On refusal it fills in both the session's failed step and the result, so
// callers can simply stop at the first false.
bool SetTLSOption(NBLDAPSession& session, int option, const void* value, const char* name,
                  LDAPResult& result) {
    const int rc = ldap_set_option(session.m_ld.get(), option, value);
    if (rc == LDAP_OPT_SUCCESS) {
        return true;
    }
    session.m_strFailedStep = std::string("The LDAP library refused the TLS setting ") + name +
                              ": " + DescribeFailure(session.m_ld.get(), rc);
    // The option's own code is not passed on as the result: LDAP_OPT_ERROR is -1, the same number
    // as LDAP_SERVER_DOWN, and would read as an unreachable server.
    result = LdapCode(LDAP_LOCAL_ERROR);
    return false;
}

// Every handle gets the settings itself, whatever the library's files say.
bool ApplySettings(NBLDAPSession& session, const CKHLDAPSettings& settings, LDAPResult& result) {
    LDAP* ld = session.m_ld.get();
    const int version = LDAP_VERSION3;
    // Needed before anything is sent, because StartTLS and SASL binds exist only from version 3
    // on.
    ldap_set_option(ld, LDAP_OPT_PROTOCOL_VERSION, &version);
    // DEMAND ends the handshake when the server's certificate does not verify; NEVER goes on
    // without checking it.
    const int requireCert = settings.m_bTLSVerify ? LDAP_OPT_X_TLS_DEMAND : LDAP_OPT_X_TLS_NEVER;
    // A configured file replaces the system bundle and is not added to it, so it has to contain
    // every authority that is needed.
    const std::string caFile =
        settings.m_strCACertFile.IsEmpty() ? kSystemCAFile : Utf8(settings.m_strCACertFile);
    // Zero asks for a client context. NEWCTX has to come last of the three, as it builds the
    // context from the options set so far.
    const int newContext = 0;
    if (!SetTLSOption(session, LDAP_OPT_X_TLS_REQUIRE_CERT, &requireCert,
                      "LDAP_OPT_X_TLS_REQUIRE_CERT", result) ||
        !SetTLSOption(session, LDAP_OPT_X_TLS_CACERTFILE, caFile.c_str(),
                      "LDAP_OPT_X_TLS_CACERTFILE", result) ||
        !SetTLSOption(session, LDAP_OPT_X_TLS_NEWCTX, &newContext, "LDAP_OPT_X_TLS_NEWCTX",
                      result)) {
        return false;
    }
    // At least one second: a setting of 0 or -5 becomes 1, while 30 stays 30.
    struct timeval timeout = {std::max(1, settings.m_nTimeoutSeconds), 0};
    // The first limit covers making the connection, the second the wait for answers in the
    // library's synchronous calls.
    ldap_set_option(ld, LDAP_OPT_NETWORK_TIMEOUT, &timeout);
    ldap_set_option(ld, LDAP_OPT_TIMEOUT, &timeout);
    return true;
}

// The length is checked first, so a text shorter than the prefix is simply no match.
bool StartsWithNoCase(const std::string& text, const char* prefix) {
    const size_t n = std::strlen(prefix);
    return text.size() >= n && strncasecmp(text.c_str(), prefix, n) == 0;
}

}  // namespace

std::string BuildLDAPURL(const CNBString& host, int16_t port, bool secure) {
    std::string rest = Utf8(host);
    if (rest.empty()) {
        return std::string();
    }
    std::string scheme = secure ? "ldaps://" : "ldap://";
    for (const char* own : {"ldaps://", "ldap://"}) {
        if (StartsWithNoCase(rest, own)) {
            scheme = own;
            rest.erase(0, std::strlen(own));
            break;
        }
    }
    // The port arrives in a signed 16-bit number, where values above 32767 are negative. The cast
    // brings them back: -15536 is written as 50000.
    return scheme + rest + ":" + std::to_string(static_cast<uint16_t>(port));
}

LDAPResult OpenLDAPConnection(NBLDAPSession& session, const NBLDAPTarget& target,
                              const CKHLDAPSettings& settings) {
    // A session can be used again: the old connection and the state recorded for it go first, so
    // nothing of an earlier attempt shows in the new result.
    session.Close();
    session.m_strFailedStep.clear();
    session.m_bEncrypted = false;
    std::string urls = BuildLDAPURL(target.m_strHost, target.m_nPort, target.m_bSecure);
    const std::string backup =
        BuildLDAPURL(target.m_strBackupHost, target.m_nBackupPort, target.m_bSecure);
    if (!urls.empty() && !backup.empty()) {
        // The library tries the backup when the first host cannot be reached.
        urls += " " + backup;
    }
    LDAP* raw = nullptr;
    // This creates the handle without contacting a server. A null URL makes the library use its
    // own default.
    const int rc = ldap_initialize(&raw, urls.empty() ? nullptr : urls.c_str());
    // The session takes the handle before any check, so each return below leaves it with an owner.
    session.m_ld.reset(raw);
    if (rc != LDAP_SUCCESS || !raw) {
        session.m_ld.reset();
        // A success code without a handle becomes a connect error, so callers do not see success
        // with an empty session.
        return LdapCode(rc != LDAP_SUCCESS ? rc : LDAP_CONNECT_ERROR);
    }
    LDAPResult result;
    // Has to precede ldap_connect, because with an ldaps URL the TLS handshake is part of
    // connecting.
    if (!ApplySettings(session, settings, result)) {
        return result;
    }
    LDAP* ld = session.m_ld.get();
    // Connecting explicitly reports an unreachable server or a failed handshake here, with its own
    // text, and not at the first search. On failure the handle stays in the session;
    // ConnectAndBind closes it.
    const int connected = ldap_connect(ld);
    if (connected != LDAP_SUCCESS) {
        session.m_strFailedStep =
            "Unable to connect to the LDAP server: " + DescribeFailure(ld, connected);
        return LdapCode(connected);
    }
    session.m_bEncrypted = ldap_tls_inplace(ld) != 0;
    if (target.m_bSecure && !session.m_bEncrypted) {
        const int started = ldap_start_tls_s(ld, nullptr, nullptr);
        if (started != LDAP_SUCCESS) {
            session.m_strFailedStep = "StartTLS failed: " + DescribeFailure(ld, started);
            return LdapCode(started);
        }
        session.m_bEncrypted = true;
    }
    return LdapCode(LDAP_SUCCESS);
}

// Reads one attribute of the root DSE, the entry with the empty name that describes the server. A
// failed search, a missing entry and a missing attribute all give nullopt, so callers cannot tell
// them apart.
std::optional<std::vector<std::string>> ReadRootDSEAttribute(LDAP* ld, const char* name,
                                                             const CKHLDAPSettings& settings) {
    char* attributes[] = {const_cast<char*>(name), nullptr};
    struct timeval timeout = {std::max(1, settings.m_nTimeoutSeconds), 0};
    LDAPMessage* raw = nullptr;
    const int rc = ldap_search_ext_s(ld, "", LDAP_SCOPE_BASE, "(objectClass=*)", attributes, 0,
                                     nullptr, nullptr, &timeout, 0, &raw);
    // Takes ownership before the code is looked at, since the library can hand back a message
    // along with an error.
    SearchResult message(raw);
    LDAPMessage* entry = rc == LDAP_SUCCESS ? ldap_first_entry(ld, raw) : nullptr;
    if (!entry) {
        return std::nullopt;
    }
    struct berval** values = ldap_get_values_len(ld, entry, name);
    if (!values) {
        return std::nullopt;
    }
    std::vector<std::string> texts;
    for (struct berval** v = values; *v; ++v) {
        // Built with the length, because a value is counted bytes and need not end in a zero.
        texts.emplace_back((*v)->bv_val, (*v)->bv_len);
    }
    ldap_value_free_len(values);
    return texts;
}

// Returns whether the server's list could be read, not whether version was changed. The values "2"
// and "3" give 3; a list holding just "4" also returns true but leaves the caller's value as it
// was.
bool GetSupportedLDAPVersion(LDAP* ld, int& version, const CKHLDAPSettings& settings) {
    const auto values = ReadRootDSEAttribute(ld, "supportedLDAPVersion", settings);
    if (!values) {
        return false;
    }
    int highest = 0;
    for (const std::string& value : *values) {
        highest = std::max(highest, std::atoi(value.c_str()));
    }
    if (highest == 3 || highest == 2) {
        version = highest;
    }
    return true;
}

// Keeps the listed mechanisms that are in the table, compared exactly and in the server's order;
// SCRAM-SHA-256, for example, is dropped. True with an empty list is therefore possible, and
// BindToLDAPServer checks for both.
bool GetSupportedSASLMechanisms(LDAP* ld, std::vector<std::string>& mechanisms,
                                const CKHLDAPSettings& settings) {
    static const char* const kKnown[] = {"ANONYMOUS",  "CRAM-MD5",    "DIGEST-MD5",  "EXTERNAL",
                                         "GSSAPI",     "GSS-SPNEGO",  "KERBEROS_V4", "KERBEROS_V5",
                                         "NMAS_LOGIN", "NMAS_AUTHEN", "NTLM",        "OTP",
                                         "PLAIN",      "SKEY",        "SECURID"};
    mechanisms.clear();
    const auto values = ReadRootDSEAttribute(ld, "supportedSASLMechanisms", settings);
    if (!values) {
        return false;
    }
    for (const std::string& value : *values) {
        if (std::any_of(std::begin(kKnown), std::end(kKnown),
                        [&value](const char* known) { return value == known; })) {
            mechanisms.push_back(value);
        }
    }
    return true;
}

// Binds with a name and password. An empty name is passed as null, and together with an empty
// password that is an anonymous bind. The credentials borrow the password's memory, which is
// enough because the call returns only after the server has answered.
LDAPResult SimpleBind(LDAP* ld, const std::string& dn, const std::string& password) {
    if (!ld) {
        return LdapCode(LDAP_CONNECT_ERROR);
    }
    struct berval credentials;
    credentials.bv_val = const_cast<char*>(password.c_str());
    credentials.bv_len = password.size();
    return LdapCode(ldap_sasl_bind_s(ld, dn.empty() ? nullptr : dn.c_str(), LDAP_SASL_SIMPLE,
                                     &credentials, nullptr, nullptr, nullptr));
}

namespace {

// The host of the URL the handle is connected to, for the SASL service
// name: the entry of the host list whose port is the peer's, else the first.
bool ConnectedHostName(LDAP* ld, std::string& host, int& rc) {
    char* names = nullptr;
    rc = ldap_get_option(ld, LDAP_OPT_HOST_NAME, &names);
    if (rc != LDAP_OPT_SUCCESS || !names) {
        rc = rc != LDAP_OPT_SUCCESS ? rc : LDAP_LOCAL_ERROR;
        return false;
    }
    std::vector<std::string> entries;
    const std::string list(names);
    ldap_memfree(names);
    for (size_t start = 0; start < list.size();) {
        // The last entry has no space after it, and min turns the "not found" value into the
        // list's length. In "a:389 b:636" the first entry ends at 5, the second runs from 6 to 11,
        // and start becomes 12, which ends the loop.
        const size_t end = std::min(list.find(' ', start), list.size());
        if (end > start) {
            entries.push_back(list.substr(start, end - start));
        }
        start = end + 1;
    }
    if (entries.empty()) {
        rc = LDAP_LOCAL_ERROR;
        return false;
    }
    // Stays -1 when the peer cannot be determined; no listed port equals that, so the first entry
    // is used.
    int peerPort = -1;
    int descriptor = -1;
    struct sockaddr_storage peer;
    socklen_t length = sizeof(peer);
    if (ldap_get_option(ld, LDAP_OPT_DESC, &descriptor) == LDAP_OPT_SUCCESS &&
        getpeername(descriptor, reinterpret_cast<sockaddr*>(&peer), &length) == 0) {
        // The port is in a different structure for IPv6 and IPv4 and comes in network byte order.
        peerPort = peer.ss_family == AF_INET6
                       ? ntohs(reinterpret_cast<sockaddr_in6*>(&peer)->sin6_port)
                       : ntohs(reinterpret_cast<sockaddr_in*>(&peer)->sin_port);
    }
    host = entries.front();
    for (const std::string& entry : entries) {
        // Searched from the end because an IPv6 address contains colons itself: in "[::1]:389" the
        // last one precedes the port.
        const size_t colon = entry.rfind(':');
        if (colon != std::string::npos && std::atoi(entry.c_str() + colon + 1) == peerPort) {
            host = entry;
            break;
        }
    }
    // The SASL library wants the name without the port, so "dc1:389" is cut to "dc1".
    const size_t colon = host.rfind(':');
    if (colon != std::string::npos) {
        host.resize(colon);
    }
    return true;
}

// Fills in the library's list of questions up to its end mark. The login name answers both
// identity prompts, so the user acts as nobody but itself. The answers point into the account,
// which has to outlive the SASL call that reads them.
void AnswerPrompts(sasl_interact_t* prompts, const NBLDAPAccount& account) {
    for (sasl_interact_t* prompt = prompts; prompt && prompt->id != SASL_CB_LIST_END; ++prompt) {
        const std::string* answer = nullptr;
        if (prompt->id == SASL_CB_AUTHNAME || prompt->id == SASL_CB_USER) {
            answer = &account.m_strUserName;
        } else if (prompt->id == SASL_CB_PASS) {
            answer = &account.m_strPassword;
        }
        if (answer) {
            prompt->result = answer->c_str();
            prompt->len = static_cast<unsigned>(answer->size());
        } else {
            // Left as the mechanism would have it (a realm it offered, say).
            prompt->result = prompt->defresult ? prompt->defresult : "";
            prompt->len =
                static_cast<unsigned>(std::strlen(static_cast<const char*>(prompt->result)));
        }
    }
}

struct BervalFree {
    void operator()(struct berval* value) const {
        if (value) {
            ber_bvfree(value);
        }
    }
};
using ServerCredentials = std::unique_ptr<struct berval, BervalFree>;

// One client step on the server's data, answering prompts as asked.
int SaslStep(sasl_conn_t* conn, const struct berval* challenge, const NBLDAPAccount& account,
             const char** out, unsigned* outLength) {
    // Null on the first pass, so nothing is answered yet. On SASL_INTERACT the library has set the
    // list, and the same step is repeated with the answers in place.
    sasl_interact_t* prompts = nullptr;
    int rc;
    do {
        if (prompts) {
            AnswerPrompts(prompts, account);
        }
        rc = sasl_client_step(conn, challenge ? challenge->bv_val : nullptr,
                              challenge ? static_cast<unsigned>(challenge->bv_len) : 0, &prompts,
                              out, outLength);
    } while (rc == SASL_INTERACT);
    return rc;
}

}  // namespace

LDAPResult SASLBind(LDAP* ld, SaslConnection& sasl, const char* mechanism,
                    const NBLDAPAccount& account) {
    // Drops the context of a mechanism tried before; each attempt needs a new one.
    sasl.reset();
    if (!ld) {
        return LdapCode(LDAP_CONNECT_ERROR);
    }
    const int init = InitializeSaslClient();
    if (init != SASL_OK) {
        return SaslCode(init);
    }
    std::string host;
    int rc = LDAP_SUCCESS;
    if (!ConnectedHostName(ld, host, rc)) {
        return LdapCode(rc);
    }
    // Entries without a procedure: the library asks for each through the
    // prompts below. With no list at all it finds no mechanism "worthy".
    static sasl_callback_t kPrompted[] = {{SASL_CB_AUTHNAME, nullptr, nullptr},
                                          {SASL_CB_USER, nullptr, nullptr},
                                          {SASL_CB_PASS, nullptr, nullptr},
                                          {SASL_CB_GETREALM, nullptr, nullptr},
                                          {SASL_CB_LIST_END, nullptr, nullptr}};
    sasl_conn_t* conn = nullptr;
    // The callback list is static because the context keeps a pointer to it for its whole life.
    // The service name and host become part of what some mechanisms sign, which is why the host
    // actually reached matters.
    int state = sasl_client_new("ldap", host.c_str(), nullptr, nullptr, kPrompted, 0, &conn);
    // Ownership passes to the caller's session before the check, so a failure below does not leak
    // the context.
    sasl.reset(conn);
    if (state != SASL_OK) {
        return SaslCode(state);
    }
    // No security layer: the library, not this context, carries what
    // follows the bind on the connection.
    sasl_security_properties_t properties;
    // With everything at zero the maximum strength is 0, and that is what rules out a layer.
    std::memset(&properties, 0, sizeof(properties));
    sasl_setprop(conn, SASL_SEC_PROPS, &properties);

    sasl_interact_t* prompts = nullptr;
    // Points into the SASL context's memory and is good only until its next call, so each answer
    // is sent before another step is taken.
    const char* out = nullptr;
    unsigned outLength = 0;
    const char* chosen = nullptr;
    do {
        if (prompts) {
            AnswerPrompts(prompts, account);
        }
        state = sasl_client_start(conn, mechanism, &prompts, &out, &outLength, &chosen);
    } while (state == SASL_INTERACT);
    // SASL_NOMECH leaves here too, before the server has heard of the mechanism; BindToLDAPServer
    // then tries the next one.
    if (state != SASL_CONTINUE && state != SASL_OK) {
        return SaslCode(state);
    }
    // The client is asked first: a mechanism it lacks ("no mechanism", the
    // one answer that moves on to the next) must not leave the server in
    // the middle of a bind, which would refuse the next mechanism.
    const char* dn = account.m_strDN.empty() ? nullptr : account.m_strDN.c_str();
    struct berval* raw = nullptr;
    // Sent without credentials, because with DIGEST-MD5 and CRAM-MD5 the server speaks first. The
    // expected answer is "bind in progress" with the challenge in raw.
    rc = ldap_sasl_bind_s(ld, dn, mechanism, nullptr, nullptr, nullptr, &raw);
    ServerCredentials challenge(raw);
    if (rc != LDAP_SASL_BIND_IN_PROGRESS) {
        LogServerMessage(kLogWarning, "SASL Bind Failed!");
        return LdapCode(rc);
    }
    // Each challenge gets the client's answer until the server is satisfied.
    // A one-round mechanism may answer OK where a longer one says continue.
    for (int round = 0; round < 8; ++round) {
        state = SaslStep(conn, challenge.get(), account, &out, &outLength);
        if (state != SASL_CONTINUE && state != SASL_OK) {
            return SaslCode(state);
        }
        struct berval response;
        // A step without output still needs an answer, so an empty one of length 0 is sent.
        response.bv_val = const_cast<char*>(out ? out : "");
        response.bv_len = out ? outLength : 0;
        // The previous value already belongs to challenge. Were it left here and not overwritten
        // by the call, the reset below would free memory that challenge goes on pointing to.
        raw = nullptr;
        rc = ldap_sasl_bind_s(ld, dn, mechanism, &response, nullptr, nullptr, &raw);
        challenge.reset(raw);
        if (rc == LDAP_SUCCESS) {
            // The server's last word proves it knew the password too.
            if (state == SASL_CONTINUE && challenge && challenge->bv_len > 0) {
                // Used where the client still expects data, as in DIGEST-MD5, whose last message
                // authenticates the server. If that proof fails, the bind counts as failed
                // although the server accepted it.
                const int last = SaslStep(conn, challenge.get(), account, &out, &outLength);
                if (last != SASL_OK) {
                    return SaslCode(last);
                }
            }
            return LdapCode(LDAP_SUCCESS);
        }
        if (rc != LDAP_SASL_BIND_IN_PROGRESS) {
            return LdapCode(rc);
        }
    }
    return LdapCode(LDAP_LOCAL_ERROR);
}

// Chooses how to bind. SASL is tried only with both a DN and a user name and when the server lists
// DIGEST-MD5: a list of CRAM-MD5 and PLAIN goes straight to a simple bind. When the client library
// has none of the mechanisms tried, the choice falls to a simple bind with the account or, outside
// a logon, possibly an anonymous one.
LDAPResult BindToLDAPServer(NBLDAPSession& session, const NBLDAPAccount& account, bool forLogon,
                            const CKHLDAPSettings& settings) {
    try {
        LDAP* ld = session.m_ld.get();
        if (account.m_strDN.empty() || account.m_strUserName.empty()) {
            return SimpleBind(ld, account.m_strDN, account.m_strPassword);
        }
        std::vector<std::string> mechanisms;
        if (!GetSupportedSASLMechanisms(ld, mechanisms, settings) || mechanisms.empty()) {
            return SimpleBind(ld, account.m_strDN, account.m_strPassword);
        }
        auto listed = [&mechanisms](const char* name) {
            return std::find(mechanisms.begin(), mechanisms.end(), name) != mechanisms.end();
        };
        if (!listed("DIGEST-MD5")) {
            return SimpleBind(ld, account.m_strDN, account.m_strPassword);
        }
        // Only "no mechanism" moves on: a refused password is final.
        for (const char* mechanism : {"DIGEST-MD5", "CRAM-MD5"}) {
            if (!listed(mechanism)) {
                continue;
            }
            const LDAPResult result = SASLBind(ld, session.m_sasl, mechanism, account);
            // Both parts are needed: the number of SASL_NOMECH means something only in a SASL
            // result. Anything else, success included, is returned as it is.
            if (!(result.m_bSASL && result.m_nCode == SASL_NOMECH)) {
                return result;
            }
        }
        if (listed("PLAIN")) {
            return SimpleBind(ld, account.m_strDN, account.m_strPassword);
        }
        // Left out for a logon, because an anonymous bind succeeds without showing anything about
        // the account's password.
        if (listed("ANONYMOUS") && !forLogon) {
            return SimpleBind(ld, std::string(), std::string());
        }
        return SimpleBind(ld, account.m_strDN, account.m_strPassword);
    } catch (...) {
        // An exception, such as a failed allocation, becomes a plain error code. The session stays
        // open here; ConnectAndBind closes it.
        return LdapCode(LDAP_LOCAL_ERROR);
    }
}

LDAPResult ConnectAndBind(NBLDAPSession& session, const NBLDAPTarget& target,
                          const NBLDAPAccount& account, bool forLogon,
                          const CKHLDAPSettings& settings) {
    LDAPResult result = OpenLDAPConnection(session, target, settings);
    // No handle means that ldap_initialize failed. Later failures keep the handle and reach the
    // close at the end.
    if (!session.m_ld) {
        return result.m_nCode != LDAP_SUCCESS ? result : LdapCode(LDAP_CONNECT_ERROR);
    }
    if (result.m_nCode == LDAP_SUCCESS) {
        // The value that stays in force when the server's list cannot be read or names neither 2
        // nor 3.
        int version = LDAP_VERSION3;
        const bool learned = GetSupportedLDAPVersion(session.m_ld.get(), version, settings);
        ldap_set_option(session.m_ld.get(), LDAP_OPT_PROTOCOL_VERSION, &version);
        result = BindToLDAPServer(session, account, forLogon, settings);
        // Falls back to version 2 once, and only when the server refused the protocol without
        // having told its versions. The check of m_bSASL keeps a SASL code of the same number from
        // being taken for that refusal.
        if (!result.m_bSASL && result.m_nCode == LDAP_PROTOCOL_ERROR && !learned) {
            version = LDAP_VERSION2;
            ldap_set_option(session.m_ld.get(), LDAP_OPT_PROTOCOL_VERSION, &version);
            result = BindToLDAPServer(session, account, forLogon, settings);
        }
    }
    if (result.m_nCode != LDAP_SUCCESS) {
        // After any failure the session holds no half-open connection; a caller finds a usable
        // handle only together with LDAP_SUCCESS.
        session.Close();
    }
    return result;
}

// Returns the LDAP code and hands over the entries separately. A null sizeLimit is sent as 0,
// which means no limit from the client's side.
int32_t SearchLDAPUsers(LDAP* ld, const std::string& base, const std::string& filter,
                        const CNBString& userNameAttribute, const CNBString& emailAttribute,
                        const int32_t* sizeLimit, const CKHLDAPSettings& settings,
                        SearchResult& result) {
    // Emptied before any return, so entries of an earlier search cannot be mistaken for this
    // one's.
    result.reset();
    if (!ld) {
        return LDAP_CONNECT_ERROR;
    }
    try {
        std::vector<std::string> names;
        for (const char* name : CHVLDAPDataRecord::kFixedAttributes) {
            names.emplace_back(name);
        }
        names.emplace_back("lastModifiedTime");
        for (const CNBString* configured : {&userNameAttribute, &emailAttribute}) {
            if (!configured->IsEmpty()) {
                names.push_back(Utf8(*configured));
            }
        }
        // Filled only once names is complete: adding to names can move its strings and leave
        // earlier pointers dangling.
        std::vector<char*> attributes;
        for (std::string& name : names) {
            attributes.push_back(name.data());
        }
        // The library reads the attribute list up to this null pointer.
        attributes.push_back(nullptr);
        struct timeval timeout = {std::max(1, settings.m_nTimeoutSeconds), 0};
        LDAPMessage* raw = nullptr;
        const int rc = ldap_search_ext_s(ld, base.c_str(), LDAP_SCOPE_SUBTREE, filter.c_str(),
                                         attributes.data(), 0, nullptr, nullptr, &timeout,
                                         sizeLimit ? *sizeLimit : 0, &raw);
        // Kept whatever the code says: a search that stopped at the size limit returns an error
        // together with the entries found so far.
        result.reset(raw);
        return rc;
    } catch (...) {
        return LDAP_LOCAL_ERROR;
    }
}

}  // namespace nb_ldap

/*
 * Makes two unrelated self-signed certificates with their keys by running the openssl program as a
 * child process, once per pair. The caller's struct gets all four paths before the first run, so
 * after a failure it can name files that do not exist. Only a true result means that both runs
 * ended with exit code 0.
 */
#include "tests/support/test_certificates.h"

#include <unistd.h>

#include "platform/process/child_process.h"

namespace {

std::string FindOpensslProgram() {
    // The first of these paths that may be executed wins. PATH is not searched, so an openssl
    // elsewhere counts as not installed.
    for (const char* path : {"/usr/bin/openssl", "/usr/local/bin/openssl", "/bin/openssl"}) {
        if (::access(path, X_OK) == 0) {
            return path;
        }
    }
    return std::string();
}

}  // namespace

bool NBMakeTestCertificates(const std::string& folder, NBTestCertificates& certs,
                            std::string& error) {
    const std::string openssl = FindOpensslProgram();
    if (openssl.empty()) {
        error = "openssl is not installed (scripts/install-deps)";
        return false;
    }
    certs.m_strCert = folder + "/cert.pem";
    certs.m_strKey = folder + "/key.pem";
    certs.m_strOtherCert = folder + "/other.pem";
    certs.m_strOtherKey = folder + "/other-key.pem";
    const std::pair<const std::string*, const std::string*> pairs[] = {
        {&certs.m_strCert, &certs.m_strKey}, {&certs.m_strOtherCert, &certs.m_strOtherKey}};
    for (const auto& [cert, key] : pairs) {
        CNBChildProcess::Options options;
        // -x509 makes req write a self-signed certificate instead of a signing request, so neither
        // pair vouches for the other. -nodes leaves the key without a passphrase, so no run stops
        // to ask for one.
        options.m_arguments = {openssl,    "req",
                               "-x509",    "-newkey",
                               "rsa:2048", "-nodes",
                               "-days",    "2",
                               "-subj",    "/CN=127.0.0.1",
                               "-addext",  "subjectAltName=IP:127.0.0.1,DNS:localhost",
                               "-keyout",  *key,
                               "-out",     *cert};
        options.m_environment = {"PATH=/usr/bin:/bin", "HOME=" + folder};
        options.m_strDirectory = folder;
        options.m_nMemoryBytes = 0;
        options.m_nTimeoutMs = 60000;
        const CNBChildProcess::Result result = CNBChildProcess::Run(options);
        if (result.m_outcome != CNBChildProcess::Outcome::Exited || result.m_nExitCode != 0) {
            error = "openssl req failed: " + result.m_strError;
            return false;
        }
    }
    return true;
}

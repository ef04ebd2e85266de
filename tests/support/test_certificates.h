#pragma once
// Throw-away certificates for the TLS tests, made by openssl req -x509 in a
// test's folder: one for 127.0.0.1 (also named localhost) that the mail and
// directory fixtures present, and another self-signed one that did not sign
// it, for the wrong-CA cases.
//
//     NBTestCertificates certs;
//     ASSERT_TRUE(NBMakeTestCertificates(folder.Root(), certs, error)) << error;
//     ... certs.m_strCert, certs.m_strKey, certs.m_strOtherCert ...

#include <string>

struct NBTestCertificates {
    std::string m_strCert;       // PEM certificate, CN=127.0.0.1, SAN IP:127.0.0.1 and localhost
    std::string m_strKey;        // its unencrypted key
    std::string m_strOtherCert;  // a CA that did not sign m_strCert
    std::string m_strOtherKey;
};

// Writes cert.pem, key.pem, other.pem and other-key.pem into the folder;
// false with the reason when openssl is missing or fails.
bool NBMakeTestCertificates(const std::string& folder, NBTestCertificates& certs,
                            std::string& error);

#pragma once
// Test support: a certificate authority and a server certificate made at
// test time (EC P-256), for TLS tests on the loopback interface. The server
// certificate names "localhost" and 127.0.0.1. Nothing is read from or
// written to the system's certificate store.

#include <string>

struct TestCertificates {
    std::string caPem;          // the authority's certificate
    std::string serverCertPem;  // signed by the authority
    std::string serverKeyPem;
    bool ok = false;
};

// A fresh authority (its common name given) and a server certificate it signed.
TestCertificates TestCertificates_Make(const std::string& authorityName);
// Writes the text to a new file under /tmp; its path, or "" on failure.
std::string TestCertificates_WriteTemp(const std::string& pem);

/*
 * Makes a two-level certificate chain in memory with OpenSSL and hands it back as PEM text. The
 * authority is made first, since the server certificate takes its issuer name, key identifier and
 * signature from it. Both go through one maker, which picks the extensions by role. The texts are
 * filled in only once the server certificate exists, so after a failure they stay empty and `ok`
 * stays false. A separate helper puts a text into a temporary file for code that wants a path.
 */
#include "TestCertificates.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace {

std::string KeyPem(EVP_PKEY* key) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    // The pointer refers to the BIO's own buffer, so the text is copied out before BIO_free
    // releases it.
    const long length = BIO_get_mem_data(bio, &data);
    std::string text(data, static_cast<size_t>(length));
    BIO_free(bio);
    return text;
}

std::string CertPem(X509* cert) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    std::string text(data, static_cast<size_t>(length));
    BIO_free(bio);
    return text;
}

bool AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    // The context gives the value parser both certificates: "hash" is computed from the subject's
    // key, and "keyid" is copied from the issuer's subject key identifier.
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (extension == nullptr) return false;
    const bool added = X509_add_ext(cert, extension, -1) == 1;
    // X509_add_ext stores a copy, so this one is freed whether or not it was added.
    X509_EXTENSION_free(extension);
    return added;
}

// A certificate for the key, named `commonName`, signed by the issuer (itself when null).
X509* MakeCertificate(EVP_PKEY* key, const std::string& commonName, X509* issuer, EVP_PKEY* issuerKey, long serial,
                      bool authority) {
    X509* cert = X509_new();
    // X.509 counts versions from zero: 2 means version 3, the one that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 7 * 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(cert), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    // The subject must be set by now, because a self-signed certificate copies its own as the
    // issuer.
    X509_set_issuer_name(cert, X509_get_subject_name(issuer != nullptr ? issuer : cert));
    X509* signer = issuer != nullptr ? issuer : cert;
    bool ok = true;
    if (authority) {
        ok = AddExtension(cert, signer, NID_basic_constraints, "critical,CA:TRUE") &&
             AddExtension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign") &&
             AddExtension(cert, signer, NID_subject_key_identifier, "hash");
    } else {
        ok = AddExtension(cert, signer, NID_basic_constraints, "critical,CA:FALSE") &&
             AddExtension(cert, signer, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1") &&
             AddExtension(cert, signer, NID_ext_key_usage, "serverAuth") &&
             AddExtension(cert, signer, NID_authority_key_identifier, "keyid");
    }
    // Signing comes last, as the signature covers the fields and extensions set above.
    if (!ok || X509_sign(cert, issuerKey != nullptr ? issuerKey : key, EVP_sha256()) == 0) {
        X509_free(cert);
        return nullptr;
    }
    return cert;
}

}  // namespace

TestCertificates TestCertificates_Make(const std::string& authorityName) {
    TestCertificates out;
    EVP_PKEY* caKey = EVP_EC_gen("P-256");
    EVP_PKEY* serverKey = EVP_EC_gen("P-256");
    X509* ca = caKey != nullptr ? MakeCertificate(caKey, authorityName, nullptr, nullptr, 1, true) : nullptr;
    X509* server = ca != nullptr && serverKey != nullptr
                       ? MakeCertificate(serverKey, "localhost", ca, caKey, 2, false)
                       : nullptr;
    if (server != nullptr) {
        out.caPem = CertPem(ca);
        out.serverCertPem = CertPem(server);
        out.serverKeyPem = KeyPem(serverKey);
        out.ok = true;
    }
    X509_free(server);
    X509_free(ca);
    EVP_PKEY_free(serverKey);
    EVP_PKEY_free(caKey);
    return out;
}

std::string TestCertificates_WriteTemp(const std::string& pem) {
    char path[] = "/tmp/tessarin_ca_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return "";
    close(fd);
    std::ofstream(path, std::ios::binary) << pem;
    return path;
}

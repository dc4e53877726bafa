#pragma once
// Reading a request's URL before a transfer: the parts the client needs and
// the canonical URL it hands to libcurl.

#include <cstdint>
#include <string>

constexpr int32_t kHttpSchemeHttp = 3;
constexpr int32_t kHttpSchemeHttps = 4;

struct HttpUrlParts {
    std::string url;   // canonical: unsafe bytes escaped, no fragment, no password; https on port 443
    std::string host;
    std::string user;  // the password is never taken
    std::string path;  // path and query joined
    int32_t port = 0;
    int32_t scheme = kHttpSchemeHttp;
};

// Spaces, control bytes and bytes above 0x7E become %XX; a fragment is
// dropped. Only http and https URLs are taken. A URL whose scheme is http and
// whose port is 443 goes as https. False with the reason in *error (which
// never repeats the URL, since it may hold a password).
bool Http_CrackUrl(const char* url, HttpUrlParts* out, std::string* error);

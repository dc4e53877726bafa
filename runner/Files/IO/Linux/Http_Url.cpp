/*
 * Turns a raw URL string into the separate parts and the rebuilt URL that a transfer needs. The
 * text is first percent-escaped, then parsed by a libcurl URL handle; edits to that handle come
 * before the final URL is read back, so they show up in it.
 */
#include "Files/IO/Linux/Http_Url.h"

#include <curl/curl.h>

#include <cstdlib>
#include <cstring>

namespace {

std::string Escaped(const char* url) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (const char* c = url; *c != '\0' && *c != '#'; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        // '%' passes through unchanged, so existing escapes are not doubled: "a b%20" becomes
        // "a%20b%20".
        if (byte <= 0x20 || byte >= 0x7F) {
            text += '%';
            text += kHex[byte >> 4];
            text += kHex[byte & 15];
        } else {
            text += *c;
        }
    }
    return text;
}

// One part of a parsed URL ("" when absent).
std::string Part(CURLU* handle, CURLUPart part, unsigned int flags = 0) {
    char* text = nullptr;
    if (curl_url_get(handle, part, &text, flags) != CURLUE_OK || text == nullptr) return "";
    std::string copy(text);
    curl_free(text);
    return copy;
}

}  // namespace

bool Http_CrackUrl(const char* url, HttpUrlParts* out, std::string* error) {
    *out = HttpUrlParts{};
    if (url == nullptr || url[0] == '\0') {
        *error = "no URL";
        return false;
    }
    CURLU* handle = curl_url();
    if (handle == nullptr) {
        *error = "out of memory";
        return false;
    }
    const std::string escaped = Escaped(url);
    // With no flags, libcurl guesses no scheme, so "host/x" fails here.
    const CURLUcode parsed = curl_url_set(handle, CURLUPART_URL, escaped.c_str(), 0);
    bool ok = parsed == CURLUE_OK;
    if (!ok) *error = curl_url_strerror(parsed);
    const std::string scheme = ok ? Part(handle, CURLUPART_SCHEME) : "";
    if (ok && scheme != "http" && scheme != "https") {
        *error = "only http and https are supported";
        ok = false;
    }
    if (ok) {
        out->scheme = scheme == "https" ? kHttpSchemeHttps : kHttpSchemeHttp;
        const std::string port = Part(handle, CURLUPART_PORT, CURLU_DEFAULT_PORT);
        out->port = std::atoi(port.c_str());
        if (out->scheme == kHttpSchemeHttp && out->port == 443) {
            out->scheme = kHttpSchemeHttps;
            curl_url_set(handle, CURLUPART_SCHEME, "https", 0);
        }
        // Must precede the URL read, which would otherwise include the password.
        curl_url_set(handle, CURLUPART_PASSWORD, nullptr, 0);
        out->host = Part(handle, CURLUPART_HOST);
        out->user = Part(handle, CURLUPART_USER);
        out->path = Part(handle, CURLUPART_PATH);
        const std::string query = Part(handle, CURLUPART_QUERY);
        if (!query.empty()) out->path += "?" + query;
        out->url = Part(handle, CURLUPART_URL);
        if (out->host.empty() || out->url.empty()) {
            *error = "no host";
            ok = false;
        }
    }
    curl_url_cleanup(handle);
    // Parts filled in before a failure are cleared, so callers get defaults.
    if (!ok) *out = HttpUrlParts{};
    return ok;
}

#pragma once
// Opening a web page or a mail link in the user's programs.
//
// `OpenURL` never goes through a shell: it accepts only http, https and
// mailto URLs and starts xdg-open with the URL as one argument. References to
// the game's own files are turned into "file:/" URLs by url_open first, which
// OpenURL then refuses like any other scheme; file URLs written by the game
// are refused by url_open itself.

#include <cstdint>
#include <string>

#include "Files/Extension/Vexa_Common.h"

constexpr int32_t kUrlMaxLength = 1024;  // longer URLs are refused

// Backslashes become slashes; a "//" not preceded by ':' loses one slash.
std::string OpenURL_Normalise(const char* url);
// The URL's scheme is http, https or mailto (any letter case).
bool OpenURL_SchemeAllowed(const char* url);
// 0 when the program to open it was started, 1 otherwise ("Could not launch openUrl" reported).
int32_t OpenURL(const char* url);

VEXA_BUILTIN(F_UrlOpen);       // url_open(url), url_open_ext(url, target), url_open_full(url, target, options)
VEXA_BUILTIN(F_UrlGetDomain);  // url_get_domain(_) -> "localhost"

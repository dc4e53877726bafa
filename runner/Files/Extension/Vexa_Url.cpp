/*
 * Opens web and mail links through xdg-open on behalf of scripts. F_UrlOpen checks the arguments
 * and sorts out references to the game's own files, then OpenURL cleans the text, tests its length
 * and scheme, and starts the program. Each refusal inside OpenURL goes through Fail, which traces
 * the exact reason but reports one common message to the script.
 */
#include "Files/Extension/Vexa_Url.h"

#include <strings.h>

#include <cstring>

#include "Files/IO/Linux/LoadSave.h"
#include "Linux/PlatformServicesM.h"
#include "Platform/Console.h"

namespace {

constexpr const char* kLaunchFailed = "Could not launch openUrl";
constexpr const char* kFilePrefix = "file:/";
// Must equal the length of kFilePrefix, since the comparison in F_UrlOpen covers just this many
// characters.
constexpr size_t kFilePrefixLength = 6;

int32_t Fail(const char* traceLine) {
    TraceConsole->Output("%s\n", traceLine);
    Error_Report(kLaunchFailed, false);
    return 1;
}

}  // namespace

std::string OpenURL_Normalise(const char* url) {
    std::string text = url != nullptr ? url : "";
    for (char& c : text)
        if (c == '\\') c = '/';
    size_t i = 0;
    // Written as i + 1 < size because size() - 1 would wrap around for an empty text.
    while (i + 1 < text.size()) {
        if (text[i] == '/' && text[i + 1] == '/') {
            if (i == 0 || text[i - 1] != ':') {
                text.erase(i, 1);  // and look at the same place again
                continue;
            }
            ++i;  // "://" stays; go on after its first '/'
            continue;
        }
        ++i;
    }
    return text;
}

bool OpenURL_SchemeAllowed(const char* url) {
    if (url == nullptr) return false;
    // The colon is part of the comparison, so "httpx:" does not pass as "http:".
    for (const char* scheme : {"http:", "https:", "mailto:"})
        if (strncasecmp(url, scheme, std::strlen(scheme)) == 0) return true;
    return false;
}

int32_t OpenURL(const char* url) {
    const std::string text = OpenURL_Normalise(url);
    // Measured after normalising: 1023 bytes pass and 1024 are refused.
    if (text.size() >= static_cast<size_t>(kUrlMaxLength)) return Fail("OpenURL: URL too long.");
    if (!OpenURL_SchemeAllowed(text.c_str())) return Fail("OpenURL: Only http, https and mailto URLs are opened.");
    // The array borrows text's buffer, so text must live until Platform_Spawn returns. The null
    // ends the list.
    const char* argv[] = {"xdg-open", text.c_str(), nullptr};
    if (!Platform_Spawn(argv)) return Fail("OpenURL: Failed to start xdg-open.");
    return 0;
}

VEXA_BUILTIN(F_UrlOpen) {
    ScriptValue_SetReal(result, 0.0);
    // The longer forms pass on only their first argument.
    if (argc < 1) return Error_Report(kIllegalArgumentCount, false);
    if (!Vexa_IsString(&args[0])) return Error_Report(kIllegalArgumentType, false);
    const char* url = ScriptValue_GetText(&args[0]);
    if (url == nullptr) url = "";
    const char* colon = std::strchr(url, ':');
    // No colon means no scheme. A colon in second place, as in "C:/a.txt", is a drive letter and
    // is also treated as a file reference.
    if (colon == nullptr || colon == url + 1) {
        // A file of the game's own: the save area first, then the bundle.
        char path[kUrlMaxLength] = {};
        bool found = false;
        if (LoadSave_SaveFileExists(url)) found = LoadSave_ResolveSavePath(path, sizeof path, url);
        else if (LoadSave_BundleFileExists(url)) found = LoadSave_ResolveBundlePath(path, sizeof path, url);
        else
            return Error_Report("Protocol missing from URL. Should start with http, https, mailto etc or reference "
                                "a saved or included file.",
                                false);
        // When no path could be resolved, control falls through to OpenURL, which refuses the text
        // for lack of an allowed scheme and answers 1.
        if (found && path[0] != '\0') {
            const std::string fileUrl = std::string(kFilePrefix) + path;
            ScriptValue_SetReal(result, OpenURL(fileUrl.c_str()));
            return;
        }
    }
    if (strncasecmp(url, kFilePrefix, kFilePrefixLength) == 0)
        return Error_Report("file URI protocol not support.", false);
    ScriptValue_SetReal(result, OpenURL(url));
}

VEXA_BUILTIN(F_UrlGetDomain) { ScriptValue_SetString(result, "localhost"); }

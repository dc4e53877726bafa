#!/usr/bin/env python3
"""Writes the forwarding functions of a library opened on first use.

Every function of the library that the runner's sources call (found by the
library's name prefix) gets a definition of the same name and signature that
looks the library's own up on first call (LazyLibrary_Symbol) and calls it;
when the library or the function is missing it returns the fallback the
table below gives (else a zero value). The program then needs no link to the
library: it is opened when a game first uses it.

  scripts/lazy_library.py <curl|mpg123|zip|sdl> > <output.cpp>

Run from the repository's root after changing which functions the sources
call; the output is kept in the repository beside the module it serves.
"""

import re
import subprocess
import sys
from pathlib import Path

CURL_EASY_SETOPT = """// Variadic: the value's type follows from the option's number, as in
// libcurl's own (a long, an object or function pointer, or a curl_off_t).
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
    static const auto call = LAZY_LIBRARY_FUNCTION(s_curlLibrary, curl_easy_setopt);
    if (call == nullptr) return CURLE_FAILED_INIT;
    va_list values;
    va_start(values, option);
    CURLcode result = CURLE_OK;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        result = call(curl, option, va_arg(values, long));
    } else if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB) {
        result = call(curl, option, va_arg(values, curl_off_t));
    } else {
        result = call(curl, option, va_arg(values, void*));
    }
    va_end(values);
    return result;
}
"""

LIBRARIES = {
    "curl": {
        "headers": ["curl/curl.h"],
        "defines": ["CURL_DISABLE_TYPECHECK"],
        "cflags": "libcurl",
        "prefix": r"curl_[a-z_]+",
        "file": "libcurl.so.4",
        "purpose": "HTTP requests",
        "variable": "s_curlLibrary",
        "fallbacks": {
            "curl_global_init": "CURLE_FAILED_INIT",
            "curl_easy_strerror": '"libcurl could not be loaded"',
            "curl_url_strerror": '"libcurl could not be loaded"',
            "curl_url_set": "CURLUE_OUT_OF_MEMORY",
            "curl_url_get": "CURLUE_OUT_OF_MEMORY",
            "curl_multi_perform": "CURLM_INTERNAL_ERROR",
            "curl_multi_poll": "CURLM_INTERNAL_ERROR",
            "curl_multi_wakeup": "CURLM_INTERNAL_ERROR",
            "curl_multi_add_handle": "CURLM_INTERNAL_ERROR",
            "curl_multi_remove_handle": "CURLM_INTERNAL_ERROR",
            "curl_multi_cleanup": "CURLM_INTERNAL_ERROR",
        },
        # A variadic function, written out in full below.
        "skip": {"curl_easy_setopt"},
        "includes": ["cstdarg"],
        "extra": CURL_EASY_SETOPT,
    },
    "mpg123": {
        "headers": ["mpg123.h"],
        "defines": [],
        "cflags": "libmpg123",
        "prefix": r"mpg123_[a-z_0-9]+",
        "file": "libmpg123.so.0",
        "purpose": "MP3 sounds",
        "variable": "s_mpg123Library",
        "fallbacks": {
            "mpg123_init": "MPG123_ERR",
            "mpg123_plain_strerror": '"libmpg123 could not be loaded"',
            "mpg123_strerror": '"libmpg123 could not be loaded"',
            "mpg123_open": "MPG123_ERR",
            "mpg123_format": "MPG123_ERR",
            "mpg123_format_none": "MPG123_ERR",
            "mpg123_getformat": "MPG123_ERR",
            "mpg123_param": "MPG123_ERR",
            "mpg123_read": "MPG123_ERR",
            "mpg123_seek": "MPG123_ERR",
        },
        "skip": set(),
    },
    "zip": {
        "headers": ["zip.h"],
        "defines": [],
        "cflags": "libzip",
        "prefix": r"zip_[a-z_]+",
        "file": "libzip.so.4",
        "purpose": "Zip archives",
        "variable": "s_zipLibrary",
        "fallbacks": {
            "zip_fclose": "-1",
            "zip_file_get_external_attributes": "-1",
            "zip_fread": "-1",
            "zip_get_num_entries": "-1",
            "zip_stat_index": "-1",
        },
        "skip": set(),
    },
    "sdl": {
        "headers": ["SDL.h", "SDL_syswm.h"],
        "defines": [],
        "cflags": "sdl2",
        "prefix": r"SDL_[A-Za-z0-9_]+",
        "file": "libSDL2-2.0.so.0",
        "purpose": "windows, input and game controllers",
        "variable": "s_sdlLibrary",
        # Whether the library was opened (Linux/SdlLibrary.h): until it is,
        # nothing can have started any of its parts.
        "accessor": ("Linux/SdlLibrary.h", "SdlLibrary_IsOpen"),
        "fallbacks": {
            "SDL_InitSubSystem": "-1",
            "SDL_GetError": '"the SDL library could not be loaded"',
            "SDL_ShowMessageBox": "-1",
            "SDL_GetDesktopDisplayMode": "-1",
            "SDL_GetDisplayBounds": "-1",
            "SDL_GetDisplayDPI": "-1",
            "SDL_GetDisplayMode": "-1",
            "SDL_GetDisplayUsableBounds": "-1",
            "SDL_GetWindowBordersSize": "-1",
            "SDL_GetWindowDisplayIndex": "-1",
            "SDL_GL_SetAttribute": "-1",
            "SDL_GL_SetSwapInterval": "-1",
            "SDL_GL_MakeCurrent": "-1",
            "SDL_GameControllerRumble": "-1",
            "SDL_JoystickGetDeviceInstanceID": "-1",
            "SDL_JoystickInstanceID": "-1",
            "SDL_PushEvent": "-1",
            "SDL_SetClipboardText": "-1",
            "SDL_SetWindowDisplayMode": "-1",
            "SDL_SetWindowFullscreen": "-1",
            "SDL_ShowCursor": "-1",
            "SDL_WarpMouseGlobal": "-1",
        },
        "skip": set(),
    },
}


def called_names(pattern):
    """The library's functions the runner's sources call."""
    names = set()
    for path in Path("runner").rglob("*.[ch]*"):
        if path.suffix not in (".cpp", ".h"):
            continue
        text = path.read_text(encoding="utf-8")
        names.update(re.findall(r"\b(" + pattern + r")\s*\(", text))
    return names


def declarations(library):
    source = "".join(f"#define {d}\n" for d in library["defines"])
    source += "".join(f"#include <{h}>\n" for h in library["headers"])
    cflags = subprocess.run(["pkg-config", "--cflags", library["cflags"]], capture_output=True, text=True,
                            check=True).stdout.split()
    text = subprocess.run(["gcc", "-E", "-P", "-x", "c", *cflags, "-"], input=source, capture_output=True,
                          text=True, check=True).stdout
    macros = subprocess.run(["gcc", "-E", "-dM", "-x", "c", *cflags, "-"], input=source, capture_output=True,
                            text=True, check=True).stdout
    renames = dict(re.findall(r"^#define (\w+) (\w+)$", macros, re.M))
    return " ".join(text.split()), renames


def strip_attributes(text):
    """Removes __attribute__((...)) and extern from a declaration's front."""
    out = ""
    i = 0
    while i < len(text):
        if text.startswith("__attribute__", i):
            j = text.index("(", i)
            depth = 0
            while j < len(text):
                if text[j] == "(":
                    depth += 1
                elif text[j] == ")":
                    depth -= 1
                    if depth == 0:
                        break
                j += 1
            i = j + 1
            continue
        out += text[i]
        i += 1
    out = re.sub(r"\bextern\b", "", out)
    return " ".join(out.split())


TYPE_WORDS = {"const", "volatile", "struct", "enum", "union", "unsigned", "signed", "long", "short", "int", "char",
              "void", "float", "double"}


def named_parameters(parameters):
    """The parameter list with a name for each parameter, and the names."""
    if parameters.strip() in ("", "void"):
        return "void", []
    depth = 0
    current = ""
    pieces = []
    for ch in parameters:
        if ch == "," and depth == 0:
            pieces.append(current)
            current = ""
            continue
        depth += ch == "("
        depth -= ch == ")"
        current += ch
    pieces.append(current)
    names = []
    written = []
    for index, piece in enumerate(pieces):
        piece = piece.strip()
        if "(" in piece:
            sys.exit(f"lazy_library: a function pointer parameter: {parameters}")
        words = re.findall(r"[A-Za-z_][A-Za-z0-9_]*", piece.split("[")[0])
        if len(words) < 2 or words[-1] in TYPE_WORDS or piece.endswith("*"):
            name = f"a{index}"
            piece = f"{piece} {name}"
        else:
            name = words[-1]
        names.append(name)
        written.append(piece)
    return ", ".join(written), names


def main():
    if len(sys.argv) != 2 or sys.argv[1] not in LIBRARIES:
        sys.exit(__doc__)
    which = sys.argv[1]
    library = LIBRARIES[which]
    text, renames = declarations(library)
    names = sorted(called_names(library["prefix"]) - library["skip"])
    out = []
    out.append("// Made by scripts/lazy_library.py " + which + ": the functions of " + library["file"] +
               " the runner calls,")
    out.append("// each opening the library on its first call (LazyLibrary.h).")
    out.append("")
    for define in library["defines"]:
        out.append(f"#define {define}")
    for header in library["headers"]:
        out.append(f"#include <{header}>")
    out.append("")
    for include in library.get("includes", []):
        out.append(f"#include <{include}>")
    if library.get("includes"):
        out.append("")
    if library.get("accessor"):
        out.append(f'#include "{library["accessor"][0]}"')
    out.append('#include "Platform/LazyLibrary.h"')
    out.append("")
    out.append(f'static LazyLibrary {library["variable"]}{{"{library["file"]}", "{library["purpose"]}"}};')
    out.append("")
    statements = {}
    for statement in re.split(r"[;{}]", text):
        match = re.match(r"(.*?)\b(" + library["prefix"] + r")\s*\((.*)\)\s*$", statement)
        if match is None or match.group(2) in statements:
            continue
        front = strip_attributes(match.group(1))
        if not front or "typedef" in front or "=" in front or "(" in front:
            continue
        statements[match.group(2)] = (front, match.group(3).strip())
    for name in names:
        found = statements.get(name) or statements.get(renames.get(name, ""))
        if found is None:
            continue  # a macro, not a function of the library
        result, parameters = found
        params, argument_names = named_parameters(parameters)
        arguments = ", ".join(argument_names)
        void = result == "void"
        fallback = "void()" if void else f"static_cast<{result}>({library['fallbacks'].get(name, '0')})"
        out.append(f"{result} {name}({params}) {{")
        out.append(f"    static const auto call = LAZY_LIBRARY_FUNCTION({library['variable']}, {name});")
        out.append(f"    {'' if void else 'return '}call != nullptr ? call({arguments}) : {fallback};")
        out.append("}")
        out.append("")
    if library.get("accessor"):
        out.append(f'bool {library["accessor"][1]}() {{ return LazyLibrary_IsOpen(&{library["variable"]}); }}')
        out.append("")
    if library.get("extra"):
        out.append(library["extra"])
    sys.stdout.write("\n".join(out).rstrip() + "\n")


if __name__ == "__main__":
    main()

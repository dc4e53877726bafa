/*
 * Takes the switches of a parsed ini file into g_GameOptions and the debug globals. The graphics
 * reader sees the file first, then the four orientations are stored and handed on as a set, and
 * last the debug and trace switches are read. Service pointers that are null are skipped.
 */
#include "Files/Option/OptionsIni.h"

#include "Files/Base/IniFile.h"
#include "Files/Option/Option.h"
#include "Files/Runner/GameData_Services.h"
#include "Platform/Switches.h"

namespace {

constexpr const char* kSection = "DEFAULT";

// An allowed orientation: on unless its key holds a number that reads 0.
bool Orientation(IniFile* ini, const char* key) {
    const IniKey* entry = ini->FindKey(kSection, key);
    // A missing key gives true, but a key whose text has no leading number parses to 0 and gives
    // false.
    return entry == nullptr || Option_ParseInt(entry->value) != 0;
}

}  // namespace

void OptionsIni_Read(IniFile* ini) {
    if (ini == nullptr) return;
    if (g_GameDataServices.readGraphicsIni != nullptr) g_GameDataServices.readGraphicsIni(ini);

    g_GameOptions.orientLandscape = Orientation(ini, "OrientLandscape");
    g_GameOptions.orientLandscapeFlipped = Orientation(ini, "OrientLandscapeFlipped");
    g_GameOptions.orientPortrait = Orientation(ini, "OrientPortrait");
    g_GameOptions.orientPortraitFlipped = Orientation(ini, "OrientPortraitFlipped");
    if (g_GameDataServices.lockOrientation != nullptr)
        g_GameDataServices.lockOrientation(g_GameOptions.orientLandscape, g_GameOptions.orientPortrait,
                                           g_GameOptions.orientLandscapeFlipped, g_GameOptions.orientPortraitFlipped);

    // Without the key the switch keeps its present value, unlike an orientation, which returns to
    // on.
    if (const IniKey* debug = ini->FindKey(kSection, "Debug")) {
        g_DebugMode = Option_ParseInt(debug->value) != 0;
        if (g_DebugMode) {
            g_OverlayFlags = 2;
            if (g_pPhysicsInstallAssertHandler != nullptr) g_pPhysicsInstallAssertHandler();
        }
    }
    if (const IniKey* trace = ini->FindKey(kSection, "Trace")) g_TraceCode = Option_ParseInt(trace->value) != 0;
}

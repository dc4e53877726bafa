#pragma once
// Shared pieces of the Resource family's files: each asset kind registers its
// own entries, in the family's order, through one of these registrars.

#include "Files/Function/Function_Builtin.h"
#include "Files/Sprite/Sprite_Class.h"

class TBitmap;

// Accepted and ignored: result 0.
GAME_BUILTIN(F_ResourceIgnored);
// Not offered on this platform: logs "unsupported function", result -1.
GAME_BUILTIN(F_ResourceUnsupported);

// The result is the text (a new string), "" for null.
void Resource_SetName(ScriptValue* result, const char* name);
// The *_delete entries: an asset that does not exist reports `missing` and
// answers 0; otherwise the answer is whether `remove` succeeded.
void Resource_DeleteOrReport(ScriptValue* result, int32_t index, bool (*exists)(int32_t), bool (*remove)(int32_t),
                             const char* missing);

// A text beginning "http://" or "https://" (case-sensitive) is a web address.
bool Resource_IsUrl(const char* location);
// Downloads an image into sprite `index` or background `id` (Function_Resource_Url.cpp);
// it arrives as the image-loaded event.
void Resource_DownloadSprite(const char* url, int32_t index, const SpriteImageOptions& options);
void Resource_DownloadBackground(const char* url, int32_t id, bool removeBackground, bool smooth, bool preload);

// The array forms of prefetch: the argument must be an array of one row;
// otherwise `notArray` (for any other kind of value) or "<builtin>: array
// parameter invalid" is logged and the answer is -1. Each element that is a
// real goes to `prefetch` as an id (other elements log "<builtin>: array
// entry %d has wrong type" and are skipped); `prefetch` answers false to end
// the call with -1. The answer is 0 when every element was seen.
double Resource_PrefetchEach(const ScriptValue* argument, const char* builtin, const char* notArray,
                             bool (*prefetch)(int32_t id));

// The images sprites and backgrounds are made from, as new platform bitmaps
// (the caller deletes them) or null: the back-buffer rectangle (x, y, w, h)
// at args[0 ..]; the rectangle (x, y, w, h) at args[1 ..] of surface args[0].
TBitmap* Resource_GrabScreen(const ScriptValue* args);
TBitmap* Resource_CopySurface(const ScriptValue* args);

void Resource_RegisterSprites();
void Resource_RegisterBackgrounds();
void Resource_RegisterSounds();
void Resource_RegisterFonts();
void Resource_RegisterScripts();
void Resource_RegisterPaths();
void Resource_RegisterTimelines();
void Resource_RegisterObjects();
void Resource_RegisterRooms();

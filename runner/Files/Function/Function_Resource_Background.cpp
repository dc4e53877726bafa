// The background entries of the Resource family over the background table.

#include <memory>

#include "Files/Background/Background_Class.h"
#include "Files/Background/Background_Main.h"
#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Error.h"
#include "Files/Function/Function_Resource_Internal.h"
#include "Files/Graphics_API/GR_Capture.h"
#include "Files/Runner/TexturePage.h"
#include "Files/Sprite/Sprite_Services.h"
#include "Platform/Console.h"
#include "Platform/TBitmap.h"

namespace {

// Lookup shared by the handlers that only read a background. It gives null for an id without one,
// so callers test it before use; handlers that modify a background call Background_Get themselves
// to get a non-const pointer.
const CBackground* BackgroundArg(const ScriptValue* args) { return Background_Get(Arg_GetInt32(args, 0)); }

GAME_BUILTIN(F_BackgroundExists) { ScriptValue_SetReal(result, Background_Exists(Arg_GetInt32(args, 0)) ? 1 : 0); }
GAME_BUILTIN(F_BackgroundGetName) { Resource_SetName(result, Background_GetName(Arg_GetInt32(args, 0))); }

// A property; -1 with no background.
template <int32_t (CBackground::*Get)() const>
GAME_BUILTIN(F_BackgroundGetInt) {
    // The getter is a template argument, so each property gets its own handler with the ordinary
    // built-in signature, and width and height share this one body.
    const CBackground* background = BackgroundArg(args);
    ScriptValue_SetReal(result, background != nullptr ? (background->*Get)() : -1);
}

// Flags have three answers: 1 for set, 0 for clear and -1 for no background. A script that treats
// the answer as a plain truth value has to rule out -1 first.
template <bool (CBackground::*Get)() const>
GAME_BUILTIN(F_BackgroundGetFlag) {
    const CBackground* background = BackgroundArg(args);
    ScriptValue_SetReal(result, background == nullptr ? -1 : ((background->*Get)() ? 1 : 0));
}

GAME_BUILTIN(F_BackgroundCreateColour) {
    // The slot is appended first and then filled through its new id, which is also the answer.
    const int32_t id = Background_AppendEmpty();
    // The colour is read as a signed integer and reinterpreted as unsigned, which keeps its bits:
    // -1 becomes 0xFFFFFFFF. The closing true is fixed here and is not a script argument.
    Background_Get(id)->CreateColour(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1),
                                     static_cast<uint32_t>(Arg_GetInt32(args, 2)), true);
    ScriptValue_SetReal(result, id);
}

GAME_BUILTIN(F_BackgroundCreateGradient) {
    const int32_t id = Background_AppendEmpty();
    Background_Get(id)->CreateGradient(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1),
                                       static_cast<uint32_t>(Arg_GetInt32(args, 2)),
                                       static_cast<uint32_t>(Arg_GetInt32(args, 3)), Arg_GetInt32(args, 4), true);
    ScriptValue_SetReal(result, id);
}

// A web address gives an empty background at once, filled when its download arrives.
GAME_BUILTIN(F_BackgroundAdd) {
    const char* file = Arg_GetString(args, 0);
    if (Resource_IsUrl(file)) {
        const int32_t id = Background_AppendEmpty();
        Resource_DownloadBackground(file, id, Arg_GetBool(args, 1), Arg_GetBool(args, 2), true);
        ScriptValue_SetReal(result, id);
        return;
    }
    // A local file is loaded during the call, and the answer is whatever Background_Add returns.
    // Scripts choose the two flags; preload is fixed to true on both paths.
    ScriptValue_SetReal(result, Background_Add(file, Arg_GetBool(args, 1), Arg_GetBool(args, 2), true));
}

GAME_BUILTIN(F_BackgroundReplace) {
    const int32_t id = Arg_GetInt32(args, 0);
    // Tested before the file argument is looked at, so a missing id starts neither a download nor
    // a load.
    if (!Background_Exists(id)) {
        Error_Report("Trying to replace non-existing background.", false);
        ScriptValue_SetReal(result, 0);
        return;
    }
    const char* file = Arg_GetString(args, 1);
    if (Resource_IsUrl(file)) {
        Resource_DownloadBackground(file, id, Arg_GetBool(args, 2), Arg_GetBool(args, 3), true);
        // The download has only been requested at this point, so the answer is 0, the same value a
        // failed local load gives. A script cannot tell the two apart by the result.
        ScriptValue_SetReal(result, 0);
        return;
    }
    ScriptValue_SetReal(result, Background_Replace(id, file, Arg_GetBool(args, 2), Arg_GetBool(args, 3), true) ? 1 : 0);
}

// A new background from the image (deleted here); it is the result even
// without an image (it stays empty).
void CreateFromImage(ScriptValue* result, TBitmap* taken, bool removeBackground, bool smooth, bool preload) {
    // Ownership is taken before anything else, so the bitmap is deleted on every way out of the
    // function.
    const std::unique_ptr<TBitmap> image(taken);
    const int32_t id = Background_AppendEmpty();
    ScriptValue_SetReal(result, id);
    // The last argument is the opposite of removeBackground: with removal on, the call ends in
    // (true, smooth, preload, false), with removal off in (false, smooth, preload, true).
    if (image != nullptr)
        Background_Get(id)->CreateFromImage(image.get(), removeBackground, smooth, preload, !removeBackground);
}

GAME_BUILTIN(F_BackgroundCreateFromScreen) {
    // The rectangle uses args[0] to args[3], so the flags follow at 4 and 5. They are read as
    // integers and count as set only above zero: 1 and 2 are true, 0 and -1 are false. Preload is
    // off here, unlike in the surface form.
    CreateFromImage(result, Resource_GrabScreen(args), Arg_GetInt32(args, 4) > 0, Arg_GetInt32(args, 5) > 0, false);
}

GAME_BUILTIN(F_BackgroundCreateFromSurface) {
    // The leading surface id moves the flags to args[5] and args[6], and they are read with
    // Arg_GetBool.
    CreateFromImage(result, Resource_CopySurface(args), Arg_GetBool(args, 5), Arg_GetBool(args, 6), true);
}

GAME_BUILTIN(F_BackgroundSetAlphaFromBackground) {
    CBackground* background = Background_Get(Arg_GetInt32(args, 0));
    const CBackground* source = Background_Get(Arg_GetInt32(args, 1));
    // Both backgrounds must exist; otherwise the call does nothing and reports nothing. The result
    // is left untouched in either case.
    if (background != nullptr && source != nullptr) background->SetAlphaFrom(*source);
}

GAME_BUILTIN(F_BackgroundDelete) {
    Resource_DeleteOrReport(result, Arg_GetInt32(args, 0), Background_Exists, Background_Delete,
                            "Trying to delete non-existing background.");
}

GAME_BUILTIN(F_BackgroundDuplicate) {
    const int32_t id = Arg_GetInt32(args, 0);
    if (!Background_Exists(id)) {
        Error_Report("Trying to duplicate non-existing background.", false);
        // The answer is an id on success, so failure is -1 here, where delete and replace answer
        // 0.
        ScriptValue_SetReal(result, -1);
        return;
    }
    ScriptValue_SetReal(result, Background_Duplicate(id));
}

GAME_BUILTIN(F_BackgroundAssign) {
    // Neither id is checked here: a false return from Background_Assign becomes the report. No
    // result is set, even on success.
    if (!Background_Assign(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1)))
        Error_Report("Error assigning a background.", false);
}

GAME_BUILTIN(F_BackgroundSave) {
    const CBackground* background = BackgroundArg(args);
    const char* file = Arg_GetString(args, 1);
    if (background == nullptr || file == nullptr) {
        Error_Report("Trying to save non-existing background bitmap.", false);
        return;
    }
    // The converted copy belongs to this handler and is freed when it returns.
    const std::unique_ptr<TBitmap> image(SpriteBitmap_ToDevice(background->GetBitmap()));
    // A missing image and a failed lock both leave pixels null, so the one test below covers both,
    // and Unlock is reached only after a successful Lock.
    uint8_t* pixels = image != nullptr ? image->Lock(0, nullptr, nullptr) : nullptr;
    if (pixels == nullptr) {
        TraceConsole->Output("background_save() failed - no bitmap data available\n");
        return;
    }
    // The bitmap's own size: it is the background's, and the rows are read by it.
    write_png_file(file, pixels, image->GetWidth(), image->GetHeight());
    // Must follow the write, which reads straight from the locked pixels.
    image->Unlock();
}

// Makes the texture resident: the page entry names its page's slot,
// otherwise the background has its own slot (-1 none).
void PrefetchTexture(const CBackground& background) {
    // The page entry wins over the background's own slot: with an entry on page 3 and an own
    // texture id of 7, slot 3 is preloaded; without an entry, slot 7. A slot of -1, or a preload
    // service that is not set, makes this do nothing.
    const TexturePageEntry* entry = background.GetPageEntry();
    const int32_t slot = entry != nullptr ? entry->page : background.GetTextureId();
    if (slot >= 0 && g_SpriteServices.texturePreload != nullptr) g_SpriteServices.texturePreload(slot);
}

GAME_BUILTIN(F_BackgroundPrefetch) {
    const int32_t id = Arg_GetInt32(args, 0);
    // A missing id is only logged; the answer is 0 either way.
    if (const CBackground* background = Background_Get(id)) PrefetchTexture(*background);
    else TraceConsole->Output("background_prefetch: Background id %d not found\n", id);
    ScriptValue_SetReal(result, 0);
}

bool PrefetchBackgroundOfMany(int32_t id) {
    if (const CBackground* background = Background_Get(id)) PrefetchTexture(*background);
    else TraceConsole->Output("background_prefetch_multi: Background id %d not found\n", id);
    // True even for a missing id, because false would make Resource_PrefetchEach stop with -1. For
    // the array [2, 99, 5] without a background 99, the miss is logged, 5 is still prefetched and
    // the answer is 0.
    return true;
}

GAME_BUILTIN(F_BackgroundPrefetchMulti) {
    // Since the callback does not return false, -1 can come only from an argument that is not a
    // usable one-row array.
    ScriptValue_SetReal(result,
                        Resource_PrefetchEach(&args[0], "background_prefetch_multi",
                                              "background_prefetch_multi: parameter should be array of background indices\n",
                                              PrefetchBackgroundOfMany));
}

}  // namespace

// The handlers read fixed argument positions without looking at argc, so each count must cover the
// highest index its handler reads: background_create_from_surface reads up to args[6] and is
// registered with 7. Alternative spellings, such as color and colour, share one handler.
void Resource_RegisterBackgrounds() {
    Code_Function_Add("background_exists", F_BackgroundExists, 1, false);
    Code_Function_Add("background_get_name", F_BackgroundGetName, 1, false);
    Code_Function_Add("background_name", F_BackgroundGetName, 1, false);
    Code_Function_Add("background_get_width", F_BackgroundGetInt<&CBackground::GetWidth>, 1, false);
    Code_Function_Add("background_get_height", F_BackgroundGetInt<&CBackground::GetHeight>, 1, false);
    Code_Function_Add("background_get_transparent", F_BackgroundGetFlag<&CBackground::GetTransparent>, 1, false);
    Code_Function_Add("background_get_smooth", F_BackgroundGetFlag<&CBackground::GetSmooth>, 1, false);
    Code_Function_Add("background_get_preload", F_BackgroundGetFlag<&CBackground::GetPreload>, 1, false);
    Code_Function_Add("background_create_color", F_BackgroundCreateColour, 3, false);   // (w, h, col)
    Code_Function_Add("background_create_colour", F_BackgroundCreateColour, 3, false);  // (w, h, col)
    Code_Function_Add("background_create_gradient", F_BackgroundCreateGradient, 5, false);  // (w, h, c1, c2, kind)
    Code_Function_Add("background_create_from_screen", F_BackgroundCreateFromScreen, 6, false);    // (x, y, w, h, rb, smooth)
    Code_Function_Add("background_create_from_surface", F_BackgroundCreateFromSurface, 7, false);  // (id, x, y, w, h, rb, smooth)
    Code_Function_Add("background_add", F_BackgroundAdd, 3, false);          // (fname, rb, smooth)
    Code_Function_Add("background_replace", F_BackgroundReplace, 4, false);  // (ind, fname, rb, smooth)
    Code_Function_Add("background_set_alpha_from_background", F_BackgroundSetAlphaFromBackground, 2, false);
    Code_Function_Add("background_delete", F_BackgroundDelete, 1, false);
    Code_Function_Add("background_duplicate", F_BackgroundDuplicate, 1, false);
    Code_Function_Add("background_assign", F_BackgroundAssign, 2, false);  // (ind, back)
    Code_Function_Add("background_save", F_BackgroundSave, 2, false);      // (ind, fname)
    Code_Function_Add("background_prefetch", F_BackgroundPrefetch, 1, false);
    Code_Function_Add("background_prefetch_multi", F_BackgroundPrefetchMulti, 1, false);  // (array)
    // The handler reads no arguments, so the count is -1, as for script_execute, which takes a
    // varying number.
    Code_Function_Add("background_add_background", F_ResourceUnsupported, -1, false);
    Code_Function_Add("background_replace_background", F_ResourceUnsupported, -1, false);
}

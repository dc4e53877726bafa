// The tile entries of the Graphic family, over the current room's tile
// array: adding and deleting tiles, reading and changing one tile's fields,
// and acting on every tile of a depth (a tile layer: the tiles whose depth
// equals it in single precision). A tile id that names no tile reports
// "Tile does not exist." and changes nothing; its getters give 0.

#include <cstdint>
#include <vector>

#include "Files/Background/Background_Main.h"
#include "Files/Code/Code_Array.h"
#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Error.h"
#include "Files/Function/Function_Builtin.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Function/Function_Graphics_Internal.h"
#include "Files/Instance/Instance_Services.h"
#include "Files/Room/Room_Class.h"

namespace {

using GraphicsBuiltins::F;
using GraphicsBuiltins::kWhite;

constexpr const char* kNoTile = "Tile does not exist.";
constexpr const char* kMissingBackground = "Background does not exist.";
constexpr const char* kArgumentCount = "Incorrect argument count";

int32_t I(const ScriptValue* args, int32_t n) { return Arg_GetInt32(args, n); }

// The tile the id in argument 0 names, or null after the report.
RoomTile* TileArg(const ScriptValue* args) {
    CRoom* room = g_pRunRoom;
    const int32_t index = room != nullptr ? room->FindTileIndex(I(args, 0)) : -1;
    if (index < 0) {
        Error_Report(kNoTile, false);
        return nullptr;
    }
    return &room->m_pTiles[index];
}

int32_t TileCount() { return g_pRunRoom != nullptr ? g_pRunRoom->m_TileCount : 0; }

// A one-row array of the ids, also when there are none.
void SetIdArray(ScriptValue* result, const std::vector<int32_t>& ids) {
    ScriptValue_Free(result);
    result->flags = 0;
    result->kind = VALUE_ARRAY;
    result->arr = ScriptArray_Create(result);
    for (size_t i = 0; i < ids.size(); ++i) {
        ScriptValue id = ScriptValue_Real(ids[i]);
        ScriptArray_SetElement(result, &id, static_cast<int32_t>(i));
    }
}

// --- single tiles ---

GAME_BUILTIN(F_TileAdd) {
    GAME_NEED_ARGS(8);
    const int32_t background = I(args, 0);
    if (!Background_Exists(background)) {
        Error_Report(kMissingBackground, false);
        ScriptValue_SetReal(result, -1.0);
        return;
    }
    CRoom* room = g_pRunRoom;
    if (room == nullptr) {  // between rooms there is no tile array to add to
        ScriptValue_SetReal(result, -1.0);
        return;
    }
    RoomTile t{};
    t.background = background;
    t.left = I(args, 1);
    t.top = I(args, 2);
    t.width = I(args, 3);
    t.height = I(args, 4);
    t.x = F(args, 5);
    t.y = F(args, 6);
    t.depth = F(args, 7);
    t.xscale = t.yscale = 1.0f;
    t.blend = kWhite;
    t.alpha = 1.0f;
    t.visible = 1;
    const int32_t index = room->AppendTile(t);
    ScriptValue_SetReal(result, room->m_pTiles[index].id);
}

GAME_BUILTIN(F_TileDelete) {
    GAME_NEED_ARGS(1);
    if (TileArg(args) != nullptr) g_pRunRoom->DeleteTileAt(g_pRunRoom->FindTileIndex(I(args, 0)));
}

GAME_BUILTIN(F_TileExists) {
    GAME_NEED_ARGS(1);
    const bool exists = g_pRunRoom != nullptr && g_pRunRoom->FindTileIndex(I(args, 0)) >= 0;
    ScriptValue_SetReal(result, exists ? 1.0 : 0.0);
}

// One getter per field; 0 for a missing tile.
template <typename Field, Field RoomTile::*member>
GAME_BUILTIN(F_TileGet) {
    GAME_NEED_ARGS(1);
    const RoomTile* t = TileArg(args);
    ScriptValue_SetReal(result, t != nullptr ? static_cast<double>(t->*member) : 0.0);
}

GAME_BUILTIN(F_TileGetVisible) {
    GAME_NEED_ARGS(1);
    const RoomTile* t = TileArg(args);
    ScriptValue_SetReal(result, t != nullptr && t->visible != 0 ? 1.0 : 0.0);
}

GAME_BUILTIN(F_TileSetPosition) {
    GAME_NEED_ARGS(3);
    if (RoomTile* t = TileArg(args)) {
        t->x = F(args, 1);
        t->y = F(args, 2);
    }
}

GAME_BUILTIN(F_TileSetVisible) {
    GAME_NEED_ARGS(2);
    if (RoomTile* t = TileArg(args)) t->visible = Arg_GetBool(args, 1) ? 1 : 0;
}

// Any index: a tile whose background names nothing is not drawn.
GAME_BUILTIN(F_TileSetBackground) {
    GAME_NEED_ARGS(2);
    if (RoomTile* t = TileArg(args)) t->background = I(args, 1);
}

GAME_BUILTIN(F_TileSetRegion) {
    GAME_NEED_ARGS(5);
    if (RoomTile* t = TileArg(args)) {
        t->left = I(args, 1);
        t->top = I(args, 2);
        t->width = I(args, 3);
        t->height = I(args, 4);
    }
}

// The room's tile order stays as it is.
GAME_BUILTIN(F_TileSetDepth) {
    GAME_NEED_ARGS(2);
    if (RoomTile* t = TileArg(args)) t->depth = F(args, 1);
}

GAME_BUILTIN(F_TileSetScale) {
    GAME_NEED_ARGS(3);
    if (RoomTile* t = TileArg(args)) {
        t->xscale = F(args, 1);
        t->yscale = F(args, 2);
    }
}

GAME_BUILTIN(F_TileSetBlend) {
    GAME_NEED_ARGS(2);
    if (RoomTile* t = TileArg(args)) t->blend = I(args, 1);
}

GAME_BUILTIN(F_TileSetAlpha) {
    GAME_NEED_ARGS(2);
    if (RoomTile* t = TileArg(args)) t->alpha = F(args, 1);
}

// --- the whole room ---

GAME_BUILTIN(F_TileGetCount) { ScriptValue_SetReal(result, TileCount()); }

GAME_BUILTIN(F_TileGetId) {
    GAME_NEED_ARGS(1);
    const int32_t index = I(args, 0);
    ScriptValue_SetReal(result, index >= 0 && index < TileCount() ? g_pRunRoom->m_pTiles[index].id : -1);
}

GAME_BUILTIN(F_TileGetIds) {
    if (TileCount() == 0) return;  // no tiles: the result stays undefined
    if (argc > 0) {
        Error_Report(kArgumentCount, false);
        return;
    }
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < TileCount(); ++i) ids.push_back(g_pRunRoom->m_pTiles[i].id);
    SetIdArray(result, ids);
}

GAME_BUILTIN(F_TileGetIdsAtDepth) {
    GAME_NEED_ARGS(1);
    if (TileCount() == 0) return;
    const float depth = F(args, 0);
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < TileCount(); ++i)
        if (g_pRunRoom->m_pTiles[i].depth == depth) ids.push_back(g_pRunRoom->m_pTiles[i].id);
    SetIdArray(result, ids);
}

// --- tile layers ---

GAME_BUILTIN(F_TileLayerHide) {
    GAME_NEED_ARGS(1);
    if (g_pRunRoom != nullptr) g_pRunRoom->HideTileLayer(F(args, 0));
}

GAME_BUILTIN(F_TileLayerShow) {
    GAME_NEED_ARGS(1);
    if (g_pRunRoom != nullptr) g_pRunRoom->ShowTileLayer(F(args, 0));
}

GAME_BUILTIN(F_TileLayerDelete) {
    GAME_NEED_ARGS(1);
    if (g_pRunRoom != nullptr) g_pRunRoom->DeleteTileLayer(F(args, 0));
}

GAME_BUILTIN(F_TileLayerShift) {
    GAME_NEED_ARGS(3);
    if (g_pRunRoom != nullptr) g_pRunRoom->ShiftTileLayer(F(args, 0), F(args, 1), F(args, 2));
}

GAME_BUILTIN(F_TileLayerDepth) {
    GAME_NEED_ARGS(2);
    if (g_pRunRoom != nullptr) g_pRunRoom->SetTileLayerDepth(F(args, 0), F(args, 1));
}

GAME_BUILTIN(F_TileLayerDeleteAt) {
    GAME_NEED_ARGS(3);
    if (g_pRunRoom != nullptr) g_pRunRoom->DeleteTileLayerAt(F(args, 0), F(args, 1), F(args, 2));
}

GAME_BUILTIN(F_TileLayerFind) {
    GAME_NEED_ARGS(3);
    const int32_t index = g_pRunRoom != nullptr ? g_pRunRoom->FindTileAt(F(args, 0), F(args, 1), F(args, 2)) : -1;
    ScriptValue_SetReal(result, index >= 0 ? g_pRunRoom->m_pTiles[index].id : -1);
}

}  // namespace

void Function_Graphics_RegisterTiles() {
    Code_Function_Add("tile_add", F_TileAdd, 8, false);                                       // (back, l, t, w, h, x, y, depth) -> id
    Code_Function_Add("tile_delete", F_TileDelete, 1, false);                                 // (id)
    Code_Function_Add("tile_exists", F_TileExists, 1, false);                                 // (id)
    Code_Function_Add("tile_get_x", F_TileGet<float, &RoomTile::x>, 1, false);                // (id)
    Code_Function_Add("tile_get_y", F_TileGet<float, &RoomTile::y>, 1, false);                // (id)
    Code_Function_Add("tile_get_left", F_TileGet<int32_t, &RoomTile::left>, 1, false);        // (id)
    Code_Function_Add("tile_get_top", F_TileGet<int32_t, &RoomTile::top>, 1, false);          // (id)
    Code_Function_Add("tile_get_width", F_TileGet<int32_t, &RoomTile::width>, 1, false);      // (id)
    Code_Function_Add("tile_get_height", F_TileGet<int32_t, &RoomTile::height>, 1, false);    // (id)
    Code_Function_Add("tile_get_depth", F_TileGet<float, &RoomTile::depth>, 1, false);        // (id)
    Code_Function_Add("tile_get_visible", F_TileGetVisible, 1, false);                        // (id)
    Code_Function_Add("tile_get_xscale", F_TileGet<float, &RoomTile::xscale>, 1, false);      // (id)
    Code_Function_Add("tile_get_yscale", F_TileGet<float, &RoomTile::yscale>, 1, false);      // (id)
    Code_Function_Add("tile_get_blend", F_TileGet<int32_t, &RoomTile::blend>, 1, false);      // (id)
    Code_Function_Add("tile_get_alpha", F_TileGet<float, &RoomTile::alpha>, 1, false);        // (id)
    Code_Function_Add("tile_get_background", F_TileGet<int32_t, &RoomTile::background>, 1, false);  // (id)
    Code_Function_Add("tile_set_position", F_TileSetPosition, 3, false);                      // (id, x, y)
    Code_Function_Add("tile_set_visible", F_TileSetVisible, 2, false);                        // (id, visible)
    Code_Function_Add("tile_set_background", F_TileSetBackground, 2, false);                  // (id, back)
    Code_Function_Add("tile_set_region", F_TileSetRegion, 5, false);                          // (id, l, t, w, h)
    Code_Function_Add("tile_set_depth", F_TileSetDepth, 2, false);                            // (id, depth)
    Code_Function_Add("tile_set_scale", F_TileSetScale, 3, false);                            // (id, xscale, yscale)
    Code_Function_Add("tile_set_blend", F_TileSetBlend, 2, false);                            // (id, colour)
    Code_Function_Add("tile_set_alpha", F_TileSetAlpha, 2, false);                            // (id, alpha)
    Code_Function_Add("tile_get_count", F_TileGetCount, 0, false);                            // ()
    Code_Function_Add("tile_get_id", F_TileGetId, 1, false);                                  // (index) -> id
    Code_Function_Add("tile_get_ids", F_TileGetIds, 0, false);                                // () -> array
    Code_Function_Add("tile_get_ids_at_depth", F_TileGetIdsAtDepth, 1, false);                // (depth) -> array
    Code_Function_Add("tile_layer_hide", F_TileLayerHide, 1, false);                          // (depth)
    Code_Function_Add("tile_layer_show", F_TileLayerShow, 1, false);                          // (depth)
    Code_Function_Add("tile_layer_delete", F_TileLayerDelete, 1, false);                      // (depth)
    Code_Function_Add("tile_layer_shift", F_TileLayerShift, 3, false);                        // (depth, dx, dy)
    Code_Function_Add("tile_layer_depth", F_TileLayerDepth, 2, false);                        // (depth, new depth)
    Code_Function_Add("tile_layer_delete_at", F_TileLayerDeleteAt, 3, false);                 // (depth, x, y)
    Code_Function_Add("tile_layer_find", F_TileLayerFind, 3, false);                          // (depth, x, y) -> id
}

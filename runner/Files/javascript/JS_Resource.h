#pragma once
// The "resource" object of object-model games: a plain object whose members
// are asset names, each holding the asset's index (enumerable only), made
// once every chunk of the game has loaded and stored on the global object.

#include <cstdint>

// One asset kind: its table's count, whether an index holds an asset, and the asset's name.
struct JSAssetKind {
    int32_t (*count)();
    bool (*exists)(int32_t index);
    const char* (*name)(int32_t index);
};

// Walks the kinds in the order given (objects, sprites, legacy sounds, sound
// assets, backgrounds, paths, fonts, timelines, scripts, rooms, shaders): a
// later kind overwrites a member of the same name. Nothing without a global object.
void JS_CreateResourceObject(const JSAssetKind* kinds, int32_t kindCount);

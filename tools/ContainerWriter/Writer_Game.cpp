/*
 * Runs the writer's stages in a fixed order and hands back a result once all of them and both
 * read-back checks have succeeded. Writer_BuildGame passes one WriterGame from stage to stage, so
 * each can use what the earlier ones stored in it. The name tables for the generated C++ are
 * copied from the manifest at the end, when nothing can fail any more.
 */
#include "ContainerWriter/Writer_Game.h"

#include "ContainerWriter/Writer_Model.h"

namespace {

// Keeps the order of the list, so a name's position is the asset's index.
template <typename T>
std::vector<std::string> NamesOf(const std::vector<T>& assets) {
    std::vector<std::string> names;
    for (const T& a : assets) names.push_back(a.name);
    return names;
}

}  // namespace

// Compares against ASCII ranges, so the locale has no say: "_door2" passes, "2door" and the empty
// name do not.
bool Writer_IsIdentifier(const std::string& name) {
    if (name.empty()) return false;
    const auto letter = [](char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '_'; };
    if (!letter(name[0])) return false;
    for (char ch : name)
        if (!letter(ch) && !(ch >= '0' && ch <= '9')) return false;
    return true;
}

// Built on the first call and shared afterwards, so the returned reference stays valid.
const std::vector<std::string>& Writer_ChunkOrder() {
    static const std::vector<std::string> order = {"GEN8", "OPTN", "EXTN", "SOND", "AGRP", "SPRT", "BGND", "PATH",
                                                   "SCPT", "SHDR", "FONT", "TMLN", "OBJT", "ROOM", "DAFL", "TPAG",
                                                   "CODE", "VARI", "FUNC", "STRG", "TXTR", "AUDO"};
    return order;
}

bool Writer_BuildGame(const Manifest& manifest, WriterOutput* out, std::string* error) {
    error->clear();
    WriterGame game;
    game.m = &manifest;
    *out = WriterOutput{};
    // The || chain stops at the first stage that fails, with that stage's message in error. The
    // output is emptied again because the layout may already have filled part of it.
    if (!Writer_Resolve(&game, error) || !Writer_AssembleCode(&game, error) || !Writer_LoadAssets(&game, error) ||
        !Writer_LayOut(game, out, error) || !Writer_DebugFile(game, &out->debugFile, error)) {
        *out = WriterOutput{};
        return false;
    }
    out->code = game.code;
    // Both checks get the number of code entries as the bound for the code indices they find.
    if (!Writer_CheckContainer(out->container, out->audioGroupFiles, static_cast<int32_t>(game.code.size()), error) ||
        !Writer_CheckDebugFile(out->debugFile, static_cast<int32_t>(game.code.size()), error)) {
        *out = WriterOutput{};  // nothing that failed its check is handed on
        return false;
    }
    // Audio groups are plain names in the manifest already, so they need no NamesOf.
    out->assetNames = {{"Sprite", NamesOf(manifest.sprites)},       {"Background", NamesOf(manifest.backgrounds)},
                       {"Path", NamesOf(manifest.paths)},           {"Script", NamesOf(manifest.scripts)},
                       {"Shader", NamesOf(manifest.shaders)},       {"Font", NamesOf(manifest.fonts)},
                       {"Timeline", NamesOf(manifest.timelines)},   {"Object", NamesOf(manifest.objects)},
                       {"Room", NamesOf(manifest.rooms)},           {"Sound", NamesOf(manifest.sounds)},
                       {"AudioGroup", manifest.audioGroups}};
    out->variableNames = manifest.variableNames;
    out->builtinNames = manifest.builtinNames;
    out->globalSlotNames = manifest.globalSlotNames;
    out->instanceSlotNames = manifest.instanceSlotNames;
    out->globalVariableCount = manifest.globalVariableCount;
    out->instanceVariableCount = manifest.instanceVariableCount;
    return true;
}

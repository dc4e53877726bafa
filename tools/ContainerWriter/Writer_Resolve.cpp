// Resolution: every name of the manifest to its index, the code table
// numbered (scripts, object events, timeline moments, then room and instance
// creation codes), instance and tile ids given out, the room order.

#include <algorithm>
#include <map>
#include <set>

#include "ContainerWriter/Writer_Model.h"

namespace {

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

// --- names ----------------------------------------------------------------------------

template <typename T>
std::map<std::string, int32_t> IndexNames(const std::vector<T>& assets, const char* kind, std::string* error) {
    // Each kind has its own map, so a sprite and an object may share a name. The loop stops at the
    // first error, and a call made with an error already set returns an empty map.
    std::map<std::string, int32_t> names;
    for (size_t i = 0; i < assets.size() && error->empty(); ++i) {
        const std::string& name = assets[i].name;
        if (!Writer_IsIdentifier(name))
            *error = std::string(kind) + " " + Quote(name) + ": an asset name must be a letter or _ followed by "
                     "letters, digits or _";
        else if (!names.emplace(name, static_cast<int32_t>(i)).second)
            *error = std::string(kind) + " " + name + ": the name is used twice";
    }
    return names;
}

// A reference by name: "" gives `none`; an unknown name is an error naming the owner.
int32_t Lookup(const std::map<std::string, int32_t>& names, const std::string& name, int32_t none,
               const std::string& owner, const char* kind, std::string* error) {
    if (name.empty()) return none;
    const auto found = names.find(name);
    if (found != names.end()) return found->second;
    // Only the first error is kept. The caller carries on with `none` and tests error later, so a
    // lookup that failed cannot be told from an empty name by its result.
    if (error->empty()) *error = owner + ": there is no " + kind + " named " + name;
    return none;
}

// --- code table -----------------------------------------------------------------------------

struct CodeRequest {
    // Both pointers must stay valid until NumberCode has run: code points into the manifest and
    // result into the game's resolved vectors, which therefore get their final size before a
    // request is made.
    const ManifestCode* code;
    std::string ownName;  // the entry a code of its own gets
    bool script;
    std::string owner;    // for errors
    int32_t* result;
};

// The index the n-th entry of own code gets once the reserved runs are held free.
int32_t PlaceOwnCode(int32_t ordinal, const std::vector<std::pair<int32_t, int32_t>>& reserved) {
    // This has to agree with the order in which NumberCode and FillReserved build the table, since
    // room code names carry the index worked out here before the table exists.
    int32_t index = ordinal;
    // Each run is compared with the index as already shifted, so the runs must ascend. With runs
    // (2, 3) and (6, 1), ordinal 1 stays 1, ordinal 2 becomes 5, and ordinal 3 becomes 6 and then
    // 7.
    for (const auto& [at, count] : reserved)
        if (at <= index) index += count;
    return index;
}

// Reserved runs that start where the table now ends are filled with held-free
// entries, of the kind of the run they continue (scripts at the table's start).
void FillReserved(const std::vector<std::pair<int32_t, int32_t>>& reserved, WriterGame* game) {
    // The table's size is read anew for each run, so a run that starts where the one before it
    // ended is filled in the same call. Once filled, a run no longer starts at the table's end and
    // is not filled again.
    for (const auto& [at, count] : reserved)
        if (at == static_cast<int32_t>(game->code.size())) {
            // Read once before the pushes, so the whole run gets one kind.
            const bool script = game->code.empty() || game->code.back().script;
            for (int32_t k = 0; k < count; ++k)
                game->code.push_back(WriterCodeEntry{"pfl_Reserved_" + std::to_string(at + k), script, true});
        }
}

// Own code gets the next entry; names are resolved once every entry exists;
// raw indices are passed through for the output check to judge.
bool NumberCode(std::vector<CodeRequest>& requests, WriterGame* game, std::string* error) {
    const std::vector<std::pair<int32_t, int32_t>>& reserved = game->m->codeReserved;
    // Holds own code only; the held-free entries are not in it, so a reference by name cannot
    // reach them.
    std::map<std::string, int32_t> byName;
    for (CodeRequest& r : requests) {
        if (r.code->kind != ManifestCode::Kind::Own) continue;
        // Must come before the index is read: a run due at this place moves the entry to the place
        // after it.
        FillReserved(reserved, game);
        const int32_t index = static_cast<int32_t>(game->code.size());
        if (!byName.emplace(r.ownName, index).second) {
            *error = r.owner + ": its code " + r.ownName + " is named twice";
            return false;
        }
        game->code.push_back(WriterCodeEntry{r.ownName, r.script});
        *r.result = index;
    }
    // Catches a run that starts right after the last own entry, which no further request would
    // trigger.
    FillReserved(reserved, game);
    // A run beyond the end was never filled. With 10 entries and a run of 2 at 12, the table stays
    // at 10 and 14 is past it. Testing the last run is enough as long as the runs ascend.
    if (!reserved.empty() && reserved.back().first + reserved.back().second > static_cast<int32_t>(game->code.size())) {
        *error = "code_reserved: the run at " + std::to_string(reserved.back().first) + " lies past the code table's end";
        return false;
    }
    // A second pass, so a name may refer to an entry that was numbered later than the request
    // using it.
    for (CodeRequest& r : requests) {
        switch (r.code->kind) {
            case ManifestCode::Kind::Own: break;
            case ManifestCode::Kind::None: *r.result = -1; break;
            // Clamping keeps a huge value out of range instead of letting the cast wrap it:
            // 4294967296 becomes INT32_MAX, not index 0.
            case ManifestCode::Kind::Index:
                *r.result = static_cast<int32_t>(std::clamp<int64_t>(r.code->index, INT32_MIN, INT32_MAX));
                break;
            case ManifestCode::Kind::Named: {
                const auto found = byName.find(r.code->name);
                if (found == byName.end()) {
                    *error = r.owner + ": there is no code entry named " + r.code->name;
                    return false;
                }
                // Scripts may share code only with scripts, and events, moments and creation codes
                // only with entries that are not scripts.
                if (game->code[found->second].script != r.script) {
                    *error = r.owner + ": " + r.code->name + (r.script ? " is not a script" : " is a script");
                    return false;
                }
                *r.result = found->second;
                break;
            }
        }
    }
    return true;
}

}  // namespace

// Names are resolved first, collecting a request for every piece of code on the way; then
// NumberCode numbers them all at once, and the ids and the room order come last. The order of the
// requests is the order of the code table. The error string must be empty on entry, the game must
// be fresh because code and roomOrder are appended to, and the manifest must outlive the game's
// source pointers.
bool Writer_Resolve(WriterGame* g, std::string* error) {
    const Manifest& m = *g->m;
    const auto sprites = IndexNames(m.sprites, "sprite", error);
    const auto backgrounds = IndexNames(m.backgrounds, "background", error);
    // The maps of this and the next five kinds are dropped; the calls are made for their name
    // checks.
    IndexNames(m.paths, "path", error);
    IndexNames(m.fonts, "font", error);
    IndexNames(m.sounds, "sound", error);
    IndexNames(m.scripts, "script", error);
    IndexNames(m.shaders, "shader", error);
    IndexNames(m.timelines, "timeline", error);
    const auto objects = IndexNames(m.objects, "object", error);
    const auto rooms = IndexNames(m.rooms, "room", error);
    if (!error->empty()) return false;
    // The compiled code names these in C++ too.
    for (const auto& [names, what] : {std::pair{&m.variableNames, "name reference"},
                                      std::pair{&m.builtinNames, "name reference"},
                                      std::pair{&m.globalSlotNames, "global slot"},
                                      std::pair{&m.instanceSlotNames, "instance slot"}}) {
        // A new set for each list, so a name may stand in two lists but not twice in one.
        std::set<std::string> seen;
        for (const std::string& n : *names) {
            if (!Writer_IsIdentifier(n)) *error = std::string("the ") + what + " \"" + n + "\" is not an identifier";
            else if (!seen.insert(n).second) *error = std::string("the ") + what + " " + n + " is listed twice";
            if (!error->empty()) return false;
        }
    }

    std::vector<CodeRequest> requests;
    // Sized before the loop, because the requests keep pointers to these elements.
    g->scriptCode.assign(m.scripts.size(), -1);
    for (size_t i = 0; i < m.scripts.size(); ++i)
        requests.push_back({&m.scripts[i].code, "pfl_Script_" + m.scripts[i].name, true, "script " + m.scripts[i].name,
                            &g->scriptCode[i]});

    g->objects.resize(m.objects.size());
    for (size_t i = 0; i < m.objects.size(); ++i) {
        const ManifestObject& o = m.objects[i];
        ResolvedObject& r = g->objects[i];
        const std::string owner = "object " + o.name;
        r.sprite = Lookup(sprites, o.sprite, -1, owner, "sprite", error);
        r.mask = Lookup(sprites, o.mask, -1, owner, "sprite", error);
        // No parent is kNoParent (-100), unlike a missing sprite or mask, which is -1.
        r.parent = Lookup(objects, o.parent, kNoParent, owner, "object", error);
        r.events.resize(o.events.size());
        std::set<std::pair<int32_t, int32_t>> seen;
        for (size_t k = 0; k < o.events.size(); ++k) {
            const ManifestEvent& e = o.events[k];
            ResolvedEvent& re = r.events[k];
            re.type = e.type;
            // For type 4 the number is the other object's index, so reordering the objects changes
            // both the event number and the code name built from it.
            re.number = e.type == 4 ? Lookup(objects, e.other, 0, owner, "object", error) : e.number;
            const std::string event = std::string(Writer_EventTypeWord(e.type)) + "_" + std::to_string(re.number);
            // Tested on the resolved number, so two collision events with the same other object
            // count as a repeat. An earlier error is kept, since a failed lookup also yields 0 and
            // could look like one.
            if (!seen.emplace(re.type, re.number).second && error->empty())
                *error = owner + ": the event " + event + " is listed twice";
            requests.push_back({&e.code, "pfl_Object_" + o.name + "_" + event, false, owner + " event " + event,
                                &re.code});
        }
    }

    g->momentCode.resize(m.timelines.size());
    for (size_t i = 0; i < m.timelines.size(); ++i) {
        const ManifestTimeline& t = m.timelines[i];
        g->momentCode[i].assign(t.moments.size(), -1);
        for (size_t k = 0; k < t.moments.size(); ++k) {
            // Equal times are refused too, which also keeps the code names of a timeline's moments
            // distinct.
            if (k > 0 && t.moments[k].time <= t.moments[k - 1].time && error->empty())
                *error = "timeline " + t.name + ": moment times must ascend";
            const std::string name = "pfl_Timeline_" + t.name + "_" + std::to_string(t.moments[k].time);
            requests.push_back({&t.moments[k].code, name, false, "timeline " + t.name, &g->momentCode[i][k]});
        }
    }

    // Room codes are named after their own index, which they get in this order.
    g->rooms.resize(m.rooms.size());
    // Counts the own code requested so far, which is the ordinal of the first room code.
    // Everything requested up to here must stay ahead of the rooms, or the names would carry wrong
    // indices.
    int32_t nextIndex = 0;
    for (const CodeRequest& r : requests) nextIndex += r.code->kind == ManifestCode::Kind::Own;
    // Each call for own code uses up one ordinal, so calls must be made in the order the requests
    // are added. With 10 own entries before it and a reserved run (4, 2), the first room code is
    // ordinal 10 and its name carries 12. For other kinds the name holds -1 and is not read.
    const auto roomCodeName = [&](const ManifestRoom& room, const ManifestCode& code) {
        return "pfl_RoomCC_" + room.name + "_" +
               std::to_string(code.kind == ManifestCode::Kind::Own ? PlaceOwnCode(nextIndex++, m.codeReserved) : -1) +
               "_Create";
    };
    for (size_t i = 0; i < m.rooms.size(); ++i) {
        const ManifestRoom& room = m.rooms[i];
        ResolvedRoom& r = g->rooms[i];
        const std::string owner = "room " + room.name;
        requests.push_back({&room.creationCode, roomCodeName(room, room.creationCode), false, owner, &r.creationCode});
        if (room.backgrounds.size() > kRoomBackgrounds || room.views.size() > kRoomViews) {
            *error = owner + ": a room has at most 8 backgrounds and 8 views";
            return false;
        }
        for (const ManifestRoomBackground& b : room.backgrounds)
            r.backgrounds.push_back(Lookup(backgrounds, b.background, -1, owner, "background", error));
        for (const ManifestView& v : room.views) r.follow.push_back(Lookup(objects, v.follow, -1, owner, "object", error));
        // Full size at once, since the requests point at the code field of these elements.
        r.instances.resize(room.instances.size());
        for (size_t k = 0; k < room.instances.size(); ++k) {
            const ManifestInstance& inst = room.instances[k];
            ResolvedInstance& ri = r.instances[k];
            ri.source = &inst;
            ri.object = Lookup(objects, inst.object, -1, owner + " instance " + std::to_string(k), "object", error);
            // The 0 is a placeholder until ids are given out below.
            ri.id = inst.id.value_or(0);
            requests.push_back({&inst.creationCode, roomCodeName(room, inst.creationCode), false,
                                owner + " instance " + std::to_string(k), &ri.code});
        }
        const auto resolveTiles = [&](const std::vector<ManifestTile>& tiles, std::vector<ResolvedTile>* out) {
            for (const ManifestTile& t : tiles)
                out->push_back({&t, Lookup(backgrounds, t.background, -1, owner + " tile", "background", error),
                                t.id.value_or(0)});
        };
        resolveTiles(room.tiles, &r.tiles);
        for (const ManifestLayer& layer : room.layers) {
            ResolvedLayer rl{&layer, Lookup(backgrounds, layer.background.background, -1, owner, "background", error), {}};
            resolveTiles(layer.tiles, &rl.tiles);
            // Moving the layer is fine because no request points into it; layers own no code.
            r.layers.push_back(std::move(rl));
        }
    }
    // Numbering starts only when every lookup so far succeeded.
    if (!error->empty() || !NumberCode(requests, g, error)) return false;

    // Instance and tile ids: the manifest's own are kept (the output check
    // refuses repeats); the others are numbered upwards past the used ones.
    std::set<int32_t> usedInstanceIds, usedTileIds;
    // All rooms are gone through before any id is given out; otherwise an early room could be
    // given a number that a later room's manifest entry claims.
    for (size_t i = 0; i < m.rooms.size(); ++i) {
        for (const ManifestInstance& inst : m.rooms[i].instances)
            if (inst.id) usedInstanceIds.insert(*inst.id);
        for (const ResolvedTile& t : g->rooms[i].tiles)
            if (t.source->id) usedTileIds.insert(*t.source->id);
        for (const ResolvedLayer& l : g->rooms[i].layers)
            for (const ResolvedTile& t : l.tiles)
                if (t.source->id) usedTileIds.insert(*t.source->id);
    }
    int32_t nextInstance = kFirstInstanceId, nextTile = kFirstTileId;
    // The counter only moves up and skips used ids: with 100000 and 100001 taken, the next
    // instance gets 100002 and the counter stands at 100003.
    const auto take = [](std::set<int32_t>& used, int32_t* next) {
        while (used.count(*next) != 0) ++*next;
        used.insert(*next);
        return (*next)++;
    };
    // The test is on the manifest's optional, not on the placeholder, so an id of 0 written in the
    // manifest is kept. Room tiles and layer tiles draw on one counter and one set, so numbers
    // given out here do not repeat between them.
    for (ResolvedRoom& r : g->rooms) {
        for (ResolvedInstance& inst : r.instances)
            if (!inst.source->id) inst.id = take(usedInstanceIds, &nextInstance);
        for (ResolvedTile& t : r.tiles)
            if (!t.source->id) t.id = take(usedTileIds, &nextTile);
        for (ResolvedLayer& l : r.layers)
            for (ResolvedTile& t : l.tiles)
                if (!t.source->id) t.id = take(usedTileIds, &nextTile);
    }
    // The highest id in use, not the next free one, and at least the first id. A manifest id of
    // 200000 beside one numbered instance (100000) gives 200000; a game without instances gives
    // 100000.
    g->lastInstanceId = usedInstanceIds.empty() ? kFirstInstanceId : std::max(kFirstInstanceId, *usedInstanceIds.rbegin());
    g->lastTileId = usedTileIds.empty() ? kFirstTileId : std::max(kFirstTileId, *usedTileIds.rbegin());

    if (m.roomOrder.empty()) {
        for (size_t i = 0; i < m.rooms.size(); ++i) g->roomOrder.push_back(static_cast<int32_t>(i));
    } else {
        for (const std::string& name : m.roomOrder)
            g->roomOrder.push_back(Lookup(rooms, name, -1, "the room order", "room", error));
    }
    // A wrong name in the room order shows up only in error, so it decides the result.
    return error->empty();
}


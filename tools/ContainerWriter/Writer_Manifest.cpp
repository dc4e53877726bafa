/*
 * Parses the JSON manifest into the Manifest structs, with defaults for what is absent.
 * Writer_LoadManifest reads the file and Writer_ParseManifest builds the json-c tree; ReadManifest
 * then walks it section by section through JObj, a view of one object that knows its path for
 * messages. All views share one JsonIn, which keeps the first error, so the readers run on with
 * defaults and the outcome is tested once at the end. References between assets stay names here;
 * what is checked is shape, ranges and a few rules within one entry. The JSON tree must outlive
 * the views.
 */
#include "ContainerWriter/Writer_Manifest.h"

#include <json-c/json.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <sstream>

namespace {

// The position is the event type's number, which EventType returns: "create" is 0, "alarm" 2,
// "collision" 4.
const char* const kEventTypeNames[] = {"create", "destroy", "alarm",  "step",     "collision",  "keyboard",
                                       "mouse",  "other",   "draw",   "keypress", "keyrelease", "trigger"};
// Must keep the order of the table above, since both are indexed by the same number.
const char* const kEventTypeWords[] = {"Create", "Destroy", "Alarm", "Step",     "Collision",  "Keyboard",
                                       "Mouse",  "Other",   "Draw",  "KeyPress", "KeyRelease", "Trigger"};

// The bit is a position, not a mask; ReadBits shifts 1 by it.
struct NamedBit {
    const char* name;
    int bit;
};

// Numbers without a name here can still be set, because ReadBits also takes plain bit numbers.
const NamedBit kHeaderFlags[] = {
    {"fullscreen", 0},   {"vsync", 1},       {"software_vertices", 2},      {"interpolate", 3},
    {"keep_aspect", 4},  {"show_cursor", 5}, {"resizable", 6},              {"no_external_libraries", 12},
    {"roaming_save", 13}, {"borderless", 14}, {"object_model", 15},
};

// The defaults below set bits 2, 4, 9 to 14, 16 and 18, several of which have no name in this
// table. A manifest that lists its own bits has to give those by number to keep them.
const NamedBit kOptionBits[] = {
    {"fullscreen", 0},     {"new_audio", 2},       {"show_cursor", 4},          {"display_mode_switch", 7},
    {"alt_enter", 9},      {"pause_inactive", 15}, {"errors_fatal", 21},        {"unset_variable_error", 22},
};

// The option bits a game gets when its manifest names none: the defaults the
// runner resets to, with the new audio engine on.
constexpr uint64_t kDefaultOptionBits = (1u << 2) | (1u << 4) | (0x3Fu << 9) | (1u << 16) | (1u << 18);

// Reads JSON values at a path, keeping the first error; later reads after an
// error return defaults, so callers check Ok() once at the end.
struct JsonIn {
    // Empty means no error so far. Fail puts a path and a colon before the message, so a recorded
    // error is never empty.
    std::string error;
    bool Ok() const { return error.empty(); }
    // Later errors are dropped, as they are often consequences of the first: a reader that got a
    // default goes on and may trip over it.
    void Fail(const std::string& path, const std::string& message) {
        if (error.empty()) error = path + ": " + message;
    }
};

class JObj {
public:
    // A null object is accepted without an error and reads as if all its keys were absent, which
    // is how optional sections work. A value of another type is reported and then treated the same
    // way. The pointer is borrowed, not counted.
    JObj(json_object* object, std::string path, JsonIn* in) : m_obj(object), m_path(std::move(path)), m_in(in) {
        if (m_obj != nullptr && !json_object_is_type(m_obj, json_type_object)) {
            m_in->Fail(m_path, "expected an object");
            m_obj = nullptr;
        }
    }

    const std::string& Path() const { return m_path; }
    JsonIn* In() const { return m_in; }

    // Refuses keys the manifest does not know (a misspelt key would otherwise be ignored).
    void Keys(std::initializer_list<const char*> allowed) const {
        if (m_obj == nullptr) return;
        // json-c's macro declares both key and value; the value is not needed here, hence the cast
        // to void.
        json_object_object_foreach(m_obj, key, value) {
            (void)value;
            bool known = false;
            for (const char* k : allowed) known = known || std::strcmp(k, key) == 0;
            if (!known) m_in->Fail(m_path, std::string("unknown key \"") + key + "\"");
        }
    }

    // json-c represents a JSON null by a null pointer, so a key set to null looks the same as a
    // missing one. Has inherits this; Code is the reader that tells the two apart.
    json_object* Get(const char* key) const {
        json_object* value = nullptr;
        if (m_obj == nullptr || !json_object_object_get_ex(m_obj, key, &value)) return nullptr;
        return value;
    }
    bool Has(const char* key) const { return Get(key) != nullptr; }
    // Names a key in messages, for example "rooms[2].speed".
    std::string At(const char* key) const { return m_path + "." + key; }

    // Returns the fallback after an error too, so the caller needs no branch: with required set, a
    // missing key is recorded and reading goes on.
    std::string Str(const char* key, const std::string& fallback = "", bool required = false) const {
        json_object* v = Get(key);
        if (v == nullptr) {
            if (required) m_in->Fail(At(key), "missing");
            return fallback;
        }
        if (!json_object_is_type(v, json_type_string)) {
            m_in->Fail(At(key), "expected a text");
            return fallback;
        }
        return json_object_get_string(v);
    }

    // The limits apply to the value in the manifest, not to the fallback. By default they are
    // those of int32_t, which lets the callers cast the result without losing anything.
    int64_t Int(const char* key, int64_t fallback, int64_t low = INT32_MIN, int64_t high = INT32_MAX) const {
        json_object* v = Get(key);
        return v == nullptr ? fallback : ToInt(v, At(key), fallback, low, high);
    }

    // Integers, or texts such as "0xFFFFFFFF" (colours read better in hex).
    int64_t ToInt(json_object* v, const std::string& path, int64_t fallback, int64_t low, int64_t high) const {
        int64_t value = fallback;
        if (json_object_is_type(v, json_type_int)) {
            value = json_object_get_int64(v);
        } else if (json_object_is_type(v, json_type_string)) {
            const char* text = json_object_get_string(v);
            char* end = nullptr;
            // strtoll sets errno on overflow but does not clear it on success, so an old value
            // would look like a failure.
            errno = 0;
            // Base 0 reads the prefix: "0x1F" is 31, "12" is 12 and "010" is octal, 8.
            value = std::strtoll(text, &end, 0);
            // Refuses a text without digits, one with something after the number such as "12px",
            // and one too large for 64 bits.
            if (end == text || *end != '\0' || errno != 0) {
                m_in->Fail(path, "expected an integer");
                return fallback;
            }
        } else {
            m_in->Fail(path, "expected an integer");
            return fallback;
        }
        if (value < low || value > high) {
            m_in->Fail(path, "out of range (" + std::to_string(low) + " to " + std::to_string(high) + ")");
            return fallback;
        }
        return value;
    }

    double Num(const char* key, double fallback) const {
        json_object* v = Get(key);
        if (v == nullptr) return fallback;
        return ToNum(v, At(key), fallback);
    }

    // Integers count as numbers too, but a text does not, unlike in ToInt.
    double ToNum(json_object* v, const std::string& path, double fallback) const {
        if (!json_object_is_type(v, json_type_int) && !json_object_is_type(v, json_type_double)) {
            m_in->Fail(path, "expected a number");
            return fallback;
        }
        const double value = json_object_get_double(v);
        // Many callers cast the result to int32_t, which is undefined for an infinity or NaN.
        if (!std::isfinite(value)) {
            m_in->Fail(path, "expected a finite number");
            return fallback;
        }
        return value;
    }

    // Takes JSON's true and false alone; 0 and 1 are refused.
    bool Bool(const char* key, bool fallback) const {
        json_object* v = Get(key);
        if (v == nullptr) return fallback;
        if (!json_object_is_type(v, json_type_boolean)) {
            m_in->Fail(At(key), "expected true or false");
            return fallback;
        }
        return json_object_get_boolean(v) != 0;
    }

    // The elements of an array (a missing key is an empty array).
    std::vector<json_object*> Array(const char* key) const {
        // The pointers are borrowed from the document and stay valid until the tree is released at
        // the end of the parse. A null element comes out as a null pointer.
        std::vector<json_object*> items;
        json_object* v = Get(key);
        if (v == nullptr) return items;
        if (!json_object_is_type(v, json_type_array)) {
            m_in->Fail(At(key), "expected an array");
            return items;
        }
        for (size_t i = 0; i < json_object_array_length(v); ++i) items.push_back(json_object_array_get_idx(v, i));
        return items;
    }

    // A missing key gives a view whose Valid is false; its other readers still work and return
    // their defaults.
    JObj Object(const char* key) const { return JObj(Get(key), At(key), m_in); }

    std::vector<std::string> Strings(const char* key) const {
        std::vector<std::string> texts;
        const std::vector<json_object*> items = Array(key);
        for (size_t i = 0; i < items.size(); ++i) {
            if (!json_object_is_type(items[i], json_type_string)) {
                m_in->Fail(At(key) + "[" + std::to_string(i) + "]", "expected a text");
                // Skipping shifts the later texts down by one, which does no harm because the
                // recorded error makes the whole parse fail.
                continue;
            }
            texts.push_back(json_object_get_string(items[i]));
        }
        return texts;
    }

    // An array of exactly n numbers.
    std::vector<double> Numbers(const char* key, size_t n, const std::vector<double>& fallback) const {
        // The fallback should hold n values as well: callers index the result from 0 to n - 1
        // without testing its size.
        json_object* v = Get(key);
        if (v == nullptr) return fallback;
        return NumbersOf(v, At(key), n, fallback);
    }

    std::vector<double> NumbersOf(json_object* v, const std::string& path, size_t n,
                                  const std::vector<double>& fallback) const {
        // The type is tested first because json_object_array_length may be called on arrays only.
        if (!json_object_is_type(v, json_type_array) || json_object_array_length(v) != n) {
            m_in->Fail(path, "expected " + std::to_string(n) + " numbers");
            return fallback;
        }
        std::vector<double> values;
        // An element that is no number is recorded as an error and becomes 0, so the result still
        // has n values.
        for (size_t i = 0; i < n; ++i) values.push_back(ToNum(json_object_array_get_idx(v, i), path, 0.0));
        return values;
    }

    // Code: absent gives the default, true a function of its own, false or
    // null none, a text an existing entry by name, an integer a raw index.
    ManifestCode Code(const char* key, ManifestCode::Kind fallback) const {
        ManifestCode code;
        code.kind = fallback;
        json_object* v = Get(key);
        if (m_obj == nullptr) return code;
        // Get gives null both for an absent key and for an explicit null, so a second lookup tells
        // them apart. For an event, whose fallback is Own, leaving out "code" keeps the function
        // while "code": null removes it.
        json_object* present = nullptr;
        if (!json_object_object_get_ex(m_obj, key, &present)) return code;
        if (v == nullptr) {
            code.kind = ManifestCode::Kind::None;  // an explicit null
        } else if (json_object_is_type(v, json_type_boolean)) {
            code.kind = json_object_get_boolean(v) ? ManifestCode::Kind::Own : ManifestCode::Kind::None;
        } else if (json_object_is_type(v, json_type_string)) {
            code.kind = ManifestCode::Kind::Named;
            code.name = json_object_get_string(v);
        } else if (json_object_is_type(v, json_type_int)) {
            code.kind = ManifestCode::Kind::Index;
            code.index = json_object_get_int64(v);
        } else {
            m_in->Fail(At(key), "expected true, false, a code name or a code index");
        }
        return code;
    }

    // False for a missing section, a null, and a value that was no object.
    bool Valid() const { return m_obj != nullptr; }

private:
    json_object* m_obj;
    std::string m_path;
    JsonIn* m_in;
};

std::string Indexed(const std::string& path, size_t i) { return path + "[" + std::to_string(i) + "]"; }

// "sprites/a.png" with base "game" becomes "game/sprites/a.png". An absolute path stays as it is,
// and so does an empty one, which would otherwise turn into the path of the folder.
std::string AssetPath(const std::string& baseDir, const std::string& file) {
    if (file.empty() || file[0] == '/' || baseDir.empty()) return file;
    return baseDir + "/" + file;
}

// Bits from names (or bit numbers) in a table.
uint64_t ReadBits(const JObj& o, const char* key, const NamedBit* table, size_t n, uint64_t fallback) {
    // A list in the manifest replaces the fallback, it does not add to it: an empty list clears
    // all bits. With the header table ["vsync", 6] gives 0x2 | 0x40 = 0x42.
    if (!o.Has(key)) return fallback;
    uint64_t bits = 0;
    const std::vector<json_object*> items = o.Array(key);
    for (size_t i = 0; i < items.size(); ++i) {
        if (json_object_is_type(items[i], json_type_int)) {
            const int64_t bit = json_object_get_int64(items[i]);
            // Shifting a 64-bit value by 64 or more, or by a negative number, is undefined, so
            // such numbers never reach the shift.
            if (bit < 0 || bit > 63) o.In()->Fail(Indexed(o.At(key), i), "bit number out of range");
            else bits |= uint64_t{1} << bit;
            continue;
        }
        const char* name = json_object_is_type(items[i], json_type_string) ? json_object_get_string(items[i]) : "";
        bool found = false;
        for (size_t k = 0; k < n; ++k)
            if (std::strcmp(table[k].name, name) == 0) {
                bits |= uint64_t{1} << table[k].bit;
                found = true;
            }
        if (!found) o.In()->Fail(Indexed(o.At(key), i), std::string("unknown flag \"") + name + "\"");
    }
    return bits;
}

// Needs its own limits, since 0xFFFFFFFF is 4294967295 and lies above the int32_t range that Int
// allows by default.
uint32_t Colour(const JObj& o, const char* key, uint32_t fallback) {
    return static_cast<uint32_t>(o.Int(key, fallback, 0, UINT32_MAX));
}

void ReadGame(const JObj& o, Manifest* m) {
    // A key read below must be listed here too, or a manifest that uses it is refused.
    o.Keys({"name", "config", "project", "display", "id", "header_version", "debug", "version", "window", "flags",
            "options_word", "steam_app_id"});
    ManifestGame& g = m->game;
    // Read first, because the project and display names fall back to it.
    g.fileName = o.Str("name", "", true);
    g.configName = o.Str("config", g.configName);
    g.projectName = o.Str("project", g.fileName);
    g.displayName = o.Str("display", g.fileName);
    // Accepts signed and unsigned spellings of the same 32 bits: 4294967295 is stored as -1.
    g.gameId = static_cast<int32_t>(o.Int("id", 0, INT32_MIN, UINT32_MAX));
    g.headerVersion = static_cast<int32_t>(o.Int("header_version", 15, 14, 255));
    g.debug = o.Bool("debug", false);
    const std::vector<double> version = o.Numbers("version", 4, {1, 0, 0, 0});
    // Numbers returns doubles, so a fraction is cut off here: 1.9 becomes 1.
    for (size_t i = 0; i < 4; ++i) g.version[i] = static_cast<uint32_t>(version[i]);
    const std::vector<double> window = o.Numbers("window", 2, {1024, 768});
    g.windowWidth = static_cast<int32_t>(window[0]);
    g.windowHeight = static_cast<int32_t>(window[1]);
    // Tested after the cast, so a width of 0.5 has become 0 and is refused as well.
    if (g.windowWidth <= 0 || g.windowHeight <= 0) o.In()->Fail(o.At("window"), "the window size must be positive");
    // Without a "flags" key the value is 0x2, the bit that the table calls "vsync".
    g.flags = static_cast<uint32_t>(ReadBits(o, "flags", kHeaderFlags, std::size(kHeaderFlags), 0x2));
    g.optionsWord = static_cast<uint64_t>(o.Int("options_word", 0, 0, INT64_MAX));
    g.steamAppId = static_cast<uint32_t>(o.Int("steam_app_id", 0, 0, UINT32_MAX));
}

void ReadOptions(const JObj& o, Manifest* m) {
    // Set before the test below, so a manifest without an options section still gets the default
    // bits.
    m->options.bits = kDefaultOptionBits;
    if (!o.Valid()) return;
    o.Keys({"bits", "window_colour", "constants"});
    m->options.bits = ReadBits(o, "bits", kOptionBits, std::size(kOptionBits), kDefaultOptionBits);
    m->options.windowColour = Colour(o, "window_colour", 0);
    const std::vector<json_object*> constants = o.Array("constants");
    for (size_t i = 0; i < constants.size(); ++i) {
        json_object* pair = constants[i];
        // The order of these tests matters: the length may be asked of an array only, and the
        // elements are looked at once there are known to be two.
        if (!json_object_is_type(pair, json_type_array) || json_object_array_length(pair) != 2 ||
            !json_object_is_type(json_object_array_get_idx(pair, 0), json_type_string) ||
            !json_object_is_type(json_object_array_get_idx(pair, 1), json_type_string)) {
            o.In()->Fail(Indexed(o.At("constants"), i), "expected [name, value text]");
            continue;
        }
        m->options.constants.emplace_back(json_object_get_string(json_object_array_get_idx(pair, 0)),
                                          json_object_get_string(json_object_array_get_idx(pair, 1)));
    }
}

void ReadSprite(const JObj& o, const std::string& baseDir, ManifestSprite* s) {
    o.Keys({"name", "frames", "skeleton", "vector", "origin", "transparent", "smooth", "preload", "precise", "bbox_mode", "bbox",
            "masks", "unused_frames"});
    s->name = o.Str("name", "", true);
    // Read before the other kinds, because the skeleton, vector and unused_frames checks below
    // look at the number of frames.
    for (const std::string& file : o.Strings("frames")) s->frames.push_back(AssetPath(baseDir, file));
    if (o.Has("skeleton")) {
        // {"json", "atlas", "page"}: a skeleton sprite instead of frames.
        const JObj k(o.Get("skeleton"), o.At("skeleton"), o.In());
        k.Keys({"json", "atlas", "page"});
        // The kind is 2 for a skeleton and 1 for a vector sprite; a sprite with neither key keeps
        // the kind it started with.
        s->kind = 2;
        s->skeleton.json = AssetPath(baseDir, k.Str("json", "", true));
        s->skeleton.atlas = AssetPath(baseDir, k.Str("atlas", "", true));
        s->skeleton.page = AssetPath(baseDir, k.Str("page", "", true));
        if (!s->frames.empty()) o.In()->Fail(o.At("skeleton"), "a skeleton sprite has no frames");
    }
    if (o.Has("vector")) {
        // A ".vxs" file: a vector sprite instead of frames.
        if (s->kind != 0) o.In()->Fail(o.At("vector"), "a sprite is vector or skeleton, not both");
        // The skeleton was handled above, so a nonzero kind at this point means that both keys
        // were given.
        s->kind = 1;
        s->vector = AssetPath(baseDir, o.Str("vector", "", true));
        if (!s->frames.empty()) o.In()->Fail(o.At("vector"), "a vector sprite has no frames");
    }
    const std::vector<double> origin = o.Numbers("origin", 2, {0, 0});
    s->originX = static_cast<int32_t>(origin[0]);
    s->originY = static_cast<int32_t>(origin[1]);
    s->transparent = o.Bool("transparent", true);
    s->smooth = o.Bool("smooth", false);
    s->preload = o.Bool("preload", true);
    s->precise = o.Bool("precise", false);
    // Stored as a number: automatic 0, full 1, manual 2. An unknown word is an error and leaves
    // the field alone.
    const std::string mode = o.Str("bbox_mode", "automatic");
    if (mode == "automatic") s->bboxMode = 0;
    else if (mode == "full") s->bboxMode = 1;
    else if (mode == "manual") s->bboxMode = 2;
    else o.In()->Fail(o.At("bbox_mode"), "expected automatic, full or manual");
    // The box is read in manual mode alone. In the other modes a "bbox" key is accepted but has no
    // effect.
    if (s->bboxMode == 2) {
        const std::vector<double> box = o.Numbers("bbox", 4, {0, 0, 0, 0});
        for (size_t i = 0; i < 4; ++i) s->bbox[i] = static_cast<int32_t>(box[i]);
    }
    const std::string masks = o.Str("masks", "auto");
    if (masks == "auto") s->masks = MaskMode::Auto;
    else if (masks == "none") s->masks = MaskMode::None;
    else if (masks == "single") s->masks = MaskMode::Single;
    else if (masks == "per_frame") s->masks = MaskMode::PerFrame;
    else o.In()->Fail(o.At("masks"), "expected auto, none, single or per_frame");
    const std::vector<json_object*> unused = o.Array("unused_frames");
    for (size_t i = 0; i < unused.size(); ++i) {
        const std::string at = Indexed(o.At("unused_frames"), i);
        // Anything but an integer becomes -1, so the range test below reports wrong types and
        // wrong numbers with one message. With 3 frames, 0 to 2 are valid; a sprite without frames
        // cannot list any.
        const double frame = json_object_is_type(unused[i], json_type_int) ? json_object_get_double(unused[i]) : -1;
        if (frame < 0 || frame >= static_cast<double>(s->frames.size()))
            o.In()->Fail(at, "expected a frame number below " + std::to_string(s->frames.size()));
        else s->unusedFrames.push_back(static_cast<int32_t>(frame));
    }
}

// Shared by a room's backgrounds and its background layers. It does not check for unknown keys, so
// each caller does that first.
void ReadRoomBackground(const JObj& o, ManifestRoomBackground* b) {
    b->visible = o.Bool("visible", true);
    b->foreground = o.Bool("foreground", false);
    b->background = o.Str("background");
    b->x = static_cast<int32_t>(o.Int("x", 0));
    b->y = static_cast<int32_t>(o.Int("y", 0));
    b->tileX = o.Bool("tile_x", true);
    b->tileY = o.Bool("tile_y", true);
    b->speedX = static_cast<int32_t>(o.Int("speed_x", 0));
    b->speedY = static_cast<int32_t>(o.Int("speed_y", 0));
    b->stretch = o.Bool("stretch", false);
}

// Serves the room's own tiles and those of a layer, so both take the same keys.
void ReadTile(const JObj& o, ManifestTile* t) {
    o.Keys({"background", "x", "y", "source", "depth", "id", "scale", "colour"});
    t->background = o.Str("background", "", true);
    t->x = static_cast<int32_t>(o.Int("x", 0));
    t->y = static_cast<int32_t>(o.Int("y", 0));
    // In the order left, top, width, height.
    const std::vector<double> source = o.Numbers("source", 4, {0, 0, 0, 0});
    t->left = static_cast<int32_t>(source[0]);
    t->top = static_cast<int32_t>(source[1]);
    t->width = static_cast<int32_t>(source[2]);
    t->height = static_cast<int32_t>(source[3]);
    t->depth = static_cast<int32_t>(o.Int("depth", 0));
    // Assigned just when the key is there; otherwise the field keeps the value that ManifestTile
    // gives it.
    if (o.Has("id")) t->id = static_cast<int32_t>(o.Int("id", 0));
    const std::vector<double> scale = o.Numbers("scale", 2, {1, 1});
    t->scaleX = static_cast<float>(scale[0]);
    t->scaleY = static_cast<float>(scale[1]);
    t->colour = Colour(o, "colour", 0xFFFFFFFF);
}

void ReadInstance(const JObj& o, ManifestInstance* inst) {
    o.Keys({"object", "x", "y", "id", "creation_code", "scale", "colour", "rotation"});
    inst->object = o.Str("object", "", true);
    inst->x = static_cast<int32_t>(o.Int("x", 0));
    inst->y = static_cast<int32_t>(o.Int("y", 0));
    // As with tiles, an instance without the key keeps its initial id.
    if (o.Has("id")) inst->id = static_cast<int32_t>(o.Int("id", 0));
    // An instance has no code unless the manifest asks for it, whereas events, moments and scripts
    // given as objects default to a function of their own.
    inst->creationCode = o.Code("creation_code", ManifestCode::Kind::None);
    const std::vector<double> scale = o.Numbers("scale", 2, {1, 1});
    inst->scaleX = static_cast<float>(scale[0]);
    inst->scaleY = static_cast<float>(scale[1]);
    inst->colour = Colour(o, "colour", 0xFFFFFFFF);
    inst->rotation = static_cast<float>(o.Num("rotation", 0));
}

void ReadRoom(const JObj& o, ManifestRoom* r) {
    o.Keys({"name", "caption", "size", "speed", "persistent", "colour", "show_colour", "creation_code",
            "views_enabled", "clear_views", "clear_display", "backgrounds", "views", "instances", "tiles", "layers",
            "physics"});
    r->name = o.Str("name", "", true);
    r->caption = o.Str("caption");
    const std::vector<double> size = o.Numbers("size", 2, {1024, 768});
    r->width = static_cast<int32_t>(size[0]);
    r->height = static_cast<int32_t>(size[1]);
    // The lower limit of 1 refuses a room speed of 0.
    r->speed = static_cast<int32_t>(o.Int("speed", 30, 1, 10000));
    r->persistent = o.Bool("persistent", false);
    r->colour = Colour(o, "colour", 0);
    r->showColour = o.Bool("show_colour", true);
    r->creationCode = o.Code("creation_code", ManifestCode::Kind::None);
    r->viewsEnabled = o.Bool("views_enabled", false);
    r->clearViews = o.Bool("clear_views", false);
    r->clearDisplay = o.Bool("clear_display", true);
    const std::vector<json_object*> backgrounds = o.Array("backgrounds");
    for (size_t i = 0; i < backgrounds.size(); ++i) {
        // The view carries the full path, so a mistake is reported as, for example,
        // "rooms[0].backgrounds[2].x".
        JObj b(backgrounds[i], Indexed(o.At("backgrounds"), i), o.In());
        b.Keys({"visible", "foreground", "background", "x", "y", "tile_x", "tile_y", "speed_x", "speed_y", "stretch"});
        // The entry is added first and then filled in place; the pointer to it holds because the
        // vector does not grow during the call.
        r->backgrounds.emplace_back();
        ReadRoomBackground(b, &r->backgrounds.back());
    }
    const std::vector<json_object*> views = o.Array("views");
    for (size_t i = 0; i < views.size(); ++i) {
        JObj v(views[i], Indexed(o.At("views"), i), o.In());
        v.Keys({"visible", "view", "port", "border", "speed", "follow"});
        ManifestView view;
        view.visible = v.Bool("visible", true);
        // View and port are given as x, y, width, height; without the key all four are 0.
        const std::vector<double> area = v.Numbers("view", 4, {0, 0, 0, 0});
        const std::vector<double> port = v.Numbers("port", 4, {0, 0, 0, 0});
        const std::vector<double> border = v.Numbers("border", 2, {32, 32});
        const std::vector<double> speed = v.Numbers("speed", 2, {-1, -1});
        view.viewX = static_cast<int32_t>(area[0]);
        view.viewY = static_cast<int32_t>(area[1]);
        view.viewWidth = static_cast<int32_t>(area[2]);
        view.viewHeight = static_cast<int32_t>(area[3]);
        view.portX = static_cast<int32_t>(port[0]);
        view.portY = static_cast<int32_t>(port[1]);
        view.portWidth = static_cast<int32_t>(port[2]);
        view.portHeight = static_cast<int32_t>(port[3]);
        view.borderX = static_cast<int32_t>(border[0]);
        view.borderY = static_cast<int32_t>(border[1]);
        view.speedX = static_cast<int32_t>(speed[0]);
        view.speedY = static_cast<int32_t>(speed[1]);
        // Kept as a name; nothing here checks that it exists.
        view.follow = v.Str("follow");
        r->views.push_back(view);
    }
    const std::vector<json_object*> instances = o.Array("instances");
    for (size_t i = 0; i < instances.size(); ++i) {
        // Added even when the element turns out to be wrong, so positions here match those in the
        // manifest.
        r->instances.emplace_back();
        ReadInstance(JObj(instances[i], Indexed(o.At("instances"), i), o.In()), &r->instances.back());
    }
    const std::vector<json_object*> tiles = o.Array("tiles");
    for (size_t i = 0; i < tiles.size(); ++i) {
        r->tiles.emplace_back();
        ReadTile(JObj(tiles[i], Indexed(o.At("tiles"), i), o.In()), &r->tiles.back());
    }
    const std::vector<json_object*> layers = o.Array("layers");
    for (size_t i = 0; i < layers.size(); ++i) {
        JObj l(layers[i], Indexed(o.At("layers"), i), o.In());
        l.Keys({"id", "kind", "depth", "background", "colour", "instances", "tiles"});
        ManifestLayer layer;
        layer.id = static_cast<int32_t>(l.Int("id", 0));
        // Stored as 1 for background, 2 for instances and 3 for tiles; a layer that names no kind
        // holds instances.
        const std::string kind = l.Str("kind", "instances");
        if (kind == "background") layer.kind = 1;
        else if (kind == "instances") layer.kind = 2;
        else if (kind == "tiles") layer.kind = 3;
        else l.In()->Fail(l.At("kind"), "expected background, instances or tiles");
        layer.depthNumber = static_cast<int32_t>(l.Int("depth", 0));
        // Optional whatever the kind is: a background layer without this object keeps the defaults
        // of its struct.
        JObj b = l.Object("background");
        if (b.Valid()) {
            b.Keys({"visible", "foreground", "background", "x", "y", "tile_x", "tile_y", "speed_x", "speed_y",
                    "stretch"});
            ReadRoomBackground(b, &layer.background);
        }
        layer.colour = Colour(l, "colour", 0xFFFFFFFF);
        // Bare ids and not objects, so each goes through ToInt, which also takes hex texts. They
        // are not compared with the room's instances here.
        for (json_object* id : l.Array("instances"))
            layer.instanceIds.push_back(static_cast<int32_t>(l.ToInt(id, l.At("instances"), 0, INT32_MIN, INT32_MAX)));
        const std::vector<json_object*> layerTiles = l.Array("tiles");
        for (size_t k = 0; k < layerTiles.size(); ++k) {
            // These tiles belong to the layer and are not added to the room's own list.
            layer.tiles.emplace_back();
            ReadTile(JObj(layerTiles[k], Indexed(l.At("tiles"), k), o.In()), &layer.tiles.back());
        }
        r->layers.push_back(layer);
    }
    JObj physics = o.Object("physics");
    // Giving the section is enough to turn the physics world on, unless it says "world": false.
    // Without it the room keeps the defaults of its struct.
    if (physics.Valid()) {
        physics.Keys({"world", "gravity", "pixels_to_metres"});
        r->physicsWorld = physics.Bool("world", true);
        const std::vector<double> gravity = physics.Numbers("gravity", 2, {0, 10});
        r->gravityX = static_cast<float>(gravity[0]);
        r->gravityY = static_cast<float>(gravity[1]);
        r->pixelsToMetres = static_cast<float>(physics.Num("pixels_to_metres", 0.1));
    }
}

int32_t EventType(const JObj& o) {
    json_object* v = o.Get("type");
    // The type may be given as a number, limited to the 12 entries of the name table; anything
    // else is read as a name.
    if (v != nullptr && json_object_is_type(v, json_type_int)) return static_cast<int32_t>(o.Int("type", 0, 0, 11));
    const std::string name = o.Str("type", "", true);
    // The bound is the length of kEventTypeNames and must change with it.
    for (int32_t t = 0; t < 12; ++t)
        if (name == kEventTypeNames[t]) return t;
    // Also reached when the type is missing, but Str has recorded "missing" by then and Fail keeps
    // that first message.
    o.In()->Fail(o.At("type"), "unknown event type \"" + name + "\"");
    return 0;
}

void ReadObject(const JObj& o, ManifestObject* obj) {
    o.Keys({"name", "sprite", "parent", "mask", "visible", "solid", "persistent", "depth", "physics", "events"});
    obj->name = o.Str("name", "", true);
    obj->sprite = o.Str("sprite");
    obj->parent = o.Str("parent");
    obj->mask = o.Str("mask");
    obj->visible = o.Bool("visible", true);
    obj->solid = o.Bool("solid", false);
    obj->persistent = o.Bool("persistent", false);
    obj->depth = static_cast<int32_t>(o.Int("depth", 0));
    JObj p = o.Object("physics");
    if (p.Valid()) {
        p.Keys({"enabled", "sensor", "shape", "group", "density", "restitution", "linear_damping", "angular_damping",
                "friction", "awake", "kinematic", "points"});
        ManifestPhysics& ph = obj->physics;
        // Like a room's, an object's physics is on as soon as the section is there.
        ph.enabled = p.Bool("enabled", true);
        ph.sensor = p.Bool("sensor", false);
        ph.shape = static_cast<int32_t>(p.Int("shape", 0, 0, 2));
        ph.group = static_cast<int32_t>(p.Int("group", 0));
        // The fallback is the field's own current value, so the defaults for these numbers stay in
        // ManifestPhysics alone.
        ph.density = static_cast<float>(p.Num("density", ph.density));
        ph.restitution = static_cast<float>(p.Num("restitution", ph.restitution));
        ph.linearDamping = static_cast<float>(p.Num("linear_damping", ph.linearDamping));
        ph.angularDamping = static_cast<float>(p.Num("angular_damping", ph.angularDamping));
        ph.friction = static_cast<float>(p.Num("friction", ph.friction));
        ph.awake = p.Bool("awake", true);
        ph.kinematic = p.Bool("kinematic", false);
        const std::vector<json_object*> points = p.Array("points");
        for (size_t i = 0; i < points.size(); ++i) {
            // Each point is an array of two numbers. A wrong one yields {0, 0} and an error that
            // names its position.
            const std::vector<double> xy = p.NumbersOf(points[i], Indexed(p.At("points"), i), 2, {0, 0});
            ph.points.push_back({static_cast<float>(xy[0]), static_cast<float>(xy[1])});
        }
    }
    const std::vector<json_object*> events = o.Array("events");
    for (size_t i = 0; i < events.size(); ++i) {
        JObj e(events[i], Indexed(o.At("events"), i), o.In());
        e.Keys({"type", "number", "other", "code"});
        ManifestEvent event;
        event.type = EventType(e);
        event.number = static_cast<int32_t>(e.Int("number", 0, 0, INT32_MAX));
        event.other = e.Str("other");
        // Type 4 is "collision" in kEventTypeNames. The other types may leave the name out.
        if (event.type == 4 && event.other.empty()) e.In()->Fail(e.At("other"), "a collision event names the other object");
        // Listing an event is enough to give it a function of its own; "code" is needed just to
        // name another entry, an index or none.
        event.code = e.Code("code", ManifestCode::Kind::Own);
        obj->events.push_back(event);
    }
}

void ReadFont(const JObj& o, const std::string& baseDir, ManifestFont* f) {
    o.Keys({"name", "family", "file", "fallback", "size", "bold", "italic", "charset", "antialias", "ranges", "scale"});
    f->name = o.Str("name", "", true);
    f->file = AssetPath(baseDir, o.Str("file", "", true));
    f->fallback = o.Has("fallback") ? AssetPath(baseDir, o.Str("fallback")) : "";
    f->family = o.Str("family");
    f->size = static_cast<int32_t>(o.Int("size", 12, 1, 512));
    f->bold = o.Bool("bold", false);
    f->italic = o.Bool("italic", false);
    f->charset = static_cast<int32_t>(o.Int("charset", 0, 0, 255));
    // 0 makes Writer_RenderFont draw 1-bit glyphs; it treats all values above 0 alike, as 8-bit
    // coverage.
    f->antialias = static_cast<int32_t>(o.Int("antialias", 1, 0, 254));
    if (o.Has("ranges")) {
        // Given ranges replace the ones ManifestFont starts with. An empty list leaves the font
        // without characters.
        f->ranges.clear();
        const std::vector<json_object*> ranges = o.Array("ranges");
        for (size_t i = 0; i < ranges.size(); ++i) {
            const std::vector<double> r = o.NumbersOf(ranges[i], Indexed(o.At("ranges"), i), 2, {32, 32});
            // Both ends are included, so [48, 57] is the ten digits. The upper limit matches the
            // 16 bits that RenderedGlyph has for a code, and first may not exceed last.
            if (r[0] < 0 || r[1] < r[0] || r[1] > 0xFFFF) {
                o.In()->Fail(Indexed(o.At("ranges"), i), "expected [first, last] code points within 0 to 65535");
                continue;
            }
            f->ranges.emplace_back(static_cast<uint32_t>(r[0]), static_cast<uint32_t>(r[1]));
        }
    }
    const std::vector<double> scale = o.Numbers("scale", 2, {1, 1});
    f->scaleX = static_cast<float>(scale[0]);
    f->scaleY = static_cast<float>(scale[1]);
}

// Takes the root object and not a section, because "extensions" is an array directly below it.
void ReadExtensions(const JObj& o, Manifest* m) {
    const std::vector<json_object*> packages = o.Array("extensions");
    for (size_t i = 0; i < packages.size(); ++i) {
        JObj p(packages[i], Indexed(o.At("extensions"), i), o.In());
        p.Keys({"name", "second", "third", "files"});
        ManifestExtension ext;
        ext.name = p.Str("name", "", true);
        ext.second = p.Str("second");
        ext.third = p.Str("third");
        const std::vector<json_object*> files = p.Array("files");
        for (size_t k = 0; k < files.size(); ++k) {
            JObj f(files[k], Indexed(p.At("files"), k), o.In());
            f.Keys({"file", "kind", "init", "final", "functions"});
            ManifestExtensionFile file;
            file.fileName = f.Str("file", "", true);
            file.kind = static_cast<int32_t>(f.Int("kind", 1));
            file.initFunction = f.Str("init");
            file.finalFunction = f.Str("final");
            const std::vector<json_object*> functions = f.Array("functions");
            for (size_t n = 0; n < functions.size(); ++n) {
                JObj fn(functions[n], Indexed(f.At("functions"), n), o.In());
                fn.Keys({"name", "external", "id", "call_kind", "result_kind", "arguments"});
                ManifestExtensionFunction function;
                // Read before the external name, which falls back to it.
                function.name = fn.Str("name", "", true);
                function.externalName = fn.Str("external", function.name);
                function.id = static_cast<int32_t>(fn.Int("id", 0, 0, INT32_MAX));
                function.callKind = static_cast<int32_t>(fn.Int("call_kind", 12));
                function.resultKind = static_cast<int32_t>(fn.Int("result_kind", 2));
                // One kind per argument, in the order of the array, so its length is also the
                // number of arguments.
                for (json_object* a : fn.Array("arguments"))
                    function.argumentKinds.push_back(
                        static_cast<int32_t>(fn.ToInt(a, fn.At("arguments"), 2, INT32_MIN, INT32_MAX)));
                // Each level is completed and then copied into the one above: functions into their
                // file, files into their package.
                file.functions.push_back(function);
            }
            ext.files.push_back(file);
        }
        m->extensions.push_back(ext);
    }
}

void ReadManifest(const JObj& root, const std::string& baseDir, Manifest* m) {
    // A new section needs its key here as well as a reader below.
    root.Keys({"game", "options", "room_order", "variables", "builtins", "audio_groups", "sprites", "backgrounds",
               "paths", "fonts", "sounds", "scripts", "shaders", "timelines", "objects", "rooms", "extensions",
               "texture_page_size", "code_reserved", "bytecode"});
    m->baseDir = baseDir;
    JsonIn* in = root.In();
    JObj game = root.Object("game");
    // ReadGame still runs on the empty view; what it records after this is dropped, so the message
    // stays "game: missing".
    if (!game.Valid()) in->Fail("game", "missing");
    ReadGame(game, m);
    // Called even when the section is absent, since it also sets the default bits.
    ReadOptions(root.Object("options"), m);
    m->roomOrder = root.Strings("room_order");
    m->texturePageSize = static_cast<int32_t>(root.Int("texture_page_size", 1024, 64, 8192));
    // Left at its initial value when the key is absent, so a manifest need not mention it.
    if (root.Has("bytecode")) m->bytecode = AssetPath(baseDir, root.Str("bytecode"));

    JObj variables = root.Object("variables");
    variables.Keys({"globals", "instances", "names", "global_slots", "instance_slots"});
    m->globalVariableCount = static_cast<int32_t>(variables.Int("globals", 0, 0, INT32_MAX));
    m->instanceVariableCount = static_cast<int32_t>(variables.Int("instances", 0, 0, INT32_MAX));
    m->variableNames = variables.Strings("names");
    m->globalSlotNames = variables.Strings("global_slots");
    m->instanceSlotNames = variables.Strings("instance_slots");
    // Fewer names than slots are fine, more are not: a name's position is its slot, and one past
    // the count would have none.
    if (m->globalSlotNames.size() > static_cast<size_t>(m->globalVariableCount))
        in->Fail(variables.At("global_slots"), "more names than global slots");
    if (m->instanceSlotNames.size() > static_cast<size_t>(m->instanceVariableCount))
        in->Fail(variables.At("instance_slots"), "more names than instance slots");
    const std::vector<json_object*> reserved = root.Array("code_reserved");
    for (size_t i = 0; i < reserved.size(); ++i) {
        const std::vector<double> r = root.NumbersOf(reserved[i], Indexed("code_reserved", i), 2, {0, 0});
        // Runs are [first index, count]. After [10, 5], which covers 10 to 14, the next may start
        // at 15 but not at 14. The limit of 1e6 keeps both values and their sum within int32_t.
        if (r[0] < 0 || r[1] < 1 || r[0] > 1e6 || r[1] > 1e6 ||
            (!m->codeReserved.empty() && r[0] <= m->codeReserved.back().first + m->codeReserved.back().second - 1)) {
            in->Fail(Indexed("code_reserved", i), "expected [index, count] in ascending, separate runs");
            // A refused run is not stored, so the next one is compared with the last that was
            // accepted.
            continue;
        }
        m->codeReserved.emplace_back(static_cast<int32_t>(r[0]), static_cast<int32_t>(r[1]));
    }
    m->builtinNames = root.Strings("builtins");
    m->audioGroups = root.Strings("audio_groups");

    const std::vector<json_object*> sprites = root.Array("sprites");
    for (size_t i = 0; i < sprites.size(); ++i) {
        // The list order is the asset's index later on, so entries are kept in the order of the
        // manifest.
        m->sprites.emplace_back();
        ReadSprite(JObj(sprites[i], Indexed("sprites", i), in), baseDir, &m->sprites.back());
    }
    const std::vector<json_object*> backgrounds = root.Array("backgrounds");
    for (size_t i = 0; i < backgrounds.size(); ++i) {
        JObj o(backgrounds[i], Indexed("backgrounds", i), in);
        o.Keys({"name", "image", "transparent", "smooth", "preload"});
        ManifestBackground b;
        b.name = o.Str("name", "", true);
        b.image = AssetPath(baseDir, o.Str("image", "", true));
        // Off by default, while a sprite's transparent flag is on.
        b.transparent = o.Bool("transparent", false);
        b.smooth = o.Bool("smooth", false);
        b.preload = o.Bool("preload", true);
        m->backgrounds.push_back(b);
    }
    const std::vector<json_object*> paths = root.Array("paths");
    for (size_t i = 0; i < paths.size(); ++i) {
        JObj o(paths[i], Indexed("paths", i), in);
        o.Keys({"name", "smooth", "closed", "precision", "points"});
        ManifestPath p;
        p.name = o.Str("name", "", true);
        // Stored as a number: 1 for a smooth path, 0 for any other.
        p.kind = o.Bool("smooth", false) ? 1 : 0;
        p.closed = o.Bool("closed", false);
        p.precision = static_cast<int32_t>(o.Int("precision", 4, 0, 8));
        const std::vector<json_object*> points = o.Array("points");
        for (size_t k = 0; k < points.size(); ++k) {
            // Each point needs exactly three numbers; the fallback stands in after an error and
            // never reaches a finished manifest.
            const std::vector<double> v = o.NumbersOf(points[k], Indexed(o.At("points"), k), 3, {0, 0, 100});
            p.points.push_back({static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])});
        }
        m->paths.push_back(p);
    }
    const std::vector<json_object*> fonts = root.Array("fonts");
    for (size_t i = 0; i < fonts.size(); ++i) {
        m->fonts.emplace_back();
        ReadFont(JObj(fonts[i], Indexed("fonts", i), in), baseDir, &m->fonts.back());
    }
    const std::vector<json_object*> sounds = root.Array("sounds");
    for (size_t i = 0; i < sounds.size(); ++i) {
        JObj o(sounds[i], Indexed("sounds", i), in);
        o.Keys({"name", "file", "decode_on_load", "volume", "pan", "group", "effects"});
        ManifestSound s;
        // Every asset kind requires a name, since other parts of the manifest refer to assets by
        // name and not by number.
        s.name = o.Str("name", "", true);
        s.file = AssetPath(baseDir, o.Str("file", "", true));
        s.decodeOnLoad = o.Bool("decode_on_load", false);
        s.volume = static_cast<float>(o.Num("volume", 1.0));
        s.pan = static_cast<float>(o.Num("pan", 0.0));
        // The group's name, empty when the key is absent; it is not compared with audio_groups
        // here.
        s.group = o.Str("group");
        s.effects = static_cast<int32_t>(o.Int("effects", 0));
        m->sounds.push_back(s);
    }
    const std::vector<json_object*> scripts = root.Array("scripts");
    for (size_t i = 0; i < scripts.size(); ++i) {
        ManifestScript s;
        // A plain text is short for an object with a name alone; its code field then keeps the
        // initial value of ManifestScript.
        if (json_object_is_type(scripts[i], json_type_string)) {
            s.name = json_object_get_string(scripts[i]);
        } else {
            JObj o(scripts[i], Indexed("scripts", i), in);
            o.Keys({"name", "code"});
            s.name = o.Str("name", "", true);
            s.code = o.Code("code", ManifestCode::Kind::Own);
        }
        m->scripts.push_back(s);
    }
    const std::vector<json_object*> shaders = root.Array("shaders");
    for (size_t i = 0; i < shaders.size(); ++i) {
        JObj o(shaders[i], Indexed("shaders", i), in);
        o.Keys({"name", "type", "glsles_vertex", "glsles_fragment", "glsl_vertex", "glsl_fragment", "hlsl_vertex",
                "hlsl_pixel", "attributes"});
        ManifestShader s;
        s.name = o.Str("name", "", true);
        s.type = static_cast<int32_t>(o.Int("type", 1, 0, INT32_MAX));
        // The position of a key is the slot in sources: a shader with just the two glsles keys
        // fills slots 0 and 1 and leaves the others as they were.
        const char* keys[6] = {"glsles_vertex", "glsles_fragment", "glsl_vertex", "glsl_fragment", "hlsl_vertex",
                               "hlsl_pixel"};
        for (size_t k = 0; k < 6; ++k)
            if (o.Has(keys[k])) s.sources[k] = AssetPath(baseDir, o.Str(keys[k]));
        s.attributes = o.Strings("attributes");
        m->shaders.push_back(s);
    }
    const std::vector<json_object*> timelines = root.Array("timelines");
    for (size_t i = 0; i < timelines.size(); ++i) {
        JObj o(timelines[i], Indexed("timelines", i), in);
        o.Keys({"name", "moments"});
        ManifestTimeline t;
        t.name = o.Str("name", "", true);
        const std::vector<json_object*> moments = o.Array("moments");
        for (size_t k = 0; k < moments.size(); ++k) {
            JObj mo(moments[k], Indexed(o.At("moments"), k), in);
            mo.Keys({"time", "code"});
            ManifestMoment moment;
            // Moments are kept in the order given; they are neither sorted nor tested for equal
            // times here.
            moment.time = static_cast<int32_t>(mo.Int("time", 0, 0, INT32_MAX));
            moment.code = mo.Code("code", ManifestCode::Kind::Own);
            t.moments.push_back(moment);
        }
        m->timelines.push_back(t);
    }
    const std::vector<json_object*> objects = root.Array("objects");
    for (size_t i = 0; i < objects.size(); ++i) {
        // Parents and collision partners may be named before they are defined, because nothing is
        // looked up during this pass.
        m->objects.emplace_back();
        ReadObject(JObj(objects[i], Indexed("objects", i), in), &m->objects.back());
    }
    const std::vector<json_object*> rooms = root.Array("rooms");
    for (size_t i = 0; i < rooms.size(); ++i) {
        m->rooms.emplace_back();
        ReadRoom(JObj(rooms[i], Indexed("rooms", i), in), &m->rooms.back());
    }
    ReadExtensions(root, m);
}

}  // namespace

// Returns a general word for a number outside the table instead of reading past it: 3 gives
// "Step", 12 gives "Event".
const char* Writer_EventTypeWord(int32_t type) { return type >= 0 && type < 12 ? kEventTypeWords[type] : "Event"; }

bool Writer_ParseManifest(const std::string& json, const std::string& baseDir, Manifest* out, std::string* error) {
    json_tokener* tokener = json_tokener_new();
    // The length includes the closing NUL, which tells json-c that the text ends here. Without it
    // a document cut off in the middle would count as waiting for more input and not as an error.
    json_object* root = json_tokener_parse_ex(tokener, json.c_str(), static_cast<int>(json.size() + 1));
    const json_tokener_error status = json_tokener_get_error(tokener);
    std::string parseError;
    // Both are tested, because the document null parses successfully and yet gives a null root.
    if (root == nullptr || status != json_tokener_success) {
        std::ostringstream message;
        // Built before the tokener is freed, as the position comes from it.
        message << "not valid JSON near byte " << json_tokener_get_parse_end(tokener) << ": "
                << json_tokener_error_desc(status);
        parseError = message.str();
    }
    json_tokener_free(tokener);
    if (!parseError.empty()) {
        // Releases a tree that was built in spite of the error; json-c ignores a null here.
        json_object_put(root);
        *error = parseError;
        return false;
    }
    JsonIn in;
    *out = Manifest{};
    ReadManifest(JObj(root, "manifest", &in), baseDir, out);
    // The manifest holds copies of all names and paths, so the tree can go before the outcome is
    // tested.
    json_object_put(root);
    // On failure *out holds a mixture of values read and defaults, so a caller must not go on with
    // it.
    if (!in.Ok()) {
        *error = in.error;
        return false;
    }
    return true;
}

bool Writer_LoadManifest(const std::string& path, Manifest* out, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *error = "cannot read the manifest " + path;
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    const size_t slash = path.rfind('/');
    // Asset paths are relative to the manifest's folder: "game/manifest.json" gives "game", and a
    // bare file name gives ".".
    const std::string baseDir = slash == std::string::npos ? "." : path.substr(0, slash);
    if (!Writer_ParseManifest(text.str(), baseDir, out, error)) {
        *error = path + ": " + *error;
        return false;
    }
    return true;
}

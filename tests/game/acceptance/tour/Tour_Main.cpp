// The windowed tour's program: `tessarin`'s own start-up with the real game,
// a frame hook that drives it through the stages, a frame clock that never
// waits, a screenshot of every room entered, and the checks on the log.
//   tessarin_tour <landscape|portrait> first-start <screenshot folder> <work folder>
//   tessarin_tour <landscape|portrait> <first-game|returning|replace> <screenshot folder> <work folder>
//                 <the previous run's work folder>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <map>
#include <vector>

#include <SDL.h>
#include <fstream>
#include <sstream>
#include <string>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Compiled.h"
#include "Files/Graphics_API/GR_Capture.h"
#include "Files/Graphics_API/GR_Device.h"
#include "Files/Graphics/Graphics_Surface.h"
#include "Files/Graphics/Graphics_Text.h"
#include "Files/Instance/Instance_Class.h"
#include "Files/Variable/Variable_RunState.h"
#include "Files/Graphics_API/Graphics_D3D.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Services.h"
#include "Files/Support/Linux/Support_FileM.h"
#include "Linux/GameLinkM.h"
#include "Linux/PlayforgeM.h"
#include "TessarinAssets.h"
#include "Tour.h"

namespace Tour {

Record& Seen() {
    static Record r;
    return r;
}

void Fail(const std::string& what) {
    const std::string line = std::string("[") + Stages_Current() + "] " + what;
    std::fprintf(stderr, "TOUR FAILURE %s\n", line.c_str());
    Seen().failures.push_back(line);
}

void Shoot(const std::string& label) { Seen().shotRequest = label; }

int32_t PlaysSince(int32_t sound, int64_t frame) {
    int32_t n = 0;
    for (const SoundPlay& p : Seen().sounds)
        if (p.sound == sound && p.frame >= frame) ++n;
    return n;
}

}  // namespace Tour

namespace {

using namespace Tour;

constexpr int32_t kShotFrame = 12;        // a room is shot in its 12th shown frame (fades have begun)
constexpr int64_t kFrameLimit = 200000;   // the watchdog of the whole tour
constexpr int64_t kFrameMicroseconds = 1000;  // the injected clock's tick per reading

std::string s_layout, s_shotFolder;
int32_t s_room = -2;
int32_t s_visits = 0;
bool s_installed = false;
bool s_done = false;

// --- the frame clock: time moves only when read or slept ---------------------------

int64_t s_now = 0;
int64_t FakeNow() { return s_now += kFrameMicroseconds; }
void FakeSleep(int64_t milliseconds) { s_now += milliseconds * 1000; }

// --- recorders on the built-ins ---------------------------------------------------

BuiltinFunctionHandler s_playSound = nullptr, s_drawTextColour = nullptr, s_drawText = nullptr,
                       s_drawRectangle = nullptr;

BuiltinFunctionHandler Handler(const char* name) {
    int32_t id = -1;
    if (!Code_Function_FindId(name, &id) || id < 0 || id >= g_BuiltinFunctionCount) return nullptr;
    return g_pBuiltinFunctions[id].handler;
}

void RecordPlaySound(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args) {
    if (argc > 0) Seen().sounds.push_back({static_cast<int32_t>(Compiled::Num(args[0])), Room(), Seen().frame});
    s_playSound(result, self, other, argc, args);
}

void RecordKeyFace(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args) {
    if (argc >= 3) {
        const char* text = ScriptValue_GetText(&args[2]);
        if (text != nullptr && std::strlen(text) > 0 && Seen().drawnFaces.count(text) == 0)
            Seen().drawnFaces[text] = {static_cast<int32_t>(Compiled::Num(args[0])),
                                     static_cast<int32_t>(Compiled::Num(args[1]))};
    }
    s_drawTextColour(result, self, other, argc, args);
}

// --- text against its panel ---------------------------------------------------------
// Where a text's panel is known, the box the text is drawn in (its string width
// and height in the current font, from its top left corner) stays inside it:
// the panel of a name or score is its instance's own sprite, the field of the
// keyboard screen a rectangle the same instance drew earlier in the frame.
// The widget kit's rectangles are its windows' bodies, whose captions stand
// above them by design: the kit's layout is checked by its own tests.

struct Panel {
    double left, top, right, bottom;
    bool Holds(double x, double y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};
std::vector<std::pair<const CInstance*, Panel>> s_rectangles;  // drawn in this frame, by instance
std::map<std::string, bool> s_crossingReported;

void CheckTextInPanel(const CInstance* self, double x, double y, const char* text) {
    if (self == nullptr || text == nullptr || *text == '\0' || Text_GetHAlign() != 0 || Text_GetVAlign() != 0) return;
    const double w = Text_StringWidth(text, -1, -1), h = Text_StringHeight(text, -1, -1);
    const Panel box{x, y, x + w, y + h};
    const double cx = x + w / 2, cy = y + h / 2;
    std::vector<Panel> panels;
    if (self->object_index == Tessarin::Object::ObjPlayerName || self->object_index == Tessarin::Object::ObjPlayerScore)
        panels.push_back({double(self->bbox_left), double(self->bbox_top), self->bbox_right + 1.0, self->bbox_bottom + 1.0});
    for (const auto& [owner, rect] : s_rectangles)
        if (owner == self) panels.push_back(rect);
    for (const Panel& p : panels) {
        if (!p.Holds(cx, cy)) continue;
        constexpr double kSlack = 0.5;
        if (box.left >= p.left - kSlack && box.top >= p.top - kSlack && box.right <= p.right + kSlack &&
            box.bottom <= p.bottom + kSlack)
            continue;
        char line[320];
        std::snprintf(line, sizeof line, "the text \"%s\" (%.0f,%.0f to %.0f,%.0f) crosses its panel (%.0f,%.0f to %.0f,%.0f) in %s",
                      text, box.left, box.top, box.right, box.bottom, p.left, p.top, p.right, p.bottom, RoomName(Room()));
        if (!s_crossingReported[text]) Fail(line);
        s_crossingReported[text] = true;
    }
}

void RecordText(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args) {
    if (argc >= 3) CheckTextInPanel(self, Compiled::Num(args[0]), Compiled::Num(args[1]), ScriptValue_GetText(&args[2]));
    s_drawText(result, self, other, argc, args);
}

bool KitObject(int32_t object) {
    namespace O = Tessarin::Object;
    return object >= O::obj_lightui_checkbox && object <= O::obj_lightui_window;  // the kit's objects come first
}

void RecordRectangle(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args) {
    if (argc >= 4 && self != nullptr && !KitObject(self->object_index)) {
        const double x1 = Compiled::Num(args[0]), y1 = Compiled::Num(args[1]), x2 = Compiled::Num(args[2]),
                     y2 = Compiled::Num(args[3]);
        s_rectangles.push_back({self, {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)}});
    }
    s_drawRectangle(result, self, other, argc, args);
}

// --- screenshots ------------------------------------------------------------------

void (*s_endFrame)(bool present) = nullptr;

// The back buffer as drawn, before it is shown: saved, and checked to be a picture.
void ShootRoom(const std::string& label) {
    int32_t width = g_GRDisplay.backBufferWidth, height = g_GRDisplay.backBufferHeight;
    std::vector<uint32_t> pixels;
    char name[256];
    std::snprintf(name, sizeof name, "%s/%s_%02d_%s%s.png", s_shotFolder.c_str(), s_layout.c_str(), s_visits,
                  RoomName(s_room), label.c_str());
    if (!GR_Screen_ReadPixels(width, height, 0, 0, &width, &height, &pixels) || pixels.empty()) {
        Fail(std::string("no pixels could be read for ") + name);
        return;
    }
    const std::vector<uint8_t> bytes = GR_Pixels_ToRGBA(pixels.data(), pixels.size());
    // Outside the save area, where the game's own saves may not go: encoded, then written here.
    std::vector<uint8_t> encoded;
    if (!Png_Encode(bytes.data(), width, height, &encoded) ||
        !std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(encoded.data()),
                                                     static_cast<std::streamsize>(encoded.size())))
        Fail(std::string("could not write ") + name);
    // Neither blank nor one flat colour: at least one pixel in two hundred differs from the corner's colour.
    size_t differing = 0;
    for (uint32_t p : pixels)
        if ((p & 0xFFFFFFu) != (pixels[0] & 0xFFFFFFu)) ++differing;
    if (differing * 200 < pixels.size()) Fail(std::string(name) + " is (nearly) one flat colour");
    // The room is drawn in the shape it is shown in (the window letterboxes it):
    // the application surface has the room's size, a wide room in the tall
    // layout included, or its view's port where it shows through a view.
    const int32_t surface = g_RunState.applicationSurface;
    const Point shown = ShownSize();
    if (Surface_GetWidth(surface) != shown.x || Surface_GetHeight(surface) != shown.y)
        Fail(std::string(name) + ": the room, shown at " + std::to_string(shown.x) + "x" + std::to_string(shown.y) +
             ", is drawn into an application surface of " + std::to_string(Surface_GetWidth(surface)) + "x" +
             std::to_string(Surface_GetHeight(surface)) + ", out of its shape");
    std::printf("tour: shot %s (%dx%d)\n", name, width, height);
}

// --- the device's objects -------------------------------------------------------
// A room holds the same GL objects every time it is shown (taken when it is
// shot, once its first frames have made what it draws with), and no frame
// destroys a surface to make it again at the size it had.

std::map<std::string, GRDeviceCounts> s_roomObjects;  // by room, at its first visit
int64_t s_rebuilds = 0;

std::string CountsText(const GRDeviceCounts& c) {
    char text[160];
    std::snprintf(text, sizeof text, "%lld textures, %lld framebuffers, %lld renderbuffers, %lld buffers, %lld programs",
                  static_cast<long long>(c.textures), static_cast<long long>(c.framebuffers),
                  static_cast<long long>(c.renderbuffers), static_cast<long long>(c.buffers),
                  static_cast<long long>(c.programs));
    return text;
}

void CheckRoomObjects() {
    if (g_pGRDevice == nullptr) return;
    const GRDeviceCounts now = g_pGRDevice->Counts();
    const auto [first, isFirstVisit] = s_roomObjects.emplace(RoomName(s_room), now);
    std::printf("tour: %s holds %s\n", RoomName(s_room), CountsText(now).c_str());
    if (isFirstVisit) return;
    const GRDeviceCounts& was = first->second;
    if (now.textures != was.textures || now.framebuffers != was.framebuffers ||
        now.renderbuffers != was.renderbuffers || now.buffers != was.buffers || now.programs != was.programs)
        Fail(std::string(RoomName(s_room)) + " holds " + CountsText(now) + " on visit " + std::to_string(s_visits) +
             ", " + CountsText(was) + " when first shown");
}

void CheckNoSameSizeRebuild() {
    if (g_pGRDevice == nullptr) return;
    const int64_t rebuilds = g_pGRDevice->Counts().sameSizeTargetRebuilds;
    if (rebuilds != s_rebuilds)
        Fail("frame " + std::to_string(Seen().frame) + " in " + RoomName(s_room) +
             " released a render target and made it again at the same size");
    s_rebuilds = rebuilds;
}

void EndFrame(bool present) {
    if (present && !Seen().roomShot && Seen().roomFrames >= kShotFrame && s_room >= 0) {
        ShootRoom("");
        CheckRoomObjects();
        Seen().roomShot = true;
    }
    if (present && !Seen().shotRequest.empty() && s_room >= 0) {
        ShootRoom("_" + Seen().shotRequest);
        Seen().shotRequest.clear();
    }
    s_rectangles.clear();
    s_endFrame(present);
    CheckNoSameSizeRebuild();
}

void Install() {
    s_installed = true;
    s_endFrame = g_RunServices.endFrame;
    g_RunServices.endFrame = EndFrame;
    s_playSound = Handler("audio_play_sound");
    s_drawTextColour = Handler("draw_text_color");
    if (s_playSound != nullptr) Code_Function_ReplaceHandler("audio_play_sound", RecordPlaySound);
    else Fail("the audio built-in audio_play_sound is not registered");
    if (s_drawTextColour != nullptr) Code_Function_ReplaceHandler("draw_text_color", RecordKeyFace);
    s_drawText = Handler("draw_text");
    s_drawRectangle = Handler("draw_rectangle");
    if (s_drawText == nullptr || s_drawRectangle == nullptr) Fail("the built-ins draw_text and draw_rectangle are not registered");
    else {
        Code_Function_ReplaceHandler("draw_text", RecordText);
        Code_Function_ReplaceHandler("draw_rectangle", RecordRectangle);
    }
}

void PostQuit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

// --- the frame hook ---------------------------------------------------------------

void OnFrame() {
    if (!s_installed) Install();
    Record& r = Seen();
    ++r.frame;
    const int32_t room = Room();
    if (room != s_room) {
        s_room = room;
        r.roomFrames = 0;
        r.roomShot = false;
        if (room >= 0) {
            ++s_visits;
            std::printf("tour: frame %lld enters %s\n", static_cast<long long>(r.frame), RoomName(room));
        }
    }
    ++r.roomFrames;
    r.keyFaces = std::move(r.drawnFaces);
    r.drawnFaces.clear();
    if (s_done) return;
    if (r.frame > kFrameLimit) {
        Fail("the tour did not end within its frame limit");
        s_done = true;
        PostQuit();
        return;
    }
    HandFrame();
    if (!r.failures.empty()) {  // the first failure ends the tour: the rest would only follow from it
        s_done = true;
        HandClear();
        PostQuit();
        return;
    }
    if (Stages_Frame()) s_done = true;
}

}  // namespace

void Tour::Revisit() {
    ++s_visits;
    Seen().roomFrames = 0;
    Seen().roomShot = false;
    std::printf("tour: frame %lld starts %s again\n", static_cast<long long>(Seen().frame), RoomName(s_room));
}

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

// The runs by their names on the command line; each after the first starts
// from the save area the one before it left.
struct PartName {
    const char* name;
    Part part;
    const char* shotPrefix;  // after the layout's name
};
constexpr PartName kParts[] = {{"first-start", Part::FirstStart, ""},
                               {"first-game", Part::FirstGame, "_game"},
                               {"returning", Part::Returning, "_returning"},
                               {"replace", Part::Replace, "_replace"}};

int main(int argc, char** argv) {
    const PartName* part = nullptr;
    for (const PartName& p : kParts)
        if (argc >= 3 && std::strcmp(argv[2], p.name) == 0) part = &p;
    const bool continues = part != nullptr && part->part != Part::FirstStart;
    if (part == nullptr || argc != (continues ? 6 : 5)) {
        std::fprintf(stderr,
                     "usage: %s <landscape|portrait> first-start <screenshot folder> <work folder>\n"
                     "       %s <landscape|portrait> <first-game|returning|replace> <screenshot folder> <work folder> "
                     "<the previous run's work folder>\n",
                     argv[0], argv[0]);
        return 2;
    }
    s_layout = std::string(argv[1]) + part->shotPrefix;
    s_shotFolder = argv[3];
    const std::string work = argv[4];
    Stages_Select(part->part);
    // A fresh save area for a first start; any later run's is the one the run before it left.
    Support_DeleteFolderTree(work.c_str());
    mkdir(s_shotFolder.c_str(), 0755);
    mkdir(work.c_str(), 0755);
    Seen().saveFolder = work + "/save";
    if (continues) {
        std::error_code error;
        std::filesystem::copy(std::string(argv[5]) + "/save", Seen().saveFolder,
                              std::filesystem::copy_options::recursive, error);
        if (error) {
            std::fprintf(stderr, "tour: the previous run's save area %s/save could not be copied: %s\n", argv[5],
                         error.message().c_str());
            return 1;
        }
    }
    mkdir(Seen().saveFolder.c_str(), 0755);
    if (part->part == Part::Returning && !Stages_FillPlaces()) {
        std::fprintf(stderr, "tour: the returning player's settings file could not be given twenty players\n");
        return 1;
    }
    setenv("XDG_DATA_HOME", Seen().saveFolder.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (work + "/config").c_str(), 1);
    const std::string log = work + "/tour.log";

    g_FrameHooks.beginFrame = OnFrame;
    g_FrameTimer.now = FakeNow;
    g_FrameTimer.sleepMilliseconds = FakeSleep;
    GameData_SetLinkRecordProvider(Game_GetLinkRecordProvider());
    char arg0[] = "tessarin", arg1[] = "-debugoutput";
    std::string logArg = log;
    char* args[] = {arg0, arg1, logArg.data(), nullptr};
    const int code = Playforge_Main(3, args);

    if (code != 0) Fail("the game ended with exit status " + std::to_string(code));
    if (!Stages_Finished()) Fail("the tour stopped before its last stage");
    const std::string text = ReadAll(log);
    if (text.empty()) Fail("the log " + log + " is empty");
    for (size_t at = text.find("ERROR!!! ::"); at != std::string::npos; at = text.find("ERROR!!! ::", at + 1))
        Fail("the log has an error line: " + text.substr(at, text.find('\n', at) - at));
    for (const std::string& s : Seen().skipped) std::printf("tour: SKIPPED %s\n", s.c_str());
    std::printf("%zu passed, %zu failed\n", Seen().failures.empty() ? size_t{1} : size_t{0},
                Seen().failures.empty() ? size_t{0} : size_t{1});
    for (const std::string& f : Seen().failures) std::printf("tour: FAILED %s\n", f.c_str());
    return Seen().failures.empty() ? 0 : 1;
}

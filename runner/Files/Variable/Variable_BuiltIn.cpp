// The built-in variable table: registration in the fixed id order, and the
// names the object model exposes on the global object.

#include "Files/Variable/Variable_BuiltIn.h"

#include <algorithm>
#include <cstring>

#include "Files/Instance/Instance_Services.h"
#include "Files/Variable/Variable_Accessors.h"

namespace {

constexpr auto Add = Variable_BuiltIn_Add;

// The global names, sorted by byte value: every name of the global registration
// except null, game_guid and working_directory, and four names registered among
// the instance variables.
constexpr const char* kGlobalNames[] = {
    "application_surface",
    "argument",
    "argument0",
    "argument1",
    "argument10",
    "argument11",
    "argument12",
    "argument13",
    "argument14",
    "argument15",
    "argument2",
    "argument3",
    "argument4",
    "argument5",
    "argument6",
    "argument7",
    "argument8",
    "argument9",
    "argument_count",
    "argument_relative",
    "async_load",
    "background_alpha",
    "background_blend",
    "background_color",
    "background_colour",
    "background_foreground",
    "background_height",
    "background_hspeed",
    "background_htiled",
    "background_index",
    "background_showcolor",
    "background_showcolour",
    "background_visible",
    "background_vspeed",
    "background_vtiled",
    "background_width",
    "background_x",
    "background_xscale",
    "background_y",
    "background_yscale",
    "browser_height",
    "browser_width",
    "caption_health",
    "caption_lives",
    "caption_score",
    "current_day",
    "current_hour",
    "current_minute",
    "current_month",
    "current_second",
    "current_time",
    "current_weekday",
    "current_year",
    "cursor_sprite",
    "debug_mode",
    "delta_time",
    "display_aa",
    "error_last",
    "error_occurred",
    "event_action",
    "event_number",
    "event_object",
    "event_type",
    "fps",
    "fps_real",
    "game_display_name",
    "game_id",
    "game_project_name",
    "game_save_id",
    "health",
    "instance_count",
    "instance_id",
    "keyboard_key",
    "keyboard_lastchar",
    "keyboard_lastkey",
    "keyboard_string",
    "lives",
    "mouse_button",
    "mouse_lastbutton",
    "mouse_x",
    "mouse_y",
    "os_browser",
    "os_device",
    "os_type",
    "os_version",
    "pointer_invalid",
    "pointer_null",
    "program_directory",
    "room",
    "room_caption",
    "room_first",
    "room_height",
    "room_last",
    "room_persistent",
    "room_speed",
    "room_width",
    "score",
    "secure_mode",
    "show_health",
    "show_lives",
    "show_score",
    "temp_directory",
    "transition_kind",
    "transition_steps",
    "undefined",
    "view_angle",
    "view_current",
    "view_enabled",
    "view_hborder",
    "view_hport",
    "view_hspeed",
    "view_hview",
    "view_object",
    "view_surface_id",
    "view_vborder",
    "view_visible",
    "view_vspeed",
    "view_wport",
    "view_wview",
    "view_xport",
    "view_xview",
    "view_yport",
    "view_yview",
    "webgl_enabled",
};
constexpr int32_t kGlobalNameCount = static_cast<int32_t>(sizeof kGlobalNames / sizeof kGlobalNames[0]);
static_assert(kGlobalNameCount == 124);

bool ByteLess(const char* a, const char* b) { return std::strcmp(a, b) < 0; }

}  // namespace

void Variable_BuiltIn_Init() {
    // A second start-up (tests) begins from an empty registry.
    if (g_BuiltinVariableCount > 0) Variable_BuiltIn_Free();
    Variable_BuiltIn_RegisterInstance();
    Variable_BuiltIn_RegisterGlobal();
    g_InstanceServices.builtinVariableIsGlobal = Variable_BuiltIn_IsGlobal;
}

bool Variable_BuiltIn_IsGlobal(const char* name) {
    if (name == nullptr) return false;
    return std::binary_search(kGlobalNames, kGlobalNames + kGlobalNameCount, name, ByteLess);
}

const char* const* Variable_BuiltIn_GlobalNames(int32_t* count) {
    if (count != nullptr) *count = kGlobalNameCount;
    return kGlobalNames;
}

// Ids 0 to 82. Per line: id, then the stored form or rule.
void Variable_BuiltIn_RegisterInstance() {
    Add("x", GV_X, SV_X);                                              //   0 single; moves the instance
    Add("y", GV_Y, SV_Y);                                              //   1 single; moves the instance
    Add("xprevious", GV_XPrevious, SV_XPrevious);                      //   2 single
    Add("yprevious", GV_YPrevious, SV_YPrevious);                      //   3 single
    Add("xstart", GV_XStart, SV_XStart);                               //   4 single
    Add("ystart", GV_YStart, SV_YStart);                               //   5 single
    Add("hspeed", GV_HSpeed, SV_HSpeed);                               //   6 single; recomputes direction, speed
    Add("vspeed", GV_VSpeed, SV_VSpeed);                               //   7 single; recomputes direction, speed
    Add("direction", GV_Direction, SV_Direction);                      //   8 single degrees, wrapped into 0..360
    Add("speed", GV_Speed, SV_Speed);                                  //   9 single; recomputes hspeed, vspeed
    Add("friction", GV_Friction, SV_Friction);                         //  10 single
    Add("gravity", GV_Gravity, SV_Gravity);                            //  11 single
    Add("gravity_direction", GV_GravityDirection, SV_GravityDirection); //  12 not wrapped
    Add("object_index", GV_ObjectIndex, nullptr);                      //  13 int
    Add("id", GV_Id, nullptr);                                         //  14 int
    Add("alarm", GV_Alarm, SV_Alarm);                                  //  15 int[12]; other indices address 0
    Add("solid", GV_Solid, SV_Solid);                                  //  16 bool, non-zero rule
    Add("visible", GV_Visible, SV_Visible);                            //  17 bool, non-zero rule
    Add("persistent", GV_Persistent, SV_Persistent);                   //  18 bool, non-zero rule
    Add("depth", GV_Depth, SV_Depth);                                  //  19 single; queues a depth re-sort
    Add("bbox_left", GV_BBoxLeft, nullptr);                            //  20 int; recomputes a dirty box
    Add("bbox_right", GV_BBoxRight, nullptr);                          //  21 int
    Add("bbox_top", GV_BBoxTop, nullptr);                              //  22 int
    Add("bbox_bottom", GV_BBoxBottom, nullptr);                        //  23 int
    Add("sprite_index", GV_SpriteIndex, SV_SpriteIndex);               //  24 int; renews skeleton, box
    Add("image_index", GV_ImageIndex, SV_ImageIndex);                  //  25 single
    Add("image_single", GV_ImageSingle, SV_ImageSingle);               //  26 frame when image_speed is 0, else -1
    Add("image_number", GV_ImageNumber, nullptr);                      //  27 int frame count
    Add("sprite_width", GV_SpriteWidth, nullptr);                      //  28 width * image_xscale
    Add("sprite_height", GV_SpriteHeight, nullptr);                    //  29 height * image_yscale
    Add("sprite_xoffset", GV_SpriteXOffset, nullptr);                  //  30 origin x * image_xscale
    Add("sprite_yoffset", GV_SpriteYOffset, nullptr);                  //  31 origin y * image_yscale
    Add("image_xscale", GV_ImageXScale, SV_ImageXScale);               //  32 single
    Add("image_yscale", GV_ImageYScale, SV_ImageYScale);               //  33 single
    Add("image_angle", GV_ImageAngle, SV_ImageAngle);                  //  34 single degrees
    Add("image_alpha", GV_ImageAlpha, SV_ImageAlpha);                  //  35 single
    Add("image_blend", GV_ImageBlend, SV_ImageBlend);                  //  36 colour, reads unsigned
    Add("image_speed", GV_ImageSpeed, SV_ImageSpeed);                  //  37 single
    Add("mask_index", GV_MaskIndex, SV_MaskIndex);                     //  38 int
    Add("path_index", GV_PathIndex, nullptr);                          //  39 int
    Add("path_position", GV_PathPosition, SV_PathPosition);            //  40 single, clamped into 0..1
    Add("path_positionprevious", GV_PathPositionPrevious, SV_PathPositionPrevious); //  41 clamped
    Add("path_speed", GV_PathSpeed, SV_PathSpeed);                     //  42 single
    Add("path_scale", GV_PathScale, SV_PathScale);                     //  43 single
    Add("path_orientation", GV_PathOrientation, SV_PathOrientation);   //  44 single degrees
    Add("path_endaction", GV_PathEndAction, SV_PathEndAction);         //  45 int
    Add("timeline_index", GV_TimelineIndex, SV_TimelineIndex);         //  46 int
    Add("timeline_position", GV_TimelinePosition, SV_TimelinePosition); //  47 single
    Add("timeline_speed", GV_TimelineSpeed, SV_TimelineSpeed);         //  48 single
    Add("timeline_running", GV_TimelineRunning, SV_TimelineRunning);   //  49 bool, at-least-one rule
    Add("timeline_loop", GV_TimelineLoop, SV_TimelineLoop);            //  50 bool, at-least-one rule
    Add("async_load", GV_AsyncLoad, nullptr);                          //  51 global: async event map, else -1
    Add("phy_rotation", GV_PhyRotation, SV_PhyRotation);               //  52 degrees
    Add("phy_position_x", GV_PhyPositionX, SV_PhyPositionX);           //  53 pixels
    Add("phy_position_y", GV_PhyPositionY, SV_PhyPositionY);           //  54 pixels
    Add("phy_angular_velocity", GV_PhyAngularVelocity, SV_PhyAngularVelocity); //  55 deg/s
    Add("phy_linear_velocity_x", GV_PhyLinearVelocityX, SV_PhyLinearVelocityX); //  56 px/s
    Add("phy_linear_velocity_y", GV_PhyLinearVelocityY, SV_PhyLinearVelocityY); //  57 px/s
    Add("phy_speed_x", GV_PhySpeedX, SV_PhySpeedX);                    //  58 pixels per step
    Add("phy_speed_y", GV_PhySpeedY, SV_PhySpeedY);                    //  59 pixels per step
    Add("phy_angular_damping", GV_PhyAngularDamping, SV_PhyAngularDamping); //  60 single
    Add("phy_linear_damping", GV_PhyLinearDamping, SV_PhyLinearDamping); //  61 single
    Add("phy_bullet", GV_PhyBullet, SV_PhyBullet);                     //  62 bool, more-than-half rule
    Add("phy_fixed_rotation", GV_PhyFixedRotation, SV_PhyFixedRotation); //  63 bool
    Add("phy_active", GV_PhyActive, SV_PhyActive);                     //  64 bool, more-than-half rule
    Add("phy_mass", GV_PhyMass, nullptr);                              //  65 single
    Add("phy_inertia", GV_PhyInertia, nullptr);                        //  66 single
    Add("phy_com_x", GV_PhyComX, nullptr);                             //  67 pixels
    Add("phy_com_y", GV_PhyComY, nullptr);                             //  68 pixels
    Add("phy_speed", GV_PhySpeed, nullptr);                            //  69 pixels per step
    Add("phy_dynamic", GV_PhyDynamic, nullptr);                        //  70 bool
    Add("phy_kinematic", GV_PhyKinematic, nullptr);                    //  71 bool
    Add("phy_sleeping", GV_PhySleeping, nullptr);                      //  72 bool
    Add("phy_position_xprevious", GV_PhyPositionXPrevious, nullptr);   //  73 pixels
    Add("phy_position_yprevious", GV_PhyPositionYPrevious, nullptr);   //  74 pixels
    Add("phy_collision_points", GV_PhyCollisionPoints, nullptr);       //  75 contacts
    Add("phy_collision_x", GV_PhyCollisionX, nullptr);                 //  76 [contact] pixels
    Add("phy_collision_y", GV_PhyCollisionY, nullptr);                 //  77 [contact] pixels
    Add("phy_col_normal_x", GV_PhyColNormalX, nullptr);                //  78 [contact]
    Add("phy_col_normal_y", GV_PhyColNormalY, nullptr);                //  79 [contact]
    Add("display_aa", GV_DisplayAA, nullptr);                          //  80 global: multisample mask
    Add("delta_time", GV_DeltaTime, nullptr);                          //  81 global: microseconds between steps
    Add("webgl_enabled", GV_WebGLEnabled, nullptr);                    //  82 global: 1
}

// Ids 83 to 205.
void Variable_BuiltIn_RegisterGlobal() {
    Add("argument_relative", GV_ArgumentRelative, nullptr);            //  83 bool
    Add("argument", GV_Argument, SV_Argument);                         //  84 [0..count-1], else fatal
    Add("argument0", GV_Argument0, SV_Argument0);                      //  85 value; an index addresses its array
    Add("argument1", GV_Argument1, SV_Argument1);                      //  86
    Add("argument2", GV_Argument2, SV_Argument2);                      //  87
    Add("argument3", GV_Argument3, SV_Argument3);                      //  88
    Add("argument4", GV_Argument4, SV_Argument4);                      //  89
    Add("argument5", GV_Argument5, SV_Argument5);                      //  90
    Add("argument6", GV_Argument6, SV_Argument6);                      //  91
    Add("argument7", GV_Argument7, SV_Argument7);                      //  92
    Add("argument8", GV_Argument8, SV_Argument8);                      //  93
    Add("argument9", GV_Argument9, SV_Argument9);                      //  94
    Add("argument10", GV_Argument10, SV_Argument10);                   //  95
    Add("argument11", GV_Argument11, SV_Argument11);                   //  96
    Add("argument12", GV_Argument12, SV_Argument12);                   //  97
    Add("argument13", GV_Argument13, SV_Argument13);                   //  98
    Add("argument14", GV_Argument14, SV_Argument14);                   //  99
    Add("argument15", GV_Argument15, SV_Argument15);                   // 100
    Add("argument_count", GV_ArgumentCount, nullptr);                  // 101 int
    Add("debug_mode", GV_DebugMode, nullptr);                          // 102 bool
    Add("pointer_invalid", GV_PointerInvalid, nullptr);                // 103 ptr -1
    Add("pointer_null", GV_PointerNull, nullptr);                      // 104 ptr 0
    Add("undefined", GV_Undefined, nullptr);                           // 105 undefined
    Add("null", GV_Null, nullptr);                                     // 106 null
    Add("room", GV_Room, SV_Room);                                     // 107 int; asks for a room change
    Add("room_first", GV_RoomFirst, nullptr);                          // 108 int
    Add("room_last", GV_RoomLast, nullptr);                            // 109 int
    Add("transition_kind", GV_TransitionKind, SV_TransitionKind);      // 110 int; always set back to 0
    Add("transition_steps", GV_TransitionSteps, SV_TransitionSteps);   // 111 0; writes ignored
    Add("score", GV_Score, SV_Score);                                  // 112 int
    Add("lives", GV_Lives, SV_Lives);                                  // 113 int; ev_no_more_lives on running out
    Add("health", GV_Health, SV_Health);                               // 114 real; ev_no_more_health on running out
    Add("game_id", GV_GameId, nullptr);                                // 115 int
    Add("game_guid", GV_GameGuid, nullptr);                            // 116 string, empty
    Add("game_display_name", GV_GameDisplayName, nullptr);             // 117 string
    Add("game_project_name", GV_GameProjectName, nullptr);             // 118 string
    Add("game_save_id", GV_GameSaveId, nullptr);                       // 119 string: save folder with trailing /
    Add("working_directory", GV_WorkingDirectory, nullptr);            // 120 string
    Add("temp_directory", GV_TempDirectory, nullptr);                  // 121 string
    Add("program_directory", GV_ProgramDirectory, nullptr);            // 122 string
    Add("instance_count", GV_InstanceCount, nullptr);                  // 123 int
    Add("instance_id", GV_InstanceId, nullptr);                        // 124 [0..instance_count-1], else noone
    Add("room_width", GV_RoomWidth, SV_RoomWidth);                     // 125 int
    Add("room_height", GV_RoomHeight, SV_RoomHeight);                  // 126 int
    Add("room_caption", GV_RoomCaption, SV_RoomCaption);               // 127 string
    Add("room_speed", GV_RoomSpeed, SV_RoomSpeed);                     // 128 int >= 1
    Add("room_persistent", GV_RoomPersistent, SV_RoomPersistent);      // 129 bool, at-least-one rule
    Add("background_color", GV_BackgroundColor, SV_BackgroundColor);   // 130 colour, reads unsigned
    Add("background_showcolor", GV_BackgroundShowColor, SV_BackgroundShowColor); // 131 bool
    Add("background_colour", GV_BackgroundColor, SV_BackgroundColor);  // 132 alias
    Add("background_showcolour", GV_BackgroundShowColor, SV_BackgroundShowColor); // 133 alias
    Add("background_visible", GV_BackgroundVisible, SV_BackgroundVisible); // 134 [slot] bool
    Add("background_foreground", GV_BackgroundForeground, SV_BackgroundForeground); // 135 [slot] bool
    Add("background_index", GV_BackgroundIndex, SV_BackgroundIndex);   // 136 [slot] int
    Add("background_x", GV_BackgroundX, SV_BackgroundX);               // 137 [slot] single
    Add("background_y", GV_BackgroundY, SV_BackgroundY);               // 138 [slot] single
    Add("background_width", GV_BackgroundWidth, nullptr);              // 139 [slot] int
    Add("background_height", GV_BackgroundHeight, nullptr);            // 140 [slot] int
    Add("background_htiled", GV_BackgroundHTiled, SV_BackgroundHTiled); // 141 [slot] bool
    Add("background_vtiled", GV_BackgroundVTiled, SV_BackgroundVTiled); // 142 [slot] bool
    Add("background_xscale", GV_BackgroundXScale, SV_BackgroundXScale); // 143 [slot] single
    Add("background_yscale", GV_BackgroundYScale, SV_BackgroundYScale); // 144 [slot] single
    Add("background_hspeed", GV_BackgroundHSpeed, SV_BackgroundHSpeed); // 145 [slot] single
    Add("background_vspeed", GV_BackgroundVSpeed, SV_BackgroundVSpeed); // 146 [slot] single
    Add("background_blend", GV_BackgroundBlend, SV_BackgroundBlend);   // 147 [slot] colour, reads signed
    Add("background_alpha", GV_BackgroundAlpha, SV_BackgroundAlpha);   // 148 [slot] single
    Add("view_enabled", GV_ViewEnabled, SV_ViewEnabled);               // 149 bool
    Add("view_current", GV_ViewCurrent, nullptr);                      // 150 int
    Add("view_visible", GV_ViewVisible, SV_ViewVisible);               // 151 [slot] bool
    Add("view_xview", GV_ViewXView, SV_ViewXView);                     // 152 [slot] single
    Add("view_yview", GV_ViewYView, SV_ViewYView);                     // 153 [slot] single
    Add("view_wview", GV_ViewWView, SV_ViewWView);                     // 154 [slot] single
    Add("view_hview", GV_ViewHView, SV_ViewHView);                     // 155 [slot] single
    Add("view_xport", GV_ViewXPort, SV_ViewXPort);                     // 156 [slot] int
    Add("view_yport", GV_ViewYPort, SV_ViewYPort);                     // 157 [slot] int
    Add("view_wport", GV_ViewWPort, SV_ViewWPort);                     // 158 [slot] int
    Add("view_hport", GV_ViewHPort, SV_ViewHPort);                     // 159 [slot] int
    Add("view_angle", GV_ViewAngle, SV_ViewAngle);                     // 160 [slot] single degrees
    Add("view_hborder", GV_ViewHBorder, SV_ViewHBorder);               // 161 [slot] int
    Add("view_vborder", GV_ViewVBorder, SV_ViewVBorder);               // 162 [slot] int
    Add("view_hspeed", GV_ViewHSpeed, SV_ViewHSpeed);                  // 163 [slot] int
    Add("view_vspeed", GV_ViewVSpeed, SV_ViewVSpeed);                  // 164 [slot] int
    Add("view_object", GV_ViewObject, SV_ViewObject);                  // 165 [slot] int
    Add("view_surface_id", GV_ViewSurfaceId, SV_ViewSurfaceId);        // 166 [slot] int
    Add("mouse_x", GV_MouseX, nullptr);                                // 167 int, room coordinates
    Add("mouse_y", GV_MouseY, nullptr);                                // 168 int, room coordinates
    Add("mouse_button", GV_MouseButton, SV_MouseButton);               // 169 int
    Add("mouse_lastbutton", GV_MouseLastButton, SV_MouseLastButton);   // 170 int
    Add("keyboard_key", GV_KeyboardKey, SV_KeyboardKey);               // 171 int
    Add("keyboard_lastkey", GV_KeyboardLastKey, SV_KeyboardLastKey);   // 172 int
    Add("keyboard_lastchar", GV_KeyboardLastChar, SV_KeyboardLastChar); // 173 string of one character
    Add("keyboard_string", GV_KeyboardString, SV_KeyboardString);      // 174 string
    Add("cursor_sprite", GV_CursorSprite, SV_CursorSprite);            // 175 int
    Add("show_score", GV_ShowScore, SV_ShowScore);                     // 176 bool; puts the captions in use
    Add("show_lives", GV_ShowLives, SV_ShowLives);                     // 177 bool
    Add("show_health", GV_ShowHealth, SV_ShowHealth);                  // 178 bool
    Add("caption_score", GV_CaptionScore, SV_CaptionScore);            // 179 string
    Add("caption_lives", GV_CaptionLives, SV_CaptionLives);            // 180 string
    Add("caption_health", GV_CaptionHealth, SV_CaptionHealth);         // 181 string
    Add("fps", GV_Fps, nullptr);                                       // 182 int
    Add("fps_real", GV_FpsReal, nullptr);                              // 183 single
    Add("current_time", GV_CurrentTime, nullptr);                      // 184 milliseconds since start
    Add("current_year", GV_CurrentYear, nullptr);                      // 185
    Add("current_month", GV_CurrentMonth, nullptr);                    // 186
    Add("current_day", GV_CurrentDay, nullptr);                        // 187
    Add("current_weekday", GV_CurrentWeekday, nullptr);                // 188
    Add("current_hour", GV_CurrentHour, nullptr);                      // 189
    Add("current_minute", GV_CurrentMinute, nullptr);                  // 190
    Add("current_second", GV_CurrentSecond, nullptr);                  // 191
    Add("event_type", GV_EventType, nullptr);                          // 192 int
    Add("event_number", GV_EventNumber, nullptr);                      // 193 int
    Add("event_object", GV_EventObject, nullptr);                      // 194 int
    Add("event_action", GV_EventAction, nullptr);                      // 195 0
    Add("secure_mode", GV_SecureMode, nullptr);                        // 196 0
    Add("error_occurred", GV_ErrorOccurred, SV_ErrorOccurred);         // 197 bool, half-or-more rule
    Add("error_last", GV_ErrorLast, SV_ErrorLast);                     // 198 string
    Add("application_surface", GV_ApplicationSurface, nullptr);        // 199 int
    Add("os_type", GV_OsType, nullptr);                                // 200 0
    Add("os_device", GV_OsDevice, nullptr);                            // 201 -1
    Add("os_version", GV_OsVersion, nullptr);                          // 202 major * 65536 + minor
    Add("os_browser", GV_OsBrowser, nullptr);                          // 203 -1
    Add("browser_width", GV_BrowserWidth, nullptr);                    // 204 back buffer width
    Add("browser_height", GV_BrowserHeight, nullptr);                  // 205 back buffer height
}

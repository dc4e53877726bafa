/*
 * Converts script values to and from the numbers and flags behind the built-in variables, and
 * declares the functions that read and write them. A setter's argument is reduced to a double
 * first; the single, integer and boolean helpers build on that one conversion, so a non-number
 * counts as 0 in all of them. Number getters can finish through Variable_ResultReal. The macro
 * gives each accessor the same signature, which lets Variable_BuiltIn.cpp hand them to
 * Variable_BuiltIn_Add by name, instance variables first and globals second, with nullptr in place
 * of a setter for variables that have none.
 */
#pragma once
// Inside the built-in variables: the conversions every accessor shares and the
// accessors of each family, registered by Variable_BuiltIn.cpp.
//
// GV_* are getters, SV_* setters, all `BuiltinVariableAccessor`s. Instance
// accessors return false for a null self (the caller resolves the target).

#include <cstdint>

#include "Files/Code/Code_Conversion.h"
#include "Files/Code/Code_Numbers.h"
#include "Files/Code/Code_Value.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Instance/Instance_Class.h"

// --- conventions ---

// A getter's number result: what the value held is released, its flags word kept.
inline bool Variable_ResultReal(ScriptValue* value, double d) {
    // The old content is released before kind and real are overwritten, since afterwards nothing
    // would refer to it any more. A value that is already a real skips this step.
    if (value->Kind() != VALUE_REAL && value->NeedsRelease()) ScriptValue_Free(value);
    value->kind = VALUE_REAL;
    value->real = d;
    // The constant true lets a getter end with a single return of this call.
    return true;
}

// The number a setter stores: reals and bools as they are, the integer kinds
// widened; a value of any other kind counts as 0.
inline double Variable_ArgReal(const ScriptValue* value) { return ScriptValue_NumberOrZero(value); }

// Single-precision targets.
inline float Variable_ArgSingle(const ScriptValue* value) { return Number_ToSingle(Variable_ArgReal(value)); }
// Integer targets of instances: narrowed to single precision, then rounded (halves to even).
inline int32_t Variable_ArgIntSingle(const ScriptValue* value) {
    // The detour through single precision loses whole numbers above 2^24: 16777217 becomes
    // 16777216 here, while Variable_ArgInt keeps 16777217. The two are therefore not
    // interchangeable.
    return Instance_Nearest(static_cast<double>(Variable_ArgSingle(value)));
}
// Integer targets of the globals: the double rounded.
inline int32_t Variable_ArgInt(const ScriptValue* value) { return Instance_Nearest(Variable_ArgReal(value)); }

// The boolean write rules.
inline bool Variable_RuleNonZero(const ScriptValue* value) { return Variable_ArgIntSingle(value) != 0; }
// Rounding comes first, so 0.6 becomes 1 and is true, while 0.5 rounds to the even 0 and is false.
// Negative numbers are false here, although -1 is true under the non-zero rule.
inline bool Variable_RuleAtLeastOne(const ScriptValue* value) { return Variable_ArgInt(value) > 0; }
// Tests the double without rounding: 0.5 is true and 0.49 is false.
inline bool Variable_RuleHalfOrMore(const ScriptValue* value) { return Variable_ArgReal(value) >= 0.5; }
// Differs from the rule above only at exactly 0.5, which is false here.
inline bool Variable_RuleMoreThanHalf(const ScriptValue* value) { return Variable_ArgReal(value) > 0.5; }

// An index in 0 .. count-1, or 0 for any other (the no-index value included).
inline int32_t Variable_ClampIndex(int32_t index, int32_t count) { return (index >= 0 && index < count) ? index : 0; }

// Declares or defines an accessor; not every accessor uses every parameter.
#define VARIABLE_ACCESSOR(name) \
    bool name([[maybe_unused]] CInstance* self, [[maybe_unused]] int32_t index, [[maybe_unused]] ScriptValue* value)

// --- instance position and motion (Variable_Instance.cpp) ---
VARIABLE_ACCESSOR(GV_X); VARIABLE_ACCESSOR(SV_X);
// Getter and setter have the same type, so swapping them in a registration call would still
// compile; the GV_ and SV_ prefixes are the only guard.
VARIABLE_ACCESSOR(GV_Y); VARIABLE_ACCESSOR(SV_Y);
VARIABLE_ACCESSOR(GV_XPrevious); VARIABLE_ACCESSOR(SV_XPrevious);
VARIABLE_ACCESSOR(GV_YPrevious); VARIABLE_ACCESSOR(SV_YPrevious);
VARIABLE_ACCESSOR(GV_XStart); VARIABLE_ACCESSOR(SV_XStart);
VARIABLE_ACCESSOR(GV_YStart); VARIABLE_ACCESSOR(SV_YStart);
// The registration table notes that writing hspeed or vspeed recomputes direction and speed, and
// that writing speed recomputes the two components, so these four describe one motion and must
// stay in step.
VARIABLE_ACCESSOR(GV_HSpeed); VARIABLE_ACCESSOR(SV_HSpeed);
VARIABLE_ACCESSOR(GV_VSpeed); VARIABLE_ACCESSOR(SV_VSpeed);
VARIABLE_ACCESSOR(GV_Direction); VARIABLE_ACCESSOR(SV_Direction);
VARIABLE_ACCESSOR(GV_Speed); VARIABLE_ACCESSOR(SV_Speed);
VARIABLE_ACCESSOR(GV_Friction); VARIABLE_ACCESSOR(SV_Friction);
VARIABLE_ACCESSOR(GV_Gravity); VARIABLE_ACCESSOR(SV_Gravity);
// The table marks this angle as not wrapped, unlike direction, which it gives as wrapped into
// 0..360.
VARIABLE_ACCESSOR(GV_GravityDirection); VARIABLE_ACCESSOR(SV_GravityDirection);

// --- instance identity, alarm, flags, depth, path, timeline (Variable_Instance.cpp) ---
VARIABLE_ACCESSOR(GV_ObjectIndex);
// Like object_index, id is registered with nullptr as its setter.
VARIABLE_ACCESSOR(GV_Id);
// The index selects one of 12 alarms by the table's note, and any other index addresses alarm 0.
// That is the behaviour of Variable_ClampIndex with a count of 12: 11 stays 11, while 12 and -1
// become 0.
VARIABLE_ACCESSOR(GV_Alarm); VARIABLE_ACCESSOR(SV_Alarm);
// The table gives solid, visible and persistent the non-zero rule, under which 0.4 rounds to 0 and
// is false, but -1 is true.
VARIABLE_ACCESSOR(GV_Solid); VARIABLE_ACCESSOR(SV_Solid);
VARIABLE_ACCESSOR(GV_Visible); VARIABLE_ACCESSOR(SV_Visible);
VARIABLE_ACCESSOR(GV_Persistent); VARIABLE_ACCESSOR(SV_Persistent);
VARIABLE_ACCESSOR(GV_Depth); VARIABLE_ACCESSOR(SV_Depth);
// The path index has no setter, whereas the other path variables below can be written.
VARIABLE_ACCESSOR(GV_PathIndex);
VARIABLE_ACCESSOR(GV_PathPosition); VARIABLE_ACCESSOR(SV_PathPosition);
VARIABLE_ACCESSOR(GV_PathPositionPrevious); VARIABLE_ACCESSOR(SV_PathPositionPrevious);
VARIABLE_ACCESSOR(GV_PathSpeed); VARIABLE_ACCESSOR(SV_PathSpeed);
VARIABLE_ACCESSOR(GV_PathScale); VARIABLE_ACCESSOR(SV_PathScale);
VARIABLE_ACCESSOR(GV_PathOrientation); VARIABLE_ACCESSOR(SV_PathOrientation);
VARIABLE_ACCESSOR(GV_PathEndAction); VARIABLE_ACCESSOR(SV_PathEndAction);
VARIABLE_ACCESSOR(GV_TimelineIndex); VARIABLE_ACCESSOR(SV_TimelineIndex);
VARIABLE_ACCESSOR(GV_TimelinePosition); VARIABLE_ACCESSOR(SV_TimelinePosition);
VARIABLE_ACCESSOR(GV_TimelineSpeed); VARIABLE_ACCESSOR(SV_TimelineSpeed);
// The table lists the at-least-one rule for the two timeline flags, so writing -1 switches them
// off, while the same -1 would switch solid on.
VARIABLE_ACCESSOR(GV_TimelineRunning); VARIABLE_ACCESSOR(SV_TimelineRunning);
VARIABLE_ACCESSOR(GV_TimelineLoop); VARIABLE_ACCESSOR(SV_TimelineLoop);

// --- instance sprite, image, mask, bounding box (Variable_Image.cpp) ---
VARIABLE_ACCESSOR(GV_BBoxLeft);
// The four box edges are registered without setters; a script moves the box only through other
// variables, such as position, sprite or scale.
VARIABLE_ACCESSOR(GV_BBoxRight);
VARIABLE_ACCESSOR(GV_BBoxTop);
VARIABLE_ACCESSOR(GV_BBoxBottom);
VARIABLE_ACCESSOR(GV_SpriteIndex); VARIABLE_ACCESSOR(SV_SpriteIndex);
VARIABLE_ACCESSOR(GV_ImageIndex); VARIABLE_ACCESSOR(SV_ImageIndex);
// By the table, this reads as the frame while image_speed is 0 and as -1 otherwise, so its result
// depends on a second variable.
VARIABLE_ACCESSOR(GV_ImageSingle); VARIABLE_ACCESSOR(SV_ImageSingle);
// The frame count and the four sprite measures after it are registered without setters. The table
// describes the measures as scaled: a width of 32 with an image_xscale of 2 reads as 64.
VARIABLE_ACCESSOR(GV_ImageNumber);
VARIABLE_ACCESSOR(GV_SpriteWidth);
VARIABLE_ACCESSOR(GV_SpriteHeight);
VARIABLE_ACCESSOR(GV_SpriteXOffset);
VARIABLE_ACCESSOR(GV_SpriteYOffset);
VARIABLE_ACCESSOR(GV_ImageXScale); VARIABLE_ACCESSOR(SV_ImageXScale);
VARIABLE_ACCESSOR(GV_ImageYScale); VARIABLE_ACCESSOR(SV_ImageYScale);
VARIABLE_ACCESSOR(GV_ImageAngle); VARIABLE_ACCESSOR(SV_ImageAngle);
VARIABLE_ACCESSOR(GV_ImageAlpha); VARIABLE_ACCESSOR(SV_ImageAlpha);
VARIABLE_ACCESSOR(GV_ImageBlend); VARIABLE_ACCESSOR(SV_ImageBlend);
VARIABLE_ACCESSOR(GV_ImageSpeed); VARIABLE_ACCESSOR(SV_ImageSpeed);
VARIABLE_ACCESSOR(GV_MaskIndex); VARIABLE_ACCESSOR(SV_MaskIndex);

// --- instance physics (Variable_Physics.cpp) ---
VARIABLE_ACCESSOR(GV_PhyRotation); VARIABLE_ACCESSOR(SV_PhyRotation);
VARIABLE_ACCESSOR(GV_PhyPositionX); VARIABLE_ACCESSOR(SV_PhyPositionX);
VARIABLE_ACCESSOR(GV_PhyPositionY); VARIABLE_ACCESSOR(SV_PhyPositionY);
VARIABLE_ACCESSOR(GV_PhyAngularVelocity); VARIABLE_ACCESSOR(SV_PhyAngularVelocity);
VARIABLE_ACCESSOR(GV_PhyLinearVelocityX); VARIABLE_ACCESSOR(SV_PhyLinearVelocityX);
VARIABLE_ACCESSOR(GV_PhyLinearVelocityY); VARIABLE_ACCESSOR(SV_PhyLinearVelocityY);
// The table measures the phy_speed pair in pixels per step and the linear velocity pair above in
// pixels per second, so the same motion reads as different numbers in the two.
VARIABLE_ACCESSOR(GV_PhySpeedX); VARIABLE_ACCESSOR(SV_PhySpeedX);
VARIABLE_ACCESSOR(GV_PhySpeedY); VARIABLE_ACCESSOR(SV_PhySpeedY);
VARIABLE_ACCESSOR(GV_PhyAngularDamping); VARIABLE_ACCESSOR(SV_PhyAngularDamping);
VARIABLE_ACCESSOR(GV_PhyLinearDamping); VARIABLE_ACCESSOR(SV_PhyLinearDamping);
// Listed with the more-than-half rule, as is phy_active, so a written 0.5 leaves the flag false.
VARIABLE_ACCESSOR(GV_PhyBullet); VARIABLE_ACCESSOR(SV_PhyBullet);
VARIABLE_ACCESSOR(GV_PhyFixedRotation); VARIABLE_ACCESSOR(SV_PhyFixedRotation);
VARIABLE_ACCESSOR(GV_PhyActive); VARIABLE_ACCESSOR(SV_PhyActive);
// From here to the end of the physics group the variables are registered without setters. That
// includes phy_speed, although its x and y parts can be written.
VARIABLE_ACCESSOR(GV_PhyMass);
VARIABLE_ACCESSOR(GV_PhyInertia);
VARIABLE_ACCESSOR(GV_PhyComX);
VARIABLE_ACCESSOR(GV_PhyComY);
VARIABLE_ACCESSOR(GV_PhySpeed);
VARIABLE_ACCESSOR(GV_PhyDynamic);
VARIABLE_ACCESSOR(GV_PhyKinematic);
VARIABLE_ACCESSOR(GV_PhySleeping);
VARIABLE_ACCESSOR(GV_PhyPositionXPrevious);
VARIABLE_ACCESSOR(GV_PhyPositionYPrevious);
VARIABLE_ACCESSOR(GV_PhyCollisionPoints);
// The collision point and normal getters take a contact number as index; phy_collision_points
// gives the number of contacts.
VARIABLE_ACCESSOR(GV_PhyCollisionX);
VARIABLE_ACCESSOR(GV_PhyCollisionY);
VARIABLE_ACCESSOR(GV_PhyColNormalX);
VARIABLE_ACCESSOR(GV_PhyColNormalY);

// --- room, score, caption, run state (Variable_Global.cpp) ---
VARIABLE_ACCESSOR(GV_AsyncLoad);
// This getter, GV_DeltaTime, GV_WebGLEnabled and GV_AsyncLoad are registered by
// Variable_BuiltIn_RegisterInstance, yet their names stand in the list of global names. Add
// receives no id, only its place in the order, so moving those calls to the global function would
// renumber the variables after them.
VARIABLE_ACCESSOR(GV_DisplayAA);
VARIABLE_ACCESSOR(GV_DeltaTime);
VARIABLE_ACCESSOR(GV_WebGLEnabled);
VARIABLE_ACCESSOR(GV_Room); VARIABLE_ACCESSOR(SV_Room);
VARIABLE_ACCESSOR(GV_RoomFirst);
VARIABLE_ACCESSOR(GV_RoomLast);
VARIABLE_ACCESSOR(GV_TransitionKind); VARIABLE_ACCESSOR(SV_TransitionKind);
// The table describes transition_steps as reading 0 and ignoring writes; the setter still exists,
// so an assignment finds a function to call.
VARIABLE_ACCESSOR(GV_TransitionSteps); VARIABLE_ACCESSOR(SV_TransitionSteps);
VARIABLE_ACCESSOR(GV_Score); VARIABLE_ACCESSOR(SV_Score);
VARIABLE_ACCESSOR(GV_Lives); VARIABLE_ACCESSOR(SV_Lives);
VARIABLE_ACCESSOR(GV_Health); VARIABLE_ACCESSOR(SV_Health);
VARIABLE_ACCESSOR(GV_InstanceCount);
// Takes an index, from 0 to instance_count - 1 according to the table, which gives noone for any
// other.
VARIABLE_ACCESSOR(GV_InstanceId);
VARIABLE_ACCESSOR(GV_RoomWidth); VARIABLE_ACCESSOR(SV_RoomWidth);
VARIABLE_ACCESSOR(GV_RoomHeight); VARIABLE_ACCESSOR(SV_RoomHeight);
VARIABLE_ACCESSOR(GV_RoomCaption); VARIABLE_ACCESSOR(SV_RoomCaption);
VARIABLE_ACCESSOR(GV_RoomSpeed); VARIABLE_ACCESSOR(SV_RoomSpeed);
VARIABLE_ACCESSOR(GV_RoomPersistent); VARIABLE_ACCESSOR(SV_RoomPersistent);
VARIABLE_ACCESSOR(GV_CursorSprite); VARIABLE_ACCESSOR(SV_CursorSprite);
VARIABLE_ACCESSOR(GV_ShowScore); VARIABLE_ACCESSOR(SV_ShowScore);
VARIABLE_ACCESSOR(GV_ShowLives); VARIABLE_ACCESSOR(SV_ShowLives);
VARIABLE_ACCESSOR(GV_ShowHealth); VARIABLE_ACCESSOR(SV_ShowHealth);
VARIABLE_ACCESSOR(GV_CaptionScore); VARIABLE_ACCESSOR(SV_CaptionScore);
VARIABLE_ACCESSOR(GV_CaptionLives); VARIABLE_ACCESSOR(SV_CaptionLives);
VARIABLE_ACCESSOR(GV_CaptionHealth); VARIABLE_ACCESSOR(SV_CaptionHealth);
VARIABLE_ACCESSOR(GV_Fps);
VARIABLE_ACCESSOR(GV_FpsReal);
VARIABLE_ACCESSOR(GV_SecureMode);
VARIABLE_ACCESSOR(GV_ApplicationSurface);

// --- game identity, folders, clock, platform (Variable_Game.cpp) ---
VARIABLE_ACCESSOR(GV_DebugMode);
VARIABLE_ACCESSOR(GV_GameId);
// game_guid is registered as a global but is missing from kGlobalNames, so
// Variable_BuiltIn_IsGlobal answers false for it. The same holds for working_directory and null.
VARIABLE_ACCESSOR(GV_GameGuid);
VARIABLE_ACCESSOR(GV_GameDisplayName);
VARIABLE_ACCESSOR(GV_GameProjectName);
VARIABLE_ACCESSOR(GV_GameSaveId);
VARIABLE_ACCESSOR(GV_WorkingDirectory);
VARIABLE_ACCESSOR(GV_TempDirectory);
VARIABLE_ACCESSOR(GV_ProgramDirectory);
// The clock, system and browser getters from here on have no setters, like the rest of this
// section.
VARIABLE_ACCESSOR(GV_CurrentTime);
VARIABLE_ACCESSOR(GV_CurrentYear);
VARIABLE_ACCESSOR(GV_CurrentMonth);
VARIABLE_ACCESSOR(GV_CurrentDay);
VARIABLE_ACCESSOR(GV_CurrentWeekday);
VARIABLE_ACCESSOR(GV_CurrentHour);
VARIABLE_ACCESSOR(GV_CurrentMinute);
VARIABLE_ACCESSOR(GV_CurrentSecond);
VARIABLE_ACCESSOR(GV_OsType);
VARIABLE_ACCESSOR(GV_OsDevice);
// The table packs the version as major * 65536 + minor, so 6.1 reads as 6 * 65536 + 1 = 393217.
VARIABLE_ACCESSOR(GV_OsVersion);
VARIABLE_ACCESSOR(GV_OsBrowser);
VARIABLE_ACCESSOR(GV_BrowserWidth);
VARIABLE_ACCESSOR(GV_BrowserHeight);

// --- backgrounds and views (Variable_View.cpp) ---
VARIABLE_ACCESSOR(GV_BackgroundColor); VARIABLE_ACCESSOR(SV_BackgroundColor);
// This pair serves two names, background_showcolor and background_showcolour, so both spellings
// reach the same functions and a change here affects both. The background colour pair is shared in
// the same way.
VARIABLE_ACCESSOR(GV_BackgroundShowColor); VARIABLE_ACCESSOR(SV_BackgroundShowColor);
VARIABLE_ACCESSOR(GV_BackgroundVisible); VARIABLE_ACCESSOR(SV_BackgroundVisible);
VARIABLE_ACCESSOR(GV_BackgroundForeground); VARIABLE_ACCESSOR(SV_BackgroundForeground);
VARIABLE_ACCESSOR(GV_BackgroundIndex); VARIABLE_ACCESSOR(SV_BackgroundIndex);
VARIABLE_ACCESSOR(GV_BackgroundX); VARIABLE_ACCESSOR(SV_BackgroundX);
VARIABLE_ACCESSOR(GV_BackgroundY); VARIABLE_ACCESSOR(SV_BackgroundY);
// Width and height have no setters, but the scales below do.
VARIABLE_ACCESSOR(GV_BackgroundWidth);
VARIABLE_ACCESSOR(GV_BackgroundHeight);
VARIABLE_ACCESSOR(GV_BackgroundHTiled); VARIABLE_ACCESSOR(SV_BackgroundHTiled);
VARIABLE_ACCESSOR(GV_BackgroundVTiled); VARIABLE_ACCESSOR(SV_BackgroundVTiled);
VARIABLE_ACCESSOR(GV_BackgroundXScale); VARIABLE_ACCESSOR(SV_BackgroundXScale);
VARIABLE_ACCESSOR(GV_BackgroundYScale); VARIABLE_ACCESSOR(SV_BackgroundYScale);
VARIABLE_ACCESSOR(GV_BackgroundHSpeed); VARIABLE_ACCESSOR(SV_BackgroundHSpeed);
VARIABLE_ACCESSOR(GV_BackgroundVSpeed); VARIABLE_ACCESSOR(SV_BackgroundVSpeed);
// The table has this colour read as signed and background_color as unsigned: with all 32 bits set,
// a signed read gives -1 and an unsigned one 4294967295.
VARIABLE_ACCESSOR(GV_BackgroundBlend); VARIABLE_ACCESSOR(SV_BackgroundBlend);
VARIABLE_ACCESSOR(GV_BackgroundAlpha); VARIABLE_ACCESSOR(SV_BackgroundAlpha);
VARIABLE_ACCESSOR(GV_ViewEnabled); VARIABLE_ACCESSOR(SV_ViewEnabled);
// The current view has no setter; view_visible and the variables after it take a slot as index.
VARIABLE_ACCESSOR(GV_ViewCurrent);
VARIABLE_ACCESSOR(GV_ViewVisible); VARIABLE_ACCESSOR(SV_ViewVisible);
VARIABLE_ACCESSOR(GV_ViewXView); VARIABLE_ACCESSOR(SV_ViewXView);
VARIABLE_ACCESSOR(GV_ViewYView); VARIABLE_ACCESSOR(SV_ViewYView);
VARIABLE_ACCESSOR(GV_ViewWView); VARIABLE_ACCESSOR(SV_ViewWView);
VARIABLE_ACCESSOR(GV_ViewHView); VARIABLE_ACCESSOR(SV_ViewHView);
// The table lists the port rectangle as integers and the view rectangle above as singles, so
// fractions survive only in the latter.
VARIABLE_ACCESSOR(GV_ViewXPort); VARIABLE_ACCESSOR(SV_ViewXPort);
VARIABLE_ACCESSOR(GV_ViewYPort); VARIABLE_ACCESSOR(SV_ViewYPort);
VARIABLE_ACCESSOR(GV_ViewWPort); VARIABLE_ACCESSOR(SV_ViewWPort);
VARIABLE_ACCESSOR(GV_ViewHPort); VARIABLE_ACCESSOR(SV_ViewHPort);
VARIABLE_ACCESSOR(GV_ViewAngle); VARIABLE_ACCESSOR(SV_ViewAngle);
VARIABLE_ACCESSOR(GV_ViewHBorder); VARIABLE_ACCESSOR(SV_ViewHBorder);
VARIABLE_ACCESSOR(GV_ViewVBorder); VARIABLE_ACCESSOR(SV_ViewVBorder);
VARIABLE_ACCESSOR(GV_ViewHSpeed); VARIABLE_ACCESSOR(SV_ViewHSpeed);
VARIABLE_ACCESSOR(GV_ViewVSpeed); VARIABLE_ACCESSOR(SV_ViewVSpeed);
VARIABLE_ACCESSOR(GV_ViewObject); VARIABLE_ACCESSOR(SV_ViewObject);
VARIABLE_ACCESSOR(GV_ViewSurfaceId); VARIABLE_ACCESSOR(SV_ViewSurfaceId);

// --- input, event, error, arguments, constants (Variable_Input.cpp) ---
VARIABLE_ACCESSOR(GV_MouseX);
// The mouse coordinates have no setters, while the button and keyboard variables that follow can
// be written.
VARIABLE_ACCESSOR(GV_MouseY);
VARIABLE_ACCESSOR(GV_MouseButton); VARIABLE_ACCESSOR(SV_MouseButton);
VARIABLE_ACCESSOR(GV_MouseLastButton); VARIABLE_ACCESSOR(SV_MouseLastButton);
VARIABLE_ACCESSOR(GV_KeyboardKey); VARIABLE_ACCESSOR(SV_KeyboardKey);
VARIABLE_ACCESSOR(GV_KeyboardLastKey); VARIABLE_ACCESSOR(SV_KeyboardLastKey);
VARIABLE_ACCESSOR(GV_KeyboardLastChar); VARIABLE_ACCESSOR(SV_KeyboardLastChar);
VARIABLE_ACCESSOR(GV_KeyboardString); VARIABLE_ACCESSOR(SV_KeyboardString);
// The four event getters are registered without setters.
VARIABLE_ACCESSOR(GV_EventType);
VARIABLE_ACCESSOR(GV_EventNumber);
VARIABLE_ACCESSOR(GV_EventObject);
VARIABLE_ACCESSOR(GV_EventAction);
// Listed with the half-or-more rule, so writing exactly 0.5 sets this flag, whereas it would not
// set phy_bullet.
VARIABLE_ACCESSOR(GV_ErrorOccurred); VARIABLE_ACCESSOR(SV_ErrorOccurred);
VARIABLE_ACCESSOR(GV_ErrorLast); VARIABLE_ACCESSOR(SV_ErrorLast);
VARIABLE_ACCESSOR(GV_ArgumentRelative);
VARIABLE_ACCESSOR(GV_ArgumentCount);
// The table calls an index outside 0..count-1 fatal here, so this pair must not fall back to
// element 0 as alarm does.
VARIABLE_ACCESSOR(GV_Argument); VARIABLE_ACCESSOR(SV_Argument);
// Each numbered argument has its own pair because an accessor is not told which name was used. A
// further one needs a declaration, a definition, an Add call and an entry in kGlobalNames at its
// byte-sorted place, where argument10 comes before argument2, and the static_assert on 124 names
// must follow.
VARIABLE_ACCESSOR(GV_Argument0); VARIABLE_ACCESSOR(SV_Argument0);
VARIABLE_ACCESSOR(GV_Argument1); VARIABLE_ACCESSOR(SV_Argument1);
VARIABLE_ACCESSOR(GV_Argument2); VARIABLE_ACCESSOR(SV_Argument2);
VARIABLE_ACCESSOR(GV_Argument3); VARIABLE_ACCESSOR(SV_Argument3);
VARIABLE_ACCESSOR(GV_Argument4); VARIABLE_ACCESSOR(SV_Argument4);
VARIABLE_ACCESSOR(GV_Argument5); VARIABLE_ACCESSOR(SV_Argument5);
VARIABLE_ACCESSOR(GV_Argument6); VARIABLE_ACCESSOR(SV_Argument6);
VARIABLE_ACCESSOR(GV_Argument7); VARIABLE_ACCESSOR(SV_Argument7);
VARIABLE_ACCESSOR(GV_Argument8); VARIABLE_ACCESSOR(SV_Argument8);
VARIABLE_ACCESSOR(GV_Argument9); VARIABLE_ACCESSOR(SV_Argument9);
VARIABLE_ACCESSOR(GV_Argument10); VARIABLE_ACCESSOR(SV_Argument10);
VARIABLE_ACCESSOR(GV_Argument11); VARIABLE_ACCESSOR(SV_Argument11);
VARIABLE_ACCESSOR(GV_Argument12); VARIABLE_ACCESSOR(SV_Argument12);
VARIABLE_ACCESSOR(GV_Argument13); VARIABLE_ACCESSOR(SV_Argument13);
VARIABLE_ACCESSOR(GV_Argument14); VARIABLE_ACCESSOR(SV_Argument14);
VARIABLE_ACCESSOR(GV_Argument15); VARIABLE_ACCESSOR(SV_Argument15);
// The constants from here on are registered without setters, so the registry gives scripts no
// function to change them.
VARIABLE_ACCESSOR(GV_PointerInvalid);
VARIABLE_ACCESSOR(GV_PointerNull);
VARIABLE_ACCESSOR(GV_Undefined);
VARIABLE_ACCESSOR(GV_Null);

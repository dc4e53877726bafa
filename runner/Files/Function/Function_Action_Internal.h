#pragma once
// What the two halves of the action library share.

#include <cstdint>
#include <string>

class CInstance;
struct ScriptValue;

namespace action {

bool Relative();
// v, or v added to base when the relative flag holds.
float Rel(float v, float base);
// Argument n as a single and as a 32-bit integer.
float F(const ScriptValue* args, int32_t n);
int32_t I(const ScriptValue* args, int32_t n);
// The result 1 for yes, 0 for no.
void SetResult(ScriptValue* result, bool yes);
// Argument n as an x or y, relative to the instance's position when the relative flag holds.
float RelX(const ScriptValue* args, int32_t n, const CInstance* self);
float RelY(const ScriptValue* args, int32_t n, const CInstance* self);
// Calls a registered built-in by name, for the actions that act as one.
void CallBuiltin(const char* name, CInstance* self, CInstance* other, ScriptValue* result, int32_t argc,
                 ScriptValue* args);
// The value's text with '#' as line breaks.
std::string HashText(const ScriptValue& value);

}  // namespace action

// The second half, registered after action_draw_variable: score, lives,
// health and captions, high scores, particles, CD audio, cursor, web page,
// full screen, snapshot, effects and drawing (action_set_score .. action_effect).
void FunctionAction_RegisterScoreToEffects();
// The action particle system and its type and emitter tables back to none.
void FunctionAction_ResetParticles();

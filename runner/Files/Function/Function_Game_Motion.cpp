// The motion-planning built-ins of the Game family: stepping and planning
// toward a goal around obstacles, and the grids of grid path finding.
//
// Spot tests: the plain forms pass all (-3) and their check-all flag, the
// object forms their object argument with check all set. A path argument must
// name a path ("Trying to assign to a non-existing path." otherwise, and no
// result).

#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Error.h"
#include "Files/Function/Function_Builtin.h"
#include "Files/Function/Function_Game.h"
#include "Files/Function/Function_Game_Internal.h"
#include "Files/Motion/Motion_GridTable.h"
#include "Files/Motion/Motion_Planning.h"
#include "Files/Path/Path_Main.h"
#include "Files/Run/Run_Commands.h"

namespace {

void SetTruth(ScriptValue* result, bool value) { ScriptValue_SetReal(result, value ? 1.0 : 0.0); }

// The path an argument names; null after the report.
CPath* PathArgument(const ScriptValue* args, int32_t n) {
    CPath* path = Path_Get(Arg_GetInt32(args, n));
    if (path == nullptr) Error_Report("Trying to assign to a non-existing path.", false);
    return path;
}

// --- steps and paths ---

using StepFn = bool (*)(CInstance*, double, double, double, int32_t, bool);

// (x, y, stepsize, checkall) -> 1 when the goal is reached.
template <StepFn kStep>
GAME_BUILTIN(F_MotionStep) {
    GAME_NEED_ARGS(4);
    SetTruth(result, kStep(self, Arg_GetReal(args, 0), Arg_GetReal(args, 1), Arg_GetReal(args, 2), kTargetAll,
                           Arg_GetBool(args, 3)));
}
// (x, y, stepsize, obj)
template <StepFn kStep>
GAME_BUILTIN(F_MotionStepObject) {
    GAME_NEED_ARGS(4);
    SetTruth(result, kStep(self, Arg_GetReal(args, 0), Arg_GetReal(args, 1), Arg_GetReal(args, 2),
                           Arg_GetInt32(args, 3), true));
}

// The spot test a path built-in's last argument gives: checkall, or the object of the object forms.
template <bool kObject>
int32_t SpotObject(const ScriptValue* args, int32_t n) {
    return kObject ? Arg_GetInt32(args, n) : kTargetAll;
}
template <bool kObject>
bool SpotCheckAll(const ScriptValue* args, int32_t n) {
    return kObject || Arg_GetBool(args, n);
}

// (path, xgoal, ygoal, stepsize, checkall or obj) -> 1 when a path to the goal was built.
template <bool kObject>
GAME_BUILTIN(F_LinearPath) {
    GAME_NEED_ARGS(5);
    if (CPath* path = PathArgument(args, 0))
        SetTruth(result, Motion_LinearPath(self, path, Arg_GetReal(args, 1), Arg_GetReal(args, 2), Arg_GetReal(args, 3),
                                           SpotObject<kObject>(args, 4), SpotCheckAll<kObject>(args, 4)));
}

// (path, xgoal, ygoal, stepsize, factor, checkall or obj)
template <bool kObject>
GAME_BUILTIN(F_PotentialPath) {
    GAME_NEED_ARGS(6);
    if (CPath* path = PathArgument(args, 0))
        SetTruth(result, Motion_PotentialPath(self, path, Arg_GetReal(args, 1), Arg_GetReal(args, 2),
                                              Arg_GetReal(args, 3), Arg_GetReal(args, 4), SpotObject<kObject>(args, 5),
                                              SpotCheckAll<kObject>(args, 5)));
}

// (maxrot, rotstep, ahead, onspot)
GAME_BUILTIN(F_PotentialSettings) {
    GAME_NEED_ARGS(4);
    Motion_PotentialSettings(Arg_GetReal(args, 0), Arg_GetReal(args, 1), Arg_GetReal(args, 2), Arg_GetBool(args, 3));
}

// --- grids ---

// (left, top, hcells, vcells, cellwidth, cellheight) -> id, -1 when refused
GAME_BUILTIN(F_GridCreate) {
    GAME_NEED_ARGS(6);
    ScriptValue_SetReal(result, MotionGrid_Create(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2),
                                                  Arg_GetInt32(args, 3), Arg_GetInt32(args, 4), Arg_GetInt32(args, 5)));
}

// (id)
template <void (*kGridOp)(int32_t)>
GAME_BUILTIN(F_GridById) {
    GAME_NEED_ARGS(1);
    kGridOp(Arg_GetInt32(args, 0));
}

// (id, h, v)
template <void (*kCellOp)(int32_t, int32_t, int32_t)>
GAME_BUILTIN(F_GridCell) {
    GAME_NEED_ARGS(3);
    kCellOp(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2));
}

// (id, x1, y1, x2, y2)
template <void (*kRectangleOp)(int32_t, int32_t, int32_t, int32_t, int32_t)>
GAME_BUILTIN(F_GridRectangle) {
    GAME_NEED_ARGS(5);
    kRectangleOp(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3),
                 Arg_GetInt32(args, 4));
}

// (id, h, v) -> 0 free, -1 forbidden or a bad id
GAME_BUILTIN(F_GridGetCell) {
    GAME_NEED_ARGS(3);
    ScriptValue_SetReal(result, MotionGrid_GetCell(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2)));
}

// (id, obj, prec): -1 self, -2 other, -3 every instance, an id, or an object's instances.
GAME_BUILTIN(F_GridAddInstances) {
    GAME_NEED_ARGS(3);
    const int32_t id = Arg_GetInt32(args, 0), target = Arg_GetInt32(args, 1);
    const bool precise = Arg_GetBool(args, 2);
    if (target == TARGET_SELF || target == TARGET_OTHER) {
        CInstance* one = target == TARGET_SELF ? self : other;
        if (one != nullptr) MotionGrid_AddInstance(id, one, precise);
        return;
    }
    WalkTarget(target, [&](CInstance* i) {
        MotionGrid_AddInstance(id, i, precise);
        return false;
    });
}

// (id, path, xstart, ystart, xgoal, ygoal, allowdiag) -> 1 when a path was found
GAME_BUILTIN(F_GridPath) {
    GAME_NEED_ARGS(7);
    CPath* path = PathArgument(args, 1);
    if (path == nullptr) return;
    SetTruth(result, MotionGrid_Path(Arg_GetInt32(args, 0), path, Arg_GetInt32(args, 2), Arg_GetInt32(args, 3),
                                     Arg_GetInt32(args, 4), Arg_GetInt32(args, 5), Arg_GetBool(args, 6)));
}

// (source, destination)
GAME_BUILTIN(F_GridToDsGrid) {
    GAME_NEED_ARGS(2);
    MotionGrid_ToDsGrid(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1));
}

}  // namespace

void Function_GameMotion_Register() {
    Code_Function_Add("mp_linear_step", F_MotionStep<Motion_LinearStep>, 4, false);                 // (x, y, stepsize, checkall)
    Code_Function_Add("mp_linear_path", F_LinearPath<false>, 5, false);                             // (path, xgoal, ygoal, stepsize, checkall)
    Code_Function_Add("mp_linear_step_object", F_MotionStepObject<Motion_LinearStep>, 4, false);    // (x, y, stepsize, obj)
    Code_Function_Add("mp_linear_path_object", F_LinearPath<true>, 5, false);                       // (path, xgoal, ygoal, stepsize, obj)
    Code_Function_Add("mp_potential_settings", F_PotentialSettings, 4, false);                      // (maxrot, rotstep, ahead, onspot)
    Code_Function_Add("mp_potential_step", F_MotionStep<Motion_PotentialStep>, 4, false);           // (x, y, stepsize, checkall)
    Code_Function_Add("mp_potential_path", F_PotentialPath<false>, 6, false);                       // (path, xgoal, ygoal, stepsize, factor, checkall)
    Code_Function_Add("mp_potential_step_object", F_MotionStepObject<Motion_PotentialStep>, 4, false);  // (x, y, stepsize, obj)
    Code_Function_Add("mp_potential_path_object", F_PotentialPath<true>, 6, false);                 // (path, xgoal, ygoal, stepsize, factor, obj)
    Code_Function_Add("mp_grid_create", F_GridCreate, 6, false);                           // (left, top, hcells, vcells, cellwidth, cellheight) -> id
    Code_Function_Add("mp_grid_destroy", F_GridById<MotionGrid_Destroy>, 1, false);        // (id)
    Code_Function_Add("mp_grid_clear_all", F_GridById<MotionGrid_ClearAll>, 1, false);     // (id)
    Code_Function_Add("mp_grid_clear_cell", F_GridCell<MotionGrid_ClearCell>, 3, false);   // (id, h, v)
    Code_Function_Add("mp_grid_clear_rectangle", F_GridRectangle<MotionGrid_ClearRectangle>, 5, false);  // (id, x1, y1, x2, y2)
    Code_Function_Add("mp_grid_add_cell", F_GridCell<MotionGrid_AddCell>, 3, false);      // (id, h, v)
    Code_Function_Add("mp_grid_get_cell", F_GridGetCell, 3, false);                        // (id, h, v) -> 0, -1
    Code_Function_Add("mp_grid_add_rectangle", F_GridRectangle<MotionGrid_AddRectangle>, 5, false);  // (id, x1, y1, x2, y2)
    Code_Function_Add("mp_grid_add_instances", F_GridAddInstances, 3, false);              // (id, obj, prec)
    Code_Function_Add("mp_grid_path", F_GridPath, 7, false);                               // (id, path, xstart, ystart, xgoal, ygoal, allowdiag)
    Code_Function_Add("mp_grid_draw", F_GridById<MotionGrid_Draw>, 1, false);              // (id)
    Code_Function_Add("mp_grid_to_ds_grid", F_GridToDsGrid, 2, false);                     // (source, destination)
}

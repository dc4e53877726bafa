// The path entries of the Resource family over the path table. Coordinates,
// speeds, angles and scales are read as floats, ids and point numbers as
// integers; changes to a missing path do nothing.

#include "Files/Code/Code_Arguments.h"
#include "Files/Code/Code_Error.h"
#include "Files/Function/Function_Resource_Internal.h"
#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Main.h"

namespace {

// Turns script calls on paths into calls on CPath objects or on the path table.
// Resource_RegisterPaths binds the script names to these built-ins; the two templates hold the
// lookup and null test once, and small adapter functions passed to them pick the arguments and the
// CPath method. Argument 0 is the path id for the built-ins that work on an existing path, and the
// remaining values start at argument 1. Creating, copying and deleting go through the Path_
// functions of the table, since they work with ids and not with one object.
CPath* PathArg(const ScriptValue* args) { return Path_Get(Arg_GetInt32(args, 0)); }

// A query of the path; -1 with no path.
template <double (*Get)(const CPath&, const ScriptValue*)>
GAME_BUILTIN(F_PathQuery) {
    // Get receives the whole argument array, so an adapter finds its own first value at args[1]. A
    // path coordinate can itself be -1, so a script that must tell that from a missing path has to
    // ask path_exists.
    const CPath* path = PathArg(args);
    ScriptValue_SetReal(result, path != nullptr ? Get(*path, args) : -1);
}

double Length(const CPath& p, const ScriptValue*) { return p.GetLength(); }
double Time(const CPath& p, const ScriptValue* args) { return Arg_GetReal(args, 1) * p.GetTime(); }
double Kind(const CPath& p, const ScriptValue*) { return p.GetKind(); }
double Precision(const CPath& p, const ScriptValue*) { return p.GetPrecision(); }
double Number(const CPath& p, const ScriptValue*) { return p.GetCount(); }
// The point number goes to GetPoint as the script gave it, so a number outside the path's points
// is for GetPoint to handle.
double PointX(const CPath& p, const ScriptValue* args) { return p.GetPoint(Arg_GetInt32(args, 1)).x; }
double PointY(const CPath& p, const ScriptValue* args) { return p.GetPoint(Arg_GetInt32(args, 1)).y; }
double PointSpeed(const CPath& p, const ScriptValue* args) { return p.GetPoint(Arg_GetInt32(args, 1)).speed; }
// Takes a position along the path, not a point number as PointX does, and keeps it as a double.
double X(const CPath& p, const ScriptValue* args) { return p.GetPosition(Arg_GetReal(args, 1)).x; }
double Y(const CPath& p, const ScriptValue* args) { return p.GetPosition(Arg_GetReal(args, 1)).y; }
double Speed(const CPath& p, const ScriptValue* args) { return p.GetPosition(Arg_GetReal(args, 1)).speed; }

// A change of the path; nothing with no path.
template <void (*Change)(CPath*, const ScriptValue*)>
GAME_BUILTIN(F_PathChange) {
    // Writes nothing to result, with or without a path.
    if (CPath* path = PathArg(args)) Change(path, args);
}

void SetKind(CPath* p, const ScriptValue* args) { p->SetKind(Arg_GetInt32(args, 1)); }
void SetClosed(CPath* p, const ScriptValue* args) { p->SetClosed(Arg_GetBool(args, 1)); }
void SetPrecision(CPath* p, const ScriptValue* args) { p->SetPrecision(Arg_GetInt32(args, 1)); }
void AddPoint(CPath* p, const ScriptValue* args) {
    // The order is x, y, speed, and the new point has no number, unlike in InsertPoint.
    p->AddPoint(Arg_GetFloat(args, 1), Arg_GetFloat(args, 2), Arg_GetFloat(args, 3));
}
void InsertPoint(CPath* p, const ScriptValue* args) {
    // The point number sits at args[1], which moves x, y and speed up by one compared with
    // AddPoint.
    p->InsertPoint(Arg_GetInt32(args, 1), Arg_GetFloat(args, 2), Arg_GetFloat(args, 3), Arg_GetFloat(args, 4));
}
void ChangePoint(CPath* p, const ScriptValue* args) {
    p->ChangePoint(Arg_GetInt32(args, 1), Arg_GetFloat(args, 2), Arg_GetFloat(args, 3), Arg_GetFloat(args, 4));
}
void DeletePoint(CPath* p, const ScriptValue* args) { p->DeletePoint(Arg_GetInt32(args, 1)); }
void ClearPoints(CPath* p, const ScriptValue*) { p->Clear(); }
void Reverse(CPath* p, const ScriptValue*) { p->Reverse(); }
void Mirror(CPath* p, const ScriptValue*) { p->Mirror(); }
void Flip(CPath* p, const ScriptValue*) { p->Flip(); }
void Rotate(CPath* p, const ScriptValue* args) { p->Rotate(Arg_GetFloat(args, 1)); }
void Rescale(CPath* p, const ScriptValue* args) { p->Scale(Arg_GetFloat(args, 1), Arg_GetFloat(args, 2)); }
void Shift(CPath* p, const ScriptValue* args) { p->Shift(Arg_GetFloat(args, 1), Arg_GetFloat(args, 2)); }

GAME_BUILTIN(F_PathExists) { ScriptValue_SetReal(result, Path_Exists(Arg_GetInt32(args, 0)) ? 1 : 0); }
GAME_BUILTIN(F_PathGetName) { Resource_SetName(result, Path_GetName(Arg_GetInt32(args, 0))); }

GAME_BUILTIN(F_PathGetClosed) {
    const CPath* path = PathArg(args);
    // A missing path gives 0 here, the same as an open one, not the -1 of F_PathQuery.
    ScriptValue_SetReal(result, path != nullptr && path->GetClosed() ? 1 : 0);
}

GAME_BUILTIN(F_PathAdd) { ScriptValue_SetReal(result, Path_Add()); }

GAME_BUILTIN(F_PathDuplicate) {
    const int32_t id = Arg_GetInt32(args, 0);
    // Tested before Path_Duplicate so that a missing source is reported and yields 0 instead of an
    // id.
    if (!Path_Exists(id)) {
        Error_Report("Trying to duplicate non-existing path.", false);
        ScriptValue_SetReal(result, 0);
        return;
    }
    ScriptValue_SetReal(result, Path_Duplicate(id));
}

GAME_BUILTIN(F_PathAssign) {
    // No lookup is made first: Path_Assign gets both ids, and its false return is the one sign of
    // failure. The message therefore does not say which id was at fault.
    if (!Path_Assign(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1))) Error_Report("Error assigning a path.", false);
}

GAME_BUILTIN(F_PathAppend) {
    CPath* path = PathArg(args);
    // The destination is tested before the source, so if both are missing just this message
    // appears.
    if (path == nullptr) {
        Error_Report("Appending to non-existing path.", false);
        return;
    }
    const CPath* appended = Path_Get(Arg_GetInt32(args, 1));
    if (appended == nullptr) {
        Error_Report("Appending a non-existing path.", false);
        return;
    }
    // Changes the first path and passes the second as const. With the same id twice, as in
    // path_append(3, 3), both pointers are the same object.
    path->Append(appended);
}

GAME_BUILTIN(F_PathDelete) {
    // Hands the table's test and delete functions to the helper, which also receives result and
    // the message for a missing path.
    Resource_DeleteOrReport(result, Arg_GetInt32(args, 0), Path_Exists, Path_Delete, "Trying to delete non-existing path.");
}

}  // namespace

void Resource_RegisterPaths() {
    // The number after the function is the argument count, with the id included: path_add_point
    // has 4, for id, x, y and speed. It must cover the highest index the function reads;
    // InsertPoint reads args[4] and so needs 5.
    Code_Function_Add("path_exists", F_PathExists, 1, false);
    Code_Function_Add("path_get_name", F_PathGetName, 1, false);
    // A second script name for the same built-in.
    Code_Function_Add("path_name", F_PathGetName, 1, false);
    Code_Function_Add("path_get_length", F_PathQuery<Length>, 1, false);
    Code_Function_Add("path_get_time", F_PathQuery<Time>, 2, false);  // (ind, pos)
    Code_Function_Add("path_get_kind", F_PathQuery<Kind>, 1, false);
    Code_Function_Add("path_get_closed", F_PathGetClosed, 1, false);
    Code_Function_Add("path_get_precision", F_PathQuery<Precision>, 1, false);
    Code_Function_Add("path_get_number", F_PathQuery<Number>, 1, false);
    Code_Function_Add("path_get_point_x", F_PathQuery<PointX>, 2, false);          // (ind, n)
    Code_Function_Add("path_get_point_y", F_PathQuery<PointY>, 2, false);          // (ind, n)
    Code_Function_Add("path_get_point_speed", F_PathQuery<PointSpeed>, 2, false);  // (ind, n)
    Code_Function_Add("path_get_x", F_PathQuery<X>, 2, false);                     // (ind, pos)
    Code_Function_Add("path_get_y", F_PathQuery<Y>, 2, false);                     // (ind, pos)
    Code_Function_Add("path_get_speed", F_PathQuery<Speed>, 2, false);             // (ind, pos)
    Code_Function_Add("path_set_kind", F_PathChange<SetKind>, 2, false);
    Code_Function_Add("path_set_closed", F_PathChange<SetClosed>, 2, false);
    Code_Function_Add("path_set_precision", F_PathChange<SetPrecision>, 2, false);
    Code_Function_Add("path_add", F_PathAdd, 0, false);
    Code_Function_Add("path_duplicate", F_PathDuplicate, 1, false);
    Code_Function_Add("path_assign", F_PathAssign, 2, false);  // (ind, path)
    Code_Function_Add("path_append", F_PathAppend, 2, false);  // (ind, path)
    Code_Function_Add("path_delete", F_PathDelete, 1, false);
    Code_Function_Add("path_add_point", F_PathChange<AddPoint>, 4, false);        // (ind, x, y, speed)
    Code_Function_Add("path_insert_point", F_PathChange<InsertPoint>, 5, false);  // (ind, n, x, y, speed)
    Code_Function_Add("path_change_point", F_PathChange<ChangePoint>, 5, false);  // (ind, n, x, y, speed)
    Code_Function_Add("path_delete_point", F_PathChange<DeletePoint>, 2, false);  // (ind, n)
    Code_Function_Add("path_clear_points", F_PathChange<ClearPoints>, 1, false);
    Code_Function_Add("path_reverse", F_PathChange<Reverse>, 1, false);
    Code_Function_Add("path_mirror", F_PathChange<Mirror>, 1, false);
    Code_Function_Add("path_flip", F_PathChange<Flip>, 1, false);
    Code_Function_Add("path_rotate", F_PathChange<Rotate>, 2, false);    // (ind, angle)
    Code_Function_Add("path_rescale", F_PathChange<Rescale>, 3, false);  // (ind, xscale, yscale)
    Code_Function_Add("path_shift", F_PathChange<Shift>, 3, false);      // (ind, xshift, yshift)
}

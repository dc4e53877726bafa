#!/usr/bin/env python3
"""Prints the medians of Google Benchmark JSON files as one table, each runner
figure beside its baseline with the ratio (runner time / baseline time; below
1 the runner is faster). Times are CPU times: on a shared machine the wall
time of a pinned benchmark also counts whatever else ran on its cores. A
benchmark that times itself (manual time: frames run in a child process) has
only its own time."""
import json
import sys

# (runner benchmark prefix, baseline benchmark prefix); the argument suffix must match.
PAIRS = [
    ("BM_DsMap_InsertReal", "BM_StdMap_InsertReal"),
    ("BM_JSGet_Own", "BM_StdMap_FindMember"),
    ("BM_DsMap_FindReal", "BM_StdMap_FindReal"),
    ("BM_DsMap_InsertText", "BM_StdMap_InsertText"),
    ("BM_DsMap_FindText", "BM_StdMap_FindText"),
    ("BM_DsList_Add", "BM_StdVector_Add"),
    ("BM_DsList_Get", "BM_StdVector_Get"),
    ("BM_DsList_SortReversed", "BM_StdVector_SortReversed"),
    ("BM_DsList_SortReals", "BM_StdVector_SortReals"),
    ("BM_DsList_SortTexts", "BM_StdVector_SortTexts"),
    ("BM_Tracked_AllocFree", "BM_Malloc_AllocFree"),
    ("BM_Crc32_Runner", "BM_Crc32_Zlib"),
    ("BM_Instance_DestroyShuffled", "BM_Instance_DestroyInCreationOrder"),
    ("BM_Particle_Update", "BM_PlainParticles_Update"),
    ("BM_MotionGrid_Search", "BM_DequeFlood_Search"),
    ("BM_Interpreter_Loop", "BM_Lua_Loop"),
    ("BM_Interpreter_Fib", "BM_Lua_Fib"),
    ("BM_Interpreter_Array", "BM_Lua_Array"),
    ("BM_Interpreter_Calls", "BM_Lua_Calls"),
    ("BM_Interpreter_Strings", "BM_Lua_Strings"),
    ("BM_Interpreter_Sort", "BM_Lua_Sort"),
    ("BM_Interpreter_Map", "BM_Lua_Map"),
    ("BM_ExternalCall", "BM_DlsymCall"),
    ("BM_Http_PollEightRunning", "BM_Http_PollIdle"),
    ("BM_VertexWrite_Checked", "BM_VertexWrite_Fast"),
    ("BM_VertexSubmit_Unfrozen", "BM_VertexSubmit_Frozen"),
    ("BM_Network_FramedMessages", "BM_PlainSocket_Messages"),
    ("BM_Network_PollIdleConnections", "BM_Network_PollEmpty"),
    ("BM_Skeleton_PoseAndDraw", "BM_Skeleton_PlainChains"),
    ("BM_StepBallsProfiled", "BM_StepBalls"),
    ("BM_Frame_EmptyStep", "BM_Lua_EmptyMethod"),
    ("BM_Frame_StepAddOne", "BM_Lua_AddOne"),
    ("BM_DsMap_SetFindSparse", "BM_StdMap_SetFindSparse"),
]
UNITS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def main(paths):
    medians = {}
    counters = {}
    for path in paths:
        try:
            with open(path) as f:
                data = json.load(f)
        except (OSError, ValueError) as e:
            print(f"{path}: unreadable ({e})")
            continue
        for b in data.get("benchmarks", []):
            if b.get("aggregate_name") != "median":
                continue
            name = b["run_name"]
            timed = "real_time" if name.endswith("/manual_time") else "cpu_time"
            medians[name] = b[timed] * UNITS[b.get("time_unit", "ns")]
            extra = {k: v for k, v in b.items() if k in ("collisions/step", "balls", "MB/s", "ns/particle", "pairs",
                                                        "ratio_1000_to_250", "ratio_50000_to_1000", "moves", "move_median_ms", "move_worst_ms",
                                                        "step_worst_ms", "choice_worst_ms", "per_instance",
                                                        "ours_ms", "lua_ms", "ratio")}
            if extra:
                counters[name] = extra
    shown = set()
    print(f"{'benchmark':50} {'runner':>14} {'baseline':>14} {'ratio':>7}")
    for runner, base in PAIRS:
        for name in sorted(n for n in medians if n.split("/")[0] == runner):
            suffix = name[len(runner):]
            other = base + suffix
            if other not in medians:
                continue
            shown.update((name, other))
            ratio = medians[name] / medians[other]
            print(f"{name:50} {fmt(medians[name]):>14} {fmt(medians[other]):>14} {ratio:7.2f}")
    print()
    for name in sorted(medians):
        if name in shown:
            continue
        extra = " ".join(f"{k}={v:.4g}" for k, v in counters.get(name, {}).items())
        print(f"{name:50} {fmt(medians[name]):>14} {extra}")


def fmt(ns):
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("us", 1e3)):
        if ns >= scale:
            return f"{ns / scale:.2f} {unit}"
    return f"{ns:.1f} ns"


if __name__ == "__main__":
    main(sys.argv[1:])

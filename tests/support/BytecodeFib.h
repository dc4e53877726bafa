#pragma once
// The recursive script fib(n) in assembler text, as a compiler emits it: the
// script "fib" of a manifest, argument0 read as a built-in, every number a
// value. Assembled games that check calls and the interpreter benchmark both
// run it.

inline constexpr const char* kBytecodeFibScript = R"(
.builtin argument0
.entry pfl_Script_fib args=1
    push.v $argument0$
    push.e 2
    set.i.v kind=1
    bf recurse
    push.v $argument0$
    ret.v
recurse:
    push.v $argument0$
    push.e 1
    sub.i.v
    call.i fib argc=1
    push.v $argument0$
    push.e 2
    sub.i.v
    call.i fib argc=1
    add.v.v
    ret.v
)";

#pragma once
// Test support for the display tests: Mesa's software renderer without LLVM.
//
// The leak check of these tests unwinds every allocation the slow way (Mesa
// has no frame pointers, and its own leaks are only suppressible by a full
// stack, see lsan_display.supp). Unwinding inside llvmpipe's code generator
// deadlocks on the unwinder's lock, so the tests use softpipe, whose shaders
// are interpreted. Call before anything loads OpenGL.

#include <cstdlib>

inline void DisplayTest_UseSoftpipe() {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("GALLIUM_DRIVER", "softpipe", 1);
    setenv("DRAW_USE_LLVM", "0", 1);
}

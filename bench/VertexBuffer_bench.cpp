// Script vertex buffers: the time to write a vertex (position 3-D, colour,
// texture coordinates) with the range-checking writers against the fast
// writers (goal: within 2x), and a buffer of 100,000 vertices submitted
// unfrozen (copied into the batch each time) against frozen (drawn from its
// device buffer), on the recording device without a journal.

#include <benchmark/benchmark.h>

#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Graphics/VertexBuffer.h"
#include "Files/Graphics_API/GR_Batch.h"
#include "Files/Graphics_API/GR_DeviceRecording.h"
#include "Files/Graphics_API/Graphics_D3D.h"
#include "Files/Graphics_API/Graphics_Flush.h"
#include "Files/Graphics_API/RenderStateCache.h"
#include "Files/Graphics_API/VertexFormat.h"
#include "Platform/MemoryManager.h"

namespace {

// Both pairs of benchmarks drive the script functions through a Session, which sets up the device,
// registers the functions, looks up their handlers and builds the vertex format. The write pair
// refills one buffer in each timed iteration and differs only in the writers bound. The submit
// pair fills its buffer once before timing, then times a submit and a flush. The Session works on
// global state, so it has to outlive the buffers used with it, and two must not overlap.
constexpr int32_t kVertices = 100000;

struct Session {
    GRDeviceRecording device;
    BuiltinFunctionHandler position = nullptr, colour = nullptr, texcoord = nullptr, begin = nullptr, end = nullptr;
    double format = 0;

    explicit Session(bool checked) {
        MemoryManager_StaticInit();
        GR_D3D_ResetState();
        device.recordStates = false;
        device.Create(GRPresentParams{});
        // The global points at a member of this Session, so it is valid only until the destructor
        // clears it.
        g_pGRDevice = &device;
        RenderStateCache::Reset();
        GR_Batch_ResetState();
        Function_VertexFormat_Register();
        Function_VertexBuffer_Register();
        // The handlers are cached as plain pointers just below, so the choice between checked and
        // fast writers has to come before the lookups.
        VertexBuffer_BindHandlers(checked);
        position = Handler("vertex_position_3d");
        colour = Handler("vertex_colour");
        texcoord = Handler("vertex_texcoord");
        begin = Handler("vertex_begin");
        end = Handler("vertex_end");
        Run("vertex_format_begin", {});
        // The order of the elements, position, colour, texture coordinates, is the order in which
        // Fill writes them for each vertex.
        Run("vertex_format_add_position_3d", {});
        Run("vertex_format_add_colour", {});
        Run("vertex_format_add_textcoord", {});
        format = Run("vertex_format_end", {});
    }
    ~Session() {
        // Pending drawing is flushed first, while the device and the buffers still exist. The
        // buffers and formats go next, and only then is the device pointer cleared.
        GraphicsFlush();
        VertexBuffer_FreeAll();
        VertexFormat_Reset();
        GR_VertexBuffer_FreeAll();
        GraphicsFlush_SetBatchFlush(nullptr);
        g_pGRDevice = nullptr;
        Code_Function_Free();
    }
    static BuiltinFunctionHandler Handler(const char* name) {
        int32_t id = -1;
        Code_Function_FindId(name, &id);
        BuiltinFunctionHandler handler = nullptr;
        Code_Function_Get(id, nullptr, &handler, nullptr, nullptr);
        return handler;
    }
    // The arguments are taken by value so that the handler gets an array it may write to. The
    // returned number means something only for functions that yield one, such as those that create
    // a buffer or end a format.
    static double Call(BuiltinFunctionHandler handler, std::vector<ScriptValue> args) {
        ScriptValue result = ScriptValue_Undefined();
        handler(&result, nullptr, nullptr, static_cast<int32_t>(args.size()), args.data());
        return result.real;
    }
    static double Run(const char* name, std::vector<ScriptValue> args) { return Call(Handler(name), std::move(args)); }

    // A buffer of n vertices written with the bound writers.
    double Fill(double buffer, int32_t n) {
        // The first argument stays the buffer id throughout; only the other reals are overwritten,
        // which keeps the building of argument lists out of the measured loop.
        ScriptValue args[4] = {ScriptValue_Real(buffer), ScriptValue_Real(0), ScriptValue_Real(0), ScriptValue_Real(0)};
        ScriptValue result = ScriptValue_Undefined();
        ScriptValue header[2] = {ScriptValue_Real(buffer), ScriptValue_Real(format)};
        begin(&result, nullptr, nullptr, 2, header);
        for (int32_t i = 0; i < n; ++i) {
            args[1].real = i, args[2].real = 1, args[3].real = 2;
            position(&result, nullptr, nullptr, 4, args);
            args[1].real = 0xFFFFFF, args[2].real = 1;
            // The count of 3 leaves out args[3], which still holds the z of the position call.
            colour(&result, nullptr, nullptr, 3, args);
            args[1].real = 0.5, args[2].real = 0.25;
            texcoord(&result, nullptr, nullptr, 3, args);
        }
        // Only the buffer id is passed here, so the format in header[1] is left out by the count
        // of 1.
        end(&result, nullptr, nullptr, 1, header);
        return buffer;
    }
};

void WriteVertices(benchmark::State& state, bool checked) {
    Session s(checked);
    const double buffer = Session::Run("vertex_create_buffer", {});
    for (auto _ : state) {
        s.Fill(buffer, kVertices);
        benchmark::ClobberMemory();
    }
    // Rate and invert together give time divided by vertices: 100,000 vertices written in 1 ms
    // come to 1e-8 seconds, or 10 ns, each.
    state.counters["ns/vertex"] = benchmark::Counter(static_cast<double>(kVertices) * state.iterations(),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_VertexWrite_Checked(benchmark::State& state) { WriteVertices(state, true); }
void BM_VertexWrite_Fast(benchmark::State& state) { WriteVertices(state, false); }
BENCHMARK(BM_VertexWrite_Checked)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VertexWrite_Fast)->Unit(benchmark::kMicrosecond);

void Submit(benchmark::State& state, bool frozen) {
    // The buffer is filled before timing starts, so the slower checked writers do not affect the
    // result.
    Session s(true);
    VertexBuffer* buffer =
        VertexBuffer_Get(static_cast<int32_t>(s.Fill(Session::Run("vertex_create_buffer", {}), kVertices)));
    // An error set before the loop makes the loop body run zero times, so a failed freeze is
    // reported and not timed as a frozen draw.
    if (frozen && !VertexBuffer_Freeze(buffer)) state.SkipWithError("the buffer could not be frozen");
    for (auto _ : state) {
        VertexBuffer_Submit(GRPT_TRIANGLELIST, -1, buffer);
        // Flushing in each iteration charges the batched work to the submit that caused it and
        // keeps it from piling up.
        GraphicsFlush();
        benchmark::ClobberMemory();
    }
}

void BM_VertexSubmit_Unfrozen(benchmark::State& state) { Submit(state, false); }
void BM_VertexSubmit_Frozen(benchmark::State& state) { Submit(state, true); }
BENCHMARK(BM_VertexSubmit_Unfrozen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VertexSubmit_Frozen)->Unit(benchmark::kMicrosecond);

}  // namespace

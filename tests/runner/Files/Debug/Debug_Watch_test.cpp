// Watch expressions of the debugger link: assembled code sent back as a
// watch, bound by its fix-up lists, checked and evaluated; bad offsets,
// refused code and run-time errors answer "Unable to evaluate" without a
// report, and cut or oversized requests stop cleanly.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DebugRequestFixture.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/VM_Bytecode.h"
#include "Files/Code/VM_Debug.h"
#include "Files/Debug/Debug_Requests.h"
#include "Files/Debug/Debug_Watch.h"
#include "InterpreterFixture.h"

namespace {

// Ignores its arguments and answers 7, so a watch that shows "real 7.000000" proves this built-in
// was the function called.
void Seven(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue*) { ScriptValue_SetReal(result, 7); }

// A name and the code offsets it binds.
struct Fixup {
    std::string name;
    // Byte offsets from the start of the code. For variables and functions an offset names the
    // instruction, and the word patched is the operand 4 bytes after it: {0} binds the word at 4.
    std::vector<uint32_t> offsets;
};

// One watch of a request.
struct WatchRequest {
    uint32_t id = 1;
    std::vector<uint8_t> code;
    std::vector<Fixup> variables, functions;
    std::vector<std::string> strings;
    // Unlike a Fixup offset, this one names the operand word itself, so a single push at the start
    // of the code is listed as 4, not 0.
    std::vector<uint32_t> stringPushes;

    // Writes the fields in the order Debug_ReadWatches takes them: id, expression text, code size
    // and code, variables, functions, strings, string pushes. Each list goes behind its own count,
    // so an empty one still takes up a zero. The number of watches is not written here; the caller
    // puts it in front.
    void AppendTo(RequestBytes* r) const {
        r->U32(id).Text("expression").U32(static_cast<uint32_t>(code.size())).Bytes(code);
        for (const std::vector<Fixup>* list : {&variables, &functions}) {
            r->U32(static_cast<uint32_t>(list->size()));
            for (const Fixup& f : *list) {
                r->Text(f.name.c_str()).U32(static_cast<uint32_t>(f.offsets.size()));
                for (const uint32_t o : f.offsets) r->U32(o);
            }
        }
        r->U32(static_cast<uint32_t>(strings.size()));
        for (const std::string& s : strings) r->Text(s.c_str());
        r->U32(static_cast<uint32_t>(stringPushes.size()));
        for (const uint32_t o : stringPushes) r->U32(o);
    }
};

WatchRequest W(uint32_t id, std::vector<uint8_t> code, std::vector<Fixup> variables = {},
               std::vector<Fixup> functions = {}, std::vector<std::string> strings = {},
               std::vector<uint32_t> stringPushes = {}) {
    WatchRequest w;
    w.id = id;
    w.code = std::move(code);
    w.variables = std::move(variables);
    w.functions = std::move(functions);
    w.strings = std::move(strings);
    w.stringPushes = std::move(stringPushes);
    return w;
}

// The watch's answer: its value as "real 1.000000", "string text", or its kind.
std::string Evaluate(const WatchRequest& watch) {
    // Sends a request of one watch through the real reader and takes the reply apart: watch count,
    // id, kind, then the value.
    RequestBytes request;
    request.U32(1);
    watch.AppendTo(&request);
    // Starts smaller than a real answer needs, 4 + 4 + 4 + 8 = 20 bytes, so the reply has to grow
    // the buffer.
    IBuffer reply(16, eBuffer_Grow, 1);
    DebugRequest reader = request.Reader();
    Debug_ReadWatches(reader, &reply);
    ReplyReader r{reply};
    EXPECT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.U32(), watch.id);
    const uint32_t kind = r.U32();
    std::string answer;
    if (kind == VALUE_REAL) answer = "real " + std::to_string(r.F64());
    else if (kind == VALUE_STRING) answer = "string " + r.String();
    else answer = "kind " + std::to_string(kind);
    // Bytes left over mean the reply holds more than was read. For kinds other than real and
    // string no value is read, so a payload behind them fails here.
    EXPECT_TRUE(r.AtEnd());
    return answer;
}

// A built-in that evaluates a watch while code runs, as the paused game would.
WatchRequest s_insideWatch;
std::string s_insideAnswer;
// Takes no arguments from the script: the test fills s_insideWatch before the run and reads
// s_insideAnswer after it.
void EvaluateInside(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue*) {
    s_insideAnswer = Evaluate(s_insideWatch);
}

class DebugWatch : public InterpreterTest {
protected:
    void SetUp() override {
        InterpreterTest::SetUp();
        // Both built-ins are registered before the program is loaded, since its entries call them
        // by name.
        Code_Function_Add("seven", Seven, 0, false);
        Code_Function_Add("evaluate_inside", EvaluateInside, 0, false);
        // set_globals gives score 12 and bonus 34, two different values, so an answer shows which
        // global was read. It is not run here: a test that needs the values runs it itself.
        LoadProgram(R"(
.global score 0
.global bonus 1
.entry set_globals
    push.e 12
    pop.v.i $score$
    push.e 34
    pop.v.i $bonus$
.entry reads_score
    push.g.v $score$
.entry pushes_int
    push.i 0
.entry calls_seven
    call.i seven argc=0
.builtin x
.entry reads_x
    push.b.v $x$
.entry loops
loop:
    b loop
.entry pauses
    call.i evaluate_inside argc=0
    popz.v
)");
    }
    void TearDown() override {
        // The watch state is released first, while what the base fixture set up still stands.
        Debug_WatchShutdown();
        InterpreterTest::TearDown();
    }

    // The instructions of an entry, as the tool would send them.
    std::vector<uint8_t> CodeOf(const std::string& entry) {
        // The entry's code runs from m_CodeOffset to the end of its buffer. The bytes are copied,
        // so a test can patch them without touching the loaded program.
        CCode code(EntryIndex(entry), 0);
        const uint8_t* start = code.m_pBuffer->m_pBuffer + code.m_CodeOffset;
        return std::vector<uint8_t>(start, start + (code.m_pBuffer->m_Length - code.m_CodeOffset));
    }

};

// In the form Evaluate gives: a refusal arrives as an ordinary string value, not as a kind of its
// own.
const std::string kUnable = "string Unable to evaluate";

TEST_F(DebugWatch, BindsEvaluatesOrRefuses) {
    Run("set_globals");
    const std::vector<uint8_t> score = CodeOf("reads_score");
    const uint32_t length = static_cast<uint32_t>(score.size());
    // The operand's id, scrambled: only the fix-up can make it name a global again.
    std::vector<uint8_t> scrambled = score;
    // The operand is the second word of the instruction, at byte 4. Bits outside the id mask are
    // kept, so the reference stays the same sort and just its id is lost.
    const uint32_t noise = (VM_ReadWord(&scrambled[4]) & ~kVMRefIdMask) | 0x0ABCDEF;
    std::memcpy(&scrambled[4], &noise, 4);
    std::vector<uint8_t> call = CodeOf("calls_seven");
    const uint32_t badId = 99999;
    // With this index the call cannot reach "seven" as it stands; an answer of 7 has to come from
    // the function fix-up.
    std::memcpy(&call[4], &badId, 4);
    std::vector<uint8_t> breakWord = {0x00, 0x00, 0xFF, 0xFF};

    struct Case {
        const char* name;
        WatchRequest watch;
        std::string expected;
    };
    // The row with a missing variable name sends code that would answer 12 if left alone, so a
    // failed binding must refuse the whole watch and not fall back to the old operand. The cut row
    // drops the last 4 bytes, leaving an instruction without its operand.
    const Case cases[] = {
        {"the code as sent", W(1, score), "real " + std::to_string(12.0)},
        {"a variable bound by name", W(2, scrambled, {{"bonus", {0}}}), "real " + std::to_string(34.0)},
        {"a name the game lacks", W(3, score, {{"nothing", {0}}}), kUnable},
        {"a function bound by name", W(4, call, {}, {{"seven", {0}}}), "real " + std::to_string(7.0)},
        {"an unknown function", W(5, call, {}, {{"eight", {0}}}), kUnable},
        {"a watch string", W(6, CodeOf("pushes_int"), {}, {}, {"hello"}, {4}), "string hello"},
        {"a watch string past its table", W(7, CodeOf("pushes_int"), {}, {}, {}, {4}), kUnable},
        {"a breakpoint word", W(8, breakWord), kUnable},
        {"a cut instruction", W(9, std::vector<uint8_t>(score.begin(), score.end() - 4)), kUnable},
        {"no code", W(10, {}), kUnable},
        {"a loop without end", W(14, CodeOf("loops")), kUnable},
    };
    g_VMStepLimit = 0;  // none: a watch brings its own
    // The rows share one run of set_globals, so a watch that changed a global or left state behind
    // would upset the rows after it.
    for (const Case& c : cases) EXPECT_EQ(Evaluate(c.watch), c.expected) << c.name;
    EXPECT_EQ(g_VMStepLimit, 0) << "the run's limit comes back";

    // Patched words must lie inside the code; none of these writes anything.
    const uint32_t outside[] = {length - 4, length, 0xFFFFFFFCu, 0xFFFFFFFFu};
    // The patch goes to offset + 4. For length - 4 that is length, just past the end; for
    // 0xFFFFFFFC a 32-bit sum wraps to 0 and for 0xFFFFFFFF to 3, so a check on the sum alone
    // would let both through.
    for (const uint32_t offset : outside) {
        EXPECT_EQ(Evaluate(W(11, score, {{"bonus", {offset}}})), kUnable) << "variable at " << offset;
        EXPECT_EQ(Evaluate(W(12, call, {}, {{"seven", {offset}}})), kUnable) << "function at " << offset;
    }
    // In the table above offset 4 bound a string. Here 0 is the instruction's own word, and 2
    // would overwrite half of it and half of the operand.
    for (const uint32_t offset : {0u, length + 4, 0xFFFFFFFFu, 2u}) {
        EXPECT_EQ(Evaluate(W(13, CodeOf("pushes_int"), {}, {}, {"x"}, {offset})), kUnable) << "string at " << offset;
    }
}

TEST_F(DebugWatch, RunsWithTheRunningCodesSelfElseAScratchInstance) {
    // The first argument is the x that reads_x pushes; 5 tells this instance apart from the
    // scratch one, whose x is 0.
    CInstance* self = new CInstance(5.0f, 0.0f, 100001, -1, false);
    s_insideWatch = W(1, CodeOf("reads_x"));
    s_insideAnswer.clear();
    Run("pauses", {}, {}, self);
    EXPECT_EQ(s_insideAnswer, "real " + std::to_string(5.0)) << "self of the code the game stands in";
    // self still exists at this point, so 0 shows that the watch does not hold on to the instance
    // of the last run.
    EXPECT_EQ(Evaluate(s_insideWatch), "real " + std::to_string(0.0)) << "outside code: the scratch instance";
    delete self;
}

TEST_F(DebugWatch, ErrorsAnswerUnableWithoutAReport) {
    errors_->Reset();  // score is not set: reading it is an error
    EXPECT_EQ(Evaluate(W(1, CodeOf("reads_score"))), kUnable);
    EXPECT_FALSE(errors_->Reported()) << errors_->Report();
    // The watch turns error handling quiet for its own run and must restore these flags on the
    // failing path too, or later script errors would go unseen.
    EXPECT_FALSE(g_ErrorsSuppressed) << "suppression ends with the watch";
    EXPECT_TRUE(g_ShowErrorDialogs);
    EXPECT_EQ(g_VMWatchStrings.count, 0u);
    // The same code outside a watch does report.
    EXPECT_NE(Run("reads_score").error, "");
}

// Cuts of a whole watch request at every byte, and counts far beyond the body.
TEST_F(DebugWatch, CutAndOversizedRequestsStopCleanly) {
    RequestBytes whole;
    whole.U32(1);
    // Has one entry in each list, so the cuts fall within every sort of field the format has.
    W(5, CodeOf("pushes_int"), {{"score", {0}}}, {{"seven", {0}}}, {"a"}, {4}).AppendTo(&whole);
    // Stops one byte short of the whole request. Even with the watch count read as 1, an
    // incomplete watch gets no answer: the reply is a count of 0 and nothing else.
    for (size_t cut = 0; cut < whole.bytes.size(); ++cut) {
        IBuffer reply(16, eBuffer_Grow, 1);
        DebugRequest reader = whole.Reader(cut);
        Debug_ReadWatches(reader, &reply);
        ReplyReader r{reply};
        EXPECT_EQ(r.U32(), 0u) << "cut at " << cut;
        EXPECT_TRUE(r.AtEnd()) << "cut at " << cut;
    }

    struct Case {
        const char* name;
        RequestBytes request;
    };
    // Each request is well formed up to one huge count. In "strings", for example, come one watch,
    // id 1, "w", 4 bytes of code, no variables, no functions, then 0xFFFFFFFF strings with 4 bytes
    // left. A count has to be held against what remains before it is used to reserve or loop.
    const Case hostile[] = {
        {"watches", RequestBytes().U32(0xFFFFFFFFu)},
        {"code bytes", RequestBytes().U32(1).U32(1).Text("w").U32(0xFFFFFFF0u).U32(0)},
        {"names", RequestBytes().U32(1).U32(1).Text("w").U32(4).U32(0).U32(0xFFFFFFFFu).U32(0).U32(0).U32(0)},
        {"offsets", RequestBytes().U32(1).U32(1).Text("w").U32(4).U32(0).U32(1).Text("v").U32(0xFFFFFFFFu)},
        {"strings", RequestBytes().U32(1).U32(1).Text("w").U32(4).U32(0).U32(0).U32(0).U32(0xFFFFFFFFu).U32(3)},
        {"string length", RequestBytes().U32(1).U32(1).U32(0xFFFFFFFFu).U32(0)},
    };
    for (const Case& c : hostile) {
        IBuffer reply(16, eBuffer_Grow, 1);
        DebugRequest reader = c.request.Reader();
        Debug_ReadWatches(reader, &reply);
        ReplyReader r{reply};
        EXPECT_EQ(r.U32(), 0u) << c.name;
        EXPECT_TRUE(r.AtEnd()) << c.name;
    }
}

}  // namespace

// The toolkit's in-place paths against the general ones they stand for: grid
// cells read and written in place must give what ds_grid_get and ds_grid_set
// give (results, reports, console lines, the grid after), and an array
// element written in place must leave every holder as the general store does.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../Function/DsBuiltinTest.h"
#include "Files/Code/Code_Array.h"
#include "Files/Code/Compiled.h"
#include "NonFinite.h"

namespace {

using Compiled::Local;

// A grid argument: the id of the test's 5 x 3 grid (or of nothing), or a text.
struct GridCase {
    const char* name;
    Val grid;  // a real id; kOwnGrid stands for the test's grid
    double x, y;
};

constexpr double kOwnGrid = -1000;

const GridCase kGridCases[] = {
    {"inside", kOwnGrid, 2, 1},
    {"the last cell", kOwnGrid, 4, 2},
    {"coordinates truncated", kOwnGrid, 3.9, 1.999},
    {"a negative fraction truncates to 0", kOwnGrid, -0.5, 0},
    {"x past the width", kOwnGrid, 5, 0},
    {"y past the height", kOwnGrid, 0, 3},
    {"a negative x", kOwnGrid, -1, 0},
    {"NaN x", kOwnGrid, kNaN, 0},
    {"a huge y", kOwnGrid, 0, 1e12},
    {"no grid of that id", 7, 0, 0},
    {"a negative id", -2, 0, 0},
    {"the id as text", "0", 0, 0},
};

class CompiledInPlace : public DsBuiltinTest {
protected:
    void SetUp() override {
        DsBuiltinTest::SetUp();
        Code_Function_FindId("ds_grid_get", &getter_);
        Code_Function_FindId("ds_grid_set", &setter_);
    }

    // A fresh 5 x 3 grid whose cell (x, y) holds x + 10 y, with a text at (1, 1).
    Val MakeGrid() {
        const Val g = Call("ds_grid_create", {5, 3});
        for (int x = 0; x < 5; ++x)
            for (int y = 0; y < 3; ++y) Call("ds_grid_set", {g, x, y, x + 10 * y});
        Call("ds_grid_set", {g, 1, 1, "text"});
        return g;
    }
    static Val GridArg(const GridCase& c, const Val& own) {
        return c.grid.v.kind == VALUE_REAL && c.grid.v.real == kOwnGrid ? own : c.grid;
    }
    // Every cell of the grid as text.
    std::vector<std::string> Cells(const Val& g) {
        std::vector<std::string> cells;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) cells.push_back(Show(Call("ds_grid_get", {g, x, y}).p()));
        return cells;
    }
    // What one way of reaching the cell left behind.
    struct Seen {
        std::string result, report, console;
        std::vector<std::string> cells;
    };
    Seen Take(const Val& g, const std::string& result) {
        Seen s{result, TakeReport(), output_.text, {}};
        output_.text.clear();
        s.cells = Cells(g);
        output_.text.clear();
        errors.Reset();
        return s;
    }
    static void ExpectSame(const Seen& general, const Seen& inPlace, const char* name) {
        EXPECT_EQ(inPlace.result, general.result) << name;
        EXPECT_EQ(inPlace.report, general.report) << name;
        EXPECT_EQ(inPlace.console, general.console) << name;
        EXPECT_EQ(inPlace.cells, general.cells) << name;
    }

    ConsoleCapture output_{&OutputConsole};
    int32_t getter_ = -1, setter_ = -1;
};

TEST_F(CompiledInPlace, AGridCellReadsAsTheBuiltInReadsItCheckedOrFast) {
    for (bool checked : {true, false}) {
        DsGrid_SelectAccessors(checked);
        for (const GridCase& c : kGridCases) {
            const Val g = MakeGrid();
            const Val arg = GridArg(c, g);
            const Seen general = Take(g, Show(Call("ds_grid_get", {arg, c.x, c.y}).p()));
            Local holder;
            const ScriptValue& cell = Compiled::GridCell(getter_, nullptr, nullptr, arg.v, c.x, c.y, holder);
            const Seen inPlace = Take(g, Show(&cell));
            ExpectSame(general, inPlace, c.name);
            const double number = Compiled::GridNumber(getter_, nullptr, nullptr, arg.v, c.x, c.y);
            EXPECT_EQ(Take(g, std::to_string(number)).report, general.report) << c.name;
            Call("ds_grid_destroy", {g});
            errors.Reset();
        }
    }
}

TEST_F(CompiledInPlace, AGridCellIsWrittenAsTheBuiltInWritesIt) {
    for (const GridCase& c : kGridCases) {
        const Val general = MakeGrid();
        Call("ds_grid_set", {GridArg(c, general), c.x, c.y, 2.5});
        const Seen byBuiltin = Take(general, "");
        Call("ds_grid_destroy", {general});
        errors.Reset();

        const Val inPlace = MakeGrid();  // takes the same id again
        Compiled::GridSetNumber(setter_, nullptr, nullptr, GridArg(c, inPlace).v, c.x, c.y, 2.5);
        ExpectSame(byBuiltin, Take(inPlace, ""), c.name);
        Call("ds_grid_destroy", {inPlace});
        errors.Reset();
    }
    // A number over a text releases the text, as the built-in's store does.
    const Val g = MakeGrid();
    const int32_t blocks = MemoryManager_BlocksInUse();
    Compiled::GridSetNumber(setter_, nullptr, nullptr, g.v, 1, 1, 4);
    EXPECT_EQ(Real("ds_grid_get", {g, 1, 1}), 4);
    EXPECT_LT(MemoryManager_BlocksInUse(), blocks) << "the text was let go";
}

// --- array elements ---

// A holder of an array, and what it shows.
std::vector<std::string> Elements(const ScriptValue& array) {
    std::vector<std::string> out;
    if (array.Kind() != VALUE_ARRAY || array.arr == nullptr) return {Show(&array)};
    for (int32_t r = 0; r < array.arr->rowCount; ++r)
        for (int32_t c = 0; c < array.arr->rows[r].length; ++c)
            out.push_back(std::to_string(r) + "," + std::to_string(c) + "=" + Show(&array.arr->rows[r].items[c]));
    return out;
}

// Who holds the array besides the target.
enum class Sharing { kNone, kTargetOwns, kSharerOwns };

// Lets a second holder share the target's array (owning it when asked).
void Share(ScriptValue* target, ScriptValue* sharer, Sharing sharing) {
    *sharer = ScriptValue_Undefined();
    if (sharing == Sharing::kNone) return;
    sharer->Assign(*target);
    if (sharing == Sharing::kSharerOwns) target->arr->owner = sharer;
}

// Two holders of identical arrays (filled by `fill`), one for the general
// write and one for the in-place one, each with its sharer when asked.
struct Holders {
    Holders(void (*fill)(ScriptValue*), Sharing sharing) {
        fill(&general);
        fill(&inPlace);
        Share(&general, &generalSharer, sharing);
        Share(&inPlace, &inPlaceSharer, sharing);
    }
    ~Holders() {
        for (ScriptValue* v : {&general, &inPlace, &generalSharer, &inPlaceSharer}) ScriptValue_Free(v);
    }
    Holders(const Holders&) = delete;
    Holders& operator=(const Holders&) = delete;

    // The in-place write left the target and its sharer as the general one did.
    void ExpectSame(const char* name) const {
        EXPECT_EQ(Elements(inPlace), Elements(general)) << name;
        EXPECT_EQ(Elements(inPlaceSharer), Elements(generalSharer)) << name << ": the sharer";
        EXPECT_EQ(inPlace.arr->refCount, general.arr->refCount) << name;
        EXPECT_EQ(inPlace.arr == inPlaceSharer.arr, general.arr == generalSharer.arr) << name;
    }

    ScriptValue general, generalSharer, inPlace, inPlaceSharer;
};

struct ElementCase {
    const char* name;
    Sharing sharing;
    int32_t index;
    Val value;
};

// SetElementOf against the general store it stands for (SetElementOfAnyKind).
TEST_F(CompiledInPlace, AnElementWriteLeavesEveryHolderAsTheGeneralStoreDoes) {
    const ElementCase cases[] = {
        {"a real over a real", Sharing::kNone, 1, 7.5},
        {"a real over a text", Sharing::kNone, 2, 7.5},
        {"a real into an array the target owns and shares", Sharing::kTargetOwns, 1, 7.5},
        {"a real into an array another holder owns", Sharing::kSharerOwns, 1, 7.5},
        {"past the row's end", Sharing::kNone, 6, 7.5},
        {"into a new row", Sharing::kNone, 2 * kArrayRowStride + 1, 7.5},
        {"a bool", Sharing::kNone, 0, Val(ScriptValue_Bool(true))},
        {"a 64-bit integer", Sharing::kNone, 0, Val(ScriptValue_Int64(1LL << 40))},
        {"a text", Sharing::kNone, 1, "new"},
        {"a negative index", Sharing::kNone, -1, 7.5},
    };
    for (const ElementCase& c : cases) {
        // Two identical arrays [1, 2, "text"] and their optional sharers.
        auto make = [](ScriptValue* holder) {
            *holder = ScriptValue_Undefined();
            for (int32_t i = 0; i < 3; ++i) {
                Val v = i == 2 ? Val("text") : Val(i + 1);
                ScriptValue_AssignIndexed(holder, v.p(), i);
            }
        };
        Holders h(make, c.sharing);
        ScriptValue &general = h.general, &inPlace = h.inPlace;
        Compiled::SetElementOfAnyKind(&general, c.index, c.value.v);
        const std::string generalReport = TakeReport();
        Compiled::SetElementOf(&inPlace, c.index, c.value.v);
        EXPECT_EQ(TakeReport(), generalReport) << c.name;
        h.ExpectSame(c.name);
    }
}

// SetElements against SetElementOfAnyKind element by element, over row 0
// [1, 2, "text", 4, 5, 6] and row 1 [7, 8].
TEST_F(CompiledInPlace, ARunOfElementsIsWrittenAsElementByElement) {
    const struct {
        const char* name;
        Sharing sharing;
        int32_t index, count;
    } cases[] = {
        {"within a row of numbers", Sharing::kNone, 3, 3},
        {"over a text", Sharing::kNone, 1, 3},
        {"a single element", Sharing::kNone, 0, 1},
        {"past the row's end", Sharing::kNone, 4, 4},
        {"in the next row", Sharing::kNone, kArrayRowStride, 2},
        {"across the end of a row's columns", Sharing::kNone, kArrayRowStride - 1, 2},
        {"into an array the target owns and shares", Sharing::kTargetOwns, 3, 3},
        {"into an array another holder owns", Sharing::kSharerOwns, 3, 3},
        {"a negative index", Sharing::kNone, -1, 2},
        {"nothing", Sharing::kNone, 0, 0},
    };
    const double values[] = {10.5, 11.5, 12.5, 13.5};
    for (const auto& c : cases) {
        auto make = [](ScriptValue* holder) {
            *holder = ScriptValue_Undefined();
            const Val row0[] = {1, 2, "text", 4, 5, 6}, row1[] = {7, 8};
            for (int32_t i = 0; i < 6; ++i) ScriptValue_AssignIndexed(holder, row0[i].p(), i);
            for (int32_t i = 0; i < 2; ++i) ScriptValue_AssignIndexed(holder, row1[i].p(), kArrayRowStride + i);
        };
        Holders h(make, c.sharing);
        ScriptValue &general = h.general, &inPlace = h.inPlace;
        for (int32_t i = 0; i < c.count; ++i)
            Compiled::SetElementOfAnyKind(&general, c.index + i, ScriptValue_Real(values[i]));
        const std::string generalReport = TakeReport();
        const int32_t blocks = MemoryManager_BlocksInUse();
        Compiled::SetElements(Compiled::Var(&inPlace), c.index, values, c.count);
        EXPECT_EQ(TakeReport(), generalReport) << c.name;
        h.ExpectSame(c.name);
        if (c.sharing == Sharing::kNone && c.index == 1) {
            EXPECT_LT(MemoryManager_BlocksInUse(), blocks) << "the text was let go";
        }
    }
}

}  // namespace

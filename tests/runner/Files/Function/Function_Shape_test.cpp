// Point and rectangle shape tests through the registry, edges included.

#include "Files/Function/Function_Shape.h"

#include "BuiltinByName.h"

namespace {

class ShapeTest : public testing::Test {
protected:
    // gtest runs this once before the first test of the suite, so the lookups by name in the tests
    // below have registered functions to find.
    static void SetUpTestSuite() { RegisterOnce("point_in_rectangle", Function_Shape_Register); }
};

// One row of the table: the arguments in the order a script passes them, the answer, and a reason
// that is printed when the check fails.
struct ShapeCase {
    const char* name;
    std::vector<double> args;
    double expected;
    const char* why;
};

TEST_F(ShapeTest, EdgeCasesGiveTheDocumentedAnswers) {
    // In the rectangle rows the tested rectangle comes first; 1 means it lies wholly inside the
    // other shape and 2 that they meet only in part or along an edge. The circle rows sit on both
    // sides of the limit: 3² + 4² = 25 equals 5² and counts as inside, while 3² + 4.01² = 25.0801
    // does not. In the last row the circle lies in the middle of the box, yet the swapped corners
    // give 0.
    const std::vector<ShapeCase> cases = {
        {"point_in_rectangle", {10, 5, 0, 0, 10, 10}, 1, "on the right edge"},
        {"point_in_rectangle", {0, 0, 0, 0, 10, 10}, 1, "on the corner"},
        {"point_in_rectangle", {10.001, 5, 0, 0, 10, 10}, 0, "just outside"},
        {"point_in_rectangle", {5, 5, 10, 0, 0, 10}, 0, "x1 > x2 holds no point"},
        // Triangle (0,0) (10,0) (0,10): edge 2-3 is the hypotenuse, edge 1-2 the x axis.
        {"point_in_triangle", {5, 5, 0, 0, 10, 0, 0, 10}, 0, "on the edge from corner 2 to corner 3"},
        {"point_in_triangle", {5, 0, 0, 0, 10, 0, 0, 10}, 1, "on the edge from corner 1 to corner 2"},
        {"point_in_triangle", {0, 5, 0, 0, 10, 0, 0, 10}, 1, "on the edge from corner 1 to corner 3"},
        {"point_in_triangle", {2, 2, 0, 0, 10, 0, 0, 10}, 1, "inside"},
        {"point_in_triangle", {-1, 2, 0, 0, 10, 0, 0, 10}, 0, "outside"},
        {"point_in_triangle", {1, 1, 0, 0, 5, 5, 10, 10}, 0, "a degenerate triangle holds nothing"},
        {"point_in_circle", {3, 4, 0, 0, 5}, 1, "at distance exactly r"},
        {"point_in_circle", {3, 4.01, 0, 0, 5}, 0, "just beyond r"},
        {"rectangle_in_rectangle", {0, 0, 10, 10, 0, 0, 10, 10}, 1, "equal rectangles"},
        {"rectangle_in_rectangle", {10, 10, 0, 0, 0, 10, 10, 0}, 1, "corner order does not matter"},
        {"rectangle_in_rectangle", {2, 2, 4, 4, 0, 0, 10, 10}, 1, "wholly inside"},
        {"rectangle_in_rectangle", {0, 0, 10, 10, 2, 2, 4, 4}, 2, "the destination inside the source"},
        {"rectangle_in_rectangle", {0, 0, 10, 10, 10, 0, 20, 10}, 2, "sharing an edge"},
        {"rectangle_in_rectangle", {4, -10, 6, 20, -10, 4, 20, 6}, 2, "a cross: no corner inside the other"},
        {"rectangle_in_rectangle", {-10, 4, 20, 6, 4, -10, 6, 20}, 2, "the cross the other way round"},
        {"rectangle_in_rectangle", {0, 0, 10, 10, 11, 0, 20, 10}, 0, "apart"},
        {"rectangle_in_triangle", {1, 1, 2, 2, 0, 0, 10, 0, 0, 10}, 1, "all corners inside"},
        {"rectangle_in_triangle", {-1, -1, 2, 2, 0, 0, 10, 0, 0, 10}, 2, "some corners inside"},
        {"rectangle_in_triangle", {0, 0, 100, 100, 40, 40, 60, 40, 50, 60}, 0, "a small triangle inside counts as apart"},
        {"rectangle_in_circle", {-3, -4, 3, 4, 0, 0, 5}, 1, "every corner on the circle"},
        {"rectangle_in_circle", {0, 0, 10, 10, 0, 0, 5}, 2, "overlapping in part"},
        {"rectangle_in_circle", {6, 0, 10, 10, 0, 0, 5}, 0, "apart"},
        {"rectangle_in_circle", {10, 10, 0, 0, 5, 5, 1}, 0, "swapped corners are not normalised"},
    };
    for (const ShapeCase& c : cases) {
        std::vector<Val> args(c.args.begin(), c.args.end());
        // The answers are the whole numbers 0, 1 and 2, which a double holds exactly, so no
        // tolerance is needed.
        EXPECT_EQ(RealByName(c.name, args), c.expected) << c.name << ": " << c.why;
    }
}

TEST_F(ShapeTest, TheSixAreRegisteredInTheirFixedOrderWithTheirArgumentCounts) {
    // Each count is the sum of two shapes: a point takes 2 numbers, a circle 3, a rectangle 4 and
    // a triangle 6, so rectangle_in_triangle takes 4 + 6 = 10.
    const std::vector<std::pair<const char*, int32_t>> order = {
        {"point_in_rectangle", 6},     {"point_in_triangle", 8},     {"point_in_circle", 5},
        {"rectangle_in_rectangle", 8}, {"rectangle_in_triangle", 10}, {"rectangle_in_circle", 7}};
    ExpectRegisteredInOrder(order);
}

TEST_F(ShapeTest, TooFewArgumentsGiveNoResult) {
    // Three of the five arguments are given, and the result must stay undefined instead of
    // becoming 0, which would read as "outside".
    EXPECT_EQ(CallByName("point_in_circle", {1, 2, 3}).v.kind, static_cast<uint32_t>(VALUE_UNDEFINED));
}

}  // namespace

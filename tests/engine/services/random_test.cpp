/*
 * Tests the random source by its bounds and its repeatability, not by particular numbers. Int
 * ranges leave out the upper end, while float ranges may include it. Fixed seeds keep the draws
 * the same from run to run, so the coverage checks do not fail by chance.
 */
#include "engine/services/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <vector>

namespace kv {
namespace {

TEST(Random, IntRangeIsHalfOpenAndReachesBothEnds) {
  Random r(7);
  struct Case {
    int a, b;
  };
  // The widest range has five values, so 2000 draws are ample to meet each one.
  for (Case c : {Case{0, 2}, Case{-3, 2}, Case{5, 6}, Case{0, 5}, Case{INT_MIN, INT_MIN + 3}, Case{INT_MAX - 2, INT_MAX}}) {
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
      int v = r.range(c.a, c.b);
      ASSERT_GE(v, c.a) << c.a << ".." << c.b;
      ASSERT_LT(v, c.b) << c.a << ".." << c.b;
      seen.insert(v);
    }
    // Widened before subtracting; -3 to 2 gives 5, the values -3 to 1.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(static_cast<long long>(c.b) - c.a)) << c.a << ".." << c.b;
  }
}

TEST(Random, EmptyOrReversedIntRangeGivesTheLowerArgument) {
  Random r(1);
  EXPECT_EQ(r.range(0, 0), 0);
  EXPECT_EQ(r.range(4, 4), 4);
  EXPECT_EQ(r.range(9, 3), 9);
}

TEST(Random, FloatRangeAndValueStayInTheClosedInterval) {
  Random r(3);
  float lo = 1, hi = -1;
  for (int i = 0; i < 20000; ++i) {
    float v = r.range(-2.5f, 4.0f);
    ASSERT_GE(v, -2.5f);
    ASSERT_LE(v, 4.0f);
    float u = r.value();
    ASSERT_GE(u, 0.0f);
    ASSERT_LE(u, 1.0f);
    lo = std::min(lo, u);
    hi = std::max(hi, u);
    float w = r.range(4.0f, 0.0f);  // reversed ends are the same interval
    ASSERT_GE(w, 0.0f);
    ASSERT_LE(w, 4.0f);
  }
  EXPECT_LT(lo, 0.01f);
  EXPECT_GT(hi, 0.99f);
  EXPECT_EQ(r.range(2.0f, 2.0f), 2.0f);
}

TEST(Random, SameSeedGivesTheSameSequence) {
  // Mixes int and float draws, so both kinds have to follow the seed. A double holds each of these
  // values exactly.
  auto draw = [](Random& r) {
    std::vector<double> out;
    for (int i = 0; i < 50; ++i) {
      out.push_back(r.range(0, 1000));
      out.push_back(r.range(0.0f, 1.0f));
    }
    return out;
  };
  Random a(42), b(42), c(43);
  auto first = draw(a);
  EXPECT_EQ(first, draw(b));
  EXPECT_NE(first, draw(c));
  // a has already made 100 draws, so reseeding must discard all earlier state.
  a.seed(42);
  EXPECT_EQ(first, draw(a));
  EXPECT_EQ(a.currentSeed(), 42u);
}

}  // namespace
}  // namespace kv

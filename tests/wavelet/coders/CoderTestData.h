// Generated arrays and small helpers shared by the wavelet coder tests.
#ifndef QOR_tests_wavelet_coders_CoderTestData_h
#define QOR_tests_wavelet_coders_CoderTestData_h

#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace qortest::wavelet {

struct IntCase {
  std::string name;
  int w, h;
  std::vector<int> values;
};

inline std::vector<IntCase> IntCases() {
  std::vector<IntCase> cases;
  auto add = [&](std::string name, int w, int h, auto gen) {
    // The cast makes the product size_t arithmetic, and values always holds w * h elements.
    IntCase c{std::move(name), w, h, std::vector<int>(static_cast<size_t>(w) * h)};
    for (size_t i = 0; i < c.values.size(); ++i) c.values[i] = gen(i);
    cases.push_back(std::move(c));
  };
  // One generator feeds noise, sparse and extremes in turn, so a random case inserted earlier
  // changes the later arrays.
  std::mt19937 rng(1234);
  add("constant", 17, 9, [](size_t) { return 42; });
  add("ramp", 33, 7, [](size_t i) { return static_cast<int>(i) - 100; });
  add("noise", 64, 48, [&](size_t) { return static_cast<int>(rng() % 2001) - 1000; });
  // About one position in 23 draws a value from -4 to 4, which may again be 0.
  add("sparse", 40, 40, [&](size_t) { return rng() % 23 == 0 ? static_cast<int>(rng() % 9) - 4 : 0; });
  add("extremes", 12, 11, [&](size_t i) {
    const int pick[] = {INT_MIN, INT_MAX, -1, 0, 1, INT_MIN + 1, -129, 128};
    // The random 0 to 2 disturbs a fixed cycle, and % 8 keeps the index inside the table.
    return pick[(i * 7 + rng() % 3) % 8];
  });
  // Runs of 13 equal values, stepping from -2 to 2 and ignoring row ends.
  add("runs", 50, 6, [&](size_t i) { return static_cast<int>((i / 13) % 5) - 2; });
  add("one", 1, 1, [](size_t) { return -77; });
  add("empty", 0, 0, [](size_t) { return 0; });
  return cases;
}

inline std::vector<char> ToBytes(const std::vector<int>& v) {
  std::vector<char> b(v.size());
  // Keeps the low byte: 1 stays 1, while INT_MIN becomes 0.
  for (size_t i = 0; i < v.size(); ++i) b[i] = static_cast<char>(v[i]);
  return b;
}

// Region settings a coder is run with: whole image, outer level only, ring
// between outer and inner levels.
struct Levels {
  int outer, inner;
};
inline const std::vector<Levels>& LevelCases() {
  static const std::vector<Levels> levels = {{0, -1}, {0, 1}, {1, -1}, {1, 3}, {2, 4}};
  return levels;
}

}  // namespace qortest::wavelet

#endif

// The portable number texts stand in for std::to_chars/from_chars where the library lacks their
// floating-point forms; here they are held to the standard ones, which this build has.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "engine/io/NumberText.h"

namespace {

// Checks the engine's double and float formatter and its double reader, first against the standard
// library and then against each other. Standard supplies the reference text, which the portable
// formatter must match character for character. The portable reader must match std::from_chars in
// error code, stopping point and value. Last, texts from both engine formatters go through that
// reader and must return the bits they came from. Fixed seeds make a failing value repeatable.
template <class F>
std::string Standard(F v) {
  char buf[64];
  // to_chars writes no terminating zero, so the string is built up to r.ptr.
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

TEST(NumberText, PortableTextIsTheStandardShortestText) {
  static_assert(__cpp_lib_to_chars >= 201611L, "the desktop library has floating-point to_chars");
  using L = std::numeric_limits<double>;
  // Many of these sit near the switch between fixed and scientific form, where the shorter text
  // wins and a tie goes to fixed: 0.000123 and 1.23e-04 both take eight characters, so the former
  // is expected.
  for (double v : {0.0, -0.0, 1.0, -1.0, 0.1, 1.0 / 3, 100.0, 1e15, 1e16, 1e20, 1e21, 1e22, 1e-4, 1e-5, 1e-7,
                   123456789012345680000.0, 0.000123, 12345.678, 5e-324, L::denorm_min(), L::min(), L::max(),
                   L::lowest(), L::epsilon(), 9007199254740993.0, 2.5, 1234567.0, 0.3})
    EXPECT_EQ(engine::PortableShortestText(v), Standard(v)) << v;
  using LF = std::numeric_limits<float>;
  for (float v : {0.0f, -0.0f, 0.1f, 1.0f / 3, 16777216.0f, 1e10f, 3.4e38f, LF::denorm_min(), LF::min(),
                  LF::max(), 1e-5f, 0.3f, 1.5f})
    EXPECT_EQ(engine::PortableShortestText(v), Standard(v)) << v;

  // Values from every part of the range: random bit patterns.
  std::mt19937_64 rng(27);
  int checked = 0;
  for (int i = 0; i < 20000; ++i) {
    const double d = std::bit_cast<double>(rng());
    const float f = std::bit_cast<float>(static_cast<uint32_t>(rng()));
    if (std::isfinite(d)) {
      ASSERT_EQ(engine::PortableShortestText(d), Standard(d)) << std::bit_cast<uint64_t>(d);
      ++checked;
    }
    if (std::isfinite(f)) {
      ASSERT_EQ(engine::PortableShortestText(f), Standard(f)) << std::bit_cast<uint32_t>(f);
    }
  }
  // Only finite doubles count; an all-ones exponent comes up once in 2048 patterns, so about 10 of
  // 20000 are skipped.
  EXPECT_GT(checked, 19000);
}

TEST(NumberText, PortableReadingIsTheStandardReading) {
  for (const char* text : {"1.5", "-2", "0", "-0", "00012", "12.50", ".5", "5.", "1e5", "1E-5", "1e+5", "1e", "1e+",
                           "1e5x", "1.2.3", "+1", " 1", "", "-", ".", "-.", "e5", "0x10", "inf", "-Infinity", "INF",
                           "infin", "nan", "NaN(123)", "nan(", "nan(1 2)", "1e400", "-1e400", "1e-400", "4.9e-324",
                           "2e-324", "0e999", "1.7976931348623157e308", "1.7976931348623159e308", "abc", "3,5"}) {
    const std::string s = text;
    // from_chars leaves its output alone on failure, so for "" or "1e400" the portable reader must
    // leave 42 too.
    double portable = 42, standard = 42;
    auto p = engine::PortableReadDouble(s, portable);
    auto r = std::from_chars(s.data(), s.data() + s.size(), standard);
    EXPECT_EQ(p.ec, r.ec) << '"' << s << '"';
    // Offsets show how much was consumed: "1e5x" stops at 3, "1e" at 1.
    EXPECT_EQ(p.ptr - s.data(), r.ptr - s.data()) << '"' << s << '"';
    if (std::isnan(standard)) {
      EXPECT_TRUE(std::isnan(portable)) << s;
    } else {
      // Comparing bits tells "-0" from "0", which == would not.
      EXPECT_EQ(std::bit_cast<uint64_t>(portable), std::bit_cast<uint64_t>(standard)) << '"' << s << '"';
    }
  }
}

TEST(NumberText, TextReadsBackAsTheSameValue) {
  std::mt19937_64 rng(7);
  for (int i = 0; i < 5000; ++i) {
    const double d = std::bit_cast<double>(rng());
    if (!std::isfinite(d)) continue;
    for (const std::string& text : {engine::ShortestText(d), engine::PortableShortestText(d)}) {
      double back = 0;
      auto r = engine::PortableReadDouble(text, back);
      ASSERT_EQ(r.ec, std::errc()) << text;
      // Reading must reach the end, or a valid prefix could pass as the whole number.
      ASSERT_EQ(r.ptr, text.data() + text.size()) << text;
      ASSERT_EQ(std::bit_cast<uint64_t>(back), std::bit_cast<uint64_t>(d)) << text;
    }
  }
}

}  // namespace

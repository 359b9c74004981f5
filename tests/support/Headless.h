#pragma once
// A fresh headless engine for each test: seeded random generator, a temporary data directory, reset
// engine state, and the fixed 1/60 s step of the virtual clock.
#include <gtest/gtest.h>

#include <string>

namespace testsupport {

class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  static void RunFrames(int frames);
  static void RunFor(float seconds);

  // A new, empty data directory for this test (removed afterwards).
  std::string dataDir;
  static constexpr unsigned kSeed = 12345;
};

// A unique temporary directory, removed when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace testsupport

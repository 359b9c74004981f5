// The platform seam's own promises, as the engine above it relies on them.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/io/Files.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/FrameLoop.h"
#include "engine/platform/Hmac.h"
#include "support/Headless.h"

namespace {
using engine::platform::DataFolder;
using engine::platform::Hmac;

// Each byte becomes two lowercase digits, zero-padded (0x0b gives "0b"), so the text can be
// compared directly with the published digests.
std::string Hex(const Hmac::Sha256Digest& d) {
  std::string out;
  // Two hex digits and the terminating null that snprintf writes.
  char buf[3];
  for (auto b : d) {
    std::snprintf(buf, sizeof buf, "%02x", b);
    out += buf;
  }
  return out;
}

// Fixture for the tests that touch files; the HMAC and frame loop tests need no data folder and
// use plain TEST.
class Platform : public testsupport::HeadlessTest {
 protected:
  std::string InData(const std::string& name) const { return dataDir + "/" + name; }
};
}  // namespace

// RFC 4231's test cases (the truncated case 5 left out), and the empty key and message.
TEST(PlatformHmac, Sha256MatchesThePublishedVectors) {
  // Longer than SHA-256's 64-byte block, so HMAC must hash this key down before using it.
  const std::string key131(131, '\xaa');
  struct Case {
    std::string key, data, digest;
  } cases[] = {
      {std::string(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {std::string(20, '\xaa'), std::string(50, '\xdd'), "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
      {std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19", 25),
       std::string(50, '\xcd'), "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
      {key131, "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
      {key131,
       "This is a test using a larger than block-size key and a larger than block-size data. The key needs to be "
       "hashed before being used by the HMAC algorithm.",
       "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
      {"", "", "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad"},
  };
  // Twice over, in turns: a key kept from the previous message must not colour the next one.
  for (int round = 0; round < 2; ++round)
    for (const auto& c : cases) {
      // The second round starts with the 20-byte key straight after the empty one that ended the
      // first, so leftovers from either would show.
      const auto digest = Hmac::Sha256(c.key, c.data);
      // Must be an ASSERT: the next line dereferences the optional.
      ASSERT_TRUE(digest.has_value());
      EXPECT_EQ(Hex(*digest), c.digest) << "key of " << c.key.size() << " bytes, round " << round;
    }
}

TEST_F(Platform, MoveNoReplaceNeverOverwrites) {
  ASSERT_TRUE(engine::Files::WriteTextAtomic(InData("a"), "first"));
  ASSERT_TRUE(engine::Files::WriteTextAtomic(InData("b"), "second"));
  // Cleared first, so the EEXIST below can only have been set by the code called after this.
  errno = 0;
  EXPECT_FALSE(DataFolder::MoveNoReplace(InData("a"), InData("b")));
  // Read before the file reads below, which could change errno themselves.
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(engine::Files::ReadText(InData("a")), "first");
  EXPECT_EQ(engine::Files::ReadText(InData("b")), "second");

  // Works only because the refused move left "a" in place; the same source now goes to a free
  // name.
  EXPECT_TRUE(DataFolder::MoveNoReplace(InData("a"), InData("c")));
  EXPECT_FALSE(engine::Files::Exists(InData("a")));
  EXPECT_EQ(engine::Files::ReadText(InData("c")), "first");
  // A missing source fails as well, and must not leave an empty target behind.
  EXPECT_FALSE(DataFolder::MoveNoReplace(InData("missing"), InData("d")));
  EXPECT_FALSE(engine::Files::Exists(InData("d")));
}

TEST_F(Platform, AWholeFileWriteThatCannotHappenSaysWhyAndLeavesNothing) {
  std::string error;
  // The parent folder does not exist, and the write is expected to fail rather than create it.
  EXPECT_FALSE(DataFolder::WriteFileAtomic(InData("no-such-folder/file"), "text", error));
  EXPECT_FALSE(error.empty());
  // `error` still holds the earlier message here, so success is judged by the return value, not by
  // an empty string.
  EXPECT_TRUE(DataFolder::WriteFileAtomic(InData("file"), "text", error)) << error;
  EXPECT_EQ(engine::Files::ReadText(InData("file")), "text");
  // Runs after one failed and one successful write, so it covers leftovers of both; it looks only
  // at the top level of the folder.
  for (const auto& e : std::filesystem::directory_iterator(dataDir))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << "left behind: " << e.path().filename();
}

// A folder made for a run's throw-away data is known as such (its writes skip the wait for the disk);
// nothing else is, not even a neighbour whose name begins the same. What is written there reads back.
TEST_F(Platform, OnlyTheScratchFoldersOfThisRunAreScratch) {
  const std::string scratch = DataFolder::NewScratchFolder("shelfsort-test-scratch");
  // Stops here on failure: with an empty name the paths below would become "/file", at the root of
  // the disk.
  ASSERT_FALSE(scratch.empty());
  struct Case {
    std::string path;
    bool scratch;
  } cases[] = {
      {scratch, true},          {scratch + "/prefs.sqlite3", true}, {scratch + "/a/b", true},
      {scratch + "x", false},   {scratch + "x/prefs.sqlite3", false}, {dataDir, false},
      {InData("prefs.sqlite3"), false}, {"", false},
  };
  // Nothing has been written inside the folder yet, so "/a/b" has to be recognised by its path
  // alone.
  for (const Case& c : cases) EXPECT_EQ(DataFolder::IsScratch(c.path), c.scratch) << c.path;
  std::string error;
  EXPECT_TRUE(DataFolder::WriteFileAtomic(scratch + "/file", "text", error)) << error;
  // Appends to the file just written, so "text" and " more" must read back as one string.
  EXPECT_TRUE(DataFolder::AppendFile(scratch + "/file", " more", true, error)) << error;
  EXPECT_EQ(engine::Files::ReadText(scratch + "/file"), "text more");
  std::filesystem::remove_all(scratch);
}

TEST(PlatformFrameLoop, RunsFramesUntilOneSaysStopThenEndsOnce) {
  // framesAtEnd starts at -1, so an end callback that never ran can't be mistaken for one that ran
  // after zero frames.
  int frames = 0, ended = 0, framesAtEnd = -1;
  engine::platform::FrameLoop::Run(
      [&]() -> double {
        ++frames;
        // Frames 1 to 4 return 0.0 and carry on; the fifth returns -1.0, and the negative value
        // ends the loop.
        return frames < 5 ? 0.0 : -1.0;
      },
      [&] {
        ++ended;
        // Keeps the count as the end callback sees it: 5 shows it ran after the last frame, not
        // before.
        framesAtEnd = frames;
      });
  EXPECT_EQ(frames, 5);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(framesAtEnd, 5);
  // No end callback is fine too.
  int more = 0;
  // The first call makes `more` 1 and returns 0.0, the second makes it 2 and returns -1.0.
  engine::platform::FrameLoop::Run([&] { return ++more < 2 ? 0.0 : -1.0; }, nullptr);
  EXPECT_EQ(more, 2);
}

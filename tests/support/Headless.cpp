/*
 * Brings the engine's global state to a known start before each test and clears it again
 * afterwards. SetUp resets the engine, silences audio, seeds the random generator and points the
 * application at a new directory. TempDir owns that directory on disk, and a file-local pointer
 * holds the current one between SetUp and TearDown.
 */
#include "support/Headless.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/audio/Audio.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/UrlOpener.h"

namespace testsupport {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "shelfsort-test-XXXXXX").string();
  // mkdtemp replaces the X's in the buffer it is given, so the string must be writable; on failure
  // path_ stays empty.
  if (char* p = ::mkdtemp(tmpl.data())) path_ = p;
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

namespace {
TempDir* g_dir = nullptr;
}

void HeadlessTest::SetUp() {
  engine::Debug::echoToStderr = std::getenv("SHELFSORT_TEST_LOG") != nullptr;
  engine::Engine::Reset();
  engine::Audio::SetSink(nullptr);  // a test that wants to hear installs its own
  engine::Random::InitState(kSeed);
  // Tests never start a browser: pages asked for are only noted.
  engine::UrlOpener::handler = [](const std::string& url) {
    engine::Debug::Log("Would open " + url);
    return true;
  };
  g_dir = new TempDir();
  dataDir = g_dir->path();
  engine::Application::SetPersistentDataPath(dataDir);
}

void HeadlessTest::TearDown() {
  engine::Engine::Reset();
  engine::Audio::SetSink(nullptr);
  // The directory goes after the engine reset, so it still exists while the engine shuts down.
  delete g_dir;
  g_dir = nullptr;
}

void HeadlessTest::RunFrames(int frames) { engine::Engine::RunFrames(frames); }
void HeadlessTest::RunFor(float seconds) { engine::Engine::RunFor(seconds); }

}  // namespace testsupport

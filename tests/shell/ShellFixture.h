#pragma once
// A headless test with the shell's statics reset and helpers for scene lists and stand-in scenes.
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/io/Prefs.h"
#include "engine/render/Haptics.h"
#include "level/LevelStatics.h"
#include "shell/SceneLoadSettingsSO.h"
#include "shell/ShellStatics.h"
#include "support/Headless.h"
#include "support/LogRecorder.h"
#include "support/TelemetryServer.h"
#include "telemetry/OrvoBase.h"
#include "telemetry/TelemetryReset.h"

namespace shelltest {

// "GameScene_A" -> {"Scenes/GameScene_A.scene"}
inline std::vector<SceneReference> Scenes(const std::vector<std::string>& names) {
  std::vector<SceneReference> out;
  for (const auto& n : names) out.emplace_back("Scenes/" + n + ".scene");
  return out;
}

inline SceneLoadSettingsSO Settings(int tutorials, int games) {
  SceneLoadSettingsSO s;
  for (int i = 1; i <= tutorials; ++i) s.tutorialScenes.emplace_back("Scenes/Tutorial" + std::to_string(i) + ".scene");
  for (int i = 1; i <= games; ++i) s.gameSceneList.emplace_back("Scenes/GameScene" + std::to_string(i) + ".scene");
  s.loadingScene = SceneReference("Scenes/Loading.scene");
  s.levelSelectScene = SceneReference("Scenes/LevelSelect.scene");
  return s;
}

class ShellTest : public testsupport::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    Quarn::Loft::ResetShellStatics();
    Main::Scripts::Sort::ResetLevelStatics();
    engine::Haptics::ClearRecord();
    // A splash built by a test starts the telemetry client: it must never reach a real backend.
    OrvoSDK::ResetTelemetryStatics();
    OrvoSDK::OrvoBase::baseUrl = testsupport::TelemetryServer::RefusedBaseUrl();
  }
  void TearDown() override {
    engine::SceneManager::ClearRegisteredScenes();
    HeadlessTest::TearDown();
    OrvoSDK::ResetTelemetryStatics();
  }
  // A scene with one marker object named after the scene.
  static void RegisterMarkerScene(const std::string& name) {
    engine::SceneManager::RegisterScene(name, [name] { engine::GameObject::Create("In " + name); });
  }
  static std::string ActiveScene() {
    auto* s = engine::SceneManager::GetActiveScene();
    return s ? s->name() : "";
  }
};

}  // namespace shelltest

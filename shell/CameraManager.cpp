/*
 * Picks the live camera by priority: the chosen one holds 1, the others 0. OnEnable fills the tag
 * lookup that AssignCamera and SwitchCamera read, so before it runs no tag is known. AssignCamera
 * checks the tag and starts SwitchCamera, which waits, moves the priority and raises the blend
 * events around the blend time.
 */
#include "shell/CameraManager.h"

#include "engine/core/Log.h"

namespace Quarn::Loft::CameraControl {

void CameraManager::OnEnable() {
  _virtualCameraDictionary.clear();
  _currentCameraTag.clear();
  for (const auto& data : virtualCameras) {
    if (!_virtualCameraDictionary.emplace(data.cameraTag, data.virtualCamera).second)
      engine::Debug::LogError("CameraManager: the camera tag \"" + data.cameraTag + "\" is used twice; the first is kept",
                              this);
  }
  if (virtualCameras.empty()) return;
  _currentCameraTag = virtualCameras.front().cameraTag;
  for (const auto& data : virtualCameras)
    if (data.virtualCamera) data.virtualCamera->priority = 0;
  if (auto* current = GetCamera(_currentCameraTag)) current->priority = 1;
}

engine::VirtualCamera* CameraManager::GetCamera(const std::string& cameraTag) const {
  auto it = _virtualCameraDictionary.find(cameraTag);
  return it == _virtualCameraDictionary.end() ? nullptr : it->second.Get();
}

void CameraManager::AssignCamera(const std::string& cameraTag, float blendDuration, float blendDelay,
                                 engine::CameraBlendStyle blendStyle) {
  // Checked before the running switch is stopped, so a bad tag cannot interrupt it.
  if (!GetCamera(cameraTag)) {
    engine::Debug::LogError("CameraManager: no virtual camera with the tag \"" + cameraTag + "\"", this);
    return;
  }
  if (_switchRoutine.IsRunning()) StopCoroutine(_switchRoutine);
  _switchRoutine = StartCoroutine(SwitchCamera(cameraTag, blendDuration, blendDelay, blendStyle));
}

// The tag is taken by value because the routine outlives the caller's string.
engine::Routine CameraManager::SwitchCamera(std::string cameraTag, float blendDuration, float blendDelay,
                                            engine::CameraBlendStyle blendStyle) {
  co_await engine::WaitForSecondsRealtime(blendDelay);
  StartCameraBlend.Raise();
  _isBlending = true;
  if (cameraBrain) cameraBrain->defaultBlend = {blendStyle, blendDuration};
  // Lowered before the next one is raised, so assigning the current tag again still ends at 1.
  if (auto* current = GetCamera(_currentCameraTag)) current->priority = 0;
  if (auto* next = GetCamera(cameraTag)) next->priority = 1;
  _currentCameraTag = cameraTag;
  co_await engine::WaitForSecondsRealtime(blendDuration);
  _isBlending = false;
  EndCameraBlend.Raise();
  _switchRoutine = {};
}

}  // namespace Quarn::Loft::CameraControl

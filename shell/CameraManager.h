#pragma once
#include <map>
#include <string>
#include <vector>

#include "common/Singleton.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/render/CameraBrain.h"
#include "engine/render/VirtualCamera.h"

namespace Quarn::Loft::CameraControl {

struct VirtualCameraData {
  std::string cameraTag;
  engine::Ref<engine::VirtualCamera> virtualCamera;
};

// Switches between authored virtual cameras by tag, with a blend of the camera brain.
class CameraManager : public Singleton<CameraManager> {
 public:
  // Authored.
  engine::Ref<engine::CameraBrain> cameraBrain;
  std::vector<VirtualCameraData> virtualCameras;

  engine::Event<> StartCameraBlend;
  engine::Event<> EndCameraBlend;

  void OnEnable() override;
  // An unknown tag is a usage error: logged, and the cameras stay as they are.
  void AssignCamera(const std::string& cameraTag, float blendDuration, float blendDelay,
                    engine::CameraBlendStyle blendStyle);
  engine::VirtualCamera* GetCamera(const std::string& cameraTag) const;

  bool IsBlending() const { return _isBlending; }
  const std::string& CurrentCameraTag() const { return _currentCameraTag; }

 private:
  engine::Routine SwitchCamera(std::string cameraTag, float blendDuration, float blendDelay,
                               engine::CameraBlendStyle blendStyle);

  std::map<std::string, engine::Ref<engine::VirtualCamera>> _virtualCameraDictionary;
  engine::Coroutine _switchRoutine;
  std::string _currentCameraTag;
  bool _isBlending = false;
};

}  // namespace Quarn::Loft::CameraControl

#include "content/scenes/BoardCameraFit.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "content/ui/UiBuild.h"
#include "engine/core/Application.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace content {

namespace {
// The free part of the screen in normalised device coordinates (-1 to 1, y up).
struct Area {
  float x0, x1, y0, y1;
};

struct Placement {
  glm::vec3 position{0.0f};
  float fill = 0.0f;  // the share of the free area the board's box covers
};

// The camera position, looking with `rotation`, that fits the box into the area, whole and as large
// as it goes. Moving closer scales the picture about its middle, moving sideways shifts it; in
// perspective both depend on depth, so a few rounds settle it.
Placement FitAt(const glm::quat& rotation, glm::vec3 pos, const glm::vec3& lo, const glm::vec3& hi, const Area& a,
                float tanHalf, float aspect) {
  const glm::vec3 right = rotation * glm::vec3(1, 0, 0), up = rotation * glm::vec3(0, 1, 0),
                  forward = rotation * glm::vec3(0, 0, 1);
  Placement p;
  for (int round = 0; round < 10; ++round) {
    float bx0 = 1e9f, bx1 = -1e9f, by0 = 1e9f, by1 = -1e9f, depth = 0.0f;
    for (int i = 0; i < 8; ++i) {
      const glm::vec3 corner((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
      const glm::vec3 d = corner - pos;
      const float z = std::max(0.05f, glm::dot(d, forward));
      const float nx = glm::dot(d, right) / (z * tanHalf * aspect), ny = glm::dot(d, up) / (z * tanHalf);
      bx0 = std::min(bx0, nx), bx1 = std::max(bx1, nx), by0 = std::min(by0, ny), by1 = std::max(by1, ny);
      depth += z / 8.0f;
    }
    const float w = std::max(1e-4f, bx1 - bx0), h = std::max(1e-4f, by1 - by0);
    p.fill = (w * h) / ((a.x1 - a.x0) * (a.y1 - a.y0));
    const float scale = std::min((a.x1 - a.x0) / w, (a.y1 - a.y0) / h);
    const float shiftX = (bx0 + bx1) * 0.5f * scale - (a.x0 + a.x1) * 0.5f;
    // Room to spare in height goes under the holders, not between the HUD and the board.
    const float shiftY = by1 * scale - a.y1;
    if (std::abs(scale - 1.0f) < 1e-3f && std::abs(shiftX) < 1e-3f && std::abs(shiftY) < 1e-3f) break;
    const float newDepth = depth / scale;
    pos += forward * (depth - newDepth);
    pos += right * (shiftX * newDepth * tanHalf * aspect) + up * (shiftY * newDepth * tanHalf);
  }
  p.position = pos;
  return p;
}
}  // namespace

void BoardCameraFit::Awake() {
  _authoredEuler = transform()->eulerAngles();
  _authoredPosition = transform()->position();
}

void BoardCameraFit::LateUpdate() {
  if (engine::Screen::width != _fittedWidth || engine::Screen::height != _fittedHeight) Fit();
}

void BoardCameraFit::Fit() {
  auto* cam = GetComponent<engine::Camera>();
  const float W = static_cast<float>(std::max(1, engine::Screen::width));
  const float H = static_cast<float>(std::max(1, engine::Screen::height));
  _fittedWidth = engine::Screen::width;
  _fittedHeight = engine::Screen::height;
  if (!cam || cam->orthographic) return;
  // The HUD's scale (its canvases keep the whole reference layout on screen).
  const float ui = std::min(W / ui::kReferenceResolution.x, H / ui::kReferenceResolution.y);
  Area area{-1.0f + 2.0f * sideInset * ui / W, 1.0f - 2.0f * sideInset * ui / W, -1.0f + 2.0f * bottomInset * ui / H,
            1.0f - 2.0f * topInset * ui / H};
  if (area.x1 - area.x0 < 0.1f || area.y1 - area.y0 < 0.1f) return;
  const float tanHalf = std::tan(glm::radians(std::clamp(cam->fieldOfView, 1.0f, 170.0f)) * 0.5f);
  // A tall free area takes a steeper look down at the board, a wide one a flatter look: the pitch
  // that fills the most of it, a little in favour of the authored one.
  Placement best;
  float bestScore = -1.0f, bestPitch = _authoredEuler.x;
  for (float delta = -pitchRange; delta <= pitchRange + 1e-3f; delta += 1.0f) {
    const float pitch = std::clamp(_authoredEuler.x + delta, 5.0f, 89.0f);
    const glm::quat rotation = engine::EulerToQuat({pitch, _authoredEuler.y, _authoredEuler.z});
    Placement p = FitAt(rotation, _authoredPosition, boundsMin, boundsMax, area, tanHalf, W / H);
    const float score = p.fill - 0.002f * std::abs(delta);
    if (score > bestScore) bestScore = score, best = p, bestPitch = pitch;
  }
  transform()->SetEulerAngles({bestPitch, _authoredEuler.y, _authoredEuler.z});
  transform()->SetPosition(best.position);
}

}  // namespace content

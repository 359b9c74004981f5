/*
 * Checks the camera's conversions between world, screen and viewport points, the choice of the
 * main camera, and ray casts against a plane. The fixture fixes the screen at 720 x 1280, and the
 * expected numbers depend on that. Most conversions are checked by a round trip or against values
 * worked out by hand. The last test joins the parts: a world point goes to the screen, comes back
 * as a ray, and the ray meets a plane at the same point.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Plane.h"
#include "support/Headless.h"

namespace {

using namespace engine;

class CameraTest : public testsupport::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    // Gives an aspect of 720 / 1280 = 0.5625, which the widths expected below are built on.
    Screen::width = 720;
    Screen::height = 1280;
  }
  static Camera* MakeCamera(glm::vec3 at, glm::vec3 euler, bool ortho = false, const char* tag = "MainCamera") {
    // The object stays inactive until its tag, pose and projection are set, so the camera is first
    // enabled in its final state.
    auto* go = GameObject::Create("camera", nullptr, false);
    go->tag = tag;
    go->transform()->SetPosition(at);
    go->transform()->SetEulerAngles(euler);
    auto* cam = go->AddComponentWith<Camera>([&](Camera& c) { c.orthographic = ortho; });
    go->SetActive(true);
    return cam;
  }
};

// Compares each component on its own; eps is an absolute tolerance, and 0 demands equality.
void ExpectVec(const glm::vec3& got, const glm::vec3& want, float eps, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, eps) << what;
  EXPECT_NEAR(got.y, want.y, eps) << what;
  EXPECT_NEAR(got.z, want.z, eps) << what;
}

TEST_F(CameraTest, RayThroughTheScreenPointOfAWorldPointPassesThroughIt) {
  struct Setup {
    std::string name;
    glm::vec3 at, euler;
    bool ortho;
    glm::vec4 rect;
  };
  const std::vector<Setup> setups = {
      {"perspective looking down at the board", {0, 10, -10}, {45, 0, 0}, false, {0, 0, 1, 1}},
      {"orthographic from above", {0, 20, 0}, {90, 0, 0}, true, {0, 0, 1, 1}},
      {"perspective, turned and rolled", {3, 2, -8}, {10, -20, 15}, false, {0, 0, 1, 1}},
      {"perspective on the right half", {0, 1, -10}, {0, 0, 0}, false, {0.5f, 0, 0.5f, 1}},
      {"orthographic, turned", {5, 5, -5}, {35, -45, 0}, true, {0, 0, 1, 1}},
  };
  const std::vector<glm::vec3> points = {{0, 0, 0}, {1, 2, 3}, {-3, 0.5f, 4}, {2, -1, -1}};
  for (const Setup& s : setups) {
    Camera* cam = MakeCamera(s.at, s.euler, s.ortho);
    // For the right-half setup the view covers x from 360 to 720 pixels, so both conversions have
    // to apply the same offset and narrower aspect.
    cam->rect = s.rect;
    for (const glm::vec3& p : points) {
      glm::vec3 screen = cam->WorldToScreenPoint(p);
      Ray ray = cam->ScreenPointToRay(screen);
      glm::vec3 toP = p - ray.origin;
      // Length of toP along the ray. Taking that part away leaves the sideways miss, which must be
      // almost nothing; a positive length means the point lies ahead of the origin, not behind it.
      float along = glm::dot(toP, ray.direction);
      EXPECT_GT(along, 0.0f) << s.name;
      EXPECT_LT(glm::length(toP - ray.direction * along), 1e-3f) << s.name << " misses by";
      // The z of a screen point is its distance in front of the camera, which is what lets the
      // point be turned back into the same world position.
      ExpectVec(cam->ScreenToWorldPoint(screen), p, 1e-3f, s.name + " back to the world");
    }
    Destroy(cam->gameObject());
  }
}

TEST_F(CameraTest, ScreenAndViewportNumbers) {
  // Looking along +z from the origin with a 90 degree vertical view on a 720 x 1280 screen: at 10
  // units the view is 20 high and 20 * 720 / 1280 wide.
  Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 0});
  cam->fieldOfView = 90.0f;
  ExpectVec(cam->WorldToScreenPoint({0, 0, 10}), {360, 640, 10}, 1e-3f, "centre");
  // Half the height at 10 units is 10, and half the width is 10 * 0.5625 = 5.625, so this point
  // falls in the top right corner.
  ExpectVec(cam->WorldToScreenPoint({5.625f, 10, 10}), {720, 1280, 10}, 1e-2f, "top right");
  ExpectVec(cam->WorldToViewportPoint({-5.625f, -10, 10}), {0, 0, 10}, 1e-5f, "bottom left");
  // At a depth of 4 the half height is also 4, so the top middle of the view is at y = 4.
  ExpectVec(cam->ViewportToWorldPoint({0.5f, 1.0f, 4}), {0, 4, 4}, 1e-5f, "top middle at 4");
  EXPECT_NEAR(cam->aspect(), 0.5625f, 1e-6f);

  cam->orthographic = true;
  // The size is half the view's height, so half the width is 5 * 0.5625 = 2.8125 at any depth.
  cam->orthographicSize = 5.0f;
  ExpectVec(cam->WorldToScreenPoint({2.8125f, 5, 3}), {720, 1280, 3}, 1e-2f, "ortho top right");
  Ray ray = cam->ScreenPointToRay({0, 0, 0});
  ExpectVec(ray.direction, {0, 0, 1}, 1e-6f, "ortho rays are parallel");
  ExpectVec(ray.origin, {-2.8125f, -5, cam->nearClipPlane}, 1e-4f, "from the near plane");

  cam->orthographic = false;
  cam->transform()->SetEulerAngles({0, 90, 0});  // now looking along +x
  ExpectVec(cam->WorldToViewportPoint({7, 0, 0}), {0.5f, 0.5f, 7}, 1e-5f, "turned");
  ExpectVec(cam->ScreenPointToRay({360, 640, 0}).direction, {1, 0, 0}, 1e-5f, "turned centre ray");
}

TEST_F(CameraTest, MainIsTheFirstEnabledTaggedCamera) {
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* untagged = MakeCamera({0, 0, 0}, {0, 0, 0}, false, "Untagged");
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* first = MakeCamera({0, 0, 0}, {0, 0, 0});
  Camera* second = MakeCamera({0, 0, 0}, {0, 0, 0});
  EXPECT_EQ(Camera::main(), first);
  // A disabled camera is passed over and the next tagged one takes its place; enabling it again
  // gives it back its turn before the second.
  first->SetEnabled(false);
  EXPECT_EQ(Camera::main(), second);
  second->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  first->SetEnabled(true);
  EXPECT_EQ(Camera::main(), first);
  // No frame runs before the checks, so a destroyed camera must drop out at once. The second is
  // still inactive, which leaves only the untagged one in the list.
  Destroy(first->gameObject());
  EXPECT_EQ(Camera::main(), nullptr);
  EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{untagged}));
}

TEST_F(CameraTest, PlaneRaycasts) {
  // Normal up and through y = 2, so each hit below has to end at that height.
  Plane ground({0, 1, 0}, glm::vec3(0, 2, 0));
  struct Case {
    std::string name;
    Ray ray;
    bool hits;
    float enter;
  };
  const std::vector<Case> cases = {
      {"straight down", Ray({1, 7, 1}, {0, -1, 0}), true, 5.0f},
      {"slanted", Ray({0, 5, 0}, {0, -1, 1}), true, 3.0f * std::sqrt(2.0f)},
      {"from below", Ray({0, -1, 0}, {0, 1, 0}), true, 3.0f},
      {"parallel", Ray({0, 5, 0}, {1, 0, 0}), false, 0},
      {"pointing away", Ray({0, 5, 0}, {0, 1, 0}), false, 0},
      {"on the plane, along it", Ray({0, 2, 0}, {0, 0, 1}), false, 0},
  };
  for (const Case& c : cases) {
    // The result is a distance, because the ray's direction is brought to unit length: the slanted
    // ray drops 3 units at 45 degrees and so travels 3 * sqrt(2), not 3.
    auto enter = ground.Raycast(c.ray);
    ASSERT_EQ(enter.has_value(), c.hits) << c.name;
    if (enter) {
      EXPECT_NEAR(*enter, c.enter, 1e-5f) << c.name;
      EXPECT_NEAR(c.ray.GetPoint(*enter).y, 2.0f, 1e-5f) << c.name;
    }
  }
  EXPECT_NEAR(ground.GetDistanceToPoint({4, 5, 4}), 3.0f, 1e-6f);
  EXPECT_FALSE(ground.GetSide({0, 0, 0}));
  ExpectVec(ground.ClosestPointOnPlane({4, 5, -1}), {4, 2, -1}, 1e-6f, "closest");
  // The order of the points sets the side the normal faces: (0, 0, 1) x (1, 0, 0) = (0, 1, 0).
  // Swapping the last two would turn it down.
  Plane tri({0, 0, 0}, {0, 0, 1}, {1, 0, 0});
  ExpectVec(tri.normal, {0, 1, 0}, 1e-6f, "three points");
}

TEST_F(CameraTest, ZeroNormalIsLoggedAndTakenAsUp) {
  int errors = 0;
  auto token = Application::logMessageReceived.Add([&](const std::string&, const engine::StackTrace&, LogType t) {
    if (t == LogType::Error) ++errors;
  });
  Plane p(glm::vec3(0.0f), glm::vec3(0, 3, 0));
  // The handler holds a reference to the local counter, so it has to be removed before the test
  // returns.
  Application::logMessageReceived.Remove(token);
  EXPECT_EQ(errors, 1);
  ExpectVec(p.normal, {0, 1, 0}, 0.0f, "fallback");
  EXPECT_NEAR(p.GetDistanceToPoint({0, 5, 0}), 2.0f, 1e-6f);
}

TEST_F(CameraTest, DragPointOnAPlaneUnderThePointer) {
  // As the drag input does it: the pointer's ray meets a plane through the board.
  Camera* cam = MakeCamera({0, 12, -9}, {55, 0, 0});
  Plane board({0, 1, 0}, glm::vec3(0, 0.5f, 0));
  for (glm::vec3 q : {glm::vec3(0, 0.5f, 0), glm::vec3(-2, 0.5f, 3), glm::vec3(1.5f, 0.5f, -2)}) {
    // Each q lies on the board's plane at y = 0.5, so the ray through its screen point must meet
    // the plane at q itself.
    Ray ray = cam->ScreenPointToRay(cam->WorldToScreenPoint(q));
    auto enter = board.Raycast(ray);
    ASSERT_TRUE(enter);
    ExpectVec(ray.GetPoint(*enter), q, 1e-3f, "drag point");
  }
}

}  // namespace

/*
 * Turns the polled left mouse button into press, drag, release and click calls on UI components.
 * Process_ runs as a frame stage: it tests the canvas draw list from the top down, climbs from the
 * hit object to the nearest one with a matching handler, and calls the handlers there. The targets
 * found at the press stay in the shared state g until the release, so a drag that leaves its
 * object still reaches it.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/ui/AlphaGroup.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

namespace {
struct State {
  PointerEventData data;
  bool pressed = false;
  glm::vec2 lastPosition{0.0f};
};
State g;
bool g_installed = false;

// Every active, enabled component of the object that takes the event.
template <class I>
std::vector<I*> HandlersOn(GameObject* go) {
  std::vector<I*> out;
  if (!go || go->IsDestroyed() || !go->activeInHierarchy()) return out;
  for (Component* c : std::vector<Component*>(go->Components_()))
    if (!c->IsDestroyed() && c->isActiveAndEnabled())
      if (auto* h = dynamic_cast<I*>(c)) out.push_back(h);
  return out;
}

// The first object from `go` upwards that takes the event.
template <class I>
GameObject* HandlerObject(GameObject* go) {
  for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
    if (!HandlersOn<I>(t->gameObject()).empty()) return t->gameObject();
  return nullptr;
}

// The handler list is fixed before the first call, so a component added by a handler waits for the
// next event.
template <class I, class F>
void Execute(GameObject* go, F&& call) {
  for (I* h : HandlersOn<I>(go)) {
    // An earlier handler may have switched this one off or destroyed its object.
    auto* c = dynamic_cast<Component*>(h);
    if (c && !c->IsDestroyed() && c->isActiveAndEnabled()) call(h);
  }
}
}  // namespace

void EventSystem::EnsureInstalled_() {
  if (g_installed) return;
  g_installed = true;
  Engine::AddStage(FrameStage::Input, [] { Process_(); });
  Engine::AddResetHook([] { Reset_(); });
}

void EventSystem::Reset_() {
  g = State{};
  enabled = true;
}

std::vector<Graphic*> EventSystem::RaycastAll(const glm::vec2& screenPoint) {
  std::vector<Graphic*> hits;
  // World-space canvases take no pointer here.
  for (const Canvas::DrawItem& item : Canvas::DrawList_())
    if (item.screenSpace && item.raycastable && item.graphic->raycastTarget && item.graphic->Raycast(screenPoint))
      hits.push_back(item.graphic);
  std::reverse(hits.begin(), hits.end());
  return hits;
}

GameObject* EventSystem::RaycastTopmost(const glm::vec2& screenPoint) {
  // RaycastAll's first hit, found from the top down in a kept list: asked at every press and release.
  static std::vector<Canvas::DrawItem> list;
  // The kept list is refilled here, so a Raycast override must not call back into this function
  // while the walk below runs.
  Canvas::DrawListInto_(list);
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (it->screenSpace && it->raycastable && it->graphic->raycastTarget && it->graphic->Raycast(screenPoint))
      return it->graphic->gameObject();
  return nullptr;
}

bool EventSystem::IsPointerOverUI() {
  if (!enabled) return false;
  Canvas::ForceUpdateCanvases();
  return RaycastTopmost(glm::vec2(Input::mousePosition())) != nullptr;
}

// Still null inside OnPointerDown, since Process_ sets pressed after those handlers return.
GameObject* EventSystem::currentPressed() { return g.pressed ? g.data.pointerPress.Get() : nullptr; }

const PointerEventData& EventSystem::pointerEventData() { return g.data; }

void EventSystem::Process_() {
  if (!enabled) {
    // Switching off mid-gesture drops it, with no up or end-drag call.
    g = State{};
    return;
  }
  Canvas::ForceUpdateCanvases();
  const glm::vec2 pos(Input::mousePosition());
  PointerEventData& d = g.data;

  if (Input::GetMouseButtonDown(0)) {
    d = PointerEventData{};
    d.position = d.pressPosition = pos;
    GameObject* hit = RaycastTopmost(pos);
    d.pointerCurrentRaycast = hit;
    d.rawPointerPress = hit;
    GameObject* down = HandlerObject<IPointerDownHandler>(hit);
    Execute<IPointerDownHandler>(down, [&](IPointerDownHandler* h) { h->OnPointerDown(d); });
    // A click-only object becomes the press target too. An object that takes just the down keeps a
    // click handler above it from firing, because the release compares against this target.
    GameObject* press = down ? down : HandlerObject<IPointerClickHandler>(hit);
    d.pointerPress = press;
    d.eligibleForClick = true;
    d.pointerDrag = HandlerObject<IDragHandler>(hit);
    g.pressed = true;
    g.lastPosition = pos;
    // If the button is already up again, the release is handled next frame, as pressed stays set.
    return;
  }

  if (!g.pressed) return;
  d.delta = pos - g.lastPosition;
  d.position = pos;
  g.lastPosition = pos;

  if (Input::GetMouseButton(0)) {
    GameObject* drag = d.pointerDrag.Get();
    // Pressed at (100, 100) and now at (106, 108), the pointer has gone exactly 10 pixels, so the
    // drag begins at the default threshold.
    if (drag && !d.dragging && glm::length(pos - d.pressPosition) >= pixelDragThreshold) {
      d.dragging = true;
      // Dragging something other than what took the press ends that press without a click.
      if (d.pointerPress.Get() != drag) d.eligibleForClick = false;
      Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler* h) { h->OnBeginDrag(d); });
    }
    if (drag && d.dragging && d.delta != glm::vec2(0.0f))
      Execute<IDragHandler>(drag, [&](IDragHandler* h) { h->OnDrag(d); });
    return;
  }

  // Released.
  GameObject* hit = RaycastTopmost(pos);
  d.pointerCurrentRaycast = hit;
  GameObject* press = d.pointerPress.Get();
  Execute<IPointerUpHandler>(press, [&](IPointerUpHandler* h) { h->OnPointerUp(d); });
  // Climbs anew from the release hit, so a press on a button's label and a release on its
  // background still meet at the same object.
  GameObject* clickTarget = HandlerObject<IPointerClickHandler>(hit);
  if (press && clickTarget == press && d.eligibleForClick) {
    d.clickCount = 1;
    Execute<IPointerClickHandler>(press, [&](IPointerClickHandler* h) { h->OnPointerClick(d); });
  }
  // End-drag comes after up and click, and the targets are cleared last so that these handlers can
  // still read them.
  if (d.dragging)
    if (GameObject* drag = d.pointerDrag.Get())
      Execute<IEndDragHandler>(drag, [&](IEndDragHandler* h) { h->OnEndDrag(d); });
  d.dragging = false;
  d.pointerPress = nullptr;
  d.pointerDrag = nullptr;
  g.pressed = false;
}

}  // namespace engine::ui

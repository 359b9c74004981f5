#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneQuery.h"
#include "engine/ui/AlphaGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

std::vector<Canvas*>& Canvas::All_() {
  static std::vector<Canvas*> all;
  return all;
}

Canvas::Canvas() { All_().push_back(this); }

Canvas::~Canvas() { std::erase(All_(), this); }

template <class F>
void Canvas::ForEachActive_(F&& f) {
  for (Canvas* c : All_())
    if (!c->IsDestroyed() && c->gameObject()->activeInHierarchy()) f(c);
}

RectTransform* Canvas::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

bool Canvas::isRootCanvas() const {
  Transform* p = transform()->parent();
  return !p || !p->gameObject()->GetComponentInParent<Canvas>(true);
}

Canvas* Canvas::rootCanvas() const {
  const Canvas* c = this;
  while (!c->isRootCanvas()) c = c->transform()->parent()->gameObject()->GetComponentInParent<Canvas>(true);
  return const_cast<Canvas*>(c);
}

int Canvas::effectiveSortingOrder() const {
  if (isRootCanvas() || overrideSorting) return sortingOrder;
  return transform()->parent()->gameObject()->GetComponentInParent<Canvas>(true)->effectiveSortingOrder();
}

float Canvas::scaleFactor() const { return rootCanvas()->RootScale_(); }

float Canvas::RootScale_() const {
  ScaleFrom from;
  from.width = Screen::width;
  from.height = Screen::height;
  from.reference = referenceResolution;
  from.match = matchWidthOrHeight;
  from.constant = constantScale;
  from.mode = screenMatchMode;
  from.screenSpace = isScreenSpace();
  // Bit for bit, so that a value that compares equal but reads otherwise (-0, NaN) is worked out.
  const auto same = [](const ScaleFrom& a, const ScaleFrom& b) {
    return a.width == b.width && a.height == b.height && a.mode == b.mode && a.screenSpace == b.screenSpace &&
           std::memcmp(&a.reference, &b.reference, sizeof a.reference) == 0 &&
           std::memcmp(&a.match, &b.match, sizeof a.match) == 0 &&
           std::memcmp(&a.constant, &b.constant, sizeof a.constant) == 0;
  };
  if (scaleKnown_ && same(from, scaleFrom_)) return scale_;
  float s = 1.0f;
  if (!from.screenSpace) {
    // a world-space canvas is not scaled
  } else if (from.reference.x > 0.0f && from.reference.y > 0.0f && from.width > 0 && from.height > 0) {
    float logW = std::log2(static_cast<float>(from.width) / from.reference.x);
    float logH = std::log2(static_cast<float>(from.height) / from.reference.y);
    if (from.mode == ScreenMatchMode::Expand) {
      s = std::exp2(std::min(logW, logH));
    } else {
      float m = std::clamp(from.match, 0.0f, 1.0f);
      s = std::exp2(logW + (logH - logW) * m);
    }
  } else {
    s = from.constant > 0.0f ? from.constant : 1.0f;
  }
  scaleFrom_ = from;
  scale_ = s;
  scaleKnown_ = true;
  return s;
}

void Canvas::Awake() {
  EventSystem::EnsureInstalled_();
  if (!rectTransform()) Debug::LogError("A Canvas needs a RectTransform (create its object with CreateWith<RectTransform>)", this);
}

void Canvas::OnEnable() {
  fittedScale_ = -1.0f;
  Fit_();
}

void Canvas::Fit_() {
  if (!isScreenSpace() || !isRootCanvas()) return;
  glm::vec2 screen(static_cast<float>(std::max(Screen::width, 1)), static_cast<float>(std::max(Screen::height, 1)));
  float s = RootScale_();  // this is the root
  if (screen == fittedScreen_ && s == fittedScale_) return;  // fitted before, so it has its rectangle
  RectTransform* rt = rectTransform();
  if (!rt) return;
  fittedScreen_ = screen;
  fittedScale_ = s;
  glm::vec3 parentScale(1.0f);
  if (Transform* p = rt->parent()) parentScale = p->lossyScale();
  auto safe = [](float v) { return std::abs(v) < 1e-12f ? 1.0f : v; };
  rt->SetLocalScale({s / safe(parentScale.x), s / safe(parentScale.y), s / safe(parentScale.z)});
  rt->SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  rt->SetPosition({screen * 0.5f, 0.0f});
  rt->SetPivot({0.5f, 0.5f});
  rt->SetAnchorMin({0.0f, 0.0f});
  rt->SetAnchorMax({0.0f, 0.0f});
  rt->SetSizeDelta(screen / s);
}

void Canvas::ForceUpdateCanvases() {
  ForEachActive_([](Canvas* c) { c->Fit_(); });  // it leaves every canvas but a screen-space root
}

namespace {
struct Layer {
  int order = 0;
  std::vector<Canvas::DrawItem> items;
};

// The layers of the last draw list, kept with their storage: the list is built whenever the
// pointer asks what it is over, and at every drawn frame. A deque, so that a layer stays where it
// is while later ones are added.
struct LayerStore {
  std::deque<Layer> layers;
  std::size_t used = 0;
  std::vector<Layer*> sequence;  // the layers in the order they are merged (before sorting)

  Layer& Next(int order) {
    if (used == layers.size()) layers.emplace_back();
    Layer& l = layers[used++];
    l.order = order;
    l.items.clear();
    return l;
  }
};

// Depth first in sibling order. The alpha groups' ray blocking is carried down, so each graphic
// learns it without walking back up. A nested canvas with its own sorting makes a layer of its
// own, listed when its walk ends.
void Walk(GameObject* go, bool screenSpace, bool groupsAllowRays, Layer& layer, LayerStore& store) {
  const std::size_t first = layer.items.size();
  bool ownGroupSeen = false, ownAllows = true, ignoreParents = false;
  for (Component* c : go->Components_()) {
    if (c->IsDestroyed()) continue;
    if (auto* g = dynamic_cast<Graphic*>(c)) {
      if (g->enabled()) layer.items.push_back({g, screenSpace, true});
    } else if (auto* group = dynamic_cast<AlphaGroup*>(c); group && group->enabled()) {
      ownGroupSeen = true;
      ownAllows = ownAllows && group->blocksRaycasts;
      ignoreParents = ignoreParents || group->ignoreParentGroups;
    }
  }
  if (ownGroupSeen) groupsAllowRays = ownAllows && (ignoreParents || groupsAllowRays);
  for (std::size_t i = first; i < layer.items.size(); ++i) layer.items[i].raycastable = groupsAllowRays;
  for (Transform* t : go->transform()->Children_()) {
    GameObject* child = t->gameObject();
    if (child->IsDestroyed() || !child->activeSelf()) continue;
    if (Canvas* nested = child->GetComponent<Canvas>()) {
      if (!nested->enabled()) continue;
      if (nested->overrideSorting) {
        Layer& own = store.Next(nested->sortingOrder);
        Walk(child, screenSpace, groupsAllowRays, own, store);
        store.sequence.push_back(&own);
        continue;
      }
    }
    Walk(child, screenSpace, groupsAllowRays, layer, store);
  }
}
}  // namespace

void Canvas::DrawListInto_(std::vector<DrawItem>& out) {
  static LayerStore store;
  store.used = 0;
  store.sequence.clear();
  ForEachActive_([&](Canvas* c) {
    if (!c->enabled() || !c->isRootCanvas()) return;
    // The root canvas's layer comes before the layers nested in it.
    const std::size_t at = store.sequence.size();
    store.sequence.push_back(nullptr);
    Layer& root = store.Next(c->sortingOrder);
    Walk(c->gameObject(), c->isScreenSpace(), AlphaGroup::AllowsRaycasts(c->gameObject()), root, store);
    store.sequence[at] = &root;
  });
  // By order, ties as listed: an insertion sort is stable without the buffer a stable sort takes
  // from the heap at every call (the layers are few).
  auto& seq = store.sequence;
  for (std::size_t i = 1; i < seq.size(); ++i)
    for (std::size_t j = i; j > 0 && seq[j]->order < seq[j - 1]->order; --j) std::swap(seq[j], seq[j - 1]);
  out.clear();
  for (const Layer* l : store.sequence) out.insert(out.end(), l->items.begin(), l->items.end());
}

std::vector<Canvas::DrawItem> Canvas::DrawList_() {
  std::vector<DrawItem> out;
  DrawListInto_(out);
  return out;
}

std::vector<Graphic*> Canvas::GraphicsInDrawOrder() {
  std::vector<Graphic*> out;
  GraphicsInDrawOrder(out);
  return out;
}

void Canvas::GraphicsInDrawOrder(std::vector<Graphic*>& out) {
  static std::vector<DrawItem> items;
  DrawListInto_(items);
  out.clear();
  for (const DrawItem& item : items) out.push_back(item.graphic);
}

}  // namespace engine::ui

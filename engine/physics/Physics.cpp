/*
 * Answers ray, sphere-cast and overlap queries against the enabled colliders, and reports trigger
 * contacts once per step. Colliders enter and leave one shared list through Register_ and
 * Unregister_; the first registration also hooks Step_ and Reset_ into the engine. Raycast and
 * SphereCast both go through Cast, which validates the input, filters the colliders and keeps the
 * nearest CastShape result. Step_ compares the current overlaps with the contacts it remembers,
 * queues enter and exit reports, and calls handlers last, so that they can change the collider
 * list without disturbing its loops.
 */
#include "engine/physics/Physics.h"

#include "engine/core/EngineInternal.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine {

using detail::WorldShape;

namespace {

// Smaller direction components count as parallel to a slab, which avoids dividing by nearly zero;
// EdgeEntry compares this with a squared length.
constexpr float kParallel = 1e-8f;

// A touching pair remembered between steps. The raw pointers serve to identify the pair; the refs
// tell whether both colliders still exist, since a new collider could reuse an old address.
struct Contact {
  Collider* a;
  Collider* b;
  Ref<Collider> refA, refB;
  bool seen;
};

// Holds refs because an earlier handler in the same delivery may destroy either end.
struct Report {
  Ref<Collider> trigger, other;
  bool enter;
};

// Shape and body are fetched once per step, so the pair loop doesn't recompute them for each pair.
struct Cached {
  Collider* collider;
  WorldShape shape;
  Rigidbody* body;
};

struct World {
  std::vector<Collider*> colliders;  // enabled, in order of enabling
  std::vector<Contact> contacts;
  std::vector<Report> reports;
  std::vector<Cached> cache;
  bool stageRegistered = false;
};

World& W() {
  static World w;
  return w;
}

// Does its work once: Reset_ leaves stageRegistered set, so colliders registered after a reset
// don't add a second stage.
void EnsureStage() {
  auto& w = W();
  if (w.stageRegistered) return;
  w.stageRegistered = true;
  Engine::AddStage(FrameStage::Physics, [] { Physics::Step_(); });
  Engine::AddResetHook([] { Physics::Reset_(); });
}

// ---- geometry, in a box's own frame where it helps ----

struct Local {
  glm::vec3 o, d;
};

// Relies on the axes being perpendicular unit columns, which makes the transpose the inverse. A
// rotation keeps lengths, so a distance found in the box's frame also holds along the world ray.
Local ToBox(const WorldShape& s, const glm::vec3& o, const glm::vec3& d) {
  glm::mat3 inv = glm::transpose(s.axes);
  return {inv * (o - s.center), inv * d};
}

// Entry distance of a ray into an axis-aligned box of half extents h at the origin (the ray starting
// outside or on it), with the entry axis; false when it misses.
bool SlabEntry(const glm::vec3& o, const glm::vec3& d, const glm::vec3& h, float& tEnter, int& axis) {
  // The latest entry into a pair of faces is the hit, unless an exit comes earlier. From (-5, 0,
  // 0) along +x with half extents 1, x gives 4 to 6 while y and z are parallel but within range,
  // so tEnter is 4 on axis 0.
  float tmin = -Physics::kInfinity, tmax = Physics::kInfinity;
  axis = -1;
  for (int i = 0; i < 3; ++i) {
    if (std::abs(d[i]) < kParallel) {
      if (o[i] < -h[i] || o[i] > h[i]) return false;
      continue;
    }
    float t1 = (-h[i] - o[i]) / d[i];
    float t2 = (h[i] - o[i]) / d[i];
    if (t1 > t2) std::swap(t1, t2);
    if (t1 > tmin) {
      tmin = t1;
      axis = i;
    }
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return false;
  }
  if (axis < 0 || tmin < 0.0f) return false;  // inside, or the box is behind
  tEnter = tmin;
  return true;
}

// Whether the ray meets the box at all, from inside or outside.
bool SlabReaches(const glm::vec3& o, const glm::vec3& d, const glm::vec3& h) {
  // Starting at 0 instead of minus infinity accepts an origin inside the box and drops a box that
  // lies behind it.
  float tmin = 0.0f, tmax = Physics::kInfinity;
  for (int i = 0; i < 3; ++i) {
    if (std::abs(d[i]) < kParallel) {
      if (o[i] < -h[i] || o[i] > h[i]) return false;
      continue;
    }
    float t1 = (-h[i] - o[i]) / d[i];
    float t2 = (h[i] - o[i]) / d[i];
    if (t1 > t2) std::swap(t1, t2);
    tmin = std::max(tmin, t1);
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return false;
  }
  return true;
}

// First positive root of a ray entering a sphere (origin outside).
bool SphereEntry(const glm::vec3& o, const glm::vec3& d, const glm::vec3& c, float r, float& t) {
  // With a unit direction the quadratic's leading factor is 1. Heading straight at a sphere of
  // radius 1 from 5 away: b = -5, cc = 24, disc = 1, so the entry is at 5 - 1 = 4.
  glm::vec3 oc = o - c;
  float b = glm::dot(oc, d);
  float cc = glm::dot(oc, oc) - r * r;
  if (cc < 0.0f) return false;  // inside
  float disc = b * b - cc;
  if (disc < 0.0f) return false;
  float root = -b - std::sqrt(disc);
  if (root < 0.0f) return false;
  t = root;
  return true;
}

// A ray entering the cylinder of radius r around the box edge along `axis` at (eb, ec) on the other two.
bool EdgeEntry(const glm::vec3& o, const glm::vec3& d, const glm::vec3& h, int axis, float eb, float ec, float r,
               float& t) {
  int b = (axis + 1) % 3, c = (axis + 2) % 3;
  float ob = o[b] - eb, oc = o[c] - ec;
  float a2 = d[b] * d[b] + d[c] * d[c];
  if (a2 < kParallel) return false;  // along the edge: its ends are the corner spheres
  float b2 = 2.0f * (ob * d[b] + oc * d[c]);
  float c2 = ob * ob + oc * oc - r * r;
  float disc = b2 * b2 - 4.0f * a2 * c2;
  if (disc < 0.0f) return false;
  float root = (-b2 - std::sqrt(disc)) / (2.0f * a2);
  if (root < 0.0f) return false;
  // The cylinder was treated as endless up to here; a hit past the edge's end is left to the
  // corner spheres.
  float along = o[axis] + d[axis] * root;
  if (along < -h[axis] || along > h[axis]) return false;
  t = root;
  return true;
}

struct CastHit {
  float t;
  glm::vec3 point, normal;
};

// A sphere of radius r (0 for a ray) swept along a unit direction against one collider's shape.
bool CastShape(const WorldShape& s, const glm::vec3& o, const glm::vec3& d, float r, CastHit& out) {
  if (!s.isBox) {
    // Growing the sphere by r turns the sweep into a ray test. With radii 1 and 0.5 and a start 5
    // from the centre, t is 3.5, yet the reported point lies on the collider's own surface, 1 from
    // its centre.
    float R = s.radius + r;
    float t;
    if (!SphereEntry(o, d, s.center, R, t)) return false;
    glm::vec3 at = o + d * t;
    glm::vec3 n = at - s.center;
    float len = glm::length(n);
    n = len > 0.0f ? n / len : -d;
    out = {t, s.center + n * s.radius, n};
    return true;
  }
  Local l = ToBox(s, o, d);
  const glm::vec3& h = s.half;
  float best = Physics::kInfinity;
  if (r <= 0.0f) {
    int axis;
    if (!SlabEntry(l.o, l.d, h, best, axis)) return false;
    glm::vec3 nLocal(0.0f);
    nLocal[axis] = l.d[axis] > 0.0f ? -1.0f : 1.0f;
    out = {best, o + d * best, s.axes * nLocal};
    return true;
  }
  // The sphere already touching the box is not a hit.
  glm::vec3 nearest = glm::clamp(l.o, -h, h);
  // This also puts the origin outside the pieces below, whose entry tests reject an origin inside
  // them.
  if (glm::length(l.o - nearest) < r) return false;
  // The swept volume is the box grown by r: three slabs, twelve edge cylinders, eight corner spheres.
  float t;
  int axis;
  // A cheap reject against a box enclosing the swept volume. The origin may sit in a corner of
  // that box and still be outside the rounded shape, so SlabEntry, which refuses inside origins,
  // would not do.
  if (!SlabReaches(l.o, l.d, h + glm::vec3(r))) return false;
  for (int i = 0; i < 3; ++i) {
    glm::vec3 grown = h;
    grown[i] += r;
    if (SlabEntry(l.o, l.d, grown, t, axis)) best = std::min(best, t);
  }
  for (int a = 0; a < 3; ++a) {
    int b = (a + 1) % 3, c = (a + 2) % 3;
    for (float sb : {-1.0f, 1.0f})
      for (float sc : {-1.0f, 1.0f})
        if (EdgeEntry(l.o, l.d, h, a, sb * h[b], sc * h[c], r, t)) best = std::min(best, t);
  }
  for (float sx : {-1.0f, 1.0f})
    for (float sy : {-1.0f, 1.0f})
      for (float sz : {-1.0f, 1.0f})
        if (SphereEntry(l.o, l.d, glm::vec3(sx, sy, sz) * h, r, t)) best = std::min(best, t);
  // A ray can cross the enclosing box's sharp corner and miss the rounded pieces; best is then
  // still infinite.
  if (!std::isfinite(best)) return false;
  // The contact is the box point nearest the stopped sphere's centre. With half extents 1, r = 0.5
  // and a start at (-5, 0, 0) along +x, the centre stops at x = -1.5, the contact is at x = -1 and
  // the normal is -x.
  glm::vec3 centre = l.o + l.d * best;
  glm::vec3 contact = glm::clamp(centre, -h, h);
  glm::vec3 n = centre - contact;
  float len = glm::length(n);
  n = len > 0.0f ? n / len : -l.d;
  out = {best, s.center + s.axes * contact, s.axes * n};
  return true;
}

// Returns false at the first axis that separates the projections. Aligned boxes of half extents 1
// are separate with centres 3 apart on x, but overlap at 2, because touching counts.
bool BoxBox(const WorldShape& A, const WorldShape& B) {
  // Separating axes: the 3 + 3 face normals and their 9 cross products.
  glm::mat3 R, AbsR;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // R[j] is B's axis j seen in A's frame, so the tests below work from its entries without
      // building cross products.
      R[j][i] = glm::dot(A.axes[i], B.axes[j]);
      // The small addition keeps rounding from showing a false gap when two edges are nearly
      // parallel and their cross product is close to zero.
      AbsR[j][i] = std::abs(R[j][i]) + 1e-6f;
    }
  glm::vec3 tw = B.center - A.center;
  glm::vec3 t(glm::dot(tw, A.axes[0]), glm::dot(tw, A.axes[1]), glm::dot(tw, A.axes[2]));
  const glm::vec3 &a = A.half, &b = B.half;
  for (int i = 0; i < 3; ++i) {
    float rb = b[0] * AbsR[0][i] + b[1] * AbsR[1][i] + b[2] * AbsR[2][i];
    if (std::abs(t[i]) > a[i] + rb) return false;
  }
  for (int j = 0; j < 3; ++j) {
    float ra = a[0] * AbsR[j][0] + a[1] * AbsR[j][1] + a[2] * AbsR[j][2];
    float proj = t[0] * R[j][0] + t[1] * R[j][1] + t[2] * R[j][2];
    if (std::abs(proj) > ra + b[j]) return false;
  }
  for (int i = 0; i < 3; ++i) {
    int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      float ra = a[i1] * AbsR[j][i2] + a[i2] * AbsR[j][i1];
      float rb = b[j1] * AbsR[j2][i] + b[j2] * AbsR[j1][i];
      float proj = t[i2] * R[j][i1] - t[i1] * R[j][i2];
      if (std::abs(proj) > ra + rb) return false;
    }
  }
  return true;
}

// A sphere centre inside the box clamps to itself, giving distance 0 and so an overlap.
bool BoxSphere(const WorldShape& box, const WorldShape& sphere) {
  glm::vec3 local = glm::transpose(box.axes) * (sphere.center - box.center);
  glm::vec3 nearest = glm::clamp(local, -box.half, box.half);
  glm::vec3 d = local - nearest;
  return glm::dot(d, d) <= sphere.radius * sphere.radius;
}

bool ShapesOverlap(const WorldShape& a, const WorldShape& b) {
  if (!a.bounds.Intersects(b.bounds)) return false;
  if (a.isBox && b.isBox) return BoxBox(a, b);
  if (a.isBox) return BoxSphere(a, b);
  if (b.isBox) return BoxSphere(b, a);
  float r = a.radius + b.radius;
  glm::vec3 d = a.center - b.center;
  return glm::dot(d, d) <= r * r;
}

bool HitsTriggers(QueryTriggerInteraction q) {
  return q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers);
}

bool Usable(const Collider* c, int mask, bool triggers) {
  if (c->IsDestroyed() || (c->isTrigger && !triggers)) return false;
  return LayerMask::Contains(mask, c->gameObject()->layer);
}

// The negated comparisons also refuse NaN, while an infinite length passes. Ray's constructor
// turns a non-finite direction into zero, so the one direction test covers both cases.
bool ValidCast(const char* what, const glm::vec3& origin, const glm::vec3& dir, float radius, float maxDistance) {
  if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z)) {
    Debug::LogError(std::string(what) + ": the origin is not a finite point; nothing is hit");
    return false;
  }
  if (glm::dot(dir, dir) == 0.0f) {
    Debug::LogError(std::string(what) + ": the direction is zero or not finite; nothing is hit");
    return false;
  }
  if (!(radius >= 0.0f) || !std::isfinite(radius)) {
    Debug::LogError(std::string(what) + ": the radius must be finite and not negative; nothing is hit");
    return false;
  }
  if (!(maxDistance >= 0.0f)) {
    Debug::LogError(std::string(what) + ": the length must not be negative; nothing is hit");
    return false;
  }
  return true;
}

std::optional<RaycastHit> Cast(const char* what, const Ray& ray, float radius, float maxDistance, int mask,
                               QueryTriggerInteraction q) {
  if (!ValidCast(what, ray.origin, ray.direction, radius, maxDistance)) return std::nullopt;
  bool triggers = HitsTriggers(q);
  Collider* bestCollider = nullptr;
  CastHit best{Physics::kInfinity, {}, {}};
  for (Collider* c : W().colliders) {
    if (!Usable(c, mask, triggers)) continue;
    CastHit h;
    // The strict h.t < best.t lets the collider earlier in the list win a tie.
    if (CastShape(c->WorldShape_(), ray.origin, ray.direction, radius, h) && h.t <= maxDistance && h.t < best.t) {
      best = h;
      bestCollider = c;
    }
  }
  if (!bestCollider) return std::nullopt;
  RaycastHit hit;
  hit.collider = bestCollider;
  hit.rigidbody = bestCollider->attachedRigidbody();
  hit.point = best.point;
  hit.normal = best.normal;
  hit.distance = best.t;
  return hit;
}

// The size is read again on each pass, so components added by a handler are called too. The
// destroyed checks repeat because any handler may destroy a component, its object or the other
// collider.
void Send(GameObject* go, Collider* other, bool enter) {
  const auto& comps = go->Components_();
  for (std::size_t i = 0; i < comps.size(); ++i) {  // handlers may add components
    Component* c = comps[i];
    if (c->IsDestroyed() || go->IsDestroyed() || other->IsDestroyed()) continue;
    if (enter) CallGuarded(c, "OnTriggerEnter", [c, other] { c->OnTriggerEnter(other); });
    else CallGuarded(c, "OnTriggerExit", [c, other] { c->OnTriggerExit(other); });
  }
}

// To the collider's object and, when the body sits higher up, to the body's object too.
void Deliver(Collider* to, Collider* other, bool enter) {
  GameObject* go = to->gameObject();
  Send(go, other, enter);
  // The first Send may have destroyed either end, so the body is looked up only after this check.
  if (to->IsDestroyed() || other->IsDestroyed()) return;
  if (Rigidbody* body = to->attachedRigidbody(); body && body->gameObject() != go) Send(body->gameObject(), other, enter);
}

}  // namespace

Transform* RaycastHit::transform() const { return collider ? collider->transform() : nullptr; }
GameObject* RaycastHit::gameObject() const { return collider ? collider->gameObject() : nullptr; }

std::optional<RaycastHit> Physics::Raycast(const Ray& ray, float maxDistance, int layerMask,
                                           QueryTriggerInteraction triggers) {
  return Cast("Physics.Raycast", ray, 0.0f, maxDistance, layerMask, triggers);
}

std::optional<RaycastHit> Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                           int layerMask, QueryTriggerInteraction triggers) {
  return Cast("Physics.Raycast", Ray(origin, direction), 0.0f, maxDistance, layerMask, triggers);
}

std::optional<RaycastHit> Physics::SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                                              float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
  return Cast("Physics.SphereCast", Ray(origin, direction), radius, maxDistance, layerMask, triggers);
}

std::optional<RaycastHit> Physics::SphereCast(const Ray& ray, float radius, float maxDistance, int layerMask,
                                              QueryTriggerInteraction triggers) {
  return Cast("Physics.SphereCast", ray, radius, maxDistance, layerMask, triggers);
}

std::vector<Collider*> Physics::OverlapSphere(const glm::vec3& center, float radius, int layerMask,
                                              QueryTriggerInteraction q) {
  std::vector<Collider*> out;
  if (!(radius >= 0.0f) || !std::isfinite(radius)) {
    Debug::LogError("Physics.OverlapSphere: the radius must be finite and not negative; nothing overlaps");
    return out;
  }
  // The bounds must be filled in as well, because ShapesOverlap rejects on them before it looks at
  // the radius.
  WorldShape probe;
  probe.isBox = false;
  probe.center = center;
  probe.radius = radius;
  probe.bounds.center = center;
  probe.bounds.extents = glm::vec3(radius);
  bool triggers = HitsTriggers(q);
  for (Collider* c : W().colliders)
    if (Usable(c, layerMask, triggers) && ShapesOverlap(c->WorldShape_(), probe)) out.push_back(c);
  return out;
}

bool Physics::Overlap(const Collider& a, const Collider& b) { return ShapesOverlap(a.WorldShape_(), b.WorldShape_()); }

void Physics::Step_() {
  auto& w = W();
  w.cache.clear();
  bool anyTrigger = std::any_of(w.colliders.begin(), w.colliders.end(),
                                [](const Collider* c) { return c->isTrigger && !c->IsDestroyed(); });
  // Remembered contacts still need a pass when no trigger is left: a pair whose trigger had
  // isTrigger switched off gets its exit report that way.
  if (!anyTrigger && w.contacts.empty()) return;  // the usual frame: no trigger volume open
  if (anyTrigger)
    for (Collider* c : w.colliders)
      if (!c->IsDestroyed()) w.cache.push_back({c, c->WorldShape_(), c->attachedRigidbody()});
  for (Contact& k : w.contacts) k.seen = false;
  w.reports.clear();
  if (anyTrigger) {
    const std::size_t n = w.cache.size();
    for (std::size_t i = 0; i < n; ++i) {
      const Cached& t = w.cache[i];
      if (!t.collider->isTrigger) continue;
      for (std::size_t j = 0; j < n; ++j) {
        if (i == j) continue;
        const Cached& o = w.cache[j];
        if (o.collider->isTrigger && j < i) continue;  // a pair of triggers is met once
        if (!t.body && !o.body) continue;
        if (t.body && t.body == o.body) continue;
        if (!ShapesOverlap(t.shape, o.shape)) continue;
        // Matches either order, since the two may swap roles when colliders are re-enabled or
        // their trigger flags change.
        auto it = std::find_if(w.contacts.begin(), w.contacts.end(), [&](const Contact& k) {
          return (k.a == t.collider && k.b == o.collider) || (k.a == o.collider && k.b == t.collider);
        });
        if (it != w.contacts.end() && it->refA && it->refB) {
          it->seen = true;
          continue;
        }
        // The pointers match but a ref is empty, so the remembered pair is gone; this is a new
        // contact with its own enter report.
        if (it != w.contacts.end()) w.contacts.erase(it);
        w.contacts.push_back({t.collider, o.collider, Ref<Collider>(t.collider), Ref<Collider>(o.collider), true});
        w.reports.push_back({Ref<Collider>(t.collider), Ref<Collider>(o.collider), true});
      }
    }
  }
  // A pair that ends because a collider was disabled or destroyed is dropped without an exit
  // report. This loop must run before the erase, which removes the unseen contacts it reads.
  for (const Contact& k : w.contacts)
    if (!k.seen && k.refA && k.refB && k.refA->isActiveAndEnabled() && k.refB->isActiveAndEnabled())
      w.reports.push_back({k.refA, k.refB, false});
  std::erase_if(w.contacts, [](const Contact& k) { return !k.seen; });

  // Handlers may enable, disable or destroy colliders; each report checks both ends again.
  for (std::size_t i = 0; i < w.reports.size(); ++i) {
    // Copied, so the report stays valid if a handler leads to Reset_, which clears the queue.
    Report r = w.reports[i];
    if (!r.trigger || !r.other) continue;
    Deliver(r.trigger.Get(), r.other.Get(), r.enter);
    if (!r.trigger || !r.other) continue;
    Deliver(r.other.Get(), r.trigger.Get(), r.enter);
  }
  w.reports.clear();
}

void Physics::Register_(Collider* c) {
  EnsureStage();
  auto& list = W().colliders;
  // A duplicate entry would make OverlapSphere return the collider twice. Appending keeps the
  // order of enabling that settles ties.
  if (std::find(list.begin(), list.end(), c) == list.end()) list.push_back(c);
}

// Remembered contacts stay until the next Step_, which drops them.
void Physics::Unregister_(Collider* c) { std::erase(W().colliders, c); }

const std::vector<Collider*>& Physics::Colliders_() { return W().colliders; }

void Physics::Reset_() {
  auto& w = W();
  w.colliders.clear();
  w.contacts.clear();
  w.reports.clear();
  w.cache.clear();
  queriesHitTriggers = true;
}

}  // namespace engine

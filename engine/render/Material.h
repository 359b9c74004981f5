#pragma once
// Materials: a name, a shader name and named float and colour properties. Property names map to
// integer ids once (Shader::PropertyToID), so hot paths set properties by id.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/Color.h"

namespace engine {

class Shader {
 public:
  // The same id for the same name, for the whole run.
  static std::int32_t PropertyToID(std::string_view name);
  // The name behind an id ("" for an id never handed out).
  static const std::string& PropertyName(std::int32_t id);
};

class Material {
 public:
  explicit Material(std::string name = "Material", std::string shader = "Standard");
  // A copy with the same properties, named as the original (an instance the caller owns).
  Material(const Material& other) = default;
  Material& operator=(const Material& other) = default;

  std::string name;
  std::string shader;
  // The texture the front-end draws with, by resource name ("" for none).
  std::string mainTexture;
  int renderQueue = 2000;

  // The main colour, the property "_Color".
  Color color() const;
  void SetColor(const Color& c);

  void SetFloat(std::int32_t id, float value);
  void SetFloat(std::string_view name, float value) { SetFloat(Shader::PropertyToID(name), value); }
  // 0 for a property never set.
  float GetFloat(std::int32_t id) const;
  float GetFloat(std::string_view name) const { return GetFloat(Shader::PropertyToID(name)); }

  void SetColor(std::int32_t id, const Color& value);
  void SetColor(std::string_view name, const Color& value) { SetColor(Shader::PropertyToID(name), value); }
  // Clear (0, 0, 0, 0) for a property never set.
  Color GetColor(std::int32_t id) const;
  Color GetColor(std::string_view name) const { return GetColor(Shader::PropertyToID(name)); }

  bool HasFloat(std::int32_t id) const { return floats_.count(id) != 0; }
  bool HasColor(std::int32_t id) const { return colors_.count(id) != 0; }
  bool HasProperty(std::string_view name) const;

  const std::map<std::int32_t, float>& Floats_() const { return floats_; }
  const std::map<std::int32_t, Color>& Colors_() const { return colors_; }

  static std::shared_ptr<Material> Create(std::string name = "Material", const Color& color = Colors::white);

 private:
  std::map<std::int32_t, float> floats_;
  std::map<std::int32_t, Color> colors_;
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace engine

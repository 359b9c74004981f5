#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace frontend {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // rows top to bottom, 4 bytes a pixel
  std::uint32_t At(int x, int y) const;  // 0xRRGGBBAA
};

bool WritePng(const std::string& path, const Image& image);
std::optional<Image> ReadPng(const std::string& path);

}  // namespace frontend

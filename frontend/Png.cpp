/*
 * Writes and reads pictures through libpng's simplified API, with tightly packed 8-bit RGBA rows
 * in both directions. Failure comes back as false or an empty optional, and only writing logs it.
 */
#include "frontend/Png.h"

#include <png.h>

#include <cstdio>
#include <memory>

#include "engine/core/Log.h"

namespace frontend {

std::uint32_t Image::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  // In a picture 10 wide, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
  const std::uint8_t* p = &rgba[static_cast<std::size_t>((y * width + x) * 4)];
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

bool WritePng(const std::string& path, const Image& image) {
  png_image out{};
  out.version = PNG_IMAGE_VERSION;
  out.width = static_cast<png_uint_32>(image.width);
  out.height = static_cast<png_uint_32>(image.height);
  out.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&out, path.c_str(), 0, image.rgba.data(), 0, nullptr)) {
    engine::Debug::LogError("Cannot write the screenshot " + path + ": " + out.message);
    return false;
  }
  return true;
}

std::optional<Image> ReadPng(const std::string& path) {
  png_image in{};
  in.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&in, path.c_str())) return std::nullopt;
  // Set between the two read calls: libpng then converts any PNG to RGBA, and PNG_IMAGE_SIZE below
  // depends on it.
  in.format = PNG_FORMAT_RGBA;
  Image img;
  img.width = static_cast<int>(in.width);
  img.height = static_cast<int>(in.height);
  img.rgba.resize(PNG_IMAGE_SIZE(in));
  if (!png_image_finish_read(&in, nullptr, img.rgba.data(), 0, nullptr)) {
    png_image_free(&in);
    return std::nullopt;
  }
  return img;
}

}  // namespace frontend

#pragma once
// Floating-point numbers as text, exactly as std::to_chars and std::from_chars write and read them
// (the shortest text that reads back as the same value; the point as decimal separator, whatever
// the locale). Where the standard library lacks the floating-point forms (the WebAssembly build's),
// the portable forms below stand in; tests hold them to the standard ones where both exist.
#include <charconv>
#include <string>
#include <string_view>

namespace engine {

std::string ShortestText(double v);
std::string ShortestText(float v);

// Reads a double from the start of text: an optional '-', decimal digits with an optional point and
// exponent, or inf/infinity/nan. No blanks, '+' or hexadecimal prefix. `ptr` is past what was read;
// on invalid_argument and result_out_of_range the value is left as it was.
std::from_chars_result ReadDouble(std::string_view text, double& v);

// The portable forms, built everywhere so that they are tested everywhere.
std::string PortableShortestText(double v);
std::string PortableShortestText(float v);
std::from_chars_result PortableReadDouble(std::string_view text, double& v);

}  // namespace engine

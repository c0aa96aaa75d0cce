// Build step: draws the logo and writes it as a C++ header of PNG bytes (kLogoPng), so that the
// program carries the picture instead of drawing and encoding it at every start.
#include <cstdio>
#include <string>

#include "app/logo.h"
#include "components/text.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.h\n", argv[0]);
    return 2;
  }
  frac::ensureFontAliases();
  const std::string png = frac::drawLogoPng();
  if (png.empty()) {
    std::fprintf(stderr, "%s: the logo could not be drawn\n", argv[0]);
    return 1;
  }
  std::string out = "// Made by frac_make_logo at build time.\n#pragma once\n";
  out += "inline constexpr unsigned char kLogoPng[] = {";
  for (std::size_t i = 0; i < png.size(); ++i) {
    out += (i % 16 == 0) ? "\n  " : " ";
    out += std::to_string(static_cast<unsigned char>(png[i])) + ",";
  }
  out += "\n};\n";
  std::FILE* f = std::fopen(argv[1], "wb");
  if (!f) {
    std::perror(argv[1]);
    return 1;
  }
  const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  if (std::fclose(f) != 0 || !ok) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}

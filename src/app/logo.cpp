#include "app/logo.h"

#include "logo_png.h"  // made at build time by frac_make_logo

namespace frac {

std::string_view logoPng() {
  return {reinterpret_cast<const char*>(kLogoPng), sizeof kLogoPng};
}

}  // namespace frac

#pragma once
// A string or block GLib (or the C library) allocated, freed with g_free when it goes out of
// scope.
#include <glib.h>

#include <memory>

namespace frac {

struct GFree {
  void operator()(void* p) const { g_free(p); }
};
using GOwned = std::unique_ptr<gchar, GFree>;

}  // namespace frac

#include "players/extra_time.h"

#include <glib.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "components/i18n.h"
#include "players/playerfile.h"

namespace frac {

namespace {

constexpr const char* kGroup = "Temps supplémentaire";

using KeyFile = std::unique_ptr<GKeyFile, decltype(&g_key_file_free)>;

KeyFile parse(const std::string& bytes) {
  KeyFile k(g_key_file_new(), g_key_file_free);
  if (!g_key_file_load_from_data(k.get(), bytes.data(), bytes.size(), G_KEY_FILE_KEEP_COMMENTS,
                                 nullptr))
    g_key_file_remove_group(k.get(), kGroup, nullptr);
  return k;
}

bool valid(double f) {
  return f >= kMinExtraTime && f <= kMaxExtraTime;
}

}  // namespace

std::string settingsFolder(const std::string& dossier) {
  return dossier + "Reglages/";
}

std::map<std::string, double> extraTimesFromBytes(const std::string& bytes) {
  std::map<std::string, double> out;
  KeyFile k = parse(bytes);
  gsize n = 0, m = 0;
  gchar** names = g_key_file_get_string_list(k.get(), kGroup, "Joueurs", &n, nullptr);
  gdouble* factors = g_key_file_get_double_list(k.get(), kGroup, "Facteurs", &m, nullptr);
  for (gsize i = 0; names && factors && i < n && i < m; ++i)
    if (valid(factors[i])) out[names[i]] = factors[i];
  g_strfreev(names);
  g_free(factors);
  return out;
}

std::string withExtraTime(const std::string* current, const std::string& name, double factor) {
  if (!g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr))
    throw IoError("", _("ce nom n'est pas lisible (UTF-8)"), EINVAL);
  if (!valid(factor)) throw IoError("", _("le facteur doit aller de 1 à 3"), EINVAL);

  std::map<std::string, double> all = current ? extraTimesFromBytes(*current) : decltype(all){};
  if (factor == 1.0)
    all.erase(name);
  else
    all[name] = factor;
  KeyFile k = parse(current ? *current : "");
  std::vector<const gchar*> names;
  std::vector<gdouble> factors;
  for (const auto& [n, f] : all) {
    names.push_back(n.c_str());
    factors.push_back(f);
  }
  g_key_file_set_string_list(k.get(), kGroup, "Joueurs", names.data(), names.size());
  g_key_file_set_double_list(k.get(), kGroup, "Facteurs", factors.data(), factors.size());
  gsize len = 0;
  gchar* data = g_key_file_to_data(k.get(), &len, nullptr);
  std::string out(data, len);
  g_free(data);
  return out;
}

double extraTimeFactor(const std::string& dossier, const std::string& name) {
  try {
    const auto all = extraTimesFromBytes(readFile(settingsFolder(dossier) + kExtraTimeFile));
    const auto it = all.find(name);
    return it == all.end() ? 1.0 : it->second;
  } catch (const IoError&) {
    return 1.0;
  }
}

std::map<std::string, double> extraTimes(const std::string& dossier) {
  try {
    return extraTimesFromBytes(readFile(settingsFolder(dossier) + kExtraTimeFile));
  } catch (const IoError&) {
    return {};
  }
}

void setExtraTime(const std::string& dossier, const std::string& name, double factor) {
  const std::string folder = settingsFolder(dossier);
  if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
    throw IoError(folder, frenchCause(errno), errno);
  updatePlayerFile(folder, kExtraTimeFile, [&](const std::string* current) {
    return withExtraTime(current, name, factor);
  });
}

}  // namespace frac

#include "players/locale_format.h"

#include <glib.h>
#include <langinfo.h>

#include <charconv>
#include <clocale>
#include <cstdio>
#include <string_view>

namespace frac {

namespace {

// The C and POSIX locales (C.UTF-8 too) say nothing of the reader's habits; the program's own
// language, French, is then the one read on screen, and its forms are the ones shown.
bool noLocale(int category) {
  const char* name = std::setlocale(category, nullptr);
  if (!name) return true;
  const std::string_view n(name);
  return n == "C" || n == "POSIX" || n.starts_with("C.");
}

// The locale's date form (nl_langinfo's D_FMT, what strftime's %x writes) with its year made
// four digits: a class's history spans school years and a printed report is kept, so "07/12/26"
// (British English's %x) is read as 07/12/2026. Short: no padding and two-digit years, the
// locale's order and separators kept.
std::string dateFormat(bool shortForm) {
  const std::string_view locale = noLocale(LC_TIME) ? "%d/%m/%Y" : nl_langinfo(D_FMT);
  std::string out;
  for (std::size_t i = 0; i < locale.size(); ++i) {
    if (locale[i] != '%' || i + 1 == locale.size()) {
      out += locale[i];
      continue;
    }
    const char c = locale[++i];
    switch (c) {
      case 'y':
      case 'Y':
        out += shortForm ? "%y" : "%Y";
        break;
      case 'd':
      case 'e':
      case 'm':
        out += shortForm ? std::string("%-") + (c == 'e' ? 'd' : c) : std::string("%") + c;
        break;
      default:  // "%%", and any other conversion as the locale writes it
        out += '%';
        out += c;
    }
  }
  return out;
}

std::string formatDate(const Date& d, bool shortForm) {
  if (!g_date_valid_dmy(static_cast<GDateDay>(d.day), static_cast<GDateMonth>(d.month),
                        static_cast<GDateYear>(d.year))) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d.day, d.month, d.year);
    return buf;
  }
  GDate date;
  g_date_clear(&date, 1);
  g_date_set_dmy(&date, static_cast<GDateDay>(d.day), static_cast<GDateMonth>(d.month),
                 static_cast<GDateYear>(d.year));
  char buf[128];
  const gsize n = g_date_strftime(buf, sizeof buf, dateFormat(shortForm).c_str(), &date);
  return std::string(buf, n);
}

}  // namespace

std::string shownDate(const Date& d) {
  return formatDate(d, false);
}

std::string shownShortDate(const Date& d) {
  return formatDate(d, true);
}

std::string shownDecimal(double v, int digits) {
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, digits);
  std::string s(buf, ec == std::errc() ? end : buf);
  // The locale's sign, which may be more than one byte; French's comma where no locale says.
  const char* radix = noLocale(LC_NUMERIC) ? "," : nl_langinfo(RADIXCHAR);
  if (!radix || !*radix) radix = ".";
  const std::size_t dot = s.find('.');
  if (dot != std::string::npos) s.replace(dot, 1, radix);
  return s;
}

}  // namespace frac

/*
 * Turns the extra-time settings file into a list of Line records that keep each line's bytes and
 * line end, then joins them back, so an edit only changes the lines it touches. parse reads the
 * lines, judge decides which entries apply and which are reported, and insert adds lines after our
 * group's last non-blank line. withExtraTime, withExtraTimeRenamed, withoutExtraTimes and
 * appendedExtraTimes work on bytes alone. The file-level functions read with readIfPresent and
 * write through update, which makes the settings folder and hands the transform to
 * updatePlayerFile with the current bytes, or null when there is no file. archiveExtraTimes writes
 * the archive before it rewrites the source.
 */
#include "players/extra_time.h"

#include <glib.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <functional>
#include <optional>

#include "components/i18n.h"
#include "players/lockedfile.h"
#include "players/names.h"
#include "players/playerfile.h"

namespace frac {

namespace {

// Compared with the text between a header's brackets; lines under any other group are copied
// through and never read as entries.
constexpr std::string_view kGroup = "Temps supplémentaire";
constexpr std::string_view kBom = "\xEF\xBB\xBF";

// One line of the file as found: its bytes and line end kept, so that a rewrite leaves it
// byte for byte.
struct Line {
  // Other lines are copied through untouched; Bad lines are kept as written and reported by judge.
  enum Kind { Other, Entry, Bad } kind = Other;  // Other: blank, comment, group, another group's
  std::string text, end;
  int number = 0;        // from 1; 0 for a line this program adds
  std::string name;      // Entry, and Bad when it has one
  std::string value;     // the factor as written
  bool applies = false;  // the first Entry of its name
};

struct Parsed {
  std::string bom;
  std::string eol = "\n";  // the first line's end, given to the lines added
  std::vector<Line> lines;
  std::vector<ExtraTimeProblem> problems;
  std::map<std::string, double> factors;  // by the name as written
  std::optional<std::size_t> ourEnd;      // after our part's last line that is not blank
  bool otherGroups = false;
};

// Only spaces and tabs are trimmed, e.g. "  Léo\t" gives "Léo"; a line of blanks gives an empty
// view.
std::string_view trimmed(std::string_view s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// A decimal comma reads as a point, so "1,5" gives 1.5. The whole text must be consumed ("1.5x"
// fails), and !(v >= min) also rejects NaN; the range 1..3 is inclusive.
std::optional<double> factorFrom(std::string_view text) {
  std::string t(trimmed(text));
  for (char& ch : t)
    if (ch == ',') ch = '.';
  double v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || ec != std::errc() || end != t.data() + t.size() || !(v >= kMinExtraTime) ||
      v > kMaxExtraTime)
    return std::nullopt;
  return v;
}

// Only spaces before the first or after the last non-space become \s, e.g. " Léo " gives
// "\sLéo\s"; in an all-space name every space is escaped. "#" and "[" are escaped only in first
// place, so the line is not read as a comment or a group.
std::string escapedName(const std::string& name) {
  std::string out;
  const std::size_t first = name.find_first_not_of(' ');
  const std::size_t last = name.find_last_not_of(' ');
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char ch = name[i];
    if (ch == ' ' && (first == std::string::npos || i < first || i > last))
      out += "\\s";
    else if (ch == '\\')
      out += "\\\\";
    else if (ch == '\n')
      out += "\\n";
    else if (ch == '\r')
      out += "\\r";
    else if (ch == '\t')
      out += "\\t";
    else if (i == 0 && (ch == '#' || ch == '['))
      out += std::string("\\") + ch;
    else
      out += ch;
  }
  return out;
}

// A lone backslash at the end is kept. An unknown escape keeps both characters, so a name typed by
// hand with a stray backslash survives.
std::string unescapedName(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    switch (const char next = text[++i]) {
      case 's':
        out += ' ';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case '\\':
      case '#':
      case '[':
      case ';':
        out += next;
        break;
      default:
        out += '\\', out += next;  // left as typed
    }
  }
  return out;
}

// to_chars without a precision gives the shortest form that reads back to the same double, e.g.
// 1.33 gives "1.33", not "1.3300000000000001"; it gives an empty string if conversion fails.
std::string shortest(double factor) {
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, factor);
  return std::string(buf, ec == std::errc() ? end : buf);
}

// The items of a list of the first version ("a;b;"), with its escapes (\; among them).
std::vector<std::string> listItems(std::string_view list) {
  std::vector<std::string> out;
  std::string raw;
  for (std::size_t i = 0; i < list.size(); ++i) {
    // The escape pair is copied raw so that "\;" does not split the item; unescaping happens after
    // the split.
    if (list[i] == '\\' && i + 1 < list.size()) {
      raw += list[i];
      raw += list[++i];
    } else if (list[i] == ';') {
      out.push_back(unescapedName(raw));
      raw.clear();
    } else {
      raw += list[i];
    }
  }
  // A trailing ";" leaves nothing, so "a;b;" gives {a, b}; an empty item between two ";" is still
  // kept.
  if (!trimmed(raw).empty()) out.push_back(unescapedName(raw));
  return out;
}

// text holds the escaped name, while name holds it unescaped for comparisons; number stays 0, as
// for any added line.
Line entryLine(const std::string& name, const std::string& value, const std::string& end) {
  Line l;
  l.kind = Line::Entry;
  l.text = escapedName(name) + "=" + value;
  l.end = end;
  l.name = name;
  l.value = value;
  return l;
}

// Reads one line of our part into l.
void readEntry(Line& l) {
  // The last "=" splits, so in "a=b=1.5" the name is "a=b" and the value "1.5".
  const std::size_t eq = l.text.rfind('=');
  if (eq == std::string::npos) {
    l.kind = Line::Bad;
    return;
  }
  l.name = unescapedName(trimmed(std::string_view(l.text).substr(0, eq)));
  l.value = std::string(trimmed(std::string_view(l.text).substr(eq + 1)));
  l.kind = !l.name.empty() && factorFrom(l.value) ? Line::Entry : Line::Bad;
}

std::string reasonFor(const Line& l) {
  if (l.text.rfind('=') == std::string::npos)
    return _("il manque « = » entre le nom de l'enfant et le facteur");
  if (l.name.empty()) return _("il manque le nom de l'enfant avant « = »");
  return formatText(_("« %s » n'est pas un nombre de 1 à 3"), l.value.c_str());
}

// The first version's two lists, one line per child from now on (at the place of the list of
// names); a factor without a name is kept as a line without one.
void convertLists(Parsed& p, std::size_t names, std::size_t factors) {
  // Copies, not references: the erase and insert below invalidate references into p.lines.
  const Line namesLine = p.lines[names], factorsLine = p.lines[factors];
  const std::vector<std::string> n = listItems(namesLine.value);
  const std::vector<std::string> f = listItems(factorsLine.value);
  std::vector<Line> made;
  // Items pair by position, and the longer list gives lines with an empty name or value that
  // readEntry marks Bad. For example "Joueurs=Léo;Zoé;" with "Facteurs=1.33;" gives "Léo=1.33" and
  // a reported "Zoé=".
  for (std::size_t i = 0; i < std::max(n.size(), f.size()); ++i) {
    Line l = entryLine(i < n.size() ? n[i] : "", i < f.size() ? f[i] : "", p.eol);
    l.number = i < n.size() ? namesLine.number : factorsLine.number;
    readEntry(l);
    made.push_back(std::move(l));
  }
  if (!made.empty()) made.back().end = namesLine.end.empty() ? p.eol : namesLine.end;
  // The later line first, so that the earlier one keeps its place.
  const auto at = [&p](std::size_t i) { return p.lines.begin() + static_cast<std::ptrdiff_t>(i); };
  if (factors > names) p.lines.erase(at(factors));
  p.lines.insert(p.lines.erase(at(names)), made.begin(), made.end());
  // Here the factors line lies before the inserted lines, so its index is still right after the
  // insertion.
  if (factors < names) p.lines.erase(at(factors));
}

// Which lines apply, what is reported, and where our part ends.
void judge(Parsed& p) {
  // Recomputed from scratch after each change; otherGroups is not cleared, so once true it stays
  // true.
  p.factors.clear();
  p.problems.clear();
  p.ourEnd.reset();
  std::map<std::string, int> firstLine;  // by nameKey
  bool ours = true;
  for (std::size_t i = 0; i < p.lines.size(); ++i) {
    Line& l = p.lines[i];
    l.applies = false;
    const std::string_view t = trimmed(l.text);
    const bool group = l.kind == Line::Other && t.starts_with('[') && t.ends_with(']');
    if (group) {
      ours = t.substr(1, t.size() - 2) == kGroup;
      p.otherGroups = p.otherGroups || !ours;
    }
    // Set after each non-blank line of our part, comments and the header included, so insert lands
    // after them but before trailing blank lines.
    if (ours && !t.empty()) p.ourEnd = i + 1;
    if (l.kind == Line::Bad) {
      p.problems.push_back({l.number, l.text, reasonFor(l)});
    } else if (l.kind == Line::Entry) {
      // Duplicates are found by nameKey, so two spellings of one name collide; the first line wins
      // and the later one's message gives its line number.
      const auto [it, first] = firstLine.emplace(nameKey(l.name), l.number);
      if (first) {
        l.applies = true;
        // factorFrom cannot fail here, since readEntry made the line an Entry only when the factor
        // read.
        p.factors[l.name] = *factorFrom(l.value);
      } else {
        p.problems.push_back(
            {l.number, l.text,
             formatText(_("%s a déjà un temps à la ligne %d ; cette ligne-ci ne compte pas"),
                        l.name.c_str(), it->second)});
      }
    }
  }
}

Parsed parse(std::string_view bytes) {
  Parsed p;
  if (bytes.starts_with(kBom)) {
    p.bom = kBom;
    bytes.remove_prefix(kBom.size());
  }
  // Lines before any group header count as ours, so a file without a header is read entirely.
  bool ours = true;
  std::optional<std::size_t> names, factors;
  for (int number = 1; !bytes.empty(); ++number) {
    const std::size_t nl = bytes.find('\n');
    Line l;
    l.number = number;
    l.text = bytes.substr(0, nl);
    // The last line without "\n" gets an empty end, so a missing final newline is kept on rewrite.
    l.end = nl == std::string_view::npos ? "" : "\n";
    bytes.remove_prefix(nl == std::string_view::npos ? bytes.size() : nl + 1);
    // A "\r" is taken as part of the line end only when a "\n" follows it.
    if (l.text.ends_with('\r') && !l.end.empty()) {
      l.text.pop_back();
      l.end = "\r\n";
    }
    if (number == 1 && !l.end.empty()) p.eol = l.end;
    const std::string_view t = trimmed(l.text);
    if (t.starts_with('[') && t.ends_with(']')) {
      ours = t.substr(1, t.size() - 2) == kGroup;
    } else if (ours && !t.empty() && !t.starts_with('#')) {
      readEntry(l);
      // A list line of the first version is kept as Other, so judge neither applies nor reports it
      // until it is converted.
      const bool list = l.name == "Joueurs" || l.name == "Facteurs";
      if (list && l.text.find(';') != std::string::npos) {
        (l.name == "Joueurs" ? names : factors) = p.lines.size();
        l.kind = Line::Other;
      }
    }
    p.lines.push_back(std::move(l));
  }
  // Only both lists together are converted. A lone list is read again as an ordinary line:
  // "Facteurs=1.5;" has the value "1.5;", which is not a factor, so the line is Bad and reported.
  if (names && factors)
    convertLists(p, *names, *factors);
  else
    for (auto i : {names, factors})
      if (i) readEntry(p.lines[*i]);
  judge(p);
  return p;
}

std::string joined(const Parsed& p) {
  std::string out = p.bom;
  for (const Line& l : p.lines) out += l.text + l.end;
  return out;
}

// Bad lines with a name match too, so setting a factor also replaces a line of that child that did
// not read.
bool sameName(const Line& l, const std::string& key) {
  return l.kind != Line::Other && !l.name.empty() && nameKey(l.name) == key;
}

// Adds lines at the end of our part (a new group at the file's end when it has none).
void insert(Parsed& p, std::vector<Line> lines) {
  if (lines.empty()) return;
  std::size_t at = p.ourEnd.value_or(p.lines.size());
  // A header is added only when our part has no non-blank line and the file is not empty; in an
  // empty file the ungrouped lines are already ours.
  if (!p.ourEnd && (p.otherGroups || !p.lines.empty())) {
    Line header;
    header.text = "[" + std::string(kGroup) + "]";
    lines.insert(lines.begin(), header);
  }
  for (Line& l : lines) l.end = p.eol;
  // A last line without an end gets the file's line end; otherwise the first added line would run
  // on from it.
  if (at > 0 && p.lines[at - 1].end.empty()) p.lines[at - 1].end = p.eol;
  p.lines.insert(p.lines.begin() + static_cast<std::ptrdiff_t>(at), lines.begin(), lines.end());
  judge(p);
}

Parsed parseOrNew(const std::string* current) {
  if (current) return parse(*current);
  Parsed p;
  Line comment, header;
  // Not translated, like the group's name: the file is shared by the class's computers, whatever
  // their language, and is the same bytes whichever of them made it.
  comment.text =
      "# Temps supplémentaire : une ligne par enfant, Nom=facteur, de 1 à 3 (1,5 : une fois et "
      "demie le temps de chaque niveau).";
  comment.end = header.end = "\n";
  header.text = "[" + std::string(kGroup) + "]";
  p.lines = {comment, header};
  judge(p);
  return p;
}

std::string settingsPath(const std::string& dossier) {
  return settingsFolder(dossier) + kExtraTimeFile;
}

// The file's bytes, or nothing when there is no file (nor its folder).
std::optional<std::string> readIfPresent(const std::string& dossier) {
  // ENOTDIR covers a path in which a folder is a file: it counts as no settings file.
  try {
    return readFile(settingsPath(dossier));
  } catch (const IoError& e) {
    if (e.error() == ENOENT || e.error() == ENOTDIR) return std::nullopt;
    throw;
  }
}

void update(const std::string& dossier, const std::function<std::string(const std::string*)>& f) {
  const std::string folder = settingsFolder(dossier);
  // The folder is made before the locked update, which writes its file inside it.
  makeSharedFolder(folder);
  updatePlayerFile(folder, kExtraTimeFile, f);
}

}  // namespace

std::string settingsFolder(const std::string& dossier) {
  return dossier + "Reglages/";
}

// An exact match first, then a scan comparing nameKey forms.
double ExtraTimeSettings::factorOf(const std::string& name) const {
  if (auto it = factors.find(name); it != factors.end()) return it->second;
  const std::string key = nameKey(name);
  for (const auto& [n, f] : factors)
    if (nameKey(n) == key) return f;
  return 1.0;
}

ExtraTimeSettings extraTimeSettingsFromBytes(const std::string& bytes) {
  Parsed p = parse(bytes);
  return {std::move(p.factors), std::move(p.problems)};
}

std::map<std::string, double> extraTimesFromBytes(const std::string& bytes) {
  return parse(bytes).factors;
}

std::string withExtraTime(const std::string* current, const std::string& name, double factor) {
  if (!g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr))
    throw IoError("", _("ce nom n'est pas lisible (UTF-8)"), EINVAL);
  if (name.empty()) throw IoError("", _("il manque le nom de l'enfant"), EINVAL);
  if (!(factor >= kMinExtraTime && factor <= kMaxExtraTime))
    throw IoError("", _("le facteur doit aller de 1 à 3"), EINVAL);
  Parsed p = parseOrNew(current);
  const std::string key = nameKey(name);
  // A factor of 1 counts as already placed: each line of the name is erased and none is added.
  bool placed = factor == 1.0;
  for (auto it = p.lines.begin(); it != p.lines.end();) {
    if (!sameName(*it, key)) {
      ++it;
    } else if (!placed) {
      *it = entryLine(name, shortest(factor), it->end);
      placed = true;
      ++it;
    } else {
      it = p.lines.erase(it);
    }
  }
  if (!placed) insert(p, {entryLine(name, shortest(factor), p.eol)});
  return joined(p);
}

std::string withExtraTimeRenamed(const std::string& current, const std::string& from,
                                 const std::string& to) {
  Parsed p = parse(current);
  const std::string fromKey = nameKey(from), toKey = nameKey(to);
  // When both names share a key (spellings that differ only in composed form), nothing is erased,
  // and the lines are only rewritten with to's spelling.
  std::erase_if(p.lines, [&](const Line& l) { return fromKey != toKey && sameName(l, toKey); });
  for (Line& l : p.lines)
    if (sameName(l, fromKey)) l = entryLine(to, l.value, l.end);
  return joined(p);
}

std::pair<std::string, std::vector<std::string>> withoutExtraTimes(
    const std::string& current, const std::vector<std::pair<std::string, std::string>>& moves,
    bool all) {
  Parsed p = parse(current);
  std::map<std::string, std::string> to;
  // A later move with the same key replaces an earlier one.
  for (const auto& [from, there] : moves) to[nameKey(from)] = there;
  std::vector<std::string> taken;
  std::erase_if(p.lines, [&](const Line& l) {
    if (l.kind == Line::Other) return false;
    // A line of a moved player is written under its archive name; with all, any other Entry or Bad
    // line is taken as written.
    const auto it = l.name.empty() ? to.end() : to.find(nameKey(l.name));
    if (it != to.end())
      taken.push_back(entryLine(it->second, l.value, "").text);
    else if (all)
      taken.push_back(l.text);
    return it != to.end() || all;
  });
  return {joined(p), taken};
}

std::string appendedExtraTimes(const std::string* current, const std::vector<std::string>& lines) {
  Parsed p = parseOrNew(current);
  std::vector<Line> added;
  for (const std::string& text : lines) {
    Line l;
    l.text = text;
    // Each text is read again, so the judge run inside insert sees the entries and their
    // duplicates.
    readEntry(l);
    added.push_back(std::move(l));
  }
  insert(p, std::move(added));
  return joined(p);
}

ExtraTimeSettings readExtraTimes(const std::string& dossier) {
  try {
    if (std::optional<std::string> bytes = readIfPresent(dossier))
      return extraTimeSettingsFromBytes(*bytes);
    return {};
  } catch (const IoError& e) {
    ExtraTimeSettings s;
    s.problems.push_back(
        {0, "",
         formatText(_("le fichier ne se lit pas (%s) : aucun temps supplémentaire ne s'applique"),
                    e.cause().c_str())});
    return s;
  }
}

double extraTimeFactor(const std::string& dossier, const std::string& name) {
  return readExtraTimes(dossier).factorOf(name);
}

std::map<std::string, double> extraTimes(const std::string& dossier) {
  return readExtraTimes(dossier).factors;
}

void setExtraTime(const std::string& dossier, const std::string& name, double factor) {
  update(dossier, [&](const std::string* current) { return withExtraTime(current, name, factor); });
}

void renameExtraTime(const std::string& dossier, const std::string& from, const std::string& to) {
  const std::optional<std::string> bytes = readIfPresent(dossier);
  // A first pass without the lock means that, when nothing would change, no folder is made and
  // nothing is written. Inside the lock the change is computed again from the current bytes, and a
  // file gone in the meantime throws instead of being made.
  if (!bytes || withExtraTimeRenamed(*bytes, from, to) == *bytes) return;
  update(dossier, [&](const std::string* current) {
    if (!current) throw IoError(settingsPath(dossier), frenchCause(ENOENT), ENOENT);
    return withExtraTimeRenamed(*current, from, to);
  });
}

void archiveExtraTimes(const std::string& dossier, const std::string& archive,
                       const std::vector<std::pair<std::string, std::string>>& moves, bool all) {
  const std::optional<std::string> bytes = readIfPresent(dossier);
  if (!bytes) return;
  // A dry run to learn whether any line moves. The lines appended to the archive come from this
  // read, while the removal inside the lock works from the current bytes.
  const std::vector<std::string> taken = withoutExtraTimes(*bytes, moves, all).second;
  if (taken.empty()) return;
  update(archive, [&](const std::string* current) { return appendedExtraTimes(current, taken); });
  update(dossier, [&](const std::string* current) {
    if (!current) throw IoError(settingsPath(dossier), frenchCause(ENOENT), ENOENT);
    return withoutExtraTimes(*current, moves, all).first;
  });
}

}  // namespace frac

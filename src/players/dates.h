#pragma once
// What the main window keeps of the players' files without reading one: today's date as a
// results line writes it, and where the players' files are when no folder is given. Kept apart
// from playerfile.h so that the window's header does not pull in the file work.
namespace frac {

// The data folder of the players' files when none is given: beside where the program starts.
inline constexpr char kDefaultDossier[] = "./Eleves/KOBA1/";

struct Date {
  int day;    // 1..31
  int month;  // 1..12
  int year;   // e.g. 2011
};

// Today's local date; tests set their own.
class DateSource {
 public:
  virtual ~DateSource() = default;
  virtual Date today() const = 0;
};
class SystemDate : public DateSource {
 public:
  Date today() const override;
};

}  // namespace frac

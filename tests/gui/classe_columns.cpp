// Prints the titles of the class table's columns, one a line, in the language of the
// environment: the columns the accessibility check expects in the teacher's window, read from
// the program's own table rather than listed again.
#include <clocale>
#include <cstdio>

#include "classroom/columns.h"
#include "components/i18n.h"

int main() {
  std::setlocale(LC_ALL, "");
  frac::initTranslations();
  for (const frac::TableColumn& c : frac::classTableColumns()) std::printf("%s\n", c.title.c_str());
  return std::fflush(stdout) == 0 ? 0 : 1;
}

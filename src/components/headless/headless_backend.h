#pragma once
// The display-less backend: no widgets at all. Message boxes and error boxes are recorded,
// and a test may act while one is "open" (advance the clock, as the nested loop would).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "components/application.h"

namespace frac {

class HeadlessBackend : public Backend {
 public:
  void showForm(Form&) override {}
  void hideForm(Form&) override {}
  void controlAdded(Control&) override {}
  void formChanged(Form&) override {}
  void showMessage(const std::string& text) override;
  bool showError(const std::string& text) override;
  void run() override {}
  void quit() override { quitRequested = true; }
  Size screenSize() const override { return screen; }
  // Records the question and gives saveAnswer.
  std::optional<std::string> chooseSaveFile(const std::string& title,
                                            const std::string& suggestedName) override {
    saveQuestions.push_back(title + " | " + suggestedName);
    return saveAnswer;
  }

  void announce(Form&, const std::string& text) override { announcements.push_back(text); }

  std::vector<std::string> messages;       // every message box shown, in order
  std::vector<std::string> announcements;  // every announcement to screen readers, in order
  std::vector<std::string> errors;         // every error box shown
  // Runs while a message box is open, before it is closed with OK.
  std::function<void(const std::string&)> whileMessageOpen;
  bool answerErrorsWithOk = true;
  bool quitRequested = false;
  Size screen{1920, 1080};
  std::vector<std::string> saveQuestions;  // "title | suggested name" of each save dialog
  std::optional<std::string> saveAnswer;   // the path the user chooses (nothing: cancel)
};

}  // namespace frac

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
  // Records the question and gives saveAnswer, of the kind saveKind.
  std::optional<SaveChoice> chooseSaveFile(const SaveRequest& r) override {
    saveQuestions.push_back(r.title + " | " + r.suggestedName);
    saveRequests.push_back(r);
    if (!saveAnswer) return std::nullopt;
    return SaveChoice{*saveAnswer, saveKind};
  }
  bool confirm(const std::string& text) override {
    confirmations.push_back(text);
    return confirmAnswer;
  }
  std::optional<std::string> askText(const std::string& title, const std::string& prompt,
                                     const std::string& initial) override {
    textQuestions.push_back(title + " | " + prompt + " | " + initial);
    return textAnswer;
  }
  // Draws every page of the job on the surface printSurface makes (none: not drawn).
  bool print(const PrintJob& job) override;

  void announce(Form&, const std::string& text, bool news) override {
    announcements.push_back(text);
    if (news) newsAnnounced.push_back(text);
  }

  std::vector<std::string> messages;       // every message box shown, in order
  std::vector<std::string> announcements;  // every announcement to screen readers, in order
  std::vector<std::string> newsAnnounced;  // those of them that wait for the keys to rest
  std::vector<std::string> errors;         // every error box shown
  // Runs while a message box is open, before it is closed with OK.
  std::function<void(const std::string&)> whileMessageOpen;
  bool answerErrorsWithOk = true;
  bool quitRequested = false;
  Size screen{1920, 1080};
  std::vector<std::string> saveQuestions;  // "title | suggested name" of each save dialog
  std::optional<std::string> saveAnswer;   // the path the user chooses (nothing: cancel)
  std::size_t saveKind = 0;                // the kind of file the user chooses
  std::vector<SaveRequest> saveRequests;
  std::vector<std::string> confirmations;  // every question asked
  bool confirmAnswer = true;
  std::vector<std::string> textQuestions;  // "title | prompt | initial" of each
  std::optional<std::string> textAnswer;
  // Prints a job: its pages drawn on a cairo context of that size (the test makes a PDF).
  std::function<bool(const PrintJob&)> printer;
  std::vector<std::string> printed;  // names of the jobs printed
};

}  // namespace frac

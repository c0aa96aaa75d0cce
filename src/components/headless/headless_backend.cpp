#include "components/headless/headless_backend.h"

namespace frac {

void HeadlessBackend::showMessage(const std::string& text) {
  messages.push_back(text);
  if (whileMessageOpen) whileMessageOpen(text);
}

bool HeadlessBackend::showError(const std::string& text) {
  errors.push_back(text);
  return answerErrorsWithOk;
}

}  // namespace frac

namespace frac {

bool HeadlessBackend::print(const PrintJob& job) {
  printed.push_back(job.name);
  return printer ? printer(job) : true;
}

}  // namespace frac

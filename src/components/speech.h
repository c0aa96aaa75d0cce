#pragma once
// Speaking texts aloud, for a child who reads with difficulty: the instruction, the verdict.
#include <memory>
#include <optional>
#include <string>

namespace frac {

class Speaker {
 public:
  virtual ~Speaker() = default;
  // Queues a French text to be spoken; returns at once, whatever the speech service does.
  virtual void say(const std::string& text) = 0;
  // Silences what is being spoken and drops what waits.
  virtual void stop() {}
  // Why nothing can be spoken, once a text was tried and the speech service did not take it;
  // nothing while it works or before anything was tried. Safe from any thread.
  virtual std::optional<std::string> problem() const { return std::nullopt; }
};

// speech-dispatcher, the desktop's speech service (the one screen readers use). It connects
// and speaks on a thread of its own, so that a missing, stuck or silent server never holds the
// window: texts that pile up while the server does not answer are dropped but the latest few,
// and a missing server is tried again at the next text. Nothing connects before the first text.
class SpeechDispatcher : public Speaker {
 public:
  // socket: the server's Unix socket; empty for speech-dispatcher's own default
  // (SPEECHD_ADDRESS, else the user's socket). autospawn: start the server when none answers, as
  // the desktop's clients do.
  explicit SpeechDispatcher(std::string socket = "", bool autospawn = true);
  ~SpeechDispatcher() override;
  void say(const std::string& text) override;
  void stop() override;
  std::optional<std::string> problem() const override;

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace frac

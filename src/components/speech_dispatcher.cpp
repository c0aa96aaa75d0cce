#include <libspeechd.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "components/i18n.h"
#include "components/speech.h"

namespace frac {

namespace {
// Texts waiting while the server is slow: older ones are stale by the time it answers.
constexpr std::size_t kWaitingMax = 4;
}  // namespace

struct SpeechDispatcher::Shared {
  std::mutex m;
  std::condition_variable cv;
  std::deque<std::string> waiting;
  std::string socket;
  bool autospawn = true;
  bool stopping = false;
  bool busy = false;    // inside the library, which may wait on the server for ever
  bool cancel = false;  // what is being spoken is to be silenced
  std::optional<std::string> problem;
  std::thread worker;
};

namespace {

void speakLoop(const std::shared_ptr<SpeechDispatcher::Shared>& s) {
  // A server that goes away mid-sentence makes the library write to a closed socket: that
  // write fails on this thread rather than ending the program.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
  SPDConnection* conn = nullptr;
  for (;;) {
    std::string text;
    {
      std::unique_lock lock(s->m);
      s->busy = false;
      s->cv.wait(lock, [&] { return s->stopping || s->cancel || !s->waiting.empty(); });
      if (s->stopping) break;
      if (s->cancel) {
        s->cancel = false;
        s->busy = true;
        lock.unlock();
        if (conn) spd_cancel(conn);
        continue;
      }
      text = std::move(s->waiting.front());
      s->waiting.pop_front();
      s->busy = true;
    }
    if (!conn) {
      char* error = nullptr;
      SPDConnectionAddress address{};
      address.method = SPD_METHOD_UNIX_SOCKET;
      address.unix_socket_name = s->socket.data();
      conn = spd_open2("fractions", "main", nullptr, SPD_MODE_SINGLE,
                       s->socket.empty() ? nullptr : &address, s->autospawn, &error);
      // No server: this text is lost, the next one tries again.
      if (!conn) {
        std::lock_guard lock(s->m);
        s->problem = error ? std::string(error) : std::string("speech-dispatcher");
        std::free(error);
        continue;
      }
      std::free(error);
      {
        std::lock_guard lock(s->m);
        s->problem.reset();
      }
      // The voice of the language the texts are shown in; the server names a country's variant
      // with a hyphen ("pt-BR").
      std::string language = uiLanguage();
      std::replace(language.begin(), language.end(), '_', '-');
      spd_set_language(conn, language.c_str());
    }
    if (spd_say(conn, SPD_MESSAGE, text.c_str()) < 0) {
      spd_close(conn);
      conn = nullptr;
    }
  }
  if (conn) spd_close(conn);
}

}  // namespace

SpeechDispatcher::SpeechDispatcher(std::string socket, bool autospawn)
    : shared_(std::make_shared<Shared>()) {
  shared_->socket = std::move(socket);
  shared_->autospawn = autospawn;
}

SpeechDispatcher::~SpeechDispatcher() {
  bool stuck = false;
  {
    std::lock_guard lock(shared_->m);
    shared_->stopping = true;
    shared_->waiting.clear();
    stuck = shared_->busy;
  }
  shared_->cv.notify_all();
  if (!shared_->worker.joinable()) return;
  // A thread waiting on a stuck server would hold the program's end: it is left to finish on
  // its own, holding what it uses.
  if (stuck)
    shared_->worker.detach();
  else
    shared_->worker.join();
}

void SpeechDispatcher::stop() {
  {
    std::lock_guard lock(shared_->m);
    shared_->waiting.clear();
    // Nothing was ever said: there is nothing to silence, and no server to wake for it.
    if (!shared_->worker.joinable()) return;
    shared_->cancel = true;
  }
  shared_->cv.notify_one();
}

std::optional<std::string> SpeechDispatcher::problem() const {
  std::lock_guard lock(shared_->m);
  return shared_->problem;
}

void SpeechDispatcher::say(const std::string& text) {
  {
    std::lock_guard lock(shared_->m);
    if (shared_->stopping) return;
    shared_->waiting.push_back(text);
    while (shared_->waiting.size() > kWaitingMax) shared_->waiting.pop_front();
    if (!shared_->worker.joinable()) shared_->worker = std::thread(speakLoop, shared_);
  }
  shared_->cv.notify_one();
}

}  // namespace frac

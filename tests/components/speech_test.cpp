// Read-aloud mode's speech through speech-dispatcher's protocol, against a server of the test's
// own on a Unix socket: what it receives, and a caller that never waits on a missing or stuck
// server.
#include "components/speech.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <clocale>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "components/i18n.h"
#include "support/temp_dir.h"

namespace frac {
namespace {

// A speech server speaking just enough of SSIP: it records the language asked for and each
// text, or (stuck) reads and never answers.
class FakeServer {
 public:
  FakeServer(std::string path, bool stuck) : path_(std::move(path)), stuck_(stuck) {
    fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    path_.copy(a.sun_path, sizeof a.sun_path - 1);
    EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    EXPECT_EQ(listen(fd_, 4), 0);
    thread_ = std::thread([this] { serve(); });
  }
  ~FakeServer() {
    stopping_ = true;
    shutdown(fd_, SHUT_RDWR);
    {
      std::lock_guard lock(m_);
      for (int c : clients_) shutdown(c, SHUT_RDWR);
    }
    thread_.join();
    close(fd_);
    unlink(path_.c_str());
  }
  // Waits (up to a generous deadline, for a loaded machine) until n texts have come.
  std::vector<std::string> texts(std::size_t n) {
    std::unique_lock lock(m_);
    cv_.wait_for(lock, std::chrono::seconds(30), [&] { return texts_.size() >= n; });
    return texts_;
  }
  std::vector<std::string> languages() {
    std::lock_guard lock(m_);
    return languages_;
  }
  int connections() const { return connections_; }

 private:
  void serve() {
    while (!stopping_) {
      int c = accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      ++connections_;
      {
        std::lock_guard lock(m_);
        clients_.push_back(c);
      }
      converse(c);
      close(c);
    }
  }
  void reply(int c, const std::string& s) {
    if (!stuck_) (void)!send(c, s.data(), s.size(), MSG_NOSIGNAL);
  }
  void converse(int c) {
    std::string buffer, text;
    bool data = false;
    char chunk[512];
    for (;;) {
      ssize_t n = read(c, chunk, sizeof chunk);
      if (n <= 0) return;
      buffer.append(chunk, static_cast<std::size_t>(n));
      for (std::size_t end; (end = buffer.find("\r\n")) != std::string::npos;) {
        std::string line = buffer.substr(0, end);
        buffer.erase(0, end + 2);
        // Commands in any letter case (the library writes "speak", "SET SELF ...").
        std::string command = line;
        for (char& ch : command)
          ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (data) {
          if (line == ".") {
            data = false;
            {
              std::lock_guard lock(m_);
              texts_.push_back(text);
            }
            cv_.notify_all();
            reply(c, "225-1\r\n225 OK MESSAGE QUEUED\r\n");
          } else {
            if (!text.empty()) text += "\n";
            text += line;
          }
        } else if (command == "SPEAK") {
          data = true;
          text.clear();
          reply(c, "230 OK RECEIVING DATA\r\n");
        } else if (command.rfind("SET SELF LANGUAGE ", 0) == 0) {
          {
            std::lock_guard lock(m_);
            languages_.push_back(line.substr(18));
          }
          reply(c, "201 OK LANGUAGE SET\r\n");
        } else if (command == "QUIT") {
          reply(c, "231 HAPPY HACKING\r\n");
          return;
        } else if (command.rfind("HISTORY GET CLIENT_ID", 0) == 0) {
          reply(c, "245-1\r\n245 OK CLIENT ID SENT\r\n");
        } else {
          reply(c, "208 OK\r\n");
        }
      }
    }
  }

  std::string path_;
  bool stuck_;
  int fd_ = -1;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  std::thread thread_;
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<int> clients_;
  std::vector<std::string> texts_;
  std::vector<std::string> languages_;
};

TEST(SpeechDispatcher, SpeaksInFrenchInOrder) {
  testing::TempDir dir;
  const std::string path = dir.path() + "/speechd.sock";
  FakeServer server(path, false);
  {
    SpeechDispatcher speaker(path, false);
    speaker.say("Coupe une bande unité en 5 morceaux identiques.");
    speaker.say("Bravo ! Tu passes au niveau 2.");
    EXPECT_EQ(server.texts(2),
              (std::vector<std::string>{"Coupe une bande unité en 5 morceaux identiques.",
                                        "Bravo ! Tu passes au niveau 2."}));
  }
  EXPECT_EQ(server.languages(), std::vector<std::string>{"fr"});
  EXPECT_EQ(server.connections(), 1);
}

// The voice is asked for the language of the texts: the catalogue in use says which (here the
// stand-in German catalogue of the language tests, under a German locale).
TEST(SpeechDispatcher, SpeaksInTheLanguageOfTheTexts) {
  if (!std::getenv("LOCPATH") || !std::getenv("FRACTIONS_LOCALEDIR"))
    GTEST_SKIP() << "run through ctest: LOCPATH and FRACTIONS_LOCALEDIR are not set";
  ::setenv("LC_ALL", "de_DE.UTF-8", 1);
  ASSERT_NE(std::setlocale(LC_ALL, ""), nullptr);
  initTranslations();
  testing::TempDir dir;
  const std::string path = dir.path() + "/speechd.sock";
  FakeServer server(path, false);
  {
    SpeechDispatcher speaker(path, false);
    speaker.say("Bravo !");
    EXPECT_EQ(server.texts(1), std::vector<std::string>{"Bravo !"});
  }
  ::unsetenv("LC_ALL");
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(server.languages(), std::vector<std::string>{"de"});
}

// No server: the text is lost without waiting, and the next text finds the server once it runs.
TEST(SpeechDispatcher, AMissingServerIsTriedAgainAtTheNextText) {
  testing::TempDir dir;
  const std::string path = dir.path() + "/speechd.sock";
  SpeechDispatcher speaker(path, false);
  for (int i = 0; i < 20; ++i) speaker.say("personne n'écoute");
  FakeServer server(path, false);
  // Texts said before the server came may reach it too, if the speaking thread had not tried
  // them yet; the one said now always does.
  std::vector<std::string> heard;
  for (int i = 0; i < 100 && (heard.empty() || heard.back() != "Tu es là ?"); ++i) {
    speaker.say("Tu es là ?");
    heard = server.texts(heard.size() + 1);
  }
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.back(), "Tu es là ?");
}

// A server that takes the connection and never answers holds the speaking thread only: every
// call returns, and so does the end of the speaker.
TEST(SpeechDispatcher, AStuckServerHoldsNobody) {
  testing::TempDir dir;
  const std::string path = dir.path() + "/speechd.sock";
  FakeServer server(path, true);
  {
    SpeechDispatcher speaker(path, false);
    speaker.say("Coupe une bande unité en 5 morceaux identiques.");
    // The speaking thread is now waiting on the server, which never answers.
    for (int i = 0; i < 3000 && server.connections() == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(server.connections(), 1);
    for (int i = 0; i < 50; ++i) speaker.say("Coupe une bande unité en 5 morceaux identiques.");
  }
  EXPECT_TRUE(server.texts(0).empty());
}

}  // namespace
}  // namespace frac

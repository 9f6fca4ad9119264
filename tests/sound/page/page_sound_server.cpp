// The sound tests' PulseAudio for the page's tests (tests/web/sound_server.mjs): the server
// with its null sink, the sink's monitor recorded, and the tones heard in it, timed on the
// real-time clock (CLOCK_REALTIME, which is the browsers' Date.now()).
//   snirkel_page_sound_server FOLDER
// Everything of the server lives in FOLDER. It prints one line once the server is up,
//   {"environment": {NAME: value or null (unset), ...}}   what a client needs to find it,
// or {"error": "..."} and exits 1; then answers each line of its standard input:
//   tones MILLIS   once the recording has passed MILLIS (ms since the epoch), every tone
//                  heard so far: {"tones": [{"onset", "sounding", "frequency", "peak"}]}
//                  (onset in ms since the epoch, sounding in ms), or {"error": "..."}.
// It ends, and the server with it, when its input does, on SIGTERM, or when its parent goes.
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "tests/sound/heard_tones.h"
#include "tests/sound/monitor_recorder.h"
#include "tests/sound/pulseaudio_server.h"

namespace snirkel::testing {
namespace {

using namespace std::chrono_literals;

std::atomic<bool> ending{false};

void OnEndSignal(int) {
  ending = true;
}

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

void Say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

// Both clocks read together: the steady clock's time as real time, and back.
double RealMillis(SteadyTime at) {
  const auto steadyNow = std::chrono::steady_clock::now();
  const auto realNow = std::chrono::system_clock::now();
  const double now = std::chrono::duration<double, std::milli>(realNow.time_since_epoch()).count();
  return now - std::chrono::duration<double, std::milli>(steadyNow - at).count();
}

SteadyTime SteadyOf(double realMillis) {
  const auto steadyNow = std::chrono::steady_clock::now();
  const double now =
      std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  return steadyNow - std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double, std::milli>(now - realMillis));
}

std::string Tones(const MonitorRecorder& recorder) {
  std::string out = "{\"tones\": [";
  const char* comma = "";
  for (const HeardTone& tone : HeardTones(recorder.Take())) {
    const std::optional<Measured>& m = tone.measured;
    char entry[200];
    std::snprintf(entry, sizeof entry,
                  "%s{\"onset\": %.3f, \"sounding\": %.3f, \"frequency\": %.3f, \"peak\": %.4f}",
                  comma, RealMillis(tone.onset), m ? m->sounding * 1000 : 0, m ? m->frequency : 0,
                  m ? m->peak : 0);
    out += entry;
    comma = ", ";
  }
  return out + "]}";
}

// The next line of standard input; false at its end or once asked to end.
bool NextLine(std::string& pending, std::string& line) {
  for (;;) {
    const std::size_t end = pending.find('\n');
    if (end != std::string::npos) {
      line = pending.substr(0, end);
      pending.erase(0, end + 1);
      return true;
    }
    if (ending) return false;
    pollfd in{0, POLLIN, 0};
    if (::poll(&in, 1, 100) <= 0) continue;
    char buffer[256];
    const ssize_t n = ::read(0, buffer, sizeof buffer);
    if (n <= 0) return false;
    pending.append(buffer, static_cast<std::size_t>(n));
  }
}

int Serve(const std::string& folder) {
  PulseAudioServer server(folder);
  std::string error;
  if (!server.Start(error)) {
    Say("{\"error\": " + Quoted(error) + "}");
    return 1;
  }
  MonitorRecorder recorder(server.ClientEnvironment(), std::string(kSinkName) + ".monitor",
                           server.File("recording.fifo"), server.File("recording.log"));
  if (!recorder.AwaitStart(10s, error)) {
    Say("{\"error\": " + Quoted(error) + "}");
    return 1;
  }
  std::string environment = "{\"environment\": {";
  const char* comma = "";
  for (const auto& [name, value] : server.ClientEnvironment()) {
    environment += comma + Quoted(name) + ": " + (value ? Quoted(*value) : "null");
    comma = ", ";
  }
  Say(environment + "}}");

  std::string pending, line;
  while (NextLine(pending, line)) {
    if (line.rfind("tones ", 0) != 0) {
      Say("{\"error\": " + Quoted("not a question: " + line) + "}");
      continue;
    }
    const double until = std::strtod(line.c_str() + 6, nullptr);
    if (!recorder.AwaitRecordedPast(SteadyOf(until), 10s)) {
      Say("{\"error\": " +
          Quoted("the recording stopped: " + ReadFile(server.File("recording.log"))) + "}");
      continue;
    }
    Say(Tones(recorder));
  }
  return 0;
}

}  // namespace
}  // namespace snirkel::testing

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  struct sigaction end {};
  end.sa_handler = snirkel::testing::OnEndSignal;
  sigaction(SIGTERM, &end, nullptr);
  sigaction(SIGINT, &end, nullptr);
  signal(SIGPIPE, SIG_IGN);
  return snirkel::testing::Serve(argv[1]);
}

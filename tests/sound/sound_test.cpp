// The tone through real sound servers, as a player hears it: a won game's replay played in
// the window, the sink's monitor recorded, every eat's tone looked for and measured; the
// server stopped and killed under the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/sound/sound_fixture.h"

namespace snirkel::testing {
namespace {

using namespace std::chrono_literals;

// A step at speed 5 is 0.1 s; one of this or more stalled (waited on the server), which a
// busy machine's lateness does not come near: on two cores with two busy loops beside, and
// in the second after the server is let go from its 40 s stop, steps took up to 132 ms.
constexpr double kStalledStepMs = 250;
// A sound is a tone for an eat this long after it at most; later, it answers nothing.
constexpr double kMatchMs = 60;
// A tone this much later than the run's median onset waited on something (a buffer queued
// ahead of it, a device opened for it); a busy machine moves onsets by a few milliseconds.
constexpr double kLateAboveMedianMs = 25;
// No sample step larger than a fade to the full level over 1.5 ms makes, with room for
// the rounding of the samples.
constexpr double kSteepest = kPeak / (kFadeSeconds * kSampleRate) * 1.2;

std::string Seconds(SteadyTime origin, SteadyTime t) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f s", Millis(origin, t) / 1000);
  return text;
}

struct Verdict {
  std::string faults;  // empty when every tone is right
  std::string table;
  std::vector<double> onsets;  // ms
  int whole = 0;
  int heard = 0;
};

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Each eat that gives a tone must have one tone, whole and soft at both ends (a tone cut
// short, off pitch, clicking), on time against `medianOnsetMs` (the run's own; by default
// these tones'), and every tone an eat (a stale tone played late); an eat before
// `requiredFrom` may have been let go silent.
Verdict Judge(const std::vector<Eat>& eats, const std::vector<Step>& steps,
              const std::vector<HeardTone>& tones, SteadyTime origin, SteadyTime requiredFrom,
              std::optional<double> medianOnsetMs = std::nullopt) {
  Verdict v;
  if (!medianOnsetMs) {
    std::vector<double> onsets;
    std::vector<bool> seen(tones.size(), false);
    for (const Eat& eat : eats) {
      for (std::size_t i = 0; i < tones.size() && eat.tone; ++i) {
        const double after = Millis(eat.at, tones[i].onset);
        if (!seen[i] && after >= -5 && after <= kMatchMs) {
          seen[i] = true;
          onsets.push_back(after);
          break;
        }
      }
    }
    medianOnsetMs = Median(onsets);
  }
  const double worstOnsetMs = *medianOnsetMs + kLateAboveMedianMs;
  std::ostringstream faults, table;
  std::vector<bool> taken(tones.size(), false);
  for (const Eat& eat : eats) {
    if (!eat.tone) {
      table << Seconds(origin, eat.at) << "  the level's last food: no tone\n";
      continue;
    }
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < tones.size(); ++i) {
      const double after = Millis(eat.at, tones[i].onset);
      if (!taken[i] && after >= -5 && after <= kMatchMs) {
        found = i;
        break;
      }
    }
    if (!found) {
      if (eat.at >= requiredFrom) {
        faults << "no tone for the eat at " << Seconds(origin, eat.at) << "\n";
      }
      table << Seconds(origin, eat.at) << "  no tone\n";
      continue;
    }
    taken[*found] = true;
    const HeardTone& tone = tones[*found];
    ++v.heard;
    const double onset = Millis(eat.at, tone.onset);
    v.onsets.push_back(onset);
    // The next step's checkpoint ends whatever sounds.
    double expected = kWholeNote;
    for (const Step& step : steps) {
      if (step.at > eat.at + 2ms) {
        expected = std::min(expected, Millis(eat.at, step.at) / 1000);
        break;
      }
    }
    char row[200];
    const std::optional<Measured>& m = tone.measured;
    std::snprintf(row, sizeof row,
                  "%s  onset %5.1f ms  sounding %5.1f ms (of %4.1f)  %6.2f Hz  peak %.3f  "
                  "fades %.2f/%.2f ms  steepest %.4f/%.4f\n",
                  Seconds(origin, eat.at).c_str(), onset, m ? m->sounding * 1000 : 0,
                  expected * 1000, m ? m->frequency : 0, m ? m->peak : 0, m ? m->fadeIn * 1000 : 0,
                  m ? m->fadeOut * 1000 : 0, m ? m->steepestIn : 0, m ? m->steepestOut : 0);
    table << row;
    std::ostringstream wrong;
    if (onset > worstOnsetMs) wrong << " late;";
    if (!m) {
      wrong << " not a tone;";
    } else {
      if (std::abs(m->sounding - expected) > 0.002) wrong << " not its length;";
      if (std::abs(m->frequency - kLowC) > 1.5) wrong << " off pitch;";
      if (std::abs(m->peak - kPeak) > 0.02) wrong << " not its level;";
      if (m->steepestIn > kSteepest || m->fadeIn < 0.0005) wrong << " a click as it starts;";
      if (m->steepestOut > kSteepest || m->fadeOut < 0.0005) wrong << " a click as it ends;";
    }
    if (wrong.str().empty()) {
      ++v.whole;
    } else {
      faults << "the tone for the eat at " << Seconds(origin, eat.at) << ":" << wrong.str() << "\n";
    }
  }
  for (std::size_t i = 0; i < tones.size(); ++i) {
    if (taken[i]) continue;
    faults << "a sound at " << Seconds(origin, tones[i].onset) << " ("
           << (tones[i].last - tones[i].first + 1) / kSampleRate * 1000
           << " ms) that no eat just before asked for\n";
  }
  v.faults = faults.str();
  v.table = table.str();
  return v;
}

std::string Summary(const Verdict& v, std::size_t asked) {
  std::vector<double> onsets = v.onsets;
  std::sort(onsets.begin(), onsets.end());
  char text[160];
  std::snprintf(text, sizeof text,
                "%d of %zu tones heard, %d whole; onset median %.1f ms, worst %.1f ms", v.heard,
                asked, v.whole, onsets.empty() ? 0.0 : onsets[onsets.size() / 2],
                onsets.empty() ? 0.0 : onsets.back());
  return text;
}

std::size_t Asked(const std::vector<Eat>& eats) {
  return static_cast<std::size_t>(
      std::count_if(eats.begin(), eats.end(), [](const Eat& e) { return e.tone; }));
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

bool LevelStarted(const std::vector<CheckpointWrite>& writes, int level) {
  return std::any_of(writes.begin(), writes.end(),
                     [&](const CheckpointWrite& w) { return w.state && w.state->level == level; });
}

// Catches tones missing, cut, clicking, off pitch or late, stale tones, and a server killed
// and started again that is never found (or found without saying so).
TEST_P(SoundTest, EveryEatSoundsAWholeToneOnTimeAndSoundComesBackAfterARestart) {
  ASSERT_NO_FATAL_FAILURE(StartDisplay());
  ASSERT_NO_FATAL_FAILURE(StartServer());
  ASSERT_NO_FATAL_FAILURE(WatchReplay("win.replay"));
  // Level 1 whole: nineteen tones and the last food's silence.
  ASSERT_TRUE(AwaitCheckpoints([](const auto& writes) { return LevelStarted(writes, 2); }, 120s))
      << "level 2 never began; the game said:\n"
      << ReadFile(GameLog());
  std::vector<CheckpointWrite> writes = Writes();
  const SteadyTime origin = writes.front().at;
  std::vector<Eat> eats = EatsIn(writes);
  ASSERT_EQ(eats.size(), 20u) << "level 1 is not as the replay played it";
  ASSERT_FALSE(eats.back().tone);
  const Recording level1 = RecordedPast(eats.back().at + 300ms);
  const Verdict first = Judge(eats, StepsIn(writes), HeardTones(level1), origin, origin);
  EXPECT_EQ(first.faults, "") << first.table;
  std::printf("%s, level 1: %s\n", GetParam().name, Summary(first, Asked(eats)).c_str());

  // The server dies under the game and comes back.
  SteadyTime restarted;
  ASSERT_NO_FATAL_FAILURE(KillAndRestartServer(restarted));
  const auto waitedFrom = std::chrono::steady_clock::now();
  std::string said;
  while ((said = ReadFile(GameLog())).find("snirkel: sound is back") == std::string::npos) {
    ASSERT_LT(std::chrono::steady_clock::now() - waitedFrom, 20s)
        << "the program never said that sound is back; it said:\n"
        << said;
    std::this_thread::sleep_for(5ms);
  }
  const SteadyTime back = std::chrono::steady_clock::now();
  EXPECT_EQ(Count(said, "snirkel: the sound device is gone ("), 1u) << said;
  EXPECT_EQ(Count(said, "); playing silent until it is back"), 1u) << said;
  EXPECT_EQ(Count(said, "snirkel: sound is back"), 1u) << said;
  EXPECT_LT(said.find("the sound device is gone"), said.find("sound is back")) << said;
  ASSERT_TRUE(AwaitCheckpoints(
      [&](const auto& w) {
        const std::vector<Eat> e = EatsIn(w);
        return std::any_of(e.begin(), e.end(), [&](const Eat& x) { return x.tone && x.at > back; });
      },
      60s))
      << "no food eaten after the restart";
  writes = Writes();
  eats.clear();
  for (const Eat& e : EatsIn(writes)) {
    if (e.at > restarted) eats.push_back(e);
  }
  // Up to the first that must sound.
  const auto next =
      std::find_if(eats.begin(), eats.end(), [&](const Eat& e) { return e.tone && e.at > back; });
  eats.erase(next + 1, eats.end());
  const Recording after = RecordedPast(eats.back().at + 300ms);
  std::vector<HeardTone> tones = HeardTones(after);
  std::erase_if(tones, [&](const HeardTone& t) { return t.onset > eats.back().at + 300ms; });
  const Verdict second = Judge(eats, StepsIn(writes), tones, origin, back, Median(first.onsets));
  EXPECT_EQ(second.faults, "") << second.table;
  std::printf("%s, restarted: back %.0f ms after the restart; next tone: %s\n", GetParam().name,
              Millis(restarted, back), second.heard > 0 ? "yes" : "no");
}

// Catches a game whose step waits on the sound server: opening, writing to or closing a
// device on the game's thread, or a lock the audio side holds while the server hangs.
TEST_P(SoundTest, AStoppedServerNeverHoldsUpAStep) {
  ASSERT_NO_FATAL_FAILURE(StartDisplay());
  ASSERT_NO_FATAL_FAILURE(StartServer());
  ASSERT_NO_FATAL_FAILURE(WatchReplay("win.replay"));
  struct Stop {
    std::chrono::milliseconds time;
    SteadyTime from, to;
  };
  // Shorter than the client library's time-out, and longer.
  Stop stops[] = {{2s, {}, {}}, {40s, {}, {}}};
  for (Stop& stop : stops) {
    ASSERT_NO_FATAL_FAILURE(StopServerAroundAnEat(stop.time, stop.from, stop.to));
  }
  // A step held up by the stop's end shows in the next few.
  const std::size_t seen = Writes().size();
  ASSERT_TRUE(AwaitCheckpoints([&](const auto& w) { return w.size() > seen + 30; }, 30s))
      << "the game stopped stepping; it said:\n"
      << ReadFile(GameLog());
  const std::vector<Step> steps = StepsIn(Writes());
  const SteadyTime origin = steps.front().at;
  std::ostringstream faults;
  double longest[3] = {0, 0, 0};  // outside the stops, in the short one, in the long one
  for (std::size_t i = 1; i < steps.size(); ++i) {
    // Between levels the game waits on the level screen.
    if (steps[i].level != steps[i - 1].level) continue;
    const double took = Millis(steps[i - 1].at, steps[i].at);
    int in = 0;
    for (int s = 0; s < 2; ++s) {
      if (steps[i].at > stops[s].from && steps[i - 1].at < stops[s].to + 1s) in = s + 1;
    }
    longest[in] = std::max(longest[in], took);
    if (took >= kStalledStepMs) {
      faults << "the step at " << Seconds(origin, steps[i - 1].at) << " took " << took << " ms"
             << (in > 0 ? " (the server stopped " + std::to_string(stops[in - 1].time.count()) +
                              " ms from " + Seconds(origin, stops[in - 1].from) + ")"
                        : "")
             << "\n";
    }
  }
  // A game that waited on the server would stand still for the whole stop: at least as
  // many steps as the stop holds steps of the stalled length, but for the level screen.
  for (const Stop& stop : stops) {
    int taken = 0;
    double levelScreenMs = 0;
    for (std::size_t i = 1; i < steps.size(); ++i) {
      if (steps[i].at < stop.from || steps[i - 1].at > stop.to) continue;
      if (steps[i].level != steps[i - 1].level) {
        levelScreenMs += Millis(steps[i - 1].at, steps[i].at);
      } else {
        ++taken;
      }
    }
    const int least =
        static_cast<int>((Millis(stop.from, stop.to) - levelScreenMs) / kStalledStepMs) - 1;
    if (taken < least) {
      faults << "in the stop of " << stop.time.count() << " ms from " << Seconds(origin, stop.from)
             << " the game took " << taken << " steps, fewer than " << least << "\n";
    }
  }
  EXPECT_EQ(faults.str(), "") << "the game said:\n" << ReadFile(GameLog());
  std::printf("%s: longest step %.1f ms, with the server stopped 2 s %.1f ms, 40 s %.1f ms\n",
              GetParam().name, longest[0], longest[1], longest[2]);
}

// Catches a program that never finds a server started after it (a desktop whose sound comes
// up late, a server restarted by an update), one that keeps to the driver that failed, and
// the sound libraries' own lines reaching the player's terminal.
class LateServerTest : public SoundTest {};

TEST_P(LateServerTest, IsFoundAndTheNextEatSoundsWithOnlyTheProgramsLines) {
  ASSERT_NO_FATAL_FAILURE(StartDisplay());
  MakeServer();
  ASSERT_NO_FATAL_FAILURE(WatchReplay("win.replay"));
  ASSERT_TRUE(AwaitCheckpoints([](const auto& writes) { return !writes.empty(); }, 30s))
      << "the game never began; it said:\n"
      << ReadFile(GameLog());
  std::this_thread::sleep_for(5s);
  const SteadyTime starting = std::chrono::steady_clock::now();
  ASSERT_NO_FATAL_FAILURE(StartServer());
  const SteadyTime up = std::chrono::steady_clock::now();
  std::string said;
  while ((said = ReadFile(GameLog())).find("snirkel: sound is back") == std::string::npos) {
    ASSERT_LT(std::chrono::steady_clock::now() - up, 20s)
        << "the program never found the server; it said:\n"
        << said;
    std::this_thread::sleep_for(5ms);
  }
  const SteadyTime back = std::chrono::steady_clock::now();
  // Judged from a little after both: the program may find the server while it is still
  // starting, and a tone begun before the recording is heard only in part.
  const SteadyTime from = std::max(up, back) + 100ms;
  ASSERT_TRUE(AwaitCheckpoints(
      [&](const auto& w) {
        const std::vector<Eat> e = EatsIn(w);
        return std::any_of(e.begin(), e.end(), [&](const Eat& x) { return x.tone && x.at > from; });
      },
      60s))
      << "no food eaten after the server came";
  const std::vector<CheckpointWrite> writes = Writes();
  std::vector<Eat> eats;
  for (const Eat& e : EatsIn(writes)) {
    if (e.at > from) eats.push_back(e);
  }
  const auto next =
      std::find_if(eats.begin(), eats.end(), [&](const Eat& e) { return e.tone && e.at > from; });
  eats.erase(next + 1, eats.end());
  std::vector<HeardTone> tones = HeardTones(RecordedPast(eats.back().at + 300ms));
  std::erase_if(tones, [&](const HeardTone& t) {
    return t.onset < from - 5ms || t.onset > eats.back().at + 300ms;
  });
  const Verdict verdict = Judge(eats, StepsIn(writes), tones, writes.front().at, from);
  EXPECT_EQ(verdict.faults, "") << verdict.table;
  EXPECT_GT(verdict.heard, 0) << verdict.table;

  said = ReadFile(GameLog());
  EXPECT_EQ(Count(said, "snirkel: no sound ("), 1u) << said;
  EXPECT_EQ(Count(said, "snirkel: sound is back"), 1u) << said;
  std::istringstream lines(said);
  std::string line;
  while (std::getline(lines, line)) {
    EXPECT_TRUE(line.starts_with("snirkel: ")) << "not the program's own line: " << line;
  }
  std::printf("%s: the server started in %.0f ms, found %.0f ms after; %s\n", GetParam().name,
              Millis(starting, up), Millis(up, back), Summary(verdict, Asked(eats)).c_str());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Servers, LateServerTest, ::testing::Values(
    Setup{"PulseAudio", ServerKind::kPulseAudio, nullptr},
    Setup{"PipeWire", ServerKind::kPipeWire, nullptr}),
    [](const ::testing::TestParamInfo<Setup>& info) { return std::string(info.param.name); });
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(Servers, SoundTest, ::testing::Values(
    // Left to itself the program takes the server's own stream, corked between tones.
    Setup{"PulseAudio", ServerKind::kPulseAudio, nullptr},
    // SDL's ALSA driver, which reaches PulseAudio through ALSA's own plugin for it, as
    // Debian sets up ALSA's default device wherever PulseAudio runs: SDL's two buffers
    // queued, then the plugin's stream to the server, about 10 ms beyond PulseAudio's own.
    Setup{"AlsaThroughPulseAudio", ServerKind::kPulseAudio, "alsa"},
    // Left to itself on PipeWire the program takes the same stream through pipewire-pulse.
    Setup{"PipeWireAsChosen", ServerKind::kPipeWire, nullptr},
    Setup{"PipeWire", ServerKind::kPipeWire, "pipewire"},
    // Through PipeWire's PulseAudio server, when the user names that driver: whatever a
    // client asks, pipewire-pulse 0.3.65 queues at least three of its 256-frame requests
    // (its log: tlength 1536 bytes for SDL's 768) and plays them a quantum later, 21 ms
    // before the program's own buffer. The program takes PipeWire's driver unless told.
    Setup{"PipeWireThroughPulse", ServerKind::kPipeWire, "pulseaudio"}),
    [](const ::testing::TestParamInfo<Setup>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace snirkel::testing

/*
 * Carries the console's calls for time, sound and error text over to JavaScript in the page. Only
 * numbers and memory addresses cross that border, so a tune is flattened into doubles first and
 * text is decoded on the script's side.
 */
#include "host/web/web_host.h"

#include <emscripten.h>

#include <vector>

namespace snirkel {
namespace {

// The page's local time of day, as a PC's clock shows it.
EM_JS(double, PageSecondsSinceMidnight, (), {
  const now = new Date();
  return (now.getHours() * 60 + now.getMinutes()) * 60 + now.getSeconds() +
         now.getMilliseconds() / 1000;
});

// The segments as pairs of frequency (0 for silence) and seconds.
EM_JS(void, PageStartTune, (const double* segments, int count),
      { SnirkelPage.startTune(HEAPF64.subarray(segments >> 3, (segments >> 3) + 2 * count)); });

EM_JS(void, PageStopTune, (), { SnirkelPage.stopTune(); });

EM_JS(void, PageReportError, (const char* line), { SnirkelPage.reportError(UTF8ToString(line)); });

}  // namespace

double WebHost::SecondsSinceMidnight(const Console&) {
  return PageSecondsSinceMidnight();
}

void WebHost::StartTune(const Tune& tune, const Console&) {
  std::vector<double> segments;
  segments.reserve(tune.size() * 2);
  for (const ToneSegment& segment : tune) {
    segments.push_back(segment.frequency);
    segments.push_back(segment.seconds);
  }
  // The count is of segments, not doubles: three segments are six values. The page gets a view of
  // this vector's memory, which is freed on return.
  PageStartTune(segments.data(), static_cast<int>(tune.size()));
}

void WebHost::StopTune(const Console&) {
  PageStopTune();
}

void WebHost::ReportError(const char* line) {
  PageReportError(line);
}

std::int64_t PageClock::Nanos() {
  // Milliseconds to nanoseconds: 12.5 becomes 12,500,000.
  return static_cast<std::int64_t>(emscripten_get_now() * 1e6);
}

}  // namespace snirkel

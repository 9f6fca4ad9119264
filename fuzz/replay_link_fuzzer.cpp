// Any text as a replay link: refused with a reason, or the bytes of at most a replay file,
// which as a link again read back as they were.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "replay/format.h"
#include "replay/link.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string link = std::string(snirkel::kReplayLinkPrefix) +
                           std::string(reinterpret_cast<const char*>(data), size);
  std::string error;
  const std::optional<std::string> replay = snirkel::ReplayFromLink(link, error);
  if (!replay) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (replay->size() > snirkel::kMaxReplayBytes) std::abort();
  const std::string again = snirkel::ReplayLinkFragment(*replay);
  const std::optional<std::string> read = snirkel::ReplayFromLink(again, error);
  if (!read || *read != *replay) std::abort();
  return 0;
}

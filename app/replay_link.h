#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace snirkel {

// A replay carried in a link's fragment, which never reaches a server: the replay file's
// bytes compressed with raw deflate (RFC 1951, no header), in base64url without padding
// (RFC 4648 section 5), behind this prefix. The page reads and makes the same.
inline constexpr std::string_view kReplayLinkPrefix = "#replay=";

// The fragment, prefix and all, for a replay file's bytes.
std::string ReplayLinkFragment(std::string_view replay);

// Whether a --replay value is a link (or its fragment) rather than a file's name.
bool IsReplayLink(std::string_view value);

// The replay file's bytes held in a link, or in its fragment alone; nothing and the reason
// in a few words when it is cut off, changed or holds more than a replay may.
std::optional<std::string> ReplayFromLink(std::string_view link, std::string& error);

}  // namespace snirkel

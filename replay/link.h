#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "replay/format.h"

namespace snirkel {

// A replay carried in a link's fragment, which never reaches a server: the replay file's
// bytes compressed with raw deflate (RFC 1951, no header), in base64url without padding
// (RFC 4648 section 5), behind this prefix. The page reads and makes the same.
inline constexpr std::string_view kReplayLinkPrefix = "#replay=";

// The fragment, prefix and all, for a replay file's bytes.
std::string ReplayLinkFragment(std::string_view replay);

// Whether a --replay value is a link (or its fragment) rather than a file's name.
bool IsReplayLink(std::string_view value);

// The words for a link refused, after "not a replay link: ".
inline constexpr std::string_view kLinkCutOrChanged = "cut off or changed";
inline constexpr std::string_view kLinkTooLarge = "holds more than a replay may";
// The line for a link refused for `why`.
std::string NotAReplayLinkLine(std::string_view why);

// The one spelling of bytes in a link: base64url (RFC 4648 section 5) without padding.
// Reading takes only what Base64Url gives (no padding, no stray bits): nothing otherwise.
std::string Base64Url(std::string_view bytes);
std::optional<std::string> FromBase64Url(std::string_view text);

// The replay in a link's unpacked bytes, or nothing and the line naming its fault.
std::optional<Replay> ParseLinkedReplay(std::string_view text, std::string& error);

// The replay file's bytes held in a link, or in its fragment alone; nothing and the reason
// in a few words when it is cut off, changed or holds more than a replay may.
std::optional<std::string> ReplayFromLink(std::string_view link, std::string& error);

}  // namespace snirkel

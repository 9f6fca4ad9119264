/*
 * Packs a replay's bytes into link text with zlib and unpacks them again. Both directions use raw
 * deflate with the same window bits and must change together. Unpacking works in chunks under a
 * size bound and gives text only for a complete stream; checking that the text is a replay is left
 * to ParseLinkedReplay.
 */
#include "replay/link.h"

#include <zlib.h>

#include <array>

#include "replay/format.h"

namespace snirkel {

std::string ReplayLinkFragment(std::string_view replay) {
  z_stream z{};
  // Raw deflate: negative window bits, as the browser's "deflate-raw".
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
    return {};
  }
  // deflateBound covers the worst case, so a single deflate call with Z_FINISH can complete the
  // stream.
  std::string packed(deflateBound(&z, static_cast<uLong>(replay.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(replay.data()));
  z.avail_in = static_cast<uInt>(replay.size());
  z.next_out = reinterpret_cast<Bytef*>(packed.data());
  z.avail_out = static_cast<uInt>(packed.size());
  const int result = deflate(&z, Z_FINISH);
  packed.resize(z.total_out);
  deflateEnd(&z);
  if (result != Z_STREAM_END) return {};
  return std::string(kReplayLinkPrefix) + Base64Url(packed);
}

bool IsReplayLink(std::string_view value) {
  return value.find(kReplayLinkPrefix) != std::string_view::npos;
}

std::optional<std::string> ReplayFromLink(std::string_view link, std::string& error) {
  // The last prefix counts; the payload cannot contain one, as '#' and '=' are outside the
  // base64url alphabet.
  const std::size_t at = link.rfind(kReplayLinkPrefix);
  if (at == std::string_view::npos) {
    error = "no " + std::string(kReplayLinkPrefix) + " in it";
    return std::nullopt;
  }
  const std::optional<std::string> packed =
      FromBase64Url(link.substr(at + kReplayLinkPrefix.size()));
  if (!packed || packed->empty()) {
    error = kLinkCutOrChanged;
    return std::nullopt;
  }
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) {
    error = "out of memory";
    return std::nullopt;
  }
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed->data()));
  z.avail_in = static_cast<uInt>(packed->size());
  std::string replay;
  std::array<char, 16384> chunk;
  int result = Z_OK;
  // The bound is tested between chunks, so the text overshoots 4194304 bytes by at most one chunk
  // of 16384.
  while (result == Z_OK && replay.size() <= kMaxReplayBytes) {
    z.next_out = reinterpret_cast<Bytef*>(chunk.data());
    z.avail_out = static_cast<uInt>(chunk.size());
    result = inflate(&z, Z_NO_FLUSH);
    replay.append(chunk.data(), chunk.size() - z.avail_out);
    // No progress with input left: the stream wants more than the link holds.
    if (result == Z_BUF_ERROR) break;
  }
  // Bytes left over after the stream's end also make the link count as changed.
  const bool whole = result == Z_STREAM_END && z.avail_in == 0;
  inflateEnd(&z);
  // Tested before `whole`, because a stream stopped at the bound is unfinished too and would be
  // reported as cut off.
  if (replay.size() > kMaxReplayBytes) {
    error = kLinkTooLarge;
    return std::nullopt;
  }
  if (!whole) {
    error = kLinkCutOrChanged;
    return std::nullopt;
  }
  return replay;
}

}  // namespace snirkel

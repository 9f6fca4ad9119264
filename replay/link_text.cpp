/*
 * Turns bytes into unpadded base64url and back, and words the errors for refused links. Both
 * directions shift bits through a small accumulator in which only the lowest `count` bits are
 * still pending. The decoder's table is derived from the encoder's alphabet, so the two cannot
 * disagree.
 */
#include <array>
#include <cstdint>

#include "replay/link.h"

namespace snirkel {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

constexpr std::array<std::int8_t, 256> DecodeTable() {
  std::array<std::int8_t, 256> table{};
  table.fill(-1);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  }
  return table;
}

}  // namespace

std::string Base64Url(std::string_view bytes) {
  std::string text;
  text.reserve((bytes.size() * 4 + 2) / 3);
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : bytes) {
    bits = (bits << 8) | static_cast<unsigned char>(c);
    count += 8;
    while (count >= 6) {
      count -= 6;
      text += kAlphabet[(bits >> count) & 63];
    }
  }
  // Pads the last bits with zeros on the right: the byte 77 gives 19 (T), then its last two bits
  // 01 become 16 (Q).
  if (count > 0) text += kAlphabet[(bits << (6 - count)) & 63];
  return text;
}

std::optional<std::string> FromBase64Url(std::string_view text) {
  static constexpr std::array<std::int8_t, 256> kTable = DecodeTable();
  // One character beyond a group of four carries 6 bits, too few for a byte.
  if (text.size() % 4 == 1) return std::nullopt;
  std::string bytes;
  bytes.reserve(text.size() * 3 / 4);
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    // Without the unsigned cast a char above 127 could index below the table.
    const int value = kTable[static_cast<unsigned char>(c)];
    if (value < 0) return std::nullopt;
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes += static_cast<char>((bits >> count) & 0xff);
    }
  }
  // Leftover bits must be zero, so each byte string has one spelling: "TQ" gives 77, but "TR"
  // leaves 0001 and is refused.
  if ((bits & ((1u << count) - 1)) != 0) return std::nullopt;
  return bytes;
}

std::string NotAReplayLinkLine(std::string_view why) {
  return "not a replay link: " + std::string(why);
}

std::optional<Replay> ParseLinkedReplay(std::string_view text, std::string& error) {
  ReplayError fault;
  std::optional<Replay> replay = ParseReplay(text, fault);
  if (!replay) {
    error = NotAReplayLinkLine("line " + std::to_string(fault.line) + ": " + fault.message);
  }
  return replay;
}

}  // namespace snirkel

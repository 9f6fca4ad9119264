/*
 * Holds a key as zero, one or two bytes, names the common keys, and queues waiting keys in a fixed
 * ring. Keys leave Pop in the order Push took them in. An empty KeyText is also Pop's answer when
 * nothing waits, so Empty tells a caller that there was no key.
 */
#pragma once

#include <cstdint>
#include <string_view>

namespace snirkel {

// What PollKey gives: empty, one byte for an ordinary key, or byte 0 and the PC scan code.
struct KeyText {
  std::uint8_t length = 0;
  std::uint8_t bytes[2] = {0, 0};

  static constexpr KeyText Ordinary(std::uint8_t code) { return KeyText{1, {code, 0}}; }
  static constexpr KeyText Extended(std::uint8_t scan) { return KeyText{2, {0, scan}}; }

  bool Empty() const { return length == 0; }
  // The view points into this object, so it must not outlive the KeyText. For an extended key it
  // starts with a zero byte, so it cannot be read as a C string.
  std::string_view View() const { return {reinterpret_cast<const char*>(bytes), length}; }
  friend constexpr bool operator==(const KeyText& a, const KeyText& b) {
    return a.length == b.length && (a.length < 1 || a.bytes[0] == b.bytes[0]) &&
           (a.length < 2 || a.bytes[1] == b.bytes[1]);
  }
};

namespace keys {
inline constexpr KeyText kEnter = KeyText::Ordinary(13);
inline constexpr KeyText kEscape = KeyText::Ordinary(27);
inline constexpr KeyText kBackspace = KeyText::Ordinary(8);
inline constexpr KeyText kTab = KeyText::Ordinary(9);
inline constexpr KeyText kUp = KeyText::Extended(72);
inline constexpr KeyText kLeft = KeyText::Extended(75);
inline constexpr KeyText kRight = KeyText::Extended(77);
inline constexpr KeyText kDown = KeyText::Extended(80);
inline constexpr KeyText kHome = KeyText::Extended(71);
inline constexpr KeyText kPageUp = KeyText::Extended(73);
inline constexpr KeyText kEnd = KeyText::Extended(79);
inline constexpr KeyText kPageDown = KeyText::Extended(81);
inline constexpr KeyText kInsert = KeyText::Extended(82);
inline constexpr KeyText kDelete = KeyText::Extended(83);
// F1..F10 are scan codes 59..68.
constexpr KeyText Function(int n) {
  // n is not checked; the sum holds for 1 to 10 only.
  return KeyText::Extended(static_cast<std::uint8_t>(58 + n));
}
constexpr KeyText Char(char c) {
  return KeyText::Ordinary(static_cast<std::uint8_t>(c));
}
}  // namespace keys

// The typed-ahead buffer: like a PC's, it holds 15 keys and drops the rest.
class KeyBuffer {
 public:
  static constexpr int kCapacity = 15;

  bool Push(KeyText key) {
    if (count_ == kCapacity) return false;
    // With head_ at 13 and 4 keys waiting, the new key wraps round to slot 17 % 15 = 2.
    ring_[(head_ + count_) % kCapacity] = key;
    ++count_;
    return true;
  }
  KeyText Pop() {
    if (count_ == 0) return {};
    KeyText key = ring_[head_];
    head_ = (head_ + 1) % kCapacity;
    --count_;
    return key;
  }
  // head_ may stay where it is, since Push and Pop both count from it.
  void Clear() { count_ = 0; }
  int Count() const { return count_; }

 private:
  KeyText ring_[kCapacity];
  int head_ = 0;
  int count_ = 0;
};

}  // namespace snirkel

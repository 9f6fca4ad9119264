#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// The other way a service stops the program, EndSignalStop, for the game's trampoline.
#include "files/end_signal.h"

namespace snirkel {

// A console service that cannot go on stops the program through the error stop.
// Thrown on the game's thread only; the trampoline turns it into the error stop.
class ServiceStop : public std::runtime_error {
 public:
  ServiceStop(const std::string& message, std::uint16_t location)
      : std::runtime_error(message), location_(location) {}
  std::uint16_t location() const { return location_; }

 private:
  std::uint16_t location_;
};

// Location codes shown by the error stop; one per place that can stop.
namespace location {
inline constexpr std::uint16_t kScreen = 0x0A1C;
inline constexpr std::uint16_t kCheckpointWrite = 0x1F42;
inline constexpr std::uint16_t kCheckpointRead = 0x1F8E;
inline constexpr std::uint16_t kArithmetic = 0x0C06;
}  // namespace location

inline constexpr const char* kIllegalFunctionCall = "Illegal function call";

}  // namespace snirkel

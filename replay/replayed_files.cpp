/*
 * Hands out the recorded file failures in order, awaiting one at a time, and keeps the first one
 * the game went past.
 */
#include "replay/replayed_files.h"

#include <string>

namespace snirkel {
namespace {

std::string Missed(const ReplayFailure& failure) {
  return "a file call of the recorded run failed at pass " + std::to_string(failure.pass) +
         ", the game's did not";
}

}  // namespace

std::optional<FileFault> ReplayedFiles::Fault(std::uint64_t pass, FileCall call) {
  if (next_ == failures_.size()) return std::nullopt;
  const ReplayFailure& failure = failures_[next_];
  if (failure.pass == pass && failure.call == call) {
    ++next_;
    return failure.fault;
  }
  // Another call in the same pass proves nothing, as the awaited one may still come. A failure
  // recorded at pass 40 is missed once a call comes at pass 41.
  if (failure.pass < pass && !mismatch_) mismatch_ = ReplayError{failure.line, Missed(failure)};
  return std::nullopt;
}

std::optional<ReplayError> ReplayedFiles::Mismatch(bool wholeRun) const {
  if (mismatch_ || !wholeRun || next_ == failures_.size()) return mismatch_;
  return ReplayError{failures_[next_].line, Missed(failures_[next_])};
}

}  // namespace snirkel

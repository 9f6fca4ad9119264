#include "host/host_loop.h"

#include <algorithm>

namespace snirkel {

std::uint64_t HostLoop::PassAt(std::int64_t nanos) const {
  if (nanos <= baseNanos_) return basePass_;
  return basePass_ + static_cast<std::uint64_t>((nanos - baseNanos_) / kNanosPerPass);
}

std::int64_t HostLoop::TimeOf(std::uint64_t pass) const {
  return baseNanos_ + static_cast<std::int64_t>(pass - basePass_) * kNanosPerPass;
}

void HostLoop::Rebase(std::uint64_t pass, std::int64_t nanos) {
  basePass_ = pass;
  baseNanos_ = nanos;
}

void HostLoop::CatchUp(std::int64_t nanos) {
  while (!ended_) {
    const std::uint64_t passes = machine_.Passes();
    // Routines that take no pass run before a scripted event at this count, as they ran
    // before a live one: a replay's key or end then finds the machine where the live one did.
    const Due due = machine_.NextDue();
    if (due.kind == Due::Kind::kEnded) return;
    if (due.kind == Due::Kind::kNow) {
      machine_.RunRoutine();
      continue;
    }
    const std::optional<std::uint64_t> scripted = events_.NextPass();
    if (scripted && *scripted <= passes) {
      batch_.clear();
      events_.TakeAt(*scripted, batch_);
      // Taken out of batch_ first: a key among them may catch up again.
      const std::vector<HostEvent> taken = std::move(batch_);
      for (const HostEvent& event : taken) Take(event);
      continue;
    }
    // The machine runs no pass past a scripted event, nor ahead of real time but for keys.
    std::uint64_t reached = PassAt(nanos);
    std::uint64_t inHand = reached + kPassesInHand;
    if (scripted) {
      reached = std::min(reached, *scripted);
      inHand = std::min(inHand, *scripted);
    }
    switch (due.kind) {
      case Due::Kind::kEnded:
      case Due::Kind::kNow:
        break;  // taken above
      case Due::Kind::kTakesKey:
        if (passes + 1 > inHand) return;
        machine_.RunRoutine();
        continue;
      case Due::Kind::kAtPass:
        if (due.pass <= reached) {
          // Late by more than a hiccup: it runs now, and what follows keeps its distance.
          if (nanos - TimeOf(due.pass) > kMaxLateNanos) Rebase(due.pass, nanos);
          if (due.pass - 1 > passes) machine_.RunIdle(due.pass - 1 - passes);
          machine_.RunRoutine();
          continue;
        }
        break;
      case Due::Kind::kOnInput:
        break;
    }
    if (reached <= passes) return;
    machine_.RunIdle(reached - passes);
    // Standing at a scripted event's pass now: take it.
    if (!scripted || machine_.Passes() < *scripted) return;
  }
}

std::optional<std::int64_t> HostLoop::WakeTime(const Due& due) {
  std::optional<std::uint64_t> pass;
  if (due.kind == Due::Kind::kAtPass) pass = due.pass;
  if (due.kind == Due::Kind::kTakesKey) {
    const std::uint64_t next = machine_.Passes() + 1;
    pass = next > kPassesInHand ? next - kPassesInHand : 0;
  }
  if (const std::optional<std::uint64_t> scripted = events_.NextPass()) {
    pass = pass ? std::min(*pass, *scripted) : *scripted;
  }
  if (!pass) return std::nullopt;
  return TimeOf(*pass);
}

void HostLoop::Take(const HostEvent& event) {
  switch (event.kind) {
    case HostEvent::Kind::kKey:
      // Live keys enter when the count stands where their time has brought it.
      if (!event.pass && !paused_) CatchUp(event.nanos);
      if (!ended_) machine_.PushKey(event.key);
      return;
    case HostEvent::Kind::kEnd:
      machine_.End(event.exitCode);
      ended_ = true;
      return;
    case HostEvent::Kind::kPause:
      if (paused_) return;
      if (!event.pass) CatchUp(event.nanos);
      paused_ = true;
      return;
    case HostEvent::Kind::kResume:
      if (!paused_) return;
      paused_ = false;
      // Goes on where it stopped: the time away is not made up.
      Rebase(machine_.Passes(), event.pass ? TimeOf(machine_.Passes()) : event.nanos);
      return;
  }
}

std::optional<std::int64_t> HostLoop::RunDue() {
  const std::int64_t now = clock_.Nanos();
  if (!started_) {
    started_ = true;
    Rebase(machine_.Passes(), now);
    lastLookNanos_ = now;
  }
  if (!paused_) CatchUp(now);
  if (paused_ || Ended()) return std::nullopt;
  return WakeTime(machine_.NextDue());
}

HostLoop::Result HostLoop::Run() {
  for (;;) {
    const std::optional<std::int64_t> until = RunDue();
    if (Ended()) return Result::kEnded;
    // Running late already (the passes cost more than their time): the events are looked
    // at now and then, not at every pass.
    if (until && *until <= clock_.Nanos() && clock_.Nanos() - lastLookNanos_ < kLookEveryNanos) {
      continue;
    }
    batch_.clear();
    events_.Playing(!paused_ && machine_.InPlay());
    const bool more = events_.Wait(until, batch_);
    lastLookNanos_ = clock_.Nanos();
    const std::vector<HostEvent> came = std::move(batch_);
    for (const HostEvent& event : came) {
      Take(event);
      if (ended_) return Result::kEnded;
    }
    if (!more && came.empty() && !until) return Result::kStarved;
  }
}

}  // namespace snirkel

#pragma once

// A disk with no room left, for this process alone: while a FullDisk lives, every write
// that would make a file longer fails as on a full disk (a file size limit of 0, its signal
// ignored). A host without such limits (Windows) has none: Available() says so.

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif

namespace snirkel::testing {

class FullDisk {
 public:
#ifndef _WIN32
  FullDisk() {
    previousSignal_ = ::signal(SIGXFSZ, SIG_IGN);
    available_ = ::getrlimit(RLIMIT_FSIZE, &previous_) == 0;
    rlimit none = previous_;
    none.rlim_cur = 0;
    available_ = available_ && ::setrlimit(RLIMIT_FSIZE, &none) == 0;
  }
  ~FullDisk() {
    if (available_) ::setrlimit(RLIMIT_FSIZE, &previous_);
    ::signal(SIGXFSZ, previousSignal_);
  }
#else
  FullDisk() = default;
#endif
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  bool Available() const {
    return available_;
  }

 private:
  bool available_ = false;
#ifndef _WIN32
  rlimit previous_{};
  void (*previousSignal_)(int) = SIG_DFL;
#endif
};

}  // namespace snirkel::testing

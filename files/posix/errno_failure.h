#pragma once

#include "files/file_failure.h"

namespace snirkel {

// The kind of failure a POSIX errno value reports.
FileFailure FailureFromErrno(int errnoValue);

}  // namespace snirkel

/*
 * Answers false without looking for another copy or touching any state.
 */
#include "host/desktop/running_copy.h"

namespace snirkel {

bool BringRunningCopyForward() {
  return false;
}

}  // namespace snirkel

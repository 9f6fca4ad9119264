/*
 * Folds the host's error numbers into the few failure kinds the message tables know. The number
 * comes in as an argument, so a caller can save errno before another call changes it.
 */
#include "files/posix/errno_failure.h"

#include <cerrno>

namespace snirkel {

FileFailure FailureFromErrno(int errnoValue) {
  using enum FileFailure;
  switch (errnoValue) {
    case ENOENT:
      return NoSuchFile;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return NoSuchFolder;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ESPIPE:  // a pipe, a socket or a terminal in a file's place
      return AccessRefused;
    case EROFS:
    case ETXTBSY:
#if EWOULDBLOCK != EAGAIN
    // Where both names have the same value, a second case label for it would not compile.
    case EWOULDBLOCK:
#endif
    case EAGAIN:
      return WriteLocked;
    case EMFILE:
    case ENFILE:
      return NoHandle;
    case ENOSPC:
    case EDQUOT:
      return NoRoom;
    case EFBIG:
    case EOVERFLOW:
      return TooLarge;
    case ENOMEDIUM:
    case ENXIO:
    case ENODEV:
      return NotReady;
    case EMEDIUMTYPE:
      return UnknownMedium;
    case EIO:
      return DeviceError;
    case EINTR:
      return Interrupted;
    default:
      return Other;
  }
}

}  // namespace snirkel

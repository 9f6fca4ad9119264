/*
 * Hands the bytes to ReplaceFile and puts a fault into words; on success `error` stays untouched.
 */
#include "files/saved_file.h"

#include <optional>

#include "files/host_file.h"

namespace snirkel {

bool SaveWholeFile(const std::string& path, std::string_view bytes, std::string& error) {
  const std::optional<FileFault> fault = ReplaceFile(path, bytes);
  if (fault) error = FileFailureWords(*fault);
  return !fault;
}

}  // namespace snirkel

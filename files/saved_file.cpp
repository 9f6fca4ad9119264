#include "files/saved_file.h"

#include <optional>

#include "files/host_file.h"

namespace snirkel {
namespace {

const char* Reason(FileFailure failure) {
  switch (failure) {
    case FileFailure::NoSuchFile:
    case FileFailure::NoSuchFolder:
      return "no such folder";
    case FileFailure::AccessRefused:
      return "not a file that can be written";
    case FileFailure::WriteLocked:
      return "write-protected";
    case FileFailure::NoRoom:
    case FileFailure::TooLarge:
      return "no room on the disk";
    case FileFailure::Interrupted:
      return "interrupted";
    default:
      return "cannot be written";
  }
}

}  // namespace

bool SaveWholeFile(const std::string& path, std::string_view bytes, std::string& error) {
  const std::optional<FileFault> fault = ReplaceFile(path, bytes);
  if (fault) error = Reason(fault->failure);
  return !fault;
}

}  // namespace snirkel

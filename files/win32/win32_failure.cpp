/*
 * Sorts Windows error codes into FileFailure kinds and converts text between UTF-8 and UTF-16 for
 * the wide calls. Both converters call Windows twice: once without a buffer to learn the length,
 * then again to fill a string of that length. WidePath builds on WideFromUtf8 and then tidies the
 * separators.
 */
#include "files/win32/win32_failure.h"

#include <windows.h>

#include <algorithm>

namespace snirkel {

FileFailure FailureFromWin32Error(std::uint32_t error) {
  using enum FileFailure;
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return NoSuchFile;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return NoSuchFolder;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_CANT_ACCESS_FILE:
      return AccessRefused;
    case ERROR_WRITE_PROTECT:
      return WriteLocked;
    case ERROR_TOO_MANY_OPEN_FILES:
      return NoHandle;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return NoRoom;
    case ERROR_FILE_TOO_LARGE:
      return TooLarge;
    case ERROR_NOT_READY:
    case ERROR_NO_MEDIA_IN_DRIVE:
    case ERROR_DEV_NOT_EXIST:
      return NotReady;
    // The medium itself is bad: every one of these is a disk-media error.
    case ERROR_UNRECOGNIZED_MEDIA:
    case ERROR_WRONG_DISK:
    case ERROR_CRC:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_SEEK:
    case ERROR_BAD_LENGTH:
      return UnknownMedium;
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
      return DeviceError;
    default:
      return Other;
  }
}

std::wstring WideFromUtf8(std::string_view text) {
  // Windows treats a source size of 0 as an error, so empty text is answered here.
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // With an explicit size no terminating NUL is counted, so length is exactly the size of the
  // result.
  const int length =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  // MB_ERR_INVALID_CHARS makes a malformed sequence give 0 here.
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), length);
  return wide;
}

std::string Utf8FromWide(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // Without flags a lone surrogate becomes U+FFFD instead of failing the call.
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
  return narrow;
}

std::wstring WidePath(std::string_view path) {
  std::wstring wide = WideFromUtf8(path);
  // Must come before the collapsing below, so that a mixed pair of slash and backslash also counts
  // as doubled.
  std::replace(wide.begin(), wide.end(), L'/', L'\\');
  const auto doubled = [](wchar_t a, wchar_t b) { return a == L'\\' && b == L'\\'; };
  // The two that begin a share or a long path stay.
  const std::size_t kept = wide.size() >= 2 && doubled(wide[0], wide[1]) ? 2 : 0;
  // Starts after the kept pair: //srv//a ends with two backslashes before srv and one before a.
  wide.erase(std::unique(wide.begin() + kept, wide.end(), doubled), wide.end());
  return wide;
}

}  // namespace snirkel

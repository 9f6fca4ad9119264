/*
 * Decides where the bytes of --picture and --animation go and refuses paths that would collide.
 * OutputsInTheWay compares the paths by themselves, with no OutputFile made. An OutputFile holds
 * either a standard stream or a ReplacingFile, chosen once in its constructor, and Write and
 * Finish follow that choice. The first failure stays in error_ and stops what comes after it.
 */
#include "app/output_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "files/utf8_path.h"

namespace snirkel {
namespace {

// Two paths of which neither is there yet are one when their names lead to one place.
bool SameName(const std::string& a, const std::string& b) {
  std::error_code failure;
  // Resolves what exists of the path and tidies the rest, so a.png and ./a.png come out equal.
  const auto place = [&failure](const std::string& path) {
    return std::filesystem::weakly_canonical(std::filesystem::absolute(PathFromUtf8(path), failure),
                                             failure);
  };
  const std::filesystem::path x = place(a);
  const std::filesystem::path y = place(b);
  return failure ? a == b : x == y;
}

bool There(const std::string& path) {
  std::error_code failure;
  return std::filesystem::exists(PathFromUtf8(path), failure);
}

}  // namespace

std::string OutputsInTheWay(const Options& options, const std::string& replayFile) {
  const struct {
    const char* option;
    const std::string& path;
  } outputs[] = {{"--picture", options.picture}, {"--animation", options.animation}};
  for (const auto& output : outputs) {
    if (output.path.empty() || replayFile.empty()) continue;
    // False for an output that is not there yet: a new file cannot be the replay.
    if (SameFileThere(output.path, replayFile)) {
      return output.path + " is the replay being played: give " + output.option + " another file";
    }
  }
  const std::string& picture = options.picture;
  const std::string& animation = options.animation;
  if (picture.empty() || animation.empty()) return "";
  const int stream = StandardStreamAt(picture);
  // A picture on a standard stream clashes only with an animation on the same one. Otherwise two
  // existing paths are compared as files and two missing ones by name; if just one exists, they
  // differ.
  const bool same = stream != 0 ? stream == StandardStreamAt(animation)
                    : There(picture) && There(animation)
                        ? SameFileThere(picture, animation)
                        : !There(picture) && !There(animation) && SameName(picture, animation);
  if (!same) return "";
  return "--picture and --animation both name " + picture + ": give each its own file";
}

OutputFile::OutputFile(const std::string& path) {
  switch (StandardStreamAt(path)) {
    case 1:
      stream_ = stdout;
      return;
    case 2:
      stream_ = stderr;
      return;
    default:
      // stream_ stays null here, which is how Write and Finish know that file_ is set.
      file_.emplace(path);
      if (file_->Failed()) error_ = FileFailureWords(*file_->Failed());
  }
}

bool OutputFile::Write(std::string_view bytes) {
  if (!error_.empty()) return false;
  if (stream_ == nullptr) {
    if (const std::optional<FileFault> fault = file_->Write(bytes)) {
      error_ = FileFailureWords(*fault);
    }
  } else if (std::fwrite(bytes.data(), 1, bytes.size(), stream_) != bytes.size()) {
    error_ = std::strerror(errno);
  }
  return error_.empty();
}

bool OutputFile::Finish(std::string& error) {
  // After a failed write, file_->Finish() is not called, and the caller gets the earlier reason.
  if (error_.empty()) {
    if (stream_ == nullptr) {
      if (const std::optional<FileFault> fault = file_->Finish()) {
        error_ = FileFailureWords(*fault);
      }
    } else if (std::fflush(stream_) != 0) {
      error_ = std::strerror(errno);
    }
  }
  error = error_;
  return error_.empty();
}

}  // namespace snirkel

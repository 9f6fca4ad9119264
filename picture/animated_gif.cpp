/*
 * Encodes pictures of colour indices as a looping GIF through giflib, whose small writes gather in
 * bytes_ until 64 KiB wait for the sink. The constructor writes the header, each Add one picture,
 * and Finish the trailer and what is left, so the calls come in that order. The first failure
 * stays in error_: later Adds return at once, and Finish hands the reason out.
 */
#include "picture/animated_gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <new>
#include <utility>

#include "machine/screen.h"

namespace snirkel {
namespace {

// Bytes handed to the sink at a time.
constexpr std::size_t kGifChunk = 64 << 10;

// The sixteen colours and a seventeenth index for "unchanged"; a GIF's colour table holds
// a power of two.
ColorMapObject* Palette() {
  GifColorType colours[32] = {};
  for (std::size_t i = 0; i < kVgaPalette.size(); ++i) {
    colours[i] = {kVgaPalette[i].r, kVgaPalette[i].g, kVgaPalette[i].b};
  }
  return GifMakeMapObject(32, colours);
}

}  // namespace

// giflib compares the count returned with the size it gave, so 0 marks a failed write.
int AppendGifBytes(GifFileType* file, const GifByteType* data, int size) {
  auto* gif = static_cast<AnimatedGif*>(file->UserData);
  return gif->Append({reinterpret_cast<const char*>(data), static_cast<std::size_t>(size)}) ? size
                                                                                            : 0;
}

bool AnimatedGif::Append(std::string_view bytes) {
  // A film given up: its end goes nowhere.
  if (!sink_) return true;
  // Append runs inside giflib's C code, which an exception must not cross; the failure goes back
  // as false.
  try {
    bytes_.append(bytes);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (bytes_.size() < kGifChunk) return true;
  const bool written = sink_(bytes_);
  bytes_.clear();
  return written;
}

AnimatedGif::AnimatedGif(int width, int height, int scale, GifSink sink)
    : scale_(scale), sink_(std::move(sink)) {
  // A GIF data block is at most 255 bytes and its length byte, so the piece that crosses the chunk
  // mark still fits.
  bytes_.reserve(kGifChunk + 256);
  int code = 0;
  file_ = EGifOpen(this, &AppendGifBytes, &code);
  if (file_ == nullptr) {
    Fail(code);
    return;
  }
  // Extension blocks need GIF89a, and the screen descriptor writes the version, so this comes
  // first.
  EGifSetGifVersion(file_, true);
  ColorMapObject* palette = Palette();
  if (palette == nullptr) {
    error_ = "out of memory";
    return;
  }
  const int put = EGifPutScreenDesc(file_, width * scale, height * scale, 8, 0, palette);
  // giflib keeps its own copy of the colours; freeing before the check covers both outcomes.
  GifFreeMapObject(palette);
  if (put == GIF_ERROR) {
    Fail(file_->Error);
    return;
  }
  // Loop for ever: the application block that every viewer reads for it.
  static const GifByteType kLoopName[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  // Sub-block 1, then a 16-bit loop count, where 0 means endless.
  static const GifByteType kForever[] = {1, 0, 0};
  if (EGifPutExtensionLeader(file_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
      EGifPutExtensionBlock(file_, sizeof kLoopName, kLoopName) == GIF_ERROR ||
      EGifPutExtensionBlock(file_, sizeof kForever, kForever) == GIF_ERROR ||
      EGifPutExtensionTrailer(file_) == GIF_ERROR) {
    Fail(file_->Error);
  }
}

AnimatedGif::~AnimatedGif() {
  // Must come before the close, which writes a trailer through Append.
  sink_ = nullptr;
  if (file_ != nullptr) EGifCloseFile(file_, nullptr);
}

bool AnimatedGif::Fail(int code) {
  if (error_.empty()) {
    const char* words = GifErrorString(code);
    error_ = words != nullptr ? words : "the GIF cannot be written";
  }
  return false;
}

bool AnimatedGif::Add(const GifFrame& frame) {
  if (!error_.empty()) return false;
  GraphicsControlBlock control{};
  // Each picture stays on the canvas, which is what lets kGifUnchanged pixels show it.
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = std::clamp(frame.delayCentis, 0, kGifLongestDelay);
  control.TransparentColor = kGifUnchanged;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(file_, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) == GIF_ERROR ||
      EGifPutImageDesc(file_, frame.x * scale_, frame.y * scale_, frame.width * scale_,
                       frame.height * scale_, false, nullptr) == GIF_ERROR) {
    return Fail(file_->Error);
  }
  try {
    row_.resize(static_cast<std::size_t>(frame.width * scale_));
  } catch (const std::bad_alloc&) {
    error_ = "out of memory";
    return false;
  }
  // At scale 2 the indices 3, 5 become the row 3, 3, 5, 5, which is sent twice.
  for (int y = 0; y < frame.height; ++y) {
    const std::uint8_t* from = frame.pixels.data() + static_cast<std::size_t>(y) * frame.width;
    for (int x = 0; x < frame.width; ++x) {
      std::fill_n(row_.begin() + x * scale_, scale_, from[x]);
    }
    for (int repeat = 0; repeat < scale_; ++repeat) {
      if (EGifPutLine(file_, row_.data(), static_cast<int>(row_.size())) == GIF_ERROR) {
        return Fail(file_->Error);
      }
    }
  }
  return true;
}

bool AnimatedGif::Finish(std::string& error) {
  if (error_.empty()) {
    int code = 0;
    const int closed = EGifCloseFile(file_, &code);
    // Cleared whatever the close returned, so the destructor cannot close it again.
    file_ = nullptr;
    if (closed == GIF_ERROR) Fail(code);
  }
  // Only after the close does bytes_ hold the trailer too.
  if (error_.empty() && !bytes_.empty() && !sink_(bytes_)) error_ = "the GIF cannot be written";
  bytes_.clear();
  if (!error_.empty()) {
    error = error_;
    return false;
  }
  return true;
}

}  // namespace snirkel

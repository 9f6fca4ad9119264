/*
 * Builds a looping GIF in memory with giflib. The constructor opens the encoder and writes the
 * header, the palette and the loop block, Add then writes one frame per call, and Finish closes
 * the encoder and hands over the bytes. The first failure is kept in error_; from then on Add
 * writes nothing and Finish reports it.
 */
#include "picture/animated_gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <new>

#include "machine/screen.h"

namespace snirkel {
namespace {

// giflib calls this for its output. An exception must not pass through the C library, so running
// out of memory is reported as nothing written.
int Append(GifFileType* file, const GifByteType* data, int size) {
  auto* out = static_cast<std::string*>(file->UserData);
  try {
    out->append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return size;
}

// The sixteen colours and a seventeenth index for "unchanged"; a GIF's colour table holds
// a power of two.
ColorMapObject* Palette() {
  // Seventeen indices are needed and 32 is the next power of two; the entries from 16 up stay
  // black.
  GifColorType colours[32] = {};
  for (std::size_t i = 0; i < kVgaPalette.size(); ++i) {
    colours[i] = {kVgaPalette[i].r, kVgaPalette[i].g, kVgaPalette[i].b};
  }
  return GifMakeMapObject(32, colours);
}

}  // namespace

AnimatedGif::AnimatedGif(int width, int height, int scale) : scale_(scale) {
  int code = 0;
  file_ = EGifOpen(&bytes_, &Append, &code);
  if (file_ == nullptr) {
    Fail(code);
    return;
  }
  // Chooses GIF89a, the version that has the extensions used here. It must come before the screen
  // descriptor, which is written together with the version.
  EGifSetGifVersion(file_, true);
  ColorMapObject* palette = Palette();
  if (palette == nullptr) {
    error_ = "out of memory";
    return;
  }
  const int put = EGifPutScreenDesc(file_, width * scale, height * scale, 8, 0, palette);
  // giflib has made its own copy, so the map is freed whether or not the call worked.
  GifFreeMapObject(palette);
  if (put == GIF_ERROR) {
    Fail(file_->Error);
    return;
  }
  // Loop for ever: the application block that every viewer reads for it.
  static const GifByteType kLoopName[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  // The 1 names the loop sub-block, and the two bytes after it are the repeat count, low byte
  // first, where 0 means without end.
  static const GifByteType kForever[] = {1, 0, 0};
  if (EGifPutExtensionLeader(file_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
      EGifPutExtensionBlock(file_, sizeof kLoopName, kLoopName) == GIF_ERROR ||
      EGifPutExtensionBlock(file_, sizeof kForever, kForever) == GIF_ERROR ||
      EGifPutExtensionTrailer(file_) == GIF_ERROR) {
    Fail(file_->Error);
  }
}

AnimatedGif::~AnimatedGif() {
  // Finish clears file_ when it closes the encoder, so this acts only on one still open. Closing
  // may still write to bytes_, which is alive until this body ends.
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
  // The picture must stay in place, or the next frame's unchanged pixels would have nothing to
  // show through to.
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
  for (int y = 0; y < frame.height; ++y) {
    const std::uint8_t* from = frame.pixels.data() + static_cast<std::size_t>(y) * frame.width;
    for (int x = 0; x < frame.width; ++x) {
      // At scale 3, pixel 2 fills places 6 to 8 of the row; the finished row is then written three
      // times.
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

bool AnimatedGif::Finish(std::string& gif, std::string& error) {
  if (error_.empty()) {
    int code = 0;
    // Closing writes the end mark of the GIF, so bytes_ is complete only after this.
    const int closed = EGifCloseFile(file_, &code);
    file_ = nullptr;
    if (closed == GIF_ERROR) Fail(code);
  }
  if (!error_.empty()) {
    error = error_;
    return false;
  }
  gif = std::move(bytes_);
  return true;
}

}  // namespace snirkel

/*
 * Decodes a GIF with giflib into plain vectors and plays its frames into a single colour picture.
 * ReadGif copies the palette, frames and loop mark out of the library's object before closing it,
 * so the result owns all it holds. Composed works from those copies alone.
 */
#include "tests/support/gif_file.h"

#include <gif_lib.h>

#include <cstring>

namespace snirkel::testing {

// Starts from black; a `count` beyond the last frame gives the final picture.
std::vector<Rgb> GifMovie::Composed(std::size_t count) const {
  std::vector<Rgb> picture(static_cast<std::size_t>(width) * height, Rgb{0, 0, 0});
  for (std::size_t i = 0; i < count && i < frames.size(); ++i) {
    const Frame& f = frames[i];
    for (int y = 0; y < f.height; ++y) {
      for (int x = 0; x < f.width; ++x) {
        const int index = f.pixels[static_cast<std::size_t>(y) * f.width + x];
        if (index == f.transparent || index >= static_cast<int>(palette.size())) continue;
        // Frame coordinates are shifted to the canvas: with a width of 320, pixel (2, 1) of a
        // frame at (10, 5) lands at 6 * 320 + 12 = 1932.
        picture[static_cast<std::size_t>(f.y + y) * width + f.x + x] = palette[index];
      }
    }
  }
  return picture;
}

std::optional<GifMovie> ReadGif(const std::string& path, std::string& error) {
  int code = 0;
  GifFileType* file = DGifOpenFileName(path.c_str(), &code);
  if (file == nullptr) {
    error = path + ": " + GifErrorString(code);
    return std::nullopt;
  }
  if (DGifSlurp(file) == GIF_ERROR) {
    // The reason is read before the close, which frees `file`.
    error = path + ": " + GifErrorString(file->Error);
    DGifCloseFile(file, nullptr);
    return std::nullopt;
  }
  GifMovie movie;
  movie.width = file->SWidth;
  movie.height = file->SHeight;
  if (file->SColorMap != nullptr) {
    for (int i = 0; i < file->SColorMap->ColorCount; ++i) {
      const GifColorType& c = file->SColorMap->Colors[i];
      movie.palette.push_back({c.Red, c.Green, c.Blue});
    }
  }
  for (int i = 0; i < file->ImageCount; ++i) {
    const SavedImage& image = file->SavedImages[i];
    for (int e = 0; e < image.ExtensionBlockCount; ++e) {
      const ExtensionBlock& block = image.ExtensionBlocks[e];
      // The length is compared first so that memcmp never reads past a shorter block.
      if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
          std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0) {
        movie.loops = true;
      }
    }
    GraphicsControlBlock control{};
    // A frame without a graphics control block leaves `control` as set here: no delay and no
    // transparent index.
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(file, i, &control);
    GifMovie::Frame frame;
    frame.x = image.ImageDesc.Left;
    frame.y = image.ImageDesc.Top;
    frame.width = image.ImageDesc.Width;
    frame.height = image.ImageDesc.Height;
    frame.delayCentis = control.DelayTime;
    frame.transparent = control.TransparentColor;
    frame.pixels.assign(image.RasterBits,
                        image.RasterBits + static_cast<std::size_t>(frame.width) * frame.height);
    movie.frames.push_back(std::move(frame));
  }
  DGifCloseFile(file, nullptr);
  return movie;
}

}  // namespace snirkel::testing

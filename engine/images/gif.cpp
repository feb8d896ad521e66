#include "images/gif.hpp"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace stylvane::images {
namespace {

// Rows of an interlaced image arrive in four passes: {first row, step}.
constexpr std::array<std::pair<int, int>, 4> INTERLACE_PASSES{{{0, 8}, {4, 8}, {2, 4}, {1, 2}}};

struct GifDeleter {
  void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};
using GifFile = std::unique_ptr<GifFileType, GifDeleter>;

[[noreturn]] void fail(const char* what, int error) {
  const char* text = GifErrorString(error);
  throw ImageError(std::string(what) + ": " + (text ? text : "unknown error"));
}

// The first image and the canvas it is composed on.
struct FirstImage {
  ImageSize canvas;
  // Position and size of the image on the canvas; the image may reach beyond it.
  std::uint32_t left = 0;
  std::uint32_t top = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool interlaced = false;
  int transparent = NO_TRANSPARENT_COLOR;
};

// A GIF read from memory up to the pixel data of its first image.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : rest_(bytes) {
    int error = D_GIF_SUCCEEDED;
    gif_.reset(DGifOpen(this, &Reader::read, &error));
    if (!gif_) fail("cannot read GIF", error);
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  /// Reads the records before the first image and its descriptor. Throws ImageError.
  FirstImage first_image() {
    int transparent = NO_TRANSPARENT_COLOR;
    for (;;) {
      GifRecordType type = UNDEFINED_RECORD_TYPE;
      check(DGifGetRecordType(gif_.get(), &type), "cannot read GIF");
      if (type == TERMINATE_RECORD_TYPE) throw ImageError("GIF has no image");
      if (type == EXTENSION_RECORD_TYPE) {
        skip_extension(transparent);
        continue;
      }
      // DGifGetRecordType refuses every other record.
      check(DGifGetImageDesc(gif_.get()), "cannot read GIF");
      break;
    }
    const GifImageDesc& desc = gif_->Image;
    if (desc.Width == 0 || desc.Height == 0) throw ImageError("GIF image is empty");
    FirstImage image;
    image.width = static_cast<std::uint32_t>(desc.Width);
    image.height = static_cast<std::uint32_t>(desc.Height);
    image.interlaced = desc.Interlace;
    image.transparent = transparent;
    if (gif_->SWidth == 0 || gif_->SHeight == 0) {
      // A screen without area says nothing: the image alone, from the origin, is the picture.
      image.canvas = ImageSize{image.width, image.height};
    } else {
      image.canvas = ImageSize{static_cast<std::uint32_t>(gif_->SWidth),
                               static_cast<std::uint32_t>(gif_->SHeight)};
      image.left = static_cast<std::uint32_t>(desc.Left);
      image.top = static_cast<std::uint32_t>(desc.Top);
    }
    return image;
  }

  /// The colour map of the image read last: its own, else the global one; or null.
  const ColorMapObject* colour_map() const {
    return gif_->Image.ColorMap ? gif_->Image.ColorMap : gif_->SColorMap;
  }

  /// Decodes the next row of the current image into `line`. Throws ImageError.
  void read_line(std::vector<GifPixelType>& line) {
    check(DGifGetLine(gif_.get(), line.data(), static_cast<int>(line.size())), "cannot decode GIF");
  }

 private:
  // giflib's input function: hands out the rest of the buffer, never more.
  static int read(GifFileType* gif, GifByteType* buffer, int size) {
    auto* reader = static_cast<Reader*>(gif->UserData);
    const std::size_t count =
        std::min(static_cast<std::size_t>(std::max(size, 0)), reader->rest_.size());
    std::memcpy(buffer, reader->rest_.data(), count);
    reader->rest_.remove_prefix(count);
    return static_cast<int>(count);
  }

  void check(int result, const char* what) const {
    if (result == GIF_ERROR) fail(what, gif_->Error);
  }

  // Reads an extension through its last block, taking the transparent index of a graphics
  // control extension; the last one before the image applies.
  void skip_extension(int& transparent) {
    int code = 0;
    GifByteType* block = nullptr;
    check(DGifGetExtension(gif_.get(), &code, &block), "cannot read GIF");
    if (code == GRAPHICS_EXT_FUNC_CODE) {
      GraphicsControlBlock control{};
      if (block == nullptr || DGifExtensionToGCB(block[0], block + 1, &control) == GIF_ERROR) {
        throw ImageError("GIF graphics control extension is damaged");
      }
      transparent = control.TransparentColor;
    }
    while (block != nullptr) check(DGifGetExtensionNext(gif_.get(), &block), "cannot read GIF");
  }

  std::string_view rest_;
  GifFile gif_;
};

// Paints one decoded row of the image onto the canvas, clipped to it.
void paint_row(const std::vector<GifPixelType>& line, std::uint32_t row, const FirstImage& first,
               const ColorMapObject& colours, Image& image) {
  const std::uint64_t y = std::uint64_t{first.top} + row;
  for (std::uint32_t x = 0; x < first.width; ++x) {
    const int index = line[x];
    if (index == first.transparent) continue;
    // Damaged data: the file names no colour for it, so none is guessed.
    if (index >= colours.ColorCount) {
      throw ImageError("GIF pixel value " + std::to_string(index) +
                       " is beyond the colour map of " + std::to_string(colours.ColorCount) +
                       " colours");
    }
    const std::uint64_t canvas_x = std::uint64_t{first.left} + x;
    if (y >= image.height || canvas_x >= image.width) continue;
    const GifColorType& colour = colours.Colors[index];
    std::uint8_t* pixel = image.rgba.data() + (y * image.width + canvas_x) * 4;
    pixel[0] = colour.Red;
    pixel[1] = colour.Green;
    pixel[2] = colour.Blue;
    pixel[3] = 255;
  }
}

}  // namespace

ImageSize gif_size(std::string_view bytes) {
  Reader reader(bytes);
  return reader.first_image().canvas;
}

Image decode_gif(std::string_view bytes, std::uint64_t max_pixels) {
  Reader reader(bytes);
  const FirstImage first = reader.first_image();
  // The image is decoded in full even where it lies outside the canvas: its size bounds the
  // work as the canvas size bounds the memory.
  if (std::uint64_t{first.canvas.width} * first.canvas.height > max_pixels ||
      std::uint64_t{first.width} * first.height > max_pixels) {
    throw ImageError("GIF image has more than " + std::to_string(max_pixels) + " pixels");
  }
  const ColorMapObject* colours = reader.colour_map();
  if (colours == nullptr) throw ImageError("GIF image has no colour map");

  // Pixels the image does not cover stay transparent.
  Image image{first.canvas.width, first.canvas.height, {}};
  image.rgba.resize(std::uint64_t{image.width} * image.height * 4);
  std::vector<GifPixelType> line(first.width);
  auto decode_row = [&](std::uint32_t row) {
    reader.read_line(line);
    paint_row(line, row, first, *colours, image);
  };
  if (first.interlaced) {
    for (auto [start, step] : INTERLACE_PASSES) {
      for (auto row = static_cast<std::uint32_t>(start); row < first.height; row += step) {
        decode_row(row);
      }
    }
  } else {
    for (std::uint32_t row = 0; row < first.height; ++row) decode_row(row);
  }
  return image;
}

}  // namespace stylvane::images

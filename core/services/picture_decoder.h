// Decoding of picture files and of picture bytes kept with a document. The
// image library belongs to the window layer, which registers the real
// decoder at start-up; the headless default decodes nothing, so batch runs
// keep every picture's bytes as they came and only test that a named file
// can be read.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvx {

// A decoded picture as the window layer holds it; the headless layers only
// keep it and read its size.
class DecodedPicture {
 public:
  virtual ~DecodedPicture() = default;
  int width = 0, height = 0;
  // Frames of an animated picture (1 for a still one) and each frame's delay
  // in hundredths of a second.
  int frameCount = 1;
  std::vector<int> frameDelays;
};

struct PictureDecodeResult {
  bool ok = false;                          // the bytes or the file are a picture
  std::shared_ptr<DecodedPicture> picture;  // null from the headless default
};

// Most bytes a picture may have, in a file or kept with a document.
inline constexpr std::size_t kMaxPictureBytes = std::size_t{256} << 20;

class IPictureDecoder {
 public:
  virtual ~IPictureDecoder() = default;
  // name: the name the bytes were registered under (its extension may tell
  // the format).
  virtual PictureDecodeResult DecodeBytes(const unsigned char* bytes, std::size_t size,
                                          std::string_view name) = 0;
  virtual PictureDecodeResult DecodeFile(const std::string& path) = 0;
};

// The registered decoder; null restores the headless default.
IPictureDecoder& PictureDecoder();
void SetPictureDecoder(IPictureDecoder* decoder);

}  // namespace orvx

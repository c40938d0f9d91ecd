// Pictures decoded through Qt's image readers: the decoder the window layer
// registers for the headless layers, and the image a decoded picture holds.
// Picture files are outside input: a picture whose frames would need more
// memory than kMaxPicturePixels allows is refused before it is decoded.
#pragma once

#include <QImage>
#include <memory>
#include <vector>

#include "core/services/picture_decoder.h"

namespace orvx {

// Most pixels of all of a picture's frames together (1 GiB of 32-bit pixels).
inline constexpr long long kMaxPicturePixels = 256LL << 20;

class QtPicture : public DecodedPicture {
 public:
  // frames: at least one; delays in hundredths of a second, one per frame.
  QtPicture(std::vector<QImage> frames, std::vector<int> delays);
  const QImage& Frame(int index) const;
  const QImage& image() const { return frames_.front(); }

 private:
  std::vector<QImage> frames_;
};

// The Qt image of a decoded picture (null for none or a headless one).
const QImage* PictureImage(const DecodedPicture* picture, int frame = 0);

// Decoding with Qt; null when the data is not a picture Qt reads or is too
// large.
std::shared_ptr<QtPicture> DecodePictureBytes(const unsigned char* bytes, std::size_t size);
std::shared_ptr<QtPicture> DecodePictureFile(const std::string& path);

// A 24-bit red-green-blue image of the size, to flatten a picture onto;
// null for a size that is not positive or past kMaxPicturePixels.
QImage CreateRgbDibSection(int width, int height);

// Registers the Qt decoder with the headless layers (desktop start-up and
// window tests).
void InstallPictureDecoder();

}  // namespace orvx

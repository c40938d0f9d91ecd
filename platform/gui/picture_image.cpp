#include "platform/gui/picture_image.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImageReader>

namespace orvx {
namespace {

// Reads every frame, checking the announced size before any pixel is
// decoded so that a damaged header cannot ask for a huge image.
std::shared_ptr<QtPicture> ReadAll(QImageReader& reader) {
  if (!reader.canRead()) return nullptr;
  const QSize size = reader.size();
  if (size.isValid() && static_cast<long long>(size.width()) * size.height() > kMaxPicturePixels)
    return nullptr;
  // Qt's own cap on one image's memory (in MiB) backs the check up for
  // formats that announce no size.
  reader.setAllocationLimit(static_cast<int>(kMaxPicturePixels * 4 >> 20));
  std::vector<QImage> frames;
  std::vector<int> delays;
  long long pixels = 0;
  const int count = reader.supportsAnimation() ? reader.imageCount() : 1;
  for (int i = 0; count <= 0 || i < count; ++i) {
    QImage frame;
    if (!reader.read(&frame) || frame.isNull()) break;
    // The delay of the frame just read (Qt's time before the next one).
    const int delay = reader.nextImageDelay();
    pixels += static_cast<long long>(frame.width()) * frame.height();
    if (pixels > kMaxPicturePixels) return nullptr;
    frames.push_back(frame.format() == QImage::Format_ARGB32_Premultiplied
                         ? frame
                         : frame.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    delays.push_back(delay > 0 ? delay / 10 : 0);
    if (!reader.supportsAnimation()) break;
  }
  if (frames.empty()) return nullptr;
  return std::make_shared<QtPicture>(std::move(frames), std::move(delays));
}

class QtPictureDecoder : public IPictureDecoder {
 public:
  PictureDecodeResult DecodeBytes(const unsigned char* bytes, std::size_t size, std::string_view) override {
    auto picture = DecodePictureBytes(bytes, size);
    return {picture != nullptr, picture};
  }
  PictureDecodeResult DecodeFile(const std::string& path) override {
    auto picture = DecodePictureFile(path);
    return {picture != nullptr, picture};
  }
};

}  // namespace

QtPicture::QtPicture(std::vector<QImage> frames, std::vector<int> delays) : frames_(std::move(frames)) {
  width = frames_.front().width();
  height = frames_.front().height();
  frameCount = static_cast<int>(frames_.size());
  frameDelays = std::move(delays);
}

const QImage& QtPicture::Frame(int index) const {
  return frames_[index >= 0 && index < frameCount ? static_cast<std::size_t>(index) : 0];
}

const QImage* PictureImage(const DecodedPicture* picture, int frame) {
  const auto* qt = dynamic_cast<const QtPicture*>(picture);
  return qt ? &qt->Frame(frame) : nullptr;
}

std::shared_ptr<QtPicture> DecodePictureBytes(const unsigned char* bytes, std::size_t size) {
  if (!bytes || size == 0 || size > kMaxPictureBytes) return nullptr;
  QByteArray data =
      QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
  QBuffer buffer(&data);
  if (!buffer.open(QIODevice::ReadOnly)) return nullptr;
  QImageReader reader(&buffer);
  return ReadAll(reader);
}

std::shared_ptr<QtPicture> DecodePictureFile(const std::string& path) {
  QFile file(QString::fromLocal8Bit(path.c_str()));
  if (!file.open(QIODevice::ReadOnly) || file.size() <= 0 ||
      file.size() > static_cast<qint64>(kMaxPictureBytes))
    return nullptr;
  QImageReader reader(&file);
  // The extension names the format when the contents do not.
  reader.setDecideFormatFromContent(true);
  return ReadAll(reader);
}

void InstallPictureDecoder() {
  static QtPictureDecoder decoder;
  SetPictureDecoder(&decoder);
}

QImage CreateRgbDibSection(int width, int height) {
  if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > kMaxPicturePixels) return {};
  return QImage(width, height, QImage::Format_RGB888);
}

}  // namespace orvx

/*
 * Turns encoded pictures into lists of QImage frames, with a null pointer as the result of a
 * failure. The installed decoder forwards to DecodePictureBytes or DecodePictureFile, which hand
 * the program's own metafiles to DecodeMetafile and the rest to a QImageReader drained by ReadAll.
 * Both routes hold the pixel total to kMaxPicturePixels and end in a QtPicture, whose frames
 * PictureImage later hands out for painting.
 */
#include "desktop/gui/picture_image.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include "core/files/picture_files.h"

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
  // The limit covers the frames together. At 4000 x 4000 a frame has 16,000,000 pixels, so 16
  // frames (256,000,000) pass under 268,435,456 and a 17th refuses the whole picture.
  long long pixels = 0;
  const int count = reader.supportsAnimation() ? reader.imageCount() : 1;
  // A count of 0 or less means the format animates without knowing its length, so reading goes on
  // until a read fails. A failure after the first frame keeps the frames read so far.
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
    // Qt counts milliseconds and DecodedPicture hundredths of a second: 100 becomes 10, 5 becomes
    // 0, and a negative delay also becomes 0.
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

// The vector must hold at least one frame. The size is read from frames_ because the parameter has
// already been moved from.
QtPicture::QtPicture(std::vector<QImage> frames, std::vector<int> delays) : frames_(std::move(frames)) {
  width = frames_.front().width();
  height = frames_.front().height();
  frameCount = static_cast<int>(frames_.size());
  frameDelays = std::move(delays);
}

// An index outside the list falls back to the first frame.
const QImage& QtPicture::Frame(int index) const {
  return frames_[index >= 0 && index < frameCount ? static_cast<std::size_t>(index) : 0];
}

// The cast gives null both for a null picture and for one another decoder made. The returned
// pointer points into the picture and is valid no longer than it.
const QImage* PictureImage(const DecodedPicture* picture, int frame) {
  const auto* qt = dynamic_cast<const QtPicture*>(picture);
  return qt ? &qt->Frame(frame) : nullptr;
}

namespace {

// The picture of a metafile this program wrote (one stretched bitmap, as
// an enhanced metafile or behind a placeable header); null for any other.
std::shared_ptr<QtPicture> DecodeMetafile(const unsigned char* bytes, std::size_t size) {
  // A copy, because the placeable header is cut off the front before the plain metafile is read.
  std::vector<unsigned char> data(bytes, bytes + size);
  PixelPicture pixels;
  bool ok = false;
  if (IsEnhancedMetafile(data)) {
    ok = ReadEnhancedMetafileBitmap(data, &pixels);
  } else if (size > kPlaceableHeaderSize && bytes[0] == 0xD7 && bytes[1] == 0xCD && bytes[2] == 0xC6 &&
             bytes[3] == 0x9A) {
    data.erase(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(kPlaceableHeaderSize));
    ok = ReadWindowsMetafileBitmap(data, &pixels);
  }
  if (!ok || static_cast<long long>(pixels.width) * pixels.height > kMaxPicturePixels) return nullptr;
  QImage image(pixels.width, pixels.height, QImage::Format_RGB32);
  for (int y = 0; y < pixels.height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < pixels.width; ++x)
      line[x] = 0xFF000000u | pixels.pixels[static_cast<std::size_t>(y) * pixels.width + x];
  }
  return std::make_shared<QtPicture>(std::vector<QImage>{image}, std::vector<int>{0});
}

}  // namespace

std::shared_ptr<QtPicture> DecodePictureBytes(const unsigned char* bytes, std::size_t size) {
  // The size is checked before DecodeMetafile copies the bytes.
  if (!bytes || size == 0 || size > kMaxPictureBytes) return nullptr;
  if (auto metafile = DecodeMetafile(bytes, size)) return metafile;
  // fromRawData shares the caller's bytes instead of copying them, which holds because ReadAll has
  // finished with them before this returns.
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
  // A metafile is chosen by its extension here, and one that DecodeMetafile refuses is not offered
  // to Qt's readers.
  if (const QString ext = QFileInfo(file).suffix().toLower(); ext == "emf" || ext == "wmf") {
    const QByteArray bytes = file.readAll();
    return DecodeMetafile(reinterpret_cast<const unsigned char*>(bytes.constData()),
                          static_cast<std::size_t>(bytes.size()));
  }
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

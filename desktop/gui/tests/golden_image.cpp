/*
 * Compares a drawn picture with a stored PNG, or rewrites that PNG when ORVX_UPDATE_GOLDEN is 1,
 * and sets the font and style that make drawings repeatable. A comparison brings both images to
 * one 32-bit format, demands equal sizes and then counts the pixels that differ beyond a
 * tolerance. On such a mismatch the drawn picture is saved to a fresh temporary folder and its
 * path goes into the failure text. The style scope changes application-wide state, so a
 * QApplication must exist and nested scopes must end in reverse order.
 */
#include "desktop/gui/tests/golden_image.h"

#include <QApplication>
#include <QDir>
#include <QStyle>
#include <QStyleFactory>
#include <QFontDatabase>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace orvx {
namespace {

// The project's own copy (tests/fonts beside this file): the machine's fonts
// play no part.
QString FontFile() { return QString::fromUtf8(ORVX_TEST_FONT_DIR "/DejaVuSans.ttf"); }
// Per channel: a difference up to this counts as the same colour.
constexpr int kChannelTolerance = 32;
// Pixels beyond it that may differ: one in 1000, at least 4.
constexpr double kDifferingShare = 0.001;

std::string GoldenPath(const std::string& name) { return std::string(ORVX_TEST_DATA) + "/golden/" + name; }

// Each channel is judged alone: 200 against 232 passes, 200 against 233 fails even if the other
// two are equal. Alpha is left out, as RGB32 pixels carry none.
bool SameColour(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) <= kChannelTolerance &&
         std::abs(qGreen(a) - qGreen(b)) <= kChannelTolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= kChannelTolerance;
}

// Where a differing image goes for a look; the folder is the run's own.
std::string KeepActual(const QImage& image, const std::string& name) {
  QTemporaryDir dir(QDir::tempPath() + "/orvx-golden-XXXXXX");
  if (!dir.isValid()) return "(not kept)";
  // QTemporaryDir deletes its folder when destroyed, so without this the path in the failure text
  // would lead nowhere.
  dir.setAutoRemove(false);
  const QString path = dir.filePath(QString::fromStdString(name));
  return image.save(path, "PNG") ? path.toStdString() : "(not kept)";
}

}  // namespace

QString GoldenFontFamily() {
  // The static runs the registration once per process, and a failed load is remembered as an empty
  // family too.
  static const QString family = [] {
    const int id = QFontDatabase::addApplicationFont(FontFile());
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QString() : families.front();
  }();
  return family;
}

QFont GoldenFont(int pixelSize) {
  QFont font(GoldenFontFamily());
  font.setPixelSize(pixelSize);
  font.setStyleStrategy(QFont::NoAntialias);
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

::testing::AssertionResult MatchesGolden(const QImage& picture, const std::string& name) {
  // QRgb is four bytes, so the row casts below need a 32-bit format whatever format the caller
  // drew in.
  const QImage image = picture.convertToFormat(QImage::Format_RGB32);
  const std::string path = GoldenPath(name);
  if (qEnvironmentVariableIntValue("ORVX_UPDATE_GOLDEN") == 1) {
    // Written beside and renamed, so a failed write leaves the old image.
    const std::string temporary = path + ".tmp";
    QDir().mkpath(QString::fromStdString(std::string(ORVX_TEST_DATA) + "/golden"));
    // The format is named because the .tmp ending gives QImage nothing to choose it by.
    if (!image.save(QString::fromStdString(temporary), "PNG") ||
        std::rename(temporary.c_str(), path.c_str()) != 0)
      return ::testing::AssertionFailure() << "cannot write " << path;
    return ::testing::AssertionSuccess();
  }
  QImage golden(QString::fromStdString(path));
  if (golden.isNull())
    return ::testing::AssertionFailure() << path << " is missing; ORVX_UPDATE_GOLDEN=1 writes it";
  golden = golden.convertToFormat(QImage::Format_RGB32);
  if (golden.size() != image.size())
    return ::testing::AssertionFailure()
           << name << ": " << image.width() << "x" << image.height() << " against " << golden.width() << "x"
           << golden.height() << "; actual kept as " << KeepActual(image, name);
  long differing = 0;
  for (int y = 0; y < image.height(); ++y) {
    const auto* a = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    const auto* b = reinterpret_cast<const QRgb*>(golden.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) differing += !SameColour(a[x], b[x]);
  }
  // The share is cut to a whole number: 155x100 pixels give 15.5 and allow 15, while 50x50 give 2
  // and are raised to 4.
  const long allowed = std::max(4L, static_cast<long>(kDifferingShare * image.width() * image.height()));
  if (differing > allowed)
    return ::testing::AssertionFailure() << name << ": " << differing << " pixels differ (" << allowed
                                         << " allowed); actual kept as " << KeepActual(image, name);
  return ::testing::AssertionSuccess();
}

// The style is remembered by name because setStyle deletes the style it replaces, so a kept
// pointer would dangle.
GoldenStyleScope::GoldenStyleScope()
    : font_(QApplication::font()), palette_(QApplication::palette()), style_(QApplication::style()->name()) {
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  // Must follow setStyle, since the palette is asked of the style now in force.
  QApplication::setPalette(QApplication::style()->standardPalette());
  QApplication::setFont(GoldenFont(12));
}

GoldenStyleScope::~GoldenStyleScope() {
  QApplication::setFont(font_);
  QApplication::setStyle(style_);
  // Set after the style, so that the saved palette has the last word.
  QApplication::setPalette(palette_);
}

}  // namespace orvx

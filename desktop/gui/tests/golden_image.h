// What a user sees, checked against images kept in tests/data/golden.
// Widgets are drawn in a fixed test font (DejaVu Sans, the copy in
// tests/fonts, loaded from its file) without antialiasing or hinting,
// so that text metrics stay the same from machine to machine; a small
// tolerance absorbs what the rasteriser still changes.
//
// Regenerate the images after an intended change of the drawing:
//   ORVX_UPDATE_GOLDEN=1 ctest --test-dir build -R GoldenImages
// then look at the changed PNGs before committing them.
#pragma once

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPalette>
#include <string>

namespace orvx {

// Loads the test font; an empty family when its file is missing.
QString GoldenFontFamily();
// The fixed test font at a pixel size.
QFont GoldenFont(int pixelSize);
// The image matches the golden file `name` (a PNG under tests/data/golden):
// the same size, and at most a few pixels differing by more than a small
// amount per channel. With ORVX_UPDATE_GOLDEN=1 the file is written instead.
::testing::AssertionResult MatchesGolden(const QImage& image, const std::string& name);

// Sets the fixed test font, the Fusion style and its standard palette for
// its lifetime, and restores what was set before.
class GoldenStyleScope {
 public:
  GoldenStyleScope();
  ~GoldenStyleScope();
  GoldenStyleScope(const GoldenStyleScope&) = delete;
  GoldenStyleScope& operator=(const GoldenStyleScope&) = delete;

 private:
  QFont font_;
  QPalette palette_;
  QString style_;
};

}  // namespace orvx

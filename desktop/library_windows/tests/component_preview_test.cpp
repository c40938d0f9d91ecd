// The component editor's symbol preview offscreen: the selected definition's
// symbol drawn on its pin marks with their names, fitted and centred in the
// frame, and the two sample attribute texts of the text modes.
#include "desktop/library_windows/component_preview_frame.h"

#include <gtest/gtest.h>

#include <QRadioButton>
#include <set>

#include "core/profile/fill_table.h"

#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "schematic/library/shape_def.h"

namespace orvx {
namespace {

// The first built-in pattern with both set and clear pixels.
int MixedPattern() {
  for (int n = 0; n < kPatternCount; ++n) {
    const std::uint8_t* bits = GetPatternBits(n);
    bool set = false, clear = false;
    for (int y = 0; y < 8; ++y) {
      set = set || bits[2 * y] != 0;
      clear = clear || bits[2 * y] != 0xFF;
    }
    if (set && clear) return n;
  }
  return -1;
}

class ComponentPreviewTest : public QtAppTest {
 protected:
  // A box with a lead at each side, and a macro whose two named pins sit on
  // the leads' free ends.
  void SetUp() override {
    ShapeObject* box = AddShapeObject(shape_, kKindRectangle);
    box->rect = {0, 0, 32, 16};
    box->fColor = kNoColour;
    AddShapeObject(shape_, kKindLine)->rect = {-8, 8, 0, 8};
    AddShapeObject(shape_, kKindLine)->rect = {32, 8, 40, 8};
    shape_.frame = {-8, 0, 40, 16};
    def_.name = "Box";
    def_.type = kRowMacro;
    def_.shape = &shape_;
    def_.pins.resize(2);
    def_.pins[0] = {"In", "", -1, 1, 'a'};
    def_.pins[1] = {"Out", "", 5, 1, 'a'};
  }
  ShapeDef shape_{"Box"};
  ComponentDef def_;
};

TEST_F(ComponentPreviewTest, DrawsTheSymbolOnItsPinMarks) {
  GoldenStyleScope style;
  CCompEditorDlg editor(nullptr);
  CompPreviewFrame preview(&editor);
  preview.resize(240, 160);
  editor.Editor().currentComp = &def_;
  preview.FitScale();
  EXPECT_DOUBLE_EQ(preview.Scale(), 0.5);
  // The symbol is centred: its frame's middle at the area's middle.
  const QPoint middle = preview.ToFrame(16, 8);
  EXPECT_NEAR(middle.x(), preview.Area().center().x(), 2);
  EXPECT_NEAR(middle.y(), preview.Area().center().y(), 2);
  // A point and back.
  std::int32_t x = 0, y = 0;
  preview.ToDrawing(preview.ToFrame(-12, 13), &x, &y);
  EXPECT_EQ(x, -12);
  EXPECT_EQ(y, 13);
  EXPECT_TRUE(MatchesGolden(preview.grab().toImage(), "component_preview.png"));
  // No selection: the empty frame.
  editor.Editor().currentComp = nullptr;
  EXPECT_TRUE(MatchesGolden(preview.grab().toImage(), "component_preview_empty.png"));
}

TEST_F(ComponentPreviewTest, LargeSymbolsAreScaledToFit) {
  CCompEditorDlg editor(nullptr);
  CompPreviewFrame preview(&editor);
  preview.resize(240, 160);
  shape_.frame = {0, 0, 600, 100};
  editor.Editor().currentComp = &def_;
  preview.FitScale();
  // 600 drawing units over the area less its margins: 600 / (232 - 20).
  EXPECT_NEAR(preview.Scale(), 600.0 / 212, 1e-9);
}

TEST_F(ComponentPreviewTest, FillsTheAreaWithTheSchematicBackground) {
  ScopedCircuitServicesReset reset;
  CircuitServices::Environment().schematicPageDefaults.background = 0x00C0FFFF;  // 0x00BBGGRR
  CCompEditorDlg editor(nullptr);
  CompPreviewFrame preview(&editor);
  preview.resize(240, 160);
  editor.Editor().currentComp = &def_;
  preview.FitScale();
  const QImage image = preview.grab().toImage();
  EXPECT_EQ(image.pixelColor(10, 10), QColor(0xFF, 0xFF, 0xC0));
  // A pattern: its two colours, red on blue, tiled over the area.
  FillRecord pattern;
  pattern.pattern = MixedPattern();
  pattern.color1 = 0x0000FF;  // red
  pattern.color2 = 0xFF0000;  // blue
  const int index = FindOrAddFillPattern(pattern);
  ASSERT_GE(index, 0);
  CircuitServices::Environment().schematicPageDefaults.background = FillEffectFlag | static_cast<ColorValue>(index);
  const QImage patterned = preview.grab().toImage();
  std::set<QRgb> colours;
  for (int y = 8; y < 24; ++y)
    for (int x = 8; x < 24; ++x) colours.insert(patterned.pixel(x, y));
  EXPECT_EQ(colours, (std::set<QRgb>{QColor(255, 0, 0).rgb(), QColor(0, 0, 255).rgb()}));
  // A picture fill whose file is missing: white.
  FillRecord picture;
  picture.kind = kFillPicture;
  picture.pictureFile = "missing.bmp";
  const int pictureIndex = FindOrAddFillPattern(picture, true);
  ASSERT_GE(pictureIndex, 0);
  CircuitServices::Environment().schematicPageDefaults.background =
      FillEffectFlag | static_cast<ColorValue>(pictureIndex);
  EXPECT_EQ(preview.grab().toImage().pixelColor(10, 10), QColor(Qt::white));
}

TEST_F(ComponentPreviewTest, PinNamesTakeTheSchematicPinFontAtThePreviewScale) {
  ScopedCircuitServicesReset reset;
  CCompEditorDlg editor(nullptr);
  CompPreviewFrame preview(&editor);
  preview.resize(240, 160);
  editor.Editor().currentComp = &def_;
  preview.FitScale();
  // No pin font set: the frame's small font.
  const int unset = preview.NameRect(def_, 0).height();
  // A pin font 12 drawing units high: 24 pixels at 0.5 units a pixel, and
  // its name's box grows with it (a click on the name finds it there).
  FontDesc& font = CircuitServices::Environment().schematicPageDefaults.pinConnectionFont;
  font.SetDefault();
  font.height = -12;
  EXPECT_EQ(preview.PreviewFont(font).pixelSize(), 24);
  const QRect big = preview.NameRect(def_, 0);
  EXPECT_GT(big.height(), unset + 8);
  EXPECT_EQ(preview.HitPinName(def_, big.center()), 0);
  // Bold follows the setting.
  font.style = kFontBold;
  EXPECT_TRUE(preview.PreviewFont(font).bold());
}

// The names are drawn in the pin font's colour, turned off a background of
// that colour as on the schematic; an unset font keeps the dark blue.
TEST_F(ComponentPreviewTest, PinNamesTakeThePinFontsColour) {
  GoldenStyleScope style;  // text drawn without smoothing: its pixels in the pen's colour
  ScopedCircuitServicesReset reset;
  CCompEditorDlg editor(nullptr);
  CompPreviewFrame preview(&editor);
  preview.resize(240, 160);
  editor.Editor().currentComp = &def_;
  preview.FitScale();
  auto& page = CircuitServices::Environment().schematicPageDefaults;
  auto inkOfName = [&](QColor wanted) {
    const QImage image = preview.grab().toImage();
    const QRect box = preview.NameRect(def_, 1) & image.rect();
    int count = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
      for (int x = box.left(); x <= box.right(); ++x) {
        const QColor seen = image.pixelColor(x, y);
        count += std::abs(seen.red() - wanted.red()) < 24 && std::abs(seen.green() - wanted.green()) < 24 &&
                 std::abs(seen.blue() - wanted.blue()) < 24;
      }
    return count;
  };
  page.pinConnectionFont.SetUnset();
  page.background = 0xFFFFFF;
  EXPECT_GT(inkOfName(QColor(0, 0, 160)), 0);
  page.pinConnectionFont.SetDefault();
  page.pinConnectionFont.height = -12;
  page.pinConnectionFont.colour = 0x0000C0;  // dark red, in the program's 0x00BBGGRR
  EXPECT_GT(inkOfName(QColor(0xC0, 0, 0)), 0);
  EXPECT_EQ(inkOfName(QColor(0, 0, 160)), 0);
  // The same colour as the background: its complement.
  page.background = 0x0000C0;
  EXPECT_GT(inkOfName(QColor(0x3F, 0xFF, 0xFF)), 0);
}

}  // namespace
}  // namespace orvx

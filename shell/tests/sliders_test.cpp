// Parameter sliders as document data: the range, step and position
// arithmetic of the three methods, the display name, the schematic value
// texts with their formats, .define prefixes, and the "Slider" sections of
// circuit files for 9.x, 10.x and 11.x targets.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "circuit/cir_thread.h"
#include "circuit/file/circuit_file.h"
#include "core/profile/profile_names.h"
#include "shell/prefs/slider_preferences.h"
#include "shell/sliders/schematic_sliders.h"
#include "shell/sliders/slider_layout.h"
#include "shell/sliders/slider_record.h"
#include "shell/sliders/slider_values.h"

namespace orvx {
namespace {

double Plain(const std::string& text) { return text.empty() ? 0 : std::stod(text); }

TEST(SliderValues, RangesOfBarsAndComponents) {
  SliderRecord s;
  s.Min = "10";
  s.Max = "2";
  SliderRange r = BarSliderRange(s, Plain);
  EXPECT_EQ(r.min, 2);  // swapped
  EXPECT_EQ(r.max, 10);
  EXPECT_EQ(r.current, 0);  // no value yet
  s.Max = "10";
  EXPECT_EQ(BarSliderRange(s, Plain).max, 11);  // equal ends
  s.method = kSliderLog;
  s.Min = "-1";
  s.hasValue = 1;
  s.current = 0;
  r = BarSliderRange(s, Plain);
  EXPECT_EQ(r.min, 1e-6);
  EXPECT_EQ(r.current, 1e-6);
  s.method = kSliderList;
  s.List = "1, 2,,5";
  r = BarSliderRange(s, Plain);
  EXPECT_EQ(r.min, 1);
  EXPECT_EQ(r.max, 5);
  r = ComponentSliderRange(10);
  EXPECT_EQ(r.min, -10);
  EXPECT_EQ(r.max, 30);
  r = ComponentSliderRange(-5);
  EXPECT_EQ(r.min, -15);
  EXPECT_EQ(r.max, 5);
}

TEST(SliderValues, StepsOfTheThreeMethods) {
  const SliderStepSize percent = ParseSliderStepSize(" 10% ", Plain);
  EXPECT_TRUE(percent.percent);
  EXPECT_EQ(percent.value, 10);
  EXPECT_DOUBLE_EQ(SliderLinearStep(percent, 50), 5);
  EXPECT_DOUBLE_EQ(SliderLinearStep(percent, -50), -5);
  EXPECT_DOUBLE_EQ(SliderLinearStep({0, false}, 7), 0.1);  // a zero step falls back
  EXPECT_DOUBLE_EQ(SliderLinearStep({0, true}, 200), 2);   // 0 % counts as 1 %
  // Ten steps of 10 % span 1 .. 1000.
  EXPECT_DOUBLE_EQ(SliderLogStepRatio(1, 1000, percent), std::pow(1000.0, 0.1));

  const SliderRange linear{3, 0, 10};
  const SliderStepSize one{1, false};
  struct Case {
    SliderStep step;
    int method;
    double expected;
  } cases[] = {
      {SliderStep::kUp, kSliderLinear, 4},     {SliderStep::kLargeDown, kSliderLinear, -7},
      {SliderStep::kToMax, kSliderLinear, 10}, {SliderStep::kToMin, kSliderLog, 0},
      {SliderStep::kUp, kSliderList, 5},       {SliderStep::kDown, kSliderList, 2},
  };
  const std::vector<double> list{1, 2, 3, 5};
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(
        SliderSteppedValue(c.step, linear, c.method, c.method == kSliderLog ? percent : one, list),
        c.expected);
  // Log: a large step is ten times the ratio, not the ratio to the tenth.
  const double ratio = std::pow(1000.0, 0.1);
  EXPECT_DOUBLE_EQ(SliderSteppedValue(SliderStep::kLargeUp, {3, 1, 1000}, kSliderLog, percent, list),
                   30 * ratio);
  EXPECT_DOUBLE_EQ(SliderSteppedValue(SliderStep::kDown, {3, 1, 1000}, kSliderLog, percent, list), 3 / ratio);
  // A list value with no neighbour stays.
  EXPECT_EQ(SliderSteppedValue(SliderStep::kUp, {5, 1, 5}, kSliderList, one, list), 5);
  EXPECT_EQ(SliderStepOfCommand(17651), SliderStep::kLargeDown);
  EXPECT_EQ(SliderStepOfCommand(762), SliderStep::kUp);
  EXPECT_EQ(SliderStepOfCommand(17657), SliderStep::kToMin);
}

TEST(SliderValues, ValuesAtPointsAndThumbs) {
  SliderGeometry g;
  g.rect = {10, 0, 110, 22};
  // 37 % along 0 .. 10 with step 1 reads 3 (rounded down).
  EXPECT_DOUBLE_EQ(SliderValueAtPoint({0, 0, 10}, g, {1, false}, 10, {}, 47, 5), 3);
  // A vertical bar has max at the top.
  SliderGeometry v;
  v.rect = {0, 0, 22, 100};
  v.vertical = v.reversed = true;
  EXPECT_DOUBLE_EQ(SliderValueAtPoint({0, 0, 10}, v, {1, false}, 10, {}, 5, 20), 8);
  // A list's ends give its first and last value.
  g.method = kSliderList;
  const std::vector<double> list{1, 2, 5};
  EXPECT_EQ(SliderValueAtPoint({1, 1, 5}, g, {}, 4, list, 10, 5), 1);
  EXPECT_EQ(SliderValueAtPoint({1, 1, 5}, g, {}, 4, list, 110, 5), 5);
  // Log: ten steps over 1 .. 1000 along the channel.
  g.method = kSliderLog;
  EXPECT_NEAR(SliderValueAtPoint({1, 1, 1000}, g, {10, true}, 999, {}, 60, 5), std::pow(1000.0, 0.5), 1e-9);
  EXPECT_EQ(SliderValueAtPoint({1, 1, 1000}, g, {10, true}, 999, {}, 500, 5), 1000);  // limited
  // A channel without length reads its start and maps nothing.
  g.rect = {10, 0, 10, 22};
  EXPECT_EQ(SliderValueAtPoint({1, 1, 1000}, g, {10, true}, 999, {}, 60, 5), 1);
  const SliderLogMapping flat = SliderLogScale(5, 5, {0, 0, 100, 22}, false);
  EXPECT_TRUE(std::isfinite(flat.offset));

  // The log mapping: max at the right end, min at the left.
  const SliderLogMapping m = SliderLogScale(1, 1000, {10, 0, 110, 22}, false);
  EXPECT_NEAR(m.offset + m.scale * std::log10(1000.0), 110, 1e-9);
  EXPECT_NEAR(m.offset + m.scale * std::log10(1.0), 10, 1e-9);
  EXPECT_EQ(SliderThumbPosition({1000, 1, 1000}, kSliderLog, false, 10, 110, m), 110);
  // Linear thumbs: from the left, or from the bottom of a vertical bar.
  EXPECT_EQ(SliderThumbPosition({2.5, 0, 10}, kSliderLinear, false, 10, 110, {}), 35);
  EXPECT_EQ(SliderThumbPosition({2.5, 0, 10}, kSliderLinear, true, 10, 110, {}), 85);
}

TEST(SliderRecords, ConstructionAndNames) {
  ResetSliderDefaults();
  const auto s = NewSlider(nullptr);
  EXPECT_EQ(s->floatWidth, 38);
  EXPECT_EQ(s->floatHeight, 160);
  EXPECT_EQ(s->current, 1.0);
  EXPECT_EQ(s->method, kSliderLinear);
  EXPECT_EQ(s->StepSize, "10%");
  EXPECT_STREQ(s->format.text, "3");
  EXPECT_EQ(s->placement.dockBar, kDockBarRight);
  const std::int32_t rect[4] = {0, 0, 38, 160};
  EXPECT_TRUE(std::equal(rect, rect + 4, s->placement.rect));
  EXPECT_EQ(SliderDisplayName("R1(R)"), "R1.R");
  EXPECT_EQ(SliderDisplayName("PARAM X"), "PARAM X");
  EXPECT_EQ(SliderMethodFromWord("lOg"), kSliderLog);
  EXPECT_EQ(SliderMethodFromWord("other"), 0);
  EXPECT_STREQ(SliderMethodWord(kSliderList), "List");
}

TEST(SchematicSliderTexts, FormatsAndPrefixes) {
  EXPECT_EQ(ApplySliderValueFormat("DC %s AC 1", "7"), "DC 7 AC 1");
  // A format read from a file is never a printf format.
  EXPECT_EQ(ApplySliderValueFormat("%s%s%n 50%%", "7"), "7%s%n 50%");
  EXPECT_EQ(ParseDefinePrefix(".param X = 5").value(), ".param X = ");
  EXPECT_EQ(ParseDefinePrefix(".define X 5").value(), ".define X ");
  EXPECT_EQ(ParseDefinePrefix("  .DEFINE {a} Y 5").value(), "  .DEFINE {a} Y ");
  EXPECT_FALSE(ParseDefinePrefix("X = 5").has_value());
}

class SliderSectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSliderDefaults();
    RegisterSliderSection();
    doc_.reset(NewCircuitDocument());
  }
  void TearDown() override { RegisterCircuitSectionHandler(kSecSlider, nullptr); }
  std::vector<std::vector<std::string>> Sections(std::uint32_t version) {
    std::string text;
    EXPECT_EQ(WriteCircuitText(doc_.get(), version, &text), 0);
    std::vector<std::vector<std::string>> out;
    std::vector<std::string>* current = nullptr;
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find("\r\n", start);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(start, end - start);
      if (!line.empty() && line[0] == '[')
        current = line == "[Slider]" ? &out.emplace_back() : nullptr;
      else if (current && !line.empty())
        current->push_back(line);
      start = end + 2;
    }
    return out;
  }
  static bool HasKey(const std::vector<std::string>& lines, const std::string& key) {
    for (const std::string& l : lines)
      if (l.rfind(key + "=", 0) == 0) return true;
    return false;
  }
  std::unique_ptr<CCirDoc> doc_;
};

TEST_F(SliderSectionTest, VersionsKeepTheirKeys) {
  SliderLists& lists = DocumentSliders(*doc_);
  for (int i = 0; i < 12; ++i) {
    auto s = NewSlider(doc_.get());
    s->Link = "R1(R)";
    s->Min = "1k";
    s->Max = "9k";
    s->Default = "2k";
    s->List = "1k,2k";
    s->method = kSliderLog;
    lists[0].push_back(std::move(s));
  }
  auto ac = NewSlider(doc_.get());
  ac->Link = "C1";
  lists[1].push_back(std::move(ac));

  EXPECT_TRUE(Sections(FileVersion(8, 0)).empty());
  const auto nine = Sections(FileVersion(9, 0));
  ASSERT_EQ(nine.size(), 11u);  // ten per kind
  EXPECT_EQ(nine[0][0], "Analysis=Transient");
  EXPECT_EQ(nine[10][0], "Analysis=AC");
  for (const char* key : {"Default", "List", "Method", "StepSize"}) EXPECT_FALSE(HasKey(nine[0], key)) << key;
  EXPECT_TRUE(HasKey(nine[0], "Linear"));
  EXPECT_NE(std::find(nine[0].begin(), nine[0].end(), "Linear=False"), nine[0].end());
  EXPECT_NE(std::find(nine[0].begin(), nine[0].end(), "PerChange=10"), nine[0].end());

  const auto ten = Sections(FileVersion(10, 0));
  ASSERT_EQ(ten.size(), 13u);
  EXPECT_FALSE(HasKey(ten[0], "Default"));
  EXPECT_NE(std::find(ten[0].begin(), ten[0].end(), "Method=Log"), ten[0].end());
  EXPECT_NE(std::find(ten[0].begin(), ten[0].end(), "StepSize=10%"), ten[0].end());
  EXPECT_FALSE(HasKey(ten[12], "List"));  // an empty list is not written
  EXPECT_FALSE(HasKey(ten[0], "PerChange"));

  const auto eleven = Sections(FileVersion(11, 1));
  EXPECT_EQ(eleven[0], (std::vector<std::string>{
                           "Analysis=Transient", "Link=R1(R)", "Min=1k", "Max=9k", "Default=2k", "Format=3",
                           "List=1k,2k", "Method=Log", "Show=False", eleven[0][9], "StepSize=10%",
                           "MRUDockID=59421", "Floating=False", "LocalOffset=False", "Rect=0,0,38,160"}));
  EXPECT_EQ(eleven[0][9].rfind("Font=", 0), 0u);
}

TEST_F(SliderSectionTest, ReadingOldAndNewSections) {
  const std::string body =
      "[Slider]\r\nLink=ignored before Analysis\r\nAnalysis=DC\r\nLink=R2\r\nPerChange=10\r\nLinear=False\r\n"
      "Analysis=AC\r\nRect=5,6,45,206\r\nFloating=True\r\n\r\n"
      "[Slider]\r\nLink=no analysis\r\n\r\n"
      "[Slider]\r\nAnalysis=Nonsense\r\nLink=dropped\r\n\r\n"
      "[Slider]\r\nAnalysis=DynamicAC\r\nLink=PARAM X\r\nMethod=list\r\nList=1,2,5\r\nStepSize=2\r\n"
      "Default=2\r\n";
  ASSERT_EQ(LoadCircuitDocumentFromText(doc_.get(), "s.cir",
                                        "[Main]\r\nFileType=CIR\r\nVersion=9.00\r\n" + body, kOpenQuiet),
            0);
  SliderLists* lists = ExistingDocumentSliders(*doc_);
  ASSERT_NE(lists, nullptr);
  ASSERT_EQ((*lists)[2].size(), 1u);  // the second Analysis key is ignored
  EXPECT_TRUE((*lists)[1].empty());
  const SliderRecord& dc = *(*lists)[2][0];
  EXPECT_EQ(dc.Link, "R2");
  EXPECT_EQ(dc.method, kSliderLog);
  EXPECT_EQ(dc.StepSize, "10%");
  EXPECT_EQ(dc.placement.floating, 1);
  EXPECT_EQ(dc.floatHeight, 200);
  ASSERT_EQ((*lists)[6].size(), 1u);
  EXPECT_EQ((*lists)[6][0]->method, kSliderList);
  EXPECT_EQ((*lists)[6][0]->List, "1,2,5");
  EXPECT_EQ((*lists)[6][0]->Default, "2");
  int total = 0;
  for (auto& list : lists->lists) total += static_cast<int>(list.size());
  EXPECT_EQ(total, 2);
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

TEST(SliderLayout, OrientationControlAndSizes) {
  // As wide as tall lies horizontally; one pixel narrower, vertically.
  EXPECT_FALSE(SliderBarVertical(100, 100));
  EXPECT_TRUE(SliderBarVertical(99, 100));
  const SliderTextWidths w{20, 24, 30, 40};
  const SliderRect vertical = SliderControlRect({0, 0, 50, 200}, 10, w);
  EXPECT_EQ(vertical.left, 8);
  EXPECT_EQ(vertical.right, 30);
  EXPECT_EQ(vertical.top, 34);
  EXPECT_EQ(vertical.bottom, 186);
  const SliderRect flat = SliderControlRect({0, 0, 200, 40}, 10, w);
  EXPECT_EQ(flat.left, 24);
  EXPECT_EQ(flat.right, 172);
  EXPECT_EQ(flat.top, 10);
  EXPECT_EQ(flat.Height(), 22);
  // Too low for the text line: the control sits on the bottom.
  EXPECT_EQ(SliderControlRect({0, 0, 200, 8}, 10, w).top, -14);
  // Never narrower than 2F + 30.
  EXPECT_EQ(SliderVerticalWidth(4, {}), 38);
  EXPECT_EQ(SliderVerticalWidth(4, w), 48);
  int width = 30, height = 60;
  NormalizeSliderFloatSize(&width, &height, 10, 4, w);
  EXPECT_EQ(width, 48);
  EXPECT_EQ(height, 98);  // 4L + 2F + 50
  width = 60;
  height = 30;
  NormalizeSliderFloatSize(&width, &height, 10, 4, w);
  EXPECT_EQ(height, 40);  // L + max(L, 22) + 2F
  EXPECT_EQ(width, 102);  // min + max + 2F + 50
  EXPECT_EQ(SliderDraggedLength(20), 38);
}

}  // namespace
}  // namespace orvx

// Parameter sliders over a real schematic: a bar's slider bound to a
// resistor, a value applied as one undo step written back into the part's
// attribute, and the schematic sliders' value texts (a source's "DC 5 AC 1"
// moved to 7) and arrow nudges by a percentage of the origin.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "catalog/analysis_kinds.h"
#include "catalog/component_type.h"
#include "catalog/model_types.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/component_def.h"
#include "circuit/file/analysis_settings.h"
#include "circuit/grid_text.h"
#include "circuit/tests/schematic_builder.h"
#include "core/lists/doc_list.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/str/str.h"
#include "devices/common/preparation.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/measure_statement.h"
#include "engine/gen/expansion.h"
#include "expr/tests/calculator_expressions.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "shell/documents/document_factory.h"
#include "shell/prefs/slider_preferences.h"
#include "shell/sliders/schematic_sliders.h"
#include "shell/sliders/slider_change.h"

namespace orvx {
namespace {

class SliderCircuitTest : public QtAppTest {
 protected:
  void SetUp() override {
    Services::SetExpressions(&expressions_);
    Services::SetReportHost(&host_);
    InitModelTypeTable();
    PrepareModelTables();
    ResetSliderDefaults();
    InstallExpansionHandlers();
    InstallMeasurementPasses();
    InstallDeviceFamilies();
    schematic_ = NewCircuitDocument();
    ASSERT_NE(schematic_, nullptr);
    builder_ = std::make_unique<testing_support::SchematicBuilder>(schematic_->circuit);
    const auto [r1, r2] = builder_->Divider(30, "DC 5 AC 1", "1k", "3k");
    r1_ = static_cast<ComponentItem*>(r1);
    for (CNode* n = schematic_->circuit.items.head; n; n = n->next)
      if (std::string(GetAttributeText(static_cast<DrawingItem*>(n), kAttrIdPart)) == "V1")
        v1_ = static_cast<ComponentItem*>(static_cast<DrawingItem*>(n));
    ASSERT_NE(v1_, nullptr);
    for (CNode* n = schematic_->circuit.items.head; n; n = n->next)
      static_cast<DrawingItem*>(n)->place.macroInstance = 1;
  }
  void TearDown() override {
    if (schematic_) CloseAndDeleteDocument(schematic_);
    builder_.reset();
    Services::SetReportHost(nullptr);
    Services::SetExpressions(nullptr);
  }
  ComponentItem* Named(const char* name) const {
    for (CNode* n = schematic_->circuit.items.head; n; n = n->next)
      if (std::string(GetAttributeText(static_cast<DrawingItem*>(n), kAttrIdPart)) == name)
        return static_cast<ComponentItem*>(static_cast<DrawingItem*>(n));
    return nullptr;
  }
  static std::string Text(ComponentItem* part, AttributeId id) { return GetAttributeText(part, id); }

  ScopedServicesReset reset_;
  testing_doubles::CalculatorExpressions expressions_;
  doubles::RecordingReportHost host_;
  std::unique_ptr<testing_support::SchematicBuilder> builder_;
  CCirDoc* schematic_ = nullptr;
  ComponentItem* r1_ = nullptr;
  ComponentItem* v1_ = nullptr;
};

TEST_F(SliderCircuitTest, ABarBindsAndWritesItsValueBack) {
  auto slider = NewSlider(schematic_);
  slider->Link = "R1";
  slider->Min = "500";
  slider->Max = "5K";
  {
    SliderCircuit circuit(*schematic_);
    ASSERT_NE(circuit.Context(), nullptr);
    ASSERT_EQ(BindSlider(*slider, *circuit.Context()), 0);
  }
  EXPECT_EQ(slider->hasValue, 1);
  EXPECT_DOUBLE_EQ(slider->current, 1000);
  EXPECT_EQ(slider->boundItem, r1_);

  // Not visible, or no analysis open: nothing.
  EXPECT_EQ(SetBarSliderValue(*slider, 2000, false, true), 0);
  EXPECT_EQ(SetBarSliderValue(*slider, 2000, true, false), 0);
  EXPECT_EQ(Text(r1_, kAttrIdResistance), "1k");
  ASSERT_EQ(SetBarSliderValue(*slider, 2000, true, true), 1);
  EXPECT_EQ(Text(r1_, kAttrIdResistance), "2K");
  EXPECT_DOUBLE_EQ(slider->current, 2000);
  ASSERT_NE(schematic_->CurrentUndoRecord(), nullptr);
  EXPECT_STREQ(schematic_->CurrentUndoRecord()->label, "Slider change for R1 to 2K");
  EXPECT_TRUE(schematic_->modified);
  // The same value again changes nothing; one past the range stops at Max.
  EXPECT_EQ(SetBarSliderValue(*slider, 2000, true, true), 0);
  ASSERT_EQ(SetBarSliderValue(*slider, 1e6, true, true), 1);
  EXPECT_EQ(Text(r1_, kAttrIdResistance), "5K");

  // Each change is one step; the undo puts the schematic's own parts back.
  EXPECT_EQ(schematic_->Undo(), 0);
  EXPECT_EQ(schematic_->Undo(), 0);
  EXPECT_EQ(Text(Named("R1"), kAttrIdResistance), "1k");

  MakeSliderDefault(*slider);
  EXPECT_EQ(slider->Default, "5K");
  // A link that names nothing binds to no value.
  slider->Link = "R9";
  SliderCircuit circuit(*schematic_);
  EXPECT_NE(BindSlider(*slider, *circuit.Context()), 0);
  EXPECT_EQ(slider->hasValue, 0);
}

TEST_F(SliderCircuitTest, SchematicSlidersKeepTheTextAroundTheNumber) {
  EXPECT_TRUE(IsSliderComponent(r1_));
  EXPECT_TRUE(IsSliderComponent(v1_));
  EXPECT_DOUBLE_EQ(ComponentSliderValue(schematic_, nullptr, v1_), 5);
  EXPECT_EQ(Text(v1_, kSliderAttrValueFormat), "DC %s AC 1");
  ASSERT_EQ(SetComponentSliderValue(*schematic_, nullptr, v1_, 7, false), 1);
  EXPECT_EQ(Text(v1_, kAttrIdValue), "DC 7 AC 1");
  EXPECT_STREQ(schematic_->CurrentUndoRecord()->label, "Slider change for V1 to 7");
  // A plain number drops the format; the same value twice is one step.
  EXPECT_DOUBLE_EQ(ComponentSliderValue(schematic_, nullptr, r1_), 1000);
  EXPECT_EQ(FindAttribute(r1_, kSliderAttrValueFormat), nullptr);
  ASSERT_EQ(SetComponentSliderValue(*schematic_, nullptr, r1_, 1500, false), 1);
  const UndoRecord* step = schematic_->CurrentUndoRecord();
  EXPECT_EQ(SetComponentSliderValue(*schematic_, nullptr, r1_, 1500, false), 0);
  EXPECT_EQ(schematic_->CurrentUndoRecord(), step);
  EXPECT_EQ(Text(r1_, kAttrIdResistance), "1.5K");
  // A "%" in the value text stays one "%".
  SetAttribute(v1_, kAttrIdValue, "DC 5 50%");
  ComponentSliderValue(schematic_, nullptr, v1_);
  ASSERT_EQ(SetComponentSliderValue(*schematic_, nullptr, v1_, 6, false), 1);
  EXPECT_EQ(Text(v1_, kAttrIdValue), "DC 6 50%");
}

// A value written as a defined name takes the format of the number the
// name stands for, not of the name's letters.
TEST_F(SliderCircuitTest, AFormatIsThatOfTheDefinedNumber) {
  FormatSpec written, defined;
  written.FromNumberText("RVAL");
  defined.FromNumberText("2.50000e3");
  ASSERT_STRNE(written.text, defined.text);
  expressions_.definitions = {{"RVAL", "2.50000e3"}};
  SetAttribute(r1_, kAttrIdResistance, "RVAL");
  SliderCircuit circuit(*schematic_);
  ASSERT_NE(circuit.Context(), nullptr);
  EXPECT_STREQ(ComponentSliderFormat(schematic_, circuit.Context(), r1_).text, defined.text);
  // Without a context the text is taken as written.
  EXPECT_STREQ(ComponentSliderFormat(schematic_, nullptr, r1_).text, written.text);
  // The same for a .define text's first format.
  GridTextItem* define = schematic_->circuit.NewGridText();
  ASSERT_NE(define, nullptr);
  str_pcpy(&define->block.text, ".define X RVAL");
  DefineSliderValue(circuit.Context(), define);
  EXPECT_STREQ(define->texts[2], defined.text);
}

TEST_F(SliderCircuitTest, ArrowsNudgeByAPercentOfTheOrigin) {
  SetAttribute(v1_, kAttrIdValue, "10");
  v1_->style.flags |= kStyleSelected;
  GridTextItem* define = schematic_->circuit.NewGridText();
  ASSERT_NE(define, nullptr);
  str_pcpy(&define->block.text, ".define X 5");
  define->style.flags |= kStyleSelected;
  // 10 % of the origin each press, in both directions, unclamped.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(NudgeSelectedSliders(*schematic_, nullptr, true, 10, false));
  EXPECT_EQ(Text(v1_, kAttrIdValue), "13");
  EXPECT_EQ(Text(v1_, kSliderAttrOrigin), "10");
  EXPECT_STREQ(define->block.text, ".define X 6.5");
  for (int i = 0; i < 25; ++i) NudgeSelectedSliders(*schematic_, nullptr, false, 10, false);
  EXPECT_EQ(Text(v1_, kAttrIdValue), "-12");
  // With "Show Slider" on the range -v .. 3v about the origin holds.
  for (int i = 0; i < 10; ++i) NudgeSelectedSliders(*schematic_, nullptr, false, 10, true);
  EXPECT_EQ(Text(v1_, kAttrIdValue), "-10");
  // A dynamic mode's own percentage, when its settings give one.
  EXPECT_EQ(SchematicSliderPercent(*schematic_), 10);
  schematic_->EnsureAnalysis(kAnalysisDynamicAC)->dynamic.sliderPer = "25";
  EXPECT_EQ(SchematicSliderPercent(*schematic_), 10);  // not in dynamic mode
  CurrentAnalysis().dynamicMode = kAnalysisDynamicAC;
  EXPECT_EQ(SchematicSliderPercent(*schematic_), 25);
  CurrentAnalysis().dynamicMode = -1;
  // The part was edited: the next change starts from its new value.
  ClearComponentSliderAttrs(v1_);
  EXPECT_EQ(FindAttribute(v1_, kSliderAttrOrigin), nullptr);
  // A part or text the run leaves out keeps its value.
  v1_->style.flags |= kStyleExcluded;
  define->style.flags |= kStyleExcluded;
  EXPECT_FALSE(NudgeSelectedSliders(*schematic_, nullptr, true, 10, false));
  EXPECT_EQ(Text(v1_, kAttrIdValue), "-10");
  EXPECT_STREQ(define->block.text, ".define X -11");
}

}  // namespace
}  // namespace orvx

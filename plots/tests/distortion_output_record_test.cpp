#include "plots/distortion/distortion_output_record.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "catalog/analysis_kinds.h"
#include "circuit/file/result_windows.h"
#include "plots/distortion/distortion_output.h"

namespace orvx {
namespace {

TEST(plots_distortion_output_record, SettingsSurviveTheFileRecord) {
  DistortionOutputSettings s;
  InitDistortionOutputSettings(s);
  SetDefaultDistortionOutput(s, kAnalysisImDistortion);
  std::swap(s.order[0], s.order[5]);
  s.shown[3] = 1;
  s.scaleFactor[7] = "Meg";
  s.scaleUnits[7] = "Volts";
  SetFormatSpec(&s.format[7], "5E");
  s.fileName = "out.txt";
  s.automaticName = 0;
  s.limits = 0;
  s.placement.length = kWindowPlacementLength;
  s.placement.left = 12;

  PerformanceWindow w;
  w.analysisKind = kAnalysisImDistortion;
  StoreDistortionOutputRecord(s, w, 3);
  ASSERT_EQ(w.quantities.size(), 37u);
  EXPECT_EQ(w.columns[0], 5);
  // The file may list its quantities in another order: they are matched by code.
  std::reverse(w.quantities.begin(), w.quantities.end());
  for (std::int32_t& c : w.columns) c = 36 - c;
  DistortionOutputSettings back;
  InitDistortionOutputSettings(back);
  TakeDistortionOutputRecord(w, back, 3);
  for (int i = 0; i < 37; ++i) {
    EXPECT_EQ(back.order[i], s.order[i]) << i;
    EXPECT_EQ(back.shown[i], s.shown[i]) << i;
    EXPECT_EQ(back.scaleFactor[i], s.scaleFactor[i]) << i;
    EXPECT_EQ(back.format[i], s.format[i]) << i;
  }
  EXPECT_EQ(back.scaleUnits[7], "Volts");
  EXPECT_EQ(back.fileName, "out.txt");
  EXPECT_EQ(back.automaticName, 0);
  EXPECT_EQ(back.limits, 0);
  EXPECT_EQ(back.placement, s.placement);

  // A damaged column list is made a permutation again.
  w.columns.assign(37, 0);
  TakeDistortionOutputRecord(w, back, 3);
  EXPECT_EQ(back.order[0], 36);  // quantity 0 is item 36 in the reversed list
  EXPECT_EQ(back.order[1], 0);
  EXPECT_EQ(back.order[36], 35);
}

TEST(plots_distortion_output_record, HarmonicItemsAreMatchedByTheirHarmonic) {
  DistortionOutputSettings s;
  InitDistortionOutputSettings(s);
  PerformanceWindow w;
  w.analysisKind = kAnalysisHmDistortion;
  w.numOutGroupBy = 0;
  DistQuantity h5;
  h5.code = s.items[100].code;
  h5.index = s.items[100].argument;
  h5.show = 1;
  h5.scaleFactor = "m";
  w.quantities.push_back(h5);
  TakeDistortionOutputRecord(w, s, 0);
  EXPECT_EQ(s.xVariable, 0);
  EXPECT_EQ(s.scaleFactor[100], "m");
  EXPECT_EQ(s.shown[100], 1);
  // The same code for another harmonic is not this item.
  const int other = s.items[100].argument == 2 ? 114 : 86;
  ASSERT_EQ(s.items[other].code, s.items[100].code);
  EXPECT_EQ(s.scaleFactor[other], "None");
}

}  // namespace
}  // namespace orvx

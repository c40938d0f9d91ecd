// The Monte Carlo options form: what resets the run counter, the options
// word replaced as a whole, and the outlier box's state kept when it does
// not apply.
#include "engine/analysis/stepping/monte_carlo_options.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/analysis/stepping/monte_carlo.h"
#include "engine/context/documents.h"

namespace orvx {
namespace {

TEST(MonteCarloOptions, OnlyRunsOrStatusResetTheRunCounter) {
  CG2DDoc doc;
  doc.runsText = "10";
  doc.monteCarloOptions = kMonteCarloNormal | kMonteCarloOn;
  MonteCarloOptionsForm form = ReadMonteCarloOptions(doc);
  EXPECT_TRUE(form.on);
  EXPECT_EQ(form.distribution, kMonteCarloNormal);

  form.distribution = kMonteCarloWorstCase;
  form.runsText = " 10 ";  // trimmed: the same count
  EXPECT_FALSE(WriteMonteCarloOptions(doc, form));
  EXPECT_EQ(doc.monteCarloOptions, kMonteCarloWorstCase | kMonteCarloOn);
  EXPECT_EQ(doc.monteCarloActive, 1);  // the runs follow the switch

  form.runsText = "20";
  EXPECT_TRUE(WriteMonteCarloOptions(doc, form));
  EXPECT_EQ(doc.runsText, "20");
  form.on = false;
  EXPECT_TRUE(WriteMonteCarloOptions(doc, form));
  EXPECT_EQ(doc.monteCarloOptions, kMonteCarloWorstCase);
  EXPECT_EQ(doc.monteCarloActive, 0);
}

TEST(MonteCarloOptions, OutlierStateIsKeptWhenItDoesNotApply) {
  CG2DDoc doc;
  MonteCarloOptionsForm form = ReadMonteCarloOptions(doc);
  form.eliminateOutliers = true;
  form.distribution = kMonteCarloLinear;
  EXPECT_FALSE(EliminateOutliersApplies(form.distribution));
  EXPECT_TRUE(EliminateOutliersApplies(kMonteCarloNormal));
  WriteMonteCarloOptions(doc, form);
  EXPECT_EQ(doc.eliminateOutliers, 1);
  EXPECT_TRUE(ReadMonteCarloOptions(doc).eliminateOutliers);

  // A word without a distribution reads as the normal one.
  doc.monteCarloOptions = kMonteCarloOn;
  EXPECT_EQ(ReadMonteCarloOptions(doc).distribution, kMonteCarloNormal);

  doc.monteCarlo = std::make_shared<MonteCarloRun>();
  doc.monteCarlo->initialSeed = 12345;
  EXPECT_EQ(LastSeedText(doc), "12345");
}

}  // namespace
}  // namespace orvx

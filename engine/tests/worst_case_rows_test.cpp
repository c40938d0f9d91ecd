// Worst-case input rows: the percentage totals of a row's own tolerance and
// the tolerance table (hand values), the undefined-nominal and entry
// errors, the bias rule and the lookup of the netlist's tolerance entries.
#include "engine/analysis/stepping/worst_case_rows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "catalog/model_types.h"
#include "circuit/drawing_item.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "engine/analysis/stepping/parameter_chooser.h"
#include "engine/context/define_table.h"
#include "engine/context/thread.h"

namespace orvx {
namespace {

class WorstCaseRows : public ::testing::Test {
 protected:
  void SetUp() override {
    host.mainWindow = true;
    host.timeout = 5;
    Services::SetReportHost(&host);
    inputs.context = &context;
  }
  void TearDown() override { Services::SetReportHost(nullptr); }

  // A row "R1" with nominal and a LOT (and optionally DEV) specification.
  WorstCaseRow& AddRow(const std::string& name, double nominal, const std::string& lot,
                       const std::string& dev = "") {
    WorstCaseRow row;
    row.partName = name;
    row.displayName = RowDisplayName(row);
    row.nominal = nominal;
    if (!lot.empty()) row.rawToleranceText = std::string("LOT") + kToleranceValueMark + lot;
    if (!dev.empty())
      row.rawToleranceText += std::string(1, kToleranceSpecMark) + "DEV" + kToleranceValueMark + dev;
    inputs.rows.push_back(row);
    return inputs.rows.back();
  }
  // A column with one cell per input.
  void AddColumn(const std::string& name, int input, const char* neg, const char* pos, const char* rnd) {
    int index = -1;
    for (std::size_t i = 0; i < inputs.table.columns.size(); ++i)
      if (inputs.table.columns[i].name == name) index = static_cast<int>(i);
    if (index < 0) {
      inputs.table.AddColumn();
      index = static_cast<int>(inputs.table.columns.size()) - 1;
      inputs.table.columns.back().name = name;
    }
    ToleranceCell& cell =
        inputs.table.columns[static_cast<std::size_t>(index)].cells[static_cast<std::size_t>(input)];
    cell.Neg().text = neg;
    cell.Pos().text = pos;
    cell.Rnd().text = rnd;
  }
  bool Reported(const std::string& text) const {
    for (const auto& d : host.dialogs) {
      if (d.text.find(text) != std::string::npos) return true;
      for (const auto& line : d.lines)
        if (line.text.find(text) != std::string::npos) return true;
    }
    for (const auto& e : host.errorWindow)
      if (e.text.find(text) != std::string::npos) return true;
    for (const auto* list : {&host.batch, &host.documentTexts, &host.plotTexts, &host.worstCaseMessages})
      for (const auto& t : *list)
        if (t.find(text) != std::string::npos) return true;
    return false;
  }

  doubles::RecordingReportHost host;
  CThread context;
  WorstCaseInputs inputs;
};

TEST_F(WorstCaseRows, TotalsFromOwnToleranceAndTable) {
  AddRow("R1", 1000, "5%");
  AddRow("R2", 1000, "10");  // absolute: 10 of 1000 is 1 %
  inputs.AddRowInputs();
  AddColumn("Aging", 0, "2%", "", "3%");
  AddColumn("Temp", 0, "", "", "20");  // absolute random: 2 %
  AddColumn("Aging", 1, "", "1%", "");
  ASSERT_EQ(inputs.ParseToleranceTable(), 0);
  EXPECT_EQ(inputs.HasBiasTolerances(), 1);

  int any = 0;
  ASSERT_EQ(inputs.SetupToleranceData(0, &any), 0);
  EXPECT_EQ(any, 1);
  const WorstCaseRow& r1 = inputs.rows[0];
  const double random = std::sqrt(5.0 * 5 + 3 * 3 + 2 * 2);
  EXPECT_DOUBLE_EQ(r1.negTotal, 2);
  EXPECT_DOUBLE_EQ(r1.posTotal, 0);
  EXPECT_DOUBLE_EQ(r1.randomTotal, random);
  EXPECT_DOUBLE_EQ(r1.rssMinPercent, 2 + random);
  EXPECT_DOUBLE_EQ(r1.rssMaxPercent, random);
  EXPECT_DOUBLE_EQ(r1.evaMinPercent, -2 - (5 + 3 + 2));
  EXPECT_DOUBLE_EQ(r1.evaMaxPercent, 5 + 3 + 2);

  ASSERT_EQ(inputs.SetupToleranceData(1, &any), 0);
  const WorstCaseRow& r2 = inputs.rows[1];
  EXPECT_DOUBLE_EQ(r2.rssMinPercent, 1);
  EXPECT_DOUBLE_EQ(r2.rssMaxPercent, 1 + 1);
  EXPECT_DOUBLE_EQ(r2.evaMinPercent, -1);
  EXPECT_DOUBLE_EQ(r2.evaMaxPercent, 2);

  // Computed once until the table changes.
  inputs.rows[0].nominal = 1;
  ASSERT_EQ(inputs.SetupToleranceData(0, &any), 0);
  EXPECT_DOUBLE_EQ(inputs.rows[0].rssMaxPercent, random);
}

TEST_F(WorstCaseRows, UndefinedNominalsAndTinyTotals) {
  // A zero nominal: an absolute LOT is divided by the stand-in, a percent
  // LOT is refused.
  AddRow("C1", 0, "0.1");
  AddRow("C2", 0, "5%");
  AddRow("C3", 1e30, "1e-20");  // 1e-48 %: below the floor
  int any = 0;
  ASSERT_EQ(inputs.SetupToleranceData(0, &any), 0);
  // Without an input index the totals stay 0.
  EXPECT_EQ(inputs.rows[0].rssMaxPercent, 0);
  EXPECT_TRUE(host.dialogs.empty());
  EXPECT_EQ(inputs.SetupToleranceData(1, &any), kErrAlreadyReported);
  EXPECT_TRUE(Reported("defined nominal"));
  EXPECT_TRUE(Reported("LOT=5%"));

  inputs.AddRowInputs();
  inputs.rows[0].needsSetup = 1;
  ASSERT_EQ(inputs.ParseToleranceTable(), 0);
  ASSERT_EQ(inputs.SetupToleranceData(0, &any), 0);
  EXPECT_DOUBLE_EQ(inputs.rows[0].rssMaxPercent, 0.1 / 1e-50 * 100);
  ASSERT_EQ(inputs.SetupToleranceData(2, &any), 0);
  EXPECT_EQ(inputs.rows[2].rssMinPercent, 0);
  EXPECT_EQ(inputs.rows[2].evaMaxPercent, 0);
  EXPECT_EQ(inputs.rows[2].evaMinPercent, 0);

  // A percent entry of the table on an undefined nominal names its column.
  host.dialogs.clear();
  AddRow("C4", 0, "", "");
  inputs.rows.back().rawToleranceText = std::string("DEV") + kToleranceValueMark + "1";
  inputs.AddRowInputs();
  AddColumn("Drift", 3, "", "", "1%");
  ASSERT_EQ(inputs.ParseToleranceTable(), 0);
  EXPECT_EQ(inputs.SetupToleranceData(3, &any), kErrAlreadyReported);
  EXPECT_TRUE(Reported("Drift"));
}

TEST_F(WorstCaseRows, EntryErrorsAreReportedOnceAndBiasGoesOneWay) {
  for (int i = 0; i < 12; ++i) AddRow("R" + std::to_string(i), 1, "1%");
  inputs.AddRowInputs();
  for (int i = 0; i < 12; ++i) AddColumn("Col", i, "1", "3", "nosuch(");
  EXPECT_EQ(inputs.ParseToleranceTable(), kErrAlreadyReported);
  EXPECT_EQ(host.dialogs.size(), 1u);  // one report of every line
  EXPECT_TRUE(Reported("Col R0 Rnd nosuch(="));
  EXPECT_TRUE(Reported("Col R9 Rnd"));
  EXPECT_FALSE(Reported("Col R10 Rnd"));
  EXPECT_TRUE(Reported("..."));
  // Neg 1 with Pos 3: computed as Neg 1 and Pos 0.
  const ToleranceCell& cell = inputs.table.columns[0].cells[0];
  EXPECT_EQ(cell.Pos().text, "");
  EXPECT_EQ(cell.Pos().value, 0);
  EXPECT_EQ(cell.Neg().value, 1);
}

TEST(WorstCaseToleranceEntries, LookupRules) {
  std::vector<CircuitToleranceEntry> entries = {
      {"R1", "value", 8, false,
       "DEV\x01"
       "1%",
       nullptr},                              // no LOT: never found
      {"R1", "value", 8, true, "", nullptr},  // no text
      {"R1", "value", 0x18, true,
       "LOT\x01"
       "1%",
       nullptr},  // kind agrees in 0x2c
      {"QMOD", "BF", 4, true,
       "LOT\x01"
       "5%",
       nullptr},
  };
  EXPECT_EQ(FindToleranceEntry(entries, 8, "R1", "value"), 2);
  EXPECT_EQ(FindToleranceEntry(entries, 8, "r1", "value"), -1);  // names compare with case
  EXPECT_EQ(FindToleranceEntry(entries, 4, "R1", "value"), -1);
  // A part's model parameter is searched on its model.
  const PartModelLookup modelOf = [](CThread*, const std::string& part) {
    return part == "Q1" ? std::string("QMOD") : std::string();
  };
  EXPECT_EQ(FindToleranceEntry(entries, 8, "Q1", "BF", nullptr, modelOf), 3);
  EXPECT_EQ(FindToleranceEntry(entries, 8, "Q1", "BF"), -1);  // no circuit: no model
  EXPECT_EQ(ShownToleranceText("LOT\x01"
                               "1%\x02"
                               "DEV\x01"
                               "2 "),
            "LOT=1% DEV=2");
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// The rows of the three sources, in order, each part and parameter once:
// the chooser's offers without text, the tolerance entries of components,
// and the used definitions with a tolerance text (kind 35 left out).
// A component's parameters become rows only when the circuit has a LOT
// entry for them and a trial record binds.
TEST(WorstCaseRowCollection, ComponentParametersWithEntriesAreOffered) {
  InitModelTypeTable();
  PrepareModelTables();
  const std::vector<CircuitToleranceEntry> entries = {
      {"R1", "TC1", 8, true,
       "LOT\x01"
       "1%",
       nullptr},
      {"R1", "TC2", 8, true,
       "LOT\x01"
       "1%",
       nullptr},
      {"R1", "NM", 8, false,
       "DEV\x01"
       "1%",
       nullptr},
  };
  ParameterRequest r1;
  r1.name = "R1";
  r1.componentType = 2;
  ToleranceRowSources sources;
  OfferToleranceParameters(
      {r1}, entries, [](const std::string&, const std::string& p) { return p != "TC2"; }, false, nullptr,
      sources);
  ASSERT_EQ(sources.offered.size(), 1u);
  EXPECT_EQ(sources.offered[0].part, "R1");
  EXPECT_EQ(sources.offered[0].parameter, "TC1");
  // In operating-point mode restricted records (TC1 carries 0x200) go.
  sources.offered.clear();
  OfferToleranceParameters({r1}, entries, nullptr, true, nullptr, sources);
  EXPECT_TRUE(sources.offered.empty());
}

TEST(WorstCaseRowCollection, SourcesInOrderEachPairOnce) {
  ComponentItem part;
  CircuitToleranceEntry on{"R1",
                           "value",
                           8,
                           true,
                           "LOT\x01"
                           "1%",
                           &part};
  CircuitToleranceEntry again = on;
  CircuitToleranceEntry partless{"R2",
                                 "value",
                                 8,
                                 true,
                                 "LOT\x01"
                                 "2%",
                                 nullptr};
  CircuitToleranceEntry model{"QM",
                              "BF",
                              4,
                              true,
                              "LOT\x01"
                              "5%",
                              nullptr};
  model.part = &part;
  const std::vector<CircuitToleranceEntry> entries = {on, again, partless, model};
  DefineEntry used, unused, excluded, plain;
  used.name = "GAIN";
  used.used = 1;
  used.toleranceText =
      "LOT\x01"
      "10%";
  unused = used;
  unused.name = "OTHER";
  unused.used = 0;
  excluded = used;
  excluded.name = "TABLE";
  excluded.kind = kDefinitionKindExcluded;
  plain = used;
  plain.name = "PLAIN";
  plain.toleranceText.clear();

  ToleranceRowSources sources;
  sources.offered = {{"Q1", "BF", kRowKindModel}, {"R1", "value", kRowKindComponent}};
  sources.entries = &entries;
  sources.definitions = {&used, &unused, &excluded, &plain};
  WorstCaseInputs inputs;
  ASSERT_EQ(inputs.CollectToleranceRows(sources), 0);
  ASSERT_EQ(inputs.rows.size(), 3u);
  EXPECT_EQ(inputs.rows[0].displayName, "Q1.BF");
  EXPECT_EQ(inputs.rows[0].flags, 4 | 0x11);
  EXPECT_EQ(inputs.rows[1].displayName, "R1.value");
  EXPECT_TRUE(inputs.rows[1].rawToleranceText.empty());  // the offer came first
  EXPECT_EQ(inputs.rows[2].displayName, "GAIN");
  EXPECT_EQ(inputs.rows[2].flags, 49 | 0x11);
  EXPECT_EQ(inputs.rows[2].rawToleranceText, used.toleranceText);
  EXPECT_EQ(inputs.rows[2].needsSetup, 1);
  EXPECT_EQ(inputs.rows[2].inputIndex, -1);
}

}  // namespace
}  // namespace orvx

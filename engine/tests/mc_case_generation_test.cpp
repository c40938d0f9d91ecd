// Making the case circuits of a listing over a recording host: only the
// selected cases, each under the next free name, a shared model renamed
// once for all its parts, the changes applied and listed in the note, and
// a case circuit that cannot be opened stopping the generation.
#include "engine/analysis/stepping/mc_case_generation.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/analysis/stepping/mc_case_circuits.h"

namespace orvx {
namespace {

// What the generation did to one opened case circuit, recorded for the tests to read afterwards.
struct CaseCircuit {
  std::string path;
  std::string models;
  std::map<std::string, std::string> partModels;
  std::map<std::string, std::string> values;
  std::set<std::string> modelRecords;
  // Model statements and definitions share this list, so the order of removals across both kinds
  // can be checked.
  std::vector<std::string> removed;
  std::string note;
  bool monteCarloCleared = false;
  int resets = 0;
};

// Stands in for the real circuits. Each successful open appends a fresh record, and later changes
// go to that newest record until the next open, so a change made for the wrong case shows up in
// the wrong record.
class RecordingHost : public McCaseCircuitHost {
 public:
  bool PathTaken(const std::string& path) override { return taken.count(path) != 0; }
  bool OpenCaseCircuit(const std::string& source, const std::string& path) override {
    EXPECT_EQ(source, "/tmp/copy.CIR");
    // Fails before anything is recorded, so a refused open leaves no circuit behind.
    if (openFails) return false;
    // The new path counts as taken from here on, which moves the next case to the next number.
    taken.insert(path);
    circuits.push_back({});
    Current().path = path;
    // Q2 spells the shared model in lower case and Q4 uses another one, so the renaming must
    // ignore case and still leave Q4 alone. Q9, named in the listing, has no entry here.
    Current().partModels = {{"Q1", "Q2N"}, {"Q2", "q2n"}, {"Q3", "Q2N"}, {"Q4", "OTHER"}};
    // Entries have the form "type name". With Q2N_1 present, the first free name for a renamed Q2N
    // is Q2N_2.
    Current().modelRecords = {"NPN Q2N", "NPN Q2N_1"};
    return true;
  }
  bool Generates() override { return generates; }
  void AppendModelsText(const std::string& text) override { Current().models += text; }
  void ClearMonteCarlo() override { Current().monteCarloCleared = true; }
  bool ModelTaken(const std::string& type, const std::string& name) override {
    return Current().modelRecords.count(type + " " + name) != 0;
  }
  void RemoveModelStatement(const std::string& type, const std::string& name) override {
    Current().removed.push_back(type + " " + name);
  }
  void RemoveDefinition(const std::string& statement) override { Current().removed.push_back(statement); }
  // Stores the whole statement, not the "type name" form that ModelTaken looks up, so the tests
  // can search for the exact line.
  void AddModelRecord(const std::string& statement) override { Current().modelRecords.insert(statement); }
  bool PartModel(const std::string& part, std::string& model) override {
    auto it = Current().partModels.find(part);
    // An unknown part, such as Q9, gives false and leaves the model argument untouched.
    if (it == Current().partModels.end()) return false;
    model = it->second;
    return true;
  }
  void SetPartModel(const std::string& part, const std::string& model) override {
    Current().partModels[part] = model;
  }
  void SetPartValue(const std::string& part, const std::string& value) override {
    Current().values[part] = value;
  }
  void ResetGenerated() override { ++Current().resets; }
  void PlaceNote(const std::string& text) override { Current().note = text; }

  // Needs at least one successful open, because back() on an empty vector is undefined.
  CaseCircuit& Current() { return circuits.back(); }
  std::set<std::string> taken;
  std::vector<CaseCircuit> circuits;
  bool generates = true;
  bool openFails = false;
};

// Each case has three changes plus extraDefines further definitions.
std::vector<std::string> FourCases(int extraDefines = 0) {
  std::vector<std::string> lines;
  for (int n = 1; n <= 4; ++n) {
    const std::string k = std::to_string(n);
    lines.push_back("Monte Carlo Case " + k);
    lines.push_back("v(out)>1 occurred for the following parameters:");
    lines.push_back("model for: Q1 Q2 +Q3 Q9");
    lines.push_back(".MODEL Q2N NPN (BF=10" + k + ")");
    // The blanks around the equals sign are deliberate input: the part must receive "12k" without
    // them.
    lines.push_back("component for:R1 = 1" + k + "k");
    lines.push_back(".DEFINE gain " + k);
    for (int d = 0; d < extraDefines; ++d) lines.push_back(".DEFINE x" + std::to_string(d) + " " + k);
  }
  return lines;
}

TEST(McCaseGeneration, SelectedCasesBecomeNumberedCircuitsWithTheirOwnValues) {
  RecordingHost host;
  host.taken.insert("/w/amp1.CIR");  // already on disk
  std::vector<std::string> made;
  ASSERT_EQ(GenerateMcCaseCircuits(FourCases(), {"Monte Carlo Case 2", "Monte Carlo Case 4"}, "/w/amp.cir",
                                   "/tmp/copy.CIR", host, &made),
            0);
  // amp1.CIR is taken, so the two selected cases get 2 and 3; the file numbers do not follow the
  // case numbers.
  EXPECT_EQ(made, (std::vector<std::string>{"/w/amp2.CIR", "/w/amp3.CIR"}));
  ASSERT_EQ(host.circuits.size(), 2u);
  const CaseCircuit& second = host.circuits[0];
  EXPECT_TRUE(second.monteCarloCleared);
  // Q2N_1 is taken: the shared model becomes Q2N_2 for the three users
  // whose model it is (the case of the name does not matter).
  const std::string model = ".MODEL Q2N_2 NPN (BF=102)";
  // The whole text is compared, which fixes the order: comment lines, model, definition. The
  // resistor is absent because its value goes to the part.
  EXPECT_EQ(second.models,
            McCaseCommentLines("Monte Carlo Case 2", "v(out)>1 occurred for the following parameters:") +
                model + "\r\n.DEFINE gain 2\r\n");
  EXPECT_EQ(second.partModels.at("Q1"), "Q2N_2");
  EXPECT_EQ(second.partModels.at("Q2"), "Q2N_2");
  EXPECT_EQ(second.partModels.at("Q3"), "Q2N_2");
  EXPECT_EQ(second.partModels.at("Q4"), "OTHER");
  EXPECT_TRUE(second.modelRecords.count(model));
  // The old model is removed under its original name, not under the new one.
  EXPECT_EQ(second.removed, (std::vector<std::string>{"NPN Q2N", ".DEFINE gain 2"}));
  EXPECT_EQ(second.values.at("R1"), "12k");
  // One reset for each of the three changes of the case.
  EXPECT_EQ(second.resets, 3);

  McCaseNote note("Monte Carlo Case 2", "v(out)>1 occurred for the following parameters:");
  // The note shows the model under its new name and the component as listed, blanks included,
  // without its prefix.
  for (const char* line : {model.c_str(), "R1 = 12k", ".DEFINE gain 2"}) note.AddChange(line);
  EXPECT_EQ(second.note, note.Text());
  EXPECT_NE(host.circuits[1].models.find("BF=104"), std::string::npos);
  EXPECT_EQ(host.circuits[1].values.at("R1"), "14k");
}

TEST(McCaseGeneration, TwelveChangesListTenLinesInTheNote) {
  RecordingHost host;
  // Nine extra definitions make twelve changes: model, R1, gain and x0 to x8. The ten listed ones
  // end with x6, so x7 and x8 fall behind the ellipsis.
  ASSERT_EQ(GenerateMcCaseCircuits(FourCases(9), {"Monte Carlo Case 1"}, "/w/amp.cir", "/tmp/copy.CIR", host),
            0);
  ASSERT_EQ(host.circuits.size(), 1u);
  const std::string& note = host.circuits[0].note;
  EXPECT_NE(note.find(".DEFINE x6 1"), std::string::npos);
  EXPECT_EQ(note.find(".DEFINE x7 1"), std::string::npos);
  EXPECT_EQ(note.substr(note.size() - 3), "...");
}

TEST(McCaseGeneration, ASectionThatDoesNotGenerateKeepsItsModelsAndValues) {
  RecordingHost host;
  host.generates = false;
  ASSERT_EQ(GenerateMcCaseCircuits(FourCases(), {"Monte Carlo Case 3"}, "/w/amp.cir", "/tmp/copy.CIR", host),
            0);
  // at() throws when no circuit was opened, where an index would be undefined.
  const CaseCircuit& circuit = host.circuits.at(0);
  EXPECT_EQ(circuit.partModels.at("Q1"), "Q2N");
  EXPECT_TRUE(circuit.values.empty());
  EXPECT_EQ(circuit.models.find(".MODEL"), std::string::npos);
  // The definition is still written; only the model and component changes are held back.
  EXPECT_NE(circuit.models.find(".DEFINE gain 3"), std::string::npos);
}

TEST(McCaseGeneration, ACircuitThatCannotBeOpenedStops) {
  RecordingHost host;
  host.openFails = true;
  EXPECT_EQ(GenerateMcCaseCircuits(FourCases(), {"Monte Carlo Case 1"}, "/w/amp.cir", "/tmp/copy.CIR", host),
            kMsgMcCaseCircuitFailed);
  EXPECT_TRUE(host.circuits.empty());
  // Nothing selected: nothing to open, no error.
  EXPECT_EQ(GenerateMcCaseCircuits(FourCases(), {}, "/w/amp.cir", "/tmp/copy.CIR", host), 0);
}

}  // namespace
}  // namespace orvx

// Circuit generation of the filter designer: the cells of the shipped
// FILTER.BIN drawn and measured, and whole designs generated into a new
// circuit document with the parts of the standard component library.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <complex>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "catalog/component_type.h"
#include "circuit/attributes.h"
#include "circuit/component_def.h"
#include "circuit/component_library.h"
#include "circuit/file/circuit_file.h"
#include "core/files/file_system.h"
#include "core/files/search_paths.h"
#include "core/files/spice_dialect.h"
#include "core/folders/folders.h"
#include "core/numbers/engineering_numbers.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "devices/tests/device_fixture.h"
#include "engine/context/documents.h"
#include "engine/context/measure_statement.h"
#include "engine/context/run_host.h"
#include "engine/context/thread.h"
#include "engine/gen/analysis_statements.h"
#include "engine/gen/expansion.h"
#include "engine/gen/generate.h"
#include "engine/gen/macro_process.h"
#include "engine/gen/model_library_services.h"
#include "engine/spice/model_statement.h"
#include "engine/tests/reference_simulator.h"
#include "engine/tests/solve_fixtures.h"
#include "engine/tests/text_document_fixture.h"
#include "expr/analysis_type.h"
#include "expr/tests/calculator_expressions.h"
#include "tools/filters/cell_library.h"
#include "tools/filters/filter_design.h"
#include "tools/spice_export/export_options.h"
#include "tools/spice_export/export_run.h"
#include "tools/spice_export/netlist_writer.h"

namespace orvx {
namespace {

using testing::ScratchFolder;

// Reads the definitions of a .cmp library: name, type row and pins.
class StandardLibraryReader : public IComponentLibraryFiles {
 public:
  int Load(ComponentLibrary& library, bool, bool) override {
    std::ifstream in(library.header.fileName);
    if (!in) return 1;
    ComponentDef* def = nullptr;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line == "[compdef]") {
        def = library.AddDef();
      } else if (def && line.rfind("Name=", 0) == 0) {
        def->name = line.substr(5);
      } else if (def && line.rfind("Definition=", 0) == 0) {
        def->type = FindDefinitionByName(line.substr(11));
      } else if (def && line.rfind("Pin=\"", 0) == 0) {
        const std::size_t close = line.find('"', 5);
        PinDef pin{line.substr(5, close - 5), "", 0, 0, 'a'};
        std::sscanf(line.c_str() + close + 1, ",%d,%d", &pin.x, &pin.y);
        def->pins.push_back(pin);
      }
    }
    return 0;
  }
  int Save(ComponentLibrary& library, std::uint32_t version) override {
    saved.emplace_back(library.header.fileName, version);
    return 0;
  }
  std::vector<std::pair<std::string, std::uint32_t>> saved;
  std::string ChooseConvertedName(const ComponentLibrary&, const std::string&) override { return {}; }
};

// Saved as a circuit unless a test asks for a macro.
class ActiveFilter : public CFilter {
 public:
  ActiveFilter() { options.saveAs = 1; }
  std::string GetStageCellName(bool zeros, int topology, int type) const override {
    return ActiveStageCellName(zeros, topology, type);
  }
};
class PassiveFilter : public CFilter {
 public:
  PassiveFilter() {
    active = 0;
    options.saveAs = 1;
  }
  std::string GetStageCellName(bool zeros, int form, int type) const override {
    return PassiveStageCellName(zeros, form, type);
  }
};

struct CircuitRelease {
  void operator()(CCTDoc* d) const {
    if (CThread* t = GetDocThread(d)) t->FreeAllObjects();
    delete d;
  }
};
using Circuit = std::unique_ptr<CCTDoc, CircuitRelease>;

// "PART kind value x,y" per component, in list order; wires as "wire".
std::vector<std::string> PartList(CCirThread& c) {
  std::vector<std::string> out;
  for (CNode* n = c.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->kind != kItemComponent) continue;
    auto* part = static_cast<ComponentItem*>(item);
    const int value = GetValueAttributeIndex(part);
    std::string text = std::string(GetAttributeText(item, kAttrIdPart)) + " " +
                       std::to_string(part->definition ? part->definition->type : -1);
    if (value > 0) text += std::string(" ") + GetAttributeText(item, static_cast<AttributeId>(value));
    out.push_back(text);
  }
  return out;
}

double ValueOf(CThread& c, const char* part) {
  const ComponentItem* item = c.FindPartByName(part, -1);
  if (!item) return NAN;
  return ParseNumber(GetAttributeText(item, static_cast<AttributeId>(GetValueAttributeIndex(item))));
}

int CountParts(CThread& c, int type) {
  int n = 0;
  for (CNode* p = c.items.head; p; p = p->next) {
    auto* item = static_cast<DrawingItem*>(p);
    if (item->kind == kItemComponent && static_cast<ComponentItem*>(item)->definition &&
        static_cast<ComponentItem*>(item)->definition->type == type)
      ++n;
  }
  return n;
}


// An AC run of a generated circuit by the program's own engine: the gain
// V(OUT)/V(IN) in dB at each frequency asked for.
class GainPlot : public CG2DDoc {
 public:
  GainPlot() : CG2DDoc(1, 0) {}
  std::string fields[5] = {"", "", "27", "", ""};
  int in = 0, out = 0;
  std::vector<std::pair<double, double>> points;
  // A second pair of nodes measured in the same run (when in2 > 0).
  int in2 = -1, out2 = -1;
  std::vector<std::pair<double, double>> points2;
  std::vector<double> phases;  // of V(OUT)/V(IN), radians
  std::string LimitFieldText(int field) override { return field >= 0 && field < 5 ? fields[field] : ""; }
  int PlotACPoint(CThread* t) override {
    auto v = [&](int node) {
      const std::size_t k = 2 * static_cast<std::size_t>(node);
      return std::complex<double>(t->solution[k], t->solution[k + 1]);
    };
    points.emplace_back(t->ac.frequency, 20 * std::log10(std::abs(v(out)) / std::abs(v(in))));
    if (in2 > 0) points2.emplace_back(t->ac.frequency, 20 * std::log10(std::abs(v(out2)) / std::abs(v(in2))));
    phases.push_back(std::arg(v(out) / v(in)));
    return 0;
  }
};

int NodeOfLabel(CThread& c, const char* name) {
  for (CNode* n = c.gridTexts.head; n; n = n->next) {
    auto* t = static_cast<GridTextItem*>(n);
    if (t->block.text && str_equal_nocase(t->block.text, name) && t->labelNode > 0) return t->labelNode;
  }
  return -1;
}

// Gains in dB of the generated circuit from fmin to fmax, `points` points
// logarithmically, from "In" to "Out"; empty after a failure (reported
// through the test). With `also`, the gains between a second pair of
// labels in the same run.
struct LabelPair {
  const char* in;
  const char* out;
  std::vector<std::pair<double, double>> gains;
};
std::vector<std::pair<double, double>> RunOwnAc(CCTDoc* document, double fmin, double fmax, int points,
                                                std::vector<double>* phases = nullptr, LabelPair* also = nullptr) {
  CThread& c = *GetDocThread(document);
  document->runThreadCount = 1;
  c.numbering.batchMode = 1;
  c.renumberFlag = 1;
  EXPECT_EQ(c.UpDateTheNodes(true, false, 1, -1), 0);
  EXPECT_EQ(generate(c, 0, kGenFromWorker), 0);
  GainPlot plot;
  plot.ownerDoc = document;
  plot.in = NodeOfLabel(c, "In");
  plot.out = NodeOfLabel(c, "Out");
  if (also) {
    plot.in2 = NodeOfLabel(c, also->in);
    plot.out2 = NodeOfLabel(c, also->out);
    EXPECT_GT(plot.in2, 0);
    EXPECT_GT(plot.out2, 0);
  }
  EXPECT_GT(plot.in, 0);
  EXPECT_GT(plot.out, 0);
  if (plot.in <= 0 || plot.out <= 0) return {};
  plot.chosenMethod = 2;
  char range[80];
  std::snprintf(range, sizeof range, "%.17g,%.17g", fmax, fmin);
  plot.fields[0] = range;
  plot.fields[1] = std::to_string(points);
  SetRunDocument(&plot);
  const int rc = plot.ACAnalysis(1);
  SetRunDocument(nullptr);
  plot.ownerDoc = nullptr;
  // The plot goes with this call: the circuit's next run must not find it.
  for (int i = 0; i < document->threadCapacity; ++i)
    if (document->threads && document->threads[i] && document->threads[i]->runPlotDocument == &plot)
      document->threads[i]->runPlotDocument = nullptr;
  EXPECT_EQ(rc, 0);
  if (phases) *phases = plot.phases;
  if (also) also->gains = plot.points2;
  return plot.points;
}

// The circuit exported as SPICE text and run by the reference simulator:
// the gains V(OUT)/V(IN) in dB by frequency, DEC points from fmin to fmax.
// Empty when the simulator is absent (the caller skips).
std::vector<std::pair<double, double>> RunReferenceAc(CThread& c, const std::string& folder, double fmin,
                                                      double fmax, int perDecade) {
  if (!testing::ReferenceSimulatorPresent()) return {};
  SetSpiceExportCircuitSource([&](CThread&) {
    SpiceExportCircuit circuit;
    circuit.limits.fromDocuments = true;
    AnalysisStatementLimits& ac = circuit.limits.documents[1];
    ac.limits[kAcFRange] = std::to_string(fmax) + "," + std::to_string(fmin);
    // The window's points over the whole range: perDecade to each decade.
    char points[40];
    std::snprintf(points, sizeof points, "%.17g", perDecade * std::log10(fmax / fmin) + 1);
    ac.limits[kAcNPts] = points;
    ac.acStepKind = 2;
    return circuit;
  });
  SpiceExportOptions options;
  SetSpiceExportStartupDefaults(options);
  options.SpiceType = kPSpice;  // model before value: the order the reference reads
  options.AC = 1;
  const std::string path = folder + "/filter.ckt";
  const int rc = RunSpiceExport(c, options, path, "filter.cir");
  SetSpiceExportCircuitSource(nullptr);
  EXPECT_EQ(rc, 0);
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string text = buffer.str();
  // The program's master model library is not the reference's.
  const std::size_t lib = text.find(".LIB \"NOM.LIB\"");
  if (lib != std::string::npos) text.erase(lib, text.find('\n', lib) - lib);
  // What SPICE has no element for, stated in the deck: the animated test
  // switch in its DOWN state joins its common pin to the step source, and
  // the level-1 op-amp model is a voltage-controlled source of gain A with
  // the output resistance RoutAC.
  const std::size_t nodes = text.find("* Nodes: ");
  EXPECT_NE(nodes, std::string::npos) << text;
  if (nodes == std::string::npos) return {};
  char a[32] = "", b[32] = "", common[32] = "";
  std::sscanf(text.c_str() + nodes, "* Nodes: %31s %31s %31s", a, b, common);
  std::string variant = "* The DOWN switch as a closed contact\nRSWITCH " + std::string(common) + " " + b + " 1m\n";
  if (text.find(" OPA1\r\n") != std::string::npos)
    variant +=
        "* The level-1 op-amp OPA1 (A=1E8, RoutAC=.5m)\n"
        ".SUBCKT OPA1 inp inm vee out vcc\nE1 int 0 inp inm 1E8\nROUT int out .5m\n.ENDS\n";
  // The unit models RM1, CM1 and IM1 (R=1, C=1, L=1: the value as given)
  // in the reference's own model types.
  variant += "* The unit models as the reference's R, C and L models\n";
  const std::pair<const char*, const char*> models[] = {
      {".MODEL RM1 RES R=1 ", ".MODEL RM1 R\n"}, {".MODEL CM1 CAP C=1 ", ".MODEL CM1 C\n"}, {".MODEL IM1 IND L=1 ", ".MODEL IM1 L\n"}};
  for (const auto& [ours, theirs] : models) {
    const std::size_t at = text.find(ours);
    if (at == std::string::npos) continue;
    text.insert(at, "*");
    variant += theirs;
  }
  const std::size_t end = text.rfind(".END");
  EXPECT_NE(end, std::string::npos);
  if (end == std::string::npos) return {};
  text.insert(end, variant);
  std::vector<std::pair<double, double>> gains;
  for (const auto& point : testing::RunReferenceSimulatorPoints(text)) {
    auto v = [&](const char* node) {
      const std::string name = std::string("v(") + node + ")";
      return std::abs(std::complex<double>(point.at(name), point.at("im:" + name)));
    };
    gains.emplace_back(point.at("frequency"), 20 * std::log10(v("out") / v("in")));
  }
  EXPECT_FALSE(gains.empty()) << text;
  return gains;
}

// The gains follow the Butterworth low-pass of order n and cut-off fc
// (|H|² = 1/(1 + (f/fc)^2n)), offset by the designed gain: within 0.1 dB
// up to the cut-off, and at least as steep beyond it to 2fc.
void ExpectButterworth(const std::vector<std::pair<double, double>>& gains, double fc, int n, double offsetDb) {
  ASSERT_FALSE(gains.empty());
  for (const auto& [f, db] : gains) {
    const double design = offsetDb - 10 * std::log10(1 + std::pow(f / fc, 2 * n));
    if (f <= fc * (1 + 1e-9))
      EXPECT_NEAR(db, design, 0.1) << f << " Hz";
    else if (f <= 2 * fc) {
      EXPECT_LT(db, design + 0.1) << f << " Hz";
    }
  }
}

class FilterCircuit : public ::testing::Test {
 protected:
  void SetUp() override {
    Services::SetMessages(&messages);
    host.mainWindow = true;
    Services::SetReportHost(&host);
    Services::SetExpressions(&expressions);
    InstallExpansionHandlers();
    InstallMeasurementPasses();
    InstallDeviceFamilies();
    InstallMacroProcessing();
    SetGenerationServices(&modelReading);
    // An empty default model library: the circuit brings its own models.
    dir.Write("NOM.LIB", "* empty\n");
    SetPathSetting(kPathLibrary, dir.Path(""));
    SetComponentLibraryFiles(&reader);
    const int library = AddComponentLibrary(ORVX_STANDARD_CMP);
    ASSERT_GE(library, 0);
    ASSERT_EQ(reader.Load(*GetComponentLibrary(library), false, false), 0);
    std::string line = "/ROOT:" + dir.Path("root");
    ASSERT_EQ(SetProgramFolders(&line), 0);
  }
  void TearDown() override {
    RemoveAllLibraries();
    SetGenerationServices(nullptr);
    SetComponentLibraryFiles(nullptr);
  }
  ScopedServicesReset reset;
  doubles::RecordingMessages messages;
  doubles::RecordingReportHost host;
  testing_doubles::CalculatorExpressions expressions;
  StandardLibraryReader reader;
  testing_support::ModelReading modelReading;
  ScratchFolder dir;
};

// The standard library holds every kind a generated circuit places.
TEST_F(FilterCircuit, StandardLibraryHasTheKindsTheGenerationPlaces) {
  for (int kind : {1, 2, 3, 4, 13, 18, 19, 22, 23, 138})
    EXPECT_NE(FindDefinitionByKind(kind), nullptr) << "kind " << kind;
}

// The shipped cells: every part name selects a group, every cell has its
// terminals, and drawing shifts the cell so that its left edge is at 96.
TEST_F(FilterCircuit, ShippedCellsDrawWithTheirTerminals) {
  ActiveFilter f;
  ASSERT_EQ(f.LoadCellLibrary(), 0) << f.cells.error;
  f.LookUpDefinitions();
  for (const char* name : {"LS", "HS", "PS", "LT", "PT", "LK", "HK", "PK", "LF", "RFE", "LM", "HM", "PM", "lodd1", "HODD1", "HODD2", "LODD2", "GADJ", "LX", "LXE", "P_LS", "P_LS_E", "P_LD", "P_LD_E", "P_HS",
                           "P_HS_E", "P_HD", "P_HD_E", "P_PS", "P_PS_E", "P_PD", "P_PD_E", "P_NS", "P_NS_E", "P_ND",
                           "P_ND_E", "P_L_E_S", "P_L_E_D_E", "P_P_E_S", "P_N_E_D", "LA", "PA", "RA", "AA", "PD", "AD",
                           "RS", "LSE", "HSE", "PSE", "RSE", "RME", "AM", "RT", "AT", "RK"}) {
    SCOPED_TRACE(name);
    int box[4], in[2] = {-1, -1}, out[2] = {-1, -1};
    Circuit cell(f.LoadCell(name, box, in, out));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(box[0], 96);
    EXPECT_EQ(in[0], 96);
    EXPECT_EQ(out[0], box[2]);  // the output is the right edge: the next cell starts there
    for (CNode* n = GetDocThread(cell.get())->items.head; n; n = n->next) {
      auto* item = static_cast<DrawingItem*>(n);
      if (item->kind != kItemComponent) continue;
      auto* part = static_cast<ComponentItem*>(item);
      ASSERT_NE(part->definition, nullptr);
      const int type = part->definition->type;
      const char* partName = GetAttributeText(item, kAttrIdPart);
      if (type == kRowResistor || type == kRowCapacitor || type == kRowInductor) {
        EXPECT_TRUE(partName[0] == "??RLC"[type] && partName[1] >= '1' && partName[1] <= '9') << partName;
      }
      if (type == kRowGround) {
        EXPECT_EQ(FindAttribute(item, kAttrIdPart), nullptr);
      }
    }
  }
  EXPECT_EQ(f.DrawCell("NOSUCH"), nullptr);
}

TEST_F(FilterCircuit, ActiveLowPassIsTwoSallenKeyStagesWithShortedGainNetworks) {
  ActiveFilter f;
  // The design's polynomial texts are for the program's own plots; the
  // reference simulator has no Laplace variable S to read them with.
  f.options.savePolynomialText = 0;
  std::strcpy(f.spec.opampModel, "OPA1");
  ASSERT_EQ(f.ProcessFilter2(1), 0);
  ASSERT_EQ(f.order, 4);
  Circuit circuit(f.TakeGeneratedCircuit());
  ASSERT_NE(circuit, nullptr);
  CThread& c = *GetDocThread(circuit.get());
  for (const std::string& line : PartList(c)) std::printf("%s\n", line.c_str());
  // Unity gain: R3 (OPEN) is gone, R4 (SHORT) is a wire; R1, R2 and two
  // capacitors per stage.
  EXPECT_EQ(CountParts(c, kRowResistor), 4);
  EXPECT_EQ(CountParts(c, kRowCapacitor), 4);
  EXPECT_EQ(CountParts(c, 19), 2);
  EXPECT_EQ(CountParts(c, 1), 2);
  // The grounds of the removed R3s went with them: two capacitors, two
  // supplies, two sources.
  EXPECT_EQ(CountParts(c, kRowGround), 6);
  EXPECT_NEAR(ValueOf(c, "R1"), f.R[0][1], 1e-5 * f.R[0][1]);  // five digits
  // The analyses: AC from 0.1 to 100 times the design frequency on a
  // logarithmic sweep with the gain row and the requirement mask, transient
  // over ten periods.
  const CFilter::AnalysisSetup& setup = f.generatedAnalyses;
  EXPECT_EQ(setup.acRange, "100000,100");
  EXPECT_EQ(setup.acSweepType, 2);
  ASSERT_FALSE(setup.acRows.empty());
  EXPECT_EQ(setup.acRows[0].y, "DB(V(OUT))");
  EXPECT_EQ(setup.mask.size(), 9u);
  EXPECT_EQ(setup.transientRange, "0.01");
  ASSERT_EQ(setup.transientRows.size(), 2u);

  // Saved as a circuit file and read back: the same parts with the same
  // values.
  const std::string path = dir.Path("lowpass.cir");
  ASSERT_EQ(SaveFilterCircuit(circuit.get(), path.c_str()), 0);
  int rc = -1;
  std::unique_ptr<CCirDoc> saved(OpenCircuitDocument(path.c_str(), 0, &rc));
  ASSERT_NE(saved, nullptr) << rc;
  EXPECT_EQ(PartList(saved->circuit), PartList(c));

  ExpectButterworth(RunOwnAc(circuit.get(), 100, 10000, 21), 1000, 4, 0);
  for (const auto& e : host.errorWindow) ADD_FAILURE() << e.text;
  ExpectButterworth(RunReferenceAc(c, dir.Path(""), 100, 10000, 10), 1000, 4, 0);
}

TEST_F(FilterCircuit, PassiveLowPassHasItsTerminations) {
  PassiveFilter f;
  f.options.savePolynomialText = 0;
  ASSERT_EQ(f.ProcessFilter2(1), 0);
  Circuit circuit(f.TakeGeneratedCircuit());
  ASSERT_NE(circuit, nullptr);
  CThread& c = *GetDocThread(circuit.get());
  for (const std::string& line : PartList(c)) std::printf("%s\n", line.c_str());
  EXPECT_EQ(CountParts(c, kRowInductor), 2);
  EXPECT_EQ(CountParts(c, kRowCapacitor), 2);
  EXPECT_DOUBLE_EQ(ValueOf(c, "RS"), 50);
  EXPECT_DOUBLE_EQ(ValueOf(c, "RL"), 50);
  ASSERT_FALSE(f.generatedAnalyses.acRows.empty());
  EXPECT_EQ(f.generatedAnalyses.acRows[0].y, "DB(2*V(OUT))");  // the ladder passes half
  // Between equal terminations the ladder passes half the source voltage.
  ExpectButterworth(RunOwnAc(circuit.get(), 100, 10000, 21), 1000, 4, -20 * std::log10(2.0));
  for (const auto& e : host.errorWindow) ADD_FAILURE() << e.text;
  ExpectButterworth(RunReferenceAc(c, dir.Path(""), 100, 10000, 10), 1000, 4, -20 * std::log10(2.0));
}

// The design's own response: the product text of a ".define" (numbers, U,
// + - * / and parentheses, one factor a line) at U = j·f/fd.
class ResponseText {
 public:
  ResponseText(const std::string& definition, double fd) : fd_(fd) {
    const std::size_t body = definition.find('\n');
    text_ = body == std::string::npos ? "" : definition.substr(body + 1);
    for (char& ch : text_)
      if (ch == '\r' || ch == '\n') ch = ' ';
  }
  double GainDb(double f) {
    u_ = std::complex<double>(0, f / fd_);
    pos_ = 0;
    return 20 * std::log10(std::abs(Sum()));
  }

 private:
  using C = std::complex<double>;
  void Blanks() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  }
  C Sum() {
    C v = Product();
    for (Blanks(); pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-'); Blanks()) {
      const char op = text_[pos_++];
      const C w = Product();
      v = op == '+' ? v + w : v - w;
    }
    return v;
  }
  C Product() {
    C v = Atom();
    for (Blanks(); pos_ < text_.size() && (text_[pos_] == '*' || text_[pos_] == '/'); Blanks()) {
      const char op = text_[pos_++];
      Blanks();
      if (pos_ >= text_.size()) break;  // a trailing "*" ends the last factor
      const C w = Atom();
      v = op == '*' ? v * w : v / w;
    }
    return v;
  }
  C Atom() {
    Blanks();
    if (text_[pos_] == '(') {
      ++pos_;
      const C v = Sum();
      Blanks();
      ++pos_;  // ')'
      return v;
    }
    if (text_[pos_] == 'U') {
      ++pos_;
      return u_;
    }
    char* end = nullptr;
    const double v = std::strtod(text_.c_str() + pos_, &end);
    pos_ = static_cast<std::size_t>(end - text_.c_str());
    return v;
  }
  std::string text_;
  double fd_;
  C u_;
  std::size_t pos_ = 0;
};

// Within 0.1 dB of the design in the pass band (between the edges, or for
// a notch outside them); elsewhere, where the design is down by more than
// 20 dB, the circuit is too.
void ExpectDesign(const std::vector<std::pair<double, double>>& gains, ResponseText& design, double passLow,
                  double passHigh, bool notch = false, double offsetDb = 0) {
  ASSERT_FALSE(gains.empty());
  for (const auto& [f, db] : gains) {
    const double want = design.GainDb(f) + offsetDb;
    if ((f >= passLow && f <= passHigh) != notch)
      EXPECT_NEAR(db, want, 0.1) << f << " Hz";
    else if (want < -20) {
      EXPECT_LT(db, -19.9) << f << " Hz";
    }
  }
}

// Every stage a Tow-Thomas 2 biquad.
void AllTowThomas2(CFilter& f) {
  for (auto& byResponse : f.spec.topology)
    for (auto& stages : byResponse)
      for (int& t : stages) t = kTowThomas2;
}

// Elliptic band-passes of Tow-Thomas 2 sections: an even order ends in the
// gain adjustment, an odd one in the multiple-feedback band-pass.
TEST_F(FilterCircuit, EllipticBandPassOfTowThomasStages) {
  for (const int order : {4, 3}) {
    SCOPED_TRACE(order);
    ActiveFilter f;
    f.options.savePolynomialText = 0;
    std::strcpy(f.spec.opampModel, "OPA1");
    AllTowThomas2(f);
    f.spec.filterType = kBandPass;
    f.spec.response = kElliptic;
    f.spec.mode[kBandPass] = 2;
    f.spec.bnOrder = order;
    f.spec.bnRipple = 1;
    ASSERT_EQ(f.ProcessFilter2(1), 0);
    Circuit circuit(f.TakeGeneratedCircuit());
    ASSERT_NE(circuit, nullptr);
    CThread& c = *GetDocThread(circuit.get());
    for (const std::string& line : PartList(c)) std::printf("%s\n", line.c_str());
    ResponseText design(f.transformedDefinition, f.designFrequency);
    const double* edges = FilterDesignBandEdges();
    ExpectDesign(RunOwnAc(circuit.get(), 800, 1250, 81), design, edges[0], edges[1]);
    for (const auto& e : host.errorWindow) ADD_FAILURE() << e.text;
    host.errorWindow.clear();
    ExpectDesign(RunReferenceAc(c, dir.Path(""), 800, 1250, 200), design, edges[0], edges[1]);
  }
}

TEST_F(FilterCircuit, NotchOfTowThomasStages) {
  ActiveFilter f;
  f.options.savePolynomialText = 0;
  std::strcpy(f.spec.opampModel, "OPA1");
  AllTowThomas2(f);
  f.spec.filterType = kNotch;
  ASSERT_EQ(f.ProcessFilter2(1), 0);
  Circuit circuit(f.TakeGeneratedCircuit());
  ASSERT_NE(circuit, nullptr);
  CThread& c = *GetDocThread(circuit.get());
  for (const std::string& line : PartList(c)) std::printf("%s\n", line.c_str());
  ResponseText design(f.transformedDefinition, f.designFrequency);
  const double low = f.spec.notch.lowerPass, high = f.spec.notch.upperPass;
  ASSERT_LT(low, high);
  ExpectDesign(RunOwnAc(circuit.get(), 500, 2000, 61), design, low, high, true);
  for (const auto& e : host.errorWindow) ADD_FAILURE() << e.text;
  ExpectDesign(RunReferenceAc(c, dir.Path(""), 500, 2000, 100), design, low, high, true);
}

// The default active high-pass: two Sallen-Key sections of unity gain.
TEST_F(FilterCircuit, ActiveHighPassOfSallenKeySections) {
  ActiveFilter f;
  f.options.savePolynomialText = 0;
  std::strcpy(f.spec.opampModel, "OPA1");
  f.spec.filterType = kHighPass;
  ASSERT_EQ(f.ProcessFilter2(1), 0);
  Circuit circuit(f.TakeGeneratedCircuit());
  ASSERT_NE(circuit, nullptr);
  CThread& c = *GetDocThread(circuit.get());
  EXPECT_EQ(CountParts(c, kRowCapacitor), 4);
  EXPECT_EQ(CountParts(c, kRowResistor), 4);
  ResponseText design(f.transformedDefinition, f.designFrequency);
  const double edge = f.spec.highPass.passEdge;
  ExpectDesign(RunOwnAc(circuit.get(), 200, 20000, 41), design, edge, 1e12);
  for (const auto& e : host.errorWindow) ADD_FAILURE() << e.text;
  ExpectDesign(RunReferenceAc(c, dir.Path(""), 200, 20000, 20), design, edge, 1e12);
}

// Multiple-feedback sections of the default low-pass, high-pass and
// band-pass designs.
TEST_F(FilterCircuit, MultipleFeedbackSections) {
  for (const int type : {kLowPass, kHighPass, kBandPass}) {
    SCOPED_TRACE(::testing::Message() << "type " << type);
    ActiveFilter f;
    f.options.savePolynomialText = 0;
    std::strcpy(f.spec.opampModel, "OPA1");
    for (auto& byResponse : f.spec.topology)
      for (auto& stages : byResponse)
        for (int& t : stages) t = kMultipleFeedback;
    f.spec.filterType = type;
    ASSERT_EQ(f.ProcessFilter2(1), 0);
    Circuit circuit(f.TakeGeneratedCircuit());
    ASSERT_NE(circuit, nullptr);
    CThread& c = *GetDocThread(circuit.get());
    ResponseText design(type == kLowPass ? f.lowPassDefinition : f.transformedDefinition, f.designFrequency);
    double low = 0, high = f.spec.lowPass.passEdge;
    if (type == kHighPass) low = f.spec.highPass.passEdge, high = 1e12;
    if (type == kBandPass) low = f.spec.bandPass.lowerPass, high = f.spec.bandPass.upperPass;
    ExpectDesign(RunOwnAc(circuit.get(), 200, 5000, 61), design, low, high);
    for (const auto& e : host.errorWindow) ADD_FAILURE() << e.text;
    host.errorWindow.clear();
    ExpectDesign(RunReferenceAc(c, dir.Path(""), 200, 5000, 40), design, low, high);
  }
}

// The default designs of the other section topologies: every stage of the
// one topology, against the design's own response.
TEST_F(FilterCircuit, SectionsOfEachTopology) {
  struct Case {
    int topology, type;
    bool elliptic = false;
    double bandGainDb = 0;
    int bandOrder = 0;   // band-pass and notch designed by order, not by their edges
    int delayOrder = 0;  // the default when 0
  } cases[] = {{kSallenKey, kBandPass},   {kTowThomas, kLowPass},    {kTowThomas, kBandPass},
               {kKHN, kLowPass},          {kKHN, kHighPass},         {kKHN, kBandPass},
               {kFleischerTow, kLowPass}, {kFleischerTow, kHighPass}, {kFleischerTow, kBandPass},
               {kFleischerTow, kNotch},   {kFleischerTow, kLowPass, true}, {kFleischerTow, kDelay},
               {kAckerMossberg, kLowPass}, {kAckerMossberg, kBandPass}, {kAckerMossberg, kNotch},
               {kAckerMossberg, kNotch, false, 0, 3},
               {kAckerMossberg, kDelay},  {kDABP, kBandPass},        {kDABP, kBandPass, false, -20},
               {kDABP, kDelay},
               {kSallenKey, kNotch},      {kTowThomas, kNotch},      {kSallenKey, kLowPass, true},
               {kSallenKey, kHighPass, true}, {kTowThomas, kDelay, false, 0, 0, 4},
               {kMultipleFeedback, kDelay},   {kMultipleFeedback, kDelay, false, 0, 0, 2}, {kKHN, kNotch}};
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "topology " << k.topology << " type " << k.type << " elliptic "
                                      << k.elliptic << " delay order " << k.delayOrder);
    ActiveFilter f;
    f.options.savePolynomialText = 0;
    std::strcpy(f.spec.opampModel, "OPA1");
    for (auto& byResponse : f.spec.topology)
      for (auto& stages : byResponse)
        for (int& t : stages) t = k.topology;
    f.spec.filterType = k.type;
    f.spec.bandPass.gain = k.bandGainDb;
    if (k.bandOrder) {
      f.spec.mode[k.type] = 2;
      f.spec.bnOrder = k.bandOrder;
    }
    if (k.elliptic) {
      f.spec.response = kElliptic;
      f.spec.mode[k.type] = 2;
      f.spec.lhOrder = 4;
      f.spec.lhRipple = 1;
    }
    if (k.delayOrder) f.spec.delayOrder = k.delayOrder;
    ASSERT_EQ(f.ProcessFilter2(1), 0);
    Circuit circuit(f.TakeGeneratedCircuit());
    ASSERT_NE(circuit, nullptr);
    CThread& c = *GetDocThread(circuit.get());
    ResponseText design(k.type == kLowPass ? f.lowPassDefinition : f.transformedDefinition, f.designFrequency);
    double low = 0, high = k.elliptic ? f.spec.lhCutoff : f.spec.lowPass.passEdge;
    if (k.type == kHighPass) low = k.elliptic ? f.spec.lhCutoff : f.spec.highPass.passEdge, high = 1e12;
    if (k.type == kBandPass) low = f.spec.bandPass.lowerPass, high = f.spec.bandPass.upperPass;
    if (k.type == kNotch) low = f.spec.notch.lowerPass, high = f.spec.notch.upperPass;
    if (k.bandOrder) low = FilterDesignBandEdges()[0], high = FilterDesignBandEdges()[1];
    const bool notch = k.type == kNotch;
    if (k.type == kDelay) {
      // An all-pass: the designed gain at every frequency, and well below
      // its band the phase lag of the designed delay.
      std::vector<double> phases;
      const auto own = RunOwnAc(circuit.get(), 10, 5000, 61, &phases);
      ASSERT_FALSE(phases.empty());
      // Every section delays by the designed time.
      const int sections = f.spec.delayOrder / 2;
      const double lag = 2 * std::acos(-1.0) * own.front().first * f.spec.delaySeconds * sections;
      // (The section inverts: the lag is counted from 0 or from pi.)
      EXPECT_NEAR(std::fabs(std::remainder(phases.front(), std::acos(-1.0))), lag, 0.05 * lag);
      for (const auto& gains : {own, RunReferenceAc(c, dir.Path(""), 10, 5000, 40)})
        for (const auto& [frequency, db] : gains) EXPECT_NEAR(db, f.spec.delayGain, 0.1) << frequency << " Hz";
      for (const auto& e : host.errorWindow) ADD_FAILURE() << e.text;
      host.errorWindow.clear();
      continue;
    }
    ExpectDesign(RunOwnAc(circuit.get(), 200, 5000, 61), design, low, high, notch);
    for (const auto& e : host.errorWindow) ADD_FAILURE() << e.text;
    host.errorWindow.clear();
    ExpectDesign(RunReferenceAc(c, dir.Path(""), 200, 5000, 40), design, low, high, notch);
  }
}

// Band-pass and notch designs by order. Elliptic ones of Sallen-Key
// sections with zeros: the even orders end in the gain adjustment, the odd
// notch in the multiple-feedback notch of its real pole. Odd Tow-Thomas and
// KHN notches: the last section, centred on the notch, has no offset path.
TEST_F(FilterCircuit, BandPassAndNotchByOrder) {
  struct Case {
    int type, order, response, topology;
  } cases[] = {{kBandPass, 4, kElliptic, kSallenKey},
               {kNotch, 4, kElliptic, kSallenKey},
               {kNotch, 3, kElliptic, kSallenKey},
               {kNotch, 3, kButterworth, kTowThomas},
               {kNotch, 3, kButterworth, kKHN}};
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << k.type << " order " << k.order << " topology "
                                      << k.topology);
    ActiveFilter f;
    f.options.savePolynomialText = 0;
    std::strcpy(f.spec.opampModel, "OPA1");
    for (auto& byResponse : f.spec.topology)
      for (auto& stages : byResponse)
        for (int& t : stages) t = k.topology;
    f.spec.filterType = k.type;
    f.spec.response = k.response;
    f.spec.mode[k.type] = 2;
    f.spec.bnOrder = k.order;
    f.spec.bnRipple = 1;
    ASSERT_EQ(f.ProcessFilter2(1), 0);
    Circuit circuit(f.TakeGeneratedCircuit());
    ASSERT_NE(circuit, nullptr);
    CThread& c = *GetDocThread(circuit.get());
    ResponseText design(f.transformedDefinition, f.designFrequency);
    const double* edges = FilterDesignBandEdges();
    const bool notch = k.type == kNotch;
    ExpectDesign(RunOwnAc(circuit.get(), 500, 2000, 61), design, edges[0], edges[1], notch);
    for (const auto& e : host.errorWindow) ADD_FAILURE() << e.text;
    host.errorWindow.clear();
    ExpectDesign(RunReferenceAc(c, dir.Path(""), 500, 2000, 100), design, edges[0], edges[1], notch);
  }
}

// Odd orders and responses with zeros: a third-order Butterworth low-pass
// ends in the first-order stage, an elliptic one of order 4 in the gain
// adjustment stage after its Tow-Thomas 2 sections.
TEST_F(FilterCircuit, ActiveLowPassFirstOrderAndGainAdjustStages) {
  struct Case {
    int response, order;
    bool towThomas;
    const char* lastCell;
  } cases[] = {{kButterworth, 3, false, "LODD1"}, {kElliptic, 4, true, "GADJ"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.lastCell);
    ActiveFilter f;
    f.options.savePolynomialText = 0;
    std::strcpy(f.spec.opampModel, "OPA1");
    if (k.towThomas) AllTowThomas2(f);
    f.spec.response = k.response;
    f.spec.mode[kLowPass] = 2;
    f.spec.lhOrder = k.order;
    f.spec.lhRipple = 1;
    f.spec.lhGain = 6;
    ASSERT_EQ(f.ProcessFilter2(1), 0);
    Circuit circuit(f.TakeGeneratedCircuit());
    ASSERT_NE(circuit, nullptr);
    CThread& c = *GetDocThread(circuit.get());
    EXPECT_EQ(CountParts(c, 19), k.towThomas ? 3 * 2 + 1 : 1 + 1);
    // The response text carries the 6 dB of gain.
    ResponseText design(f.lowPassDefinition, f.designFrequency);
    EXPECT_NEAR(design.GainDb(1), 6, 0.01 + (k.response == kElliptic ? 1 : 0));
    ExpectDesign(RunOwnAc(circuit.get(), 100, 10000, 41), design, 0, f.spec.lhCutoff);
    for (const auto& e : host.errorWindow) ADD_FAILURE() << e.text;
    host.errorWindow.clear();
    ExpectDesign(RunReferenceAc(c, dir.Path(""), 100, 10000, 20), design, 0, f.spec.lhCutoff);
  }
}

// The other first-order stage forms of third-order Butterworth designs.
TEST_F(FilterCircuit, FirstOrderStageForms) {
  struct Case {
    int type, form;
  } cases[] = {{kLowPass, 1}, {kLowPass, 2}, {kHighPass, 0}, {kHighPass, 1}, {kHighPass, 2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << k.type << " form " << k.form);
    ActiveFilter f;
    f.options.savePolynomialText = 0;
    std::strcpy(f.spec.opampModel, "OPA1");
    f.spec.filterType = k.type;
    f.spec.mode[k.type] = 2;
    f.spec.lhOrder = 3;
    (k.type == kHighPass ? f.spec.oddHighPassStage : f.spec.oddLowPassStage) = k.form;
    ASSERT_EQ(f.ProcessFilter2(1), 0);
    Circuit circuit(f.TakeGeneratedCircuit());
    ASSERT_NE(circuit, nullptr);
    CThread& c = *GetDocThread(circuit.get());
    EXPECT_EQ(CountParts(c, 19), 2);
    const bool high = k.type == kHighPass;
    ResponseText design(high ? f.transformedDefinition : f.lowPassDefinition, f.designFrequency);
    const double low = high ? f.spec.lhCutoff : 0, top = high ? 1e12 : f.spec.lhCutoff;
    ExpectDesign(RunOwnAc(circuit.get(), 100, 10000, 41), design, low, top);
    for (const auto& e : host.errorWindow) ADD_FAILURE() << e.text;
    host.errorWindow.clear();
    ExpectDesign(RunReferenceAc(c, dir.Path(""), 100, 10000, 20), design, low, top);
  }
}

// A stage whose cell the library does not hold ends the generation with
// the cell's name reported; no circuit is left behind.
TEST_F(FilterCircuit, UnknownCellFailsTheStage) {
  struct Missing : ActiveFilter {
    std::string GetStageCellName(bool, int, int) const override { return "NOSUCH"; }
  } f;
  EXPECT_EQ(f.ProcessFilter2(1), kFilterFailed);
  EXPECT_EQ(f.TakeGeneratedCircuit(), nullptr);
  std::string reported;
  for (const auto& e : host.errorWindow) reported += e.text;
  for (const auto& d : host.dialogs) reported += d.text + d.formattedText;
  for (const auto& m : messages.messages) reported += m.text;
  EXPECT_NE(reported.find("NOSUCH"), std::string::npos) << reported;
}

// The passive ladders of the other filter types, odd orders ending in their
// end cells, against the design's own response (less the 6 dB of the equal
// terminations).
TEST_F(FilterCircuit, PassiveLaddersOfEveryType) {
  struct Case {
    int type, form;
  } cases[] = {{kHighPass, 0}, {kHighPass, 1}, {kBandPass, 0}, {kBandPass, 1}, {kNotch, 0}, {kNotch, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << k.type << " form " << k.form);
    PassiveFilter f;
    f.options.savePolynomialText = 0;
    f.spec.filterType = k.type;
    f.spec.ladderForm = k.form;
    ASSERT_EQ(f.ProcessFilter2(1), 0);
    Circuit circuit(f.TakeGeneratedCircuit());
    ASSERT_NE(circuit, nullptr);
    CThread& c = *GetDocThread(circuit.get());
    ResponseText design(f.transformedDefinition, f.designFrequency);
    double low = f.spec.highPass.passEdge, high = 1e12;
    if (k.type == kBandPass) low = f.spec.bandPass.lowerPass, high = f.spec.bandPass.upperPass;
    if (k.type == kNotch) low = f.spec.notch.lowerPass, high = f.spec.notch.upperPass;
    const double half = -20 * std::log10(2.0);
    ExpectDesign(RunOwnAc(circuit.get(), 200, 5000, 41), design, low, high, k.type == kNotch, half);
    for (const auto& e : host.errorWindow) ADD_FAILURE() << e.text;
    host.errorWindow.clear();
    ExpectDesign(RunReferenceAc(c, dir.Path(""), 200, 5000, 30), design, low, high, k.type == kNotch, half);
  }
}

// Elliptic ladders of every type in both forms, by order: the series tanks
// (or, in the dual, the shunt series circuits) that place the zeros, odd
// orders ending in their end cells.
TEST_F(FilterCircuit, PassiveEllipticLadders) {
  struct Case {
    int type, form, order;
  } cases[] = {{kLowPass, 0, 3}, {kLowPass, 1, 3}, {kLowPass, 0, 5}, {kHighPass, 0, 3}, {kHighPass, 1, 3},
               {kBandPass, 0, 3}, {kBandPass, 1, 3}, {kNotch, 0, 3},   {kNotch, 1, 3}};
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << k.type << " form " << k.form << " order " << k.order);
    PassiveFilter f;
    f.options.savePolynomialText = 0;
    f.spec.filterType = k.type;
    f.spec.ladderForm = k.form;
    f.spec.response = kElliptic;
    f.spec.mode[k.type] = 2;
    f.spec.lhOrder = f.spec.bnOrder = k.order;
    f.spec.lhRipple = f.spec.bnRipple = 0.5;
    ASSERT_EQ(f.ProcessFilter2(1), 0);
    Circuit circuit(f.TakeGeneratedCircuit());
    ASSERT_NE(circuit, nullptr);
    CThread& c = *GetDocThread(circuit.get());
    const bool narrow = k.type == kBandPass || k.type == kNotch;
    ResponseText design(k.type == kLowPass ? f.lowPassDefinition : f.transformedDefinition, f.designFrequency);
    double low = 0, high = f.spec.lhCutoff;
    if (k.type == kHighPass) low = f.spec.lhCutoff, high = 1e12;
    if (narrow) low = FilterDesignBandEdges()[0], high = FilterDesignBandEdges()[1];
    const double from = narrow ? 800 : 200, to = narrow ? 1250 : 5000;
    const double half = -20 * std::log10(2.0);
    ExpectDesign(RunOwnAc(circuit.get(), from, to, 61), design, low, high, k.type == kNotch, half);
    for (const auto& e : host.errorWindow) ADD_FAILURE() << e.text;
    host.errorWindow.clear();
    ExpectDesign(RunReferenceAc(c, dir.Path(""), from, to, narrow ? 200 : 30), design, low, high, k.type == kNotch,
                 half);
  }
}

// Saved as a macro: the stages go into the macro file, the test circuit
// places the macro through a new definition in Filter.cmp, and an existing
// file is replaced only after a Yes.
TEST_F(FilterCircuit, MacroGenerationWritesTheMacroAndItsDefinition) {
  ActiveFilter f;
  f.options.savePolynomialText = 0;
  f.options.saveAs = 2;
  f.options.macroName = "LowPass";
  std::strcpy(f.spec.opampModel, "OPA1");
  ASSERT_EQ(f.ProcessFilter2(1), 0);
  const std::string path = dir.Path("LowPass.MAC");  // the first library folder
  Circuit outer(f.TakeGeneratedCircuit());
  ASSERT_NE(outer, nullptr);
  CThread& c = *GetDocThread(outer.get());
  // The test circuit: the switch and the two sources around the macro.
  EXPECT_EQ(CountParts(c, 138), 1);
  EXPECT_EQ(CountParts(c, 13), 2);
  EXPECT_EQ(CountParts(c, 19), 0);
  const ComponentItem* macro = nullptr;
  for (CNode* n = c.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->kind == kItemComponent && static_cast<ComponentItem*>(item)->definition &&
        static_cast<ComponentItem*>(item)->definition->type == kRowMacro)
      macro = static_cast<ComponentItem*>(item);
  }
  ASSERT_NE(macro, nullptr);
  EXPECT_EQ(macro->x, 120);
  EXPECT_EQ(macro->y, 80);
  EXPECT_EQ(std::string(GetAttributeText(macro, kAttrIdFile)), path);
  // The definition: kind 22, "IN" (0,4) and "OUT" (20,4), the automatic
  // shape, group "Filters"; the library saved in format 10.0.
  const ComponentDef* def = macro->definition;
  EXPECT_EQ(def->name, "LowPass");
  ASSERT_EQ(def->pins.size(), 2u);
  EXPECT_EQ(def->pins[0].name, "IN");
  EXPECT_EQ(def->pins[0].x, 0);
  EXPECT_EQ(def->pins[0].y, 4);
  EXPECT_EQ(def->pins[1].name, "OUT");
  EXPECT_EQ(def->pins[1].x, 20);
  EXPECT_EQ(def->pins[1].y, 4);
  EXPECT_EQ(def->shapeName, "AutoMacro");
  ComponentLibrary* library = FindLibraryOfComponent(def);
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(library->header.fileName, dir.Path("Filter.cmp"));  // the user's, not the program's
  const ComponentGroup* group = library->GroupOf(def);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->text, "Filters");
  ASSERT_EQ(reader.saved.size(), 1u);
  EXPECT_EQ(reader.saved[0].second, 0xa0000u);

  // The macro file holds the stages and reads back.
  int rc = -1;
  std::unique_ptr<CCirDoc> saved(OpenCircuitDocument(path.c_str(), 0, &rc));
  ASSERT_NE(saved, nullptr) << rc;
  int opamps = 0;
  for (const std::string& line : PartList(saved->circuit)) opamps += line.rfind("X", 0) == 0;
  EXPECT_EQ(opamps, 2);
  saved.reset();

  // The test circuit runs the filter through the macro file.
  ExpectButterworth(RunOwnAc(outer.get(), 100, 10000, 21), 1000, 4, 0);
  for (const auto& e : host.errorWindow) ADD_FAILURE() << e.text;

  // Again: the file exists. No keeps it (and its definition), Yes replaces it.
  const std::string before = testing::ReadBytes(path);
  std::ofstream(path, std::ios::binary) << "kept";
  host.dialogAnswer = 7;
  EXPECT_EQ(f.ProcessFilter2(1), kFilterFailed);
  EXPECT_EQ(f.TakeGeneratedCircuit(), nullptr);
  EXPECT_EQ(testing::ReadBytes(path), "kept");
  host.dialogAnswer = 6;
  ASSERT_EQ(f.ProcessFilter2(1), 0);
  Circuit again(f.TakeGeneratedCircuit());
  EXPECT_EQ(testing::ReadBytes(path), before);
  EXPECT_EQ(reader.saved.size(), 1u);  // the definition was there already
}

// A name whose definition is not a filter macro is refused before any file
// is written.
TEST_F(FilterCircuit, MacroNameOfAnotherComponentIsRefused) {
  ActiveFilter f;
  f.options.saveAs = 2;
  f.options.macroName = "Taken";
  ComponentLibrary* library = GetComponentLibrary(FindOrLoadLibrary(dir.Path("Filter.cmp").c_str()));
  ASSERT_NE(library, nullptr);
  ComponentDef* def = library->AddDef();
  def->name = "Taken";
  def->type = kRowResistor;
  EXPECT_EQ(f.ProcessFilter2(1), kFilterFailed);
  EXPECT_EQ(f.TakeGeneratedCircuit(), nullptr);
  EXPECT_NE(FileAccess(dir.Path("Taken.MAC").c_str(), 0), 0);
  EXPECT_EQ(LastFilterMessage(), 13652);
}

// The standard-value pass drives the registered fitting kind by kind
// (resistors, capacitors; inductors only for passive designs) and leaves
// its report in the "Standard Values" page; exact methods fit nothing.
TEST_F(FilterCircuit, StandardValuePassReportsEachFittedKind) {
  std::vector<std::pair<int, bool>> calls;
  std::vector<int> analyses;  // the analysis type each fit saw
  int modelsMissed = 0;       // parts whose unit model the fit could not find
  SetFilterValueFitter([&](CThread& circuit, int kind, bool combinations, int, StandardValueKindFit* fit) {
    calls.emplace_back(kind, combinations);
    analyses.push_back(CurrentAnalysisType());
    for (CNode* n = circuit.items.head; n; n = n->next) {
      auto* item = static_cast<DrawingItem*>(n);
      const auto* part = static_cast<ComponentItem*>(item);
      if (item->kind == kItemComponent && part->definition && part->definition->type == kind)
        modelsMissed += AttachPartModel(circuit, item, kAttrIdModel) < 0;
    }
    fit->matched = fit->total = CountParts(circuit, kind);
    fit->largestErrorPercent = kind == 2 ? 0.5 : 1.5;
    fit->values = {{kind == 2 ? "10k" : "10n", fit->total}};
    return 0;
  });
  struct Reset {
    ~Reset() { SetFilterValueFitter(nullptr); }
  } reset;
  auto reportOf = [](CCTDoc* document) {
    CThread& c = *GetDocThread(document);
    const int page = c.FindTextPageByName(0, "Standard Values");
    return page < 0 ? std::string() : CCirThread::GetPageText(*c.GetPage(0, page));
  };

  ActiveFilter exact;
  ASSERT_EQ(exact.ProcessFilter2(1), 0);
  Circuit none(exact.TakeGeneratedCircuit());
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(reportOf(none.get()), "");

  ActiveFilter f;
  f.spec.fitting[0].method = 1;  // resistors: combinations
  f.spec.fitting[1].method = 2;  // inductors: not on the active sheet
  f.spec.fitting[2].method = 2;  // capacitors: single parts
  // A plot of the designer's AC response is shown: the fitting reads the
  // values as no analysis would, and the type comes back after it.
  SetCurrentAnalysisType(kAnalysisAC);
  ASSERT_EQ(f.ProcessFilter2(1), 0);
  EXPECT_EQ(CurrentAnalysisType(), kAnalysisAC);
  SetCurrentAnalysisType(-1);
  EXPECT_EQ(analyses, (std::vector<int>{-1, -1}));
  Circuit circuit(f.TakeGeneratedCircuit());
  EXPECT_EQ(calls, (std::vector<std::pair<int, bool>>{{2, true}, {4, false}}));
  // RM1 and CM1 were read with the definitions, though the new circuit
  // states no dialect yet.
  EXPECT_EQ(modelsMissed, 0);
  EXPECT_EQ(GetDocThread(circuit.get())->spiceDialect, kSpiceTypeNotStated);
  const std::string report = reportOf(circuit.get());
  for (const char* line : {"*   Resistor Method = Combinations", "*   Capacitor Method = Single",
                           "*   Matched parts = 8 ", "*   Total parts required = 8 ",
                           "*   Largest matching error = 1.5%", "Resistor part count:\r\n10k   4\r\nTotal 4\r\n",
                           "Capacitor part count:\r\n10n   4\r\n"})
    EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
  EXPECT_EQ(report.find("Inductor"), std::string::npos);
}

// Grid texts of a circuit whose text is exactly the name (any case).
int LabelCount(CThread& c, const char* name) {
  int n = 0;
  for (CNode* p = c.gridTexts.head; p; p = p->next) {
    auto* t = static_cast<GridTextItem*>(p);
    n += t->block.text && str_equal_nocase(t->block.text, name);
  }
  return n;
}

std::string ModelsText(CThread& c) { return CCirThread::GetPageText(*c.GetPage(0, c.FindModelsPage(0))); }

int Occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
  return n;
}

// Save To Current adds into the active circuit's window.
class CurrentCircuitFilter : public ActiveFilter {
 public:
  CCTDoc* active = nullptr;
  CCTDoc* ActiveCircuitDocument() override { return active; }
};

// Added to a circuit holding a 1 kHz low-pass, a 2 kHz one goes below it
// with automatic part names, its labels renamed alike ("In1", "VP1", ...),
// the old models commented out, one "Filter Add" undo step; both filters
// keep their responses.
TEST_F(FilterCircuit, SaveToCurrentAddsBelowWithRenamedLabels) {
  CurrentCircuitFilter f;
  f.options.savePolynomialText = 0;
  std::strcpy(f.spec.opampModel, "OPA1");
  ASSERT_EQ(f.ProcessFilter2(1), 0);
  Circuit circuit(f.TakeGeneratedCircuit());
  ASSERT_NE(circuit, nullptr);
  CThread& c = *GetDocThread(circuit.get());
  circuit->view = reinterpret_cast<CMDIView*>(std::uintptr_t{0x1000});  // undo steps need a window
  c.GetPage(0, 0)->display.gridTextFont.colour = 0x00FF00;
  const int itemsBefore = c.items.count;
  const std::string modelsBefore = ModelsText(c);
  int bottom = 0;
  for (CNode* n = c.items.head; n; n = n->next) bottom = std::max(bottom, static_cast<DrawingItem*>(n)->y);
  const int vpBefore = LabelCount(c, "VP");
  const std::string fileBefore = dir.Path("before.cir");
  ASSERT_EQ(SaveFilterCircuit(circuit.get(), fileBefore.c_str()), 0);

  f.active = circuit.get();
  f.options.saveTo = 2;
  f.spec.mode[kLowPass] = 2;
  f.spec.lhOrder = 4;
  f.spec.lhCutoff = 2000;
  ASSERT_EQ(f.ProcessFilter2(1), 0);
  EXPECT_EQ(f.TakeGeneratedCircuit(), nullptr);  // nothing new was made

  int below = 0;
  for (CNode* n = c.items.head; n; n = n->next) below += static_cast<DrawingItem*>(n)->y > bottom;
  EXPECT_EQ(below, c.items.count - itemsBefore);  // every new part and wire
  std::set<std::string> names;
  for (CNode* n = c.items.head; n; n = n->next) {
    const char* part = GetAttributeText(static_cast<DrawingItem*>(n), kAttrIdPart);
    if (part && *part) {
      EXPECT_TRUE(names.insert(part).second) << "two parts named " << part;
    }
  }
  for (const char* name : {"In", "Out", "In1", "Out1"}) EXPECT_EQ(LabelCount(c, name), 1) << name;
  EXPECT_EQ(LabelCount(c, "VP"), vpBefore);
  EXPECT_EQ(LabelCount(c, "VP1"), vpBefore);
  EXPECT_EQ(LabelCount(c, "VM1"), LabelCount(c, "VM"));
  // New texts take the page's grid-text font; the title keeps its red.
  int titles = 0;
  for (CNode* n = c.gridTexts.head; n; n = n->next) {
    auto* t = static_cast<GridTextItem*>(n);
    if (str_equal_nocase(t->block.text, "In1")) {
      EXPECT_EQ(t->font.colour, 0x00FF00u);
    }
    if (std::strstr(t->block.text, "Cutoff Frequency=2000Hz")) {
      EXPECT_EQ(t->font.colour, 0xFF0000u);
      ++titles;
    }
  }
  EXPECT_EQ(titles, 1);
  const std::string models = ModelsText(c);
  EXPECT_EQ(Occurrences(models, "\n.MODEL RM1 RES"), 1) << models;
  EXPECT_EQ(Occurrences(models, "*MODEL RM1 RES"), 1) << models;
  EXPECT_EQ(Occurrences(models, ".MODEL Step PUL"), 1) << models;

  // What the step made, before a run adds its own.
  const int itemsAdded = c.items.count, textsAdded = c.gridTexts.count;
  LabelPair added{"In1", "Out1", {}};
  ExpectButterworth(RunOwnAc(circuit.get(), 100, 10000, 21, nullptr, &added), 1000, 4, 0);
  ExpectButterworth(added.gains, 2000, 4, 0);
  for (const auto& e : host.errorWindow) ADD_FAILURE() << e.text;

  // One step, taken before anything changed: undoing it brings the
  // circuit back as it was, pages and drawing, and redoing it the filter.
  ASSERT_NE(circuit->currentUndo, nullptr);
  EXPECT_STREQ(static_cast<UndoRecord*>(circuit->currentUndo)->label, "Filter Add");
  EXPECT_EQ(circuit->undoList.count, 1);
  circuit->Undo();
  EXPECT_EQ(ModelsText(c), modelsBefore);
  EXPECT_EQ(c.items.count, itemsBefore);
  EXPECT_EQ(LabelCount(c, "In1"), 0);
  const std::string fileAfter = dir.Path("after.cir");
  ASSERT_EQ(SaveFilterCircuit(circuit.get(), fileAfter.c_str()), 0);
  EXPECT_TRUE(testing::ReadBytes(fileAfter) == testing::ReadBytes(fileBefore));
  ExpectButterworth(RunOwnAc(circuit.get(), 100, 10000, 21), 1000, 4, 0);
  for (const auto& e : host.errorWindow) ADD_FAILURE() << e.text;
  circuit->Redo();
  EXPECT_EQ(c.items.count, itemsAdded);
  EXPECT_EQ(c.gridTexts.count, textsAdded);
  EXPECT_EQ(LabelCount(c, "In1"), 1);
  circuit->view = nullptr;
}

// The design texts added to a circuit that has them already: its
// ".define" statements of the same names are commented out.
TEST_F(FilterCircuit, SaveToCurrentCommentsOutTheOldDefinitions) {
  CurrentCircuitFilter f;
  ASSERT_EQ(f.ProcessFilter2(1), 0);
  Circuit circuit(f.TakeGeneratedCircuit());
  ASSERT_NE(circuit, nullptr);
  f.active = circuit.get();
  f.options.saveTo = 2;
  ASSERT_EQ(f.ProcessFilter2(1), 0);
  int live = 0, commented = 0;
  for (CNode* n = GetDocThread(circuit.get())->gridTexts.head; n; n = n->next) {
    const std::string text = static_cast<GridTextItem*>(n)->block.text;
    live += text.rfind(".define U ", 0) == 0;
    commented += text.rfind("*define U ", 0) == 0;
  }
  EXPECT_EQ(live, 1);
  EXPECT_EQ(commented, 1);
}

// A preview draws into the designer's own preview circuit, made once and
// redrawn from empty by every later preview; Save To Current does not
// apply and no analyses are set up.
TEST_F(FilterCircuit, PreviewRedrawsTheSameCircuit) {
  CurrentCircuitFilter f;
  f.options.saveTo = 2;
  f.previewMode = true;
  f.spec.mode[kLowPass] = 2;
  ASSERT_EQ(f.ProcessFilter2(0), 0);
  CCTDoc* preview = f.previewDocument;
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(f.TakeGeneratedCircuit(), nullptr);
  CThread& c = *GetDocThread(preview);
  const std::vector<std::string> parts = PartList(c);
  const int texts = c.gridTexts.count;
  EXPECT_EQ(CountParts(c, 19), 2);
  EXPECT_EQ(f.generatedAnalyses.acRange, "");

  f.spec.lhCutoff = 1200;
  ASSERT_EQ(f.ProcessFilter2(0), 0);
  EXPECT_EQ(f.previewDocument, preview);
  EXPECT_EQ(PartList(c).size(), parts.size());
  EXPECT_NE(PartList(c), parts);  // the new values
  EXPECT_EQ(c.gridTexts.count, texts);
  EXPECT_EQ(Occurrences(ModelsText(c), ".MODEL Step PUL"), 1);
  EXPECT_EQ(f.options.saveTo, 2);
  EXPECT_EQ(f.generatedAnalyses.acRange, "");
}

// While the plot windows are open a run without a circuit asked for also
// redraws their circuit: always as a circuit of its own (no macro file),
// with its analyses; the options stay as they were.
TEST_F(FilterCircuit, PlotWindowCircuitIsRedrawnAsACircuit) {
  CurrentCircuitFilter f;
  f.options.savePolynomialText = 0;
  std::strcpy(f.spec.opampModel, "OPA1");
  ASSERT_EQ(f.ProcessFilter2(1), 0);
  Circuit plots(f.TakeGeneratedCircuit());
  ASSERT_NE(plots, nullptr);
  CThread& c = *GetDocThread(plots.get());
  const std::vector<std::string> parts = PartList(c);

  f.dialogCircuit = plots.get();
  f.secondTargetExists = true;
  f.options.plotOpen = 1;
  f.options.viewCircuit = 0;
  f.options.saveAs = 2;
  f.options.saveTo = 2;
  f.options.macroName = "Plots";
  f.generatedAnalyses = {};
  ASSERT_EQ(f.ProcessFilter2(0), 0);
  EXPECT_EQ(f.TakeGeneratedCircuit(), nullptr);
  EXPECT_EQ(PartList(c), parts);  // drawn again from empty, test sources and all
  EXPECT_EQ(Occurrences(ModelsText(c), ".MODEL Step PUL"), 1);
  EXPECT_EQ(f.generatedAnalyses.acRange, "100000,100");
  EXPECT_NE(FileAccess(dir.Path("Plots.MAC").c_str(), 0), 0);
  EXPECT_EQ(f.options.saveAs, 2);
  EXPECT_EQ(f.options.saveTo, 2);
  EXPECT_FALSE(f.buildingDialogCircuit);
  ExpectButterworth(RunOwnAc(plots.get(), 100, 10000, 21), 1000, 4, 0);
  for (const auto& e : host.errorWindow) ADD_FAILURE() << e.text;
}

// The op-amp model comes from the model libraries when one has it, with
// the library named above it; otherwise the level-1 model line.
TEST_F(FilterCircuit, OpampModelFromTheLibrariesElseTheLevelOneLine) {
  InstallModelLibraryServices();
  dir.Write("NOM.LIB", "* op-amps\n.MODEL LIBAMP OPA (LEVEL=2 A=2E5)\n");
  struct Case {
    const char* name;
    bool inLibrary;
  } cases[] = {{"LIBAMP", true}, {"NOAMP", false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ActiveFilter f;
    std::strcpy(f.spec.opampModel, k.name);
    ASSERT_EQ(f.ProcessFilter2(1), 0);
    Circuit circuit(f.TakeGeneratedCircuit());
    ASSERT_NE(circuit, nullptr);
    const std::string models = ModelsText(*GetDocThread(circuit.get()));
    const std::string fallback = std::string(".MODEL ") + k.name + " OPA (Level=1 A=1E8 RoutAC=.5m RoutDC=1m)\r\n";
    EXPECT_EQ(models.find(fallback) != std::string::npos, !k.inLibrary) << models;
    if (k.inLibrary) {
      EXPECT_NE(models.find("*** " + dir.Path("NOM.LIB") + "\r\n.MODEL LIBAMP OPA"), std::string::npos) << models;
      EXPECT_NE(models.find("A=2"), std::string::npos) << models;
    }
  }
}

// A macro added to the current circuit: refused when that circuit is the
// macro file itself (13656, nothing written); otherwise only the macro part
// goes into the circuit, below its drawing, and no second set of test
// sources.
TEST_F(FilterCircuit, SaveToCurrentAsMacroPlacesOnlyTheMacroPart) {
  CurrentCircuitFilter f;
  f.options.savePolynomialText = 0;
  ASSERT_EQ(f.ProcessFilter2(1), 0);
  Circuit circuit(f.TakeGeneratedCircuit());
  ASSERT_NE(circuit, nullptr);
  CThread& c = *GetDocThread(circuit.get());
  int bottom = 0;
  for (CNode* n = c.items.head; n; n = n->next) bottom = std::max(bottom, static_cast<DrawingItem*>(n)->y);
  const int itemsBefore = c.items.count;
  f.active = circuit.get();
  f.options.saveTo = 2;
  f.options.saveAs = 2;
  f.options.macroName = "Added";
  const std::string path = dir.Path("Added.MAC");

  circuit->pathName = path;
  EXPECT_EQ(f.ProcessFilter2(1), kFilterFailed);
  EXPECT_EQ(LastFilterMessage(), 13656);
  EXPECT_NE(FileAccess(path.c_str(), 0), 0);
  EXPECT_EQ(c.items.count, itemsBefore);

  circuit->pathName = dir.Path("other.cir");
  ASSERT_EQ(f.ProcessFilter2(1), 0);
  EXPECT_EQ(FileAccess(path.c_str(), 0), 0);
  ASSERT_EQ(c.items.count, itemsBefore + 1);
  auto* macro = static_cast<ComponentItem*>(c.items.tail);
  ASSERT_NE(macro->definition, nullptr);
  EXPECT_EQ(macro->definition->type, kRowMacro);
  EXPECT_EQ(macro->x, 120);
  EXPECT_GT(macro->y, bottom);
  EXPECT_EQ(std::string(GetAttributeText(macro, kAttrIdFile)), path);
}

// A generation that fails part-way leaves the current circuit as it was.
TEST_F(FilterCircuit, FailedAddLeavesTheCurrentCircuitAsItWas) {
  struct SecondStageMissing : CurrentCircuitFilter {
    std::string GetStageCellName(bool zeros, int topology, int type) const override {
      return topology == kMultipleFeedback ? "NOSUCH" : ActiveStageCellName(zeros, topology, type);
    }
  } f;
  ASSERT_EQ(f.ProcessFilter2(1), 0);
  Circuit circuit(f.TakeGeneratedCircuit());
  ASSERT_NE(circuit, nullptr);
  CThread& c = *GetDocThread(circuit.get());
  const std::vector<std::string> parts = PartList(c);
  const int texts = c.gridTexts.count;
  const std::string models = ModelsText(c);
  f.active = circuit.get();
  f.options.saveTo = 2;
  f.spec.topology[kLowPass][f.spec.response][1] = kMultipleFeedback;  // stage 2
  EXPECT_EQ(f.ProcessFilter2(1), kFilterFailed);
  EXPECT_EQ(PartList(c), parts);
  EXPECT_EQ(c.gridTexts.count, texts);
  EXPECT_EQ(ModelsText(c), models);
}

}  // namespace
}  // namespace orvx

// The model program document: the graph catalogue and mappings, the .mdl
// file written and read back, old versions built as bytes here, refused
// files, point sorting and the operations over parts and graphs.
#include "tools/model/mdl_document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "catalog/model_parameter.h"
#include "catalog/model_types.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "core/tests/le_bytes.h"
#include "tools/model/parameter_name_table.h"

namespace orvx {
namespace {

// Little-endian bytes of a model program file.
struct Bytes : testing::LeBytes<Bytes> {
  // Old string: float length, bytes, padding to 4.
  Bytes& Old(const std::string& text) {
    // The length travels as a 32-bit float, like the other numbers in the version 1 and 2 records
    // that use this helper.
    F32(static_cast<float>(text.size()));
    Raw(text);
    // The outer modulo stops a text whose size is already a multiple of 4 from getting four extra
    // zeros. "D0" gets 2 zeros, "src" gets 1 and an empty text gets none.
    return Zeros((4 - text.size() % 4) % 4);
  }
  // The header takes 24 bytes: the tag at 0, the version at 4, a 12-byte name field at 8 and a
  // zero at 20. The round trip test checks the same offsets in a file the document wrote.
  Bytes& Tagged(std::int32_t version) {
    // The explicit size of 4 keeps the trailing NUL, where a string built from the plain literal
    // would stop before it.
    Raw(std::string("MDL\0", 4));
    I32(version);
    Fixed("Orvane", 12);
    return I32(0);
  }
  Bytes& PadTo(std::size_t n) {
    // A resize also cuts, so a record built before this call has to be shorter than n or its tail
    // is lost.
    data.resize(n, '\0');
    return *this;
  }
  // A display block of 9.0 and later.
  Bytes& Display() {
    // Six different colours, 0x102030 to 0x102035, let a test see which entry each stored position
    // ends up in.
    for (int i = 0; i < 6; ++i) I32(0x102030 + i);
    Counted("Arial");
    I16(12);
    data += '\x01';
    I32(0);
    return I32(0);
  }
};

class MdlDocumentTest : public ::testing::Test {
 protected:
  // Runs once before the suite's first test, because the tests look parameters up by name, index
  // and default in the model tables.
  static void SetUpTestSuite() { PrepareModelTables(); }
  void SetUp() override {
    Services::SetMessages(&messages);
    Services::SetStatus(&status);
  }
  // The services were given pointers to members of this fixture, and a fixture is destroyed after
  // its test, so the pointers are taken back here.
  void TearDown() override {
    Services::SetMessages(nullptr);
    Services::SetStatus(nullptr);
  }
  std::string Write(const std::string& name, const Bytes& bytes) {
    const std::string path = dir.Path(name);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the caller reads it. Binary mode keeps a byte that equals a newline unchanged on
    // every platform.
    std::ofstream(path, std::ios::binary) << bytes.data;
    return path;
  }

  // Googletest builds a new fixture for each test, so the folder and the recorded messages and
  // prompts start empty every time.
  testing::ScratchFolder dir;
  doubles::RecordingMessages messages;
  doubles::RecordingStatus status;
};

// Turns a document into text so that one comparison covers the document, its parts, graphs, points
// and slots, and a failure shows the differing line. A field added to the document has to be
// printed here too, or the round trip and copy tests won't notice its loss.
std::string Dump(const CMDLDoc& doc) {
  std::ostringstream o;
  // 17 significant digits tell any two different doubles apart, so even a change in the last bit
  // of a value, x or y appears in the text.
  o.precision(17);
  o << "current " << doc.IndexOfPart(doc.currentPart) << " one " << doc.oneAtATime << " formats "
    << doc.xFormat.text << "/" << doc.yFormat.text << "\n";
  for (const auto& row : doc.shownFlags)
    for (int g = 0; g < kMdlMaxGraphs; ++g) o << row[g];
  o << "\n";
  for (const auto& p : doc.parts) {
    o << "part " << p->type << "," << p->polarity << "," << p->coreUnits << " " << p->name << "|" << p->source
      << "|" << p->memo << "|" << p->author << " graphs " << p->graphCount << "\n values";
    for (double v : p->values) o << " " << v;
    o << "\n";
    for (const MdlGraph& g : p->graphs) {
      o << " graph " << g.name << " shown " << g.shown << " local " << g.localSettings << " log "
        << g.logError << " init " << g.settings.initializeEach << " scale " << g.manualScale << " kind "
        << g.columnKind << " fitted " << g.fittedCount << " circuit " << g.circuitFile << " analysis "
        << g.analysisIndex << " texts " << g.xText << "/" << g.yText << "/" << g.zText << "\n  tol "
        << g.settings.powellTolText << "," << g.settings.hookeRhoText << "," << g.settings.deMultiplierText
        << " methods";
      for (int m = 0; m < g.settings.methods.Count(); ++m) o << " " << g.settings.methods[m].method;
      // The results contribute their number and not their errors, so a document that was read or
      // copied can match one whose methods have run.
      o << " results " << g.results.size() << "\n  conditions";
      for (int c = 0; c < 3; ++c) o << " " << g.conditionNames[c] << "=" << g.conditions[c];
      o << "\n  ranges";
      for (const std::string& r : g.rangeTexts) o << " " << r;
      o << "\n  points " << g.pointCount;
      // z is read for three-column graphs alone, the same condition under which BuildEveryType
      // fills it.
      for (int i = 0; i < g.pointCount; ++i)
        o << " (" << g.x[i] << "," << g.y[i] << (g.columnKind == 3 ? "," + std::to_string(g.z[i]) : "")
          << ")";
      o << "\n  slots " << g.paramCount;
      // The flags are printed in hex and the stream is set back to decimal at once. The
      // manipulator stays in force, so later indexes and counts would otherwise come out in hex as
      // well.
      for (int s = 0; s < g.paramCount; ++s) {
        const MdlSlot& slot = g.slots[s];
        o << " [" << slot.index << " " << slot.name << " " << (slot.hasFixedText ? slot.fixedText : "-")
          << " " << std::hex << slot.ref.flags << std::dec << "]";
      }
      o << "\n";
    }
  }
  return o.str();
}

TEST_F(MdlDocumentTest, CatalogueMatchesTheTable) {
  struct Row {
    int type, graph;
    const char* name;
    int log, xFromY, style, columns, fitted;
    int signs[4];
    double ranges[4];
    double conditions[2];
  };
  // In the log column 1 stands for y, 2 for x and 3 for both. The ranges run low x, low y, high x,
  // high y: "Id vs. Vrev" goes from 5 to 55 in x and from 1e-9 to 1e-6 in y. This differs from the
  // manual range texts, which give both x ends first.
  const Row rows[] = {
      {0, 0, "If vs. Vf", 1, 1, 0, 2, 3, {1, 1, 1, 1}, {0, 1e-6, 1, 0.1}, {0, 0}},
      {0, 2, "Id vs. Vrev", 1, 0, 0, 2, 1, {1, 1, 1, 1}, {5, 1e-9, 55, 1e-6}, {0, 0}},
      {1, 1, "hoe vs. Ic", 3, 0, 0, 2, 1, {1, 1, 1, 1}, {1e-5, 1e-6, 1, 1e-5}, {10, 0}},
      {1, 2, "Beta vs. Ic", 3, 0, 0, 2, 5, {1, 1, 1, 1}, {1e-5, 1, 1, 300}, {5, 0}},
      {1, 7, "FT vs. Ic", 3, 0, 0, 2, 4, {1, 1, 1, 1}, {0.001, 5e7, 0.1, 5e8}, {10, 0}},
      {2, 2, "Ids vs. Vds", 0, 0, 0, 3, 5, {1, 1, -1, -1}, {0, 0, 10, 10}, {10, 10}},
      {2, 4, "Cds vs. Vds", 2, 0, 1, 3, 1, {1, 1, 1, 1}, {1, 0, 100, 1e-8}, {25, 0}},
      {2, 5, "Vgs vs. Qg", 0, 1, 2, 2, 2, {1, 1, 1, 1}, {0, 0, 1e-7, 20}, {50, 20}},
      {2, 6, "No Graph", 0, 1, 3, 1, 1, {1, 1, 1, 1}, {0, 1, 10, 10}, {200, 10}},
      {3, 0, "Id vs. Vgs", 0, 1, 0, 2, 3, {-1, 1, 1, -1}, {0, 0, 5, 0.1}, {15, 0}},
      {3, 3, "Ciss vs. Vgs", 1, 0, 0, 2, 1, {-1, 1, 1, 1}, {0, 1e-12, 10, 1e-11}, {15, 0}},
      {4, 2, "No Graph", 0, 0, 2, 0, 6, {1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0}},
      {5, 0, "B vs. H", 0, 0, 0, 3, 4, {1, 1, 1, 1}, {-5, -5000, 5, 5000}, {0, 0}},
  };
  // Indexed by part type. The last type, the user part, has no catalogue graphs; its number of
  // graphs comes from the part's own graphCount.
  const int counts[] = {4, 8, 7, 5, 3, 1, 0};
  for (int t = 0; t < kMdlPartTypes; ++t) {
    EXPECT_EQ(CatalogueGraphCount(t), counts[t]) << t;
    MdlPart part;
    part.type = t;
    ASSERT_EQ(part.CreateGraphs(), 0);
    // Every slot names a parameter the model type has.
    for (const MdlGraph& g : part.graphs)
      for (int s = 0; s < g.paramCount; ++s)
        EXPECT_FALSE(part.GetParameterName(&g - part.graphs.data(), s).empty());
  }
  for (const Row& r : rows) {
    MdlPart part;
    part.type = r.type;
    part.CreateGraphs();
    // Has to follow CreateGraphs, since the conditions are stored in the graphs which that call
    // makes.
    part.SetDefaultConditions();
    const MdlGraph& g = part.graphs[r.graph];
    SCOPED_TRACE(r.name);
    EXPECT_EQ(g.name, r.name);
    EXPECT_EQ(g.logFlags, r.log);
    EXPECT_EQ(g.xFromY, r.xFromY);
    EXPECT_EQ(g.style, r.style);
    EXPECT_EQ(g.columnKind, r.columns);
    EXPECT_EQ(g.fittedCount, r.fitted);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(g.signs[i], r.signs[i]);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(g.defaultRanges[i], r.ranges[i]);
    EXPECT_EQ(g.conditions[0], r.conditions[0]);
    EXPECT_EQ(g.conditions[1], r.conditions[1]);
  }
  // The type is left at its initial value, which has to be the diode for graph 2 to be "Id vs.
  // Vrev".
  MdlPart diode;
  diode.CreateGraphs();
  // The blank at the end belongs to the stored axis text, so a comparison without it would fail.
  EXPECT_EQ(diode.graphs[2].yText, "Id ");
  MdlPart bipolar;
  bipolar.type = kMdlBipolar;
  bipolar.CreateGraphs();
  bipolar.SetDefaultConditions();
  const double bipolarDefaults[] = {0, 10, 5, 10, 0, 0, 10, 10};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(bipolar.graphs[i].conditions[0], bipolarDefaults[i]) << i;
  // A new graph runs Powell, Hooke-Jeeves and LM, not differential evolution.
  ASSERT_EQ(bipolar.graphs[0].settings.methods.Count(), 3);
  EXPECT_EQ(bipolar.graphs[0].settings.methods[2].method, kMethodLevenbergMarquardt);
}

// Polarity 2 lies 13 model types above polarity 1: 2 and 15, 3 and 16, 4 and 17. A model type of
// -1 is the answer both for the user part, which has no model, and for a type that doesn't exist.
TEST_F(MdlDocumentTest, PartTypesMapToCommandsAndModelTypes) {
  const struct {
    int command, type, polarity, model;
  } rows[] = {{15330, 0, 1, 1}, {15331, 1, 1, 2},  {15332, 1, 2, 15}, {15333, 2, 1, 3}, {15334, 2, 2, 16},
              {15335, 3, 1, 4}, {15336, 3, 2, 17}, {15337, 4, 1, 0},  {15338, 5, 1, 8}, {15383, 6, 1, -1}};
  for (const auto& r : rows) {
    // Reset to 0 for each row, a value no row expects, so a call that leaves the polarity
    // unwritten fails instead of passing on the previous row's result.
    int polarity = 0;
    EXPECT_EQ(PartTypeOfCommand(r.command, &polarity), r.type) << r.command;
    EXPECT_EQ(polarity, r.polarity) << r.command;
    EXPECT_EQ(ModelTypeOfPart(r.type, r.polarity), r.model) << r.command;
  }
  // 15339 directly follows the command of type 5, but the user part's command is 15383, so the
  // commands aren't one unbroken range. The polarity pointer may be null here.
  EXPECT_EQ(PartTypeOfCommand(15339, nullptr), -1);
  EXPECT_EQ(ModelTypeOfPart(7, 1), -1);
}

// One part of every type, the user part with two graphs and fixed slots.
void BuildEveryType(CMDLDoc& doc) {
  // Types 1 and 3 take polarity 2, so both polarities go through the file. The user part is built
  // separately below because it needs its graphs described by hand.
  const int types[][2] = {{0, 1}, {1, 2}, {2, 1}, {3, 2}, {4, 1}, {5, 1}};
  for (const auto& t : types) {
    MdlPart* p = doc.AddPart();
    p->type = t[0];
    p->polarity = t[1];
    p->coreUnits = t[0] == kMdlCore;
    p->name = "P" + std::to_string(t[0]);
    p->memo = "memo";
    ASSERT_EQ(p->CreateGraphs(), 0);
    p->SetDefaultConditions();
    p->AllocateValues();
    // Every value differs from its neighbours (0.5, 1.5, 2.5 and so on), so values stored one
    // place off would show up in the dump.
    for (std::size_t i = 0; i < p->values.size(); ++i) p->values[i] = 0.5 + static_cast<double>(i);
    // Puts the "not given" marker into the round trip as well. The check for empty is needed
    // because back() on an empty vector is undefined.
    if (!p->values.empty()) p->values.back() = kNotGiven;
    for (MdlGraph& g : p->graphs) {
      g.pointCount = 3;
      // Sizes the columns from pointCount, so the count is set first and the elements are written
      // afterwards.
      g.AllocateData();
      for (int i = 0; i < 3; ++i) {
        // Reading a file sorts the points by x. These are already in rising order, so the points
        // come back in the places the dump expects.
        g.x[i] = i + 1;
        // The third y is 0.30000000000000004 and not 0.3, so a file that rounded its numbers would
        // fail the comparison.
        g.y[i] = 0.1 * (i + 1);
        if (g.columnKind == 3) g.z[i] = 1;
      }
    }
  }
  MdlGraph& g0 = doc.parts[1]->graphs[0];
  // Replaces the default Powell, Hooke-Jeeves and LM list with another length and order. A reader
  // that fell back to the defaults would then give a different dump.
  g0.settings.methods.Clear();
  g0.settings.methods.Append(kMethodDifferentialEvolution);
  g0.settings.methods.Append(kMethodPowell);
  g0.settings.hookeRhoText = ".4";
  g0.manualScale = 1;
  g0.rangeTexts[0] = "1u";
  g0.rangeTexts[3] = "2";
  // Comes after the method list has changed, because the dump prints how many results there are
  // and that has to agree with a document read from the file.
  g0.ResetMethodResults();

  MdlPart* u = doc.AddPart();
  u->type = kMdlUser;
  u->name = "user";
  // Set before CreateGraphs, which has no catalogue entry to take the number from for a user part.
  u->graphCount = 2;
  ASSERT_EQ(u->CreateGraphs(), 0);
  for (int k = 0; k < 2; ++k) {
    MdlGraph& g = u->graphs[k];
    g.name = "curve " + std::to_string(k);
    g.circuitFile = "test.cir";
    g.analysisIndex = 2;
    g.columnKind = 3;
    g.xText = "V(1)";
    g.yText = "I(R1)";
    g.zText = "T";
    // The first graph is hidden and the second shown, so both states pass through the file.
    g.shown = k;
    g.conditionNames[0] = "TEMP";
    g.conditions[0] = 27 + k;
    g.paramCount = g.fittedCount = 3;
    // The three names give one slot of each kind: an active one, one made inactive by its leading
    // "*", and one that gets a fixed text below.
    const char* names[] = {"R1.VALUE", "*C1.VALUE", "X.MODEL.IS"};
    for (int s = 0; s < 3; ++s) {
      g.slots[s].name = names[s];
      g.slots[s].ref.SetText(names[s]);
    }
    // A fixed slot is described in three places that have to agree: hasFixedText, the text itself
    // and the kRefFixed bit. The bit is added with |= so that the flags SetText left stay as they
    // are.
    g.slots[2].hasFixedText = true;
    g.slots[2].fixedText = "1e-14";
    g.slots[2].ref.flags |= kRefFixed;
    g.pointCount = 2;
    g.AllocateData();
    g.x = {1, 2};
    g.y = {3, 4};
    g.z = {5, 5};
  }
  // Runs after both graphs have their slot names, since equal names share one index. Two graphs
  // with the same three names give 3 values, not 6, and the values can be filled only once that
  // number is known.
  u->BuildSharedParameterIndex();
  for (std::size_t i = 0; i < u->values.size(); ++i) u->values[i] = 100.0 + static_cast<double>(i);
  // Not the first part, so a reader that lost the index and fell back to part 0 would be caught.
  doc.currentPart = doc.parts[3].get();
  doc.oneAtATime = 1;
  doc.shownFlags[1][3] = 1;
}

TEST_F(MdlDocumentTest, CurrentVersionRoundTripsEveryPartType) {
  CMDLDoc doc;
  BuildEveryType(doc);
  const std::string path = dir.Path("all.mdl");
  ASSERT_EQ(doc.WriteFile(path), 0);
  const std::string bytes = testing::ReadBytes(path);
  EXPECT_EQ(bytes.substr(0, 4), std::string("MDL\0", 4));
  // reserved starts at 1 so that the check for 0 further down proves the bytes were really copied
  // from the file.
  std::int32_t version = 0, reserved = 1;
  std::memcpy(&version, bytes.data() + 4, 4);
  std::memcpy(&reserved, bytes.data() + 20, 4);
  // The high 16 bits hold the major version and the low 16 the minor one, so 0xa0004 is 10.4 and
  // 0x90000 is 9.0.
  EXPECT_EQ(version, 0xa0004);
  EXPECT_EQ(bytes.substr(8, 12), std::string("Orvane\0\0\0\0\0\0", 12));
  EXPECT_EQ(reserved, 0);

  CMDLDoc back;
  ASSERT_EQ(back.ReadFile(path), 0);
  // Compares the whole content at once; the checks after it cover the slot states, which the dump
  // shows only as names and flags.
  EXPECT_EQ(Dump(back), Dump(doc));
  // The user slots: the "*" name is inactive, the fixed one is fixed.
  const MdlPart& u = *back.parts.back();
  EXPECT_TRUE(u.IsSlotActive(0, 0));
  EXPECT_FALSE(u.IsSlotActive(0, 1));
  EXPECT_FALSE(u.IsSlotActive(0, 2));
  EXPECT_EQ(u.graphs[0].slots[0].index, u.graphs[1].slots[0].index);  // one shared value
  EXPECT_EQ(u.valueCount, 3);
}

TEST_F(MdlDocumentTest, FailuresAreReportedWithThePath) {
  CMDLDoc doc;
  BuildEveryType(doc);
  doc.modified = true;
  // The folder doesn't exist, so the file can't be opened. The document keeps its modified mark,
  // as its changes are still unsaved.
  EXPECT_EQ(doc.WriteFile(dir.Path("missing/x.mdl")), 15055);
  EXPECT_TRUE(doc.modified);
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_NE(messages.messages[0].text.find("x.mdl"), std::string::npos);

  // Version 7.0 is refused, although the older untagged versions 1 to 3 and the tagged 8.0 are
  // read.
  const std::string bad = Write("bad.mdl", Bytes().Tagged(0x70000).I32(0));
  EXPECT_EQ(doc.LoadFile(bad), 15009);
  // The document held seven parts before this call. A refused load leaves it empty with no current
  // part, so the old content doesn't survive the failure.
  EXPECT_EQ(doc.PartCount(), 0);
  EXPECT_EQ(doc.currentPart, nullptr);
  ASSERT_EQ(messages.messages.size(), 2u);
  EXPECT_NE(messages.messages[1].text.find("bad.mdl"), std::string::npos);
}

// A standard part record of version 10.x with one graph record.
Bytes& DiodePart(Bytes& b, std::int32_t methods, double value) {
  // Type, polarity, name, source, memo, author, then the number of graph records that follow.
  // RefusesBadFiles computes byte offsets from this order and from the name "D1", so a change here
  // moves them.
  b.I32(0).I32(1).Counted("D1").Counted("").Counted("").Counted("").I32(1);
  b.I32(1).I32(0).I32(0);
  for (int i = 0; i < 13; ++i) b.Counted("1m");
  b.I32(methods);
  // The first method is number 3, which reads back as differential evolution, and the others are
  // 0. With a count of 0 nothing is written and the reader supplies the default methods.
  for (int m = 0; m < methods; ++m) b.I32(m == 0 ? 3 : 0);
  // After two conditions and the point count, the points are stored by column: both x (0.7, 0.6),
  // then both y (1e-3, 1e-6). Versions 1 and 2 store x and y in pairs instead. The x values fall
  // on purpose, to show that reading sorts them.
  b.F64(0).F64(0).I32(2).F64(0.7).F64(0.6).F64(1e-3).F64(1e-6).I32(0);
  for (int i = 0; i < 4; ++i) b.Counted("");
  return b.I32(1).F64(value);
}

// Before the display block stands a table of parameter names, here one table for model type 1 with
// the single name "IS". The value at the end of each part belongs to that name, and parameters the
// table doesn't list get their defaults.
Bytes Version104(std::int32_t current, std::int32_t parts, std::int32_t methods, double value) {
  Bytes b;
  b.Tagged(0xa0004).I32(1).I32(1).I32(1).Counted("IS").Display().Counted("3").Counted("4E").I32(0);
  for (int i = 0; i < 64; ++i) b.I32(0);
  // The part count has to stay the last field before the parts, because RefusesBadFiles finds it
  // as the final four bytes of a file without parts.
  b.I32(current).I32(parts);
  for (int p = 0; p < parts; ++p) DiodePart(b, methods, value);
  return b;
}

TEST_F(MdlDocumentTest, ReadsMarkersDefaultMethodsAndCurrentPart) {
  CMDLDoc doc;
  // A current index of -1 selects no part, so the reader falls back to the first one. The large
  // number is the stored form of "not given" and comes back as kNotGiven.
  ASSERT_EQ(doc.ReadFile(Write("a.mdl", Version104(-1, 2, 0, 1.2323429403328512e18))), 0);
  ASSERT_EQ(doc.PartCount(), 2);
  EXPECT_EQ(doc.currentPart, doc.Part(0));
  const MdlPart& p = *doc.parts[0];
  EXPECT_EQ(p.values[ModelParamIndex(1, "IS")], kNotGiven);
  EXPECT_EQ(p.values[ModelParamIndex(1, "N")], ModelParamDefault(1, ModelParamIndex(1, "N")));
  ASSERT_EQ(p.graphs[0].settings.methods.Count(), 3);  // Powell, Hooke, LM
  EXPECT_EQ(p.graphs[0].settings.methods[2].method, kMethodLevenbergMarquardt);
  // Points come back sorted by x; graphs without records keep one point.
  EXPECT_EQ(p.graphs[0].x[0], 0.6);
  EXPECT_EQ(p.graphs[0].y[0], 1e-6);
  EXPECT_EQ(p.graphs[3].x.size(), 1u);
  EXPECT_STREQ(doc.yFormat.text, "4E");

  CMDLDoc second;
  ASSERT_EQ(second.ReadFile(Write("b.mdl", Version104(1, 2, 2, 1e-14))), 0);
  EXPECT_EQ(second.currentPart, second.Part(1));
  ASSERT_EQ(second.parts[0]->graphs[0].settings.methods.Count(), 2);
  EXPECT_EQ(second.parts[0]->graphs[0].settings.methods[0].method, kMethodDifferentialEvolution);
}

TEST_F(MdlDocumentTest, RefusesBadFiles) {
  const auto truncated = [] {
    Bytes b = Version104(0, 1, 0, 1);
    // Each file ends with a 4-byte value count and an 8-byte value. Dropping 10 of those 12 bytes
    // leaves half of the count.
    b.data.resize(b.data.size() - 10);  // inside the value count
    return b;
  };
  const auto patched = [](std::size_t at, std::int32_t v) {
    Bytes b = Version104(0, 1, 0, 1);
    std::memcpy(b.data.data() + at, &v, 4);
    return b;
  };
  // Offsets in the one-part file: the part count, then type and polarity.
  const std::size_t count = Version104(0, 0, 0, 1).data.size() - 4;
  // The graph record count sits 10 bytes after the polarity: each text has a 2-byte length, so
  // "D1" takes 4 bytes and the three empty texts take 2 each. The 5 patched in there is one more
  // than the diode's four graphs.
  const std::size_t type = count + 4, polarity = count + 8;
  // 15007 is for a file that ends too early and 15009 for content that can't be right. A part
  // count of 1000 gives 15009, so it is refused as a count and not by running out of bytes.
  const struct {
    const char* what;
    Bytes bytes;
    int code;
  } rows[] = {
      {"version", Bytes().Tagged(0xa0005).I32(0), 15009},
      {"untagged version", Bytes().I16(4).I32(0), 15009},
      {"truncated", truncated(), 15007},
      {"part count beyond the file", patched(count, 1000), 15009},
      {"negative part count", patched(count, -1), 15009},
      {"type", patched(type, 7), 15009},
      {"polarity", patched(polarity, 3), 15009},
      {"graph records", patched(type + 8 + 10, 5), 15009},  // after the four texts
  };
  for (const auto& r : rows) {
    CMDLDoc doc;
    EXPECT_EQ(doc.ReadFile(Write("bad.mdl", r.bytes)), r.code) << r.what;
    // No half-read part may remain, even when the fault lies deep inside the part's record.
    EXPECT_EQ(doc.PartCount(), 0) << r.what;
  }
  // A point count above 1001.
  Bytes many = Version104(0, 1, 0, 1);
  // The search starts among the "1m" setting texts, past the header. Their length bytes 02 00 are
  // followed by letters, so the first match for 02 00 00 00 is the point count.
  const std::size_t points = many.data.find(std::string("\x02\x00\x00\x00", 4), count + 60);
  std::int32_t big = 1002;
  std::memcpy(many.data.data() + points, &big, 4);
  CMDLDoc doc;
  EXPECT_EQ(doc.ReadFile(Write("points.mdl", many)), 15009);
}

TEST_F(MdlDocumentTest, ReadsVersionOneAndTwoRecords) {
  for (int version : {1, 2}) {
    Bytes b;
    b.I16(version);
    for (int p = 0; p < 3; ++p) {
      // Kept so that the padding below makes each record exactly 1024 bytes long, counted from its
      // own start. The first record begins at offset 2, after the version.
      const std::size_t start = b.data.size();
      b.F32(0).F32(1).Old("D" + std::to_string(p)).Old("src").Old("").Old("").F32(1);
      b.F32(0).F32(0).F32(1);  // conditions, points stored as one less
      b.F32(0.7f).F32(1e-3f).F32(0.6f).F32(1e-6f);
      b.F32(2).F32(1e-14f).F32(1.5f);
      b.PadTo(start + 1024);
    }
    // No part count is written in these versions; 3074 bytes are the 2-byte version and three
    // records.
    ASSERT_EQ(b.data.size(), 3u * 1024 + 2);
    CMDLDoc doc;
    // Both passes of the loop share the fixture's status recorder, so the prompt of version 1
    // would otherwise be counted for version 2.
    status.prompts.clear();
    ASSERT_EQ(doc.ReadFile(Write("old.mdl", b)), 0) << version;
    ASSERT_EQ(doc.PartCount(), 3);
    EXPECT_EQ(doc.parts[2]->name, "D2");
    EXPECT_EQ(doc.parts[1]->source, "src");
    const MdlGraph& g = doc.parts[0]->graphs[0];
    EXPECT_EQ(g.pointCount, 2);
    // The file holds 32-bit floats. 0.6f widened to a double isn't 0.6, so the comparison is made
    // in float.
    EXPECT_FLOAT_EQ(static_cast<float>(g.x[0]), 0.6f);
    EXPECT_FLOAT_EQ(static_cast<float>(doc.parts[0]->values[0]), 1e-14f);
    EXPECT_EQ(doc.currentPart, doc.Part(0));
    // Version 1 files say that they are converted while they are read.
    ASSERT_EQ(status.prompts.size(), version == 1 ? 1u : 0u);
    if (version == 1) {
      EXPECT_EQ(status.prompts[0], "Converting file " + dir.Path("old.mdl"));
    }
    // The conversion prompt must be gone from the status line once reading is over.
    EXPECT_TRUE(status.current.empty());
  }
}

TEST_F(MdlDocumentTest, ReadsVersionThreeEightAndNineValues) {
  const int jfet = 4, pjf = 17, npn = 2;
  // Version 3: untagged, a part count, doubles in table order.
  Bytes v3;
  v3.I16(3)
      .I32(1)
      .I32(0)
      .I32(1)
      .Counted("D")
      .Counted("")
      .Counted("")
      .Counted("")
      .I32(0)
      .I32(2)
      .F64(2e-14)
      .F64(1.2323429403328512e18);
  CMDLDoc doc3;
  ASSERT_EQ(doc3.ReadFile(Write("v3.mdl", v3)), 0);
  EXPECT_EQ(doc3.parts[0]->values[0], 2e-14);
  EXPECT_EQ(doc3.parts[0]->values[1], kNotGiven);

  // 8.0: palette display block; bipolar and JFET values from index 1.
  auto v8 = [](int type, int polarity, int values) {
    Bytes b;
    b.Tagged(0x80000);
    // Five small palette numbers stand here, where the block of 9.0 and later has six full
    // colours.
    for (int i = 0; i < 5; ++i) b.I32(i);
    b.data += '\x02';
    b.Counted("Arial").I16(10);
    b.data += '\0';
    b.I32(0).I32(0).I32(1);
    b.I32(type).I32(polarity).Counted("Q").Counted("").Counted("").Counted("").I32(0).I32(values);
    for (int i = 0; i < values; ++i) b.F64(100 + i);
    return b;
  };
  CMDLDoc q;
  ASSERT_EQ(q.ReadFile(Write("q8.mdl", v8(kMdlBipolar, 1, 2))), 0);
  // The file holds 100 and 101, which land at 1 and 2. Index 0 isn't stored and is set to 1, and
  // index 3 lies past the stored values, so it keeps the model default.
  EXPECT_EQ(q.parts[0]->values[0], 1);
  EXPECT_EQ(q.parts[0]->values[1], 100);
  EXPECT_EQ(q.parts[0]->values[2], 101);
  EXPECT_EQ(q.parts[0]->values[3], ModelParamDefault(npn, 3));
  CMDLDoc j;
  ASSERT_EQ(j.ReadFile(Write("j8.mdl", v8(kMdlJfet, 2, 3))), 0);
  // Unlike the bipolar part, a JFET gets its model default at index 0 and not a plain 1. Polarity
  // 2 makes the model type 17, so the defaults come from that table.
  EXPECT_EQ(j.parts[0]->values[0], ModelParamDefault(pjf, 0));
  EXPECT_EQ(j.parts[0]->values[1], 100);
  for (int i = 20; i <= 24; ++i) {
    const ModelParameter* r = ModelParamRecord(pjf, i);
    // Asserted and not merely expected, because the next line dereferences the record.
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(j.parts[0]->values[i], r->DefaultP) << i;
  }
  (void)jfet;

  // 9.0: values by stored name; an unknown name drops, a missing one keeps
  // its default.
  Bytes v9;
  // Values are matched to names by position: 5 goes to RS, 6 belongs to the unknown GONE and is
  // dropped, and 7 goes to IS. Dropping GONE must not shift the 7.
  v9.Tagged(0x90000).I32(1).I32(1).I32(3).Counted("RS").Counted("GONE").Counted("IS").Display().I32(1);
  v9.I32(0).I32(1).Counted("D").Counted("").Counted("").Counted("").I32(0).I32(3).F64(5).F64(6).F64(7);
  CMDLDoc d9;
  ASSERT_EQ(d9.ReadFile(Write("v9.mdl", v9)), 0);
  const auto& values = d9.parts[0]->values;
  EXPECT_EQ(values[ModelParamIndex(1, "RS")], 5);
  EXPECT_EQ(values[ModelParamIndex(1, "IS")], 7);
  EXPECT_EQ(values[ModelParamIndex(1, "N")], ModelParamDefault(1, ModelParamIndex(1, "N")));
  EXPECT_EQ(d9.appearance[5].colour, 0x102035u);
  EXPECT_EQ(d9.appearance[3].colour, 0x102030u);  // the grid colour comes first
}

TEST_F(MdlDocumentTest, UserSlotModeBytes) {
  Bytes b;
  b.Tagged(0xa0004).I32(0).Display().Counted("3").Counted("3").I32(0);
  for (int i = 0; i < 64; ++i) b.I32(0);
  b.I32(0).I32(1);
  b.I32(6).I32(1).Counted("U").Counted("").Counted("").Counted("").I32(1);
  b.I32(1).I32(1).I32(0).I32(0);
  for (int i = 0; i < 13; ++i) b.Counted("1");
  b.I32(0).I32(0);  // methods, conditions
  b.I32(0).I32(2);  // points, column kind
  b.I32(0);
  for (int i = 0; i < 4; ++i) b.Counted("");
  b.Counted("x").Counted("y").Counted("").Counted("c.cir").I32(0).Counted("g").I32(3);
  b.I32(0);
  // A slot is stored as its index, a mode byte and its name. Appending a char adds the NUL byte,
  // where appending the literal "\0" would add nothing.
  b.data += '\x00';
  b.Counted("R1");  // mode 0, but the name makes it active
  b.I32(1);
  b.data += '\x01';
  b.Counted("*R2");  // mode 1, but the name makes it inactive
  b.I32(2);
  // Mode 'F' puts an extra text, the fixed value, between the mode byte and the name. A reader
  // that missed it would take "10k" for the name and lose its place in the file.
  b.data += 'F';
  b.Counted("10k").Counted("R3");
  b.I32(3).F64(1).F64(2).F64(3);
  CMDLDoc doc;
  ASSERT_EQ(doc.ReadFile(Write("u.mdl", b)), 0);
  const MdlPart& u = *doc.parts[0];
  EXPECT_TRUE(u.IsSlotActive(0, 0));
  EXPECT_FALSE(u.IsSlotActive(0, 1));
  EXPECT_FALSE(u.IsSlotActive(0, 2));
  EXPECT_EQ(u.graphs[0].slots[2].fixedText, "10k");
  // The one stored count fills fittedCount too, and it includes the inactive and the fixed slot.
  EXPECT_EQ(u.graphs[0].fittedCount, 3);
}

TEST_F(MdlDocumentTest, ReadsVersionTenLayout) {
  // 10.0: fixed 20-byte format fields, no shown flags, no slot mode bytes.
  Bytes b;
  b.Tagged(0xa0000).I32(0).Display();
  std::string field = "6E";
  field.resize(20, '\0');
  // Replacing one NUL with "5" keeps the string at 20 characters, which the fixed field needs; a
  // shorter string would shift everything after it.
  b.data += std::string(20, '\0').replace(0, 1, "5") + field;
  b.I32(0).I32(1);
  b.I32(6).I32(1).Counted("U").Counted("").Counted("").Counted("").I32(1);
  b.I32(0).I32(1).I32(1);  // local settings, InitializeEach, log error
  for (int i = 0; i < 13; ++i) b.Counted("2m");
  b.I32(0).I32(1).Counted("TEMP").F64(27);
  b.I32(1).I32(2).F64(1).F64(2).I32(1);
  b.Counted("0").Counted("10").Counted("0").Counted("5");
  b.Counted("V(1)").Counted("I(R1)").Counted("").Counted("t.cir").I32(1).Counted("curve").I32(1);
  b.I32(0).Counted("*R1").I32(1).F64(5);
  CMDLDoc doc;
  ASSERT_EQ(doc.ReadFile(Write("v10.mdl", b)), 0);
  EXPECT_STREQ(doc.xFormat.text, "5");
  EXPECT_STREQ(doc.yFormat.text, "6E");
  const MdlPart& u = *doc.parts[0];
  const MdlGraph& g = u.graphs[0];
  // The 10.0 record has no shown field, so the graph has to come out as shown.
  EXPECT_EQ(g.shown, 1);
  EXPECT_EQ(g.localSettings, 0);
  EXPECT_EQ(g.settings.initializeEach, 1);
  EXPECT_EQ(g.settings.hookeRhoText, "2m");
  EXPECT_EQ(g.conditionNames[0], "TEMP");
  EXPECT_EQ(g.conditions[0], 27);
  EXPECT_EQ(g.conditionRefs[0].name, "TEMP");
  EXPECT_EQ(g.rangeTexts[1], "10");
  EXPECT_EQ(g.manualScale, 1);
  EXPECT_EQ(g.name, "curve");
  EXPECT_EQ(g.circuitFile, "t.cir");
  EXPECT_FALSE(u.IsSlotActive(0, 0));
  // An inactive slot still keeps its stored value.
  EXPECT_EQ(u.values, std::vector<double>{5});
}

TEST_F(MdlDocumentTest, SortGraphPointsGapsStabilityAndCoreBranch) {
  // A missing key array gives 16 when there are points to sort. With a single point there is
  // nothing to compare, so the next call returns 1 without needing the array.
  EXPECT_EQ(SortGraphPoints(10, nullptr, nullptr, nullptr, nullptr, false), 16);
  EXPECT_EQ(SortGraphPoints(1, nullptr, nullptr, nullptr, nullptr, false), 1);
  double key[10] = {5, 3, 3, 9, 1, 3, 7, 0, 2, 8};
  double second[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  unsigned char marks[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(SortGraphPoints(10, key, second, nullptr, marks, false), 1);
  const double sorted[10] = {0, 1, 2, 3, 3, 3, 5, 7, 8, 9};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(key[i], sorted[i]);
  // Both arrays began as 0 to 9, so they stay equal only if each exchange of keys moves the two
  // companions together.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(marks[i], second[i]);
  // Equal keys keep their places when nothing else moves them.
  double same[4] = {2, 2, 2, 2}, order[4] = {0, 1, 2, 3};
  SortGraphPoints(4, same, order, nullptr, nullptr, false);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(order[i], i);
  // A core's descending branch sorts by falling H.
  double h[5] = {-2, 3, 0, 5, -4}, b[5] = {1, 2, 3, 4, 5}, region[5] = {2, 2, 2, 2, 2};
  SortGraphPoints(5, h, b, region, nullptr, true);
  const double falling[5] = {5, 3, 0, -2, -4};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(h[i], falling[i]);
  // A NaN key ends the passes (placed last).
  double withNan[3] = {NAN, 1, 0};
  SortGraphPoints(3, withNan, nullptr, nullptr, nullptr, false);
  EXPECT_EQ(withNan[0], 0);
  EXPECT_TRUE(std::isnan(withNan[2]));
}

TEST_F(MdlDocumentTest, NamesHeadingsAndMethodResults) {
  MdlPart core;
  core.type = kMdlCore;
  core.CreateGraphs();
  const MdlGraph& g = core.graphs[0];
  for (int units : {1, 0}) {
    core.coreUnits = units;
    EXPECT_EQ(GetGraphMenuName(core, g), units ? "B vs. H (Tesla-A/M)" : "B vs. H (Gauss-Oersted)");
    EXPECT_EQ(GetColumnHeading(core, g, 0), units ? "H(Amps/Meter)" : "H(Oersteds)");
    EXPECT_EQ(GetColumnHeading(core, g, 1), units ? "B(Tesla)" : "B(Gauss)");
  }
  const char* coreNames[] = {"AREA(sq-cm)", "PATH(cm)", "GAP(cm)", "MS(A/M)", "A(A/M)"};
  std::vector<std::string> shown;
  // The names are collected first and then searched, so the test doesn't depend on the order of
  // the slots.
  for (int s = 0; s < g.paramCount; ++s) shown.push_back(core.GetParameterName(0, s));
  for (const char* n : coreNames) EXPECT_NE(std::find(shown.begin(), shown.end(), n), shown.end()) << n;

  MdlPart user;
  user.type = kMdlUser;
  user.graphCount = 1;
  user.CreateGraphs();
  EXPECT_EQ(GetGraphMenuName(user, user.graphs[0]), "<double click to supply graph name>");
  EXPECT_EQ(user.graphs[0].xText, "<double click>");
  EXPECT_EQ(user.graphs[0].slots.size(), 20u);
  EXPECT_EQ(user.graphs[0].CountConditions(), 0);
  user.graphs[0].conditionNames[1] = "V";
  // The count reaches up to the last named condition: with only the second one named it is 2,
  // because the empty first one is included.
  EXPECT_EQ(user.graphs[0].CountConditions(), 2);

  MdlPart mos;
  mos.type = kMdlMosfet;
  mos.CreateGraphs();
  MdlGraph& ids = mos.graphs[2];
  ids.pointCount = 4;
  EXPECT_TRUE(ids.MethodApplies(kMethodLevenbergMarquardt, kMdlMosfet, 2) ==
              false);  // 4 points, 7 parameters
  // As many points as parameters is enough: 7 points for 7 parameters pass, 4 did not.
  ids.pointCount = 7;
  EXPECT_TRUE(ids.MethodApplies(kMethodLevenbergMarquardt, kMdlMosfet, 2));
  EXPECT_FALSE(mos.graphs[5].MethodApplies(kMethodDifferentialEvolution, kMdlMosfet, 5));
  EXPECT_TRUE(mos.graphs[5].MethodApplies(kMethodHooke, kMdlMosfet, 5));
  ids.results[2].error = 1.25;
  EXPECT_EQ(ids.FormatMethodResult("%.2f", "NA", 2, kMdlMosfet, 2), "1.25");
  // The stored error is still 1.25, but with a single point the method no longer applies and the
  // substitute text is returned.
  ids.pointCount = 1;
  EXPECT_EQ(ids.FormatMethodResult("%.2f", "NA", 2, kMdlMosfet, 2), "NA");

  CMDLDoc doc;
  MdlPart* p = doc.AddPart();
  p->type = kMdlMosfet;
  p->CreateGraphs();
  doc.currentPart = p;
  // With no graph of this type shown, the search fails and leaves the current graph at 0. Both the
  // flags and currentGraph are indexed by part type, here 2 for the MOSFET.
  doc.shownFlags[2][0] = 0;
  EXPECT_FALSE(doc.SelectFirstShownGraph());
  EXPECT_EQ(doc.currentGraph[2], 0);
  *ShownFlagOf(doc, *p, 3) = 1;
  EXPECT_TRUE(doc.SelectFirstShownGraph());
  EXPECT_EQ(doc.currentGraph[2], 3);
  p->graphs[4].pointCount = 0;
  // Asking for no points still leaves one element in the column.
  p->graphs[4].ResizePoints(0);
  EXPECT_EQ(p->graphs[4].x.size(), 1u);
  p->graphs[4].pointCount = 5;
  doc.ForceSingleRow(4);
  EXPECT_EQ(p->graphs[4].pointCount, 1);
}

TEST_F(MdlDocumentTest, CopyPartCopiesUserGraphs) {
  CMDLDoc doc;
  BuildEveryType(doc);
  // A standard graph's settings and scale are not a part's to copy.
  MdlGraph& g0 = doc.parts[1]->graphs[0];
  // Undoes what BuildEveryType changed in this graph, since CopyPart leaves those settings out and
  // the dumps would differ. The method results come last because their number depends on the
  // method list.
  g0.settings.ResetMethodList(1, 0);
  g0.settings.hookeRhoText = ".3";
  g0.manualScale = 0;
  for (std::string& r : g0.rangeTexts) r.clear();
  g0.ResetMethodResults();
  CMDLDoc other;
  for (const auto& source : doc.parts) ASSERT_EQ(CopyPart(*other.AddPart(), *source), 0);
  // The current part, the one-at-a-time mode and the shown flags belong to the document and not to
  // a part, so they are set by hand. The pointer has to be the new document's own part 3, not the
  // source's.
  other.currentPart = other.Part(3);
  other.oneAtATime = 1;
  // Copies all 70 flags in one run, relying on the rows of the two-dimensional array lying next to
  // each other. A change in its dimensions has to change this number.
  std::copy(&doc.shownFlags[0][0], &doc.shownFlags[0][0] + 70, &other.shownFlags[0][0]);
  // Method results are sized, not copied, so the dump matches.
  EXPECT_EQ(Dump(other), Dump(doc));
}

}  // namespace
}  // namespace orvx

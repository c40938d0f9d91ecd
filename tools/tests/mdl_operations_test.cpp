// Document operations of the model program window: the part sort, delete,
// polarity and core units, flag copies, templates, data rows, graph order
// and toggles, fill sweeps, the delimited-text splitter with the special
// paste, the data export and the part library writer.
#include "tools/model/mdl_operations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "catalog/component_type.h"
#include "catalog/model_types.h"
#include "circuit/component_def.h"
#include "circuit/component_library.h"
#include "core/files/search_paths.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "tools/model/mdl_limits.h"
#include "tools/model/mdl_part_files.h"

namespace orvx {
namespace {

// Runs the editing operations on an in-memory document and checks the fields they change, the
// codes they return and the files they write. Add builds a part inside the document with its
// graphs, values and data arrays, and SetPoints gives a graph its rows. Some operations act on the
// document's currentPart and currentGraph, so the tests choose these first. Output goes to a
// scratch folder and comes back through ReadAll without CR, which lets the expected texts use
// plain LF. The message service, library path and template list are shared by the process, so
// TearDown restores or clears them.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  std::erase(text, '\r');  // text files are written with CR LF line ends
  return text;
}

class MdlOperationsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { PrepareModelTables(); }
  void SetUp() override {
    Services::SetMessages(&messages);
    // Libraries the tests write (the master library too) stay in the scratch folder.
    savedLibraryPath = PathSetting(kPathLibrary);
    SetPathSetting(kPathLibrary, dir.Path(""));
  }
  void TearDown() override {
    SetPathSetting(kPathLibrary, savedLibraryPath);
    Services::SetMessages(nullptr);
    MdlTemplateList().clear();
  }
  // The type is set before CreateGraphs, which takes no argument and can learn the kind of part
  // only from the fields. The document keeps ownership, so the returned pointer is good only until
  // the part is deleted.
  MdlPart* Add(int type, int polarity, const std::string& name) {
    MdlPart* p = doc.AddPart();
    p->type = type;
    p->polarity = polarity;
    p->name = name;
    EXPECT_EQ(p->CreateGraphs(), 0);
    p->AllocateValues();
    p->AllocateGraphData();
    return p;
  }
  // The new count is stored before ResizePoints, which is handed the old one and so knows both
  // sizes. The two vectors must be equally long, because ys is indexed up to the size of xs.
  static void SetPoints(MdlGraph& g, const std::vector<double>& xs, const std::vector<double>& ys) {
    const int old = g.pointCount;
    g.pointCount = static_cast<int>(xs.size());
    g.ResizePoints(old);
    for (std::size_t i = 0; i < xs.size(); ++i) {
      g.x[i] = xs[i];
      g.y[i] = ys[i];
    }
  }

  testing::ScratchFolder dir;
  doubles::RecordingMessages messages;
  CMDLDoc doc;
  std::string savedLibraryPath;
};

TEST_F(MdlOperationsTest, SortOrdersNamesByPiecesWithUnnamedLast) {
  for (const char* name : {"Q10", "", "Q9", "2N2222"}) Add(kMdlBipolar, 1, name);
  SortMdlParts(doc);
  std::string order;
  for (const auto& p : doc.parts) order += (order.empty() ? "" : ", ") + (p->name.empty() ? "<unnamed>" : p->name);
  // Digits compare as numbers, so Q9 precedes Q10, which plain text order would reverse. 2N2222
  // leads because the names starting with a letter have an empty number piece in front, and that
  // counts as the largest.
  EXPECT_EQ(order, "2N2222, Q9, Q10, <unnamed>");
  EXPECT_EQ(doc.currentPart, doc.parts.front().get());
  EXPECT_TRUE(doc.modified);

  struct Case {
    const char* a;
    const char* b;
    int want;
  } cases[] = {
      {"2N", "10N", -1},      // leading numbers compare as numbers
      {"Q", "1Q", 1},         // an empty number piece counts as the largest
      {"d1n4148", "D1N4148", 0},
      {"BC547B", "BC547A", 1},  // fourth piece, without case
      {"Q9x", "Q10", -1},
      {"", "A", 1},
      {"A", "", -1},
  };
  // The result must be exactly -1, 0 or 1, not merely of the right sign. Pieces are compared from
  // the left, so for Q9x and Q10 the 9 against 10 decides before the x is looked at.
  for (const Case& c : cases) EXPECT_EQ(CompareMdlPartNames(c.a, c.b), c.want) << c.a << " " << c.b;
}

TEST_F(MdlOperationsTest, DeletePartMovesToFollowerOrLast) {
  MdlPart* a = Add(kMdlDiode, 1, "A");
  MdlPart* b = Add(kMdlDiode, 1, "B");
  MdlPart* c = Add(kMdlDiode, 1, "C");
  doc.currentPart = b;
  // B is in the middle, so its follower C becomes current. C has no follower, so the choice falls
  // back to A, the last part left, and deleting A leaves a null current part.
  DeleteCurrentMdlPart(doc);
  EXPECT_EQ(doc.currentPart, c);
  DeleteCurrentMdlPart(doc);
  EXPECT_EQ(doc.currentPart, a);
  DeleteCurrentMdlPart(doc);
  EXPECT_EQ(doc.currentPart, nullptr);
  EXPECT_EQ(doc.PartCount(), 0);
}

TEST_F(MdlOperationsTest, PolarityCoreUnitsAndFlagCopies) {
  MdlPart* q = Add(kMdlBipolar, 1, "Q");
  EXPECT_TRUE(ChangeMdlPolarity(doc, *q));
  EXPECT_EQ(q->polarity, 2);
  MdlPart* d = Add(kMdlDiode, 1, "D");
  EXPECT_FALSE(ChangeMdlPolarity(doc, *d));

  MdlPart* core = Add(kMdlCore, 1, "K");
  core->coreUnits = 0;
  MdlGraph& g = core->graphs[0];
  SetPoints(g, {1, -2.5, 100}, {5000, -12000, 3});
  EXPECT_TRUE(ChangeMdlCoreUnits(doc, *core));
  EXPECT_EQ(core->coreUnits, 1);
  // Going from units 0 to 1 multiplies x by 1000 / (4 pi), the step from oersted to A/m, and y by
  // 1e-4, the step from gauss to tesla: 5000 becomes 0.5.
  EXPECT_NEAR(g.x[0], 79.57747154594767, 1e-12);
  EXPECT_NEAR(g.y[0], 0.5, 1e-15);
  EXPECT_TRUE(ChangeMdlCoreUnits(doc, *core));
  EXPECT_EQ(core->coreUnits, 0);
  const double xs[] = {1, -2.5, 100}, ys[] = {5000, -12000, 3};
  // Converting there and back rounds twice, so the values are compared with a tolerance that
  // scales with their size.
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(g.x[static_cast<std::size_t>(i)], xs[i], 1e-12 * std::fabs(xs[i]));
    EXPECT_NEAR(g.y[static_cast<std::size_t>(i)], ys[i], 1e-12 * std::fabs(ys[i]));
  }
  EXPECT_FALSE(ChangeMdlCoreUnits(doc, *q));

  // The SAME form reaches graph 1 of every diode only; ALL reaches every graph.
  MdlPart* d2 = Add(kMdlDiode, 1, "D2");
  for (auto& p : doc.parts)
    for (MdlGraph& graph : p->graphs) graph.logError = 0;
  doc.currentPart = d;
  // The document keeps one current graph index per part type. Together with currentPart it makes
  // graph 1 of d the source of the copied flag.
  doc.currentGraph[kMdlDiode] = 1;
  d->graphs[1].logError = 1;
  CopyMdlGraphFlag(doc, true, false);
  EXPECT_EQ(d2->graphs[1].logError, 1);
  EXPECT_EQ(d2->graphs[0].logError, 0);
  // The same graph index in a part of another type must stay untouched by the SAME form.
  EXPECT_EQ(q->graphs[1].logError, 0);
  CopyMdlGraphFlag(doc, true, true);
  for (auto& p : doc.parts)
    for (MdlGraph& graph : p->graphs) EXPECT_EQ(graph.logError, 1);
}

TEST_F(MdlOperationsTest, TemplateAddedOnceIgnoringCase) {
  MdlPart part;
  part.name = "Amp";
  EXPECT_TRUE(AddMdlPartToTemplates(part, "/x/a.mdl"));
  part.name = "AMP";
  EXPECT_FALSE(AddMdlPartToTemplates(part, "/X/A.MDL"));
  // A duplicate needs both name and path to match without case, so the same name with another file
  // is a new entry.
  EXPECT_TRUE(AddMdlPartToTemplates(part, "/x/b.mdl"));
  EXPECT_EQ(MdlTemplateList().size(), 2u);
}

TEST_F(MdlOperationsTest, TemplateDialogCancelPutsDeletionsBack) {
  MdlTemplateList() = {{"A", "/x/a.mdl"}, {"B", "/x/b.mdl"}, {"C", "/x/c.mdl"}};
  {
    MdlTemplateListEdit edit;
    // Indexes refer to the list as it shrinks: deleting 0 twice removes A and then B. Only C is
    // left, at 0, so index 1 is refused.
    EXPECT_TRUE(edit.Delete(0));
    EXPECT_TRUE(edit.Delete(0));
    EXPECT_FALSE(edit.Delete(1));
    ASSERT_EQ(MdlTemplateList().size(), 1u);
    // Deletions act on the global list at once, so Cancel has to put A and B back at their old
    // places. Finding B at index 1 below shows that they are not simply appended.
    edit.Cancel();
  }
  ASSERT_EQ(MdlTemplateList().size(), 3u);
  EXPECT_EQ(MdlTemplateList()[1].name, "B");
  MdlTemplateListEdit edit;
  EXPECT_TRUE(edit.Delete(1));
  EXPECT_EQ(edit.Ok(1, 0, doc), 0);  // edit mode keeps the deletion and loads nothing
  ASSERT_EQ(MdlTemplateList().size(), 2u);
  EXPECT_EQ(MdlTemplateList()[1].name, "C");
  EXPECT_EQ(doc.PartCount(), 0);
}

TEST_F(MdlOperationsTest, MergeAppendsPartsAndKeepsThemOnAFailedRead) {
  Add(kMdlDiode, 1, "D1");
  Add(kMdlBipolar, 1, "Q1");
  const std::string other = dir.Path("other.mdl");
  ASSERT_EQ(doc.WriteFile(other), 0);
  CMDLDoc target;
  EXPECT_EQ(MergeMdlFile(target, other, dir.Path("this.mdl")), 0);
  ASSERT_EQ(target.PartCount(), 2);
  // The target had no part before the merge, so the first merged part becomes current.
  EXPECT_EQ(target.currentPart, target.Part(0));
  EXPECT_EQ(target.Part(1)->name, "Q1");
  EXPECT_TRUE(target.modified);
  ASSERT_FALSE(messages.messages.empty());
  // The merged message names both files.
  EXPECT_NE(messages.messages.back().text.find(other), std::string::npos) << messages.messages.back().text;
  EXPECT_NE(messages.messages.back().text.find(dir.Path("this.mdl")), std::string::npos);

  target.currentPart = target.Part(1);
  EXPECT_EQ(MergeMdlFile(target, other, dir.Path("this.mdl")), 0);
  EXPECT_EQ(target.PartCount(), 4);
  EXPECT_EQ(target.currentPart, target.Part(1));  // a current part stays

  std::ofstream(dir.Path("broken.mdl")) << "not a model program file";
  // A file with unusable content and one that does not exist both give an error, and both leave
  // the four parts in place.
  EXPECT_NE(MergeMdlFile(target, dir.Path("broken.mdl"), dir.Path("this.mdl")), 0);
  EXPECT_EQ(target.PartCount(), 4);
  EXPECT_NE(MergeMdlFile(target, dir.Path("none.mdl"), dir.Path("this.mdl")), 0);
  EXPECT_EQ(target.PartCount(), 4);
}

TEST_F(MdlOperationsTest, DataRowsGraphOrderAndToggles) {
  MdlPart* d = Add(kMdlDiode, 1, "D");
  MdlGraph& g = d->graphs[0];
  SetPoints(g, {1, 2, 3}, {10, 20, 30});
  EXPECT_TRUE(DeleteMdlDataRow(g, 1));
  EXPECT_EQ(g.pointCount, 2);
  // The row behind the deleted one moves down, bringing 3 and 30 to index 1. Two rows remain, so
  // index 2 is out of range in the next call.
  EXPECT_EQ(g.x[1], 3);
  EXPECT_EQ(g.y[1], 30);
  EXPECT_FALSE(DeleteMdlDataRow(g, 2));
  EXPECT_TRUE(DeleteMdlDataRow(g, 1));
  EXPECT_TRUE(DeleteMdlDataRow(g, 0));
  EXPECT_EQ(g.pointCount, 0);
  EXPECT_FALSE(DeleteMdlDataRow(g, 0));

  // Moving the first graph down twice: list order 1, 2, 0.
  MdlPart* u = Add(kMdlUser, 1, "U");
  u->graphs.resize(3);
  u->graphCount = 3;
  for (int i = 0; i < 3; ++i) u->graphs[static_cast<std::size_t>(i)].name = "G" + std::to_string(i);
  // The argument lists old indexes in their new order, and the map is its inverse, giving each old
  // graph its new place: graph 0 goes to 2, graph 1 to 0 and graph 2 to 1.
  const std::vector<int> map = MdlGraphOrderMap({1, 2, 0});
  EXPECT_EQ(map, (std::vector<int>{2, 0, 1}));
  EXPECT_TRUE(ApplyMdlGraphOrder(*u, map));
  EXPECT_EQ(u->graphs[2].name, "G0");
  EXPECT_EQ(u->graphs[0].name, "G1");
  // Two graphs would land on place 0 and none on place 2, so a map that is not a permutation is
  // refused.
  EXPECT_FALSE(ApplyMdlGraphOrder(*u, {0, 0, 1}));

  // Toggling the current shown graph off moves to the first shown one;
  // toggling a hidden graph on makes it current.
  doc.currentPart = u;
  doc.oneAtATime = 0;
  for (MdlGraph& graph : u->graphs) graph.shown = 1;
  doc.currentGraph[kMdlUser] = 1;
  ToggleMdlGraphShown(doc, 1);
  EXPECT_EQ(u->graphs[1].shown, 0);
  EXPECT_EQ(doc.currentGraph[kMdlUser], 0);
  ToggleMdlGraphShown(doc, 1);
  EXPECT_EQ(doc.currentGraph[kMdlUser], 1);
}

TEST_F(MdlOperationsTest, FillSweepsAndTheirErrors) {
  MdlPart* d = Add(kMdlDiode, 1, "D");
  MdlGraph& g = d->graphs[0];
  ASSERT_EQ(g.columnKind, 2);
  // The fields are kind, from, to, step and list. Kind 1 adds the step, kind 0 multiplies by it
  // and kind 2 takes its values from the list.
  MdlFillGroup lin{1, "1", "10", "1", ""};
  ASSERT_EQ(FillMdlGraphData(doc, g, lin, {}), 0);
  ASSERT_EQ(g.pointCount, 10);
  EXPECT_EQ(g.x[9], 10);
  // A fill sets only the swept column and leaves y at 0.
  EXPECT_EQ(g.y[3], 0);

  std::vector<double> v;
  // The step is given without a sign. Its direction follows from the two ends, so 10 down to 1 by
  // 3 gives 10, 7, 4, 1.
  EXPECT_EQ(BuildMdlFillSweep({1, "10", "1", "3", ""}, v), 0);
  EXPECT_EQ(v, (std::vector<double>{10, 7, 4, 1}));
  // Both ends belong to the sweep: 1, 10, 100, 1000. Repeated multiplication may round, so the
  // last value is compared with a tolerance.
  EXPECT_EQ(BuildMdlFillSweep({0, "1", "1000", "10", ""}, v), 0);
  ASSERT_EQ(v.size(), 4u);
  EXPECT_NEAR(v[3], 1000, 1e-9);
  EXPECT_EQ(BuildMdlFillSweep({0, "1000", "1", "10", ""}, v), 0);  // the factor inverts
  EXPECT_NEAR(v.back(), 1, 1e-12);
  // List items may have blanks before them and carry a scale suffix: 1k is read as 1000.
  EXPECT_EQ(BuildMdlFillSweep({2, "", "", "", "1, 2.5,1k"}, v), 0);
  EXPECT_EQ(v, (std::vector<double>{1, 2.5, 1000}));

  struct Case {
    MdlFillGroup group;
    int want;
  } errors[] = {
      {{1, "", "1", "1", ""}, kErrMdlFillFrom},  {{1, "1", "", "1", ""}, kErrMdlFillTo},
      {{1, "1", "2", "", ""}, kErrMdlFillStep},  {{1, "1", "2", "0", ""}, kErrMdlFillStep},
      {{0, "1", "10", "-2", ""}, kErrMdlFillStep}, {{2, "", "", "", "  "}, kErrMdlFillList},
  };
  // A zero step would never reach the end and a negative factor would flip the sign at each point,
  // so both give the step error. A list of blanks counts as empty.
  for (const Case& c : errors) EXPECT_EQ(BuildMdlFillSweep(c.group, v), c.want) << c.group.from << c.group.step;

  const int before = g.pointCount;
  // 1 to 1001 makes 1001 points, one over the limit. The refusal must come before the graph is
  // changed, and exactly 1000 points are still accepted.
  EXPECT_EQ(FillMdlGraphData(doc, g, {1, "1", "1001", "1", ""}, {}), kErrMdlTooManyFillPoints);
  EXPECT_EQ(g.pointCount, before);
  EXPECT_EQ(FillMdlGraphData(doc, g, {1, "1", "1000", "1", ""}, {}), 0);
  EXPECT_EQ(g.pointCount, 1000);

  // Three columns: 20 x values for each of 3 third-column values.
  MdlGraph three = g;
  three.columnKind = 3;
  ASSERT_EQ(FillMdlGraphData(doc, three, {1, "1", "20", "1", ""}, {2, "", "", "", "5,6,7"}), 0);
  ASSERT_EQ(three.pointCount, 60);
  // The x sweep runs fastest. Rows 0 to 19 hold z = 5, row 20 starts again at x = 1 with z = 6,
  // and row 59 ends the third pass at x = 20.
  EXPECT_EQ(three.z[19], 5);
  EXPECT_EQ(three.z[20], 6);
  EXPECT_EQ(three.x[20], 1);
  EXPECT_EQ(three.x[59], 20);
}

TEST_F(MdlOperationsTest, SplitterCellsStartRowMergeAndLimits) {
  auto split = [](const std::string& text, const DelimitedTextSettings& s) {
    std::vector<std::string> cells;
    // The callback receives the column before the row, while the recorded strings put the row
    // first. Both count from 0.
    ParseDelimitedText(text, s, [&](int c, int r, const std::string& cell) {
      cells.push_back(std::to_string(r) + ":" + std::to_string(c) + "=" + cell);
    });
    return cells;
  };
  DelimitedTextSettings s;
  s.comma = true;
  s.blank = true;
  // startRow counts from 1. Lines before it are not split but handed over whole as column 0, so
  // the blank and comma of the first line survive.
  s.startRow = 3;
  EXPECT_EQ(split("a b,c\nd e\r\n1,2\n", s),
            (std::vector<std::string>{"0:0=a b,c", "1:0=d e", "2:0=1", "2:1=2"}));
  s.startRow = 1;
  EXPECT_EQ(split("1, 2\n", s).size(), 3u);  // ", " is two separators
  s.merge = true;
  // Merging treats the comma and the blank after it as one separator, which removes the empty cell
  // between them.
  EXPECT_EQ(split("1, 2\n", s).size(), 2u);
  EXPECT_EQ(split("1,2\n3,4", s), (std::vector<std::string>{"0:0=1", "0:1=2", "1:0=3"}));  // no last cell
  s.skip = true;
  // With skip set, the blanks in front of 5 do not open an empty cell, so 5 stays in column 0.
  EXPECT_EQ(split("  5 6\n   ", s), (std::vector<std::string>{"0:0=5", "0:1=6"}));
  const std::string longCell(250, 'x');
  const auto cells = split(longCell + "\n", s);
  ASSERT_EQ(cells.size(), 1u);
  // The prefix 0:0= takes 4 characters, so the 250 character cell itself is cut to the limit and
  // not spread over several cells.
  EXPECT_EQ(cells[0].size(), 4u + kMaxDelimitedCell);
}

TEST_F(MdlOperationsTest, SpecialPasteFillsColumnsOrRefusesWideTables) {
  MdlPart* d = Add(kMdlDiode, 1, "D");
  MdlGraph& g = d->graphs[0];
  SetPoints(g, {9, 9, 9, 9}, {9, 9, 9, 9});
  DelimitedTextSettings s;
  s.tab = true;
  // Three columns do not fit a graph of two. The text is refused as a whole, so the old four
  // points stay as they were.
  EXPECT_EQ(PasteMdlGraphText(doc, g, "1\t2\t3\n", s), kErrMdlTooManyPasteColumns);
  EXPECT_EQ(g.pointCount, 4);
  EXPECT_EQ(g.x[0], 9);
  s.startRow = 2;  // a heading line first
  ASSERT_EQ(PasteMdlGraphText(doc, g, "V\tI\n0.5\t1m\n0.7\t2m", s), 0);
  // The pasted rows replace the four old points, and the heading line before startRow makes no
  // point.
  ASSERT_EQ(g.pointCount, 2);
  EXPECT_EQ(g.x[1], 0.7);
  EXPECT_DOUBLE_EQ(g.y[0], 1e-3);
  EXPECT_TRUE(doc.modified);
}

TEST_F(MdlOperationsTest, ExportWritesTheLayoutAndQuotesSeparators) {
  // The separator decides the extension and not the name passed in: a comma gives .csv, a
  // semicolon and a tab give .txt.
  EXPECT_EQ(MdlExportFileName("/d/a.txt", ','), "/d/a.csv");
  EXPECT_EQ(MdlExportFileName("/d/a.csv", ';'), "/d/a.txt");
  EXPECT_EQ(MdlExportFileName("/d/a.txt", '\t'), "/d/a.txt");

  MdlPart* d = Add(kMdlDiode, 1, "D1");
  d->memo = "fast, small";
  MdlGraph& g = d->graphs[0];
  g.name = "Forward";
  SetPoints(g, {0.5, 0.7}, {1e-3, 0.25});
  MdlExportTexts t;
  t.documentPath = "/d/a.mdl";
  t.typeText = "Diode";
  t.headerCaptions[0] = "Part Name";
  t.headerCaptions[1] = "Source";
  t.headerCaptions[2] = "Memo";
  t.headerCaptions[3] = "Author";
  t.parameterCaption = "Model Parameters";
  t.parameterNames = {"IS"};
  t.parameterTexts = {"1e-14"};
  t.conditionCaption = "Conditions";
  t.conditionLabels[1] = "Temp";
  t.conditionTexts[1] = "27";
  const std::string path = dir.Path("a.csv");
  ASSERT_EQ(ExportMdlGraphData(*d, g, t, path, ','), 0);
  // Only the memo is quoted, because it contains the separator. Empty source and author fields
  // keep their lines, while condition 0, which has neither label nor text, gets none. The column
  // headings come from GetColumnHeading, so their wording is not fixed here.
  const std::string want = "File,/d/a.mdl\n\nType,Diode\n\nPart Name,D1\nSource,\nMemo,\"fast, small\"\nAuthor,\n\n"
                           "Forward\n\n" + GetColumnHeading(*d, g, 0) + "," + GetColumnHeading(*d, g, 1) +
                           "\n0.5,0.001\n0.7,0.25\n\nModel Parameters\nIS,1e-14\n\nConditions\nTemp,27\n";
  EXPECT_EQ(ReadAll(path), want);
}

// ---------------------------------------------------------------- part files

TEST_F(MdlOperationsTest, LibraryOfThreeDiodesWithHeaderAndTrailer) {
  for (const char* name : {"D1", "D2", "D3"}) Add(kMdlDiode, 1, name);
  const std::string path = dir.Path("parts.LIB");
  MdlPartFileRun run;
  std::string opened;
  MdlPartFileHooks hooks;
  hooks.openDocument = [&](const std::string& p) { opened = p; };
  // The null part asks for every part of the document. The overwrite check in the next test passes
  // a single part instead.
  ASSERT_EQ(WriteModelProgramParts(doc, path, nullptr, false, kAmbiguousSpice, hooks, &run), 0);
  const std::string text = ReadAll(path);
  std::size_t models = 0;
  for (std::size_t at = text.find(".MODEL"); at != std::string::npos; at = text.find(".MODEL", at + 1)) ++models;
  EXPECT_EQ(models, 3u);
  EXPECT_EQ(text.rfind("*****", 0), 0u);
  // The ambiguous dialect is recorded as PSPICE in the closing line.
  EXPECT_TRUE(text.ends_with(";$SpiceType=PSPICE\n")) << text;
  EXPECT_EQ(opened, path);
  EXPECT_EQ(run.partsWritten, 3);
}

TEST_F(MdlOperationsTest, UserPartsGiveTheirMessagesAndEarlyEndFinishesFile) {
  Add(kMdlDiode, 1, "D1");
  Add(kMdlUser, 1, "");
  Add(kMdlUser, 1, "Amp");
  Add(kMdlDiode, 1, "D4");
  const std::string path = dir.Path("u.LIB");
  MdlPartFileHooks hooks;
  std::vector<std::string> bar;
  hooks.errorBar = [&](const std::string& s) { bar.push_back(s); };
  hooks.writeUserPart = [](MdlPart& part, int, bool, std::string&) {
    return part.name.empty() ? MdlUserPartResult::kNotClassified : MdlUserPartResult::kGenerateFailed;
  };
  // A user part without code does not fail the run: the result stays 0 and the trouble is reported
  // through errorBar.
  ASSERT_EQ(WriteModelProgramParts(doc, path, nullptr, false, kSpice3, hooks), 0);
  ASSERT_EQ(bar.size(), 2u);
  // The number is the place in the whole document counted from 1, diodes included, so the unnamed
  // part is 2 and Amp is 3. An empty name is shown as 'blank'.
  EXPECT_EQ(bar[0],
            "For part 'blank' number 2 no spice code was generated.\n"
            "*This part is not a subckt or is not all of the same model.");
  EXPECT_EQ(bar[1], "Error in creating part Amp number 3 no spice code was generated.");
  std::string text = ReadAll(path);
  // The same message goes into the library, where the leading * makes it a SPICE comment line.
  EXPECT_NE(text.find("\n*" + bar[1] + "\n"), std::string::npos);
  EXPECT_TRUE(text.ends_with(";$SpiceType=SPICE3\n")) << text;

  // A copy failure ends the run: the parts before it stay in a finished file.
  hooks.writeUserPart = [](MdlPart&, int, bool, std::string&) { return MdlUserPartResult::kEndRun; };
  ASSERT_EQ(WriteModelProgramParts(doc, path, nullptr, false, kSpice3, hooks), 0);
  text = ReadAll(path);
  EXPECT_NE(text.find("D1"), std::string::npos);
  EXPECT_EQ(text.find("D4"), std::string::npos);
  EXPECT_TRUE(text.ends_with(";$SpiceType=SPICE3\n"));

  // Refusing to overwrite leaves the file as it was.
  hooks.askOverwrite = [](const std::string&) { return false; };
  Add(kMdlDiode, 1, "D5");
  // Declining is not an error, so the result is still 0.
  ASSERT_EQ(WriteModelProgramParts(doc, path, doc.parts.back().get(), false, kSpice3, hooks), 0);
  EXPECT_EQ(ReadAll(path), text);
}

TEST(MdlPartNamesTest, MacroNamesAndSubcktRenaming) {
  EXPECT_EQ(MdlMacroFileNameOf("a/b\\c:d"), "a_b_c_d.mac");
  EXPECT_EQ(MdlLibraryPathOf("/x/parts.mdl"), "/x/parts.LIB");
  std::vector<std::string> lines = {".SUBCKT OLD 1 2 3", "R1 1 2 1k", ".subckt INNER a b", ".ENDS INNER",
                                    "X1 1 2 INNER", ".ENDS OLD"};
  // Nesting decides which lines change. INNER opens and closes inside OLD, so its .ENDS belongs to
  // the inner level, and only the first and last lines get the new name. The blank in it becomes
  // an underscore, since a blank would end the name.
  RenameOutermostSubckt(lines, "My Amp");
  EXPECT_EQ(lines[0], ".SUBCKT My_Amp 1 2 3");
  EXPECT_EQ(lines[2], ".subckt INNER a b");
  EXPECT_EQ(lines[3], ".ENDS INNER");
  EXPECT_EQ(lines[5], ".ENDS My_Amp ");

  // Yes with the box ticked replaces the later existing files unasked.
  MdlMacroOverwrite overwrite;
  int asked = 0;
  // The first question is answered no, the second yes with the box ticked.
  auto ask = [&](const std::string&, bool* all) {
    ++asked;
    *all = asked == 2;
    return asked != 1;
  };
  EXPECT_TRUE(overwrite.MayWrite("a.mac", false, ask));
  EXPECT_FALSE(overwrite.MayWrite("b.mac", true, ask));
  EXPECT_TRUE(overwrite.MayWrite("c.mac", true, ask));
  EXPECT_TRUE(overwrite.MayWrite("d.mac", true, ask));
  // a.mac does not exist and d.mac follows the ticked yes, so only b.mac and c.mac led to a
  // question.
  EXPECT_EQ(asked, 2);
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

TEST_F(MdlOperationsTest, ComponentEntriesCopyTheModelTypesComponent) {
  const int modelType = ModelTypeOfPart(kMdlDiode, 1);
  // The component to copy is found in steps: part type and polarity give the model type, whose
  // DefinitionIndex gives the component type.
  const int componentType = ModelTypeRow(modelType).DefinitionIndex;
  ASSERT_GT(componentType, 0);
  ComponentLibrary* base = GetComponentLibrary(AddComponentLibrary(dir.Path("base.cmp").c_str()));
  ASSERT_NE(base, nullptr);
  ComponentDef* other = base->AddDef();
  // This one has the right type and comes first, but it gets no shape. A copy chosen by type alone
  // would take it and miss the shape name checked below; the name of the component type has to
  // match as well.
  other->name = "SomeDiode";
  other->type = componentType;
  ComponentDef* standard = base->AddDef();
  standard->name = ComponentTypeRow(componentType).name;
  standard->type = componentType;
  standard->shapeName = "Diode";
  standard->pins.resize(2);
  Add(kMdlDiode, 1, "MyDiode")->memo = "fitted";
  Add(kMdlDiode, 1, "");           // unnamed: no entry
  Add(kMdlDiode, 1, "SomeDiode");  // already a component
  EXPECT_EQ(MakeModelProgramComponents(doc, dir.Path("parts.LIB"), nullptr), 1);
  ComponentDef* made = FindComponentDef("MyDiode");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->shapeName, "Diode");
  EXPECT_EQ(made->pins.size(), 2u);
  EXPECT_EQ(made->memo, "fitted");
  EXPECT_TRUE(made->flags & kMaskModelProgramPart);
  ComponentLibrary* mdl = FindLibraryOfComponent(made);
  ASSERT_NE(mdl, nullptr);
  // New entries go to the library named by kMdlComponentLibrary and not to the one that holds the
  // copied component.
  EXPECT_NE(mdl, base);
  EXPECT_EQ(GetComponentLibrary(FindOrLoadLibrary(kMdlComponentLibrary)), mdl);
  EXPECT_EQ(MakeModelProgramComponents(doc, dir.Path("parts.LIB"), nullptr), 0);  // now all are components
  // The library is in the master library once.
  const std::string master = ReadAll(dir.Path("nom.lib"));
  // The line holds the bare file name although the calls passed a full path. That folder is also
  // the library path, and nom.lib is written there too.
  EXPECT_EQ(master, ".lib \"parts.LIB\"\n");
  // Libraries are global, so without this MyDiode would still be found after the test has ended.
  RemoveAllLibraries();
}

}  // namespace
}  // namespace orvx

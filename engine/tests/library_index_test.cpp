// Model libraries in a temporary folder: index building, the byte layout,
// staleness and the searches over the index.
#include "engine/spice/library_index.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "catalog/model_types.h"
#include "core/files/file_search.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "engine/context/define_table.h"
#include "engine/context/generation_state.h"
#include "engine/context/thread.h"
#include "engine/gen/dot_commands.h"
#include "engine/gen/model_library_services.h"
#include "engine/spice/library_search.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"
#include "engine/spice/subckt_source.h"
#include "engine/tests/library_test_support.h"

namespace orvx {
namespace {

namespace fs = std::filesystem;

void Touch(const std::string& path, const std::string& text) {
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::ofstream(path, std::ios::binary | std::ios::app) << text;
}

struct ChainFixture : ::testing::Test {
  testing::ScratchFolder folder;
  std::string master, mos, sub;
  LibraryList list;
  void SetUp() override {
    mos = folder.Write("MOS.LIB",
                       ".MODEL NCH.1 NMOS (LEVEL=8 LMIN=0.1u LMAX=1u WMIN=1u WMAX=100u)\r\n"
                       ".MODEL NCH.2 NMOS (LEVEL=8 LMIN=1u LMAX=10u WMIN=1u WMAX=100u)\r\n"
                       ".MODEL HALF NMOS (LEVEL=8 LMIN=1u LMAX=10u)\r\n");
    sub = folder.Write("SUB.LIB",
                       "* subcircuits\r\n.SUBCKT AMP IN OUT\r\n.SUBCKT INNER A B\r\n.ENDS\r\nR1 IN OUT 1k\r\n"
                       ".ENDS\r\n.MACRO FILT(5) F=1k\r\n");
    master = folder.Write("NOM.LIB", ".LIB \"MOS.LIB\"\r\n.LIB SUB.LIB\r\n.LIB NOM.LIB\r\n.PARAM K=2\r\n");
    const std::string dir = folder.Dir().string();
    ASSERT_EQ(list.Register(master, 1, nullptr, dir.c_str()), 0);
  }
  std::string IndexPath() const { return (folder.Dir() / "NOM_LIB.inx").string(); }
};

TEST_F(ChainFixture, FirstSearchBuildsTheIndexAndFindsStatements) {
  int error = 0;
  LibraryHit hit = list.FindSubckt("AMP", -1, &error);
  ASSERT_EQ(error, 0);
  ASSERT_NE(hit.record, nullptr);
  EXPECT_TRUE(fs::exists(IndexPath()));
  EXPECT_EQ(hit.file, sub);
  EXPECT_EQ(hit.record->line, 1);
  EXPECT_EQ(hit.record->position, 15);
  EXPECT_EQ(list.FindSubckt("INNER").record, nullptr);  // nested: not taken
  EXPECT_EQ(list.FindSubckt("amp").record, nullptr);    // names compare by case

  std::string tail;
  ASSERT_EQ(list.MacroTail("FILT", tail), -1);  // entry 0 is skipped: one library only
  ASSERT_EQ(list.Register("SUB.LIB", 0, nullptr, folder.Dir().string().c_str()), 0);
  ASSERT_EQ(list.MacroTail("FILT", tail), 0);
  EXPECT_EQ(tail, "(5) F=1K");

  EXPECT_EQ(list.IsChainFile(mos), 0);
  EXPECT_EQ(list.IsChainFile((folder.Dir() / "mos.lib").string()), 0);
  EXPECT_EQ(list.IsChainFile((folder.Dir() / "OTHER.LIB").string()), -1);
}

TEST_F(ChainFixture, BinnedChoiceByLength) {
  struct Case {
    double length;
    std::size_t listed;
    const char* chosen;
  } cases[] = {{1e-6, 1, "NCH.1"}, {5e-6, 2, "NCH.2"}, {20e-6, 2, nullptr}};
  for (const Case& c : cases) {
    BinnedModelQuery q;
    q.length = c.length;
    q.width = 10e-6;
    LibraryHit hit = list.FindBinnedModel(3, "NCH", q);
    EXPECT_EQ(q.messages.size(), c.listed) << c.length;
    EXPECT_EQ(q.sawBins, 1);
    if (c.chosen) {
      ASSERT_NE(hit.record, nullptr);
      EXPECT_EQ(hit.record->name, c.chosen);
    } else {
      EXPECT_EQ(hit.record, nullptr);
    }
  }
  BinnedModelQuery q;
  q.length = 1e-6;
  q.width = 10e-6;
  list.FindBinnedModel(3, "NCH", q);
  EXPECT_EQ(q.messages[0], "Found NCH.1 LEVEL=8 LMIN=1e-007 LMAX=1e-006 WMIN=1e-006 MAX=0.0001 in " + mos);
  const LibraryHit half = list.FindModel(3, "HALF");
  ASSERT_NE(half.record, nullptr);
  EXPECT_EQ(half.record->binned, 0);  // only two limits: never chosen by size
}

TEST_F(ChainFixture, StaleIndexesAreRebuilt) {
  ASSERT_NE(list.FindSubckt("AMP").record, nullptr);
  // A chained file edited: a loaded index checks each file once, so the
  // first walk after loading notices it.
  Touch(sub, ".SUBCKT LATER A\r\n.ENDS\r\n");
  EXPECT_EQ(list.FindSubckt("LATER").record, nullptr);
  LibraryList reloaded;
  ASSERT_EQ(reloaded.Register(master, 1), 0);
  EXPECT_NE(reloaded.FindSubckt("LATER").record, nullptr);
  // The master edited: its time changes.
  Touch(master, ".MODEL ADDED NMOS\r\n");
  LibraryList fresh;
  ASSERT_EQ(fresh.Register(master, 1), 0);
  EXPECT_NE(fresh.FindModel(3, "ADDED").record, nullptr);
  // Foreign, unfinished and empty index files are rebuilt.
  for (std::string bad : {std::string("XYZ"), std::string(), std::string()}) {
    std::string bytes = testing::ReadBytes(IndexPath());
    if (bad == "XYZ")
      bytes.replace(0, 3, bad);
    else if (fs::file_size(IndexPath()) > 0 && bytes[4] != 0)
      bytes.replace(4, 4, std::string(4, '\0'));
    else
      bytes.clear();
    std::ofstream(IndexPath(), std::ios::binary | std::ios::trunc) << bytes;
    LibraryList again;
    ASSERT_EQ(again.Register(master, 1), 0);
    EXPECT_NE(again.FindSubckt("AMP").record, nullptr);
    EXPECT_EQ(testing::ReadBytes(IndexPath()).substr(0, 3), "INX");
  }
}

// A library that only includes the file holding its definitions: the
// included file's statements are found through the library (nested
// includes too), an include inside a subcircuit's body is not taken as the
// library's, a name that resolves to nothing is passed over, and an edit of
// the included file makes the index stale.
TEST(LibraryIndex, IncludedFilesOfALibraryAreSearched) {
  testing::ScratchFolder folder;
  const std::string part =
      folder.Write("PART.INC", ".SUBCKT TWO A B\r\nR1 A B 1k\r\n.ENDS\r\n.MODEL DX D (IS=1E-14)\r\n");
  folder.Write("MID.INC", "* middle\r\n.INC DEEP.INC\r\n");
  const std::string deep = folder.Write("DEEP.INC", ".SUBCKT THREE A\r\n.ENDS\r\n");
  folder.Write("BODY.INC", ".SUBCKT HIDDEN A\r\n.ENDS\r\n");
  const std::string lib = folder.Write(
      "ONE.LIB",
      "* only includes\r\n.INCLUDE \"PART.INC\"\r\n.INCLUDE MID.INC\r\n.INC NOWHERE.INC\r\n"
      ".SUBCKT WRAP A\r\n.INC BODY.INC\r\n.ENDS\r\n");
  LibraryList list;
  ASSERT_EQ(list.Register(lib, 1, nullptr, folder.Dir().string().c_str()), 0);
  LibraryHit hit = list.FindSubckt("TWO");
  ASSERT_NE(hit.record, nullptr);
  EXPECT_EQ(hit.file, part);
  EXPECT_EQ(hit.record->position, 0);
  EXPECT_NE(list.FindModel(BaseModelType(ModelTypeIndex("D")), "DX").record, nullptr);
  EXPECT_EQ(list.FindSubckt("THREE").file, deep);
  EXPECT_NE(list.FindSubckt("WRAP").record, nullptr);
  EXPECT_EQ(list.FindSubckt("HIDDEN").record, nullptr);
  EXPECT_EQ(list.IsChainFile(part), 0);
  Touch(part, ".SUBCKT LATER A\r\n.ENDS\r\n");
  LibraryList after;
  ASSERT_EQ(after.Register(lib, 1), 0);
  EXPECT_NE(after.FindSubckt("LATER").record, nullptr);
}

TEST_F(ChainFixture, ModelsMissingInASpanAreSoughtAgainWhenTheLibrariesChange) {
  BeginRememberedSearches();
  EXPECT_EQ(list.FindModel(3, "LATE").record, nullptr);
  EXPECT_EQ(list.FindModel(3, "LATE").record, nullptr);
  // A library registered after the misses holds the model.
  const std::string extra = folder.Write("EXTRA.LIB", ".MODEL LATE NMOS (LEVEL=1)\r\n");
  ASSERT_EQ(list.Register(extra, 0), 0);
  EXPECT_NE(list.FindModel(3, "LATE").record, nullptr);
  // An index that is read again finds what was added to its files.
  EXPECT_EQ(list.FindModel(3, "LATER").record, nullptr);
  Touch(mos, ".MODEL LATER NMOS\r\n");
  list.Discard(0);
  EXPECT_NE(list.FindModel(3, "LATER").record, nullptr);
  // Another base type or another section is a search of its own.
  EXPECT_EQ(list.FindModel(1, "HALF").record, nullptr);
  EXPECT_NE(list.FindModel(3, "HALF").record, nullptr);
  EndRememberedSearches();
}

TEST(LibraryIndex, GoldenLayoutOfASmallIndex) {
  testing::ScratchFolder folder;
  const std::string lib =
      folder.Write("A.LIB", ".MODEL D1 D (LEVEL=3.6)\n.SUBCKT S1 A\n.ENDS\n.MACRO M1 X\n");
  const std::string index = (folder.Dir() / "A_LIB.inx").string();
  ASSERT_EQ(GenerateLibraryIndex(nullptr, lib, index), 0);
  // The library is indexed as its bytes stand (LF line ends, byte offsets)
  // and never rewritten.
  EXPECT_EQ(testing::ReadBytes(lib), ".MODEL D1 D (LEVEL=3.6)\n.SUBCKT S1 A\n.ENDS\n.MACRO M1 X\n");
  const std::string bytes = testing::ReadBytes(index);
  const std::int64_t time = LibraryFileTime(lib);
  std::string want("INX\0", 4);
  want += std::string("\x00\x00\x0a\x00", 4);
  want += std::string("ORVX\0\0\0\0\0\0\0\0", 12) + std::string(4, '\0');
  for (int i = 0; i < 8; ++i)
    want.push_back(static_cast<char>((static_cast<std::uint64_t>(time) >> (8 * i)) & 0xff));
  want += std::string("\0\x04\0\0\0", 5);  // unsaved flag, four records
  want.push_back(2);
  for (int i = 0; i < 8; ++i)
    want.push_back(static_cast<char>((static_cast<std::uint64_t>(time) >> (8 * i)) & 0xff));
  want.push_back(static_cast<char>(lib.size()));
  want.push_back(0);
  want += lib;
  want.push_back(0);
  const int diode = ModelTypeIndex("D");
  want += std::string(
      "\x14\x02\x00"
      "D1",
      5);
  want.push_back(static_cast<char>(diode));
  want += std::string("\x04\x00", 2) + std::string("\0\0\0\0\0\0\0\0", 8);
  want += std::string(
              "\x15\x02\x00"
              "S1",
              5) +
          std::string("\x18\0\0\0\x01\0\0\0", 8);
  want += std::string(
              "\x16\x02\x00"
              "M1",
              5) +
          std::string("\x34\0\0\0\x03\0\0\0", 8);
  EXPECT_EQ(bytes, want);
}

TEST(LibraryIndex, LevelRoundingAndNames) {
  testing::ScratchFolder folder;
  const std::string lib = folder.Write("L.LIB", ".MODEL A D (LEVEL=-1.5)\r\n.MODEL B D\r\n");
  const std::string index = (folder.Dir() / "L_LIB.inx").string();
  ASSERT_EQ(GenerateLibraryIndex(nullptr, lib, index), 0);
  LibraryIndex loaded;
  ASSERT_TRUE(LoadLibraryIndex(index, lib, loaded));
  ASSERT_EQ(loaded.records.size(), 2u);
  EXPECT_EQ(loaded.records[0].level, -2);
  EXPECT_EQ(loaded.records[1].level, 0);

  EXPECT_EQ(StripLibraryQuotes("  \"C:/my libs/a.lib\" x "), "C:/my libs/a.lib");
  EXPECT_EQ(StripLibraryQuotes("  plain.lib  "), "plain.lib");
  EXPECT_EQ(LibraryIndexSuffix(0), "inx");
  EXPECT_EQ(LibraryIndexSuffix(2), "inx2");
  std::string beside = "/x/NOM.LIB";
  ASSERT_EQ(MakeLibraryIndexPath(nullptr, 0, beside), 0);
  EXPECT_EQ(beside, "/x/NOM_LIB.inx");
  std::string flat = "/net/a_b/NOM.LIB";
  ASSERT_EQ(MakeLibraryIndexPath(nullptr, 2, flat, folder.Dir().string()), 0);
  EXPECT_EQ(flat, (folder.Dir() / "inx" / "_net_a__b_NOM.LIB.inx2").string());
  std::string longPath = "/" + std::string(300, 'a') + ".LIB";
  EXPECT_EQ(MakeLibraryIndexPath(nullptr, 0, longPath), 15055);
}

TEST_F(ChainFixture, UnsavedTextIndexServesOnlyWhileUnsaved) {
  std::optional<std::string> edits = std::string(".SUBCKT DRAFT A\r\n.ENDS\r\n");
  list.SetDocuments([&](const std::string& path) -> std::optional<std::string> {
    if (path == master) return edits;
    return std::nullopt;
  });
  ASSERT_NE(list.FindSubckt("DRAFT").record, nullptr);
  EXPECT_EQ(testing::ReadBytes(IndexPath())[32], 1);
  edits.reset();  // saved (unchanged on disk): the unsaved-text index is stale now
  LibraryList after;
  ASSERT_EQ(after.Register(master, 1), 0);
  EXPECT_EQ(after.FindSubckt("DRAFT").record, nullptr);
  EXPECT_NE(after.FindSubckt("AMP").record, nullptr);
  EXPECT_EQ(testing::ReadBytes(IndexPath())[32], 0);
}

TEST(LibraryIndex, ChainedLibrariesTakeOnlyConstantConditions) {
  testing::ScratchFolder folder;
  const std::string lib =
      folder.Write("C.LIB", ".IF 1\r\n.MODEL A D\r\n.ENDIF\r\n.IF K>1\r\n.MODEL B D\r\n.ENDIF\r\n");
  const std::string index = (folder.Dir() / "C_LIB.inx").string();
  EXPECT_EQ(GenerateLibraryIndex(nullptr, lib, index, 1), 15055);
  EXPECT_FALSE(fs::exists(index));
  const std::string plain =
      folder.Write("P.LIB", ".IF 1\r\n.MODEL A D\r\n.ENDIF\r\n.IF 0\r\n.MODEL B D\r\n.ENDIF\r\n");
  ASSERT_EQ(GenerateLibraryIndex(nullptr, plain, index, 1), 0);
  LibraryIndex loaded;
  ASSERT_TRUE(LoadLibraryIndex(index, plain, loaded));
  ASSERT_EQ(loaded.records.size(), 1u);
  EXPECT_EQ(loaded.records[0].name, "A");
}

// Every failure is reported with the file (and line) it concerns.
TEST(LibraryIndex, BuildErrorsLeaveNoIndex) {
  ScopedServicesReset services;
  doubles::RecordingReportHost host;
  host.mainWindow = true;
  Services::SetReportHost(&host);
  auto reported = [&](const std::string& part) { return testing_support::Reported(host, part); };
  testing::ScratchFolder folder;
  const std::string stray = folder.Write("E.LIB", ".ENDS\r\n");
  const std::string index = (folder.Dir() / "E_LIB.inx").string();
  EXPECT_EQ(GenerateLibraryIndex(nullptr, stray, index), 15055);
  EXPECT_FALSE(fs::exists(index));
  EXPECT_TRUE(reported(stray + "(1)"));
  const std::string missing = folder.Write("M.LIB", ".LIB NOWHERE.LIB\r\n");
  EXPECT_EQ(GenerateLibraryIndex(nullptr, missing, index), 15055);
  EXPECT_TRUE(reported("NOWHERE.LIB"));
  EXPECT_FALSE(fs::exists(index));
  // A read-only library with LF line ends is indexed all the same.
  const std::string ro = folder.Write("R.LIB", ".PARAM A=1\n");
  fs::permissions(ro, fs::perms::owner_read);
  EXPECT_EQ(GenerateLibraryIndex(nullptr, ro, index), 0);
  EXPECT_EQ(testing::ReadBytes(ro), ".PARAM A=1\n");
}

TEST_F(ChainFixture, SubcircuitTextFromFilesDocumentsAndLibraries) {
  const std::string dir = folder.Dir().string();
  const std::string deck =
      folder.Write("DECK.CIR", "* deck\r\n.SUBCKT OUTER A\r\n.SUBCKT INNER B\r\n.ENDS\r\n.ENDS\r\n");
  SubcktPlace found;
  // A file scanned directly; nested headers are not taken; the temporary
  // registration is removed again.
  EXPECT_EQ(FindSubcktSource(list, "DECK.CIR", "outer", found, {}, dir.c_str()), 0);
  EXPECT_EQ(found.path, deck);
  EXPECT_EQ(found.position, 8);
  EXPECT_EQ(found.line, 1);
  EXPECT_EQ(FindSubcktSource(list, "DECK.CIR", "INNER", found, {}, dir.c_str()), -1);
  EXPECT_EQ(list.Entries().size(), 1u);
  // An open document's unsaved text wins over the file on disk.
  auto unsaved = [&](const std::string& path) -> std::optional<std::string> {
    if (path == deck) return std::string("* edited\r\n\r\n.SUBCKT NEWER X\r\n.ENDS\r\n");
    return std::nullopt;
  };
  EXPECT_EQ(FindSubcktSource(list, "DECK.CIR", "NEWER", found, unsaved, dir.c_str()), 0);
  EXPECT_EQ(found.line, 2);
  EXPECT_EQ(FindSubcktSource(list, "DECK.CIR", "OUTER", found, unsaved, dir.c_str()), -1);
  // A library registered before (a part's FILE library) stays.
  ASSERT_EQ(list.Register("SUB.LIB", 0, nullptr, dir.c_str()), 0);
  EXPECT_EQ(FindSubcktSource(list, "SUB.LIB", "AMP", found, {}, dir.c_str()), 0);
  EXPECT_EQ(list.Entries().size(), 2u);
  // Without a file name the chains of all libraries are searched.
  EXPECT_EQ(FindSubcktSource(list, "", "AMP", found), 0);
  EXPECT_EQ(found.path, sub);
  // A deck with LF line ends: positions are its own byte offsets, and the
  // file is left as it is.
  const std::string plain = "* lf deck\n.SUBCKT LF A\n.ENDS\n";
  const std::string lf = folder.Write("LF.CIR", plain);
  EXPECT_EQ(FindSubcktSource(list, "LF.CIR", "LF", found, {}, dir.c_str()), 0);
  EXPECT_EQ(found.position, 10);
  EXPECT_EQ(found.line, 1);
  EXPECT_EQ(testing::ReadBytes(lf), plain);
  const std::string stray = folder.Write("STRAY.CIR", ".ENDS\r\n.SUBCKT S A\r\n");
  EXPECT_EQ(FindSubcktSource(list, "STRAY.CIR", "S", found, {}, dir.c_str()), 10931);
}

TEST_F(ChainFixture, NamesForLists) {
  EXPECT_EQ(list.ListNames(kIndexModel, 3, 0, 1), (std::vector<std::string>{"NCH.1", "NCH.2", "HALF"}));
  EXPECT_EQ(list.ListNames(kIndexSubckt, 0, 0, 1, [](const std::string& n) { return n == "AMP"; }),
            std::vector<std::string>{"AMP (Part already exists)"});
  EXPECT_TRUE(list.ListNames(kIndexModel, 3, 1, 2).empty());
}

TEST_F(ChainFixture, ParameterLinesRunAndTheDefaultMasterIsCached) {
  std::vector<std::string> seen;
  auto run = [&](const LibraryList::ParamLine& l) {
    seen.push_back(l.text);
    return 0;
  };
  LibraryList::ClearParamLineCache();
  ASSERT_EQ(list.RunParamLines(run), 0);
  EXPECT_EQ(seen, std::vector<std::string>{".PARAM K=2"});
  EXPECT_TRUE(LibraryList::CachedParamLines().empty());  // not the program's default master
  EXPECT_EQ(list.RunParamLines([](const LibraryList::ParamLine&) { return 15055; }), 15055);
}

// The reader's model lookup goes to the libraries the generation registered:
// a model missing from the list is read from its library line, and a bin is
// chosen by size.
TEST(ModelLibraryServices, MissingModelsComeFromTheLibraries) {
  ScopedServicesReset services;
  doubles::RecordingReportHost host;
  Services::SetReportHost(&host);
  InitModelTypeTable();
  PrepareModelTables();
  testing::ScratchFolder folder;
  const std::string lib = folder.Write("NOM.LIB",
                                       ".MODEL DX D (IS=2e-14)\r\n"
                                       ".MODEL NCH.1 NMOS (LEVEL=8 LMIN=0.1u LMAX=1u WMIN=1u WMAX=100u)\r\n");
  testing_support::LibraryContext library(lib);
  CThread& context = library.context;
  std::string note;
  const int diode = FindModelEntry(context, ModelTypeIndex("D"), 1, "DX", &note);
  ASSERT_GE(diode, 0) << note;
  EXPECT_EQ(CurrentModelList(context).entries[static_cast<std::size_t>(diode)].name, "DX");
  EXPECT_EQ(FindModelEntry(context, ModelTypeIndex("D"), 1, "NONE", &note), -1);
  const ModelLibraryHooks installed = SetModelLibraryHooks({});
  note.clear();
  const int bin = installed.searchBinned(context, 0, 3, "NCH", 0.5e-6, 10e-6, &note);
  ASSERT_GE(bin, 0) << note;
  EXPECT_EQ(CurrentModelList(context).entries[static_cast<std::size_t>(bin)].name, "NCH.1");
  EXPECT_EQ(installed.searchBinned(context, 0, 3, "NCH", 50e-6, 10e-6, &note), -1);
  EXPECT_NE(note.find("Found NCH.1 LEVEL=8"), std::string::npos);
  // The attribute dialog's model list: the names of a base type, the
  // context's own library list left as it was.
  const std::size_t registered = ContextLibraries(context).Entries().size();
  EXPECT_EQ(ListLibraryModelNames(context, ModelTypeIndex("D"), -1), std::vector<std::string>{"DX"});
  EXPECT_EQ(ListLibraryModelNames(context, ModelTypeIndex("NMOS"), -1), std::vector<std::string>{"NCH.1"});
  EXPECT_EQ(ContextLibraries(context).Entries().size(), registered);
  // The circuit's own models: a statement of its text, not the one loaded
  // from the library.
  SourcePos place;
  place.placeKind = kModelPlaceText;
  ASSERT_EQ(
      ReadModelStatement(context, context.definitionsRow, ".MODEL DOWN D (IS=1e-15)", place, 0, nullptr), 0);
  EXPECT_EQ(ListCircuitModelNames(context, ModelTypeIndex("D")), std::vector<std::string>{"DOWN"});
  EXPECT_TRUE(ListCircuitModelNames(context, ModelTypeIndex("NMOS")).empty());
}

}  // namespace
}  // namespace orvx

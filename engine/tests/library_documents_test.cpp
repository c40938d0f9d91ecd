// Model libraries that live in documents: circuit documents indexed page by
// page, open libraries with unsaved changes, binary model libraries, and
// what the index build shows and checks; the subcircuit reader's search.
#include "engine/spice/library_documents.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "catalog/model_parameter.h"
#include "catalog/model_types.h"
#include "circuit/attributes.h"
#include "circuit/drawing_item.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/source_names/source_names.h"
#include "core/tests/file_test_util.h"
#include "engine/context/define_table.h"
#include "engine/context/generation_state.h"
#include "engine/context/thread.h"
#include "engine/gen/dot_commands.h"
#include "engine/gen/model_library_services.h"
#include "engine/gen/subckt_reader.h"
#include "engine/spice/library_index.h"
#include "engine/spice/library_search.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"
#include "engine/spice/subckt_source.h"
#include "engine/tests/library_test_support.h"

namespace orvx {
namespace {

namespace fs = std::filesystem;

// Open documents and the model program as the layers above would answer.
struct Documents : ILibraryDocuments {
  struct Open {
    std::string text;
    bool modified = false;
    bool changed = false;
    std::vector<LibraryPage> pages;  // a circuit document when not empty
  };
  std::map<std::string, Open> open;
  std::map<std::string, std::vector<BinaryLibraryModel>> binary;
  std::vector<std::string> saved, checked, bar;

  bool IsOpen(const std::string& p) override { return open.count(p) != 0; }
  bool IsModified(const std::string& p) override { return IsOpen(p) && open[p].modified; }
  std::optional<std::string> Text(const std::string& p) override {
    if (!IsOpen(p)) return std::nullopt;
    return open[p].text;
  }
  bool IsCircuitDocument(const std::string& p) override { return IsOpen(p) && !open[p].pages.empty(); }
  int CircuitTextPages(CThread*, const std::string& p, int section, std::vector<LibraryPage>& out) override {
    out.clear();
    for (const LibraryPage& page : open[p].pages)
      if (section == -1 || page.section == section) out.push_back(page);
    return 0;
  }
  bool TakeChangedMark(const std::string& p) override {
    if (!IsOpen(p)) return false;
    return std::exchange(open[p].changed, false);
  }
  int Save(const std::string& p) override {
    saved.push_back(p);
    std::ofstream(p, std::ios::binary) << open[p].text;
    open[p].modified = false;
    return 0;
  }
  int ReadBinaryLibrary(CThread*, const std::string& p, std::vector<BinaryLibraryModel>& out) override {
    generatingSeen = LibraryIndexGenerationRunning();
    out = binary[p];
    return 0;
  }
  void CheckFileModels(CThread*, const std::string& p) override { checked.push_back(p); }
  bool StatusBarShown() override { return shown; }
  void ShowStatusBar(bool show) override {
    bar.push_back(show ? "show" : "hide");
    shown = show;
  }
  bool shown = false;
  bool generatingSeen = false;
};

class LibraryDocumentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.mainWindow = true;
    Services::SetReportHost(&host);
    Services::SetStatus(&status);
    SetLibraryDocuments(&documents);
    InitModelTypeTable();
    PrepareModelTables();
  }
  void TearDown() override { SetLibraryDocuments(nullptr); }
  bool Reported(const std::string& part) const { return testing_support::Reported(host, part); }

  ScopedServicesReset services;
  doubles::RecordingReportHost host;
  doubles::RecordingStatus status;
  Documents documents;
  testing::ScratchFolder folder;
};

// A circuit document's Text pages are indexed with their section and page;
// a search for a section takes only that section's records, and the line is
// read from the page, unsaved edits included.
TEST_F(LibraryDocumentsTest, CircuitDocumentPagesAreIndexedBySection) {
  const std::string cir = folder.Write("AMPS.CIR", "binary circuit file");
  documents.open[cir].pages = {{0, 2, "* page\r\n.MODEL DA D (IS=1e-14)\r\n.SUBCKT AMP A B\r\n.ENDS\r\n"},
                               {1, 0, ".MODEL DB D (IS=3e-14)\r\n"}};
  LibraryList list;
  ASSERT_EQ(list.Register(cir, 0), 0);
  const std::string index = (folder.Dir() / "AMPS_CIR.inx").string();
  list.SetSection(1);
  EXPECT_EQ(list.FindModel(1, "DA").record, nullptr);
  const LibraryHit hit = list.FindModel(1, "DB");
  ASSERT_NE(hit.record, nullptr);
  EXPECT_EQ(hit.fileKind, kIndexFileDocument);
  EXPECT_EQ(hit.record->section, 1);
  std::string line;
  ASSERT_EQ(LibraryList::ReadRecordLine(hit, hit.record->position, line), 0);
  EXPECT_EQ(line, ".MODEL DB D (IS=3E-14)");
  list.SetSection(0);
  const LibraryHit amp = list.FindSubckt("AMP");
  ASSERT_NE(amp.record, nullptr);
  EXPECT_EQ(amp.record->page, 2);
  EXPECT_EQ(amp.record->line, 2);
  EXPECT_TRUE(fs::exists(index));
  // A change of the document (its changed mark) makes the index stale.
  documents.open[cir].pages[1].text = ".MODEL DC D\r\n";
  documents.open[cir].changed = true;
  list.SetSection(1);
  EXPECT_NE(list.FindModel(1, "DC").record, nullptr);
  EXPECT_FALSE(documents.open[cir].changed);
  // The subcircuit search scans the pages too.
  SubcktPlace place;
  ASSERT_EQ(FindSubcktSource(list, cir, "amp", place), 0);
  EXPECT_EQ(place.fileKind, kIndexFileDocument);
  EXPECT_EQ(place.page, 2);
  std::string text;
  ASSERT_EQ(ReadSubcktPlaceText(nullptr, place, text), 0);
  EXPECT_EQ(text.substr(static_cast<std::size_t>(place.position), 15), ".SUBCKT AMP A B");
}

// A chained file open elsewhere with unsaved changes is saved first when the
// user agrees; Cancel stops the search with 15055.
TEST_F(LibraryDocumentsTest, UnsavedChainedFilesAreSavedOrTheSearchStops) {
  const std::string part = folder.Write("PART.LIB", ".MODEL D1 D\r\n");
  const std::string master = folder.Write("M.LIB", ".LIB PART.LIB\r\n");
  documents.open[part] = {".MODEL D1 D\r\n.MODEL D2 D\r\n", true, false, {}};
  host.dialogAnswer = 2;  // Cancel
  LibraryList list;
  ASSERT_EQ(list.Register(master, 0, nullptr, folder.Dir().string().c_str()), 0);
  int error = 0;
  EXPECT_EQ(list.FindModel(1, "D2", &error).record, nullptr);
  EXPECT_EQ(error, 15055);
  EXPECT_TRUE(documents.saved.empty());
  EXPECT_TRUE(Reported(part));
  host.dialogAnswer = 1;  // OK
  EXPECT_NE(list.FindModel(1, "D2", &error).record, nullptr);
  EXPECT_EQ(documents.saved, std::vector<std::string>{part});
  // The master itself open with unsaved changes: saved before the build, so
  // the index is one of the saved text.
  documents.open[master] = {".LIB PART.LIB\r\n.MODEL D3 D\r\n", true, false, {}};
  LibraryList again;
  ASSERT_EQ(again.Register(master, 0), 0);
  EXPECT_NE(again.FindModel(1, "D3", &error).record, nullptr) << error;
  EXPECT_EQ(documents.saved.back(), master);
  // Kind 19 hands every file of the chain to the sanity check.
  CThread context;
  context.generation.libraries.push_back({master, 0, 1});
  EXPECT_EQ(CheckLibraryModels(context), 0);
  EXPECT_EQ(documents.checked, (std::vector<std::string>{master, part}));
  FreeContextLibraries(context);
}

std::string LbrHeader() { return std::string("LBR\0\x01\x00\x06\x00", 8); }

// Binary libraries: kind-3 file records, models without positions, binning
// from the values, and the model loaded from its formatted statement.
TEST_F(LibraryDocumentsTest, BinaryLibrariesGoThroughTheModelProgram) {
  EXPECT_TRUE(IsBinaryLibraryHeader(LbrHeader()));
  EXPECT_TRUE(IsBinaryLibraryHeader(std::string("\x05\x00", 2)));
  EXPECT_FALSE(IsBinaryLibraryHeader(std::string("LBR\0\x02\x00\x06\x00", 8)));
  EXPECT_FALSE(IsBinaryLibraryHeader(".MODEL"));
  const std::string lbr = folder.Write("MODELS.LBR", LbrHeader());
  const int bsim3 = 36;  // NMOS LEVEL 49
  std::vector<double> values(static_cast<std::size_t>(ModelTypeRow(bsim3).ValueCount), kNotGiven);
  values[0] = 49;
  int a, b, c, d;
  ASSERT_TRUE(BinningParamIndices(bsim3, &a, &b, &c, &d));
  std::vector<double> half = values;
  for (auto [i, v] : {std::pair{a, 1e-6}, {b, 10e-6}, {c, 1e-6}, {d, 100e-6}})
    values[static_cast<std::size_t>(i)] = v;
  half[static_cast<std::size_t>(a)] = 1e-6;
  documents.binary[lbr] = {{"nch.1", bsim3, values, "from the lab"}, {"HALF", bsim3, half, ""}};
  const std::string index = (folder.Dir() / "MODELS_LBR.inx").string();
  ASSERT_EQ(GenerateLibraryIndex(nullptr, lbr, index), 0);
  EXPECT_TRUE(documents.generatingSeen);
  EXPECT_FALSE(LibraryIndexGenerationRunning());
  EXPECT_EQ(documents.bar, (std::vector<std::string>{"show", "hide"}));
  LibraryIndex loaded;
  ASSERT_TRUE(LoadLibraryIndex(index, lbr, loaded));
  ASSERT_EQ(loaded.files.size(), 1u);
  EXPECT_EQ(loaded.files[0].kind, kIndexFileBinary);
  ASSERT_EQ(loaded.records.size(), 2u);
  EXPECT_EQ(loaded.records[0].name, "NCH.1");
  EXPECT_EQ(loaded.records[0].level, 49);
  EXPECT_EQ(loaded.records[0].binned, 1);
  EXPECT_EQ(loaded.records[0].lmax, 10e-6);
  EXPECT_EQ(loaded.records[1].binned, 0);

  testing_support::LibraryContext library(lbr);
  CThread& context = library.context;
  const ModelLibraryHooks hooks = SetModelLibraryHooks({});
  std::string note;
  const int entry = hooks.searchBinned(context, 0, 3, "NCH", 5e-6, 10e-6, &note);
  ASSERT_GE(entry, 0) << note;
  const ModelListEntry& model = CurrentModelList(context).entries[static_cast<std::size_t>(entry)];
  EXPECT_EQ(model.name, "NCH.1");
  EXPECT_EQ(model.place.placeKind, kModelPlaceLibrary);
  EXPECT_EQ(model.comment, "from the lab");
}

// The build refuses bad paths before it starts, and each context writes its
// own index files.
TEST_F(LibraryDocumentsTest, PathChecksAndIndexesPerContext) {
  for (const auto& [path, code] : std::vector<std::pair<std::string, int>>{
           {"", 15038}, {"/tmp/a<b/NOM.LIB", 10960}, {"/tmp/a/NO*M.LIB", 15010}}) {
    host.errorWindow.clear();
    host.dialogs.clear();
    EXPECT_EQ(GenerateLibraryIndex(nullptr, path, (folder.Dir() / "X.inx").string()), 15055) << path;
    EXPECT_FALSE(host.dialogs.empty() && host.errorWindow.empty()) << code;
  }
  EXPECT_FALSE(fs::exists(folder.Dir() / "X.inx"));
  const std::string lib = folder.Write("NOM.LIB", ".MODEL DX D\r\n");
  CThread context;
  context.contextIndex = 2;
  ASSERT_EQ(ContextLibraries(context).Register(lib, 0), 0);
  EXPECT_NE(ContextLibraries(context).FindModel(1, "DX").record, nullptr);
  EXPECT_TRUE(fs::exists(folder.Dir() / "NOM_LIB.inx2"));
  EXPECT_FALSE(fs::exists(folder.Dir() / "NOM_LIB.inx"));
  // Discarding the first library's index makes the next search read it again.
  std::ofstream(folder.Dir() / "NOM_LIB.inx2", std::ios::binary) << "foreign";
  EXPECT_NE(ContextLibraries(context).FindModel(1, "DX").record, nullptr);  // still loaded
  DiscardFirstLibraryIndex(context);
  EXPECT_NE(ContextLibraries(context).FindModel(1, "DX").record, nullptr);  // rebuilt
  LibraryIndex loaded;
  EXPECT_TRUE(LoadLibraryIndex((folder.Dir() / "NOM_LIB.inx2").string(), lib, loaded));
  FreeContextLibraries(context);
}

// The subcircuit reader's search: the libraries first, then the part's FILE,
// which stays registered and becomes the instance's source.
TEST_F(LibraryDocumentsTest, SubcircuitReaderFindsLibraryAndPartFileText) {
  const std::string lib = folder.Write("NOM.LIB", ".SUBCKT AMP A B\r\nR1 A B 1\r\n.ENDS\r\n");
  const std::string own = folder.Write("OWN.SUB", "* own\r\n.SUBCKT FILT X\r\n.ENDS\r\n");
  CThread context;
  context.generation.libraries.push_back({lib, 0, 1});
  DrawingItem* part = context.NewItem(kItemComponent);
  SubcktSource found;
  ASSERT_TRUE(FindSubcktInLibraries(context, *part, "AMP", found));
  EXPECT_EQ(found.name, lib);
  EXPECT_EQ(*found.text, ".SUBCKT AMP A B\r\nR1 A B 1\r\n.ENDS\r\n");
  EXPECT_FALSE(FindSubcktInLibraries(context, *part, "FILT", found));
  SetAttribute(part, LookupAttributeIndex("FILE"), own.c_str());
  ASSERT_TRUE(FindSubcktInLibraries(context, *part, "FILT", found));
  EXPECT_EQ(found.name, own);
  EXPECT_EQ(ContextLibraries(context).Entries().back().name, own);
  // A plain library file other than the circuit's own takes only constant
  // conditions; circuit files and the circuit's own file are not "other".
  EXPECT_TRUE(IsOtherLibraryFile(&context, own));
  EXPECT_FALSE(IsOtherLibraryFile(&context, folder.Write("X.CIR", "*\r\n")));
  context.fileNameIndex = AddSourceName(own.c_str());
  EXPECT_FALSE(IsOtherLibraryFile(&context, own));
  // The scan of a file follows its .INCLUDE lines (each file once).
  const std::string parts = folder.Write("PARTS.INC", ".INC LOOP.CIR\r\n.SUBCKT BUF A\r\n.ENDS\r\n");
  folder.Write("LOOP.CIR", "* loop\r\n.INCLUDE PARTS.INC\r\n");
  SubcktPlace place;
  const std::string dir = folder.Dir().string();
  ASSERT_EQ(FindSubcktSource(ContextLibraries(context), "LOOP.CIR", "BUF", place, {}, dir.c_str()), 0);
  EXPECT_EQ(place.path, parts);
  EXPECT_EQ(place.line, 1);
  EXPECT_EQ(FindSubcktSource(ContextLibraries(context), "LOOP.CIR", "NONE", place, {}, dir.c_str()), -1);
  FreeContextLibraries(context);
  context.FreeAllObjects();
}

}  // namespace
}  // namespace orvx

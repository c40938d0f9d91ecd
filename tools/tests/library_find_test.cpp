// The model library find search over fake library windows and a folder of
// library files.
#include "tools/models/library_find.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "catalog/model_types.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "tools/models/model_library.h"

namespace orvx {
namespace {

constexpr int kDiode = 1, kNpn = 2, kLpnp = 38, kDoutput = 18;

struct FakeView : ILibraryFindView {
  CLBRDoc library;
  int shown = kNpn;
  int shownType = -1;
  LibraryModel* selected = nullptr;
  int fronted = 0;
  CLBRDoc& Library() override { return library; }
  int ShownType() override { return shown; }
  void ShowModel(int type, LibraryModel* model) override {
    shown = shownType = type;
    selected = model;
  }
  void BringToFront() override { ++fronted; }
  void Add(int type, const char* name) { std::strcpy(library.AddNewModel(type)->name, name); }
};

struct FakeWindows : ILibraryFindWindows {
  std::vector<ILibraryFindView*> open;
  std::vector<std::string> files;
  std::vector<std::unique_ptr<FakeView>> opened;
  std::vector<ILibraryFindView*> OpenLibraryViews() override { return open; }
  std::vector<std::string> LibraryFolderFiles() override { return files; }
  ILibraryFindView* OpenLibraryDocument(const std::string& path) override {
    opened.push_back(std::make_unique<FakeView>());
    opened.back()->library.ReadLibraryFile(path, true);
    return opened.back().get();
  }
};

class LibraryFindTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { PrepareModelTables(); }
  void SetUp() override {
    Services::SetMessages(&messages);
    view.Add(kNpn, "Q1");
    view.Add(kNpn, "2N3904");
    view.Add(kNpn, "2N2222");
    view.Add(kNpn, "2N2907");
    view.Add(kDiode, "D1N914");
  }
  void TearDown() override { Services::SetMessages(nullptr); }
  std::string Reported() const { return messages.messages.empty() ? "" : messages.messages.back().text; }

  doubles::RecordingMessages messages;
  FakeView view;
  FakeWindows windows;
  testing::ScratchFolder dir;
};

TEST_F(LibraryFindTest, ThisTypeAndThisLibrary) {
  // 2N2 is a pattern: the first model of the shown type that begins so.
  EXPECT_EQ(FindLibraryModel(view, windows, kLibraryFindThisType, "2N2"), 0);
  EXPECT_STREQ(view.selected->name, "2N2222");
  // A diode name is not found in the NPN list ...
  EXPECT_EQ(FindLibraryModel(view, windows, kLibraryFindThisType, "D1N914"), kMsgLibraryModelNotFound);
  EXPECT_NE(Reported().find("D1N914"), std::string::npos) << Reported();
  // ... but in the library: the view switches to the diode type.
  EXPECT_EQ(FindLibraryModel(view, windows, kLibraryFindThisLibrary, "d1n914"), 0);
  EXPECT_EQ(view.shownType, kDiode);
  EXPECT_EQ(view.fronted, 1);
  // Other types are searched by the exact name only.
  view.shown = kNpn;
  EXPECT_EQ(FindLibraryModel(view, windows, kLibraryFindThisLibrary, "D1N91"), kMsgLibraryModelNotFound);
}

TEST_F(LibraryFindTest, AllLibrariesThenTheFolderFiles) {
  FakeView other;
  other.Add(kDiode, "DZ5V1");
  windows.open = {&view, &other};
  view.shown = kDiode;
  EXPECT_EQ(FindLibraryModel(view, windows, kLibraryFindAllLibraries, "DZ5V1"), 0);
  EXPECT_EQ(other.selected->name, std::string("DZ5V1"));
  EXPECT_GE(other.fronted, 1);

  // Not open anywhere: the folder's files are read; the first holding the
  // name is opened. An LPNP or a digital model of that name does not count.
  CLBRDoc a, b;
  std::strcpy(a.AddNewModel(kLpnp)->name, "QFAR");
  std::strcpy(a.AddNewModel(kDoutput)->name, "QFAR");
  std::strcpy(b.AddNewModel(kNpn)->name, "QFAR");
  ASSERT_EQ(a.WriteLibraryFile(dir.Path("a.lbr")), 0);
  ASSERT_EQ(b.WriteLibraryFile(dir.Path("b.LBR")), 0);
  windows.files = {dir.Path("a.lbr"), dir.Path("b.LBR")};
  EXPECT_EQ(FindLibraryModel(view, windows, kLibraryFindAllLibraries, "qfar"), 0);
  ASSERT_EQ(windows.opened.size(), 1u);
  EXPECT_EQ(windows.opened[0]->shownType, kNpn);
  windows.files = {dir.Path("a.lbr")};
  EXPECT_EQ(FindLibraryModel(view, windows, kLibraryFindAllLibraries, "QFAR"), kMsgLibraryModelNotFound);
  EXPECT_EQ(windows.opened.size(), 1u);
}

TEST_F(LibraryFindTest, TheEditGivesAtMost29Characters) {
  EXPECT_EQ(LibraryFindName("  2N2  "), "2N2");
  const std::string thirty(30, 'X');
  EXPECT_EQ(LibraryFindName(thirty), std::string(29, 'X'));
  // Names past 23 characters never match exactly.
  view.Add(kDiode, std::string(23, 'D').c_str());
  EXPECT_EQ(FindLibraryModel(view, windows, kLibraryFindThisLibrary, std::string(23, 'D')), 0);
  EXPECT_EQ(FindLibraryModel(view, windows, kLibraryFindThisLibrary, std::string(24, 'D')),
            kMsgLibraryModelNotFound);
}

}  // namespace
}  // namespace orvx

// Walking the document windows by flags, File Open's chosen names, and
// desktop opening.
#include "shell/documents/document_windows.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/files/search_paths.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "shell/documents/io_document.h"

namespace orvx {
namespace {

namespace fs = std::filesystem;

struct RecordingWindows : IDocumentWindowHost {
  std::vector<std::string> steps;
  std::map<std::string, int> opened;  // path -> kind
  int desktopResult = 42;
  std::string desktopTarget, desktopFolder;
  std::string Name(CDoc* d) { return d->pathName; }
  bool HasLiveFrame(CDoc*) override { return true; }
  bool startupEmpty = true;
  bool IsEmptyStartupDocument(CDoc*) override { return startupEmpty; }
  void Close(CDoc* d) override {
    steps.push_back("close " + Name(d));
    DocListRemove(&GetOpenDocumentList(), d);
  }
  void MarkModified(CDoc* d) override { steps.push_back("modified " + Name(d)); }
  void Refresh(CDoc* d, int hint) override {
    steps.push_back("refresh " + Name(d) + " " + std::to_string(hint));
  }
  void Invalidate(CDoc* d) override { steps.push_back("invalidate " + Name(d)); }
  void RedrawFrame(CDoc* d) override { steps.push_back("redraw " + Name(d)); }
  void ShowFrame(CDoc* d) override { steps.push_back("show " + Name(d)); }
  void StorePlacement(CDoc* d) override { steps.push_back("place " + Name(d)); }
  void HideFrame(CDoc* d) override { steps.push_back("hide " + Name(d)); }
  CMDIView* Open(const std::string& path, int kind) override {
    opened[path] = kind;
    return reinterpret_cast<CMDIView*>(std::uintptr_t{0x10});
  }
  int DesktopOpen(const std::string& target, const std::string& folder) override {
    desktopTarget = target;
    desktopFolder = folder;
    return desktopResult;
  }
};

class DocumentWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reports.mainWindow = true;
    Services::SetReportHost(&reports);
    SetDocumentWindowHost(&windows);
  }
  void TearDown() override {
    for (CDoc& d : docs)
      if (d.homeList) DocListRemove(d.homeList, &d);
    SetDocumentWindowHost(nullptr);
    SetPathSetting(kPathData, "");
  }
  void AddDocs() {
    const int kinds[] = {1, 2, 5};
    const int flags[] = {8, 0x10, 0x20};
    for (int i = 0; i < 3; ++i) {
      docs[i].kind = kinds[i];
      docs[i].flags = flags[i];
      docs[i].pathName = "d" + std::to_string(i);
      docs[i].view = reinterpret_cast<CMDIView*>(std::uintptr_t{0x100});
      DocListAdd(&GetOpenDocumentList(), &docs[i]);
    }
  }
  std::string Shown() {
    std::string all;
    for (const MessageRecord& r : reports.dialogs) all += r.text;
    return all;
  }
  ScopedServicesReset services;
  doubles::RecordingReportHost reports;
  RecordingWindows windows;
  CDoc docs[3];
};

TEST_F(DocumentWindowsTest, FlagsSelectTheStepsOfEachWindow) {
  const struct {
    int flags;
    std::vector<std::string> steps;
  } cases[] = {
      {0x200, {"close d0"}},
      {0x400, {"close d1"}},
      {0x800, {"close d2"}},
      {0x10, {"close d0", "close d1", "close d2"}},
      {0x8 | 0x40, {"modified d0", "refresh d0 132152"}},
      {0x1 | 0x2, {"invalidate d0", "show d0", "invalidate d1", "show d1", "invalidate d2", "show d2"}},
      {0x4, {"place d1", "hide d1", "hide d2"}},  // d0 is the given window
      {0x1000, {"redraw d0"}},
  };
  for (const auto& c : cases) {
    AddDocs();
    windows.steps.clear();
    ForEachDocumentWindow(c.flags, &docs[0]);
    EXPECT_EQ(windows.steps, c.steps) << std::hex << c.flags;
    for (CDoc& d : docs)
      if (d.homeList) DocListRemove(d.homeList, &d);
  }
}

TEST_F(DocumentWindowsTest, ChosenNamesSkipRefusedFilesAndFindTheirKinds) {
  const fs::path data = fs::temp_directory_path() / ("orvx_docwin_" + std::to_string(::getpid()));
  fs::create_directories(data);
  SetPathSetting(kPathData, data.string());
  std::ofstream(data / "amp.cir") << "*";
  std::ofstream(data / "notes.txt") << "*";
  EXPECT_EQ(OpenChosenDocuments({"setup.exe", "amp", (data / "notes.txt").string(), "other"}, -1, ""), 3);
  EXPECT_EQ(windows.opened[(data / "amp.cir").string()], 1);
  EXPECT_EQ(windows.opened[(data / "notes.txt").string()], 2);
  EXPECT_EQ(windows.opened["other"], 2);  // no match: opens as text
  EXPECT_EQ(windows.opened.count("setup.exe"), 0u);
  ASSERT_EQ(reports.dialogs.size(), 1u);
  EXPECT_NE(Shown().find("setup.exe"), std::string::npos);
  fs::remove_all(data);

  reports.dialogs.clear();
  EXPECT_EQ(OpenDocumentOfKind("x.zzz", -1), nullptr);
  EXPECT_NE(Shown().find("x.zzz"), std::string::npos);
}

TEST_F(DocumentWindowsTest, DesktopOpenFailures) {
  ShellOpen("https://example.org/a b");
  EXPECT_EQ(windows.desktopTarget, "https://example.org/a b");
  EXPECT_TRUE(reports.dialogs.empty());
  windows.desktopResult = 5;
  ShellOpen("doc.pdf");
  EXPECT_NE(Shown().find("Could not execute command \"doc.pdf\"."), std::string::npos) << Shown();
  reports.dialogs.clear();
  windows.desktopResult = 2;
  OpenHelpDocument("/nowhere/manual.pdf", kPathDocument);
  EXPECT_NE(Shown().find("/nowhere/manual.pdf could not be found"), std::string::npos) << Shown();
  // A document found nowhere never reaches the desktop, which would take
  // a bare name for a web address.
  reports.dialogs.clear();
  OpenHelpDocument("Migrate.pdf", kPathDocument);
  EXPECT_EQ(windows.desktopTarget, "doc.pdf");
  EXPECT_NE(Shown().find("Migrate.pdf could not be found"), std::string::npos) << Shown();
}

TEST(ScreenGeometryTest, RectanglesOnMonitorsAndInTheClient) {
  const std::vector<MonitorArea> two = {{{0, 0, 100, 100}, {0, 0, 100, 90}},
                                        {{100, 0, 200, 100}, {100, 0, 200, 90}}};
  EXPECT_EQ(IsRectOnOneMonitor(two, {10, 10, 50, 50}), 1);
  EXPECT_EQ(IsRectOnOneMonitor(two, {90, 10, 150, 50}), 0);    // across two
  EXPECT_EQ(IsRectOnOneMonitor(two, {150, 50, 300, 300}), 1);  // one corner on one
  EXPECT_EQ(IsRectOnOneMonitor(two, {300, 300, 400, 400}), 0);

  const ScreenRect client{0, 0, 100, 80};
  const struct {
    ScreenRect in, out;
  } cases[] = {{{10, 10, 50, 50}, {10, 10, 50, 50}},
               {{80, 10, 120, 50}, {60, 10, 100, 50}},  // moved left
               {{-5, 70, 30, 100}, {-5, 50, 30, 80}},   // moved up
               {{10, 0, 150, 20}, {0, 0, 100, 20}},     // wider than the client
               {{120, 0, 130, 20}, {90, 0, 100, 20}}};
  for (const auto& c : cases) {
    const ScreenRect r = ClampRectToClient(c.in, client);
    EXPECT_EQ(r.left, c.out.left);
    EXPECT_EQ(r.top, c.out.top);
    EXPECT_EQ(r.right, c.out.right);
    EXPECT_EQ(r.bottom, c.out.bottom);
  }
}

TEST_F(DocumentWindowsTest, AnEmptyStartUpCircuitGivesWayToTheFirstOpenedOne) {
  CIODoc startup;
  startup.kind = kKindCircuit;
  startup.pathName = "circuit1.cir";
  startup.SetModified(1, 1);
  DocListAdd(&GetOpenDocumentList(), &startup);
  SetStartupDoc(&startup);
  windows.startupEmpty = false;  // a part was placed: it stays
  OpenDocumentOfKind("amp.cir", kKindCircuit);
  EXPECT_TRUE(windows.steps.empty());
  windows.startupEmpty = true;
  OpenDocumentOfKind("models.lbr", kKindModelLibrary);  // only circuits and texts replace it
  EXPECT_TRUE(windows.steps.empty());
  OpenDocumentOfKind("amp.cir", kKindCircuit);
  EXPECT_EQ(windows.steps, (std::vector<std::string>{"close circuit1.cir"}));
  EXPECT_EQ(startup.modified, 0);  // closing it asks nothing
  SetStartupDoc(nullptr);
}

}  // namespace
}  // namespace orvx

// Monte Carlo case circuits: the listing's cases and the changes of the
// selected ones, the renamed model, the case circuit's name beside the
// circuit, the comment lines and the note.
#include "engine/analysis/stepping/mc_case_circuits.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/folders/folders.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"

namespace orvx {
namespace {

namespace fs = std::filesystem;

// Four cases as the numeric output lists them: a title line per branch,
// the condition line, then the case's values.
std::vector<std::string> FourCases() {
  std::vector<std::string> lines;
  for (int n = 1; n <= 4; ++n) {
    std::string k = std::to_string(n);
    lines.push_back("Monte Carlo Case " + k);
    lines.push_back("v(out)>1 occurred for the following parameters:");
    // The plus sign belongs to the listing's notation; the planned parts are Q1, Q2 and Q3 without
    // it.
    lines.push_back("model for: Q1 Q2 +Q3");
    // The case number is spliced into each value, so a value shows which case it came from: case 2
    // has BF=102, R1=12k and gain 2.
    lines.push_back(".MODEL Q2N NPN (BF=10" + k + ")");
    lines.push_back("component for:R1=1" + k + "k");
    lines.push_back(".DEFINE gain " + k);
    lines.push_back("");
  }
  return lines;
}

// A folder for one test, emptied at the start and removed with its contents at the end. It can
// only be made inside a running test, since current_test_info() is null elsewhere.
struct ScratchFolder {
  ScratchFolder() {
    path = fs::temp_directory_path() / ("mc_cases_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                        "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Files left by a run that ended before the destructor would change which circuit names count
    // as free.
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~ScratchFolder() { fs::remove_all(path); }
  std::string File(const std::string& name, const std::string& text = "") const {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // path is returned. Binary mode keeps the "\r\n" of the callers as written.
    std::ofstream((path / name).string(), std::ios::binary) << text;
    return (path / name).string();
  }
  fs::path path;
};

TEST(McCaseCircuits, LinesAreClassifiedInOrderIgnoringCase) {
  // Near misses stand beside real lines: .MODELS and .DEFINED have one letter more than a keyword
  // and count as Other, while RCASE=1 becomes a header through the letters "case" inside it.
  const struct {
    const char* line;
    McListingLine kind;
  } cases[] = {
      {"Temperature=27", McListingLine::Header},
      {"monte carlo CASE 3", McListingLine::Header},
      {"x occurred for the following parameters:", McListingLine::Occurred},
      {"MODEL FOR: D1 D2", McListingLine::ModelFor},
      {".model D1 D(IS=1f)", McListingLine::Model},
      {".MODELS x", McListingLine::Other},
      {"component for:R1=1k", McListingLine::Component},
      {".define a 1", McListingLine::Define},
      {".DEFINED", McListingLine::Other},
      // The header test comes first and decides.
      {"component for:RCASE=1", McListingLine::Header},
  };
  for (const auto& c : cases) EXPECT_EQ(ClassifyMcListingLine(c.line), c.kind) << c.line;
  EXPECT_EQ(McListingLineRest("component for:R1=1k", McListingLine::Component), "R1=1k");
}

TEST(McCaseCircuits, CaseListNeedsTheOccurredLineAndIsSorted) {
  // Case 1 is followed by a line that is not the condition, so it is left out. The last header is
  // 403 characters long and counts as one because its final c and "ase" spell "case".
  std::vector<std::string> lines = {"Case 2", "a occurred for the following parameters:", "Case 1",
                                    "no condition here", "Case 9", "b occurred for the following parameters:",
                                    std::string(400, 'c') + "ase", "c occurred for the following parameters:"};
  std::vector<std::string> cases = McListingCases(lines);
  ASSERT_EQ(cases.size(), 3u);
  EXPECT_EQ(cases[0], "Case 2");
  EXPECT_EQ(cases[1], "Case 9");
  EXPECT_EQ(cases[2].size(), kMcCaseHeaderMax);
}

TEST(McCaseCircuits, ListingWithoutCasesReportsAndMissingFileIsSilent) {
  ScopedServicesReset services;
  doubles::RecordingReportHost host;
  host.mainWindow = true;
  Services::SetReportHost(&host);
  ScratchFolder folder;
  EXPECT_TRUE(BuildMcCaseList((folder.path / "missing.out").string()).empty());
  EXPECT_TRUE(host.dialogs.empty() && host.errorWindow.empty());
  std::string empty = folder.File("amp.out", "nothing\r\nat all\r\n");
  EXPECT_TRUE(BuildMcCaseList(empty).empty());
  // The host keeps everything it is given, so exactly one dialog also confirms that the missing
  // file before added none.
  ASSERT_EQ(host.dialogs.size(), 1u);
  EXPECT_NE(host.dialogs[0].text.find("no Monte Carlo cases"), std::string::npos) << host.dialogs[0].text;
  EXPECT_NE(host.dialogs[0].fileName.find("amp.out"), std::string::npos);

  std::string full;
  for (const std::string& line : FourCases()) full += line + "\r\n";
  EXPECT_EQ(BuildMcCaseList(folder.File("amp2.out", full)).size(), 4u);
}

TEST(McCaseCircuits, SelectedCasesCarryOnlyTheirOwnChanges) {
  // Cases are chosen by their full header text, not by their position in the listing.
  std::vector<McCasePlan> plans = PlanMcCaseCircuits(FourCases(), {"Monte Carlo Case 2", "Monte Carlo Case 4"});
  ASSERT_EQ(plans.size(), 2u);
  EXPECT_EQ(plans[0].header, "Monte Carlo Case 2");
  EXPECT_EQ(plans[0].occurred, "v(out)>1 occurred for the following parameters:");
  // The title, the condition and the "model for:" line are not changes themselves; the model, the
  // component and the definition make three.
  ASSERT_EQ(plans[0].changes.size(), 3u);
  EXPECT_EQ(plans[0].changes[0].kind, McListingLine::Model);
  EXPECT_EQ(plans[0].changes[0].text, ".MODEL Q2N NPN (BF=102)");
  // The names from the "model for:" line are attached to the .MODEL line that follows it.
  EXPECT_EQ(plans[0].changes[0].parts, (std::vector<std::string>{"Q1", "Q2", "Q3"}));
  // A component change loses its "component for:" prefix, whereas model and definition lines are
  // kept whole.
  EXPECT_EQ(plans[0].changes[1].text, "R1=12k");
  EXPECT_EQ(plans[0].changes[2].text, ".DEFINE gain 2");
  EXPECT_EQ(plans[1].changes[1].text, "R1=14k");
}

TEST(McCaseCircuits, ModelIsRenamedToTheFirstFreeNumber) {
  McModelStatement model;
  ASSERT_TRUE(SplitMcModelStatement(".MODEL Q2N NPN (BF=102 VAF=50)", model));
  EXPECT_EQ(model.name, "Q2N");
  EXPECT_EQ(model.type, "NPN");
  std::set<std::string> names = {"Q2N"};
  // The predicate answers whether a name is in use; numbering starts at _1 and goes on until it
  // answers false.
  std::string renamed = NextMcModelName(model.name, [&](const std::string& n) { return names.count(n) > 0; });
  EXPECT_EQ(renamed, "Q2N_1");
  EXPECT_EQ(McCaseModelLine(renamed, model), ".MODEL Q2N_1 NPN (BF=102 VAF=50)");
  names.insert({"Q2N_1", "Q2N_2"});
  EXPECT_EQ(NextMcModelName("Q2N", [&](const std::string& n) { return names.count(n) > 0; }), "Q2N_3");

  ASSERT_TRUE(SplitMcModelStatement(".model D2 ako:D1 D (IS=2f)", model));
  EXPECT_EQ(model.akoBase, "D1");
  // The keyword and AKO are written in upper case whatever the input had, and the parameter list
  // is carried over unchanged.
  EXPECT_EQ(McCaseModelLine("D2_1", model), ".MODEL D2_1 AKO:D1 D (IS=2f)");
  // A statement without a name and type is refused.
  EXPECT_FALSE(SplitMcModelStatement(".MODEL", model));
}

TEST(McCaseCircuits, CaseCircuitsAreNumberedBesideTheCircuit) {
  ScratchFolder folder;
  std::string circuit = folder.File("amp.cir", "x");
  // Carries the last number used from call to call: 0, then 1, 2 and finally 4, because 3 is found
  // on disk.
  int last = 0;
  std::set<std::string> open;
  auto taken = [&](const std::string& n) { return open.count(n) > 0; };
  std::string first = McCaseCircuitName(circuit, last, taken);
  EXPECT_EQ(first, (folder.path / "amp1.CIR").string());
  open.insert(first);
  EXPECT_EQ(McCaseCircuitName(circuit, last, taken), (folder.path / "amp2.CIR").string());
  // A file on disk is skipped, and numbering continues after the last one.
  folder.File("amp3.CIR");
  // amp2.CIR is neither on disk nor in the open set, yet it is not offered again, since the search
  // starts after the last number.
  EXPECT_EQ(McCaseCircuitName(circuit, last, taken), (folder.path / "amp4.CIR").string());
  EXPECT_EQ(last, 4);
}

TEST(McCaseCircuits, ListingFindsItsCircuitWhateverTheCaseOfItsExtension) {
  ScratchFolder folder;
  std::string listing = folder.File("amp.out", "x");
  EXPECT_EQ(FindMcListingCircuit(listing), "");
  std::string lower = folder.File("amp.cir", "x");
  EXPECT_EQ(FindMcListingCircuit(listing), lower);
  std::string upper = folder.File("amp.CIR", "x");
  // With both spellings present, the upper-case extension is preferred.
  EXPECT_EQ(FindMcListingCircuit(listing), upper);
}

TEST(McCaseCircuits, CircuitCopyIsAFreshPrivateFile) {
  // Has to run first, since the copies are created in the folder it sets up.
  InitTempFolder();
  std::string first, second;
  ASSERT_EQ(CreateMcCaseCopyFile(first), 0);
  ASSERT_EQ(CreateMcCaseCopyFile(second), 0);
  EXPECT_NE(first, second);
  EXPECT_EQ(fs::path(first).parent_path(), fs::path(orvx::TempFolder()).parent_path());
  EXPECT_EQ(fs::path(first).extension(), ".CIR");
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(fs::path(first).filename().string().rfind("T$$$$$$T", 0), 0u);
  // The copies lie outside any ScratchFolder, so the test removes them itself.
  fs::remove(first);
  fs::remove(second);
}

TEST(McCaseCircuits, NoteListsTenChangesThenAnEllipsis) {
  EXPECT_EQ(McCaseCommentLines("Case 2", "x occurred"), "\r\n;****\r\n;**** Case 2\r\n;**** x occurred\r\n");
  McCaseNote note("Case 2", "x occurred");
  note.AddChange("a\rb");
  // A lone carriage return inside a change becomes a full line break, and only the first line of
  // the change is indented.
  EXPECT_EQ(note.Text(), "Monte Carlo generated file\r\nCase 2\r\nx occurred\r\n   a\r\nb\r\n");
  for (int n = 2; n <= 12; ++n) note.AddChange("line" + std::to_string(n));
  // The count goes on past the ten changes that are listed: "a\rb" is the first and the loop adds
  // eleven.
  EXPECT_EQ(note.Changes(), 12);
  EXPECT_NE(note.Text().find("   line10\r\n..."), std::string::npos);
  EXPECT_EQ(note.Text().find("line11"), std::string::npos);
  EXPECT_EQ(note.Text().substr(note.Text().size() - 3), "...");
  EXPECT_EQ(McCaseNoteTop(0), 0);
  EXPECT_EQ(McCaseNoteTop(801), 808);
}

}  // namespace
}  // namespace orvx

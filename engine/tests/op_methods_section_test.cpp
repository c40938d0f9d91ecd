// [OPMethods] sections of circuit files: which lists each target version
// keeps, their exact lines, and reading them back into the lists; and which
// list the engine's operating point takes.
#include "engine/analysis/documents/op_methods_section.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "circuit/file/circuit_file.h"
#include "core/profile/profile_names.h"
#include "engine/op/op_methods.h"

namespace orvx {
namespace {

class OPMethodsSectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterOPMethodsSection();
    SetOPMethodListsResolver([this](CircuitFileContext&) { return lists_; });
    doc_.reset(NewCircuitDocument());
  }
  void TearDown() override {
    SetOPMethodListsResolver(nullptr);
    RegisterCircuitSectionHandler(kSecOPMethods, nullptr);
  }
  // The [OPMethods] sections of the written file, each as its lines.
  std::vector<std::vector<std::string>> Sections(std::uint32_t version) {
    std::string text;
    EXPECT_EQ(WriteCircuitText(doc_.get(), version, &text), 0);
    std::vector<std::vector<std::string>> out;
    std::vector<std::string>* current = nullptr;
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find("\r\n", start);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(start, end - start);
      if (!line.empty() && line[0] == '[')
        current = line == "[OPMethods]" ? &out.emplace_back() : nullptr;
      else if (current && !line.empty())
        current->push_back(line);
      start = end + 2;
    }
    // They come after [Slider] and before [Measurements].
    const std::size_t at = text.find("[OPMethods]");
    if (at != std::string::npos) {
      const std::size_t slider = text.find("[Slider]");
      if (slider != std::string::npos) {
        EXPECT_LT(slider, at);
      }
      const std::size_t measurements = text.find("[Measurements]");
      if (measurements != std::string::npos) {
        EXPECT_GT(measurements, at);
      }
    }
    return out;
  }
  int Load(const std::string& body) {
    return LoadCircuitDocumentFromText(doc_.get(), "o.cir",
                                       "[Main]\r\nFileType=CIR\r\nVersion=11.01\r\n" + body, kOpenQuiet);
  }
  OPMethodList lists_[kOPMethodListCount];
  std::unique_ptr<CCirDoc> doc_;
};

TEST_F(OPMethodsSectionTest, TargetVersionsKeepTheirLists) {
  lists_[0] = OPMethodList{{3, 0, -1, -1, -1}, {15, -2, 0, 0, 0}, {42, 7, 0, 0, 0}};
  lists_[5].Iterations[0] = 3000000000LL;  // counts past 32 bits stay whole
  struct Case {
    std::uint32_t version;
    std::size_t sections;
  } cases[] = {
      {FileVersion(8, 0), 0}, {FileVersion(10, 0), 3}, {FileVersion(11, 0), 4}, {FileVersion(11, 1), 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(FormatVersion(c.version));
    const auto sections = Sections(c.version);
    ASSERT_EQ(sections.size(), c.sections);
    if (c.sections == 0) continue;
    EXPECT_EQ(sections[0], (std::vector<std::string>{"Analysis=Transient", "Junction Gmin Stepping=15,42",
                                                     "Standard Newton-Raphson=-2,7"}));
    EXPECT_EQ(sections[2], (std::vector<std::string>{"Analysis=DC", "Standard Newton-Raphson=0,0",
                                                     "Source Stepping=0,0", "Diagonal Gmin Stepping=0,0",
                                                     "Junction Gmin Stepping=0,0", "Pseudo Transient=0,0"}));
    if (c.sections > 3) {
      const auto& stability = sections[c.sections == 4 ? 3 : 5];
      EXPECT_EQ(stability[0], "Analysis=Stability");
      EXPECT_EQ(stability[1], "Standard Newton-Raphson=0,3000000000");
    }
    if (c.sections == 8) {
      EXPECT_EQ(sections[7][0], "Analysis=DynamicDC");
    }
  }
  // An emptied list keeps only its "Analysis" line.
  for (std::int32_t& m : lists_[1].Method) m = -1;
  EXPECT_EQ(Sections(FileVersion(10, 0))[1], (std::vector<std::string>{"Analysis=AC"}));
}

TEST_F(OPMethodsSectionTest, ReadingRestoresWhatWasWritten) {
  lists_[0] = OPMethodList{{4, 2, 0, -1, -1}, {5, 9, -2, 0, 0}, {11, 22, 33, 0, 0}};
  lists_[7] = OPMethodList{{1, -1, -1, -1, -1}, {8, 0, 0, 0, 0}, {1, 0, 0, 0, 0}};
  std::string text;
  ASSERT_EQ(WriteCircuitText(doc_.get(), kCircuitVersionCurrent, &text), 0);
  OPMethodList saved[kOPMethodListCount];
  std::copy(std::begin(lists_), std::end(lists_), saved);
  for (OPMethodList& l : lists_) InitOPMethodList(&l);
  ASSERT_EQ(LoadCircuitDocumentFromText(doc_.get(), "o.cir", text, kOpenQuiet), 0);
  for (int k = 0; k < kOPMethodListCount; ++k)
    for (int s = 0; s < kOPMethodCount; ++s) {
      SCOPED_TRACE(k * 10 + s);
      EXPECT_EQ(lists_[k].Method[s], saved[k].Method[s]);
      if (saved[k].Method[s] < 0) continue;
      EXPECT_EQ(lists_[k].TimeMs[s], saved[k].TimeMs[s]);
      EXPECT_EQ(lists_[k].Iterations[s], saved[k].Iterations[s]);
    }
}

TEST_F(OPMethodsSectionTest, ReadingSkipsWhatNamesNothing) {
  lists_[3].TimeMs[1] = 77;
  lists_[3].Iterations[1] = 5;
  ASSERT_EQ(Load("[OPMethods]\r\nSource Stepping=1,2\r\nAnalysis=Distortion\r\nBogus Method=1,1\r\n"
                 "pseudo transient=4,40\r\nSource Stepping\r\nPSEUDO TRANSIENT=9,9\r\n"
                 "Standard Newton-Raphson=1,1\r\nDiagonal Gmin Stepping=2,2\r\nJunction Gmin Stepping=3,3\r\n"
                 "Source Stepping=8,8\r\n"
                 "[OPMethods]\r\nAnalysis=Nothing\r\nStandard Newton-Raphson=6,6\r\n"),
            0);
  const OPMethodList& l = lists_[3];
  EXPECT_EQ(std::vector<int>(l.Method, l.Method + 5), (std::vector<int>{4, 1, 0, 2, 3}));
  EXPECT_EQ(l.TimeMs[0], 4);
  EXPECT_EQ(l.Iterations[0], 40);
  EXPECT_EQ(l.TimeMs[1], 77);  // a line without a value keeps the slot's figures
  EXPECT_EQ(l.Iterations[1], 5);
  EXPECT_EQ(l.TimeMs[4], 3);
  // Before any "Analysis" line, and under a keyword of no kind, nothing changes.
  for (int k : {0, 1, 2, 4, 5, 6, 7}) EXPECT_EQ(lists_[k].Method[0], 0) << k;
}

}  // namespace
}  // namespace orvx

// Rows of the find model parameter dialog for the documented searches.
#include "schematic/model_dialogs/parameter_find.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "catalog/model_types.h"

namespace orvx {
namespace {

constexpr int kDiode = 1;

std::vector<std::string> Names(const std::vector<ParameterFindRow>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r.name);
  return out;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

class ParameterFindTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { PrepareModelTables(); }
};

TEST_F(ParameterFindTest, SubstringAndPatternSearches) {
  // Without the wildcard box: every parameter whose name or description
  // holds "cj" in any case, in table order, checked against a plain scan.
  const auto rows = FindModelParameterRows(kDiode, "cj", false);
  std::vector<std::string> expected;
  for (int i = 0; i < ListedParamCount(kDiode); ++i) {
    const ModelParameter* p = ModelParamRecord(kDiode, i);
    if (Upper(p->Name).find("CJ") != std::string::npos ||
        Upper(p->Description ? p->Description : "").find("CJ") != std::string::npos)
      expected.push_back(p->Name);
  }
  EXPECT_EQ(Names(rows), expected);
  EXPECT_NE(std::find(expected.begin(), expected.end(), "CJO"), expected.end());
  for (const auto& r : rows) EXPECT_EQ(ModelParamRecord(kDiode, r.index)->Name, r.name);

  // With it: c?o matches CJO from the beginning but not CJC or a name
  // that merely contains it.
  const auto pattern = Names(FindModelParameterRows(kDiode, "c?o", true));
  EXPECT_NE(std::find(pattern.begin(), pattern.end(), "CJO"), pattern.end());
  EXPECT_EQ(std::find(pattern.begin(), pattern.end(), "CJC"), pattern.end());
  // r* takes every name starting with R, and rows whose description does.
  const auto r = FindModelParameterRows(kDiode, "r*", true);
  std::size_t named = 0;
  for (const auto& row : r) {
    const bool byName = std::toupper(static_cast<unsigned char>(row.name[0])) == 'R';
    named += byName;
    EXPECT_TRUE(byName || std::toupper(static_cast<unsigned char>(row.description[0])) == 'R') << row.name;
  }
  std::size_t allNamed = 0;
  for (int i = 0; i < ListedParamCount(kDiode); ++i) allNamed += ModelParamRecord(kDiode, i)->Name[0] == 'R';
  EXPECT_EQ(named, allNamed);
  EXPECT_EQ(FindModelParameterRows(kDiode, "", true).size(),
            static_cast<std::size_t>(ListedParamCount(kDiode)));
  EXPECT_TRUE(FindModelParameterRows(kDiode, "no such thing", false).empty());
}

}  // namespace
}  // namespace orvx

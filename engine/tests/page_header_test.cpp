// The page header of the text reports: the three parts on shared lines,
// word wrapping at the report's width, "$analysis" and the document macros'
// seam.
#include "engine/analysis/documents/page_header.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/documents/run_lifecycle.h"

namespace orvx {
namespace {

TEST(PageHeader, PartsShareTheLinesLeftCentredAndFlushRight) {
  std::string line;
  // Width 20: "ab" at 0, "mid" at (20 - 3) / 2 = 8, "xyz" at 17.
  ASSERT_TRUE(ComposeHeaderLine(line, 20, 0, "ab\\ncd", "mid", "xyz"));
  EXPECT_EQ(line, "ab      mid      xyz");
  ASSERT_TRUE(ComposeHeaderLine(line, 20, 1, "ab\\ncd", "mid", "xyz"));
  EXPECT_EQ(line, "cd") << "trailing blanks are cut";
  EXPECT_FALSE(ComposeHeaderLine(line, 20, 2, "ab\\ncd", "mid", "xyz"));
  EXPECT_FALSE(ComposeHeaderLine(line, 20, 0, "", "", ""));
  // A line wider than the header: cut at its end, a right part from column 0.
  ASSERT_TRUE(ComposeHeaderLine(line, 5, 0, "", "", "abcdefgh"));
  EXPECT_EQ(line, "abcde");
}

TEST(PageHeader, TextsWrapAtTheBlankBeforeTheOverflowingWord) {
  const struct {
    const char* text;
    int width;
    const char* wrapped;
  } cases[] = {
      {"alpha beta gamma", 10, "alpha beta\\ngamma"},
      {"alpha  beta", 8, "alpha\\nbeta"},                 // two blanks become the break
      {"abcdefghij", 4, "abcd\\nefgh\\nij"},              // no blank: inside the word
      {"short\\nalpha beta", 7, "short\\nalpha\\nbeta"},  // a given break restarts the count
      {"fits", 4, "fits"},
      {"alpha beta", 5, "alpha\\nbeta"},  // the blank itself overflows
  };
  for (const auto& c : cases)
    EXPECT_EQ(ExpandHeaderText(c.text, nullptr, false, c.width), c.wrapped) << c.text;
}

// Random texts of words, blanks and breaks: no wrapped line is longer than
// the width, and every character but the blanks a break took stays in order.
TEST(PageHeader, WrappedLinesNeverExceedTheWidth) {
  unsigned seed = 12345;
  auto next = [&seed](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int trial = 0; trial < 300; ++trial) {
    std::string text;
    const unsigned length = next(60);
    for (unsigned k = 0; k < length; ++k) {
      const unsigned pick = next(10);
      text += pick < 2    ? std::string(" ")
              : pick == 2 ? std::string("\\n")
                          : std::string(1, char('a' + next(26)));
    }
    const int width = 1 + static_cast<int>(next(12));
    const std::string wrapped = ExpandHeaderText(text, nullptr, false, width);
    std::string kept, original;
    std::size_t lineLength = 0;
    for (std::size_t i = 0; i < wrapped.size(); ++i) {
      if (wrapped[i] == '\\' && i + 1 < wrapped.size() && wrapped[i + 1] == 'n') {
        lineLength = 0;
        ++i;
        continue;
      }
      ++lineLength;
      EXPECT_LE(lineLength, static_cast<std::size_t>(width)) << text << " | " << wrapped;
      if (wrapped[i] != ' ') kept += wrapped[i];
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
        ++i;
        continue;
      }
      if (text[i] != ' ') original += text[i];
    }
    EXPECT_EQ(kept, original) << text << " | " << wrapped;
  }
}

TEST(PageHeader, FramedAndPlainForms) {
  const PageHeader header{"Left", "", "Right"};
  const std::string row(20, '*');
  EXPECT_EQ(PageHeaderText(header, nullptr, false, 20, true), row + "\n*** Left   Right ***\n" + row + "\n");
  EXPECT_EQ(PageHeaderText(header, nullptr, false, 12, false), "Left   Right\n");
  // Empty parts: two rows of asterisks, or nothing.
  EXPECT_EQ(PageHeaderText(PageHeader{}, nullptr, false, 10, true),
            std::string(10, '*') + "\n" + std::string(10, '*') + "\n");
  EXPECT_EQ(PageHeaderText(PageHeader{}, nullptr, false, 10, false), "");
}

TEST(PageHeader, AnalysisNameAndDocumentMacros) {
  CurrentAnalysis().currentKind = 0;
  const std::string transient = ExpandHeaderText("$Analysis", nullptr, false, 200);
  EXPECT_FALSE(transient.empty());
  EXPECT_EQ(ExpandHeaderText("[$analysis]", nullptr, true, 200), "[Monte Carlo " + transient + "]");
  // Every kind and both dynamic modes have a name of their own.
  std::vector<std::string> names = {transient};
  for (int kind = 1; kind <= 5; ++kind) {
    CurrentAnalysis().currentKind = kind;
    names.push_back(ExpandHeaderText("$analysis", nullptr, false, 200));
  }
  for (int mode : {kAnalysisDynamicAC, kAnalysisDynamicDC}) {
    CurrentAnalysis().dynamicMode = mode;
    names.push_back(ExpandHeaderText("$analysis", nullptr, false, 200));
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_FALSE(names[i].empty()) << i;
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(names[i], names[j]) << i << " " << j;
  }
  CurrentAnalysis() = CurrentAnalysisState{};
  EXPECT_EQ(ExpandHeaderText("[$analysis]", nullptr, false, 200), "[]");

  // The document macros come from the registered expander, before wrapping.
  DocumentMacroExpander saved = SetDocumentMacroExpander([](CG2DDoc*, const std::string& text) {
    return text == "$name" ? std::string("amp.cir amp.cir") : text;
  });
  EXPECT_EQ(ExpandHeaderText("$name", nullptr, false, 8), "amp.cir\\namp.cir");
  SetDocumentMacroExpander(saved);
  EXPECT_EQ(ExpandHeaderText("$name", nullptr, false, 8), "$name");
}

}  // namespace
}  // namespace orvx

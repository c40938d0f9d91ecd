#include "shell/main_window/statistics_lines.h"

#include <gtest/gtest.h>

namespace orvx {
namespace {

SystemFacts Facts() {
  SystemFacts s;
  s.ramText = "16 GB";
  s.versionText = "WIN8 Win=6.2 Dos=0.0 0x23f00206";
  s.codePage = 1252;
  s.userLangId = 0x809;
  s.userLanguage = "English";
  s.userCountry = "United Kingdom";
  s.systemLangId = 0x409;
  s.systemLanguage = "English";
  s.systemCountry = "United States";
  return s;
}

const std::vector<std::string> kSystemLines = {
    sizeof(void*) == 8 ? "Version = 11.2.0.3 (64 bit)" : "Version = 11.2.0.3 (32 bit)",
    "Executable date = Nov 18 2019",
    "RAM memory installed = 16 GB",
    "Windows version = WIN8 Win=6.2 Dos=0.0 0x23f00206",
    "Code page  = 1252",
    "User LID  = 0x809 English (United Kingdom)",
    "System LID  = 0x409 English (United States)",
};

TEST(StatisticsLines, SystemLinesThenComponents) {
  EXPECT_EQ(StatisticsLines(Facts(), nullptr, nullptr), kSystemLines);
  ComponentFacts parts;
  parts.perType = {{"Resistor", 1200}, {"Capacitor", 0}};
  parts.total = 1200;
  auto lines = StatisticsLines(Facts(), nullptr, &parts);
  ASSERT_EQ(lines.size(), kSystemLines.size() + 2);
  EXPECT_EQ(lines[7], "Resistor = 1,200");
  EXPECT_EQ(lines[8], "Components = 1,200");
}

TEST(StatisticsLines, RunFiguresAndDataPoints) {
  RunFacts run;
  run.runMs = 1500;
  run.solveMs = 2;
  run.iterations = 1234567;
  run.curves = {{"D(Q1)", false, 9, std::nullopt},
                {"V(OUT)", true, 100, std::pair<long long, long long>{50, 100}},
                {"I(R1)", true, 50, std::nullopt}};
  auto lines = StatisticsLines(Facts(), &run, nullptr);
  const std::vector<std::string> tail = {
      "Run Time = 1.5 Seconds",     "Setup Time = 0 Seconds",          "Load Time = 0 Seconds",
      "Solve Time = 0.002 Seconds", "Numeric Output Time = 0 Seconds", "Analog Nodes = 0",
      "Digital Nodes = 0",          "Total Iterations = 1,234,567",    "Rejected Solutions = 0",
      "Total Solutions = 0",        "Number of Equations = 0",         "Analog Data Points Per Waveform = 51",
      "D(Q1) = 10 Data Pts",        "V(OUT) = 101 Data Pts",           "I(R1) = 51 Data Pts",
      "Total Data Points = 162"};
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 7, lines.end()), tail);
  // While running the times are left out.
  run.running = true;
  run.curves = {{"A", true, 100, std::nullopt}, {"B", true, 50, std::nullopt}};
  lines = StatisticsLines(Facts(), &run, nullptr);
  EXPECT_EQ(lines[7], "Analog Nodes = 0");
  EXPECT_EQ(lines.back(), "Total Data Points = 152");
  EXPECT_EQ(StatisticsClipboardText({"a", "b"}), "a\r\nb");
}

}  // namespace
}  // namespace orvx

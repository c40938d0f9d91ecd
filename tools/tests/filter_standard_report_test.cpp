/*
 * Pins the exact text that StandardValuesReport builds from a summary record: a starred box of
 * results, the notes, then a count per kind of part. The same record is then switched to the
 * passive sheet and given unmatched values, and the lines this brings in are looked up in the new
 * text.
 */
#include <gtest/gtest.h>

#include <string>

#include "tools/filters/filter_design.h"

namespace orvx {
namespace {

TEST(FilterStandardReport, BoxedSummaryThenPartCounts) {
  StandardValueSummary s;
  s.resistorMethod = 1;
  s.capacitorMethod = 2;
  s.inductorMethod = 1;  // not shown on the active sheet
  s.matched = 7;
  s.total = 9;
  s.largestErrorPercent = 1.234;
  s.notes = "notes\r\n";
  // The counts line up in one column after names of different length, and the total is 2 + 3 = 5.
  // The Capacitor group is empty and leaves no heading.
  s.counts = {{"Resistor", {{"10K", 2}, {"4.7K", 3}}}, {"Capacitor", {}}};
  const std::string stars(46, '*');
  EXPECT_EQ(StandardValuesReport(s), stars + "\r\n" +
                                         "*   Active Filter Values Results             *\r\n"
                                         "*   Resistor Method = Combinations           *\r\n"
                                         "*   Capacitor Method = Single                *\r\n"
                                         "*   Matched parts = 7                        *\r\n"
                                         "*   Total parts required = 9                 *\r\n"
                                         "*   Largest matching error = 1.2%            *\r\n" +
                                         stars + "\r\nnotes\r\n" +
                                         "Resistor part count:\r\n"
                                         "10K   2\r\n"
                                         "4.7K  3\r\n"
                                         "Total 5\r\n\r\n");
  s.active = 0;
  s.unmatched = 2;
  const std::string passive = StandardValuesReport(s);
  EXPECT_NE(passive.find("*   Passive Filter Values Results            *\r\n"), std::string::npos);
  EXPECT_NE(passive.find("*   Inductor Method = Combinations           *\r\n"), std::string::npos);
  EXPECT_NE(passive.find("*   Unmatched values = 2                     *\r\n"), std::string::npos);
}

}  // namespace
}  // namespace orvx

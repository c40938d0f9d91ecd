/*
 * Checks how values, names and model parameters are rewritten as SPICE text for the different
 * dialects. Most tests run a string function over a table of inputs and expected outputs; the last
 * one repeats the work through a CThread with definitions, macro instances and parts. Made-up node
 * names draw on a counter shared by all calls, so the tests reset it around their use. Definitions
 * are seen by the context only while its definitions pointer is set to the test's own table.
 */
#include "engine/gen/spice_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "circuit/attributes.h"
#include "core/files/spice_dialect.h"
#include "core/services/test_doubles.h"
#include "engine/context/define_table.h"
#include "engine/context/thread.h"

namespace orvx {
namespace {

TEST(SpiceNamesTest, BracesFollowTheNumberAndDelimiterRules) {
  // A plain number keeps its blanks and gets no braces, whereas an expression is wrapped with
  // leading blanks dropped and trailing ones left outside: "10K*2  " gives "{10K*2}  ". "{A+B}" is
  // already enclosed as a whole; in "{A}+{B}" the first brace closes early, so a new pair goes
  // around it.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"10K", "10K"},          {" -1.5e-3MEG ", " -1.5e-3MEG "}, {"10K*2", "{10K*2}"},
      {"{A+B}", "{A+B}"},      {"10K*2  ", "{10K*2}  "},         {"  1+V(OUT)", "{1+V(OUT)}"},
      {"{A}+{B}", "{{A}+{B}}"}, {"1 {A", "1 {A"},  // an unmatched brace ends the scan
      {"ABC", "ABC"},          {"A\\B", "{A\\B}"},
  };
  for (const Case& c : cases) EXPECT_EQ(ConvertExpressionForSpice(c.in, true), c.out) << c.in;
  // Without the number check nothing is braced by delimiters.
  EXPECT_EQ(ConvertExpressionForSpice("10K*2", false), "10K*2");
  // A caller's own delimiter set.
  EXPECT_EQ(ConvertExpressionForSpice("A*B", true, "+"), "A*B");
}

TEST(SpiceNamesTest, DefinitionsAreBraced) {
  std::set<std::string> names = {"A", "RLOAD", "LOTX"};
  // The name is capitalised before the lookup, so the set must hold capitals and "a" matches "A".
  // The cast to unsigned char matters because toupper is undefined for negative values.
  DefinitionTest isDefinition = [&](std::string_view n) {
    std::string up(n);
    for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return names.count(up) > 0;
  };
  // A name must match as a whole: "AB" stays bare although "A" is defined.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"A", "{A}"},        {"A+1", "{A+1}"},  // the delimiter rule comes first
      {"a", "{a}"},        {"AB", "AB"},     {"RLOAD", "{RLOAD}"},
      {"LOTX", "{LOTX}"},  // not a tolerance keyword
  };
  for (const Case& c : cases) EXPECT_EQ(ConvertExpressionForSpice(c.in, true, nullptr, &isDefinition), c.out) << c.in;
  // Without the number check each name is braced on its own; quotes and
  // braced names are left alone, a number's suffix is no name.
  EXPECT_EQ(ConvertExpressionForSpice("A*2A+'A'+{ A }", false, nullptr, &isDefinition), "{A}*2A+'A'+{ A }");
  EXPECT_EQ(ConvertExpressionForSpice("5", false, nullptr, &isDefinition), "5");
}

// The result is the number of characters the tolerance takes up, 0 for none. "LOT=5% A" gives 6,
// stopping at the blank. "LOTS" gives 0 because the keyword must end after LOT, while a bare "LOT"
// is accepted with 3.
TEST(SpiceNamesTest, ToleranceTokens) {
  EXPECT_EQ(SkipLotTolerance("LOT=5% A"), 6u);
  EXPECT_EQ(SkipLotTolerance("lot/2=10"), 8u);
  EXPECT_EQ(SkipLotTolerance("LOT"), 3u);
  EXPECT_EQ(SkipLotTolerance("LOTS"), 0u);
  EXPECT_EQ(SkipLotTolerance("DEV=5%"), 0u);
  EXPECT_EQ(SkipLotTolerance("LO"), 0u);
  // A tolerance's "/" and "%" do not make the value an expression.
  EXPECT_EQ(ConvertExpressionForSpice("10K LOT/1=5%", true, "/%", nullptr, true), "10K LOT/1=5%");
  // With the last argument false, "/" and "%" are ordinary delimiters again and the whole value is
  // braced.
  EXPECT_EQ(ConvertExpressionForSpice("10K LOT/1=5%", true, "/%", nullptr, false), "{10K LOT/1=5%}");
}

// The closing parenthesis goes before a ";" comment and takes the place of one blank if there is
// one: "IS=1e-14 ;fit" becomes "(IS=1e-14);fit". SPICE2G gets capitals and no parentheses, HSPICE
// the text as it is.
TEST(SpiceNamesTest, ModelParameterParentheses) {
  struct Case {
    int dialect;
    const char* params;
    const char* out;
    const char* paramsAfter;
  } cases[] = {
      {kPSpice, "IS=1e-14 ;fit", "(IS=1e-14);fit", "IS=1e-14 ;fit"},
      {kSpice3, "IS=1e-14;fit", "(IS=1e-14);fit", "IS=1e-14;fit"},
      {kOrvxSpice, "IS=1e-14 N=2", "(IS=1e-14 N=2)", "IS=1e-14 N=2"},
      {kAmbiguousSpice, "BF=100  ", "(BF=100) ", "BF=100  "},
      {kSpice2G, "is=1e-14 bf=100", "IS=1E-14 BF=100", "IS=1E-14 BF=100"},
      {kHSpice, "is=1e-14 ;c", "is=1e-14 ;c", "is=1e-14 ;c"},
  };
  for (const Case& c : cases) {
    std::string out = ".MODEL D1 D";
    // AppendModelParams takes the parameters by reference and may rewrite them, as it does with
    // the capitals of SPICE2G, so it is given a copy.
    std::string params = c.params;
    AppendModelParams(out, params, c.dialect);
    EXPECT_EQ(out, std::string(".MODEL D1 D") + c.out) << c.dialect;
    EXPECT_EQ(params, c.paramsAfter) << c.dialect;
  }
}

// Puts a blank between "+" and LABEL in either case, leaving the letters as they were.
TEST(SpiceNamesTest, LabelKeywordSeparated) {
  std::string text = "X1 A B SUB +LABEL=OUT +label=IN";
  SeparateLabelKeyword(text);
  EXPECT_EQ(text, "X1 A B SUB + LABEL=OUT + label=IN");
  SeparateLabelKeyword(text);  // nothing left to separate
  EXPECT_EQ(text, "X1 A B SUB + LABEL=OUT + label=IN");
}

TEST(SpiceNamesTest, MadeUpNodeNames) {
  // N1 and N2 are taken, so the first free name is N3. SPICE2G names are plain numbers: 7 is
  // passed in and also taken, which leads to 8.
  std::set<std::string> used = {"N1", "N2", "7"};
  auto isUsed = [&](const std::string& n) {
    std::string up = n;
    for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return used.count(up) > 0;
  };
  ResetUniqueNodeCounter();
  EXPECT_EQ(MakeUniqueNodeName(kPSpice, "N", 7, isUsed), "N3");
  EXPECT_EQ(MakeUniqueNodeName(kPSpice, "N", 7, isUsed), "N4");  // the counter continues
  ResetUniqueNodeCounter();
  EXPECT_EQ(MakeUniqueNodeName(kSpice2G, "N", 7, isUsed), "8");
  EXPECT_EQ(MakeUniqueNodeName(kSpice2G, "N", 7, isUsed), "9");
  // The counter outlives this test, so it is set back for whichever test uses it next.
  ResetUniqueNodeCounter();
}

TEST(SpiceNamesTest, ModelKeywordExtraction) {
  std::string pair;
  // Start of text, after "(" and after a blank; not inside another name.
  std::string text = "(IS=1e-14 XBF=3 BF = {A B} N=2)";
  EXPECT_EQ(ExtractModelKeyword(text, "bf", &pair, false), 16u);
  EXPECT_EQ(pair, "BF = {A B}");
  EXPECT_EQ(ExtractModelKeyword(text, "IS", &pair, false), 1u);
  EXPECT_EQ(pair, "IS=1e-14");
  EXPECT_EQ(ExtractModelKeyword(text, "N", &pair, false), 27u);
  EXPECT_EQ(pair, "N=2");  // the list's ")" is no part of it
  EXPECT_EQ(text, "(IS=1e-14 XBF=3 BF = {A B} N=2)");

  std::string lines = "IS=1\n+BF=2 VAF=3";
  // With the fourth argument true the pair is cut out of the text. The line feed and "+" before it
  // come out as two blanks, so VAF moves to offset 6, where BF stood.
  EXPECT_EQ(ExtractModelKeyword(lines, "BF", &pair, true), 6u);
  EXPECT_EQ(lines, "IS=1  VAF=3");
  EXPECT_EQ(ExtractModelKeyword(lines, "VAF", &pair, true), 6u);
  EXPECT_EQ(lines, "IS=1");  // the blanks before a last pair go too

  std::string replaced = "IS=1 BF=2";
  std::string by = "BF=50";
  // A replacement goes in where the old pair was, and the pair output may be null.
  ExtractModelKeyword(replaced, "bf", nullptr, false, &by);
  EXPECT_EQ(replaced, "IS=1 BF=50");
  std::string bn = "BN=7";
  // A keyword that is not found gives npos, and the replacement is added at the end after a blank.
  EXPECT_EQ(ExtractModelKeyword(replaced, "BN", &pair, false, &bn), std::string::npos);
  EXPECT_EQ(replaced, "IS=1 BF=50 BN=7");
  EXPECT_TRUE(pair.empty());

  std::string longText = "A=" + std::string(700, '1');
  // The offset is still returned although nothing was copied, so a caller must look at the pair as
  // well.
  EXPECT_EQ(ExtractModelKeyword(longText, "A", &pair, false), 0u);
  EXPECT_TRUE(pair.empty());  // too long to copy
}

// The number passed last is the default for a keyword missing from the list; it comes back as
// short text, 2.5 as "2.5". A value in the list wins, matched in any case and with the blanks
// after "=" skipped.
TEST(SpiceNamesTest, ModelParameterValues) {
  std::string value;
  EXPECT_EQ(GetModelParamText(nullptr, "NSUB=1e15 NSS= 2 ", value, "nss", 0), 0);
  EXPECT_EQ(value, "2");
  EXPECT_EQ(GetModelParamText(nullptr, "NSUB=1e15", value, "NFS", 2.5), 0);
  EXPECT_EQ(value, "2.5");
  EXPECT_EQ(GetModelParamText(nullptr, "NSUB=1e15", value, "NFS", 1e-20), 0);
  EXPECT_EQ(value, "1e-20");

  doubles::RecordingMessages messages;
  Services::SetMessages(&messages);
  // NSUB is present but has no value, which is an error with one message and not a reason to use
  // the default.
  EXPECT_EQ(GetModelParamText(nullptr, "NSUB NSS=0", value, "NSUB", 0), 15055);
  // The recorder is a local object, so it is taken out before it goes out of scope.
  Services::SetMessages(nullptr);
  EXPECT_EQ(messages.messages.size(), 1u);
}

TEST(SpiceNamesTest, DefinitionsOfTheGroupAndNodesOfTheContext) {
  ScopedServicesReset services;
  doubles::RecordingReportHost host;
  CThread context;
  CDefineTable table;
  const int macro = context.AddMacroInstance(kScopeSchematicMacro, "X1", nullptr);
  // Builds the place of a definition; the macro instance row decides which group it belongs to.
  // Row 1 is the outer group here, and the row kept in macro is the instance X1.
  auto at = [](int row) {
    SourcePos place;
    place.placeKind = 2;
    place.macroInstance = row;
    return place;
  };
  ASSERT_EQ(table.AddDefinition("TOPP", nullptr, "1", at(1), kParamKind, nullptr), 0);
  ASSERT_EQ(table.AddDefinition("TOPD", nullptr, "2", at(1), kDefineKind, nullptr), 0);
  ASSERT_EQ(table.AddDefinition("OWN", nullptr, "3", at(macro), kDefineKind, nullptr), 0);
  EXPECT_EQ(ConvertExpressionForSpice(context, "TOPP", macro, true, nullptr, true, false), "TOPP");  // none yet
  context.definitions = &table;
  // A parameter of row 1 is seen from inside the macro, a plain definition only in its own group.
  // TOPD is therefore braced for group 1 but not for the macro, and OWN the other way round.
  struct Case {
    const char* in;
    int group;
    const char* out;
  } cases[] = {{"TOPP", macro, "{TOPP}"}, {"TOPD", macro, "TOPD"}, {"TOPD", 1, "{TOPD}"},
               {"OWN", macro, "{OWN}"},   {"OWN", 1, "OWN"}};
  for (const Case& c : cases)
    EXPECT_EQ(ConvertExpressionForSpice(context, c.in, c.group, true, nullptr, true, false), c.out)
        << c.in << " " << c.group;
  // With the second last argument false, definitions are not looked up.
  EXPECT_EQ(ConvertExpressionForSpice(context, "OWN", macro, true, nullptr, false, false), "OWN");
  // A subcircuit placed in the macro sees the macro's parameters only.
  ComponentItem* owner = context.NewComponent();
  owner->place.macroInstance = macro;
  const int subcircuit = context.AddMacroInstance(kScopeSpiceSubcircuit, "X1.X2", nullptr);
  // The owner is a part placed in the macro, which ties the subcircuit to the macro's parameters.
  // MP is therefore braced, but OWN, being a plain definition, is not.
  context.instances[subcircuit].owner = owner;
  context.instances[subcircuit].sourceIndex = context.instances[macro].sourceIndex;
  ASSERT_EQ(table.AddDefinition("MP", nullptr, "4", at(macro), kParamKind, nullptr), 0);
  EXPECT_EQ(ConvertExpressionForSpice(context, "MP", subcircuit, true, nullptr, true, false), "{MP}");
  EXPECT_EQ(ConvertExpressionForSpice(context, "OWN", subcircuit, true, nullptr, true, false), "OWN");
  context.definitions = nullptr;

  // An attribute value: tokens rewritten in the part's group, then braced.
  ComponentItem* part = context.NewComponent();
  part->place.macroInstance = 1;
  SetAttribute(part, kAttrIdValue, "topd*2");
  context.definitions = &table;
  std::string line = "R1 1 2";
  AppendAttributeAssignment(context, line, *part, kAttrIdValue, kPSpice);
  AppendAttributeAssignment(context, line, *part, kAttrIdModel, kPSpice);  // no value: nothing
  EXPECT_EQ(line, "R1 1 2 VALUE={topd*2}");
  SetAttribute(part, kAttrIdValue, "topd");
  EXPECT_EQ(ConvertAttributeValue(context, *part, kAttrIdValue, kPSpice), "{topd}");
  // Field by field: a name=value field translates its value only; SPICE2G,
  // without expressions, reads the definitions back; a file name loses its
  // quotes; a model name is never braced.
  SetAttribute(part, kAttrIdValue, "W=topd*2 L=1u, 3*4");
  // "3*4" is braced as a field of its own, and the number 1u stays bare.
  EXPECT_EQ(ExportAttributeValue(context, *part, kAttrIdValue, kPSpice, true), "W={topd*2} L=1u, {3*4}");
  SetAttribute(part, kAttrIdValue, "topd*2");
  // TOPD stands for 2, so "topd*2" is written out as "2*2", whichever way the last argument is
  // set.
  EXPECT_EQ(ExportAttributeValue(context, *part, kAttrIdValue, kSpice2G, false), "2*2");
  EXPECT_EQ(ExportAttributeValue(context, *part, kAttrIdValue, kSpice2G, true), "2*2");
  SetAttribute(part, kAttrIdFile, "\"my data.txt\" ");
  EXPECT_EQ(ExportAttributeValue(context, *part, kAttrIdFile, kPSpice, true), "my data.txt");
  // The minus would otherwise make this an expression.
  SetAttribute(part, kAttrIdModel, "M-1");
  EXPECT_EQ(ExportAttributeValue(context, *part, kAttrIdModel, kPSpice, true), "M-1");
  SetAttribute(part, kAttrIdModel, "");
  // Noise asked for by name, or through a definition outside SPICE2G.
  ASSERT_EQ(table.AddDefinition("NZ", nullptr, "ONOISE*2", at(1), kDefineKind, nullptr), 0);
  // Each check adds one step: no noise name at first, then NZ, which leads to ONOISE only through
  // the definition table, then "inoise" by name in any case.
  std::vector<std::string> curves = {"DB(V(OUT))"};
  EXPECT_FALSE(AcNoiseLineNeeded(&context, kPSpice, curves));
  curves.push_back("NZ");
  EXPECT_TRUE(AcNoiseLineNeeded(&context, kPSpice, curves));
  EXPECT_FALSE(AcNoiseLineNeeded(&context, kSpice2G, curves));
  EXPECT_FALSE(AcNoiseLineNeeded(nullptr, kPSpice, curves));  // no context: no definitions
  curves.push_back("inoise");
  EXPECT_TRUE(AcNoiseLineNeeded(&context, kSpice2G, curves));
  context.definitions = nullptr;

  // Names N1 and N2 are taken, so PSPICE gets N3. For SPICE2G the highest number in the entries is
  // 5, so the new node is 6.
  context.nodeNames.entries = {{"N1", 1, 1}, {"N2", 5, 1}};
  ResetUniqueNodeCounter();
  EXPECT_EQ(MakeUniqueNodeName(context, kPSpice, "N", 1), "N3");
  ResetUniqueNodeCounter();
  EXPECT_EQ(MakeUniqueNodeName(context, kSpice2G, "N", 1), "6");
  ResetUniqueNodeCounter();
  // The definitions pointer is already cleared, so only the components made above are left to
  // release.
  context.FreeAllObjects();
}

}  // namespace
}  // namespace orvx

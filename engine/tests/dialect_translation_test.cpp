// Probe suffixes read into functions, and lines written for other dialects.
#include <gtest/gtest.h>

#include <string>

#include "circuit/node_names.h"
#include "core/files/spice_dialect.h"
#include "core/text/token_line.h"
#include "engine/context/thread.h"
#include "engine/gen/dialect_translation.h"

namespace orvx {
namespace {

// Puts two text conversions through one CThread: Read sets the context's dialect and rewrites the
// probe words in a copy of the text, while Write splits a line into the context's tokenLine and
// asks for it in a target dialect. Dialect and token line stay in the context between calls, so a
// test that calls the converter directly sets the dialect itself.
class DialectTranslation : public ::testing::Test {
 protected:
  std::string Read(const std::string& text, int dialect) {
    context.spiceDialect = dialect;
    std::string t = text;
    EXPECT_EQ(ConvertProbeFunctions(context, t), 0);
    return t;
  }
  std::string Write(const std::string& line, int target, int flags = 0) {
    EXPECT_EQ(context.tokenLine.Split(line.c_str(), 0), 0);
    DialectExport options;
    options.target = target;
    options.flags = flags;
    return TranslateLineForDialect(context, 1, options).value_or("<none>");
  }
  CThread context;
};

TEST_F(DialectTranslation, ProbeSuffixesBecomeFunctions) {
  const struct {
    const char* text;
    const char* read;
  } cases[] = {
      {"VDB(OUT)", "DB ( V ( OUT ) ) "},
      {"VM(1) + IP(R1)", "MAG ( V ( 1 ) ) + PH ( I ( R1 ) ) "},
      {"VR(2,3)", "RE ( V ( 2 , 3 ) ) "},
      {"VCE(Q1)", "VCE ( Q1 ) "},
      {"IG(M1)", "IG ( M1 ) "},
      {"IMG(1)", "IMG ( 1 ) "},
      {"V([N1],[N2])", "V ( N1 , N2 ) "},
      {"VG([N1])", "GD ( V ( N1 ) ) "},
      {"VDB(1", "VDB ( 1 "},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.text, kPSpice), c.read) << c.text;
  EXPECT_EQ(Read("VDB(OUT)", kOrvxSpice), "VDB(OUT)");
  // Whether a probe token was rewritten (a measurement keeps its own text
  // when none was).
  context.spiceDialect = kPSpice;
  for (const auto& [text, probe] : {std::pair{"X FIND VM(2) AT=1k", true}, {"X FIND V([N1]) AT=1k", false}}) {
    std::string t = text;
    // The flag starts as the opposite of what is expected, so the check passes only if the call
    // writes it in both cases.
    bool converted = !probe;
    EXPECT_EQ(ConvertProbeFunctions(context, t, &converted), 0);
    EXPECT_EQ(converted, probe) << text;
  }
}

TEST_F(DialectTranslation, LinesWrittenForATarget) {
  // Number 7 is what the SPICE2G lines print for this node: V(OUT) gives V(7), and v(out) finds
  // the same entry.
  context.nodeNames.entries.push_back({"OUT", 7, 1, 0, kNodeClassAnalog});
  EXPECT_EQ(Write("MAG(V(1))", kPSpice), "VM(1)");
  EXPECT_EQ(Write("MAG(V(1))", kOrvxSpice), "MAG(V(1))");
  EXPECT_EQ(Write("DB(V(2,3))+PH(I(R1))", kPSpice), "VDB(2,3)+IP(R1)");
  EXPECT_EQ(Write("LN(X)", kPSpice), "LOG(X)");
  EXPECT_EQ(Write("LOG(X)", kPSpice), "LOG10(X)");  // once per token: LN never becomes LOG10
  EXPECT_EQ(Write("LOG10(X)", kSpice3), "LOG(X)");
  EXPECT_EQ(Write("2*PI", kPSpice), std::string("2*") + kPiText);
  EXPECT_EQ(Write("V(OUT)", kSpice2G), "V(7)");
  EXPECT_EQ(Write("v(out)+atn(x)", kSpice2G), "V(7)+ATAN(X)");
  EXPECT_EQ(Write("V(OUT)", kPSpice, kTranslateBracketNodes), "V([OUT])");
}

}  // namespace
}  // namespace orvx

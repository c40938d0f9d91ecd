#include "plots/limits/command_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/rich_text.h"

namespace orvx {
namespace {

// Reads a command back into its page and writes it again from the fields.
std::string Rebuilt(const std::string& text, bool* ok = nullptr) {
  CommandBuilder builder(nullptr);
  const bool read = builder.ParseInitialText(text);
  if (ok) *ok = read;
  return read ? builder.BuildCommandText() : std::string("<refused>");
}

TEST(CommandBuilder, CommandsReadBackAndRebuildToTheirText) {
  struct Case {
    const char* in;
    const char* out;  // null: the same text
  };
  const Case cases[] = {
      {".MEASURE TRAN m1 TRIG v(1) VAL=2.5 RISE=1 TARG v(2) VAL=2.5 FALL=1", nullptr},
      {".MEASURE m1 AVG v(out) FROM=1u TO=2u", nullptr},
      {".MEASURE m1 WHEN v(1)=0.5 CROSS=2", nullptr},
      {".MEASURE m1 FIND v(2) WHEN v(1)=0.5", nullptr},
      {".MEASURE m1 FIND v(2) AT=1m", nullptr},
      {".meas  ac  g1  find  db(v(out))  at = 1k", nullptr},  // the user's spacing and case stay
      {".MEAS TRAN t1 TRIG v(a) VAL=0.1 TD=1u RISE=1 TARG v(a) VAL=0.9 RISE=1", nullptr},
      {".MEASURE m1 MAX = v(1)", ".MEASURE m1 MAX v(1)"},
      {".MEASURE m1 PARAM v(1)*2", ".MEASURE m1 PARAM=v(1)*2"},
      {".MEASURE m1 PARAM='m2*2'", ".MEASURE m1 PARAM={m2*2}"},
      // Text a reading cannot take is kept as written.
      {".MEASURE m1 TRIG v(1) VAL=1 TARG v(2) VAL=2 FOO=3 bar", nullptr},
      {".MEASURE m1 AVG v(out) FOO FROM=1u", nullptr},
      {".MEASURE m1 FIND v(2) AT=1m FOO=2", nullptr},
      {".MEASURE m1 PARAM=m2*2 extra", nullptr},
      {".MEASURE m1 SLOPE v(1) 2", nullptr},  // a measurement the page does not know
      {".MEASURE", ".MEASURE <name> <expr>"},
      {".MEASURE <name> <expr>", nullptr},
      {".DEFINE {LOT/5/GAUSS=10%} R1 100", nullptr},
      {".DEFINE {LOT/GAUSS=1} R1 100", nullptr},
      {".DEFINE {LOT/0/UNIFORM=5%} R1 100", ".DEFINE {LOT/1/UNIFORM=5%} R1 100"},
      {".DEFINE {LOT/250=5%} R1 100", ".DEFINE {LOT/99=5%} R1 100"},
      {".DEFINE F(a,b) a+b", nullptr},
      {".DEFINE <name> <expr>", nullptr},
      {".DEFINE X 'a+1'", ".DEFINE X {a+1}"},
      {".PARAMETERS(R=1k, C=1n)", ".PARAMETERS(R=1k,C=1n)"},
      {".PARAMETERS(a=max(1,2), b=\"x,y\")", ".PARAMETERS(a=max(1,2),b=\"x,y\")"},
      {".PARAMETERS(a, b=2)", ".PARAMETERS(a,b=2)"},
      {".PARAMETERS", ".PARAMETERS(<expr>)"},
      {".PARAMETERS(a=1) ; note", nullptr},  // what follows the list stays
      {".WARNING TRAN \"w1\", \"Too hot\" v(t)>100, v(t)", nullptr},
      {".WARNING \"Too hot\" v(t)>100", nullptr},
      {".WARNING \"n\" , \"m\" v(t)>1", nullptr},
      {".WARNING \"m\" v(t)>1 v(t)", ".WARNING \"m\" v(t)>1 ,v(t)"},
      {".WARNING", ".WARNING \"\" <expr>"},
      {".HELP", ".HELP <Parameter> \"\""},
      {".HELP <Parameter> \"t\"", nullptr},
  };
  for (const Case& c : cases) {
    bool ok = false;
    EXPECT_EQ(Rebuilt(c.in, &ok), c.out ? c.out : c.in) << c.in;
    EXPECT_TRUE(ok) << c.in;
  }
}

TEST(CommandBuilder, RefusedStartTextsCancel) {
  for (const char* text : {
           ".MEASURE m1 TRIG v(1) VAL=1 TRIG v(2) VAL=2",                  // the second side repeats TRIG
           ".MEASURE m1 TRIG v(1) VAL=1 TARG v(2) VAL=2 TRIG v(3) VAL=3",  // a third side
           ".WARNING w1 \"m\" v(1)>1",                                     // a bare name first
           ".WARNING TRAN v(1)>1",                                         // no message
           ".DEFINE 2x 5",                                                 // no name the page can hold
           ".DEFINE {LOT 5% R1 1k",                                        // the tolerance group left open
           // Written with the quotes turned into braces, these would read as
           // other commands.
           ".HELP 'a} 2 F d",                // a quote left open, a brace inside
           ".HELP 'x}y' \"t\"",              // a brace inside a quoted parameter
           ".MEAS A TRIG v VAL''=1 TRIG",      // braces run on into "=1 TRIG", the quotes ended before it
           ".OPTIONS RELTOL=1m",
           "R1 1 2 1k",
       }) {
    bool ok = true;
    Rebuilt(text, &ok);
    EXPECT_FALSE(ok) << text;
  }
}

// Only a whole analysis name, in any case, is the analysis: a measurement
// named like the start of one ("T", "D") keeps its name.
TEST(CommandBuilder, MeasureAnalysisIsAWholeEntry) {
  struct Case {
    const char* in;
    const char* analysis;
    const char* name;
  };
  const Case cases[] = {
      {".MEASURE tran m1 AVG v(1)", "tran", "m1"},
      {".MEASURE T AVG v(1)", "", "T"},
      {".MEASURE D MAX v(1)", "", "D"},
      {".MEASURE ACX MAX v(1)", "", "ACX"},
  };
  for (const Case& c : cases) {
    CommandBuilder b(nullptr);
    ASSERT_TRUE(b.ParseInitialText(c.in)) << c.in;
    EXPECT_EQ(b.Measure().analysis.text, c.analysis) << c.in;
    EXPECT_EQ(b.Measure().name.text, c.name) << c.in;
  }
}

TEST(CommandBuilder, EmptyStartOpensTheMeasurePageAndFieldsBuildTheShape) {
  CommandBuilder named(nullptr);
  ASSERT_TRUE(named.ParseInitialText("<NAME>"));  // a placeholder is an empty word
  EXPECT_EQ(named.BuildCommandText(), ".MEASURE <name> <expr>");
  CommandBuilder b(nullptr);
  ASSERT_TRUE(b.ParseInitialText(""));
  EXPECT_EQ(b.CurrentRow(), 0);
  EXPECT_EQ(b.BuildCommandText(), ".MEASURE <name> <expr>");
  MeasureCommandBuilder& m = b.Measure();
  m.SetKeyword(0, "TRIG");
  EXPECT_EQ(b.BuildCommandText(), ".MEASURE <name> TRIG <expr> VAL=<expr>");
  EXPECT_EQ(m.SecondKeywordList(), (std::vector<std::string>{"None", "TARG"}));
  m.SetKeyword(1, "TARG");
  EXPECT_EQ(b.BuildCommandText(), ".MEASURE <name> TRIG <expr> VAL=<expr> TARG <expr> AT=<expr>");
  EXPECT_TRUE(m.ControlLayout().secondSide);
  EXPECT_FALSE(m.ControlLayout().secondClauses);  // AT has no clauses
  m.SetKeyword(1, "None");
  EXPECT_EQ(b.BuildCommandText(), ".MEASURE <name> TRIG <expr> VAL=<expr>");
  m.name.text = "2nd";
  m.SetKeyword(0, "WHEN");
  EXPECT_EQ(b.BuildCommandText(), ".MEASURE _2nd WHEN <expr>=<expr>");
  const MeasureCommandBuilder::Layout when = m.ControlLayout();
  EXPECT_TRUE(when.whenShift && when.whenValue && !when.firstExpression && !when.firstCondition);
  m.SetKeyword(0, "AVG");
  m.fromValue.text = "1u";
  EXPECT_EQ(b.BuildCommandText(), ".MEASURE _2nd AVG <expr> FROM=1u");
  EXPECT_TRUE(m.ControlLayout().fromTo);

  // Another command and back: the fields stay.
  b.Choose(2, ".DEFINE");
  EXPECT_EQ(b.BuildCommandText(), ".DEFINE <name> <expr>");
  b.Define().lotOn = true;
  EXPECT_EQ(b.BuildCommandText(), ".DEFINE {LOT=<expr>%} <name> <expr>");
  b.Choose(0, ".MEAS");
  EXPECT_EQ(b.BuildCommandText(), ".MEAS _2nd AVG <expr> FROM=1u");

  b.Choose(4, ".PARAMETERS");
  ParametersCommandBuilder& p = b.Parameters();
  p.pairs[0].name.text = "a";
  p.SetValue(0, "1");
  p.pairs.emplace_back();
  p.pairs[1].name.text = "b";
  p.SetValue(1, "2");
  p.Normalize();
  EXPECT_EQ(b.BuildCommandText(), ".PARAMETERS(a=1,b=2)");
  p.pairs.clear();
  EXPECT_EQ(b.BuildCommandText(), ".PARAMETERS()");

  b.Choose(1, ".WARNING");
  b.Warning().name.text = "w";
  b.Warning().message.text = "say \"hi\" now";
  EXPECT_EQ(b.BuildCommandText(), ".WARNING \"w\" \"say 'hi' now\" <expr>");
}

TEST(CommandBuilder, QuoteText) {
  EXPECT_EQ(QuoteText(""), "\"\"");
  EXPECT_EQ(QuoteText("a\"b"), "\"a'b\"");
  EXPECT_EQ(QuoteText("\"ok\""), "\"ok\"");
  EXPECT_EQ(QuoteText("\"a\"b\""), "\"a'b\"");
  EXPECT_EQ(QuoteText("\""), "\"\"");
}

TEST(CommandBuilder, HelpOffersTheFirstParametersGridTextOfThePage) {
  CommandBuilder b(nullptr);
  HelpCommandBuilder& h = b.Help();
  h.pageGridTexts = {"R1 note", ".PARAMETERS(R=1k, C=1n, F=max(1,2))", ".PARAMETERS(X=1)"};
  ASSERT_TRUE(b.ParseInitialText(".HELP C \"the capacitance\""));
  EXPECT_EQ(h.parameterNames, (std::vector<std::string>{"R", "C", "F"}));
  EXPECT_EQ(h.parameter.text, "C");
  EXPECT_EQ(h.text.text, "\"the capacitance\"");
  EXPECT_EQ(b.BuildCommandText(), ".HELP C \"the capacitance\"");

  CommandBuilder first(nullptr);
  first.Help().pageGridTexts = {".PARAMETERS", ".PARAMETERS(X=1)"};
  ASSERT_TRUE(first.ParseInitialText(".HELP"));
  EXPECT_TRUE(first.Help().parameterNames.empty());  // a list without '(' ends the walk

  // Without a name the list's first entry is taken; an unlisted name stays.
  CommandBuilder unnamed(nullptr);
  unnamed.Help().pageGridTexts = {".PARAMETERS(R=1k)"};
  ASSERT_TRUE(unnamed.ParseInitialText(".HELP \"t\""));
  EXPECT_EQ(unnamed.BuildCommandText(), ".HELP R \"t\"");
  ASSERT_TRUE(unnamed.ParseInitialText(".HELP Q \"t\""));
  EXPECT_EQ(unnamed.BuildCommandText(), ".HELP Q \"t\"");
}

// Formatted text of one format per character run: (text, format) pieces.
std::string Rtf(const std::vector<std::pair<std::string, RichFormat>>& runs,
                const std::vector<std::uint32_t>& colours = {}, const std::vector<std::string>& fonts = {}) {
  std::string text;
  std::vector<RichFormat> formats;
  for (const auto& [piece, format] : runs) {
    text += piece;
    formats.insert(formats.end(), piece.size(), format);
  }
  return WriteRichText(text, formats, colours, fonts);
}

// Which characters of the rebuilt command are bold, as a mask of '1'/'0'.
std::string BoldMask(const std::string& rtf) {
  RichText read;
  EXPECT_TRUE(read.Load(rtf));
  std::string mask;
  for (const RichFormat& f : read.Formats()) mask += f.bold ? '1' : '0';
  return mask;
}

TEST(CommandBuilderRich, FormatsSurviveReadBackAndRebuild) {
  RichFormat bold, red, plain;
  bold.bold = true;
  red.colour = 1;
  red.font = 0;
  red.halfPoints = 24;
  const std::vector<std::uint32_t> colours = {0x0000FF};
  const std::vector<std::string> fonts = {"Arial"};
  struct Case {
    std::vector<std::pair<std::string, RichFormat>> runs;
  };
  const Case cases[] = {
      {{{".MEASURE", bold}, {" TRAN m1 AVG ", plain}, {"v(out)", red}, {" FROM=1u TO=2u", plain}}},
      {{{".DEFINE", bold}, {" {LOT/5/GAUSS=10%} ", plain}, {"R1", red}, {" 100", plain}}},
      {{{".WARNING", bold}, {" TRAN \"w1\", ", plain}, {"\"hot\"", red}, {" v(1)>2", plain}}},
      {{{".HELP", bold}, {" R \"the ", plain}, {"load", red}, {"\"", plain}}},
      {{{".PARAMETERS", bold}, {"(R=1k,", plain}, {"C=1n", red}, {")", plain}}},
  };
  for (const Case& c : cases) {
    const std::string in = Rtf(c.runs, colours, fonts);
    CommandBuilder builder(nullptr);
    if (c.runs[0].first == ".HELP") builder.Help().pageGridTexts = {".PARAMETERS(R=1k)"};
    ASSERT_TRUE(builder.ParseInitialRtf(in)) << in;
    EXPECT_EQ(builder.BuildCommandRtf(), in);
  }
}

TEST(CommandBuilderRich, ExactTextsOfBoldKeywordsAndTheDefaultFormat) {
  RichFormat bold;
  bold.bold = true;
  // Only the keyword is bold: the default is not, so placeholders are plain.
  CommandBuilder a(nullptr);
  ASSERT_TRUE(a.ParseInitialRtf(Rtf({{".MEAS", bold}, {" m1 AVG v(out) FROM=1u", {}}})));
  EXPECT_FALSE(a.DefaultFormat().bold);
  a.Measure().toValue.text = "2u";
  EXPECT_EQ(a.BuildCommandRtf(),
            "{\\rtf1\\ansi\\deff0{\\fonttbl}{\\colortbl;}{\\b .MEAS}{ m1 AVG v(out) FROM=1u TO=2u}}");
  // The bold button: the command keyword, the measurement and its window.
  a.MakeKeywordsBold();
  EXPECT_EQ(BoldMask(a.BuildCommandRtf()),
            "11111"
            "0000"
            "111"
            "00000000"
            "1111"
            "0000"
            "11"
            "000");
  EXPECT_EQ(a.BuildCommandRtf(),
            "{\\rtf1\\ansi\\deff0{\\fonttbl}{\\colortbl;}{\\b .MEAS}{ m1 }{\\b AVG}{ v(out) }"
            "{\\b FROM}{=1u }{\\b TO}{=2u}}");
  // A text all of one format gives it to what has none of its own.
  RichFormat red;
  red.colour = 1;
  red.font = 0;
  CommandBuilder b(nullptr);
  ASSERT_TRUE(b.ParseInitialRtf(Rtf({{".DEFINE", red}}, {0x0000FF}, {"Arial"})));
  EXPECT_EQ(b.BuildCommandRtf(),
            "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
            "{\\cf1\\f0 .DEFINE <name> <expr>}}");
  b.Define().lotOn = true;
  b.Define().distribution.text = "/GAUSS";
  b.MakeKeywordsBold();
  EXPECT_EQ(BoldMask(b.BuildCommandRtf()),
            "1111111"
            "00"
            "111"
            "111111"
            "000000000"
            "0000000"
            "0000000");
  // An empty or unreadable start text opens the .MEASURE page.
  CommandBuilder c(nullptr);
  ASSERT_TRUE(c.ParseInitialRtf("not rtf"));
  EXPECT_EQ(c.CurrentRow(), 0);
  EXPECT_EQ(c.BuildCommandRtf(), "{\\rtf1\\ansi\\deff0{\\fonttbl}{\\colortbl;}{.MEASURE <name> <expr>}}");
  // A start text that is no builder command is refused in rich mode too.
  CommandBuilder d(nullptr);
  EXPECT_FALSE(d.ParseInitialRtf(Rtf({{".OPTIONS", bold}})));
}

TEST(CommandBuilderRich, MakeBoldFillsMissingFormatsFromTheDefault) {
  RichFormat def;
  def.colour = 2;
  CommandField f{"AVG", {}};
  f.MakeBold(def);
  ASSERT_EQ(f.formats.size(), 3u);
  for (const RichFormat& r : f.formats) EXPECT_TRUE(r.bold && r.colour == 2);
  RichFormat own;
  own.italic = true;
  CommandField g{"TRIG", {own}};
  g.MakeBold(def);
  ASSERT_EQ(g.formats.size(), 4u);
  for (const RichFormat& r : g.formats) EXPECT_TRUE(r.bold && r.italic && r.colour == 0);
}

}  // namespace
}  // namespace orvx

// The value text of an independent source: DC, AC and transient fields,
// tolerances, the piece-wise linear form with its keywords and point files,
// and the text and span modes the attribute dialog uses.
#include "engine/devices/modes.h"
#include "engine/gen/source_values.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/errors/result_codes.h"
#include "core/tests/file_test_util.h"
#include "engine/analysis/stepping/stepped_values.h"
#include "engine/devices/family_table.h"
#include "engine/devices/source_records.h"
#include "engine/gen/expansion.h"
#include "engine/gen/independent_sources.h"
#include "engine/run/source_value_text.h"
#include "engine/tests/part_fixture.h"
#include "engine/tests/text_contains.h"

namespace orvx {
namespace {

using testing_support::Contains;
using testing_support::MessageStem;
using testing_support::Records;

// Runs ParseSourceValue on a voltage source part named V1 and keeps the records it fills. A test
// reads either the parsed description, through Parse, or the result code, through Code.
class SourceValues : public testing_support::PartFixture {
 protected:
  // The sink and the services are set through free functions and outlast a test, while the lambdas
  // the tests install capture locals by reference. Without this reset a later test could call them
  // after those locals are gone.
  void TearDown() override {
    SetToleranceListSink(nullptr);
    SetSteppedValueServices({});
    PartFixture::TearDown();
  }
  // Evaluates the text into a fresh record; the code goes to *code.
  CIndependentSourceRecord& Parse(const char* text, int* code) {
    // The record sits on the heap behind its own pointer, so a description returned earlier stays
    // valid when the vector grows. Tests rely on this when they hold references to several results
    // at once.
    records.push_back(std::make_unique<CIndependentSourceRecord>());
    *code = ParseSourceValue(context, records.back().get(), nullptr, text, true, nullptr, part, "VALUE:", 0);
    return *records.back();
  }
  // For texts where just the result matters. The code starts at 0 and is overwritten by the parse,
  // and any message stays in the host's error window for LastError.
  int Code(const char* text) {
    int code = 0;
    Parse(text, &code);
    return code;
  }
  // The part is made after the base set-up. Its name V1 is what the tolerance entries later report
  // as their part name.
  void SetUp() override {
    PartFixture::SetUp();
    part = Part("V1", kTypeVSpice, {});
  }

  ComponentItem* part = nullptr;
  std::vector<std::unique_ptr<CIndependentSourceRecord>> records;
};

// The text is split by its keywords: DC takes 5, AC takes 1 and the phase 90, and SIN takes the
// three values 0, 1 and 1k, the last one stored as 1000.
TEST_F(SourceValues, FieldsOfTheValueText) {
  int code = 0;
  const SourceDescription& all = Parse("DC 5 AC 1 90 SIN 0 1 1k", &code).description;
  ASSERT_EQ(code, 0) << LastError();
  EXPECT_EQ(all.dc, 5);
  EXPECT_EQ(all.dcCopy, 5);
  EXPECT_EQ(all.acMagnitude, 1);
  EXPECT_EQ(all.acPhase, 90);
  EXPECT_EQ(all.transientType, kSourceFunctionSin);
  EXPECT_EQ(all.parameterCount, 3);
  EXPECT_EQ(all.parameters[2], 1000);
  // Outside a run the nominal copies are taken.
  EXPECT_EQ(all.nominal, 1);
  EXPECT_EQ(all.nominalParameters[2], 1000);
  EXPECT_EQ(all.nominalAcPhase, 90);

  // A leading number without a keyword is the DC value, and an AC part without a phase leaves the
  // phase at 0.
  const SourceDescription& bare = Parse("5 AC 1", &code).description;
  EXPECT_EQ(code, 0);
  EXPECT_EQ(bare.dc, 5);
  EXPECT_EQ(bare.acMagnitude, 1);
  EXPECT_EQ(bare.acPhase, 0);

  // PULSE(...) with brackets and commas; DC ends its parameter list.
  const SourceDescription& pulse = Parse("PULSE(0, 1) DC 2", &code).description;
  EXPECT_EQ(code, 0) << LastError();
  EXPECT_EQ(pulse.parameterCount, 2);
  EXPECT_EQ(pulse.dc, 2);
  // The function name is accepted in lower case and in the longer form, and a braced parameter is
  // evaluated when it is read: 2*3 gives 6.
  EXPECT_EQ(Parse("sine(0 1 {2*3})", &code).description.parameters[2], 6);
  EXPECT_EQ(code, 0);
}

TEST_F(SourceValues, RefusedTexts) {
  // The texts share one result code, so the message is what tells the reasons apart. Some rows
  // turn on a count or a position: EXP takes six parameters, so the seventh value is an unexpected
  // field; the third GAUSSIAN value is sigma, and 0 is refused there; in "PWL REPEAT FOR N" the N
  // is no number and so counts as a missing repeat count.
  const struct {
    const char* text;
    int id;
  } cases[] = {
      {"5 5", kMsgSecondDcValue},
      {"DC 1 DC 2", kMsgSecondDcValue},
      {"DC", 11901},
      {"AC", 11901},
      {"STIMULUS S1", kMsgStimulusInSource},
      {"SIN 0 1 PULSE 0 1", kMsgUnexpectedField},
      {"BOGUS 1", kMsgUnexpectedField},
      {"SIN 0", kMsgTooFewParameters},
      {"GAUSSIAN 0 1 0 1", kMsgGaussianSigma},
      {"EXP 0 1 2 3 4 5 6", kMsgUnexpectedField},
      {"LOT 5%", 11852},
      {"PWL 0 0 1", kMsgPwlTimeWithoutValue},
      {"PWL 0 0 X 1", kMsgPwlTimeNotValue},
      {"PWL REPEAT 3 0 0 ENDREPEAT", kMsgRepeatWord},
      {"PWL REPEAT FOR", kMsgRepeatWithoutCount},
      {"PWL REPEAT FOR N 0 0", kMsgRepeatWithoutCount},
      {"PWL REPEAT FOREVER 0 0 1 1", kMsgRepeatNotEnded},
      {"PWL 0 0 ENDREPEAT", kMsgEndRepeatAlone},
      {"PWL REPEAT FOREVER ENDREPEAT", kMsgEmptyRepeat},
      {"PWL TIME_SCALE_FACTOR 0 0 0 1 1", kMsgTimeScaleZero},
      {"PWL TIME_SCALE_FACTOR", kMsgTimeScaleMissing},
      {"PWL VALUE_SCALE_FACTOR", kMsgValueScaleMissing},
  };
  for (const auto& c : cases) {
    // Emptied before each text so that LastError cannot show the message of the row before.
    host.errorWindow.clear();
    EXPECT_EQ(Code(c.text), kErrAlreadyReported) << c.text;
    EXPECT_TRUE(Contains(LastError(), MessageStem(c.id))) << c.text << " gave " << LastError();
  }
  // NOISE may have fewer than two parameters; a GAUSSIAN with sigma 1 passes.
  EXPECT_EQ(Code("NOISE 1"), 0) << LastError();
  EXPECT_EQ(Code("GAUSSIAN 0 1 1"), 0) << LastError();
  // Nothing is shown without the report switch, the code stays.
  host.errorWindow.clear();
  CIndependentSourceRecord quiet;
  EXPECT_EQ(ParseSourceValue(context, &quiet, nullptr, "5 5", false, nullptr, part, nullptr, 0),
            kErrAlreadyReported);
  EXPECT_TRUE(host.errorWindow.empty());
}

// In this analysis the AC part is still parsed without an error, but its magnitude of 2 is stored
// as 0. The phase is not affected and stays 45.
TEST_F(SourceValues, AcMagnitudeOfAnalysisKindFive) {
  context.analysisKind = kAnalysisStability;
  int code = 0;
  const SourceDescription& d = Parse("AC 2 45", &code).description;
  EXPECT_EQ(code, 0);
  EXPECT_EQ(d.acMagnitude, 0);
  EXPECT_EQ(d.acPhase, 45);
}

// A tolerance belongs to the value written just before it, and a percentage is turned into an
// absolute amount of that value: LOT 5% after DC 10 is stored as 0.5. The number and the
// distribution come from the parts between the slashes.
TEST_F(SourceValues, TolerancesFollowTheirField) {
  std::vector<ToleranceListEntry> list;
  // The sink receives one entry for each tolerance in the text, two here, in the order they are
  // written.
  SetToleranceListSink([&](CThread&, const ToleranceListEntry& e) { list.push_back(e); });
  int code = 0;
  const SourceDescription& d = Parse("DC 10 LOT/1/GAUSS 5% AC 1 DEV 0.1", &code).description;
  ASSERT_EQ(code, 0) << LastError();
  EXPECT_DOUBLE_EQ(d.tolerances[kSourceFieldDc].lot, 0.5);
  EXPECT_EQ(d.tolerances[kSourceFieldDc].lotNumber, 1);
  EXPECT_EQ(d.tolerances[kSourceFieldDc].lotDistribution, kDistributionGauss);
  EXPECT_DOUBLE_EQ(d.tolerances[kSourceFieldAcMagnitude].dev, 0.1);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].fieldName, "dc.value");
  EXPECT_EQ(list[0].kind, 8);
  EXPECT_EQ(list[0].partName, "V1");
  // The text is put together again with "=" between the keyword and its value, although the source
  // text has a blank there.
  EXPECT_EQ(list[0].toleranceText, "LOT/1/GAUSS=5%");
  // A tolerance on a transient parameter; text after the keyword is refused.
  EXPECT_DOUBLE_EQ(Parse("SIN 0 2 LOT 10% 1k", &code).description.tolerances[1].lot, 0.2);
  // The 10% is taken of the 2 at parameter index 1, which gives 0.2. The check covers the code
  // written by the Parse call inside the expectation above.
  EXPECT_EQ(code, 0) << LastError();
  EXPECT_EQ(Code("5 LOT/1/ODD 5%"), kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), "/ODD")) << LastError();
}

// The keywords before the points may be written with "=" or a blank, and the points with or
// without brackets and commas.
TEST_F(SourceValues, PiecewiseLinear) {
  int code = 0;
  const SourceDescription& d = Parse(
                                   "PWL TIME_SCALE_FACTOR=2 VALUE_SCALE_FACTOR 3 NOBRKPNTS TRIGGER {V(1)>1} "
                                   "REPEAT FOREVER (0,0) (1m,{2*X}) REPEAT FOR 2 2m 1 ENDREPEAT ENDREPEAT",
                                   &code)
                                   .description;
  ASSERT_EQ(code, 0) << LastError();
  EXPECT_EQ(d.transientType, kSourceFunctionPwl);
  EXPECT_EQ(d.timeScale, 2);
  EXPECT_EQ(d.valueScale, 3);
  EXPECT_EQ(d.noBreakpoints, 1);
  // The braces around the trigger are removed and the expression itself is kept as text.
  EXPECT_EQ(d.trigger, "V(1)>1");
  // Repeat marks take entries of their own beside the points. The seven are: start of the endless
  // repeat, (0,0), (1m,2*X), start of the repeat for 2, (2m,1), and the two ends.
  ASSERT_EQ(d.points.size(), 7u);
  EXPECT_EQ(d.points[0].kind, kPwlRepeatStart);
  EXPECT_EQ(d.points[0].repeatCount, kPwlForever);
  EXPECT_EQ(d.points[2].kind, kPwlPoint);
  EXPECT_DOUBLE_EQ(d.points[2].time, 1e-3);
  EXPECT_EQ(d.points[2].valueText, "2*X");  // values are kept for the run
  EXPECT_EQ(d.points[3].repeatCount, 2);
  EXPECT_EQ(d.points[6].kind, kPwlRepeatEnd);
  // Two repeats, one inside the other, give a depth of 2 and two counters; the single repeat below
  // gives a depth of 1.
  EXPECT_EQ(d.repeatDepth, 2);
  EXPECT_EQ(d.repeatCounters.size(), 2u);

  // Four entries: the start mark, two points and the end mark.
  const SourceDescription& simple = Parse("PWL REPEAT FOREVER 0 0 1 1 ENDREPEAT", &code).description;
  EXPECT_EQ(code, 0);
  EXPECT_EQ(simple.points.size(), 4u);
  EXPECT_EQ(simple.repeatDepth, 1);
}

// Points from a file and points in the value text form one list. The same text is parsed again
// after the file's content changes, so these cases also show that the file is read anew for a
// parse.
TEST_F(SourceValues, PointFileIsReadWithinItsLimit) {
  const auto folder = orvx::testing::MakePrivateFolder("pwl_points");
  std::filesystem::create_directories(folder);
  const std::string points = (folder / "points.txt").string();
  {
    // The inner block closes the stream, so the content is written out before the parser opens the
    // file.
    std::ofstream out(points);
    out << "0 0\r\n1m\t1\n2m 0\n";
  }
  int code = 0;
  const std::string text = "PWL FILE \"" + points + "\" 3m 5";
  const SourceDescription& d = Parse(text.c_str(), &code).description;
  ASSERT_EQ(code, 0) << LastError();
  // Three points come from the file, whose lines mix blanks, a tab and both kinds of line end. The
  // pair "3m 5" after the file name adds the fourth at the end.
  ASSERT_EQ(d.points.size(), 4u);
  EXPECT_DOUBLE_EQ(d.points[1].time, 1e-3);
  EXPECT_EQ(d.points[3].valueText, "5");

  // A bad point names the file; a missing file or a folder is refused.
  {
    std::ofstream out(points);
    // An odd count of numbers leaves a time without its value.
    out << "0 0 1";
  }
  EXPECT_EQ(Code(text.c_str()), kErrAlreadyReported);
  EXPECT_TRUE(Contains(host.errorWindow.back().text, MessageStem(kMsgPwlTimeWithoutValue)));
  // A missing file, a folder, a device or a pipe is refused by name with its
  // reason, before it is opened (a pipe would wait for a writer).
  const std::string pipe = (folder / "pipe.txt").string();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const struct {
    std::string path;
    const char* reason;
  } refused[] = {{(folder / "none.txt").string(), "No such file"},
                 {folder.string(), "Is a directory"},
                 {"/dev/zero", "is not a regular file"},
                 {pipe, "is not a regular file"}};
  for (const auto& r : refused) {
    // The path is given without quotes here, unlike the first text, and the message still shows it
    // in single quotes.
    EXPECT_EQ(Code(("PWL FILE " + r.path).c_str()), kErrAlreadyReported) << r.path;
    const std::string& shown = host.errorWindow.back().text;
    EXPECT_TRUE(Contains(shown, r.reason)) << shown;
    EXPECT_TRUE(Contains(shown, "'" + r.path + "'")) << shown;
  }
  // A file past the size limit is refused before it is loaded.
  std::filesystem::resize_file(points, kMaxPwlFileSize + 1);
  // The file now ends one byte past kMaxPwlFileSize, the first size outside the limit.
  EXPECT_EQ(Code(text.c_str()), kErrAlreadyReported);
  std::filesystem::remove_all(folder);
}

TEST_F(SourceValues, TextAndSpanModes) {
  SourceFieldTexts texts;
  const std::string text = "DC 5 AC 1 90 SIN 0 1 1k LOT 5%";
  // No record is passed, so the call fills the field texts instead of a description. The slots
  // have a fixed order: DC value, AC magnitude, AC phase, then the parameters from index 3. Ten
  // slots leave room for seven parameters, as many as Pulse takes.
  ASSERT_EQ(ParseSourceValue(context, nullptr, nullptr, text, true, &texts, part, nullptr, 0), 0)
      << LastError();
  EXPECT_EQ(texts.size(), 10u);
  EXPECT_EQ(texts[0], "5");
  EXPECT_EQ(texts[1], "1");
  EXPECT_EQ(texts[2], "90");
  EXPECT_EQ(texts[3], "0");
  // A tolerance stays with the field it follows, so the dialog gets both as one text.
  EXPECT_EQ(texts[5], "1k LOT 5%");
  EXPECT_EQ(texts[6], "");

  SourceFieldSpans spans;
  // The last argument is added to the positions, for a value text that begins at offset 100 of a
  // longer one. The 5 stands at index 3, so its span is 103 to 104, with the end just past the
  // last character; the 90 at index 10 starts at 110.
  ASSERT_EQ(ParseSourceValue(context, nullptr, &spans, text, true, nullptr, part, nullptr, 100), 0);
  EXPECT_EQ(spans[0].start, 103);
  EXPECT_EQ(spans[0].end, 104);
  EXPECT_EQ(spans[2].start, 110);
  // The last parameter's span runs to the end of the text because it includes "LOT 5%".
  EXPECT_EQ(spans[5].end, 100 + static_cast<int>(text.size()));

  // PWL: the point list as text, the keyword's span.
  ASSERT_EQ(ParseSourceValue(context, nullptr, nullptr, "1 PWL  0 0 1 1", true, &texts, part, nullptr, 0), 0);
  EXPECT_EQ(texts[3], "0 0 1 1");
  // The two modes differ for this form: slot 3 holds the point list as text, but its span marks
  // the word PWL, which is at 2 to 5 in "1 PWL".
  ASSERT_EQ(ParseSourceValue(context, nullptr, &spans, "1 PWL  0 0 1 1", true, nullptr, part, nullptr, 0), 0);
  EXPECT_EQ(spans[3].start, 2);
  EXPECT_EQ(spans[3].end, 5);
}

// While a run is in progress, creating a source calls the service that applies the instance values
// and leaves the nominal mark at 0. Outside a run the mark is 1, as the first test of this fixture
// shows.
TEST_F(SourceValues, SteppedRunsApplyTheirValuesInsteadOfNominals) {
  std::vector<int> applied;
  int registered = 0;
  SteppedValueServices services;
  services.runInProgress = [](const CThread&) { return true; };
  // The result 0 lets the creation go on; the recorded type shows that the call was made once,
  // with the source's kind.
  services.applyInstanceValues = [&](CThread&, DrawingItem*, CDevice*, int type) {
    applied.push_back(type);
    return 0;
  };
  services.registerForVariation = [&](CThread&, CDevice*) { ++registered; };
  SetSteppedValueServices(services);
  CIndependentSourceRecord* source = nullptr;
  ASSERT_EQ(CreateSpiceSource(context, 1, 0, kSourceKindVoltage, "3", part, kAttrIdValue, &source), 0)
      << LastError();
  EXPECT_EQ(source->description.nominal, 0);
  EXPECT_EQ(applied, std::vector<int>{kSourceKindVoltage});
  EXPECT_EQ(registered, 1);
}

// The same record is read twice. The first read returns the attribute's text and gives a type
// other than kSourceFunctionDefine; with the value emptied, the second read must replace the type
// left by the first.
TEST_F(SourceValues, DefineTypeWhenDefinitionsChangeTheFields) {
  SetAttribute(part, kAttrIdValue, "DC 5");
  CIndependentSourceRecord record;
  SourceFieldTexts first, second;
  EXPECT_EQ(ReadSourceValueFields(context, record, part, first, second, false), "DC 5");
  EXPECT_NE(record.description.transientType, kSourceFunctionDefine);
  SetAttribute(part, kAttrIdValue, "");
  ReadSourceValueFields(context, record, part, first, second, false);
  EXPECT_EQ(record.description.transientType, kSourceFunctionDefine);
}

}  // namespace
}  // namespace orvx

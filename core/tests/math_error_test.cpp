/*
 * Tests how error texts are built: method names collected while an exception passes up through
 * nested catches, texts and marks for other kinds of exception, and the way of a run error through
 * the installed message reporter into an ErrorContext.
 */
#include "core/errors/math_error.h"

#include <gtest/gtest.h>

#include <new>
#include <system_error>

#include "core/errors/error_texts.h"
#include "core/errors/fp_guard.h"
#include "core/errors/message_reporter.h"

using namespace orvx;

namespace {

// Three nested methods, each following the catch protocol and rethrowing.
void Innermost(int code) {
  try {
    throw CMathErrorStr("Access violation.", code, 0);
  } catch (std::exception& e) {
    AppendErrorStack(e, "CExpr::setuprpn");
    // A bare throw passes on the same object with the line just appended; throwing e would copy it
    // as a plain std::exception and lose the text.
    throw;
  }
}
void Middle(int code) {
  try {
    Innermost(code);
  } catch (std::exception& e) {
    AppendErrorStack(e, "CDeviceHeader::LoadDevices");
    throw;
  }
}
std::string Outer(int code) {
  try {
    Middle(code);
  } catch (std::exception& e) {
    AppendErrorStack(e, "CThread::Solve");
    std::string text;
    EXPECT_EQ(GetExceptionText(text, e), kErrMessageReady);
    return text;
  }
  return "not thrown";
}

}  // namespace

// The same text is thrown with two codes, so the code alone decides whether the stack lines are
// added.
TEST(MathError, StackLinesOnlyForCrashesInnermostFirst) {
  EXPECT_EQ(Outer(kErrAccessViolation),
            "Access violation.\nStack:\n\tCExpr::setuprpn\n\tCDeviceHeader::LoadDevices\n\tCThread::Solve\n");
  EXPECT_EQ(Outer(kErrFpDivideByZero), "Access violation.");
}

TEST(MathError, ExceptionTextsOfOtherKinds) {
  std::string text;
  EXPECT_EQ(GetExceptionText(text, std::bad_alloc()), kErrMessageReady);
  EXPECT_EQ(text, "#EInsufficient memory.");
  GetExceptionText(text, std::runtime_error(std::string(400, 'x')));
  // The mark #E takes two characters and the 400-character text is cut to 253, which makes 255 in
  // all. A thrown int carries no text and leaves just the mark.
  EXPECT_EQ(text.size(), 2u + 253u);
  EXPECT_EQ(text.substr(0, 3), "#Ex");
  GetExceptionText(text, std::make_exception_ptr(42));
  EXPECT_EQ(text, "#E");
  GetExceptionText(text, std::system_error(std::error_code(2, std::generic_category())));
  EXPECT_EQ(text, "#ENo such file or directory");
}

TEST(MathError, RunErrorGoesIntoContextAndKeepsItsMark) {
  struct Recorder final : IMessageReporter {
    int ReportCode(const void*, unsigned, const char*, int, std::string_view) override { return 0; }
    void ComposeRunMessage(ErrorContext& context, const void*, unsigned flags, const char* letters,
                           std::string_view source, std::string_view text, DrawingItem*) override {
      this->flags = flags;
      this->letters = letters;
      std::string body(text);
      StripErrorMarkStr(body);
      context.ErrorText = std::string(source) + "|" + body;
    }
    unsigned flags = 0;
    std::string letters;
  } recorder;
  SetMessageReporter(&recorder);
  ErrorContext context;
  EXPECT_EQ(ReportRunError(context, nullptr, "#Wtoo many points", "R1 1 2 10k"), kErrMessageReady);
  EXPECT_EQ(recorder.letters, "dKNF");
  EXPECT_EQ(recorder.flags, 0x40u);
  // The recorder strips the mark from the text it is given, so the #W in front is put back after
  // composing.
  EXPECT_EQ(context.ErrorText, "#WR1 1 2 10k|too many points");
  ReportRunError(context, nullptr, "%Wlanguage mark is not kept here", "");
  EXPECT_EQ(recorder.letters, "dKF");
  EXPECT_EQ(context.ErrorText, "|%Wlanguage mark is not kept here");
  // The recorder is a local, so its pointer is withdrawn here, and the checks below run with the
  // default reporter.
  SetMessageReporter(nullptr);

  // The default composes without showing anything.
  CMathErrorStr fault("#EDivision by zero.", kErrFpDivideByZero, 0);
  EXPECT_EQ(ReportRunException(context, nullptr, fault), kErrMessageReady);
  EXPECT_EQ(context.ErrorText, "#EDivision by zero.");
}

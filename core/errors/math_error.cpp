/*
 * Turns caught exceptions into message text and stores a run's error in its context. Handlers
 * first add their method name to a crash text with AppendErrorStack; the one that ends the
 * unwinding passes the exception to ReportRunException, which extracts the text and has the
 * current reporter compose it into ErrorText. The text and report routines return 15060, so a
 * handler can return their result directly.
 */
#include "core/errors/math_error.h"

#include <atomic>
#include <new>
#include <system_error>

#include "core/errors/error_texts.h"
#include "core/errors/message_reporter.h"

namespace orvx {
namespace {

std::atomic<ErrorContext* (*)()> g_context_lookup{nullptr};

constexpr std::string_view kStackHeading = "\nStack:\n";

}  // namespace

ErrorContext* GetCurrentContext() {
  auto lookup = g_context_lookup.load(std::memory_order_acquire);
  return lookup ? lookup() : nullptr;
}

void SetCurrentContextLookup(ErrorContext* (*lookup)()) {
  g_context_lookup.store(lookup, std::memory_order_release);
}

void AppendErrorStack(std::exception& e, const char* method) {
  auto* math = dynamic_cast<CMathErrorStr*>(&e);
  if (!math || math->code != kErrAccessViolation) return;
  // As a crash passes outwards through handlers A and then B, the text gains the heading once,
  // then the lines A and B, innermost first.
  if (math->text.find(kStackHeading) == std::string::npos) math->text += kStackHeading;
  math->text += '\t';
  math->text += method ? method : "";
  math->text += '\n';
}

int GetExceptionText(std::string& out, const std::exception& e) {
  if (auto* math = dynamic_cast<const CMathErrorStr*>(&e)) {
    out = math->text;
    return kErrMessageReady;
  }
  // Room for the mark and 253 characters, as the message buffer has always had.
  std::string message;
  if (dynamic_cast<const std::bad_alloc*>(&e)) {
    message = LoadStringAlloc(kStrOutOfMemory);
    if (message.empty()) message = "Insufficient memory.";
  } else if (auto* system = dynamic_cast<const std::system_error*>(&e)) {
    message = FormatSystemMessage(system->code().value());
    if (message.empty()) {
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, "An exception(%x) occurred.",
                    static_cast<unsigned>(system->code().value()));
      message = buffer;
    }
  } else {
    message = e.what() ? e.what() : "";
  }
  // With the two-character mark in front this makes at most 255 characters. The text of a
  // CMathErrorStr, returned above, is not cut.
  if (message.size() > 253) message.resize(253);
  out = "#E" + message;
  return kErrMessageReady;
}

int GetExceptionText(std::string& out, std::exception_ptr e) {
  if (!e) {
    out = "#E";
    return kErrMessageReady;
  }
  try {
    // Rethrowing recovers the type of the stored exception, so that the overload above can choose
    // its text.
    std::rethrow_exception(e);
  } catch (const std::exception& caught) {
    return GetExceptionText(out, caught);
  } catch (...) {
    out = "#E";  // an exception of no known kind: only the mark
  }
  return kErrMessageReady;
}

int ReportRunError(ErrorContext& context, const void* view, std::string_view text,
                   std::string_view source_ref, DrawingItem* part) {
  // The letter N is passed only when something can name the device, either the source reference or
  // the part.
  const char* letters = source_ref.empty() && !part ? "dKF" : "dKNF";
  MessageReporter().ComposeRunMessage(context, view, kReportNotInErrorWindow, letters, source_ref, text,
                                      part);
  // The composed message has lost the mark; the later display needs it.
  if (HasErrorMark(text, true) && !HasErrorMark(context.ErrorText, true))
    context.ErrorText.insert(0, text.substr(0, 2));
  return kErrMessageReady;
}

int ReportRunException(ErrorContext& context, const void* view, const std::exception& e,
                       std::string_view source_ref, DrawingItem* part) {
  std::string text;
  GetExceptionText(text, e);
  return ReportRunError(context, view, text, source_ref, part);
}

}  // namespace orvx

/*
 * Sends error messages to the registered reporter, or to a built-in one that composes plain text
 * itself. ReportErrorCode picks the letters and passes the code on; the built-in reporter shows
 * such codes through the message sink, but writes run errors into the context without showing
 * them.
 */
#include "core/errors/message_reporter.h"

#include <atomic>

#include "core/errors/error_texts.h"
#include "core/services/services.h"

namespace orvx {
namespace {

// Until the message subsystem registers its reporter: compose the text from
// the code and its argument and hand it to the message sink.
class HeadlessReporter final : public IMessageReporter {
 public:
  int ReportCode(const void*, unsigned, const char*, int code, std::string_view argument) override {
    ScopedMessageComposing composing;
    std::string text;
    bool literal = false;
    const char* word = LoadMessageText(text, code, &literal);
    // A literal text is used as it stands, and the argument is then dropped.
    if (!literal) text = FormatWithOneString(text, argument);
    std::string caption = word ? "OV11 " + std::string(word) : std::string("OV11");
    // A null word gets style 16; testing it first keeps it out of the comparison.
    unsigned style = (word && WarningWord() == word) ? 48u : 16u;
    return Services::Messages().ShowMessage(caption, text, style);
  }

  void ComposeRunMessage(ErrorContext& context, const void*, unsigned, const char*,
                         std::string_view source_ref, std::string_view text, DrawingItem*) override {
    // With source_ref "R1" and the text "#Eoverflow" the context gets "R1: overflow", which
    // replaces its earlier error text.
    std::string body(text);
    StripErrorMarkStr(body);
    context.ErrorText = source_ref.empty() ? body : std::string(source_ref) + ": " + body;
  }
};

HeadlessReporter g_default_reporter;
std::atomic<IMessageReporter*> g_reporter{nullptr};

}  // namespace

IMessageReporter& MessageReporter() {
  IMessageReporter* reporter = g_reporter.load(std::memory_order_acquire);
  return reporter ? *reporter : g_default_reporter;
}

void SetMessageReporter(IMessageReporter* reporter) { g_reporter.store(reporter, std::memory_order_release); }

int ReportErrorCode(int code, std::string_view argument) {
  return MessageReporter().ReportCode(nullptr, 0, "E", code, argument);
}

int ReportErrorCode(const void* owner, int code, std::string_view argument) {
  return MessageReporter().ReportCode(owner, 0, "PE", code, argument);
}

}  // namespace orvx

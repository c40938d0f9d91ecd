// ReportMessage behind the seam the error services report through.
#include <atomic>
#include <cstring>

#include "core/errors/message_reporter.h"
#include "core/report/report_message.h"

namespace orvx {
namespace {

class ReportMessageReporter final : public IMessageReporter {
 public:
  int ReportCode(const void* owner, unsigned flags, const char* letters, int code,
                 std::string_view argument) override {
    std::string value(argument);
    if (letters && std::strchr(letters, 'P'))
      return ReportMessage(nullptr, flags, "PE", static_cast<CWnd*>(const_cast<void*>(owner)), code, value);
    return ReportMessage(nullptr, flags, "E", code, value);
  }

  void ComposeRunMessage(ErrorContext& context, const void* view, unsigned flags, const char* letters,
                         std::string_view source_ref, std::string_view text) override {
    std::string body(text);
    std::string part(source_ref);
    CMDIView* owner = static_cast<CMDIView*>(const_cast<void*>(view));
    if (letters && std::strchr(letters, 'N') && !part.empty())
      ReportMessage(nullptr, flags, "dKnM%SZ", owner, &context.ErrorText, "Part:", part, body);
    else
      ReportMessage(nullptr, flags, "dKn%SZ", owner, &context.ErrorText, body);
  }
};

ReportMessageReporter g_reporter;

}  // namespace

void InstallMessageReporter() { SetMessageReporter(&g_reporter); }

}  // namespace orvx

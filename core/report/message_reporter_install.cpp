// ReportMessage behind the seam the error services report through.
#include <atomic>
#include <cstring>

#include "core/errors/message_reporter.h"
#include "core/report/report_message.h"
#include "core/services/services.h"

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
                         std::string_view source_ref, std::string_view text, DrawingItem* part) override {
    std::string body(text);
    CMDIView* owner = static_cast<CMDIView*>(const_cast<void*>(view));
    // The run's own context: its circuit gets the error location, and its
    // macro instances name the part.
    CThread* run = context.runContext;
    const bool withDevice = letters && std::strchr(letters, 'N');
    if (withDevice && part && !Services::ReportHost().PartName(part).empty()) {
      // The part is marked and named on the "Part:" line right after the text.
      ReportMessage(run, flags, "dKnN%SZ", owner, &context.ErrorText, part, body);
      return;
    }
    // A part the host cannot name (or none) is named by its source reference,
    // in the same place the "Part:" line takes; a part still gets its mark.
    if (withDevice && !source_ref.empty()) body += "\nPart:\t" + std::string(source_ref);
    if (part)
      ReportMessage(run, flags, "dKnN%SZ", owner, &context.ErrorText, part, body);
    else
      ReportMessage(run, flags, "dKn%SZ", owner, &context.ErrorText, body);
  }
};

ReportMessageReporter g_reporter;

}  // namespace

void InstallMessageReporter() { SetMessageReporter(&g_reporter); }

}  // namespace orvx

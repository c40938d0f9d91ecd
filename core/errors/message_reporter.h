// The seam through which the error services hand a finished message to the
// program's reporting routine (built by the message subsystem, registered at
// start-up). The headless default composes the text itself and shows it
// through the message sink of core/services.
#pragma once

#include <string_view>

#include "core/errors/math_error.h"

namespace orvx {

class IMessageReporter {
 public:
  virtual ~IMessageReporter() = default;
  // A message by result code with at most one argument (a file or item name):
  // letters "E" or "PE" (owner window). Returns the button pressed, 0 when
  // nothing was shown.
  virtual int ReportCode(const void* owner, unsigned flags, const char* letters, int code,
                         std::string_view argument) = 0;
  // A run error composed into context.ErrorText, never shown: letters "dKNF"
  // (with the device: its part, or its source reference when the part is
  // not known) or "dKF"; flags 0x40 keeps it out of the error window.
  virtual void ComposeRunMessage(ErrorContext& context, const void* view, unsigned flags, const char* letters,
                                 std::string_view source_ref, std::string_view text,
                                 DrawingItem* part = nullptr) = 0;
};

inline constexpr unsigned kReportNotInErrorWindow = 0x40;

IMessageReporter& MessageReporter();
void SetMessageReporter(IMessageReporter* reporter);  // null restores the default

// Convenience: ReportCode with letters "E" (no owner) or "PE".
int ReportErrorCode(int code, std::string_view argument = {});
int ReportErrorCode(const void* owner, int code, std::string_view argument);

}  // namespace orvx

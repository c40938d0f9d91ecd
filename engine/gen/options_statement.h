// The ".OPTIONS" statement: reading an option list into the context's
// option fields, applying the statements among a circuit's texts, and
// writing an option's value back into the circuit's text.
#pragma once

#include <string>

namespace orvx {

class CThread;
struct SourcePos;

inline constexpr int kMsgMethodName = 11895;
inline constexpr int kMsgOptionNoValue = 11896;
inline constexpr int kMsgOptionValue = 11897;
inline constexpr int kMsgOptionInMacro = 11898;
inline constexpr int kMsgMissingFor = 11901;
// Passed-over warnings a context shows at most.
inline constexpr int kMaxPassedOverWarnings = 10;
// Kind of a run-time warning entry for an unknown option.
inline constexpr int kWarningUnknownOption = 4;

// CThread::ReadOptions: the option list after the keyword (converted to
// upper case in place). `apply` 1 for a top-level statement, 0 for one
// inside an expanded macro, whose table options are passed over. 0, or
// 15055 after a message.
int ReadOptions(CThread& context, std::string& text, int apply, const SourcePos& place);

// CThread::ApplyOptionStatements: the enabled ".OPTIONS" texts of the top
// level (apply 1) or of the expanded macros (apply 0), read in list order;
// stops at the first failure. A distortion run keeps the GEAR method.
int ApplyOptionStatements(CThread& context, int apply);

// CThread::WriteOptionValue: the value of the option field at `field` (an
// address inside context.options) written into the statements of the
// active section that name it, or appended as a new statement to its Text
// page. Fields outside the table are ignored.
void WriteOptionValue(CThread& context, const void* field);

}  // namespace orvx

// Writing one dot command into a SPICE text circuit in place of its old
// ones: the worst-case dialog's ".sens" line and the transfer-function
// dialog's ".TF" line. Old commands outside subcircuits are removed (with
// their continuation lines) and the new line takes the first one's place,
// or goes before ".END", or at the end of the text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvx {

class CThread;

inline constexpr const char* kSensUndoLabel = ".Sens Update";
inline constexpr const char* kTfUndoLabel = ".TF Update";
// The kind that writes ".sens"; any other writes ".TF".
inline constexpr int kNetlistCommandSens = 21;
// At most this many physical lines of old commands are collected.
inline constexpr int kMaxCollectedCommandLines = 200;

// ".sens" and, for every output in order (empty ones included), a blank
// and the output.
std::string SensCommandLine(const std::vector<std::string>& outputs);
// ".TF <output> <input source>".
std::string TfCommandLine(const std::string& output, const std::string& inputSource);

// The text with the command's old lines replaced by line (CR LF kept when
// the text uses it).
std::string ReplaceNetlistCommand(std::string_view text, std::string_view command, const std::string& line);

// WriteNetlistCommand on the context's SPICE text page: one undo step with
// the kind's label, the replacement, the selection and scroll position
// kept, the document marked modified. Nothing in batch mode or while the
// document has no window.
void WriteNetlistCommand(CThread& context, int kind, const std::string& line, bool batchMode);

}  // namespace orvx

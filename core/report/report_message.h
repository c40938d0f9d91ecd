// ReportMessage: the one routine through which the program tells the user
// anything. A caller describes the message with a string of code letters,
// each taking the next argument(s); the arguments left over feed the printf
// format of the message. The text is composed here and then routed to exactly
// one destination: a running worst-case analysis, the sanity report, the
// AutoRun output or the failing run case, a caller's string, a document's
// message text, the plot's message text or the message dialog. The error
// window gets a copy, the diagnostic log a line.
//
// Arguments travel as a typed pack, so a code never reads an argument of the
// wrong kind: a mismatch is logged and read as empty, and a printf conversion
// without a matching argument is written out as it stands.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/commands/command_ids.h"
#include "core/errors/result_codes.h"
#include "core/services/report_host.h"

namespace orvx {

// Flags of ReportMessage.
inline constexpr unsigned kReportNeverDiverted = 0x01;  // no run-case diversion, no run rules
inline constexpr unsigned kReportNoDialogInRun = 0x02;  // OK-only message in a run: error window only
inline constexpr unsigned kReportNoErrorWindow = 0x40;  // no copy in the error window
inline constexpr unsigned kReportNeverDialog = 0x80;    // never a dialog

// The Undo command (its hint is added to some messages).

// Context of code Z. Null members are skipped.
struct ReportContext {
  CWnd* owner = nullptr;
  CWnd* window = nullptr;  // its text becomes a "Window:" line
  DrawingItem* part = nullptr;
  const char* sourceText = nullptr;
  int spanStart = 0;
  int spanEnd = 0;
  const SourcePos* sourcePos = nullptr;
  int macroIndex = -1;
  const char* label = nullptr;  // a label-only context line
  const MeasureStatement* measure = nullptr;
};

// One argument of the pack.
struct ReportArg {
  using Value = std::variant<std::monostate, std::int64_t, std::uint64_t, double, const char*,
                             const char* const*, std::string*, int*, CMessageDlg**, WindowHandle, CWnd*,
                             CMDIView*, CMDIFrame*, DrawingItem*, GridTextItem*, const SourcePos*,
                             const MeasureStatement*, const ReportContext*>;
  Value value;

  ReportArg() = default;
  ReportArg(std::nullptr_t) {}
  template <class T, std::enable_if_t<std::is_integral_v<T> && std::is_signed_v<T>, int> = 0>
  ReportArg(T v) : value(static_cast<std::int64_t>(v)) {}
  template <class T, std::enable_if_t<
                         std::is_integral_v<T> && !std::is_signed_v<T> && !std::is_same_v<T, bool>, int> = 0>
  ReportArg(T v) : value(static_cast<std::uint64_t>(v)) {}
  ReportArg(bool v) : value(static_cast<std::int64_t>(v)) {}
  ReportArg(double v) : value(v) {}
  ReportArg(float v) : value(static_cast<double>(v)) {}
  ReportArg(const char* v) : value(v) {}
  ReportArg(char* v) : value(static_cast<const char*>(v)) {}
  ReportArg(const std::string& v) : value(v.c_str()) {}
  ReportArg(const char* const* v) : value(v) {}
  ReportArg(std::string* v) : value(v) {}
  ReportArg(int* v) : value(v) {}
  ReportArg(CMessageDlg** v) : value(v) {}
  ReportArg(WindowHandle v) : value(v) {}
  ReportArg(CWnd* v) : value(v) {}
  ReportArg(CMDIView* v) : value(v) {}
  ReportArg(CMDIFrame* v) : value(v) {}
  ReportArg(DrawingItem* v) : value(v) {}
  ReportArg(GridTextItem* v) : value(v) {}
  ReportArg(const SourcePos* v) : value(v) {}
  ReportArg(const MeasureStatement* v) : value(v) {}
  ReportArg(const ReportContext* v) : value(v) {}
};

// One context line of a message.
struct MessageLine {
  std::string label;
  std::string text;
};

// The working record of one ReportMessage call. It owns copies of all its
// texts, so a dialog that outlives the call (code o) may keep a copy of it.
struct MessageRecord {
  std::string text;
  std::string formattedText;
  std::string caption;
  std::string category;  // error or warning word; empty for none
  bool hasSourceText = false;
  std::string sourceText;  // codes R, r
  int spanStart = 0;
  int spanEnd = 0;
  std::string fileName;
  unsigned style = 0;  // low 4 bits the button set, bits 4 to 7 the icon
  int beepType = 0;
  int helpId = 0;
  int offsetX = 0;
  int offsetY = 0;
  CWnd* owner = nullptr;
  CDoc* document = nullptr;
  int* showAgain = nullptr;
  std::vector<MessageLine> lines;  // at most kMaxMessageLines
  std::string partLine;
  int linesInDialog = 0;
  std::string categoryOverride;
  int timed = 0;
  int timedAtLeast10 = 0;
  int toDocument = 0;
  int modeless = 0;
  std::string* targetString = nullptr;
  CMessageDlg** modelessOut = nullptr;
  CThread* context = nullptr;
  int showDialog = 1;
  unsigned flags = 0;
  std::string checkText;
  const SourcePos* sourcePos = nullptr;
  int macroIndex = -1;
  DrawingItem* part = nullptr;
};
inline constexpr int kMaxMessageLines = 19;
inline constexpr int kMessageTextSize = 1371;

// The routine. Returns 0 when the message was suppressed, stored, written to
// a file or a string, or shown only in the error window; 1 when it went to a
// demonstration or the plot's message text; otherwise the dialog's result.
int ReportMessageArgs(CThread* context, unsigned flags, const char* codes, std::span<const ReportArg> args);

template <class... A>
int ReportMessage(CThread* context, unsigned flags, const char* codes, A&&... args) {
  const ReportArg pack[] = {ReportArg(std::forward<A>(args))..., ReportArg()};
  return ReportMessageArgs(context, flags, codes, std::span<const ReportArg>(pack, sizeof...(A)));
}

// printf over a typed pack: each conversion takes the next value, converted
// to the kind it asks for; a conversion with no value left is copied as it
// stands and "%n" writes nothing. Exponents get at least three digits.
std::string FormatReportText(const char* format, std::span<const ReportArg> args);

// Wrappers: the text is formatted first and reported unchanged ("%SZ").
// A null format returns 0 at once.
template <class... A>
int ReportText(CThread* context, unsigned flags, const char* format, A&&... values) {
  if (!format) return 0;
  const ReportArg pack[] = {ReportArg(std::forward<A>(values))..., ReportArg()};
  std::string text = FormatReportText(format, std::span<const ReportArg>(pack, sizeof...(A)));
  return ReportMessage(context, flags, "%SZ", text.c_str());
}
template <class... A>
int ReportPartText(CThread* context, unsigned flags, DrawingItem* part, const char* format, A&&... values) {
  if (!format) return 0;
  const ReportArg pack[] = {ReportArg(std::forward<A>(values))..., ReportArg()};
  std::string text = FormatReportText(format, std::span<const ReportArg>(pack, sizeof...(A)));
  return ReportMessage(context, flags, "N%SZ", part, text.c_str());
}
template <class... A>
int ReportViewPartText(CThread* context, unsigned flags, CMDIView* view, DrawingItem* part,
                       const char* format, A&&... values) {
  if (!format) return 0;
  const ReportArg pack[] = {ReportArg(std::forward<A>(values))..., ReportArg()};
  std::string text = FormatReportText(format, std::span<const ReportArg>(pack, sizeof...(A)));
  return ReportMessage(context, flags, "dN%SZ", view, part, text.c_str());
}
// "dN%OEE": the attribute's text as written and as expanded, then the
// message number with its two values.
int ReportAttributeError(CThread* context, unsigned flags, CMDIView* view, DrawingItem* part, int attribute,
                         int message, const char* value1 = "", const char* value2 = "");
// "P%MEE", owner = the plot view of the context's document.
int ReportMeasureError(CThread* context, unsigned flags, const MeasureStatement* measure, int message,
                       std::initializer_list<ReportArg> values = {});

// Undo hint shown under errors of a dynamic display update.
void AppendUndoHint(std::string& text, bool crlf);

// Help text of a message number from "help.ov11" in the program folder;
// empty when there is none. With exists given: *exists = 1 when the number
// has an entry, and nothing is read.
std::string GetMessageHelp(int message, int* exists = nullptr);
// The same from a given file (the reader under GetMessageHelp).
std::string ReadMessageHelp(const std::string& path, int message, int* exists = nullptr);

// Beep of kind 0..2 (one sound option each) with a beep type.
void BeepForMessage(int kind, int type);

// Messages delivered since start-up (netlist generation compares it to see
// whether a step reported anything).
int DeliveredMessageCount();

// Registers ReportMessage as the reporter the error services hand their
// messages to.
void InstallMessageReporter();

}  // namespace orvx

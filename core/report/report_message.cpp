#include "core/report/report_message.h"

#include <atomic>
#include <cctype>
#include <cstring>

#include "core/demo/demo_state.h"
#include "core/errors/error_texts.h"
#include "core/errors/fp_guard.h"
#include "core/errors/result_codes.h"
#include "core/folders/folders.h"
#include "core/log/verbose_log.h"
#include "core/services/services.h"
#include "core/source_names/source_names.h"
#include "core/str/str.h"

namespace orvx {
namespace {

constexpr std::size_t kMaxFileName = 259;
constexpr std::size_t kShortenedFileName = 50;
constexpr std::size_t kFoldedLineText = 80;
constexpr int kLineLimit = 20;  // a line is added while count + 1 < 20
constexpr unsigned kButtonBits = 0x0F;
constexpr unsigned kIconBits = 0xF0;
constexpr unsigned kIconError = 0x10;
constexpr unsigned kIconQuestion = 0x20;
constexpr unsigned kWarningStyle = 0x1030;
constexpr int kMacroKind = 22;

std::atomic<int> g_deliveredCount{0};

std::string SourceName(int index) {
  const char* name = GetSourceName(index);
  return name ? name : "";
}

void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

// Reads the arguments in order; an argument of another kind than the code
// expects is consumed and read as empty, so codes and arguments stay in step.
class ArgReader {
 public:
  ArgReader(std::span<const ReportArg> args, const char* codes) : args_(args), codes_(codes) {}

  template <class T>
  T Take(char code) {
    if (next_ >= args_.size()) {
      Mismatch(code, "missing");
      return T{};
    }
    const ReportArg& a = args_[next_++];
    if (auto* v = std::get_if<T>(&a.value)) return *v;
    if (std::holds_alternative<std::monostate>(a.value)) return T{};
    Mismatch(code, "of another kind");
    return T{};
  }
  int TakeInt(char code) {
    if (next_ >= args_.size()) {
      Mismatch(code, "missing");
      return 0;
    }
    const ReportArg& a = args_[next_++];
    if (auto* v = std::get_if<std::int64_t>(&a.value)) return static_cast<int>(*v);
    if (auto* v = std::get_if<std::uint64_t>(&a.value)) return static_cast<int>(*v);
    Mismatch(code, "of another kind");
    return 0;
  }
  const char* TakeText(char code) { return Take<const char*>(code); }
  std::span<const ReportArg> Rest() const {
    return args_.subspan(next_ < args_.size() ? next_ : args_.size());
  }

 private:
  void Mismatch(char code, const char* what) {
    if (VerboseLevel()) VerboseLog("ReportMessage \"%s\": argument of code %c %s\n", codes_, code, what);
  }
  std::span<const ReportArg> args_;
  const char* codes_;
  std::size_t next_ = 0;
};

// Locals of one call besides the record.
struct ReportState {
  MessageRecord rec;
  int number = -1;
  bool styleGiven = false;
  unsigned styleOverride = 0;
  bool noLines = false;
  int helpOverride = -1;
  const char* format = nullptr;
  bool hasFormat = false;
  const GridTextItem* gridText = nullptr;
  bool hasTextLine = false;
  std::string textLine;
  bool hasCaption = false;
  std::string captionText;
  bool attributeDone = false;
  bool keepString = false;  // code K
  CMDIView* view = nullptr;
  ReportViewInfo viewInfo;
  std::span<const ReportArg> values;  // feed the printf format
};

bool AddLine(MessageRecord& rec, const std::string& label, const std::string& text, bool onlyWhenNonEmpty) {
  if (onlyWhenNonEmpty && label.empty() && text.empty()) return false;
  if (static_cast<int>(rec.lines.size()) + 1 >= kLineLimit) return false;
  rec.lines.push_back({label, text});
  return true;
}

void ApplySourcePos(ReportState& s, IReportHost& host, const SourcePos* pos) {
  if (!pos) return;
  s.rec.sourcePos = pos;
  ReportSourcePos info = host.DescribeSourcePos(pos);
  if (info.sourceIndex != -1) {
    s.rec.fileName = SourceName(info.sourceIndex);
    if (s.rec.fileName.size() > kMaxFileName) s.rec.fileName.resize(kMaxFileName);
  }
  if (info.kind == 1 || info.kind == 2 || info.kind == 4) s.rec.macroIndex = info.macroIndex;
}

void ApplyMeasure(ReportState& s, IReportHost& host, const MeasureStatement* measure) {
  if (!measure) return;
  ReportMeasure info = host.DescribeMeasure(measure);
  if (AddLine(s.rec, "Expression:", info.text, true)) s.rec.linesInDialog = 1;
  ApplySourcePos(s, host, info.pos);
  if (info.blockIndex != -1 && AddLine(s.rec, "From Block:", host.AnalysisBlockName(info.blockIndex), true))
    s.rec.linesInDialog = 1;
}

void ApplyPart(ReportState& s, IReportHost& host, DrawingItem* part) {
  s.rec.part = part;
  if (part) s.rec.macroIndex = host.PartMacroIndex(part);
}

void ApplyView(ReportState& s, IReportHost& host, CMDIView* view) {
  s.view = view;
  s.viewInfo = host.DescribeView(view);
  s.rec.owner = s.viewInfo.window;
  if (!view || !s.viewInfo.hasFrame) return;
  if (s.viewInfo.documentFlags & 0x100) {
    s.rec.document = s.viewInfo.masterDocument;
    s.rec.fileName = s.viewInfo.masterPath;
  } else if (s.viewInfo.kind >= 1 && s.viewInfo.kind <= 3) {
    s.rec.fileName = s.viewInfo.documentPath;
    if (s.viewInfo.kind <= 2) s.rec.document = s.viewInfo.document;
  }
  if (s.rec.fileName.size() > kMaxFileName) s.rec.fileName.resize(kMaxFileName);
}

void ReadCodes(ReportState& s, IReportHost& host, const char* codes, std::span<const ReportArg> args) {
  ArgReader in(args, codes);
  MessageRecord& rec = s.rec;
  for (const char* c = codes; c && *c;) {
    if (*c == '%') {
      if (!c[1] || !c[2]) break;
      std::string code(c + 1, 2);
      c += 3;
      if (code == "SZ") {
        const char* t = in.TakeText('%');
        rec.text = t ? t : "";
      } else if (code == "CT") {
        const char* t = in.TakeText('%');
        rec.checkText = t ? t : "";
      } else if (code == "WI") {
        std::string t = host.WindowText(in.Take<CWnd*>('%'));
        if (!t.empty()) AddLine(rec, "Window:", t, true);
      } else if (code == "OE") {
        const char* original = in.TakeText('%');
        const char* expanded = in.TakeText('%');
        if (original && AddLine(rec, "Orignal Text:", original, true)) rec.linesInDialog = 1;
        if (expanded && AddLine(rec, "Expanded Text:", expanded, true)) rec.linesInDialog = 1;
      } else if (code == "ME") {
        ApplyMeasure(s, host, in.Take<const MeasureStatement*>('%'));
      }
      continue;
    }
    char code = *c++;
    if (code < '%' || code > 'w') continue;
    switch (code) {
      case 'E':
        s.number = in.TakeInt(code);
        break;
      case 'F':
        s.format = in.TakeText(code);
        s.hasFormat = true;
        break;
      case 'S':
        s.styleOverride = static_cast<unsigned>(in.TakeInt(code));
        s.styleGiven = true;
        break;
      case 's': {
        int letter = in.TakeInt(code);
        if (letter == 'E') rec.categoryOverride = ErrorWord();
        if (letter == 'W') rec.categoryOverride = WarningWord();
        break;
      }
      case 'w':
        if (rec.timed) rec.timedAtLeast10 = 1;
        rec.timed = 1;
        break;
      case 'B': {
        const char* t = in.TakeText(code);
        s.hasCaption = true;
        s.captionText = t ? t : "";
        break;
      }
      case 'H':
        s.helpOverride = in.TakeInt(code);
        break;
      case 'C':
        rec.showAgain = in.Take<int*>(code);
        break;
      case 'o':
        rec.modeless = 1;
        rec.modelessOut = in.Take<CMessageDlg**>(code);
        break;
      case 'O':
        rec.offsetX = in.TakeInt(code);
        rec.offsetY = in.TakeInt(code);
        break;
      case 'K':
        rec.targetString = in.Take<std::string*>(code);
        s.keepString = true;
        break;
      case 'e':
        in.TakeInt(code);
        rec.toDocument = 1;
        break;
      case 'n':
        s.noLines = true;
        break;
      case 'A':
        if (host.IsMainThread()) rec.owner = host.ActiveWindow();
        break;
      case 'D':
        rec.owner = host.WindowFromHandle(in.Take<WindowHandle>(code));
        break;
      case 'P':
        rec.owner = in.Take<CWnd*>(code);
        break;
      case 'd':
        ApplyView(s, host, in.Take<CMDIView*>(code));
        break;
      case 'p': {
        ReportFrameInfo frame = host.DescribeFrame(in.Take<CMDIFrame*>(code));
        rec.owner = frame.window;
        if (frame.kind >= 1 && frame.kind <= 3) rec.fileName = frame.documentPath.substr(0, kMaxFileName);
        break;
      }
      case 'N':
        ApplyPart(s, host, in.Take<DrawingItem*>(code));
        break;
      case 'T': {
        s.gridText = in.Take<GridTextItem*>(code);
        if (s.gridText) {
          ReportGridText g = host.DescribeGridText(s.gridText);
          rec.macroIndex = g.macroIndex;
          s.hasTextLine = true;
          s.textLine = g.text;
        }
        break;
      }
      case 't': {
        const char* t = in.TakeText(code);
        if (t) {
          s.hasTextLine = true;
          s.textLine = t;
        }
        break;
      }
      case 'W':
        ApplySourcePos(s, host, in.Take<const SourcePos*>(code));
        break;
      case 'f': {
        const char* t = in.TakeText(code);
        rec.fileName = t ? std::string(t).substr(0, kMaxFileName) : std::string();
        break;
      }
      case 'L':
        rec.macroIndex = in.TakeInt(code);
        break;
      case 'M': {
        const char* label = in.TakeText(code);
        const char* text = in.TakeText(code);
        if (AddLine(rec, label ? label : "", text ? text : "", true)) rec.linesInDialog = 1;
        break;
      }
      case 'm': {
        const char* label = in.TakeText(code);
        if (AddLine(rec, label ? label : "", "", true)) rec.linesInDialog = 1;
        break;
      }
      case 'l': {
        const char* const* labels = in.Take<const char* const*>(code);
        for (; labels && *labels; ++labels) {
          if (static_cast<int>(rec.lines.size()) + 3 >= kLineLimit) break;
          if (AddLine(rec, *labels, "", true)) rec.linesInDialog = 1;
        }
        break;
      }
      case 'a': {
        int index = in.TakeInt(code);
        if (rec.part && !s.attributeDone) {
          s.attributeDone = true;
          std::string line = host.AttributeName(rec.part, index) + "=" + host.AttributeText(rec.part, index);
          if (AddLine(rec, "Attribute:", line, true)) rec.linesInDialog = 1;
        }
        break;
      }
      case 'R': {
        const char* t = in.TakeText(code);
        int start = in.TakeInt(code);
        int end = in.TakeInt(code);
        rec.hasSourceText = t != nullptr;
        rec.sourceText = t ? t : "";
        rec.spanStart = start;
        rec.spanEnd = end;
        break;
      }
      case 'r': {
        const char* t = in.TakeText(code);
        rec.hasSourceText = t != nullptr;
        rec.sourceText = t ? t : "";
        rec.spanStart = rec.spanEnd = 0;
        break;
      }
      case 'Z': {
        const ReportContext* z = in.Take<const ReportContext*>(code);
        if (!z) break;
        if (z->owner) rec.owner = z->owner;
        if (z->window) {
          std::string t = host.WindowText(z->window);
          if (!t.empty()) AddLine(rec, "Window:", t, true);
        }
        if (z->macroIndex != -1) rec.macroIndex = z->macroIndex;
        if (z->part) ApplyPart(s, host, z->part);
        if (z->sourceText) {
          rec.hasSourceText = true;
          rec.sourceText = z->sourceText;
          rec.spanStart = z->spanStart;
          rec.spanEnd = z->spanEnd;
        }
        ApplySourcePos(s, host, z->sourcePos);
        if (z->label) AddLine(rec, z->label, "", true);
        ApplyMeasure(s, host, z->measure);
        break;
      }
      default:
        break;  // not a code: skipped, no argument taken
    }
  }
  s.values = in.Rest();
}

void ShortenFileName(std::string& fileName) {
  if (fileName.size() <= kShortenedFileName) return;
  std::string name = GetFileName(fileName);
  if (name.size() < kShortenedFileName)
    fileName = fileName.substr(0, kShortenedFileName - name.size()) + "...\\" + name;
  else
    fileName = name;
}

bool IsWarningCaption(const std::string& caption) { return caption.find(WarningWord()) != std::string::npos; }

bool IsRunCaseError(const ReportState& s, IReportHost& host, bool* isWarning) {
  const MessageRecord& rec = s.rec;
  *isWarning = IsWarningCaption(rec.caption);
  if (s.keepString) return false;
  CThread* ctx = rec.context ? rec.context : host.CurrentThreadContext();
  if (!ctx) return false;
  if (rec.flags & (kReportNeverDiverted | kReportNoDialogInRun)) return false;
  if (!host.AnalysisRunActive()) return false;
  ReportAnalysisDoc doc = host.CurrentAnalysisDoc();
  if (!doc.exists || doc.optimizerRunning || doc.threadCount <= 1 || doc.casesStarted < 1) return false;
  if (rec.style & kButtonBits) return false;
  return !*isWarning;
}

void ComposeMessage(ReportState& s, IReportHost& host) {
  MessageRecord& rec = s.rec;
  if (host.AutoRunOutputOpen() || host.WorstCaseRecording() || host.SanityReportWriting())
    rec.linesInDialog = 0;
  rec.partLine.clear();
  rec.helpId = 0;
  CThread* ctx = rec.context ? rec.context : host.CurrentCircuitContext();
  bool hasInstances = ctx && host.HasMacroInstances(ctx);
  ReportMacroInstance instance;
  bool hasInstance =
      hasInstances && rec.macroIndex >= 0 && host.MacroInstance(ctx, rec.macroIndex, &instance);
  if (!rec.owner) rec.owner = host.ActiveWindow();
  if (!rec.owner) rec.owner = host.MainWindow();

  // The text and its category word.
  std::string word;
  bool hasWord = false;
  bool storedText = false;  // a run's stored message, shown as it is
  if (!rec.text.empty()) {
    rec.formattedText = rec.text;
    std::string w;
    if (StripErrorMark(rec.formattedText, &w)) {
      word = w;
      hasWord = true;
    }
  } else if (s.number != -1) {
    char buffer[kMessageTextSize];
    int code = s.number;
    bool literal = false;
    const char* w = LoadMessageText(buffer, sizeof buffer, code, &literal);
    if (w) {
      word = w;
      hasWord = true;
    }
    rec.text = buffer;
    if (rec.text.empty()) {
      rec.text = "Unknown error " + std::to_string(s.number);
      word = ErrorWord();
      hasWord = true;
      literal = true;
    }
    // Stored texts (a run's message, an error argument) are shown as they are.
    rec.formattedText = literal ? rec.text : FormatReportText(rec.text.c_str(), s.values);
    storedText = literal;
  }
  if (!hasWord && !rec.categoryOverride.empty()) {
    word = rec.categoryOverride;
    hasWord = true;
  }
  // Protected models simulate while their text stays unreadable: a message
  // about something inside a protected subcircuit names the subcircuit and
  // the part that calls it, never a line, a name or a value of its body.
  const bool hidden = hasInstance && instance.protectedText;
  if (hidden) {
    // A text given whole, or one with a text argument, may quote the body.
    const bool quotes = s.number == -1 || storedText || rec.text.find("%s") != std::string::npos ||
                        rec.text.find("%c") != std::string::npos;
    if (quotes) {
      rec.formattedText = "The protected subcircuit " +
                          (instance.callerName.empty() ? std::string("?") : instance.callerName) +
                          ", used by " + instance.name + ", has an error";
      if (s.number > 0) rec.formattedText += " (message " + std::to_string(s.number) + ")";
      rec.formattedText += "; its text is not shown.";
    }
    rec.hasSourceText = false;
    rec.sourceText.clear();
    rec.spanStart = rec.spanEnd = 0;
    s.hasTextLine = false;
    std::erase_if(rec.lines, [](const MessageLine& l) { return l.label != "File:" && l.label != "Used in File:"; });
  }

  rec.caption.clear();
  rec.helpId = s.number;
  rec.style = 0;
  rec.beepType = 0;
  if (hasWord && !word.empty()) {
    rec.category = word;
    rec.caption = "OV11 " + word;
    rec.style = (word[0] == 'E') ? kIconError : kWarningStyle;
  }
  if (rec.style & (kIconError | kIconQuestion)) rec.beepType = 0x30;
  if (rec.style & kIconError) rec.beepType = 0x10;
  if (s.styleGiven) {
    rec.style = s.styleOverride;
    if (!(rec.style & kIconBits) && (rec.style & 0x07)) rec.style |= kIconQuestion;
  }

  // Whether a dialog may appear at all.
  if (!(rec.flags & kReportNeverDiverted)) {
    if (!(rec.style & kButtonBits) && !rec.category.empty() && host.AnalysisRunActive()) {
      ReportAnalysisDoc doc = host.CurrentAnalysisDoc();
      if (ctx && host.RunningRunCase(ctx) && doc.exists && doc.threadCount > 1) rec.showDialog = 0;
      if (rec.flags & kReportNoDialogInRun) rec.showDialog = 0;
      if (ctx && host.GeneratingCircuit(ctx) && host.IsErrorBarShown()) rec.showDialog = 0;
    }
    if (host.QuietCounter(0) != 0) rec.showDialog = 0;
  }
  if ((rec.flags & kReportNeverDialog) || host.QuietCounter(1) != 0) rec.showDialog = 0;
  if (!rec.showDialog) rec.linesInDialog = 0;

  // The "Part:" line, else the "Text:" line.
  std::string name = rec.part ? host.PartName(rec.part) : std::string();
  if (!name.empty() || (hidden && !instance.name.empty())) {
    rec.text = rec.formattedText;
    std::string line = name;
    if (hidden) {
      rec.partLine = instance.name;
      line = rec.partLine;
    } else if (hasInstance) {
      rec.partLine = instance.name.empty() ? name : instance.name + "." + name;
      line = rec.partLine;
    }
    AddLine(rec, "Part:", line, false);
  } else if (s.hasTextLine) {
    rec.text = rec.formattedText;
    AddLine(rec, "Text:", s.textLine, false);
  } else {
    rec.text = rec.formattedText + "\n";
  }

  bool toString = s.keepString || (rec.toDocument && rec.document);
  if (!toString) {
    std::string file;
    ReportGridText grid;
    if (s.gridText) grid = host.DescribeGridText(s.gridText);
    if (ctx && s.gridText && grid.sourceIndex != -1)
      file = SourceName(grid.sourceIndex);
    else if (!rec.fileName.empty())
      file = rec.fileName;
    else if (hasInstance)
      file = SourceName(instance.fileIndex);
    if (!file.empty()) {
      bool listed = false;
      for (const MessageLine& l : rec.lines)
        if ((str_equal_nocase(l.label, "File:") || str_equal_nocase(l.label, "Used in File:")) &&
            str_equal_nocase(l.text, file))
          listed = true;
      if (!listed) AddLine(rec, "File:", file, false);
    }
    // A part or a statement read from a text line: the line tells the user
    // where it is.
    if (hidden) {
      // Lines inside the body are cipher text: no line is named.
    } else if (!name.empty()) {
      if (const int line = host.PartTextLine(rec.part); line > 0)
        AddLine(rec, "Line:", std::to_string(line), false);
    } else if (rec.sourcePos) {
      if (const int line = host.DescribeSourcePos(rec.sourcePos).line; line > 0)
        AddLine(rec, "Line:", std::to_string(line), false);
    }
    if (rec.macroIndex > 1 && hasInstance && !instance.name.empty()) {
      bool macro = instance.kind == kMacroKind;
      std::string calls = instance.name + " calls " + (macro ? instance.callerFile : instance.callerName);
      AddLine(rec, macro ? "Macro:" : ".Subckt:", calls, false);
    }
  }

  if (rec.linesInDialog == 0) {
    for (const MessageLine& l : rec.lines) {
      rec.text += "\n" + l.label + "\t" + l.text.substr(0, kFoldedLineText);
      if (l.text.size() > kFoldedLineText) rec.text += "...";
    }
    rec.lines.clear();
  }
  if (toString)
    while (!rec.text.empty() && rec.text.back() == '\n') rec.text.pop_back();
}

std::string HelpWithLineBreaks(int message) {
  std::string help = GetMessageHelp(message);
  ReplaceAll(help, ". ", ".\r\n");
  return help;
}

int ShowMessage(MessageRecord& rec, IReportHost& host) {
  bool okOnly = !(rec.style & kButtonBits);
  CWnd* limits = host.CurrentLimitsDialog();
  bool disabled = limits && rec.owner == limits;
  if (disabled) host.EnableMainWindow(false);
  int result = 0;
  ReportAnalysisDoc analysis = host.CurrentAnalysisDoc();
  if (okOnly && host.DynamicUpdateRunning() && rec.category == ErrorWord()) {
    result = 1;
    if (analysis.exists && !host.IsErrorBarShown()) {
      host.SetPlotErrorShown();
      std::string body = rec.text;
      ReplaceAll(body, "\n", "\r\n");
      std::string plot = rec.caption + "\r\n" + body;
      for (const MessageLine& l : rec.lines) plot += "\r\n" + l.label + " " + l.text;
      if (rec.hasSourceText) plot += "\r\n" + rec.sourceText;
      ReplaceAll(plot, "\t", "   ");
      std::string help = HelpWithLineBreaks(rec.helpId);
      if (!help.empty()) plot += "\r\n\r\n" + help;
      AppendUndoHint(plot, true);
      host.ShowPlotMessageText(plot);
    }
  } else {
    if (analysis.exists) host.RemovePlotMessageText();
    CWnd* parent = host.SplashWindow() ? host.SplashWindow() : rec.owner;
    if (!host.MainWindowExists()) {
      result = host.SystemMessageBox(rec.text, rec.caption, rec.style);
    } else if (rec.modeless) {
      result = host.CreateModelessMessageDialog(rec, parent, rec.modelessOut);
    } else {
      ClearFPUStatus();
      bool initialised = true;
      result = host.RunMessageDialog(rec, parent, &initialised);
      if (result == -1 && !initialised) {
        UnhookDemo();  // a demonstration must never feed input into the emergency box
        host.SystemMessageBox(rec.text, rec.caption, kIconError);
        result = -1;
      }
    }
  }
  if (disabled) host.EnableMainWindow(true);
  return result;
}

int DeliverMessage(ReportState& s, IReportHost& host, bool runCase) {
  MessageRecord& rec = s.rec;
  CThread* ctx = rec.context ? rec.context : host.CurrentThreadContext();
  bool okOnly = !(rec.style & kButtonBits);
  if (s.viewInfo.resultWindow || host.WorstCaseRecording() || host.SanityReportWriting()) runCase = false;
  g_deliveredCount.fetch_add(1, std::memory_order_relaxed);

  bool beeped = false;
  if (!(rec.flags & kReportNoErrorWindow) && okOnly && !rec.category.empty()) {
    if (!rec.toDocument && !runCase) {
      std::string copy = rec.category + ": " + rec.text + "\n";
      if (rec.linesInDialog)
        for (const MessageLine& l : rec.lines) copy += l.label + "\t" + l.text + "\n";
      if (rec.hasSourceText) copy += rec.sourceText + "\n";
      bool modelProgram = host.CurrentAnalysisDoc().modelProgram;
      const DrawingItem* part = modelProgram ? nullptr : rec.part;
      const GridTextItem* grid = (modelProgram || rec.part) ? nullptr : s.gridText;
      bool raise = rec.showDialog == 0 || host.ErrorWindowOnly();
      if (host.MainWindowExists()) {
        if (host.HelpInErrorWindow()) {
          std::string help = HelpWithLineBreaks(rec.helpId);
          if (!help.empty()) copy += "\n" + help;
        }
        if (!host.IsErrorBarShown()) {
          if (rec.beepType) BeepForMessage(0, rec.beepType);
          beeped = true;
        }
        host.AddErrorMessage(copy, ctx, part, grid, rec.sourcePos, raise, true);
      }
    }
    if (host.DynamicUpdateRunning()) host.MarkDynamicUpdateMessageShown();
  }

  if (VerboseLevel()) {
    std::string line = rec.category + ": " + rec.text + " ";
    if (rec.hasSourceText) line += rec.sourceText + " ";
    for (char& c : line)
      if (c == '\n') c = ' ';
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    VerboseLog("Dialog Message %s\n", line.c_str());
  }

  int result = 0;
  if (host.WorstCaseRecording()) {
    host.RecordWorstCaseMessage(rec.caption, rec.text);
  } else if (host.SanityReportWriting()) {
    host.WriteSanityMessage(rec.text);
  } else if ((host.AutoRunOutputOpen() && !s.keepString && !rec.toDocument) || runCase) {
    std::string copy = rec.text;
    if (rec.hasSourceText)
      copy += (!copy.empty() && copy.back() == '\n') ? rec.sourceText : " " + rec.sourceText;
    if (!rec.toDocument) host.WriteBatchMessage(rec.owner, rec.caption, copy);
    if (runCase) host.SkipRunCase(ctx, kErrMessageReady, rec.category + ": " + copy + "\n");
  } else if (s.keepString) {
    if (rec.targetString) *rec.targetString = rec.text;
  } else if (rec.toDocument && rec.document) {
    host.SetDocumentMessageText(rec.document, rec.text);
  } else if (host.ErrorWindowOnly()) {
    // the error window has it
  } else if (rec.showDialog) {
    if (!beeped && rec.beepType) BeepForMessage(0, rec.beepType);
    result = ShowMessage(rec, host);
  }
  return result;
}

bool IsDemoStoppingCode(int number) {
  return number == kErrOutOfMemory || number == kErrErrnoNegative || IsRuntimeErrorCode(number);
}

}  // namespace

int ReportMessageArgs(CThread* context, unsigned flags, const char* codes, std::span<const ReportArg> args) {
  IReportHost& host = Services::ReportHost();
  ThreadRecord* record = context ? host.ContextThreadRecord(context) : nullptr;
  if (!record) record = GetThreadRecord();
  // Left on every path, an exception included.
  MathGuardScope guard(record);
  ScopedMessageComposing composing;

  ReportState s;
  s.rec.context = context;
  s.rec.flags = flags;
  ReadCodes(s, host, codes, args);
  if (s.noLines) s.rec.linesInDialog = 0;

  int result = 0;
  bool silent = s.number == 0 || s.number == kErrStopQuietly || s.number == kErrAlreadyReported ||
                s.number == kErrUserStop;
  // A timed message closes its dialog after the main window's time-out and
  // is not shown without one; a batch writes it into its report, where
  // nothing waits to be closed.
  bool timedOut = s.rec.timed && !(host.MessageTimeout() > 0) && !host.AutoRunOutputOpen();
  if (!silent && !timedOut) {
    ShortenFileName(s.rec.fileName);
    if (s.hasFormat) s.rec.text = FormatReportText(s.format ? s.format : "", s.values);
    ComposeMessage(s, host);
    if (s.helpOverride != -1) s.rec.helpId = s.helpOverride;
    if (s.rec.caption.empty()) s.rec.caption = "Orvane";
    if (s.hasCaption) s.rec.caption = s.captionText;
    bool isWarning = false;
    bool runCase = IsRunCaseError(s, host, &isWarning);
    if (!(isWarning && host.SuppressWarnings())) {
      if (host.DemoRunning() && IsDemoStoppingCode(s.number)) {
        host.SetDemoErrorText(s.rec.text);
        result = 1;
        host.NotifyDemoError();
      } else {
        if (!s.keepString && !s.rec.toDocument && !runCase && s.view && host.MainWindowExists() &&
            host.QuietCounter(0) == 0 && host.QuietCounter(1) == 0)
          host.ActivateFrame(s.view);
        result = DeliverMessage(s, host, runCase);
      }
      if (!isWarning) {
        if (s.rec.sourcePos) {
          CThread* target = context;
          if (!target && s.view && (s.viewInfo.kind == 1 || s.viewInfo.kind == 2))
            target = host.DocumentContext(s.viewInfo.document);
          if (target) host.SetErrorPlace(target, s.rec.sourcePos);
        } else if (host.CurrentCircuitDocExists()) {
          CThread* target = context ? context : host.CurrentCircuitContext();
          if (host.CurrentAnalysisDoc().modelProgram)
            host.SetErrorLocation(target, nullptr, nullptr);
          else
            host.SetErrorLocation(target, s.rec.part, s.rec.part ? nullptr : s.gridText);
        }
      }
    }
  }
  return result;
}

int ReportAttributeError(CThread* context, unsigned flags, CMDIView* view, DrawingItem* part, int attribute,
                         int message, const char* value1, const char* value2) {
  IReportHost& host = Services::ReportHost();
  std::string written = host.AttributeText(part, attribute);
  std::string expanded = host.ExpandedAttributeText(context, part, attribute);
  return ReportMessage(context, flags, "dN%OEE", view, part, written.c_str(), expanded.c_str(), message,
                       value1 ? value1 : "", value2 ? value2 : "");
}

int ReportMeasureError(CThread* context, unsigned flags, const MeasureStatement* measure, int message,
                       std::initializer_list<ReportArg> values) {
  CWnd* owner = Services::ReportHost().PlotViewOf(context);
  std::vector<ReportArg> pack = {ReportArg(owner), ReportArg(measure), ReportArg(message)};
  pack.insert(pack.end(), values.begin(), values.end());
  return ReportMessageArgs(context, flags, "P%MEE", pack);
}

int DeliveredMessageCount() { return g_deliveredCount.load(std::memory_order_relaxed); }

void AppendUndoHint(std::string& text, bool crlf) {
  std::string shortcut = Services::ReportHost().CommandShortcutText(kCmdUndo).substr(0, 50);
  if (crlf) text += "\r\n\r\n\r\n------------>>>>>\r\n";
  text += "------------>>>>>   Click on the Circuit and Hit " + shortcut + " to undo the last change." +
          (crlf ? "\r\n" : "\n");
  text += "------------>>>>>";
}

void BeepForMessage(int kind, int type) {
  if (kind < 0 || kind > 2) return;
  IReportHost& host = Services::ReportHost();
  if (host.SoundOption(kind) || !host.MainWindowExists()) host.Beep(type);
}

}  // namespace orvx

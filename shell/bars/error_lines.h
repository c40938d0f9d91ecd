// The error window's contents without its window: the text lines, one
// place record per line, the normalising of an added message, the rule of
// at most 500 lines, clearing and holds, the double-click decision and the
// window's section of the settings file.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/commands/command_ids.h"

namespace orvx {

struct SourcePos;
class SettingsFileContext;

inline constexpr int kErrorBarTextId = 116;
inline constexpr int kCmdClearErrorBar = 190;
inline constexpr int kMaxErrorLines = 500;

// Where a line of the error window leads.
struct MessageLocation {
  int kind = 0;  // 0 none, 1 drawing item, 2 text-page line item, 3 section/page/line, 4 limits, 5 two items
  const void* item = nullptr;
  const void* secondItem = nullptr;
  const void* lineItem = nullptr;
  int line = 0;
  void* document = nullptr;
  int sourceIndex = -1;
  int documentKind = 0;  // 1 circuit, 2 text; kind 4: the area (1 a field, 2 a curve row's cell)
  int section = 0;
  int page = 0;
  int flag = 1;
};

// The message text as the window shows it: CRs removed, line ends as CR LF,
// runs of empty lines collapsed, trailing white space removed, then one line
// end (two with `blankLine`).
std::string NormaliseErrorMessage(const std::string& text, bool blankLine);

// A reported message as one line of the window: its rows joined by two
// blanks, each context row "Label:\tvalue" as "Label: value", empty rows
// dropped. LocationFromMessageLines reads its File and Line as before.
std::string OneLineErrorMessage(const std::string& text);

// A place record from a source position: kinds 2 (a text line), 1 (a line
// item) and 6 (the analysis limits) lead somewhere; `isCircuitSource` tells
// whether a source index names a circuit.
MessageLocation LocationFromSource(const SourcePos& position, const std::function<bool(int)>& isCircuitSource);
// A message of a text line carries no place record, but names its place in
// its own "File:" and "Line:" rows or fields (counted from 1): a line of that source,
// when the file is in the source-name table; kind 0 otherwise.
MessageLocation LocationFromMessageLines(const std::string& text, const std::function<bool(int)>& isCircuitSource);

class ErrorLines {
 public:
  // What an Add did, for the window to mirror: lines removed from the top,
  // then the lines appended. Nothing when dropped.
  struct Change {
    bool dropped = true;
    int removedFront = 0;
    bool cleared = false;
    std::vector<std::string> appended;
  };
  // Adds a message with the place its first lines lead to. Dropped while
  // adding is held.
  Change Add(const std::string& text, bool blankLine, const MessageLocation& place);
  // Empties the lines unless clearing is held; true when emptied.
  bool Clear();
  // Lines pointing into the source: with keep false the whole window is
  // cleared (true returned), with keep true they lose their place.
  bool ForgetSource(int sourceIndex, bool keep);

  void HoldClearing() { --clearHold_; }
  void ReleaseClearing() { ++clearHold_; }
  void HoldAdding() { --addHold_; }
  void ReleaseAdding() { ++addHold_; }

  const std::vector<std::string>& Lines() const { return lines_; }
  const std::vector<MessageLocation>& Records() const { return records_; }
  bool Empty() const { return lines_.empty(); }

 private:
  std::vector<std::string> lines_;
  std::vector<MessageLocation> records_;
  int clearHold_ = 1;
  int addHold_ = 1;
};

// What a double click on line `line` does.
enum class LineClick { Nothing, Default, Open };
struct LineClickFacts {
  bool runActive = false;      // a run in progress or paused
  bool dynamicShown = false;   // an analysis display is active
  // With an analysis display: the record's items belong to the top-level
  // circuit and its document is the current circuit document.
  std::function<bool(const MessageLocation&)> inTopCircuit;
};
LineClick ErrorLineClick(const ErrorLines& lines, int line, const LineClickFacts& facts);

// The error window's settings.
struct ErrorWindowSettings {
  bool show = true;
  bool clearOnRun = true;
  bool clearOnEdit = true;
  bool showHelp = false;
};
ErrorWindowSettings& ErrorWindowOptions();

// What the section exchanges with an existing bar; all empty without one.
struct ErrorBarSectionHost {
  std::function<bool()> exists;
  std::function<bool()> visible;
  std::function<void(int which, int cx, int cy)> setSize;  // 0 horizontal, 1 vertical, 2 floating
  std::function<void(int which, int* cx, int* cy)> getSize;
};
void SetErrorBarSectionHost(ErrorBarSectionHost host);
// The "ErrorBar" section of the settings file (both directions).
int ErrorBarSection(SettingsFileContext& file);
void RegisterErrorBarSettings();

}  // namespace orvx

/*
 * Turns messages into display lines and keeps a record beside each line of the place it leads to.
 * Add normalises and splits a message and pushes to lines_ and records_ together, so one index
 * serves both, and ErrorLineClick looks the record up by line number. LocationFromSource and
 * LocationFromMessageLines build such records, from a position or from the message's own text.
 * Hold counters decide whether Add and Clear act at all. ErrorBarSection moves the options, and
 * through the host the bar's sizes, to and from the settings file.
 */
#include "shell/bars/error_lines.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "core/profile/value_encodings.h"
#include "core/source_names/source_names.h"
#include "engine/context/run_messages.h"
#include "shell/settings/settings_file.h"

namespace orvx {

std::string NormaliseErrorMessage(const std::string& text, bool blankLine) {
  std::string s;
  s.reserve(text.size() + 8);
  // Dropping each CR before adding one per LF gives the same result for LF and CR LF input. A lone
  // CR disappears without ending a line.
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') s += '\r';
    s += c;
  }
  // Each pass removes one line end of a pair and searches again from the start, so "a\n\n\nb" ends
  // as two adjoining lines with no empty line between.
  for (std::size_t at; (at = s.find("\r\n\r\n")) != std::string::npos;) s.erase(at, 2);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n' ||
                        s.back() == '\f' || s.back() == '\v'))
    s.pop_back();
  // Added after the trimming, so even an empty text ends in a line end, which SplitLines needs to
  // find the last line.
  s += blankLine ? "\r\n\r\n" : "\r\n";
  return s;
}

std::string OneLineErrorMessage(const std::string& text) {
  std::string joined;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string row = text.substr(start, end - start);
    start = end + 1;
    // Tabs become blanks so that "File:\tname" turns into "File: name", a form the field search in
    // LocationFromMessageLines also accepts.
    for (char& c : row)
      if (c == '\t' || c == '\r') c = ' ';
    while (!row.empty() && row.back() == ' ') row.pop_back();
    if (row.empty()) continue;
    // Two blanks mark the border between fields. LocationFromMessageLines relies on them to tell
    // where a file name ends, so a single blank would run fields together.
    if (!joined.empty()) joined += "  ";
    joined += row;
  }
  return joined;
}

MessageLocation LocationFromMessageLines(const std::string& text,
                                         const std::function<bool(int)>& isCircuitSource) {
  MessageLocation place;
  std::string file;
  long line = 0;
  // A row "File:\tname", or a field "File: name" of a one-line message
  // (fields are parted by two blanks).
  const auto field = [](std::string_view row, std::string_view label, std::string* value) {
    for (std::size_t at = 0; (at = row.find(label, at)) != std::string_view::npos; at += label.size()) {
      // A label counts only at the start of the row or right after two blanks, so "File:" in the
      // middle of a sentence is passed over.
      if (at != 0 && (at < 2 || row.substr(at - 2, 2) != "  ")) continue;
      const std::size_t from = at + label.size();
      if (from >= row.size() || (row[from] != '\t' && row[from] != ' ')) continue;
      const std::size_t to = row.find("  ", from + 1);
      *value = std::string(row.substr(from + 1, to == std::string_view::npos ? std::string_view::npos : to - from - 1));
      return true;
    }
    return false;
  };
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view row(text.data() + start, end - start);
    if (!row.empty() && row.back() == '\r') row.remove_suffix(1);
    std::string value;
    // Each row may overwrite what an earlier one gave, so the last File and the last Line win, and
    // they may stand in different rows.
    if (field(row, "File:", &value)) file = value;
    if (field(row, "Line:", &value)) line = std::strtol(value.c_str(), nullptr, 10);
    start = end + 1;
  }
  // strtol gives 0 for text that does not start with a number, so this one test covers a missing,
  // unreadable or non-positive line.
  if (file.empty() || line < 1) return place;
  const int index = GetSourceNameTable().Find(file.c_str());
  if (index < 0) return place;
  place.kind = 3;
  place.sourceIndex = index;
  place.documentKind = isCircuitSource && isCircuitSource(index) ? 1 : 2;
  // The message counts lines from 1 and the record from 0: "Line: 12" is stored as 11.
  place.line = static_cast<int>(line - 1);
  return place;
}

MessageLocation LocationFromSource(const SourcePos& position,
                                   const std::function<bool(int)>& isCircuitSource) {
  // A place kind not handled below leaves kind at 0, but the record still carries its source
  // index, so ForgetSource can match it.
  MessageLocation place;
  place.sourceIndex = position.fileIndex;
  place.documentKind = isCircuitSource && isCircuitSource(position.fileIndex) ? 1 : 2;
  place.page = position.page;
  switch (position.placeKind) {
    case 2:  // a line of text: its number in the object word
      place.kind = 3;
      place.section = position.section;
      place.line = static_cast<int>(PlaceItemNumber(position));
      break;
    case 1:  // a grid text line item
      place.kind = 2;
      place.section = position.section;
      place.lineItem = position.object;
      break;
    case kPlaceLimits:  // a field or curve row (a row's column as the section), its area as the document kind
      place.kind = 4;
      place.section = position.section;
      place.line = static_cast<int>(PlaceItemNumber(position));
      // Replaces the circuit-or-text value set above, because for kind 4 this field holds the
      // area.
      place.documentKind = position.macroInstance;
      break;
    default:
      break;
  }
  return place;
}

namespace {

std::vector<std::string> SplitLines(const std::string& normalised) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Text after the last CR LF is not returned, so the input must end in one. "a\r\n\r\n" gives "a"
  // and an empty line.
  for (std::size_t at; (at = normalised.find("\r\n", start)) != std::string::npos; start = at + 2)
    lines.push_back(normalised.substr(start, at - start));
  return lines;
}

}  // namespace

ErrorLines::Change ErrorLines::Add(const std::string& text, bool blankLine, const MessageLocation& place) {
  Change change;
  // The counter starts at 1 and each hold lowers it, so nested holds need as many releases before
  // adding works again. The change returned here still has dropped set.
  if (addHold_ <= 0) return change;
  std::vector<std::string> lines = SplitLines(NormaliseErrorMessage(text, blankLine));
  // A message of 600 lines keeps its last 499, and the note reports 101 cut, which makes exactly
  // 500.
  if (lines.size() > static_cast<std::size_t>(kMaxErrorLines)) {
    // A message longer than the window shows its last lines under a note
    // rather than nothing at all.
    const std::size_t keep = kMaxErrorLines - 1;
    const std::size_t cut = lines.size() - keep;
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(cut));
    char note[96];
    std::snprintf(note, sizeof note, "(%zu earlier lines of this message were cut)", cut);
    lines.insert(lines.begin(), note);
  }
  const int count = static_cast<int>(lines.size());
  // Makes room by removing as many old lines as are coming in, not just the excess: with 498 lines
  // held, a message of 5 removes 5 and the total stays 498. If fewer are held than arrive, all of
  // them go. Both vectors lose the same range to stay in step.
  if (static_cast<int>(records_.size()) + count > kMaxErrorLines) {
    const int remove = std::min(count, static_cast<int>(lines_.size()));
    lines_.erase(lines_.begin(), lines_.begin() + remove);
    records_.erase(records_.begin(), records_.begin() + remove);
    change.removedFront = remove;
  }
  change.dropped = false;
  for (int i = 0; i < count; ++i) {
    MessageLocation record = place;
    record.flag = 1;
    // The last line of a message of several lines leads nowhere; with blankLine set that is the
    // empty line. A message of one line keeps its place.
    if (count > 1 && i == count - 1) record = MessageLocation{};
    lines_.push_back(lines[static_cast<std::size_t>(i)]);
    records_.push_back(record);
  }
  // The move empties lines, so it has to follow the loop that copies them into lines_.
  change.appended = std::move(lines);
  return change;
}

bool ErrorLines::Clear() {
  if (clearHold_ <= 0) return false;
  lines_.clear();
  records_.clear();
  return true;
}

bool ErrorLines::ForgetSource(int sourceIndex, bool keep) {
  if (sourceIndex < 0) return false;
  for (MessageLocation& record : records_) {
    if (record.sourceIndex != sourceIndex) continue;
    // Clear empties the vector being walked, so the loop must end at once. The result is Clear's
    // own, hence false while clearing is held.
    if (!keep) return Clear();
    record.sourceIndex = -1;
    record.kind = 0;
  }
  return false;
}

LineClick ErrorLineClick(const ErrorLines& lines, int line, const LineClickFacts& facts) {
  if (facts.runActive) return LineClick::Nothing;
  // Tested before the record is fetched, so a click past the last line, or in an empty window,
  // never indexes records_.
  if (line < 0 || line >= static_cast<int>(lines.Records().size())) return LineClick::Default;
  const MessageLocation& record = lines.Records()[static_cast<std::size_t>(line)];
  // Without an inTopCircuit function this test is skipped and the line opens.
  if (facts.dynamicShown && facts.inTopCircuit && !facts.inTopCircuit(record)) return LineClick::Nothing;
  return LineClick::Open;
}

ErrorWindowSettings& ErrorWindowOptions() {
  static ErrorWindowSettings settings;
  return settings;
}

namespace {

ErrorBarSectionHost& SectionHost() {
  static ErrorBarSectionHost host;
  return host;
}

constexpr const char* kSizeKeys[3] = {"sizeHorz", "sizeVert", "sizeFloat"};

}  // namespace

void SetErrorBarSectionHost(ErrorBarSectionHost host) { SectionHost() = std::move(host); }

int ErrorBarSection(SettingsFileContext& file) {
  ErrorWindowSettings& options = ErrorWindowOptions();
  const ErrorBarSectionHost& host = SectionHost();
  // Host functions may be empty, so each is tested before its call. With no bar, sizes are neither
  // asked for nor applied.
  const bool exists = host.exists && host.exists();
  if (file.mode == 1) {
    file.WriteYesNo("Show", exists && host.visible && host.visible());
    file.WriteYesNo("ClearOnRun", options.clearOnRun);
    file.WriteYesNo("ClearOnEdit", options.clearOnEdit);
    file.WriteYesNo("ShowHelp", options.showHelp);
    for (int which = 0; which < 3; ++which) {
      // The pair -1,-1 stands for a size that is not known. Reading passes over a cx of -1, so it
      // never reaches the bar.
      int cx = -1, cy = -1;
      if (exists && host.getSize) host.getSize(which, &cx, &cy);
      file.WriteIntPair(kSizeKeys[which], cx, cy);
    }
    return file.status;
  }
  while (file.NextEntry()) {
    char *key = nullptr, *value = nullptr;
    file.SplitCurrentLine(&key, &value);
    if (!key || !value) continue;
    if (strcasecmp(key, "Show") == 0) {
      options.show = DecodeYesNo(value);
    } else if (strcasecmp(key, "ClearOnRun") == 0) {
      options.clearOnRun = DecodeYesNo(value);
    } else if (strcasecmp(key, "ClearOnEdit") == 0) {
      options.clearOnEdit = DecodeYesNo(value);
    } else if (strcasecmp(key, "ShowHelp") == 0) {
      options.showHelp = DecodeYesNo(value);
    } else {
      for (int which = 0; which < 3; ++which) {
        if (strcasecmp(key, kSizeKeys[which]) != 0) continue;
        int cx = 0, cy = 0;
        if (std::sscanf(value, "%d,%d", &cx, &cy) == 2 && cx != -1 && exists && host.setSize)
          host.setSize(which, cx, cy);
      }
    }
  }
  return file.status;
}

void RegisterErrorBarSettings() {
  RegisterSettingsSection(
      "ErrorBar", [](SettingsFileContext& file) { return ErrorBarSection(file); },
      [] { ErrorWindowOptions() = ErrorWindowSettings{}; });
}

}  // namespace orvx

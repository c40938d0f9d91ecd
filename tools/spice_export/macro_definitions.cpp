// Subcircuit definitions of an exported netlist: macro instances as
// ".SUBCKT" blocks, library subcircuits copied from their files.
#include "tools/spice_export/macro_definitions.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "catalog/component_type.h"
#include "circuit/component_def.h"
#include "circuit/drawing_item.h"
#include "circuit/sections.h"
#include "circuit/spice_part_names.h"
#include "core/errors/result_codes.h"
#include "core/files/spice_dialect.h"
#include "core/source_names/source_names.h"
#include "core/str/str.h"
#include "engine/gen/spice_names.h"
#include "engine/context/thread.h"
#include "engine/spice/model_text.h"
#include "tools/spice_export/export_lines.h"
#include "tools/spice_export/export_options.h"
#include "tools/spice_export/netlist_writer.h"
#include "tools/spice_export/opamp_macro.h"
#include "tools/spice_export/part_lines.h"

namespace orvx {

namespace {

// Cuts at the last slash of either kind, so "C:\lib\amp.lib" and "lib/amp.lib" both give
// "amp.lib". A null path gives an empty string, and a path without a slash comes back unchanged.
std::string FileNameOf(const char* path) {
  if (!path) return {};
  const std::string text(path);
  const std::size_t slash = text.find_last_of("/\\");
  return slash == std::string::npos ? text : text.substr(slash + 1);
}

std::string Upper(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return text;
}

// The first word of a line after its keyword, up to a blank or ";".
std::string WordAfter(const std::string& line, std::size_t keywordLength) {
  std::size_t at = keywordLength;
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  // The carriage return counts as a word end because library files are read in binary mode, where
  // a CRLF line keeps its "\r". Without it, a name that ends its line would never compare equal.
  std::size_t end = at;
  while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != ';' && line[end] != '\r' &&
         line[end] != '\n')
    ++end;
  return line.substr(at, end - at);
}

// Leading blanks are skipped and case is ignored, but the keyword must be followed by a blank or
// the end of the line. That is what keeps ".ENDS" from matching ".ENDSPICE" and ".INC" from
// matching ".INCLUDE".
bool StartsWithWord(const std::string& line, const char* keyword) {
  std::size_t at = 0;
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  const std::size_t length = std::char_traits<char>::length(keyword);
  if (!str_starts_nocase(line.c_str() + at, keyword)) return false;
  const std::size_t after = at + length;
  return after >= line.size() || line[after] == ' ' || line[after] == '\t' || line[after] == '\r' ||
         line[after] == '\n';
}

// Stores the text as it is, without the format string AppendExportLine takes, so a "%" in copied
// netlist text stays harmless. The record is marked as not sortable because copied lines, such as
// continuations, depend on their order.
void AppendVerbatim(ExportLineList& list, int group, const std::string& text) {
  if (ExportLine* record = AppendExportRecord(list, group)) {
    record->text = std::make_unique<std::string>(text);
    record->sortable = false;
  }
}

// A library subcircuit: its ".SUBCKT" block copied as the file has it,
// from the line that opens it to the ".ENDS" that closes it.
int CopyLibrarySubckt(CThread& context, ExportLineList& list, int index, const SpiceExportOptions& options) {
  const MacroInstance& instance = context.instances[index];
  const char* name = instance.name ? instance.name : "";
  // Without expansion the subcircuit leaves no trace here, not even an origin comment, and that
  // counts as success.
  if (!options.ExpandSubckt) return 0;
  // The protection test comes before the file is opened, so the content of a protected subcircuit
  // is not read. An instance marked as unlocked passes even when its chain is flagged.
  if (context.IsMacroChainFlagged(index, true) && !instance.unlocked) {
    AppendExportLine(list, index, "* Subckt %s is protected\n", name);
    return 0;
  }
  const char* source = GetSourceName(instance.sourceIndex);
  if (!options.noOriginComments && source && *source)
    AppendExportLine(list, index, "*** From file %s\n", FileNameOf(source).c_str());
  std::ifstream in(source ? source : "", std::ios::binary);
  if (!in) {
    // The closing "*" is still written, but the code returned here makes ExportMacroDefinitions
    // stop at this instance.
    AppendExportLine(list, index, "*\n");
    return kErrNoSuchFile;
  }
  std::string line, pending;
  bool held = false;
  int depth = 0;
  bool copying = false;
  // The ".MODEL" branch can only tell that a statement is over by reading one line too many. That
  // line waits in `pending`, and this lambda hands it out before reading the file again; otherwise
  // the line after each model would be lost.
  const auto next = [&]() {
    if (held) {
      line = std::move(pending);
      held = false;
      return true;
    }
    return static_cast<bool>(std::getline(in, line));
  };
  while (next()) {
    const bool opens = StartsWithWord(line, ".SUBCKT");
    if (!copying) {
      // The 7 is the length of ".SUBCKT". For "  .SUBCKT AMP 1 2" the first nonblank is at 2, so
      // the name is looked for from 9 on and "AMP" is found. Lines before the matching block are
      // skipped.
      if (!opens || !str_equal_nocase(WordAfter(line, line.find_first_not_of(" \t") + 7).c_str(), name)) continue;
      copying = true;
    }
    // Counts nested blocks. The wanted ".SUBCKT" gives 1, one inside it gives 2, the inner ".ENDS"
    // goes back to 1 and only the outer one reaches 0 and ends the copy.
    if (opens) ++depth;
    if (options.FullModelStatements && StartsWithWord(line, ".MODEL")) {
      // The statement with its continuation lines becomes the full one.
      std::string statement = line + "\n";
      while (std::getline(in, pending)) {
        const std::size_t first = pending.find_first_not_of(" \t");
        // A blank line ends the statement just as a line without a leading "+" does. At the end of
        // the file nothing is held, and the statement collected so far is still expanded.
        if (first == std::string::npos || pending[first] != '+') {
          held = true;
          break;
        }
        statement += pending + "\n";
      }
      SourcePos place;
      place.macroInstance = index;
      if (const int rc = ExpandModelStatement(context, place, statement)) return rc;
      AppendVerbatim(list, index, statement);
      continue;
    }
    // A line with a tab keeps its own spacing; every copied line ends.
    AppendVerbatim(list, index, line + "\n");
    if (StartsWithWord(line, ".ENDS") && --depth <= 0) break;
  }
  AppendExportLine(list, index, "*\n");
  return 0;
}

// One pin of a macro's ".SUBCKT" line: its name, or what the dialect
// writes for it.
std::string PinText(CThread& context, int index, const std::string& pinName, int dialect, int& nextNumber) {
  // SPICE2G nodes are numbers. A pin with a node label takes the label's number; others draw from
  // the shared counter, so with 12 nodes two unlabelled pins become 13 and 14.
  if (dialect == kSpice2G) {
    const int number = FindNodeLabelNumber(context, pinName.c_str(), index);
    return std::to_string(number >= 0 ? number : nextNumber++);
  }
  const std::string alias = FindNodeLabelAlias(context, pinName.c_str(), index);
  return alias.empty() ? pinName : alias;
}

// Builds one block in the instance's group: header, pin notes, definitions, parts, text page
// lines, models, measures and ".ENDS". The header's text is completed late, so its record is
// reserved first to hold its place at the top.
int WriteMacroSubckt(CThread& context, ExportLineList& list, int index, const SpiceExportOptions& options,
                     const SpiceExportCircuit& circuit) {
  const MacroInstance& instance = context.instances[index];
  const char* name = instance.name ? instance.name : "";
  // A flagged chain never gets a block. The stricter call with `true` only decides whether a
  // comment says so or the macro is passed over in silence.
  if (context.IsMacroChainFlagged(index)) {
    if (context.IsMacroChainFlagged(index, true)) AppendExportLine(list, index, "* Macro %s is protected\n", name);
    return 0;
  }
  const int dialect = options.SpiceType;
  const char* source = GetSourceName(instance.sourceIndex);
  if (!options.noOriginComments && source && *source)
    AppendExportLine(list, index, "*** From file %s\n", FileNameOf(source).c_str());

  // This pointer is used again after many more appends to the same list, so appending must not
  // move the records already there.
  ExportLine* record = AppendExportRecord(list, index);
  if (!record) return kErrOutOfMemory;
  record->sortable = false;
  std::string head = std::string(".SUBCKT ") + name + " ";
  std::string notes;
  // The cast is valid only for a component item. With any other owner, or none, the header carries
  // just the name, without pins or parameters.
  const auto* owner = instance.owner && instance.owner->kind == kItemComponent
                          ? static_cast<const ComponentItem*>(instance.owner)
                          : nullptr;
  const ComponentDef* def = owner ? owner->definition : nullptr;
  if (def) {
    // SPICE2G pins without a label take numbers after the circuit's last node.
    int nextNumber = context.nodeCount + 1;
    std::vector<std::string> texts;
    for (int pin = 0; pin < def->PinCount(); ++pin) {
      std::string text = PinText(context, index, def->GetPinName(pin), dialect, nextNumber);
      if (dialect == kSpice2G) text = Upper(text);
      head += " " + text;
      texts.push_back(std::move(text));
    }
    // The node numbers serve only the checks below; the header already has its pins. A negative
    // number is left out of the comparison, since it names no node.
    std::vector<int> numbers;
    for (const std::string& text : texts) numbers.push_back(context.FindNodeNumber(text.c_str(), index, 0));
    for (std::size_t i = 0; i < texts.size(); ++i) {
      // Leaving at 0 means that two grounded pins give two warnings and no shared-node message.
      // With nodes 4, 0 and 4 for pins A, B and C, the result is one message for A with C and one
      // warning for B. The notes start with ";" and do not change the return value.
      if (numbers[i] == 0) {
        notes += ";*** Warning pin '" + texts[i] + "' should be Grounded.\n";
        continue;
      }
      if (numbers[i] < 0) continue;
      for (std::size_t j = i + 1; j < texts.size(); ++j)
        if (numbers[j] == numbers[i])
          notes += ";*** Error pin '" + texts[i] + "' and '" + texts[j] + "' are both assigned to the same node.\n";
    }
  }
  if (!notes.empty()) AppendVerbatim(list, index, notes);
  // A failure here returns before the reserved header record has received its ".SUBCKT" text, so
  // the list is not usable as a netlist after a nonzero result.
  int rc = WriteDefinitionLines(context, list, index, dialect);
  if (rc != 0) return rc;
  if (owner) WriteSubcktParams(context, head, *owner, '.', dialect);
  head += '\n';
  record->text = std::make_unique<std::string>(std::move(head));
  if ((rc = ExportPartLines(context, list, index, dialect)) != 0) return rc;
  if (instance.macroCircuit) CopyTextPageLines(*instance.macroCircuit, list, index, dialect);
  if ((rc = WriteModelLines(context, list, index, options)) != 0) return rc;
  if ((rc = WriteMeasureLines(context, list, index, dialect, circuit)) != 0) return rc;
  AppendExportLine(list, index, ".ENDS %s\n*\n", name);
  return 0;
}

bool IsDotWord(const std::string& line, std::initializer_list<const char*> words) {
  for (const char* word : words)
    if (StartsWithWord(line, word)) return true;
  return false;
}

}  // namespace

// Walks the enabled text pages line by line and keeps two depths: one for ".SPICE" blocks, one for
// ".SUBCKT" blocks inside the page. A line is copied only while the first is above 0 and the
// second is 0. A disabled section gives nothing.
int CopyTextPageLines(CCirThread& source, ExportLineList& list, int group, int dialect) {
  const int section = std::max(source.GetCurrentSection(), 0);
  if (!source.sections || section >= source.sectionCount || !source.IsSectionEnabled(section)) return 0;
  const CircuitSection& record = source.sections[section];
  const std::string fileName = FileNameOf(GetSourceName(source.fileNameIndex));
  bool copied = false;
  for (int p = 0; record.pages && p < record.pageCount; ++p) {
    const CircuitPage& page = record.pages[p];
    if (page.Type != kPageText || !page.Enable) continue;
    const std::string text = CCirThread::GetPageText(page);
    // Both depths start anew on each page, so a block left open on one page does not run on into
    // the next.
    int spiceDepth = 0, subcktDepth = 0;
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t end = text.find('\n', at);
      // The last line may lack a newline; `at` then becomes one more than the text size, which
      // ends the loop.
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(at, end - at);
      at = end + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      SeparateLabelKeyword(line);
      // Upper case is applied before the origin comment is put together, so the file, section and
      // page names in it keep their own case.
      if (dialect == kSpice2G) line = Upper(line);
      const bool closesSubckt = StartsWithWord(line, ".ENDS");
      if (StartsWithWord(line, ".SPICE")) {
        // The leading newline makes the replaced line start with something other than a dot. It
        // therefore passes the filter below and is written through the same path as the block's
        // lines.
        line = "\n*** From " + line + " File=" + fileName + " Section=" + (record.Name ? record.Name : "") +
               " Page=" + (page.Name ? page.Name : "");
        ++spiceDepth;
      } else if (StartsWithWord(line, ".ENDSPICE")) {
        AppendExportLine(list, group, "*\n");
        if (spiceDepth > 0) --spiceDepth;
        continue;
      } else if (StartsWithWord(line, ".SUBCKT")) {
        ++subcktDepth;
      }
      const std::size_t first = line.find_first_not_of(" \t");
      const bool dot = first != std::string::npos && line[first] == '.';
      // Inside a block "R1 1 2 1k" and ".INC a.lib" are copied, while ".TRAN 1n 1u" is dropped.
      if (spiceDepth > 0 && subcktDepth == 0 && (!dot || IsDotWord(line, {".INCLUDE", ".INC"}))) {
        AppendVerbatim(list, group, line + "\n");
        copied = true;
      }
      if (closesSubckt && subcktDepth > 0) --subcktDepth;
    }
  }
  if (copied) AppendVerbatim(list, group, "\n");
  return 0;
}

// Copies whole ".SUBCKT" blocks, the part CopyTextPageLines leaves out. `groups` is both input and
// output: called with 5, two copied blocks go to groups 6 and 7 and the caller gets 7 back to
// continue from.
int CopyTextPageSubckts(CThread& context, ExportLineList& list, int instance, int& groups) {
  CCirThread* source = &context;
  if (instance >= 2) {
    if (!context.instances || instance >= context.instanceCount || context.IsMacroChainFlagged(instance)) return 0;
    source = context.instances[instance].macroCircuit;
    if (!source || source->documentKind != kDocSchematic) return 0;
    // Instances of one macro can share a schematic, and only the first of them may give its page
    // blocks, or the netlist would define the same names twice.
    for (int j = 2; j < instance; ++j)
      if (context.instances[j].macroCircuit == source) return 0;
  }
  const int section = std::max(source->GetCurrentSection(), 0);
  if (!source->sections || section >= source->sectionCount) return 0;
  const CircuitSection& record = source->sections[section];
  const std::string fileName = FileNameOf(GetSourceName(source->fileNameIndex));
  // The name is compared with the instances of the whole circuit, not just those of this
  // schematic, because the exported definitions form one netlist.
  const auto writtenByInstance = [&context](const std::string& name) {
    for (int i = 2; context.instances && i < context.instanceCount; ++i)
      if (context.instances[i].name && str_equal_nocase(context.instances[i].name, name)) return true;
    return false;
  };
  bool copied = false;
  for (int p = 0; record.pages && p < record.pageCount; ++p) {
    const CircuitPage& page = record.pages[p];
    if (page.Type != kPageText || !page.Enable) continue;
    const std::string text = CCirThread::GetPageText(page);
    int depth = 0;
    bool skipping = false;
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(at, end - at);
      at = end + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      SeparateLabelKeyword(line);
      if (StartsWithWord(line, ".SUBCKT")) {
        // Only the outermost ".SUBCKT" decides on skipping and opens a group; a nested block
        // follows its parent in both.
        if (depth++ == 0) {
          skipping = writtenByInstance(WordAfter(line, line.find_first_not_of(" \t") + 7));
          if (!skipping) {
            ++groups;
            list.highestGroup = std::max(list.highestGroup, groups);
            AppendVerbatim(list, groups, "*\n");
            AppendVerbatim(list, groups,
                           "*** From File=" + fileName + " Section=" + (record.Name ? record.Name : "") +
                               " Page=" + (page.Name ? page.Name : "") + "\n");
          }
        }
      }
      // Lines outside a block end here, so a stray ".ENDS" cannot take the depth below 0. The
      // closing line of a block still has depth 1 and is copied before the count drops.
      if (depth == 0) continue;
      const bool closes = StartsWithWord(line, ".ENDS");
      if (!skipping) {
        AppendVerbatim(list, groups, line + "\n");
        if (closes) AppendVerbatim(list, groups, "*\n");
        copied = true;
      }
      if (closes) --depth;
    }
  }
  if (copied) AppendVerbatim(list, std::max(instance, 1), "\n");
  return 0;
}

int ExportMacroDefinition(CThread& context, ExportLineList& list, int instance, const SpiceExportOptions& options,
                          const SpiceExportCircuit& circuit) {
  if (!context.instances || instance < 2 || instance >= context.instanceCount) return 0;
  // Raised even when the instance turns out to write nothing, so that groups numbered later cannot
  // collide with an instance's own number.
  list.highestGroup = std::max(list.highestGroup, instance);
  if (context.instances[instance].kind == kRowSubckt) return CopyLibrarySubckt(context, list, instance, options);
  return WriteMacroSubckt(context, list, instance, options, circuit);
}

// Instances start at 2, as 1 is the circuit itself. The protection state is part of the duplicate
// test because a flagged instance writes no block and must not suppress an open one. With a
// flagged "AMP", an open "AMP" and an open "amp", the first two are handled and the third is
// skipped.
int ExportMacroDefinitions(CThread& context, ExportLineList& list, const SpiceExportOptions& options,
                           const SpiceExportCircuit& circuit) {
  for (int i = 2; context.instances && i < context.instanceCount; ++i) {
    const MacroInstance& instance = context.instances[i];
    const char* name = instance.name ? instance.name : "";
    const bool flagged = context.IsMacroChainFlagged(i);
    bool seen = false;
    for (int j = 2; j < i && !seen; ++j) {
      const MacroInstance& earlier = context.instances[j];
      seen = str_equal_nocase(earlier.name ? earlier.name : "", name) && context.IsMacroChainFlagged(j) == flagged;
    }
    if (seen) continue;
    if (const int rc = ExportMacroDefinition(context, list, i, options, circuit)) return rc;
  }
  // Numbering continues after both the instances and the groups already used: with 5 instances and
  // a highest group of 7 it starts from 7, with a highest group of 3 from 4.
  int groups = std::max(list.highestGroup, context.instanceCount - 1);
  return ExportOpAmpModels(context, list, groups, options.SpiceType);
}

}  // namespace orvx

/*
 * Puts model statements into a circuit's text pages, copies pages and whole sections from one
 * circuit to another, and carries the localize options to and from their dialog. An insertion
 * takes its line from PageInsertionLine, and after the text has gone in ShiftTextPlaces moves the
 * records that point below it, so that models, defines, items and subcircuit instances still lead
 * to their own lines. SetInsertionLines before a series of edits and RestoreTextPageScroll after
 * it work as a pair. CopySectionFrom brings over the pages first, then the drawing items and grid
 * texts.
 */
#include "engine/spice_edits/model_insertion.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>

#include "catalog/attribute_names.h"
#include "circuit/attributes.h"
#include "circuit/circuit_services.h"
#include "circuit/drawing_item.h"
#include "circuit/grid_text.h"
#include "circuit/item_copy.h"
#include "circuit/sections.h"
#include "core/errors/result_codes.h"
#include "core/str/str.h"
#include "engine/context/define_table.h"
#include "engine/context/documents.h"
#include "engine/context/run_messages.h"
#include "engine/context/thread.h"
#include "engine/gen/probes.h"
#include "engine/gen/subckt_reader.h"
#include "engine/spice/document_kind.h"
#include "engine/spice/line_services.h"
#include "engine/spice/model_statement.h"
#include "engine/spice/model_text.h"

namespace orvx {
namespace {

std::string PageText(const CircuitPage& page) { return CCirThread::GetPageText(page); }

// The lines of a text, without their line ends; a final line break starts
// one more (empty) line, as an editor counts them.
std::vector<std::string_view> Lines(std::string_view text) {
  // The views point into the caller's text, which must outlive them. "a\r\nb\r\n" gives "a", "b"
  // and an empty line; an empty text gives one empty line, so the result is never empty.
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

bool IsEndLine(std::string_view line) {
  // Accepts ".END" in any case, alone or followed by something other than a letter or digit.
  // ".ENDS" closes a subcircuit and must not be taken for the end of the file, and a word such as
  // ".ENDL" is refused as well.
  if (line.size() < 4 || !str_equal_nocase(line.substr(0, 4), ".end")) return false;
  return line.size() == 4 || (line[4] != 'S' && line[4] != 's' && !std::isalnum(static_cast<unsigned char>(line[4])));
}

// A place that is (or leads to) a line of this page after `line`.
bool MovesWith(const PlaceRecord& place, int sourceIndex, int section, int page, int line) {
  // A negative file index on either side matches any file. The line test is strict, so a record on
  // `line` itself stays where it is.
  return place.placeKind == kModelPlaceText && place.section == section && place.page == page &&
         (sourceIndex < 0 || place.fileIndex < 0 || place.fileIndex == sourceIndex) &&
         PlaceItemNumber(place) > line;
}

// The line number is stored in coded form inside the place's object field, so it is decoded, moved
// and coded again.
void Shift(PlaceRecord& place, int delta) { place.object = PlaceItemWord(PlaceItemNumber(place) + delta); }

std::string FileTitle(const char* path) {
  if (!path || !*path) return {};
  std::string name(path);
  std::replace(name.begin(), name.end(), '\\', '/');
  return std::filesystem::path(name).stem().string();
}

}  // namespace

int PageInsertionLine(CThread& context, int section, int page) {
  const CircuitPage* record = context.GetPage(section, page);
  if (!record) return 0;
  const std::string text = PageText(*record);
  const std::vector<std::string_view> lines = Lines(text);
  // The index of the last line, counted from 0. For "a\r\n" it is 1, the empty line after the
  // break, so new text goes below what is there.
  const int last = static_cast<int>(lines.size()) - 1;
  // In a text circuit the search runs upward and stops at the lowest .END. With the lines "R1 1 0
  // 1k", ".END" and "" the result is 1, and inserted text pushes .END down.
  if (IsTextContext(context))
    for (int i = last; i >= 0; --i)
      if (IsEndLine(str_trim_blanks(lines[static_cast<std::size_t>(i)]))) return i;
  return last;
}

// One row per section and one entry per page; -1 marks a page that is not text, which
// RestoreTextPageScroll skips.
InsertionLines SetInsertionLines(CThread& context) {
  InsertionLines lines(static_cast<std::size_t>(std::max(0, context.sectionCount)));
  for (int s = 0; s < context.sectionCount; ++s) {
    const CircuitSection& section = context.sections[s];
    for (int p = 0; p < section.pageCount; ++p)
      lines[static_cast<std::size_t>(s)].push_back(section.pages[p].Type == kPageText ? PageInsertionLine(context, s, p)
                                                                                      : -1);
  }
  return lines;
}

void RestoreTextPageScroll(CThread& context, const InsertionLines& remembered) {
  // Both counts limit the loops, because sections and pages may have been added since the lines
  // were remembered.
  for (int s = 0; s < context.sectionCount && s < static_cast<int>(remembered.size()); ++s) {
    const std::vector<int>& pages = remembered[static_cast<std::size_t>(s)];
    for (int p = 0; p < context.sections[s].pageCount && p < static_cast<int>(pages.size()); ++p) {
      CircuitPage& page = context.sections[s].pages[p];
      const int before = pages[static_cast<std::size_t>(p)];
      if (before < 0 || page.Type != kPageText || !page.textWindow) continue;
      // A changed insertion line shows that the page grew or shrank. The page is then scrolled to
      // the old line, and pages with the same line keep their position.
      if (PageInsertionLine(context, s, p) != before) page.textWindow->ScrollToLine(before);
    }
  }
}

void InsertModelText(CThread& context, int section, std::string_view modelName, int modelType, DrawingItem* part) {
  (void)part;
  // The name ends at the first space: "NPN1 X" gives "NPN1". Without a space the whole text is the
  // name.
  const std::string name(modelName.substr(0, modelName.find(' ')));
  const int page = context.FindModelsPage(section);
  CircuitPage* record = page >= 0 ? context.GetPage(section, page) : nullptr;
  if (!record || !record->textWindow) return;
  ModelTextSource source;
  const std::string statement = FormatModelText(context, 1, modelType, name, true, {}, &source);
  // A protected model is not written out as readable text, and an empty statement means there is
  // nothing to insert.
  if (source.isProtected || statement.empty()) return;
  if (IsSchematicContext(context) && ShowModelPageSetting() && CurrentModelTextHooks().showPage)
    CurrentModelTextHooks().showPage(context, section, page);

  CTxtEdit* editor = record->textWindow;
  // A last line without its line break would take the text after it.
  const std::string body = editor->GetText();
  if (!body.empty() && body.back() != '\n') InsertTextLine(context, section, page, 1 << 30, "\r\n", 0);
  // Read after the missing line break was added, since that break changes the number of the last
  // line.
  const int at = PageInsertionLine(context, section, page);
  const bool redraw = editor->Redraw();
  editor->SetRedraw(false);
  int line = at;
  const auto insert = [&](const std::string& text) {
    InsertTextLine(context, section, page, line, text, kInsertWithLineEnd);
    const int added = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    ShiftTextPlaces(context, context.fileNameIndex, section, page, line - 1, added, -1, 0);
    line += added;
  };
  if (source.index < 0) insert(kDefaultModelComment);
  if (!source.fileName.empty()) insert("*** From file " + source.fileName);
  if (!source.comment.empty()) insert("*** " + source.comment);
  // Taken after the comment lines, so the place recorded below leads to the statement and not to
  // the comments above it.
  const int statementLine = line;
  insert(statement);
  // Puts back the redraw state found earlier, so a caller that had switched drawing off keeps it
  // off.
  editor->SetRedraw(redraw);
  if (context.ownerDocument) context.ownerDocument->SetChanged();

  SourcePos place;
  InitTextPlace(&place, kModelPlaceText, 1, statementLine, section, page, context.fileNameIndex);
  ModelList& list = CurrentModelList(context);
  // A model not yet listed at the top level is read from the inserted statement into the list. One
  // that is listed keeps its parameters and only has its place moved to the new text.
  const int known = list.FindLevelType(modelType, 1, name);
  if (known < 0) {
    int entry = -1;
    ReadModelStatement(context, context.definitionsRow, statement, place, 0, &entry);
  } else {
    list.entries[static_cast<std::size_t>(known)].place = place;
  }
}

void ShiftTextPlaces(CThread& context, int sourceIndex, int section, int page, int line, int lineDelta,
                     long long position, long long positionDelta) {
  // Call this once for each edit, with the same deltas as the text change, because the shifts add
  // up. A change that keeps the number of lines skips this block but can still move byte positions
  // below.
  if (lineDelta != 0) {
    for (ModelListEntry& entry : CurrentModelList(context).entries)
      if (MovesWith(entry.place, sourceIndex, section, page, line)) Shift(entry.place, lineDelta);
    if (context.definitions)
      for (std::vector<DefineEntry>& row : context.definitions->rows)
        for (DefineEntry& entry : row)
          if (MovesWith(entry.place, sourceIndex, section, page, line)) Shift(entry.place, lineDelta);
    for (CNode* n = context.items.head; n; n = n->next) {
      auto* item = static_cast<DrawingItem*>(n);
      if (MovesWith(item->place, sourceIndex, section, page, line)) Shift(item->place, lineDelta);
    }
    for (CNode* n = context.gridTexts.head; n; n = n->next) {
      auto* text = static_cast<GridTextItem*>(n);
      if (MovesWith(text->place, sourceIndex, section, page, line)) Shift(text->place, lineDelta);
    }
  }
  if (lineDelta == 0 && positionDelta == 0) return;
  // Instances carry a line and two byte offsets. A negative position leaves both offsets alone,
  // which is how callers that know only the line use it.
  for (SubcktInstanceRecord& instance : context.subcktReader.instances) {
    if (instance.section != section || instance.page != page) continue;
    if (instance.firstLine > line) instance.firstLine += lineDelta;
    // The comparison is strict, so a definition replaced at `position` keeps its header offset
    // while its end moves with the new size.
    if (position >= 0 && instance.headerPosition > position) instance.headerPosition += positionDelta;
    if (position >= 0 && instance.endPosition > position) instance.endPosition += positionDelta;
  }
}

int CopyPageFrom(CThread& context, int section, CCirThread& other, int otherSection, int page) {
  const CircuitPage* source = other.GetPage(otherSection, page);
  if (!source) return kErrAlreadyReported;
  // The new page may get another index than the source page had, so the target is fetched by the
  // index AddPage returns.
  const int index = context.AddPage(section, source->Type, source->GetName(), false);
  if (index < 0) return kErrOutOfMemory;
  CircuitPage* target = context.GetPage(section, index);
  if (const int r = target->CopySettings(*source)) return r;
  if ((source->Type == kPageText || source->Type == kPageInfo) && target->textWindow)
    target->textWindow->SetText(PageText(*source));
  return 0;
}

int CopySectionFrom(CThread& context, int section, CCirThread& other, int otherSection, bool renameMacroFiles) {
  const CircuitSection* from = other.GetSection(otherSection);
  CircuitSection* to = context.GetSection(section);
  if (!from || !to) return kErrAlreadyReported;
  int result = 0;
  // The first error ends the loop, and pages already copied stay in the target section.
  for (int p = 0; p < from->pageCount && result == 0; ++p)
    if (from->pages[p].Type != kPageInfo) result = CopyPageFrom(context, section, other, otherSection, p);
  if (result == 0 && from->pageCount == 0) {
    // The section's page layout: its remembered pages and the tab rows.
    to->textPage = from->textPage;
    to->schematicPage = from->schematicPage;
    std::copy(std::begin(from->FirstTab), std::end(from->FirstTab), std::begin(to->FirstTab));
    std::copy(std::begin(from->CurrentPage), std::end(from->CurrentPage), std::begin(to->CurrentPage));
    std::copy(std::begin(from->TabSize), std::end(from->TabSize), std::begin(to->TabSize));
  }
  // The panes are refreshed before the error is returned, so they also show the pages of a partial
  // copy.
  if (context.ownerDocument) context.ownerDocument->RefreshTextPanes(section);
  if (result) return result;

  for (CNode* n = other.items.head; n; n = n->next) {
    const auto* item = static_cast<const DrawingItem*>(n);
    if (item->place.section != otherSection) continue;
    DrawingItem* copy = CopyDrawingItem(context, *item, 1);
    if (!copy) return kErrOutOfMemory;
    // The copy still carries the source's section number until it is set here.
    copy->place.section = section;
    if (renameMacroFiles && copy->kind == kItemComponent &&
        other.GetEffectiveType(static_cast<const ComponentItem*>(item)) == kTypeMacro) {
      const std::string title = FileTitle(GetAttributeText(copy, kAttrFile));
      // A path in FILE is cut down to its title, the name LocalizeMacro gives the main section of
      // a macro. An empty title leaves FILE as it was.
      if (!title.empty() && !context.SetAttribute(copy, kAttrFile, title.c_str(), false)) return kErrOutOfMemory;
    }
  }
  for (CNode* n = other.gridTexts.head; n; n = n->next) {
    const auto* text = static_cast<const GridTextItem*>(n);
    if (text->place.section != otherSection) continue;
    GridTextItem* copy = CopyGridText(context, *text, 1);
    if (!copy) return kErrOutOfMemory;
    copy->place.section = section;
  }
  return 0;
}

// One set of options for the whole process. The reference is writable, and Localize stores the
// confirmed options through it.
LocalizeOptions& LocalizeSettings() {
  static LocalizeOptions options;
  return options;
}

void FillLocalizeDialog(const LocalizeOptions& options, bool haveSelection, bool selectedOnly,
                        LocalizeDialogState& state) {
  // A mode other than replace shows as keep, so exactly one of the two buttons is checked.
  state.Check(kLocalizeKeepExisting, options.LocalizeMode != kLocalizeReplaceExisting);
  state.Check(kLocalizeReplaceExisting, options.LocalizeMode == kLocalizeReplaceExisting);
  state.Check(16601, options.LocalizeModels);
  state.Check(16602, options.LocalizeSubcircuits);
  state.Check(16606, options.LocalizeMacros);
  // The selection box is checked only when there is a selection to apply it to, and is disabled
  // otherwise.
  state.Check(16605, haveSelection && selectedOnly);
  state.selectedEnabled = haveSelection;
}

void ReadLocalizeDialog(const LocalizeDialogState& state, LocalizeOptions& options, bool* selectedOnly) {
  // The replace button alone decides the mode; when it is off the mode is keep, whatever the other
  // button says.
  options.LocalizeMode = state.Checked(kLocalizeReplaceExisting) ? kLocalizeReplaceExisting : kLocalizeKeepExisting;
  options.LocalizeModels = state.Checked(16601);
  options.LocalizeSubcircuits = state.Checked(16602);
  options.LocalizeMacros = state.Checked(16606);
  // A disabled box reads as false even if it is checked. The caller may pass null when it has no
  // use for the answer.
  if (selectedOnly) *selectedOnly = state.selectedEnabled && state.Checked(16605);
}

}  // namespace orvx

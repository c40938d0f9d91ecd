/*
 * Turns a click on a circuit part or grid text, or a line of a text, into a help topic, a link or
 * the window that shows a definition. The Info paths reduce their input to a statement or an
 * attribute, look the name up and end in a few openers that find the file, open its document and
 * select the line. InfoGeneration brackets the lookup: its constructor generates the active
 * section and its destructor resets it, so it has to outlive the search. While a run is on nothing
 * is generated, and an X line or a macro or subcircuit part of a schematic switches the shown
 * level instead.
 */
#include "desktop/windows/documents/item_navigation.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "catalog/component_type.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/cir_view.h"
#include "circuit/circuit_services.h"
#include "circuit/drawing_item.h"
#include "circuit/grid_text.h"
#include "circuit/sections.h"
#include "core/errors/fp_guard.h"
#include "core/errors/math_error.h"
#include "core/files/document_links.h"
#include "core/files/file_search.h"
#include "core/files/search_paths.h"
#include "core/lists/doc_list.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/source_names/source_names.h"
#include "core/str/str.h"
#include "engine/context/define_table.h"
#include "engine/context/thread.h"
#include "engine/gen/dot_commands.h"
#include "engine/gen/generate.h"
#include "engine/gen/model_library_services.h"
#include "engine/gen/subckt_reader.h"
#include "engine/spice/model_statement.h"
#include "engine/spice/subckt_source.h"
#include "plots/waveforms/wav_writer.h"
#include "schematic/circuit_input.h"
#include "schematic/ctwindow/txtedit/text_buffer.h"
#include "schematic/ctwindow/txtedit/text_page_editor.h"
#include "tools/models/model_library.h"
#include "shell/documents/document_windows.h"
#include "shell/documents/schematic_run.h"
#include "shell/prefs/preference_options.h"
#include "shell/main_window/help_links.h"
#include "desktop/windows/documents/text_view.h"

namespace orvx {
namespace {

// The static casts are not checked at run time, so the kind tests must come first. A part without
// a definition counts as no part, which lets the callers read part->definition without a test of
// their own.
const ComponentItem* PartOf(const ViewHit& hit) {
  if (hit.kind != 1 || !hit.object) return nullptr;
  const auto* item = static_cast<const DrawingItem*>(hit.object);
  if (item->kind != kItemComponent) return nullptr;
  const auto* part = static_cast<const ComponentItem*>(item);
  return part->definition ? part : nullptr;
}

const GridTextItem* GridTextOf(const ViewHit& hit) {
  return hit.kind == 2 && hit.object ? static_cast<const GridTextItem*>(hit.object) : nullptr;
}

// A null text becomes an empty string, since building a std::string from a null pointer is
// undefined.
std::string TextOf(const GridTextItem& text) { return text.block.text ? text.block.text : ""; }

// The size test comes first because front() and back() are undefined on an empty string; it also
// leaves a lone quote as it is. "ABC" in quotes comes back as ABC.
std::string Attribute(const DrawingItem* part, const char* name) {
  std::string value = GetAttributeText(part, LookupAttributeIndex(name));
  // Names in quotes are the names without them.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    value = value.substr(1, value.size() - 2);
  return value;
}

// The text of the part a web search is made for.
std::string PartSearchText(const ComponentItem& part) {
  // The attribute that names the part depends on its type, and digital parts use TIMING MODEL
  // unless their model type is 18 or 19. FindGeneratedModel makes the same choice for its lookup,
  // so the two have to stay in step.
  const int type = part.definition->type;
  const ComponentTypeEntry& row = ComponentTypeRow(type);
  std::string text = type == kRowSubckt  ? Attribute(&part, "NAME")
                     : type == kRowMacro ? Attribute(&part, "FILE")
                     : row.digitalKind == 1 && row.modelType != 18 && row.modelType != 19
                         ? Attribute(&part, "TIMING MODEL")
                         : Attribute(&part, "MODEL");
  // With the attribute empty the type's own name stands in. OpenItemDefinition also uses this text
  // as the name to look up when it has no generated context.
  return text.empty() ? std::string(row.name) : text;
}

// A dot counts as an extension only after the last slash: "data" with "USR" gives "data.USR",
// "data.txt" stays, and "a.b/data" gives "a.b/data.USR".
std::string WithExtension(std::string name, const char* extension) {
  const std::size_t slash = name.find_last_of('/');
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    name += std::string(".") + extension;
  return name;
}

// The search works on a copy, so the message can still name the file as it was asked for.
void OpenTextFile(const std::string& name, int folderKind) {
  std::string path = name;
  if (FindFileInPaths(path, folderKind) != 0) {
    ReportMessage(nullptr, 0, "PE", kMsgSubcircuitNotFound, name.c_str());
    return;
  }
  OpenDocumentOfKind(path, kKindSpiceText);
}

// A model library: a binary one in its library window, any other as text.
void OpenModelLibrary(const std::string& name) {
  // The test for a binary library is made on the path after the search, not on the bare name,
  // because that is the file the window will open.
  std::string path = name;
  if (FindFileInPaths(path, kPathLibrary) != 0) {
    ReportMessage(nullptr, 0, "PE", kMsgSubcircuitNotFound, name.c_str());
    return;
  }
  if (!IsBinaryModelLibrary(path)) {
    OpenDocumentOfKind(path, kKindSpiceText);
    return;
  }
  // Its records are no text: it shows in its library window (a file that
  // cannot be read has been reported by the window's opening).
  OpenDocumentOfKind(path, kKindModelLibrary);
}

void SelectLine(CMDIView* view, int line) {
  auto* text = dynamic_cast<CTxtView*>(view);
  TextPageEditor* editor = text ? text->CurrentEditor() : nullptr;
  if (!editor || line < 1) return;
  TextBuffer& buffer = editor->buffer;
  const std::int64_t start = buffer.LineIndex(line - 1);
  editor->SetSelection(start, start + buffer.LineLength(start));
}

// The statement of a line: continuation lines ("+") after it joined, and
// the line it continues when it is one.
std::string StatementAt(TextBuffer& buffer, int line) {
  // LineLength takes a character position, not a line number, hence the start. Line ends are cut
  // off so that a blank line reads as empty and the joined statement holds no breaks.
  auto lineText = [&buffer](int n) {
    const std::int64_t start = buffer.LineIndex(n);
    const std::string_view all = buffer.Text();
    std::string_view text =
        all.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(buffer.LineLength(start)));
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
    return std::string(text);
  };
  // The walk goes back over "+" lines to the statement's first line, then forward until a line
  // that is blank or has no "+". With "M1 1 2 3", "+ L=1u" and "+ W=2u", each of the three lines
  // yields "M1 1 2 3  L=1u  W=2u": the "+" goes and a space is put in its place. The caller has
  // checked that the line is within the buffer.
  const int count = buffer.GetLineCount();
  int first = line;
  while (first > 0 && !lineText(first).empty() && lineText(first)[0] == '+') --first;
  std::string statement = lineText(first);
  for (int n = first + 1; n < count; ++n) {
    const std::string next = lineText(n);
    if (next.empty() || next[0] != '+') break;
    statement += " " + next.substr(1);
  }
  return statement;
}

}  // namespace

// OpenItemLink sends both part and grid text links through here, so the check stands before
// ShellOpen for each of them. A refusal is reported with the reason that LinkMayBeOpened gave.
void OpenCheckedLink(const std::string& link) {
  std::string why;
  if (!LinkMayBeOpened(link, &why)) {
    ReportText(nullptr, 0, "The link \"%s\" was not opened: %s.", link.c_str(), why.c_str());
    return;
  }
  ShellOpen(link);
}

void ShowItemHelp(const ViewHit& hit) {
  if (const ComponentItem* part = PartOf(hit)) {
    // A topic of 0 means the type has no help. The return below is taken either way, so a part is
    // not tried as a grid text.
    const int topic = ComponentTypeRow(part->definition->type).helpId;
    if (topic) Services::Help().ShowHelpContext(topic);
    return;
  }
  if (const GridTextItem* text = GridTextOf(hit)) {
    const std::string line = TextOf(*text);
    // The dot has to be the very first character; a text that starts with a space or is empty
    // shows no help.
    if (!line.empty() && line[0] == '.') ShowDotCommandHelp(line, kHelpSchematicDocument);
  }
}

void OpenItemLink(const ViewHit& hit) {
  std::string link;
  if (const ComponentItem* part = PartOf(hit)) {
    // A link in the part's definition wins. Without one the address is built from the preferred
    // search link and the text that names the part.
    link = !part->definition->link.empty()
               ? ResolveLinkTarget(part->definition->link)
               : BuildWebSearchUrl(Preferences().defaultFileLink, PartSearchText(*part));
  } else if (const GridTextItem* text = GridTextOf(hit)) {
    if (text->flags & 1) return;  // its link option is off
    link = ResolveLinkTarget(TextOf(*text));
  }
  // The link is still empty when the click hit neither a part nor a grid text, and then nothing is
  // opened or reported.
  if (!link.empty()) OpenCheckedLink(link);
}

void OpenFileAtDefinition(const std::string& file, int line) {
  std::string path = file;
  if (FindFileInPaths(path, kPathLibrary) != 0) {
    ReportMessage(nullptr, 0, "PE", kMsgSubcircuitNotFound, file.c_str());
    return;
  }
  // The file name decides the window kind. SelectLine then acts only if the window that opened has
  // a text view.
  CMDIView* view = OpenDocumentOfKind(path, IsCircuitFileName(path) ? kKindCircuit : kKindSpiceText);
  SelectLine(view, line);
}

// text and ownFile matter to the subcircuit case alone; the callers that start from a schematic
// pass them empty, having searched the circuit's own pages themselves where that applies.
void OpenInfoTarget(const InfoTarget& target, const std::string& text, const std::string& ownFile) {
  switch (target.kind) {
    case InfoTarget::kLibrary:
      OpenModelLibrary(target.name);
      return;
    case InfoTarget::kInclude:
      OpenTextFile(target.name, kPathLibrary);
      return;
    case InfoTarget::kMacro: {
      // FindMacroFile fills this with what it looked for, so the message can name that and not
      // just the macro.
      std::string tried;
      const std::string file = FindMacroFile(target.name, &tried);
      if (file.empty()) {
        ReportMessage(nullptr, 0, "PE", kMsgSubcircuitNotFound, tried.c_str());
        return;
      }
      OpenDocumentOfKind(file, kKindCircuit);
      return;
    }
    case InfoTarget::kSubcircuit: {
      DefinitionPlace place;
      // The search covers the given text along with what it can reach, and place.file tells which
      // file the definition was found in.
      if (!FindSubcircuitDefinition(text, ownFile, target.name, place)) {
        ReportMessage(nullptr, 0, "PE", kMsgSubcircuitNotFound, target.name.c_str());
        return;
      }
      if (place.file == ownFile) {
        // The text's own definition: its line in the window already open.
        std::string path = ownFile;
        SelectLine(OpenDocumentOfKind(path, kKindSpiceText), place.line);
        return;
      }
      // A definition in another file goes through the folder search, while one in the own text was
      // opened above by its path as it stands.
      OpenFileAtDefinition(place.file, place.line);
      return;
    }
    // An instance target ends here without a word: InfoFromCircuitTextLine handles that kind
    // before it gets this far, and TextLineInstance reports it to its caller.
    default:
      return;
  }
}

namespace {

// The section Info is on made ready as a run would make it, so the
// definitions it reaches are known. A schematic is read by its run
// document's context as it is now; a text by its own context. What that
// generation made goes again at the end. Nothing is generated while a run
// is on.
class InfoGeneration {
 public:
  // With no document or during a run both pointers stay null. Context() is then null and Failed()
  // false, so the callers go on without generated definitions and are not stopped by an error.
  InfoGeneration(CCirDoc* document, DrawingItem* part, int mode) {
    if (!document || ViewHost().RunInProgress()) return;
    run_ = SchematicRunDocumentOf(*document);
    CThread* context = run_ ? GetDocThread(run_) : nullptr;
    if (!context || run_->Busy()) {
      // A busy run document must not be touched, so run_ is dropped again and the destructor finds
      // nothing to reset.
      run_ = nullptr;
      return;
    }
    // context_ is set before the schematic is taken: if that or the generation fails, Failed() is
    // true and the destructor still resets what was begun.
    context_ = context;
    if (run_->TakeSchematic() != 0) return;
    // A negative index, which stands for no active section, becomes section 0.
    const int section = std::max(document->circuit.GetActiveSectionIndex(), 0);
    generated_ = GenerateSection(*context, section, part, mode) == 0;
  }
  // run_ stays null for a text, so the destructor resets the context and does nothing more.
  explicit InfoGeneration(CThread* text) {
    if (!text || ViewHost().RunInProgress()) return;
    context_ = text;
    generated_ = GenerateSection(*text, std::max(text->GetActiveSectionIndex(), 0), nullptr, 1) == 0;
  }
  ~InfoGeneration() {
    // A failed generation is reset as well, because the test is on context_ and not on generated_.
    if (!context_) return;
    ResetGenerated(*context_, 0);
    if (run_) run_->ForgetBorrowedLists();
  }
  // A copy would reset the same context a second time, so copying is ruled out.
  InfoGeneration(const InfoGeneration&) = delete;
  InfoGeneration& operator=(const InfoGeneration&) = delete;
  // The generated context; null when there is none.
  CThread* Context() const { return generated_ ? context_ : nullptr; }
  // Generation was tried and failed (it reported why).
  bool Failed() const { return context_ && !generated_; }

 private:
  // Neither pointer is owned: the destructor resets the context but deletes nothing.
  CSchematicRunDoc* run_ = nullptr;
  CThread* context_ = nullptr;
  bool generated_ = false;
};

// Info on one statement: inside the floating-point guard, with the
// statement's section generated first (a failure ends it there) and its
// defined names expanded; a failure is shown in an error box, never passed
// on.
void InfoOnStatement(CMDIView* view, const InfoGeneration& generation, std::string_view statement, bool xcall,
                     const std::string& text, const std::string& ownFile) {
  // Expansion and opening both run inside the try block, so an exception from either ends in the
  // error box below.
  MathGuardScope guard;
  try {
    if (generation.Failed()) return;
    std::string expanded(statement);
    // Without a context or a define table the statement is used as written. The same holds when
    // Substitute fails or gives nothing, so there is still a statement to look at.
    if (CThread* context = generation.Context(); context && context->definitions) {
      std::string out;
      if (context->definitions->Substitute(out, 1, statement, 0, 18, 0, nullptr, -1) == 0 && !out.empty())
        expanded = std::move(out);
    }
    OpenInfoTarget(InfoStatementTarget(expanded, xcall, ViewHost().RunInProgress()), text, ownFile);
  } catch (std::exception& e) {
    AppendErrorStack(e, "CThread::InfoTextStr");
    std::string message, format;
    GetExceptionText(message, e);
    // The text is shown as it is: a '%' in it is no format directive.
    for (char c : message) format += c == '%' ? std::string("%%") : std::string(1, c);
    ReportMessage(nullptr, 0, "dBF", view, "Error", format.c_str());
  }
}

}  // namespace

// line is 0-based, and one outside the buffer is ignored.
void InfoFromTextLine(CThread* context, TextBuffer& buffer, int line, const std::string& ownFile) {
  if (line < 0 || line >= buffer.GetLineCount()) return;
  const std::string statement = StatementAt(buffer, line);
  // This object has to live until InfoOnStatement has returned, because its destructor resets the
  // context in which the names are expanded.
  InfoGeneration generation(context);
  InfoOnStatement(nullptr, generation, statement, true, std::string(buffer.Text()), ownFile);
}

// The three results differ for the caller: -1 for a line that is no such call, 0 for a call
// without a matching instance, and otherwise an index from 2 up.
int TextLineInstance(const CThread* context, TextBuffer& buffer, int line, int shownLevel) {
  if (line < 0 || line >= buffer.GetLineCount()) return -1;
  const InfoTarget target = InfoStatementTarget(StatementAt(buffer, line), true, ViewHost().RunInProgress());
  if (target.kind != InfoTarget::kInstance) return -1;
  if (!context || !context->instances) return 0;
  std::string name = target.name;
  // Instances below the top level carry the path of their callers in their names. With level 3
  // shown and named "X1", the call "X2" is looked up as "X1.X2"; at level 1 it stays "X2".
  if (shownLevel > 1 && shownLevel < context->instanceCount && context->instances[shownLevel].name)
    name = std::string(context->instances[shownLevel].name) + "." + name;
  for (int i = 2; i < context->instanceCount; ++i)
    if (context->instances[i].name && str_equal_nocase(context->instances[i].name, name)) return i;
  return 0;
}

std::optional<TextInstanceLevel> TextInstance(const CThread* context, int level) {
  // Levels start at 2, as level 1 is the top level and no subcircuit instance.
  if (!context || !context->instances || level < 2 || level >= context->instanceCount ||
      !context->instances[level].name)
    return std::nullopt;
  const MacroInstance& instance = context->instances[level];
  TextInstanceLevel out;
  out.name = instance.name;
  const char* source = GetSourceName(instance.sourceIndex);
  out.source = source ? source : "";
  const SubcktReaderState& reader = context->subcktReader;
  const auto index = static_cast<std::size_t>(level);
  // The reader's records have their own length, hence the second range check. The texts are
  // compared by pointer, so a file that merely has the same content as the text of the run does
  // not count as that text.
  if (index < reader.instances.size() && reader.instances[index].text &&
      reader.instances[index].text == reader.topLevelText)
    out.headerLine = reader.instances[index].firstLine;
  // An owner outside any subcircuit leaves parent at its default of 1, the top level.
  if (instance.owner && instance.owner->place.macroInstance > 1) out.parent = instance.owner->place.macroInstance;
  return out;
}

// The cast gives null for a null source as well as for a circuit that is no CThread. The text is
// copied out, so it does not depend on the reader's records afterwards; on false it is left
// unchanged.
bool InstanceDefinitionText(const CCirThread* source, int level, std::string& text) {
  const auto* context = dynamic_cast<const CThread*>(source);
  if (!context || level < 2) return false;
  const auto& records = context->subcktReader.instances;
  const auto index = static_cast<std::size_t>(level);
  if (index >= records.size() || !records[index].text) return false;
  text = *records[index].text;
  return true;
}

// This conversion needs the full class, which the header only declares by name; callers that
// include just the header get the base pointer through here.
CCirThread* ContextCircuit(CThread* context) { return context; }

unsigned TextLevelReleases(const CThread* context) { return context ? LevelReleaseCount(context) : 0; }

// The text is taken from each page's window, so it is what the editor holds now and not what the
// file on disk says. A line of 0 means not found, which works because lines count from 1. The
// first match wins, and out is untouched when there is none.
bool FindCircuitTextDefinition(const CCirThread& circuit, const std::string& name,
                               CircuitTextDefinition& out) {
  if (name.empty()) return false;
  for (int s = 0; s < circuit.GetSectionCount(); ++s)
    for (int p = 0; p < circuit.GetPageCount(s); ++p) {
      const CircuitPage* page = circuit.GetPage(s, p);
      if (!page || !IsTextPageType(page->Type) || !page->textWindow) continue;
      if (const int line = DefinitionLineInText(page->textWindow->GetText(), name)) {
        out = {s, p, line};
        return true;
      }
    }
  return false;
}

namespace {

// Shows a definition found in the circuit's own pages: the page selected in
// the circuit window and the definition's line selected in its editor.
void ShowCircuitTextDefinition(CCirDoc& document, const CircuitTextDefinition& place) {
  CCirThread& circuit = document.circuit;
  // The page is selected first, so that the editor focused below belongs to the page on show.
  if (circuit.view) circuit.view->SelectPage(place.section, place.page);
  CircuitPage* page = circuit.GetPage(place.section, place.page);
  if (!page || !page->textWindow) return;
  CTxtEdit& editor = *page->textWindow;
  const std::string text = editor.GetText();
  std::size_t start = 0;
  for (int line = 1; line < place.line && start != std::string::npos; ++line) {
    start = text.find('\n', start);
    if (start != std::string::npos) ++start;
  }
  // The text has fewer lines than the place says: the page stays shown without a selection.
  if (start == std::string::npos) return;
  std::size_t end = text.find('\n', start);
  if (end == std::string::npos) end = text.size();
  if (end > start && text[end - 1] == '\r') --end;
  editor.Focus();
  editor.SetSelection(static_cast<std::int64_t>(start), static_cast<std::int64_t>(end));
}

}  // namespace

namespace {

// A section of the circuit named like the macro: its schematic page shown.
bool ShowNamedSection(CCirDoc& document, const std::string& name) {
  CCirThread& circuit = document.circuit;
  for (int s = 0; s < circuit.GetSectionCount(); ++s) {
    const CircuitSection* section = circuit.GetSection(s);
    if (!section || !section->Name || !str_equal_nocase(section->Name, name)) continue;
    if (circuit.view) {
      // A schematic page number outside the section falls back to page 0.
      const int page = section->schematicPage >= 0 && section->schematicPage < section->pageCount
                           ? section->schematicPage
                           : 0;
      circuit.view->SelectPage(s, page);
    }
    // A match counts even when there is no view to show it in, so the caller does not go on to
    // look for a macro file.
    return true;
  }
  return false;
}

// Brings the part into view on its page.
void ShowItemInView(CCirDoc* document, const DrawingItem* item) {
  // This scrolls the pane in focus but selects no page; a caller whose item may be on another page
  // has to select that page first, as ShowModelPlace does.
  CCirView* view = document ? document->circuit.view : nullptr;
  if (!view || !item) return;
  view->ScrollToItem(view->GetFocusPane(), item);
  view->Repaint();
}

// The model a part names, among the generated definitions (the circuit's
// own, then its libraries').
ModelPlaceShown FindGeneratedModel(CThread& context, const ComponentItem& part) {
  ModelPlaceShown found;
  const ComponentTypeEntry& row = ComponentTypeRow(part.definition->type);
  // Types with a negative model type have no model, and kNone tells the caller so.
  if (row.modelType < 0) return found;
  const std::string name = row.digitalKind == 1 && row.modelType != 18 && row.modelType != 19
                               ? Attribute(&part, "TIMING MODEL")
                               : Attribute(&part, "MODEL");
  const int index = FindModelEntry(context, row.modelType, 1, name, nullptr);
  const ModelList& list = CurrentModelList(context);
  // A model that is not found gives an index outside the list, so both ends are checked before the
  // entry is read.
  if (index < 0 || index >= list.Count()) return found;
  return ModelPlaceOf(list.entries[static_cast<std::size_t>(index)].place);
}

}  // namespace

ModelPlaceShown ModelPlaceOf(const PlaceRecord& place) {
  ModelPlaceShown shown;
  shown.section = place.section;
  shown.page = place.page;
  // A negative file index leaves the file name empty, which ShowModelPlace takes to mean the
  // circuit's own pages.
  const char* source = place.fileIndex >= 0 ? GetSourceName(place.fileIndex) : nullptr;
  if (source) shown.file = source;
  switch (place.placeKind) {
    case kPlaceTextLine:
      shown.kind = ModelPlaceShown::kTextLine;
      shown.line = static_cast<int>(PlaceItemNumber(place));
      break;
    case kModelPlaceLibrary:
      shown.kind = ModelPlaceShown::kLibrary;
      break;
    case kPlaceGridText:
      shown.kind = ModelPlaceShown::kGridText;
      // The pointer is borrowed from the place record, so the result should be used before the
      // drawing changes.
      shown.item = place.object;
      break;
    default:  // a part's own attribute
      shown.kind = ModelPlaceShown::kNone;
      break;
  }
  return shown;
}

void ShowModelPlace(CCirDoc* document, const ModelPlaceShown& place) {
  switch (place.kind) {
    case ModelPlaceShown::kTextLine:
      // A line of the circuit's own Text pages is shown in its window, a
      // line of a library or included file in that file's.
      if (document && (place.file.empty() || place.file == document->pathName)) {
        ShowCircuitTextDefinition(*document, {place.section, place.page, place.line});
        return;
      }
      OpenFileAtDefinition(place.file, place.line);
      return;
    case ModelPlaceShown::kLibrary:
      OpenModelLibrary(place.file);
      return;
    case ModelPlaceShown::kGridText:
      if (document && document->circuit.view) {
        // The page comes first, because ShowItemInView scrolls whatever the pane in focus shows.
        document->circuit.view->SelectPage(place.section, place.page);
        ShowItemInView(document, static_cast<const DrawingItem*>(place.item));
      }
      return;
    default:
      return;
  }
}

namespace {

// An X line's instance while a run is on: its name, under the shown
// level's own name unless the top level is shown, among the run's
// instances; the first one of that name is shown.
void ShowNamedInstanceLevel(CCirDoc& document, const std::string& word) {
  CCirView* view = document.circuit.view;
  CSchematicRunDoc* run = ExistingSchematicRunDocument(document);
  CCirThread* context = run ? run->RunCircuit() : nullptr;
  if (!view || !context || !context->instances) return;
  // The prefix comes from the circuit whose level is on show, while the search below runs over the
  // run's own instances. With "X1" shown, the word "X2" is looked for as "X1.X2".
  const CCirThread& named = view->LevelSource() ? *view->LevelSource() : document.circuit;
  std::string name = word;
  if (view->level > 1 && view->level < named.instanceCount && named.instances && named.instances[view->level].name)
    name = std::string(named.instances[view->level].name) + "." + word;
  for (int i = 2; i < context->instanceCount; ++i)
    if (context->instances[i].name && str_equal_nocase(context->instances[i].name, name)) {
      view->ShowSourceLevel(context, i);
      return;
    }
}

}  // namespace

void InfoFromCircuitTextLine(CCirDoc& document, TextBuffer& buffer, int line) {
  if (line < 0 || line >= buffer.GetLineCount()) return;
  const std::string statement = StatementAt(buffer, line);
  // The target is worked out before anything is generated, since an instance of a run needs no
  // generated section.
  const InfoTarget target = InfoStatementTarget(statement, true, ViewHost().RunInProgress());
  if (target.kind == InfoTarget::kInstance) {
    ShowNamedInstanceLevel(document, target.name);
    return;
  }
  // Each return below runs the destructor, so the section is reset whichever way the search ends.
  InfoGeneration generation(&document, nullptr, 1);
  if (target.kind == InfoTarget::kSubcircuit) {
    CircuitTextDefinition own;
    if (FindCircuitTextDefinition(document.circuit, target.name, own)) {
      ShowCircuitTextDefinition(document, own);
      return;
    }
    // The libraries can only be searched with a generated context. Without one, or with no file
    // path in the result, the name is reported as not found.
    SubcktPlace place;
    if (CThread* context = generation.Context();
        context && FindSubcktSource(ContextLibraries(*context), {}, target.name, place) == 0 && !place.path.empty()) {
      OpenFileAtDefinition(place.path, place.line);
      return;
    }
    ReportMessage(nullptr, 0, "PE", kMsgSubcircuitNotFound, target.name.c_str());
    return;
  }
  InfoOnStatement(document.view, generation, statement, true, {}, {});
}

// A grid text is handled as a statement, a part by its type. The cases of the switch either finish
// the work and return or leave a target, which the last line opens.
void OpenItemDefinition(CCirDoc* document, const ViewHit& hit) {
  if (const GridTextItem* text = GridTextOf(hit)) {
    InfoGeneration generation(document, nullptr, 1);
    InfoOnStatement(document ? document->view : nullptr, generation, TextOf(*text), false, {}, {});
    return;
  }
  const ComponentItem* part = PartOf(hit);
  if (!part) return;
  const int type = part->definition->type;
  // While a run is on, Info on a macro or subcircuit part shows its level
  // with the run's values: the instances are the run context's.
  if ((type == kRowMacro || type == kRowSubckt) && document && ViewHost().RunInProgress()) {
    CSchematicRunDoc* run = ExistingSchematicRunDocument(*document);
    CCirThread* context = run ? run->RunCircuit() : nullptr;
    CCirView* view = document->circuit.view;
    if (view && context) {
      // The part is looked for among the instances of the level on show, or of the run itself when
      // the view shows no level yet. The level found is then shown with the run's values.
      const CCirThread& shown = view->LevelSource() ? *view->LevelSource() : *context;
      if (const int level = FindInstanceOwnedBy(shown, part)) view->ShowSourceLevel(context, level);
    }
    // During a run this ends here even if no instance belongs to the part; no definition file is
    // opened in its place.
    return;
  }
  // The definitions the part may name are known once its section is made
  // ready (with its subcircuit calls read for a subcircuit).
  InfoGeneration generation(document, const_cast<ComponentItem*>(part), type == kRowSubckt ? 5 : 1);
  InfoTarget target;
  switch (type) {
    case 16:
    case 124:
    case 136: {
      std::string file = Attribute(part, "FILE");
      if (file.empty()) return;
      // Only type 16 gets the default extension: its FILE "table" is looked for as "table.USR",
      // while the other two types use the name as it stands.
      OpenTextFile(type == 16 ? WithExtension(file, "USR") : file, kPathData);
      return;
    }
    case kRowMacro: {
      const std::string file = Attribute(part, "FILE");
      // A section of this circuit with the macro's name goes before a macro file. An empty FILE
      // leaves the target's name empty, and the function then ends without opening anything.
      if (document && !file.empty() && ShowNamedSection(*document, file)) return;
      target = {InfoTarget::kMacro, file};
      break;
    }
    case kRowSubckt: {
      const std::string name = Attribute(part, "NAME");
      if (CThread* context = generation.Context(); context && !name.empty()) {
        // The definition the generated call reads: the circuit's own Text
        // pages first, then the libraries the section registered.
        CircuitTextDefinition own;
        if (document && FindCircuitTextDefinition(document->circuit, name, own)) {
          ShowCircuitTextDefinition(*document, own);
          return;
        }
        SubcktPlace place;
        if (FindSubcktSource(ContextLibraries(*context), {}, name, place) == 0 && !place.path.empty()) {
          OpenFileAtDefinition(place.path, place.line);
          return;
        }
      }
      // Reached when no context was generated, when NAME is empty or when neither search found the
      // name. The target then goes through the general subcircuit search, which reports a failure.
      target = {InfoTarget::kSubcircuit, name};
      break;
    }
    case 154:
      PlayWavFile(nullptr, Attribute(part, "FILE"));
      return;
    default: {
      const char* attribute = type >= 101 && type <= 112 ? "DATA"
                              : type == 117              ? "COMMAND"
                              : type == 120              ? "LOGIC"
                              : type == 121              ? "PINDELAY"
                              : type == 122              ? "CONSTRAINT"
                                                         : nullptr;
      // For types 101 to 112 a data file named by the part wins over its DATA definition.
      if (type >= 101 && type <= 112 && !Attribute(part, "FILE").empty()) {
        OpenTextFile(Attribute(part, "FILE"), kPathData);
        return;
      }
      if (attribute) {
        // A digital definition: the circuit's own texts first, then the
        // libraries, by its name.
        const std::string name = Attribute(part, attribute);
        if (name.empty()) return;
        CircuitTextDefinition own;
        if (document && FindCircuitTextDefinition(document->circuit, name, own)) {
          ShowCircuitTextDefinition(*document, own);
          return;
        }
        target = {InfoTarget::kSubcircuit, name};
        break;
      }
      // A model: among the generated definitions, or, while a run is on,
      // by its name in the libraries. Without one the part is shown.
      if (CThread* context = generation.Context()) {
        const ModelPlaceShown place = FindGeneratedModel(*context, *part);
        if (place.kind != ModelPlaceShown::kNone) {
          ShowModelPlace(document, place);
          return;
        }
        if (type != 20) ShowItemInView(document, part);
        return;
      }
      target = {InfoTarget::kSubcircuit, PartSearchText(*part)};
      break;
    }
  }
  // A part whose naming attribute is empty has nothing to look up, so nothing is opened or
  // reported.
  if (target.name.empty()) return;
  OpenInfoTarget(target, {}, {});
}

}  // namespace orvx

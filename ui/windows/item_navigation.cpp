/*
 * Opens what a clicked part, a grid text or a text line refers to: help, a link, a file or the
 * place where a name is defined. A part or text is reduced to an InfoTarget, and OpenInfoTarget
 * finds its file and opens the window; lines of text windows join that path through
 * InfoFromTextLine. Definitions that digital parts name are looked for in the circuit's own text
 * pages before the libraries. Definition lines count from 1, the text buffer's lines from 0, so
 * each crossing between them shifts by one.
 */
#include "ui/windows/item_navigation.h"

#include <QMdiSubWindow>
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
#include "core/files/document_links.h"
#include "core/files/file_search.h"
#include "core/files/search_paths.h"
#include "core/lists/doc_list.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "engine/spice/dot_commands.h"
#include "plots/waveforms/wav_writer.h"
#include "schematic/circuit_input.h"
#include "schematic/ctwindow/txtedit/text_buffer.h"
#include "schematic/ctwindow/txtedit/text_page_editor.h"
#include "ui/documents/document_windows.h"
#include "ui/prefs/preference_options.h"
#include "ui/shell/help_links.h"
#include "ui/windows/text_view.h"

namespace orvx {
namespace {

// Null also for a part without a definition, so callers read part->definition untested. The kind
// checks must precede the casts, because static_cast does not verify what the object is.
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

std::string TextOf(const GridTextItem& text) { return text.block.text ? text.block.text : ""; }

std::string Attribute(const DrawingItem* part, const char* name) {
  // The size test below keeps a lone quote character as it is; at most one pair of quotes comes
  // off.
  std::string value = GetAttributeText(part, LookupAttributeIndex(name));
  // Names in quotes are the names without them.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    value = value.substr(1, value.size() - 2);
  return value;
}

// The text of the part a web search is made for.
std::string PartSearchText(const ComponentItem& part) {
  const int type = part.definition->type;
  const ComponentTypeEntry& row = ComponentTypeRow(type);
  std::string text = type == kRowSubckt  ? Attribute(&part, "NAME")
                     : type == kRowMacro ? Attribute(&part, "FILE")
                     : row.digitalKind == 1 && row.modelType != 18 && row.modelType != 19
                         ? Attribute(&part, "TIMING MODEL")
                         : Attribute(&part, "MODEL");
  // An empty attribute falls back to the type's name, so a part without a model is still searched
  // for by what it is.
  return text.empty() ? std::string(row.name) : text;
}

// Adds the extension when the file name has none. A dot before the last slash belongs to a folder:
// with "USR", "lib.v2/adc" becomes "lib.v2/adc.USR", while "lib/adc.txt" stays.
std::string WithExtension(std::string name, const char* extension) {
  const std::size_t slash = name.find_last_of('/');
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    name += std::string(".") + extension;
  return name;
}

void OpenTextFile(const std::string& name, int folderKind) {
  std::string path = name;
  // The search gets the copy, so the message can still quote the name as it was asked for. Zero
  // means found.
  if (FindFileInPaths(path, folderKind) != 0) {
    ReportMessage(nullptr, 0, "PE", kMsgSubcircuitNotFound, name.c_str());
    return;
  }
  OpenDocumentOfKind(path, kKindSpiceText);
}

// Takes a line counted from 1. Does nothing for 0, for a null view or for one that is not a text
// window, so callers pass on whatever opening returned.
void SelectLine(CMDIView* view, int line) {
  auto* text = dynamic_cast<CTxtView*>(view);
  TextPageEditor* editor = text ? text->CurrentEditor() : nullptr;
  if (!editor || line < 1) return;
  TextBuffer& buffer = editor->buffer;
  const std::int64_t start = buffer.LineIndex(line - 1);
  buffer.SetSel(start, start + buffer.LineLength(start));
  text->update();
}

// The statement of a line: continuation lines ("+") after it joined, and
// the line it continues when it is one.
std::string StatementAt(TextBuffer& buffer, int line) {
  auto lineText = [&buffer](int n) {
    const std::int64_t start = buffer.LineIndex(n);
    const std::string_view all = buffer.Text();
    std::string_view text =
        all.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(buffer.LineLength(start)));
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
    return std::string(text);
  };
  const int count = buffer.GetLineCount();
  // Walks back to the statement's first line, then joins forward, so any of its lines gives the
  // same result: ".MODEL Q1 NPN" followed by "+BF=100" yields ".MODEL Q1 NPN BF=100" from either.
  // An empty line ends the walk both ways.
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

// Item links, including the web searches built for parts, go through this check before the shell
// sees them; a refusal is reported with its reason.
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
    const int topic = ComponentTypeRow(part->definition->type).helpId;
    if (topic) Services::Help().ShowHelpContext(topic);
    return;
  }
  if (const GridTextItem* text = GridTextOf(hit)) {
    const std::string line = TextOf(*text);
    // The dot must be the very first character; a text with a leading blank shows no help.
    if (!line.empty() && line[0] == '.') ShowDotCommandHelp(line, kHelpSchematicDocument);
  }
}

void OpenItemLink(const ViewHit& hit) {
  std::string link;
  if (const ComponentItem* part = PartOf(hit)) {
    link = !part->definition->link.empty()
               ? ResolveLinkTarget(part->definition->link)
               : BuildWebSearchUrl(Preferences().defaultFileLink, PartSearchText(*part));
  } else if (const GridTextItem* text = GridTextOf(hit)) {
    if (text->flags & 1) return;  // its link option is off
    link = ResolveLinkTarget(TextOf(*text));
  }
  if (!link.empty()) OpenCheckedLink(link);
}

// The line counts from 1. A circuit file opens as a circuit, where SelectLine finds no text view
// and leaves the selection alone.
void OpenFileAtDefinition(const std::string& file, int line) {
  std::string path = file;
  if (FindFileInPaths(path, kPathLibrary) != 0) {
    ReportMessage(nullptr, 0, "PE", kMsgSubcircuitNotFound, file.c_str());
    return;
  }
  CMDIView* view = OpenDocumentOfKind(path, IsCircuitFileName(path) ? kKindCircuit : kKindSpiceText);
  SelectLine(view, line);
}

// Only the subcircuit case uses text and ownFile, to search the asking text itself and to
// recognise a definition found there. Callers on a schematic pass both empty.
void OpenInfoTarget(const InfoTarget& target, const std::string& text, const std::string& ownFile) {
  switch (target.kind) {
    case InfoTarget::kLibrary:
    case InfoTarget::kInclude:
      OpenTextFile(target.name, kPathLibrary);
      return;
    case InfoTarget::kMacro: {
      // Receives what the macro search tried, which the message names instead of the bare macro
      // name.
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
      OpenFileAtDefinition(place.file, place.line);
      return;
    }
    default:
      return;
  }
}

// Here the line counts from 0, and one outside the buffer is ignored. The buffer's current text is
// handed on, so the definition search gets edits that are not saved yet.
void InfoFromTextLine(TextBuffer& buffer, int line, const std::string& ownFile) {
  if (line < 0 || line >= buffer.GetLineCount()) return;
  const InfoTarget target = InfoStatementTarget(StatementAt(buffer, line), true, ViewHost().RunInProgress());
  OpenInfoTarget(target, std::string(buffer.Text()), ownFile);
}

// The first match in section, then page order wins. Pages without an open text editor are passed
// over, and out is left untouched when nothing is found.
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
  if (start == std::string::npos) return;
  std::size_t end = text.find('\n', start);
  if (end == std::string::npos) end = text.size();
  if (end > start && text[end - 1] == '\r') --end;
  editor.Focus();
  editor.SetSelection(static_cast<std::int64_t>(start), static_cast<std::int64_t>(end));
}

}  // namespace

// Grid texts go straight to OpenInfoTarget. For parts, the type decides: some name a file to open
// or play directly, the others set a target that is opened at the end. The document may be null,
// which skips the search of the circuit's own pages.
void OpenItemDefinition(CCirDoc* document, const ViewHit& hit) {
  if (const GridTextItem* text = GridTextOf(hit)) {
    OpenInfoTarget(InfoStatementTarget(TextOf(*text), false, ViewHost().RunInProgress()), {}, {});
    return;
  }
  const ComponentItem* part = PartOf(hit);
  if (!part) return;
  const int type = part->definition->type;
  InfoTarget target;
  switch (type) {
    case 16:
    case 124:
    case 136: {
      std::string file = Attribute(part, "FILE");
      if (file.empty()) return;
      // Type 16 gets its extension only when the attribute gives none.
      OpenTextFile(type == 16 ? WithExtension(file, "USR") : file, kPathData);
      return;
    }
    case kRowMacro:
      target = {InfoTarget::kMacro, Attribute(part, "FILE")};
      break;
    case kRowSubckt:
      target = {InfoTarget::kSubcircuit, Attribute(part, "NAME")};
      break;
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
      // For these types a named file takes precedence over the DATA definition, which is looked up
      // only when FILE is empty.
      if (type >= 101 && type <= 112 && !Attribute(part, "FILE").empty()) {
        OpenTextFile(Attribute(part, "FILE"), kPathData);
        return;
      }
      // A digital definition is looked for in the circuit's own texts
      // first; a model, or a definition they lack, as a subcircuit or model
      // of the libraries is: by its name.
      const std::string name = attribute ? Attribute(part, attribute) : PartSearchText(*part);
      if (name.empty()) return;
      CircuitTextDefinition own;
      if (attribute && document && FindCircuitTextDefinition(document->circuit, name, own)) {
        ShowCircuitTextDefinition(*document, own);
        return;
      }
      target = {InfoTarget::kSubcircuit, name};
      break;
    }
  }
  // Catches macro and subcircuit parts whose attribute is empty; they open nothing and give no
  // message.
  if (target.name.empty()) return;
  OpenInfoTarget(target, {}, {});
}

}  // namespace orvx

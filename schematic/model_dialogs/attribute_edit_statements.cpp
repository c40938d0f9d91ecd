// The attribute dialog's statement texts: the .MODEL, .SUBCKT and .DEFINE
// texts shown for a part, rebuilt from its attributes or typed, the IBIS
// and stimulus choices, finding where a statement stands (a page, a grid
// text or a file) and writing the texts back.
#include <algorithm>
#include <cmath>
#include <fstream>

#include "catalog/model_value_check.h"
#include "circuit/cir_thread.h"
#include "circuit/grid_text.h"
#include "core/str/str.h"
#include "core/text/char_class.h"
#include "core/text/spice_field.h"
#include "engine/context/define_table.h"
#include "engine/context/thread.h"
#include "engine/spice/spice_tables.h"
#include "engine/gen/macro_expansion.h"
#include "engine/gen/model_library_services.h"
#include "engine/spice/model_text.h"
#include "engine/gen/subckt_reader.h"
#include "schematic/model_dialogs/attribute_edit_helpers.h"
#include "schematic/model_dialogs/attribute_edit_session.h"
#include "schematic/model_dialogs/macro_source.h"
#include "schematic/model_dialogs/source_waveforms.h"
#include "schematic/model_dialogs/statement_text.h"

namespace orvx {

using namespace attribute_edit;

namespace {
std::size_t FindNamedStatement(const std::string& text, std::string_view keyword, std::string_view name);

// A statement text as the text area holds it: expanded in place first, so
// that lone carriage returns and line feeds stay line breaks, then with
// plain line feeds (the writer puts CR LF back).
std::string AsShownText(std::string text) {
  ToCrLfInPlace(text);
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}
}  // namespace

std::string AttributeEditSession::PageNameFor(std::string_view wanted) const {
  const CCirThread* circuit = document_ ? &document_->circuit : nullptr;
  if (!circuit) return std::string(wanted);
  const int section = copy_.place.section;
  const std::string name(wanted);
  if (circuit->FindTextPageByName(section, name.c_str()) >= 0) return name;
  const CircuitPage* page = circuit->GetPage(section, circuit->FindTextPage(section));
  return page && page->Name ? page->Name : "";
}

std::string AttributeEditSession::SourceLine() const {
  if (hasModel_) return ModelSourceLine();
  return statementSource_;
}

void AttributeEditSession::EditStatementText(std::string_view text) {
  statementText_ = std::string(text);
  statementModified_ = true;
  if (componentType_ == kRowStim) {
    // The stimulus is named by the .define the text holds, else the text
    // itself is the stimulus.
    const std::string name = DefineNameInText(statementText_);
    SetAttribute(&copy_, kAttrIdCommand, name.empty() ? statementText_.c_str() : name.c_str());
    return;
  }
  if (NodeNamed(kAttrIdFile) && *GetAttributeText(&copy_, kAttrIdFile)) SetAttribute(&copy_, kAttrIdFile, "");
  const std::string circuitPath = document_ ? document_->pathName : std::string();
  statementSource_ = SourceLineText("", PageNameFor("Models"), circuitPath, false);
}

void AttributeEditSession::RebuildStatementText(bool reset, bool store) {
  if (componentType_ == kRowSubckt) RebuildSubcktText(reset);
  if (componentType_ == kRowStim) RebuildDefineText(reset, store);
}

void AttributeEditSession::RebuildSubcktText(bool reset) {
  if (reset) statementModified_ = false;
  const std::string circuitPath = document_ ? document_->pathName : std::string();
  std::optional<std::string> found;
  bool isProtected = false, readOnly = false;
  std::string file, pageName = PageNameFor("Models");
  // The circuit's own definition on a text page of the part's section,
  // else the one the netlist generator finds (the libraries).
  if (PageStatement own; FindPageStatement(true, Trimmed(GetAttributeText(&copy_, kAttrIdName)), &own)) {
    found = own.text;
    readOnly = own.enciphered;
    pageName = own.pageName;
  }
  if (withModelContext && !found)
    withModelContext(copy_.place.section, [&](CThread& context) {
      SubcktTextRequest request;
      if (!GetSubcktText(context, copy_, 0, &request) || request.definition.empty()) return;
      found = request.definition;
      readOnly = request.enciphered;
      isProtected = request.instance.protectedFlags[0] != 0 || request.instance.protectedFlags[1] != 0;
      file = context.subcktReader.topLevelName;
    });
  statementEnabled_ = !isProtected && !readOnly;
  const std::string page = PageNameFor("Models");
  if (found) {
    statementSource_ = SourceLineText(file, pageName, circuitPath, isProtected);
    // A library's text is shown expanded, whatever its line ends.
    statementText_ = isProtected ? std::string(kProtectedModelText) : AsShownText(*found);
    return;
  }
  statementSource_ = SourceLineText("", page, circuitPath, false);
  std::string name = Trimmed(GetAttributeText(&copy_, kAttrIdName));
  if (name.empty()) name = "Name";
  if (statementModified_ || (!statementText_.empty() && !reset)) {
    RenameSubcktText(statementText_, name);
    return;
  }
  // A fresh IBIS buffer part takes its text from the IBIS model chooser.
  if (PartIbisPinSet() > 0) {
    ibisWanted_ = true;
    return;
  }
  std::vector<std::string> pins;
  if (copy_.definition)
    for (int i = 0; i < copy_.definition->PinCount(); ++i) pins.push_back(copy_.definition->GetPinName(i));
  statementText_ = FreshSubcktText(name, pins);
}

int IbisPinSet(const ComponentDef* definition) {
  if (!definition || definition->type != kRowSubckt || !(definition->flags & kDefIbisBuffer)) return 0;
  const int count = definition->PinCount();
  if (count != 1 && count != 3 && count != 5) return 0;
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    if (definition->pins[static_cast<std::size_t>(i)].kind != 'a') return 0;
    names.push_back(str_upper_copy(definition->GetPinName(i)));
  }
  using Names = std::vector<std::string>;
  if (names == Names{"IN"}) return 1;
  if (names == Names{"IN", "VCC", "VEE"}) return 2;
  if (names == Names{"IN", "EN", "OUT"}) return 3;
  if (names == Names{"IN", "EN", "OUT", "VCC", "VEE"}) return 4;
  return 0;
}

int AttributeEditSession::PartIbisPinSet() const { return IbisPinSet(copy_.definition); }

void AttributeEditSession::TakeIbisModel(const IbisModelChoice& choice) {
  ibisWanted_ = false;
  SetAttribute(&copy_, kAttrIdName, choice.name.c_str());
  subcktHeader1_ = choice.header1;
  subcktHeader2_ = choice.header2;
  subcktPins_ = choice.subcircuits;
  statementText_ = AsShownText(choice.text);
  statementEnabled_ = true;
  statementModified_ = true;
  statementSource_ = SourceLineText("", PageNameFor("Models"), document_ ? document_->pathName : "", false);
}

bool AttributeEditSession::IsStimulusCommandUsable() {
  const std::string command = Trimmed(GetAttributeText(&copy_, kAttrIdCommand));
  if (command.empty()) return true;
  bool expands = false;
  if (withModelContext)
    withModelContext(copy_.place.section, [&](CThread& context) {
      int result = 0;
      expands = GetPartAttribute(context, &copy_, kAttrIdCommand, &result).size() != command.size();
    });
  if (expands && command.find_first_of(" +-(){}*/\\") == std::string::npos) return true;
  // A .define of the name standing in the section counts too, before any
  // generation has read it.
  bool prefixed = false;
  const std::string name = StimulusDefineName(command, &prefixed);
  PageStatement own;
  FileDefine inFile;
  if (command.find_first_of(" +-(){}*/\\") == std::string::npos &&
      (FindGridDefine(name) || FindPageStatement(false, name, &own) || FindFileDefine(name, &inFile)))
    return true;
  return !DefineNameInText(statementText_).empty();
}

void AttributeEditSession::RebuildDefineText(bool reset, bool store) {
  if (reset) statementModified_ = false;
  const bool usable = IsStimulusCommandUsable();
  std::string name;
  if (usable) {
    bool prefixed = false;
    name = StimulusDefineName(GetAttributeText(&copy_, kAttrIdCommand), &prefixed);
    if (prefixed || store) SetAttribute(&copy_, kAttrIdCommand, name.c_str());
  }
  const std::string circuitPath = document_ ? document_->pathName : std::string();
  statementEnabled_ = true;
  // The circuit's own .define of the name is shown as it stands (a text
  // the user edited is kept).
  if (PageStatement own; usable && !statementModified_ && FindPageStatement(false, name, &own)) {
    statementText_ = own.text;
    statementSource_ = SourceLineText("", own.pageName, circuitPath, false);
    return;
  }
  // So is one in a grid text of the schematic, whose look and place a
  // new .define written on OK then takes.
  if (const GridTextItem* grid = usable && !statementModified_ ? FindGridDefine(name) : nullptr) {
    statementText_ = AsShownText(grid->block.text);
    const CircuitPage* page = document_->circuit.GetPage(grid->place.section, grid->place.page);
    statementSource_ = SourceLineText("", page && page->Name ? page->Name : "", circuitPath, false);
    constexpr double kGridUnit = 8;
    defineGrid_ = {true,
                   grid->font,
                   grid->style,
                   static_cast<int>(std::lround(grid->x / kGridUnit)),
                   static_cast<int>(std::lround(grid->y / kGridUnit)),
                   grid->place.section,
                   grid->place.page,
                   grid->place.macroInstance};
    return;
  }
  // One in a subcircuit's file is shown as the file holds it.
  if (FileDefine inFile; usable && !statementModified_ && FindFileDefine(name, &inFile)) {
    statementSource_ = SourceLineText(inFile.file, PageNameFor("Models"), circuitPath, inFile.isProtected);
    // A file that changed since a run read it may no longer hold the
    // statement there: the plain .define stands in for it.
    statementText_ = inFile.isProtected    ? std::string(kProtectedModelText)
                     : inFile.text.empty() ? (".define " + name).substr(0, 200)
                                           : inFile.text;
    return;
  }
  if (!usable) {
    // An inline stimulus: the text is COMMAND itself.
    statementText_ = GetAttributeText(&copy_, kAttrIdCommand);
    return;
  }
  if (statementModified_ || (!statementText_.empty() && !reset)) {
    const char* p = statementText_.c_str();
    SkipBlanksAndComments(&p, 1);
    const auto at = static_cast<std::size_t>(p - statementText_.c_str());
    if (statementText_.size() >= at + 7 &&
        str_equal_nocase(std::string_view(statementText_).substr(at, 7), ".define"))
      ReplaceNameAfterKeyword(statementText_, at + 7, name, 1);
    return;
  }
  statementText_ = (".define " + name).substr(0, 200);
  statementSource_ = SourceLineText("", PageNameFor("Models"), circuitPath, false);
}

void AttributeEditSession::SyncMacroParameters() {
  if (componentType_ != kRowMacro) return;
  macroHelp_.clear();
  std::string file = GetAttributeText(&copy_, kAttrIdFile);
  if (withModelContext)
    withModelContext(copy_.place.section, [&](CThread& context) {
      int result = 0;
      file = GetPartAttribute(context, &copy_, kAttrIdFile, &result);
    });
  if (Trimmed(file).empty() || !document_) return;
  // A macro of the model libraries: the file its ".MACRO" statement names.
  const LibraryMacroLookup inLibraries = [&](const std::string& name) {
    std::string found;
    if (withModelContext)
      withModelContext(copy_.place.section, [&](CThread& context) {
        std::string text;
        if (FindLibraryMacroText(context, name, copy_.place.section, text) != 0) return;
        found = Trimmed(text.substr(0, text.find('(')));
        ResolveMacroFileName(found);
      });
    return found;
  };
  const MacroSource source = FindMacroSource(document_->circuit, document_->pathName, file, inLibraries);
  statementSource_ = source.sourceLine;
  if (source.read) macroHelp_ = source.help;
  const bool showNew = copy_.definition && (copy_.definition->flags & 0x20) != 0;
  if (!orvx::SyncMacroParameters(copy_, source, showNew)) copyShort_ = true;
}

}  // namespace orvx

namespace orvx {

using namespace attribute_edit;

namespace {

// Where a statement of the keyword naming `name` starts in a page's text
// (at the start of a line, after blanks), npos when none does.
std::size_t FindNamedStatement(const std::string& text, std::string_view keyword, std::string_view name) {
  for (std::size_t line = 0; line < text.size();) {
    std::size_t p = line;
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
    if (text.size() >= p + keyword.size() &&
        str_equal_nocase(std::string_view(text).substr(p, keyword.size()), keyword)) {
      std::size_t q = p + keyword.size();
      const std::size_t blanks = q;
      while (q < text.size() && (text[q] == ' ' || text[q] == '\t')) ++q;
      std::size_t end = q;
      while (end < text.size() && !HasClass(text[end], CC_BLANK) && text[end] != ';' && text[end] != '(')
        ++end;
      if (q > blanks && str_equal_nocase(std::string_view(text).substr(q, end - q), name)) return line;
    }
    const std::size_t next = text.find('\n', line);
    if (next == std::string::npos) break;
    line = next + 1;
  }
  return std::string::npos;
}

std::string WithCrLf(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\r') continue;
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace

bool AttributeEditSession::FindPageStatement(bool subckt, const std::string& name, PageStatement* out) const {
  const CircuitSection* record =
      document_ && !name.empty() ? document_->circuit.GetSection(copy_.place.section) : nullptr;
  for (int p = 0; record && p < record->pageCount; ++p) {
    if (!IsTextPageType(record->pages[p].Type)) continue;
    const std::string pageText = CCirThread::GetPageText(record->pages[p]);
    const std::size_t start = FindNamedStatement(pageText, subckt ? ".SUBCKT" : ".define", name);
    if (start == std::string::npos) continue;
    std::size_t end = 0;
    if (subckt) {
      end = start + SubcktDefinitionEnd(std::string_view(pageText).substr(start));
      while (end > start && (pageText[end - 1] == '\n' || pageText[end - 1] == '\r')) --end;
      CutSubcktDefinition(std::string_view(pageText).substr(start), out->enciphered);
    } else {
      int lines = 0;
      end = StatementEnd(pageText, start, &lines);
    }
    out->page = p;
    out->start = start;
    out->end = end;
    out->text = AsShownText(pageText.substr(start, end - start));
    out->pageName = record->pages[p].Name ? record->pages[p].Name : "";
    return true;
  }
  return false;
}

bool AttributeEditSession::FindFileDefine(const std::string& name, FileDefine* out) const {
  if (!withModelContext || name.empty()) return false;
  const std::string circuitPath = document_ ? document_->pathName : std::string();
  // The statement that starts at `start` (its "+" lines with it), "" when
  // it is no .define of the name.
  const auto statementAt = [&](std::string_view text, std::size_t start) {
    if (start >= text.size()) return std::string();
    int lines = 0;
    const std::string statement =
        AsShownText(std::string(text.substr(start, StatementEnd(text, start, &lines) - start)));
    return DefineNameInText(statement) == name ? statement : std::string();
  };
  bool found = false;
  withModelContext(copy_.place.section, [&](CThread& context) {
    // A run leaves the definitions of the subcircuits it expanded in their
    // instances' scopes, placed at their files' lines.
    if (CDefineTable* table = context.DefinitionTableOf(copy_.place.section))
      for (int row = 2; !found && row < table->RowCount(); ++row) {
        if (!table->IsSubcircuitScope(row)) continue;
        for (const DefineEntry& entry : table->rows[static_cast<std::size_t>(row)]) {
          if (entry.kind != kDefineKind || entry.IsFunction() || !str_equal_nocase(entry.name, name))
            continue;
          const std::string file = GetSourceName(entry.place.fileIndex);
          if (file.empty() || str_equal_nocase(file, circuitPath)) continue;
          out->file = file;
          out->isProtected = GetSourceFlag(entry.place.fileIndex) != 0;
          if (!out->isProtected) {
            std::ifstream stream(file, std::ios::binary);
            std::string text;
            if (stream) text.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
            const auto line = static_cast<int>(reinterpret_cast<std::intptr_t>(entry.place.object));
            out->text = statementAt(text, LineStart(text, line));
          }
          found = true;
          break;
        }
      }
    // Else the definitions of the library subcircuits the section's parts
    // call, in the files the generator finds them in.
    for (CNode* n = document_ && !found ? document_->circuit.items.head : nullptr; n && !found; n = n->next) {
      auto* item = static_cast<DrawingItem*>(n);
      if (item->kind != kItemComponent || item->place.section != copy_.place.section || item == item_)
        continue;
      auto* part = static_cast<ComponentItem*>(item);
      if (!part->definition || part->definition->type != kRowSubckt) continue;
      const std::string subckt = Trimmed(GetAttributeText(part, kAttrIdName));
      SubcktSource source;
      // The search names the file in the current macro instance; this is
      // only a look, so that instance keeps its own file.
      const int instance = context.macroInstanceIndex;
      const bool hasInstance = context.instances && instance >= 0 && instance < context.instanceCount;
      const int ownSource = hasInstance ? context.instances[instance].sourceIndex : -1;
      const bool inLibrary = !subckt.empty() && FindSubcktInLibraries(context, *part, subckt, source);
      if (hasInstance) context.instances[instance].sourceIndex = ownSource;
      if (!inLibrary || !source.text) continue;
      if (source.name.empty() || str_equal_nocase(source.name, circuitPath)) continue;
      const std::size_t header = FindNamedStatement(*source.text, ".SUBCKT", subckt);
      if (header == std::string::npos) continue;
      bool enciphered = false;
      const std::string block =
          CutSubcktDefinition(std::string_view(*source.text).substr(header), enciphered);
      const std::size_t start = FindNamedStatement(block, ".define", name);
      if (start == std::string::npos) continue;
      out->file = source.name;
      out->isProtected = enciphered || GetSourceFlag(AddSourceName(source.name.c_str())) != 0;
      if (!out->isProtected) out->text = statementAt(block, start);
      found = true;
    }
  });
  return found;
}

GridTextItem* AttributeEditSession::FindGridDefine(const std::string& name) const {
  if (!document_ || name.empty()) return nullptr;
  for (CNode* n = document_->circuit.gridTexts.head; n; n = n->next) {
    auto* text = static_cast<GridTextItem*>(n);
    if (text->block.text && text->place.section == copy_.place.section &&
        FindNamedStatement(text->block.text, ".define", name) == 0)
      return text;
  }
  return nullptr;
}

int AttributeEditSession::RemoveSharedSubcircuits() {
  const std::string own = Trimmed(GetAttributeText(&copy_, kAttrIdName));
  for (const std::string& shared : subcktPins_) {
    if (shared.empty() || str_equal_nocase(shared, own)) continue;
    // Every copy goes: earlier writes may have left more than one.
    for (PageStatement block; FindPageStatement(true, shared, &block);) {
      CircuitPage& page = *document_->circuit.GetPage(copy_.place.section, block.page);
      std::string pageText = CCirThread::GetPageText(page);
      if (block.end <= block.start) break;
      // With its line end.
      std::size_t end = block.end;
      if (end < pageText.size() && pageText[end] == '\r') ++end;
      if (end < pageText.size() && pageText[end] == '\n') ++end;
      pageText.erase(block.start, end - block.start);
      if (CCirThread::SetPageText(page, pageText)) return kErrOutOfMemory;
    }
  }
  return 0;
}

int AttributeEditSession::WriteStatementText() {
  if (!HasStatementText() || !statementModified_ || !statementEnabled_ || !document_) return 0;
  try {
    CCirThread& circuit = document_->circuit;
    const int section = copy_.place.section;
    const bool subckt = componentType_ == kRowSubckt;
    // An IBIS buffer's text goes after the chooser's two header texts.
    const std::string text =
        WithCrLf(subckt ? subcktHeader1_ + subcktHeader2_ + statementText_ : statementText_);
    const std::string name =
        subckt ? Trimmed(GetAttributeText(&copy_, kAttrIdName)) : DefineNameInText(statementText_);
    if (subckt && !subcktHeader1_.empty())
      if (const int rc = RemoveSharedSubcircuits(); rc != 0) return rc;
    // A stimulus's .define in a grid text: the grid text takes the text.
    GridTextItem* grid = subckt ? nullptr : FindGridDefine(name);
    PageStatement onPage;
    if (grid || (!subckt && defineGrid_.held && !FindPageStatement(false, name, &onPage))) {
      const bool made = grid == nullptr;
      if (made) grid = circuit.NewGridText();
      char* copy = grid ? str_dup(text.c_str()) : nullptr;
      if (!copy) {
        if (made && grid) circuit.DeleteGridText(grid);
        return kErrOutOfMemory;
      }
      str_free(&grid->block.text);
      grid->block.text = copy;
      if (made) {
        // Beside the grid text the .define was shown from, looking like it.
        grid->font = defineGrid_.font;
        grid->style = defineGrid_.style;
        grid->x = 8 * defineGrid_.x + 160;
        grid->y = 8 * defineGrid_.y;
        grid->place.section = defineGrid_.section;
        grid->place.page = defineGrid_.page;
        grid->place.macroInstance = defineGrid_.macroInstance;
      }
      grid->UpdateFlags();
      return 0;
    }
    // Over the statement of that name where it stands on a text page.
    if (PageStatement own; FindPageStatement(subckt, name, &own)) {
      CircuitPage& page = *circuit.GetPage(section, own.page);
      std::string pageText = CCirThread::GetPageText(page);
      pageText.replace(own.start, own.end - own.start, text);
      return CCirThread::SetPageText(page, pageText) ? kErrOutOfMemory : 0;
    }
    // Else at the end of the Models page (a subcircuit) or the text page
    // (a stimulus, after an empty line).
    int pageIndex =
        subckt ? circuit.FindOrAddPage(section, kPageText, "Models") : circuit.FindTextPage(section);
    if (pageIndex < 0) pageIndex = circuit.FindOrAddPage(section, kPageText, "Text");
    CircuitPage* page = pageIndex >= 0 ? circuit.GetPage(section, pageIndex) : nullptr;
    if (!page || !IsTextPageType(page->Type)) return kErrAlreadyReported;
    std::string pageText = CCirThread::GetPageText(*page);
    if (!pageText.empty() && pageText.back() != '\n') pageText += "\r\n";
    if (!subckt) pageText += "\r\n";
    pageText += text;
    if (!pageText.ends_with('\n')) pageText += "\r\n";
    return CCirThread::SetPageText(*page, pageText) ? kErrOutOfMemory : 0;
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
}

void AttributeEditSession::StoreSourceValue(int tab, const std::string& value) {
  const std::string before = GetAttributeText(&copy_, kAttrIdValue);
  if (!FindAttribute(&copy_, kAttrIdValue)) return;
  SetAttribute(&copy_, kAttrIdValue, value.c_str());
  if (before != value) attrsChanged_ = true;
  const std::string name = SavedValueName(tab);
  if (AttributeNode* saved = SetAttribute(&copy_, AttrName(name.c_str()), value.c_str()))
    saved->displayFlags |= kAttrWarningText;
}

std::string AttributeEditSession::SavedSourceValue(int tab) const {
  const std::string name = SavedValueName(tab);
  const AttributeNode* saved = FindAttribute(&copy_, AttrName(name.c_str()));
  return saved && saved->value ? saved->value : "";
}

}  // namespace orvx

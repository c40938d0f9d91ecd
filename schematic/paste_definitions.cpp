#include "schematic/paste_definitions.h"

#include <cctype>
#include <algorithm>
#include <cstdio>
#include <set>

#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/grid_text.h"
#include "circuit/item_copy.h"
#include "circuit/rename_references.h"
#include "core/services/services.h"
#include "core/str/str.h"

namespace orvx {

namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string current;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.push_back(current);
      current.clear();
    } else {
      current += text[i];
    }
  }
  if (!current.empty()) lines.push_back(current);
  return lines;
}

std::string Trimmed(const std::string& s) {
  const std::size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// The words of a line: runs of letters, digits and '_' (names as they are
// used in values and expressions), upper-cased.
void AddWords(const std::string& text, std::set<std::string>* words) {
  std::string word;
  for (char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$') {
      word += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    } else if (!word.empty()) {
      words->insert(word);
      word.clear();
    }
  }
  if (!word.empty()) words->insert(word);
}

// The statement's keyword (upper-cased, with its dot) and the word after it.
void Keyword(const std::string& line, std::string* keyword, std::string* rest) {
  const std::string t = Trimmed(line);
  const std::size_t end = t.find_first_of(" \t(\r\n");
  *keyword = Upper(t.substr(0, end));
  *rest = end == std::string::npos ? std::string() : Trimmed(t.substr(end));
}

std::string FirstName(const std::string& rest) {
  const std::size_t end = rest.find_first_of(" \t=(,\r\n");
  return Upper(rest.substr(0, end));
}

// The text of every text page of a section, pages in order.
std::string SectionText(const CCirThread& c, int section) {
  std::string all;
  if (section < 0 || section >= c.sectionCount) return all;
  const CircuitSection& s = c.sections[section];
  for (int p = 0; p < s.pageCount; ++p) {
    if (!IsTextPageType(s.pages[p].Type)) continue;
    all += CCirThread::GetPageText(s.pages[p]);
    all += "\r\n";
  }
  return all;
}

// A .DEFINE and a .PARAM of one name define the same name.
bool Holds(const std::vector<TextDefinition>& defs, char kind, const std::string& name) {
  auto value = [](char k) { return k == 'D' || k == 'P'; };
  for (const TextDefinition& d : defs)
    if ((d.kind == kind || (value(d.kind) && value(kind))) && d.name == name) return true;
  return false;
}

// The line goes at the end of the page, on a line of its own.
void AppendLine(CCirThread& c, int section, int page, const std::string& line) {
  CircuitPage* record = c.GetPage(section, page);
  if (!record) return;
  std::string text = CCirThread::GetPageText(*record);
  if (!text.empty() && text.back() != '\n') text += "\r\n";
  text += line;
  text += "\r\n";
  CCirThread::SetPageText(*record, text);
}

constexpr int kMacroType = 22;

}  // namespace

// The section of the circuit named so (any case) that has pages, or -1.
int MacroSectionNamed(const CCirThread& c, const std::string& name) {
  if (name.empty()) return -1;
  for (int s = 0; s < c.sectionCount; ++s)
    if (c.sections[s].pageCount > 0 && c.sections[s].Name && EqualNoCase(c.sections[s].Name, name.c_str()))
      return s;
  return -1;
}

namespace {

// The file name of a FILE text without its folders and extension.
std::string MacroTitle(const std::string& file) {
  std::string name = file;
  const std::size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return Upper(Trimmed(name));
}

// The ".MACRO <name> ..." statement of the section (a top-level grid text,
// else a line of a text page) for the name; empty when there is none.
std::string MacroStatement(const CCirThread& c, int section, const std::string& name) {
  auto names = [&](const std::string& text) {
    std::string keyword, rest;
    Keyword(text, &keyword, &rest);
    return keyword == ".MACRO" && FirstName(rest) == name;
  };
  for (const CNode* n = c.gridTexts.head; n; n = n->next) {
    const auto* text = static_cast<const GridTextItem*>(n);
    if (text->place.macroInstance > 1 || text->place.section != section || !text->block.text) continue;
    if (names(text->block.text)) return text->block.text;
  }
  for (const std::string& line : SplitLines(SectionText(c, section)))
    if (names(line)) return line;
  return {};
}

}  // namespace

bool IsMacroPart(const CCirThread& c, const DrawingItem* item) {
  return item->kind == kItemComponent && c.GetEffectiveType(static_cast<const ComponentItem*>(item)) == kMacroType;
}

int CopyIntoHiddenSection(CCirThread& to, const CCirThread& from, int fromSection) {
  const CircuitSection& source = from.sections[fromSection];
  const int index = to.AddHiddenSection(source.Name);
  if (index < 0) return -1;
  // The section stays enabled: a macro expands only the parts of an enabled
  // section, and the section is there for the macro parts that call it.
  std::vector<int> pageOf(static_cast<std::size_t>(source.pageCount), 0);
  bool ok = true;
  for (int p = 0; p < source.pageCount && ok; ++p) {
    const CircuitPage& page = source.pages[p];
    if (page.Type == kPageInfo) continue;
    const int made = to.AddPage(index, page.Type, page.GetName(), false);
    CircuitPage* record = made >= 0 ? to.GetPage(index, made) : nullptr;
    ok = record && record->CopySettings(page) == 0;
    if (ok && IsTextPageType(page.Type)) ok = CCirThread::SetPageText(*record, CCirThread::GetPageText(page)) == 0;
    pageOf[static_cast<std::size_t>(p)] = std::max(made, 0);
  }
  auto place = [&](PlaceRecord& at) {
    at.section = index;
    at.macroInstance = 1;
    at.page = at.page >= 0 && at.page < source.pageCount ? pageOf[static_cast<std::size_t>(at.page)] : 0;
  };
  CNode* itemTail = to.items.tail;
  CNode* textTail = to.gridTexts.tail;
  for (const CNode* n = from.items.head; n && ok; n = n->next) {
    const auto* item = static_cast<const DrawingItem*>(n);
    if (item->place.section != fromSection || item->place.macroInstance > 1) continue;
    DrawingItem* copy = CopyDrawingItem(to, *item, 1);
    ok = copy != nullptr;
    if (ok) place(copy->place);
  }
  for (const CNode* n = from.gridTexts.head; n && ok; n = n->next) {
    const auto* text = static_cast<const GridTextItem*>(n);
    if (text->place.section != fromSection || text->place.macroInstance > 1) continue;
    GridTextItem* copy = CopyGridText(to, *text, 1);
    ok = copy != nullptr;
    if (ok) place(copy->place);
  }
  if (ok) return index;
  // Out of memory part way: the copies and the section go again.
  while (to.items.tail && to.items.tail != itemTail) to.DeleteItem(static_cast<DrawingItem*>(to.items.tail));
  while (to.gridTexts.tail && to.gridTexts.tail != textTail)
    to.DeleteGridText(static_cast<GridTextItem*>(to.gridTexts.tail));
  to.sections[index].Free();
  to.sections[index].Zero();
  to.SetSectionCount(index);
  return -1;
}

std::vector<TextDefinition> FindTextDefinitions(const std::string& text) {
  std::vector<TextDefinition> defs;
  const std::vector<std::string> lines = SplitLines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string keyword, rest;
    Keyword(lines[i], &keyword, &rest);
    if (keyword.empty() || keyword[0] != '.') continue;
    std::string whole = lines[i];
    std::size_t last = i;
    if (keyword == ".SUBCKT") {
      int depth = 1;
      while (depth > 0 && last + 1 < lines.size()) {
        std::string k, r;
        Keyword(lines[++last], &k, &r);
        if (k == ".SUBCKT") ++depth;
        if (k == ".ENDS") --depth;
        whole += "\r\n" + lines[last];
      }
    } else {
      while (last + 1 < lines.size() && Trimmed(lines[last + 1]).rfind('+', 0) == 0)
        whole += "\r\n" + lines[++last];
    }
    if (keyword == ".MODEL") defs.push_back({'M', FirstName(rest), whole});
    if (keyword == ".SUBCKT") defs.push_back({'S', FirstName(rest), whole});
    if (keyword == ".DEFINE") defs.push_back({'D', FirstName(rest), whole});
    if (keyword == ".PARAM" || keyword == ".PARAMETERS") {
      // Every name assigned on the line is a definition of its own.
      std::string body = rest;
      std::size_t eq = 0;
      bool any = false;
      while ((eq = body.find('=')) != std::string::npos) {
        std::string left = Trimmed(body.substr(0, eq));
        const std::size_t start = left.find_last_of(" \t,(");
        const std::string name = Upper(start == std::string::npos ? left : left.substr(start + 1));
        if (!name.empty()) {
          defs.push_back({'P', name, whole});
          any = true;
        }
        body = body.substr(eq + 1);
      }
      if (!any && !FirstName(rest).empty()) defs.push_back({'P', FirstName(rest), whole});
    }
    i = last;
  }
  return defs;
}

int TransferPastedDefinitions(CCirDoc& target, CCirDoc& source, int sourceSection,
                              const std::vector<DrawingItem*>& items, const std::vector<GridTextItem*>& texts,
                              bool* modelsHeader) {
  if (modelsHeader) *modelsHeader = false;
  CCirThread& to = target.circuit;
  const CCirThread& from = source.circuit;
  if (sourceSection < 0 || sourceSection >= from.sectionCount || to.sectionCount <= 0) return 0;
  const int section = std::max(0, to.GetCurrentSection());
  const std::vector<TextDefinition> have = FindTextDefinitions(SectionText(to, section));
  const std::vector<TextDefinition> offered = FindTextDefinitions(SectionText(from, sourceSection));

  // The definitions (.DEFINE, .PARAM, .FUNC) come from the generated
  // sections where they can be generated: the source's definitions that the
  // pasted parts use, wherever in the section they are written, unless the
  // target defines the name in any way. Without a generating service they
  // are read from the text pages.
  IPasteDefinitions& generated = Services::PasteDefinitions();
  std::vector<std::string> targetNames;
  std::vector<SectionDefinition> used;
  int generatedRc = generated.DefinedNames(target, section, &targetNames);
  if (generatedRc == 0) generatedRc = generated.UsedDefinitions(source, sourceSection, items, texts, &used);
  // A section that does not generate brings nothing.
  if (generatedRc > 1) return 0;
  const bool fromTables = generatedRc == 0;
  std::set<std::string> defined;
  for (const std::string& name : targetNames) defined.insert(Upper(name));
  std::vector<TextDefinition> tableChosen;
  if (fromTables)
    for (const SectionDefinition& d : used)
      if (!defined.count(Upper(d.name))) tableChosen.push_back({'D', Upper(d.name), d.text});
  if (offered.empty() && tableChosen.empty()) return 0;

  // What the pasted objects name: their model names, and every word of
  // their attribute values and texts.
  std::set<std::string> models, words;
  for (DrawingItem* item : items) {
    if (item->kind != kItemComponent) continue;
    if (FindAttribute(item, kAttrIdModel)) models.insert(Upper(Trimmed(GetAttributeText(item, kAttrIdModel))));
    for (CNode* a = item->attributes.head; a; a = a->next) {
      const auto* node = static_cast<AttributeNode*>(a);
      if (node->identity != kAttrIdPart && node->value) AddWords(node->value, &words);
    }
  }
  for (GridTextItem* text : texts)
    if (text->block.text) AddWords(text->block.text, &words);
  // A definition brought along may name a model or subcircuit.
  for (const TextDefinition& d : tableChosen) AddWords(d.text, &words);

  // A subcircuit or model brought along may itself use others.
  std::vector<const TextDefinition*> chosen;
  for (const TextDefinition& d : tableChosen) chosen.push_back(&d);
  std::set<const TextDefinition*> taken;
  for (bool grew = true; grew;) {
    grew = false;
    for (const TextDefinition& d : offered) {
      if (fromTables && d.kind != 'M' && d.kind != 'S') continue;
      if (taken.count(&d) || Holds(have, d.kind, d.name)) continue;
      const bool isModel = d.kind == 'M' || d.kind == 'S';
      const bool use = isModel ? (models.count(d.name) || words.count(d.name)) : words.count(d.name) > 0;
      if (!use) continue;
      taken.insert(&d);
      chosen.push_back(&d);
      AddWords(d.text, &words);
      grew = true;
    }
  }
  if (chosen.empty()) return 0;

  const char* sourceName = source.pathName.c_str();
  const char* sectionName = from.sections[sourceSection].Name ? from.sections[sourceSection].Name : "";
  char header[1200];
  const int modelsPage = to.FindModelsPage(section);
  const int textPage = to.FindTextPage(section);
  bool modelsHeaderDone = false, textHeader = false;
  std::set<std::string> written;
  int appended = 0;
  for (const TextDefinition* d : chosen) {
    if (!written.insert(d->text).second) continue;  // a .PARAM line naming two used values goes once
    if (d->kind == 'M' || d->kind == 'S') {
      if (!modelsHeaderDone) {
        std::snprintf(header, sizeof header, kPastedModelsHeader, sourceName, sectionName);
        AppendLine(to, section, modelsPage, header);
        modelsHeaderDone = true;
      } else if (d->kind == 'S') {
        AppendLine(to, section, modelsPage, "*");
      }
      AppendLine(to, section, modelsPage, d->text);
    } else {
      if (!textHeader) {
        std::snprintf(header, sizeof header, kPastedTextHeader, sourceName);
        AppendLine(to, section, textPage, header);
        textHeader = true;
      }
      // A definition that names a pasted part names its renamed copy here.
      std::string body = d->text;
      ApplyNameMap(&body, target.renameMap, true);
      AppendLine(to, section, textPage, body);
    }
    ++appended;
  }
  if (modelsHeader) *modelsHeader = modelsHeaderDone;
  return appended;
}

int TransferPastedMacros(CCirDoc& target, CCirDoc& source, int sourceSection,
                         const std::vector<DrawingItem*>& items, int* sectionsAdded, bool* modelsHeader) {
  *sectionsAdded = 0;
  bool written = false;
  if (!modelsHeader) modelsHeader = &written;
  CCirThread& to = target.circuit;
  const CCirThread& from = source.circuit;
  if (&to == &from || sourceSection < 0 || sourceSection >= from.sectionCount || to.sectionCount <= 0) return 0;
  const int section = std::max(0, to.GetCurrentSection());
  // The FILE texts still to look at, and each macro section's own parts in
  // turn once it is copied.
  std::vector<std::string> calls;
  for (DrawingItem* item : items)
    if (IsMacroPart(to, item)) calls.emplace_back(GetAttributeText(item, kAttrIdFile));
  std::set<std::string> seen;
  int brought = 0;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const std::string file = Trimmed(calls[i]);
    if (file.empty() || !seen.insert(Upper(file)).second) continue;
    const int there = MacroSectionNamed(from, file);
    if (MacroSectionNamed(to, file) < 0 && there >= 0 && there != sourceSection) {
      const int made = CopyIntoHiddenSection(to, from, there);
      if (made < 0) continue;
      ++*sectionsAdded;
      ++brought;
      for (const CNode* n = to.items.head; n; n = n->next) {
        const auto* item = static_cast<const DrawingItem*>(n);
        if (item->place.section == made && item->place.macroInstance <= 1 && IsMacroPart(to, item))
          calls.emplace_back(GetAttributeText(item, kAttrIdFile));
      }
      continue;
    }
    const std::string title = MacroTitle(file);
    if (title.empty() || MacroSectionNamed(to, file) >= 0 || !MacroStatement(to, section, title).empty()) continue;
    const std::string found = MacroStatement(from, sourceSection, title);
    if (found.empty()) continue;
    // On one line: each line break (CR LF, CR or LF) becomes one blank.
    std::string statement;
    for (std::size_t k = 0; k < found.size(); ++k) {
      if (found[k] == '\r' && k + 1 < found.size() && found[k + 1] == '\n') continue;
      statement += found[k] == '\r' || found[k] == '\n' ? ' ' : found[k];
    }
    const int modelsPage = to.FindModelsPage(section);
    if (!*modelsHeader) {
      char line[1200];
      const char* sectionName = from.sections[sourceSection].Name ? from.sections[sourceSection].Name : "";
      std::snprintf(line, sizeof line, kPastedModelsHeader, source.pathName.c_str(), sectionName);
      AppendLine(to, section, modelsPage, line);
      *modelsHeader = true;
    }
    AppendLine(to, section, modelsPage, statement);
    ++brought;
  }
  return brought;
}

}  // namespace orvx

// The circuit of a finished design: the stage cells drawn from FILTER.BIN
// and copied side by side into a new circuit document with the values of
// each stage, the supplies, test sources, terminations, labels, texts and
// models, then the parts marked OPEN removed and those marked SHORT turned
// into wires.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "circuit/attributes.h"
#include "circuit/component_def.h"
#include "circuit/component_library.h"
#include "circuit/drawing_item.h"
#include "circuit/file/circuit_file.h"
#include "circuit/grid_text.h"
#include "core/report/report_message.h"
#include "core/str/str.h"
#include "engine/context/define_table.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/gen/generate.h"
#include "engine/gen/model_library_services.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"
#include "engine/spice/model_text.h"
#include "tools/filters/filter_design.h"

namespace orvx {

namespace {

// Definition kinds the cells and the generation place.
constexpr int kKindBattery = 1, kKindResistor = 2, kKindInductor = 3, kKindCapacitor = 4, kKindPulse = 13,
              kKindGround = 18, kKindOpamp = 19, kKindSpdt = 138;
constexpr int kDefinitionKinds[8] = {kKindBattery, kKindResistor, kKindInductor, kKindCapacitor,
                                     kKindPulse,   kKindGround,   kKindOpamp,    kKindSpdt};
constexpr int kCellShiftBase = 96;
constexpr int kMsgMacroIsCurrentCircuit = 13656;

int DefinitionSlot(int kind) {
  for (int i = 0; i < 8; ++i)
    if (kDefinitionKinds[i] == kind) return i;
  return -1;
}

void CloseDocument(CCTDoc* document) {
  if (!document) return;
  if (CThread* t = GetDocThread(document)) t->FreeAllObjects();
  delete document;
}

// A new schematic document with one section: the "Main" drawing page and
// the "Text", "Models" and "Info" text pages.
CCTDoc* NewSchematicDocument() {
  CCTDoc* document = NewCTDocument(kDocSchematic);
  CThread* c = GetDocThread(document);
  if (!c) {
    delete document;
    return nullptr;
  }
  static const char* const names[] = {"Main", "Text", "Models", "Info"};
  static const int types[] = {kPageSchematic, kPageText, kPageText, kPageInfo};
  bool ok = c->SetSectionCount(1) == 0 && c->SetPageCount(0, 4) == 0;
  if (ok) c->sections[0].Type = kSectionMain;
  for (int i = 0; ok && i < 4; ++i) ok = c->sections[0].pages[i].SetType(c->documentKind, types[i], names[i]) == 0;
  if (!ok) {
    CloseDocument(document);
    return nullptr;
  }
  return document;
}

bool IsNamed(const char* text, const char* name) { return text && str_equal_nocase(text, name); }

GridTextItem* AddText(CCirThread& c, const std::string& text, int x, int y) {
  GridTextItem* t = c.NewGridText();
  if (!t) return nullptr;
  t->block.text = str_dup(text.c_str());
  t->x = x;
  t->y = y;
  t->place.section = t->place.page = 0;
  t->UpdateFlags();
  return t;
}

ComponentItem* AddPart(CCirThread& c, const ComponentDef* def, int x, int y, int rotation, const char* part) {
  if (!def) return nullptr;
  ComponentItem* item = c.NewComponent();
  if (!item) return nullptr;
  item->definition = def;
  item->x = x;
  item->y = y;
  item->rotation = static_cast<std::int16_t>(rotation);
  item->place.section = item->place.page = 0;
  // The attributes a part placed by hand starts with (a switch's
  // resistances, a source's values); the generation fills in its own.
  c.AddAllDefaultAttributes(item);
  if (part && def->type != kKindGround)
    if (AttributeNode* node = c.SetAttribute(item, kAttrIdPart, part, true)) node->displayFlags = kAttrShowValue;
  return item;
}

WireItem* AddWire(CCirThread& c, int x1, int y1, int x2, int y2) {
  WireItem* w = c.NewWire();
  if (!w) return nullptr;
  w->x = x1;
  w->y = y1;
  w->endX = x2;
  w->endY = y2;
  w->place.section = w->place.page = 0;
  return w;
}

// Pin points of a component in drawing units.
std::vector<std::pair<int, int>> PinPoints(const DrawingItem* item) {
  std::vector<std::pair<int, int>> points;
  const auto* component = static_cast<const ComponentItem*>(item);
  const int pins = component->definition ? component->definition->PinCount() : 0;
  for (int p = 0; p < pins; ++p) {
    const GridPoint g = GetPinGridPos(item, p);
    points.emplace_back(g.x * 8, g.y * 8);
  }
  return points;
}

GridTextItem* NewestText(const CCirThread& c, const char* name) {
  GridTextItem* found = nullptr;
  for (CNode* n = c.gridTexts.head; n; n = n->next) {
    auto* t = static_cast<GridTextItem*>(n);
    if (IsNamed(t->block.text, name)) found = t;
  }
  return found;
}

// Removes every drawing item and grid text of a circuit.
void ClearDrawing(CCirThread& c) {
  while (c.items.head) c.DeleteItem(static_cast<DrawingItem*>(c.items.head));
  while (c.gridTexts.head) c.DeleteGridText(static_cast<GridTextItem*>(c.gridTexts.head));
}

// Empties every text page of every section.
void EmptyTextPages(CCirThread& c) {
  for (int s = 0; s < c.sectionCount; ++s)
    for (int p = 0; p < c.sections[s].pageCount; ++p)
      if (IsTextPageType(c.sections[s].pages[p].Type)) CCirThread::SetPageText(c.sections[s].pages[p], "");
}

bool IsIdentifierChar(char ch) {
  return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_';
}

// At `at` the word (any case) ends where no identifier character follows;
// the position behind it and the blanks after, or npos.
std::size_t MatchWord(const std::string& text, std::size_t at, const std::string& word) {
  if (at + word.size() > text.size() || !str_equal_nocase(text.substr(at, word.size()).c_str(), word.c_str()))
    return std::string::npos;
  at += word.size();
  if (at < text.size() && IsIdentifierChar(text[at]) && IsIdentifierChar(word.back()))
    return std::string::npos;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  return at;
}

// Position of the dot of the first line reading ".MODEL name keyword" (or,
// without a keyword, ".define name"), any case, blanks between the words;
// npos when none.
std::size_t FindStatementLine(const std::string& text, const char* command, const std::string& name,
                              const char* keyword) {
  for (std::size_t line = 0; line < text.size();) {
    std::size_t at = line;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    const std::size_t dot = at;
    at = MatchWord(text, at, command);
    if (at != std::string::npos) at = MatchWord(text, at, name);
    if (at != std::string::npos && keyword) at = MatchWord(text, at, keyword);
    if (at != std::string::npos) return dot;
    const std::size_t end = text.find('\n', line);
    if (end == std::string::npos) break;
    line = end + 1;
  }
  return std::string::npos;
}

// Comments out the first such statement: in `text` first, then in the
// circuit's text pages, then in its grid texts that begin with the command.
// The dot becomes "*". True when one was found.
bool CommentOutStatement(CCirThread& c, std::string& text, const char* command, const std::string& name,
                         const char* keyword, const CircuitPage* skip) {
  if (const std::size_t dot = FindStatementLine(text, command, name, keyword); dot != std::string::npos) {
    text[dot] = '*';
    return true;
  }
  for (int s = 0; s < c.sectionCount; ++s)
    for (int p = 0; p < c.sections[s].pageCount; ++p) {
      CircuitPage& page = c.sections[s].pages[p];
      if (&page == skip || !IsTextPageType(page.Type)) continue;
      std::string pageText = CCirThread::GetPageText(page);
      if (const std::size_t dot = FindStatementLine(pageText, command, name, keyword);
          dot != std::string::npos) {
        pageText[dot] = '*';
        CCirThread::SetPageText(page, pageText);
        return true;
      }
    }
  for (CNode* n = c.gridTexts.head; n; n = n->next) {
    auto* t = static_cast<GridTextItem*>(n);
    if (!t->block.text) continue;
    const std::string gridText = t->block.text;
    if (FindStatementLine(gridText, command, name, keyword) == 0) {
      t->block.text[0] = '*';
      t->UpdateFlags();
      return true;
    }
  }
  return false;
}

// The op-amp model of that name from the model libraries: a "*** " line
// naming the library file and one with the search's second text (when
// there are), then its statement; empty when no library has it.
std::string LibraryOpampModel(const std::string& name) {
  constexpr int kTopLevel = 1, kOpampModelType = 0;
  if (name.empty()) return {};
  CThread context;
  CDefineTable table;
  table.context = &context;
  context.definitions = &table;
  context.SetFileNameIndex("Filter Designer");
  std::string text;
  if (AddDefaultLibrary(context) == 0 &&
      FindModelEntry(context, kOpampModelType, kTopLevel, name, nullptr) >= 0) {
    ModelTextSource source;
    const std::string statement =
        FormatModelText(context, kTopLevel, kOpampModelType, name, true, {}, &source);
    if (!statement.empty()) {
      if (!source.fileName.empty()) text += "*** " + source.fileName + "\r\n";
      if (!source.comment.empty()) text += "*** " + source.comment + "\r\n";
      text += statement;
      if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0) text += "\r\n";
    }
  }
  FreeContextLibraries(context);
  FreeModelRecords(context);
  context.FreeAllObjects();
  return text;
}

const char* const kTopologyNames[9] = {"Sallen-Key", "MFB",      "Tow-Thomas",     "Fleischer-Tow", "KHN",
                                       "Acker-Mossberg", "DABP", "Tow-Thomas 2", "Mixed"};

std::string Printf(const char* format, auto... values) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, values...);
  return buffer;
}

void DropTrailingLineEnd(std::string& text) {
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
}

int LineCount(const std::string& text) {
  int lines = 1;
  for (std::size_t i = 0; (i = text.find('\n', i)) != std::string::npos; ++i) ++lines;
  return lines;
}

// Height of a text in drawing units: lines of the default grid-text font.
int TextHeight(const std::string& text) { return 16 * LineCount(text); }
int TextWidth(const std::string& text) {
  std::size_t widest = 0, start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::size_t length = end - start;
    if (length && text[start + length - 1] == '\r') --length;
    widest = std::max(widest, length);
    start = end + 1;
  }
  return static_cast<int>(widest) * 7;
}

// The lowest point of a circuit's drawing (part positions and pins, wire
// ends, the lines of its texts), drawing units; 0 for an empty one.
int DrawingBottom(const CCirThread& c) {
  int bottom = 0;
  for (CNode* n = c.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    bottom = std::max(bottom, item->y);
    if (item->kind == kItemWire) bottom = std::max(bottom, item->endY);
    if (item->kind == kItemComponent)
      for (const auto& p : PinPoints(item)) bottom = std::max(bottom, p.second);
  }
  for (CNode* n = c.gridTexts.head; n; n = n->next) {
    auto* t = static_cast<GridTextItem*>(n);
    bottom = std::max(bottom, t->y + (t->block.text ? TextHeight(t->block.text) : 0));
  }
  return bottom;
}

// One generation: the target circuit and what the steps share.
struct FilterGeneration {
  CFilter& f;
  CCirThread& target;
  // Adding to the user's circuit: the parts placed here take automatic
  // names, and what the circuit held before (old) is left alone.
  bool current = false;
  std::set<const void*> old;
  // Texts that keep the font they were given (the title).
  std::set<const GridTextItem*> ownFont;
  // Component values as the design gave them, by the part they went into:
  // OPEN and SHORT are read from these numbers, never from the value texts.
  std::map<const DrawingItem*, double> values;
  // Pin points of the parts removed as OPEN: wires and grounds left hanging
  // there go too.
  std::vector<std::pair<int, int>> removedPoints;

  // Copies the grid texts of a cell (not its captions, terminals or texts
  // with blanks; with only, just the names listed).
  void CopyCellTexts(CCirThread& cell, int dx, int dy, const std::vector<const char*>* only = nullptr) {
    for (CNode* n = cell.gridTexts.head; n; n = n->next) {
      auto* t = static_cast<GridTextItem*>(n);
      const char* text = t->block.text ? t->block.text : "";
      if (only) {
        if (std::none_of(only->begin(), only->end(), [&](const char* name) { return std::strcmp(text, name) == 0; }))
          continue;
      } else if (std::strstr(text, "Cell") || IsNamed(text, "In") || IsNamed(text, "Out") || std::strchr(text, ' ')) {
        continue;
      }
      AddText(target, text, t->x + dx, t->y + dy);
    }
  }

  // Copies the parts and wires of a cell with the values of stage s.
  int CopyCellParts(CCirThread& cell, int dx, int dy, int s) {
    for (CNode* n = cell.items.head; n; n = n->next) {
      auto* item = static_cast<DrawingItem*>(n);
      if (item->kind == kItemWire) {
        if (!AddWire(target, item->x + dx, item->y + dy, item->endX + dx, item->endY + dy)) return 15002;
        continue;
      }
      if (item->kind != kItemComponent) continue;
      auto* part = static_cast<ComponentItem*>(item);
      const ComponentDef* def = part->definition;
      ComponentItem* copy = AddPart(target, def, item->x + dx, item->y + dy, item->rotation, nullptr);
      if (!copy) return 15002;
      for (CNode* a = item->attributes.head; a; a = a->next) {
        auto* attribute = static_cast<AttributeNode*>(a);
        if (attribute->identity == kAttrIdPart) continue;
        if (AttributeNode* node = target.SetAttribute(copy, attribute->identity, attribute->value, false)) {
          node->offsetX = attribute->offsetX;
          node->offsetY = attribute->offsetY;
          node->displayFlags = attribute->displayFlags;
        }
      }
      if (def->type != kKindGround && def->type != 23) {
        AttributeNode* name = target.AddPartName(copy);
        if (const AttributeNode* old = FindAttribute(item, kAttrIdPart); name && old) {
          name->offsetX = old->offsetX;
          name->offsetY = old->offsetY;
        }
      }
      if (def->type == kKindOpamp) target.SetAttribute(copy, kAttrIdModel, f.spec.opampModel, false);
      const char* cellName = GetAttributeText(item, kAttrIdPart);
      const int group = GroupOf(def->type, cellName);
      if (group >= 0 && s >= 0 && s < kFilterSlots) {
        const double value = f.groups[group][s];
        values[copy] = value;
        SetComponentValueText(f, &target, copy, value);
      }
    }
    return 0;
  }

  // Group index (R1..R12 0..11, C1..C5 12..16, L1..L5 17..21) of a part
  // named Rn, Cn or Ln of its kind; -1 for other names.
  static int GroupOf(int type, const char* name) {
    const char letter = type == kKindResistor ? 'R' : type == kKindCapacitor ? 'C' : type == kKindInductor ? 'L' : 0;
    if (!letter || !name || (name[0] & ~0x20) != letter || name[1] < '1' || name[1] > '9') return -1;
    char* end = nullptr;
    const long n = std::strtol(name + 1, &end, 10);
    if (*end) return -1;
    const long highest = letter == 'R' ? 12 : 5;
    if (n < 1 || n > highest) return -1;
    return static_cast<int>((letter == 'R' ? 0 : letter == 'C' ? 12 : 17) + n - 1);
  }

  // The label under a stage; the y below it.
  int AddStageLabel(bool gainStage, int s, int left, int right, int y, int kind, int valueStage) {
    if (!f.active || !f.options.savePolynomialText) return y;
    std::string text;
    if (kind == 1) {
      text = Printf("Stage %d:Gain Adjustment stage\r\n", s);
      if (valueStage != 0 && valueStage + 1 < kFilterSlots) text += Printf("Gain = %g\r\n", f.Gain[valueStage + 1]);
    } else if (kind == 2 && f.spec.response == kElliptic &&
               (f.spec.filterType == kBandPass || f.spec.filterType == kNotch)) {
      text = Printf("Stage %d\r\n%s", s, "MFB");
    } else if (kind == 2) {
      const bool high = f.spec.filterType == kHighPass;
      const int form = high ? f.spec.oddHighPassStage : f.spec.oddLowPassStage;
      text = Printf("Stage %d:%s", s, OddStageCellName(high, form).c_str());
    } else {
      const int t = std::clamp(f.GetStageTopology(s), 0, 8);
      text = Printf("Stage %d:%s", s, kTopologyNames[t]);
    }
    auto append = [&](int stage) {
      if (stage < 0 || stage >= kFilterSlots || f.stageTexts[stage].empty()) return;
      text += "\r\n" + f.stageTexts[stage];
      DropTrailingLineEnd(text);
    };
    append(gainStage ? s - 1 : s);
    if (kind == 2) append(s + 1);
    const int width = TextWidth(text), height = TextHeight(text);
    AddText(target, text, std::max(0, left + (right - width - left) / 2), y);
    return std::max(0, height + y + 16);
  }

  // Draws a cell and hangs it on the target's newest "Out" label.
  int AppendCell(bool gainStage, const std::string& cellName, int s, int y, int labelKind, int valueStage) {
    CCTDoc* document = f.DrawCell(cellName);
    CThread* cell = GetDocThread(document);
    if (!cell) {
      CloseDocument(document);
      return kFilterFailed;
    }
    GridTextItem* out = NewestText(target, "Out");
    const int outX = out ? out->x : 10, outY = out ? out->y : 10;
    int in[2] = {10, 10}, cellOut[2] = {10, 10};
    for (CNode* n = cell->gridTexts.head; n; n = n->next) {
      auto* t = static_cast<GridTextItem*>(n);
      if (std::strcmp(t->block.text ? t->block.text : "", "In") == 0) in[0] = t->x, in[1] = t->y;
      if (std::strcmp(t->block.text ? t->block.text : "", "Out") == 0) cellOut[0] = t->x, cellOut[1] = t->y;
    }
    if (out) target.DeleteGridText(out);
    const int dx = outX - in[0], dy = outY - in[1];
    const std::vector<const char*> names = {"VP", "VM", "OUT"};
    CopyCellTexts(*cell, dx, dy, &names);
    AddStageLabel(gainStage, s, outX, cellOut[0] + dx, y, labelKind, valueStage);
    const int rc = CopyCellParts(*cell, dx, dy, valueStage);
    CloseDocument(document);
    return rc;
  }

  void AddSupplies(int c) {
    const ComponentDef* battery = f.CellDefinition(kKindBattery);
    const ComponentDef* ground = f.CellDefinition(kKindGround);
    struct Supply {
      const char* name;
      int x, y, rotation;
    } supplies[2] = {{"V3", 48, c + 88, 3}, {"V4", 112, c + 40, 7}};
    for (const Supply& s : supplies) {
      if (ComponentItem* v = AddNamedPart(target, battery, s.x, s.y, s.rotation, s.name))
        target.SetAttribute(v, kAttrIdValue, "15", false)->displayFlags = kAttrShowValue;
    }
    AddPart(target, ground, 48, c + 88, 7, nullptr);
    AddPart(target, ground, 112, c + 88, 7, nullptr);
  }

  void AddTestSources(CCirThread& outer, int xIn, int yIn) {
    if (ComponentItem* sw = AddPart(outer, f.CellDefinition(kKindSpdt), xIn - 48, yIn - 8, 0, nullptr)) {
      outer.AddPartName(sw);
      outer.SetAttribute(sw, kAttrIdState, "DOWN", false);
      // The switch's common pin lies one step above the input: join them.
      const std::vector<std::pair<int, int>> pins = PinPoints(sw);
      if (pins.size() == 3 && (pins[2].first != xIn || pins[2].second != yIn))
        AddWire(outer, pins[2].first, pins[2].second, xIn, yIn);
    }
    const ComponentDef* pulse = f.CellDefinition(kKindPulse);
    if (pulse) {
      // Each source stands between a throw of the switch and its ground
      // with its plus pin (the origin) at the throw, so that the step and
      // the impulse rise: placed from the ground end they fell. Their texts
      // stay at the ground ends, clear of the switch's.
      const auto shiftTexts = [](ComponentItem* part, int dy) {
        for (CNode* n = part->attributes.head; n; n = n->next) static_cast<AttributeNode*>(n)->offsetY += dy;
        part->attributesDirty = 1;
      };
      if (ComponentItem* v1 = AddNamedPart(outer, pulse, xIn - 48, yIn + 8, 7, "V1")) {
        outer.SetAttribute(v1, kAttrIdModel, "Step", false)->displayFlags = kAttrShowValue;
        shiftTexts(v1, 48);
      }
      if (ComponentItem* v2 = AddNamedPart(outer, pulse, xIn - 48, yIn - 8, 3, "V2")) {
        outer.SetAttribute(v2, kAttrIdModel, "Impulse", false)->displayFlags = kAttrShowValue;
        shiftTexts(v2, -48);
      }
    }
    if (const ComponentDef* ground = f.CellDefinition(kKindGround)) {
      AddPart(outer, ground, xIn - 48, yIn + 56, 7, nullptr);
      AddPart(outer, ground, xIn - 48, yIn - 56, 3, nullptr);
    }
  }

  // Places the design texts one below the other from y; the y below them.
  int AddTextBlock(const std::string& block, int x, int y) { return AddTextBlock(target, block, x, y); }
  static int AddTextBlock(CCirThread& into, const std::string& block, int x, int y) {
    if (block.size() <= 3) return y;
    std::string text = block;
    DropTrailingLineEnd(text);
    const int height = TextHeight(text);
    AddText(into, text, x, y + height + 32);
    return y + height + 16;
  }

  // The test sources' models go into the outer circuit, the stages' into
  // the target (the same document unless a macro is made). Models of the
  // same names that the circuits hold already are commented out; a preview
  // or plot-window circuit starts from empty text pages instead.
  void WriteModels(CCirThread& outer, bool scratch) {
    if (scratch) EmptyTextPages(outer);
    CircuitPage* outerModels = outer.GetPage(0, outer.FindModelsPage(0));
    if (!outerModels) return;
    std::string sources = CCirThread::GetPageText(*outerModels);
    if (!scratch) {
      CommentOutStatement(outer, sources, ".MODEL", "STEP", "PUL", outerModels);
      CommentOutStatement(outer, sources, ".MODEL", "IMPULSE", "PUL", outerModels);
    }
    sources += ".MODEL Step PUL (vzero=0 vone=1 p1=0 p2=1p p3=.1 p4=.11 p5=1)\r\n";
    sources += ".MODEL Impulse PUL (vzero=0 vone=1e9 p1=0 p2=.001n p3=1n p4=1.001n p5=1)\r\n";
    CCirThread::SetPageText(*outerModels, sources);
    CircuitPage* models = target.GetPage(0, target.FindModelsPage(0));
    if (!models) return;
    std::string text = CCirThread::GetPageText(*models);
    if (f.active) {
      const std::string name = f.spec.opampModel;
      CommentOutStatement(target, text, ".MODEL", name, "OPA", models);
      const std::string found = LibraryOpampModel(name);
      text += found.empty() ? Printf(".MODEL %s OPA (Level=1 A=1E8 RoutAC=.5m RoutDC=1m)\r\n", name.c_str()) : found;
    }
    CommentOutStatement(target, text, ".MODEL", "RM1", "RES", models);
    CommentOutStatement(target, text, ".MODEL", "CM1", "CAP", models);
    text += ".MODEL RM1 RES (R=1)\r\n";
    text += ".MODEL CM1 CAP (C=1)\r\n";
    if (!f.active) {
      CommentOutStatement(target, text, ".MODEL", "IM1", "IND", models);
      text += ".MODEL IM1 IND (L=1)\r\n";
    }
    CCirThread::SetPageText(*models, text);
  }

  // Adding the design texts to the user's circuit: its definitions of the
  // same names (".define U", ".define LP", the transformed one) are
  // commented out first.
  void CommentOutDefines(const std::vector<const std::string*>& texts) {
    for (const std::string* text : texts) {
      std::size_t at = text->find_first_not_of(" \t");
      if (at == std::string::npos) continue;
      at = MatchWord(*text, at, ".define");
      if (at == std::string::npos) continue;
      std::size_t end = at;
      while (end < text->size() && IsIdentifierChar((*text)[end])) ++end;
      if (end == at) continue;
      std::string none;
      CommentOutStatement(target, none, ".define", text->substr(at, end - at), nullptr, nullptr);
    }
  }

  // Shows the values, gives the passives their unit models, removes the
  // parts marked OPEN and turns those marked SHORT into wires.
  void CleanUpParts() {
    std::vector<DrawingItem*> open, shorted;
    for (CNode* n = target.items.head; n; n = n->next) {
      auto* item = static_cast<DrawingItem*>(n);
      if (item->kind != kItemComponent || IsOld(item)) continue;
      auto* part = static_cast<ComponentItem*>(item);
      const int type = part->definition ? part->definition->type : 0;
      if (type != kKindResistor && type != kKindCapacitor && type != kKindInductor) continue;
      const int valueIndex = GetValueAttributeIndex(part);
      if (AttributeNode* value = FindAttribute(item, static_cast<AttributeId>(valueIndex)))
        value->displayFlags |= kAttrShowValue;
      target.SetAttribute(item, kAttrIdModel,
                          type == kKindResistor ? "RM1" : type == kKindCapacitor ? "CM1" : "IM1", false);
      if (type == kKindInductor) continue;
      const auto v = values.find(item);
      if (v == values.end()) continue;
      if (v->second > 1e50) open.push_back(item);
      if (v->second < 1e-50) shorted.push_back(item);
    }
    for (DrawingItem* item : open) {
      for (const auto& p : PinPoints(item)) removedPoints.push_back(p);
      values.erase(item);
      target.DeleteItem(item);
    }
    for (DrawingItem* item : shorted) {
      const std::vector<std::pair<int, int>> pins = PinPoints(item);
      if (pins.size() == 2) AddWire(target, pins[0].first, pins[0].second, pins[1].first, pins[1].second);
      values.erase(item);
      target.DeleteItem(item);
    }
  }

  bool IsOld(const void* object) const { return old.count(object) != 0; }

  // Remembers what the circuit holds now: later steps change new objects only.
  void MarkOld() {
    for (CNode* n = target.items.head; n; n = n->next) old.insert(n);
    for (CNode* n = target.gridTexts.head; n; n = n->next) old.insert(n);
  }

  // A part the generation places under a fixed name, or an automatic one
  // when it goes into the user's circuit.
  ComponentItem* AddNamedPart(CCirThread& c, const ComponentDef* def, int x, int y, int rotation, const char* name) {
    ComponentItem* item = AddPart(c, def, x, y, rotation, current ? nullptr : name);
    if (item && current) c.AddPartName(item);
    return item;
  }

  // New texts take the page's grid-text font (the title keeps its own);
  // in the user's circuit the new supply, input and output labels whose
  // names the circuit already has are renamed, all labels of a name alike.
  void FixNodeLabels() {
    for (CNode* n = target.gridTexts.head; n; n = n->next) {
      auto* t = static_cast<GridTextItem*>(n);
      if (IsOld(t) || ownFont.count(t)) continue;
      const CircuitPage* page = target.GetPage(t->place.section, t->place.page);
      t->font = page ? page->display.gridTextFont : FactoryPageSettings().gridTextFont;
    }
    if (!current) return;
    auto isTerminal = [](const char* text) {
      for (const char* name : {"VP", "VM", "IN", "OUT"})
        if (IsNamed(text, name)) return true;
      return false;
    };
    auto oldLabelNamed = [&](const char* text) {
      for (CNode* n = target.gridTexts.head; n; n = n->next)
        if (IsOld(n) && IsNamed(static_cast<GridTextItem*>(n)->block.text, text)) return true;
      return false;
    };
    if (target.NewRenameList()) return;
    for (CNode* n = target.gridTexts.head; n; n = n->next) {
      auto* t = static_cast<GridTextItem*>(n);
      if (IsOld(t) || !isTerminal(t->block.text) || !oldLabelNamed(t->block.text)) continue;
      if (target.ApplyNodeRename(t)) break;
    }
    target.FreeRenameList();
  }

  // Texts, part pins and wire ends of the new drawing at a point.
  int CountConnections(std::pair<int, int> point) const {
    int count = 0;
    for (CNode* n = target.gridTexts.head; n; n = n->next) {
      auto* t = static_cast<GridTextItem*>(n);
      if (!IsOld(t) && t->x == point.first && t->y == point.second) ++count;
    }
    for (CNode* n = target.items.head; n; n = n->next) {
      auto* item = static_cast<DrawingItem*>(n);
      if (IsOld(item)) continue;
      if (item->kind == kItemWire) {
        count += (item->x == point.first && item->y == point.second) +
                 (item->endX == point.first && item->endY == point.second);
      } else if (item->kind == kItemComponent) {
        for (const auto& p : PinPoints(item)) count += p == point;
      }
    }
    return count;
  }

  // Wires and grounds left hanging where a part was removed.
  void RemoveDanglingWires() {
    for (bool removed = true; removed;) {
      removed = false;
      for (const auto& point : removedPoints) {
        if (CountConnections(point) != 1) continue;
        for (CNode* n = target.items.head; n; n = n->next) {
          auto* item = static_cast<DrawingItem*>(n);
          if (IsOld(item)) continue;
          bool at = false;
          std::pair<int, int> other{};
          if (item->kind == kItemWire) {
            if (item->x == point.first && item->y == point.second) at = true, other = {item->endX, item->endY};
            if (item->endX == point.first && item->endY == point.second) at = true, other = {item->x, item->y};
          } else if (item->kind == kItemComponent) {
            const auto* part = static_cast<ComponentItem*>(item);
            at = part->definition && part->definition->type == kKindGround && item->x == point.first &&
                 item->y == point.second;
          }
          if (!at) continue;
          const bool wire = item->kind == kItemWire;  // the item is gone after the delete
          target.DeleteItem(item);
          // The far end of a removed wire may hang now too (the loops over
          // the points start again below, so the list may grow here).
          if (wire) removedPoints.push_back(other);
          removed = true;
          break;
        }
        if (removed) break;
      }
    }
  }
};

}  // namespace

CFilter::~CFilter() {
  CloseDocument(generatedCircuit);
  CloseDocument(previewDocument);
}

const ComponentDef* CFilter::CellDefinition(int kind) const {
  const int slot = DefinitionSlot(kind);
  return slot >= 0 ? definitions[slot] : nullptr;
}

void CFilter::LookUpDefinitions() {
  for (int i = 0; i < 8; ++i) definitions[i] = FindDefinitionByKind(kDefinitionKinds[i]);
}

namespace {
FilterCircuitFileAnalyses fileAnalyses = nullptr;
FilterCircuitNamer circuitNamer = nullptr;
}  // namespace

void SetFilterCircuitFileAnalyses(FilterCircuitFileAnalyses copy) { fileAnalyses = copy; }

void SetFilterCircuitNamer(FilterCircuitNamer namer) { circuitNamer = namer; }

namespace {
// Copies of the sections and the drawing's lists (shared, not copied) of a
// generated circuit in a circuit layer's document, with its analyses.
int ShareGeneratedCircuit(CThread& c, CCTDoc& document, CCirDoc& file) {
  CCirThread& out = file.circuit;
  if (const int rc = out.SetSectionCount(c.sectionCount)) return rc;
  for (int i = 0; i < c.sectionCount; ++i)
    if (const int rc = out.sections[i].CopyFrom(c.sections[i])) return rc;
  std::copy(std::begin(c.currentSection), std::end(c.currentSection), std::begin(out.currentSection));
  out.activeSection = c.activeSection;
  out.items = c.items;
  out.gridTexts = c.gridTexts;
  return fileAnalyses ? fileAnalyses(document, file) : 0;
}
void Unshare(CCirThread& out) {
  out.items.head = out.items.tail = nullptr;
  out.items.count = 0;
  out.gridTexts.head = out.gridTexts.tail = nullptr;
  out.gridTexts.count = 0;
}
}  // namespace

int SaveFilterCircuit(CCTDoc* document, const char* path) {
  CThread* c = GetDocThread(document);
  if (!c || !path || !*path) return 15002;
  // The circuit file is written from the circuit layer's document: it
  // takes copies of the sections and, for the write only, the drawing.
  CCirDoc file(kDocSchematic);
  file.pathName = path;
  int rc = ShareGeneratedCircuit(*c, *document, file);
  if (rc == 0) rc = SaveCircuitFileCurrent(&file, path, 0);
  Unshare(file.circuit);
  return rc;
}

int MoveFilterCircuitInto(CCTDoc* document, CCirDoc& into) {
  CThread* c = GetDocThread(document);
  if (!c) return 15002;
  // Only into a new, empty circuit.
  if (into.circuit.items.count || into.circuit.gridTexts.count) return 15002;
  const int rc = ShareGeneratedCircuit(*c, *document, into);
  if (rc) {
    Unshare(into.circuit);
    return rc;
  }
  // The drawing belongs to the circuit document now.
  c->items.head = c->items.tail = nullptr;
  c->items.count = 0;
  c->gridTexts.head = c->gridTexts.tail = nullptr;
  c->gridTexts.count = 0;
  return 0;
}

CCTDoc* CFilter::TakeGeneratedCircuit() { return std::exchange(generatedCircuit, nullptr); }

void CFilter::ShowGeneratedCircuit(CCTDoc* document) {
  CloseDocument(generatedCircuit);
  generatedCircuit = document;
}

CCTDoc* CFilter::DrawCell(const std::string& cellName) {
  const int index = cells.Find(cellName);
  if (index < 0) return nullptr;
  CCTDoc* document = NewSchematicDocument();
  CThread* c = GetDocThread(document);
  if (!c) return nullptr;
  c->SetFileNameIndex(cellName.c_str());
  int least = 0;
  const int first = cells.firsts[index], count = cells.counts[index];
  for (int k = first; k < first + count; ++k) {
    const FilterCellElement& e = cells.elements[static_cast<std::size_t>(k)];
    if (e.kind == kCellGridText) {
      AddText(*c, e.name, e.x * 8, e.y * 8);
      continue;
    }
    if (e.kind == kCellWire) {
      AddWire(*c, e.x * 8, e.y * 8, e.x2 * 8, e.y2 * 8);
      least = std::min({least, e.x * 8, e.x2 * 8});
      continue;
    }
    least = std::min(least, e.x * 8);
    const ComponentDef* def = CellDefinition(e.kind);
    ComponentItem* item = c->NewComponent();
    if (!item) continue;
    item->definition = def;
    item->rotation = static_cast<std::int16_t>(e.rotation & 7);
    item->x = e.x * 8;
    item->y = e.y * 8;
    item->place.section = item->place.page = 0;
    if (e.kind == kCellGround) continue;
    if (AttributeNode* part = c->SetAttribute(item, kAttrIdPart, e.name.c_str(), true)) {
      part->displayFlags = kAttrShowValue;
      part->offsetX = e.partOffset[0];
      part->offsetY = e.partOffset[1];
    }
    if (def) {
      const int value = GetValueAttributeIndex(item);
      if (value > 0)
        if (AttributeNode* node = c->SetAttribute(item, static_cast<AttributeId>(value), "", true)) {
          node->offsetX = e.valueOffset[0];
          node->offsetY = e.valueOffset[1];
        }
    }
  }
  const int shift = kCellShiftBase - least;
  for (CNode* n = c->items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    item->x += shift;
    if (item->kind == kItemWire) item->endX += shift;
  }
  for (CNode* n = c->gridTexts.head; n; n = n->next) static_cast<GridTextItem*>(n)->x += shift;
  return document;
}

CCTDoc* CFilter::LoadCell(const std::string& cellName, int box[4], int in[2], int out[2]) {
  CCTDoc* document = DrawCell(cellName);
  CThread* c = GetDocThread(document);
  if (!c) return document;
  box[0] = box[1] = 30000;
  box[2] = box[3] = 0;
  auto widen = [&](int x, int y) {
    box[0] = std::min(box[0], x);
    box[1] = std::min(box[1], y);
    box[2] = std::max(box[2], x);
    box[3] = std::max(box[3], y);
  };
  for (CNode* n = c->items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->kind == kItemWire) {
      widen(item->x, item->y);
      widen(item->endX, item->endY);
    } else if (item->kind == kItemComponent) {
      for (const auto& p : PinPoints(item)) widen(p.first, p.second);
    }
  }
  for (CNode* n = c->gridTexts.head; n; n = n->next) {
    auto* t = static_cast<GridTextItem*>(n);
    if (IsNamed(t->block.text, "In")) in[0] = t->x, in[1] = t->y;
    if (IsNamed(t->block.text, "Out")) out[0] = t->x, out[1] = t->y;
  }
  return document;
}

CCTDoc* CFilter::ActiveCircuitDocument() { return nullptr; }

void CFilter::CurrentCircuitDone(CCTDoc& /*document*/) {}

void CFilter::ClosePreviewCircuit() {
  CloseDocument(previewDocument);
  previewDocument = nullptr;
}

CCTDoc* NewFilterPlotCircuit() { return NewSchematicDocument(); }

void CloseFilterPlotCircuit(CCTDoc* circuit) { CloseDocument(circuit); }

void CFilter::SetTestSwitch(CCTDoc& circuit, bool up) {
  CThread* c = GetDocThread(&circuit);
  if (!c) return;
  for (CNode* n = c->items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->kind != kItemComponent) continue;
    auto* part = static_cast<ComponentItem*>(item);
    if (part->definition && part->definition->type == kKindSpdt)
      c->SetAttribute(part, kAttrIdState, up ? "Up" : "Down", false);
  }
}

int CFilter::GenerateCircuit(int stages, int order, int makeCircuit, bool secondTarget) {
  // The plot windows' circuit: only when they have one.
  if (secondTarget && !dialogCircuit) return 0;
  // Preview and plot-window calls make a circuit of their own whatever the
  // options say; the options come back at the end of the call.
  struct ModeScope {
    CFilter& f;
    int saveTo, saveAs;
    ~ModeScope() {
      f.options.saveTo = saveTo;
      f.options.saveAs = saveAs;
      f.buildingDialogCircuit = false;
      f.targetDocument = nullptr;
    }
  } scope{*this, options.saveTo, options.saveAs};
  buildingDialogCircuit = secondTarget;
  const bool dialog = secondTarget;
  const bool preview = previewMode && !dialog;
  // Their text pages start empty: they show this design alone.
  const bool scratch = preview || dialog;
  if (dialog) {
    options.saveAs = options.saveTo = 1;
  } else if (previewDocument || preview) {
    options.saveTo = 1;
  }

  if (const int rc = LoadCellLibrary()) return rc;
  LookUpDefinitions();
  // Saved as a macro, the stages go into the macro's own document and a test
  // circuit around it places the macro; a preview shows the stages alone.
  const bool makeMacro = makeCircuit && options.saveAs == 2;
  const bool toCurrent = options.saveTo == 2;
  std::string macroPath;
  if (makeMacro) {
    if (const int rc = MakeMacroPath(options.macroName, &macroPath)) return rc;
  }

  // The outer circuit: the plot windows' circuit, the user's active one, the
  // preview, or a new one.
  CCTDoc* userCircuit = !dialog && toCurrent ? ActiveCircuitDocument() : nullptr;
  // The user's circuit is handed back however the generation ends.
  struct CurrentScope {
    CFilter& f;
    CCTDoc* document;
    ~CurrentScope() {
      if (document) f.CurrentCircuitDone(*document);
    }
  } handBack{*this, userCircuit};
  CCTDoc* outerDocument = dialog ? dialogCircuit : userCircuit;
  if (preview && previewDocument && !makeMacro) outerDocument = previewDocument;
  const bool madeOuter = !outerDocument;
  if (toCurrent && !madeOuter && makeMacro && outerDocument->pathName == macroPath) {
    ReportFilterFileError(kMsgMacroIsCurrentCircuit, macroPath);
    return kFilterFailed;
  }
  if (makeMacro)
    if (const int rc = ConfirmMacroOverwrite(macroPath)) return rc;
  if (madeOuter) outerDocument = NewSchematicDocument();
  CThread* outer = GetDocThread(outerDocument);
  if (!outer) return 15002;
  if (madeOuter && circuitNamer) {
    const std::string name = circuitNamer(makeCircuit != 0);
    if (!name.empty()) outerDocument->SetTitle(name.c_str());
  }
  if (!madeOuter && (dialog || outerDocument == previewDocument)) {
    // Drawn again from empty: the part names start again too.
    ClearDrawing(*outer);
    outer->ResetPartCounters(-1);
  }
  // One undo step takes the whole generation back (recorded once the
  // document has a window); a preview or plot-window circuit has none.
  if (!scratch && (madeOuter || !secondTargetExists))
    if (const int rc = outerDocument->SaveUndo("Filter Add")) {
      if (madeOuter) CloseDocument(outerDocument);
      return rc;
    }
  // What a circuit of the user's holds now (the undo step may have
  // replaced its objects): a failed generation leaves just that.
  std::set<const void*> before;
  std::vector<std::string> pageTexts;
  if (!madeOuter) {
    for (CNode* n = outer->items.head; n; n = n->next) before.insert(n);
    for (CNode* n = outer->gridTexts.head; n; n = n->next) before.insert(n);
    for (int s = 0; s < outer->sectionCount; ++s)
      for (int p = 0; p < outer->sections[s].pageCount; ++p)
        pageTexts.push_back(CCirThread::GetPageText(outer->sections[s].pages[p]));
  }
  CCTDoc* document = makeMacro ? NewSchematicDocument() : outerDocument;
  CThread* target = GetDocThread(document);
  if (!target) {
    if (madeOuter) CloseDocument(outerDocument);
    return 15002;
  }
  if (!dialog) targetDocument = document;
  FilterGeneration g{*this, *target, toCurrent, {}, {}, {}, {}};
  auto fail = [&](int rc) {
    if (document != outerDocument) CloseDocument(document);
    if (madeOuter) {
      CloseDocument(outerDocument);
      return rc;
    }
    std::vector<CNode*> added;
    for (CNode* n = outer->items.head; n; n = n->next)
      if (!before.count(n)) added.push_back(n);
    for (CNode* n : added) outer->DeleteItem(static_cast<DrawingItem*>(n));
    added.clear();
    for (CNode* n = outer->gridTexts.head; n; n = n->next)
      if (!before.count(n)) added.push_back(n);
    for (CNode* n : added) outer->DeleteGridText(static_cast<GridTextItem*>(n));
    std::size_t k = 0;
    for (int s = 0; s < outer->sectionCount; ++s)
      for (int p = 0; p < outer->sections[s].pageCount && k < pageTexts.size(); ++p)
        CCirThread::SetPageText(outer->sections[s].pages[p], pageTexts[k++]);
    return rc;
  };
  // Added to the user's circuit, the new drawing starts below what the page
  // holds (its extent, measured now).
  int pageBottom = 0;
  if (toCurrent) {
    if (CircuitPage* page = outer->GetPage(0, 0)) {
      page->extentGrid.bottom = (DrawingBottom(*outer) + 7) / 8;
      pageBottom = page->extentGrid.bottom * 8 + 16;
    }
    if (!makeMacro) g.MarkOld();
    // Parts may have been named by hand: the next free names are counted again.
    outer->ResetPartCounters(-1);
  }

  const int type = spec.filterType;
  const bool zeros = ResponseHasZeros(spec.response);
  const bool odd = order % 2 == 1;
  // The base height: below the user's drawing, else 0.
  const int c = toCurrent && !makeMacro ? pageBottom : 0;
  int lowest = 0, previousTopology = -1;
  int dx = 0, dy = c, previousRight = 0, previousOutY = 0;
  int firstIn[2] = {0, 0}, lastOut[2] = {0, 0}, lastBox[4] = {0, 0, 0, 0};
  CCTDoc* cellDocument = nullptr;
  int box[4] = {0, 0, 0, 0}, in[2] = {0, 0}, out[2] = {0, 0};
  for (int s = 1; s <= stages; ++s) {
    const int t = GetStageTopology(s);
    const bool special = active && zeros && odd && s == stages && (type == kBandPass || type == kNotch);
    int labelKind = 0;
    std::string cellName;
    if (special) {
      cellName = type == kBandPass ? GetStageCellName(false, kMultipleFeedback, kBandPass) : kOddNotchZeroCell;
      labelKind = 2;
    }
    if (special || s == 1 || t != previousTopology) {
      CloseDocument(cellDocument);
      if (cellName.empty()) cellName = GetStageCellName(zeros, t, type);
      cellDocument = LoadCell(cellName, box, in, out);
      if (!cellDocument) {
        ReportText(nullptr, 0, "%s: no stage cell named \"%s\" for stage %d", kCellLibraryName, cellName.c_str(), s);
        return fail(kFilterFailed);
      }
    }
    previousTopology = special ? -1 : t;
    int cellBox[4] = {box[0], box[1] + c, box[2], box[3] + c};
    if (s == 1) {
      dx = 0;
      dy = c;
    } else {
      dx += previousRight - cellBox[0];
      // Level with the previous output: both in the cells' own coordinates
      // (the base height is in the previous offset already).
      dy += previousOutY - in[1];
    }
    CThread* cell = GetDocThread(cellDocument);
    g.CopyCellTexts(*cell, dx, dy);
    lowest = std::max(lowest, g.AddStageLabel(false, s, cellBox[0] + dx, cellBox[2] + dx, cellBox[3] + dy + 8,
                                              labelKind, stages));
    if (g.CopyCellParts(*cell, dx, dy, s)) {
      CloseDocument(cellDocument);
      return fail(kFilterFailed);
    }
    if (s == 1) firstIn[0] = in[0] + dx, firstIn[1] = in[1] + dy;
    lastOut[0] = out[0] + dx;
    lastOut[1] = out[1] + dy;
    std::copy(cellBox, cellBox + 4, lastBox);
    // The next cell starts at this one's right edge, level with its output
    // (both in the cell's own coordinates; the offsets carry the rest).
    previousRight = cellBox[2];
    previousOutY = out[1];
  }
  lowest = std::max(lowest, lastBox[3]);
  CloseDocument(cellDocument);
  cellDocument = nullptr;

  const int xIn = active ? firstIn[0] : firstIn[0] - 48, yIn = firstIn[1];
  if (active) g.AddSupplies(c);
  // A macro added to the user's circuit gets no test sources of its own.
  const bool macroTestCircuit = makeMacro && !toCurrent;
  if (macroTestCircuit) {
    // The test circuit's own terminals, where the macro's pins land.
    AddText(*outer, "In", 120, 112);
    AddText(*outer, "Out", 280, 112);
    g.AddTestSources(*outer, 120, 112);
  } else if (!makeMacro) {
    g.AddTestSources(*outer, xIn, yIn);
  }
  const ComponentDef* resistor = CellDefinition(kKindResistor);
  const double termination = spec.sourceLoadResistor * spec.impedanceScale;
  if (!active) {
    if (ComponentItem* rs = g.AddNamedPart(*target, resistor, xIn, yIn, 0, "RS"))
      SetComponentValueText(*this, target, rs, termination);
  } else {
    AddText(*target, "VM", 112, c + 40);
    AddText(*target, "VP", 48, c + 40);
  }
  AddText(*target, "Out", lastOut[0], lastOut[1]);
  AddText(*target, "In", xIn, yIn);
  if (options.saveTitleText) {
    const std::string title = BuildDescription();
    if (GridTextItem* t = AddText(*target, title, 160, c + 8 + TextHeight(title))) {
      t->font = target->GetPage(0, 0) ? target->GetPage(0, 0)->display.gridTextFont : t->font;
      t->font.colour = 0xFF0000;
      g.ownFont.insert(t);
    }
  }
  if (options.savePolynomialText) {
    if (toCurrent) g.CommentOutDefines({&normalisation, &lowPassDefinition, &transformedDefinition});
    int y = lowest;
    for (const std::string* text : {&idealComment, &normalisation, &lowPassDefinition, &transformedDefinition})
      y = g.AddTextBlock(*text, lastBox[0], y);
    // The test circuit plots the same responses.
    if (macroTestCircuit) {
      y = 160;
      for (const std::string* text : {&idealComment, &normalisation, &lowPassDefinition, &transformedDefinition})
        y = FilterGeneration::AddTextBlock(*outer, *text, 40, y);
    }
  }
  g.WriteModels(*outer, scratch);

  // The gain-adjustment stage, then the first-order or end cell.
  int next = stages + 1;
  const int lastTopology = GetStageTopology(stages);
  const bool notchNeedsGain =
      type == kNotch && active &&
      ((zeros && odd) || lastTopology == kSallenKey || lastTopology == kFleischerTow || lastTopology == kTowThomas2);
  if (gainMismatch && spec.gainAdjustStage != 0 &&
      (notchNeedsGain || type == kBandPass || ((type == kLowPass || type == kHighPass) && zeros))) {
    if (g.AppendCell(false, GainAdjustCellName(true), next, lowest, 1, next)) return fail(kFilterFailed);
    ++next;
  }
  if (odd) {
    std::string cellName;
    if (!active)
      cellName = PassiveEndCellName(zeros, spec.ladderForm, type);
    else if (type == kLowPass || type == kHighPass)
      cellName = OddStageCellName(type == kHighPass, type == kHighPass ? spec.oddHighPassStage : spec.oddLowPassStage);
    if (!cellName.empty() && g.AppendCell(true, cellName, next, lowest, 2, next)) return fail(kFilterFailed);
  }
  if (!active) {
    if (GridTextItem* o = NewestText(*target, "Out")) {
      const int x = o->x, y = o->y;
      if (ComponentItem* rl = g.AddNamedPart(*target, resistor, x, y, 1, "RL"))
        SetComponentValueText(*this, target, rl, termination);
      AddPart(*target, CellDefinition(kKindGround), x, y + 48, 7, nullptr);
    }
  }
  g.CleanUpParts();
  g.FixNodeLabels();
  g.RemoveDanglingWires();
  if (makeCircuit)
    if (const int rc = GenerateStandardValues(document, 1)) return fail(rc);
  if (makeMacro)
    if (const int rc = PlaceMacroComponent(*outer, macroPath, toCurrent ? pageBottom : 80)) return fail(rc);
  // A circuit added to the user's keeps the analyses the user set up.
  if (!toCurrent && (!preview || dialog)) {
    if (const int rc = SetupAnalyses(document)) return fail(rc);
    if (macroTestCircuit)
      if (const int rc = SetupAnalyses(outerDocument)) return fail(rc);
  }
  if (!dialog) {
    target->renumberFlag = 1;
    outer->renumberFlag = 1;
  }
  if (makeMacro) {
    if (const int rc = SaveFilterCircuit(document, macroPath.c_str())) {
      if (rc != kFilterFailed) ReportFilterFileError(rc, macroPath);
      return fail(kFilterFailed);
    }
    CloseDocument(document);
  }
  if (preview && !makeMacro) {
    previewDocument = outerDocument;  // kept for the next preview
  } else if (madeOuter) {
    ShowGeneratedCircuit(outerDocument);
  }
  return 0;
}

}  // namespace orvx

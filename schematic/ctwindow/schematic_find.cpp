/*
 * Searches the texts of a circuit by kind, marks or shows what matches, and replaces inside
 * attributes and grid texts. The public calls gather FindHit records through CollectMatches or
 * CollectNodes, which compare with FindMatch, and then act on the objects the hits point to.
 * FindInSchematic steps from hit to hit using the one shared SchematicFindState, whose cursors
 * hold the address of the object found last for each kind. Replacing everything resets those
 * cursors, because grid texts may have been deleted.
 */
#include "schematic/ctwindow/schematic_find.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>

#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/cir_view.h"
#include "circuit/circuit_services.h"
#include "circuit/grid_text.h"
#include "circuit/sections.h"
#include "core/report/report_message.h"
#include "core/str/str.h"

namespace orvx {
namespace {

// Indexed by find kind, so the order of the letters must follow the order of the kinds.
constexpr char kKindLetters[] = "PNACGa";

// Sorts characters into word, blank, equals sign and the rest. A whole-word match needs a change
// of class at both its ends: "R1" is found in "R1=5" because "=" differs from "1", but not in
// "R10".
int CharClass(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (std::isalnum(u) || c == '_' || c == '.') return 1;
  if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') return 2;
  if (c == '=') return 3;
  return 4;  // everything else, the end of the text (0) among them
}

// Both pointers must have n readable characters, which the loop bound in FindMatch ensures. The
// casts are needed because tolower is undefined for negative values.
bool SameNoCase(const char* a, const char* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// The offset of the first match at or after `from`, or npos.
std::size_t FindMatch(std::string_view text, std::string_view search, bool wholeWord, std::size_t from) {
  // An empty search matches nothing. ReplaceMatches depends on this, since a match of length 0
  // would never move it forward.
  if (search.empty() || text.size() < search.size()) return std::string_view::npos;
  for (std::size_t at = from; at + search.size() <= text.size(); ++at) {
    if (!SameNoCase(text.data() + at, search.data(), search.size())) continue;
    if (!wholeWord) return at;
    const std::size_t end = at + search.size();
    // The start of the text is a boundary of its own, while its end is judged as the character 0,
    // which belongs to class 4.
    const bool startBoundary = at == 0 || CharClass(text[at - 1]) != CharClass(text[at]);
    const char after = end < text.size() ? text[end] : '\0';
    const bool endBoundary = CharClass(text[end - 1]) != CharClass(after);
    if (startBoundary && endBoundary) return at;
  }
  return std::string_view::npos;
}

// Components the searches look at: placed parts with a definition, in the
// shown instance, outside macro sections unless those are shown too.
bool SearchedPlace(const CCirThread& c, const PlaceRecord& place) {
  if (place.macroInstance != c.ShownInstance()) return false;
  const CircuitSection* section = c.GetSection(place.section);
  if (!section) return false;
  return section->Type != kSectionMacro || c.HasMultipleSections();
}

bool SearchedComponent(const CCirThread& c, const DrawingItem* item) {
  return item->kind == kItemComponent && static_cast<const ComponentItem*>(item)->definition &&
         SearchedPlace(c, item->place);
}

bool SearchedGridText(const CCirThread& c, const GridTextItem* text, bool labelsOnly) {
  if (!SearchedPlace(c, text->place)) return false;
  const CircuitPage* page = c.GetPage(text->place.section, text->place.page);
  if (!page || page->Type != kPageSchematic) return false;
  // When only labels are wanted, the node label flag decides; this is how a search for node names
  // takes in the grid texts that name nodes.
  return !labelsOnly || (text->flags & kGridTextNodeLabel);
}

const char* Text(const char* text) { return text ? text : ""; }

// The shown sections' node tables, numbered first when they are out of
// date (not while a run holds them). False when numbering failed.
bool NodesUpToDate(CCirThread& c) {
  if (CircuitServices::Environment().analysisRunning) return true;
  // Without shown node numbers the window keeps no node table: one is made.
  const CircuitSection* active = c.GetActiveSectionRecord();
  // The flag is raised before UpDateTheNodes runs, so that an active section without a table asks
  // for renumbering.
  if (active && !active->nodeTable) c.renumberFlag = 1;
  return c.UpDateTheNodes(true, false, c.ShownInstance(), -1) == 0;
}

template <class Visit>
void ForEachShownNode(CCirThread& c, const Visit& visit) {
  int count = 0;
  CircuitSection* sections = c.GetSections(&count);
  for (int s = 0; sections && s < count; ++s) {
    CircuitSection& section = sections[s];
    if (!section.nodeTable) continue;
    // The smaller of the two figures keeps the index inside the table. Counting starts at 1, so
    // entry 0 is never visited.
    const int nodes = std::min(section.nodeCount, section.nodeCapacity);
    for (int n = 1; n < nodes; ++n)
      if (section.nodeTable[n].kind != kNodeNotMade) visit(s, n, section.nodeTable[n]);
  }
}

std::string NodeText(const SchematicNode& node) {
  std::string number;
  node.FormatName(&number, nullptr, true, false, nullptr);
  return number;
}

void CollectNodes(CCirThread& c, const char* text, bool wholeWord, std::vector<FindHit>* hits, int* count) {
  // When numbering fails the count and the hits stay as they were, so a caller sees no node
  // matches rather than an error.
  if (!NodesUpToDate(c)) return;  // the node kind is skipped
  ForEachShownNode(c, [&](int s, int n, SchematicNode& node) {
    if (!TextMatches(NodeText(node).c_str(), text, wholeWord)) return;
    ++*count;
    if (!hits) return;
    FindHit hit;
    hit.kind = kFindNodeNames;
    hit.section = s;
    hit.nodeIndex = n;
    // This points into the section's node table and holds only as long as that table stands.
    hit.node = &node;
    hits->push_back(hit);
  });
}

void ReplaceGridText(GridTextItem* text, const char* search, const char* replacement, bool wholeWord) {
  const std::string before = Text(text->block.text);
  const std::size_t first = FindMatch(before, search, wholeWord, 0);
  if (first == std::string_view::npos) return;
  // The new text is made before the old one is freed, so the item keeps its text when memory runs
  // out.
  char* copy = str_dup(ReplaceMatches(before.c_str(), search, replacement, wholeWord).c_str());
  if (!copy) return;
  str_free(&text->block.text);
  text->block.text = copy;
  // The rich copy takes the changed plain text from the first match on.
  text->ReplaceRichText(static_cast<int>(first), static_cast<int>(before.size()));
  text->UpdateFlags();
}

void ReplaceAttribute(AttributeNode* attribute, const char* search, const char* replacement, bool wholeWord) {
  // The whole result is built before SetValue gets it, so it does not depend on the old value's
  // memory.
  SetValue(attribute, ReplaceMatches(Text(attribute->value), search, replacement, wholeWord).c_str());
}

// The kind a search of all kinds moves on to.
int NextKindOfAll(int kind) {
  // The cycle runs node names, grid texts, component names, attribute texts and back to node
  // names. Part names lead into it but are never returned, because the attribute texts already
  // include them.
  switch (kind) {
    case kFindNodeNames:
      return kFindGridText;
    case kFindGridText:
      return kFindComponentNames;
    case kFindComponentNames:
      return kFindAttributeText;
    default:  // attribute texts and part names
      return kFindNodeNames;
  }
}

void ShowHit(CCirDoc& doc, const FindHit& hit) {
  CCirThread& c = doc.circuit;
  c.SetSelection(-1, -1, 11, false);
  const PlaceRecord* place = nullptr;
  const void* shown = nullptr;
  // The attribute is tested before the item, because an attribute hit carries its part too; the
  // other way round the whole part would be selected. The part is still what the view scrolls to.
  if (hit.attribute) {
    hit.attribute->state |= 1;
    place = &hit.item->place;
    shown = hit.item;
  } else if (hit.item) {
    hit.item->style.flags |= kStyleSelected;
    place = &hit.item->place;
    shown = hit.item;
  } else if (hit.text) {
    hit.text->style.flags |= kStyleSelected;
    place = &hit.text->place;
    shown = hit.text;
  } else if (hit.node) {
    // The node's found mark, its section and page made current, the pane
    // scrolled to it.
    SchematicNode* node = hit.node;
    node->flags |= kStyleFindMark;
    CCirView* view = c.view;
    // Without a view the node keeps its mark and nothing is scrolled.
    if (!view) return;
    const int pane = view->GetFocusPane();
    view->ShowSectionPage(pane, hit.section,
                          node->page >= 0 ? node->page : c.GetCurrentSchematicPage(hit.section), true);
    view->ScrollToItem(pane, node);
    view->Repaint();
    return;
  }
  CCirView* view = c.view;
  if (!view || !place) return;
  const int pane = view->GetFocusPane();
  view->ShowSectionPage(pane, place->section, place->page, true);
  view->ScrollToItem(pane, shown);
  view->Repaint();
}

void ReportNotFound(const char* text) { ReportText(nullptr, 0, "%s was not found.", text); }

}  // namespace

char FindKindLetter(int kind) { return kind >= 0 && kind < kFindKindCount ? kKindLetters[kind] : 'a'; }

int FindKindOfLetter(char letter) {
  // A letter that stands for no single kind falls through to the search of all kinds.
  for (int kind = 0; kind < kFindAll; ++kind)
    if (kKindLetters[kind] == letter) return kind;
  return kFindAll;
}

std::string MatchCountText(int count) {
  if (count <= 0) return "No Matches Found";
  if (count == 1) return "1 Match";
  return std::to_string(count) + " Matches";
}

bool TextMatches(const char* text, const char* search, bool wholeWord) {
  if (!text || !search) return false;
  return FindMatch(text, search, wholeWord, 0) != std::string_view::npos;
}

// Matches are looked for in the source, never in the result, so replacing "a" with "aa" ends, and
// word boundaries are judged on the old text. As whole words, "R1" to "R2" turns "R1+R10" into
// "R2+R10". Matches do not overlap: "aa" is found once in "aaa".
std::string ReplaceMatches(const char* text, const char* search, const char* replacement, bool wholeWord) {
  std::string result;
  const std::string_view source = Text(text);
  const std::string_view what = Text(search);
  std::size_t from = 0;
  for (std::size_t at; (at = FindMatch(source, what, wholeWord, from)) != std::string_view::npos;) {
    result.append(source.substr(from, at - from));
    result.append(Text(replacement));
    from = at + what.size();
  }
  result.append(source.substr(from));
  return result;
}

// True when only blanks and line ends would be left. The callers then delete the grid text instead
// of keeping one that shows nothing.
bool ReplacementEmpties(const char* text, const char* search, const char* replacement, bool wholeWord) {
  for (char c : ReplaceMatches(text, search, replacement, wholeWord))
    if (c != '\r' && c != '\n' && c != '\t' && c != ' ') return false;
  return true;
}

const void* FindHit::Object() const {
  // The attribute comes before its part, so that two matching attributes of one part are different
  // objects to a cursor and both can be reached in turn.
  if (node) return node;
  if (attribute) return attribute;
  if (item) return item;
  return text;
}

void SchematicFindState::ResetCursors() {
  for (const void*& c : cursor) c = nullptr;
}

SchematicFindState& FindState() {
  // One state serves all documents. Cursors left by a search elsewhere are only compared with the
  // new hits, and when none is equal the search starts at the first.
  static SchematicFindState state;
  return state;
}

int CollectMatches(CCirDoc& doc, int kind, const char* text, bool wholeWord, std::vector<FindHit>* hits) {
  CCirThread& c = doc.circuit;
  int count = 0;
  auto add = [&](FindHit hit) {
    // The count rises whether or not a list was given, so a caller that needs only the number can
    // pass null.
    ++count;
    if (hits) hits->push_back(hit);
  };
  if (!text || !*text) return 0;
  switch (kind) {
    case kFindPartNames:
    case kFindComponentNames:
    case kFindAttributeText:
      for (CNode* n = c.items.head; n; n = n->next) {
        auto* item = static_cast<DrawingItem*>(n);
        if (!SearchedComponent(c, item)) continue;
        if (kind == kFindComponentNames) {
          // A component hit comes from the definition's name and carries no attribute, so the part
          // itself is shown or marked.
          if (TextMatches(static_cast<ComponentItem*>(item)->definition->name.c_str(), text, wholeWord))
            add({kind, item, nullptr, nullptr});
          continue;
        }
        for (CNode* a = item->attributes.head; a; a = a->next) {
          auto* attribute = static_cast<AttributeNode*>(a);
          // Part names are the attributes with the PART identity. The search of attribute texts
          // has no such filter and finds them too.
          if (kind == kFindPartNames && attribute->identity != kAttrIdPart) continue;
          if (TextMatches(attribute->value, text, wholeWord)) add({kind, item, attribute, nullptr});
        }
      }
      break;
    case kFindNodeNames:
      CollectNodes(c, text, wholeWord, hits, &count);
      // Node names also cover the grid texts flagged as node labels, so the search goes on into
      // the grid texts with that restriction.
      [[fallthrough]];
    case kFindGridText:
      for (CNode* n = c.gridTexts.head; n; n = n->next) {
        auto* grid = static_cast<GridTextItem*>(n);
        if (SearchedGridText(c, grid, kind == kFindNodeNames) &&
            TextMatches(grid->block.text, text, wholeWord))
          add({kind, nullptr, nullptr, grid});
      }
      break;
    default:
      break;
  }
  return count;
}

void ClearFindMarks(CCirDoc& doc) {
  CCirThread& c = doc.circuit;
  const int shown = c.ShownInstance();
  for (CNode* n = c.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    // Objects of instances not shown are left alone, matching the limit SearchedPlace puts on the
    // search.
    if (item->place.macroInstance != shown) continue;
    item->style.flags &= static_cast<std::uint16_t>(~kStyleFindMark);
    for (CNode* a = item->attributes.head; a; a = a->next)
      static_cast<AttributeNode*>(a)->state &= static_cast<std::uint16_t>(~kStyleFindMark);
  }
  for (CNode* n = c.gridTexts.head; n; n = n->next) {
    auto* grid = static_cast<GridTextItem*>(n);
    if (grid->place.macroInstance == shown) grid->style.flags &= static_cast<std::uint16_t>(~kStyleFindMark);
  }
  ForEachShownNode(
      c, [](int, int, SchematicNode& node) { node.flags &= static_cast<std::uint16_t>(~kStyleFindMark); });
}

namespace {

// An attribute hit marks both the attribute and its part, since both pointers are set.
void Mark(const FindHit& hit) {
  if (hit.attribute) hit.attribute->state |= kStyleFindMark;
  if (hit.item) hit.item->style.flags |= kStyleFindMark;
  if (hit.text) hit.text->style.flags |= kStyleFindMark;
  if (hit.node) hit.node->flags |= kStyleFindMark;
}

}  // namespace

int CountMatches(CCirDoc& doc, const char* text, int kind, bool wholeWord) {
  // Old marks go even when the search text is empty, so they never mix with those of a new count.
  ClearFindMarks(doc);
  if (!text || !*text) return 0;
  std::vector<FindHit> hits;
  if (kind == kFindNodeNames) {
    int count = 0;
    CollectNodes(doc.circuit, text, wholeWord, &hits, &count);
  } else if (kind != kFindAll) {
    CollectMatches(doc, kind, text, wholeWord, &hits);
  } else {
    // Part names are left out because the attribute texts contain them, and nodes are collected on
    // their own because the grid texts already bring in the labels. Going through CollectMatches
    // for nodes would count each label twice.
    for (int each : {kFindGridText, kFindComponentNames, kFindAttributeText})
      CollectMatches(doc, each, text, wholeWord, &hits);
    int count = 0;
    CollectNodes(doc.circuit, text, wholeWord, &hits, &count);
  }
  for (const FindHit& hit : hits) Mark(hit);
  if (doc.circuit.view) doc.circuit.view->Repaint();
  return static_cast<int>(hits.size());
}

namespace {

// The first match of the kind after its cursor (a cursor whose object is
// gone starts again at the beginning); with wrap, once around.
bool NextInKind(CCirDoc& doc, SchematicFindState& state, int kind, const char* text, bool wholeWord,
                bool wrap, FindHit* hit) {
  std::vector<FindHit> hits;
  if (kind == kFindNodeNames && !wrap) {
    int count = 0;  // a search of all kinds meets the labels among the grid texts
    CollectNodes(doc.circuit, text, wholeWord, &hits, &count);
  } else {
    // For node names this adds the labels to the node numbers, so a search for that one kind steps
    // through both.
    CollectMatches(doc, kind, text, wholeWord, &hits);
  }
  std::size_t start = 0;
  // The cursor is only compared as an address and never followed, so it does no harm when its
  // object has been deleted. With three hits and the cursor on the second, start becomes 2 and the
  // third is taken; with the cursor on the third, start becomes 3 and only a wrapping search goes
  // on.
  if (state.cursor[kind]) {
    // The cursor is the object found last; the one after it comes next.
    // When it matches no more, its place among all the kind's objects is
    // not known here, so the search goes on from the first match.
    for (std::size_t i = 0; i < hits.size(); ++i)
      if (hits[i].Object() == state.cursor[kind]) start = i + 1;
  }
  if (start < hits.size()) {
    *hit = hits[start];
  } else if (wrap && !hits.empty()) {
    *hit = hits.front();
  } else {
    return false;
  }
  // The cursor moves only on success; a failed pass leaves it for the caller to clear.
  state.cursor[kind] = hit->Object();
  return true;
}

int ReplaceAll(CCirDoc& doc, const char* text, int kind, bool wholeWord, const char* replacement) {
  CCirThread& c = doc.circuit;
  // Each object once, whatever the kind: the attributes, then the grid texts.
  std::vector<FindHit> attributes, texts;
  if (kind == kFindPartNames || kind == kFindAttributeText || kind == kFindAll)
    CollectMatches(doc, kind == kFindPartNames ? kFindPartNames : kFindAttributeText, text, wholeWord,
                   &attributes);
  if (kind == kFindGridText || kind == kFindNodeNames || kind == kFindAll)
    CollectMatches(doc, kind == kFindNodeNames ? kFindNodeNames : kFindGridText, text, wholeWord, &texts);
  std::erase_if(texts, [](const FindHit& hit) { return !hit.text; });  // node numbers are never replaced
  // Component names reach this point with both lists empty, as they belong to the definition and
  // are not replaced.
  if (attributes.empty() && texts.empty()) return 0;
  // The undo snapshot has to be taken before the first change below.
  doc.SaveUndo("Replace All");
  doc.DocumentChanged();
  for (const FindHit& hit : attributes) {
    ReplaceAttribute(hit.attribute, text, replacement, wholeWord);
    // Marks the part's attributes as changed; the same flag is set after a single replacement in
    // ReplaceSelected.
    hit.item->attributesDirty = 1;
  }
  for (const FindHit& hit : texts) {
    // Only grid texts are deleted when nothing visible would remain. An attribute in the same
    // state stays, with its emptied value.
    if (ReplacementEmpties(hit.text->block.text, text, replacement, wholeWord))
      c.DeleteGridText(hit.text);
    else
      ReplaceGridText(hit.text, text, replacement, wholeWord);
  }
  FindState().ResetCursors();
  // Counts objects, not occurrences: one text with three matches adds 1.
  return static_cast<int>(attributes.size() + texts.size());
}

}  // namespace

// A null replacement means find, while an empty string replaces matches with nothing. Finding
// returns 1 or 0; replacing returns the number of objects changed.
int FindInSchematic(CCirDoc& doc, const char* text, int kind, bool restart, bool quiet, bool wholeWord,
                    const char* replacement, FindHit* found) {
  SchematicFindState& state = FindState();
  // The found mark of the node found last goes.
  ForEachShownNode(doc.circuit, [](int, int, SchematicNode& node) {
    node.flags &= static_cast<std::uint16_t>(~kStyleFindMark);
  });
  // A replacement works on all matches at once, so earlier positions have no meaning for it.
  if (restart || replacement) state.ResetCursors();
  if (!text || !*text) return 0;
  state.lastText = text;
  state.wholeWord = wholeWord;
  if (replacement) {
    const int replaced = ReplaceAll(doc, text, kind, wholeWord, replacement);
    if (!replaced && !quiet) ReportNotFound(text);
    return replaced;
  }
  FindHit hit;
  bool any = false;
  if (kind != kFindAll) {
    // Remembered so that a later search of all kinds continues from this kind.
    state.currentKind = kind;
    any = NextInKind(doc, state, kind, text, wholeWord, true, &hit);
  } else {
    // Each kind from its cursor to its end, then on in the cycle, each kind
    // entered anew from its beginning; the second pass of the grid texts
    // ends the search.
    int current = state.currentKind >= 0 && state.currentKind < kFindAll ? state.currentKind : kFindGridText;
    int gridPasses = 0;
    for (int steps = 0; steps < 2 * kFindKindCount && !any; ++steps) {
      state.currentKind = current;
      any = NextInKind(doc, state, current, text, wholeWord, false, &hit);
      if (any) break;
      // Starting among the component names, the order is component names, attributes, nodes, grid
      // texts, then all four again. The first round begins at the old cursor, and the second
      // reaches the matches that lay before it. Starting at the grid texts, the second pass over
      // them comes after one round.
      if (current == kFindGridText && ++gridPasses == 2) break;
      current = NextKindOfAll(current);
      // The kind entered next starts from its first match, and a cursor left there by an older
      // search would skip some.
      state.cursor[current] = nullptr;
    }
  }
  if (!any) {
    if (!quiet) ReportNotFound(text);
    return 0;
  }
  ShowHit(doc, hit);
  if (found) *found = hit;
  return 1;
}

std::vector<std::string> FindListNames(CCirDoc& doc, int kind) {
  CCirThread& c = doc.circuit;
  // The set merges equal texts and returns them sorted, so a value used by many parts is listed
  // once.
  std::set<std::string> names;
  const bool all = kind == kFindAll;
  for (CNode* n = c.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (!SearchedComponent(c, item)) continue;
    if (all || kind == kFindComponentNames) names.insert(static_cast<ComponentItem*>(item)->definition->name);
    for (CNode* a = item->attributes.head; a; a = a->next) {
      auto* attribute = static_cast<AttributeNode*>(a);
      if (!attribute->value || !*attribute->value) continue;
      if (all || kind == kFindAttributeText || (kind == kFindPartNames && attribute->identity == kAttrIdPart))
        names.insert(attribute->value);
    }
  }
  // A failed numbering only leaves the node numbers out; the other names are still listed.
  if ((all || kind == kFindNodeNames) && NodesUpToDate(c)) {
    // The node numbers of the active section.
    const int active = c.GetActiveSectionIndex();
    ForEachShownNode(c, [&](int section, int, SchematicNode& node) {
      if (section == active) names.insert(NodeText(node));
    });
  }
  for (CNode* n = c.gridTexts.head; n; n = n->next) {
    auto* grid = static_cast<GridTextItem*>(n);
    const bool wanted = all || kind == kFindGridText || kind == kFindNodeNames;
    if (wanted && SearchedGridText(c, grid, kind == kFindNodeNames) && grid->block.text && *grid->block.text)
      names.insert(grid->block.text);
  }
  return {names.begin(), names.end()};
}

// Returns 1 when a text was replaced, 2 when the grid text was deleted because nothing visible
// would remain, and 0 when nothing was done. Exactly one object must be selected, counted over the
// three selection bits together.
int ReplaceSelected(CCirDoc& doc, const char* text, int kind, bool wholeWord, const char* replacement) {
  CCirThread& c = doc.circuit;
  if (!FindKindReplaces(kind) || !text || !*text) return 0;
  void* last = nullptr;
  if (c.CountSelected(1 | 2 | 8, &last) != 1) return 0;
  GridTextItem* grid = nullptr;
  if (c.CountSelected(2, &last) == 1) grid = static_cast<GridTextItem*>(last);
  if (grid && SearchedGridText(c, grid, kind == kFindNodeNames)) {
    // Tested before any undo record is made, so a selection that does not match leaves the
    // document untouched.
    if (!TextMatches(grid->block.text, text, wholeWord)) return 0;
    doc.DocumentChanged();
    if (ReplacementEmpties(grid->block.text, text, replacement, wholeWord)) {
      doc.SaveUndo("Delete");
      c.DeleteGridText(grid);
      return 2;
    }
    doc.SaveObjectUndo(grid, "Replace");
    ReplaceGridText(grid, text, replacement, wholeWord);
    return 1;
  }
  // A selected grid text that the search does not cover also arrives here. It was the only
  // selected object, so the count of attributes is 0 and the call ends.
  if (c.CountSelected(8, &last) != 1 || kind == kFindNodeNames || kind == kFindGridText) return 0;
  auto* attribute = static_cast<AttributeNode*>(last);
  if (!TextMatches(attribute->value, text, wholeWord)) return 0;
  // The selection gives only the attribute, so the parts are walked to find its owner, which the
  // undo record and the changed flag need. An attribute found on no part falls out of the loop and
  // gives 0.
  for (CNode* n = c.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    for (CNode* a = item->attributes.head; a; a = a->next) {
      if (a != attribute) continue;
      if (kind == kFindPartNames && attribute->identity != kAttrIdPart) return 0;
      doc.SaveObjectUndo(item, "Replace");
      doc.DocumentChanged();
      // The record copied the item: the attribute still belongs to it.
      ReplaceAttribute(attribute, text, replacement, wholeWord);
      item->attributesDirty = 1;
      return 1;
    }
  }
  return 0;
}

}  // namespace orvx

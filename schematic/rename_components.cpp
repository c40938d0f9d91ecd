/*
 * Renaming depends on the order of the item list: the list is first sorted by position, then
 * walked once per schematic page, and names are handed out in the order met. Each section restarts
 * its counters and gathers pairs of old and new name, which then drive the rewriting of that
 * section's attributes, grid texts and text pages. The main section's pairs also go to the
 * analyses' texts. The undo step is saved before the sort, since sorting already changes the
 * document.
 */
#include "schematic/rename_components.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/node_numbering.h"
#include "circuit/rename_references.h"
#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "core/services/services.h"

namespace orvx {

namespace {

struct Keyed {
  CNode* node;
  std::int64_t x, y;
  std::size_t order;
};

// The sort key of a part: its pin that lies left of and above the earlier
// ones; without pins its position.
GridPoint SortKey(const DrawingItem* item) {
  GridPoint key{item->x, item->y};
  if (item->kind != kItemComponent) return key;
  const ComponentDef* def = static_cast<const ComponentItem*>(item)->definition;
  const int pins = def ? static_cast<int>(def->pins.size()) : 0;
  // Pin 0 replaces the position outright; a later pin wins only when neither coordinate is larger.
  // Pins (16,8), (8,24), (8,0) give (8,0): the second fails on y, the third passes on both.
  for (int i = 0; i < pins; ++i) {
    const GridPoint p = GetPinPos(item, i);
    if (i == 0 || (p.x <= key.x && p.y <= key.y)) key = p;
  }
  return key;
}

bool OnGrid(GridPoint p) { return p.x >= 0 && p.y >= 0 && p.x % 8 == 0 && p.y % 8 == 0; }

// Buses need only the place and style checks, while components must also pass TakesPartInRename.
bool Renamed(const CCirThread& c, const DrawingItem* item, int section, int page) {
  if (item->place.macroInstance != 1 || item->place.section != section || item->place.page != page ||
      IsSwitchedOff(item->style))
    return false;
  if (item->kind == kItemBus) return true;
  return item->kind == kItemComponent && TakesPartInRename(c, item, section);
}

}  // namespace

void SortItemsByPosition(CCirThread& c, bool rows) {
  // Sorting the keys gives the order a walk over every grid point would,
  // without a walk whose length grows with the largest coordinate.
  std::vector<CNode*> objects, rest;
  std::vector<Keyed> keyed;
  std::size_t order = 0;
  for (CNode* n = c.items.head; n; n = n->next, ++order) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->kind == kItemGraphicObject) {
      objects.push_back(n);
      continue;
    }
    const GridPoint key = item->kind == kItemWire ? GridPoint{item->x, item->y} : SortKey(item);
    if ((item->kind == kItemComponent || item->kind == kItemBus || item->kind == kItemWire) && OnGrid(key))
      keyed.push_back({n, key.x, key.y, order});
    else
      rest.push_back(n);
  }
  // With rows, (8,0) comes before (0,8); with columns, after it. Items with equal keys keep their
  // list order, so repeated sorting changes nothing.
  std::stable_sort(keyed.begin(), keyed.end(), [rows](const Keyed& a, const Keyed& b) {
    return rows ? (a.y != b.y ? a.y < b.y : a.x < b.x) : (a.x != b.x ? a.x < b.x : a.y < b.y);
  });
  std::vector<CNode*> all;
  all.reserve(objects.size() + keyed.size() + rest.size());
  all.insert(all.end(), objects.begin(), objects.end());
  for (const Keyed& k : keyed) all.push_back(k.node);
  all.insert(all.end(), rest.begin(), rest.end());
  // The vectors are complete before the first unlink, so running out of memory while they grow
  // leaves the list untouched.
  for (CNode* n : all) c.items.Unlink(n);
  for (CNode* n : all) c.items.AddTail(n);
}

int RenameComponents(CCirDoc& document, bool rows) {
  CCirThread& c = document.circuit;
  // Kept to tell afterwards whether SaveUndo really made a new record.
  const CNode* earlierStep = document.currentUndo;
  if (const int rc = document.SaveUndo("Rename Components")) {
    if (rc == kErrOutOfMemory) ReportMessage(nullptr, 0, "dE", document.view, kErrOutOfMemory);
    return 0;
  }
  int renamed = 0;
  // The analyses' texts name the parts of the first main section.
  const int mainSection = c.FindFirstMainSection();
  NamePairs mainPairs;
  try {
    SortItemsByPosition(c, rows);
    int sectionCount = 0;
    CircuitSection* sections = c.GetSectionsOf(1, &sectionCount);
    for (int s = 0; s < sectionCount; ++s) {
      c.ClearPartCounters(s);
      NamePairs pairs;
      for (int p = 0; p < sections[s].pageCount; ++p) {
        if (sections[s].pages[p].Type != kPageSchematic) continue;
        // Walking the whole list for each page makes numbers run page by page, and by position
        // within a page.
        for (CNode* n = c.items.head; n; n = n->next) {
          auto* item = static_cast<DrawingItem*>(n);
          if (!Renamed(c, item, s, p)) continue;
          char name[41] = "";
          if (item->kind == kItemBus) {
            c.MakeBusName(s, name, static_cast<int>(sizeof name));
          } else {
            const ComponentDef* def = static_cast<ComponentItem*>(item)->definition;
            if (def) c.MakePartName(s, name, static_cast<int>(sizeof name), def->type);
          }
          // The name stays empty for a component without a definition, which then keeps its old
          // name.
          if (!name[0]) continue;
          const std::string old = GetAttributeText(item, kAttrIdPart);
          if (!c.SetAttribute(item, kAttrIdPart, name, false)) {
            ReportMessage(nullptr, 0, "dE", document.view, kErrOutOfMemory);
            // Leaves only this page's walk; pairs gathered so far are still applied below.
            break;
          }
          ++renamed;
          // A part that gets its old name again counts as renamed but needs no references
          // rewritten.
          if (old != name) pairs.emplace_back(old, name);
        }
      }
      if (pairs.empty()) continue;
      if (s == mainSection) mainPairs = pairs;
      RenameRefsInComponentAttributes(c, s, pairs);
      RenameRefsInGridTexts(c, s, pairs);
      if (RenameRefsInTextPages(c, s, pairs) == kErrOutOfMemory)
        ReportMessage(nullptr, 0, "dE", document.view, kErrOutOfMemory);
    }
  } catch (const std::bad_alloc&) {
    ReportMessage(nullptr, 0, "dE", document.view, kErrOutOfMemory);
  }
  if (!mainPairs.empty()) {
    try {
      std::unique_ptr<RunTextChange> change = Services::RunTextNames().RenameInRunTexts(document, mainPairs);
      // The step's undo takes the analyses' texts back with the drawing.
      // (Without undo steps no record was made: an earlier step is not this one.)
      CircuitUndoRecord* record = document.CurrentUndoRecord();
      // The record takes ownership only if it is this command's own snapshot and holds no run
      // texts yet; otherwise the unique_ptr frees the change.
      if (change && record && record != earlierStep && record->recordKind == kUndoSnapshot &&
          !record->runTexts)
        record->runTexts = change.release();
    } catch (const std::bad_alloc&) {
      ReportMessage(nullptr, 0, "dE", document.view, kErrOutOfMemory);
    }
  }
  // Also reached after a memory failure, when the list may be sorted and some parts renamed.
  c.RemoveAllTransientAttributes();
  document.DocumentChanged();
  return renamed;
}

}  // namespace orvx

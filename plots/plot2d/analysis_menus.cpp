/*
 * Swaps three popups of the main menu bar for those of an analysis and back, and shows output
 * files in text windows. InstallAnalysisMenus parks the circuit popups and their texts in the
 * AnalysisMenuState and records what it inserted; RestoreCircuitMenus works from that record, so
 * both calls need the same state. MemoryMenuBar keeps such a bar in memory. The window functions
 * act through a NumericOutputHost and return null when no text window can be shown.
 */
#include "plots/plot2d/analysis_menus.h"

#include <algorithm>

#include "engine/analysis/documents/run_lifecycle.h"
#include "plots/numeric_output/numeric_output_file.h"

namespace orvx {

void InstallAnalysisMenus(AnalysisMenuBar& bar, AnalysisMenuState& state, int analysisType, bool probe,
                          bool quiet) {
  if (quiet || state.installed) return;
  // A maximised MDI child puts its system menu at the front of the bar, which shifts the popups by
  // one.
  const int first = kFirstAnalysisPopup + (bar.ChildMaximised() ? 1 : 0);
  // Tested before the first removal, so a bar that is too short stays untouched and installed
  // stays false.
  if (bar.Count() < first + 3) return;
  // Right to left, so that a removal does not shift the positions still to come.
  for (int i = 2; i >= 0; --i) {
    state.circuitTexts[i] = bar.TextAt(first + i);
    state.circuitPopups[i] = bar.RemoveAt(first + i);
  }
  state.analysisPopups.clear();
  auto insert = [&](int position, int menu, const std::string& text) {
    MenuPopupHandle popup = bar.LoadMenu(menu);
    // A menu that fails to load is neither inserted nor recorded, so the restore does not look for
    // it.
    if (!popup) return MenuPopupHandle{};
    bar.InsertAt(position, popup, text);
    state.analysisPopups.push_back(popup);
    return popup;
  };
  if (probe) {
    insert(first, kMenuProbeMain, bar.StringText(kMenuProbeMain));
    insert(first + 1, kMenuProbeOptionsBase + analysisType, bar.StringText(kStringProbeOptions));
    insert(first + 2, kMenuProbeToolsBase + analysisType, bar.StringText(kStringProbeTools));
    insert(first + 3, kMenuAnalysisEdit, bar.StringText(kMenuAnalysisEdit));
  } else {
    MenuPopupHandle main =
        insert(first, kMenuAnalysisMain, bar.StringText(kStringAnalysisMenuBase + analysisType));
    insert(first + 1, kMenuAnalysisEdit, bar.StringText(kMenuAnalysisEdit));
    insert(first + 2, kMenuAnalysisView, bar.StringText(kMenuAnalysisView));
    // The distortion items that do not belong to the type go.
    if (main) {
      const int keep = analysisType == 3 ? 10 : analysisType == 4 ? 11 : 12;
      // Highest position first, so a removal leaves the lower ones valid. For type 4, keep is 11:
      // items 12 and 10 go, and the kept one ends at position 10.
      for (int item : {12, 11, 10})
        if (item != keep) bar.RemoveItemAt(main, item);
    }
  }
  state.installed = true;
  bar.Refresh();
}

void RestoreCircuitMenus(AnalysisMenuBar& bar, AnalysisMenuState& state, bool quiet) {
  if (quiet || !state.installed) return;
  // Exactly the popups the set-up inserted go, wherever they now stand.
  for (const MenuPopupHandle& popup : state.analysisPopups)
    for (int position = bar.Count() - 1; position >= 0; --position)
      if (bar.PopupAt(position) == popup) {
        bar.RemoveAt(position);
        break;
      }
  state.analysisPopups.clear();
  // Worked out anew, since the child may have been maximised or restored since the set-up; the
  // minimum keeps the position within a shorter bar.
  const int first = std::min(kFirstAnalysisPopup + (bar.ChildMaximised() ? 1 : 0), bar.Count());
  for (int i = 0; i < 3; ++i) {
    bar.InsertAt(first + i, state.circuitPopups[i], state.circuitTexts[i]);
    state.circuitPopups[i].reset();
  }
  state.installed = false;
  bar.Refresh();
}

std::string MemoryMenuBar::TextAt(int position) const {
  return position >= 0 && position < Count() ? entries[static_cast<std::size_t>(position)].text
                                             : std::string();
}

MenuPopupHandle MemoryMenuBar::PopupAt(int position) const {
  return position >= 0 && position < Count() ? entries[static_cast<std::size_t>(position)].popup : nullptr;
}

MenuPopupHandle MemoryMenuBar::RemoveAt(int position) {
  if (position < 0 || position >= Count()) return nullptr;
  MenuPopupHandle popup = entries[static_cast<std::size_t>(position)].popup;
  entries.erase(entries.begin() + position);
  return popup;
}

void MemoryMenuBar::InsertAt(int position, MenuPopupHandle popup, const std::string& text) {
  position = std::clamp(position, 0, Count());
  entries.insert(entries.begin() + position, Entry{std::move(popup), text});
}

MenuPopupHandle MemoryMenuBar::LoadMenu(int id) {
  auto popup = std::make_shared<Popup>();
  popup->menuId = id;
  // The number holds the menu and the first position, so removals stay traceable: menu 12 without
  // item 1 holds 1200, 1202 and so on.
  for (int i = 0; i < itemsPerMenu; ++i) popup->items.push_back(id * 100 + i);
  return popup;
}

void MemoryMenuBar::RemoveItemAt(const MenuPopupHandle& handle, int position) {
  Popup* popup = AsPopup(handle);
  if (popup && position >= 0 && position < static_cast<int>(popup->items.size()))
    popup->items.erase(popup->items.begin() + position);
}

std::string NumericOutputHost::NumericOutputPath(CG2DDoc& doc) { return GetNumericOutputPath(doc); }

CDoc* ShowWrittenText(NumericOutputHost& host, const std::string& path, unsigned flags) {
  // Read before a window is opened or activated, as that can change the top frame.
  const bool maximised = host.TopFrameMaximised();
  CDoc* text = host.FindTextDocument(path);
  if (text) {
    // An open window shows the file as it was just written.
    host.Activate(*text);
  } else if ((text = host.OpenTextWindow(path)) && !host.ReloadText(*text)) {
    host.CloseDocument(*text);
    return nullptr;
  }
  if (!text) return nullptr;
  if ((flags & kWrittenTextActivate) && (flags & kWrittenTextMaximised) && maximised)
    host.MaximiseFrame(*text);
  return text;
}

CDoc* ShowNumericOutput(NumericOutputHost& host, CG2DDoc& doc) {
  const CurrentAnalysisState& current = CurrentAnalysis();
  const bool dynamic = current.dynamicMode != -1;
  if (current.currentKind == -1 && !dynamic) return nullptr;
  const std::string path = host.NumericOutputPath(doc);
  const bool maximised = host.TopFrameMaximised();
  CDoc* text = host.FindTextDocument(path);
  if (text) {
    host.Activate(*text);
  } else if ((text = host.OpenTextWindow(path))) {
    if (!host.ReloadText(*text)) {
      host.CloseDocument(*text);
      text = nullptr;
    } else {
      text->tool = kToolNumericOutput;
      host.ApplyFont(*text, doc.outputWindowFont);
      text->flags |= dynamic ? kNumericOutputDynamicFlags : kNumericOutputFlags;
      // A reference into the document, so the adjusted placement is also kept there.
      WindowPlacement& placement = doc.outputWindowPlacement;
      if (maximised) {
        placement.flags |= kPlacementMaximised;
        placement.showCmd = kShowMaximised;
      } else {
        // Flag and command both have to change, or a placement stored as maximised could still
        // open that way.
        placement.flags &= ~kPlacementMaximised;
        if (placement.showCmd == kShowMaximised) placement.showCmd = kShowNormal;
      }
      host.RestorePlacement(*text, placement);
      if (doc.probeMode) host.Activate(*text);
    }
  }
  // Also runs when no window came up, but not after the early return above.
  host.RefreshPanels(kPanelsNumericOutput);
  return text;
}

}  // namespace orvx

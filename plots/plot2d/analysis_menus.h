// The main menu while a 2D plot window is up: its set-up replaces three of
// the circuit window's popups with the analysis popups, and closing the
// window gives them back. The menu bar is reached through a small interface
// (the window layer's main menu; an in-memory bar headless), and the popups
// the set-up inserted are remembered by identity, so the bar comes back
// exactly as it was whatever the document's run mode did meanwhile.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/profile/value_records.h"
#include "engine/context/documents.h"

namespace orvx {

// Menu resource ids and the string ids of their titles.
inline constexpr int kMenuAnalysisView = 901;
inline constexpr int kMenuAnalysisEdit = 902;
inline constexpr int kMenuProbeMain = 903;
inline constexpr int kMenuProbeOptionsBase = 904;  // + analysis type
inline constexpr int kMenuProbeToolsBase = 907;    // + analysis type
inline constexpr int kMenuAnalysisMain = 910;
inline constexpr int kStringProbeOptions = 912;
inline constexpr int kStringProbeTools = 913;
inline constexpr int kStringAnalysisMenuBase = 13970;  // + analysis type
// The first popup position replaced (one more with a maximised child,
// whose system menu takes the first place).
inline constexpr int kFirstAnalysisPopup = 5;

// A popup of the bar: what the bar hands out and takes back.
using MenuPopupHandle = std::shared_ptr<void>;

class AnalysisMenuBar {
 public:
  virtual ~AnalysisMenuBar() = default;
  virtual int Count() const = 0;
  virtual std::string TextAt(int position) const = 0;
  virtual MenuPopupHandle PopupAt(int position) const = 0;
  // Removes the popup at the position (the caller keeps or drops it).
  virtual MenuPopupHandle RemoveAt(int position) = 0;
  virtual void InsertAt(int position, MenuPopupHandle popup, const std::string& text) = 0;
  // A popup from the menu resources (null when there is none).
  virtual MenuPopupHandle LoadMenu(int id) = 0;
  virtual void RemoveItemAt(const MenuPopupHandle& popup, int position) = 0;
  // The top MDI child frame is maximised.
  virtual bool ChildMaximised() const = 0;
  // Shortcut texts, bitmaps, tool bars and the bar redrawn.
  virtual void Refresh() {}
  virtual std::string StringText(int id) const { return std::to_string(id); }
};

// What the set-up keeps for the restore.
struct AnalysisMenuState {
  bool installed = false;
  MenuPopupHandle circuitPopups[3];
  std::string circuitTexts[3];
  std::vector<MenuPopupHandle> analysisPopups;
};

// The set-up's part (skipped when AutoRun runs quietly): the circuit
// popups taken off and the analysis popups of the type put in (four in a
// probe state, else three with two items of the first removed by type).
void InstallAnalysisMenus(AnalysisMenuBar& bar, AnalysisMenuState& state, int analysisType, bool probe,
                          bool quiet);
// The close's part: the popups the set-up inserted removed, the kept
// circuit popups back at their positions with their texts.
void RestoreCircuitMenus(AnalysisMenuBar& bar, AnalysisMenuState& state, bool quiet);

// A menu bar in memory: popups with a text and a list of item ids.
class MemoryMenuBar : public AnalysisMenuBar {
 public:
  struct Popup {
    int menuId = 0;
    std::vector<int> items;
  };
  struct Entry {
    MenuPopupHandle popup;
    std::string text;
  };
  std::vector<Entry> entries;
  bool maximised = false;
  // Items of the loaded menus (each loaded popup gets item ids id*100 + i).
  int itemsPerMenu = 13;
  int refreshed = 0;
  int Count() const override { return static_cast<int>(entries.size()); }
  std::string TextAt(int position) const override;
  MenuPopupHandle PopupAt(int position) const override;
  MenuPopupHandle RemoveAt(int position) override;
  void InsertAt(int position, MenuPopupHandle popup, const std::string& text) override;
  MenuPopupHandle LoadMenu(int id) override;
  void RemoveItemAt(const MenuPopupHandle& popup, int position) override;
  bool ChildMaximised() const override { return maximised; }
  void Refresh() override { ++refreshed; }
  static Popup* AsPopup(const MenuPopupHandle& handle) { return static_cast<Popup*>(handle.get()); }
};

// Command 17291: the numeric output in a text window.
inline constexpr int kToolNumericOutput = 19607;
inline constexpr int kNumericOutputFlags = 0x1034;
inline constexpr int kNumericOutputDynamicFlags = 0x1004;
inline constexpr int kPanelsNumericOutput = 32;
inline constexpr std::uint32_t kPlacementMaximised = 2;
inline constexpr std::uint32_t kShowMaximised = 3;
inline constexpr std::uint32_t kShowNormal = 1;

class NumericOutputHost {
 public:
  virtual ~NumericOutputHost() = default;
  virtual std::string NumericOutputPath(CG2DDoc& doc);
  // The open text document of a path (null: none).
  virtual CDoc* FindTextDocument(const std::string& path) = 0;
  virtual void Activate(CDoc& text) = 0;
  // A text window on the file; null when it cannot be made.
  virtual CDoc* OpenTextWindow(const std::string& path) = 0;
  virtual bool ReloadText(CDoc& text) = 0;
  virtual void CloseDocument(CDoc& text) = 0;
  virtual void ApplyFont(CDoc& /*text*/, const FontDesc& /*font*/) {}
  virtual bool TopFrameMaximised() = 0;
  virtual void RestorePlacement(CDoc& /*text*/, const WindowPlacement& /*placement*/) {}
  virtual void RefreshPanels(int /*kindMask*/) {}
  // The text's frame shown maximised.
  virtual void MaximiseFrame(CDoc& /*text*/) {}
};

// Opens or activates the text window of the document's numeric output,
// only while an analysis type or a dynamic mode is current. Returns the
// text document (null: none).
CDoc* ShowNumericOutput(NumericOutputHost& host, CG2DDoc& doc);

// Shows a text file just written: the open text document of the path (its
// text read again), else a new text window on it; flags 0x10 activate it,
// 0x2 with it maximised when the top window was. Returns the document
// (null: the file could not be shown).
inline constexpr unsigned kWrittenTextActivate = 0x10, kWrittenTextMaximised = 0x2;
CDoc* ShowWrittenText(NumericOutputHost& host, const std::string& path, unsigned flags);

}  // namespace orvx

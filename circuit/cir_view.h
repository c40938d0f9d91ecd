// The headless half of a circuit window: which macro level it shows, its
// panes (up to a 2 by 2 split) and the current and focus pane. Painting,
// layout and scroll bars are the window layer's; it registers a host that
// receives the requests.
#pragma once

#include <string>

#include "circuit/sections.h"

namespace orvx {

class CCirThread;
struct GridTextItem;

// Refresh hints: repaint the schematic panes (nodes kept), and the same
// while a mouse operation is under way.
inline constexpr int kHintRepaintSchematic = 56;
inline constexpr int kHintRepaintWhileTracking = 16440;

// Repaint and layout requests of the view (headless: ignored).
class ICircuitViewHost {
 public:
  virtual ~ICircuitViewHost() = default;
  virtual void LayoutPanes() {}
  virtual void InvalidatePaneTabBars(int /*pane*/) {}
  virtual void InvalidatePane(int /*pane*/) {}
  virtual void UpdatePaneScrollBars(int /*pane*/) {}
  virtual void ScrollPageTabs(int /*pane*/, int /*page*/) {}
  virtual void RefreshView(int /*hints*/) {}
  // Redraws a grid text where it stands now (mode 1: before it moves).
  virtual void RedrawText(const GridTextItem* /*text*/, int /*mode*/) {}
  // Scrolls a pane so that a drawing item or grid text is in view.
  virtual void ScrollToItem(int /*pane*/, const void* /*item*/) {}

  // ---- what a change of the shown level asks (CCirView::ShowLevel)
  // Ends a drag in progress, erasing what it shows.
  virtual void CancelTracking() {}
  virtual void FocusView() {}
  // Retitles the window without touching the document's own title.
  virtual void SetViewTitle(const std::string& /*title*/) {}
  // Reads the circuit's pictures again from their files.
  virtual void ReloadPictures() {}
  // A new text document for the text of subcircuit instance `level`, listed
  // with the circuit's documents, linked to its context and titled `title`;
  // its context, or null when none could be made.
  virtual CCirThread* NewInstanceTextDocument(int /*level*/, const char* /*title*/) { return nullptr; }
  // The text of the instance's text document read again from its source;
  // false when there is none.
  virtual bool ReloadInstanceText(int /*level*/, std::string* /*text*/) { return false; }
  // Shows or hides the editor window of a Text or Info page.
  virtual void ShowPageEditor(CircuitPage& /*page*/, bool /*show*/) {}
  // Builds the circuit's listing of its definitions again.
  virtual void RebuildDefinitionListing() {}
};

// The item a pane was last asked to bring into view; the window scrolls
// there (headless it is only recorded).
struct PaneScrollTarget {
  int pane = -1;
  const void* item = nullptr;
};

class CCirView {
 public:
  explicit CCirView(CCirThread* circuit, int windowKind = 1);
  ~CCirView();
  CCirView(const CCirView&) = delete;
  CCirView& operator=(const CCirView&) = delete;

  CCirThread* circuit;
  int windowKind;  // 1 schematic view, 2 text view
  int level = 1;   // macro instance shown; 1 the circuit itself
  int currentPane = 0;
  bool paneInUse[kPaneCount] = {true, false, false, false};
  ICircuitViewHost* host = nullptr;
  PaneScrollTarget scrollTarget;

  bool IsPaneVisible(int pane) const;
  int GetFocusPane() const;
  // 1 and the pane when a visible pane shows the page.
  int FindPaneShowing(int section, int page, int* pane) const;
  void ShowSectionPage(int pane, int section, int page, bool force);
  void SelectPage(int section, int page);
  // Brings an item of the page a pane shows into view.
  void ScrollToItem(int pane, const void* item);
  // Every visible pane painted afresh.
  void Repaint();
  void RefreshView(int hints);
  // Section and page whose text window has the focus, skipping placeholder
  // sections; 0 and -1 / -1 when none.
  int FindFocusedTextPage(int* section, int* page) const;
  CircuitPage* GetFocusedTextPage() const;
  // The window title while the view shows its level: the document's title
  // at the top level, else with the instance's name, source and (for an
  // instance of several sections) its current section.
  std::string LevelTitle(const std::string& documentTitle) const;
  // Switches the window to hierarchy level `level` (1 the circuit, else a
  // macro instance). A protected instance asks for its file's password
  // first; a wrong one reports 13509 (when the prompt was confirmed) and
  // changes nothing. The editors of the instance left are destroyed, those
  // of the instance shown are made, filled and shown; keepPictures 0 reads
  // the circuit's pictures again. False when the level did not change.
  bool ShowLevel(int level, int keepPictures);
  // While a run is on, its macro instances live in the run's context, not
  // in the circuit the window draws: the circuit borrows the source's
  // instance table and the view shows `level` of it. The table goes back
  // when the view returns to level 1 or the source clears what it
  // generated (ReleaseLentLevels). False when the level did not change.
  bool ShowSourceLevel(CCirThread* source, int level);
  // The context whose instances are shown; null: the circuit's own.
  CCirThread* LevelSource() const { return levelSource_; }
  // The level the shown instance's part stands on (1 at the top); 0 at the
  // top level itself.
  int ParentLevel() const;

 private:
  friend void ReleaseLentLevels(const CCirThread& context);
  ICircuitViewHost& Host() const;
  // The borrowed table given back (the view must be at level 1).
  void ReturnLentTable();

  CCirThread* levelSource_ = nullptr;
  MacroInstance* ownInstances_ = nullptr;
  int ownInstanceCount_ = 0;
};

// Every view that borrows `context`'s instances, or whose circuit is
// `context`, goes back to level 1 and gives the table back: called before
// the context frees its generated items or instances. Off the thread that
// lent the table only the headless state is reset (no window is touched).
void ReleaseLentLevels(const CCirThread& context);
// How many times `context` has let go of its levels so far (0 before the
// first). A window that shows one of a context's levels by its number notes
// the count and drops the level once the count moves: a new run may make an
// instance of the same name again, but never the one shown.
unsigned LevelReleaseCount(const CCirThread* context);
// The count of a context that goes away is forgotten.
void ForgetLevelReleases(const CCirThread& context);
// Told of every release, on the thread that makes it (often a run's): the
// window layer hands it on to the windows' own thread. Null: none.
using LevelReleaseListener = void (*)(const CCirThread* context);
void SetLevelReleaseListener(LevelReleaseListener listener);
// The instance of the circuit made by the part `owner`; 0 when none.
int FindInstanceOwnedBy(const CCirThread& circuit, const void* owner);

CTxtEdit* GetViewTextWindow(const CCirView* view);

// "%s [%s] (%s)" of title, instance name and source name; with two sections
// or more "%s [%s] (%s:%s)" adding the section's name.
std::string CircuitLevelTitle(const std::string& title, const char* instanceName, const char* sourceName,
                              int sectionCount, const char* sectionName);

}  // namespace orvx

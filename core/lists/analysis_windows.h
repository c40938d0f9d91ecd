// Walks over an analysis-document list that show, close and refresh the
// result windows of an analysis. Main thread only; every window operation
// goes through Services::Windows(), so without a window layer no document
// ever has a view.
#pragma once

#include <cstdint>

#include "core/lists/doc_list.h"

namespace orvx {

// Brings the document's window to the top; without one, makes its frame,
// restores the stored placement, paints the background at once and lets the
// document recalculate for its new window. Nothing more when no frame can be
// made.
void ShowAnalysisWindow(CAnalysisDoc* doc);

// Shows the index-th document of the list (from 0), or with index -1 every
// document whose reopen flag is set. The current analysis document is
// prepared before each window and ended after the walk; the document tab
// strip is refreshed when any document was shown.
void ShowAnalysisWindows(AnalysisDocList* list, int index);

// Closes the windows of the list's documents and keeps the documents; each
// document's reopen flag records whether it had a window.
void CloseAnalysisWindows(AnalysisDocList* list);

// Frees the analysis data of every document that has a view and carries
// kAnalysisDataReleasable.
void FreeFlaggedAnalysisData(AnalysisDocList* list);

// Recalculates the documents that have a view (with onlyVisible, only those
// not wholly covered by the active view) and repaints each at most once per
// kRepaintIntervalMs unless force is set. Returns the last non-zero code of
// the recalculations, else the pending math-error code of the run (which is
// then cleared).
int RefreshAnalysisWindows(AnalysisDocList* list, int onlyVisible, int force);

inline constexpr std::uint32_t kRepaintIntervalMs = 100;

// Whether more than kRepaintIntervalMs have passed from last to now on the
// 32-bit millisecond tick, also across its wrap-around.
inline bool RepaintIntervalElapsed(std::uint32_t now, std::uint32_t last) {
  return static_cast<std::uint32_t>(now - last) > kRepaintIntervalMs;
}

}  // namespace orvx

/*
 * Keeps the state of the waveform buffer dialog apart from its window, and works out the related
 * menu items, the room check and the small preview drawing. The dialog's lines run parallel to the
 * store's buffers, so a line index is also a buffer index; FillBufferList must rebuild the lines
 * after a change to the store, before an index is used again. Selection changes go through
 * SetSelection, which refreshes the name, memory text and buttons together. Changes to names,
 * protection and the limit go straight into the shared store, not into a copy that waits for OK.
 */
#include "plots/plot2d/waveform_buffer_dialog.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "core/report/report_message.h"
#include "core/utilities/small_texts.h"

namespace orvx {
namespace {

// Replaces the first "%s" with a and each later one with b. The inserted text is not searched
// again, so a "%s" inside it stays as it is.
std::string Fill(const std::string& format, const std::string& a, const std::string& b) {
  std::string out;
  std::size_t from = 0;
  int n = 0;
  for (std::size_t at; (at = format.find("%s", from)) != std::string::npos; from = at + 2) {
    out += format.substr(from, at - from);
    out += n++ == 0 ? a : b;
  }
  return out + format.substr(from);
}

std::string Bytes(std::uint64_t n) {
  std::string text;
  FormatByteSize(text, n);
  return text;
}


// A range of one value is widened by a tenth of the value on each side (so
// 0.9 and 1.1 times a positive value), and 0 becomes -1 to 1, so the mapping
// never divides by an empty span.
void WidenEmpty(double& low, double& high) {
  if (low != high) return;
  const double v = low;
  if (v == 0) {
    low = -1, high = 1;
  } else {
    // The absolute value keeps low below high for negative values too: -10 becomes -11 to -9.
    low = v - 0.1 * std::fabs(v);
    high = v + 0.1 * std::fabs(v);
  }
}

// Maps a value to a pixel, with low at origin and high at origin + span - 1, or the reverse when
// down is set. For 2.5 in the range 0 to 10 with origin 4 and span 101 the result is 29, and 79
// with down.
int ToPixel(double v, double low, double high, bool logarithmic, int origin, int span, bool down) {
  double a = low, b = high, x = v;
  // Logarithms need positive numbers, so a limit or value of 0 or less makes this point map
  // linearly. On a range of 1 to 100, the value 10 lands halfway.
  if (logarithmic && a > 0 && b > 0 && x > 0) a = std::log10(a), b = std::log10(b), x = std::log10(x);
  double t = (x - a) / (b - a);
  if (!std::isfinite(t)) t = 0;
  double p = down ? origin + (1 - t) * (span - 1) : origin + t * (span - 1);
  p = std::round(p);
  // The clamp comes before the cast, because converting a double outside the range of int is
  // undefined.
  return static_cast<int>(std::clamp(p, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

}  // namespace

// The tabs separate the columns whose widths TabStops measures. If the time cannot be converted
// the date stays empty and the line shows "<>".
std::string BufferListLine(const WaveformBuffer& buffer) {
  char when[64] = "";
  const std::time_t t = static_cast<std::time_t>(buffer.savedTime);
  std::tm local{};
  if (localtime_r(&t, &local)) std::strftime(when, sizeof when, "%b %d %Y %X", &local);
  return buffer.name + "\t" + buffer.circuitName + "\t<" + when + ">\t<" + std::to_string(buffer.PointCount()) +
         " points>";
}

WaveformBufferDialogState::WaveformBufferDialogState(WaveformBufferStore& store, bool hasDocument, int addingAllowed,
                                                     int options)
    : store_(store), hasDocument_(hasDocument), addingAllowed_(addingAllowed), options_(options) {}

void WaveformBufferDialogState::Init(int visibleLines) {
  FillBufferList();
  const int current = store_.FindBufferByName(store_.currentName);
  if (current >= 0) {
    // The current buffer replaces any selection carried over by FillBufferList, so the dialog
    // opens with just that line selected.
    for (Line& line : lines) line.selected = false;
    lines[static_cast<std::size_t>(current)].selected = true;
    topIndex = std::max(0, current - visibleLines / 2);
  }
  std::vector<int> chosen;
  for (int i = 0; i < static_cast<int>(lines.size()); ++i)
    if (lines[static_cast<std::size_t>(i)].selected) chosen.push_back(i);
  SetSelection(chosen);
  if (options_ & kBufferChooseIsOk) chooseButtonText = "OK";
}

void WaveformBufferDialogState::FillBufferList() {
  // The selection is carried over only when the counts match, since otherwise an index may mean
  // another buffer. Equal counts do not prove equal contents, so code that removes buffers clears
  // the lines first.
  const bool keep = lines.size() == store_.buffers.size();
  if (keep)
    for (std::size_t i = 0; i < lines.size(); ++i) store_.buffers[i].selected = lines[i].selected ? 1 : 0;
  lines.clear();
  lines.reserve(store_.buffers.size());
  for (const WaveformBuffer& b : store_.buffers)
    lines.push_back({BufferListLine(b), b.isProtected != 0, keep && b.selected != 0});
  selection.clear();
  for (int i = 0; i < static_cast<int>(lines.size()); ++i)
    if (lines[static_cast<std::size_t>(i)].selected) selection.push_back(i);
  // Keeps the top line inside a list that has become shorter, and at 0 when it is empty.
  topIndex = std::min(topIndex, std::max(0, static_cast<int>(lines.size()) - 1));
}

void WaveformBufferDialogState::SetSelection(const std::vector<int>& selectedLines) {
  for (Line& line : lines) line.selected = false;
  selection.clear();
  for (int i : selectedLines)
    if (i >= 0 && i < static_cast<int>(lines.size())) {
      lines[static_cast<std::size_t>(i)].selected = true;
      selection.push_back(i);
    }
  // Sorted, unique indexes are relied on elsewhere: Delete walks them from the back, and OnCommand
  // takes the first as the topmost line.
  std::sort(selection.begin(), selection.end());
  selection.erase(std::unique(selection.begin(), selection.end()), selection.end());
  ShowPreview();
  UpdateMemoryText();
  UpdateButtons();
}

void WaveformBufferDialogState::SetChecks(const std::vector<bool>& checks) {
  for (std::size_t i = 0; i < checks.size() && i < store_.buffers.size(); ++i) {
    store_.buffers[i].isProtected = checks[i] ? 1 : 0;
    if (i < lines.size()) lines[i].checked = checks[i];
  }
  // Protection decides whether Delete is enabled, so the buttons have to follow the checks.
  UpdateButtons();
}

bool WaveformBufferDialogState::OnNameChanged(const std::string& text) {
  nameText = text;
  if (selection.size() != 1) return false;
  const int index = selection[0];
  // A refused name leaves the typed text in nameText and the list as it was.
  if (!store_.SetBufferName(index, text)) return false;
  FillBufferList();
  // The line texts contain the name, hence the rebuild. Selecting the line again also puts the
  // name as stored into nameText, which may differ from what was typed.
  SetSelection({index});
  return true;
}

bool WaveformBufferDialogState::OnLimitChanged(std::uint64_t limitMB) {
  const std::uint64_t old = store_.memoryLimitMB;
  // The new limit is set before the test because LimitBytes works from the stored value; a limit
  // below the bytes in use is reported and taken back. A limit equal to the use is accepted.
  store_.memoryLimitMB = limitMB;
  if (store_.LimitBytes() < store_.TotalBufferBytes()) {
    ReportMessage(nullptr, 0, "E", kMsgBufferLimitInUse);
    store_.memoryLimitMB = old;
    return false;
  }
  return true;
}

bool WaveformBufferDialogState::Delete() {
  const int anchor = selection.empty() ? -1 : selection.front();
  bool any = false;
  // Removal runs from the highest index down, so the remaining indexes stay valid: with 1 and 3
  // selected, removing 3 first leaves 1 in place.
  for (auto it = selection.rbegin(); it != selection.rend(); ++it) {
    if (*it < store_.Count() && !store_.buffers[static_cast<std::size_t>(*it)].isProtected) {
      store_.RemoveBuffer(*it);
      any = true;
    }
  }
  if (any) {
    for (WaveformBuffer& b : store_.buffers) b.selected = 0;
    lines.clear();  // nothing is carried over: the lines moved
    FillBufferList();
    int line = anchor < static_cast<int>(lines.size()) ? anchor : static_cast<int>(lines.size()) - 1;
    SetSelection(line >= 0 ? std::vector<int>{line} : std::vector<int>{});
  }
  UpdateMemoryText();
  return any;
}

bool WaveformBufferDialogState::DeleteAll() {
  if (ReportMessage(nullptr, 0, "SE", kStyleYesNoQuestion, kMsgBufferDeleteAll) != kMessageAnswerYes) return false;
  const bool any = store_.RemoveUnprotectedBuffers();
  for (WaveformBuffer& b : store_.buffers) b.selected = 0;
  lines.clear();
  FillBufferList();
  SetSelection({});
  // The file is written after each confirmed request, even when all buffers were protected and
  // none went.
  if (writeFile) writeFile();
  return any;
}

int WaveformBufferDialogState::OnCommand(int id) {
  // Any command makes the topmost selected buffer the current one. With no selection the earlier
  // name stays, and Choose returns that name.
  if (!selection.empty()) store_.currentName = store_.buffers[static_cast<std::size_t>(selection[0])].name;
  if (id == kBufferChoose) {
    chosenName = store_.currentName;
    return (options_ & kBufferChooseIsOk) ? kDialogOk : kBufferChoose;
  }
  if (id != kBufferAddToPlot && id != kBufferAddToLimits) return 0;
  // Unless the dialog acts in place, the command id goes back to the caller, which has to do the
  // adding. A result of 0 means there is nothing left to act on.
  if (!(options_ & kBufferActInPlace)) return id;
  if (hasDocument_ && !selection.empty()) {
    if (actions.addRows) actions.addRows(selection);
    // The rows are added first, since the curves are realized from them. Adding to limits stops
    // after the rows.
    if (id == kBufferAddToPlot && actions.realizeCurves) actions.realizeCurves();
  }
  return 0;
}

std::pair<int, int> WaveformBufferDialogState::TabStops(const std::function<int(const std::string&)>& width) const {
  int name = 0, circuit = 0;
  for (const WaveformBuffer& b : store_.buffers) {
    name = std::max(name, width(b.name));
    circuit = std::max(circuit, width(b.circuitName));
  }
  // Each column is as wide as its longest text plus a gap of 8: widths of 100 and 60 give stops at
  // 108 and 176.
  return {name + 8, name + circuit + 16};
}

void WaveformBufferDialogState::UpdateButtons() {
  const int n = static_cast<int>(selection.size());
  deleteEnabled = false;
  // One unprotected buffer in the selection is enough, because Delete passes over the protected
  // ones.
  for (int i : selection)
    if (!store_.buffers[static_cast<std::size_t>(i)].isProtected) deleteEnabled = true;
  deleteAllEnabled = !lines.empty();
  const bool ok = (options_ & kBufferExactlyOne) ? n == 1 : n >= 1;
  addToLimitsEnabled = addingAllowed_ && !(options_ & kBufferNoAddToLimits) && ok;
  addToPlotEnabled = addingAllowed_ && !(options_ & kBufferNoAddToPlot) && ok;
  nameEnabled = n == 1;
}

void WaveformBufferDialogState::UpdateMemoryText() {
  std::uint64_t selected = 0;
  for (int i : selection) selected += store_.buffers[static_cast<std::size_t>(i)].AccountedBytes();
  memoryText = Fill(memoryFormat, Bytes(selected), Bytes(store_.TotalBufferBytes()));
}

void WaveformBufferDialogState::ShowPreview() {
  // A name and a preview belong to exactly one buffer; none or several selected give -1 and an
  // empty name.
  shownIndex = selection.size() == 1 ? selection[0] : -1;
  nameText = shownIndex >= 0 ? store_.buffers[static_cast<std::size_t>(shownIndex)].name : std::string();
}

bool MakeRoomForCurve(WaveformBufferStore& store, std::int64_t points, bool complexRun,
                      const std::function<void()>& makeRoom) {
  const std::uint64_t need = CurveBufferBytes(points, complexRun);
  const std::string size = Bytes(need);
  // The test is repeated after each visit to the manager, as the user may have freed too little.
  // With a limit of 100, 90 in use and 20 needed the question appears; once 10 are freed, 80 + 20
  // fits exactly. The loop also ends when the user declines or there is no callback.
  while (store.TotalBufferBytes() + need > store.LimitBytes()) {
    if (ReportMessage(nullptr, 0, "SE", kStyleYesNo, kMsgBufferNoRoom, size.c_str()) != kMessageAnswerYes)
      return false;
    if (!makeRoom) return false;
    makeRoom();
  }
  return true;
}

std::vector<CurveMenuItem> AppendCurveMenuItems(const std::vector<CurveMenuCurve>& curves, int baseId,
                                                bool performancePlot) {
  std::vector<CurveMenuItem> items;
  for (int j = 0; j < static_cast<int>(curves.size()); ++j) {
    const CurveMenuCurve& c = curves[static_cast<std::size_t>(j)];
    if ((performancePlot && c.performanceName) || c.importedData) continue;
    CurveMenuItem item;
    // The id comes from the curve's index, not from the item count, so skipped curves leave gaps
    // and the command still finds its curve. With base 14303 and curve 1 imported, the ids are
    // 14303 and 14305.
    item.id = baseId + j;
    item.text = c.yExpression + " vs. " + c.xExpression + "...";
    item.newColumn = !items.empty() && items.size() % kBufferMenuColumn == 0;
    items.push_back(item);
  }
  // When no curve qualifies, a single item with empty text is returned. Real items contain " vs.
  // ", so their text is never empty and the caller can tell the two apart.
  if (items.empty()) items.push_back({baseId, "", false, false});
  return items;
}

bool BufferDialogCommandEnabled(const BufferCommandState& s) {
  return s.analysisOpen && !s.dynamicMode && !s.runActive;
}

bool UpdateCurveMenuCommand(const BufferCommandState& s, const std::vector<CurveMenuCurve>& curves,
                            bool performancePlot, int id, int base, std::vector<CurveMenuItem>* submenu) {
  bool enabled = s.firstInstance && BufferDialogCommandEnabled(s) && !curves.empty();
  // Without a submenu the question is about one command id, and the answer is given from the curve
  // list alone. With one, the items after its last separator are replaced, so repeated updates do
  // not pile up.
  if (!submenu) {
    const int j = id - base;
    return enabled && j >= 0 && j < static_cast<int>(curves.size()) &&
           !curves[static_cast<std::size_t>(j)].importedData;
  }
  while (!submenu->empty() && !submenu->back().separator) submenu->pop_back();
  std::vector<CurveMenuItem> items = AppendCurveMenuItems(curves, base, performancePlot);
  // The lone empty item says no curve was appended.
  const bool appended = !(items.size() == 1 && items[0].text.empty());
  // The items are moved out here, so the test for the lone empty item has to come before this
  // loop.
  for (CurveMenuItem& item : items) {
    item.enabled = item.enabled && enabled;
    submenu->push_back(std::move(item));
  }
  return enabled && appended;
}

BufferPreview ComputeBufferPreview(const WaveformBuffer& b, int width, int height, bool complexRun) {
  BufferPreview p;
  // The client area is framed by 2 pixels and kept 2 more from the frame.
  p.left = 4, p.top = 4, p.width = std::max(1, width - 8), p.height = std::max(1, height - 8);
  const int n = b.PointCount();
  const bool complex = b.hasImaginary && static_cast<int>(b.imaginary.size()) == n;
  // The square form plots the imaginary part of Y against its real part. It needs an imaginary
  // value for each point, as the loops index both lists together.
  p.square = complexRun && b.chartType != 0 && complex;
  if (p.square) {
    const int side = std::min(p.width, p.height);
    p.left += (p.width - side) / 2, p.top += (p.height - side) / 2;
    p.width = p.height = side;
    for (int i = 0; i < n; ++i) {
      const double re = b.points[static_cast<std::size_t>(i)].y, im = b.imaginary[static_cast<std::size_t>(i)].y;
      // The first point sets the limits, so they come from the data alone and do not include 0 by
      // accident.
      if (i == 0) p.xLow = p.xHigh = re, p.yLow = p.yHigh = im;
      p.xLow = std::min(p.xLow, re), p.xHigh = std::max(p.xHigh, re);
      p.yLow = std::min(p.yLow, im), p.yHigh = std::max(p.yHigh, im);
    }
  } else {
    p.xLow = b.extents[0], p.xHigh = b.extents[1], p.yLow = b.extents[2], p.yHigh = b.extents[3];
  }
  WidenEmpty(p.yLow, p.yHigh);
  WidenEmpty(p.xLow, p.xHigh);
  int step = 1;
  // Long curves with monotonic X are thinned to roughly 16 points or more per pixel column: 16000
  // points on a width of 100 give a step of 10, and 1599 give 1. Digital and other curves are
  // walked point by point, since skipping could lose an edge or a loop.
  if (!b.digital && b.xMonotonic) step = std::max(1, n / (16 * p.width));
  // A zero imaginary part returns the real part with its sign, so -3 stays -3, while 3 and 4 give
  // 5.
  auto magnitude = [](double re, double im) { return im == 0 ? re : std::hypot(re, im); };
  bool first = true;
  std::pair<int, int> last{0, 0};
  for (int i = 0; i < n; i += step) {
    const auto k = static_cast<std::size_t>(i);
    double x = b.points[k].x, y = b.points[k].y;
    if (p.square) {
      x = b.points[k].y, y = b.imaginary[k].y;
    } else if (complex) {
      x = magnitude(b.points[k].x, b.imaginary[k].x);
      y = magnitude(b.points[k].y, b.imaginary[k].y);
    }
    const std::pair<int, int> pixel{
        ToPixel(x, p.xLow, p.xHigh, !p.square && b.scaleModes[0] == 0, p.left, p.width, false),
        ToPixel(y, p.yLow, p.yHigh, !p.square && b.scaleModes[1] == 0, p.top, p.height, true)};
    // Neighbouring points on the same pixel are dropped, except in digital curves. The flag keeps
    // a first point at pixel 0, 0 from matching the initial value of last.
    if (!first && !b.digital && pixel == last) continue;
    p.pixels.push_back(pixel);
    last = pixel;
    first = false;
  }
  return p;
}

}  // namespace orvx

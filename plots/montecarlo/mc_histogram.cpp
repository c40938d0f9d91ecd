/*
 * Refills a histogram by reading into a separate record and moving it in whole when the source
 * answers 0; a failing source empties the histogram and its code is handed back. The list owns its
 * histograms, gives each new one a copy of the list's source, and hands out plain pointers. Remove
 * and SetSource destroy the objects behind such pointers, so a caller has to look its histogram up
 * again afterwards.
 */
#include "plots/montecarlo/mc_histogram.h"

#include <algorithm>

#include "core/text/char_class.h"

namespace orvx {

namespace {

// The length test has to come first, because std::equal reads b for as long as a lasts.
bool SameTextNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return ToLowerChar(x) == ToLowerChar(y); });
}

}  // namespace

MonteCarloHistogram::MonteCarloHistogram(std::string function, MonteCarloRunSource source)
    : source_(std::move(source)) {
  data_.functionName = std::move(function);
}

// The function text and format stay, so a later Update can still ask for the same function.
void MonteCarloHistogram::Empty() {
  data_.values.clear();
  data_.runs.clear();
}

int MonteCarloHistogram::Update() {
  if (!source_) return 0;
  MonteCarloValues fresh;
  fresh.functionName = data_.functionName;
  fresh.format = data_.format;
  if (const int code = source_(data_.functionName, fresh)) {
    Empty();
    return code;
  }
  // A source that gives no run numbers numbers the values in order.
  if (fresh.runs.size() != fresh.values.size()) {
    // Three values get the runs 1, 2, 3, replacing a partial numbering.
    fresh.runs.resize(fresh.values.size());
    for (std::size_t i = 0; i < fresh.runs.size(); ++i) fresh.runs[i] = static_cast<int>(i) + 1;
  }
  data_ = std::move(fresh);
  return 0;
}

void MonteCarloHistogram::Repaint() {
  refreshPending = true;
  ++repaints;
}

MonteCarloHistogram* MonteCarloHistogramList::Find(const std::string& output, bool create) {
  for (const auto& w : windows_)
    if (SameTextNoCase(w->Function(), output)) return w.get();
  return create ? Add(output) : nullptr;
}

MonteCarloHistogram* MonteCarloHistogramList::Add(const std::string& function) {
  windows_.push_back(std::make_unique<MonteCarloHistogram>(function, source_));
  return windows_.back().get();
}

void MonteCarloHistogramList::Remove(const MonteCarloHistogram* window) {
  std::erase_if(windows_, [window](const auto& w) { return w.get() == window; });
}

void MonteCarloHistogramList::SetSource(MonteCarloRunSource source) {
  source_ = std::move(source);
  // Windows made before keep their function; they read the new source.
  std::vector<std::unique_ptr<MonteCarloHistogram>> old = std::move(windows_);
  // Add appends here, so starting empty keeps the old order.
  windows_.clear();
  for (const auto& w : old) {
    MonteCarloHistogram* fresh = Add(w->Function());
    // The refresh mark moves over; values and the repaint count start anew.
    fresh->refreshPending = w->refreshPending;
  }
}

int MonteCarloHistogramList::RefreshMarked() {
  int n = 0;
  for (const auto& w : windows_)
    if (w->refreshPending) {
      w->refreshPending = false;
      ++n;
    }
  return n;
}

}  // namespace orvx

// Run threads: the cases of one batch of an analysis run spread over several
// simulation contexts of the circuit document, each run by a worker thread,
// while the user-interface thread waits, draws the points the workers leave
// in the curves' rings, serves pause and redraw requests and the keyboard,
// and finally merges the contexts' results into the plot document. The
// thread settings, the ring drawing and the worker procedure live here; the
// run-thread operations are members of CG2DDoc, CCTDoc and CThread
// (documents.h, thread.h), implemented in run_threads.cpp; those that
// generate a case again, start a batch or write result values into the
// definitions reach the layers above and are in
// engine/analysis/documents/run_batch.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace orvx {

class CThread;
class CG2DDoc;
struct PlotWaveform;
struct CurveExtents;
struct DeferredSummary;

// ---- thread settings (program-wide; the preferences keep them)
struct ThreadPreferences {
  std::int32_t processorsToUse = 1;      // run threads: contexts one batch may use
  std::int32_t useThreads = 0;           // multithreading: cases run in worker threads
  std::int32_t useExtraForPlotting = 0;  // parallel drawing: the UI thread draws while workers run
};
ThreadPreferences& ThreadSettings();
// The defaults for a processor count: as many run threads, one less above
// 2 processors; both switches on exactly when there is more than one.
void SetDefaultThreadCounts(ThreadPreferences& settings, int processorCount);
// The thread status text of the main window: "Threads=%d".
std::string ThreadStatusText(int threads);
// The ring drawing threshold N (the "Data Point Buffer Size" preference,
// through the run host) clamped to 1 .. 127.
int RingDrawThreshold();

// Message numbers of the run threads.
inline constexpr int kMsgStartModeSingleContext = 10968;
inline constexpr int kErrRunThreadCreate = 10980;

// ---- run bodies: members of CThread given as pointers to members
using RunBody = int (CThread::*)(double);
using RunSetup = int (CThread::*)();

// Stores the body in the context and makes its worker, parked until
// StartRunThreads resumes it. 1 when the worker exists, else 0.
int CreateRunThread(CThread* context, RunBody body, double argument);
// The worker's procedure: -1 for a null context; else runs the stored body
// on its target, keeps its code as the context's result code, returns 0.
int RunThreadProc(CThread* context);

// ---- drawing of new ring points
// A panel view of a plot document while a run draws its newest points. The
// window layer implements it over its off-screen image; tests record.
class RunDrawingView {
 public:
  virtual ~RunDrawingView() = default;
  virtual bool ShowsPlot(const PlotWaveform& curve) = 0;
  // The view or the curve shows data points (a lone point is then marked).
  virtual bool ShowsDataPoints(const PlotWaveform& /*curve*/) { return false; }
  virtual void BeginCurve(const PlotWaveform& curve) = 0;
  // Pixels of a value pair; the default maps through the curve's scales.
  virtual void MapPoint(const PlotWaveform& curve, double x, double y, int* px, int* py);
  virtual void LineTo(int x0, int y0, int x1, int y1, std::uint8_t flag) = 0;
  virtual void DrawPoint(int x, int y, std::uint8_t flag) = 0;
  virtual void EndCurve() = 0;
  int panel = 0;  // the view's panel index in the plot document
};

// Draws the pending entries of the context's ring of the curve (every curve
// of the plot document when curve is null) in every panel view showing its
// plot: when pending reaches the threshold N, or when pending > 1 and
// flushing or the document draws immediately. The read index then rests on
// the newest entry. 1 when a line was drawn. Callers hold critical section 0
// while workers may run.
int DrawNewCurvePoints(CThread* context, int flush, double value, PlotWaveform* curve);

// True when the circuit of the context has records the compact-model kit may
// not evaluate from several threads at once: "Mextram", "Mosfet PSP" or
// "Mosfet PSP NQS", or "MOS 11" records of model kind 11021, 11022, 11024,
// 11025 or 11026.
bool NeedsSingleContext(const CThread& context);

// ---- contexts of a run beside context 0
// The contexts one run may spread its cases over: the run-threads
// preference while multithreading is on (else 1), at most the circuit's
// context count, and 1 for circuits that must run one case at a time.
int RunContextLimit(const CThread& first);
// Makes context the circuit of first for the plot document's run: a copy of
// first's sections and page texts, generated again on its own records, with
// the curves compiled for it. Runs on the user-interface thread. 0 or the
// first failure's code.
int FillRunContext(CG2DDoc& plot, CThread& context, CThread& first);

// A case run in a worker beside other cases keeps what it would write into
// the shared curve records (stored points, the per-point extents, an
// emptied branch, the branch's end-of-case values) here; the user-interface
// thread replays it into the document in case order once the batch is
// done, so the stored branches are those of a run on one context.
// One thing a deferred case would have written: a curve's point (its
// values as the curve's record held them) or the end of an accepted point.
struct DeferredEntry {
  std::int32_t curve = -1;  // below 0: the end of an accepted point (extents)
  // The end of a point: its number. Not kept for a curve's point (nothing
  // reads it there): read back as 0.
  std::int32_t pointNumber = 0;
  double x = 0, y = 0;
};

// Room for a case's entries: a block of kMappedEntryBytes or more is mapped
// from the system apart from the heap and unmapped when freed, so the pages
// go back at once. From the heap they would stay: a case's entries are the
// last thing its worker's heap grew for, and a heap keeps its growth pad at
// the top, so a batch's entries stayed resident beside the document's points
// until the run's end. Smaller blocks come from the heap.
inline constexpr std::size_t kMappedEntryBytes = std::size_t{128} << 10;
void* MapEntryPages(std::size_t bytes);
void UnmapEntryPages(void* pages, std::size_t bytes);
// The bytes of entries mapped now, over every case.
std::size_t MappedEntryBytes();
template <class T>
struct EntryAllocator {
  using value_type = T;
  EntryAllocator() = default;
  template <class U>
  EntryAllocator(const EntryAllocator<U>&) {}  // NOLINT: rebinding converts
  T* allocate(std::size_t n) {
    if (n >= kMappedEntryBytes / sizeof(T)) {
      if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
      if (void* pages = MapEntryPages(n * sizeof(T))) return static_cast<T*>(pages);
      throw std::bad_alloc();
    }
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, std::size_t n) {
    if (n >= kMappedEntryBytes / sizeof(T))
      UnmapEntryPages(p, n * sizeof(T));
    else
      std::allocator<T>().deallocate(p, n);
  }
  template <class U>
  bool operator==(const EntryAllocator<U>&) const {
    return true;
  }
};
template <class T>
using EntryVector = std::vector<T, EntryAllocator<T>>;

// A case's entries in the order they came, kept in about half the room of
// a list of entries: a curve's point keeps its X only when it differs from
// the X of the point before it (the curves of one time point share it), and
// an end of a point keeps only its number. Each entry's kind takes a byte
// (a curve's number beyond the byte goes to a list of its own). Read back
// in order.
class DeferredEntries {
 public:
  DeferredEntries() = default;
  DeferredEntries(const std::vector<DeferredEntry>& list) { *this = list; }  // NOLINT: a list converts
  DeferredEntries& operator=(const std::vector<DeferredEntry>& list);

  void push_back(const DeferredEntry& e) {
    if (e.curve >= 0) {
      const bool same = hasX_ && std::memcmp(&lastX_, &e.x, sizeof lastX_) == 0;
      const std::int32_t tag = e.curve * 2 + (same ? 1 : 0);
      if (tag < kWideTag - 1) {
        tags_.push_back(static_cast<std::uint8_t>(tag + 1));
      } else {
        tags_.push_back(kWideTag);
        wide_.push_back(tag);
      }
      if (!same) values_.push_back(e.x);
      values_.push_back(e.y);
      lastX_ = e.x;
      hasX_ = true;
    } else {
      tags_.push_back(kEndTag);
      points_.push_back(e.pointNumber);
    }
  }
  std::size_t size() const { return tags_.size(); }
  bool empty() const { return tags_.empty(); }
  // Makes room for about count entries of a case like the one before.
  void reserve(std::size_t count);
  // Keeps the first count entries (a longer list stays as it is).
  void resize(std::size_t count);

  class const_iterator {
   public:
    const DeferredEntry& operator*() const { return current_; }
    const DeferredEntry* operator->() const { return &current_; }
    const_iterator& operator++() {
      ++tag_;
      Load();
      return *this;
    }
    bool operator==(const const_iterator& other) const { return tag_ == other.tag_; }
    bool operator!=(const const_iterator& other) const { return tag_ != other.tag_; }

   private:
    friend class DeferredEntries;
    const_iterator(const DeferredEntries& owner, std::size_t tag) : owner_(&owner), tag_(tag) { Load(); }
    void Load() {
      if (tag_ >= owner_->tags_.size()) return;
      const std::uint8_t b = owner_->tags_[tag_];
      if (b == kEndTag) {
        current_ = {-1, owner_->points_[point_++], 0, 0};
        return;
      }
      const std::int32_t t = b == kWideTag ? owner_->wide_[wide_++] : b - 1;
      if (!(t & 1)) x_ = owner_->values_[value_++];
      current_ = {t >> 1, 0, x_, owner_->values_[value_++]};
    }
    const DeferredEntries* owner_;
    std::size_t tag_;
    std::size_t value_ = 0, point_ = 0, wide_ = 0;
    double x_ = 0;
    DeferredEntry current_;
  };
  const_iterator begin() const { return const_iterator(*this, 0); }
  const_iterator end() const { return const_iterator(*this, tags_.size()); }

 private:
  // An entry's kind: 0 an end of a point; else 1 + the curve's number x 2
  // (+ 1 when the X is the one before), or kWideTag with that in wide_.
  static constexpr std::uint8_t kEndTag = 0;
  static constexpr std::uint8_t kWideTag = 255;
  EntryVector<std::uint8_t> tags_;
  EntryVector<std::int32_t> wide_;
  EntryVector<std::int32_t> points_;  // the ends' point numbers
  EntryVector<double> values_;        // X (when new) and Y of each curve's point
  double lastX_ = 0;
  bool hasX_ = false;
};

struct DeferredCase {
  // The point number of an end-of-point entry whose extents count whatever
  // each curve's first counted point is.
  static constexpr std::int32_t kEveryPointCounts = -2;
  using Entry = DeferredEntry;
  DeferredEntries entries;
  // The entries the case's thread makes room for before its body runs.
  std::size_t expectedEntries = 0;
  bool branchEmptied = false;
  bool branchValuesDue = false;
  // What the replay needs of the entries, worked out by the case's own
  // thread once its body is done (PrepareDeferredCase); null when not.
  std::shared_ptr<const DeferredSummary> summary;
};
// In the case's thread, after its body: sums up the case's entries per
// curve and per column of the plot document's store, so that the
// user-interface thread's replay only adds each curve's sums to the
// document. Reads the curves and the context's records; writes nothing
// shared.
void PrepareDeferredCase(CG2DDoc& plot, CThread& context, DeferredCase& deferred);
// Folds the point (x, y) into extents as the curve folds its latest values
// into its own (PlotWaveform::UpdateExtents), with the curve's axis rules.
void FoldCurveExtents(const PlotWaveform& curve, CurveExtents& extents, double x, double y, int storedIndex);
// The deferral of the calling thread's case; null when the case writes the
// document itself.
DeferredCase* CurrentDeferredCase();
class DeferredCaseScope {
 public:
  explicit DeferredCaseScope(DeferredCase* deferred);
  ~DeferredCaseScope();
  DeferredCaseScope(const DeferredCaseScope&) = delete;
  DeferredCaseScope& operator=(const DeferredCaseScope&) = delete;

 private:
  DeferredCase* previous_;
};
// Replays the case of context into the plot document: its points stored as
// a case on one context stores them, its extents, an emptied branch. The
// caller makes the context's batch slot 0 first: the points go into the
// document's store, where the branch's end-of-case work reads them.
int ReplayDeferredCase(CG2DDoc& plot, CThread& context, const DeferredCase& deferred);
// After a batch of cases run beside each other, on the user-interface
// thread: each case in batch order is replayed, its branch finished (the
// measurements, the curves over their results, the branch's values) and its
// numeric output appended to the document's. A failure is kept as the
// context's result.
void FinishDeferredBatch(CG2DDoc& plot, const std::vector<CThread*>& batch, std::vector<DeferredCase>& deferred);
// The document store's blocks for a batch's points, made while the batch's
// other cases still run rather than by the replay: Begin (before the
// workers start) notes each curve's newest point; each case that ends adds
// its points, and every block up to the newest point the cases ended so far
// will store is made and its pages touched. Only blocks the replay would
// make are made, and in the same order.
struct DeferredReservation {
  std::vector<int> base;
  std::vector<std::int64_t> counts;
  std::int64_t top = -1;
  bool usable = false;
};
void BeginDeferredReservation(CG2DDoc& plot, DeferredReservation& reservation);
void ReserveForDeferredCase(CG2DDoc& plot, DeferredReservation& reservation, const DeferredCase& deferred);

// ---- result values of the performance-plot and FFT documents
inline constexpr std::uint32_t kResultRowToParameter = 0x20;
struct ResultRecord {
  struct Row {
    std::string name;
    double value = 0;
    std::uint32_t flags = 0;
    std::int32_t enabled = 1;
  };
  std::vector<Row> rows;
  double range[3] = {0, 0, 0};
  std::int32_t changed = 0;
};

}  // namespace orvx

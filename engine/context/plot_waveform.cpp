/*
 * Manages the lifetime of curve records: construction in a raw heap block, growth by moving,
 * selective copying, and release of what a record owns. The release functions build on one
 * another: the destructor and CopyPlotRecord both go through FreePlotRecordContents, which in turn
 * drops graphic handles, branches and cache buffers. Handles are plain integers released through
 * one process-wide deleter, so code that moves a record has to release them first. The array
 * functions rely on the caller's counts to tell constructed records from raw memory.
 */
#include "engine/context/plot_waveform.h"

#include <atomic>
#include <new>
#include <utility>

#include "core/errors/result_codes.h"
#include "core/mem/mem.h"

namespace orvx {

namespace {
// Atomic because it is shared by every record in the process; null until a deleter is registered.
std::atomic<PlotHandleDeleter> g_handleDeleter{nullptr};

// Zeroing the handle makes a second release do nothing. The deleter is loaded once into a local,
// so the pointer tested is the pointer called. Without a deleter the value is simply forgotten.
void ReleaseHandle(std::uintptr_t* handle) {
  if (*handle)
    if (PlotHandleDeleter deleter = g_handleDeleter.load()) deleter(*handle);
  *handle = 0;
}
}  // namespace

void SetPlotHandleDeleter(PlotHandleDeleter deleter) { g_handleDeleter.store(deleter); }

PlotWaveform::PlotWaveform() { rowExtra.Clear(); }

PlotWaveform::~PlotWaveform() { FreePlotRecordContents(this); }

// Old branches go first, so nothing of an earlier run survives in them. The new contexts are built
// in a temporary and swapped in, which leaves the old ones untouched if that allocation throws.
int PlotWaveform::AllocBranches(int count) {
  FreeBranchRecords(this);
  if (count <= 0) return 0;
  try {
    branches.resize(static_cast<std::size_t>(count));
    // Compiled records are made when the curve is compiled for a context,
    // so a record without them is never evaluated.
    std::vector<PlotWaveformContext>(static_cast<std::size_t>(count)).swap(contexts);
  } catch (const std::bad_alloc&) {
    // The resize may have succeeded before the contexts failed; dropping the branches again avoids
    // branches without matching context records.
    FreeBranchRecords(this);
    return kErrOutOfMemory;
  }
  return 0;
}

void DeletePlotGdiObjects(PlotWaveform* record) {
  for (std::uintptr_t& font : record->fontHandles) ReleaseHandle(&font);
  ReleaseHandle(&record->backgroundBitmap);
  ReleaseHandle(&record->brushHandle);
  ReleaseHandle(&record->penHandle);
}

// Swapping with an empty temporary frees the memory at once, where clear() would keep the
// capacity. It also destroys the compiled expressions the branches own.
void FreeBranchRecords(PlotWaveform* record) { std::vector<PlotBranchRecord>().swap(record->branches); }

// Keeps the number of entries, so cacheEntryCount remains true. The borrowed pointer is only
// forgotten, since the entry does not own it.
void FreePlotCurveBuffers(PlotWaveform* record) {
  for (auto& cache : record->caches) {
    if (!cache) continue;
    for (CurveCacheEntry& entry : *cache) {
      std::vector<double>().swap(entry.values);
      std::vector<std::int32_t>().swap(entry.pixels);
      std::vector<std::uint8_t>().swap(entry.marks);
      std::vector<std::int32_t>().swap(entry.markerPixels);
      std::vector<std::int32_t>().swap(entry.symbolPixels);
      entry.borrowed = nullptr;
      entry.counts[0] = entry.counts[1] = 0;
      // An emptied entry keeps no key: drawn from, it would show nothing.
      entry.keyed = false;
    }
  }
}

// Resets only owned contents and the run's point state. Plain settings such as colours, ranges and
// plot numbers keep their values, so a caller reusing the record must set those itself.
void FreePlotRecordContents(PlotWaveform* record) {
  for (auto& type : record->numberFormats)
    for (ValueFormat& format : type) format = ValueFormat{};
  for (std::string& text : record->unitText) std::string().swap(text);
  for (std::string& text : record->scaleUnit) std::string().swap(text);
  for (std::string& text : record->extraText) std::string().swap(text);
  for (std::string& text : record->expressionText) std::string().swap(text);
  for (std::string& text : record->label) std::string().swap(text);
  for (std::string& text : record->furtherTexts) std::string().swap(text);
  std::string().swap(record->axisName);
  std::string().swap(record->titleText);
  std::string().swap(record->noteText);
  std::string().swap(record->rowExtra.text);
  std::vector<std::string>().swap(record->countedTexts);
  DeletePlotGdiObjects(record);
  FreeBranchRecords(record);
  std::vector<std::int32_t>().swap(record->branchStarts);
  std::vector<std::int32_t>().swap(record->secondTable);
  std::vector<PlotWaveformContext>().swap(record->contexts);
  std::vector<std::int32_t>().swap(record->firstPoint);
  std::vector<std::int32_t>().swap(record->lastPoint);
  // With the point tables gone no stored point can be the newest, so the index returns to -1
  // together with them.
  record->currentPoint = -1;
  ResetExtents(record->extents);
  FreePlotCurveBuffers(record);
  for (auto& cache : record->caches) cache.reset();
  record->cacheEntryCount = 0;
}

// Copies member by member. Members not named here, such as autoScale, boldStep and layout, keep
// the value dst had, so a new member that copies should carry needs its own line.
void CopyPlotRecord(PlotWaveform* dst, const PlotWaveform& src) {
  // Copying onto itself would otherwise free the source's texts before they are read.
  if (dst == &src) return;
  FreePlotRecordContents(dst);
  dst->headColours[0] = src.headColours[0];
  dst->headColours[1] = src.headColours[1];
  for (int t = 0; t < kPlotFormatTypes; ++t)
    for (int a = 0; a < kPlotAxes; ++a) dst->numberFormats[t][a] = src.numberFormats[t][a];
  for (int a = 0; a < kPlotAxes; ++a) {
    dst->unitText[a] = src.unitText[a];
    dst->scaleUnit[a] = src.scaleUnit[a];
  }
  dst->extraText[0] = src.extraText[0];
  dst->extraText[1] = src.extraText[1];
  dst->hidden = src.hidden;
  dst->saveMark = src.saveMark;
  dst->saveName = src.saveName;
  dst->savePoints = src.savePoints;
  dst->saveStoredPoints = src.saveStoredPoints;
  dst->plotOrder = src.plotOrder;
  for (int a = 0; a < 2; ++a) {
    dst->span[a] = src.span[a];
    dst->rangeLow[a] = src.rangeLow[a];
    dst->rangeHigh[a] = src.rangeHigh[a];
    dst->gridStep[a] = src.gridStep[a];
  }
  dst->axisName = src.axisName;
  for (int a = 0; a < kPlotAxes; ++a) dst->axisLinear[a] = src.axisLinear[a];
  for (int p = 0; p < kPlotPanels; ++p) {
    for (int k = 0; k < 4; ++k) dst->panelRects[p][k] = src.panelRects[p][k];
    for (int a = 0; a < kPlotAxes; ++a) {
      dst->offset[p][a] = src.offset[p][a];
      dst->scale[p][a] = src.scale[p][a];
    }
    dst->rowTop[p] = src.rowTop[p];
    dst->rowBottom[p] = src.rowBottom[p];
    dst->plotSize[p][0] = src.plotSize[p][0];
    dst->plotSize[p][1] = src.plotSize[p][1];
    dst->chartCentre[p][0] = src.chartCentre[p][0];
    dst->chartCentre[p][1] = src.chartCentre[p][1];
    dst->chartRadius[p] = src.chartRadius[p];
  }
  for (int i = 0; i < kPlotAxes; ++i) {
    dst->expressionText[i] = src.expressionText[i];
    dst->label[i] = src.label[i];
  }
  dst->furtherTexts[0] = src.furtherTexts[0];
  dst->furtherTexts[1] = src.furtherTexts[1];
  dst->titleText = src.titleText;
  dst->noteText = src.noteText;
  dst->countedTexts = src.countedTexts;
  // Assigns the whole struct, so both branch lists come along with the selection indices, text and
  // words.
  PlotRowExtra::CopyAll(&dst->rowExtra, src.rowExtra);
  dst->rowIndex = src.rowIndex;
  dst->style = src.style;
  dst->plotKind = src.plotKind;
  dst->plotGroup = src.plotGroup;
  dst->plotNumber = src.plotNumber;
  dst->referenceImpedance = src.referenceImpedance;
  dst->showScale = src.showScale;
  dst->digital = src.digital;
  dst->radix = src.radix;
  dst->busBitCount = src.busBitCount;
  for (int a = 0; a < 2; ++a) {
    dst->cursorLeft[a] = src.cursorLeft[a];
    dst->cursorRight[a] = src.cursorRight[a];
  }
  dst->cursorShown = src.cursorShown;
  dst->cursorPoint[0] = src.cursorPoint[0];
  dst->cursorPoint[1] = src.cursorPoint[1];
  dst->redrawSuppress = src.redrawSuppress;
  for (int i = 0; i < 4; ++i) dst->words[i] = src.words[i];
  dst->plotDigitalKind = src.plotDigitalKind;
  dst->xColumn = src.xColumn;
  dst->yColumn = src.yColumn;
  for (int k = 0; k < 6; ++k) dst->auxColumns[k] = src.auxColumns[k];
  dst->complexSource[0] = src.complexSource[0];
  dst->complexSource[1] = src.complexSource[1];
  dst->skipCount = src.skipCount;
  // What the numeric output prints of the curve.
  dst->numOutPrintY = src.numOutPrintY;
  dst->numOutOrder = src.numOutOrder;
  dst->alias = src.alias;
  // Handles, branches, context records, point tables and caches stay empty:
  // they belong to the source's run and drawing and are made again for the
  // copy.
}

// The block is raw memory with records built by placement new, so destructors are called by hand
// before it is released. count must be the number constructed: a larger one would run destructors
// on raw memory, a smaller one would leak what the rest own.
void FreePlotRecordArray(PlotWaveform** array, std::int32_t count) {
  if (!*array) return;
  for (std::int32_t i = 0; i < count; ++i) (*array)[i].~PlotWaveform();
  void* block = *array;
  MyRealloc(block, 0);
  *array = nullptr;
}

int AllocPlotRecords(PlotWaveform** array, std::int32_t* total, std::int32_t count) {
  // *total has to match the old block on entry, as it decides how many records are destroyed. The
  // old records are gone even when the call then fails, leaving a null array and a total of 0.
  FreePlotRecordArray(array, *total);
  *total = 0;
  if (count <= 0) return kErrOutOfMemory;
  auto* block = static_cast<PlotWaveform*>(alloc1(static_cast<std::uint64_t>(count), sizeof(PlotWaveform)));
  if (!block) return kErrOutOfMemory;
  int code = 0;
  for (std::int32_t i = 0; i < count; ++i) new (&block[i]) PlotWaveform();
  *array = block;
  *total = count;
  // The block already belongs to the caller through array and total, so it must be freed with
  // FreePlotRecordArray whatever code comes back.
  for (std::int32_t i = 0; i < count; ++i) code = block[i].AllocBranches(1);
  return code;
}

int GrowPlotRecords(PlotWaveform** array, std::int32_t needed, std::int32_t used, std::int32_t* capacity,
                    std::int32_t minimum) {
  if (needed < 0 || used < 0) return kErrOutOfMemory;
  // Without a capacity pointer the room in the old block is unknown, so the records move on every
  // call.
  if (!capacity || *capacity < needed || !*array) {
    std::int32_t n = GrowSize(needed);
    // The size ends up no smaller than either bound: needed 3 with minimum 8 gives at least 8.
    if (n < minimum) n = minimum;
    if (n < needed) n = needed;
    auto* block = static_cast<PlotWaveform*>(MyMalloc(static_cast<std::uint64_t>(n) * sizeof(PlotWaveform)));
    if (!block) return kErrOutOfMemory;  // the old block and capacity stay
    // The records move to the new block; their graphic handles are dropped
    // first and made again when the records are next drawn.
    std::int32_t keep = *array ? used : 0;
    // Never reads past the old block, even if used is larger than its capacity.
    if (capacity && *array && keep > *capacity) keep = *capacity;
    for (std::int32_t i = 0; i < keep; ++i) {
      // Moving copies the integer handles without clearing them in the source, so the old record's
      // destructor would release handles the new one still holds.
      DeletePlotGdiObjects(&(*array)[i]);
      new (&block[i]) PlotWaveform(std::move((*array)[i]));
    }
    // The moved-from records are still constructed objects and need their destructors before the
    // block goes.
    FreePlotRecordArray(array, keep);
    *array = block;
    if (capacity) *capacity = n;
    used = keep;
  }
  // With used 3 and needed 5, records 3 and 4 are constructed. Slots from needed up to the
  // capacity stay raw, so the caller must keep its own used count and pass it next time; too low a
  // count would construct over live records.
  for (std::int32_t i = used; i < needed; ++i) new (&(*array)[i]) PlotWaveform();
  return 0;
}

}  // namespace orvx

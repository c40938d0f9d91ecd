// The pivot search of the first factorisation: the singleton, diagonal and
// whole-matrix searches by Markowitz's criterion under the thresholds, with
// the memo of tie runs and changed products that lets a search replay what
// the last one found instead of reading every candidate again.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "core/errors/fp_guard.h"
#include "core/mem/mem.h"
#include "core/sparse/sparse_lines.h"
#include "core/sparse/sparse_matrix.h"
#include "core/sparse/sparse_numbers.h"

namespace orvx {

using namespace sparse_numbers;

namespace {

// Ties are bounded: the quick search keeps at most this many besides the
// first candidate, and every search stops once the ties reach this multiple
// of the smallest product.
constexpr int kMaxTies = 100;

constexpr std::int64_t kTiesMultiplier = 5;

// Matrices of fewer positions than this are searched without a memo (but
// for a scan's tie run, which a small ladder's searches go by); a
// search whose stops lie closer together than this many positions on the
// average leaves the next one to scan without it. Only stops side by side
// (a ladder's) are found faster by the scan, in contiguous products and
// candidates: a circuit's ties a few positions apart are replayed for less
// than reading each afresh.
constexpr int kMemoFromSize = 1024;

constexpr int kSparseStops = 2;

double Magnitude(const SparseElement* e) { return std::fabs(e->re) + std::fabs(e->im); }

// From pos down to low, the first index whose entry is at most limit; low - 1
// when there is none. Four entries at a time where the machine has them.
int ScanDown(const std::int32_t* values, int pos, int low, std::int32_t limit) {
  if (pos >= low && values[pos] <= limit) return pos;  // often found at once
#ifdef __SSE2__
  const __m128i bound = _mm_set1_epi32(limit);
  while (pos - 3 >= low) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + pos - 3));
    const int above = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(v, bound)));
    if (above != 0xF) return pos - 3 + (31 - __builtin_clz(~above & 0xF));
    pos -= 4;
  }
#endif
  while (pos >= low && values[pos] > limit) --pos;
  return pos;
}

// Sets count entries from `to` to value, four at a time where the machine
// has them.
void FillInts(std::int32_t* to, int count, std::int32_t value) {
  int i = 0;
#ifdef __SSE2__
  const __m128i v = _mm_set1_epi32(value);
  for (; i + 4 <= count; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), v);
#endif
  for (; i < count; ++i) to[i] = value;
}

// The same over the products, skipping every block of kProductBlock indices
// whose least product is above the limit. The next block worth a look is
// itself found by a scan over the blocks' least products, so that the
// blocks passed over cost no branch each.
[[gnu::always_inline]] inline int ScanDownBlocks(const std::int32_t* values, const std::int32_t* blockLeast,
                                                 int pos, int low, std::int32_t limit) {
  if (pos >= low && values[pos] <= limit) return pos;  // often found at once (also the alias above size)
  const int lowBlock = low / kProductBlock;
  for (--pos; pos >= low;) {
    const int block = pos / kProductBlock;
    const int first = std::max(low, block * kProductBlock);
    if (blockLeast[block] <= limit) {
      const int found = ScanDown(values, pos, first, limit);
      if (found >= first) return found;
    }
    const int next = ScanDown(blockLeast, block - 1, lowBlock, limit);
    if (next < lowBlock) break;
    pos = next * kProductBlock + kProductBlock - 1;
  }
  return low - 1;
}

// The bits of the positions whose products changed since the last search,
// with a bit per word of them that is set while the word is not empty.
class ChangedBits {
 public:
  ChangedBits(const std::uint64_t* bits, const std::uint64_t* words) : bits_(bits), words_(words) {}

  // The highest position from pos down to above bottom whose bit is set;
  // bottom when there is none.
  int Highest(int pos, int bottom) const {
    if (pos <= bottom) return bottom;
    int w = pos >> 6;
    std::uint64_t word = bits_[w] & (~0ull >> (63 - (pos & 63)));
    if (!word) {
      const int lowest = (bottom + 1) >> 6;  // the word of the lowest position above bottom
      w = HighestWord(w - 1, lowest);
      if (w < lowest) return bottom;
      word = bits_[w];
    }
    const int q = (w << 6) + 63 - __builtin_clzll(word);
    return q > bottom ? q : bottom;
  }

  bool At(int pos) const { return (bits_[pos >> 6] >> (pos & 63)) & 1; }

 private:
  // The highest word from w down to low that has a bit set; low - 1 when none.
  int HighestWord(int w, int low) const {
    if (w < low) return low - 1;
    int s = w >> 6;
    std::uint64_t word = words_[s] & (~0ull >> (63 - (w & 63)));
    for (;;) {
      if (word) {
        const int q = (s << 6) + 63 - __builtin_clzll(word);
        return q >= low ? q : low - 1;
      }
      if ((s << 6) <= low) return low - 1;
      word = words_[--s];
    }
  }

  const std::uint64_t* bits_;
  const std::uint64_t* words_;
};

// The next position at or below pos, down to step, whose product is at most
// the limit, as ScanDownBlocks finds it, but from what the last quick
// diagonal search saw: between the positions it stopped at, every product
// was above the bound it searched with, and stays so unless it changed since
// (changed: a bit per position). Only a stretch searched now with a higher
// limit than then, or below where that search stopped, is scanned.
class ProductReplay {
 public:
  ProductReplay(const std::int32_t* products, const std::int32_t* blockLeast, int step,
                const SparseSeen* seen, const std::int32_t* tiesEnd, int count, bool exhausted,
                ChangedBits changed)
      : mp_(products),
        least_(blockLeast),
        step_(step),
        seen_(seen),
        tiesEnd_(tiesEnd),
        count_(count),
        exhausted_(exhausted),
        changed_(changed) {}

  // Sets *known to what was seen at the position found when it has not
  // changed since, else to null. pos is below the alias of the step.
  int Next(int pos, std::int32_t limit, const SparseSeen** known) {
    *known = nullptr;
    for (;;) {
      if (pos < step_) return step_ - 1;
      while (seen_[at_ + 1].pos > pos) ++at_;
      if (at_ + 1 >= count_ && !exhausted_) return ScanDownBlocks(mp_, least_, pos, step_, limit);
      const bool stop = seen_[at_ + 1].pos >= step_;
      // Between the stop above pos and the next one (or the step).
      const int bottom = stop ? seen_[at_ + 1].pos : step_ - 1;
      if (pos > bottom) {
        if (limit > seen_[at_].bound) {
          const int found = ScanDownBlocks(mp_, least_, pos, bottom + 1, limit);
          if (found > bottom) return found;
        } else {
          for (int q = HighestChange(pos, bottom); q > bottom; q = HighestChange(q - 1, bottom))
            if (mp_[q] <= limit) return q;
        }
        pos = bottom;
      }
      if (!stop) return step_ - 1;
      const bool same = !Changed(pos);
      if (same ? seen_[at_ + 1].product <= limit : mp_[pos] <= limit) {
        if (same) *known = &seen_[at_ + 1];
        return pos;
      }
      if (same) {
        // The entries after it in its run of ties have its product, and the
        // stretches above them were searched with a bound of at least that:
        // each down to the highest change is passed over as well (the least
        // product found is below theirs, or the list of ties is full).
        const int end = tiesEnd_[at_ + 1];
        if (end > at_ + 2) {
          const int change = HighestChange(pos - 1, step_ - 1);
          int j = at_ + 2;
          while (j < end && seen_[j].pos > change) ++j;
          at_ = j - 2;
          pos = seen_[j - 1].pos;
        }
      }
      --pos;
      ++at_;
    }
  }

  // The next stops from pos down while each is a further tie as the last
  // search saw it: the stretch above it and the stop itself unchanged, the
  // stretch searched then with a bound of at least limit, a candidate whose
  // product is limit (not 1). At most `most` of them are taken, copied to
  // `out` in order; the entry before the first (out[-1]) gets limit as its
  // bound. Returns how many. The entries before the others hold that bound
  // already: a candidate's bound is the product it tied at, or one less once
  // the list of ties was full, which ends a run.
  int TakeTies(int pos, std::int32_t limit, int most, SparseSeen* out) {
    if (limit == 1) return 0;
    while (seen_[at_ + 1].pos > pos) ++at_;
    const SparseSeen* seen = seen_;
    const int first = at_ + 1;
    if (first >= count_ || seen[first].product != limit) return 0;
    int i = std::min(tiesEnd_[first], first + most);
    if (i <= first) return 0;
    // The highest change at or below pos stays the highest below each tie
    // taken: the stretch down to a tie is unchanged when it lies below it
    // (and a stop below the step lies at or below it too). The positions
    // fall along the run: only a run reaching down to a change that makes a
    // difference is cut. One at a position passed over whose product is
    // still above the limit makes none: the search would pass it over again
    // (a supply rail's product changes at nearly every step), and the
    // changes below it are looked at in turn.
    int change = HighestChange(pos, step_ - 1);
    int k = first;  // the entries before k lie above the change
    while (seen[i - 1].pos <= change) {
      // Four entries a step while they lie above the change.
      while (k + 3 < i - 1 && seen[k + 3].pos > change) k += 4;
      while (seen[k].pos > change) ++k;
      if (seen[k].pos == change || mp_[change] <= limit) {
        i = k;
        break;
      }
      change = HighestChange(change - 1, step_ - 1);
    }
    const int taken = i - first;
    if (taken == 0) return 0;
    std::memcpy(out, seen + first, static_cast<std::size_t>(taken) * sizeof(SparseSeen));
    out[-1].bound = limit;
    at_ = i - 1;
    return taken;
  }

 private:
  bool Changed(int pos) const { return changed_.At(pos); }

  // changed_.Highest(pos, bottom) for a bottom not below step - 1, from
  // what the last ask found while that still holds.
  int HighestChange(int pos, int bottom) {
    if (pos <= bottom) return bottom;
    if (!(pos <= changeFrom_ && change_ <= pos)) {
      change_ = changed_.Highest(pos, step_ - 1);
      changeFrom_ = pos;
    }
    return change_ > bottom ? change_ : bottom;
  }

  const std::int32_t* mp_;
  const std::int32_t* least_;
  int step_;
  // seen_[0]: the alias of the step, above every position; seen_[count_]
  // lies below every position.
  const SparseSeen* seen_;
  const std::int32_t* tiesEnd_;
  int count_;
  bool exhausted_;
  ChangedBits changed_;
  int at_ = 0;  // the last stop above the position searched from
  // The highest change from changeFrom_ down to the step (step - 1: none),
  // which is also the highest from any position down to it, as long as
  // that position is not below it.
  int changeFrom_ = -1;
  int change_ = 0;
};

// The runs of further ties among a search's entries (what TakeTies takes
// in the next search), found as the entries are recorded: each entry once
// its state and the bound above it are final, the ties taken from the last
// search as a run.
class TieRuns {
 public:
  explicit TieRuns(std::int32_t* end) : end_(end) {}

  [[gnu::always_inline]] void Single(const SparseSeen* seen, int i) {
    Add(i, i, seen[i].product, seen[i].state == kSeenCandidate && seen[i].product <= seen[i - 1].bound);
  }

  // Entries first..last of one product, further ties or (a single entry)
  // not.
  [[gnu::always_inline]] void Add(int first, int last, std::int32_t product, bool tied) {
    if (tied && last_ == first - 1 && product_ == product) {
      last_ = last;
      return;
    }
    Close();
    if (tied) {
      first_ = first;
      last_ = last;
      product_ = product;
    } else {
      end_[first] = first;
    }
  }

  void Close() {
    if (first_ >= 0) FillInts(end_ + first_, last_ + 1 - first_, last_ + 1);
    first_ = -1;
    last_ = -2;
  }

 private:
  std::int32_t* end_;
  int first_ = -1;  // the run still open, first_ < 0 for none (then last_ is -2)
  int last_ = -2;
  std::int32_t product_ = 0;
};

// The memo of the quick diagonal search, made when first asked for; null
// for a small matrix (a scan over its products is short) and without memory
// for it (the search then scans every time). A small matrix gets one only
// for a scan's tie run (forTieRun), and scans with it all along: a ladder's
// searches each read a few dozen ties that mostly stay as they were.
[[gnu::noinline]] SparseSearchMemo* MakeSearchMemo(SparseLineIndex* x) {
  const std::size_t words = static_cast<std::size_t>(x->size) / 64 + 1;
  const std::size_t wordWords = words / 64 + 1;
  auto* memo = static_cast<SparseSearchMemo*>(
      MyMalloc(sizeof(SparseSearchMemo) + 2 * (words + wordWords) * sizeof(std::uint64_t)));
  if (memo) {
    memo->last = 0;
    memo->count = 0;
    memo->step = 0;
    memo->exhausted = 0;
    memo->older = 1;
    memo->olderCount = 0;
    memo->olderStep = 0;
    memo->olderExhausted = 0;
    memo->scansOnly = x->size < kMemoFromSize ? 1 : 0;
    memo->plain = memo->scansOnly;
    memo->touchedCount = 0;
    memo->earlierCount = 0;
    memo->touched = memo->touchedSpace[0];
    memo->earlierTouched = memo->touchedSpace[1];
    memo->noting = 0;
    memo->run.product = 0;
    memo->changed = reinterpret_cast<std::uint64_t*>(memo + 1);
    memo->changedWords = memo->changed + words;
    memo->earlier = memo->changedWords + wordWords;
    memo->earlierWords = memo->earlier + words;
    std::fill(memo->changed, memo->changed + 2 * (words + wordWords), 0);
  }
  x->searchMemo = memo;
  return memo;
}

inline SparseSearchMemo* SearchMemoOf(SparseLineIndex* x, bool forTieRun = false) {
  if (x->searchMemo || (!forTieRun && x->size < kMemoFromSize)) return x->searchMemo;
  return MakeSearchMemo(x);
}

// Whether a scan that ended below pos, with that least product and so many
// ties besides the first, ended by enough ties of one product (not 1).
bool EndsInTieRun(int step, int pos, std::int32_t smallest, int ties) {
  return smallest != 1 && ties == kTiesMultiplier * smallest && pos >= step;
}

// What a search over the given stretch of positions, stopping at so many,
// tells the next one: to scan without the memo when the stops lie close
// together. Nothing recorded is gone by after a search without the memo.
// The changes noted before it become the earlier ones (those before that
// are forgotten).
void NoteSearchStretch(SparseSearchMemo* memo, int stretch, int stops) {
  memo->plain = memo->scansOnly || stretch < kSparseStops * stops;
  if (memo->plain) {
    memo->step = 0;
    memo->olderStep = 0;
  }
  memo->noting = memo->step != 0 || memo->run.product != 0;
  if (memo->plain) {  // nothing goes by the search before this one: the earlier bits stay as they are
    for (int i = 0; i < memo->touchedCount; ++i) {
      memo->changed[memo->touched[i]] = 0;
      memo->changedWords[memo->touched[i] >> 6] = 0;
    }
    memo->touchedCount = 0;
    return;
  }
  for (int i = 0; i < memo->earlierCount; ++i) {
    memo->earlier[memo->earlierTouched[i]] = 0;
    memo->earlierWords[memo->earlierTouched[i] >> 6] = 0;  // every word with a bit set is among those touched
  }
  std::swap(memo->changed, memo->earlier);
  std::swap(memo->changedWords, memo->earlierWords);
  std::swap(memo->touched, memo->earlierTouched);
  memo->earlierCount = memo->touchedCount;
  memo->touchedCount = 0;
}

// Adds the changes since the last search to the earlier ones, so that the
// earlier bits hold every change since the search before the last; false
// when they would touch more words than the memo keeps track of (the earlier
// bits are then only good for clearing).
bool MergeChangesIntoEarlier(SparseSearchMemo* memo) {
  for (int i = 0; i < memo->touchedCount; ++i) {
    const std::int32_t w = memo->touched[i];
    std::uint64_t& word = memo->earlier[w];
    if (!word) {
      if (memo->earlierCount == kTouchedCapacity) return false;
      memo->earlierTouched[memo->earlierCount++] = w;
      memo->earlierWords[w >> 6] |= std::uint64_t{1} << (w & 63);
    }
    word |= memo->changed[w];
  }
  return true;
}

}  // namespace

double SparseMatrix::ActiveMagnitude(const SparseElement* e) const {
  return WithColumns(lineIndex, [e](const auto* cols) {
    const auto& line = cols[e->col];
    return SlotMagnitude(line.slots[FindSlot(line, e->row)]);
  });
}

double SparseMatrix::ActiveReal(const SparseElement* e) const {
  return WithColumns(lineIndex, [e](const auto* cols) {
    const auto& line = cols[e->col];
    return line.slots[FindSlot(line, e->row)].v[0];
  });
}

namespace {

// The largest of `largest` and the magnitudes of the live slots from `from`
// to `count` besides the one keyed `key`, slot by slot (a NaN is passed
// over: std::max keeps its first argument).
template <typename Slot>
[[gnu::always_inline]] inline double LargestOfSlots(const Slot* slots, std::int32_t from, std::int32_t count,
                                                    std::int32_t key, double largest) {
  for (std::int32_t i = from; i < count; ++i)
    if (SlotLive(slots[i]) && slots[i].pos != key) largest = std::max(largest, SlotMagnitude(slots[i]));
  return largest;
}

#ifdef __SSE2__
// Columns from this many slots on are walked by LargestInSlots, and a
// bounded walk looks at its bound after every stretch of this many slots.
inline constexpr std::int32_t kVectorWalk = 8;
inline constexpr std::int32_t kBoundedStretch = 16;

// The largest magnitude of a column's live slots besides the one keyed
// `key`, four slots a step and no branch per slot: a column asked about lies
// mostly in the cache (the step before changed it), and its tombstones,
// scattered among the live slots, made a branch per slot unpredictable. A
// slot's values are masked to zero unless it is live and not the key's
// (bit operations: nothing a tombstone holds raises a flag, and it takes
// no part in a sum), a magnitude is |re| + |im| as SlotMagnitude makes it,
// and the largest of the magnitudes does not depend on the order it is
// taken in: the same value as slot by slot. A bounded walk gives up with
// -1 once the largest so far is above `above`.
template <int W, bool Bounded = false>
[[gnu::always_inline]] inline double LargestInSlots(const SparseValueSlot<W>* slots, std::int32_t count,
                                                    std::int32_t key, double above = 0) {
  static_assert(sizeof(SparseValueSlot<W>) == 8 + 8 * W && offsetof(SparseValueSlot<W>, v) == 8);
  const __m128i keys = _mm_set1_epi32(key);
  const __m128i signBits = _mm_set1_epi32(static_cast<int>(0x80000000u));
  // A slot's key and row slot (a real slot is one 16-byte load, its value
  // in the upper half).
  auto head = [](const SparseValueSlot<W>* a) {
    return W == 1 ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(a))
                  : _mm_loadl_epi64(reinterpret_cast<const __m128i*>(a));
  };
  // The magnitudes of four slots, into two pairs: the four keys and the four
  // row slots are each gathered into one register, tested at once (a lane
  // all ones when its slot's key is the one left out or its row slot below
  // 0), and the test widened to a lane per value whose bits clear the value
  // (a slot left out) or only its sign.
  auto maskedFour = [keys, signBits, head](const SparseValueSlot<W>* a, __m128d* low, __m128d* high) {
    const __m128i wa = head(a);
    const __m128i wb = head(a + 1);
    const __m128i wc = head(a + 2);
    const __m128i wd = head(a + 3);
    const __m128 ab = _mm_castsi128_ps(_mm_unpacklo_epi64(wa, wb));
    const __m128 cd = _mm_castsi128_ps(_mm_unpacklo_epi64(wc, wd));
    const __m128i lineKeys = _mm_castps_si128(_mm_shuffle_ps(ab, cd, _MM_SHUFFLE(2, 0, 2, 0)));
    const __m128i rowSlots = _mm_castps_si128(_mm_shuffle_ps(ab, cd, _MM_SHUFFLE(3, 1, 3, 1)));
    const __m128i out = _mm_or_si128(_mm_cmpeq_epi32(lineKeys, keys), _mm_srai_epi32(rowSlots, 31));
    const __m128i outOrSign = _mm_or_si128(out, signBits);
    const __m128d clearLow = _mm_castsi128_pd(_mm_unpacklo_epi32(out, outOrSign));
    const __m128d clearHigh = _mm_castsi128_pd(_mm_unpackhi_epi32(out, outOrSign));
    if constexpr (W == 1) {
      *low = _mm_andnot_pd(clearLow, _mm_unpackhi_pd(_mm_castsi128_pd(wa), _mm_castsi128_pd(wb)));
      *high = _mm_andnot_pd(clearHigh, _mm_unpackhi_pd(_mm_castsi128_pd(wc), _mm_castsi128_pd(wd)));
    } else {
      const __m128d va = _mm_loadu_pd(a[0].v);
      const __m128d vb = _mm_loadu_pd(a[1].v);
      const __m128d vc = _mm_loadu_pd(a[2].v);
      const __m128d vd = _mm_loadu_pd(a[3].v);
      *low = _mm_add_pd(_mm_andnot_pd(clearLow, _mm_unpacklo_pd(va, vb)),
                        _mm_andnot_pd(clearLow, _mm_unpackhi_pd(va, vb)));
      *high = _mm_add_pd(_mm_andnot_pd(clearHigh, _mm_unpacklo_pd(vc, vd)),
                         _mm_andnot_pd(clearHigh, _mm_unpackhi_pd(vc, vd)));
    }
  };
  auto both = [](__m128d m) { return _mm_cvtsd_f64(_mm_max_sd(_mm_unpackhi_pd(m, m), m)); };
  // max(m, largest) keeps largest when m is a NaN, as std::max(largest, m):
  // neither of the two running maxima ever holds one.
  __m128d largest = _mm_setzero_pd();
  __m128d other = _mm_setzero_pd();
  const std::int32_t fours = count & ~3;
  std::int32_t i = 0;
  for (;;) {
    const std::int32_t end = Bounded ? std::min(fours, i + kBoundedStretch) : fours;
    for (; i < end; i += 4) {
      __m128d low;
      __m128d high;
      maskedFour(slots + i, &low, &high);
      largest = _mm_max_pd(low, largest);
      other = _mm_max_pd(high, other);
    }
    if (!Bounded || i == fours) break;
    if (both(_mm_max_pd(other, largest)) > above) return -1.0;
  }
  // The last few slots one by one.
  return LargestOfSlots(slots, i, count, key, both(_mm_max_pd(other, largest)));
}
#endif

// The largest magnitude of the column's live slots besides d's (d is the
// column's element in row d->row, the one slot with that key).
template <typename Line>
[[gnu::always_inline]] inline double LargestInLineBesides(const Line& line, const SparseElement* d) {
#ifdef __SSE2__
  // A ladder's columns of a few slots are walked as they are.
  if (line.count >= kVectorWalk) return LargestInSlots(line.slots, line.count, d->row);
#endif
  return LargestOfSlots(line.slots, 0, line.count, d->row, 0.0);
}

#ifdef __SSE2__
// LargestInLineBesides, or -1 once a magnitude above `above` is found.
template <int W>
double LargestInSlotsUpTo(const SparseColumn<W>& line, const SparseElement* d, double above) {
  if (line.count < kVectorWalk) return LargestInLineBesides(line, d);
  return LargestInSlots<W, true>(line.slots, line.count, d->row, above);
}
#endif

// The magnitude of d in its column, and the largest of the column's other
// live slots (its active part).
template <typename Line>
[[gnu::always_inline]] inline void WalkCandidateColumn(const Line& line, const SparseElement* d,
                                                       double* magnitude, double* largest) {
  double own = 0;
  double other = 0;
  const std::int32_t key = d->row;
  for (std::int32_t i = 0; i < line.count; ++i) {
    if (!SlotLive(line.slots[i])) continue;
    if (line.slots[i].pos == key)
      own = SlotMagnitude(line.slots[i]);
    else
      other = std::max(other, SlotMagnitude(line.slots[i]));
  }
  *magnitude = own;
  *largest = other;
}

}  // namespace

double SparseMatrix::LargestActiveBesides(int colId, const SparseElement* d) const {
  // The column's live slots are the active ones.
  return WithColumns(lineIndex,
                     [colId, d](const auto* cols) { return LargestInLineBesides(cols[colId], d); });
}

// The ratio of a candidate the searches may take; one at or below the
// absolute threshold is refused before its ratio is read, and dividing by
// its magnitude (zero, most often) would raise a flag the engine reads as
// a math error of the run.
inline double SparseMatrix::CandidateRatio(double largest, double magnitude) const {
  return magnitude > absThreshold ? largest / magnitude : HUGE_VAL;
}

// The searches ask about the same few candidates step after step: what is
// known is read inline, and only learning it takes a call.
[[gnu::noinline]] void SparseMatrix::LearnCandidate(const SparseElement* d, int index, bool withLargest) {
  const SparseLineIndex* x = lineIndex;
  SparseCandidate& known = x->CandidateSlot(index);
  const bool fresh = !x->Knows(known, index, d);
  if (!withLargest) {
    if (fresh) known = {d, ActiveMagnitude(d), -1.0, 0.0, index};
    return;
  }
  if (!fresh) {
    if (!(known.largest >= 0)) {
      const int col = x->colAt[index];
      known.largest =
          x->width == 1 ? LargestInLineBesides(x->cols1[col], d) : LargestInLineBesides(x->cols2[col], d);
      known.ratio = CandidateRatio(known.largest, known.magnitude);
    }
    return;
  }
  double magnitude;
  double largest;
  if (x->width == 1)
    WalkCandidateColumn(x->cols1[d->col], d, &magnitude, &largest);
  else
    WalkCandidateColumn(x->cols2[d->col], d, &magnitude, &largest);
  known = {d, magnitude, largest, CandidateRatio(largest, magnitude), index};
}

inline double SparseMatrix::CandidateMagnitude(const SparseElement* d, int index) {
  const SparseCandidate& known = lineIndex->CandidateSlot(index);
  if (!lineIndex->Knows(known, index, d)) [[unlikely]]
    LearnCandidate(d, index, false);
  return known.magnitude;
}

inline double SparseMatrix::LargestBesidesAt(const SparseElement* d, int index) {
  const SparseCandidate& known = lineIndex->CandidateSlot(index);
  if (!lineIndex->Knows(known, index, d) || !(known.largest >= 0)) [[unlikely]]
    LearnCandidate(d, index, true);
  return known.largest;
}

// The reference holds until the next position is asked about (positions
// may share a slot).
inline const SparseCandidate& SparseMatrix::CandidateAt(const SparseElement* d, int index) {
  const SparseCandidate& known = lineIndex->CandidateSlot(index);
  if (!lineIndex->Knows(known, index, d) || !(known.largest >= 0)) [[unlikely]]
    LearnCandidate(d, index, true);
  return known;
}

inline double SparseMatrix::RatioAt(const SparseElement* d, int index) {
  const SparseCandidate& known = lineIndex->CandidateSlot(index);
  if (!lineIndex->Knows(known, index, d) || !(known.largest >= 0)) [[unlikely]]
    LearnCandidate(d, index, true);
  return known.ratio;
}

// The ratio of a tie compared with the best so far, best: its ratio, or
// HUGE_VAL when it is certainly not below best, found before its column was
// read to the end (nothing is then learnt). A dense step's search compares
// up to a hundred ties whose columns the step before changed, each of them
// hundreds of slots long, and many of them lose to a better tie before
// their walk is done.
[[gnu::noinline]] double SparseMatrix::LearnRatioBelow(const SparseElement* d, int index, double best) {
  const SparseLineIndex* x = lineIndex;
  SparseCandidate& known = x->CandidateSlot(index);
#ifdef __SSE2__
  // A magnitude and a best in these ranges make best * magnitude a normal
  // number, which raises no flag. A largest so far above it (so at least
  // the next double after it, which lies above the exact product) gives a
  // ratio at or above best however the division rounds.
  const double m = known.magnitude;
  if (x->Knows(known, index, d) && m > absThreshold && m > 1e-150 && m < 1e150 && best > 1e-150 &&
      best < 1e150) {
    const int col = x->colAt[index];
    const double largest = x->width == 1 ? LargestInSlotsUpTo(x->cols1[col], d, best * m)
                                         : LargestInSlotsUpTo(x->cols2[col], d, best * m);
    if (largest < 0) return HUGE_VAL;
    known.largest = largest;
    known.ratio = CandidateRatio(largest, m);
    return known.ratio;
  }
#endif
  LearnCandidate(d, index, true);
  return known.ratio;
}

inline double SparseMatrix::RatioBelow(const SparseElement* d, int index, double best) {
  const SparseCandidate& known = lineIndex->CandidateSlot(index);
  if (!lineIndex->Knows(known, index, d) || !(known.largest >= 0)) [[unlikely]]
    return LearnRatioBelow(d, index, best);
  return known.ratio;
}

double SparseMatrix::LargestInColumnBesides(const SparseElement* candidate, int step) const {
  if (lineIndex) return LargestActiveBesides(candidate->col, candidate);
  const SparseElement* e = firstInCol[candidate->col];
  while (e && e->row < step) e = e->nextInCol;
  double largest = 0;
  for (; e; e = e->nextInCol)
    if (e->row != candidate->row) largest = std::max(largest, Magnitude(e));
  return largest;
}

SparseElement* SparseMatrix::FirstInRowFrom(int row, int fromCol, int skipCol) const {
  for (int c = fromCol; c <= size; ++c) {
    if (c == skipCol) continue;
    SparseElement* e = firstInCol[c];
    while (e && e->row < row) e = e->nextInCol;
    if (e && e->row == row) return e;
  }
  return nullptr;
}

SparseElement* SparseMatrix::SelectPivot(int step) {
  SparseElement* pivot = nullptr;
  if (singletons > 0) pivot = SingletonSearch(step);
  if (!pivot) pivot = QuickDiagonalSearch(step);
  if (!pivot) pivot = DiagonalSearch(step);
  if (!pivot) pivot = WholeMatrixSearch(step);
  return pivot;
}

SparseElement* SparseMatrix::SingletonSearch(int step) {
  std::int32_t* mp = markowitzProduct;
  const int n = size;
  mp[n + 1] = mp[step];
  int repetitions = singletons--;
  mp[step - 1] = 0;  // sentinel that ends every scan
  int pos = n + 1;
  while (repetitions-- > 0) {
    while (pos >= step && mp[pos] != 0) --pos;
    int index = pos--;
    if (index < step) break;
    if (index > n) index = step;
    SparseElement* d = diag[index];
    if (!d) break;  // a singleton off the diagonal is never a pivot here
    if (!lineIndex) {
      const double magnitude = Magnitude(d);
      if (magnitude > absThreshold && magnitude > relThreshold * LargestInColumnBesides(d, step)) return d;
      continue;
    }
    const double magnitude = CandidateMagnitude(d, index);
    if (magnitude > absThreshold && magnitude > relThreshold * LargestBesidesAt(d, index)) return d;
  }
  ++singletons;
  return nullptr;
}

SparseElement* SparseMatrix::QuickDiagonalSearch(int step) {
  SparseSearchMemo* memo = lineIndex ? SearchMemoOf(lineIndex) : nullptr;
  if (memo && !memo->plain) return RecalledDiagonalSearch(step, memo);
  if (memo && memo->run.product != 0) {
    SparseElement* replayed;
    if (ReplayTieRun(step, memo, &replayed)) return replayed;
    memo->run.product = 0;
  }
  return ScanDiagonalSearch(step, memo);
}

[[gnu::noinline]] SparseElement* SparseMatrix::ScanDiagonalSearch(int step, SparseSearchMemo* memo) {
  std::int32_t* mp = markowitzProduct;
  const int n = size;
  std::int32_t smallest = kMaxProduct;
  mp[n + 1] = mp[step];
  mp[step - 1] = -1;  // sentinel below every product of an index with a diagonal
  // Without the line index, the ties are compared once the scan is done;
  // with it, each as it comes (what is known of the candidates makes the
  // ratio cheap to have), in the same order: the first with the least ratio
  // below the limit is the choice.
  SparseElement* tied[kMaxTies + 1];
  int ties = -1;
  int pos = n + 1;
  int stops = 0;
  const double worst = 1.0 / relThreshold;
  SparseElement* choice = nullptr;
  double best = worst;
  auto compare = [&](SparseElement* d, int index) {
    const double ratio = RatioBelow(d, index, best);
    if (ratio < best) {
      choice = d;
      best = ratio;
    }
  };
  for (;;) {
    // Once the list of ties is full, a further tie changes nothing (a
    // product of 1 never gets that far): only smaller products are sought.
    pos = ScanDownBlocks(mp, productBlockLeast, pos, step, ties >= kMaxTies ? smallest - 1 : smallest);
    int index = pos;
    const std::int32_t product = mp[pos--];
    if (index < step) break;
    ++stops;
    if (index > n) index = step;
    // A further tie once the list is full changes nothing (unless it is a
    // product of 1, which may be taken at once): its record is not read.
    if (ties >= kMaxTies && product == smallest && product != 1) continue;
    SparseElement* d = diag[index];
    if (!d) continue;
    const double magnitude = lineIndex ? CandidateMagnitude(d, index) : Magnitude(d);
    if (magnitude <= absThreshold) continue;
    if (product == 1 && DominatesItsPair(d, index, magnitude, step)) {
      if (memo) NoteSearchStretch(memo, n - pos, stops);
      return d;
    }
    if (product < smallest) {
      smallest = product;
      tied[0] = d;
      ties = 0;
      if (lineIndex) {
        choice = nullptr;
        best = worst;
        compare(d, index);
      }
    } else if (ties < kMaxTies) {
      tied[++ties] = d;
      if (lineIndex) compare(d, index);
      if (ties >= kTiesMultiplier * smallest) break;
    }
    // Further ties right below, one after the other (a ladder's whole
    // search), in a tight loop: each is a stop the scan would find at once.
    if (lineIndex && ties >= 0 && smallest != 1) {
      bool enough = false;
      while (ties < kMaxTies && mp[pos] == smallest) {  // the sentinel ends it at the step
        ++stops;
        SparseElement* e = diag[pos];
        if (e && !(CandidateMagnitude(e, pos) <= absThreshold)) {
          ++ties;
          compare(e, pos);
          if (ties >= kTiesMultiplier * smallest) enough = true;
        }
        --pos;
        if (enough) break;
      }
      if (enough) break;
    }
  }
  if (memo || (lineIndex && ties == kTiesMultiplier * smallest))
    NoteScan(memo, step, pos, stops, smallest, ties);
  if (ties < 0) return nullptr;
  if (lineIndex) return choice;
  for (int i = 0; i <= ties; ++i) {
    const double ratio = LargestInColumnBesides(tied[i], step) / Magnitude(tied[i]);
    if (ratio < best) {
      choice = tied[i];
      best = ratio;
    }
  }
  return choice;
}

namespace {

// What a position is to a quick search from the step's candidate down whose
// least product stays `product`: passed over (a larger product), a stop
// refused (no diagonal, or one at or below the absolute threshold), a tie,
// or a candidate of a smaller product (which that search cannot have met).
enum RunState : std::uint8_t { kRunPassed, kRunRefused, kRunTie, kRunSmaller };

}  // namespace

// *known: what is known of the candidate at q, when it passes the threshold.
inline std::uint8_t SparseMatrix::RunStateAt(int q, std::int32_t product, const SparseCandidate** known) {
  const std::int32_t p = markowitzProduct[q];
  if (p > product) return kRunPassed;
  const SparseElement* e = diag[q];
  if (!e) return kRunRefused;
  const SparseCandidate& k = CandidateAt(e, q);
  if (k.magnitude <= absThreshold) return kRunRefused;
  *known = &k;
  return p == product ? kRunTie : kRunSmaller;
}

// What the memo learns from a scan that ended below pos (its stops, its
// least product and the ties besides the first).
[[gnu::noinline]] void SparseMatrix::NoteScan(SparseSearchMemo* memo, int step, int pos, int stops,
                                              std::int32_t smallest, int ties) {
  // A small matrix's first tie run makes its memo.
  if (!memo && !(EndsInTieRun(step, pos, smallest, ties) && (memo = SearchMemoOf(lineIndex, true)))) return;
  const int stretch = pos < step ? size + 1 - step : size - pos;
  NoteSearchStretch(memo, stretch, stops);
  // Ended by enough ties of one product, as a ladder's search is: the next
  // one may go by them.
  if (memo->plain && EndsInTieRun(step, pos, smallest, ties))
    RecordTieRun(memo, step, smallest, pos + 1, stops, stretch);
}

// What each position from bottom up is to the search that just ended, and
// the first least ratio among its ties; nothing unless the step's candidate
// is a tie (it set the least product, which stayed) and the others are the
// search's every tie.
void SparseMatrix::RecordTieRun(SparseSearchMemo* memo, int step, std::int32_t product, int bottom, int stops,
                                int stretch) {
  SparseTieRun& run = memo->run;
  const int n = size;
  const SparseCandidate* stepKnown = nullptr;
  if (n - bottom + 1 > kTieRunCapacity || RunStateAt(step, product, &stepKnown) != kRunTie) return;
  std::int32_t ties = 0;
  std::int32_t seen = 1;  // the step's candidate
  for (int q = bottom; q <= n; ++q) {
    const SparseCandidate* known = nullptr;
    const std::uint8_t state = RunStateAt(q, product, &known);
    if (state == kRunSmaller) return;
    run.state[q - bottom] = state;
    run.ratio[q - bottom] = state == kRunTie ? known->ratio : HUGE_VAL;
    ties += state == kRunTie;
    seen += state != kRunPassed;
  }
  if (ties != kTiesMultiplier * product || seen != stops) return;
  run.product = product;
  run.bottom = bottom;
  run.stops = stops;
  run.stretch = stretch;
  FindBestOfRun(run, n);
  memo->noting = 1;
}

void SparseMatrix::FindBestOfRun(SparseTieRun& run, int n) {
  double best = HUGE_VAL;
  int at = 0;
  for (int i = n - run.bottom; i >= 0; --i)
    if (run.ratio[i] < best) {
      best = run.ratio[i];
      at = i + run.bottom;
    }
  run.bestAt = at;
  run.bestRatio = best;
}

// What a change at position q of the run makes of it: false when q is no
// longer what it was to the search; *lost when the first least ratio grew.
inline bool SparseMatrix::NoteRunChange(SparseTieRun& run, int q, std::int32_t product, bool* lost) {
  const SparseCandidate* known = nullptr;
  const std::uint8_t state = RunStateAt(q, product, &known);
  if (state != run.state[q - run.bottom]) return false;
  if (state != kRunTie) return true;
  const double ratio = known->ratio;
  run.ratio[q - run.bottom] = ratio;
  // The first least ratio stays, or is this one, unless it was this one and
  // grew.
  if (q == run.bestAt) {
    if (ratio <= run.bestRatio)
      run.bestRatio = ratio;
    else
      *lost = true;
  } else if (ratio < run.bestRatio || (ratio == run.bestRatio && run.bestAt != 0 && q > run.bestAt)) {
    run.bestAt = q;
    run.bestRatio = ratio;
  }
  return true;
}

// The plain search at this step from the tie run of an earlier one, when
// the step's candidate is again a tie of the run's product and every
// position changed since is to the search what it was (a tie, a stop
// refused, or passed over): its choice, with the same stops and the same
// memo. False when the search must scan.
bool SparseMatrix::ReplayTieRun(int step, SparseSearchMemo* memo, SparseElement** choice) {
  SparseTieRun& run = memo->run;
  std::int32_t* mp = markowitzProduct;
  const int n = size;
  const std::int32_t product = run.product;
  if (run.bottom <= step || mp[step] != product) return false;
  SparseElement* d = diag[step];
  if (!d) return false;
  // What is known of the step's candidate stays as it is below: only the
  // run's positions, all above the step, learn anything.
  const SparseCandidate& stepKnown = CandidateAt(d, step);
  if (stepKnown.magnitude <= absThreshold) return false;
  const double stepRatio = stepKnown.ratio;
  // The changed positions from the top down to bottom, a word of their bits
  // at a time (the run covers a few words).
  const std::uint64_t* bits = memo->changed;
  const int lowWord = run.bottom >> 6;
  bool lost = false;  // the first least ratio grew
  for (int w = n >> 6; w >= lowWord; --w) {
    std::uint64_t word = bits[w];
    if (w == lowWord) word &= ~0ull << (run.bottom & 63);
    if (w == n >> 6) word &= ~0ull >> (63 - (n & 63));
    while (word) {
      const int high = 63 - __builtin_clzll(word);
      word &= ~(std::uint64_t{1} << high);
      if (!NoteRunChange(run, (w << 6) + high, product, &lost)) return false;
    }
  }
  if (lost) FindBestOfRun(run, n);
  mp[n + 1] = mp[step];
  mp[step - 1] = -1;
  // The step's candidate comes first; the run's first least ratio takes
  // over only when below it.
  double best = 1.0 / relThreshold;
  *choice = nullptr;
  const double ratio = stepRatio;
  if (ratio < best) {
    *choice = d;
    best = ratio;
  }
  if (run.bestAt != 0 && run.bestRatio < best) *choice = diag[run.bestAt];
  NoteSearchStretch(memo, run.stretch, run.stops);
  return true;
}

// The same search (the same stops, the same choice) with the memo: the
// stops of this search go to one half of it, and those of the last search,
// with the positions changed since, stand in for most of the scan and for
// reading the candidates there.
SparseElement* SparseMatrix::RecalledDiagonalSearch(int step, SparseSearchMemo* memo) {
  std::int32_t* mp = markowitzProduct;
  const int n = size;
  std::int32_t smallest = kMaxProduct;
  mp[n + 1] = mp[step];
  mp[step - 1] = -1;  // sentinel below every product of an index with a diagonal
  // The ties, as runs of this search's entries (the further ties of the last
  // search come a run at a time) or single candidates without one; a smaller
  // product drops them unread, as it often does.
  struct TieRun {
    SparseSeen* entries;  // null: the single candidate below
    int count;
    SparseElement* d;
    int index;
  };
  TieRun runs[kMaxTies + 1];
  int runCount = 0;
  SparseSeen* runsEnd = nullptr;  // just after the last run's entries; null when it has none
  int ties = -1;
  auto addTies = [&](SparseElement* d, int index, SparseSeen* entry, int count) {
    if (entry && entry == runsEnd) {
      runs[runCount - 1].count += count;
    } else {
      runs[runCount++] = {entry, count, d, index};
    }
    runsEnd = entry ? entry + count : nullptr;
  };
  int pos = n + 1;
  int stops = 0;
  // Nothing to go by: no entry, and the one after it below every position.
  static constexpr SparseSeen kNoEntries[2] = {{0, 0, 0, kSeenUnread, -1.0}, {-1, 0, 0, kSeenUnread, -1.0}};
  ProductReplay replay(mp, productBlockLeast, step, kNoEntries, nullptr, 0, false,
                       ChangedBits(memo->changed, memo->changedWords));
  // This search's entries go where the search before the last has its own,
  // unless they are gone by: the two lists in use stay the same while they
  // are not, and lie in the cache.
  int into = memo->older;
  if (memo->step > 0 && memo->step < step) {
    const SparseSeen* last = memo->seen[memo->last];
    const SparseSeen* older = memo->seen[memo->older];
    // The search before the last is gone by when the last one went on below
    // its step's candidate with a bound below the product of this step's
    // candidate (this search scans where the last one's bound is below its
    // own, and its first bound is mostly that product), the one before went
    // on with a higher bound, and stopped at more positions.
    if (memo->olderStep > 0 && memo->olderStep < step && memo->count > 0 && last[0].bound < mp[step] &&
        older[0].bound > last[0].bound && memo->olderCount > memo->count && MergeChangesIntoEarlier(memo)) {
      replay = ProductReplay(mp, productBlockLeast, step, older, memo->tiesEnd[memo->older], memo->olderCount,
                             memo->olderExhausted != 0, ChangedBits(memo->earlier, memo->earlierWords));
      into = 3 - memo->last - memo->older;  // the list neither of the two holds
    } else {
      replay = ProductReplay(mp, productBlockLeast, step, last, memo->tiesEnd[memo->last], memo->count,
                             memo->exhausted != 0, ChangedBits(memo->changed, memo->changedWords));
    }
  }
  SparseSeen* seen = memo->seen[into];
  int seenCount = 0;
  bool seenAll = true;  // every stop so far is recorded
  const std::int32_t lastStep = memo->step;
  TieRuns tieRuns(memo->tiesEnd[into]);
  int settled = 0;  // the last entry found in a run or not (the alias of the step is in none)
  bool exhausted = false;
  SparseElement* taken = nullptr;  // a product of 1 that cannot do better
  for (;;) {
    const std::int32_t limit = ties >= kMaxTies ? smallest - 1 : smallest;
    if (seenCount > 0 && seenAll) seen[seenCount - 1].bound = limit;
    if (seenCount - 1 > settled) tieRuns.Single(seen, settled = seenCount - 1);
    const SparseSeen* known = nullptr;
    int found;
    if (pos > n && mp[pos] <= limit) {
      found = pos;  // the step, looked at first
    } else {
      found = replay.Next(std::min(pos, n), limit, &known);
    }
    if (found < step) {
      exhausted = true;
      break;
    }
    ++stops;
    pos = found - 1;
    const int index = found > n ? step : found;
    const std::int32_t product = known ? known->product : mp[found];
    SparseSeen* entry = nullptr;
    if (seenAll) {
      if (seenCount < kSeenCapacity) {
        entry = &seen[seenCount++];
        *entry = {found, product, 0, kSeenUnread, -1.0};
      } else {
        seenAll = false;
      }
    }
    // A product of 1 is looked at afresh: its test reads the row and the column.
    if (known && (known->state == kSeenUnread || product == 1)) known = nullptr;
    if (ties >= kMaxTies && product == smallest && product != 1) continue;
    SparseElement* d;
    double magnitude = 0;
    if (known) {
      if (entry) {
        entry->state = known->state;
        entry->ratio = known->ratio;
      }
      if (known->state == kSeenRefused) continue;
      // Only a tie without an entry keeps its candidate (a product of 1 is
      // never known).
      d = entry ? nullptr : diag[index];
    } else {
      d = diag[index];
      if (d) magnitude = CandidateMagnitude(d, index);
      if (!d || magnitude <= absThreshold) {
        if (entry) entry->state = kSeenRefused;
        continue;
      }
      if (entry) entry->state = kSeenCandidate;
    }
    if (product == 1 && DominatesItsPair(d, index, magnitude, step)) {
      taken = d;
      break;
    }
    if (product < smallest) {
      smallest = product;
      ties = 0;
      runCount = 0;
      runsEnd = nullptr;
      addTies(d, index, entry, 1);
    } else if (ties < kMaxTies) {
      ++ties;
      addTies(d, index, entry, 1);
      if (ties >= kTiesMultiplier * smallest) break;
    }
    // Further ties as the last search saw them are taken as they stand, as
    // the steps above would take them: up to a full list, a full record, or
    // enough ties to end the search.
    if (ties >= 0 && ties < kMaxTies && seenAll && seenCount < kSeenCapacity) {
      // Both of the first bounds are at least 1.
      const std::int64_t toEnough = kTiesMultiplier * smallest - ties;
      int most = std::min(kMaxTies - ties, kSeenCapacity - seenCount);
      if (toEnough < most) most = static_cast<int>(std::max<std::int64_t>(1, toEnough));
      const int got = replay.TakeTies(pos, smallest, most, seen + seenCount);
      if (got > 0) {
        if (seenCount - 1 > settled) tieRuns.Single(seen, seenCount - 1);
        tieRuns.Add(seenCount, seenCount + got - 1, smallest, true);
        settled = seenCount + got - 1;
        addTies(nullptr, seen[seenCount].pos, seen + seenCount, got);
        ties += got;
        seenCount += got;
        stops += got;
        pos = seen[seenCount - 1].pos - 1;
        if (ties >= kTiesMultiplier * smallest) break;
      }
    }
  }
  memo->run.product = 0;  // its stops are not those of a scan
  NoteSearchStretch(memo, exhausted ? n + 1 - step : n - pos, stops);
  if (!memo->plain) {
    if (seenCount - 1 > settled) tieRuns.Single(seen, seenCount - 1);
    tieRuns.Close();
    seen[seenCount].pos = -1;
    memo->older = memo->last;
    memo->olderCount = memo->count;
    memo->olderStep = lastStep;
    memo->olderExhausted = memo->exhausted;
    memo->last = into;
    memo->count = seenCount;
    memo->step = step;
    memo->exhausted = exhausted && seenAll;
    memo->noting = 1;
  }
  if (taken) return taken;
  if (ties < 0) return nullptr;
  // The first tie with the least ratio below the limit, in the order of the
  // stops; an entry keeps the ratio for the next search. The choice among
  // entries is the entry, whose diagonal is read once at the end.
  auto indexOf = [n, step](const SparseSeen* entry) { return entry->pos > n ? step : entry->pos; };
  SparseElement* choice = nullptr;
  const SparseSeen* chosen = nullptr;  // the entry chosen, when the choice is one
  double best = 1.0 / relThreshold;
  for (int r = 0; r < runCount; ++r) {
    const TieRun& run = runs[r];
    if (!run.entries) {
      const double ratio = RatioAt(run.d, run.index);
      if (ratio < best) {
        choice = run.d;
        chosen = nullptr;
        best = ratio;
      }
      continue;
    }
    // An entry not asked yet holds -1, below every ratio: one test per entry
    // finds both it (when a ratio could still be chosen) and a better ratio,
    // and most entries pass neither.
    auto test = [&](SparseSeen* entry) {
      double ratio = entry->ratio;
      if (ratio < best) [[unlikely]] {
        if (ratio < 0) {
          const int index = indexOf(entry);
          ratio = entry->ratio = RatioAt(diag[index], index);
          if (!(ratio < best)) return;
        }
        chosen = entry;
        best = ratio;
      }
    };
    SparseSeen* entry = run.entries;
    SparseSeen* const end = run.entries + run.count;
#ifdef __SSE2__
    // Four entries at a time, tested one by one only when one of them is
    // below the best so far.
    for (; end - entry >= 4; entry += 4) {
      const __m128d bound = _mm_set1_pd(best);
      const __m128d low = _mm_cmplt_pd(_mm_set_pd(entry[1].ratio, entry[0].ratio), bound);
      const __m128d high = _mm_cmplt_pd(_mm_set_pd(entry[3].ratio, entry[2].ratio), bound);
      if (_mm_movemask_pd(_mm_or_pd(low, high)) == 0) [[likely]]
        continue;
      for (int k = 0; k < 4; ++k) test(entry + k);
    }
#endif
    for (; entry != end; ++entry) test(entry);
  }
  return chosen ? diag[indexOf(chosen)] : choice;
}

// One other element in the row and one in the column of the diagonal d (at
// position index): whether they lie symmetrically and d dominates both, so
// that no other pivot can do better.
bool SparseMatrix::DominatesItsPair(const SparseElement* d, int index, double magnitude, int step) const {
  const SparseElement* otherInRow;
  const SparseElement* otherInCol;
  if (lineIndex) {
    // The first other live element of the row and of the column (with a
    // product of 1 the only one of each); kept when it lies after the
    // diagonal, or when neither does.
    const SparseLineIndex& x = *lineIndex;
    const SparseLine& row = x.rows[d->row];
    otherInRow = nullptr;
    for (std::int32_t i = 0; i < row.count; ++i)
      if (ActiveInRow(row.slots[i]) && row.slots[i].e != d) {
        otherInRow = row.slots[i].e;
        break;
      }
    otherInCol = WithColumns(&x, [&x, d](const auto* cols) {
      const auto& line = cols[d->col];
      for (std::int32_t i = 0; i < line.count; ++i)
        if (SlotLive(line.slots[i]) && line.slots[i].pos != d->row) return SlotElement(x.rows, line.slots[i]);
      return static_cast<SparseElement*>(nullptr);
    });
    const bool rowAfter = otherInRow && x.colPos[otherInRow->col] > index;
    const bool colAfter = otherInCol && x.rowPos[otherInCol->row] > index;
    if (rowAfter || colAfter) {
      if (!rowAfter) otherInRow = nullptr;
      if (!colAfter) otherInCol = nullptr;
    }
    return otherInRow && otherInCol && x.colPos[otherInRow->col] == x.rowPos[otherInCol->row] &&
           magnitude >= std::max(ActiveMagnitude(otherInRow), ActiveMagnitude(otherInCol));
  }
  // The same from the column lists (rows have none: a search through the
  // columns, taken only outside an ordering).
  otherInRow = FirstInRowFrom(index, index + 1, 0);
  otherInCol = d->nextInCol;
  if (!otherInRow && !otherInCol) {
    otherInRow = FirstInRowFrom(index, step, index);
    otherInCol = firstInCol[index];
    while (otherInCol && (otherInCol->row < step || otherInCol->row == index))
      otherInCol = otherInCol->nextInCol;
  }
  return otherInRow && otherInCol && otherInRow->col == otherInCol->row &&
         magnitude >= std::max(Magnitude(otherInRow), Magnitude(otherInCol));
}

SparseElement* SparseMatrix::DiagonalSearch(int step) {
  std::int32_t* mp = markowitzProduct;
  const int n = size;
  mp[n + 1] = mp[step];
  std::int32_t smallest = kMaxProduct;
  SparseElement* choice = nullptr;
  double choiceRatio = 0;
  std::int64_t ties = 0;
  for (int j = n + 1; j > step; --j) {
    const std::int32_t product = mp[j];
    if (product > smallest) continue;
    const int index = j > n ? step : j;
    SparseElement* d = diag[index];
    if (!d) continue;
    const double magnitude = lineIndex ? CandidateMagnitude(d, index) : Magnitude(d);
    if (!(magnitude > absThreshold)) continue;
    const double largest = lineIndex ? LargestBesidesAt(d, index) : LargestInColumnBesides(d, step);
    if (!(magnitude > relThreshold * largest)) continue;
    const double ratio = largest / magnitude;
    if (!choice || product < smallest) {
      choice = d;
      smallest = product;
      choiceRatio = ratio;
      ties = 0;
    } else {
      ++ties;
      if (ratio < choiceRatio) {
        choice = d;
        choiceRatio = ratio;
      }
      if (ties >= kTiesMultiplier * smallest) return choice;
    }
  }
  return choice;
}

SparseElement* SparseMatrix::WholeMatrixSearch(int step) {
  const int n = size;
  std::int32_t smallest = kMaxProduct;
  SparseElement* choice = nullptr;
  double choiceRatio = 0;
  std::int64_t ties = 0;
  SparseElement* largestElement = nullptr;
  double largestMagnitude = 0;
  SparseLineIndex* x = lineIndex;
  for (int c = step; c <= n; ++c) {
    // The column's live elements in order of their rows' positions.
    const std::int32_t count = WithColumns(x, [x, c](const auto* cols) { return cols[x->colAt[c]].count; });
    if (!ReserveScratch(x, count)) {
      error = kErrOutOfMemory;
      return nullptr;
    }
    SparseEntry* first = x->upper;
    SparseEntry* last = WithColumns(x, [x, c, first](const auto* cols) {
      const auto& line = cols[x->colAt[c]];
      SparseEntry* end = first;
      for (std::int32_t i = 0; i < line.count; ++i)
        if (SlotLive(line.slots[i]))
          *end++ = {x->rowPos[line.slots[i].pos], SlotElement(x->rows, line.slots[i])};
      return end;
    });
    if (first == last) continue;
    std::sort(first, last, [](const SparseEntry& a, const SparseEntry& b) { return a.pos < b.pos; });
    double largestInCol = 0;
    for (const SparseEntry* s = first; s != last; ++s)
      largestInCol = std::max(largestInCol, complex ? ActiveMagnitude(s->e) : std::fabs(ActiveReal(s->e)));
    if (largestInCol == 0) continue;
    for (const SparseEntry* s = first; s != last; ++s) {
      SparseElement* e = s->e;
      const double magnitude = ActiveMagnitude(e);
      if (magnitude > largestMagnitude) {
        largestElement = e;
        largestMagnitude = magnitude;
      }
      const std::int32_t product = CappedProduct(markowitzRow[s->pos], markowitzCol[c]);
      if (product > smallest || !(magnitude > relThreshold * largestInCol) || !(magnitude > absThreshold))
        continue;
      const double ratio = largestInCol / magnitude;
      if (!choice || product < smallest) {
        choice = e;
        smallest = product;
        choiceRatio = ratio;
        ties = 0;
      } else {
        ++ties;
        if (ratio < choiceRatio) {
          choice = e;
          choiceRatio = ratio;
        }
        if (ties >= kTiesMultiplier * smallest) return choice;
      }
    }
  }
  if (choice) return choice;
  if (!largestElement) {
    error = kErrSingularMatrix;
    return nullptr;
  }
  // Nothing passes the thresholds: the largest element is the best there is.
  return largestElement;
}

}  // namespace orvx

// Ordering and factorisation of the sparse matrix. The first factorisation
// picks pivots by Markowitz's criterion (fewest operations and fill-ins) under
// a relative and an absolute threshold, exchanging rows and columns and
// creating fill-ins as it eliminates. Later factorisations reuse that order
// column by column and create nothing.
//
// Factors in place: diag[k] holds the reciprocal of the k-th pivot, the
// elements below it the column of L as eliminated, the elements right of it
// the row of U divided by the pivot.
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

namespace orvx {

namespace {

constexpr std::int32_t kMaxProduct = 2147483646;
// Ties are bounded: the quick search keeps at most this many besides the
// first candidate, and every search stops once the ties reach this multiple
// of the smallest product.
constexpr int kMaxTies = 100;
constexpr std::int64_t kTiesMultiplier = 5;
constexpr double kTiny = 1e-100;
constexpr double kHuge = 1e100;
// Indices per block of the least products.
constexpr int kProductBlock = 16;
// Columns up to this many slots are walked, not searched, for the first
// target of an elimination step.
constexpr std::int32_t kWalkedColumn = 256;
// Targets are walked to without a bound or a search when the column has at
// most this many slots per target from the first on.
constexpr std::int32_t kCloseTargets = 8;
// Matrices of fewer positions than this are searched without a memo (but
// for a scan's tie run, which a small ladder's searches go by); a
// search whose stops lie closer together than this many positions on the
// average leaves the next one to scan without it. Only stops side by side
// (a ladder's) are found faster by the scan, in contiguous products and
// candidates: a circuit's ties a few positions apart are replayed for less
// than reading each afresh.
constexpr int kMemoFromSize = 1024;
constexpr int kSparseStops = 2;

std::int32_t CappedProduct(std::int32_t a, std::int32_t b) {
  const std::int64_t p = static_cast<std::int64_t>(a) * b;
  return p >= kMaxProduct ? kMaxProduct : static_cast<std::int32_t>(p);
}

double Magnitude(const SparseElement* e) { return std::fabs(e->re) + std::fabs(e->im); }

bool IsZeroOrNaN(double x) { return x == 0 || std::isnan(x); }

// How plain a lower factor is: 0 outside the magnitude limits, 1 within
// them, 2 also within 1e-50 and 1e50 (the range the indirect update limits
// its factors to).
std::uint8_t PlainLevel(double l) {
  const double a = std::fabs(l);
  if (!(a > kTiny && a < kHuge)) return 0;
  return a >= 1e-50 && a <= 1e50 ? 2 : 1;
}

// A lower-triangle value brought into 1e-50..1e50 in magnitude with its sign
// kept, so that the indirect update never multiplies by an exact zero (which
// keeps the operation count of a column fixed) nor overflows.
double Limited(double x) {
  if (x == 0) return 1e-50;
  const double a = std::fabs(x);
  if (a < 1e-50) return x > 0 ? 1e-50 : -1e-50;
  if (a > 1e50) return x > 0 ? 1e50 : -1e50;
  return x;
}

// target -= a * b in complex arithmetic.
void SubtractProduct(double& targetRe, double& targetIm, double aRe, double aIm, double bRe, double bIm) {
  targetRe -= aRe * bRe - aIm * bIm;
  targetIm -= aRe * bIm + aIm * bRe;
}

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

// Column-mode counts of every column, into the two flag arrays given; false
// without memory for the counts.
bool SetColumnModes(SparseMatrix* m, std::uint8_t* realDirect, std::uint8_t* complexDirect) {
  const int n = m->size;
  // Elements below the diagonal, per column.
  auto* below =
      static_cast<std::int32_t*>(MyMalloc((static_cast<std::size_t>(n) + 2) * sizeof(std::int32_t)));
  if (!below) return false;
  if (m->compactReady) {  // the same counts from the column arrays, which lie together
    const std::int32_t* start = m->colStart;
    const std::int32_t* rows = m->colRows;
    for (int c = 1; c <= n; ++c) {
      std::int32_t q = start[c + 1];
      while (q > start[c] && rows[q - 1] > c) --q;
      below[c] = start[c + 1] - q;
    }
    for (int k = 1; k <= n; ++k) {
      int nm = 0;
      std::int64_t no = 0;
      for (std::int32_t q = start[k]; q < start[k + 1] && rows[q] < k; ++q) {
        ++nm;
        no += below[rows[q]];
      }
      const int nc = start[k + 1] - start[k];
      const int clampedNo = static_cast<int>(std::min<std::int64_t>(no, 1 << 30));
      if (realDirect) realDirect[k] = UseDirectAddressing(nc, nm, clampedNo, false);
      if (complexDirect) complexDirect[k] = UseDirectAddressing(nc, nm, clampedNo, true);
    }
    std::free(below);
    return true;
  }
  for (int c = 1; c <= n; ++c) {
    std::int32_t count = 0;
    for (const SparseElement* e = m->firstInCol[c]; e; e = e->nextInCol)
      if (e->row > c) ++count;
    below[c] = count;
  }
  for (int k = 1; k <= n; ++k) {
    int nc = 0;
    int nm = 0;
    std::int64_t no = 0;
    for (const SparseElement* e = m->firstInCol[k]; e; e = e->nextInCol) {
      ++nc;
      if (e->row < k) {
        ++nm;
        no += below[e->row];
      }
    }
    const int clampedNo = static_cast<int>(std::min<std::int64_t>(no, 1 << 30));
    if (realDirect) realDirect[k] = UseDirectAddressing(nc, nm, clampedNo, false);
    if (complexDirect) complexDirect[k] = UseDirectAddressing(nc, nm, clampedNo, true);
  }
  std::free(below);
  return true;
}

}  // namespace

bool UseDirectAddressing(int nc, int nm, int no, bool complex) {
  const std::int64_t work = static_cast<std::int64_t>(nm) + no;
  if (complex) return work > 7 * static_cast<std::int64_t>(nc) - 4 * static_cast<std::int64_t>(nm);
  return work > 3 * static_cast<std::int64_t>(nc) - 2 * static_cast<std::int64_t>(nm);
}

void ComplexReciprocal(double p, double q, double* re, double* im) {
  if ((p >= q && p > -q) || (p < q && p <= -q)) {
    const double r = q / p;
    const double real = 1.0 / (p + r * q);
    *re = real;
    *im = -r * real;
  } else {
    const double r = p / q;
    const double imaginary = -1.0 / (q + r * p);
    *im = imaginary;
    *re = -r * imaginary;
  }
}

void SparseMatrix::AddToDiagonal(double value) {
  if (value == 0 || std::isnan(value)) return;
  BringRecordsUpToDate();  // a diagonal may be a fill-in
  for (int i = size; i >= 1; --i)
    if (diag[i]) diag[i]->re += value;
}

int SparseMatrix::FailAtStep(int step) {
  singularRow = intToExtRow[step];
  singularCol = intToExtCol[step];
  error = kErrSingularMatrix;
  return kErrSingularMatrix;
}

namespace {

// The least of the products from first to last (a block, cut short at the
// end of the products) besides the one at `skip`, which is left out: its
// lower 31 bits are set, which makes INT32_MAX of it (it is a position's product,
// never below 0; were it the search's sentinel, -1 would stay -1, a bound
// below the least all the same).
[[gnu::noinline]] std::int32_t LeastInBlockBesides(const std::int32_t* mp, int first, int last, int skip) {
#ifdef __SSE2__
  if (last - first == kProductBlock - 1) {
    static_assert(kProductBlock == 16);
    const __m128i skipped = _mm_set1_epi32(skip - first);
    const __m128i low31 = _mm_set1_epi32(INT32_MAX);
    // The lesser of a and b, lane by lane.
    auto lesser = [](__m128i a, __m128i b) {
      const __m128i above = _mm_cmpgt_epi32(a, b);
      return _mm_or_si128(_mm_and_si128(above, b), _mm_andnot_si128(above, a));
    };
    auto four = [&](int i, __m128i lanes) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mp + first + i));
      return _mm_or_si128(v, _mm_and_si128(_mm_cmpeq_epi32(lanes, skipped), low31));
    };
    __m128i m = lesser(four(0, _mm_setr_epi32(0, 1, 2, 3)), four(4, _mm_setr_epi32(4, 5, 6, 7)));
    m = lesser(m, lesser(four(8, _mm_setr_epi32(8, 9, 10, 11)), four(12, _mm_setr_epi32(12, 13, 14, 15))));
    m = lesser(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(1, 0, 3, 2)));
    m = lesser(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(m);
  }
#endif
  std::int32_t m = INT32_MAX;
  for (int i = first; i <= last; ++i)
    if (i != skip) m = std::min(m, mp[i]);
  return m;
}

}  // namespace

// The bound of the block of the product at index, which changes from old to
// now; the look again leaves that product out and takes now instead, so it
// may be stored before or after.
[[gnu::always_inline]] inline void SparseMatrix::BlockLeastAfter(int index, std::int32_t old,
                                                                 std::int32_t now) {
  if (lineIndex) NoteProductChange(lineIndex->searchMemo, index);
  const int block = static_cast<unsigned>(index) / kProductBlock;
  std::int32_t& least = productBlockLeast[block];
  if (now <= least) {
    least = now;
  } else if (old == least) {  // it may have been the least: look again
    const int first = block * kProductBlock;
    least = std::min(
        now, LeastInBlockBesides(markowitzProduct, first, std::min(size, first + kProductBlock - 1), index));
  }
}

// Every change of a count comes through here, several times a step: the
// usual case (a product at or below its block's bound, or above a bound
// some other product holds) is inline.
[[gnu::always_inline]] inline void SparseMatrix::SetProduct(int index) {
  const std::int32_t old = markowitzProduct[index];
  const std::int32_t now = CappedProduct(markowitzRow[index], markowitzCol[index]);
  BlockLeastAfter(index, old, now);
  // Stored last: the look again reads the block in vector loads, and one
  // over a product just stored would wait for the store to complete.
  markowitzProduct[index] = now;
}

inline void SparseMatrix::ProductChanged(int index, std::int32_t old) {
  BlockLeastAfter(index, old, markowitzProduct[index]);
}

void SparseMatrix::FixStructure() {
  SortColumns();
  structureFixed = 1;
}

void SparseMatrix::MakeWorkVectors() {
  const std::size_t n1 = static_cast<std::size_t>(size) + 1;
  // The counts and products of positions 1..size are set as an ordering
  // starts; the entries around them read as zero.
  auto counts = [](std::int32_t** a, std::size_t entries) {
    if (*a) return;
    *a = static_cast<std::int32_t*>(MyMalloc(entries * sizeof(std::int32_t)));
    if (!*a) return;
    (*a)[0] = 0;
    (*a)[entries - 1] = 0;
  };
  counts(&markowitzRow, n1);
  counts(&markowitzCol, n1);
  counts(&markowitzProduct, n1 + 1);
  if (!doRealDirect) doRealDirect = static_cast<std::uint8_t*>(MyCalloc(n1));
  if (complex && !doComplexDirect) doComplexDirect = static_cast<std::uint8_t*>(MyCalloc(n1));
  const bool workVector = EnsureIntermediate(complex != 0);
  if (!productBlockLeast) {
    const std::size_t blocks = n1 / kProductBlock + 1;
    productBlockLeast = static_cast<std::int32_t*>(MyMalloc(blocks * sizeof(std::int32_t)));
    // No block is skipped until the products are first computed.
    if (productBlockLeast) std::fill(productBlockLeast, productBlockLeast + blocks, INT32_MIN);
  }
  if (!markowitzRow || !markowitzCol || !markowitzProduct || !doRealDirect || (complex && !doComplexDirect) ||
      !workVector || !productBlockLeast) {
    error = kErrOutOfMemory;
    return;
  }
  workVectorsReady = 1;
}

bool SparseMatrix::EnsureIntermediate(bool complexPairs) {
  if (intermediate && (intermediateComplex || !complexPairs)) return true;
  // Scratch only: nothing in it is kept from one use to the next.
  std::free(intermediate);
  const std::size_t n1 = static_cast<std::size_t>(size) + 1;
  intermediate =
      static_cast<SparseComplex*>(MyMalloc(n1 * (complexPairs ? sizeof(SparseComplex) : sizeof(double))));
  intermediateComplex = intermediate && complexPairs ? 1 : 0;
  if (!intermediate) {
    error = kErrOutOfMemory;
    return false;
  }
  return true;
}

void SparseMatrix::FreeOrderingVectors() {
  for (std::int32_t** a : {&markowitzRow, &markowitzCol, &markowitzProduct, &productBlockLeast}) {
    std::free(*a);
    *a = nullptr;
  }
}

void SparseMatrix::ChooseColumnModes() {
  if (!SetColumnModes(this, doRealDirect, doComplexDirect)) {
    error = kErrOutOfMemory;
    return;
  }
  columnModesChosen = 1;
}

// A matrix first ordered in real mode gets its complex column modes when it
// is first factored in complex mode.
bool SparseMatrix::EnsureComplexModes() {
  if (doComplexDirect) return true;
  doComplexDirect = static_cast<std::uint8_t*>(MyCalloc(static_cast<std::size_t>(size) + 1));
  if (!doComplexDirect) {
    error = kErrOutOfMemory;
    return false;
  }
  if (!SetColumnModes(this, nullptr, doComplexDirect)) {
    std::free(doComplexDirect);
    doComplexDirect = nullptr;
    error = kErrOutOfMemory;
    return false;
  }
  return true;
}

void SparseMatrix::CountRowsAndColumns(int step) {
  // As an ordering starts, the line index has set them from the lines' lengths.
  if (lineIndex && step == 1) return;
  for (int i = step; i <= size; ++i) markowitzRow[i] = markowitzCol[i] = -1;
  for (int c = step; c <= size; ++c)
    for (const SparseElement* e = firstInCol[c]; e; e = e->nextInCol)
      if (e->row >= step) {
        ++markowitzRow[e->row];
        ++markowitzCol[c];
      }
}

void SparseMatrix::ComputeProducts(int step) {
  singletons = 0;
  for (int i = step; i <= size; ++i) {
    markowitzProduct[i] = CappedProduct(markowitzRow[i], markowitzCol[i]);
    if (markowitzProduct[i] == 0) ++singletons;
  }
  // The least product of every block, over every index it holds (those
  // before the step too: a bound below the true one only skips less).
  for (int b = 0; b * kProductBlock <= size; ++b) {
    const int last = std::min(size, b * kProductBlock + kProductBlock - 1);
    std::int32_t m = INT32_MAX;
    for (int i = b * kProductBlock; i <= last; ++i) m = std::min(m, markowitzProduct[i]);
    productBlockLeast[b] = m;
  }
}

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
  SparseCandidate& known = x->candidates[index];
  const bool fresh = known.diagonal != d;
  if (!withLargest) {
    if (fresh) known = {d, ActiveMagnitude(d), -1.0, 0.0};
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
  known = {d, magnitude, largest, CandidateRatio(largest, magnitude)};
}

inline double SparseMatrix::CandidateMagnitude(const SparseElement* d, int index) {
  const SparseCandidate& known = lineIndex->candidates[index];
  if (known.diagonal != d) [[unlikely]]
    LearnCandidate(d, index, false);
  return known.magnitude;
}

inline double SparseMatrix::LargestBesidesAt(const SparseElement* d, int index) {
  const SparseCandidate& known = lineIndex->candidates[index];
  if (known.diagonal != d || !(known.largest >= 0)) [[unlikely]]
    LearnCandidate(d, index, true);
  return known.largest;
}

inline const SparseCandidate& SparseMatrix::CandidateAt(const SparseElement* d, int index) {
  const SparseCandidate& known = lineIndex->candidates[index];
  if (known.diagonal != d || !(known.largest >= 0)) [[unlikely]]
    LearnCandidate(d, index, true);
  return known;
}

inline double SparseMatrix::RatioAt(const SparseElement* d, int index) {
  const SparseCandidate& known = lineIndex->candidates[index];
  if (known.diagonal != d || !(known.largest >= 0)) [[unlikely]]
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
  SparseCandidate& known = x->candidates[index];
#ifdef __SSE2__
  // A magnitude and a best in these ranges make best * magnitude a normal
  // number, which raises no flag. A largest so far above it (so at least
  // the next double after it, which lies above the exact product) gives a
  // ratio at or above best however the division rounds.
  const double m = known.magnitude;
  if (known.diagonal == d && m > absThreshold && m > 1e-150 && m < 1e150 && best > 1e-150 && best < 1e150) {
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
  const SparseCandidate& known = lineIndex->candidates[index];
  if (known.diagonal != d || !(known.largest >= 0)) [[unlikely]]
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
  const double ratio = stepKnown.ratio;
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
    SparseSlot* first = x->upper;
    SparseSlot* last = WithColumns(x, [x, c, first](const auto* cols) {
      const auto& line = cols[x->colAt[c]];
      SparseSlot* end = first;
      for (std::int32_t i = 0; i < line.count; ++i)
        if (SlotLive(line.slots[i]))
          *end++ = {x->rowPos[line.slots[i].pos], SlotElement(x->rows, line.slots[i])};
      return end;
    });
    if (first == last) continue;
    std::sort(first, last, [](const SparseSlot& a, const SparseSlot& b) { return a.pos < b.pos; });
    double largestInCol = 0;
    for (const SparseSlot* s = first; s != last; ++s)
      largestInCol = std::max(largestInCol, complex ? ActiveMagnitude(s->e) : std::fabs(ActiveReal(s->e)));
    if (largestInCol == 0) continue;
    for (const SparseSlot* s = first; s != last; ++s) {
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

// Rows and columns are exchanged in the maps alone: every array is keyed by
// identities, which exchanges leave as they are.
// Both are inline in the one place that exchanges lines, once every other
// step on a ladder.
inline void SparseMatrix::SwapRows(int a, int b) {
  if (a == b) return;
  SparseLineIndex* x = lineIndex;
  std::swap(x->rowAt[a], x->rowAt[b]);
  x->rowPos[x->rowAt[a]] = a;
  x->rowPos[x->rowAt[b]] = b;
  std::swap(intToExtRow[a], intToExtRow[b]);
  extToIntRow[intToExtRow[a]] = a;
  extToIntRow[intToExtRow[b]] = b;
  if (markowitzRow) std::swap(markowitzRow[a], markowitzRow[b]);
}

inline void SparseMatrix::SwapColumns(int a, int b) {
  if (a == b) return;
  SparseLineIndex* x = lineIndex;
  std::swap(x->colAt[a], x->colAt[b]);
  std::swap(x->candidates[a], x->candidates[b]);
  x->colPos[x->colAt[a]] = a;
  x->colPos[x->colAt[b]] = b;
  std::swap(intToExtCol[a], intToExtCol[b]);
  extToIntCol[intToExtCol[a]] = a;
  extToIntCol[intToExtCol[b]] = b;
  if (markowitzCol) std::swap(markowitzCol[a], markowitzCol[b]);
}

void SparseMatrix::BringPivotToStep(SparseElement* pivot, int step) {
  const int r = lineIndex->rowPos[pivot->row];
  const int c = lineIndex->colPos[pivot->col];
  if (r == step && c == step) return;
  if (r == c) {
    SwapRows(step, r);
    SwapColumns(step, r);
    std::swap(markowitzProduct[step], markowitzProduct[r]);
    ProductChanged(step, markowitzProduct[r]);
    ProductChanged(r, markowitzProduct[step]);
    std::swap(diag[step], diag[r]);
    return;
  }
  const std::int32_t oldK = markowitzProduct[step];
  const std::int32_t oldR = markowitzProduct[r];
  const std::int32_t oldC = markowitzProduct[c];
  auto recompute = [this](int index, std::int32_t old) {
    SetProduct(index);
    const bool wasZero = old == 0;
    if (wasZero != (markowitzProduct[index] == 0)) singletons += wasZero ? -1 : 1;
  };
  auto findDiagonal = [this](int index) {
    diag[index] = WithColumns(lineIndex, [this, index](const auto* cols) -> SparseElement* {
      const auto& line = cols[lineIndex->colAt[index]];
      const std::int32_t key = lineIndex->rowAt[index];
      const int i = FindSlot(line, key);
      if (i == line.count || line.slots[i].pos != key || !SlotLive(line.slots[i])) return nullptr;
      return SlotElement(lineIndex->rows, line.slots[i]);
    });
  };
  if (r != step) {
    SwapRows(step, r);
    recompute(r, oldR);
  }
  if (c != step) {
    SwapColumns(step, c);
    recompute(c, oldC);
    findDiagonal(c);
  }
  if (r != step) findDiagonal(r);
  findDiagonal(step);
  recompute(step, oldK);
}

SparseElement* SparseMatrix::AddFillin(int row, int col, SparseElement** place) {
  SparseElement* e = InsertElement(row, col, place, true);
  if (e) CountFillin(row, col);
  return e;
}

// While an ordering runs, a fill-in lies in a row below the pivot and a
// column right of it, whose products the step's count update sets afresh
// once their counts are final: nothing reads a product in between, and a
// mesh's step makes scores of fill-ins in the same few lines.
inline void SparseMatrix::CountActiveFillin(int row, int col) {
  ++markowitzRow[row];
  if (markowitzRow[row] == 1 && markowitzCol[row] != 0) --singletons;
  ++markowitzCol[col];
  if (markowitzRow[col] != 0 && markowitzCol[col] == 1) --singletons;
}

void SparseMatrix::CountFillin(int row, int col) {
  CountActiveFillin(row, col);
  if (lineIndex) return;
  // The product of the row's position reads no count of the column's
  // unless they are one position, which the second product sets last.
  SetProduct(row);
  SetProduct(col);
}

// Every element below the pivot leaves the active submatrix: its record
// gets its value when the step's count update marks it in its row (which
// reads the row slot that leads to the record). Then, for every element u right of the pivot, in the
// pivot row's order: scale(values) works on u's values where its column
// keeps them and says whether u takes part in updates; u's record gets its
// values, and its slot is buried (u leaves the active submatrix too). Then,
// for every element l below the pivot for which takes(l) holds (when u
// takes part), update(target, l, u) works on the values of the element of
// u's column in l's row; that element is made as a fill-in when missing
// (also when u or l takes no part), in the order of the elements below the
// pivot. False when a fill-in could not be had.
//
// Every target is met once per step, so the updates are the same in the
// same order whatever the layout of the slots.
template <int W, typename Scale, typename Takes, typename Update>
bool SparseMatrix::ForEachTarget(SparseElement* pivot, Scale scale, Takes takes, Update update) {
  SparseLineIndex* x = lineIndex;
  SparseColumn<W>* cols = x->Cols<W>();
  const SparseLine& pivotRow = x->rows[pivot->row];
  const SparseColumn<W>& pivotCol = cols[pivot->col];
  if (!ReserveScratch(x, std::max(pivotRow.count, pivotCol.count))) return false;
  // The live elements below the pivot, by key, with their values, and those
  // right of it.
  SparseValueSlot<W>* lower = x->Lower<W>();
  std::int32_t below = 0;
  bool allTake = true;
  const std::int32_t pivotKey = pivot->row;
  for (std::int32_t i = 0; i < pivotCol.count; ++i) {
    const SparseValueSlot<W>& s = pivotCol.slots[i];
    if (!SlotLive(s) || s.pos == pivotKey) continue;
    allTake = allTake && takes(s.v);
    lower[below++] = s;
  }
  SparseSlot* upper = x->upper;
  std::int32_t right = 0;
  const std::int32_t pivotColumn = pivot->col;
  for (std::int32_t i = 0; i < pivotRow.count; ++i)
    if (ActiveInRow(pivotRow.slots[i]) && pivotRow.slots[i].pos != pivotColumn)
      upper[right++] = pivotRow.slots[i];
  x->lowerCount = below;
  x->upperCount = right;
  // Each column's diagonal is found among the rows below the pivot through
  // their marks, which the step takes away when it is done.
  std::int32_t* lowerAt = x->lowerAt;
  for (std::int32_t li = 0; li < below; ++li) lowerAt[lower[li].pos] = li + 1;
  struct Unmark {
    std::int32_t* lowerAt;
    const SparseValueSlot<W>* lower;
    std::int32_t below;
    ~Unmark() {
      for (std::int32_t li = 0; li < below; ++li) lowerAt[lower[li].pos] = 0;
    }
  } unmark{lowerAt, lower, below};
  const std::int32_t lastKey = below > 0 ? lower[below - 1].pos : 0;
  // The columns to update lie anywhere in memory: the line records of the
  // next two and the slots of the next one are fetched ahead.
  if (right > 0) __builtin_prefetch(&cols[upper[0].pos]);
  if (right > 1) __builtin_prefetch(&cols[upper[1].pos]);
  if (right > 0) __builtin_prefetch(cols[upper[0].pos].slots);
  for (std::int32_t ui = 0; ui < right; ++ui) {
    if (ui + 2 < right) __builtin_prefetch(&cols[upper[ui + 2].pos]);
    if (ui + 1 < right) __builtin_prefetch(cols[upper[ui + 1].pos].slots);
    const int col = upper[ui].pos;
    const int at = x->colPos[col];
    // The column's active part changes; its diagonal's magnitude is known
    // again below when the diagonal is a target.
    SparseCandidate& known = x->candidates[at];
    known.largest = -1.0;
    const std::int32_t diagonalKey = x->rowAt[at];
    SparseColumn<W>& line = cols[col];
    double u[W];
    bool counts;
    {
      // The pivot row's slot: read for in order from the start of a
      // column of a few hundred slots, as the first target below (the
      // lines it reads are those the walk to the targets reads next; a
      // binary search waits on each of its loads), searched in a longer one.
      std::int32_t slot = 0;
      if (line.count <= kWalkedColumn) {
        slot = WalkSlots<true>(line.slots, 0, line.count, pivotKey);
      } else {
        if (!line.keys && line.count >= kKeyedColumn) KeyColumn(x, line);
        slot = FindSlot(line, pivotKey);
      }
      SparseValueSlot<W>& s = line.slots[slot];
      counts = scale(s.v);
      WriteBack(s, upper[ui].e);
      for (int w = 0; w < W; ++w) u[w] = s.v[w];
      RemoveSlot(line, slot, kWalkedColumn);
    }
    if (below == 0) continue;
    // The first key below the pivot: a column of a few hundred slots is
    // read from its start (in order, as the memory delivers it), a longer
    // one searched.
    SparseValueSlot<W>* slots = line.slots;
    std::int32_t count = line.count;
    std::int32_t i = 0;
    if (count <= kWalkedColumn) {
      i = WalkSlots(slots, 0, count, lower[0].pos);
    } else {
      i = FindSlot(line, lower[0].pos);
    }
    // The diagonal's index among the targets (below: none).
    const std::int32_t diagonalAt = lowerAt[diagonalKey] - 1;
    std::int32_t li = 0;
    // Targets that lie close together in a column that ends at or past the
    // last of them are found by a plain walk, which needs no bound: most of
    // an elimination's targets, in all but long columns. The walk stops at
    // the diagonal, and where a target is missing; the missing ones are
    // noted and merged into the column at once when the walk is done, so
    // that each slot moves once.
    if (counts && allTake && count - i <= kCloseTargets * below && count > 0 &&
        slots[count - 1].pos >= lastKey) {
      std::int32_t* fillAt = x->fillAt;
      std::int32_t fills = 0;
      while (li < below) {
        const std::int32_t stop = li <= diagonalAt ? diagonalAt : below;
        SparseValueSlot<W>* p = slots + i;
        const SparseValueSlot<W>* l = lower + li;
        const SparseValueSlot<W>* const end = lower + stop;
        for (; l != end; ++l, ++p) {
          const std::int32_t row = l->pos;
          // A dense step's targets mostly follow each other.
          if (p->pos != row) [[unlikely]] {
            while (p->pos < row) ++p;
            if (p->pos != row) break;
          }
          update(p->v, l->v, u);
        }
        li = static_cast<std::int32_t>(l - lower);
        i = static_cast<std::int32_t>(p - slots);
        if (li == below) break;
        // A missing target, or the diagonal.
        const std::int32_t row = lower[li].pos;
        while (slots[i].pos < row) ++i;
        if (slots[i].pos != row) {
          fillAt[fills++] = li++;
          continue;
        }
        SparseValueSlot<W>& target = slots[i++];
        update(target.v, lower[li].v, u);
        if (li == diagonalAt) known = {diag[at], SlotMagnitude(target), -1.0};
        ++li;
      }
      if (fills > 0 && !MergeFillins<W>(line, lower, fills, col, u, diagonalAt, known, update)) return false;
      continue;
    }
    for (; li < below; ++li) {
      const std::int32_t row = lower[li].pos;
      // A few steps along the column, then a binary search: a long column
      // (a supply rail's) is not walked through for every pivot. One with
      // an index of its keys reads the slot from it.
      if (line.keys) {
        i = FindSlot(line, row, i);
      } else {
        for (int steps = 0; i < count && slots[i].pos < row; ++i)
          if (++steps == 8) {
            i = FindSlot(line, row, i);
            break;
          }
      }
      if (i >= count || slots[i].pos != row) {
        i = PlaceFillin(line, i, row, col);
        if (i < 0) return false;
        slots = line.slots;
        count = line.count;
      }
      SparseValueSlot<W>& target = slots[i++];
      if (counts && takes(lower[li].v)) update(target.v, lower[li].v, u);
      if (li == diagonalAt) known = {diag[at], SlotMagnitude(target), -1.0};
    }
  }
  return true;
}

// Makes the fill-in of column col in row `row` (identities) and places it
// at slot `at` of the column (the first whose key is above it) or in a
// tombstone next to it. Returns the slot it took; -1 without memory.
template <int W>
std::int32_t SparseMatrix::PlaceFillin(SparseColumn<W>& line, std::int32_t at, int row, int col) {
  if (!ReserveColumnSlot(lineIndex->arena, line, &at)) {
    error = kErrOutOfMemory;
    return -1;
  }
  std::int32_t rowSlot = 0;
  SparseElement* e = NewActiveFillin(row, col, &rowSlot);
  if (!e) return -1;
  at = PlaceSlot(line, at, row, rowSlot);
  CountActiveFillin(lineIndex->rowPos[row], lineIndex->colPos[col]);
  return at;
}

// Makes the fill-ins noted in the line index's fillAt (their rows among
// the elements below the pivot, in order), updates each by its row's
// element below the pivot and u, and merges them into the column from its
// end, which moves each slot once. False without memory: the fill-ins
// made by then are in the column.
template <int W, typename Update>
bool SparseMatrix::MergeFillins(SparseColumn<W>& line, const SparseValueSlot<W>* lower, std::int32_t fills,
                                int col, const double* u, std::int32_t diagonalAt, SparseCandidate& known,
                                Update update) {
  SparseLineIndex* x = lineIndex;
  if (!ReserveColumnSlots(x->arena, line, fills)) {
    error = kErrOutOfMemory;
    return false;
  }
  const std::int32_t* fillAt = x->fillAt;
  SparseValueSlot<W>* made = x->Made<W>();
  std::int32_t count = 0;
  bool ok = true;
  for (; count < fills; ++count) {
    const SparseValueSlot<W>& l = lower[fillAt[count]];
    SparseValueSlot<W>& s = made[count];
    s = {};
    s.pos = l.pos;
    if (!NewActiveFillin(l.pos, col, &s.rowSlot)) {
      ok = false;
      break;
    }
    CountActiveFillin(x->rowPos[l.pos], x->colPos[col]);
    update(s.v, l.v, u);
  }
  SparseValueSlot<W>* slots = line.slots;
  std::int32_t from = line.count - 1;
  std::int32_t to = line.count + count - 1;
  for (std::int32_t k = count - 1; k >= 0; --k) {
    const std::int32_t key = made[k].pos;
    while (from >= 0 && slots[from].pos > key) slots[to--] = slots[from--];
    slots[to] = made[k];
    if (fillAt[k] == diagonalAt) known = {diag[x->colPos[col]], SlotMagnitude(made[k]), -1.0};
    --to;
  }
  line.count += count;
  if (line.keys && count > 0) IndexKeysFrom(line, made[0].pos, to + 1);
  return ok;
}

template <int W>
SparseValueSlot<W>& SparseMatrix::ActiveSlot(const SparseElement* e) {
  SparseColumn<W>& line = lineIndex->Cols<W>()[e->col];
  return line.slots[FindSlot(line, e->row)];
}

void SparseMatrix::EliminateReal(SparseElement* pivot) {
  if (lineIndex->width == 1)
    EliminateRealWith<1>(pivot);
  else
    EliminateRealWith<2>(pivot);
}

template <int W>
void SparseMatrix::EliminateRealWith(SparseElement* pivot) {
  SparseValueSlot<W>& slot = ActiveSlot<W>(pivot);
  if (IsZeroOrNaN(slot.v[0])) {
    FailAtStep(lineIndex->rowPos[pivot->row]);
    return;
  }
  slot.v[0] = 1.0 / slot.v[0];
  WriteBack(slot, pivot);
  const double p = slot.v[0];
  const bool ok = ForEachTarget<W>(
      pivot,
      [p](double* u) {
        u[0] *= p;
        return std::fabs(u[0]) > kTiny;
      },
      [](const double* l) { return std::fabs(l[0]) > kTiny; },
      [](double* target, const double* l, const double* u) { target[0] -= l[0] * u[0]; });
  if (!ok) error = kErrOutOfMemory;
}

void SparseMatrix::EliminateComplex(SparseElement* pivot) {
  SparseValueSlot<2>& slot = ActiveSlot<2>(pivot);
  if (SlotMagnitude(slot) == 0 || std::isnan(slot.v[0]) || std::isnan(slot.v[1])) {
    FailAtStep(lineIndex->rowPos[pivot->row]);
    return;
  }
  ComplexReciprocal(slot.v[0], slot.v[1], &slot.v[0], &slot.v[1]);
  WriteBack(slot, pivot);
  const double pr = slot.v[0];
  const double pi = slot.v[1];
  const bool ok = ForEachTarget<2>(
      pivot,
      [pr, pi](double* u) {
        const double re = u[0] * pr - u[1] * pi;
        u[1] = u[0] * pi + u[1] * pr;
        u[0] = re;
        return true;
      },
      [](const double*) { return true; },
      [](double* target, const double* l, const double* u) {
        SubtractProduct(target[0], target[1], l[0], l[1], u[0], u[1]);
      });
  if (!ok) error = kErrOutOfMemory;
}

void SparseMatrix::WriteBackActive() {
  WithColumns(lineIndex, [this](const auto* cols) {
    for (int c = 1; c <= size; ++c)
      for (std::int32_t i = 0; i < cols[c].count; ++i)
        if (SlotLive(cols[c].slots[i]))
          WriteBack(cols[c].slots[i], SlotElement(lineIndex->rows, cols[c].slots[i]));
  });
}

// The counts of the lines the pivot's row and column cross, which the
// elimination step just gathered (in the order of their slots); the pivot
// column's elements also leave the active rows they lie in, their records
// getting their values (the elimination took the pivot row's out of the
// active columns).
void SparseMatrix::UpdateCounts() {
  const SparseLineIndex* x = lineIndex;
  // The counts first, then every changed product once: a position is most
  // often both a row below the pivot and a column right of it.
  auto update = [this, x](const auto* lower) {
    const SparseSlot* upper = x->upper;
    for (std::int32_t i = 0; i < x->lowerCount; ++i) {
      SparseSlot& inRow = x->rows[lower[i].pos].slots[lower[i].rowSlot];
      WriteBack(lower[i], inRow.e);
      inRow.e = LeftInRow(inRow.e);
      const int r = x->rowPos[lower[i].pos];
      if (--markowitzRow[r] == 0) ++singletons;
    }
    for (std::int32_t i = 0; i < x->upperCount; ++i) {
      ++x->aboveCount[upper[i].pos];
      const int c = x->colPos[upper[i].pos];
      if (--markowitzCol[c] == 0 && markowitzRow[c] != 0) ++singletons;
    }
    for (std::int32_t i = 0; i < x->lowerCount; ++i) SetProduct(x->rowPos[lower[i].pos]);
    for (std::int32_t i = 0; i < x->upperCount; ++i) {
      const int c = x->colPos[upper[i].pos];
      // Unchanged (set already as a row's, or the row is empty): the column's
      // candidate changed all the same.
      if (markowitzProduct[c] == CappedProduct(markowitzRow[c], markowitzCol[c]))
        NoteProductChange(x->searchMemo, c);
      else
        SetProduct(c);
    }
  };
  if (x->width == 1)
    update(x->lower1);
  else
    update(x->lower2);
}

int SparseMatrix::OrderAndFactor(double relative, double absolute) {
  BringRecordsUpToDate();
  error = 0;
  compactReady = 0;
  if (relative > 0 && relative <= 1) relThreshold = relative;
  if (absolute >= 0) absThreshold = absolute;
  if (!structureFixed) FixStructure();
  MakeWorkVectors();  // the ordering's own arrays are given back when it ends
  if (error > 100) return error;

  lineIndex = BuildLineIndex(this);
  if (!lineIndex) {
    error = kErrOutOfMemory;
    return error;
  }
  const int code = OrderSteps();
  // An ordering stopped part way leaves values in the active columns alone.
  if (code != 0) WriteBackActive();
  if (code == 0 && error == 0) error = GetMathError();
  // The fixed structure for solves and refactorisations, and the factors
  // where the solve reads them (a failure sets the error).
  FinishStructure(code == 0 && error == 0);
  FreeLineIndex(lineIndex);
  lineIndex = nullptr;
  FreeOrderingVectors();
  if (code > 100) {
    // The values are partly eliminated: the next attempt orders anew.
    needsOrdering = 1;
    factored = 0;
    return code;
  }
  if (error != 0) {
    needsOrdering = 1;
    factored = 0;
  } else {
    needsOrdering = 0;
    factored = 1;
    // Handles are rarely asked for once the structure is ordered: the table
    // is made again when one is.
    DropHandles();
  }
  return error;
}

namespace {

// Byte offsets of the compact arrays in their block: the arrays of one
// entry per equation first (their place depends on the size alone), the
// values last.
struct CompactLayout {
  std::size_t colStart, colDiag, rowStart, rowSlot, rowNext;
  std::size_t colRows, valueSlot, rowCols, lowerPlain, upperPlain;
  std::size_t colValues, rowValues, total;
};

CompactLayout LayOutCompact(int n, std::size_t entries, std::size_t upper, int width) {
  const std::size_t n2 = static_cast<std::size_t>(n) + 2;
  const std::size_t index = sizeof(std::int32_t);
  CompactLayout l{};
  std::size_t at = 0;
  auto take = [&at](std::size_t bytes) {
    const std::size_t offset = at;
    at += bytes;
    return offset;
  };
  l.colStart = take(n2 * index);
  l.colDiag = take(n2 * index);
  l.rowStart = take(n2 * index);
  l.rowSlot = take(n2 * index);
  l.rowNext = take(n2 * index);
  l.colRows = take(std::max<std::size_t>(entries, 1) * index);
  l.valueSlot = take(std::max<std::size_t>(entries, 1) * index);
  l.rowCols = take(std::max<std::size_t>(upper, 1) * index);
  l.lowerPlain = take(n2);
  l.upperPlain = take(n2);
  at = (at + 15) / 16 * 16;
  const std::size_t value = static_cast<std::size_t>(width) * sizeof(double);
  l.colValues = take(std::max<std::size_t>(entries, 1) * value);
  l.rowValues = take(std::max<std::size_t>(upper, 1) * value);
  l.total = at;
  return l;
}

// One entry of the row-ordered pass of the finish: the column of a record
// and its place in the pools' order.
struct RecordInRow {
  std::int32_t col;
  std::int32_t record;
};

}  // namespace

// Gives every record the positions of its row and column, links the column
// lists afresh, sorted, and (with compact) builds the fixed structure of
// the solve and the refactorisation. The line arrays' block, read no more,
// becomes the compact block: its pages are in use already, where a fresh
// block would be taken from the system page by page. After a whole
// ordering the rows' arrays give the structure (FinishFromLines); else two
// counting sorts over the records, in the order they lie in memory: by
// row, then stably by column, which leaves every column sorted by row; the
// sorts' scratch lies where the values go later, and with compact the
// finish leaves the factors there. False without memory (the lists are
// linked all the same).
bool SparseMatrix::FinishStructure(bool compact) {
  const int n = size;
  SparseLineIndex* x = lineIndex;
  const std::size_t n2 = static_cast<std::size_t>(n) + 2;
  void* block = x->block;
  std::size_t blockBytes = x->blockBytes;
  x->block = nullptr;
  x->blockBytes = 0;
  if (compact && block) {
    const int done = FinishFromLines(&block, &blockBytes);
    if (done != 0) return done > 0;
  }
  // The counts go where colStart and rowNext will be.
  const CompactLayout front = LayOutCompact(n, 0, 0, 1);
  if (block && blockBytes < front.colRows) {
    void* grown = MyRealloc(block, front.colRows);
    if (!grown) std::free(block);
    block = grown;
  }
  std::int32_t* colCount = nullptr;
  std::int32_t* rowCount = nullptr;
  if (block) {
    colCount = reinterpret_cast<std::int32_t*>(static_cast<char*>(block) + front.colStart);
    rowCount = reinterpret_cast<std::int32_t*>(static_cast<char*>(block) + front.rowNext);
    std::fill(colCount, colCount + n2, 0);
    std::fill(rowCount, rowCount + n2, 0);
  }
  std::size_t count = 0;
  std::size_t upper = 0;
  ForEachRecord([&](SparseElement& e) {
    e.row = x->rowPos[e.row];
    e.col = x->colPos[e.col];
    ++count;
    if (e.row < e.col) ++upper;
    if (colCount) {
      ++colCount[e.col + 1];
      ++rowCount[e.row + 1];
    }
  });
  if (!block || !AllocateCompact(count, upper, complex ? 2 : 1, block)) {
    // Without the arrays the lists are linked from the records one by one.
    LinkRecordsSlowly();
    error = kErrOutOfMemory;
    return false;
  }
  // colStart[c] and rowNext[r] are now the first entry of column c and of
  // row r (every entry).
  for (int i = 1; i <= n; ++i) {
    colStart[i + 1] += colStart[i];
    rowNext[i + 1] += rowNext[i];
  }
  auto* inRow = reinterpret_cast<RecordInRow*>(colValues);
  std::int32_t k = 0;
  ForEachRecord([&](const SparseElement& e) { inRow[rowNext[e.row]++] = {e.col, k++}; });
  // rowNext[r] is now the end of row r, the start of row r + 1; rowSlot is
  // the next free entry of every column.
  std::int32_t* colNext = rowSlot;
  for (int c = 1; c <= n; ++c) {
    colNext[c] = colStart[c];
    colDiag[c] = -1;
  }
  std::int32_t from = 0;
  for (int r = 1; r <= n; ++r) {
    const std::int32_t end = rowNext[r];
    for (std::int32_t j = from; j < end; ++j) {
      const RecordInRow entry = inRow[j];
      const std::int32_t p = colNext[entry.col]++;
      colRows[p] = r;
      valueSlot[entry.record] = p;
      if (entry.col == r) colDiag[r] = p;
    }
    from = end;
  }
  // The record of every entry, in column order, where the values go later.
  auto* atSlot = reinterpret_cast<SparseElement**>(colValues);
  k = 0;
  ForEachRecord([&](SparseElement& e) { atSlot[valueSlot[k++]] = &e; });
  // The lists are linked from the last entry back, and with compact every
  // entry's value replaces its record's address, which is read by then (a
  // complex pair covers the addresses of two later entries).
  for (int i = 0; i <= n; ++i) firstInCol[i] = nullptr;
  auto* pairs = reinterpret_cast<SparseComplex*>(colValues);
  for (int c = n; c >= 1; --c) {
    SparseElement* next = nullptr;
    for (std::int32_t p = colStart[c + 1] - 1; p >= colStart[c]; --p) {
      SparseElement* e = atSlot[p];
      e->nextInCol = next;
      next = e;
      if (!compact) continue;
      if (complex)
        pairs[p] = {e->re, e->im};
      else
        colValues[p] = e->re;
    }
    firstInCol[c] = next;
  }
  if (!compact) {
    FreeCompact();
    return true;
  }
  valuesComplex = complex ? 1 : 0;
  // The step counts may be what sent the finish here: the rows' lengths and
  // the diagonals' places are counted again from the columns as sorted (the
  // ordering's counts are not read after the finish).
  for (int i = 1; i <= n; ++i) markowitzRow[i] = markowitzCol[i] = 0;
  for (int c = 1; c <= n; ++c)
    for (std::int32_t p = colStart[c]; p < colStart[c + 1]; ++p) {
      const int r = colRows[p];
      if (r < c)
        ++markowitzRow[r];
      else if (r > c)
        ++markowitzCol[c];
    }
  FinishUpperRows();
  return true;
}

void SparseMatrix::LinkRecordsSlowly() {
  const int n = size;
  for (int i = 0; i <= n; ++i) firstInCol[i] = nullptr;
  ForEachRecord([this](SparseElement& e) {
    e.nextInCol = firstInCol[e.col];
    firstInCol[e.col] = &e;
  });
  columnsUnsorted = 1;
  SortColumns();
}

int SparseMatrix::OrderSteps() {
  CountRowsAndColumns(1);
  ComputeProducts(1);
  for (int k = 1; k <= size; ++k) {
    SparseElement* pivot = SelectPivot(k);
    if (!pivot) FailAtStep(k);
    if (pivot) {
      BringPivotToStep(pivot, k);
      if (complex)
        EliminateComplex(pivot);
      else
        EliminateReal(pivot);
    }
    if (error > 100) return error;
    UpdateCounts();
  }
  return 0;
}

int SparseMatrix::Factor() {
  SyncElements();
  if (needsOrdering || !workVectorsReady) return OrderAndFactor(0, 0);
  if (!compactReady && !BuildCompact()) return error;
  if (!columnModesChosen) {
    ChooseColumnModes();
    if (!columnModesChosen) return error;
  }
  return complex ? FactorComplex() : FactorReal();
}

void SparseMatrix::FreeCompact() {
  SyncElements();
  DropSchedule();
  std::free(compactBlock);
  compactBlock = nullptr;
  colStart = colDiag = colRows = valueSlot = rowStart = rowCols = rowSlot = rowNext = nullptr;
  lowerPlain = upperPlain = nullptr;
  colValues = rowValues = nullptr;
  valuesWidth = 0;
  compactReady = 0;
}

namespace {
template <typename T>
T* At(void* block, std::size_t offset) {
  return reinterpret_cast<T*>(static_cast<char*>(block) + offset);
}

// Points the matrix's compact arrays into block b, laid out as l, with
// width doubles per value.
void PointIntoCompact(SparseMatrix* m, void* b, const CompactLayout& l, int width) {
  m->compactBlock = b;
  m->colStart = At<std::int32_t>(b, l.colStart);
  m->colDiag = At<std::int32_t>(b, l.colDiag);
  m->rowStart = At<std::int32_t>(b, l.rowStart);
  m->rowSlot = At<std::int32_t>(b, l.rowSlot);
  m->rowNext = At<std::int32_t>(b, l.rowNext);
  m->colRows = At<std::int32_t>(b, l.colRows);
  m->valueSlot = At<std::int32_t>(b, l.valueSlot);
  m->rowCols = At<std::int32_t>(b, l.rowCols);
  m->lowerPlain = At<std::uint8_t>(b, l.lowerPlain);
  m->upperPlain = At<std::uint8_t>(b, l.upperPlain);
  m->colValues = At<double>(b, l.colValues);
  m->rowValues = At<double>(b, l.rowValues);
  m->valuesWidth = width;
}

}  // namespace

bool SparseMatrix::AllocateCompact(std::size_t entries, std::size_t upper, int width, void* block) {
  FreeCompact();
  const CompactLayout l = LayOutCompact(size, entries, upper, width);
  void* b = block ? MyRealloc(block, l.total) : MyMalloc(l.total);
  if (!b) {
    std::free(block);
    error = kErrOutOfMemory;
    return false;
  }
  PointIntoCompact(this, b, l, width);
  // Nothing counts as plain until factors have been looked at.
  const std::size_t n2 = static_cast<std::size_t>(size) + 2;
  std::fill(lowerPlain, lowerPlain + n2, std::uint8_t{0});
  std::fill(upperPlain, upperPlain + n2, std::uint8_t{0});
  return true;
}

// The finish of an ordering that went through every step, from the line
// arrays. Every row's array then holds every entry of its row: active
// those right of the diagonal and the diagonal, marked those that left with
// their column. A walk of the rows from the last position up places every
// entry of a column in row order and links each column's list, with no
// sort of the records and no read of the columns. Its writes before the
// values' arrays lie below the rows' shares of the block, which the walk
// reads; a block too small for them grows first (*blockAt and *bytesAt
// say where it went). 1 when done; 0 when not taken (the arrays disagree
// with the records, or no memory to grow the block or move rows), with
// nothing changed; -1 without memory (the block is freed, the lists are
// linked). Both 1 and -1 give the line index back (lineIndex is null).
int SparseMatrix::FinishFromLines(void** blockAt, std::size_t* bytesAt) {
  const int n = size;
  SparseLineIndex* x = lineIndex;
  const int width = complex ? 2 : 1;
  const CompactLayout front = LayOutCompact(n, 0, 0, width);
  // Every entry is the diagonal of a step, or was right of it (in the
  // step's row count) or below it (in its column count); every row's array
  // holds every entry of its row (counted in the same walk).
  SparseLine* rows = x->rows;
  std::size_t count = static_cast<std::size_t>(n);
  std::size_t upper = 0;
  std::size_t rowEntries = 0;
  for (int i = 1; i <= n; ++i) {
    upper += static_cast<std::size_t>(markowitzRow[i]);
    count += static_cast<std::size_t>(markowitzCol[i]);
    rowEntries += static_cast<std::size_t>(rows[i].count);
  }
  count += upper;
  if (count != static_cast<std::size_t>(elementCount) + static_cast<std::size_t>(fillinCount) ||
      rowEntries != count || (n > 0 && !x->aboveCount))
    return 0;
  // The rows' shares in the block that lie below the end of colRows (a
  // matrix that fills in much) move to a scratch block of their own first.
  // A mesh of a hundred thousand nodes ends with some fifteen entries for
  // every one it started with, more than its whole block holds: the block
  // grows, the rows' shares in it going along.
  void* block = *blockAt;
  std::size_t blockBytes = *bytesAt;
  const std::size_t needed = front.colRows + count * sizeof(std::int32_t);
  if (needed > blockBytes) {
    const auto was = reinterpret_cast<std::uintptr_t>(block);
    void* grown = MyRealloc(block, needed);
    if (!grown) return 0;
    for (int r = 1; r <= n; ++r) {
      if (rows[r].own) continue;
      const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(rows[r].slots) - was;
      rows[r].slots = reinterpret_cast<SparseSlot*>(static_cast<char*>(grown) + at);
    }
    *blockAt = block = grown;
    *bytesAt = blockBytes = needed;
  }
  char* b = static_cast<char*>(block);
  std::size_t moveFrom = blockBytes;
  std::size_t moveTo = 0;
  for (int r = 1; r <= n; ++r) {
    if (rows[r].own != kInShare) continue;
    const auto at = static_cast<std::size_t>(reinterpret_cast<char*>(rows[r].slots) - b);
    if (at >= needed) break;  // the shares lie in the order of the rows
    moveFrom = std::min(moveFrom, at);
    moveTo = at + static_cast<std::size_t>(rows[r].capacity) * sizeof(SparseSlot);
  }
  char* moved = nullptr;
  if (moveTo > moveFrom) {
    moved = static_cast<char*>(MyMalloc(moveTo - moveFrom));
    if (!moved) return 0;
    std::memcpy(moved, b + moveFrom, moveTo - moveFrom);
    for (int r = 1; r <= n; ++r) {
      if (rows[r].own != kInShare) continue;
      const auto at = static_cast<std::size_t>(reinterpret_cast<char*>(rows[r].slots) - b);
      if (at >= moveTo) break;
      rows[r].slots = reinterpret_cast<SparseSlot*>(moved + (at - moveFrom));
    }
  }
  // Only the walks below read the moved rows.
  struct FreeMoved {
    char* block;
    ~FreeMoved() { std::free(block); }
  } freeMoved{moved};
  // The end of every column in column order (the entries of the columns up
  // to it): a column holds its entries right of the steps before it, its
  // diagonal and its entries below.
  const std::int32_t* colPos = x->colPos;
  const std::int32_t* colAt = x->colAt;
  const std::int32_t* aboveCount = x->aboveCount;
  auto* starts = reinterpret_cast<std::int32_t*>(b + front.colStart);
  SparseElement** first = firstInCol;
  first[0] = nullptr;
  starts[0] = 0;
  std::int32_t end = 0;
  for (int c = 1; c <= n; ++c) {
    end += aboveCount[colAt[c]] + 1 + markowitzCol[c];
    starts[c] = end;
    first[c] = nullptr;
  }
  if (static_cast<std::size_t>(end) != count) return 0;
  starts[n + 1] = end;
  // Every column is filled from its end, the rows taken from the last up,
  // which leaves starts[c] at the start of column c; each record keeps its
  // entry's place in column order in its row until the records are read
  // in their order.
  auto* rowOf = reinterpret_cast<std::int32_t*>(b + front.colRows);
  const std::int32_t* rowAt = x->rowAt;
  for (int r = n; r >= 1; --r) {
    const SparseSlot* slots = rows[rowAt[r]].slots;
    const std::int32_t used = rows[rowAt[r]].count;
    for (std::int32_t i = 0; i < used; ++i) {
      const int c = colPos[slots[i].pos];
      const std::int32_t p = --starts[c];
      rowOf[p] = r;
      SparseElement* e = ElementInRow(slots[i]);
      e->nextInCol = first[c];
      first[c] = e;
      e->row = p;
      e->col = c;
    }
  }
  // Nothing reads the lines from here on: they go back before the block
  // grows to the factors' size, which would else be taken on top of them
  // at the ordering's peak.
  FreeLineIndex(x);
  lineIndex = nullptr;
  std::free(moved);
  freeMoved.block = nullptr;
  FreeCompact();
  const CompactLayout l = LayOutCompact(n, count, upper, width);
  void* grown = MyRealloc(block, l.total);
  if (!grown) {
    ForEachRecord([rowOf](SparseElement& e) { e.row = rowOf[e.row]; });
    std::free(block);
    error = kErrOutOfMemory;
    return -1;
  }
  PointIntoCompact(this, grown, l, width);
  std::int32_t k = 0;
  if (complex) {
    auto* pairs = reinterpret_cast<SparseComplex*>(colValues);
    ForEachRecord([&](SparseElement& e) {
      const std::int32_t p = e.row;
      e.row = colRows[p];
      valueSlot[k++] = p;
      pairs[p] = {e.re, e.im};
    });
  } else {
    ForEachRecord([&](SparseElement& e) {
      const std::int32_t p = e.row;
      e.row = colRows[p];
      valueSlot[k++] = p;
      colValues[p] = e.re;
    });
  }
  valuesComplex = complex ? 1 : 0;
  FinishUpperRows();
  return 1;
}

// The entries right of the diagonal by row with their factors, after a
// whole ordering (the columns in colStart, colRows and colValues): a pass
// over the columns in order leaves every row sorted by column. The step
// counts give every row's length and the place of every diagonal: the
// entries of column c below its diagonal are those its step eliminated.
// For real factors it also marks the plain rows and columns.
void SparseMatrix::FinishUpperRows() {
  DropSchedule();
  const int n = size;
  // rowStart[r + 1] is the next free slot of row r until the pass is done,
  // and then the start of row r + 1. A row of real factors is plain until
  // one of its factors is not above the limit; complex factors mark none.
  const std::uint8_t plain = valuesComplex ? 0 : 1;
  rowStart[1] = 0;
  std::int32_t at = 0;
  for (int r = 1; r <= n; ++r) {
    rowStart[r + 1] = at;
    at += markowitzRow[r];
    upperPlain[r] = plain;
    lowerPlain[r] = 0;
  }
  upperPlain[0] = upperPlain[n + 1] = lowerPlain[0] = lowerPlain[n + 1] = 0;
  if (valuesComplex) {
    const auto* v = reinterpret_cast<const SparseComplex*>(colValues);
    auto* u = reinterpret_cast<SparseComplex*>(rowValues);
    for (int c = 1; c <= n; ++c) {
      const std::int32_t d = colStart[c + 1] - 1 - markowitzCol[c];
      colDiag[c] = d;
      for (std::int32_t q = colStart[c]; q < d; ++q) {
        const std::int32_t p = rowStart[colRows[q] + 1]++;
        rowCols[p] = c;
        u[p] = v[q];
      }
    }
  } else {
    const double* v = colValues;
    double* u = rowValues;
    for (int c = 1; c <= n; ++c) {
      const std::int32_t d = colStart[c + 1] - 1 - markowitzCol[c];
      colDiag[c] = d;
      for (std::int32_t q = colStart[c]; q < d; ++q) {
        const int r = colRows[q];
        const std::int32_t p = rowStart[r + 1]++;
        rowCols[p] = c;
        u[p] = v[q];
        if (!(std::fabs(v[q]) > kTiny)) upperPlain[r] = 0;
      }
      std::uint8_t level = 2;
      for (std::int32_t q = d + 1; q < colStart[c + 1]; ++q) level = std::min(level, PlainLevel(v[q]));
      lowerPlain[c] = level;
    }
  }
  compactReady = 1;
}

void SparseMatrix::BuildUpperRows() {
  DropSchedule();
  const int n = size;
  // The entries right of the diagonal by row: a count per row, then a pass
  // over the columns in order leaves every row sorted by column.
  std::int32_t* next = rowSlot;  // scratch: the next free slot of every row
  for (int r = 0; r <= n + 1; ++r) next[r] = 0;
  for (int c = 1; c <= n; ++c)
    for (std::int32_t q = colStart[c]; q < colStart[c + 1] && colRows[q] < c; ++q) ++next[colRows[q]];
  std::int32_t upper = 0;
  for (int r = 1; r <= n; ++r) {
    rowStart[r] = upper;
    upper += next[r];
  }
  rowStart[n + 1] = upper;
  for (int r = 1; r <= n; ++r) next[r] = rowStart[r];
  for (int c = 1; c <= n; ++c)
    for (std::int32_t q = colStart[c]; q < colStart[c + 1] && colRows[q] < c; ++q)
      rowCols[next[colRows[q]]++] = c;
  compactReady = 1;
}

bool SparseMatrix::BuildCompact() {
  const int n = size;
  std::size_t count = 0;
  std::size_t upper = 0;
  for (int c = 1; c <= n; ++c)
    for (const SparseElement* e = firstInCol[c]; e; e = e->nextInCol) {
      ++count;
      if (e->row < c) ++upper;
    }
  if (!AllocateCompact(count, upper, complex ? 2 : 1)) return false;
  std::int32_t p = 0;
  for (int c = 1; c <= n; ++c) {
    colStart[c] = p;
    colDiag[c] = -1;
    for (SparseElement* e = firstInCol[c]; e; e = e->nextInCol, ++p) {
      if (e == diag[c]) colDiag[c] = p;
      colRows[p] = e->row;
    }
  }
  colStart[n + 1] = p;
  // Every record in the pools' used parts is in the structure, at the
  // (row, column) it carries; columns are sorted by row.
  std::int32_t k = 0;
  bool mapped = true;
  ForEachRecord([&](SparseElement& e) {
    const std::int32_t* first = colRows + colStart[e.col];
    const std::int32_t* last = colRows + colStart[e.col + 1];
    const std::int32_t* at = std::lower_bound(first, last, e.row);
    if (at == last || *at != e.row || k == p) {
      mapped = false;
      return;
    }
    valueSlot[k++] = static_cast<std::int32_t>(at - colRows);
  });
  if (!mapped || k != p) {
    // Cannot happen while the pools and the lists agree; a fresh ordering
    // rebuilds both.
    FreeCompact();
    needsOrdering = 1;
    error = kErrSingularMatrix;
    return false;
  }
  BuildUpperRows();
  return true;
}

// The values live in colValues, in column order, so that the columns read
// again and again are read from contiguous memory. A wider value type
// extends the compact block, where the values lie last.
bool SparseMatrix::AllocateValues(int width) {
  if (!compactBlock) return false;
  if (valuesWidth >= width) return true;
  const std::size_t entries = static_cast<std::size_t>(colStart[size + 1]);
  const std::size_t upper = static_cast<std::size_t>(rowStart[size + 1]);
  const CompactLayout l = LayOutCompact(size, entries, upper, width);
  void* b = MyRealloc(compactBlock, l.total);
  if (!b) {
    error = kErrOutOfMemory;
    return false;
  }
  PointIntoCompact(this, b, l, width);
  return true;
}

std::uint8_t SparseMatrix::LowerColumnPlain(int k) const {
  std::uint8_t level = 2;
  for (std::int32_t p = colDiag[k] + 1, end = colStart[k + 1]; p < end; ++p)
    level = std::min(level, PlainLevel(colValues[p]));
  return level;
}

void SparseMatrix::GatherValues(bool withImaginary) {
  const std::int32_t* slot = valueSlot;
  valuesComplex = withImaginary ? 1 : 0;
  // Fill-ins a clear left alone are zeros (the part a real clear kept is
  // not read).
  const bool zeroFillins = fillinsToClear == 2 || (fillinsToClear == 1 && !withImaginary);
  const std::int32_t* fillinSlots = slot + elementCount;
  const std::int32_t* end = slot + colStart[size + 1];
  if (withImaginary) {
    auto* c = reinterpret_cast<SparseComplex*>(colValues);
    auto gather = [&c, &slot](const SparseElement& e) { c[*slot++] = {e.re, e.im}; };
    ForEachElementRecord(gather);
    if (zeroFillins) {
      for (const std::int32_t* k = fillinSlots; k < end; ++k) c[*k] = {0.0, 0.0};
    } else {
      if (fillinsToClear) ClearFillins();  // the imaginary parts were kept
      ForEachFillinRecord(gather);
    }
  } else {
    double* v = colValues;
    auto gather = [&v, &slot](const SparseElement& e) { v[*slot++] = e.re; };
    ForEachElementRecord(gather);
    if (zeroFillins) {
      for (const std::int32_t* k = fillinSlots; k < end; ++k) v[*k] = 0.0;
    } else {
      ForEachFillinRecord(gather);
    }
  }
}

void SparseMatrix::ClearFillins() {
  if (!fillinsToClear) return;
  if (fillinsToClear == 2)
    ForEachFillinRecord([](SparseElement& e) { e.re = e.im = 0; });
  else
    ForEachFillinRecord([](SparseElement& e) { e.re = 0; });
  fillinsToClear = 0;
}

void SparseMatrix::BringRecordsUpToDate() {
  SyncElements();
  ClearFillins();
}

bool SparseMatrix::IsFillin(const SparseElement* e) {
  // The fill-in blocks by address, made again when blocks were added.
  if (fillinBlocksSorted != fillinBlockCount) {
    std::free(fillinBlocksByAddress);
    fillinBlocksByAddress = static_cast<SparseFillinBlock*>(MyMalloc(
        std::max<std::size_t>(static_cast<std::size_t>(fillinBlockCount), 1) * sizeof(SparseFillinBlock)));
    fillinBlocksSorted = 0;
    if (!fillinBlocksByAddress) return true;  // taken for one: only slower
    std::int32_t count = 0;
    for (const SparseFillinBlock* b = firstFillinBlock; b && count < fillinBlockCount; b = b->next)
      fillinBlocksByAddress[count++] = *b;
    std::sort(fillinBlocksByAddress, fillinBlocksByAddress + count,
              [](const SparseFillinBlock& x, const SparseFillinBlock& y) {
                return std::less<const SparseElement*>()(x.first, y.first);
              });
    fillinBlocksSorted = count;
  }
  const SparseFillinBlock* begin = fillinBlocksByAddress;
  const SparseFillinBlock* end = begin + fillinBlocksSorted;
  const SparseFillinBlock* after =
      std::upper_bound(begin, end, e, [](const SparseElement* x, const SparseFillinBlock& b) {
        return std::less<const SparseElement*>()(x, b.first);
      });
  if (after == begin) return false;
  const SparseFillinBlock& b = after[-1];
  return !std::less<const SparseElement*>()(e, b.first) &&
         std::less<const SparseElement*>()(e, b.first + b.count);
}

void SparseMatrix::NoteHandedOut(const SparseElement* e) {
  if (!fillinHandedOut && fillinBlockCount > 0 && IsFillin(e)) fillinHandedOut = 1;
}

void SparseMatrix::ScatterValues(bool withImaginary) {
  const std::int32_t* slot = valueSlot;
  if (withImaginary) {
    const auto* c = reinterpret_cast<const SparseComplex*>(colValues);
    ForEachRecord([&c, &slot](SparseElement& e) {
      e.re = c[*slot].re;
      e.im = c[*slot++].im;
    });
  } else {
    const double* v = colValues;
    ForEachRecord([&v, &slot](SparseElement& e) { e.re = v[*slot++]; });
  }
}

void SparseMatrix::SyncElements() {
  if (!factorsInValuesOnly) return;
  factorsInValuesOnly = 0;
  if (!colValues || !valueSlot) return;
  ClearFillins();  // what a real copy leaves (the imaginary parts) must read zero
  ScatterValues(valuesComplex != 0);
}

// A refactorisation gathers the loaded values into colValues and leaves the
// factors there (also after a failure, partly eliminated as ever): the
// element records are brought up to date only when the solver reads them
// again.
int SparseMatrix::FactorReal() {
  const int n = size;
  if (n >= 1) {
    SparseElement* first = diag[1];
    if (!first || IsZeroOrNaN(first->re)) return FailAtStep(1);
  }
  if (!AllocateValues(1)) return error;
  GatherValues(false);
  factorsInValuesOnly = 1;
  double* v = colValues;
  if (scheduleState == 0) MakeSchedule();
  const int code = scheduleState == 1 ? FactorRealScheduled()
                                      : FactorRealWith([v](std::int32_t p) -> double& { return v[p]; });
  if (code != 0) {
    // The columns not reached keep the values of the last factorisation:
    // none counts as plain.
    std::fill(lowerPlain, lowerPlain + size + 2, std::uint8_t{0});
    std::fill(upperPlain, upperPlain + size + 2, std::uint8_t{0});
    return code;
  }
  factored = 1;
  error = 0;
  return 0;
}

template <typename Value>
int SparseMatrix::FactorRealWith(Value value) {
  const int n = size;
  const std::int32_t* rows = colRows;
  const std::int32_t* dpos = colDiag;
  const std::int32_t* start = colStart;
  // Every factor right of the diagonal is final once its column is done
  // with it: it goes to its row's copy at once, and a row is plain until
  // one of its factors is not above the limit.
  std::int32_t* next = rowNext;
  double* u = rowValues;
  for (int r = 1; r <= n; ++r) {
    next[r] = rowStart[r];
    upperPlain[r] = 1;
  }
  auto toRow = [next, u, this](int r, double x) {
    u[next[r]++] = x;
    if (!(std::fabs(x) > kTiny)) upperPlain[r] = 0;
  };
  if (n >= 1) {
    value(dpos[1]) = 1.0 / value(dpos[1]);
    lowerPlain[1] = LowerColumnPlain(1);
  }
  for (int k = 2; k <= n; ++k) {
    if (!diag[k]) return FailAtStep(k);
    const int begin = start[k];
    const int dk = dpos[k];
    const int end = start[k + 1];
    double pivot;
    if (doRealDirect[k]) {
      // Dense scatter of the column, updated by every earlier column it
      // names above the diagonal, then gathered back. The work vector's
      // pairs serve as plain doubles: half the memory to touch.
      double* w = reinterpret_cast<double*>(intermediate);
      for (int p = begin; p < end; ++p) w[rows[p]] = value(p);
      for (int p = begin; p < dk; ++p) {
        const int r = rows[p];
        const double m = w[r] * value(dpos[r]);
        value(p) = m;
        toRow(r, m);
        if (!(std::fabs(m) > kTiny)) continue;
        if (lowerPlain[r]) {  // every l passes the test below
          for (int q = dpos[r] + 1, qend = start[r + 1]; q < qend; ++q) w[rows[q]] -= m * value(q);
          continue;
        }
        for (int q = dpos[r] + 1, qend = start[r + 1]; q < qend; ++q) {
          const double l = value(q);
          if (std::fabs(l) > kTiny) w[rows[q]] -= m * l;
        }
      }
      std::uint8_t plain = 2;  // every l strictly between the magnitude limits
      for (int p = dk + 1; p < end; ++p) {
        const double l = w[rows[p]];
        value(p) = l;
        plain = std::min(plain, PlainLevel(l));
      }
      lowerPlain[k] = plain;
      pivot = w[k];
    } else {
      // Indirect: a table of the column's entries by row.
      std::int32_t* at = rowSlot;
      for (int p = begin; p < end; ++p) at[rows[p]] = p;
      for (int p = begin; p < dk; ++p) {
        const int r = rows[p];
        const double dr = value(dpos[r]);
        double m = 0;
        if (std::fabs(dr) > kTiny && std::fabs(value(p)) > kTiny) {
          value(p) *= dr;
          m = value(p);
        } else {
          value(p) = 0;
        }
        toRow(r, value(p));
        if (lowerPlain[r] == 2) {  // every l is its own limited value
          for (int q = dpos[r] + 1, qend = start[r + 1]; q < qend; ++q) value(at[rows[q]]) -= value(q) * m;
          continue;
        }
        for (int q = dpos[r] + 1, qend = start[r + 1]; q < qend; ++q)
          value(at[rows[q]]) -= Limited(value(q)) * m;
      }
      pivot = value(dk);
      std::uint8_t plain = 2;
      for (int p = dk + 1; p < end; ++p) plain = std::min(plain, PlainLevel(value(p)));
      lowerPlain[k] = plain;
    }
    if (IsZeroOrNaN(pivot)) return FailAtStep(k);
    value(dk) = 1.0 / pivot;
  }
  return 0;
}

void SparseMatrix::DropSchedule() {
  std::free(updateSteps);
  updateSteps = nullptr;
  updateTargets = nullptr;
  scheduleState = 0;
}

// Updates beyond this many per entry of the matrix are not scheduled: a
// matrix with much fill-in (a large mesh) would hold several times its own
// size in addresses, and is refactored rarely.
constexpr std::size_t kScheduledUpdatesPerEntry = 2;

bool SparseMatrix::MakeSchedule() {
  DropSchedule();
  scheduleState = -1;
  const int n = size;
  if (n < 1 || !compactReady) return false;
  const std::int32_t* rows = colRows;
  const std::int32_t* dpos = colDiag;
  const std::int32_t* start = colStart;
  std::size_t upper = 0;
  std::size_t updates = 0;
  for (int k = 1; k <= n; ++k)
    if (dpos[k] < start[k] || dpos[k] >= start[k + 1]) return false;  // a column without its diagonal
  for (int k = 1; k <= n; ++k)
    for (std::int32_t p = start[k]; p < dpos[k]; ++p) {
      const int r = rows[p];
      if (r < 1 || r > n) return false;
      ++upper;
      updates += static_cast<std::size_t>(start[r + 1] - dpos[r] - 1);
    }
  const std::size_t entries = static_cast<std::size_t>(start[n + 1]);
  if (upper != static_cast<std::size_t>(rowStart[n + 1]) || updates > kScheduledUpdatesPerEntry * entries)
    return false;
  // The steps first (their alignment), then the targets.
  const std::size_t bytes = upper * sizeof(SparseUpdateStep) + updates * sizeof(std::int32_t);
  auto* block = static_cast<SparseUpdateStep*>(MyMalloc(std::max<std::size_t>(bytes, 1)));
  if (!block) return false;  // only slower
  SparseUpdateStep* step = block;
  auto* const targets = reinterpret_cast<std::int32_t*>(block + upper);
  std::int32_t* target = targets;
  // Every row's copy fills in column order; every update's target is the
  // entry of its row in the column being factored, which a complete
  // structure has (else the tables would be the way).
  std::int32_t* next = rowNext;
  std::int32_t* at = rowSlot;
  for (int r = 1; r <= n; ++r) next[r] = rowStart[r];
  for (int k = 1; k <= n; ++k) {
    const std::int32_t begin = start[k];
    const std::int32_t end = start[k + 1];
    for (std::int32_t p = begin; p < end; ++p) at[rows[p]] = p;
    for (std::int32_t p = begin; p < dpos[k]; ++p) {
      const int r = rows[p];
      bool found = next[r] < rowStart[r + 1];
      *step++ = {dpos[r], start[r + 1] - dpos[r] - 1, r, next[r]++};
      for (std::int32_t q = dpos[r] + 1, qend = start[r + 1]; found && q < qend; ++q) {
        const int row = rows[q];
        const std::int32_t t = row >= 1 && row <= n ? at[row] : -1;
        found = t >= begin && t < end && rows[t] == row;
        *target++ = t;
      }
      if (!found) {
        std::free(block);
        return false;
      }
    }
  }
  updateSteps = block;
  updateTargets = targets;
  scheduleState = 1;
  return true;
}

// FactorRealWith's operations, with every column updated in place: the
// direct columns' dense work vector and the indirect columns' table of
// rows give way to the schedule's targets, which are the same entries, and
// each factor's row, pivot and pivot column come from its step instead of
// the structure's arrays.
int SparseMatrix::FactorRealScheduled() {
  const int n = size;
  double* v = colValues;
  double* u = rowValues;
  const std::int32_t* dpos = colDiag;
  const std::int32_t* start = colStart;
  const SparseUpdateStep* step = updateSteps;
  const std::int32_t* target = updateTargets;
  // The marks are bytes, which may alias anything: through locals, storing
  // one does not make every member be read again.
  SparseElement* const* const pivots = diag;
  const std::uint8_t* const direct = doRealDirect;
  std::uint8_t* const lowerMarks = lowerPlain;
  std::uint8_t* const upperMarks = upperPlain;
  std::fill(upperMarks + 1, upperMarks + n + 1, std::uint8_t{1});
  v[dpos[1]] = 1.0 / v[dpos[1]];
  lowerMarks[1] = LowerColumnPlain(1);
  for (int k = 2; k <= n; ++k) {
    if (!pivots[k]) return FailAtStep(k);
    const int begin = start[k];
    const int dk = dpos[k];
    const int end = start[k + 1];
    if (direct[k]) {
      for (int p = begin; p < dk; ++p, ++step) {
        const SparseUpdateStep s = *step;
        const double m = v[p] * v[s.pivotAt];
        v[p] = m;
        u[s.rowSlot] = m;
        const double* l = v + s.pivotAt + 1;
        const std::int32_t* t = target;
        target += s.count;
        if (!(std::fabs(m) > kTiny)) {
          upperMarks[s.row] = 0;
          continue;
        }
        if (lowerMarks[s.row]) {  // every l passes the test below
          for (std::int32_t q = 0; q < s.count; ++q) v[t[q]] -= m * l[q];
          continue;
        }
        for (std::int32_t q = 0; q < s.count; ++q) {
          if (std::fabs(l[q]) > kTiny) v[t[q]] -= m * l[q];
        }
      }
    } else {
      for (int p = begin; p < dk; ++p, ++step) {
        const SparseUpdateStep s = *step;
        const double dr = v[s.pivotAt];
        const double c = v[p];
        double m = 0;
        if (std::fabs(dr) > kTiny && std::fabs(c) > kTiny) m = c * dr;
        v[p] = m;
        u[s.rowSlot] = m;
        if (!(std::fabs(m) > kTiny)) upperMarks[s.row] = 0;
        const double* l = v + s.pivotAt + 1;
        const std::int32_t* t = target;
        target += s.count;
        if (lowerMarks[s.row] == 2) {  // every l is its own limited value
          for (std::int32_t q = 0; q < s.count; ++q) v[t[q]] -= l[q] * m;
          continue;
        }
        for (std::int32_t q = 0; q < s.count; ++q) v[t[q]] -= Limited(l[q]) * m;
      }
    }
    std::uint8_t plain = 2;  // every l strictly between the magnitude limits
    for (int p = dk + 1; p < end; ++p) plain = std::min(plain, PlainLevel(v[p]));
    lowerMarks[k] = plain;
    const double pivot = v[dk];
    if (IsZeroOrNaN(pivot)) return FailAtStep(k);
    v[dk] = 1.0 / pivot;
  }
  return 0;
}

int SparseMatrix::FactorComplex() {
  if (!EnsureComplexModes() || !EnsureIntermediate(true)) return error;
  const int n = size;
  if (n >= 1) {
    SparseElement* first = diag[1];
    if (!first || (std::fabs(first->re) + std::fabs(first->im)) == 0 || std::isnan(first->re) ||
        std::isnan(first->im))
      return FailAtStep(1);
  }
  if (!AllocateValues(2)) return error;
  GatherValues(true);
  factorsInValuesOnly = 1;
  const int code = FactorComplexValues();
  if (code != 0) return code;
  factored = 1;
  error = 0;
  return 0;
}

int SparseMatrix::FactorComplexValues() {
  auto failed = [](const SparseComplex& p) {
    return (std::fabs(p.re) + std::fabs(p.im)) == 0 || std::isnan(p.re) || std::isnan(p.im);
  };
  const int n = size;
  auto* v = reinterpret_cast<SparseComplex*>(colValues);
  const std::int32_t* rows = colRows;
  const std::int32_t* dpos = colDiag;
  const std::int32_t* start = colStart;
  // Every factor right of the diagonal goes to its row's copy as soon as
  // it is final.
  std::int32_t* next = rowNext;
  auto* u = reinterpret_cast<SparseComplex*>(rowValues);
  for (int r = 1; r <= n; ++r) next[r] = rowStart[r];
  if (n >= 1) {
    SparseComplex& first = v[dpos[1]];
    ComplexReciprocal(first.re, first.im, &first.re, &first.im);
  }
  for (int k = 2; k <= n; ++k) {
    if (!diag[k]) return FailAtStep(k);
    const int begin = start[k];
    const int dk = dpos[k];
    const int end = start[k + 1];
    SparseComplex pivot;
    if (doComplexDirect[k]) {
      SparseComplex* w = intermediate;
      for (int p = begin; p < end; ++p) w[rows[p]] = v[p];
      for (int p = begin; p < dk; ++p) {
        const int r = rows[p];
        const SparseComplex& d = v[dpos[r]];
        const SparseComplex m{w[r].re * d.re - w[r].im * d.im, w[r].re * d.im + w[r].im * d.re};
        v[p] = m;
        u[next[r]++] = m;
        for (int q = dpos[r] + 1, qend = start[r + 1]; q < qend; ++q) {
          const SparseComplex& l = v[q];
          SparseComplex& t = w[rows[q]];
          SubtractProduct(t.re, t.im, m.re, m.im, l.re, l.im);
        }
      }
      for (int p = dk + 1; p < end; ++p) v[p] = w[rows[p]];
      pivot = w[k];
    } else {
      std::int32_t* at = rowSlot;
      for (int p = begin; p < end; ++p) at[rows[p]] = p;
      for (int p = begin; p < dk; ++p) {
        SparseComplex& c = v[p];
        const int r = rows[p];
        const SparseComplex& d = v[dpos[r]];
        const double re = c.re * d.re - c.im * d.im;
        c.im = c.re * d.im + c.im * d.re;
        c.re = re;
        u[next[r]++] = c;
        for (int q = dpos[r] + 1, qend = start[r + 1]; q < qend; ++q) {
          const SparseComplex& l = v[q];
          SparseComplex& target = v[at[rows[q]]];
          SubtractProduct(target.re, target.im, c.re, c.im, l.re, l.im);
        }
      }
      pivot = v[dk];
    }
    if (failed(pivot)) return FailAtStep(k);
    ComplexReciprocal(pivot.re, pivot.im, &v[dk].re, &v[dk].im);
  }
  return 0;
}

int MatrixFactor(const MatrixContext* context, SparseMatrix* matrix, double conductance) {
  if (context && !context->refactor) return 0;
  if (!matrix) return SparseMatrix::Error(matrix);
  matrix->UseReal();
  if (context && context->diagonalGmin) matrix->AddToDiagonal(conductance);
  return matrix->Factor();
}

int MatrixFactorComplex(SparseMatrix* matrix) {
  if (!matrix) return SparseMatrix::Error(matrix);
  SparseMatrix::UseComplex(matrix);
  return matrix->Factor();
}

}  // namespace orvx

/*
 * Keeps saved curves in a store of buffers and moves that store to and from one little-endian
 * binary file. A read goes through header, version and record after record into a temporary
 * result, and the store is replaced from that result. A write builds the whole file image in
 * memory before it opens any file. ReadRecord and StoreBytes must agree on field order and widths,
 * because the records carry neither field names nor a total length. Saving a curve appends a
 * buffer, fills it and then names it; automatic saving does the same after making room within the
 * memory limit.
 */
#include "plots/plot2d/waveform_buffers.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

#include "core/errors/result_codes.h"
#include "core/files/bin_file.h"
#include "core/files/file_codes.h"
#include "core/folders/folders.h"
#include "circuit/file/circuit_file.h"
#include "core/report/report_message.h"

namespace orvx {
namespace {

constexpr int kUnsupportedVersion = 15009;  // "file of a version this program cannot read"

// Compares byte by byte, so a multi-byte character matches only when its bytes do. The casts to
// unsigned char matter because std::tolower is undefined for negative char values.
bool SameTextNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Text of nothing but white space leaves both indices at the end, which gives an empty string.
std::string Trimmed(const std::string& text) {
  std::size_t first = 0, last = text.size();
  while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
  while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
  return text.substr(first, last - first);
}

// A counted string holds at most 32767 bytes; longer texts are cut there so
// the file never carries a length its reader refuses.
std::string Counted(std::string text) {
  if (text.size() > kMaxCountedString) text.resize(kMaxCountedString);
  return text;
}

// ---- little-endian fields

void PutBytes(std::vector<unsigned char>& out, std::uint64_t v, int n) {
  // Shifting puts the low byte first whatever the host's byte order: 258 in four bytes becomes 02
  // 01 00 00. n must not exceed 8, the width of v.
  for (int i = 0; i < n; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void PutDouble(std::vector<unsigned char>& out, double d) {
  std::uint64_t bits;
  std::memcpy(&bits, &d, 8);
  PutBytes(out, bits, 8);
}
void PutString(std::vector<unsigned char>& out, const std::string& text) {
  // The cut comes before the length is written, so the two length bytes match the bytes that
  // follow. No terminator is stored.
  const std::string s = Counted(text);
  PutBytes(out, s.size(), 2);
  out.insert(out.end(), s.begin(), s.end());
}

// The reader over the opened file: every field read checks the sticky
// status, and array sizes are checked against the bytes left so a damaged
// count never allocates more than the file holds.
struct FieldReader {
  CBinFile& file;
  // Whole file size, or 0 when it could not be determined; Left() then goes negative and the count
  // checks refuse the body.
  std::int64_t size;

  // Can be negative once the position is beyond the known size, so callers compare with it as a
  // signed number.
  std::int64_t Left() {
    const auto at = ftello(file.stream);
    return at < 0 ? 0 : size - at;
  }
  std::uint64_t Bytes(int n) {
    // Zeroed first, so a short read never mixes uninitialised bytes into the value. Only
    // file.status tells a failed read from a real zero.
    unsigned char b[8] = {};
    file.Read(b, static_cast<std::size_t>(n));
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(b[i]) << (8 * i);
    return v;
  }
  // The cast restores the sign: the bytes FF FF FF FF give -1.
  std::int32_t Int() { return static_cast<std::int32_t>(Bytes(4)); }
  double Double() {
    const std::uint64_t bits = Bytes(8);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
  }
  std::string String() {
    std::string text;
    file.ReadCString(text);
    return text;
  }
};

// Fills one buffer and leaves any failure in the file's status; the caller must drop the buffer in
// that case, as it may be half filled.
void ReadRecord(FieldReader& in, std::int32_t version, WaveformBuffer& b) {
  CBinFile& f = in.file;
  const std::int32_t n = in.Int();
  const std::int32_t hasImaginary = in.Int();
  if (f.status) return;
  // A real point takes 8 bytes for its x value and 16 for its pair; a complex one takes another 16
  // for the imaginary pair.
  const std::int64_t perPoint = hasImaginary ? 40 : 24;
  // The product is formed in 64 bits, since 200,000,000 points of 24 bytes come to 4.8 billion,
  // more than 32 bits hold. This test has to stand before the allocation.
  if (n < 0 || static_cast<std::int64_t>(n) * perPoint > in.Left()) {
    f.status = kEndOfData;  // a negative count, or more points than the file holds
    return;
  }
  if (int rc = b.AllocBufferArrays(n, hasImaginary != 0)) {
    f.status = rc;
    return;
  }
  // The arrays lie one after another, not interleaved by point. For a real buffer the imaginary
  // array is empty and its loop reads nothing.
  for (double& x : b.xValues) x = in.Double();
  // The order inside braces is guaranteed to run left to right, so the first double read becomes
  // the first member. Ordinary function arguments would not give that guarantee.
  for (BufferPoint& p : b.points) p = {in.Double(), in.Double()};
  for (BufferPoint& p : b.imaginary) p = {in.Double(), in.Double()};
  if (f.status) return;
  b.circuitName = Trimmed(in.String());
  b.name = Trimmed(in.String());
  b.xVariable = Trimmed(in.String());
  b.sourceExpression = Trimmed(in.String());
  // Older files have no titles here; reading them anyway would shift every later field.
  if (version > kWfbVersion10001) {
    b.xTitle = in.String();
    b.yTitle = in.String();
  }
  if (f.status) return;
  b.isProtected = in.Int();
  b.xMonotonic = in.Int();
  for (double& e : b.extents) e = in.Double();
  b.scaleModes[0] = in.Int();
  b.scaleModes[1] = in.Int();
  b.digital = in.Int();
  // The style block came in one version before the titles, so a file of version kWfbVersion10001
  // has this block but no titles. For older files the style keeps what the buffer started with.
  if (version > kWfbVersion10000) {
    b.style.textColor = static_cast<std::uint32_t>(in.Int());
    b.style.lineColor = static_cast<std::uint32_t>(in.Int());
    b.style.lineWidth = in.Int();
    b.style.linePattern = static_cast<std::uint8_t>(in.Int());
    // The value is dropped, but its four bytes must be consumed to keep the next field aligned
    // with the file.
    in.Int();  // reserved
    b.style.dataPointStyle = in.Int();
  }
  // Stands outside the version test because files of all accepted versions carry it.
  b.style.curveKind = in.Int();
  b.expressionFlags[0] = in.Bytes(8);
  b.expressionFlags[1] = in.Bytes(8);
  b.axisKind[0] = static_cast<char>(in.Bytes(1));
  b.axisKind[1] = static_cast<char>(in.Bytes(1));
  b.chartType = in.Int();
  b.savedTime = static_cast<std::int64_t>(in.Bytes(8));
  b.naturalRange[0] = in.Int();
  b.naturalRange[1] = in.Int();
  b.rangeLow[0] = in.Double();
  b.rangeLow[1] = in.Double();
  b.rangeHigh[0] = in.Double();
  b.rangeHigh[1] = in.Double();
}

struct ReadResult {
  int code = 0;  // 0, or the failing code of the body
  // When set, the limit and the switch may be incomplete and must not be copied to the store.
  bool headerOnly = false;
  std::uint64_t limit = 0;
  std::int32_t autoSave = 0;
  std::vector<WaveformBuffer> records;  // the complete ones
};

// One pass over the file; -1 in code for a silent return of `silent`.
int ReadPass(const std::string& path, bool retry, ReadResult& out, int* silent) {
  CBinFile file;
  if (file.OpenRead(path.c_str())) {
    *silent = kErrAlreadyReported;
    return -1;
  }
  // The error_code overload keeps a failed size query from throwing.
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  FieldReader in{file, ec ? 0 : static_cast<std::int64_t>(size)};
  std::int32_t version = 0;
  if (int rc = file.ReadHeader(kWaveformBufferTag, &version)) {
    file.Close();
    *silent = rc;
    return -1;
  }
  // Field positions depend on the version, so an unknown one is refused before any of the body is
  // read.
  if (version != kWfbVersion10000 && version != kWfbVersion10001 && version != kWfbVersion20000 &&
      version != kWfbVersionWritten) {
    file.Close();
    ReportMessage(nullptr, 0, "E", kUnsupportedVersion, path.c_str());
    *silent = kErrAlreadyReported;
    return -1;
  }
  // Files of version kWfbVersion20000 exist with an 8-byte and with a 4-byte limit and do not say
  // which. The first pass tries 8 bytes, the retry 4; the other versions have one fixed width.
  const bool wideLimit = version == kWfbVersionWritten || (version == kWfbVersion20000 && !retry);
  out.limit = in.Bytes(wideLimit ? 8 : 4);
  out.autoSave = in.Int();
  const std::int32_t count = in.Int();
  if (file.status) {
    // Ends inside the limit, the switch or the count: nothing to keep.
    file.Close();
    out.headerOnly = true;
    return version;
  }
  // A record starts with at least 8 bytes, its point count and its imaginary flag, so this is a
  // lower bound that rejects absurd counts early.
  if (count < 0 || static_cast<std::int64_t>(count) * 8 > in.Left()) {
    file.status = kEndOfData;
  } else {
    for (std::int32_t i = 0; i < count && !file.status; ++i) {
      WaveformBuffer b;
      ReadRecord(in, version, b);
      // Only a record read to its end is kept; the loop then stops at the first failure, with the
      // earlier records intact.
      if (!file.status) out.records.push_back(std::move(b));
    }
    // Catches a 4-byte limit that read without an error. With limit 100, switch 1, two records and
    // no points in the first, the wide pass takes 100 and 1 as the limit, 2 as the switch and 0 as
    // the count, yet bytes remain. The code set here makes the caller try again.
    if (!file.status && count == 0 && version == kWfbVersion20000 && !retry && in.Left() > 0)
      file.status = kEndOfData;  // written with the 4-byte limit
  }
  out.code = file.status;
  file.Close();
  return version;
}

}  // namespace

CurveStyle DefaultBufferStyle() { return CurveStyle{}; }

// Sets all arrays to n zeroed entries, a negative n counting as 0. When memory runs out it empties
// all of them, so their lengths never disagree, and returns a code instead of throwing.
int WaveformBuffer::AllocBufferArrays(std::int32_t n, bool withImaginary) {
  try {
    const auto count = static_cast<std::size_t>(std::max(0, n));
    xValues.assign(count, 0.0);
    points.assign(count, BufferPoint{});
    imaginary.assign(withImaginary ? count : 0, BufferPoint{});
    hasImaginary = withImaginary;
    return 0;
  } catch (const std::bad_alloc&) {
    xValues.clear();
    points.clear();
    imaginary.clear();
    hasImaginary = false;
    return kErrOutOfMemory;
  }
}

// A computed figure, not the real heap use: a fixed amount for the record plus a fixed amount for
// each point. Text lengths do not count.
std::uint64_t WaveformBuffer::AccountedBytes() const {
  return kBufferRecordBytes +
         static_cast<std::uint64_t>(PointCount()) * (hasImaginary ? kBufferComplexPointBytes : kBufferPointBytes);
}

// The one store shared by the overloads that take no store argument; it is built on the first
// call.
WaveformBufferStore& GetWaveformBuffers() {
  static WaveformBufferStore store;
  return store;
}

// Summed afresh at each call, so no running total has to follow additions and removals.
std::uint64_t WaveformBufferStore::TotalBufferBytes() const {
  std::uint64_t total = 0;
  for (const WaveformBuffer& b : buffers) total += b.AccountedBytes();
  return total;
}

// Returns the first match in list order, or -1. Names that differ only in letter case count as the
// same.
int WaveformBufferStore::FindBufferByName(const std::string& name) const {
  for (int i = 0; i < Count(); ++i)
    if (SameTextNoCase(buffers[static_cast<std::size_t>(i)].name, name)) return i;
  return -1;
}

// Gives the buffer the proposed name, altered where needed to differ from the other buffers'
// names. Returns true when the stored text changed, including a change of case alone; a bad index
// returns false.
bool WaveformBufferStore::SetBufferName(int index, const std::string& proposal) {
  if (index < 0 || index >= Count()) return false;
  std::string base = proposal;
  // BufferExpression puts the name between double quotes, so a double quote inside it would end
  // the text early.
  std::replace(base.begin(), base.end(), '"', '\'');
  base = Trimmed(base);
  WaveformBuffer& b = buffers[static_cast<std::size_t>(index)];
  const std::string old = std::move(b.name);
  b.name.clear();  // never collides with itself
  if (base.empty()) base = "Waveform";
  base = Counted(base);
  // A '#' and up to ten digits need 11 bytes, so 12 are kept free. The base is shortened only when
  // a suffix will be needed.
  if (base.size() > kMaxCountedString - 12) {
    // Room for the suffix within one counted string.
    if (FindBufferByName(base) != -1) base.resize(kMaxCountedString - 12);
  }
  std::string candidate = base;
  // With "V(1)" and "v(1)#1" already taken, the loop tries both and settles on "V(1)#2".
  for (int counter = 1; FindBufferByName(candidate) != -1; ++counter) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%c%d", '#', counter);
    candidate = base + suffix;
  }
  b.name = candidate;
  return b.name != old;
}

// Returns the new index. The vector may move its elements when it grows, so references to buffers
// taken earlier must not be used afterwards.
int WaveformBufferStore::AppendBuffer() {
  WaveformBuffer b;
  b.style = DefaultBufferStyle();
  buffers.push_back(std::move(b));
  return Count() - 1;
}

void WaveformBufferStore::RemoveBuffer(int index) { RemoveBuffers(index, 1); }

void WaveformBufferStore::RemoveBuffers(int first, int count) {
  // A range that does not fit entirely is ignored, not clipped. After a removal the later buffers
  // move down, so indices held elsewhere become stale.
  if (first < 0 || count <= 0 || first + count > Count()) return;
  buffers.erase(buffers.begin() + first, buffers.begin() + first + count);
}

void WaveformBufferStore::RemoveAllBuffers() { buffers.clear(); }

bool WaveformBufferStore::RemoveUnprotectedBuffers() {
  const auto before = buffers.size();
  std::erase_if(buffers, [](const WaveformBuffer& b) { return b.isProtected == 0; });
  return buffers.size() != before;
}

// Removes at most one buffer, the first unprotected one with the same pair of expressions. As new
// buffers go to the end, that is the earliest saved; the caller repeats the call while it needs
// more room.
bool WaveformBufferStore::RemoveSameCurveBuffer(const std::string& xExpression, const std::string& yExpression) {
  for (int i = 0; i < Count(); ++i) {
    const WaveformBuffer& b = buffers[static_cast<std::size_t>(i)];
    if (!b.isProtected && SameTextNoCase(b.xVariable, xExpression) && SameTextNoCase(b.sourceExpression, yExpression)) {
      // The removal ends the life of what b refers to, so the function returns at once instead of
      // going on with the loop.
      RemoveBuffer(i);
      return true;
    }
  }
  return false;
}

namespace {
std::string& BufferFolder() {
  static std::string folder;
  return folder;
}
}  // namespace

std::string WaveformBufferPath() {
  const std::string& folder = BufferFolder();
  // Without a folder set, the program folder is used. That path may be empty, which the callers
  // test for.
  if (folder.empty()) return ProgramFolderPath(kWaveformBufferFileName);
  return folder + (folder.back() == '/' ? "" : "/") + kWaveformBufferFileName;
}

void SetWaveformBufferFolder(const std::string& folder) { BufferFolder() = folder; }

// Makes at most two passes, the second only for version kWfbVersion20000 with the narrow limit. A
// damaged file still yields its complete records, along with the reported error.
int ReadWaveformBuffers(WaveformBufferStore& store, const std::string& path) {
  for (bool retry = false;; retry = true) {
    // Declared inside the loop so that records from a failed first pass do not mix with those of
    // the second.
    ReadResult result;
    int silent = 0;
    const int version = ReadPass(path, retry, result, &silent);
    // The store is left untouched when the file cannot be opened or its header or version is
    // refused.
    if (version < 0) return silent;
    if (result.headerOnly && version == kWfbVersion20000 && !retry) continue;
    // The buffers are emptied, while the store's limit and automatic-save switch keep their
    // present values.
    if (result.headerOnly) {
      store.buffers.clear();
      return 0;
    }
    if (result.code && version == kWfbVersion20000 && !retry) continue;
    store.buffers = std::move(result.records);
    store.memoryLimitMB = result.limit;
    store.autoSave = result.autoSave;
    if (result.code) {
      ReportMessage(nullptr, 0, "E", result.code, path.c_str());
      return kErrAlreadyReported;
    }
    return 0;
  }
}

int ReadWaveformBuffers() {
  const std::string path = WaveformBufferPath();
  return path.empty() ? kErrAlreadyReported : ReadWaveformBuffers(GetWaveformBuffers(), path);
}

namespace {

// Produces the body in the newest layout whatever version was read before, so the style, the
// titles and the 8-byte limit are always present.
std::vector<unsigned char> StoreBytes(const WaveformBufferStore& store) {
  std::vector<unsigned char> out;
  PutBytes(out, store.memoryLimitMB, 8);
  PutBytes(out, static_cast<std::uint32_t>(store.autoSave), 4);
  PutBytes(out, store.buffers.size(), 4);
  for (const WaveformBuffer& b : store.buffers) {
    const std::size_t n = b.points.size();
    // The reader expects as many imaginary pairs as points, so an array of another length is left
    // out and the flag written as 0.
    const bool imaginary = b.hasImaginary && b.imaginary.size() == n;
    PutBytes(out, n, 4);
    PutBytes(out, imaginary ? 1 : 0, 4);
    // Missing x values are filled with 0 to keep exactly n entries in the file.
    for (std::size_t i = 0; i < n; ++i) PutDouble(out, i < b.xValues.size() ? b.xValues[i] : 0.0);
    for (const BufferPoint& p : b.points) PutDouble(out, p.x), PutDouble(out, p.y);
    if (imaginary)
      for (const BufferPoint& p : b.imaginary) PutDouble(out, p.x), PutDouble(out, p.y);
    PutString(out, b.circuitName);
    PutString(out, b.name);
    PutString(out, b.xVariable);
    PutString(out, b.sourceExpression);
    PutString(out, b.xTitle);
    PutString(out, b.yTitle);
    PutBytes(out, static_cast<std::uint32_t>(b.isProtected), 4);
    PutBytes(out, static_cast<std::uint32_t>(b.xMonotonic), 4);
    for (double e : b.extents) PutDouble(out, e);
    PutBytes(out, static_cast<std::uint32_t>(b.scaleModes[0]), 4);
    PutBytes(out, static_cast<std::uint32_t>(b.scaleModes[1]), 4);
    PutBytes(out, static_cast<std::uint32_t>(b.digital), 4);
    PutBytes(out, b.style.textColor, 4);
    PutBytes(out, b.style.lineColor, 4);
    PutBytes(out, static_cast<std::uint32_t>(b.style.lineWidth), 4);
    PutBytes(out, b.style.linePattern, 4);
    // The reserved field that ReadRecord reads and drops.
    PutBytes(out, 0, 4);
    PutBytes(out, static_cast<std::uint32_t>(b.style.dataPointStyle), 4);
    PutBytes(out, static_cast<std::uint32_t>(b.style.curveKind), 4);
    PutBytes(out, b.expressionFlags[0], 8);
    PutBytes(out, b.expressionFlags[1], 8);
    PutBytes(out, static_cast<unsigned char>(b.axisKind[0]), 1);
    PutBytes(out, static_cast<unsigned char>(b.axisKind[1]), 1);
    PutBytes(out, static_cast<std::uint32_t>(b.chartType), 4);
    PutBytes(out, static_cast<std::uint64_t>(b.savedTime), 8);
    PutBytes(out, static_cast<std::uint32_t>(b.naturalRange[0]), 4);
    PutBytes(out, static_cast<std::uint32_t>(b.naturalRange[1]), 4);
    PutDouble(out, b.rangeLow[0]);
    PutDouble(out, b.rangeLow[1]);
    PutDouble(out, b.rangeHigh[0]);
    PutDouble(out, b.rangeHigh[1]);
  }
  return out;
}

}  // namespace

int WriteWaveformBuffers(const WaveformBufferStore& store, const std::string& path) {
  std::vector<unsigned char> bytes;
  try {
    // The header takes 24 bytes: 4 for the tag, 4 for the version, 12 for the program name padded
    // with zeros, and 4 zero bytes.
    bytes = {'W', 'F', 'B', 0};
    PutBytes(bytes, static_cast<std::uint32_t>(kWfbVersionWritten), 4);
    const char program[12] = "Orvane";
    bytes.insert(bytes.end(), program, program + sizeof program);
    PutBytes(bytes, 0, 4);
    const std::vector<unsigned char> body = StoreBytes(store);
    bytes.insert(bytes.end(), body.begin(), body.end());
  } catch (const std::bad_alloc&) {
    ReportMessage(nullptr, 0, "E", kErrOutOfMemory, path.c_str());
    return kErrAlreadyReported;
  }
  // The new file is written beside the old one and renamed over it in one
  // step; the old one is copied to the backup name first, so the name always
  // carries a whole file and a failed write leaves the old file.
  PendingFile pending;
  int rc = OpenPendingFile(path, pending);
  // A short write counts as a failure, for instance on a full disk.
  if (!rc && std::fwrite(bytes.data(), 1, bytes.size(), pending.stream) != bytes.size()) rc = kCloseOrWriteFailed;
  if (rc) {
    DiscardPendingFile(pending);
    ReportMessage(nullptr, 0, "E", rc, path.c_str());
    return kErrAlreadyReported;
  }
  std::error_code ec;
  // Must come before the commit, which replaces the file being copied. An error in the copy stays
  // in ec and does not stop the save.
  if (std::filesystem::is_regular_file(path, ec))
    std::filesystem::copy_file(path, BackupFileName(path), std::filesystem::copy_options::overwrite_existing, ec);
  rc = CommitPendingFile(pending);
  if (rc) {
    ReportMessage(nullptr, 0, "E", rc, path.c_str());
    return kErrAlreadyReported;
  }
  return 0;
}

int WriteWaveformBuffers() {
  // Without a program folder (a tool or test without folders) there is no file to keep.
  const std::string path = WaveformBufferPath();
  return path.empty() ? kErrAlreadyReported : WriteWaveformBuffers(GetWaveformBuffers(), path);
}

// Copies one curve into a new buffer at the end of the store. The memory limit is not checked
// here; callers have to do that first.
int SaveCurveToBuffer(WaveformBufferStore& store, const BufferCurveBranch& curve, std::int64_t now) {
  // The shorter array decides, so an unpaired value at the end is left out.
  const auto n = static_cast<std::int32_t>(std::min(curve.x.size(), curve.y.size()));
  // Counts as complex only when both imaginary arrays cover all n points; otherwise the curve is
  // stored as real.
  const bool complex =
      curve.complexData && curve.xImaginary.size() >= static_cast<std::size_t>(n) &&
      curve.yImaginary.size() >= static_cast<std::size_t>(n);
  const int index = store.AppendBuffer();
  WaveformBuffer& b = store.buffers[static_cast<std::size_t>(index)];
  if (int rc = b.AllocBufferArrays(n, complex)) {
    // Takes the empty buffer out again, so a failed save leaves the store as it was.
    store.RemoveBuffer(index);
    ReportMessage(nullptr, 0, "E", rc);
    return rc;
  }
  // A zero imaginary part keeps the sign of the real part: -3 and 0 give -3, while 3 and 4 give 5.
  auto magnitude = [](double re, double im) { return im == 0 ? re : std::hypot(re, im); };
  for (std::int32_t i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    double x = curve.x[k], y = curve.y[k];
    b.xValues[k] = k < curve.runValues.size() ? curve.runValues[k] : x;
    b.points[k] = {x, y};
    if (complex) {
      b.imaginary[k] = {curve.xImaginary[k], curve.yImaginary[k]};
      x = magnitude(x, curve.xImaginary[k]);
      y = magnitude(y, curve.yImaginary[k]);
    }
    if (i == 0) {
      // The first point starts the extents; starting from 0 would wrongly pull 0 into the range of
      // a curve lying between 5 and 9.
      b.extents[0] = b.extents[1] = x;
      b.extents[2] = b.extents[3] = y;
    } else {
      b.extents[0] = std::min(b.extents[0], x);
      b.extents[1] = std::max(b.extents[1], x);
      b.extents[2] = std::min(b.extents[2], y);
      b.extents[3] = std::max(b.extents[3], y);
    }
  }
  b.digital = curve.digital;
  // These two texts are what RemoveSameCurveBuffer later compares to recognise the same curve.
  b.xVariable = Counted(curve.xExpression);
  b.sourceExpression = Counted(curve.yExpression);
  b.xTitle = curve.xTitle.substr(0, 100);
  b.yTitle = curve.yTitle.substr(0, 100);
  b.xMonotonic = curve.steppedBack ? 0 : 1;
  b.style = curve.style;
  b.scaleModes[0] = curve.scaleModes[0];
  b.scaleModes[1] = curve.scaleModes[1];
  b.chartType = curve.plotKind;
  b.circuitName = Counted(curve.circuitName);
  b.savedTime = now;
  store.SetBufferName(index, curve.yExpression + " vs. " + curve.xExpression);
  // Axis 0 is x and axis 1 is y, so y finds its low and high in extents 2 and 3. A range given by
  // the run takes the place of the extents, and naturalRange records which of the two was used.
  for (int axis = 0; axis < 2; ++axis) {
    b.rangeLow[axis] = b.extents[2 * axis];
    b.rangeHigh[axis] = b.extents[2 * axis + 1];
    b.naturalRange[axis] = curve.runRange[axis] ? 1 : 0;
    if (curve.runRange[axis]) {
      b.rangeLow[axis] = curve.runLow[axis];
      b.rangeHigh[axis] = curve.runHigh[axis];
    }
    b.axisKind[axis] = curve.axisKind[axis];
    b.expressionFlags[axis] = curve.expressionFlags[axis];
  }
  return 0;
}

void AutoSaveCurvesToBuffers(WaveformBufferStore& store, const AutoSaveRunState& run,
                             const std::vector<BufferCurveBranch>& curves, bool complexRun, std::int64_t now) {
  if (!store.autoSave) return;
  // Only a plain run with exactly one branch is saved automatically; one of these states is enough
  // to skip all curves.
  if (run.dynamicMode || run.reRunning || run.otherRunFlags || run.probeMode || run.optimizerRun ||
      run.documentRunFlags || run.branchCount != 1)
    return;
  for (const BufferCurveBranch& curve : curves) {
    const auto n = static_cast<std::int64_t>(std::min(curve.x.size(), curve.y.size()));
    if (n < 3 || curve.importedData) continue;
    const std::uint64_t need = CurveBufferBytes(n, complexRun);
    const std::uint64_t limit = store.LimitBytes();
    // A curve larger than the whole limit is passed over before the loop below could delete
    // earlier buffers in vain.
    if (need > limit) continue;
    // Old copies go only under pressure: with a limit of 100 MB, 95 in use and 10 needed, copies
    // of this curve are removed until at most 90 remain. Buffers of other curves are never
    // touched.
    while (store.TotalBufferBytes() + need > limit &&
           store.RemoveSameCurveBuffer(curve.xExpression, curve.yExpression)) {
    }
    // Tested again because the loop also ends when no unprotected copy is left, with the room
    // still too small.
    if (store.TotalBufferBytes() + need <= limit) SaveCurveToBuffer(store, curve, now);
  }
}

// Looks for a call to one of the listed functions, in any letter case. "2*import (a)" matches,
// "MyImport(a)" does not since the name must start a word, and "IMPORTED(a)" does not since only
// spaces may stand before the parenthesis.
bool DrawsImportedData(const std::string& expression) {
  static const char* const kNames[] = {"IMPORT", "WAVEFORMX", "WAVEFORMY", "CURVEX", "CURVEY", "BUFFER"};
  std::string upper = expression;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  for (const char* name : kNames) {
    const std::size_t n = std::strlen(name);
    // The search goes on one character after each hit, because a rejected occurrence may be
    // followed by a real call.
    for (std::size_t at = upper.find(name); at != std::string::npos; at = upper.find(name, at + 1)) {
      const bool startsWord =
          at == 0 || !(std::isalnum(static_cast<unsigned char>(upper[at - 1])) || upper[at - 1] == '_');
      std::size_t after = at + n;
      while (after < upper.size() && upper[after] == ' ') ++after;
      if (startsWord && after < upper.size() && upper[after] == '(') return true;
    }
  }
  return false;
}

// The name is inserted as it stands; SetBufferName has already turned double quotes into single
// ones in the names it assigns.
std::string BufferExpression(const std::string& name) { return "Buffer(\"" + name + "\")"; }

}  // namespace orvx

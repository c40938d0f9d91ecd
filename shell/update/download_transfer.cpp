/*
 * Downloads one file over HTTP into an already opened local file, undoing the byte scrambling on
 * the way, and reports progress through callbacks. RunTransfer does everything on the calling
 * thread: it opens the request, checks the status code and the announced length, then loops over
 * reading, unscrambling, writing and reporting. Its ways out lead through one closing step that
 * closes the file, deletes it unless the transfer succeeded, and calls the complete event last.
 * The small text helpers build the strings shown to the user from numbered program strings with
 * marks to fill in.
 */
#include "shell/update/download_transfer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/services/internet.h"
#include "core/services/services.h"
#include "core/utilities/small_texts.h"

namespace orvx {

namespace {

constexpr unsigned char kScrambleKey = 0xA7;

std::int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Only the first occurrence of the mark is replaced; a text without the mark stays as it is and
// the value is dropped.
void Replace(std::string& text, std::string_view mark, std::string_view value) {
  const std::size_t at = text.find(mark);
  if (at != std::string::npos) text.replace(at, mark.size(), value);
}

std::string Number(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

}  // namespace

// Rotates the byte left by 3 bits, then XORs it with the key; the cast drops the bits shifted
// above the eighth. For 0x41 the rotation gives 0x0A, and 0x0A ^ 0xA7 is 0xAD.
unsigned char ScrambleUpdateByte(unsigned char byte) {
  return static_cast<unsigned char>(((byte << 3) | (byte >> 5)) ^ kScrambleKey);
}

// Undoes the two steps in reverse order, the XOR first and then a rotation right by 3: 0xAD ^ 0xA7
// is 0x0A, which rotates back to 0x41. Both functions must change together.
unsigned char UnscrambleUpdateByte(unsigned char byte) {
  const unsigned char x = static_cast<unsigned char>(byte ^ kScrambleKey);
  return static_cast<unsigned char>((x >> 3) | (x << 5));
}

std::string UpdateString(int id, std::string_view first, std::string_view second) {
  std::string text = Services::Strings().GetString(id);
  Replace(text, "%1", first);
  Replace(text, "%2", second);
  return text;
}

std::string GroupLabel(std::string_view text) {
  std::string label(text);
  for (const char* suffix : {" (Up to Date)", " (Update Available)"}) {
    const std::size_t at = label.find(suffix);
    if (at != std::string::npos) label.erase(at, std::strlen(suffix));
  }
  return label;
}

// A rate of 12.4 shows as "12", 2.5 as "2.50", and 0.5 becomes 512 in the other string, which
// counts bytes.
std::string RateText(double r) {
  if (r >= 10) return UpdateString(15225, Number("%.0f", r));
  if (r >= 1) return UpdateString(15225, Number("%.2f", r));
  return UpdateString(15224, Number("%.0f", r * 1024));
}

void RunTransfer(const TransferJob& job, const TransferEvents& events) {
  // A clock passed in the job replaces the steady one, so the rate and time-left steps can be
  // driven without waiting.
  const auto now = job.clockMs ? job.clockMs : std::function<std::int64_t()>(SteadyMs);
  std::FILE* file = job.file;
  const std::string label = GroupLabel(job.label);
  // Without an abort flag the transfer cannot be cancelled. The flag is read afresh at each call,
  // so two calls may differ.
  auto cancelled = [&] { return job.abort && job.abort->load() != 0; };
  // The file is closed before it is removed, and complete comes last, so its receiver finds the
  // file in its final state. A cancellation reports code 0 like a success, but the file is gone.
  auto finish = [&](int code, const std::string& errorText) {
    if (file) std::fclose(file);
    file = nullptr;
    if (code != 0 || cancelled()) std::remove(job.localPath.c_str());
    if (events.complete) events.complete(code, errorText);
  };
  // The error text is the string with the code and the group label.
  auto fail = [&](int id, long long code) {
    finish(1, UpdateString(id, std::to_string(code) + "\n" + label));
  };
  // A failed transfer says why in words: a bare number tells the user nothing.
  auto failTransfer = [&](const std::string& reason) { finish(1, UpdateString(15211, reason + "\n" + label)); };
  // An error number of 0 would read as success, so EIO stands in for it.
  auto systemError = [](int error) {
    return std::string(std::strerror(error ? error : EIO)) + " (error " + std::to_string(error ? error : EIO) + ")";
  };
  auto count = [](std::int64_t n) { return std::to_string(n); };
  auto status = [&](const std::string& text) {
    if (events.status) events.status(text);
  };
  if (cancelled()) return finish(0, {});
  InternetOptions options;
  options.agent = job.agent;
  options.timeoutMs = job.timeoutMs;
  options.abort = job.abort;
  options.status = [&](InternetStatus what, const std::string& text) {
    // A numeric address says nothing to the user: the maker's name instead.
    std::string shown = text;
    // The test is rough: a leading digit and exactly three dots count as a numeric address.
    if (!text.empty() && text[0] >= '0' && text[0] <= '9' && std::count(text.begin(), text.end(), '.') == 3)
      shown = "Quorbel";
    switch (what) {
      case InternetStatus::kResolving:
        status(UpdateString(15202, shown));
        break;
      case InternetStatus::kResolved:
        status(UpdateString(15203, shown));
        break;
      case InternetStatus::kConnecting:
        status(UpdateString(15204, shown));
        break;
      case InternetStatus::kConnected:
        status(UpdateString(15201, shown));
        if (events.startAnimation) events.startAnimation();
        break;
      case InternetStatus::kRedirect:
        status(UpdateString(15205, shown));
        break;
    }
  };
  InternetFailure failure = InternetFailure::kNone;
  std::string errorText;
  std::unique_ptr<IInternetRequest> request = Internet().OpenUrl(job.url, options, failure, errorText);
  // Checked before the null request, so that an opening broken off by the abort flag ends as a
  // cancellation and not as an error.
  if (cancelled()) return finish(0, {});
  if (!request) {
    if (failure == InternetFailure::kStatus) return finish(1, UpdateString(15209));
    return fail(failure == InternetFailure::kOpen ? 15207 : 15208, 0);
  }
  const int code = request->StatusCode();
  // No credentials are ever sent: an answer asking for them goes on as
  // received, as when the user declines to log in.
  if (code != 200 && code != 401 && code != 407) return fail(15210, code);
  status(UpdateString(15206));
  // A negative length means that the server announced none; the percentage, the range and the time
  // left are then left out.
  const std::int64_t total = request->ContentLength();
  const bool lengthKnown = total >= 0;
  // No update file is larger than an archive may uncompress to, whether
  // the answer announces its length or not: a download never fills the disk.
  const std::int64_t limit = job.maxBytes;
  const std::string tooLarge = "the file is larger than " + [&] {
    std::string size;
    FormatByteSize(size, static_cast<std::uint64_t>(limit));
    return size;
  }() + ", the most an update file may be";
  if (lengthKnown && total > limit) return failTransfer(tooLarge);
  // Rounds to the nearest kilobyte: 1535 bytes give 1, 1536 give 2.
  if (lengthKnown && events.range) events.range(static_cast<int>((total + 512) / 1024));
  status(UpdateString(15213, label));
  std::vector<char> piece(kDownloadPiece);
  std::int64_t bytes = 0, lastBytes = 0;
  const std::int64_t start = now();
  std::int64_t lastRate = start;
  // Starts below 0 so that 0 percent is reported too; after that only a changed percentage raises
  // the events, not each piece.
  int lastPercent = -1;
  while (!cancelled()) {
    const long long got = request->Read(piece.data(), piece.size());
    if (got < 0) {
      // A read that fails after the abort flag was set is the cancellation itself, so it leaves
      // the loop without an error text.
      if (cancelled()) break;
      const std::string why = request->ErrorText();
      return failTransfer(why.empty() ? std::string("the connection failed") : why);
    }
    if (got == 0) break;
    // Compared before writing, and by subtraction: bytes never exceeds limit here, so the
    // difference cannot go negative and no sum can overflow.
    if (got > limit - bytes) return failTransfer(tooLarge);
    // Each byte is decoded on its own, so it does not matter where the pieces are split.
    for (long long i = 0; i < got; ++i)
      piece[static_cast<std::size_t>(i)] = static_cast<char>(
          UnscrambleUpdateByte(static_cast<unsigned char>(piece[static_cast<std::size_t>(i)])));
    if (std::fwrite(piece.data(), 1, static_cast<std::size_t>(got), file) != static_cast<std::size_t>(got))
      return failTransfer(systemError(errno));
    bytes += got;
    if (lengthKnown && bytes > total)
      return failTransfer("the server sent more than the " + count(total) + " bytes it announced");
    // An announced length of 0 must not reach the division.
    if (lengthKnown && total > 0) {
      const int percent = static_cast<int>(bytes * 100 / total);
      if (percent != lastPercent) {
        lastPercent = percent;
        if (events.caption) events.caption(UpdateString(15212, std::to_string(percent), "download"));
        if (events.position) events.position(static_cast<int>(bytes / 1024));
      }
    }
    const std::int64_t t = now();
    if (t - lastRate > 1000) {
      // Bytes per millisecond are taken as kilobytes per second: 5120 bytes in 1280 ms give 4,
      // shown as "4.00". Only the bytes since the last report count.
      const double r = static_cast<double>(bytes - lastBytes) / static_cast<double>(t - lastRate);
      if (events.rate) events.rate(RateText(r));
      lastRate = t;
      lastBytes = bytes;
      if (lengthKnown && bytes > 0 && events.timeLeft) {
        // Uses the average speed since the start, which is steadier than the last rate: 1,000,000
        // of 4,000,000 bytes in 10 s leave about 30 s.
        const long long seconds =
            static_cast<long long>(static_cast<double>(t - start) / static_cast<double>(bytes) *
                                   static_cast<double>(total - bytes) * 0.001);
        std::string have, all;
        FormatByteSize(have, static_cast<std::uint64_t>(bytes));
        FormatByteSize(all, static_cast<std::uint64_t>(total));
        events.timeLeft(UpdateString(15223, FormatDuration(seconds), UpdateString(15214, have, all)));
      }
    }
  }
  // Must come before the length check, since a cancelled transfer is also shorter than announced.
  if (cancelled()) return finish(0, {});
  // A transfer that ends before its announced length is cut short.
  if (lengthKnown && bytes != total)
    return failTransfer("the transfer ended after " + count(bytes) + " of its " + count(total) + " bytes");
  // Buffered bytes may fail to reach the disk only now, and finish does not look at the result of
  // fclose.
  if (std::fflush(file) != 0) return failTransfer(systemError(errno));
  finish(0, {});
}

}  // namespace orvx

// The transfer of one update file, as the download dialog's worker thread
// runs it: the GET request, its status, the body read in pieces of 1024
// bytes, unscrambled and written to the local file, with the progress texts
// (percentage, transfer rate, time left) at most once per second. The
// worker talks to the dialog only through the events, which the dialog
// posts to its own thread; the abort flag is the only thing it reads.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "shell/update/download_files.h"

namespace orvx {

inline constexpr std::size_t kDownloadPiece = 1024;

// The update server's files are scrambled by this fixed byte substitution
// (no key: it only keeps proxies from looking into them); every received
// byte goes through the inverse before it is written.
unsigned char ScrambleUpdateByte(unsigned char byte);
unsigned char UnscrambleUpdateByte(unsigned char byte);

// A program string with "%1" and "%2" replaced.
std::string UpdateString(int id, std::string_view first = {}, std::string_view second = {});
// The label of a file group without " (Up to Date)" or " (Update Available)".
std::string GroupLabel(std::string_view text);

// The rate text for r kilobytes per second: "%.0f" KB from 10 on, "%.2f"
// KB from 1 on, else bytes per second.
std::string RateText(double kilobytesPerSecond);

struct TransferEvents {
  std::function<void(const std::string&)> status;    // the status text
  std::function<void(const std::string&)> caption;   // the dialog's percentage caption
  std::function<void(int kilobytes)> range;          // the progress bar's range, 0 to this
  std::function<void(int kilobytes)> position;       // the progress bar's position
  std::function<void(const std::string&)> rate;      // the rate text
  std::function<void(const std::string&)> timeLeft;  // the time-left text
  std::function<void()> startAnimation;
  // Once, at the end: 0 success or cancellation, 1 error with its text.
  std::function<void(int code, const std::string& errorText)> complete;
};

struct TransferJob {
  std::string url, localPath, label, agent;
  std::FILE* file = nullptr;  // the created local file; the transfer closes it
  const std::atomic<int>* abort = nullptr;
  std::function<std::int64_t()> clockMs;  // milliseconds; a steady clock unless set
  int timeoutMs = 30000;
  // The most bytes a transfer may bring (an update file's uncompressed cap).
  std::int64_t maxBytes = kMaxUpdateFileBytes;
};

// Runs the transfer on the calling thread (the dialog's worker). The local
// file is closed, and deleted on an error or a cancellation. A transfer
// whose announced length is not reached, or that would bring more than
// maxBytes (announced or not), is an error, never a complete file; the
// error says why in words.
void RunTransfer(const TransferJob& job, const TransferEvents& events);

}  // namespace orvx

// WAV files as read: a RIFF file with a "fmt " chunk right after its
// header and a "data" chunk within the next ten chunks, PCM samples of 8
// (unsigned, 128 is zero), 16, 24 or 32 bits (signed). The reader fills a
// WAV source with one channel of it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/files/bin_file.h"

namespace orvx {

class CG2DDoc;
class CThread;
class CWavFileSource;

inline constexpr int kErrBadWavFile = 15120;

// One read of a WAV file: the path, the file, the RIFF header, the "fmt "
// fields, the data chunk's header and its bytes.
struct WavFileReader {
  std::string path;
  CBinFile file;
  char riffId[4] = {};
  std::uint32_t riffSize = 0;
  char formType[4] = {};
  char fmtId[4] = {};
  std::uint32_t fmtSize = 0;
  std::uint16_t formatTag = 0, channels = 0;
  std::uint32_t sampleRate = 0, byteRate = 0;
  std::uint16_t blockAlign = 0, bitsPerSample = 0;
  bool fmtRead = false;
  char dataId[4] = {};
  std::uint32_t dataSize = 0;
  std::vector<unsigned char> data;

  WavFileReader() = default;
  ~WavFileReader();
  WavFileReader(const WavFileReader&) = delete;
  WavFileReader& operator=(const WavFileReader&) = delete;

  // Opens the path; 0 or the file error.
  int Open(const std::string& name);
  // The header and the "fmt " chunk of the open stream; 0 or 15120.
  int ReadHeader();
  // The chunks up to "data" and its bytes; 0, 15120 (also for a chunk that
  // claims more bytes than the file holds) or 15002.
  int ReadData();
  // Both, over any stream (its size in bytes bounds what is read).
  int ReadFrom(std::FILE* stream);

  int BytesPerSample() const { return bitsPerSample / 8; }
  std::int64_t SampleCount() const { return BytesPerSample() ? dataSize / BytesPerSample() : 0; }
  // Sample k of the data (frame * channels + channel), at full scale 1.
  double Sample(std::int64_t k) const;
  // 127, 32767, 8388607 or 2147483647.
  double FullScale() const;

 private:
  std::FILE* stream_ = nullptr;
  std::int64_t streamSize_ = 0;
};

// The file of a WAV source: its FILE with the extension "WAV", found like a
// data file with the circuit document's folder first; 0 or the search's
// code, with the folders tried.
int FindWavSourceFile(CThread& context, const CWavFileSource& source, std::string& path,
                      std::vector<std::string>* tried);

// Fills the source with its channel of the file (a channel the file does
// not have becomes 0), times from 0 in steps of 1/rate and values at full
// scale 1 times SCALE. AC, DC and stability runs load nothing. 0, or 15055
// after the failure was reported.
int LoadWavFile(CG2DDoc* document, CThread& context, CWavFileSource& source, int channel);

// The listing's description of the source's file: the path, then its
// channels, rate, bits and duration, or the error.
void DescribeWavFile(CThread& context, const CWavFileSource& source, std::string& listing);

}  // namespace orvx

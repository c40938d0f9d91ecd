/*
 * Decodes integer samples from a RIFF file and either fills a source's time and sample arrays with
 * one channel or writes a short description to a listing. The reader works in a fixed order: Open
 * or ReadFrom supplies the stream, ReadHeader fills the format fields, ReadData locates and loads
 * the data chunk, and Sample decodes from memory. LoadWavFile stops at the first error and reports
 * it, while DescribeWavFile prints whatever the header gave. Both find the file through
 * FindWavSourceFile.
 */
#include "engine/waveform_files/wav_file.h"

#include <cstring>
#include <filesystem>
#include <new>

#include "core/errors/error_texts.h"
#include "core/errors/result_codes.h"
#include "core/files/file_search.h"
#include "core/files/search_paths.h"
#include "core/folders/folders.h"
#include "core/report/report_message.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/devices/source_records.h"

namespace orvx {
namespace {

// Chunk headers read after "fmt " before "data" must turn up.
constexpr int kMaxChunks = 10;

// Assembling the bytes one by one makes the result independent of the machine's byte order: 44 AC
// 00 00 gives 44100. The casts come before the shifts because a high byte shifted by 24 would not
// fit a signed int.
std::uint32_t U32(const unsigned char* b) {
  return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
         static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}
std::uint16_t U16(const unsigned char* b) { return static_cast<std::uint16_t>(b[0] | b[1] << 8); }

bool ReadBytes(std::FILE* f, void* out, std::size_t n) { return std::fread(out, 1, n, f) == n; }

}  // namespace

// Closes only the file that Open obtained; a stream handed to ReadFrom stays with its owner.
WavFileReader::~WavFileReader() {
  if (file.stream) file.Close();
}

int WavFileReader::Open(const std::string& name) {
  path = name;
  // A folder, a device or a pipe is refused before it is opened: opening a
  // pipe waits for a writer.
  if (const int code = RegularFileError(name)) return code;
  if (const int code = file.OpenRead(name.c_str())) return code;
  return 0;
}

// The stream must be seekable, since its length is measured by going to the end. That length later
// bounds the chunk search and the allocation.
int WavFileReader::ReadFrom(std::FILE* stream) {
  stream_ = stream;
  if (std::fseek(stream, 0, SEEK_END) != 0) return kErrBadWavFile;
  streamSize_ = std::ftell(stream);
  if (streamSize_ < 0 || std::fseek(stream, 0, SEEK_SET) != 0) return kErrBadWavFile;
  if (const int code = ReadHeader()) return code;
  return ReadData();
}

int WavFileReader::ReadHeader() {
  // After Open the stream is not set up yet, so its length is taken here; after ReadFrom that has
  // already been done.
  if (!stream_) {
    if (!file.stream) return kErrBadWavFile;
    stream_ = file.stream;
    if (std::fseek(stream_, 0, SEEK_END) != 0) return kErrBadWavFile;
    streamSize_ = std::ftell(stream_);
    if (streamSize_ < 0 || std::fseek(stream_, 0, SEEK_SET) != 0) return kErrBadWavFile;
  }
  // Twelve bytes of RIFF header and the eight-byte head of the first chunk, which therefore has to
  // be "fmt ".
  unsigned char h[20];
  if (!ReadBytes(stream_, h, sizeof h)) return kErrBadWavFile;
  std::memcpy(riffId, h, 4);
  riffSize = U32(h + 4);
  std::memcpy(formType, h + 8, 4);
  std::memcpy(fmtId, h + 12, 4);
  fmtSize = U32(h + 16);
  if (std::memcmp(riffId, "RIFF", 4) != 0 || std::memcmp(fmtId, "fmt ", 4) != 0) return kErrBadWavFile;
  unsigned char f[16];
  // The chunk may be longer than these 16 bytes. The rest needs no reading, because ReadData
  // computes its start from fmtSize and not from the stream position.
  if (fmtSize < sizeof f || !ReadBytes(stream_, f, sizeof f)) return kErrBadWavFile;
  formatTag = U16(f);
  channels = U16(f + 2);
  sampleRate = U32(f + 4);
  byteRate = U32(f + 8);
  blockAlign = U16(f + 12);
  bitsPerSample = U16(f + 14);
  // Set before the width is checked, so DescribeWavFile can still print the fields of a file whose
  // sample width is refused.
  fmtRead = true;
  if (bitsPerSample != 8 && bitsPerSample != 16 && bitsPerSample != 24 && bitsPerSample != 32)
    return kErrBadWavFile;
  return 0;
}

int WavFileReader::ReadData() {
  if (!stream_ || !fmtRead) return kErrBadWavFile;
  // With a 16-byte format chunk the search starts at byte 36. The 64-bit offset leaves room for
  // adding several 32-bit chunk sizes.
  std::int64_t at = 20 + static_cast<std::int64_t>(fmtSize);
  for (int chunk = 0;; ++chunk) {
    if (chunk >= kMaxChunks) return kErrBadWavFile;
    unsigned char c[8];
    // The length is checked before seeking because fseek can succeed beyond the end; it also keeps
    // the cast to long within what ftell returned.
    if (at + 8 > streamSize_ || std::fseek(stream_, static_cast<long>(at), SEEK_SET) != 0 ||
        !ReadBytes(stream_, c, sizeof c))
      return kErrBadWavFile;
    at += 8;
    const std::uint32_t size = U32(c + 4);
    if (std::memcmp(c, "data", 4) == 0) {
      std::memcpy(dataId, c, 4);
      dataSize = size;
      break;
    }
    at += size;
  }
  // The data cannot be longer than what the file holds after its header:
  // a size beyond it is a damaged file, not a reason to allocate.
  if (static_cast<std::int64_t>(dataSize) > streamSize_ - at) return kErrBadWavFile;
  try {
    data.resize(dataSize);
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  if (dataSize && !ReadBytes(stream_, data.data(), dataSize)) return kErrBadWavFile;
  return 0;
}

// k counts samples across all channels as they lie in the file: with two bytes per sample, k = 3
// reads bytes 6 and 7. An index outside the data gives 0.
double WavFileReader::Sample(std::int64_t k) const {
  const int bytes = BytesPerSample();
  const std::size_t at = static_cast<std::size_t>(k) * static_cast<std::size_t>(bytes);
  if (k < 0 || bytes == 0 || at + static_cast<std::size_t>(bytes) > data.size()) return 0;
  const unsigned char* b = data.data() + at;
  switch (bytes) {
    case 1:
      // Eight-bit samples are unsigned around 128, so 0 becomes -128 and 255 becomes 127.
      return static_cast<double>(static_cast<int>(b[0]) - 128);
    case 2:
      return static_cast<double>(static_cast<std::int16_t>(U16(b)));
    case 3: {
      std::int32_t v = static_cast<std::int32_t>(b[0] | b[1] << 8 | b[2] << 16);
      // Extends the sign of a 24-bit value by hand: FF FF FF is 0xFFFFFF, and subtracting
      // 0x1000000 gives -1.
      if (v & 0x800000) v -= 0x1000000;
      return static_cast<double>(v);
    }
    default:
      return static_cast<double>(static_cast<std::int32_t>(U32(b)));
  }
}

// The largest positive sample. The most negative one is a step larger, so -32768 scales to
// slightly below -1.
double WavFileReader::FullScale() const {
  switch (bitsPerSample) {
    case 8:
      return 127.0;
    case 16:
      return 32767.0;
    case 24:
      return 8388607.0;
    default:
      return 2147483647.0;
  }
}

int FindWavSourceFile(CThread& context, const CWavFileSource& source, std::string& path,
                      std::vector<std::string>* tried) {
  path = source.fileName;
  const std::size_t slash = path.find_last_of("/\\");
  const std::size_t dot = path.find_last_of('.');
  // An extension is replaced, so "tone.mp3" is looked for as "tone.WAV"; a dot inside a folder
  // name is left alone.
  if (dot != std::string::npos && (slash == std::string::npos || slash < dot)) path.resize(dot);
  path += ".WAV";
  std::string folder;
  if (context.ownerDocument && !context.ownerDocument->pathName.empty())
    folder = std::filesystem::path(context.ownerDocument->pathName).parent_path().string();
  return FindFileInPaths(path, kPathData, folder.empty() ? nullptr : folder.c_str(), tried);
}

int LoadWavFile(CG2DDoc* document, CThread& context, CWavFileSource& source, int channel) {
  const int kind = context.analysisKind;
  // These runs return before AllocSamples is called, so the source stays as it was.
  if (kind == kAnalysisAC || kind == kAnalysisDC || kind == kAnalysisStability) return 0;
  source.AllocSamples(0);
  std::string path;
  std::vector<std::string> tried;
  auto* part = static_cast<DrawingItem*>(source.part);
  if (FindWavSourceFile(context, source, path, &tried) != 0) {
    std::string folders;
    AppendTriedPaths(folders, tried);
    ReportMessage(&context, 0, "NMME", part, "File:", path.c_str(), "", folders.c_str(), kErrNoSuchFile,
                  path.c_str());
    return kErrAlreadyReported;
  }
  WavFileReader reader;
  int code = reader.Open(path);
  if (!code) code = reader.ReadHeader();
  if (!code) code = reader.ReadData();
  // A file without channels or without a sample rate has no time axis.
  if (!code && (reader.channels == 0 || reader.sampleRate == 0)) code = kErrBadWavFile;
  // A frame is one sample per channel; the integer division drops an incomplete last frame.
  const std::int64_t frames = code ? 0 : reader.SampleCount() / reader.channels;
  if (!code && frames > INT32_MAX) code = kErrOutOfMemory;
  if (!code && frames > 0) {
    if (document) {
      document->wavReadRate = static_cast<std::int32_t>(reader.sampleRate);
      document->wavReadBits = reader.bitsPerSample;
    }
    code = source.AllocSamples(frames);
  }
  if (code) {
    ReportMessage(&context, 0, "NME", part, "File:", path.c_str(), code, path.c_str());
    return kErrAlreadyReported;
  }
  // A channel the file does not have falls back to the first, and the source records the one
  // actually used.
  if (channel < 0 || channel >= reader.channels) channel = 0;
  source.channel = channel;
  const double step = 1.0 / reader.sampleRate;
  // Maps full scale to source.scale: with a scale of 5, the 16-bit sample 32767 becomes 5.
  const double scale = source.scale / reader.FullScale();
  double time = 0;
  for (std::int64_t k = 0; k < frames; ++k) {
    if (k > 0) time += step;
    const std::size_t i = static_cast<std::size_t>(k);
    source.times[i] = time;
    // Channels are interleaved: in a stereo file, frame 2 of channel 1 is sample 2 * 2 + 1 = 5.
    source.samples[i] = reader.Sample(k * reader.channels + channel) * scale;
  }
  return 0;
}

void DescribeWavFile(CThread& context, const CWavFileSource& source, std::string& listing) {
  std::string path;
  std::vector<std::string> tried;
  int code = FindWavSourceFile(context, source, path, &tried);
  char text[400];
  std::snprintf(text, sizeof text, "%s%s\n", "    ", path.c_str());
  listing += text;
  WavFileReader reader;
  if (!code) code = reader.Open(path);
  if (!code) code = reader.ReadHeader();
  // Tests fmtRead, not code, so a header that was read but refused is still described.
  if (reader.fmtRead) {
    const std::int64_t samples = reader.SampleCount();
    (void)reader.ReadData();
    // ReadData's result is ignored because dataSize is set as soon as the data chunk's head is
    // found. For 176400 bytes of 16-bit stereo at 44100 Hz, all is 88200 and the duration is 1
    // second.
    const std::int64_t all = reader.BytesPerSample() ? reader.dataSize / reader.BytesPerSample() : samples;
    const double duration =
        reader.sampleRate
            ? static_cast<double>(reader.channels ? all / reader.channels : 0) / reader.sampleRate
            : 0;
    std::snprintf(text, sizeof text, "%s%sChannels        = %d\n", "    ", "    ", reader.channels);
    listing += text;
    std::snprintf(text, sizeof text, "%s%sSamples Per Sec = %d\n", "    ", "    ",
                  static_cast<int>(reader.sampleRate));
    listing += text;
    std::snprintf(text, sizeof text, "%s%sBits Per Sample = %d\n", "    ", "    ", reader.bitsPerSample);
    listing += text;
    std::snprintf(text, sizeof text, "%s%sDuration (Sec)  = %g\n", "    ", "    ", duration);
    listing += text;
    return;
  }
  // Reached when the format fields could not be read; code then holds the error of the first step
  // that failed.
  std::string error;
  ErrorCodeText(error, code ? code : kErrBadWavFile, path, false);
  std::snprintf(text, sizeof text, "%s%s%s\n", "    ", "    ", error.c_str());
  listing += text;
}

}  // namespace orvx

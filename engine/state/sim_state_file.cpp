// The simulation-state file: one header, then one record per saved point.
// Records are checked against the size the present circuit gives before a
// byte of them is used, so a file of another circuit or another kind is
// refused rather than trusted.
#include "engine/state/sim_state_file.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

#include "catalog/analysis_kinds.h"
#include "core/errors/result_codes.h"
#include "core/files/file_codes.h"
#include "core/folders/folders.h"
#include "core/report/report_message.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/devices/family_table.h"
#include "engine/devices/state_exchange.h"

namespace orvx {

namespace {

constexpr unsigned kErrorStyle = 0x10;

StateFileFolderResolver g_folderResolver = nullptr;

bool IsAcType(int analysisKind) { return analysisKind == kAnalysisAC || analysisKind == kAnalysisStability; }

// The mixed-mode states a record can hold: none, re-check pending, after a
// re-check. NaN compares false and fails.
bool IsMixedModeState(double value) { return value == 0 || value == 1 || value == 2; }

// The families whose own states follow the fixed part of a record, in file
// order. The mutual inductors are in full records only.
constexpr int kExchangeOrder[] = {17 /*Mosfet*/,
                                  18 /*BSIM 1*/,
                                  19 /*BSIM 2*/,
                                  20 /*BSIM 3*/,
                                  21 /*BSIM 4*/,
                                  22 /*EKV*/,
                                  65 /*IGBT*/,
                                  37 /*GaAsFET*/,
                                  23 /*Jfet*/,
                                  8 /*Bipolar*/,
                                  3 /*Diode*/,
                                  1 /*Capacitor*/,
                                  2 /*Inductor*/,
                                  0 /*Resistor*/,
                                  7 /*Mutual Inductor*/,
                                  38 /*S Device*/,
                                  39 /*W Device*/,
                                  6 /*Sine source*/,
                                  41 /*Spice Source*/,
                                  40 /*Spice Poly*/,
                                  26 /*PulseSource*/,
                                  33 /*Transmission Line*/,
                                  34 /*User Source*/,
                                  35 /*WAV File Source*/,
                                  51 /*Sample and Hold*/,
                                  46 /*Lossy Transmission Line*/,
                                  27 /*Dependent Source*/,
                                  29 /*Function Source*/,
                                  30 /*Table Source*/,
                                  28 /*Laplace Source*/,
                                  31 /*Table3 Source*/,
                                  9 /*Mextram*/,
                                  10 /*Modella*/,
                                  11 /*MOS 11*/,
                                  12 /*MOS 20*/,
                                  13 /*MOS 31*/,
                                  14 /*MOS 40*/,
                                  15 /*Mosfet PSP*/,
                                  16 /*Mosfet PSP NQS*/,
                                  4 /*Juncap 4*/,
                                  5 /*Juncap 200*/};

// Makes room for the record the present direction measured; false when out
// of memory.
bool SizeBuffer(SimStateBuffer& buffer) {
  if (buffer.values.size() >= buffer.recordDoubles) return true;
  try {
    buffer.values.resize(buffer.recordDoubles);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void MeasureRecord(CG2DDoc* document, CThread* context) {
  SimStateBuffer& buffer = document->stateFile;
  buffer.direction = kExchangeCount;
  double time = 0;
  ExchangeSimRecord(document, context, &time, nullptr);
  buffer.recordDoubles = buffer.cursor;
}

// The file's modification time; false when it cannot be read.
bool ModificationTime(const std::string& path, std::filesystem::file_time_type* time) {
  std::error_code error;
  *time = std::filesystem::last_write_time(path, error);
  return !error;
}

}  // namespace

std::span<const int> StateExchangeFamilyOrder() { return kExchangeOrder; }

void SetStateFileFolderResolver(StateFileFolderResolver resolver) { g_folderResolver = resolver; }

char StateFileLetter(int analysisKind) {
  static constexpr char kLetters[] = "TADHIS";
  return analysisKind >= kAnalysisTransient && analysisKind <= kAnalysisStability ? kLetters[analysisKind]
                                                                                  : '\0';
}

std::string StateFileName(const std::string& documentPath, int documentKind, int analysisKind) {
  const char letter = StateFileLetter(analysisKind);
  if (documentPath.empty() || !letter) return {};
  std::string name = GetFileName(documentPath);
  // A text document keeps its own extension in the name, so "amp.cir" and
  // "amp.txt" get state files of their own.
  if (documentKind == kKindText) {
    const std::size_t dot = name.find('.');
    if (dot != std::string::npos) name[dot] = '_';
  }
  const std::string extension = std::string(1, letter) + "SA";
  SetFileExtension(name, extension);
  std::string folder = g_folderResolver ? g_folderResolver(documentPath) : GetFolder(documentPath);
  return folder + name;
}

int ExchangeSimRecord(CG2DDoc* document, CThread* context, double* time, double* solution) {
  SimStateBuffer& buffer = document->stateFile;
  StateExchangeScope scope(&buffer);
  buffer.cursor = 0;
  buffer.acType = IsAcType(document->analysisKind);
  const bool full = buffer.recordKind == 2;
  double scratch = 0;

  // A damaged file may hold anything here (1e10, NaN): it is checked as a
  // double before it becomes a state, and nothing is restored without it.
  if (buffer.direction == kExchangeRestore &&
      (buffer.values.size() < 2 || !IsMixedModeState(buffer.values[1])))
    return kMsgStateRecordSize;
  ExchangeStateValue(time ? *time : scratch);
  double mixed = context->mixedModeState;
  ExchangeStateValue(mixed);
  if (buffer.direction == kExchangeRestore) context->mixedModeState = static_cast<std::int32_t>(mixed);

  // The solution space is reserved even when no vector is given.
  const std::int32_t unknowns = context->equationCount + (buffer.acType ? 1 : 0);
  for (std::int32_t i = 1; i <= unknowns; ++i) ExchangeStateValue(solution ? solution[i] : scratch);

  if (const std::int32_t digital = context->digitalNodeCount; digital > 0) {
    std::vector<std::uint16_t>& states = context->digitalNodeStates;
    if (states.size() < static_cast<std::size_t>(digital) + 1)
      states.resize(static_cast<std::size_t>(digital) + 1);
    ExchangeStateBytes(states.data() + 1, static_cast<std::size_t>(digital) * sizeof(std::uint16_t));
  }

  const std::size_t states = std::min(context->state.size(), context->stateDerivative.size()) / 4;
  for (std::size_t k = 0; k < states; ++k) {
    ExchangeStateValue(context->stateDerivative[4 * k]);
    if (full) ExchangeStateValue(context->state[4 * k]);
  }

  if (full) {
    // The accumulators hold the three totals, then their second halves.
    for (int k = 0; k < 3; ++k) {
      ExchangeStateValue(context->powerTotals[k]);
      if (buffer.acType) ExchangeStateValue(context->powerTotals[k + 3]);
    }
  }

  for (int family : kExchangeOrder) {
    if (family == kFamMutualInductor && !full) continue;
    context->families[family].ExchangeStates(full ? 1 : 0);
  }
  return 0;
}

void CCTDoc::MarkStateFilesStale(int stale) {
  for (std::int32_t& flag : stateFilesStale) flag = stale ? 1 : 0;
}

std::string CG2DDoc::SimFileName() const {
  if (!ownerDoc) return {};
  return StateFileName(ownerDoc->pathName.c_str(), ownerDoc->kind, analysisKind);
}

void CG2DDoc::ApplyBatchStateMode(unsigned batchFlags) {
  if (probeMode) return;
  if (batchFlags & 0x8) {
    stateMode = 0;
  } else if (batchFlags & 0x2) {
    stateMode = 1;
    stateRecordKind = 2;
  } else if (batchFlags & 0x10) {
    stateMode = 1;
    stateRecordKind = 1;
  } else if (batchFlags & 0x1) {
    stateMode = 2;
  }
}

int CG2DDoc::OpenSimFile(int* retry, int caseNumber) {
  std::lock_guard<std::recursive_mutex> guard(stateFile.lock);
  if (stateMode != 1 && stateMode != 2) return kOk;
  CThread* context = runContext ? runContext : GetDocThread(ownerDoc);
  if (!context || !StateFileLetter(analysisKind)) return kOk;
  SimStateBuffer& buffer = stateFile;
  if (buffer.file.stream) buffer.file.Close();
  buffer.open = 1;
  buffer.pending = 0;
  buffer.path = SimFileName();
  const char tag[4] = {StateFileLetter(analysisKind), 'S', 'A', '\0'};

  if (stateMode == 2) {
    if (probeMode) {
      // The probe reads the file only when it is known to match the circuit;
      // otherwise it simulates.
      if (ownerDoc && ownerDoc->stateFilesStale[analysisKind]) return kErrAlreadyReported;
      std::filesystem::file_time_type circuitTime, stateTime;
      const std::string circuitPath = ownerDoc ? ownerDoc->pathName : "";
      std::error_code error;
      if (!circuitPath.empty() && std::filesystem::exists(circuitPath, error) &&
          !ModificationTime(circuitPath, &circuitTime))
        return kErrAlreadyReported;
      if (!ModificationTime(buffer.path, &stateTime)) return kErrAlreadyReported;
      if (!circuitPath.empty() && std::filesystem::exists(circuitPath, error) && stateTime < circuitTime)
        return kErrAlreadyReported;
    }
    std::int32_t version = 0;
    if (buffer.file.OpenRead(buffer.path.c_str()) || buffer.file.ReadHeader(tag, &version)) {
      const int code = buffer.file.status;
      buffer.file.Close();
      ReportMessage(context, 0, "dME", static_cast<CMDIView*>(nullptr), "File:", buffer.path.c_str(), code);
      return kErrAlreadyReported;
    }
    const std::int32_t kind = buffer.file.ReadInt();
    const std::int32_t equations = buffer.file.ReadInt();
    const std::int32_t fileCase = buffer.file.ReadInt();
    const bool accepted = buffer.file.status == 0 && version == kStateFileVersion &&
                          (kind == 1 || kind == 2) && equations == context->equationCount &&
                          fileCase == caseNumber;
    if (!accepted) {
      buffer.file.Close();
      // The probe simulates instead, so it neither reports nor stops.
      if (!probeMode) {
        ReportMessage(context, 0, "SfE", kErrorStyle, buffer.path.c_str(), kMsgStateFileMismatch);
        context->stopFlag = 1;
      }
      return kErrAlreadyReported;
    }
    buffer.recordKind = kind;
  } else {
    if (const int code = buffer.file.OpenWrite(buffer.path.c_str())) return code;
    if (ownerDoc) ownerDoc->stateFilesStale[analysisKind] = 0;
    buffer.recordKind = stateRecordKind == 1 ? 1 : 2;
    buffer.file.WriteHeader(tag, kStateFileVersion);
    buffer.file.WriteInt(buffer.recordKind);
    buffer.file.WriteInt(context->equationCount);
    if (const int code = buffer.file.WriteInt(caseNumber)) return code;
  }

  if (retry) *retry = 0;
  MeasureRecord(this, context);
  if (!SizeBuffer(buffer)) return kErrOutOfMemory;
  return kOk;
}

int CG2DDoc::SaveSim(CThread* context, double time, const double* solution, int force) {
  std::lock_guard<std::recursive_mutex> guard(stateFile.lock);
  SimStateBuffer& buffer = stateFile;
  if (!buffer.open || !buffer.file.stream || !context) return kOk;
  const std::int32_t interval = stateSaveInterval > 0 ? stateSaveInterval : 1;
  if (context->mixedModeState == 0 && !force && context->pointsAccepted % interval != 0) {
    buffer.pendingTime = time;
    const std::size_t n = solution ? static_cast<std::size_t>(context->equationCount) + 2 : 0;
    try {
      buffer.pendingSolution.assign(solution, solution + n);
    } catch (const std::bad_alloc&) {
      return kErrOutOfMemory;
    }
    buffer.pending = 1;
    return kOk;
  }
  buffer.pending = 0;
  MeasureRecord(this, context);
  if (!SizeBuffer(buffer)) return kErrOutOfMemory;
  buffer.direction = kExchangeSave;
  // The record reads the solution only; the exchange works on slots.
  ExchangeSimRecord(this, context, &time, const_cast<double*>(solution));
  buffer.file.WriteInt(static_cast<std::int32_t>(buffer.RecordBytes()));
  if (const int code = buffer.file.Write(buffer.values.data(), buffer.RecordBytes())) {
    buffer.file.Close();
    ReportMessage(context, 0, "E", code);
    return kErrAlreadyReported;
  }
  return kOk;
}

void CG2DDoc::FlushPendingSim(CThread* context) {
  std::lock_guard<std::recursive_mutex> guard(stateFile.lock);
  SimStateBuffer& buffer = stateFile;
  if (!buffer.pending) return;
  std::vector<double> solution = std::move(buffer.pendingSolution);
  SaveSim(context, buffer.pendingTime, solution.empty() ? nullptr : solution.data(), 1);
  buffer.pending = 0;
}

int CG2DDoc::GetSim(CThread* context, int ratioMode, int* recordCounter, double* time, double* step,
                    double* solution) {
  std::lock_guard<std::recursive_mutex> guard(stateFile.lock);
  SimStateBuffer& buffer = stateFile;
  if (!context) return kErrAlreadyReported;
  if (recordCounter) ++*recordCounter;
  MeasureRecord(this, context);
  if (!SizeBuffer(buffer)) return kErrOutOfMemory;
  CBinFile& file = buffer.file;
  const std::int32_t size = file.ReadInt();
  int code = file.status;
  if (code == 0 && size != static_cast<std::int64_t>(buffer.RecordBytes())) code = kMsgStateRecordSize;
  if (code == 0) code = file.Read(buffer.values.data(), buffer.RecordBytes());
  if (code) {
    const bool atEnd = !file.stream || std::feof(file.stream);
    ReportMessage(context, 0, "E", atEnd ? kMsgStateFileEnd : code);
    context->stopFlag = 1;
    return kErrAlreadyReported;
  }
  // The run finishes with the last record.
  const int next = std::fgetc(file.stream);
  if (next == EOF)
    context->finishFlag = 1;
  else
    std::ungetc(next, file.stream);

  const double previous = time ? *time : 0;
  double recordTime = 0;
  buffer.direction = kExchangeRestore;
  if (const int damaged = ExchangeSimRecord(this, context, &recordTime, solution)) {
    ReportMessage(context, 0, "E", damaged);
    context->stopFlag = 1;
    return kErrAlreadyReported;
  }
  if (step) {
    if (ratioMode)
      *step = previous == 0 ? 0 : recordTime / previous;
    else
      *step = recordTime - previous;
  }
  if (time) *time = recordTime;
  return kOk;
}

void CG2DDoc::CloseSimFile() {
  std::lock_guard<std::recursive_mutex> guard(stateFile.lock);
  SimStateBuffer& buffer = stateFile;
  // A state file that could not be written whole leaves the previous one.
  if (buffer.file.stream)
    if (const int code = buffer.file.Close())
      ReportMessage(nullptr, 0, "sEf", 'E', code, buffer.path.c_str(), buffer.path.c_str());
  std::vector<double>().swap(buffer.values);
  std::vector<double>().swap(buffer.pendingSolution);
  buffer.recordDoubles = 0;
  buffer.cursor = 0;
  buffer.pending = 0;
  buffer.open = 0;
}

}  // namespace orvx

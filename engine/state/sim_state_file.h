// The simulation-state file of an analysis: names, the record layout and
// the message numbers of its checks. The reading and writing are methods of
// the plot document (CG2DDoc::OpenSimFile and the rest, documents.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace orvx {

class CG2DDoc;
class CThread;

inline constexpr std::int32_t kStateFileVersion = 0xa0000;
inline constexpr int kMsgStateFileMismatch = 5360;  // another circuit, kind or case
inline constexpr int kMsgStateRecordSize = 13520;   // a record of the wrong size
inline constexpr int kMsgStateFileEnd = 13519;      // the file ends inside a record

// 'T', 'A', 'D', 'H', 'I', 'S' for analysis kinds 0 to 5; 0 for the others.
char StateFileLetter(int analysisKind);
// The circuit's name with the extension replaced by the letter and "SA"
// (a text document's extension dot becomes '_' first), in the state-file
// folder; "" without a path or for an analysis kind without state files.
std::string StateFileName(const std::string& documentPath, int documentKind, int analysisKind);
// The folder of state files for a circuit path (with its separator); the
// preferences layer registers it, the default is the circuit's own folder.
using StateFileFolderResolver = std::string (*)(const std::string& documentPath);
void SetStateFileFolderResolver(StateFileFolderResolver resolver);

// One record in the document's buffer in its present direction (save,
// restore or count); afterwards the cursor is the record length in doubles.
// Restoring refuses a record whose mixed-mode state is not one of the
// states (0, 1, 2) with kMsgStateRecordSize before it changes the context;
// otherwise 0.
int ExchangeSimRecord(CG2DDoc* document, CThread* context, double* time, double* solution);

// The families whose own states a record holds, in record order.
std::span<const int> StateExchangeFamilyOrder();

}  // namespace orvx

// Run messages and text places: the one printf-style routine through which
// a run reports progress lines (CThread::RunMessage, flags below), the place
// record that tells where a text line came from, checked access to the
// source flags, and a double comparator for sorting.
#pragma once

#include <cstdint>

#include "core/source_names/source_names.h"

namespace orvx {

class CThread;

// Sinks of CThread::RunMessage.
inline constexpr unsigned kRunMsgNumericOutput = 0x01;  // "    " + text + CR LF, run cases 0 to 99
inline constexpr unsigned kRunMsgStatus = 0x02;         // the status-bar prompt
inline constexpr unsigned kRunMsgOutputFile = 0x04;     // the run's output file
inline constexpr unsigned kRunMsgErrorWindow = 0x08;    // the error window
inline constexpr int kRunMessageBufferSize = 1000;

// Place kinds.
inline constexpr int kPlaceGridTextKind = 1;
inline constexpr int kPlaceTextLineKind = 2;
inline constexpr int kPlacePageTextKind = 4;

// Where a text line came from. item holds the grid-text item itself, or
// the index of the item bound to a named component or page object, or the
// line number of a text line. A place in the analysis limits (run errors)
// uses kind (the place kind), level (the field type), item (the row) and
// reserved (the run's case).
struct SourcePos {
  std::int32_t kind = 0;
  std::int32_t level = 0;        // macro level, 1 = top level
  const void* object = nullptr;  // the grid-text item, when item is one
  std::int64_t item = 0;         // index or line number otherwise
  std::int32_t section = 0;
  std::int32_t page = 0;
  std::int32_t reserved = 0;
  std::int32_t source = -1;  // source-name index, -1 none
};

void InitTextPlace(SourcePos* place, int kind, int level, std::int64_t itemOrLine, int section, int page,
                   int sourceIndex);

// Checked access to the source-name table: an index outside the table
// raises the index error (std::out_of_range) instead of reading past it.
namespace engine {
int GetSourceFlag(int sourceIndex);
void SetSourceFlag(int sourceIndex, int value);
void SetSourcePassword(int sourceIndex, const ScrambledText& password);
}  // namespace engine

// -1, 0 or 1 for ascending sorts; 0 when either value is not a number.
int CompareDoubles(const void* a, const void* b);

}  // namespace orvx

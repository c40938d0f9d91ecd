// Run messages and text places: the one printf-style routine through which
// a run reports progress lines (CThread::RunMessage, flags below), the place
// record that tells where a text line came from, checked access to the
// source flags, and a double comparator for sorting.
#pragma once

#include <cstdint>

#include "circuit/grid_text.h"
#include "core/source_names/source_names.h"
#include "engine/context/run_message_sinks.h"

namespace orvx {

class CThread;

inline constexpr int kRunMessageBufferSize = 1000;

// Place kinds that name no object of the circuit (the kinds of the circuit's
// own records are in circuit/drawing_item.h).
inline constexpr int kPlaceNone = 0;
inline constexpr int kPlaceNamedFile = 3;    // a named file (a library)
inline constexpr int kPlaceCommandLine = 5;  // the program's command line
inline constexpr int kPlaceLimits = 6;       // a field or curve row of the analysis limits

// Areas of the analysis limits a kPlaceLimits place names.
inline constexpr int kLimitsAreaField = 1;
inline constexpr int kLimitsAreaCurveRow = 2;

// Origin chains longer than this are taken for loops: a walk stops there.
inline constexpr int kMaxOriginChain = 1000;

// The place record messages take (code W). It is the circuit's place
// record: kind (1 grid text, 2 text line, 4 page-bound text), macro level
// (1 = top level), the item (the grid-text item itself, the index of the
// item a text is bound to, or the line number of a text line, held as the
// object word), section, page, a reserved word and the source index (-1
// none). A place in the analysis limits (run errors, ForLimits) is kind 6
// with the area as level, the field or row as item, a row's column as
// section and the run's case in the reserved word.
//
// Records of the generated circuit carry one as their origin. Kinds 1 and 4
// point on: their object is a drawing item or grid text of the circuit
// whose own place continues the chain; a text line (kind 2) ends it with a
// line number, every other kind ends it without one.
struct SourcePos : PlaceRecord {
  SourcePos() : PlaceRecord{0, 0, nullptr, 0, 0, 0, -1} {}

  // A field (area 1) or curve row (area 2) of the analysis limits: the
  // index of the field or row as the item, its column as the section (-1
  // none), page 0.
  static SourcePos ForLimits(int area, int index, int column, int sourceIndex);
  // A place outside the circuit: the command line (kind 5, instance 0,
  // "Command Line") or a named library file (kind 3, instance 1). The name
  // is entered in the source-name table, so one name always gives one
  // index; without a name the source index is -1.
  static SourcePos ForSource(int kind, int instance, const char* name);
  // The place to report for a part: its own place, with the line number for
  // a text line, and the part itself as the item for kinds 1 and 4, so a
  // receiver can follow the chain (also when it ends in a text line, which
  // then stays one step away). Other kinds carry no item. Empty for null.
  static SourcePos FromPart(const DrawingItem* part);
};

// 1 when the origin chain from this place ends in a line of netlist text
// (kind 2), else 0: kinds 1 and 4 are followed through the drawing item or
// grid text their object points to; a kind 1 or 4 without an object, an
// object of another kind of record, or a chain longer than kMaxOriginChain
// (a loop) gives 0.
int ValueRefIsNumeric(const PlaceRecord& origin);

// The integer held in a place's object word, and the reverse.
inline std::intptr_t PlaceItemNumber(const PlaceRecord& place) {
  return reinterpret_cast<std::intptr_t>(place.object);
}
inline void* PlaceItemWord(std::intptr_t number) { return reinterpret_cast<void*>(number); }

// Fills a place record; the reserved word becomes 0.
void InitTextPlace(PlaceRecord* place, int kind, int level, std::intptr_t itemOrLine, int section, int page,
                   int sourceIndex);
// The place of a grid text: kind, level, section, page and source from the
// text's own place; the item is the index or line number the text's place
// holds for a text bound to a component or page object (kinds 1 and 4) and
// for a text line (kind 2), else the grid text itself.
void PlaceOfGridText(PlaceRecord* place, const GridTextItem* text);

// Checked access to the source-name table: an index outside the table
// raises the index error (std::out_of_range) instead of reading past it.
namespace engine {
int GetSourceFlag(int sourceIndex);
void SetSourceFlag(int sourceIndex, int value);
void SetSourcePassword(int sourceIndex, const ScrambledText& password);
// A copy of the password stored with the entry, still scrambled: it is
// never turned back into clear text, only compared or stored again.
ScrambledText GetSourcePassword(int sourceIndex);
}  // namespace engine

// -1, 0 or 1 for ascending sorts; 0 when either value is not a number.
int CompareDoubles(const void* a, const void* b);

}  // namespace orvx

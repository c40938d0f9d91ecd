// Graphic objects drawn over the plots of an analysis or result window, as
// the circuit file keeps them ([AObject]): plain records the plot windows
// own views over.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "circuit/drawing_item.h"
#include "core/profile/font_faces.h"
#include "core/profile/number_format.h"

namespace orvx {

class CircuitFileContext;

// Who made an object: the user (0) or a tool.
enum PlotObjectCreator : int {
  kCreatedByUser = 0,
  kCreatedOpenGM = 1,
  kCreatedOpenPM = 2,
  kCreatedNyquistGM = 3,
  kCreatedNyquistPM = 4,
  kCreatedDistLabel = 5,
  kCreatedTransient = 6,  // never saved
  kCreatedCurveFit = 7,
};
// "OPEN_GM" ... "CURVE_FIT"; null for 0, 6 and unknown codes.
const char* CreatorName(int creator);
int CreatorFromName(const char* name);  // 0 for an unknown name

inline constexpr std::uint8_t kNoFillPattern = 10;

// A polygon vertex in plot coordinates; per coordinate 0 a value, 1 the
// plot's minimum ("MIN"), 2 its maximum ("MAX").
struct PlotVertex {
  double x = 0, y = 0;
  std::int8_t kind[2] = {0, 0};
  bool operator==(const PlotVertex&) const = default;
};

struct PlotObject {
  int type = 0;  // object type of [Object]
  // No fill and no fill pattern until the file or the user gives them.
  ItemStyle style{nullptr, 0, ColorNone, 1, 0, 0, kNoFillPattern, 0};
  std::int32_t curve = -1, aliasId1 = 0;   // the curve it refers to
  std::int32_t curve2 = -1, aliasId2 = 0;  // MeasureV, MeasureH
  std::string page;                        // empty or "main": the default page
  double pos[4] = {};                      // x1, y1, x2, y2 in plot coordinates
  double posm = 0;                         // measured value position
  std::vector<PlotVertex> vertices;
  std::int32_t first = 0;
  std::string text, rtf;
  std::int32_t angle = 0, justifyH = 0, justifyV = 0;
  std::int32_t formula = 0;
  char delimiters[2] = {'[', ']'};
  FontDesc font{};
  FormatSpec format{}, formatY{};
  std::int32_t branch = 0;
  std::int32_t keepAspectRatio = 0;
  std::string pictureName;  // pictures: the source file
  bool embedded = false;
  int imageRow = -1;  // row of the image table of an embedded picture
  int creator = kCreatedByUser;
  // Curve-fit results.
  std::string xMin, xMax, minCoeffRatio, minErrorImprove;
  std::int32_t order = -1;  // -1 "Auto"
  std::int32_t showLineEquation = 0, showRMSError = 0, autoPlaceText = 0;
  int createdByObject = 0;  // type of the object fitted
};

// A curve fit's polynomial order: -1 (automatic) stays, others are held to
// 1..8.
inline std::int32_t ClampedCurveFitOrder(long long order) {
  return order == -1 ? -1 : order < 1 ? 1 : order > 8 ? 8 : static_cast<std::int32_t>(order);
}

// Objects a window takes from a file (more are passed over).
inline constexpr std::size_t kMaxWindowObjects = 100000;

// The [AObject] sections of the context's current plot window: writing
// gives every object it keeps, reading appends one.
int ReadWriteAObjectSection(CircuitFileContext& file);

// A polygon vertex's coordinate as the file writes it: "MIN", "MAX" (edge
// words 1 and 2) or the number; and read back from text cut at the next
// comma (the text after it returned).
std::string VertexCoordinate(double value, int kind);
const char* ReadVertexCoordinate(const char* text, double* value, std::int8_t* kind);

}  // namespace orvx

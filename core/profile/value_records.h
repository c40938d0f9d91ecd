// The structured values profile files spell out: graphic and curve styles,
// window placements and lists of quoted strings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvx {

struct GraphicStyle {
  std::uint32_t lineColor = 0;
  std::uint32_t fillColor = 0;
  std::uint8_t width = 1;
  std::uint8_t pattern = 0;
  std::uint8_t fillPattern = 10;
  bool operator==(const GraphicStyle&) const = default;
};

struct CurveStyle {
  std::uint32_t textColor = 0;
  std::uint32_t lineColor = 0;
  std::int32_t lineWidth = 1;
  std::int32_t rainbow = 0;
  std::int32_t dataPointStyle = 3;  // 0-3
  std::int32_t curveKind = -1;      // 0-3, -1 none
  std::uint8_t linePattern = 0;
  bool operator==(const CurveStyle&) const = default;
};

// The layout of the system's window placement record.
struct WindowPlacement {
  std::uint32_t length = 0;  // 44 when valid
  std::uint32_t flags = 0;
  std::uint32_t showCmd = 0;
  std::int32_t minX = 0, minY = 0;
  std::int32_t maxX = 0, maxY = 0;
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const WindowPlacement&) const = default;
};
inline constexpr std::uint32_t kWindowPlacementLength = 44;

struct StringList {
  std::vector<std::string> items;
  std::string current;
  int currentIndex = -1;
};

}  // namespace orvx

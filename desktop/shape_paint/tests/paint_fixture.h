// A recording device whose font selections also say bold or regular, a
// painter on it, and a run view whose values a test sets.
#pragma once

#include <string>
#include <vector>

#include "circuit/cir_thread.h"
#include "circuit/component_def.h"
#include "circuit/live_states.h"
#include "desktop/gui/recording_dc.h"
#include "desktop/shape_paint/shape_painter.h"

namespace orvx::testing {

class FontRecordingDC : public CRecordingDC {
 public:
  LogFont SelectFont(const LogFont& font) override {
    if (font.lfFaceName[0])
      calls.push_back(std::string(font.lfWeight >= 700 ? "Bold" : "Regular") + " " +
                      std::to_string(font.lfEscapement));
    return CRecordingDC::SelectFont(font);
  }
};

// A run whose every part has the values the test put in.
class FakeRun : public ILiveRun {
 public:
  bool running = true, solution = true, digital = false;
  MeterState meter;
  TrafficLightState light;
  SevenSegmentState seven;
  RelayState relay;
  AnalogBarState bar;
  // The pin current the run shows (none when pinShown is off), and the
  // name the painter asked for last.
  bool pinShown = false;
  double pinCurrent = 0;
  mutable std::string pinAsked;
  bool PinCurrentValue(const ComponentItem&, const char* name, double* value) const override {
    pinAsked = name;
    *value = pinCurrent;
    return pinShown;
  }
  bool Running() const override { return running; }
  bool HasSolution(const ComponentItem&) const override { return solution; }
  bool HasDigitalStates(const ComponentItem&) const override { return digital; }
  bool Fill(const ComponentItem&, LiveState& state) const override {
    if (auto* m = dynamic_cast<MeterState*>(&state)) {
      m->value = meter.value;
      m->low = meter.low;
      m->high = meter.high;
    } else if (auto* t = dynamic_cast<TrafficLightState*>(&state)) {
      *t = light;
    } else if (auto* s = dynamic_cast<SevenSegmentState*>(&state)) {
      *s = seven;
    } else if (auto* r = dynamic_cast<RelayState*>(&state)) {
      *r = relay;
    } else if (auto* b = dynamic_cast<AnalogBarState*>(&state)) {
      *b = bar;
    } else {
      return false;
    }
    return true;
  }
};

struct PaintBench {
  FontRecordingDC dc;
  CDrawContext ctx{&dc};
  CCirThread document;
  CircuitDisplaySettings scheme{};
  std::vector<std::unique_ptr<ComponentDef>> definitions;
  ShapePainter painter;

  PaintBench() {
    scheme.componentColor = 0x800000;
    scheme.selectColor = 0x00FF00;
    scheme.background = 0xFFFFFF;
    InitShapePainter(&painter, &ctx, kShapeModeNormal);
  }
  // A part of the component type on this bench's document; the painter
  // draws it.
  ComponentItem* Part(int type) {
    definitions.push_back(std::make_unique<ComponentDef>());
    definitions.back()->type = type;
    ComponentItem* part = document.NewComponent();
    part->definition = definitions.back().get();
    painter.item = part;
    painter.document = &document;
    painter.colorScheme = &scheme;
    return part;
  }
  std::vector<std::string> Take() { return dc.Take(); }
};

inline bool Has(const std::vector<std::string>& calls, const std::string& call) {
  for (const std::string& c : calls)
    if (c == call) return true;
  return false;
}
inline int CountPrefix(const std::vector<std::string>& calls, const std::string& prefix) {
  int n = 0;
  for (const std::string& c : calls) n += c.rfind(prefix, 0) == 0 ? 1 : 0;
  return n;
}

}  // namespace orvx::testing

// Expansion of the loop-gain probe (an injection network when the stability
// settings name it, else a zero-volt source) and of macro and subcircuit
// parts, which make no device here.
#pragma once

namespace orvx {

class CThread;
struct ComponentItem;

inline constexpr int kTypeMacro = 22;
inline constexpr int kTypeSubckt = 49;
inline constexpr int kTypeLoopGainProbe = 155;

int GenerateLoopGainProbe(CThread& context, ComponentItem& part);
// Only checks and registers the part's name: macro expansion makes the rest.
int GenerateMacroOrSubckt(CThread& context, ComponentItem& part);

}  // namespace orvx

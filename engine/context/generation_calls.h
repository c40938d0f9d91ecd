// What the context asks of netlist generation, which sits above it: a
// closing circuit document has every context forget its generated sections,
// and the expression binding finds or inserts the current probes of the
// generated circuit. Generation installs both (InstallGenerationCalls) at
// start-up and again whenever it begins a netlist, so whatever holds a
// generated circuit has them.
#pragma once

#include <string_view>

namespace orvx {

class CThread;
class CDevice;
struct DrawingItem;

using SectionReset = void (*)(CThread& context, int section);
using CurrentProbeInsertion = int (*)(CThread& context, DrawingItem* part, CDevice* device, int pin,
                                      bool fromOldNode, std::string_view suffix, bool insert);
struct GenerationCalls {
  SectionReset resetSections = nullptr;
  CurrentProbeInsertion insertCurrentProbe = nullptr;
};
void SetGenerationCalls(const GenerationCalls& calls);

// The context forgets its generated sections (-1 all): definitions, models,
// macro instances, library lists. Nothing before generation installed it
// (nothing was generated then).
void ForgetGeneratedSections(CThread& context, int section);

// The branch of the current probe of the device's pin, found or (with
// insert) made: generation's InsertCurrentProbeSource (engine/gen/
// current_probes.h). -1, the device cannot have a probe, before generation
// installed it.
int InsertCurrentProbe(CThread& context, DrawingItem* part, CDevice* device, int pin, bool fromOldNode,
                       std::string_view suffix, bool insert);

}  // namespace orvx

#include "schematic/interaction_mode.h"

namespace orvx {

SchematicInteractionModeState& SchematicInteractionMode() {
  static SchematicInteractionModeState state;
  return state;
}

}  // namespace orvx

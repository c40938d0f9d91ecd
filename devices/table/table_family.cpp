#include "devices/table/table_family.h"

#include "engine/devices/family_table.h"
#include "devices/common/state_records.h"
#include "devices/table/table_source.h"

namespace orvx {

// Table sources keep their segment at accepted points.
const FamilyDescriptor& TableSourceFamily() {
  static const FamilyDescriptor family{
      .family = kFamTableSource,
      .name = "Table Source",
      .header = {SourceExchangeStates, TableDeclareNodeLinks, TableLoad, TableSetup},
      .acStamp = TableSourcesAC,
      .acceptPoint = AcceptTableSources,
      .opListing = ListTableSources,
      .followsThirdBlock = true,
      .powerScaledBlock = 2,
  };
  return family;
}

}  // namespace orvx

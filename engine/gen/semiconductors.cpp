#include "engine/gen/semiconductors.h"

#include <atomic>
#include <new>

#include "circuit/attributes.h"
#include "circuit/drawing_item.h"
#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "engine/context/thread.h"
#include "engine/devices/expansion_records.h"
#include "engine/gen/expansion.h"
#include "engine/spice/define_table.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"
#include "engine/spice/spice_fields.h"
#include "engine/spice/template_scanner.h"

namespace orvx {
namespace {

std::atomic<KitDiodeCreator> g_juncap{nullptr};
std::atomic<KitDiodeCreator> g_juncap2{nullptr};

double ModelValue(const ModelRecord& model, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < model.ModelValues.size()
             ? model.ModelValues[static_cast<std::size_t>(index)]
             : 0.0;
}

int PinNode(const DrawingItem& part, int pin) {
  return part.nodes && pin < part.nodeCount ? part.nodes[pin] : 0;
}

}  // namespace

void SetKitDiodeCreators(KitDiodeCreator juncap, KitDiodeCreator juncap2) {
  g_juncap = juncap;
  g_juncap2 = juncap2;
}

CDiodeRecord* ExpandDiode(CThread& context, DrawingItem* part, int anode, int cathode, const std::string& value,
                          ModelRecord* model, int* code) {
  *code = 0;
  if (!model) {
    model = FindPartModel(context, part, code);
    if (!model) {
      if (*code == 0) *code = kErrAlreadyReported;
      return nullptr;
    }
  }
  if (model->modelType == kModelJuncap || model->modelType == kModelJuncap2) {
    KitDiodeCreator creator = (model->modelType == kModelJuncap ? g_juncap : g_juncap2).load();
    if (creator) *code = creator(context, part, model, anode, cathode);
    return nullptr;
  }
  if (model->modelType != kModelDiode) return nullptr;

  auto* diode = new (std::nothrow) CDiodeRecord;
  if (!diode) {
    *code = kErrOutOfMemory;
    return nullptr;
  }
  CDeviceHeader& header = context.families[kFamDiode];
  diode->header = &header;
  header.AddDevice(diode);
  diode->model = model;
  diode->modelKind = model->modelType;
  diode->anode = anode;
  diode->cathode = cathode;

  GivenValue positional, area, multiplier, initial, temperature;
  int off = 0;
  *code = ScanByTemplate(&context, value.c_str(), kDiodeTemplate, part,
                         {&positional, &area, &multiplier, &off, &initial, &temperature});
  if (*code) return nullptr;
  if (temperature.given) WarnInstanceTemp(context, part);
  diode->area = positional.given ? positional.value : area.given ? area.value : 1.0;
  diode->multiplier = multiplier.given ? multiplier.value : 1.0;
  diode->area *= diode->multiplier;
  diode->off = off;
  diode->initialVoltage = initial.value;
  diode->initialGiven = initial.given;
  diode->temperature = temperature.value;
  diode->temperatureGiven = temperature.given;
  if (diode->area == 0) {
    ReportMessage(&context, 0, "NE", part, kMsgZeroArea);
    *code = kErrAlreadyReported;
    return nullptr;
  }
  diode->innerCathode = cathode;
  if (ModelValue(*model, kDiodeParamRS) / diode->area != 0) {
    diode->innerCathode = ++context.nodeCount;
    if ((*code = MakeNodeName(context, part, "_Cathode_int", diode->innerCathode, nullptr))) return nullptr;
  }
  return diode;
}

int GenerateDiode(CThread& context, ComponentItem& part) {
  const int anode = PinNode(part, 0);
  const int cathode = PinNode(part, 1);
  if (anode == cathode) return 0;
  int code = 0;
  std::string value = GetPartAttribute(context, &part, kAttrIdValue, &code);
  if (code) return code;
  StripOuterParens(value);
  CDiodeRecord* diode = ExpandDiode(context, &part, anode, cathode, value, nullptr, &code);
  if (!diode) return code;
  return BindDevice(context, diode, kTypeDiode, diode->model, nullptr, &part);
}

}  // namespace orvx

#include "expr/expr_symbol.h"

namespace orvx {

std::string_view DeviceFamilyName(DeviceFamily family) {
  switch (family) {
    case DeviceFamily::kBipolar:
      return "Bipolar";
    case DeviceFamily::kMextram:
      return "Mextram";
    case DeviceFamily::kModella:
      return "Modella";
    case DeviceFamily::kMos11:
      return "MOS 11";
    case DeviceFamily::kMos20:
      return "MOS 20";
    case DeviceFamily::kMos31:
      return "MOS 31";
    case DeviceFamily::kMos40:
      return "MOS 40";
    case DeviceFamily::kMosfetPsp:
      return "Mosfet PSP";
    case DeviceFamily::kMosfetPspNqs:
      return "Mosfet PSP NQS";
    case DeviceFamily::kMosfet:
      return "Mosfet";
    case DeviceFamily::kBsim1:
      return "BSIM 1";
    case DeviceFamily::kBsim2:
      return "BSIM 2";
    case DeviceFamily::kBsim3:
      return "BSIM 3";
    case DeviceFamily::kBsim4:
      return "BSIM 4";
    case DeviceFamily::kEkv:
      return "EKV";
    case DeviceFamily::kGaAsFet:
      return "GaAsFET";
    case DeviceFamily::kJfet:
      return "Jfet";
    case DeviceFamily::kIgbt:
      return "IGBT";
    case DeviceFamily::kDiode:
      return "Diode";
    case DeviceFamily::kJuncap4:
      return "Juncap 4";
    case DeviceFamily::kJuncap200:
      return "Juncap 200";
    case DeviceFamily::kOther:
      break;
  }
  return {};
}

uint32_t DeviceFamilyClass(DeviceFamily family) {
  switch (family) {
    case DeviceFamily::kBipolar:
    case DeviceFamily::kMextram:
    case DeviceFamily::kModella:
      return 0x10;
    case DeviceFamily::kMos11:
    case DeviceFamily::kMos20:
    case DeviceFamily::kMos31:
    case DeviceFamily::kMos40:
    case DeviceFamily::kMosfetPsp:
    case DeviceFamily::kMosfetPspNqs:
    case DeviceFamily::kMosfet:
    case DeviceFamily::kBsim1:
    case DeviceFamily::kBsim2:
    case DeviceFamily::kBsim3:
    case DeviceFamily::kBsim4:
    case DeviceFamily::kEkv:
      return 0x20;
    case DeviceFamily::kGaAsFet:
      return 0x40;
    case DeviceFamily::kJfet:
      return 0x80;
    case DeviceFamily::kIgbt:
      return 0x2000000;
    case DeviceFamily::kDiode:
    case DeviceFamily::kJuncap4:
    case DeviceFamily::kJuncap200:
    case DeviceFamily::kOther:
      break;
  }
  return 0;
}

}  // namespace orvx

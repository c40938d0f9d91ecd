#include <cstdio>
#include <new>
#include <vector>

#include "circuit/attributes.h"
#include "circuit/drawing_item.h"
#include "core/errors/message_reporter.h"
#include "core/errors/result_codes.h"
#include "core/files/file_search.h"
#include "core/files/search_paths.h"
#include "core/report/report_message.h"
#include "devices/nport/nport.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/load_context.h"
#include "engine/gen/expansion.h"
#include "engine/gen/part_values.h"

namespace orvx {
namespace {

// The N-port component type, the kind its devices are bound as.
constexpr int kTypeNPort = 136;

void Append(std::string& out, const char* format, double a, double b, double c) {
  char text[128];
  std::snprintf(text, sizeof text, format, a, b, c);
  out += text;
}

}  // namespace

int BindNPortFile(CThread& context, CNPortDevice& device, ComponentItem& part) {
  int code = 0;
  std::string name = ReadPartText(context, &part, kAttrIdFile, &code);
  if (code) return code;
  std::vector<std::string> tried;
  const std::string asGiven = name;
  if (FindFileInPaths(name, kPathData, nullptr, &tried) != 0) {
    std::string text = "The file cannot be found: " + asGiven + "\r\n";
    AppendTriedPaths(text, tried);
    ReportPartText(&context, 0, &part, "%s", text.c_str());
    return kErrAlreadyReported;
  }
  device.fileName = name;
  device.portCount = TouchstonePortCount(name);
  if (device.portCount < 1 || 2 * device.portCount != part.nodeCount) {
    ReportPartText(&context, 0, &part, "%s", kTouchstoneWrongPorts);
    return kErrAlreadyReported;
  }
  return 0;
}

int GenerateNPortDevice(CThread& context, ComponentItem& part) {
  auto* device = NewDeviceRecord<CNPortDevice>(LoadContextOf(context).families[kFamNPort]);
  if (!device) return kErrOutOfMemory;
  if (const int code = BindNPortFile(context, *device, part)) return code;
  if (const int code = ReadTouchstoneFile(&context, *device, &part)) return code;
  if (const int code = ReadDataPointCount(context, &device->sampling.requested, nullptr, &part)) return code;
  const int n = device->portCount;
  const std::size_t cells = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
  try {
    device->plusNodes.resize(static_cast<std::size_t>(n));
    device->minusNodes.resize(static_cast<std::size_t>(n));
    device->elements.resize(cells);
    device->work.assign(static_cast<std::size_t>(n), ComplexValue{});
    device->portCurrents.assign(static_cast<std::size_t>(n), ComplexValue{});
    for (NPortPoint& p : device->workPoints) p.matrix.assign(cells, ComplexValue{});
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  for (int i = 0; i < n; ++i) {
    device->plusNodes[static_cast<std::size_t>(i)] = PartPinNode(part, 2 * i);
    device->minusNodes[static_cast<std::size_t>(i)] = PartPinNode(part, 2 * i + 1);
  }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      CNPortDevice::Element& e = device->elements[static_cast<std::size_t>(i * n + j)];
      e.plusJ = device->plusNodes[static_cast<std::size_t>(j)];
      e.minusJ = device->minusNodes[static_cast<std::size_t>(j)];
      e.plusI = device->plusNodes[static_cast<std::size_t>(i)];
      e.minusI = device->minusNodes[static_cast<std::size_t>(i)];
    }
  return BindDevice(context, device, kTypeNPort, nullptr, nullptr, &part);
}

void DeclareNPortNodes(CDeviceHeader& header, int pass) {
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    auto* device = static_cast<CNPortDevice*>(d);
    for (std::size_t i = 0; i < device->plusNodes.size() && i < device->minusNodes.size(); ++i)
      AddNodeLink(*header.owner, pass, device->plusNodes[i], device->minusNodes[i]);
  }
}

int ExpandNPortPoints(const CNPortDevice& device, std::string& output, const std::string& name,
                      const std::vector<std::string>& nodeNames) {
  const int n = device.portCount;
  if (n < 1 || nodeNames.size() < 2 * static_cast<std::size_t>(n)) return kErrInvalidArgument;
  std::vector<NPortPoint> y;
  try {
    y.resize(device.points.size());
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  for (std::size_t k = 0; k < device.points.size(); ++k)
    if (const int code = netparam_convert(device, static_cast<NetworkParamKind>(device.typeLetter),
                                          NetworkParamKind::Y, y[k], device.points[k]))
      return code;
  const auto plus = [&](int port) { return nodeNames[static_cast<std::size_t>(2 * port)].c_str(); };
  const auto minus = [&](int port) { return nodeNames[static_cast<std::size_t>(2 * port + 1)].c_str(); };
  const auto entry = [](std::string& table, double f, const ComplexValue& z) {
    double dB, degrees;
    ComplexToDbDeg(z, &dB, &degrees);
    Append(table, "\n+(%3.16e,%3.16e,%3.16e)", f, dB, degrees);
  };
  try {
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        const std::size_t cell = static_cast<std::size_t>(i * n + j);
        // Ten points per interval, linear in the complex plane, then the
        // last point: 10 P - 9 entries.
        std::string table;
        for (std::size_t k = 0; k + 1 < y.size(); ++k) {
          const double f = y[k].frequency, step = (y[k + 1].frequency - f) / 10;
          const ComplexValue a = y[k].matrix[cell], b = y[k + 1].matrix[cell];
          for (int s = 0; s < 10; ++s)
            entry(table, f + s * step, {a.re + (b.re - a.re) * s / 10, a.im + (b.im - a.im) * s / 10});
        }
        if (!y.empty()) entry(table, y.back().frequency, y.back().matrix[cell]);
        char element[32];
        std::snprintf(element, sizeof element, "Y%d%d", i + 1, j + 1);
        // "G_%s_%s %s %s FREQ {V(%s,%s)} =DB DEG %s ; Expanded from %s\n" and
        // "R_%s_%s %s %s 1G ; Expanded from %s\n", built by pieces: the table
        // has no length limit.
        const std::string suffix = std::string(element) + "_" + name;
        output += "G_" + suffix + " " + plus(i) + " " + minus(i) + " FREQ {V(" + plus(j) + "," + minus(j) +
                  ")} =DB DEG " + table + " ; Expanded from " + name + "\n";
        output += "R_" + suffix + " " + plus(j) + " " + minus(j) + " 1G ; Expanded from " + name + "\n";
      }
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  return 0;
}

int ExpandNPortDevice(CThread& context, std::string& output, ComponentItem& part, const std::string& name,
                      const std::vector<std::string>& nodeNames) {
  // A device of its own, in no family.
  CNPortDevice device;
  if (const int code = BindNPortFile(context, device, part)) return code;
  if (const int code = ReadTouchstoneFile(&context, device, &part)) return code;
  const int code = ExpandNPortPoints(device, output, name, nodeNames);
  if (code) {
    ReportErrorCode(code);
    return kErrAlreadyReported;
  }
  return 0;
}

}  // namespace orvx

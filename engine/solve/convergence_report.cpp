/*
 * Turns the failures recorded in a load context into printable lines. NonConvergenceText walks the
 * recorded list, and for each record FailureText has LineOf choose a format by failure kind, finds
 * the name of the node or device, asks a hook for the device's values and fills the format in. The
 * record itself carries one value; further numbers come from the device at the time of the report.
 */
#include "engine/solve/convergence_report.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "engine/devices/load_context.h"
#include "engine/devices/part_source.h"
#include "engine/solve/solve_types.h"

namespace orvx {
namespace {

// What a line shows after its name: nothing, the record value, the record
// value and one device value, one device value, four device values.
enum class Shows { Name, NameRecord, NameRecordDevice, NameDevice, NameFourDevice, RecordOnly };

// The two fields must agree: the format takes one %s if a name is shown, then one number
// conversion for each value, the record value before the device values. A mismatch would hand
// vsnprintf the wrong arguments, and the compiler does not catch it because the format warning is
// switched off around FailureText.
struct FailureLine {
  const char* format;
  Shows shows;
};

// Kept as one named pointer so that FailureText can recognise a node line by comparing addresses.
constexpr const char* kNodeLine = "Failed On node %s V=%3.6e\n";

FailureLine LineOf(int kind) {
  static const char* const kPnCheck = "Mosfet %s failed pn check...vbs=%g vbd=%g vcrit_s=%g vcrit_d=%g \n";
  switch (kind) {
    case 1:
      return {kPnCheck, Shows::NameFourDevice};
    case 2:
      return {"Mosfet %s failed idhat=%3.6e id=%3.6e\n", Shows::NameRecordDevice};
    case 3:
      return {"Mosfet %s failed ibhat=%3.6e ibs+ibd=%3.6e \n", Shows::NameRecordDevice};
    case 4:
      return {"Mosfet %s failed drain current test cdhat=%3.6e Idtot=%3.6e\n", Shows::NameRecordDevice};
    case 5:
      return {"Mosfet %s failed vds reversal check...vds=%g\n", Shows::NameDevice};
    case 6:
      return {"Diode %s failed pn junction test.\n", Shows::Name};
    case 7:
      return {"Diode %s failed cdhat=%3.6e id=%3.6e\n", Shows::NameRecordDevice};
    case 8:
      return {"JFET %s failed pn junction test.\n", Shows::Name};
    case 9:
      return {"JFET %s failed gate current test ighat=%3.6e ig=%3.6e\n", Shows::NameRecordDevice};
    case 10:
      return {"JFET %s failed drain current test idhat=%3.6e id=%3.6e\n", Shows::NameRecordDevice};
    case 11:
      return {"GaAsFET %s failed pn junction test.\n", Shows::Name};
    case 12:
      return {"GaAsFET %s failed gate current test ighat=%3.6e ig=%3.6e\n", Shows::NameRecordDevice};
    case 13:
      return {"GaAsFET %s failed drain current test idhat=%3.6e id=%3.6e\n", Shows::NameRecordDevice};
    case 14:
      return {"BJT %s failed pn junction test.\n", Shows::Name};
    case 15:
      return {"BJT %s failed collector current test cchat=%3.6e ic=%3.6e\n", Shows::NameRecordDevice};
    case 16:
      return {"BJT %s failed base current test ibhat=%3.6e ib=%3.6e\n", Shows::NameRecordDevice};
    case 17:
      return {"BJT %s failed CS junction current test cshat=%3.6e ibs=%3.6e\n", Shows::NameRecordDevice};
    case 18:
      return {"SWITCH %s\n", Shows::Name};
    case 19:
      return {"Inductor %s\n", Shows::Name};
    case 20:
      return {"Inductor %s M=%3.6e\n", Shows::NameRecord};
    case 21:
      return {"Inductor %s V=%3.6e\n", Shows::NameRecord};
    case 22:
      return {"Inductor %s Value=%3.6e\n", Shows::NameRecord};
    case 23:
      return {"Poly source %s failed iterative check, value=%3.6e\n", Shows::NameRecord};
    case 24:
      return {"Poly source %s failed input check.\n", Shows::Name};
    case 26:
      return {"Resistor %s Value=%3.6e\n", Shows::NameRecord};
    case 27:
      return {"Capacitor %s Value=%3.6e\n", Shows::NameRecord};
    case 28:
      return {"Laplace Source %s\n", Shows::Name};
    case 29:
      return {"Table %s\n", Shows::Name};
    case 30:
      return {"Table3 %s\n", Shows::Name};
    case 31:
      return {"Function Source %s\n", Shows::Name};
    case 32:
      return {"Sample And Hold %s\n", Shows::Name};
    case 33:
      return {"EKV Mosfet %s failed pn check...vbs=%g vbd=%g vcrit_s=%g vcrit_d=%g \n",
              Shows::NameFourDevice};
    case 34:
      return {"Capacitor %s Charge=%3.6e\n", Shows::NameRecord};
    case 35:
      return {"Inductor %s Flux=%3.6e\n", Shows::NameRecord};
    case 36:
      return {"NPort %s\n", Shows::Name};
    case 37:
      // This line has no %s, so the record value must be the first argument.
      return {"Current failed to converge I=%3.6e.\n", Shows::RecordOnly};
    // Kinds without a case of their own, 25 for example, get the node line.
    default:
      return {kNodeLine, Shows::NameRecord};
  }
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  // A longer line is cut to 511 characters and the terminator; the limit holds for each line, not
  // for the whole report.
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
std::string FailureText(LoadContext& t, const FailureRecord& r) {
  const AnalogSolveHooks& hooks = SolveHooks();
  const FailureLine line = LineOf(r.kind);
  // Compares pointers, not text: a kind that shares the format of kFailNode is named by its node
  // number, any other by its device. With neither a node line nor a device the name stays empty.
  const bool node = line.format == LineOf(kFailNode).format;
  std::string name;
  if (node)
    name = hooks.nodeName ? hooks.nodeName(*t.owner, r.node) : std::to_string(r.node);
  else if (r.device)
    name = LoadPartSource(r.device);
  // Four is the most a line shows, so the hook has room for four values. Without a device or a
  // hook the zeros are printed.
  double d[4] = {0, 0, 0, 0};
  if (r.device && hooks.failureValues) hooks.failureValues(r.device, r.kind, d);
  const char* n = name.c_str();
  switch (line.shows) {
    case Shows::Name:
      return Format(line.format, n);
    case Shows::NameRecord:
      return Format(line.format, n, r.value);
    case Shows::NameRecordDevice:
      // For kind 2, a device named M1, a record value of 0.001 and a first device value of 0.002
      // give "Mosfet M1 failed idhat=1.000000e-03 id=2.000000e-03".
      return Format(line.format, n, r.value, d[0]);
    case Shows::NameDevice:
      return Format(line.format, n, d[0]);
    case Shows::NameFourDevice:
      return Format(line.format, n, d[0], d[1], d[2], d[3]);
    case Shows::RecordOnly:
      return Format(line.format, r.value);
  }
  return {};
}
#pragma GCC diagnostic pop

}  // namespace

std::string NonConvergenceText(LoadContext& load, bool heading) {
  std::string text;
  if (heading) text += Format("At Time= %g the following devices failed to converge.\n", load.failureTime);
  // Bounded by the list's size as well as the count, so a count above kFailureListSize does not
  // read past the array.
  for (int i = 0; i < load.failureCount && i < kFailureListSize; ++i)
    text += FailureText(load, load.failures[i]);
  return text;
}

}  // namespace orvx

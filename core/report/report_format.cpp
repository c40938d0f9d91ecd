// printf over the typed argument pack of ReportMessage.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/numbers/engineering_numbers.h"
#include "core/report/report_message.h"

namespace orvx {
namespace {

std::int64_t AsInt(const ReportArg& a) {
  if (auto* v = std::get_if<std::int64_t>(&a.value)) return *v;
  if (auto* v = std::get_if<std::uint64_t>(&a.value)) return static_cast<std::int64_t>(*v);
  if (auto* v = std::get_if<double>(&a.value)) return std::isfinite(*v) ? static_cast<std::int64_t>(*v) : 0;
  return 0;
}

double AsDouble(const ReportArg& a) {
  if (auto* v = std::get_if<double>(&a.value)) return *v;
  if (auto* v = std::get_if<std::int64_t>(&a.value)) return static_cast<double>(*v);
  if (auto* v = std::get_if<std::uint64_t>(&a.value)) return static_cast<double>(*v);
  return 0;
}

const char* AsText(const ReportArg& a) {
  if (auto* v = std::get_if<const char*>(&a.value)) return *v ? *v : "(null)";
  if (std::holds_alternative<std::monostate>(a.value)) return "(null)";
  return "";
}

template <class T>
std::string Snprintf(const std::string& spec, T value) {
  int n = std::snprintf(nullptr, 0, spec.c_str(), value);
  if (n <= 0) return {};
  std::string out(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(out.data(), out.size(), spec.c_str(), value);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

}  // namespace

std::string FormatReportText(const char* format, std::span<const ReportArg> args) {
  std::string out;
  if (!format) return out;
  std::size_t next = 0;
  const char* p = format;
  while (*p) {
    if (*p != '%') {
      out += *p++;
      continue;
    }
    const char* start = p++;
    if (*p == '%') {
      out += '%';
      ++p;
      continue;
    }
    std::string flags;
    while (*p && std::strchr("-+ #0", *p)) flags += *p++;
    int stars = 0;
    std::string width, precision;
    bool hasPrecision = false;
    if (*p == '*') {
      ++stars;
      width = "*";
      ++p;
    } else {
      while (*p >= '0' && *p <= '9') width += *p++;
    }
    if (*p == '.') {
      hasPrecision = true;
      ++p;
      if (*p == '*') {
        ++stars;
        precision = "*";
        ++p;
      } else {
        while (*p >= '0' && *p <= '9') precision += *p++;
      }
    }
    bool wide = false;
    for (;;) {
      if (*p == 'l' || *p == 'L' || *p == 'q' || *p == 'j' || *p == 'z' || *p == 't') {
        if (*p != 'L') wide = true;
        ++p;
      } else if (*p == 'h') {
        ++p;
      } else if (*p == 'I' && p[1] == '6' && p[2] == '4') {
        wide = true;
        p += 3;
      } else if (*p == 'I' && p[1] == '3' && p[2] == '2') {
        p += 3;
      } else {
        break;
      }
    }
    char conv = *p;
    if (!conv) {
      out.append(start);
      break;
    }
    ++p;
    std::string literal(start, p);
    // "%n" would write through an argument: it is never a conversion here.
    if (!std::strchr("diouxXcseEfFgGaAp", conv)) {
      out += literal;
      continue;
    }
    if (next + static_cast<std::size_t>(stars) + 1 > args.size()) {
      out += literal;  // no value for it: the text stays as written
      continue;
    }
    if (width == "*") {
      std::int64_t w = AsInt(args[next++]);
      if (w < 0) {
        flags += '-';
        w = -w;
      }
      width = std::to_string(w > 4096 ? 4096 : w);
    }
    if (precision == "*") {
      std::int64_t prec = AsInt(args[next++]);
      if (prec < 0) {
        hasPrecision = false;
        precision.clear();
      } else {
        precision = std::to_string(prec > 4096 ? 4096 : prec);
      }
    }
    if (!width.empty() && std::stoll(width) > 4096) width = "4096";
    if (!precision.empty() && std::stoll(precision) > 4096) precision = "4096";
    std::string spec = "%" + flags + width + (hasPrecision ? "." + precision : std::string());
    const ReportArg& a = args[next++];
    switch (conv) {
      case 'd':
      case 'i':
        out += wide ? Snprintf(spec + "lld", static_cast<long long>(AsInt(a)))
                    : Snprintf(spec + "d", static_cast<int>(AsInt(a)));
        break;
      case 'o':
      case 'u':
      case 'x':
      case 'X':
        out += wide ? Snprintf(spec + "ll" + conv, static_cast<unsigned long long>(AsInt(a)))
                    : Snprintf(spec + conv, static_cast<unsigned>(AsInt(a)));
        break;
      case 'c':
        out += Snprintf(spec + "c", static_cast<int>(static_cast<unsigned char>(AsInt(a))));
        break;
      case 's':
        out += Snprintf(spec + "s", AsText(a));
        break;
      case 'p':
        out += Snprintf(spec + "llX", static_cast<unsigned long long>(AsInt(a)));
        break;
      default: {
        std::string number = Snprintf(spec + conv, AsDouble(a));
        if (conv == 'e' || conv == 'E' || conv == 'g' || conv == 'G') PadExponentDigits(number);
        out += number;
        break;
      }
    }
  }
  return out;
}

}  // namespace orvx

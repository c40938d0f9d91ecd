// printf over the typed argument pack of ReportMessage.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>

#include "core/numbers/engineering_numbers.h"
#include "core/report/report_message.h"

namespace orvx {
namespace {

// Widths and precisions are capped: a text never grows past this per value.
constexpr std::int64_t kMaxFieldWidth = 4096;

std::int64_t AsInt(const ReportArg& a) {
  if (auto* v = std::get_if<std::int64_t>(&a.value)) return *v;
  if (auto* v = std::get_if<std::uint64_t>(&a.value)) return static_cast<std::int64_t>(*v);
  if (auto* v = std::get_if<double>(&a.value)) {
    // A double outside the 64-bit range has no integer value: it is clamped
    // (the cast alone would be undefined).
    if (!std::isfinite(*v)) return 0;
    if (*v >= 9223372036854775807.0) return INT64_MAX;
    if (*v <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<std::int64_t>(*v);
  }
  return 0;
}

// A run of digits read as a field width or precision, capped; p moves past it.
std::string ReadFieldNumber(const char*& p) {
  std::int64_t n = 0;
  bool any = false;
  for (; *p >= '0' && *p <= '9'; ++p) {
    any = true;
    if (n <= kMaxFieldWidth) n = n * 10 + (*p - '0');
  }
  return any ? std::to_string(n > kMaxFieldWidth ? kMaxFieldWidth : n) : std::string();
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
std::string Snprintf(const std::string& conversion, T value) {
  int n = std::snprintf(nullptr, 0, conversion.c_str(), value);
  if (n <= 0) return {};
  std::string out(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(out.data(), out.size(), conversion.c_str(), value);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

void FormatInto(std::string& out, const char* format, std::span<const ReportArg> args) {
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
      width = ReadFieldNumber(p);
    }
    if (*p == '.') {
      hasPrecision = true;
      ++p;
      if (*p == '*') {
        ++stars;
        precision = "*";
        ++p;
      } else {
        precision = ReadFieldNumber(p);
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
        // Capped before the sign changes: INT64_MIN has no positive value.
        w = w < -kMaxFieldWidth ? kMaxFieldWidth : -w;
      }
      width = std::to_string(w > kMaxFieldWidth ? kMaxFieldWidth : w);
    }
    if (precision == "*") {
      std::int64_t prec = AsInt(args[next++]);
      if (prec < 0) {
        hasPrecision = false;
        precision.clear();
      } else {
        precision = std::to_string(prec > kMaxFieldWidth ? kMaxFieldWidth : prec);
      }
    }
    std::string conversion = "%" + flags + width + (hasPrecision ? "." + precision : std::string());
    const ReportArg& a = args[next++];
    switch (conv) {
      case 'd':
      case 'i':
        out += wide ? Snprintf(conversion + "lld", static_cast<long long>(AsInt(a)))
                    : Snprintf(conversion + "d", static_cast<int>(AsInt(a)));
        break;
      case 'o':
      case 'u':
      case 'x':
      case 'X':
        out += wide ? Snprintf(conversion + "ll" + conv, static_cast<unsigned long long>(AsInt(a)))
                    : Snprintf(conversion + conv, static_cast<unsigned>(AsInt(a)));
        break;
      case 'c':
        out += Snprintf(conversion + "c", static_cast<int>(static_cast<unsigned char>(AsInt(a))));
        break;
      case 's':
        out += Snprintf(conversion + "s", AsText(a));
        break;
      case 'p':
        out += Snprintf(conversion + "llX", static_cast<unsigned long long>(AsInt(a)));
        break;
      default: {
        std::string number = Snprintf(conversion + conv, AsDouble(a));
        if (conv == 'e' || conv == 'E' || conv == 'g' || conv == 'G') PadExponentDigits(number);
        out += number;
        break;
      }
    }
  }
}

}  // namespace

std::string FormatReportText(const char* format, std::span<const ReportArg> args) {
  // Formatting a message never throws: a text that cannot be built in full
  // (memory) is given as far as it got.
  std::string out;
  if (!format) return out;
  try {
    FormatInto(out, format, args);
  } catch (const std::exception&) {
  }
  return out;
}

}  // namespace orvx

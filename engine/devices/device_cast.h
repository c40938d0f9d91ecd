// DeviceCast: dynamic_cast from a device record to another of its bases,
// remembered per record class. A record class derives from CDevice and from
// several field classes beside it, so reaching a field class is a cross-cast,
// which walks the whole class hierarchy each time; generation and the device
// set-ups ask it of every record of a large circuit. For objects of one class
// (and one base subobject the pointer names) the cast always moves the
// pointer by the same amount, or always fails, so each thread keeps that
// answer per class and reads it back afterwards.
#pragma once

#include <cstddef>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace orvx {

namespace device_cast_detail {
struct Answer {
  const std::type_info* type;  // the object's class
  std::ptrdiff_t top;          // where the pointer sits in the object
  std::ptrdiff_t delta;        // the cast's move of the pointer
  bool found;
};
}  // namespace device_cast_detail

// The same result as dynamic_cast<To*>(from) (null for null).
template <class To, class From>
To* DeviceCast(From* from) {
  static_assert(std::is_polymorphic_v<From>, "a cast through the record's class needs a polymorphic source");
  if (!from) return nullptr;
  const std::type_info* type = &typeid(*from);
  char* self = reinterpret_cast<char*>(from);
  const std::ptrdiff_t top = static_cast<char*>(dynamic_cast<void*>(from)) - self;
  thread_local std::vector<device_cast_detail::Answer> answers;
  for (const device_cast_detail::Answer& a : answers)
    if (a.type == type && a.top == top) return a.found ? reinterpret_cast<To*>(self + a.delta) : nullptr;
  To* to = dynamic_cast<To*>(from);
  answers.push_back({type, top, to ? reinterpret_cast<char*>(to) - self : 0, to != nullptr});
  return to;
}

}  // namespace orvx

// The optional price bar series some event kinds read. The forecast run never supplies one; the
// kinds that need it are false without it. Only the interface is kept: a host that has bars
// implements it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace zora {

class TBarSeries {
 public:
  virtual ~TBarSeries() = default;
  // Index of the current bar (-1 for none), the running bar number (-1 for none) and a further
  // count.
  virtual std::int32_t CurrentBar() const = 0;
  virtual std::int32_t BarNumber() const = 0;
  virtual std::int32_t FurtherCount() const = 0;
  virtual const std::vector<double>& BarValues() const = 0;
  // A bar pattern at a bar index with a parameter.
  virtual double TestPattern(std::int32_t bar, std::int32_t parameter) const = 0;
  // A bar at an index against an integer.
  virtual double TestBarAgainst(std::int32_t bar, std::int32_t value) const = 0;
  // A bar at an index against three text conditions.
  virtual double TestCondition1(std::int32_t bar, std::string_view condition) const = 0;
  virtual double TestCondition2(std::int32_t bar, std::string_view condition) const = 0;
  virtual double TestCondition3(std::int32_t bar, std::string_view condition) const = 0;
  // A bar index as a position in a cycle.
  virtual std::int32_t CyclePosition(std::int32_t bar) const = 0;
};

}  // namespace zora

/*
 * Hands out chart records by slot index or 1-based number, each route ending in records(). The
 * first call there allocates all six and seeds the natal slot, so even a read through a const
 * object can allocate. Range checks come first, so a bad index creates nothing.
 */
#include "astro/chart_slots.h"

#include <stdexcept>

namespace zora {

Set256 NatalPrimarySet() {
  Set256 s = Set256::range(0, 9);
  s.insert(point::kAscendant);
  s.insert(point::kMidheaven);
  s.insert(point::kNorthNode);
  return s;
}

TChartSlots::TChartSlots() = default;

std::array<TChartRecord, kChartSlotCount>& TChartSlots::records() const {
  if (!slots_) {
    slots_ = std::make_unique<std::array<TChartRecord, kChartSlotCount>>();
    // Page defaults for the natal slot: the primary points, and the remaining cusps as auxiliary.
    Set256 auxiliary = Set256::range(point::Cusp(2), point::Cusp(12));
    // Cusp 10 is point 27, the Midheaven, already in the primary set.
    auxiliary.erase(point::kMidheaven);
    SetPointsFromSets((*slots_)[kNatalSlot], NatalPrimarySet(), auxiliary);
  }
  return *slots_;
}

TChartRecord& TChartSlots::operator[](int slot) {
  if (slot < 0 || slot >= kChartSlotCount) throw std::out_of_range("chart slot outside 0..5");
  return records()[slot];
}

const TChartRecord& TChartSlots::operator[](int slot) const {
  if (slot < 0 || slot >= kChartSlotCount) throw std::out_of_range("chart slot outside 0..5");
  return records()[slot];
}

TChartRecord* TChartSlots::ByNumber(int number) {
  if (number < 1 || number > kChartSlotCount) return nullptr;
  return &records()[number - 1];
}

}  // namespace zora

// The six chart slots of a page: slot 0 the natal chart of the chosen instrument, slot 4 the
// transit chart of the sample moment, slot 5 the scratch chart; 1..3 are not used by the page.
// A TChartSlots belongs to one page (allocated with it, freed with it) and travels with the
// page's requests; there is no module-wide instance.
#pragma once

#include <array>
#include <memory>

#include "astro/chart_record.h"

namespace zora {

inline constexpr int kChartSlotCount = 6;
inline constexpr int kNatalSlot = 0;
inline constexpr int kTransitSlot = 4;
inline constexpr int kScratchSlot = 5;

class TChartSlots {
 public:
  // Every slot with an empty name and no computed positions; slot 0's settings get the page
  // defaults: 1 for points 0..9, 18, 27, 30; 9 for 19..26, 28, 29; 0 for the others.
  TChartSlots();
  TChartSlots(const TChartSlots&) = delete;
  TChartSlots& operator=(const TChartSlots&) = delete;

  // Slot 0..5; std::out_of_range for any other index.
  TChartRecord& operator[](int slot);
  const TChartRecord& operator[](int slot) const;
  // Slot by its 1-based number 1..6 (as one event-engine routine addresses them); nullptr when
  // outside that range.
  TChartRecord* ByNumber(int number);

  TChartRecord& Natal() { return (*this)[kNatalSlot]; }
  TChartRecord& Transit() { return (*this)[kTransitSlot]; }
  TChartRecord& Scratch() { return (*this)[kScratchSlot]; }
  const TChartRecord& Natal() const { return (*this)[kNatalSlot]; }

 private:
  // The records are made on first use, so that a page that never computes a chart (a visitor who
  // has not logged in) does not hold six of them. Like the records themselves, not for use from
  // two threads at once.
  std::array<TChartRecord, kChartSlotCount>& records() const;
  mutable std::unique_ptr<std::array<TChartRecord, kChartSlotCount>> slots_;
};

// The primary set of the natal chart of a calculation request: {0..9, 18, 27, 30}.
Set256 NatalPrimarySet();

}  // namespace zora

// Reading the moment-and-place fields that people type: clock times, zone offsets, latitudes and
// longitudes, written as decimals or in degrees (hours), minutes and seconds; and the offset of a
// tz database zone at a local date and time. The catalogue source, the chart command and the
// chart call of the API read their fields here.
//   clock      H:MM or H:MM:SS, before 24:00
//   zone       [+-]H:MM[:SS] or [+-]H (east positive); decimal hours (5.5, 5.75) where allowed,
//              in quarter hours only, so that a packed 5.30 is not taken for 5.3 hours
//   angle      [+-]decimal degrees, [+-]D:MM[:SS], either followed by a hemisphere letter
//              (40:43N, 74.006W), or the letter between degrees and minutes (40N43, 74W00'36,
//              74W0036); north and east positive
//   packed     [+-]D.MMSS as the catalogue records store them (read only when asked for)
// Minutes and seconds run to 59; anything else is refused with a message naming the field.
#pragma once

#include <string>
#include <string_view>

#include "base/no_value.h"

namespace zora {

// A value as read: decimal degrees or hours and, when it was written in minutes and seconds (or
// packed), its packed D.MMSS form composed from those digits, so that 18:02 packs to 18.0200
// exactly. Packed is kNoValue when it was written as a decimal.
struct SexagesimalValue {
  double Decimal = 0;
  double Packed = kNoValue;
};

// Each throws std::invalid_argument with a message naming the field ("time", "zone", "latitude",
// "longitude") and quoting the text.
SexagesimalValue ReadClockText(std::string_view text);
SexagesimalValue ReadZoneText(std::string_view text, bool decimal_hours_allowed);
SexagesimalValue ReadAngleText(std::string_view text, bool latitude);
// A packed [+-]D.MMSS[fraction of seconds] within +-limit; `what` names the field.
SexagesimalValue ReadPackedText(std::string_view text, const char* what, double limit);

// Whole seconds as a value whose packed form is composed digit by digit.
SexagesimalValue SexagesimalOfSeconds(long long signed_total);

// Whether a zone field names a tz database zone (or LMT) rather than an offset: it has a letter.
bool IsTimeZoneName(std::string_view zone);

// The offset in decimal hours of a tz database zone at a local date and time. Before the zone
// kept standard time, and for "LMT", the local mean time of `longitude_deg`. Throws
// std::invalid_argument for an unknown zone and for a local time that does not exist or is
// ambiguous there.
double ZoneOffsetHours(const std::string& zone_name, int year, int month, int day, double local_hours,
                       double longitude_deg);

}  // namespace zora

// The texts of the JSON API's answers that are more than a number or a string: dates, clock
// times and moments as ISO 8601 text, and the error object.
#pragma once

#include <string>

namespace zora {

// YYYY-MM-DD (a year before 1 with its minus sign: -0044-03-15).
std::string DateText(int year, int month, int day);
// HH:MM:SS of a clock time in hours, rounded to the second, within the day.
std::string ClockText(double hours);
// YYYY-MM-DDTHH:MM:SSZ of a moment in century time, universal time, rounded to the second.
std::string IsoUtc(double century_time);
// {"error": message, "parameter": parameter or null when empty}, with a line end.
std::string ErrorJson(const std::string& message, const std::string& parameter);

}  // namespace zora

// Names of the numbers the event kinds take: aspect types (with their angles) and quantity codes.
#pragma once

#include <string>

#include "events/event_settings.h"

namespace zora {

// "conjunction", "sextile", ...; nullptr outside 1..24.
const char* AspectTypeName(int type);
// The name with its angle: "conjunction 0°", "antiscion" (UTF-8); empty outside 1..24.
std::string AspectTypeText(int type);

// "ecliptic longitude", "right ascension", ... for the quantity codes 0..8, 10 and 13; nullptr
// for any other code.
const char* QuantityName(int code);

}  // namespace zora

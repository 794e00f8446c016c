#pragma once
// Motion and phase events: how a body moves (direction, speed class, acceleration, stations and
// speed extremes, speed ranges of a body and of a pair), where it stands in its cycles (synodic
// phase octant, difference or midpoint against a target, perihelion and nodes, lunations and
// eclipses, harmonic phase sectors), the observer's parallax, and the groups of physical
// (kind 30) and equatorial and diurnal (kind 31) quantities.
//
// Speeds are degrees per day over the step between two moments: the call's step_days for
// positions read from the snapshots, its chart_step_days for positions read from the charts. A step of zero
// days (the natal chart held fixed for every moment) gives no speed, and a kind that needs one is false.

#include "events/event_call.h"

namespace zora {

// Speed class of a body moving at abs_speed degrees per day: 0 slow (below the body's slow
// limit), 1 normal (up to but not including its fast limit), 2 fast. Bodies from 15 up are always
// fast.
int SpeedClass(int body, double abs_speed);

// Heliocentric longitude in [0, 360) of an orbit point of planet 2..9 at century time t:
// 0 perihelion, 1 aphelion, 2 ascending node, 3 descending node. 1e10 for any other body or
// point.
double OrbitPointLon(int body, int point, double century_time);

// Arc-minutes (unit 0 and any unit but 1) or arc-seconds (unit 1) of a longitude difference in
// degrees.
double ParallaxInUnits(double difference_deg, int unit);

bool EvaluateMotionState(const TEventParams& p, const EventCall& call, EventResult& r);    // 1
bool EvaluateSpeedRange(const TEventParams& p, const EventCall& call, EventResult& r);     // 5
bool EvaluateRelativeSpeed(const TEventParams& p, const EventCall& call, EventResult& r);  // 6
bool EvaluatePhaseOctant(const TEventParams& p, const EventCall& call, EventResult& r);    // 7
bool EvaluateDiffMidpoint(const TEventParams& p, const EventCall& call, EventResult& r);   // 8
bool EvaluateOrbitPoint(const TEventParams& p, const EventCall& call, EventResult& r);     // 9
bool EvaluatePhysical(const TEventParams& p, const EventCall& call, EventResult& r);       // 30
bool EvaluateDiurnal(const TEventParams& p, const EventCall& call, EventResult& r);        // 31
bool EvaluateLunation(const TEventParams& p, const EventCall& call, EventResult& r);       // 32
bool EvaluatePhaseSector(const TEventParams& p, const EventCall& call, EventResult& r);    // 42
bool EvaluateParallax(const TEventParams& p, const EventCall& call, EventResult& r);       // 50

}  // namespace zora

// The walks of each event family, one file per family; walks.cpp's table names them by kind.
#pragma once

#include "model/object_walks/walk_runner.h"

namespace zora::walk {

// Aspect events (aspect_walks.cpp).
void WalkAspect(const Keys& k, TEventParams p, Runner& run);
void WalkMidpointAspect(const Keys& k, TEventParams p, Runner& run);
void WalkConjunctionSide(const Keys& k, TEventParams p, Runner& run);
void WalkEnclosure(const Keys& k, TEventParams p, Runner& run);
void WalkCustomAngle(const Keys& k, TEventParams p, Runner& run);
void WalkFormulaPoint(const Keys& k, TEventParams p, Runner& run);
void WalkExternalAspect(const Keys& k, TEventParams p, Runner& run);
void WalkPlanetaryPictures(const Keys& k, TEventParams p, Runner& run);
void WalkAspectFigure(const Keys& k, TEventParams p, Runner& run);
void WalkPairFigure(const Keys& k, TEventParams p, Runner& run);

// Position events (position_walks.cpp).
void WalkSignHouse(const Keys& k, TEventParams p, Runner& run);
void WalkDegreeRange(const Keys& k, TEventParams p, Runner& run);
void WalkFigureTemplate(const Keys& k, TEventParams p, Runner& run);
void WalkNextBodyAhead(const Keys& k, TEventParams p, Runner& run);
void WalkCuspSign(const Keys& k, TEventParams p, Runner& run);
void WalkMutualReception(const Keys& k, TEventParams p, Runner& run);
void WalkHouseReception(const Keys& k, TEventParams p, Runner& run);
void WalkDispositor(const Keys& k, TEventParams p, Runner& run);
void WalkCluster(const Keys& k, TEventParams p, Runner& run);
void WalkDignity(const Keys& k, TEventParams p, Runner& run);
void WalkMoonNextAspect(const Keys& k, TEventParams p, Runner& run);
void WalkTwelfthDistance(const Keys& k, TEventParams p, Runner& run);
void WalkDegreeMarks(const Keys& k, TEventParams p, Runner& run);

// Motion and phase events (motion_walks.cpp).
void WalkMotionState(const Keys& k, TEventParams p, Runner& run);
void WalkSpeedRange(const Keys& k, TEventParams p, Runner& run);
void WalkRelativeSpeed(const Keys& k, TEventParams p, Runner& run);
void WalkPhaseOctant(const Keys& k, TEventParams p, Runner& run);
void WalkDiffMidpoint(const Keys& k, TEventParams p, Runner& run);
void WalkOrbitPoint(const Keys& k, TEventParams p, Runner& run);
void WalkPhysical(const Keys& k, TEventParams p, Runner& run);
void WalkDiurnal(const Keys& k, TEventParams p, Runner& run);
void WalkLunation(const Keys& k, TEventParams p, Runner& run);
void WalkPhaseSector(const Keys& k, TEventParams p, Runner& run);
void WalkParallax(const Keys& k, TEventParams p, Runner& run);

// Time, cycle and data events (time_data_walks.cpp).
void WalkCalendar(const Keys& k, TEventParams p, Runner& run);
void WalkVoidMoon(const Keys& k, TEventParams p, Runner& run);
void WalkAgeTest(const Keys& k, TEventParams p, Runner& run);
void WalkTimeSeries(const Keys& k, TEventParams p, Runner& run);
void WalkBarCycle(const Keys& k, TEventParams p, Runner& run);
void WalkDateThreshold(const Keys& k, TEventParams p, Runner& run);
void WalkCyclePhase(const Keys& k, TEventParams p, Runner& run);
void WalkSineCycle(const Keys& k, TEventParams p, Runner& run);
void WalkFundamental(const Keys& k, TEventParams p, Runner& run);
// Kinds that keep their parameters as laid out in the object (the bar conditions, the wave
// curve).
void WalkAsLaidOut(const Keys& k, TEventParams p, Runner& run);

}  // namespace zora::walk

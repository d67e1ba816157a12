// The geometric primitives' load-time step and the switches it sets.
#ifndef QOR_primitives_QORPrimitivesLoad_h
#define QOR_primitives_QORPrimitivesLoad_h

namespace qor::prim {

// Run by the load sequence after the light session: reads the developer
// switches of the primitives behind the developer gate.
void LoadStep();

// The cubic solver's discriminant mode: on unless the developer switch
// "QORPolyDeg3_SolverTol" is set (non-zero) with the gate open.
bool SolverDiscriminantMode();

// The yaw-pitch-roll pitch clamp: on unless "QORMathToYPR_Fix_OFF" is set
// (non-zero) with the gate open.
bool PitchClamp();

// The Euler-angle homogenisation: "QORMathTransfo_EulerAnglesHomogenenization"
// non-zero with the gate open (one flag serves the transformation and the
// Euler tools).
bool EulerHomogenization();

// The circle intersections' nearer-end rule for out-of-range parameters:
// "MathCircleNewIntersectCircleExtremities" non-zero with the gate open.
bool NewCircleExtremities();

}  // namespace qor::prim

#endif

// The developer switches of the oriented boxes, read once at load behind the
// developer gate (0 with the gate closed or the variable unset).
#ifndef QOR_sets_obb_QOROBBSwitches_h
#define QOR_sets_obb_QOROBBSwitches_h

namespace qor::sets {

// Run by the load sequence after the light session.
void LoadStep();

// "QOROBBBase_StreamMode": the trace mode of every box constructed.
int OBBStreamMode();
// "QOROBBBase_OrderEigenValueOFF": the fit keeps the solver's axis order.
bool OBBOrderEigenValueOff();
// "QOROBBBase_OrderEigenValue2OFF": the re-sort also needs a small angle
// between the first two axes.
bool OBBOrderEigenValue2Off();
// "QOROBBBase_DefineElements_OrthoOFF": V is the second axis as solved.
bool OBBOrthoOff();

}  // namespace qor::sets

#endif

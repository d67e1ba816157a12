// "ZUL_OBB2D_StabilizedDirection_OFF": read once at load behind the developer
// gate; non-zero gives the planar fit its older choice of the first axis.
#ifndef QOR_sets_obb2d_QOROBB2DSwitch_h
#define QOR_sets_obb2d_QOROBB2DSwitch_h

namespace qor::sets {

// Run by the sets load step.
void LoadOBB2DSwitch();
bool OBB2DStabilizedDirectionOff();

}  // namespace qor::sets

#endif

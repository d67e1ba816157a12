// The motions of SyntheticBody.h as numpy's Kabsch / orthogonal Procrustes
// solution finds them from the body's origins and their images alone
// (printed by kabsch_reference.py): three matrix columns, then the
// translation.
#ifndef QOR_tests_similarity_trihedra_KabschReference_h
#define QOR_tests_similarity_trihedra_KabschReference_h

namespace qortest {

const double kKabschDirect[12] = {0.79097083314176797, 0.48173574987301926, -0.37722116644390269,
                                  -0.37722116644390308, 0.86935677071360518, 0.31925381250834678,
                                  0.48173574987301893, -0.11022464565011415, 0.86935677071360495,
                                  2.590940125477819, -2.5572666563343587, 5.7617965935954478};
const double kKabschIndirect[12] = {0.93937324968145297, 0.33333333333333304, -0.080416333364531578,
                                    -0.17453106239696412, 0.66666666666666641, 0.72463402060222271,
                                    -0.2951555624437619, 0.66666666666666696, -0.68442585391995647,
                                    -2.2996598641898709, 2.3333333333333357, -4.0194033857399383};

}  // namespace qortest

#endif

// Shared by the pair and list matching of trihedra.
#ifndef QOR_similarity_trihedra_QORTrdMatchingTools_h
#define QOR_similarity_trihedra_QORTrdMatchingTools_h

namespace qor::similarity {

// The cosine an angle tolerance allows: 1 - tol^2 / 2.
double CosineThreshold(double angleTol);

}  // namespace qor::similarity

#endif

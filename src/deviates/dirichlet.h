// Dirichlet deviates drawn through R's generator.
#ifndef BRELMORA_DIRICHLET_H
#define BRELMORA_DIRICHLET_H

namespace brelmora {

// Largest number of categories a Dirichlet deviate accepts.
constexpr int kMaxDirichletCategories = 100;

// Draws one Dirichlet vector of ncat proportions from the shapes alpha into
// out; no proportion is below 1e-200. Throws RError for more than 100
// categories or a negative shape, before touching out or the generator.
void draw_dirichlet(const double *alpha, int ncat, double *out);

// The checks of draw_dirichlet alone: at most 100 categories, no negative
// shape. Throws RError naming "alpha".
void check_dirichlet_shapes(const double *alpha, int ncat);

// draw_dirichlet for shapes that passed check_dirichlet_shapes.
void draw_checked_dirichlet(const double *alpha, int ncat, double *out);

// The single-precision form: the same draw from the widened shapes, each
// proportion rounded to float and floored at the float nearest 1e-30.
void draw_dirichlet(const float *alpha, int ncat, float *out);

}  // namespace brelmora

#endif

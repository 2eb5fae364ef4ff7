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

// The sampler's draw of any length, with the arithmetic of the single-
// precision draw_dirichlet above (for shapes that are floats widened to
// double the proportions are the same numbers), and no NaN: when the gamma
// draws are too small for their sum to be a normal double, the vector is
// drawn again on the log scale. Needs every shape >= 0, at least one of them
// positive (nothing is checked); scratch holds ncat doubles.
void draw_dirichlet_shares(const double *alpha, int ncat, float *out,
                           double *scratch);

}  // namespace brelmora

#endif

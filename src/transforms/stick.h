// The arctan stick-breaking transform between a vector of proportions and
// unbounded coordinates, shared by the transform entries, the derivative
// matrix and the unpacking of likelihood parameters.
#ifndef BRELMORA_STICK_H
#define BRELMORA_STICK_H

namespace brelmora {

// The double nearest to pi; the map keeps the ends of the fraction range
// finite because tan(-pi/2) of this value is about -1.633e16.
constexpr double kPi = 3.141592653589793;

// Stick fraction in [0, 1] to an unbounded coordinate: tan((x - 0.5) * pi).
double fraction_to_coordinate(double fraction);

// Unbounded coordinate to stick fraction: atan(q) / pi + 0.5.
double coordinate_to_fraction(double coordinate);

// Turns the m - 1 stored values of a block (coordinates when coordinates is
// true, stick fractions otherwise) into m proportions in out; the last one
// is what is left of the stick. stored[m - 1] is not read. out may be the
// same array as stored. m = 1 gives the single proportion 1 and reads
// nothing; m < 1 writes nothing. Fractions are not clamped.
void block_to_proportions(const double *stored, int m, bool coordinates,
                          double *out);

// Proportions to coordinates in place, all n slots written: each
// proportion is divided by the remainder before it, clamped to [0, 1] (a
// zero remainder gives 0, NaN passes), then mapped. n < 1 does nothing.
void proportions_to_coordinates(double *v, int n);

// Proportions to their remainders in place: v[0] = 1 and v[i] = 1 minus the
// sum of the proportions before i. n < 1 does nothing.
void proportions_to_remainders(double *v, int n);

}  // namespace brelmora

#endif

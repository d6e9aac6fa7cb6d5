// Probabilities of the harmonic fit: the F-test of one band, its
// continuation against an AR(1) background, and Fisher's exact test of the
// largest R-square.
#pragma once

#include "tarven/kinds.h"

namespace tarven {

// The F-test p-value of one band, P(F > f) for F(2, NSEL - 3) at the band's
// F-ratio, that is (1 - RSQ)^((NSEL - 3) / 2) from the stored R-square: 1 for
// RSQ <= 0, 0 for RSQ >= 1, not-a-number for NSEL <= 3 or a not-a-number RSQ.
double f_test_p_value(REAL RSQ, INT NSEL);

// The p-value of one band against an AR(1) background whose expected share
// at the band is ratio times that of white noise: P(F > f / ratio) for F(2,
// NSEL - 3) at the band's F-ratio f, that is (1 + u / ratio)^(-(NSEL - 3) /
// 2) with u = RSQ / (1 - RSQ).  The band's sum of squares is taken as ratio
// times a white-noise chi-square of 2 degrees of freedom, the residual as
// one of NSEL - 3 (the first moments of both matched); for ratio = 1 it is
// f_test_p_value exactly.  1 for RSQ <= 0, 0 for RSQ >= 1, not-a-number
// for NSEL <= 3, a not-a-number RSQ, or a ratio that is not a positive number.
double ar1_p_value(REAL RSQ, INT NSEL, double ratio);

// The R-square at which ar1_p_value falls to p: u / (1 + u) with u = ratio
// (p^(-2 / (NSEL - 3)) - 1); not-a-number where ar1_p_value is for every RSQ
// or p is not within (0, 1).
double ar1_level(double p, INT NSEL, double ratio);

// Fisher's exact p-value of the largest of M harmonic R-squares, P(g > X) =
// sum over j = 1 .. floor(1/X) of (-1)^(j-1) C(M, j) (1 - j X)^(M - 1), with an
// absolute error of at most 1e-12 and, below 1e-3, a relative error of at
// most 1e-9; 1 for X <= 1/M, 0 for X >= 1, not-a-number for a not-a-number X
// or M < 2 (and where that accuracy cannot be reached, which does not happen
// for M up to 600).
double fisher_p_value(REAL X, INT M);

}  // namespace tarven

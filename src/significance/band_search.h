// The a-posteriori test against red noise without surrogates: the chance
// that AR(1) noise gives some band of the grid a ratio to its background
// at least as large as the station's largest, from the smallest per-band
// ar1_p_value and an effective number of independent bands of the grid.
//
// Were the B bands of a grid independent, the smallest of their B p-values
// would be below p with chance 1 - (1 - p)^B (Sidak).  Neighbouring bands
// of a grid finer than the Fourier spacing 1 / NDATA are not: their waves
// overlap, and the largest of a finely divided grid tends to the largest
// of the continuous periodogram, whose chance to exceed a level z per
// Fourier band spanned is about sqrt(pi z / 3) e^(-z) (the Rice formula
// for the up-crossings of the periodogram of a span of times, Davies 1987;
// Baluev 2008), z = -ln p for a band's p-value p.  The effective number of
// bands interpolates between the two:
//     B_eff = (NFREQ / s) (g_inf - (g_inf - c) / s),  g_inf = max(c, sqrt(pi z / 3)),
// with s the grid's frequencies per Fourier band (1 / their spacing in
// BAND, at least 1) and c the share of independent bands of the Fourier
// grid, fitted on simulated AR(1) series (docs/guide/significance.md, "Calibration").
#pragma once

#include "tarven/kinds.h"

namespace tarven {

// The share c of independent bands of a Fourier grid, fitted on 30,000
// simulated AR(1) series with the persistence estimated as a run does.
inline constexpr double kFourierBandShare = 0.9;

// The effective number of independent bands of a grid of NFREQ bands whose
// neighbours lie spacing apart in BAND (Fourier bands), for a smallest
// per-band p-value p: at least 1.
double effective_bands(INT NFREQ, double spacing, double p);

// The a-posteriori p-value 1 - (1 - p)^B_eff of the smallest per-band
// ar1_p_value p of a grid of NFREQ bands spacing apart in BAND; not-a-number
// for a not-a-number p or no band.
double band_search_p_value(double p, INT NFREQ, double spacing);

// The spacing in BAND of neighbouring bands of the grid BAND(1 .. NFREQ):
// (BAND(NFREQ) - BAND(1)) / (NFREQ - 1), and 1 for a single band.
double band_spacing(const REAL* BAND, INT NFREQ);

}  // namespace tarven

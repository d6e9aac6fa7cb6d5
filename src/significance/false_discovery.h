// Corrections for many tests: Sidak's p-value of the smallest of several
// p-values, and the q-values of Benjamini and Hochberg (1995) that control
// the false discovery rate over many stations.
#pragma once

#include <vector>

namespace tarven {

// The chance 1 - (1 - p)^tests that the smallest of tests independent
// p-values falls at or below p: p itself for one test, 1 for p >= 1, 0 for
// p <= 0; not-a-number for a not-a-number p or fewer than one test.
double sidak_p_value(double p, double tests);

// Sidak's p-value of the smallest of the p-values (the not-a-number ones
// take no part) for the number of those that are numbers; not-a-number
// when none is.
double sidak_of_smallest(const std::vector<double>& p);

// The Benjamini-Hochberg q-values of the p-values: with the m p-values that
// are numbers ranked rising (equal ones by their place), q of rank i is the
// smallest over ranks j >= i of m p_(j) / j, at most 1; a p-value that is
// not a number keeps a not-a-number q-value and does not count in m.  A
// station whose q-value is at most a is a discovery at the false discovery
// rate a.  The arithmetic and the order are fixed, so the same p-values give
// the same q-values to the last bit wherever they are computed.
std::vector<double> q_values(const std::vector<double>& p);

}  // namespace tarven

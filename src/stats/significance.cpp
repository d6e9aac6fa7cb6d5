// Fisher's significance limits for the largest harmonic R-square.
#include "stats/significance.h"

#include <cmath>

#include "records/layout.h"
#include "records/units.h"

namespace tarven {

// Sets P to the a-posteriori limits 1 - (alpha/M)^(1/(M-1)) and Q to the
// a-priori limits 1 - alpha^(1/(M-1)) at alpha = 0.01, 0.05 and 0.10, and W
// to the white-noise R-square 1/M, with M = NDATA/2.
void FISHLM(const INT& NDATA, Vec<REAL, 3>& P, Vec<REAL, 3>& Q, REAL& W) {
  const Vec<REAL, 3> ALPHA = {{0.01f, 0.05f, 0.10f}};

  const REAL M = REAL(NDATA / 2);
  const REAL E = REAL(XREAL(1) / (XREAL(M) - XREAL(1)));

  // A posteriori: the power of the quotient alpha/M, as exp(E ln QUOT).
  for (INT J = 1; J <= 3; ++J) {
    const REAL QUOT = REAL(XREAL(ALPHA(J)) / XREAL(M));
    P(J) = REAL(XREAL(1) - std::exp(XREAL(E) * std::log(XREAL(QUOT))));
  }
  // A priori: the power of alpha itself.
  for (INT J = 1; J <= 3; ++J) {
    Q(J) = REAL(XREAL(1) - std::exp(XREAL(E) * std::log(XREAL(ALPHA(J)))));
  }
  W = REAL(XREAL(1) / XREAL(M));
}

// Writes to the report on LUNOUT the limits of FISHLM for NDATA: a title,
// the column heads, one line per level and the white-noise line.
void FISHHD(const INT& LUNOUT, const INT& NDATA) {
  static const Layout kTitle(
      "('\"FISHER(1929) SIGNIFICANCE LIMITS FOR HARMONIC R**2',' VALUES\"'/"
      "20X,'\"A POSTERIORI\"',5X,'\"A PRIORI\"')");
  static const Layout kLevel99("('\"99% SIGNIF. LEVEL:\"',2(5X,F10.8))");
  static const Layout kLevel95("('\"95% SIGNIF. LEVEL:\"',2(5X,F10.8))");
  static const Layout kLevel90("('\"90% SIGNIF. LEVEL:\"',2(5X,F10.8))");
  static const Layout kNoise("('\"WHITE NOISE      :\"',20X,F10.8)");

  Vec<REAL, 3> P{};
  Vec<REAL, 3> Q{};
  REAL W = 0;
  FISHLM(NDATA, P, Q, W);

  write(LUNOUT, kTitle);
  write(LUNOUT, kLevel99, {P(1), Q(1)});
  write(LUNOUT, kLevel95, {P(2), Q(2)});
  write(LUNOUT, kLevel90, {P(3), Q(3)});
  write(LUNOUT, kNoise, {W});
}

}  // namespace tarven

// Fisher's significance limits for the largest harmonic R-square.
#include "stats/significance.h"

#include <cmath>

#include "layout/record_layout.h"

namespace tarven {

// Writes to the report on LUNOUT the a-posteriori limits 1 - (alpha/M)^(1/(M-1))
// and the a-priori limits 1 - alpha^(1/(M-1)) at the 99%, 95% and 90% levels,
// with M = NDATA/2, and the white-noise R-square 1/M.
void FISHHD(const INT& LUNOUT, const INT& NDATA) {
  static const Layout kTitle(
      "('\"FISHER(1929) SIGNIFICANCE LIMITS FOR HARMONIC R**2',' VALUES\"'/"
      "20X,'\"A POSTERIORI\"',5X,'\"A PRIORI\"')");
  static const Layout kLevel99("('\"99% SIGNIF. LEVEL:\"',2(5X,F10.8))");
  static const Layout kLevel95("('\"95% SIGNIF. LEVEL:\"',2(5X,F10.8))");
  static const Layout kLevel90("('\"90% SIGNIF. LEVEL:\"',2(5X,F10.8))");
  static const Layout kNoise("('\"WHITE NOISE      :\"',20X,F10.8)");
  const Vec<REAL, 3> ALPHA = {{0.01f, 0.05f, 0.10f}};

  const REAL M = REAL(NDATA / 2);
  const REAL E = REAL(XREAL(1) / (XREAL(M) - XREAL(1)));

  // A posteriori: the power of the quotient alpha/M, as exp(E ln QUOT).
  Vec<REAL, 3> P{};
  for (INT J = 1; J <= 3; ++J) {
    const REAL QUOT = REAL(XREAL(ALPHA(J)) / XREAL(M));
    P(J) = REAL(XREAL(1) - std::exp(XREAL(E) * std::log(XREAL(QUOT))));
  }
  // A priori: the power of alpha itself.
  Vec<REAL, 3> Q{};
  for (INT J = 1; J <= 3; ++J) {
    Q(J) = REAL(XREAL(1) - std::exp(XREAL(E) * std::log(XREAL(ALPHA(J)))));
  }
  const REAL W = REAL(XREAL(1) / XREAL(M));

  write(LUNOUT, kTitle);
  write(LUNOUT, kLevel99, {P(1), Q(1)});
  write(LUNOUT, kLevel95, {P(2), Q(2)});
  write(LUNOUT, kLevel90, {P(3), Q(3)});
  write(LUNOUT, kNoise, {W});
}

}  // namespace tarven

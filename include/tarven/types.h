// The shared data of a run: the parameter set, one station record, one
// station's observation series and the per-frequency results.
#pragma once

#include "tarven/constants.h"
#include "tarven/kinds.h"

namespace tarven {

// The parameter set, in parameter file order.
struct RUNPARMS {
  INT IVAR = 0;
  Text<8> VUNITS;
  Text<8> VTIME;
  INT NS = 0;
  INT NQ = 0;
  INT MFIRST = 0;
  INT MLAST = 0;
  INT MONTH = 0;
  INT NFIRST = 0;
  INT NLAST = 0;
  INT ITIME = 0;
  INT NSTA = 0;
  LOGICAL SAME = false;
  INT IBDBEG = 0;
  INT IBDEND = 0;
  INT IBDINT = 0;
  INT IPHASE = 0;
  INT NYEARS = 0;
  REAL EXPON = 0;
  REAL FACTOR = 0;
  REAL TREF = 0;
  LOGICAL LONG = false;
  LOGICAL FULL = false;
  REAL CUTOFF = 0;
  Vec<Text<12>, MAXSTA> FILDAT;
  Text<30> FILHDR;
};

// One record of the station list.
struct STATION {
  INT IDNUM = 0;
  INT NYFST = 0;
  INT NYLST = 0;
  REAL LAT = 0;
  REAL LON = 0;
  REAL ELV = 0;
  Text<18> STNAME;
};

// One station's observations and selection flags.
struct SERIES {
  Vec<REAL, NMAX> OBSD{};
  Vec<REAL, NMAX> TIME{};
  Vec<LOGICAL, NMAX> MASK{};
  INT NDATA = 0;
  INT NSEL = 0;
};

// The per-frequency results of the periodogram and its scratch array.
struct SPECTRUM {
  Vec<REAL, MAXFRQ> BAND{};
  Vec<REAL, MAXFRQ> FREQ{};
  Vec<REAL, MAXFRQ> RSQ{};
  Vec<REAL, MAXFRQ> AMP{};
  Vec<REAL, MAXFRQ> PHA{};
  Vec<REAL, MAXFRQ> FRATIO{};
  Vec<REAL, 2 * NMAX> WORK{};
  INT NFREQ = 0;
};

}  // namespace tarven

#include "run/parameter_file.h"

#include "layout/record_layout.h"

namespace tarven {

void read_parameters(const INT& LUNNL, RUNPARMS& P) {
  static const Layout kInt("(7X,I5)");
  static const Layout kText8("(7X,A8)");
  static const Layout kLogical("(7X,L5)");
  static const Layout kReal("(7X,F6.4)");
  static const Layout kName("(7X,A12)");
  static const Layout kList("(7X,A30)");

  read(LUNNL, kInt, {P.IVAR});
  free_write({"IVAR=  ", P.IVAR});
  read(LUNNL, kText8, {P.VUNITS});
  free_write({"VUNITS=", P.VUNITS});
  read(LUNNL, kText8, {P.VTIME});
  free_write({"VTIME= ", P.VTIME});
  read(LUNNL, kInt, {P.NS});
  free_write({"NS  =  ", P.NS});
  read(LUNNL, kInt, {P.NQ});
  free_write({"NQ  =  ", P.NQ});
  read(LUNNL, kInt, {P.MFIRST});
  free_write({"MFIRST=", P.MFIRST});
  read(LUNNL, kInt, {P.MLAST});
  free_write({"MLAST= ", P.MLAST});
  read(LUNNL, kInt, {P.MONTH});
  free_write({"MONTH= ", P.MONTH});
  read(LUNNL, kInt, {P.NFIRST});
  free_write({"NFIRST=", P.NFIRST});
  read(LUNNL, kInt, {P.NLAST});
  free_write({"NLAST= ", P.NLAST});
  read(LUNNL, kInt, {P.ITIME});
  free_write({"ITIME= ", P.ITIME});
  read(LUNNL, kInt, {P.NSTA});
  free_write({"NSTA=  ", P.NSTA});
  read(LUNNL, kLogical, {P.SAME});
  free_write({"SAME=", P.SAME});
  read(LUNNL, kInt, {P.IBDBEG});
  free_write({"IBDBEG=", P.IBDBEG});
  read(LUNNL, kInt, {P.IBDEND});
  free_write({"IBDEND=", P.IBDEND});
  read(LUNNL, kInt, {P.IBDINT});
  free_write({"IBDINT=", P.IBDINT});
  read(LUNNL, kInt, {P.IPHASE});
  free_write({"IPHASE=", P.IPHASE});
  read(LUNNL, kInt, {P.NYEARS});
  free_write({"NYEARS=", P.NYEARS});
  read(LUNNL, kReal, {P.EXPON});
  free_write({"EXPON=", P.EXPON});
  read(LUNNL, kReal, {P.FACTOR});
  free_write({"FACTOR=", P.FACTOR});
  read(LUNNL, kReal, {P.TREF});
  free_write({"TREF=", P.TREF});
  read(LUNNL, kLogical, {P.LONG});
  free_write({"LONG=", P.LONG});
  read(LUNNL, kLogical, {P.FULL});
  free_write({"FULL=", P.FULL});
  read(LUNNL, kReal, {P.CUTOFF});
  free_write({"CUTOFF=", P.CUTOFF});

  // One name per station; a name missing at the end of the file is skipped
  // without echo.  Names past the table's 350 are echoed but not kept.  Once
  // the file has ended every further name meets the end too, so the loop
  // stops there.
  for (INT i = 1; i <= P.NSTA; ++i) {
    Text<12> name;
    if (!read_or_end(LUNNL, kName, {name})) break;
    if (i <= MAXSTA) P.FILDAT(i) = name;
    free_write({"I=", i, "FILDAT(I)=", name});
  }
  read(LUNNL, kList, {P.FILHDR});
  free_write({"FILHDR=", P.FILHDR});
}

}  // namespace tarven

#include "run/run_driver.h"

#include "layout/record_layout.h"

namespace tarven {

int run_main(int, char**) {
  try {
    stop("END TARVEN2 PROGRAM");
  } catch (const RunStop& s) {
    return finish(s);
  }
}

}  // namespace tarven

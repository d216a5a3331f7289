#include "dynatools/DynaTools.h"

// Cutting with a view curve is not built yet; the button does nothing until it is.
void DynaTools::DynaCut() {}

#include "plugin/ShowFunctions.h"

// The window is not built yet; the menu item does nothing until it is.
void ShowDynaTools() {}

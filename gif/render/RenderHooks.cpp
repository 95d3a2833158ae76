#include "gif/model/RenderHooks.h"

// CreateColorCubePalette lives with the colour lookups (ColorCube.cpp); the
// bitmap handle and its palette are inline in the header.

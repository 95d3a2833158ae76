// The error-diffusion methods a GIF picture can use when it maps colours onto
// a palette (dkClosest 0 .. dkBurkes 6; any other value names no method). The
// enumeration is the picture's setting, declared once with the model's
// settings; the engines name it from here.
#pragma once

#include "gif/model/GIFSettings.h"

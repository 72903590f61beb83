#pragma once
// The documents' painting description is the one the canvas is set up from:
// a single CProjectInfo for every message that carries one.
#include "app/layers/project_info.h"

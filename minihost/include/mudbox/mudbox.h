#pragma once
// The host's plug-in surface, all in one include.

#include "mudbox/Block.h"
#include "mudbox/Kernel.h"
#include "mudbox/Math.h"
#include "mudbox/Mesh.h"
#include "mudbox/Node.h"
#include "mudbox/Scene.h"

#pragma once
// The platform showcase: one screen that uses every piece of the 2D layer.
// It is the sample to read before building a screen.

#include "platform/SceneTree.h"

namespace veldar {

// Builds the showcase into the tree's root. Returns nothing: the tree owns it.
void build_showcase(SceneTree& tree);

}  // namespace veldar

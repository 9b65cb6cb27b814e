// Work over a range split into contiguous shares (see mesh/shares.h, where
// the mesh's own passes find it too).
#pragma once

#include "mesh/shares.h"  // for run_in_shares, share_size

#pragma once

#include <platform/base/ByteReader.h>

namespace CDG
{

// The number of bits that differ between two vectors in BitMagic's serialised form, as if the shorter one went on
// with zeros, at most INT_MAX; -1 when either is cut off or is no vector that BitMagic writes on this platform.
// BitMagic's own reader trusts its input, so stored thumbprints are read by this checked one, which never reads past
// the stored bytes and holds only one block of each vector at a time.
int CompareThumbprints(qx::Bytes first, qx::Bytes second);

} // namespace CDG

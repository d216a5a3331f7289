#pragma once
// OpenVDB's grid types for headers that Qt headers may precede. Qt defines `emit` and `foreach`
// as macros, while oneTBB and OpenVDB use both as ordinary names; the macros are set aside while
// the library's headers are read. Tool headers (MeshToVolume.h and the like) belong only in the
// .cpp files that convert or combine level sets, included before any Qt header.

#pragma push_macro("emit")
#pragma push_macro("foreach")
#undef emit
#undef foreach
#include <openvdb/openvdb.h>
#pragma pop_macro("foreach")
#pragma pop_macro("emit")

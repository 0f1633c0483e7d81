// The host's entity type codes, as EntityRec::type carries them. On their own (no Win32
// types) so that the stand-in host's drawing can keep its entities in these codes.
#ifndef RASQET_HOST_ENTITYTYPES_H
#define RASQET_HOST_ENTITYTYPES_H

#include <cstdint>

// Two have rules of their own in the module: an annotation is drawn even on a hidden layer,
// and there a reference mark still counts for the extents.
enum : std::uint8_t {
  kEntityLine = 1,
  kEntityPolyline = 2,
  kEntityCircle = 3,
  kEntityArc = 4,
  kEntitySolid = 5,
  kEntityPoint = 6,
  kEntityAnnotation = 18,
  kEntityReferenceMark = 29,
};

#endif

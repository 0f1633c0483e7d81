// BMP sizes: every product is worked out wide enough, and a file whose size field would wrap
// is refused instead of written.
#include "Graphics/bmplayout.h"

#include <gtest/gtest.h>

#include <type_traits>

#include "Graphics/bmperror.h"

namespace Quorvante {
namespace {

TEST(BmpLayout, SizesOfFilesThatFit) {
  struct Case {
    std::uint32_t width, height;
    std::int32_t bits;
    BmpLayout expected;
  } cases[] = {
      {1, 1, 24, {40, 4, 58}},
      {3, 1, 16, {108, 8, 130}},
      {2, 2, 32, {108, 8, 138}},
      // 3 267 000 054 bytes: large, but the size field holds it.
      {33000, 33000, 24, {40, 99000, 3267000054u}},
      // The widest 32-bit row that still fits: one byte short of the limit.
      {1073741793, 1, 32, {108, 4294967172u, 4294967294u}},
  };
  for (const Case& c : cases) {
    const BmpLayout layout = BmpLayoutOf(c.width, c.height, c.bits);
    EXPECT_EQ(layout.headerSize, c.expected.headerSize) << c.width << "x" << c.height;
    EXPECT_EQ(layout.stride, c.expected.stride) << c.width << "x" << c.height;
    EXPECT_EQ(layout.fileSize, c.expected.fileSize) << c.width << "x" << c.height;
  }
}

// Callers of the layout alone (a save driver's check before anything is drawn) catch its
// refusals as the library's base.
static_assert(std::is_base_of_v<GraphicsException, BmpError>);

TEST(BmpLayout, RefusedSizes) {
  struct Case {
    std::uint32_t width, height;
    std::int32_t bits;
    const char* text;
  } cases[] = {
      {0, 5, 24, "Empty Image"},
      {5, 0, 32, "Empty Image"},
      {33000, 33000, 32, "Image Too Large"},   // 4 356 000 122 bytes
      {1073741794, 1, 32, "Image Too Large"},  // the size field would be 2
      {0x40000000, 1, 32, "Image Too Large"},  // a 32-bit stride would be 0
      {0x7FFFFFFF, 0x7FFFFFFF, 16, "Image Too Large"},
      {65536, 65536, 24, "Image Too Large"},  // 12 GiB
  };
  for (const Case& c : cases) {
    try {
      BmpLayoutOf(c.width, c.height, c.bits);
      ADD_FAILURE() << c.width << "x" << c.height << " at " << c.bits << " bits was accepted";
    } catch (const BmpError& e) {
      EXPECT_STREQ(e.what(), c.text) << c.width << "x" << c.height;
    }
  }
}

}  // namespace
}  // namespace Quorvante

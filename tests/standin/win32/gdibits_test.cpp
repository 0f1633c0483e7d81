// GetDIBits row order and failure results, and the lifetimes of GDI objects.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "support/gdi_test_support.h"

namespace {

BITMAPINFO Header32(LONG width, LONG height) {
  BITMAPINFO info;
  std::memset(&info, 0, sizeof info);
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

// A 3 x 4 bitmap whose row y is filled with the colour RGB(y + 1, 2, 3), out of any context.
class RowBitmap : public ::testing::Test {
 protected:
  void SetUp() override {
    screen = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
    dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, 3, 4);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 3; ++x) SetPixel(dc, x, y, RGB(y + 1, 2, 3));
    }
    SelectObject(dc, previous);
  }
  void TearDown() override {
    DeleteObject(bitmap);
    DeleteDC(dc);
    DeleteDC(screen);
    EXPECT_EQ(StandinLiveGdiObjects(), 0);
  }
  // The red value of the first pixel of each row read.
  std::vector<int> Rows(UINT start, UINT lines, LONG height, int* result) {
    std::vector<uint32_t> pixels(3 * 8, 0xEEEEEEEE);
    BITMAPINFO info = Header32(3, height);
    *result = GetDIBits(dc, bitmap, start, lines, pixels.data(), &info, DIB_RGB_COLORS);
    std::vector<int> reds;
    for (UINT i = 0; i < lines; ++i) {
      uint32_t pixel = pixels[i * 3];
      reds.push_back(pixel == 0xEEEEEEEE ? -1 : static_cast<int>((pixel >> 16) & 0xFF));
    }
    return reds;
  }

  HDC screen = nullptr, dc = nullptr;
  HBITMAP bitmap = nullptr;
};

TEST_F(RowBitmap, RowOrderFollowsTheHeightSign) {
  struct Case {
    UINT start, lines;
    LONG height;
    int result;
    std::vector<int> reds;
  };
  const Case cases[] = {
      {0, 4, -4, 4, {1, 2, 3, 4}},  // top-down
      {0, 4, 4, 4, {4, 3, 2, 1}},   // bottom-up
      {1, 2, -4, 2, {2, 3}},        // top-down from the second row
      {1, 2, 4, 2, {3, 2}},         // bottom-up from the second scan line from the bottom
      {0, 2, -3, 2, {1, 2}},  // a shorter top-down DIB: the top rows, as a band read takes them
      {0, 2, 3, 2, {4, 3}},   // a shorter bottom-up DIB: the bottom rows
      {2, 4, 8, 2, {2, 1, -1, -1}},  // a taller one: no rows beyond the bitmap's top
      {2, 5, -4, 2, {3, 4, -1, -1, -1}},
      {4, 1, -4, 0, {-1}},  // past the end
  };
  for (const Case& c : cases) {
    int result = -1;
    EXPECT_EQ(Rows(c.start, c.lines, c.height, &result), c.reds) << c.start << " " << c.height;
    EXPECT_EQ(result, c.result) << c.start << " " << c.height;
  }
}

TEST_F(RowBitmap, PixelBytesAreBlueGreenRedZero) {
  uint8_t bytes[3 * 4 * 4];
  BITMAPINFO info = Header32(3, -4);
  ASSERT_EQ(GetDIBits(dc, bitmap, 0, 4, bytes, &info, DIB_RGB_COLORS), 4);
  EXPECT_EQ(bytes[0], 3);
  EXPECT_EQ(bytes[1], 2);
  EXPECT_EQ(bytes[2], 1);
  EXPECT_EQ(bytes[3], 0);
}

TEST_F(RowBitmap, BadArgumentsReturnZero) {
  uint32_t pixels[12];
  BITMAPINFO good = Header32(3, -4);
  EXPECT_EQ(GetDIBits(nullptr, bitmap, 0, 4, pixels, &good, DIB_RGB_COLORS), 0);
  EXPECT_EQ(GetDIBits(dc, nullptr, 0, 4, pixels, &good, DIB_RGB_COLORS), 0);
  EXPECT_EQ(GetDIBits(dc, reinterpret_cast<HBITMAP>(dc), 0, 4, pixels, &good, DIB_RGB_COLORS), 0);
  EXPECT_EQ(GetDIBits(dc, bitmap, 0, 4, pixels, nullptr, DIB_RGB_COLORS), 0);
  EXPECT_EQ(GetDIBits(dc, bitmap, 0, 4, pixels, &good, 7), 0);
  struct Broken {
    const char* what;
    void (*spoil)(BITMAPINFOHEADER&);
  };
  const Broken broken[] = {
      {"size", [](BITMAPINFOHEADER& h) { h.biSize = 12; }},
      {"planes", [](BITMAPINFOHEADER& h) { h.biPlanes = 2; }},
      {"24 bits", [](BITMAPINFOHEADER& h) { h.biBitCount = 24; }},
      {"compression", [](BITMAPINFOHEADER& h) { h.biCompression = 3; }},
      {"width", [](BITMAPINFOHEADER& h) { h.biWidth = 0; }},
      {"height", [](BITMAPINFOHEADER& h) { h.biHeight = 0; }},
  };
  for (const Broken& b : broken) {
    BITMAPINFO info = Header32(3, -4);
    b.spoil(info.bmiHeader);
    EXPECT_EQ(GetDIBits(dc, bitmap, 0, 4, pixels, &info, DIB_RGB_COLORS), 0) << b.what;
  }
}

TEST_F(RowBitmap, SelectedBitmapCannotBeRead) {
  uint32_t pixels[12];
  BITMAPINFO info = Header32(3, -4);
  HGDIOBJ previous = SelectObject(dc, bitmap);
  EXPECT_EQ(GetDIBits(dc, bitmap, 0, 4, pixels, &info, DIB_RGB_COLORS), 0);
  SelectObject(dc, previous);
  EXPECT_EQ(GetDIBits(dc, bitmap, 0, 4, pixels, &info, DIB_RGB_COLORS), 4);
}

TEST_F(RowBitmap, NullBufferReportsTheFormat) {
  BITMAPINFO info;
  std::memset(&info, 0, sizeof info);
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  EXPECT_NE(GetDIBits(dc, bitmap, 0, 4, nullptr, &info, DIB_RGB_COLORS), 0);
  EXPECT_EQ(info.bmiHeader.biWidth, 3);
  EXPECT_EQ(info.bmiHeader.biHeight, 4);
  EXPECT_EQ(info.bmiHeader.biBitCount, 32);
}

TEST(GdiLifetimes, ObjectsCountUntilDeleted) {
  ASSERT_EQ(StandinLiveGdiObjects(), 0);
  HDC screen = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 10, 10);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  EXPECT_EQ(StandinLiveGdiObjects(), 5);

  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  ASSERT_NE(oldBitmap, nullptr);
  ASSERT_NE(oldPen, nullptr);
  // Selected objects are not deleted.
  EXPECT_FALSE(DeleteObject(bitmap));
  EXPECT_FALSE(DeleteObject(pen));
  EXPECT_EQ(StandinLiveGdiObjects(), 5);
  // A bitmap goes into one memory context at a time, never into an information context.
  HDC other = CreateCompatibleDC(screen);
  EXPECT_EQ(SelectObject(other, bitmap), nullptr);
  EXPECT_EQ(SelectObject(screen, bitmap), nullptr);
  EXPECT_TRUE(DeleteDC(other));

  EXPECT_EQ(SelectObject(dc, oldBitmap), bitmap);
  EXPECT_EQ(SelectObject(dc, oldPen), pen);
  EXPECT_TRUE(DeleteObject(bitmap));
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_TRUE(DeleteDC(screen));
  EXPECT_EQ(StandinLiveGdiObjects(), 0);

  // Stale and foreign handles fail.
  EXPECT_FALSE(DeleteObject(bitmap));
  EXPECT_FALSE(DeleteDC(dc));
  EXPECT_FALSE(DeleteObject(dc));
  EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), nullptr);
  // Stock objects may be deleted to no effect.
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));
  EXPECT_EQ(StandinLiveGdiObjects(), 0);
}

// Many objects made, looked up again and again and deleted in turns: each handle finds its
// own object while it lives, and nothing once it is deleted, however recently it was found.
TEST(GdiLifetimes, HandlesFindTheirOwnObjectUntilDeleted) {
  HDC screen = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  std::vector<HBITMAP> bitmaps;
  auto widthOf = [](HGDIOBJ bitmap) {
    BITMAP info = {};
    return GetObject(bitmap, sizeof info, &info) == static_cast<int>(sizeof info) ? info.bmWidth
                                                                                  : -1;
  };
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 150; ++i) {
      bitmaps.push_back(CreateCompatibleBitmap(screen, static_cast<int>(bitmaps.size()) + 1, 1));
    }
    for (size_t i = 0; i < bitmaps.size(); ++i) {
      if (bitmaps[i] == nullptr) continue;
      EXPECT_EQ(widthOf(bitmaps[i]), static_cast<int>(i) + 1) << "round " << round;
      if ((i + static_cast<size_t>(round)) % 3 == 0) {
        const HBITMAP gone = bitmaps[i];
        EXPECT_TRUE(DeleteObject(gone));
        EXPECT_EQ(widthOf(gone), -1) << "round " << round << ", bitmap " << i;
        EXPECT_FALSE(DeleteObject(gone));
        bitmaps[i] = nullptr;
      }
    }
  }
  for (HBITMAP bitmap : bitmaps) {
    if (bitmap != nullptr) {
      EXPECT_TRUE(DeleteObject(bitmap));
    }
  }
  DeleteDC(screen);
  EXPECT_EQ(StandinLiveGdiObjects(), 0);
}

TEST(GdiLifetimes, DeletingAContextReleasesItsSelection) {
  HDC dc = CreateCompatibleDC(nullptr);
  HDC screen = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 2, 2);
  SelectObject(dc, bitmap);
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_TRUE(DeleteObject(bitmap));
  DeleteDC(screen);
  EXPECT_EQ(StandinLiveGdiObjects(), 0);
}

// Bitmaps start black whatever their size, also those large enough to be given large pages.
TEST(GdiLifetimes, NewBitmapsAreBlack) {
  HDC screen = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  HDC dc = CreateCompatibleDC(screen);
  for (const auto& [width, height] : {std::pair<int, int>{3, 2}, {1500, 1100}, {4000, 751}}) {
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    ASSERT_NE(bitmap, nullptr);
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height),
                                 0xEEEEEEEE);
    BITMAPINFO info = Header32(width, -height);
    EXPECT_EQ(
        GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS),
        height);
    size_t lit = 0;
    for (uint32_t pixel : pixels) lit += pixel != 0;
    EXPECT_EQ(lit, 0u) << width << " x " << height;
    DeleteObject(bitmap);
  }
  DeleteDC(dc);
  DeleteDC(screen);
  EXPECT_EQ(StandinLiveGdiObjects(), 0);
}

TEST(GdiLifetimes, BitmapCreationFailures) {
  HDC screen = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  EXPECT_EQ(CreateICA("WINSPOOL", nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(CreateCompatibleBitmap(nullptr, 4, 4), nullptr);
  EXPECT_EQ(CreateCompatibleBitmap(screen, -1, 4), nullptr);
  StandinSetBitmapPixelLimit(100);
  EXPECT_EQ(CreateCompatibleBitmap(screen, 11, 10), nullptr);
  HBITMAP fits = CreateCompatibleBitmap(screen, 10, 10);
  EXPECT_NE(fits, nullptr);
  StandinSetBitmapPixelLimit(0);
  DeleteObject(fits);
  // A zero size gives the stock 1 x 1 bitmap, which counts as no new object.
  EXPECT_NE(CreateCompatibleBitmap(screen, 0, 5), nullptr);
  DeleteDC(screen);
  EXPECT_EQ(StandinLiveGdiObjects(), 0);
}

}  // namespace

namespace {

// The bitmap a memory context draws on, and its size, as the host asks for them.
TEST(GdiObjects, CurrentBitmapAndItsSize) {
  HDC screen = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 7, 3);
  BITMAP info = {};
  // A fresh memory context holds the 1 x 1 monochrome default.
  ASSERT_EQ(GetObject(GetCurrentObject(memory, OBJ_BITMAP), sizeof info, &info),
            static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmWidth, 1);
  EXPECT_EQ(info.bmBitsPixel, 1);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  EXPECT_EQ(GetCurrentObject(memory, OBJ_BITMAP), bitmap);
  EXPECT_EQ(GetObject(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmWidth, 7);
  EXPECT_EQ(info.bmHeight, 3);
  EXPECT_EQ(info.bmBitsPixel, 32);
  // Other kinds, small buffers and information contexts give nothing.
  EXPECT_EQ(GetObject(bitmap, 4, &info), 0);
  EXPECT_EQ(GetObject(memory, sizeof info, &info), 0);
  EXPECT_EQ(GetCurrentObject(screen, OBJ_BITMAP), nullptr);
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  DeleteDC(screen);
}

}  // namespace

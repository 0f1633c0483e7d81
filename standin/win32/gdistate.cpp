/*
 * Keeps every GDI object in one process-wide table, keyed by handles taken from a counter that
 * rises by 4 from 0x10000 with each object. FindObject first checks a 64-slot cache of recent
 * lookups and only then hashes. RemoveObject clears the erased handle's cache entry, so a cached
 * pointer never outlives its node. Stock objects and the default bitmap are made on first request,
 * marked stock, and handed back on every later call.
 */
#include "standin/win32/gdistate.h"

#include <standin/win32standin.h>

#include <array>
#include <unordered_map>

namespace standin {
namespace {

// An object looked up lately, by its handle; null when the entry holds none.
struct RecentObject {
  uintptr_t handle = 0;
  GdiObject* object = nullptr;
};

struct GdiTable {
  // Pointers into this map stay valid across rehashing because unordered_map nodes do not move,
  // which is what lets the recent cache hold them.
  std::unordered_map<uintptr_t, GdiObject> objects;
  // Drawing looks up the same device context, bitmap, pen and brush for every figure: the
  // last objects found, in a slot by their handle's low bits, skip the hashing (the table's
  // nodes stay where they are until erased, and an erased object leaves its slot).
  std::array<RecentObject, 64> recent;
  // AddObject adds 4 per object, so the low two bits of every handle are zero.
  uintptr_t nextHandle = 0x10000;
  std::unordered_map<int, HGDIOBJ> stock;
  HGDIOBJ defaultBitmap = nullptr;
  // Only a positive value limits bitmap size; zero, the start value, means no limit.
  long long pixelLimit = 0;
};

GdiTable& Table() {
  static GdiTable table;
  return table;
}

// Handles go up in steps of 4: the bits above those pick the slot.
RecentObject& RecentSlot(GdiTable& table, uintptr_t handle) {
  // Example: 0x10000 >> 2 is 0x4000, which is slot 0, and 0x10004 goes to slot 1, so 64 handles in
  // a row never share a slot.
  return table.recent[(handle >> 2) % table.recent.size()];
}

HGDIOBJ AddStock(GdiObject object) {
  object.stock = true;
  return AddObject(object);
}

GdiObject MakePen(int style, COLORREF color) {
  GdiObject object{GdiKind::kPen};
  object.pen.style = style;
  object.pen.color = color;
  return object;
}

GdiObject MakeBrush(bool hollow, COLORREF color) {
  GdiObject object{GdiKind::kBrush};
  object.brush.hollow = hollow;
  object.brush.color = color;
  return object;
}

}  // namespace

HGDIOBJ AddObject(GdiObject object) {
  GdiTable& table = Table();
  uintptr_t handle = table.nextHandle;
  table.nextHandle += 4;
  table.objects.emplace(handle, std::move(object));
  return reinterpret_cast<HGDIOBJ>(handle);
}

GdiObject* FindObject(HGDIOBJ handle) {
  GdiTable& table = Table();
  const uintptr_t key = reinterpret_cast<uintptr_t>(handle);
  RecentObject& recent = RecentSlot(table, key);
  // The object test stops an emptied slot, whose handle is 0, from answering a lookup of a null
  // handle.
  if (recent.object != nullptr && recent.handle == key) return recent.object;
  auto found = table.objects.find(key);
  if (found == table.objects.end()) return nullptr;
  recent = {key, &found->second};
  return &found->second;
}

GdiObject* FindObject(HGDIOBJ handle, GdiKind kind) {
  GdiObject* object = FindObject(handle);
  return object != nullptr && object->kind == kind ? object : nullptr;
}

void RemoveObject(HGDIOBJ handle) {
  GdiTable& table = Table();
  const uintptr_t key = reinterpret_cast<uintptr_t>(handle);
  RecentObject& recent = RecentSlot(table, key);
  // The slot may hold another handle that shares it; that entry is left in place.
  if (recent.handle == key) recent = {};
  table.objects.erase(key);
}

HGDIOBJ StockObject(int index) {
  GdiTable& table = Table();
  auto found = table.stock.find(index);
  if (found != table.stock.end()) return found->second;
  // The pen kind is a placeholder that each known case overwrites; an unknown index is not cached
  // and returns null on every call.
  GdiObject object{GdiKind::kPen};
  switch (index) {
    case WHITE_BRUSH:
      object = MakeBrush(false, RGB(255, 255, 255));
      break;
    case LTGRAY_BRUSH:
      object = MakeBrush(false, RGB(192, 192, 192));
      break;
    case GRAY_BRUSH:
      object = MakeBrush(false, RGB(128, 128, 128));
      break;
    case DKGRAY_BRUSH:
      object = MakeBrush(false, RGB(64, 64, 64));
      break;
    case BLACK_BRUSH:
      object = MakeBrush(false, RGB(0, 0, 0));
      break;
    case NULL_BRUSH:
      object = MakeBrush(true, 0);
      break;
    case WHITE_PEN:
      object = MakePen(PS_SOLID, RGB(255, 255, 255));
      break;
    case BLACK_PEN:
      object = MakePen(PS_SOLID, RGB(0, 0, 0));
      break;
    case NULL_PEN:
      object = MakePen(PS_NULL, 0);
      break;
    default:
      return nullptr;
  }
  // Because of the stock flag, DeleteObject leaves these alive and StandinLiveGdiObjects does not
  // count them.
  HGDIOBJ handle = AddStock(object);
  table.stock.emplace(index, handle);
  return handle;
}

HGDIOBJ DefaultBitmap() {
  GdiTable& table = Table();
  if (table.defaultBitmap == nullptr) {
    GdiObject object{GdiKind::kBitmap};
    object.bitmap.width = 1;
    object.bitmap.height = 1;
    object.bitmap.monochrome = true;
    object.bitmap.pixels.assign(1, 0);
    table.defaultBitmap = AddStock(object);
  }
  return table.defaultBitmap;
}

long long BitmapPixelLimit() {
  return Table().pixelLimit;
}

}  // namespace standin

// Counts device contexts, bitmaps, pens and brushes that have been created and not yet removed.
extern "C" int StandinLiveGdiObjects(void) {
  int live = 0;
  for (const auto& entry : standin::Table().objects) {
    if (!entry.second.stock) ++live;
  }
  return live;
}

extern "C" void StandinSetBitmapPixelLimit(long long pixels) {
  standin::Table().pixelLimit = pixels;
}

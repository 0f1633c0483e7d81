/*
 * Keeps up to two points inline in a union and moves to a heap array once the list grows past
 * that. Whether the heap is in use is read only from capacity: above kLocal means heap. So every
 * path that frees or steals the buffer must reset capacity to kLocal.
 */
#include "standin/drawing/pointlist.h"

#include <algorithm>
#include <new>

namespace rasqethost {

PointList::PointList(std::initializer_list<Point> points) {
  reserve(points.size());
  for (const Point& p : points) push_back(p);
}

PointList::PointList(const PointList& other) {
  *this = other;
}

PointList::PointList(PointList&& other) noexcept {
  *this = std::move(other);
}

// clear keeps the capacity, so a large enough heap buffer is reused. reserve then has no old
// points to copy.
PointList& PointList::operator=(const PointList& other) {
  if (this == &other) return *this;
  clear();
  reserve(other.pointCount);
  std::copy(other.begin(), other.end(), data());
  pointCount = other.pointCount;
  return *this;
}

// The source is left empty and inline, so its destructor frees nothing that now belongs to this
// list.
PointList& PointList::operator=(PointList&& other) noexcept {
  if (this == &other) return *this;
  Release();
  pointCount = other.pointCount;
  capacity = other.capacity;
  if (other.OnHeap()) {
    storage.heap = other.storage.heap;
  } else {
    std::copy(other.storage.local, other.storage.local + other.pointCount, storage.local);
  }
  other.pointCount = 0;
  other.capacity = kLocal;
  return *this;
}

PointList::~PointList() {
  Release();
}

void PointList::Release() {
  if (OnHeap()) delete[] storage.heap;
  pointCount = 0;
  capacity = kLocal;
}

void PointList::reserve(size_t count) {
  if (count <= capacity) return;
  // capacity is 32 bits wide, so larger requests fail as an allocation error.
  if (static_cast<uint64_t>(count) > UINT32_MAX) throw std::bad_alloc();
  Point* grown = new Point[count];
  std::copy(begin(), end(), grown);
  if (OnHeap()) delete[] storage.heap;
  storage.heap = grown;
  capacity = static_cast<uint32_t>(count);
}

// With two or fewer points, exact stays inline, so the move puts the points back inside the list
// and frees the heap.
void PointList::shrink_to_fit() {
  if (!OnHeap() || capacity == pointCount) return;
  PointList exact;
  exact.reserve(pointCount);
  std::copy(begin(), end(), exact.data());
  exact.pointCount = pointCount;
  *this = std::move(exact);
}

void PointList::push_back(Point p) {
  // Doubling from the inline two gives 4, 8, 16 points, with one copy at each step.
  if (pointCount == capacity) reserve(size_t{capacity} * 2);
  data()[pointCount++] = p;
}

}  // namespace rasqethost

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

PointList& PointList::operator=(const PointList& other) {
  if (this == &other) return *this;
  clear();
  reserve(other.size_);
  std::copy(other.begin(), other.end(), data());
  size_ = other.size_;
  return *this;
}

PointList& PointList::operator=(PointList&& other) noexcept {
  if (this == &other) return *this;
  Release();
  size_ = other.size_;
  capacity_ = other.capacity_;
  if (other.OnHeap()) {
    storage_.heap = other.storage_.heap;
  } else {
    std::copy(other.storage_.local, other.storage_.local + other.size_, storage_.local);
  }
  other.size_ = 0;
  other.capacity_ = kLocal;
  return *this;
}

PointList::~PointList() {
  Release();
}

void PointList::Release() {
  if (OnHeap()) delete[] storage_.heap;
  size_ = 0;
  capacity_ = kLocal;
}

void PointList::reserve(size_t count) {
  if (count <= capacity_) return;
  if (static_cast<uint64_t>(count) > UINT32_MAX) throw std::bad_alloc();
  Point* grown = new Point[count];
  std::copy(begin(), end(), grown);
  if (OnHeap()) delete[] storage_.heap;
  storage_.heap = grown;
  capacity_ = static_cast<uint32_t>(count);
}

void PointList::shrink_to_fit() {
  if (!OnHeap() || capacity_ == size_) return;
  PointList exact;
  exact.reserve(size_);
  std::copy(begin(), end(), exact.data());
  exact.size_ = size_;
  *this = std::move(exact);
}

void PointList::push_back(Point p) {
  if (size_ == capacity_) reserve(size_t{capacity_} * 2);
  data()[size_++] = p;
}

}  // namespace rasqethost

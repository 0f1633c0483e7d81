// The vertices of one entity. Most entities of a large drawing are lines, so two points are
// kept inside the list itself and only longer lists take memory of their own: a drawing of
// a million lines then costs no allocation per line.
#ifndef RASQET_STANDIN_DRAWING_POINTLIST_H
#define RASQET_STANDIN_DRAWING_POINTLIST_H

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace rasqethost {

struct Point {
  double x = 0;
  double y = 0;
};

class PointList {
 public:
  PointList() = default;
  PointList(std::initializer_list<Point> points);
  PointList(const PointList& other);
  PointList(PointList&& other) noexcept;
  PointList& operator=(const PointList& other);
  PointList& operator=(PointList&& other) noexcept;
  ~PointList();

  void push_back(Point p);
  void pop_back() { --pointCount; }
  void reserve(size_t count);
  // Gives back what growing left unused.
  void shrink_to_fit();
  void clear() { pointCount = 0; }
  size_t size() const { return pointCount; }
  bool empty() const { return pointCount == 0; }
  Point* data() { return OnHeap() ? storage.heap : storage.local; }
  const Point* data() const { return OnHeap() ? storage.heap : storage.local; }
  Point& operator[](size_t i) { return data()[i]; }
  const Point& operator[](size_t i) const { return data()[i]; }
  Point* begin() { return data(); }
  Point* end() { return data() + pointCount; }
  const Point* begin() const { return data(); }
  const Point* end() const { return data() + pointCount; }
  Point& front() { return data()[0]; }
  Point& back() { return data()[pointCount - 1]; }
  const Point& front() const { return data()[0]; }
  const Point& back() const { return data()[pointCount - 1]; }
  // Bytes held outside the list itself.
  size_t HeapBytes() const { return OnHeap() ? capacity * sizeof(Point) : 0; }

 private:
  static constexpr uint32_t kLocal = 2;
  bool OnHeap() const { return capacity > kLocal; }
  void Release();

  uint32_t pointCount = 0;
  uint32_t capacity = kLocal;
  union Storage {
    Storage() : local{} {}
    Point local[kLocal];
    Point* heap;
  } storage;
};

}  // namespace rasqethost

#endif

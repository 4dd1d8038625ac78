#pragma once
// Designer lists (a level's cameras, the spawner's vehicle templates, ...):
// a vector whose indexing is checked, so an index the scene data does not
// cover raises a clear error instead of reading past the end.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace kv {

class ListIndexError : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

[[noreturn]] void throwListIndex(std::ptrdiff_t index, std::size_t size);

template <class T>
class List : public std::vector<T> {
 public:
  using std::vector<T>::vector;
  List() = default;
  List(std::vector<T> v) : std::vector<T>(std::move(v)) {}

  T& operator[](std::ptrdiff_t i) { return this->std::vector<T>::operator[](checked(i)); }
  const T& operator[](std::ptrdiff_t i) const { return this->std::vector<T>::operator[](checked(i)); }
  int Length() const { return static_cast<int>(this->size()); }

 private:
  std::size_t checked(std::ptrdiff_t i) const {
    if (i < 0 || static_cast<std::size_t>(i) >= this->size()) throwListIndex(i, this->size());
    return static_cast<std::size_t>(i);
  }
};

}  // namespace kv

// The list template of the system's own lists: an ordered list of values,
// linked as a chain of elements and reachable by index through an array of
// element pointers; a list of stored records also loads and saves a whole
// file of them (see recordcodec.h) and remembers that file's name.
//
// Sorting uses the element type's operator< (a strict less-than); search
// uses an int32 key given by a function listKey(const T&) found next to the
// element type.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "foundation/atomicfile.h"
#include "foundation/myfile.h"
#include "foundation/mystring.h"
#include "foundation/recordcodec.h"
#include "foundation/recordreport.h"
#include "foundation/wholefile.h"

template <typename T>
struct mylist_element {
  mylist_element* previous = nullptr;  // null for the first
  mylist_element* next = nullptr;      // null for the last
  T value;
};

template <typename T>
class mylist {
 public:
  using element = mylist_element<T>;

  mylist() = default;
  mylist(const mylist&) = delete;
  mylist& operator=(const mylist&) = delete;
  mylist(mylist&& other) noexcept { take(other); }
  mylist& operator=(mylist&& other) noexcept {
    if (this != &other) {
      removeAll();
      take(other);
    }
    return *this;
  }
  ~mylist() { removeAll(); }

  uint32_t getCount() const { return count_; }
  uint32_t getCapacity() const { return capacity_; }
  bool isSorted() const { return sorted_; }
  // The file the list was last loaded from, or saved to with remember set.
  const mystring& getName() const { return name_; }
  // The list remembers no file: a save without a path writes nothing.
  void forgetName() { name_ = mystring(); }
  // Value i without a copy; null when i is not below the count.
  const T* at(uint32_t i) const { return i < count_ ? &slots_[i]->value : nullptr; }
  const element* getElement(uint32_t i) const { return i < count_ ? slots_[i] : nullptr; }
  const element* getLast() const { return last_; }

  // A copy of the value goes to the end; false when memory fails.
  bool append(const T& value) {
    if (count_ == capacity_ && !grow()) return false;
    element* e = new (std::nothrow) element{last_, nullptr, value};
    if (!e) return false;
    if (last_) last_->next = e;
    slots_[count_++] = e;
    last_ = e;
    sorted_ = false;
    return true;
  }

  bool getValue(uint32_t i, T& out) const {
    if (i >= count_) return false;
    out = slots_[i]->value;
    return true;
  }

  bool setValue(uint32_t i, const T& value) {
    if (i >= count_) return false;
    slots_[i]->value = value;
    sorted_ = false;
    return true;
  }

  // Unlinks and destroys element i; the later ones move down one slot.
  bool removeAt(uint32_t i) {
    if (i >= count_) return false;
    element* e = slots_[i];
    if (e->previous) e->previous->next = e->next;
    if (e->next) e->next->previous = e->previous;
    if (last_ == e) last_ = e->previous;
    delete e;
    for (uint32_t k = i + 1; k < count_; ++k) slots_[k - 1] = slots_[k];
    slots_[--count_] = nullptr;
    return true;
  }

  // Destroys every element; the slot array stays for refilling in place.
  void removeElements() {
    for (uint32_t i = 0; i < count_; ++i) {
      delete slots_[i];
      slots_[i] = nullptr;
    }
    count_ = 0;
    last_ = nullptr;
  }

  // Destroys every element and frees the slot array; the list is empty and usable.
  void removeAll() {
    removeElements();
    std::free(slots_);
    slots_ = nullptr;
    capacity_ = 0;
  }

  // Becomes a copy of other: its values in order, its sorted flag and its name.
  bool assign(const mylist& other) {
    if (&other == this) return true;
    removeAll();
    for (uint32_t i = 0; i < other.count_; ++i)
      if (!append(other.slots_[i]->value)) return false;
    sorted_ = other.sorted_;
    return name_.assign(other.name_);
  }

  // Sorts the values by operator< unless the list is known to be sorted.
  // The sort is stable: values that are not less one than the other keep
  // their order in the list.
  void sort() {
    if (sorted_) return;
    sortBy([](const T& a, const T& b) { return a < b; });
  }

  // Sorts the values by a strict less-than, always. A stable merge sort that
  // asks only less(a, b), so a comparison that is not a strict weak order
  // (values that cannot be compared answer false both ways) still ends with
  // every value in the list once. Values are exchanged, never elements: the
  // chain and slot orders stay. False (list unchanged) when memory fails.
  template <typename Less>
  bool sortBy(Less less) {
    if (count_ > 1) {
      std::unique_ptr<T[]> values(new (std::nothrow) T[count_]);
      std::unique_ptr<T[]> scratch(new (std::nothrow) T[count_]);
      if (!values || !scratch) return false;
      for (uint32_t i = 0; i < count_; ++i) values[i] = slots_[i]->value;
      mergeSort(values.get(), scratch.get(), 0, count_, less);
      for (uint32_t i = 0; i < count_; ++i) slots_[i]->value = values[i];
    }
    sorted_ = true;
    return true;
  }

  // Binary search by listKey over slots lo to hi (inclusive) of a list sorted
  // ascending by that key. Returns the index of an element with the key
  // (found true), else lo (found false); 0 for an empty list.
  uint32_t search(uint32_t lo, uint32_t hi, int32_t key, bool& found) const {
    found = false;
    if (count_ == 0) return 0;
    if (hi >= count_) hi = count_ - 1;
    if (lo > hi) return 0;
    while (hi - lo > 1) {
      const uint32_t mid = lo + (hi - lo) / 2;
      const int32_t k = listKey(slots_[mid]->value);
      if (k == key) {
        found = true;
        return mid;
      }
      if (k < key)
        lo = mid;
      else
        hi = mid;
    }
    if (listKey(slots_[lo]->value) == key) {
      found = true;
      return lo;
    }
    if (listKey(slots_[hi]->value) == key) {
      found = true;
      return hi;
    }
    return lo;
  }

  // Appends every record of a file of stored records. The name becomes the
  // path (also when loading fails); a missing or empty file, or one whose size
  // is not a whole number of records, gives false with nothing read. For a
  // codec that checks its records (CheckedRecord), a file of more than its
  // kMaxCount records is refused the same way, and a damaged record either
  // refuses the whole file (nothing of it stays in the list) or is left out,
  // as the codec says; leftOut, when given, then receives the number in the
  // file (from 0) of each record left out, in file order. True when the list
  // then holds at least one element.
  bool loadFromFile(const char* path, std::vector<uint32_t>* leftOut = nullptr)
    requires StoredRecord<T>
  {
    constexpr size_t kSize = RecordCodec<T>::kStoredSize;
    if (!path) return false;
    // The file takes its copy first: path may be the text of name_ itself.
    myfile file(path);
    name_.assign(path);
    const int64_t size = file.size();
    if (size <= 0 || static_cast<uint64_t>(size) % kSize != 0) return false;
    if constexpr (CheckedRecord<T>)
      if (static_cast<uint64_t>(size) / kSize > RecordCodec<T>::kMaxCount) return false;
    if (!file.open(myopen::read)) return false;
    const uint32_t before = count_;
    const auto onDamage = [&](uint64_t number, const T&) {
      if constexpr (CheckedRecord<T>) {
        if constexpr (RecordCodec<T>::kOnDamage == RecordDamage::refuseFile) {
          while (count_ > before) removeAt(count_ - 1);
          return false;
        }
      }
      if (leftOut) leftOut->push_back(static_cast<uint32_t>(number - 1));  // from 0
      return true;
    };
    // A file that ends early (shortened since its size was taken) gives fewer elements.
    if (appendRecords(file, static_cast<uint64_t>(size) / kSize, onDamage) == Appended::refused) return false;
    return count_ > 0;
  }

  // A stored-records file this many times the most a list takes is not read.
  static constexpr uint64_t kOversizeFactor = 4;

  // Appends the intact records of a file of stored records, as many as it
  // holds whole and at most maxCount (and the codec's kMaxCount), and tells in
  // `report` what was left out: each damaged record with the codec's reason
  // (damageOf), the records beyond the bound and the bytes of a cut record at
  // the end. The name becomes the path. False, with the file's size and the
  // system's error in the report, when the file is missing or cannot be opened
  // or read to its end; true otherwise, also when nothing could be kept. A
  // file of more than kOversizeFactor times the codec's kMaxCount records is
  // not read at all: false with EFBIG and the reason "the file is larger
  // than ...".
  bool readRecords(const char* path, RecordFileReport& report,
                   uint64_t maxCount = RecordCodec<T>::kMaxCount)
    requires CheckedRecord<T>
  {
    constexpr size_t kSize = RecordCodec<T>::kStoredSize;
    report = RecordFileReport{};
    if (!path) {
      report.error = EINVAL;
      return false;
    }
    myfile file(path);
    name_.assign(path);
    errno = 0;
    report.size = file.size();
    if (report.size < 0) {
      report.error = errno ? errno : ENOENT;
      return false;
    }
    if (file.isDirectory() || !file.open(myopen::read)) {
      report.error = file.isDirectory() ? EISDIR : errno ? errno : EIO;
      return false;
    }
    report.records = static_cast<uint64_t>(report.size) / kSize;
    report.cutBytes = static_cast<uint64_t>(report.size) % kSize;
    report.bound = maxCount < RecordCodec<T>::kMaxCount ? maxCount : RecordCodec<T>::kMaxCount;
    constexpr uint64_t mostBytes = kOversizeFactor * RecordCodec<T>::kMaxCount * kSize;
    if (static_cast<uint64_t>(report.size) > mostBytes) {
      report.error = EFBIG;
      report.reason = largerThanText(mostBytes);
      return false;
    }
    uint64_t wanted = report.records;
    if (wanted > report.bound) {
      report.beyondBound = wanted - report.bound;
      wanted = report.bound;
    }
    const auto onDamage = [&](uint64_t number, const T& value) {
      report.leftOut.push_back({number, damageOf(value)});
      return true;
    };
    errno = 0;
    if (appendRecords(file, wanted, onDamage) != Appended::all) {
      report.error = errno ? errno : EIO;
      return false;
    }
    return true;
  }

  // Writes every value as one record, in list order, no header, to path (null:
  // the list's name). An existing file is left alone unless overwrite is set.
  // True when every record was written (an empty list writes an empty file);
  // then, with remember set, the list's name becomes the path.
  bool saveToFile(const char* path, bool overwrite, bool remember)
    requires StoredRecord<T>
  {
    constexpr size_t kSize = RecordCodec<T>::kStoredSize;
    const mystring target(path ? path : name_.getText());
    if (target.isNullOrEmpty() || (!overwrite && fileExists(target.getText()))) return false;
    const size_t bytes = static_cast<size_t>(count_) * kSize;
    const std::unique_ptr<uint8_t[]> image(new (std::nothrow) uint8_t[bytes ? bytes : 1]);
    if (!image) return false;
    for (uint32_t i = 0; i < count_; ++i) encodeRecord(slots_[i]->value, image.get() + i * kSize);
    // A new file renamed over the old one: a failed save loses nothing.
    if (!replaceFileContents(target.getText(), image.get(), bytes)) return false;
    return !remember || name_.assign(target);
  }

 private:
  enum class Appended { all, endedEarly, failed, refused };

  // Reads up to `records` records from the open file and appends them in
  // file order; a damaged one (CheckedRecord) goes to onDamage(number from
  // 1, value) instead, which answers whether reading goes on. `failed` for a
  // read error or no memory, `refused` when onDamage said stop, `endedEarly`
  // when the file held fewer records.
  template <typename OnDamage>
  Appended appendRecords(myfile& file, uint64_t records, OnDamage& onDamage)
    requires StoredRecord<T>
  {
    constexpr size_t kSize = RecordCodec<T>::kStoredSize;
    constexpr size_t kChunk = kSize * (kSize >= 65536 ? 1 : 65536 / kSize);
    const std::unique_ptr<uint8_t[]> chunk(new (std::nothrow) uint8_t[kChunk]);
    if (!chunk) return Appended::failed;
    uint64_t number = 0;
    while (number < records) {
      const uint64_t want = records - number < kChunk / kSize ? records - number : kChunk / kSize;
      const int64_t got = file.readBytes(chunk.get(), want * kSize);
      if (got < 0) return Appended::failed;
      const uint64_t whole = static_cast<uint64_t>(got) / kSize;
      for (uint64_t k = 0; k < whole; ++k) {
        ++number;
        const T value = decodeRecord<T>(chunk.get() + k * kSize);
        if constexpr (CheckedRecord<T>) {
          if (!RecordCodec<T>::intact(value)) {
            if (!onDamage(number, value)) return Appended::refused;
            continue;
          }
        }
        if (!append(value)) return Appended::failed;
      }
      if (whole < want) return Appended::endedEarly;
    }
    return Appended::all;
  }

  // Why a record is damaged: the codec's own words when it has them.
  static std::string damageOf(const T& value) {
    if constexpr (requires { RecordCodec<T>::damage(value); })
      return RecordCodec<T>::damage(value);
    else
      return "damaged";
  }

  // Sorts values[lo, hi) stably through scratch: of two equal values the
  // left one is taken first.
  template <typename Less>
  static void mergeSort(T* values, T* scratch, uint32_t lo, uint32_t hi, Less& less) {
    if (hi - lo < 2) return;
    const uint32_t mid = lo + (hi - lo) / 2;
    mergeSort(values, scratch, lo, mid, less);
    mergeSort(values, scratch, mid, hi, less);
    if (!less(values[mid], values[mid - 1])) return;  // already in order
    uint32_t i = lo, j = mid, k = lo;
    while (i < mid && j < hi) scratch[k++] = less(values[j], values[i]) ? values[j++] : values[i++];
    while (i < mid) scratch[k++] = values[i++];
    while (j < hi) scratch[k++] = values[j++];
    for (k = lo; k < hi; ++k) values[k] = scratch[k];
  }

  bool grow() {
    const uint32_t capacity = capacity_ ? capacity_ * 2 : 1;
    if (capacity <= capacity_) return false;
    auto* bigger = static_cast<element**>(std::realloc(slots_, sizeof(element*) * capacity));
    if (!bigger) return false;
    for (uint32_t i = capacity_; i < capacity; ++i) bigger[i] = nullptr;
    slots_ = bigger;
    capacity_ = capacity;
    return true;
  }

  void take(mylist& other) {
    last_ = std::exchange(other.last_, nullptr);
    count_ = std::exchange(other.count_, 0u);
    slots_ = std::exchange(other.slots_, nullptr);
    capacity_ = std::exchange(other.capacity_, 0u);
    sorted_ = std::exchange(other.sorted_, false);
    name_ = std::move(other.name_);
  }

  element* last_ = nullptr;  // the element appended last
  uint32_t count_ = 0;
  element** slots_ = nullptr;  // slot i holds element i; null beyond the count
  uint32_t capacity_ = 0;
  bool sorted_ = false;
  mystring name_;  // null when none
};

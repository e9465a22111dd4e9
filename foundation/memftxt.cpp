#include "foundation/memftxt.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

#include "foundation/atomicfile.h"

TMemFTxt::TMemFTxt(int initialSize, int growthStep) : growthStep_(std::max(growthStep, 0)) {
  if (initialSize > 0) {
    text_ = static_cast<char*>(std::calloc(static_cast<size_t>(initialSize), 1));
    if (text_) capacity_ = initialSize;
  }
}

TMemFTxt::~TMemFTxt() { std::free(text_); }

int64_t TMemFTxt::capacityFor(uint64_t n) const {
  // Each growth adds the bytes asked for plus the step (at least one byte, so
  // that an empty buffer without step still gets its terminator).
  const uint64_t increment = std::max<uint64_t>(n + static_cast<uint64_t>(growthStep_), 1);
  uint64_t capacity = static_cast<uint64_t>(capacity_);
  while (n + length_ >= capacity) {
    capacity += increment;
    if (capacity > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return -1;
  }
  return static_cast<int64_t>(capacity);
}

bool TMemFTxt::growTo(int64_t newCapacity) {
  if (newCapacity == capacity_) return true;
  char* grown = static_cast<char*>(std::realloc(text_, static_cast<size_t>(newCapacity)));
  if (!grown) return false;
  std::memset(grown + capacity_, 0, static_cast<size_t>(newCapacity - capacity_));
  text_ = grown;
  capacity_ = static_cast<int32_t>(newCapacity);
  return true;
}

bool TMemFTxt::Reserve(unsigned n) {
  const int64_t capacity = capacityFor(n);
  return capacity >= 0 && growTo(capacity);
}

int TMemFTxt::Append(const char* text) {
  if (!text) return 1;
  return AppendBytes(text, static_cast<unsigned>(std::strlen(text)));
}

int TMemFTxt::AppendBytes(const char* bytes, unsigned n) {
  if (!bytes) return 1;
  if (n == 0) return 0;
  // The source may lie inside this buffer, which growing can move.
  const bool inside = text_ && bytes >= text_ && bytes < text_ + capacity_;
  const size_t sourceOffset = inside ? static_cast<size_t>(bytes - text_) : 0;
  const int64_t capacity = capacityFor(uint64_t{n} + 1);
  if (capacity < 0 || !growTo(capacity)) return 1;
  if (inside) bytes = text_ + sourceOffset;
  std::memmove(text_ + length_, bytes, n);
  length_ += n;
  readPos_ += n;
  longestAppend_ = std::max(longestAppend_, n);
  return 0;
}

bool TMemFTxt::Clear() {
  if (!text_) return false;
  std::memset(text_, 0, static_cast<size_t>(capacity_));
  length_ = 0;
  readPos_ = 0;
  return true;
}

bool TMemFTxt::Seek(int offset, int origin) {
  const auto delta = static_cast<uint32_t>(offset);
  if (origin == 1)
    readPos_ += delta;
  else if (origin == 2)
    readPos_ = length_ + delta;
  else
    readPos_ = delta;
  return true;
}

unsigned TMemFTxt::Read(void* target, unsigned n) {
  if (!target || n == 0 || readPos_ >= length_) return 0;
  const unsigned count = std::min(n, length_ - readPos_);
  std::memcpy(target, text_ + readPos_, count);
  readPos_ += count;
  return count;
}

bool TMemFTxt::Erase(unsigned offset, unsigned n) {
  if (uint64_t{offset} + n > length_) return false;
  if (n == 0) return true;
  std::memmove(text_ + offset, text_ + offset + n, length_ - offset - n);
  length_ -= n;
  std::memset(text_ + length_, 0, n);
  return true;
}

bool TMemFTxt::Insert(unsigned offset, const char* text) {
  if (!text || !*text) return false;
  if (offset >= length_) return Append(text) == 0;
  const auto n = static_cast<unsigned>(std::strlen(text));
  // A text taken from this buffer is copied first: the move below overwrites it.
  char* copy = nullptr;
  if (text >= text_ && text < text_ + capacity_) {
    copy = static_cast<char*>(std::malloc(n));
    if (!copy) return false;
    std::memcpy(copy, text, n);
    text = copy;
  }
  const bool grown = Reserve(n + 1);
  if (grown) {
    std::memmove(text_ + offset + n, text_ + offset, length_ - offset + 1);
    std::memcpy(text_ + offset, text, n);
    length_ += n;
  }
  std::free(copy);
  return grown;
}

bool TMemFTxt::Find(unsigned offset, const char* text, unsigned& found) const {
  if (!text_ || !text || offset >= length_) return false;
  const size_t at = std::string_view(text_, length_).find(text, offset);
  if (at == std::string_view::npos) return false;
  found = static_cast<unsigned>(at);
  return true;
}

namespace {

// Writes text[offset, end) with every occurrence of from replaced by to into
// dest from offset on (dest may be text itself when to is not longer than
// from); the new length.
size_t replaceInto(char* dest, std::string_view text, size_t offset, std::string_view from,
                   std::string_view to) {
  size_t read = offset, write = offset;
  for (size_t at; (at = text.find(from, read)) != std::string_view::npos; read = at + from.size()) {
    std::memmove(dest + write, text.data() + read, at - read);
    write += at - read;
    std::memcpy(dest + write, to.data(), to.size());
    write += to.size();
  }
  std::memmove(dest + write, text.data() + read, text.size() - read);
  return write + text.size() - read;
}

}  // namespace

bool TMemFTxt::ReplaceAll(const char* from, const char* to, unsigned offset) {
  readPos_ = 0;
  if (!from || !*from || !to || !*to || offset >= length_) return false;
  const std::string_view f(from), t(to);
  const std::string_view text(text_, length_);

  if (t.size() <= f.size()) {
    // In place: the writing never overtakes the reading.
    const size_t newLength = replaceInto(text_, text, offset, f, t);
    std::memset(text_ + newLength, 0, length_ - newLength);
    length_ = static_cast<uint32_t>(newLength);
    return true;
  }

  uint64_t count = 0;
  for (size_t at = text.find(f, offset); at != std::string_view::npos; at = text.find(f, at + f.size()))
    ++count;
  if (count == 0) return true;
  const uint64_t extra = count * (t.size() - f.size());
  if (extra > std::numeric_limits<unsigned>::max()) return false;
  const int64_t capacity = capacityFor(extra);
  if (capacity < 0) return false;
  // Built in a new block, so that a failed allocation leaves the text as it was.
  char* grown = static_cast<char*>(std::calloc(static_cast<size_t>(capacity), 1));
  if (!grown) return false;
  std::memcpy(grown, text_, offset);
  const size_t newLength = replaceInto(grown, text, offset, f, t);
  std::free(text_);
  text_ = grown;
  capacity_ = static_cast<int32_t>(capacity);
  length_ = static_cast<uint32_t>(newLength);
  return true;
}

bool TMemFTxt::SaveToFile(const char* path) const {
  if (!path || !*path) return false;
  // By the rule of every writer: the text takes the file's place whole.
  const bool written = replaceFileContents(path, text_, length_);
  return written && length_ > 0;
}

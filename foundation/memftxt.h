// TMemFTxt: the growable in-memory text that listings, script output and rich
// text are written into.
//
// A byte buffer with a length, grown by the needed size plus a fixed step (not
// by doubling). The bytes from the length up to the capacity are always zero,
// so the text is terminated. The two appends answer 0 for success and 1 for
// failure; every other operation answers true for success.
#pragma once

#include <cstdint>

class TMemFTxt {
 public:
  TMemFTxt(int initialSize, int growthStep);
  ~TMemFTxt();
  TMemFTxt(const TMemFTxt&) = delete;
  TMemFTxt& operator=(const TMemFTxt&) = delete;

  int32_t GetCapacity() const { return capacity_; }
  // The content, terminated at the length (null only for a buffer never allocated).
  const char* GetText() const { return text_; }
  const uint32_t& GetLength() const { return length_; }
  uint32_t GetReadPosition() const { return readPos_; }
  uint32_t GetLongestAppend() const { return longestAppend_; }

  // Makes room for n more bytes: afterwards length + n < capacity. False when
  // the memory cannot be had; the buffer is then unchanged.
  bool Reserve(unsigned n);

  int Append(const char* text);                       // null: 1; "": 0
  int AppendBytes(const char* bytes, unsigned n);     // null: 1; n = 0: 0
  bool Clear();

  // origin 1: from the read position; 2: from the length; other: from the start.
  bool Seek(int offset, int origin);
  // Copies up to n bytes from the read position and advances it; the count.
  unsigned Read(void* target, unsigned n);

  bool Erase(unsigned offset, unsigned n);
  bool Insert(unsigned offset, const char* text);
  bool Find(unsigned offset, const char* text, unsigned& found) const;
  // Replaces every occurrence of from at or after offset by to; the read position becomes 0.
  bool ReplaceAll(const char* from, const char* to, unsigned offset);
  // Writes the length bytes of the text to path, in the place of what it
  // held (replaceFileContents). False also for an empty text (the file is
  // then made empty).
  bool SaveToFile(const char* path) const;

 private:
  // The capacity that Reserve(n) reaches from the present one; -1 past int32.
  int64_t capacityFor(uint64_t n) const;
  bool growTo(int64_t newCapacity);

  int32_t capacity_ = 0;
  char* text_ = nullptr;
  int32_t growthStep_ = 0;
  uint32_t length_ = 0;
  uint32_t readPos_ = 0;
  uint32_t longestAppend_ = 0;
};

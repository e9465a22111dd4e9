// Files of fixed-size records: how a record type is stored.
//
// Every record type stored in a file specialises RecordCodec next to its own
// definition, with the byte layout of the file (little-endian fields written
// one by one with recordbytes.h, never a struct dump):
//
//   template <> struct RecordCodec<Aspect> {
//     static constexpr size_t kStoredSize = 52;
//     // Writes the fields into `bytes`, which holds kStoredSize zero bytes
//     // (so every byte the codec leaves alone is stored as zero padding).
//     static void encode(const Aspect& value, uint8_t* bytes);
//     // Reads the fields; every text field ends within its own field.
//     static void decode(const uint8_t* bytes, Aspect& value);
//   };
//
// mylist<T>::loadFromFile and saveToFile use it for any T that has one.
//
// A codec whose records carry numbers with ranges also says what a damaged
// record is and what a file holding one comes to, and bounds the count of a
// file's records:
//
//     // False when a decoded number is not a number, infinite where the field
//     // does not allow the invalid value, or outside the field's range.
//     static bool intact(const Aspect& value);
//     static constexpr RecordDamage kOnDamage = RecordDamage::refuseFile;
//     static constexpr uint32_t kMaxCount = 4096;  // more records: the file is refused
//
// and it may say why a record is damaged, for the user (mylist::readRecords
// puts it in its report); intact is then that text being empty:
//
//     // Empty when intact, else the field and what is wrong with it.
//     static std::string damage(const Aspect& value);
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>

template <typename T>
struct RecordCodec;

template <typename T>
concept StoredRecord = std::default_initializable<T> &&
    requires(const T& value, T& out, uint8_t* bytes, const uint8_t* stored) {
      requires RecordCodec<T>::kStoredSize > 0;
      RecordCodec<T>::encode(value, bytes);
      RecordCodec<T>::decode(stored, out);
    };

// What a file of records comes to when one of them is damaged.
enum class RecordDamage {
  refuseFile,  // the whole file is refused, as a file of the wrong size would be
  skipRecord,  // the damaged record is left out; the others are read
};

template <typename T>
concept CheckedRecord = StoredRecord<T> && requires(const T& value) {
  { RecordCodec<T>::intact(value) } -> std::same_as<bool>;
  { RecordCodec<T>::kOnDamage } -> std::convertible_to<RecordDamage>;
  { RecordCodec<T>::kMaxCount } -> std::convertible_to<uint32_t>;
};

// The stored form of one record: zero padding, then the codec's fields.
template <StoredRecord T>
void encodeRecord(const T& value, uint8_t* bytes) {
  std::memset(bytes, 0, RecordCodec<T>::kStoredSize);
  RecordCodec<T>::encode(value, bytes);
}

// A record read from its stored form (value-initialised first).
template <StoredRecord T>
T decodeRecord(const uint8_t* bytes) {
  T value{};
  RecordCodec<T>::decode(bytes, value);
  return value;
}

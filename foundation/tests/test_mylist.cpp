/*
 * Tests mylist, a list of values that are reached both through indexed slots and through a doubly
 * linked chain of elements. The tests cover appending, get and set by index, removal, sorting
 * (stable, with an optional comparison), binary search by key, assignment and move, and loading
 * and saving records in a fixed byte layout. Sample, with its RecordCodec specialization, supplies
 * that 52-byte layout through the recordbytes helpers. After each change, keys() and
 * expectChainMatchesSlots() check that the slots and the chain still agree. The file tests run in
 * the temporary folder given by TempFolderTest, and the all-or-nothing save also sets a process
 * file-size limit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "foundation/mylist.h"
#include "foundation/recordbytes.h"
#include "foundation/tests/filesizelimit.h"
#include "foundation/tests/tempfolder.h"

namespace {

// A stored record of 52 bytes: key (int32) at 0, value (80-bit) at 8, a name
// field of 31 bytes at 18, 3 bytes of padding.
struct Sample {
  // The key is the only field operator< and listKey look at, so it alone decides the order for
  // sort() and search().
  int32_t key = 0;
  // Besides round-trip checks, the stable-sort test uses this field to hold each value's place
  // before sorting.
  long double value = 0;
  char name[31] = {};
};

// Orders by key alone, so two Samples with equal keys are each not less than the other; the
// stable-sort test relies on this to see whether such Samples keep their order.
bool operator<(const Sample& a, const Sample& b) { return a.key < b.key; }
// Gives the key as a plain int32, the same type as the key passed to search().
int32_t listKey(const Sample& s) { return s.key; }

// s starts zeroed (name = {}), so every byte after the copied name stays zero, which the
// saved-bytes test checks in the file.
Sample sample(int32_t key, const char* name = "", long double value = 0) {
  Sample s;
  s.key = key;
  s.value = value;
  copyBounded(s.name, name, sizeof s.name);
  return s;
}

// Reads keys in index order through at(i), so a test can compare a whole list against one expected
// vector.
std::vector<int32_t> keys(const mylist<Sample>& list) {
  std::vector<int32_t> k;
  for (uint32_t i = 0; i < list.getCount(); ++i) k.push_back(list.at(i)->key);
  return k;
}

// The chain, walked from the first element, holds the same values as the slots.
void expectChainMatchesSlots(const mylist<Sample>& list) {
  const mylist_element<Sample>* e = list.getElement(0);
  const mylist_element<Sample>* previous = nullptr;
  // Each step checks that the next element is the one in slot i and that its previous link points
  // back to the element visited before it.
  for (uint32_t i = 0; i < list.getCount(); ++i, previous = e, e = e->next) {
    ASSERT_EQ(e, list.getElement(i));
    EXPECT_EQ(e->previous, previous);
  }
  // After getCount() steps the chain must end. getLast() must equal the last element visited,
  // which is null for an empty list because previous never moves.
  EXPECT_EQ(e, nullptr);
  EXPECT_EQ(list.getLast(), previous);
}

}  // namespace

// The specialization sits outside the anonymous namespace because it specializes a template
// declared in the foundation headers, and C++ requires the specialization in that template's
// namespace.
template <>
struct RecordCodec<Sample> {
  // A loaded file must be a whole multiple of this size: 104 bytes is two records, 100 is refused.
  static constexpr size_t kStoredSize = 52;
  // Layout: key at bytes 0–3, the 10-byte value at 8–17, the 31-byte name at 18–48. encode writes
  // only these fields, yet the saved-bytes test expects zeros in 4–7 and 49–51.
  static void encode(const Sample& s, uint8_t* p) {
    recordbytes::putI32(p, 0, s.key);
    recordbytes::putFloat80(p, 8, s.value);
    recordbytes::putText(p, 18, sizeof s.name, s.name);
  }
  static void decode(const uint8_t* p, Sample& s) {
    s.key = recordbytes::getI32(p, 0);
    s.value = recordbytes::getFloat80(p, 8);
    // Reading at most 31 bytes keeps a name field without a zero byte from running into the next
    // field; at most 30 characters come back.
    recordbytes::getText(p, 18, sizeof s.name, s.name);
  }
};

namespace {

// The check holds for a type with a RecordCodec and fails for mystring, which has none.
static_assert(StoredRecord<Sample>);
static_assert(!StoredRecord<mystring>);

TEST(MyList, AppendGetSet) {
  mylist<Sample> list;
  EXPECT_EQ(list.getCount(), 0u);
  EXPECT_EQ(list.getLast(), nullptr);
  for (int k : {5, 6, 7}) ASSERT_TRUE(list.append(sample(k)));
  EXPECT_EQ(keys(list), (std::vector<int32_t>{5, 6, 7}));
  expectChainMatchesSlots(list);
  // out is preset so the test can see whether a failed getValue leaves it untouched.
  Sample out = sample(99);
  EXPECT_TRUE(list.getValue(2, out));
  EXPECT_EQ(out.key, 7);
  out.key = 99;
  EXPECT_FALSE(list.getValue(3, out));
  EXPECT_EQ(out.key, 99);  // untouched
  EXPECT_EQ(list.at(3), nullptr);
  EXPECT_TRUE(list.setValue(1, sample(60)));
  EXPECT_FALSE(list.setValue(3, sample(70)));
  EXPECT_EQ(keys(list), (std::vector<int32_t>{5, 60, 7}));
}

TEST(MyList, RemoveAtKeepsChainSlotsAndLast) {
  mylist<Sample> list;
  for (int k : {0, 1, 2}) list.append(sample(k));
  // Kept so the test can show that removal shifts the same element object down into slot 1, not a
  // copy of it.
  const auto* former2 = list.getElement(2);
  EXPECT_TRUE(list.removeAt(1));
  EXPECT_EQ(list.getCount(), 2u);
  EXPECT_EQ(list.getElement(0)->next, former2);
  EXPECT_EQ(list.getElement(2), nullptr);
  expectChainMatchesSlots(list);
  // Index 3 is beyond the two remaining elements, so removal fails and the count stays 2.
  EXPECT_FALSE(list.removeAt(3));
  EXPECT_EQ(list.getCount(), 2u);

  // Removing the last element leaves `last` on the one before it.
  EXPECT_TRUE(list.removeAt(1));
  EXPECT_EQ(list.getLast(), list.getElement(0));
  list.append(sample(9));
  EXPECT_EQ(keys(list), (std::vector<int32_t>{0, 9}));
  expectChainMatchesSlots(list);
  list.removeAt(0);
  // Emptying the list one element at a time must bring last back to null, so the next append
  // starts a fresh chain.
  list.removeAt(0);
  EXPECT_EQ(list.getLast(), nullptr);
  list.append(sample(4));
  expectChainMatchesSlots(list);
}

TEST(MyList, RemoveAllThenAppend) {
  mylist<Sample> list;
  for (int k = 0; k < 5; ++k) list.append(sample(k));
  list.removeAll();
  EXPECT_EQ(list.getCount(), 0u);
  // removeAll also frees the slots (capacity 0); removeElements below keeps them for reuse.
  EXPECT_EQ(list.getCapacity(), 0u);
  EXPECT_EQ(list.getLast(), nullptr);
  for (int k = 10; k < 13; ++k) ASSERT_TRUE(list.append(sample(k)));
  EXPECT_EQ(keys(list), (std::vector<int32_t>{10, 11, 12}));
  expectChainMatchesSlots(list);

  const uint32_t capacity = list.getCapacity();
  list.removeElements();  // keeps its slots for refilling
  EXPECT_EQ(list.getCount(), 0u);
  EXPECT_EQ(list.getCapacity(), capacity);
  list.append(sample(1));
  expectChainMatchesSlots(list);
}

TEST(MyList, SortExchangesValues) {
  mylist<Sample> list;
  for (int k : {3, 1, 2, 1}) list.append(sample(k));
  std::vector<const mylist_element<Sample>*> elements;
  for (uint32_t i = 0; i < 4; ++i) elements.push_back(list.getElement(i));
  list.sort();
  EXPECT_TRUE(list.isSorted());
  EXPECT_EQ(keys(list), (std::vector<int32_t>{1, 1, 2, 3}));
  // sort moves values between the existing elements, so the element at each index is the same
  // object as before; pointers to elements stay valid but may then hold other values.
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(list.getElement(i), elements[i]);  // values moved
  expectChainMatchesSlots(list);

  list.setValue(0, sample(8));
  EXPECT_FALSE(list.isSorted());
  list.sort();
  // After setValue the list was {8, 1, 2, 3}, which sorts to {1, 2, 3, 8}.
  EXPECT_EQ(keys(list), (std::vector<int32_t>{1, 2, 3, 8}));

  mylist<Sample> one;
  one.append(sample(1));
  one.sort();
  EXPECT_TRUE(one.isSorted());
  mylist<Sample> none;
  none.sort();
  EXPECT_TRUE(none.isSorted());
}

TEST(MyList, SortManyValuesWithRepeats) {
  // The fixed seed gives the same sequence on every run. random() % 700 - 350 gives keys from -350
  // to 349, so there are many repeats among 5000 values.
  std::mt19937 random(12345);
  std::vector<int32_t> expected;
  mylist<Sample> list;
  for (int i = 0; i < 5000; ++i) {
    const int32_t k = static_cast<int32_t>(random() % 700) - 350;
    expected.push_back(k);
    list.append(sample(k));
  }
  for (int i = 0; i < 2000; ++i) list.append(sample(7));  // a long run of equal keys
  expected.insert(expected.end(), 2000, 7);
  std::sort(expected.begin(), expected.end());
  list.sort();
  EXPECT_EQ(keys(list), expected);
  // Already in order, and in reverse order.
  mylist<Sample> ordered, reversed;
  for (int i = 0; i < 3000; ++i) {
    ordered.append(sample(i));
    reversed.append(sample(3000 - i));
  }
  ordered.sort();
  reversed.sort();
  const std::vector<int32_t> a = keys(ordered), b = keys(reversed);
  EXPECT_TRUE(std::is_sorted(a.begin(), a.end()));
  // reversed holds 3000 down to 1, so its first key after sorting must be 1.
  EXPECT_EQ(b.front(), 1);
  EXPECT_TRUE(std::is_sorted(b.begin(), b.end()));
}

// Equal keys keep the order of the list, and a comparison that cannot order
// some values (they answer false both ways) loses and repeats none of them.
TEST(MyList, SortIsStableAndKeepsEveryValue) {
  std::mt19937 random(777);
  mylist<Sample> list;
  for (int i = 0; i < 3000; ++i) {
    Sample s = sample(static_cast<int32_t>(random() % 40));
    // Keys run from 0 to 39 over 3000 values, so each key repeats about 75 times. Rising values
    // within a run of equal keys prove the sort kept their order.
    s.value = i;  // the place in the list before sorting
    list.append(s);
  }
  list.sort();
  for (uint32_t i = 1; i < list.getCount(); ++i) {
    const Sample& a = *list.at(i - 1);
    const Sample& b = *list.at(i);
    ASSERT_LE(a.key, b.key);
    if (a.key == b.key) {
      ASSERT_LT(a.value, b.value) << "equal keys reordered at " << i;
    }
  }

  // Negative keys stand for values without a key: never less, never greater.
  mylist<Sample> partial;
  std::vector<long double> all;
  for (int i = 0; i < 500; ++i) {
    // Keys run from -10 to 39. The comparison below answers false for any pair with a negative
    // key, so those values are unordered against every other value.
    const int32_t key = static_cast<int32_t>(random() % 50) - 10;
    partial.append(sample(key, "", i));
    all.push_back(i);
  }
  ASSERT_TRUE(partial.sortBy([](const Sample& a, const Sample& b) {
    return a.key >= 0 && b.key >= 0 && a.key < b.key;
  }));
  std::vector<long double> seen;
  for (uint32_t i = 0; i < partial.getCount(); ++i) seen.push_back(partial.at(i)->value);
  // Sorting the seen values and comparing them with 0..499 catches any value lost or written twice
  // by sortBy.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, all);
}

TEST(MyList, Search) {
  mylist<Sample> list;
  bool found = true;
  // On an empty list getCount() - 1 wraps to 4294967295 as a uint32.
  EXPECT_EQ(list.search(0, list.getCount() - 1, 5, found), 0u);  // empty: no underflow
  EXPECT_FALSE(found);
  for (int k : {2, 4, 6, 8, 10, 12, 14}) list.append(sample(k));
  const uint32_t hi = list.getCount() - 1;
  struct Case {
    int32_t key;
    bool found;
    uint32_t index;
  };
  // For absent keys found must be false, and these cases also fix the index returned: 5 gives 1, 1
  // gives 0, 15 gives 5.
  const Case cases[] = {{2, true, 0}, {8, true, 3}, {14, true, 6}, {12, true, 5},
                        {5, false, 1}, {1, false, 0}, {15, false, 5}};
  for (const auto& c : cases) {
    EXPECT_EQ(list.search(0, hi, c.key, found), c.index) << c.key;
    EXPECT_EQ(found, c.found) << c.key;
  }
  mylist<Sample> one;
  one.append(sample(3));
  EXPECT_EQ(one.search(0, 0, 3, found), 0u);
  EXPECT_TRUE(found);
  one.search(0, 0, 4, found);
  EXPECT_FALSE(found);
}

TEST(MyList, AssignAndMove) {
  mylist<Sample> five;
  // The load fails, but five keeps the path as its name, and assign carries that name into three
  // below.
  ASSERT_FALSE(five.loadFromFile("/nonexistent/source.rec"));  // only names the list
  for (int k : {4, 3, 2, 1, 0}) five.append(sample(k));
  five.sort();
  // Assigning a list to itself must succeed and leave its five values in place.
  ASSERT_TRUE(five.assign(five));
  mylist<Sample> three;
  for (int k = 0; k < 3; ++k) three.append(sample(100 + k));
  EXPECT_TRUE(three.assign(five));
  EXPECT_EQ(keys(three), (std::vector<int32_t>{0, 1, 2, 3, 4}));
  EXPECT_STREQ(three.getName().getText(), "/nonexistent/source.rec");
  EXPECT_TRUE(three.isSorted());
  expectChainMatchesSlots(three);

  // The move leaves the source empty but still usable; the append after it must rebuild a valid
  // chain.
  mylist<Sample> moved(std::move(three));
  EXPECT_EQ(moved.getCount(), 5u);
  EXPECT_EQ(three.getCount(), 0u);  // NOLINT: a moved-from list is empty and usable
  three.append(sample(1));
  expectChainMatchesSlots(three);
}

TEST(MyList, ListOfStrings) {
  // mystring has no RecordCodec, yet the in-memory operations still work on it.
  mylist<mystring> names;
  names.append(mystring("SUN"));
  names.append(mystring("MOON"));
  mystring out;
  EXPECT_TRUE(names.getValue(1, out));
  EXPECT_STREQ(out.getText(), "MOON");
  names.removeAt(0);
  EXPECT_STREQ(names.at(0)->getText(), "MOON");
}

class RecordFile : public TempFolderTest {};

TEST_F(RecordFile, SizeMustBeAWholeNumberOfRecords) {
  // 104 zero bytes make two 52-byte records. 100 bytes is no whole number of records, and an empty
  // file holds none; both loads fail.
  const uint8_t zeros[104] = {};
  writeWhole(path("two.rec"), std::string(reinterpret_cast<const char*>(zeros), 104));
  writeWhole(path("bad.rec"), std::string(100, '\0'));
  writeWhole(path("empty.rec"), "");

  mylist<Sample> list;
  EXPECT_TRUE(list.loadFromFile(path("two.rec").c_str()));
  EXPECT_EQ(list.getCount(), 2u);
  EXPECT_STREQ(list.getName().getText(), path("two.rec").c_str());

  mylist<Sample> bad;
  EXPECT_FALSE(bad.loadFromFile(path("bad.rec").c_str()));
  EXPECT_EQ(bad.getCount(), 0u);
  // A failed load leaves the list empty but still takes the path as its name.
  EXPECT_STREQ(bad.getName().getText(), path("bad.rec").c_str());
  EXPECT_FALSE(bad.loadFromFile(path("empty.rec").c_str()));
  EXPECT_FALSE(bad.loadFromFile(path("missing.rec").c_str()));
  EXPECT_EQ(bad.getCount(), 0u);
  EXPECT_FALSE(bad.loadFromFile(nullptr));

  // Loading appends after the elements already there.
  EXPECT_TRUE(list.loadFromFile(path("two.rec").c_str()));
  EXPECT_EQ(list.getCount(), 4u);

  // Reloading from the remembered name: the name is replaced while the path
  // given is that very text.
  EXPECT_TRUE(list.loadFromFile(list.getName().getText()));
  EXPECT_EQ(list.getCount(), 6u);
  EXPECT_STREQ(list.getName().getText(), path("two.rec").c_str());
}

TEST_F(RecordFile, SavedBytesFollowTheLayout) {
  mylist<Sample> list;
  list.append(sample(0x01020304, "Aldebaran", 1.5L));
  // The value -0.0 checks that the sign survives: it is bit 7 of the last byte of the 10-byte
  // field, at offset 52 + 17 in the second record.
  list.append(sample(-2, "", -0.0L));
  // The second argument allows replacing an existing file and the third makes the list remember
  // the path as its name, as SaveOverwriteAndRemember shows; here both are off.
  ASSERT_TRUE(list.saveToFile(path("s.rec").c_str(), false, false));
  EXPECT_TRUE(list.getName().isNull());  // not remembered
  const std::string bytes = readWhole(path("s.rec"));
  ASSERT_EQ(bytes.size(), 104u);
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  // The key 0x01020304 is stored little-endian: byte 0 holds 0x04 and byte 3 holds 0x01.
  EXPECT_EQ(p[0], 0x04);
  EXPECT_EQ(p[3], 0x01);
  for (int i = 4; i < 8; ++i) EXPECT_EQ(p[i], 0) << i;  // padding
  // 1.5: significand 0xC000000000000000, exponent 0x3FFF.
  EXPECT_EQ(p[15], 0xC0);
  EXPECT_EQ(p[16], 0xFF);
  EXPECT_EQ(p[17], 0x3F);
  EXPECT_EQ(std::string(bytes.data() + 18, 9), "Aldebaran");
  // Bytes 27–48 are the rest of the 31-byte name field and 49–51 the padding that completes 52.
  for (int i = 27; i < 52; ++i) EXPECT_EQ(p[i], 0) << i;  // rest of the text field and padding
  EXPECT_EQ(p[52 + 17], 0x80);  // the sign of -0

  mylist<Sample> back;
  ASSERT_TRUE(back.loadFromFile(path("s.rec").c_str()));
  ASSERT_EQ(back.getCount(), 2u);
  EXPECT_EQ(back.at(0)->key, 0x01020304);
  EXPECT_EQ(back.at(0)->value, 1.5L);
  EXPECT_STREQ(back.at(0)->name, "Aldebaran");
  EXPECT_EQ(back.at(1)->key, -2);
}

TEST_F(RecordFile, TextFieldEndsWithinItsField) {
  std::string record(52, '\0');
  // All 34 bytes from 18 to 51 are 'A', so the name field has no terminator; the bounded read
  // keeps 30 of them.
  for (int i = 18; i < 52; ++i) record[static_cast<size_t>(i)] = 'A';  // no terminator in the field
  writeWhole(path("t.rec"), record);
  mylist<Sample> list;
  ASSERT_TRUE(list.loadFromFile(path("t.rec").c_str()));
  EXPECT_EQ(std::string(list.at(0)->name), std::string(30, 'A'));
}

// A save cut short (the file-size limit makes the write fail, also for root)
// keeps the older file whole.
TEST_F(RecordFile, SaveIsAllOrNothing) {
  const std::string target = path("list.bin");
  writeWhole(target, "old");
  mylist<Sample> list;
  // Four records make 208 bytes, more than the 100-byte limit below, so the save fails partway
  // through.
  for (int32_t i = 0; i < 4; ++i) ASSERT_TRUE(list.append(sample(i, "x")));
  bool saved;
  {
    // The limit ends with this block, so the second save runs without it.
    ScopedFileSizeLimit limit(100);
    saved = list.saveToFile(target.c_str(), true, false);
  }
  EXPECT_FALSE(saved);
  EXPECT_EQ(readWhole(target), "old");
  ASSERT_TRUE(list.saveToFile(target.c_str(), true, false));
  EXPECT_EQ(readWhole(target).size(), 4u * 52);
}

TEST_F(RecordFile, SaveOverwriteAndRemember) {
  writeWhole(path("old.rec"), "keep");
  mylist<Sample> list;
  list.append(sample(1));
  // Overwriting is off and the file exists, so the save is refused, the file keeps "keep" and no
  // name is remembered.
  EXPECT_FALSE(list.saveToFile(path("old.rec").c_str(), false, true));
  EXPECT_EQ(readWhole(path("old.rec")), "keep");
  EXPECT_TRUE(list.getName().isNull());
  EXPECT_FALSE(list.saveToFile(nullptr, true, true));  // no path and no name

  EXPECT_TRUE(list.saveToFile(path("old.rec").c_str(), true, true));
  EXPECT_EQ(readWhole(path("old.rec")).size(), 52u);
  EXPECT_STREQ(list.getName().getText(), path("old.rec").c_str());
  list.append(sample(2));
  // A null path falls back to the remembered name; two records now make 104 bytes.
  EXPECT_TRUE(list.saveToFile(nullptr, true, false));  // to its own name
  EXPECT_EQ(readWhole(path("old.rec")).size(), 104u);

  mylist<Sample> empty;
  // Even an empty list creates its file, with zero bytes.
  EXPECT_TRUE(empty.saveToFile(path("empty.rec").c_str(), false, false));
  EXPECT_TRUE(fileExists(path("empty.rec").c_str()));
  EXPECT_EQ(readWhole(path("empty.rec")).size(), 0u);
  EXPECT_FALSE(list.saveToFile(path("no/such/dir.rec").c_str(), true, true));
}

}  // namespace

// A small element tree read from the bytes of an XML file with
// QXmlStreamReader, for the program's own XML files (the horoscope files).
//
// The files declare ISO-8859-1, which maps each byte to one character, so
// the texts come back as the file's bytes (Windows-1252 included) and
// character offsets are byte offsets. A character reference to a letter that
// Windows-1252 has and ISO-8859-1 lacks (&#339; for oe, &#8364; for the euro
// sign) reads as its Windows-1252 byte; any other character reads as '?' and
// is named in its element's outsideWindows1252, for the reader to refuse. Refused, with the line and column in
// the error text: more than 1 MiB, any DTD (so no entity is ever declared or
// expanded), elements nested deeper than 16, and any parse error. Files
// written by older versions hold unescaped text: an '&' that begins no
// predefined entity or character reference is read as a plain '&'.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QByteArray;

struct XmlElement {
  std::string name;
  std::string text;  // character data directly inside, unescaped (Windows-1252 bytes)
  // Length of the element's content as it stands in the file (between the
  // end of its start tag and the beginning of its end tag).
  int64_t rawLength = 0;
  // The elements directly inside, in document order: the first, then each
  // one's next. They live in the document's store.
  XmlElement* firstChild = nullptr;
  XmlElement* nextSibling = nullptr;
  // The characters of `text` that Windows-1252 cannot hold (a reference
  // such as &#20013;), each once, in the order they first come; each stands
  // as '?' in `text`. Empty for a text read as it stands.
  std::u32string outsideWindows1252;

  bool hasChildren() const { return firstChild != nullptr; }
  // The (n+1)-th element named `name` below this one, in document order.
  const XmlElement* find(std::string_view name, int n = 0) const;
  // Every element named `name` below this one, in document order.
  std::vector<const XmlElement*> findAll(std::string_view name) const;
  // The element written back as tags and texts (texts unescaped), one
  // element a line: the form the readers of nested records take.
  std::string serialize() const;
};

// A file's elements: `top` is a nameless element whose one child is the
// root element. The elements are made in blocks, a few allocations for a
// file of thousands of elements.
class XmlDocument {
 public:
  XmlElement top;

  XmlDocument() = default;
  XmlDocument(const XmlDocument&) = delete;
  XmlDocument& operator=(const XmlDocument&) = delete;

  // A new empty element, kept until clear().
  XmlElement* make();
  // Forgets every element; `top` is empty again.
  void clear();

 private:
  static constexpr size_t kBlock = 256;
  std::vector<std::unique_ptr<XmlElement[]>> blocks_;
  size_t usedInLast_ = kBlock;
};

inline constexpr int64_t kXmlMaxFileSize = 1024 * 1024;
inline constexpr int kXmlMaxDepth = 16;

// Parses the whole file text into `document`. False with a reason ("line L,
// column C: ...") and an empty document.
bool parseXmlElements(const QByteArray& bytes, XmlDocument& document, std::string& error);

// The text with every '&' that begins no entity or character reference
// written as "&amp;".
QByteArray escapeLoneAmpersands(const QByteArray& bytes);

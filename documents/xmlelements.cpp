#include "documents/xmlelements.h"

#include <algorithm>

#include <QBuffer>
#include <QByteArray>
#include <QStringView>
#include <QXmlStreamReader>

#include "foundation/windows1252.h"

namespace {

void collect(const XmlElement& e, std::string_view name, int& n,
             std::vector<const XmlElement*>* all, const XmlElement** found) {
  for (const XmlElement* child = e.firstChild; child; child = child->nextSibling) {
    if (child->name == name) {
      if (all) {
        all->push_back(child);
      } else if (n-- == 0) {
        *found = child;
        return;
      }
    }
    collect(*child, name, n, all, found);
    if (found && *found) return;
  }
}

bool isReference(const QByteArray& b, qsizetype at) {
  // at is the position of '&'.
  static const char* const kNamed[] = {"amp;", "lt;", "gt;", "quot;", "apos;"};
  const qsizetype rest = b.size() - at - 1;
  for (const char* name : kNamed) {
    const qsizetype n = static_cast<qsizetype>(std::char_traits<char>::length(name));
    if (rest >= n && b.mid(at + 1, n) == name) return true;
  }
  if (rest < 3 || b[at + 1] != '#') return false;
  qsizetype i = at + 2;
  const bool hex = b[i] == 'x';
  if (hex) ++i;
  const qsizetype digits = i;
  while (i < b.size() && (hex ? std::isxdigit(static_cast<unsigned char>(b[i]))
                              : std::isdigit(static_cast<unsigned char>(b[i]))))
    ++i;
  return i > digits && i < b.size() && b[i] == ';';
}

// A workaround for Qt 6.4's QXmlStreamReader (seen with 6.4.2, the Qt of
// this build): it asks for 256 characters of room in its token buffer
// before every token, and a buffer of exactly that room is made anew each
// time: one allocation per token, most of the parse. Once a token has grown
// the buffer beyond 256 the request is already met. Blanks right after the
// XML declaration, where the grammar allows any, are such a token; the tree
// read is the same, and a position reported on the declaration's line is
// given back without them (the column correction in parseXmlElements). A Qt
// that keeps its buffer needs none of this; on any Qt, the test
// HoroscopeXml.ErrorPositionsAreThoseOfTheFileAsItStands fails when the
// positions given back stop being those Qt gives for the file as it stands.
constexpr qsizetype kPrologBlanks = 300;

// Where the blanks go: right after an XML declaration that starts the text
// and holds no line break; -1 when there is none (the text is read as it is).
qsizetype afterXmlDeclaration(const QByteArray& text) {
  if (!text.startsWith("<?xml") || text.size() < 6 || (text[5] != ' ' && text[5] != '\t')) return -1;
  const qsizetype end = text.indexOf("?>", 5);
  if (end < 0) return -1;
  for (qsizetype i = 0; i < end; ++i)
    if (text[i] == '\n' || text[i] == '\r') return -1;
  return end + 2;
}

// The bytes of a token appended to `out`: a character of Latin-1 is its byte
// (the raw Windows-1252 bytes of older files come back as they were), a
// character beyond it that Windows-1252 holds (a reference such as &#339;)
// its Windows-1252 byte, any other character '?' (and named in `outside`,
// when given, once).
void appendBytes(std::string& out, QStringView s, std::u32string* outside = nullptr) {
  const size_t at = out.size();
  out.resize(at + static_cast<size_t>(s.size()));
  char* to = out.data() + at;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char16_t u = s[i].unicode();
    if (u <= 0xFF) {
      *to++ = static_cast<char>(u);
      continue;
    }
    // A pair of surrogates is one character beyond Windows-1252.
    char32_t c = u;
    if (QChar::isHighSurrogate(u) && i + 1 < s.size() && s[i + 1].isLowSurrogate())
      c = QChar::surrogateToUcs4(u, s[++i].unicode());
    const char byte = windows1252::fromUnicode(c);
    *to++ = byte;
    if (byte == '?' && outside && outside->find(c) == std::u32string::npos) *outside += c;
  }
  out.resize(static_cast<size_t>(to - out.data()));
}

}  // namespace

const XmlElement* XmlElement::find(std::string_view wanted, int n) const {
  if (n < 0) return nullptr;
  const XmlElement* found = nullptr;
  collect(*this, wanted, n, nullptr, &found);
  return found;
}

std::vector<const XmlElement*> XmlElement::findAll(std::string_view wanted) const {
  std::vector<const XmlElement*> all;
  int n = 0;
  collect(*this, wanted, n, &all, nullptr);
  return all;
}

std::string XmlElement::serialize() const {
  std::string out = "<" + name + ">";
  if (!hasChildren()) {
    out += text;
  } else {
    out += "\n";
    for (const XmlElement* child = firstChild; child; child = child->nextSibling) out += child->serialize();
  }
  out += "</" + name + ">\n";
  return out;
}

XmlElement* XmlDocument::make() {
  if (usedInLast_ == kBlock) {
    blocks_.push_back(std::make_unique<XmlElement[]>(kBlock));
    usedInLast_ = 0;
  }
  return &blocks_.back()[usedInLast_++];
}

void XmlDocument::clear() {
  top = XmlElement{};
  blocks_.clear();
  usedInLast_ = kBlock;
}

QByteArray escapeLoneAmpersands(const QByteArray& bytes) {
  QByteArray out;
  out.reserve(bytes.size());
  qsizetype from = 0;
  for (qsizetype amp = bytes.indexOf('&'); amp >= 0; amp = bytes.indexOf('&', amp + 1)) {
    if (isReference(bytes, amp)) continue;
    out.append(bytes.constData() + from, amp + 1 - from);
    out.append("amp;");
    from = amp + 1;
  }
  out.append(bytes.constData() + from, bytes.size() - from);
  return out;
}

bool parseXmlElements(const QByteArray& bytes, XmlDocument& document, std::string& error) {
  document.clear();
  error.clear();
  if (bytes.size() > kXmlMaxFileSize) {
    error = "line 1, column 1: the file is larger than 1 MiB";
    return false;
  }
  QByteArray text = escapeLoneAmpersands(bytes);
  const qsizetype blanksAt = afterXmlDeclaration(text);
  if (blanksAt >= 0) text.insert(blanksAt, QByteArray(kPrologBlanks, ' '));
  // Read through a device, which the reader takes in pieces of a few
  // kilobytes: given the whole array it would decode it into one text twice
  // the file's size.
  QBuffer device(&text);
  device.open(QIODevice::ReadOnly);
  QXmlStreamReader reader(&device);
  reader.setNamespaceProcessing(false);
  std::vector<XmlElement*> open{&document.top};
  // The last child of each open element, where the next one is linked.
  std::vector<XmlElement*> lastChild{nullptr};
  std::vector<int64_t> contentStart{0};
  auto fail = [&](const std::string& why) {
    int64_t column = reader.columnNumber();
    if (blanksAt >= 0 && reader.lineNumber() == 1 && column > blanksAt)
      column = std::max<int64_t>(blanksAt, column - kPrologBlanks);
    error = "line " + std::to_string(reader.lineNumber()) + ", column " + std::to_string(column) + ": " + why;
    document.clear();
    return false;
  };
  while (!reader.atEnd()) {
    const QXmlStreamReader::TokenType token = reader.readNext();
    switch (token) {
      case QXmlStreamReader::DTD:
        return fail("a document type declaration is not allowed");
      case QXmlStreamReader::EntityReference:
        return fail("undeclared entity");
      case QXmlStreamReader::StartElement: {
        if (static_cast<int>(open.size()) > kXmlMaxDepth)
          return fail("elements nested deeper than " + std::to_string(kXmlMaxDepth));
        XmlElement* element = document.make();
        appendBytes(element->name, reader.name());
        (lastChild.back() ? lastChild.back()->nextSibling : open.back()->firstChild) = element;
        lastChild.back() = element;
        open.push_back(element);
        lastChild.push_back(nullptr);
        contentStart.push_back(reader.characterOffset());
        break;
      }
      case QXmlStreamReader::EndElement:
        // The content ends where the end tag "</name>" begins.
        open.back()->rawLength = reader.characterOffset() -
                                 static_cast<int64_t>(open.back()->name.size() + 3) -
                                 contentStart.back();
        if (open.back()->rawLength < 0) open.back()->rawLength = 0;
        open.pop_back();
        lastChild.pop_back();
        contentStart.pop_back();
        break;
      case QXmlStreamReader::Characters:
        if (open.size() > 1) {
          appendBytes(open.back()->text, reader.text(), &open.back()->outsideWindows1252);
        }
        break;
      default:
        break;
    }
  }
  if (reader.hasError()) return fail(reader.errorString().toLatin1().toStdString());
  if (!document.top.hasChildren()) return fail("no root element");
  return true;
}

#include "documents/xmlelements.h"

#include <QByteArray>
#include <QXmlStreamReader>

namespace {

void collect(const XmlElement& e, std::string_view name, int& n,
             std::vector<const XmlElement*>* all, const XmlElement** found) {
  for (const auto& child : e.children) {
    if (child->name == name) {
      if (all) {
        all->push_back(child.get());
      } else if (n-- == 0) {
        *found = child.get();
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
  if (children.empty()) {
    out += text;
  } else {
    out += "\n";
    for (const auto& child : children) out += child->serialize();
  }
  out += "</" + name + ">\n";
  return out;
}

QByteArray escapeLoneAmpersands(const QByteArray& bytes) {
  QByteArray out;
  out.reserve(bytes.size());
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    out.append(bytes[i]);
    if (bytes[i] == '&' && !isReference(bytes, i)) out.append("amp;");
  }
  return out;
}

bool parseXmlElements(const QByteArray& bytes, XmlElement& document, std::string& error) {
  document = XmlElement{};
  error.clear();
  if (bytes.size() > kXmlMaxFileSize) {
    error = "line 1, column 1: the file is larger than 1 MiB";
    return false;
  }
  const QByteArray text = escapeLoneAmpersands(bytes);
  QXmlStreamReader reader(text);
  reader.setNamespaceProcessing(false);
  std::vector<XmlElement*> open{&document};
  std::vector<int64_t> contentStart{0};
  auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(reader.lineNumber()) + ", column " +
            std::to_string(reader.columnNumber()) + ": " + why;
    document = XmlElement{};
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
        auto element = std::make_unique<XmlElement>();
        element->name = reader.name().toLatin1().toStdString();
        XmlElement* raw = element.get();
        open.back()->children.push_back(std::move(element));
        open.push_back(raw);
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
        contentStart.pop_back();
        break;
      case QXmlStreamReader::Characters:
        if (open.size() > 1) open.back()->text += reader.text().toLatin1().toStdString();
        break;
      default:
        break;
    }
  }
  if (reader.hasError()) return fail(reader.errorString().toLatin1().toStdString());
  if (document.children.empty()) return fail("no root element");
  return true;
}

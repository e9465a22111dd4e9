#include "documents/horoscopexml.h"

#include <QByteArray>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/placerecords.h"
#include "documents/birthvalues.h"
#include "documents/ephemerisrange.h"
#include "foundation/texttrim.h"
#include "documents/xmlelements.h"
#include "engine/ephemerisbinding.h"
#include "engine/houses.h"
#include "foundation/myangle.h"
#include "foundation/textforms.h"
#include "foundation/typedfields.h"
#include "foundation/windows1252.h"
#include "platform/qttext/qttext.h"

namespace {

// ------------------------------------------------------------------ writing

class Writer {
 public:
  mystring out;

  void raw(const char* text) { out.append(text); }
  void open(const char* name) {  // start tag and LF
    tag(name, false);
    raw("\n");
  }
  void close(const char* name, bool lineFeed = true) {
    tag(name, true);
    if (lineFeed) raw("\n");
  }
  void tag(const char* name, bool end) {
    raw(end ? "</" : "<");
    raw(name);
    raw(">");
  }
  void simple(const char* name, const char* value) {
    tag(name, false);
    raw(value);
    close(name);
  }
  void integer(const char* name, int value) {
    tag(name, false);
    out.appendInt(value);
    close(name);
  }
  // At most `limit` characters of the field, escaped.
  void text(const char* name, const char* field, size_t limit) {
    tag(name, false);
    std::string value;
    for (size_t i = 0; i < limit && field[i] != '\0'; ++i) {
      const unsigned char c = static_cast<unsigned char>(field[i]);
      switch (c) {
        case '&': value += "&amp;"; break;
        case '<': value += "&lt;"; break;
        case '>': value += "&gt;"; break;
        default:
          if (c < 0x20 && c != '\t') {
            value += ' ';
          } else if (const char32_t cp = windows1252::toUnicode(c); cp > 0xFF) {
            // A letter of Windows-1252 that ISO-8859-1 does not have (0x80-0x9F:
            // the euro sign, oe, s with caron, ...) goes out as its character
            // reference, so that every XML reader sees the letter.
            value += "&#";
            value += std::to_string(static_cast<uint32_t>(cp));
            value += ';';
          } else {
            value += static_cast<char>(c);
          }
      }
    }
    raw(value.c_str());
    close(name);
  }
  void date(const char* name, const mydatehour& d) { simple(name, d.toText().getText()); }
  void number(const char* name, long double value, int decimals) {
    myangle a;
    a.setNumber(value);
    a.withoutNegativeZero(decimals).textInto(value_, decimals);
    simple(name, value_.getText());
  }
  // An angle given in degrees, hours or radians, written in degrees or in hours.
  void angle(const char* name, long double value, int32_t unit, int32_t shownIn, int decimals) {
    myangle a;
    if (unit == myangle::Degrees) a.setDegrees(value);
    else if (unit == myangle::Hours) a.setHours(value);
    else a.setRadians(value);
    if (unit != shownIn) shownIn == myangle::Hours ? a.convertToHours() : a.convertToDegrees();
    a.withoutNegativeZero(decimals).textInto(value_, decimals);
    simple(name, value_.getText());
  }
  void degrees(const char* name, long double value, int decimals) {
    angle(name, value, myangle::Degrees, myangle::Degrees, decimals);
  }

 private:
  mystring value_;  // the text of the value being written, its buffer reused
};

void writePositions(Writer& w, const char* name, const BodyPosition (&table)[kBodyCount]) {
  w.open(name);
  for (const BodyPosition& p : table) {
    w.open("planetposition");
    w.integer("idplanet", p.idplanet);
    w.degrees("longitude", p.longitude, 5);
    w.degrees("latitude", p.latitude, 5);
    w.number("distance", p.distance, 12);
    w.integer("isretro", p.isretro ? 1 : 0);
    w.close("planetposition");
  }
  w.close(name);
}

void writeHouses(Writer& w, const char* name, const long double (&cusps)[kHouseCount]) {
  w.open(name);
  for (int i = 0; i < kHouseCount; ++i) {
    w.open("houseposition");
    w.integer("nhouse", i + 1);
    w.angle("longitude", cusps[i], myangle::Radians, myangle::Degrees, 5);
    w.close("houseposition");
  }
  w.close(name);
}

// The members of a strength record with their element names.
struct PlanetField {
  const char* name;
  long double PlanetStrength::*member;
};
constexpr PlanetField kPlanetFields[] = {
    {"aexaltation", &PlanetStrength::aexaltation}, {"asubs", &PlanetStrength::asubs},
    {"amoola", &PlanetStrength::amoola},           {"asexsignnav", &PlanetStrength::asexsignnav},
    {"acfd", &PlanetStrength::acfd},               {"asexdecan", &PlanetStrength::asexdecan},
    {"aorientation", &PlanetStrength::aorientation}, {"ahour", &PlanetStrength::ahour},
    {"alunation", &PlanetStrength::alunation},     {"athirdday", &PlanetStrength::athirdday},
    {"aymdh", &PlanetStrength::aymdh},             {"adeclination", &PlanetStrength::adeclination},
    {"awar", &PlanetStrength::awar},               {"ahelio", &PlanetStrength::ahelio},
    {"aown", &PlanetStrength::aown},               {"aaspectsp", &PlanetStrength::aaspectsp},
    {"atotal", &PlanetStrength::atotal}};
struct HouseField {
  const char* name;
  long double HouseStrength::*member;
};
constexpr HouseField kHouseFields[] = {{"ahlord", &HouseStrength::ahlord},
                                       {"ahdigbala", &HouseStrength::ahdigbala},
                                       {"aaspectsh", &HouseStrength::aaspectsh},
                                       {"atotal", &HouseStrength::atotal}};

}  // namespace

mystring horoscopeToXml(const CarteduCiel& c) {
  Writer w;
  w.raw("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n");
  w.open("horoscope");
  w.open("version");
  w.integer("major", 2);
  w.integer("minor", 4);
  w.integer("release", 4);
  w.close("version");
  w.text("id", c.id, 99);
  w.open("person");
  w.text("lastname", chartText(c.person.lastname).c_str(), 29);
  w.text("firstname", chartText(c.person.firstname).c_str(), 29);
  w.integer("sex", c.person.sex);
  w.close("person");
  w.date("birthdatehourut", c.birthdatehourut);
  w.date("birthdatehourlocale", c.birthdatehourlocale);
  w.number("birthjdut", c.birthjdut, 9);
  w.number("birthjdet", c.birthjdet, 9);
  w.open("birthplace");
  w.text("county", chartText(c.birthplace.county).c_str(), 30);
  w.text("city", chartText(c.birthplace.city).c_str(), 34);
  w.simple("longitude", longitudeAngle(c.birthplace.longitude, 2).toText(2).getText());
  w.simple("latitude", latitudeAngle(c.birthplace.latitude, 2).toText(2).getText());
  w.integer("timezone", c.birthplace.timezone);
  w.close("birthplace");
  w.text("state", chartText(c.state).c_str(), 59);
  w.text("country", chartText(c.country).c_str(), 59);
  w.date("zerodate", c.zerodate);
  w.integer("domification", c.domification);
  w.angle("siderealtime", c.siderealtime, myangle::Radians, myangle::Hours, 5);
  writePositions(w, "movablehelioplanetpositions", c.movablehelioplanetpositions);
  writePositions(w, "fixhelioplanetpositions", c.fixhelioplanetpositions);
  writePositions(w, "movablegeoplanetpositions", c.movablegeoplanetpositions);
  writePositions(w, "fixgeoplanetpositions", c.fixgeoplanetpositions);
  w.open("azimuthelevation");
  for (const BodyAzimuthElevation& a : c.azimuthelevation) {
    w.open("planetazimuthelevation");
    w.integer("idplanet", a.idplanet);
    w.degrees("azimuth", a.azimuth, 5);
    w.degrees("elevation", a.elevation, 5);
    w.close("planetazimuthelevation");
  }
  w.close("azimuthelevation");
  w.open("radec");
  for (const BodyRaDec& r : c.radec) {
    w.open("planetradec");
    w.integer("idplanet", r.idplanet);
    w.angle("ra", r.ra, myangle::Hours, myangle::Hours, 5);
    w.degrees("dec", r.dec, 5);
    w.close("planetradec");
  }
  w.close("radec");
  writeHouses(w, "movablehouses", c.movablehouses);
  writeHouses(w, "fixhouses", c.fixhouses);
  w.open("sunriseset");
  w.date("previoussunrise", c.sunriseset.previoussunrise);
  w.date("sunset", c.sunriseset.sunset);
  w.date("nextsunrise", c.sunriseset.nextsunrise);
  w.close("sunriseset");
  w.integer("solarhour", c.solarhour);
  w.out.append(c.lunation.ToXml());

  mystring& o = w.out;
  w.open("planetfriendships");
  for (int i = 0; i < kBodyCount; ++i) {
    for (int j = 0; j < kBodyCount; ++j) {
      o.append("<fs><tp>");
      o.appendInt(i);
      o.append("</tp><p>");
      o.appendInt(j);
      o.append("</p><rfs>");
      o.appendInt(c.planetfriendships[i][j][0]);
      o.append("</rfs><nfs>");
      o.appendInt(c.planetfriendships[i][j][1]);
      o.append("</nfs>\n</fs>\n");
    }
  }
  w.close("planetfriendships");

  w.open("subs");
  for (int i = 0; i < kBodyCount; ++i) {
    w.open("psub");
    w.integer("pid", i);
    for (int j = 0; j < 13; ++j) {
      o.append("<sub>\n<n>");
      o.appendInt(j);
      o.append("</n>\n<d>");
      o.appendInt(c.subs[i][j]);
      o.append("</d>\n</sub>");
    }
    w.close("psub");
  }
  w.close("subs");

  w.open("lords");
  w.integer("yearlord", c.lords.yearlord);
  w.integer("monthlord", c.lords.monthlord);
  w.integer("daylord", c.lords.daylord);
  w.integer("hourlord", c.lords.hourlord);
  w.close("lords");

  w.open("planetstrengths");
  for (const PlanetStrength& s : c.planetstrengths) {
    w.tag("strengthdetail", false);
    w.integer("idplanet", s.idplanet);
    for (const PlanetField& f : kPlanetFields) w.number(f.name, s.*f.member, 9);
    w.close("strengthdetail", false);
  }
  w.close("planetstrengths");
  w.open("housestrengths");
  for (const HouseStrength& s : c.housestrengths) {
    w.tag("strengthdetail", false);
    w.integer("idhouse", s.idhouse);
    for (const HouseField& f : kHouseFields) w.number(f.name, s.*f.member, 9);
    w.close("strengthdetail", false);
  }
  w.close("housestrengths");
  w.integer("naturalqualitymercury", c.naturalqualitymercury);
  w.integer("naturalqualitymoon", c.naturalqualitymoon);

  w.open("planetsqualities");
  for (int i = 0; i < kBodyCount; ++i) {
    w.open("pq");
    w.integer("idp", i);
    for (int j = 0; j < 19; ++j) {
      o.append("<ccq><cc>");
      o.appendInt(j);
      o.append("</cc><q>");
      o.appendInt(c.planetsqualities[i][j]);
      o.append("</q>\n</ccq>\n");
    }
    w.close("pq");
  }
  w.close("planetsqualities");

  w.tag("signsbindus", false);
  for (int i = 0; i < kHouseCount; ++i) {
    w.open("sign");
    w.integer("idsign", i);
    for (int j = 0; j < 8; ++j) {
      o.append("<ba>\n<a>");
      o.appendInt(j);
      o.append("</a><bbr>");
      o.appendInt(c.signsbindus[i][2 * j]);
      o.append("</bbr><bar>");
      o.appendInt(c.signsbindus[i][2 * j + 1]);
      o.append("</bar>\n</ba>\n");
    }
    w.close("sign");
  }
  w.close("signsbindus");
  w.integer("fmaccuracy", c.fmaccuracy);
  w.text("fmpath2binary", c.fmpath2binary, 259);
  w.number("meanrasunspeed", c.meanrasunspeed, 12);
  w.close("horoscope");
  return std::move(w.out);
}

// ------------------------------------------------------------------ reading

namespace {

// The capacities of the work areas in which the values are read: a content
// as long as its area or longer reads as "result buffer too small".
constexpr int kWholeFile = 60000;
constexpr int kSmall = 255;
constexpr int kStrength = 600;
constexpr int kPair = 1024;

// The element, its content read in an area of `capacity` bytes.
const XmlElement* within(const XmlElement* e, int capacity) {
  static const XmlElement tooSmall{"", "result buffer too small", 0, {}, {}, {}};
  return e && e->rawLength >= capacity ? &tooSmall : e;
}

// The (n+1)-th `name` below scope, its content read in an area of `capacity` bytes.
const XmlElement* find(const XmlElement* scope, const char* name, int capacity, int n = 0) {
  return scope ? within(scope->find(name, n), capacity) : nullptr;
}

// The first element of each name in a document, found in one pass: what
// find(document, name, capacity) gives, without a search of the whole tree
// for each of the file's thirty top-level values.
class FirstOfEachName {
 public:
  explicit FirstOfEachName(const XmlElement& document) {
    first_.reserve(256);
    note(document);
  }
  const XmlElement* operator()(const char* name, int capacity) const {
    const auto hit = first_.find(std::string_view(name));
    return hit == first_.end() ? nullptr : within(hit->second, capacity);
  }

 private:
  void note(const XmlElement& e) {
    for (const XmlElement* child = e.firstChild; child; child = child->nextSibling) {
      first_.try_emplace(child->name, child);  // kept only when the name is new
      note(*child);
    }
  }
  std::unordered_map<std::string_view, const XmlElement*> first_;
};

// Every `name` below scope, in document order, for a table read row by row:
// row n is what find(scope, name, capacity, n) gives.
class Rows {
 public:
  Rows(const XmlElement* scope, const char* name)
      : all_(scope ? scope->findAll(name) : std::vector<const XmlElement*>()) {}
  const XmlElement* operator()(int n, int capacity) const {
    return n >= 0 && static_cast<size_t>(n) < all_.size() ? within(all_[static_cast<size_t>(n)], capacity) : nullptr;
  }

 private:
  std::vector<const XmlElement*> all_;
};

// The element's value without blanks at either end; empty when it is missing.
std::string_view valueOf(const XmlElement* e) { return e ? trimmedView(e->text) : std::string_view(); }

// Missing, or holding nothing but blanks and line breaks.
bool isBlankElement(const XmlElement* e) { return !e || (!e->hasChildren() && valueOf(e).empty()); }

// `read` given the value as a terminated text, in a string kept for the
// thread's readings (its buffer is reused: a file holds thousands of
// values). The text lives for that call only, and `read` reads no other
// value through here: it would be written over.
template <typename Read>
auto readValueText(const XmlElement* e, Read read) {
  thread_local std::string scratch;
  scratch.assign(valueOf(e));
  return read(scratch.c_str());
}

// ---- The readers of the values, one for each kind of the file's forms.
// Each reads an element's value whole, by the reader every other way in
// uses for that kind, and refuses what is not of its kind with the reason
// naming the element ("bad <timezone> in <birthplace>: ..."). A missing
// element is the caller's affair: an optional value keeps its default.

// The refusal of an element's value: false, with the reason.
bool bad(std::string& why, const std::string& where, const std::string& detail = {}) {
  why = "bad " + where + (detail.empty() ? std::string() : ": " + detail);
  return false;
}

// The element named inside its parent: "<distance> in <planetposition>".
std::string inside(const char* name, const std::string& parent) {
  return std::string("<") + name + "> in " + parent;
}

// An integer (foundation/typedfields.h) from low to high: "12.7", "1e2",
// "--1", "-+1", an empty value and a number out of the range are refused.
bool integerIn(const XmlElement* e, int64_t low, int64_t high, int64_t& out, std::string& why,
               const std::string& where) {
  const std::optional<int64_t> value = readIntegerField(valueOf(e), low, high);
  if (!value) return bad(why, where);
  out = *value;
  return true;
}

// A 0/1 flag (readFlagField): false, with the reason naming the element,
// for any other value.
bool flagIn(const XmlElement* e, bool& out, std::string& why, const std::string& where) {
  const std::optional<bool> value = readFlagField(valueOf(e));
  if (!value) return bad(why, where);
  out = *value;
  return true;
}

// An integer the chart keeps in one signed byte: the writer writes nothing
// else, and a larger one would be kept as another number.
bool byteIn(const XmlElement* e, signed char& out, std::string& why, const std::string& where) {
  int64_t value = 0;
  if (!integerIn(e, INT8_MIN, INT8_MAX, value, why, where)) return false;
  out = static_cast<signed char>(value);
  return true;
}

// The same for an optional element: a missing one keeps what `out` holds.
bool byteUnlessMissing(const XmlElement* e, signed char& out, std::string& why, const std::string& where) {
  return !e || byteIn(e, out, why, where);
}

// The words of the two invalid values: "ERROR" (invalid) and "NA" (not
// applicable), read back as the values they were written for.
bool invalidWordOf(const XmlElement* e, long double& out) {
  const std::optional<long double> word = readInvalidValueWord(valueOf(e));
  if (word) out = *word;
  return word.has_value();
}

// How a value may be left out of the file.
enum class Absent { refused, invalid };

// A number that must be a number (foundation/typedfields.h): a number with
// text around it, an exponent, a decimal comma or one of the two words is
// refused.
bool plainNumberOf(const XmlElement* e, long double& out, std::string& why, const std::string& where) {
  const std::optional<long double> value = readDecimalField(valueOf(e), {-LDBL_MAX, LDBL_MAX});
  if (!value) return bad(why, where);
  out = *value;
  return true;
}

// A decimal number or one of the two words.
bool numberOf(const XmlElement* e, Absent absent, long double& out, std::string& why, const std::string& where) {
  if (!e && absent == Absent::invalid) {
    out = MYLONGDOUBLERROR;
    return true;
  }
  return invalidWordOf(e, out) || plainNumberOf(e, out, why, where);
}

// An angle as the file writes them, a sign and no letter (" 215d07'42.13200\"",
// "-  3d00'00.00000\"", "18h51'11.54841\""), with its hour or degree mark,
// read by the one reader of a typed angle (foundation/textforms.h): a letter
// anywhere ("4N8d", "48d51'N S"), a plain number or text around the angle
// is refused. In the unit asked for (hours or degrees), whichever it was
// written in.
bool angleIn(const XmlElement* e, int unit, long double& out, std::string& why, const std::string& where) {
  myangle a;
  if (readValueText(e, [&](const char* text) { return a.parseAs(AngleKind::unlettered, text); }) !=
          AngleReading::taken ||
      !a.isValid())
    return bad(why, where);
  out = unit == myangle::Hours ? a.hours() : unit == myangle::Degrees ? a.degrees() : a.radians();
  return true;
}

// An angle or one of the two words.
bool angleOrWordIn(const XmlElement* e, Absent absent, int unit, long double& out, std::string& why,
                   const std::string& where) {
  if (!e && absent == Absent::invalid) {
    out = MYLONGDOUBLERROR;
    return true;
  }
  return invalidWordOf(e, out) || angleIn(e, unit, out, why, where);
}

// A date-hour (foundation/textforms.h, dateHourFromText); "ERROR" (an
// invalid date-hour, as the writer writes one) or a missing element leave it
// invalid when it may be.
bool dateIn(const XmlElement* e, bool mayBeInvalid, mydatehour& d, std::string& why, const std::string& where) {
  d.reset();
  if (mayBeInvalid && (!e || valueOf(e) == "ERROR")) return true;
  if (!readValueText(e, [&](const char* text) { return d.setFromText(mystring(text)); })) {
    d.reset();
    return bad(why, where);
  }
  return true;
}

// A text of the chart, whole: at most `size` - 1 characters, each one
// Windows-1252 holds (a character reference beyond it, such as &#20013;, has
// no byte there). A missing element is the empty text.
bool textIn(char* target, size_t size, const XmlElement* e, const std::string& where, std::string& why,
            bool chartsText = false) {
  if (e && !e->outsideWindows1252.empty()) {
    why = korvanta::unstorableCharactersMessage(e->outsideWindows1252, where);
    return false;
  }
  const std::string text = e ? (chartsText ? chartText(e->text) : e->text) : std::string();
  why = textLengthRefusal(where, size - 1, text);
  if (!why.empty()) return false;
  copyBounded(target, text.c_str(), static_cast<unsigned>(size));
  return true;
}

// A text of the birth data (names and places), each control character a
// blank as every reader and writer of a chart's texts holds it (chartText).
bool birthTextIn(char* target, size_t size, const XmlElement* e, const std::string& where, std::string& why) {
  return textIn(target, size, e, where, why, true);
}

// A date-hour of the birth data, each part within its range (birthvalues.h):
// false, with the reason naming the element, when it is not. A local
// date-hour may be missing or written ERROR (a chart computed without one).
bool birthDateOf(const XmlElement* e, const char* name, bool optional, mydatehour& d, std::string& why) {
  d.reset();
  const std::string_view value = valueOf(e);
  if (optional && (value.empty() || value == "ERROR")) return true;
  const std::optional<mydatehour> date = birthDateHourFromText(value, &why);
  if (!date) return bad(why, std::string("<") + name + ">", why);
  d = *date;
  return true;
}

// False, with the reason, when the table is missing or short, or a value of
// a row is not of its kind: the words "ERROR" and "NA" are values, any other
// text that does not read (an angle without its degree mark, a distance that
// is not a number) is no position, never shown as one.
bool readPositions(const FirstOfEachName& first, const char* name, BodyPosition (&table)[kBodyCount],
                   std::string& why) {
  why = "bad position table";
  const XmlElement* t = first(name, kWholeFile);
  if (isBlankElement(t)) return false;
  const Rows rows(t, "planetposition");
  const std::string row = std::string("<planetposition> of <") + name + ">";
  for (int i = 0; i < kBodyCount; ++i) {
    const XmlElement* p = rows(i, kWholeFile);
    if (!p) return false;
    BodyPosition r;
    int64_t id = 0;
    bool retro = false;
    if (!integerIn(find(p, "idplanet", kSmall), INT32_MIN, INT32_MAX, id, why, inside("idplanet", row)) ||
        !angleOrWordIn(find(p, "longitude", kSmall), Absent::refused, myangle::Degrees, r.longitude, why,
                       inside("longitude", row)) ||
        !angleOrWordIn(find(p, "latitude", kSmall), Absent::refused, myangle::Degrees, r.latitude, why,
                       inside("latitude", row)) ||
        !numberOf(find(p, "distance", kSmall), Absent::refused, r.distance, why, inside("distance", row)) ||
        !flagIn(find(p, "isretro", kSmall), retro, why, inside("isretro", row)))
      return false;
    r.idplanet = static_cast<int>(id);
    r.isretro = retro ? 1 : 0;
    table[i] = r;
  }
  return true;
}

// False, with the reason, when the table is missing, a cusp cannot be read,
// or the house numbers do not name each house once. The word "ERROR" is the
// value of a cusp the house system could not place (far from the equator),
// read back as such; any other longitude without its unit (a bare number) has
// no value in radians, and a house left without its cusp would hold no value
// the computation gave.
bool readHouses(const FirstOfEachName& first, const char* name, long double (&cusps)[kHouseCount],
                std::string& why) {
  why = std::string("bad house table <") + name + ">";
  const XmlElement* t = first(name, kWholeFile);
  if (isBlankElement(t)) return false;
  bool given[kHouseCount] = {};
  const Rows rows(t, "houseposition");
  const std::string row = std::string("<houseposition> of <") + name + ">";
  for (int i = 0; i < kHouseCount; ++i) {
    const XmlElement* h = rows(i, kWholeFile);
    if (!h) return false;
    int64_t n = 0;
    if (!integerIn(find(h, "nhouse", kSmall), 1, kHouseCount, n, why, inside("nhouse", row)) || given[n - 1])
      return bad(why, inside("nhouse", row));
    const XmlElement* longitude = find(h, "longitude", kSmall);
    long double cusp = MYLONGDOUBLERROR;
    if (valueOf(longitude) != "ERROR" && !angleIn(longitude, myangle::Radians, cusp, why, inside("longitude", row)))
      return false;
    given[n - 1] = true;
    cusps[n - 1] = cusp;
  }
  return true;
}

// One angle of a row of a table of the bodies: its element, the unit it is
// kept in, its member.
template <typename Row>
struct RowAngle {
  const char* name;
  int unit;
  long double Row::*member;
};

// A table of the bodies' angles (azimuth and elevation, right ascension and
// declination), row by row: an integer <idplanet> and two angles or words.
// False, with the reason, when the table is missing or a row is, or a value
// is not of its kind; a missing angle is invalid.
template <typename Row>
bool readAngleRows(const FirstOfEachName& first, const char* tableName, const char* rowName,
                   const RowAngle<Row> (&angles)[2], Row (&table)[kBodyCount], std::string& why) {
  const XmlElement* t = first(tableName, kWholeFile);
  if (isBlankElement(t)) {
    why = std::string("no <") + tableName + ">";
    return false;
  }
  const Rows rows(t, rowName);
  const std::string row = std::string("<") + rowName + ">";
  for (int i = 0; i < kBodyCount; ++i) {
    const XmlElement* p = rows(i, kWholeFile);
    Row r;
    int64_t id = 0;
    if (!integerIn(find(p, "idplanet", kSmall), INT32_MIN, INT32_MAX, id, why, inside("idplanet", row))) {
      if (!p) why = "bad " + row;
      return false;
    }
    r.idplanet = static_cast<int32_t>(id);
    for (const RowAngle<Row>& a : angles)
      if (!angleOrWordIn(find(p, a.name, kSmall), Absent::invalid, a.unit, r.*a.member, why, inside(a.name, row)))
        return false;
    table[i] = r;
  }
  return true;
}

// The strength records of a table, row by row: each record's identifier (an
// integer) and its numbers; a missing row or value stays the record's
// default, one not of its kind refuses the table naming it.
template <typename Record, typename Field, size_t FieldCount, size_t Count>
bool readStrengths(const XmlElement* table, const char* tableName, const char* idName, int32_t Record::*id,
                   const Field (&fields)[FieldCount], Record (&records)[Count], std::string& why) {
  const Rows rows(table, "strengthdetail");
  const std::string row = std::string("<strengthdetail> of <") + tableName + ">";
  for (size_t i = 0; i < Count; ++i) {
    Record r;
    const XmlElement* s = rows(static_cast<int>(i), kStrength);
    if (const XmlElement* e = find(s, idName, kStrength)) {
      int64_t value = 0;
      if (!integerIn(e, INT32_MIN, INT32_MAX, value, why, inside(idName, row))) return false;
      r.*id = static_cast<int32_t>(value);
    }
    for (const Field& f : fields)
      if (!numberOf(find(s, f.name, kStrength), Absent::invalid, r.*f.member, why, inside(f.name, row))) return false;
    records[i] = r;
  }
  return true;
}

// The moment of a chart is one the ephemeris it names computes: the calendar
// bounds of that accuracy (a code that names no ephemeris: the widest range,
// that of the low one). The years the low series hold are not asked: a chart
// they computed before those were bounded keeps its stored positions and
// opens. Empty when it is; else which value lies outside, said for the user.
std::string outsideComputedDates(const CarteduCiel& c) {
  const bool named = c.fmaccuracy >= EPHEMERIS_HIGH && c.fmaccuracy <= EPHEMERIS_MEDIUM;
  const int accuracy = named ? int{c.fmaccuracy} : int{EPHEMERIS_LOW};
  const char* const kOutside = " lies outside the dates the chart's ephemeris computes";
  if (!isInCalendarRange(c.birthdatehourut, accuracy)) {
    const mystring when = c.birthdatehourut.toText();
    return std::string("<birthdatehourut> ") + (when.getText() ? when.getText() : "") + kOutside;
  }
  const struct {
    const char* name;
    long double day;
    void (mydatehour::*set)(long double);
  } days[] = {{"birthjdut", c.birthjdut, &mydatehour::setJDUT}, {"birthjdet", c.birthjdet, &mydatehour::setJDET}};
  for (const auto& d : days) {
    mydatehour moment;
    (moment.*d.set)(d.day);
    if (!isInCalendarRange(moment, accuracy)) {
      myangle a;
      a.setNumber(d.day);
      return std::string("<") + d.name + "> " + a.toText(9).getText() + kOutside;
    }
  }
  return {};
}

}  // namespace

bool ReadXml(CarteduCiel* chart, const mystring& text, std::string* error) {
  std::string why;
  auto refuse = [&](const std::string& reason) {
    if (error) *error = reason;
    return false;
  };
  if (!chart || text.isNull()) return refuse("no text");
  if (const std::string problem = horoscopeBytesProblem(text); !problem.empty()) return refuse(problem);
  XmlDocument document;
  if (!parseXmlElements(QByteArray(text.getText(), text.getLength()), document, why))
    return refuse(why);
  CarteduCiel& c = *chart;
  const FirstOfEachName first(document.top);

  if (!textIn(c.id, sizeof c.id, first("id", kWholeFile), "<id>", why)) return refuse(why);
  const XmlElement* person = first("person", kWholeFile);
  if (!birthTextIn(c.person.lastname, sizeof c.person.lastname, find(person, "lastname", kSmall), "<lastname>", why) ||
      !birthTextIn(c.person.firstname, sizeof c.person.firstname, find(person, "firstname", kSmall), "<firstname>", why))
    return refuse(why);
  int64_t sex = 0;
  if (!integerIn(find(person, "sex", kSmall), 0, 2, sex, why, "<sex>")) return refuse("no sex 0, 1 or 2 in <person>");
  c.person.sex = static_cast<signed char>(sex);
  if (!birthDateOf(first("birthdatehourut", kWholeFile), "birthdatehourut", false, c.birthdatehourut, why) ||
      !birthDateOf(first("birthdatehourlocale", kWholeFile), "birthdatehourlocale", true, c.birthdatehourlocale,
                   why))
    return refuse(why);
  if (const std::string refused = birthCorrectionRefusal(c.birthdatehourlocale, c.birthdatehourut); !refused.empty())
    return refuse("<birthdatehourlocale> and <birthdatehourut>: " + refused);
  if (!plainNumberOf(first("birthjdut", kWholeFile), c.birthjdut, why, "<birthjdut>") ||
      !plainNumberOf(first("birthjdet", kWholeFile), c.birthjdet, why, "<birthjdet>"))
    return refuse(why);

  const XmlElement* place = first("birthplace", kWholeFile);
  c.birthplace = Ville{};
  if (!birthTextIn(c.birthplace.county, sizeof c.birthplace.county, find(place, "county", kSmall), "<county>", why) ||
      !birthTextIn(c.birthplace.city, sizeof c.birthplace.city, find(place, "city", kSmall), "<city>", why))
    return refuse(why);
  // The place as every way in reads it: a coordinate of its kind, on Earth.
  long double hours, degrees;
  const PlaceReading longitude = readValueText(find(place, "longitude", kSmall), [&](const char* text) {
    return longitudeFromText(text, hours);
  });
  if (longitude == PlaceReading::offEarth)
    return refuse("<longitude> in <birthplace> is no place on Earth (beyond 12h east or west)");
  if (longitude != PlaceReading::taken) return refuse("bad <longitude> in <birthplace>");
  c.birthplace.longitude = hours;
  const PlaceReading latitude = readValueText(find(place, "latitude", kSmall), [&](const char* text) {
    return latitudeFromText(text, degrees);
  });
  if (latitude == PlaceReading::offEarth)
    return refuse("<latitude> in <birthplace> is no place on Earth (beyond 90d north or south)");
  if (latitude != PlaceReading::taken) return refuse("bad <latitude> in <birthplace>");
  c.birthplace.latitude = degrees;
  // A place without its zone number has none (-1); one written is a zone
  // number, or the file is refused showing it as it stands.
  if (const XmlElement* zone = find(place, "timezone", kSmall)) {
    int64_t number = 0;
    if (!integerIn(zone, RecordCodec<Ville>::kMinTimezone, RecordCodec<Ville>::kMaxTimezone, number, why,
                   "<timezone> in <birthplace>"))
      return refuse(why + ": " + std::string(valueOf(zone)) + " is no zone number (-1 to 32767)");
    c.birthplace.timezone = static_cast<int16_t>(number);
  }

  if (!birthTextIn(c.state, sizeof c.state, first("state", kWholeFile), "<state>", why) ||
      !birthTextIn(c.country, sizeof c.country, first("country", kWholeFile), "<country>", why))
    return refuse(why);
  if (!dateIn(first("zerodate", kWholeFile), false, c.zerodate, why, "<zerodate>")) return refuse(why);
  const XmlElement* houses = first("domification", kWholeFile);
  if (isBlankElement(houses)) return refuse("no <domification>");
  int64_t system = 0;
  if (!integerIn(houses, CAMPANUS, HINDU, system, why, "<domification>")) return refuse(why);
  c.domification = static_cast<signed char>(system);
  const XmlElement* sidereal = first("siderealtime", kWholeFile);
  // A bare number has no unit, hence no value in radians: refused, not stored invalid.
  if (!angleIn(sidereal, myangle::Radians, c.siderealtime, why, "<siderealtime>")) return refuse(why);

  if (!readPositions(first, "movablehelioplanetpositions", c.movablehelioplanetpositions, why) ||
      !readPositions(first, "fixhelioplanetpositions", c.fixhelioplanetpositions, why) ||
      !readPositions(first, "movablegeoplanetpositions", c.movablegeoplanetpositions, why) ||
      !readPositions(first, "fixgeoplanetpositions", c.fixgeoplanetpositions, why))
    return refuse(why);

  if (!readAngleRows(first, "azimuthelevation", "planetazimuthelevation",
                     {{"azimuth", myangle::Degrees, &BodyAzimuthElevation::azimuth},
                      {"elevation", myangle::Degrees, &BodyAzimuthElevation::elevation}},
                     c.azimuthelevation, why) ||
      !readAngleRows(first, "radec", "planetradec",
                     {{"ra", myangle::Hours, &BodyRaDec::ra}, {"dec", myangle::Degrees, &BodyRaDec::dec}}, c.radec,
                     why))
    return refuse(why);
  if (!readHouses(first, "movablehouses", c.movablehouses, why) ||
      !readHouses(first, "fixhouses", c.fixhouses, why))
    return refuse(why);

  const XmlElement* day = first("sunriseset", kWholeFile);
  if (!dateIn(find(day, "previoussunrise", kSmall), true, c.sunriseset.previoussunrise, why,
              "<previoussunrise> in <sunriseset>") ||
      !dateIn(find(day, "sunset", kSmall), true, c.sunriseset.sunset, why, "<sunset> in <sunriseset>") ||
      !dateIn(find(day, "nextsunrise", kSmall), true, c.sunriseset.nextsunrise, why, "<nextsunrise> in <sunriseset>"))
    return refuse(why);
  if (!byteIn(first("solarhour", kWholeFile), c.solarhour, why, "<solarhour>")) return refuse(why);

  const XmlElement* lunation = first("lunation", kWholeFile);
  if (isBlankElement(lunation)) return refuse("no <lunation>");
  // A lunation cut short keeps what was read; a value not of its kind is refused.
  if (!c.lunation.FromXml(mystring(lunation->serialize().c_str()), &why) && !why.empty()) return refuse(why);

  const XmlElement* friendships = first("planetfriendships", kWholeFile);
  if (friendships) {
    const std::vector<const XmlElement*> pairs = friendships->findAll("fs");
    for (size_t k = 0; k < pairs.size() && k < kBodyCount * kBodyCount; ++k) {
      const XmlElement* fs = within(pairs[k], kPair);
      signed char(&pair)[2] = c.planetfriendships[k / kBodyCount][k % kBodyCount];
      if (!byteUnlessMissing(find(fs, "rfs", kPair), pair[0], why, "<rfs> in <planetfriendships>") ||
          !byteUnlessMissing(find(fs, "nfs", kPair), pair[1], why, "<nfs> in <planetfriendships>"))
        return refuse(why);
    }
  }
  const XmlElement* subs = first("subs", kWholeFile);
  if (subs) {
    const std::vector<const XmlElement*> values = subs->findAll("d");
    // A sign 0..11, or -1 for a body without a place.
    for (size_t k = 0; k < values.size() && k < kBodyCount * 13; ++k) {
      int64_t sign = 0;
      if (!integerIn(within(values[k], kPair), -1, 11, sign, why, "<d> in <subs>")) return refuse(why);
      c.subs[k / 13][k % 13] = static_cast<signed char>(sign);
    }
  }
  const XmlElement* lords = first("lords", kWholeFile);
  if (isBlankElement(lords)) return refuse("no <lords>");
  for (const auto& [name, lord] : {std::pair<const char*, signed char*>{"yearlord", &c.lords.yearlord},
                                   {"monthlord", &c.lords.monthlord},
                                   {"daylord", &c.lords.daylord},
                                   {"hourlord", &c.lords.hourlord}})
    if (!byteUnlessMissing(find(lords, name, kSmall), *lord, why, inside(name, "<lords>"))) return refuse(why);

  if (!readStrengths(first("planetstrengths", kWholeFile), "planetstrengths", "idplanet", &PlanetStrength::idplanet,
                     kPlanetFields, c.planetstrengths, why) ||
      !readStrengths(first("housestrengths", kWholeFile), "housestrengths", "idhouse", &HouseStrength::idhouse,
                     kHouseFields, c.housestrengths, why))
    return refuse(why);
  if (!byteUnlessMissing(first("naturalqualitymercury", kWholeFile), c.naturalqualitymercury, why,
                         "<naturalqualitymercury>") ||
      !byteUnlessMissing(first("naturalqualitymoon", kWholeFile), c.naturalqualitymoon, why, "<naturalqualitymoon>"))
    return refuse(why);

  const XmlElement* qualities = first("planetsqualities", kWholeFile);
  if (qualities) {
    const std::vector<const XmlElement*> values = qualities->findAll("q");
    for (size_t k = 0; k < values.size() && k < kBodyCount * 19; ++k)
      if (!byteIn(within(values[k], kPair), c.planetsqualities[k / 19][k % 19], why, "<q> in <planetsqualities>"))
        return refuse(why);
  }
  const XmlElement* bindus = first("signsbindus", kWholeFile);
  if (bindus) {
    const std::vector<const XmlElement*> groups = bindus->findAll("ba");
    for (size_t k = 0; k < groups.size() && k < kHouseCount * 8; ++k) {
      const XmlElement* ba = within(groups[k], kPair);
      if (!byteUnlessMissing(find(ba, "bbr", kPair), c.signsbindus[k / 8][2 * (k % 8)], why,
                             "<bbr> in <signsbindus>") ||
          !byteUnlessMissing(find(ba, "bar", kPair), c.signsbindus[k / 8][2 * (k % 8) + 1], why,
                             "<bar> in <signsbindus>"))
        return refuse(why);
    }
  }
  if (!byteUnlessMissing(first("fmaccuracy", kWholeFile), c.fmaccuracy, why, "<fmaccuracy>") ||
      !textIn(c.fmpath2binary, sizeof c.fmpath2binary, first("fmpath2binary", kWholeFile), "<fmpath2binary>", why) ||
      !numberOf(first("meanrasunspeed", kWholeFile), Absent::invalid, c.meanrasunspeed, why, "<meanrasunspeed>"))
    return refuse(why);
  if (const std::string outside = outsideComputedDates(c); !outside.empty()) return refuse(outside);
  return true;
}

std::string horoscopeBytesProblem(const mystring& text) {
  if (text.isNull()) return {};
  const std::string_view bytes(text.getText(), static_cast<size_t>(text.getLength()));
  const struct {
    std::string_view mark;
    const char* name;
  } marks[] = {// UTF-32 first: its little-endian mark starts as UTF-16's does.
               {std::string_view("\xFF\xFE\0\0", 4), "UTF-32 (little-endian)"},
               {std::string_view("\0\0\xFE\xFF", 4), "UTF-32 (big-endian)"},
               {"\xFF\xFE", "UTF-16 (little-endian)"},
               {"\xFE\xFF", "UTF-16 (big-endian)"}};
  for (const auto& m : marks)
    if (bytes.substr(0, m.mark.size()) == m.mark)
      return std::string("The file is ") + m.name + " text: a horoscope file is single-byte text.";
  const size_t nul = bytes.find('\0');
  if (nul != std::string_view::npos)
    return "The file holds a NUL byte (at byte " + std::to_string(nul) + "): a horoscope file holds none.";
  return {};
}

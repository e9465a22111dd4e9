#include "documents/horoscopexml.h"

#include <QByteArray>

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/placerecords.h"
#include "documents/birthvalues.h"
#include "documents/ephemerisrange.h"
#include "documents/texttrim.h"
#include "documents/xmlelements.h"
#include "engine/ephemerisbinding.h"
#include "engine/houses.h"
#include "foundation/myangle.h"
#include "foundation/typedfields.h"
#include "foundation/windows1252.h"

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
  {
    myangle lon;
    lon.setHours(c.birthplace.longitude);
    lon.useEastWest();
    w.simple("longitude", lon.withoutNegativeZero(2).toText(2).getText());
    myangle lat;
    lat.setDegrees(c.birthplace.latitude);
    lat.useNorthSouth();
    w.simple("latitude", lat.withoutNegativeZero(2).toText(2).getText());
  }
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
  static const XmlElement tooSmall{"", "result buffer too small", 0, {}};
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

// The same with the value in a mystring, for its number readers.
template <typename Read>
auto readValueMystring(const XmlElement* e, Read read) {
  thread_local mystring scratch;
  const std::string_view value = valueOf(e);
  scratch.assign("");
  scratch.appendBytes(value.data(), static_cast<int32_t>(value.size()));
  return read(static_cast<const mystring&>(scratch));
}

bool integerOf(const XmlElement* e, int& out) {
  return readValueMystring(e, [&](const mystring& text) { return text.getInt(out); });
}

void byteOf(const XmlElement* e, signed char& out) {
  int v;
  if (integerOf(e, v)) out = static_cast<signed char>(v & 0xFF);
}

// A stored code: false when it is not an integer from low to high.
bool codeOf(const XmlElement* e, int low, int high, signed char& out) {
  int v;
  if (!integerOf(e, v) || v < low || v > high) return false;
  out = static_cast<signed char>(v);
  return true;
}

void copyText(char* target, size_t size, const XmlElement* e) {
  copyBounded(target, e ? e->text.c_str() : "", static_cast<unsigned>(size));
}

// A text of the birth data, whole, each control character a blank as every
// reader and writer holds it (chartText): false, with the reason naming the
// element, when it is longer than its field keeps (birthvalues.h).
bool birthTextOf(char* target, size_t size, const XmlElement* e, const char* name, std::string& why) {
  const std::string text = chartText(e ? e->text : std::string());
  why = textLengthRefusal(std::string("<") + name + ">", size - 1, text);
  if (!why.empty()) return false;
  copyBounded(target, text.c_str(), static_cast<unsigned>(size));
  return true;
}

// A date-hour of the birth data, each part within its range (birthvalues.h):
// false, with the reason naming the element, when it is not. A local
// date-hour may be missing or written ERROR (a chart computed without one).
bool birthDateOf(const XmlElement* e, const char* name, bool optional, mydatehour& d, std::string& why) {
  d.reset();
  const std::string_view value = valueOf(e);
  if (optional && (value.empty() || value == "ERROR")) return true;
  const std::optional<mydatehour> date = birthDateHourFromText(value, &why);
  if (!date) {
    why = std::string("bad <") + name + ">: " + why;
    return false;
  }
  d = *date;
  return true;
}

bool angleOf(const XmlElement* e, myangle& a) {
  return readValueText(e, [&](const char* text) { return a.parse(text); });
}

// The words of the two invalid values: "ERROR" (invalid) and "NA" (not
// applicable), read back as the values they were written for.
bool invalidWordOf(const XmlElement* e, long double& out) {
  const std::string_view t = valueOf(e);
  if (t == "ERROR") out = MYLONGDOUBLERROR;
  else if (t == "NA") out = -MYLONGDOUBLERROR;
  else return false;
  return true;
}

long double degreesOf(const XmlElement* e) {
  myangle a;
  long double word;
  if (invalidWordOf(e, word)) return word;
  return angleOf(e, a) ? a.degrees() : MYLONGDOUBLERROR;
}

long double hoursOf(const XmlElement* e) {
  myangle a;
  long double word;
  if (invalidWordOf(e, word)) return word;
  return angleOf(e, a) ? a.hours() : MYLONGDOUBLERROR;
}

long double numberOf(const XmlElement* e) {
  long double v;
  if (invalidWordOf(e, v)) return v;
  return readValueMystring(e, [&](const mystring& text) { return text.getDecimal(v); }) ? v : MYLONGDOUBLERROR;
}

bool dateOf(const XmlElement* e, mydatehour& d) {
  if (readValueText(e, [&](const char* text) { return d.setFromText(mystring(text)); })) return true;
  d.reset();
  return false;
}

// False, with the reason, when the table is missing or short, a row has no
// integer <idplanet> or <isretro>, or a stored position cannot be read: the
// words "ERROR" and "NA" are values, any other text that does not read (an
// angle without its degree mark, a distance that is not a number) is no
// position, never shown as one.
bool readPositions(const FirstOfEachName& first, const char* name, BodyPosition (&table)[kBodyCount],
                   std::string& why) {
  why = "bad position table";
  const XmlElement* t = first(name, kWholeFile);
  if (isBlankElement(t)) return false;
  const Rows rows(t, "planetposition");
  for (int i = 0; i < kBodyCount; ++i) {
    const XmlElement* p = rows(i, kWholeFile);
    BodyPosition r;
    int id, retro;
    if (!integerOf(find(p, "idplanet", kSmall), id)) return false;
    r.idplanet = id;
    const struct {
      const char* element;
      long double BodyPosition::*field;
      long double (*reader)(const XmlElement*);
    } values[] = {{"longitude", &BodyPosition::longitude, degreesOf},
                  {"latitude", &BodyPosition::latitude, degreesOf},
                  {"distance", &BodyPosition::distance, numberOf}};
    for (const auto& v : values) {
      const XmlElement* e = find(p, v.element, kSmall);
      r.*v.field = v.reader(e);
      if (isError(r.*v.field) && valueOf(e) != "ERROR") {
        why = std::string("bad <") + v.element + "> in <planetposition> of <" + name + ">";
        return false;
      }
    }
    if (!integerOf(find(p, "isretro", kSmall), retro)) return false;
    r.isretro = retro == 1 ? 1 : 0;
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
  for (int i = 0; i < kHouseCount; ++i) {
    const XmlElement* h = rows(i, kWholeFile);
    int n;
    if (!integerOf(find(h, "nhouse", kSmall), n)) return false;
    const XmlElement* longitude = find(h, "longitude", kSmall);
    myangle a;
    long double cusp = MYLONGDOUBLERROR;
    if (valueOf(longitude) != "ERROR") {
      if (!angleOf(longitude, a) || !a.isValid()) {
        why = std::string("bad <longitude> in <houseposition> of <") + name + ">";
        return false;
      }
      cusp = a.radians();
    }
    if (n < 1 || n > kHouseCount || given[n - 1]) {
      why = std::string("bad <nhouse> in <houseposition> of <") + name + ">";
      return false;
    }
    given[n - 1] = true;
    cusps[n - 1] = cusp;
  }
  return true;
}

// The moment of a chart is one the ephemeris it names computes: the dates
// New horoscope takes at that accuracy (a code that names no ephemeris: the
// widest range, that of the low one). Empty when it is; else which value lies
// outside, said for the user.
std::string outsideComputedDates(const CarteduCiel& c) {
  const bool named = c.fmaccuracy >= EPHEMERIS_HIGH && c.fmaccuracy <= EPHEMERIS_MEDIUM;
  const int accuracy = named ? int{c.fmaccuracy} : int{EPHEMERIS_LOW};
  const char* const kOutside = " lies outside the dates the chart's ephemeris computes";
  if (!isInEphemerisRange(c.birthdatehourut, accuracy)) {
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
    if (!isInEphemerisRange(moment, accuracy)) {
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

  copyText(c.id, sizeof c.id, first("id", kWholeFile));
  const XmlElement* person = first("person", kWholeFile);
  if (!birthTextOf(c.person.lastname, sizeof c.person.lastname, find(person, "lastname", kSmall), "lastname", why) ||
      !birthTextOf(c.person.firstname, sizeof c.person.firstname, find(person, "firstname", kSmall), "firstname",
                   why))
    return refuse(why);
  int sex;
  if (!integerOf(find(person, "sex", kSmall), sex) || sex < 0 || sex > 2)
    return refuse("no sex 0, 1 or 2 in <person>");
  c.person.sex = static_cast<signed char>(sex);
  if (!birthDateOf(first("birthdatehourut", kWholeFile), "birthdatehourut", false, c.birthdatehourut, why) ||
      !birthDateOf(first("birthdatehourlocale", kWholeFile), "birthdatehourlocale", true, c.birthdatehourlocale,
                   why))
    return refuse(why);
  if (const std::string refused = birthCorrectionRefusal(c.birthdatehourlocale, c.birthdatehourut); !refused.empty())
    return refuse("<birthdatehourlocale> and <birthdatehourut>: " + refused);
  myangle jd;
  if (!angleOf(first("birthjdut", kWholeFile), jd)) return refuse("bad <birthjdut>");
  c.birthjdut = jd.rawValue();
  if (!angleOf(first("birthjdet", kWholeFile), jd)) return refuse("bad <birthjdet>");
  c.birthjdet = jd.rawValue();

  const XmlElement* place = first("birthplace", kWholeFile);
  c.birthplace = Ville{};
  if (!birthTextOf(c.birthplace.county, sizeof c.birthplace.county, find(place, "county", kSmall), "county", why) ||
      !birthTextOf(c.birthplace.city, sizeof c.birthplace.city, find(place, "city", kSmall), "city", why))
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
  int zone;
  if (integerOf(find(place, "timezone", kSmall), zone)) {
    if (!RecordCodec<Ville>::timezoneIntact(zone))
      return refuse("bad <timezone> in <birthplace>: " + std::to_string(zone) + " is no zone number (-1 to 32767)");
    c.birthplace.timezone = static_cast<int16_t>(zone);
  }

  if (!birthTextOf(c.state, sizeof c.state, first("state", kWholeFile), "state", why) ||
      !birthTextOf(c.country, sizeof c.country, first("country", kWholeFile), "country", why))
    return refuse(why);
  if (!dateOf(first("zerodate", kWholeFile), c.zerodate)) return refuse("bad <zerodate>");
  const XmlElement* houses = first("domification", kWholeFile);
  if (isBlankElement(houses)) return refuse("no <domification>");
  if (!codeOf(houses, CAMPANUS, HINDU, c.domification)) return refuse("bad <domification>");
  myangle st;
  const XmlElement* sidereal = first("siderealtime", kWholeFile);
  // A bare number has no unit, hence no value in radians: refused, not stored invalid.
  if (isBlankElement(sidereal) || !angleOf(sidereal, st) || !st.isValid())
    return refuse("bad <siderealtime>");
  c.siderealtime = st.radians();

  if (!readPositions(first, "movablehelioplanetpositions", c.movablehelioplanetpositions, why) ||
      !readPositions(first, "fixhelioplanetpositions", c.fixhelioplanetpositions, why) ||
      !readPositions(first, "movablegeoplanetpositions", c.movablegeoplanetpositions, why) ||
      !readPositions(first, "fixgeoplanetpositions", c.fixgeoplanetpositions, why))
    return refuse(why);

  const XmlElement* azel = first("azimuthelevation", kWholeFile);
  if (isBlankElement(azel)) return refuse("no <azimuthelevation>");
  const Rows azelRows(azel, "planetazimuthelevation");
  for (int i = 0; i < kBodyCount; ++i) {
    const XmlElement* p = azelRows(i, kWholeFile);
    BodyAzimuthElevation r;
    int id;
    if (!integerOf(find(p, "idplanet", kSmall), id)) return refuse("bad <planetazimuthelevation>");
    r.idplanet = id;
    r.azimuth = degreesOf(find(p, "azimuth", kSmall));
    r.elevation = degreesOf(find(p, "elevation", kSmall));
    c.azimuthelevation[i] = r;
  }
  const XmlElement* radec = first("radec", kWholeFile);
  if (isBlankElement(radec)) return refuse("no <radec>");
  const Rows radecRows(radec, "planetradec");
  for (int i = 0; i < kBodyCount; ++i) {
    const XmlElement* p = radecRows(i, kWholeFile);
    BodyRaDec r;
    int id;
    if (!integerOf(find(p, "idplanet", kSmall), id)) return refuse("bad <planetradec>");
    r.idplanet = id;
    r.ra = hoursOf(find(p, "ra", kSmall));
    r.dec = degreesOf(find(p, "dec", kSmall));
    c.radec[i] = r;
  }
  if (!readHouses(first, "movablehouses", c.movablehouses, why) ||
      !readHouses(first, "fixhouses", c.fixhouses, why))
    return refuse(why);

  const XmlElement* day = first("sunriseset", kWholeFile);
  dateOf(find(day, "previoussunrise", kSmall), c.sunriseset.previoussunrise);
  dateOf(find(day, "sunset", kSmall), c.sunriseset.sunset);
  dateOf(find(day, "nextsunrise", kSmall), c.sunriseset.nextsunrise);
  int hour;
  if (!integerOf(first("solarhour", kWholeFile), hour)) return refuse("bad <solarhour>");
  c.solarhour = static_cast<signed char>(hour & 0xFF);

  const XmlElement* lunation = first("lunation", kWholeFile);
  if (isBlankElement(lunation)) return refuse("no <lunation>");
  c.lunation.FromXml(mystring(lunation->serialize().c_str()));

  const XmlElement* friendships = first("planetfriendships", kWholeFile);
  if (friendships) {
    const std::vector<const XmlElement*> pairs = friendships->findAll("fs");
    for (size_t k = 0; k < pairs.size() && k < kBodyCount * kBodyCount; ++k) {
      const XmlElement* fs = within(pairs[k], kPair);
      byteOf(find(fs, "rfs", kPair), c.planetfriendships[k / kBodyCount][k % kBodyCount][0]);
      byteOf(find(fs, "nfs", kPair), c.planetfriendships[k / kBodyCount][k % kBodyCount][1]);
    }
  }
  const XmlElement* subs = first("subs", kWholeFile);
  if (subs) {
    const std::vector<const XmlElement*> values = subs->findAll("d");
    // A sign 0..11, or -1 for a body without a place.
    for (size_t k = 0; k < values.size() && k < kBodyCount * 13; ++k)
      if (!codeOf(within(values[k], kPair), -1, 11, c.subs[k / 13][k % 13])) return refuse("bad <d> in <subs>");
  }
  const XmlElement* lords = first("lords", kWholeFile);
  if (isBlankElement(lords)) return refuse("no <lords>");
  byteOf(find(lords, "yearlord", kSmall), c.lords.yearlord);
  byteOf(find(lords, "monthlord", kSmall), c.lords.monthlord);
  byteOf(find(lords, "daylord", kSmall), c.lords.daylord);
  byteOf(find(lords, "hourlord", kSmall), c.lords.hourlord);

  const XmlElement* planets = first("planetstrengths", kWholeFile);
  const Rows planetRows(planets, "strengthdetail");
  for (int i = 0; i < kPlanetStrengthCount; ++i) {
    PlanetStrength r;
    const XmlElement* s = planetRows(i, kStrength);
    int id;
    if (integerOf(find(s, "idplanet", kStrength), id)) r.idplanet = id;
    for (const PlanetField& f : kPlanetFields) r.*f.member = numberOf(find(s, f.name, kStrength));
    c.planetstrengths[i] = r;
  }
  const XmlElement* housesStrength = first("housestrengths", kWholeFile);
  const Rows houseRows(housesStrength, "strengthdetail");
  for (int i = 0; i < kHouseCount; ++i) {
    HouseStrength r;
    const XmlElement* s = houseRows(i, kStrength);
    int id;
    if (integerOf(find(s, "idhouse", kStrength), id)) r.idhouse = id;
    for (const HouseField& f : kHouseFields) r.*f.member = numberOf(find(s, f.name, kStrength));
    c.housestrengths[i] = r;
  }
  byteOf(first("naturalqualitymercury", kWholeFile), c.naturalqualitymercury);
  byteOf(first("naturalqualitymoon", kWholeFile), c.naturalqualitymoon);

  const XmlElement* qualities = first("planetsqualities", kWholeFile);
  if (qualities) {
    const std::vector<const XmlElement*> values = qualities->findAll("q");
    for (size_t k = 0; k < values.size() && k < kBodyCount * 19; ++k)
      byteOf(within(values[k], kPair), c.planetsqualities[k / 19][k % 19]);
  }
  const XmlElement* bindus = first("signsbindus", kWholeFile);
  if (bindus) {
    const std::vector<const XmlElement*> groups = bindus->findAll("ba");
    for (size_t k = 0; k < groups.size() && k < kHouseCount * 8; ++k) {
      const XmlElement* ba = within(groups[k], kPair);
      byteOf(find(ba, "bbr", kPair), c.signsbindus[k / 8][2 * (k % 8)]);
      byteOf(find(ba, "bar", kPair), c.signsbindus[k / 8][2 * (k % 8) + 1]);
    }
  }
  byteOf(first("fmaccuracy", kWholeFile), c.fmaccuracy);
  copyText(c.fmpath2binary, sizeof c.fmpath2binary, first("fmpath2binary", kWholeFile));
  c.meanrasunspeed = numberOf(first("meanrasunspeed", kWholeFile));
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

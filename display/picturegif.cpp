// GIF files through giflib: Qt has no GIF writer.
#include <gif_lib.h>

#include <QColor>
#include <QHash>
#include <QImage>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "display/picture.h"

namespace display {

namespace {

int appendToBuffer(GifFileType* gif, const GifByteType* bytes, int n) {
  auto* out = static_cast<QByteArray*>(gif->UserData);
  out->append(reinterpret_cast<const char*>(bytes), n);
  return n;
}

long colourDistance(QRgb a, QRgb b) {
  const long dr = qRed(a) - qRed(b), dg = qGreen(a) - qGreen(b), db = qBlue(a) - qBlue(b);
  return dr * dr + dg * dg + db * db;
}

// The image in at most 256 colours, each one of its own, undithered: all of
// them when it has no more. Else the palette takes first the colours that
// cover at least one pixel in a thousand (the background, lines and fills of a
// drawing; at most 128), then, one at a time, the colour farthest from every
// colour taken so far, so that the rest (the shades of smoothed edges and
// text, a gradient) lies near one; every pixel takes the nearest colour.
QImage indexedImage(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  auto colourAt = [&rgb](int x, int y) { return reinterpret_cast<const QRgb*>(rgb.constScanLine(y))[x] | 0xFF000000u; };
  QHash<QRgb, qint64> uses;
  for (int y = 0; y < rgb.height(); ++y)
    for (int x = 0; x < rgb.width(); ++x) ++uses[colourAt(x, y)];
  std::vector<std::pair<qint64, QRgb>> byUse;
  byUse.reserve(static_cast<size_t>(uses.size()));
  for (auto it = uses.cbegin(); it != uses.cend(); ++it) byUse.emplace_back(it.value(), it.key());
  // Most used first; equal uses in the order of the colour values.
  std::sort(byUse.begin(), byUse.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });
  const qint64 pixels = static_cast<qint64>(rgb.width()) * rgb.height();
  QList<QRgb> table;
  std::vector<long> nearestDistance(byUse.size(), -1);
  std::vector<uchar> nearest(byUse.size(), 0);
  auto take = [&](size_t chosen) {
    const QRgb colour = byUse[chosen].second;
    const auto at = static_cast<uchar>(table.size());
    table.append(colour);
    for (size_t i = 0; i < byUse.size(); ++i) {
      const long d = colourDistance(byUse[i].second, colour);
      if (nearestDistance[i] < 0 || d < nearestDistance[i]) {
        nearestDistance[i] = d;
        nearest[i] = at;
      }
    }
  };
  if (byUse.size() <= 256) {
    for (size_t i = 0; i < byUse.size(); ++i) take(i);
  } else {
    for (size_t i = 0; i < 128 && (i == 0 || byUse[i].first * 1000 >= pixels); ++i) take(i);
    while (table.size() < 256) {
      size_t farthest = 0;
      for (size_t i = 1; i < byUse.size(); ++i)
        if (nearestDistance[i] > nearestDistance[farthest]) farthest = i;
      if (nearestDistance[farthest] <= 0) break;
      take(farthest);
    }
  }
  QHash<QRgb, uchar> index;
  index.reserve(static_cast<qsizetype>(byUse.size()));
  for (size_t i = 0; i < byUse.size(); ++i) index.insert(byUse[i].second, nearest[i]);
  QImage indexed(rgb.size(), QImage::Format_Indexed8);
  if (indexed.isNull()) return indexed;
  indexed.setColorTable(table);
  for (int y = 0; y < rgb.height(); ++y) {
    uchar* out = indexed.scanLine(y);
    for (int x = 0; x < rgb.width(); ++x) out[x] = index.value(colourAt(x, y));
  }
  return indexed;
}

}  // namespace

QByteArray encodeGif(const QImage& image, const char* comment) {
  if (image.isNull() || image.width() <= 0 || image.height() <= 0 || image.width() > 0xFFFF ||
      image.height() > 0xFFFF)
    return {};
  const QImage indexed = indexedImage(image);
  if (indexed.isNull()) return {};
  const QList<QRgb> table = indexed.colorTable();
  if (table.isEmpty() || table.size() > 256) return {};

  // The colour map of a GIF has a power-of-two size.
  int mapSize = 2;
  while (mapSize < table.size()) mapSize *= 2;
  std::vector<GifColorType> colours(static_cast<size_t>(mapSize), GifColorType{0, 0, 0});
  for (int i = 0; i < table.size(); ++i) {
    colours[static_cast<size_t>(i)] = {static_cast<GifByteType>(qRed(table[i])),
                                       static_cast<GifByteType>(qGreen(table[i])),
                                       static_cast<GifByteType>(qBlue(table[i]))};
  }

  QByteArray out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, appendToBuffer, &error);
  if (!gif) return {};
  bool ok = true;
  ColorMapObject* map = GifMakeMapObject(mapSize, colours.data());
  EGifSetGifVersion(gif, true);  // GIF89a: the comment is an extension block
  ok = map && EGifPutScreenDesc(gif, indexed.width(), indexed.height(), 8, 0, map) == GIF_OK;
  if (ok && comment) ok = EGifPutComment(gif, comment) == GIF_OK;
  ok = ok && EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) == GIF_OK;
  std::vector<GifPixelType> line(static_cast<size_t>(indexed.width()));
  for (int y = 0; ok && y < indexed.height(); ++y) {
    std::memcpy(line.data(), indexed.constScanLine(y), line.size());
    ok = EGifPutLine(gif, line.data(), indexed.width()) == GIF_OK;
  }
  if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
  if (map) GifFreeMapObject(map);
  return ok ? out : QByteArray();
}

}  // namespace display

// GIF files through giflib: Qt has no GIF writer.
#include <gif_lib.h>

#include <QColor>
#include <QImage>

#include <cstring>
#include <vector>

#include "display/picture.h"

namespace display {

namespace {

int appendToBuffer(GifFileType* gif, const GifByteType* bytes, int n) {
  auto* out = static_cast<QByteArray*>(gif->UserData);
  out->append(reinterpret_cast<const char*>(bytes), n);
  return n;
}

// The image in at most 256 colours: exact when it has no more, else Qt's
// colour cube with error diffusion.
QImage indexedImage(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  return rgb.convertToFormat(QImage::Format_Indexed8, Qt::AutoColor | Qt::DiffuseDither);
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

#include "display/picture.h"

#include <QImageWriter>
#include <QSaveFile>
#include <QWidget>

#include <cstring>
#include <string>

#include "display/textwindowcommon.h"
#include "foundation/atomicfile.h"
#include "platform/filedialogs.h"
#include "platform/msgbox.h"
#include "platform/qttext/qttext.h"
#include "platform/strings.h"

namespace display {

namespace {

struct PictureFormat {
  const char* extension;
  const char* mimeType;
  int quality;
};

// In the order of the save dialog's filter.
constexpr PictureFormat kFormats[] = {
    {"bmp", "image/bmp", 50},
    {"jpg", "image/jpeg", 100},
    {"gif", "image/gif", 100},
    {"png", "image/png", 100},
};

constexpr const char* kFilter =
    "(bmp files *.bmp)|*.bmp|(jpeg files *.jpg)|*.jpg|(gif files *.gif)|*.gif|(png files *.png)|*.png";

void reportFailure(QWidget* owner) {
  msgbox::show(owner, loadResourceStringRotating(3305), loadResourceStringRotating(3294), msgbox::exclamation);
}

}  // namespace

bool writePictureFile(const QString& path, const char* mimeType, int quality, const QImage& image) {
  if (image.isNull() || image.width() <= 0 || image.height() <= 0 || !mimeType) return false;
  // The one rule for every format: a file its user may not write is left as
  // it is (the other formats go through QSaveFile, which would replace it).
  if (!mayReplaceFile(korvanta::pathBytes(path))) return false;
  if (std::strcmp(mimeType, "image/gif") == 0) {
    const QByteArray gif = encodeGif(image, kPictureTitle);
    if (gif.isEmpty()) return false;
    return replaceFileContents(korvanta::pathBytes(path), gif.constData(), static_cast<size_t>(gif.size()));
  }
  const char* format = nullptr;
  if (std::strcmp(mimeType, "image/bmp") == 0) format = "bmp";
  if (std::strcmp(mimeType, "image/jpeg") == 0) format = "jpeg";
  if (std::strcmp(mimeType, "image/png") == 0) format = "png";
  if (!format) return false;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  QImageWriter writer(&file, format);
  if (std::strcmp(format, "jpeg") == 0) writer.setQuality(quality);
  writer.setText(QStringLiteral("Title"), QString::fromLatin1(kPictureTitle));
  if (!writer.write(image)) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

bool savePictureAs(QWidget* owner, const QImage* image, const std::string& folder) {
  if (!image) return false;
  filedialogs::FileDialogRequest request;
  request.kind = filedialogs::Kind::Save;
  request.owner = owner;
  request.filter = kFilter;
  request.filterIndex = 1;
  request.defaultExtension = kFormats[0].extension;
  request.initialDirectory = folder;
  request.fileName = "Image";
  request.flags = filedialogs::kOverwritePrompt | filedialogs::kHideReadOnly | filedialogs::kPathMustExist;
  const filedialogs::FileDialogResult result = filedialogs::runFileDialog(request);
  if (result.outcome != filedialogs::Outcome::Chosen || result.paths.empty()) return true;

  // The chosen type decides the format, whatever the name's extension.
  const int index = result.filterIndex >= 1 && result.filterIndex <= 4 ? result.filterIndex : 1;
  const PictureFormat& format = kFormats[index - 1];
  const std::string path = convertedFilePath(owner, result.paths.front(), format.extension);
  if (path.empty()) return true;
  if (writePictureFile(korvanta::pathText(path), format.mimeType, format.quality, *image)) return true;
  reportFailure(owner);
  return false;
}

}  // namespace display

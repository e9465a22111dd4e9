#include "display/picture.h"

#include <QImageWriter>
#include <QSaveFile>
#include <QWidget>

#include <cstring>
#include <string>

#include "foundation/atomicfile.h"
#include "foundation/names.h"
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

bool savePictureAs(QWidget* owner, const QImage* image) {
  if (!image) return false;
  filedialogs::FileDialogRequest request;
  request.kind = filedialogs::Kind::Save;
  request.owner = owner;
  request.filter = kFilter;
  request.filterIndex = 1;
  request.fileName = "Image";
  request.flags = filedialogs::kOverwritePrompt | filedialogs::kHideReadOnly | filedialogs::kPathMustExist;
  const filedialogs::FileDialogResult result = filedialogs::runFileDialog(request);
  if (result.outcome != filedialogs::Outcome::Chosen || result.paths.empty()) return true;

  std::string path = result.paths.front();
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string extension;
  if (name.find('.') == std::string::npos) {
    const int index = result.filterIndex >= 1 && result.filterIndex <= 4 ? result.filterIndex : 1;
    extension = kFormats[index - 1].extension;
    path += "." + extension;
  } else {
    const mystring ext = fileExtension(path.c_str());
    extension = ext.isNull() ? "" : ext.getText();
  }
  for (const PictureFormat& f : kFormats) {
    if (extension == f.extension) {
      if (writePictureFile(korvanta::pathText(path), f.mimeType, f.quality, *image)) return true;
      break;
    }
  }
  reportFailure(owner);
  return false;
}

}  // namespace display

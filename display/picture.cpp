/*
 * Saves a chart image as a picture file. savePictureAs runs the save dialog, turns the chosen
 * filter into a row of kFormats, settles the file's extension and hands the image to
 * writePictureFile. That function encodes the whole picture in memory, with encodeGif for GIF and
 * QImageWriter for the rest, and only then replaces the file through replaceFileContents. Each
 * failure becomes a reason text through refuse; on the dialog path that reason is shown in the
 * file error box.
 */
#include "display/picture.h"

#include <QImageWriter>
#include <QBuffer>
#include <QWidget>

#include <cerrno>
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

// One row per filter of the save dialog, in the same order; quality is passed to the writer only
// for JPEG.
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

// Label and pattern pairs separated by '|'; the pair at 1-based index n selects kFormats[n - 1].
constexpr const char* kFilter =
    "(bmp files *.bmp)|*.bmp|(jpeg files *.jpg)|*.jpg|(gif files *.gif)|*.gif|(png files *.png)|*.png";

void reportFailure(QWidget* owner, const std::string& path, const std::string& reason) {
  showFileErrorBox(owner, 3305, path, reason);
}

// Lets every failure exit of writePictureFile be one line: the reason is stored only when a
// pointer was given, and the result is always false.
bool refuse(std::string* reason, const std::string& text) {
  if (reason) *reason = text;
  return false;
}

}  // namespace

bool writePictureFile(const QString& path, const char* mimeType, int quality, const QImage& image,
                      std::string* reason) {
  // Checked before anything is encoded, so an empty image never reaches the file.
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) return refuse(reason, "the picture is empty");
  if (!mimeType) return refuse(reason, "no picture type is given");
  // Made whole in memory first: a picture that cannot be made leaves the
  // file as it was, and every format is then written by the one rule of
  // every writer (replaceFileContents: through a link, only over a regular
  // file its user may write, owner and mode kept).
  QByteArray bytes;
  // An empty result from encodeGif is its only sign of failure.
  if (std::strcmp(mimeType, "image/gif") == 0) {
    bytes = encodeGif(image, kPictureTitle);
    if (bytes.isEmpty()) return refuse(reason, "the picture could not be made a GIF");
  } else {
    // Only these three MIME types map to a Qt writer name; any other type is refused before a
    // buffer is written.
    const char* format = nullptr;
    if (std::strcmp(mimeType, "image/bmp") == 0) format = "bmp";
    if (std::strcmp(mimeType, "image/jpeg") == 0) format = "jpeg";
    if (std::strcmp(mimeType, "image/png") == 0) format = "png";
    if (!format) return refuse(reason, std::string("the picture type ") + mimeType + " is not known");
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (std::strcmp(format, "jpeg") == 0) writer.setQuality(quality);
    writer.setText(QStringLiteral("Title"), QString::fromLatin1(kPictureTitle));
    if (!writer.write(image)) return refuse(reason, writer.errorString().toStdString());
  }
  // errno is read at once after replaceFileContents fails, so the reason describes that failure.
  if (replaceFileContents(korvanta::pathBytes(path), bytes.constData(), static_cast<size_t>(bytes.size())))
    return true;
  return refuse(reason, fileErrorText(errno));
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
  request.maxPathLength = filedialogs::kLongestPath;
  const filedialogs::FileDialogResult result = filedialogs::runFileDialog(request);
  const std::string chosen = answeredSavePath(owner, result, 3305);
  // An empty path writes nothing: a cancelled dialog still returns true, and only a failed dialog
  // returns false.
  if (chosen.empty()) return result.outcome != filedialogs::Outcome::Failed;

  // The chosen type decides the format, whatever the name's extension.
  const int index = result.filterIndex >= 1 && result.filterIndex <= 4 ? result.filterIndex : 1;
  const PictureFormat& format = kFormats[index - 1];
  const std::string path = convertedFilePath(owner, chosen, format.extension);
  // An empty path from convertedFilePath ends the command as done, with no file written.
  if (path.empty()) return true;
  std::string reason;
  if (writePictureFile(korvanta::pathText(path), format.mimeType, format.quality, *image, &reason)) return true;
  reportFailure(owner, path, reason);
  return false;
}

}  // namespace display

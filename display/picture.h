// Saving a chart picture as a BMP, JPEG, GIF or PNG file.
//
// The chart window and the ashtakavarga drawing hand the image of their last
// drawing to savePictureAs, which asks for the file name and format (the file
// dialog service) and writes the file. Every format that can hold a text gets
// the title "Horoscope picture": PNG as a text chunk, JPEG as a comment, GIF
// as a comment extension (GIF89a). BMP has no place for one and goes without.
//
// Files are written to a temporary file beside the target and renamed over
// it: a failed write keeps the old file and leaves nothing behind.
#pragma once

#include <QImage>
#include <QString>

#include <string>

class QWidget;

namespace display {

// The title written into every picture that can hold one.
inline constexpr const char* kPictureTitle = "Horoscope picture";

// The whole command: false without an image (no dialog), false after the box
// "Error writing picture file." (with the path and the reason) when the chosen file could not be written
// (a path longer than Linux takes; an empty image; a write that failed), true after a write and when
// cancelled. The dialog starts in `folder` (empty: the presenter's choice);
// the chosen type decides the format, and a name without an extension gets
// the type's (convertedFilePath).
bool savePictureAs(QWidget* owner, const QImage* image, const std::string& folder = {});

// Writes the image with the encoder of the MIME type ("image/bmp",
// "image/jpeg" at the given quality, "image/gif", "image/png"); false when
// the image is empty, the type is unknown or the write failed, `reason`
// (when given) then saying why (the system's text of a failed write). Every
// format replaces the file by the rule of every writer (replaceFileContents
// in foundation/atomicfile.h).
bool writePictureFile(const QString& path, const char* mimeType, int quality, const QImage& image,
                      std::string* reason = nullptr);

// The GIF file of an image: GIF89a with the comment, undithered, every colour
// one of the image's own: all of them when it has at most 256; else its most
// used colours and, among the rest, those that lie farthest apart, every
// other pixel in the nearest of them. Empty on failure.
QByteArray encodeGif(const QImage& image, const char* comment);

}  // namespace display

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <QImageReader>
#include <QPainter>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "display/picture.h"
#include "display/tests/printertestsupport.h"
#include "foundation/tests/filesizelimit.h"
#include "foundation/tests/otheruser.h"
#include "platform/filedialogs.h"
#include "platform/msgbox.h"

using namespace display;
namespace fs = std::filesystem;

namespace {

// A chart-like picture: flat fills and an antialiased circle.
QImage samplePicture(bool antialiased) {
  QImage image(160, 120, QImage::Format_RGB32);
  image.fill(QColor(255, 255, 255));
  QPainter painter(&image);
  painter.fillRect(10, 10, 50, 40, QColor(200, 30, 30));
  painter.fillRect(70, 10, 50, 40, QColor(20, 120, 220));
  painter.setRenderHint(QPainter::Antialiasing, antialiased);
  painter.setPen(QPen(QColor(0, 90, 0), 3));
  painter.drawEllipse(QPointF(80, 80), 30, 25);
  return image;
}

std::string headOf(const std::string& file, size_t n) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes(n, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(n));
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

class PictureTest : public ::testing::Test {
 protected:
  void SetUp() override { printertest::ensureApplication(); }

  // Runs the command with the dialog answering path and the filter.
  bool save(const std::string& path, int filterIndex, const QImage* image) {
    dialogs_.queueChosen({path}, filterIndex);
    return savePictureAs(nullptr, image);
  }
  // The box's first line as it stands; the path and the reason follow.
  bool errorShown() const {
    return !boxes_.messages().empty() &&
           boxes_.messages().back().text.rfind("Error writing picture file.\n", 0) == 0 &&
           boxes_.messages().back().caption == "Error" && boxes_.messages().back().icon == msgbox::exclamation;
  }

  printertest::TempFolder folder_;
  filedialogs::RecordingFileDialogs dialogs_;
  filedialogs::ScopedFileDialogs scopedDialogs_{dialogs_};
  msgbox::MessageRecorder boxes_;
  msgbox::ScopedPresenter scopedBoxes_{boxes_};
  QImage picture_ = samplePicture(true);
};

TEST_F(PictureTest, TheDialogIsTheFourFormatFilter) {
  ASSERT_TRUE(savePictureAs(nullptr, &picture_));  // cancelled: true, nothing written
  ASSERT_EQ(dialogs_.requests().size(), 1u);
  const filedialogs::FileDialogRequest& r = dialogs_.requests()[0];
  EXPECT_EQ(r.kind, filedialogs::Kind::Save);
  EXPECT_EQ(r.filter,
            "(bmp files *.bmp)|*.bmp|(jpeg files *.jpg)|*.jpg|(gif files *.gif)|*.gif|(png files *.png)|*.png");
  EXPECT_EQ(r.filterIndex, 1);
  EXPECT_EQ(r.fileName, "Image");
  EXPECT_EQ(r.flags, filedialogs::kOverwritePrompt | filedialogs::kHideReadOnly | filedialogs::kPathMustExist);
  EXPECT_TRUE(boxes_.messages().empty());

  EXPECT_FALSE(savePictureAs(nullptr, nullptr));  // no picture: no dialog
  EXPECT_EQ(dialogs_.requests().size(), 1u);
}

// The chosen type decides the format; a name without an extension gets the
// type's, a name with one keeps it.
TEST_F(PictureTest, TheChosenTypeDecidesTheFormat) {
  fs::create_directory(folder_.dir() / "charts.2026");
  struct Case {
    std::string chosen;
    int filter;
    std::string written;
    std::string magic;
  } cases[] = {
      {"wheel", 4, "wheel.png", "\x89PNG"},
      {"x.png", 1, "x.png", "BM"},
      {"wheel.jpg", 1, "wheel.jpg", "BM"},
      {"wheel.JPG", 2, "wheel.JPG", "\xFF\xD8\xFF"},
      {"wheel.jpeg", 2, "wheel.jpeg", "\xFF\xD8\xFF"},
      {"wheel.tif", 4, "wheel.tif", "\x89PNG"},
      {"charts.2026/wheel", 3, "charts.2026/wheel.gif", "GIF89a"},
      {"charts.2026/bare", 1, "charts.2026/bare.bmp", "BM"},
  };
  for (const Case& c : cases) {
    boxes_.clear();
    EXPECT_TRUE(save(folder_.path(c.chosen), c.filter, &picture_)) << c.chosen;
    EXPECT_TRUE(boxes_.messages().empty()) << c.chosen;
    EXPECT_EQ(headOf(folder_.path(c.written), c.magic.size()), c.magic) << c.chosen;
  }
  // Only the written files and the folder: no temporary file left.
  int entries = 0;
  for (const auto& e : fs::recursive_directory_iterator(folder_.dir())) entries += e.is_regular_file();
  EXPECT_EQ(entries, 8);
  // The dialog starts in the folder it is given.
  ASSERT_TRUE(savePictureAs(nullptr, &picture_, folder_.dir().string()));
  EXPECT_EQ(dialogs_.requests().back().initialDirectory, folder_.dir().string());
  EXPECT_EQ(dialogs_.requests().back().defaultExtension, "bmp");
}

TEST_F(PictureTest, PngAndJpegCarryTheTitle) {
  for (const auto& [name, filter] : {std::pair{"t.png", 4}, std::pair{"t.jpg", 2}}) {
    ASSERT_TRUE(save(folder_.path(name), filter, &picture_));
    QImageReader reader(QString::fromStdString(folder_.path(name)));
    const QString text = reader.text("Title") + reader.text("Description");
    const QImage back = reader.read();
    ASSERT_FALSE(back.isNull()) << name;
    EXPECT_TRUE(text.contains("Horoscope picture")) << name << ": " << text.toStdString();
  }
  // JPEG at quality 100: the flat fill comes back within a few levels.
  const QImage jpeg(QString::fromStdString(folder_.path("t.jpg")));
  const QColor fill = jpeg.pixelColor(30, 30);
  EXPECT_NEAR(fill.red(), 200, 4);
  EXPECT_NEAR(fill.green(), 30, 4);
}

TEST_F(PictureTest, GifDecodesWithGiflibInAtMost256Colours) {
  // A gradient of far more than 256 colours goes through the dithered cube.
  QImage gradient(256, 64, QImage::Format_RGB32);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 256; ++x) gradient.setPixel(x, y, qRgb(x, (x * 3 + y * 4) % 256, 255 - x));
  // An antialiased drawing with 300 more colours: beyond 256, reduced.
  QImage crowded = samplePicture(true);
  for (int i = 0; i < 300; ++i) crowded.setPixel(i % 160, 110 + i / 160, qRgb(i % 256, 255 - i % 256, 77));
  // Mean error per channel (0..255) of the reduction to the most used colours.
  const double kReducedBound = 20.0;

  int index = 0;
  for (const QImage& image : {samplePicture(false), samplePicture(true), crowded, gradient}) {
    const std::string file = folder_.path("p" + std::to_string(index++) + ".gif");
    ASSERT_TRUE(writePictureFile(QString::fromStdString(file), "image/gif", 100, image));
    int error = 0;
    GifFileType* gif = DGifOpenFileName(file.c_str(), &error);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    ASSERT_EQ(gif->ImageCount, 1);
    EXPECT_EQ(gif->SWidth, image.width());
    EXPECT_EQ(gif->SHeight, image.height());
    const ColorMapObject* map = gif->SColorMap;
    ASSERT_NE(map, nullptr);
    EXPECT_LE(map->ColorCount, 256);
    std::string comment;
    for (int e = 0; e < gif->ExtensionBlockCount; ++e)
      if (gif->ExtensionBlocks[e].Function == COMMENT_EXT_FUNC_CODE)
        comment.append(reinterpret_cast<const char*>(gif->ExtensionBlocks[e].Bytes), gif->ExtensionBlocks[e].ByteCount);
    const SavedImage& frame = gif->SavedImages[0];
    for (int e = 0; e < frame.ExtensionBlockCount; ++e)
      if (frame.ExtensionBlocks[e].Function == COMMENT_EXT_FUNC_CODE)
        comment.append(reinterpret_cast<const char*>(frame.ExtensionBlocks[e].Bytes), frame.ExtensionBlocks[e].ByteCount);
    EXPECT_EQ(comment, "Horoscope picture");

    std::set<QRgb> source, written;
    double sumError = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const GifColorType c = map->Colors[frame.RasterBits[y * image.width() + x]];
        const QRgb want = image.pixel(x, y);
        source.insert(want);
        written.insert(qRgb(c.Red, c.Green, c.Blue));
        sumError += std::abs(c.Red - qRed(want)) + std::abs(c.Green - qGreen(want)) + std::abs(c.Blue - qBlue(want));
      }
    }
    const double mean = sumError / (3.0 * image.width() * image.height());
    for (const QRgb colour : written) EXPECT_TRUE(source.count(colour)) << file << ": a colour of its own";
    if (source.size() <= 256) {
      EXPECT_EQ(mean, 0.0) << file << ": at most 256 colours are kept exactly";
    } else {
      EXPECT_LT(mean, kReducedBound) << file;
      RecordProperty("reducedMeanError", std::to_string(mean));
    }
    DGifCloseFile(gif, &error);
  }
}

TEST_F(PictureTest, AFailedWriteShowsTheBoxAndLeavesNoFile) {
  // A folder nobody may create files in, and an empty picture over an old file.
  EXPECT_FALSE(save("/proc/wheel.png", 4, &picture_));
  EXPECT_TRUE(errorShown());
  EXPECT_FALSE(fs::exists("/proc/wheel.png"));

  const std::string old = folder_.path("old.png");
  std::ofstream(old) << "old bytes";
  boxes_.clear();
  const QImage empty;
  EXPECT_FALSE(save(old, 4, &empty));
  EXPECT_TRUE(errorShown());
  EXPECT_EQ(headOf(old, 100), "old bytes");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_.dir()), fs::directory_iterator()), 1);
}

// A picture file made read-only for everyone is not replaced in any format,
// by root either: the box, and the file as it was.
TEST_F(PictureTest, AReadOnlyFileIsNotReplacedInAnyFormat) {
  const char* const names[] = {"w.bmp", "w.jpg", "w.gif", "w.png"};
  for (int filter = 1; filter <= 4; ++filter) {
    SCOPED_TRACE(names[filter - 1]);
    const std::string old = folder_.path(names[filter - 1]);
    std::ofstream(old) << "old bytes";
    fs::permissions(old, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    boxes_.clear();
    EXPECT_FALSE(save(old, filter, &picture_));
    ASSERT_EQ(boxes_.messages().size(), 1u);
    EXPECT_EQ(boxes_.messages()[0].text, "Error writing picture file.\n" + old + "\nPermission denied");
    EXPECT_EQ(headOf(old, 100), "old bytes");
    EXPECT_EQ(fs::status(old).permissions(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_.dir()), fs::directory_iterator()), 4);
}

// Every format follows the one rule of every writer: as an ordinary user,
// another user's 0666 file is refused and stays that user's; as root, a
// user's file keeps its owner; through a link the file it names is written
// and the link stays.
TEST_F(PictureTest, EveryFormatFollowsTheOneRule) {
  const struct {
    const char* name;
    const char* mimeType;
    int filter;
  } formats[] = {{"p.bmp", "image/bmp", 1}, {"p.jpg", "image/jpeg", 2}, {"p.gif", "image/gif", 3},
                 {"p.png", "image/png", 4}};
  fs::create_directory(folder_.dir() / "real");
  for (const auto& f : formats) {
    SCOPED_TRACE(f.name);
    const std::string real = folder_.path(std::string("real/") + f.name), link = folder_.path(f.name);
    std::ofstream(real) << "old bytes";
    fs::create_symlink(real, link);
    boxes_.clear();
    EXPECT_TRUE(save(link, f.filter, &picture_));
    EXPECT_TRUE(boxes_.messages().empty());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_NE(headOf(real, 100), "old bytes");
  }
  if (::geteuid() != 0) GTEST_SKIP() << "only root can try the files of another user";
  ASSERT_EQ(::chown(folder_.dir().c_str(), kNobody, kNobody), 0);
  for (const auto& f : formats) {
    const std::string roots = folder_.path(std::string("root-") + f.name);
    std::ofstream(roots) << "old bytes";
    ASSERT_EQ(::chmod(roots.c_str(), 0666), 0);
    const std::string users = folder_.path(std::string("user-") + f.name);
    std::ofstream(users) << "old bytes";
    ASSERT_EQ(::chown(users.c_str(), kNobody, kNobody), 0);
  }
  const std::string failed = asNobody([&] {
    std::string out;
    for (const auto& f : formats) {
      std::string reason;
      const QString roots = QString::fromStdString(folder_.path(std::string("root-") + f.name));
      if (writePictureFile(roots, f.mimeType, 100, picture_, &reason) || reason != "Operation not permitted")
        out += std::string(f.name) + ": " + reason + "\n";
    }
    return out;
  });
  EXPECT_EQ(failed, "");
  for (const auto& f : formats) {
    SCOPED_TRACE(f.name);
    const std::string roots = folder_.path(std::string("root-") + f.name);
    EXPECT_EQ(headOf(roots, 100), "old bytes");
    EXPECT_EQ(fs::status(roots).permissions(), fs::perms(0666));
    struct stat st {};
    ASSERT_EQ(::stat(roots.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    const std::string users = folder_.path(std::string("user-") + f.name);
    EXPECT_TRUE(writePictureFile(QString::fromStdString(users), f.mimeType, 100, picture_));
    ASSERT_EQ(::stat(users.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_NE(headOf(users, 100), "old bytes");
  }
}

// A picture saved in a shared folder every user may write (1777, as /tmp)
// over a link another user made there is refused in every format with the
// reason, and the root-only file the link names is left as it was.
TEST_F(PictureTest, NoFormatFollowsAnotherUsersLinkInASharedFolder) {
  SKIP_UNLESS_ROOT();
  const fs::path secret = folder_.dir() / "secret", shared = folder_.dir() / "shared";
  fs::create_directory(secret);
  fs::create_directory(shared);
  ASSERT_EQ(::chmod(secret.c_str(), 0700), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  const std::string kept = (secret / "kept.png").string();
  std::ofstream(kept) << "root only";
  const char* const names[] = {"w.bmp", "w.jpg", "w.gif", "w.png"};
  for (int filter = 1; filter <= 4; ++filter) {
    SCOPED_TRACE(names[filter - 1]);
    const fs::path link = shared / names[filter - 1];
    fs::create_symlink(kept, link);
    ASSERT_EQ(::lchown(link.c_str(), kNobody, kNobody), 0);
    boxes_.clear();
    EXPECT_FALSE(save(link.string(), filter, &picture_));
    ASSERT_EQ(boxes_.messages().size(), 1u);
    EXPECT_EQ(boxes_.messages()[0].text, "Error writing picture file.\n" + link.string() + "\nPermission denied");
    EXPECT_TRUE(fs::is_symlink(link));
  }
  EXPECT_EQ(headOf(kept, 100), "root only");
  EXPECT_EQ(std::distance(fs::directory_iterator(secret), fs::directory_iterator()), 1);
}

// A picture is saved at any path Linux takes, past the old 259 bytes too; a
// name longer than a folder takes, or a path longer than any Linux takes,
// gives the box with the path and the reason, and nothing is written.
TEST_F(PictureTest, APictureIsSavedAtEveryPathLinuxTakes) {
  const std::string tooLong = folder_.pathPastTheLongest();
  const struct Case {
    std::string path;
    int filter;
    const char* magic;  // empty: refused
  } cases[] = {
      {folder_.longPath(275, ".png"), 4, "\x89PNG"},
      {folder_.longPath(1000, ".bmp"), 1, "BM"},
      {folder_.path(std::string(300, 'n') + ".png"), 4, ""},
      {tooLong + "/wheel.png", 4, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.size());
    boxes_.clear();
    EXPECT_EQ(save(c.path, c.filter, &picture_), *c.magic != 0);
    EXPECT_EQ(dialogs_.requests().back().maxPathLength, PATH_MAX - 1);
    if (*c.magic) {
      EXPECT_TRUE(boxes_.messages().empty());
      EXPECT_EQ(headOf(c.path, std::strlen(c.magic)), c.magic);
    } else {
      ASSERT_EQ(boxes_.messages().size(), 1u);
      EXPECT_EQ(boxes_.messages()[0].text, "Error writing picture file.\n" + c.path + "\nFile name too long");
    }
  }
  size_t files = 0;
  for (const auto& e : fs::recursive_directory_iterator(folder_.dir())) files += e.is_regular_file();
  EXPECT_EQ(files, 2u);
}

// A FIFO with a reader, and a device node of its own (root only), are never
// replaced by a picture, in any format: the box says why.
TEST_F(PictureTest, WhatIsNotARegularFileIsRefused) {
  std::vector<std::pair<std::string, mode_t>> nodes = {{"fifo", S_IFIFO | 0600}};
  if (::geteuid() == 0) nodes.push_back({"null", S_IFCHR | 0666});
  const char* const extensions[] = {".bmp", ".jpg", ".gif", ".png"};  // in the filter's order
  size_t made = 0;
  for (const auto& [name, mode] : nodes) {
    for (int filter = 1; filter <= 4; ++filter) {
      const std::string node = folder_.path(name + extensions[filter - 1]);
      SCOPED_TRACE(node);
      ASSERT_EQ(::mknod(node.c_str(), mode, makedev(1, 3)), 0);
      ++made;
      const int reader = S_ISFIFO(mode) ? ::open(node.c_str(), O_RDONLY | O_NONBLOCK) : -1;
      boxes_.clear();
      EXPECT_FALSE(save(node, filter, &picture_));
      ASSERT_EQ(boxes_.messages().size(), 1u);
      EXPECT_EQ(boxes_.messages()[0].text, "Error writing picture file.\n" + node + "\nnot a regular file");
      struct stat st {};
      ASSERT_EQ(::lstat(node.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & S_IFMT, mode & S_IFMT);
      if (reader >= 0) ::close(reader);
    }
  }
  EXPECT_EQ(static_cast<size_t>(std::distance(fs::directory_iterator(folder_.dir()), fs::directory_iterator())),
            made);
}

// The box names the file and why, under its first line, for each way a
// picture is written.
TEST_F(PictureTest, TheFailureBoxNamesTheFileAndTheReason) {
  const std::string old = folder_.path("old.png");
  std::ofstream(old) << "old bytes";
  const QImage empty;
  const struct {
    const char* chosen;
    int filter;
    const QImage* image;
    unsigned limit;  // a file-size limit while writing; 0: none
    std::string path, reason;
  } cases[] = {
      {"missing/wheel.png", 4, &picture_, 0, folder_.path("missing/wheel.png"), "No such file or directory"},
      {"missing/wheel.gif", 3, &picture_, 0, folder_.path("missing/wheel.gif"), "No such file or directory"},
      {"full.bmp", 1, &picture_, 64, folder_.path("full.bmp"), "File too large"},
      {"full.gif", 3, &picture_, 64, folder_.path("full.gif"), "File too large"},
      {"old.png", 4, &empty, 0, old, "the picture is empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    boxes_.clear();
    bool saved = true;
    if (c.limit) {
      ScopedFileSizeLimit limit(c.limit);
      saved = save(folder_.path(c.chosen), c.filter, c.image);
    } else {
      saved = save(folder_.path(c.chosen), c.filter, c.image);
    }
    EXPECT_FALSE(saved);
    ASSERT_EQ(boxes_.messages().size(), 1u);
    EXPECT_EQ(boxes_.messages()[0].text, "Error writing picture file.\n" + c.path + "\n" + c.reason);
    EXPECT_EQ(boxes_.messages()[0].caption, "Error");
  }
  EXPECT_EQ(headOf(old, 100), "old bytes");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_.dir()), fs::directory_iterator()), 1);
}

}  // namespace

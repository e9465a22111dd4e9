// Shared libraries loaded at run time. A library file is looked at before the
// loader maps it: the loader opens whatever the path names and waits on a FIFO
// for ever, and it maps the parts the file's headers name, so a file cut short
// stops the program with SIGBUS at the first touch of a missing page. The
// loader's own reasons are kept as Windows-1252 text (foundation/outsidetext.h).
#include "platform/dynlib.h"

#include <dlfcn.h>
#include <elf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/outsidetext.h"
#include "foundation/wholefile.h"
#include "foundation/windows1252.h"

namespace {
thread_local std::string gLastError;

void remember(const char* what) { gLastError = what ? what : ""; }

// Keeps the loader's reason for the failed call just made on `path` (none
// for a call on a handle). The loader words it, in the thread's language,
// when dlerror is called: it is asked for inside an OutsideMessagesScope. A
// path at its start, as the loader begins its own refusals, is shown as
// every path is, the rest converted as an outside text.
void rememberLoaderError(const char* path) {
  const outsidetext::OutsideMessagesScope english;
  const char* said = dlerror();
  std::string_view text = said ? said : "";
  std::string shown;
  if (path && text.starts_with(std::string(path) + ": ")) {
    shown = windows1252::fromPath(path) + ": ";
    text.remove_prefix(std::strlen(path) + 2);
  }
  gLastError = shown + outsidetext::toWindows1252(text);
}

// Reads `size` bytes at `offset`; false when the file holds fewer.
bool readAt(int fd, uint64_t offset, void* out, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t got = ::pread(fd, static_cast<char*>(out) + done, size - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

// The end of `count` entries of `entrySize` bytes from `offset`; beyond any
// file when that overflows.
uint64_t tableEnd(uint64_t offset, uint64_t count, uint64_t entrySize) {
  if (entrySize != 0 && count > (UINT64_MAX - offset) / entrySize) return UINT64_MAX;
  return offset + count * entrySize;
}

std::string cutShortText(uint64_t needed, uint64_t held) {
  return "the file is cut short: its headers describe " + std::to_string(needed) + " bytes and it holds " +
         std::to_string(held);
}

// The byte order this machine's loader takes.
constexpr unsigned char kOwnByteOrder =
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;

std::string byteOrderReason(unsigned char order) {
  const char* own = kOwnByteOrder == ELFDATA2LSB ? "little-endian" : "big-endian";
  if (order != ELFDATA2LSB && order != ELFDATA2MSB)
    return std::string("an ELF file of no known byte order: this machine loads ") + own + " libraries only";
  return std::string("a ") + (order == ELFDATA2LSB ? "little-endian" : "big-endian") +
         " library: this machine loads " + own + " libraries only";
}

// Why the file at `path` must not be handed to the loader; empty when it
// may. Only a regular file is taken. An ELF file of the other byte order is
// refused as such (its headers read in this machine's order mean nothing).
// A file of this machine's ELF class must hold its program header table and
// every loadable segment it names: those are what the loader maps. The
// section table is not loaded, so a file cut after its last segment loads.
// Anything else the loader reads rather than maps, and refuses itself.
std::string unloadableReason(const char* path) {
  std::string reason;
  const int fd = openFileToRead(path, &reason);
  if (fd < 0) return reason;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    reason = outsidetext::systemReason(errno);
    ::close(fd);
    return reason;
  }
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  Elf64_Ehdr header{};
  if (!readAt(fd, 0, &header, EI_NIDENT) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
    ::close(fd);
    return {};
  }
  if (header.e_ident[EI_DATA] != kOwnByteOrder) {
    ::close(fd);
    return byteOrderReason(header.e_ident[EI_DATA]);
  }
  if (header.e_ident[EI_CLASS] != ELFCLASS64 || !readAt(fd, 0, &header, sizeof header)) {
    ::close(fd);
    return {};
  }
  uint64_t needed = sizeof header;
  auto cover = [&](uint64_t end) {
    if (end > needed) needed = end;
  };
  const uint64_t programEnd = tableEnd(header.e_phoff, header.e_phnum, header.e_phentsize);
  cover(programEnd);
  if (programEnd <= size && header.e_phentsize >= sizeof(Elf64_Phdr)) {
    for (uint16_t i = 0; i < header.e_phnum; ++i) {
      Elf64_Phdr segment{};
      if (!readAt(fd, header.e_phoff + uint64_t{i} * header.e_phentsize, &segment, sizeof segment)) break;
      if (segment.p_type == PT_LOAD) cover(tableEnd(segment.p_offset, 1, segment.p_filesz));
    }
  }
  ::close(fd);
  return needed > size ? cutShortText(needed, size) : std::string();
}

// Loads the library at `path`, after looking at the file itself when the
// path locates it (it holds a '/'); a bare name is left to the loader's search.
DynamicLibraryHandle load(const char* path, int flags) {
  if (std::strchr(path, '/')) {
    const std::string refused = unloadableReason(path);
    if (!refused.empty()) {
      // Worded as the loader words its own refusals: the path, then why.
      remember((windows1252::fromPath(path) + ": " + refused).c_str());
      return nullptr;
    }
  }
  void* library = dlopen(path, flags);
  if (library)
    remember(nullptr);
  else
    rememberLoaderError(path);
  return library;
}
}  // namespace

DynamicLibraryHandle openDynamicLibrary(const char* path) {
  if (!path || path[0] != '/') {
    remember("not an absolute path");
    return nullptr;
  }
  return load(path, RTLD_NOW | RTLD_LOCAL);
}

DynamicLibraryHandle openNamedDynamicLibrary(const char* nameOrPath, bool keepMapped) {
  if (!nameOrPath || !nameOrPath[0]) {
    remember("no library name");
    return nullptr;
  }
  if (nameOrPath[0] != '/' && std::strchr(nameOrPath, '/')) {
    remember("a relative path names no library");
    return nullptr;
  }
  return load(nameOrPath, RTLD_NOW | RTLD_LOCAL | (keepMapped ? RTLD_NODELETE : 0));
}

void* dynamicLibrarySymbol(DynamicLibraryHandle library, const char* name) {
  if (!library || !name) return nullptr;
  dlerror();
  void* address = dlsym(library, name);
  if (address)
    remember(nullptr);
  else
    rememberLoaderError(nullptr);
  return address;
}

bool closeDynamicLibrary(DynamicLibraryHandle library) {
  if (!library) return false;
  const bool closed = dlclose(library) == 0;
  if (closed)
    remember(nullptr);
  else
    rememberLoaderError(nullptr);
  return closed;
}

std::string dynamicLibraryError() { return gLastError; }

bool DynamicLibrary::open(const char* path) {
  close();
  handle_ = openDynamicLibrary(path);
  return handle_ != nullptr;
}

void DynamicLibrary::close() {
  if (handle_) closeDynamicLibrary(handle_);
  handle_ = nullptr;
}

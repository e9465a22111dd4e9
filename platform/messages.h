// The two boxes that report a failure of the system itself.
#pragma once

#include <string>

#include "platform/msgbox.h"

// When errno is 0: nothing, false. Otherwise shows the system's message for
// errno (in the user's language when Windows-1252 can write it, else in
// English) in a task-modal error box without owner, captioned "GetLastError" and,
// when context is not null, ": " and the context (the object or call that
// failed; the caption is cut to 199 characters); then errno becomes 0. True.
bool showLastError(const char* context);

// The same box for a failure whose reason comes as a text rather than in errno
// (the dynamic loader's): the reason under "GetLastError" and, when context is
// not null, ": " and the context; an empty reason shows "unknown error".
void showLoaderError(const char* context, const std::string& reason);

// The file-picker service's error code for a selection that did not fit.
inline constexpr unsigned kFileDialogBufferTooSmall = 0x3003;

// After a file dialog failed with the given error code: an information box
// without a caption of its own, owned by owner: string 3532 for a selection
// that did not fit, else string 3533. Returns the box's answer.
msgbox::Answer reportFileDialogError(WindowHandle owner, unsigned dialogError);

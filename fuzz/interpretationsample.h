// The interpretation text of the fuzz targets: a few passages with anchors,
// titles and comments, as a user writes them. The seed writer indexes it for
// the index target, which reads it through the indexes it is given.
#pragma once

inline constexpr const char kInterpretationSample[] =
    "Interpretation texts of the planets.\r\n"
    "<a name=Sun>The Sun</a>\r\n"
    "The Sun shows the will. <!-- a note <!-- nested --> for later -->Its house tells where.\r\n"
    "<a name=\"Moon\">The Moon</a>\r\n"
    "The Moon shows the feelings.<!-- unfinished\r\n"
    "<a name=Mercury>Mercury</a>\r\n"
    "Mercury: thought and speech.\r\n";

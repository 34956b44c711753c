#pragma once

#include <QString>

#include <sndfile.h>

// libsndfile, loaded the first time a sound other than the original wave is
// encoded: the original wave, and every other command, need neither it nor
// the six codec libraries it brings, which cost a render a few milliseconds.
struct SndfileApi
{
    decltype(&::sf_open_virtual) open_virtual;
    decltype(&::sf_command) command;
    decltype(&::sf_set_string) set_string;
    decltype(&::sf_writef_short) writef_short;
    decltype(&::sf_writef_float) writef_float;
    decltype(&::sf_close) close;
    decltype(&::sf_strerror) strerror;
};

// The library's functions; nullptr, with a French reason, when it cannot be loaded.
const SndfileApi* sndfileApi(QString* error);

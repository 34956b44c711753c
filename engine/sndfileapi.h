#pragma once

#include <QString>

#include <ogg/ogg.h>
#include <opus.h>
#include <sndfile.h>

// The encoder libraries, each loaded the first time a sound needs it: the
// original wave, and every other command, need none of them, and loading
// them costs a render a few milliseconds.

// libsndfile: FLAC, Ogg Vorbis and the 48 kHz wave.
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

// LAME, for MP3: libsndfile gives no say over the encoder's quality, which
// sets most of its time. The few functions used, with LAME's own C types
// (lame_t is opaque; the mode and flags are ints).
struct LameApi
{
    using Handle = struct lame_global_struct*;
    Handle (*init)();
    int (*set_in_samplerate)(Handle, int);
    int (*set_out_samplerate)(Handle, int);
    int (*set_num_channels)(Handle, int);
    int (*set_mode)(Handle, int);
    int (*set_quality)(Handle, int);
    int (*set_VBR)(Handle, int);
    int (*set_VBR_q)(Handle, int);
    int (*set_VBR_max_bitrate_kbps)(Handle, int);
    int (*set_write_id3tag_automatic)(Handle, int);
    int (*set_bWriteVbrTag)(Handle, int);
    int (*init_params)(Handle);
    void (*id3tag_init)(Handle);
    void (*id3tag_v2_only)(Handle);
    int (*id3tag_set_textinfo_utf16)(Handle, const char*, const unsigned short*);
    size_t (*get_id3v2_tag)(Handle, unsigned char*, size_t);
    int (*encode_buffer)(Handle, const short*, const short*, int, unsigned char*, int);
    int (*encode_flush)(Handle, unsigned char*, int);
    size_t (*get_lametag_frame)(Handle, unsigned char*, size_t);
    int (*close)(Handle);

    static constexpr int kMono = 3;
    static constexpr int kVbrMtrh = 4;
};
const LameApi* lameApi(QString* error);

// libopus and libogg, for Opus: libsndfile keeps the encoder at its slowest
// setting.
struct OpusApi
{
    decltype(&::opus_encoder_create) encoder_create;
    decltype(&::opus_encoder_ctl) encoder_ctl;
    decltype(&::opus_encode) encode;
    decltype(&::opus_encoder_destroy) encoder_destroy;
    decltype(&::ogg_stream_init) stream_init;
    decltype(&::ogg_stream_packetin) stream_packetin;
    decltype(&::ogg_stream_pageout) stream_pageout;
    decltype(&::ogg_stream_flush) stream_flush;
    decltype(&::ogg_stream_clear) stream_clear;
};
const OpusApi* opusApi(QString* error);

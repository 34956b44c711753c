/*
 * Turns the encoder libraries into tables of function pointers at run time. Each public accessor
 * holds one static result, filled by its loader on the first call: the library is opened, the
 * symbols of its table are looked up, and a failure at either step leaves a French message.
 * loaded() then turns that result into a pointer to the table, or into null and the message. Later
 * calls reuse the first outcome, success or failure, so a package installed meanwhile goes
 * unnoticed until the program restarts.
 */
#include "engine/sndfileapi.h"

#include <QLibrary>

#include <type_traits>

namespace {

// An empty error is the mark of success and all that loaded() tests, so a loader that fails must
// set it. After a failure api may be partly filled.
template <typename Api> struct Loaded
{
    Api api{};
    QString error;
};

// Resolves the functions of one library, kept loaded for the life of the
// process; false when one is missing.
class Library
{
public:
    // The version is part of the name looked for: on Linux, "sndfile" with 1 asks for
    // libsndfile.so.1.
    Library(const char* name, int version) : m_library(QString::fromLatin1(name), version) {}
    bool load() { return m_library.load(); }
    template <typename F> bool resolve(F& f, const char* symbol)
    {
        // F is deduced from the field passed in, so the type declared for that field must match
        // the library's function.
        f = reinterpret_cast<F>(m_library.resolve(symbol));
        return f != nullptr;
    }

private:
    // Destroying a QLibrary does not unload the library, so the loaders can keep this object as a
    // local and still return pointers into it.
    QLibrary m_library;
};

QString missingMessage(const char* library, const char* package)
{
    return QStringLiteral("La bibliothèque %1, qui encode ce format, est introuvable : "
                          "installez le paquet %2.")
        .arg(QLatin1String(library), QLatin1String(package));
}

QString tooOldMessage(const char* library)
{
    return QStringLiteral("La bibliothèque %1 installée est trop ancienne pour encoder ce format.")
        .arg(QLatin1String(library));
}

Loaded<SndfileApi> loadSndfile()
{
    Loaded<SndfileApi> l;
    Library library("sndfile", 1);
    if (!library.load()) {
        l.error = missingMessage("libsndfile", "libsndfile1");
        return l;
    }
    SndfileApi& a = l.api;
    // The chain stops at the first missing symbol, leaving the later pointers null.
    if (!(library.resolve(a.open_virtual, "sf_open_virtual") &&
          library.resolve(a.command, "sf_command") &&
          library.resolve(a.set_string, "sf_set_string") &&
          library.resolve(a.writef_short, "sf_writef_short") &&
          library.resolve(a.writef_float, "sf_writef_float") &&
          library.resolve(a.close, "sf_close") && library.resolve(a.strerror, "sf_strerror")))
        l.error = tooOldMessage("libsndfile");
    return l;
}

Loaded<LameApi> loadLame()
{
    Loaded<LameApi> l;
    Library library("mp3lame", 0);
    if (!library.load()) {
        l.error = missingMessage("libmp3lame", "libmp3lame0");
        return l;
    }
    LameApi& a = l.api;
    // A function added to LameApi needs its line here too: without one its pointer stays null from
    // api{} and no error is set.
    if (!(library.resolve(a.init, "lame_init") &&
          library.resolve(a.set_in_samplerate, "lame_set_in_samplerate") &&
          library.resolve(a.set_out_samplerate, "lame_set_out_samplerate") &&
          library.resolve(a.set_num_channels, "lame_set_num_channels") &&
          library.resolve(a.set_mode, "lame_set_mode") &&
          library.resolve(a.set_quality, "lame_set_quality") &&
          library.resolve(a.set_VBR, "lame_set_VBR") &&
          library.resolve(a.set_VBR_q, "lame_set_VBR_q") &&
          library.resolve(a.set_VBR_max_bitrate_kbps, "lame_set_VBR_max_bitrate_kbps") &&
          library.resolve(a.set_write_id3tag_automatic, "lame_set_write_id3tag_automatic") &&
          library.resolve(a.set_bWriteVbrTag, "lame_set_bWriteVbrTag") &&
          library.resolve(a.init_params, "lame_init_params") &&
          library.resolve(a.id3tag_init, "id3tag_init") &&
          library.resolve(a.id3tag_v2_only, "id3tag_v2_only") &&
          library.resolve(a.id3tag_set_textinfo_utf16, "id3tag_set_textinfo_utf16") &&
          library.resolve(a.get_id3v2_tag, "lame_get_id3v2_tag") &&
          library.resolve(a.encode_buffer, "lame_encode_buffer") &&
          library.resolve(a.encode_flush, "lame_encode_flush") &&
          library.resolve(a.get_lametag_frame, "lame_get_lametag_frame") &&
          library.resolve(a.close, "lame_close")))
        l.error = tooOldMessage("libmp3lame");
    return l;
}

Loaded<OpusApi> loadOpus()
{
    Loaded<OpusApi> l;
    // Opus needs two libraries, and both are opened before any symbol is looked up, so that each
    // absence names its own package.
    Library opus("opus", 0);
    Library ogg("ogg", 0);
    if (!opus.load()) {
        l.error = missingMessage("libopus", "libopus0");
        return l;
    }
    if (!ogg.load()) {
        l.error = missingMessage("libogg", "libogg0");
        return l;
    }
    OpusApi& a = l.api;
    if (!(opus.resolve(a.encoder_create, "opus_encoder_create") &&
          opus.resolve(a.encoder_ctl, "opus_encoder_ctl") && opus.resolve(a.encode, "opus_encode") &&
          opus.resolve(a.encoder_destroy, "opus_encoder_destroy") &&
          ogg.resolve(a.stream_init, "ogg_stream_init") &&
          ogg.resolve(a.stream_packetin, "ogg_stream_packetin") &&
          ogg.resolve(a.stream_pageout, "ogg_stream_pageout") &&
          ogg.resolve(a.stream_flush, "ogg_stream_flush") &&
          ogg.resolve(a.stream_clear, "ogg_stream_clear")))
        l.error = tooOldMessage("libopus");
    return l;
}

template <typename Api> const Api* loaded(const Loaded<Api>& l, QString* error)
{
    // On success *error is left untouched; callers must judge by the returned pointer.
    if (!l.error.isEmpty()) {
        if (error)
            *error = l.error;
        return nullptr;
    }
    return &l.api;
}

} // namespace

const SndfileApi* sndfileApi(QString* error)
{
    // A local static is initialised once, even with several threads calling, and the pointer
    // handed out stays valid until the program exits.
    static const Loaded<SndfileApi> l = loadSndfile();
    return loaded(l, error);
}

const LameApi* lameApi(QString* error)
{
    static const Loaded<LameApi> l = loadLame();
    return loaded(l, error);
}

const OpusApi* opusApi(QString* error)
{
    static const Loaded<OpusApi> l = loadOpus();
    return loaded(l, error);
}

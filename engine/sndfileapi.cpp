#include "engine/sndfileapi.h"

#include <QLibrary>

#include <type_traits>

namespace {

struct Loaded
{
    SndfileApi api{};
    QString error;
};

Loaded load()
{
    Loaded l;
    QLibrary library(QStringLiteral("sndfile"), 1);
    if (!library.load()) {
        l.error = QStringLiteral("La bibliothèque libsndfile, qui encode ce format, est "
                                 "introuvable : installez le paquet libsndfile1.");
        return l;
    }
    // Kept loaded for the life of the process.
    const auto resolve = [&](auto& f, const char* name) {
        f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(library.resolve(name));
        return f != nullptr;
    };
    SndfileApi& a = l.api;
    if (!(resolve(a.open_virtual, "sf_open_virtual") && resolve(a.command, "sf_command") &&
          resolve(a.set_string, "sf_set_string") && resolve(a.writef_short, "sf_writef_short") &&
          resolve(a.writef_float, "sf_writef_float") && resolve(a.close, "sf_close") &&
          resolve(a.strerror, "sf_strerror")))
        l.error = QStringLiteral("La bibliothèque libsndfile installée est trop ancienne pour "
                                 "encoder ce format.");
    return l;
}

} // namespace

const SndfileApi* sndfileApi(QString* error)
{
    static const Loaded loaded = load();
    if (!loaded.error.isEmpty()) {
        if (error)
            *error = loaded.error;
        return nullptr;
    }
    return &loaded.api;
}

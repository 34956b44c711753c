// tavelin-fenetre: the window, started by `tavelin` (app/main.cpp).
#include "engine/io/audiodevice.h"
#include "app/commandline.h"
#include "engine/io/serialport.h"
#include "engine/io/soundserver.h"
#include "engine/safefile.h"
#include "engine/settingsstore.h"
#include "exercises/randomsource.h"
#include "shell/appfolder.h"
#include "ui/common/mainpf.h"
#include "ui/common/qtspeech.h"
#include "ui/window/qtdialogs.h"
#include "app/startup.h"
#include "shell/appstate.h"
#include "app/wiring.h"
#include "ui/correction/grading.h"
#include "worddb/database.h"

#include "ui/common/accessibility.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

void loadFrenchTranslations(QApplication& app)
{
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    auto* qt = new QTranslator(&app);
    if (qt->load(QLocale(QLocale::French), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(qt);
    // The multimedia layer's own messages too.
    auto* multimedia = new QTranslator(&app);
    if (multimedia->load(QLocale(QLocale::French), QStringLiteral("qtmultimedia"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(multimedia);
}

QString noSoundServerText()
{
    return QStringLiteral(
        "Aucun serveur de son n'est joignable\u00A0: le programme continue sans son. Démarrez "
        "celui de votre session de bureau (PipeWire\u00A0: «\u00A0systemctl --user start "
        "pipewire-pulse\u00A0», ou PulseAudio\u00A0: «\u00A0pulseaudio --start\u00A0»), en tant "
        "que l'utilisateur de la session et non en tant que root, puis relancez Tavelin.");
}

} // namespace

int main(int argc, char* argv[])
{
    QString appdir;
    if (const std::optional<int> status = runCommandLine(commandArguments(argc, argv), &appdir))
        return *status;

    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Tavelin"));
    app.setApplicationVersion(QStringLiteral(TAVELIN_VERSION));
    app.setWindowIcon(QIcon::fromTheme(QStringLiteral("tavelin")));
    loadFrenchTranslations(app);
    ui::AccessibleNaming::install();

    QString error;
    const QString folder = programFolder(appdir, &error);
    if (folder.isEmpty() ||
        !validateDatabaseFile(ProgramPaths::forFolder(folder).DatabaseFile, &error)) {
        std::fputs(QStringLiteral("tavelin : %1\n").arg(error).toLocal8Bit().constData(), stderr);
        QMessageBox::critical(nullptr, QStringLiteral("Tavelin"), error);
        return 1;
    }


    // What a killed render or sound build left under a temporary name.
    for (const char* sub : {"", "db", "doc", "import", "qrm", "tmp", "wav", "textes"})
        removeStaleTemporaries(QDir(folder).filePath(QLatin1String(sub)));

    SettingsStore store;
    QtDialogs dialogs;
    SerialKeyingPort portcom;
    MainServices services;
    services.paths = ProgramPaths::forFolders(folder, programDataFolder(appdir, folder));
    services.store = &store;
    services.dialogs = &dialogs;
    services.random = &programRandom();
    services.portcom = &portcom;
    services.makeDevice = [](QObject* parent) -> WaveDevice* { return new AudioWaveDevice(parent); };
    ui::QtSpeech speech;
    services.speech = &speech;

    MainPF window(services);
    dialogs.setParent(&window);
    const Handlers handlers = wireHandlers(window);
    // A server that accepts the connection but does not answer: the window
    // comes up without sound, says so once, and the sound comes when it answers.
    // The sound is reported once: a server that does not answer, or none at all.
    bool soundSaid = false;
    QObject::connect(&SoundServer::instance(), &SoundServer::slow, &window, [&window, &soundSaid] {
        soundSaid = true;
        const QString text = QStringLiteral("Le serveur de son ne répond pas : le programme "
                                            "continue sans son, qui viendra dès qu'il répondra.");
        std::fprintf(stderr, "tavelin : %s\n", text.toLocal8Bit().constData());
        window.dialogs.message(text);
    });
    // No sound server at all: said with how to start one.
    for (WaveDevice* device : {window.playerDevice, window.qrm1, window.qrm2, window.qrm3})
        if (auto* audio = qobject_cast<AudioWaveDevice*>(device))
            QObject::connect(audio, &AudioWaveDevice::serverMissing, &window, [&window, &soundSaid] {
                if (std::exchange(soundSaid, true))
                    return;
                const QString text = noSoundServerText();
                std::fprintf(stderr, "tavelin : %s\n", text.toLocal8Bit().constData());
                window.dialogs.message(text);
            }, Qt::QueuedConnection);
    if (!handlers.startup->Form_Load())
        return 1;
    handlers.grading->resumeWaiting();
    const int status = app.exec();
    handlers.grading->settleAtQuit();
    // The process ends at once, as "Quitter" says: every setting is on disk,
    // and tearing down the sound server's connection at exit can abort.
    store.sync();
    std::fflush(stdout);
    std::_Exit(status);
}

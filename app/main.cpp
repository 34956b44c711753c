#include "engine/io/audiodevice.h"
#include "app/rendercli.h"
#include "engine/io/serialport.h"
#include "engine/io/soundserver.h"
#include "engine/settings.h"
#include "exercises/randomsource.h"
#include "shell/appfolder.h"
#include "shell/ui/mainpf.h"
#include "shell/ui/qtdialogs.h"
#include "app/startup.h"
#include "shell/appstate.h"
#include "app/wiring.h"
#include "correction/notercli.h"
#include "worddb/database.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTextStream>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>

namespace {

QString usage()
{
    return QStringLiteral(
               "Tavelin %1 — entraînement à la lecture au son de la télégraphie (CW).\n"
               "\n"
               "Utilisation :\n"
               "  tavelin [--appdir DOSSIER]     lance le programme\n"
               "  tavelin --render FICHIER.wav [options]\n"
               "                                 écrit un exercice en Morse dans un fichier son\n"
               "  tavelin --noter ENVOYE.txt COPIE.txt [--limite N]\n"
               "                                 note une copie tapée dans un fichier : erreurs par\n"
               "                                 partie, texte marqué, verdict (code de sortie 0 si\n"
               "                                 admis, 1 si ajourné, 2 si les fichiers sont illisibles)\n"
               "  tavelin --help                 affiche cette aide\n"
               "  tavelin --version              affiche la version\n"
               "\n"
               "Dossier du programme (db, doc, import, qrm, tmp, wav, textes) : l'option\n"
               "--appdir, sinon la variable TAVELIN_HOME, sinon le dossier de l'exécutable\n"
               "s'il contient db/, sinon ~/.local/share/tavelin, rempli au premier lancement.\n"
               "\n")
               .arg(QStringLiteral(TAVELIN_VERSION)) +
           renderUsage();
}

void print(FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

QStringList arguments(int argc, char* argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

void loadFrenchTranslations(QApplication& app)
{
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    auto* qt = new QTranslator(&app);
    if (qt->load(QLocale(QLocale::French), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(qt);
}

} // namespace

int main(int argc, char* argv[])
{
    const QStringList args = arguments(argc, argv);
    if (args.contains(QStringLiteral("--render"))) {
        QCoreApplication app(argc, argv);
        return renderCommand(args);
    }
    if (const qsizetype noter = args.indexOf(QStringLiteral("--noter")); noter >= 0) {
        QCoreApplication app(argc, argv);
        QTextStream out(stdout);
        QTextStream err(stderr);
        return markingCommand(args.mid(noter + 1), out, err);
    }
    QString appdir;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            print(stdout, usage());
            return 0;
        }
        if (a == QLatin1String("--version")) {
            print(stdout, QStringLiteral("Tavelin %1\n").arg(QStringLiteral(TAVELIN_VERSION)));
            return 0;
        }
        if (a == QLatin1String("--appdir") && i + 1 < args.size()) {
            appdir = args[++i];
        } else if (a.startsWith(QLatin1String("--appdir="))) {
            appdir = a.mid(9);
        } else {
            print(stderr, QStringLiteral("tavelin : option inconnue « %1 » (voir tavelin --help)\n")
                              .arg(a));
            return 2;
        }
    }

    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Tavelin"));
    app.setApplicationVersion(QStringLiteral(TAVELIN_VERSION));
    app.setWindowIcon(QIcon::fromTheme(QStringLiteral("tavelin")));
    loadFrenchTranslations(app);

    const QString exeDir = QCoreApplication::applicationDirPath();
    AppFolderSources sources;
    sources.option = appdir;
    sources.environment = qEnvironmentVariable("TAVELIN_HOME");
    sources.executableDir = exeDir;
    sources.userDir =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/tavelin";
    const QString relocated = QDir(exeDir + "/../share/tavelin").absolutePath();
    sources.installedDir =
        QFileInfo(relocated + "/db").isDir() ? relocated : QStringLiteral(TAVELIN_INSTALLED_DATADIR);
    QString error;
    const QString folder = resolveAppFolder(sources, &error);
    if (folder.isEmpty() ||
        !validateDatabaseFile(ProgramPaths::forFolder(folder).DatabaseFile, &error)) {
        print(stderr, QStringLiteral("tavelin : %1\n").arg(error));
        QMessageBox::critical(nullptr, QStringLiteral("Tavelin"), error);
        return 1;
    }


    SettingsStore store;
    QtDialogs dialogs;
    SerialKeyingPort portcom;
    MainServices services;
    services.paths = ProgramPaths::forFolder(folder);
    services.store = &store;
    services.dialogs = &dialogs;
    services.random = &programRandom();
    services.portcom = &portcom;
    services.makeDevice = [](QObject* parent) -> WaveDevice* { return new AudioWaveDevice(parent); };

    MainPF window(services);
    dialogs.setParent(&window);
    const Handlers handlers = wireHandlers(window);
    // A server that accepts the connection but does not answer: the window
    // comes up without sound, says so once, and the sound comes when it answers.
    QObject::connect(&SoundServer::instance(), &SoundServer::slow, &window, [&window] {
        const QString text = QStringLiteral("Le serveur de son ne répond pas : le programme "
                                            "continue sans son, qui viendra dès qu'il répondra.");
        print(stderr, QStringLiteral("tavelin : %1\n").arg(text));
        window.dialogs.message(text);
    });
    if (!handlers.startup->Form_Load())
        return 1;
    const int status = app.exec();
    // The process ends at once, as "Quitter" says: every setting is on disk,
    // and tearing down the sound server's connection at exit can abort.
    store.sync();
    std::fflush(stdout);
    std::_Exit(status);
}

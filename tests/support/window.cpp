/*
 * Builds a main window on a temporary program folder, so that a test can change words and settings
 * without touching the shipped files. The constructor copies the code table, swaps its word table
 * for the requested ones, and joins the window to the fakes and its handlers. Start-up runs only
 * in load(), which leaves room to store settings or prepare the fakes first.
 */
#include "support/window.h"

#include "app/startup.h"
#include "shell/appstate.h"
#include "app/wiring.h"
#include "worddb/boundview.h"
#include "worddb/database.h"

#include <QDir>
#include <QFile>

TestWindow::TestWindow(const QList<std::pair<QString, QStringList>>& tables)
{
    for (const char* sub : {"db", "doc", "import", "qrm", "tmp", "wav", "textes"})
        QDir(dir.path()).mkpath(QString::fromLatin1(sub));
    paths = ProgramPaths::forFolder(dir.path());
    // The shipped code table, with only the word tables the test asks for.
    QFile::copy(QStringLiteral(TAVELIN_APPDIR "/db/tvmot.db"), paths.DatabaseFile);
    // The copy takes over the permissions of its source, so a read-only source would make the
    // writes below fail.
    QFile(paths.DatabaseFile).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile::copy(QStringLiteral(TAVELIN_APPDIR "/doc/tvmenu.htm"), paths.HelpPage);
    {
        // The inner block ends this object's life before the window is built on the same file.
        Database db;
        QString error;
        db.open(paths.DatabaseFile, &error);
        db.dropTable(QStringLiteral("mot"), &error);
        for (const auto& [name, words] : tables) {
            db.createWordTable(name, &error);
            for (const QString& word : words) {
                QString sql = word;
                // Doubling keeps a quote inside the SQL literal: l'eau goes in as l''eau.
                sql.replace('\'', "''");
                db.execute(QStringLiteral("insert into \"%1\" (mot) values ('%2')").arg(name, sql),
                           &error);
            }
        }
    }
    store = std::make_unique<SettingsStore>(dir.filePath("Tavelin.conf"));
    MainServices services;
    services.paths = paths;
    services.store = store.get();
    services.dialogs = &dialogs;
    services.random = &random;
    services.portcom = &port;
    services.speech = &speech;
    services.makeDevice = [](QObject* parent) -> WaveDevice* { return new FakeDevice(parent); };
    // The services point at members declared before w, which are therefore destroyed after it.
    w = std::make_unique<MainPF>(services);
    handlers = wireHandlers(*w);
}

TestWindow::~TestWindow() = default;

bool TestWindow::load()
{
    if (!handlers.startup->Form_Load())
        return false;
    // The view is filled from the event loop; most tests read the window as
    // it stands once the view is filled.
    while (w->currentView->isFilling())
        w->currentView->finishFilling();
    return true;
}

FakeDevice* TestWindow::device(const QString& name) const
{
    return w->findChild<FakeDevice*>(name);
}

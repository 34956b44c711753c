/*
 * Triggers the exercise menu's entries on a window backed by a small SQLite word database, and
 * checks the text, the stored settings, the messages and the sound preparations that result.
 * init() makes a temporary folder and a settings store, then makeWindow() builds the database, the
 * window and the handlers and fills the boxes the form would offer. The sound hook adds the
 * exercise text to prepared instead of making a sound. The dialogs and that list outlive a test,
 * so init() clears them, and cleanup() removes the window before its store and folder are
 * replaced.
 */
#include "ui/exercises/exercisehandlers.h"
#include "ui/engine/settingsform.h"
#include "exercises/options.h"
#include "exercises/progression.h"
#include "exercises/randomsource.h"
#include "exercises/words.h"

#include "engine/settingsstore.h"
#include "ui/common/exercisetextbox.h"
#include "ui/common/mainpf.h"
#include "shell/appstate.h"
#include "worddb/boundview.h"
#include "worddb/sqlquote.h"
#include "ui/worddb/wordtables.h"

#include "support/fakedialogs.h"
#include "support/window.h"
#include "support/fakes.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// A modal box keeps events running while it is open: here for `openMs`.
class ModalDialogs : public FakeDialogs
{
public:
    void message(const QString& text, const QString& title) override
    {
        // The message is recorded before the wait, so a second one raised while the box is open is
        // added after it and shows up in the list.
        FakeDialogs::message(text, title);
        if (openMs > 0)
            QTest::qWait(openMs);
    }
    // Zero makes the box return at once; init() puts it back to zero before each test.
    int openMs = 0;
};

// A QVERIFY that fails here leaves this function alone; the caller goes on with an incomplete
// table.
void createTable(QSqlDatabase& db, const QString& name, const QStringList& words)
{
    QSqlQuery q(db);
    // A table name cannot be bound to a placeholder, so it is quoted into the statement, while the
    // words are bound as values.
    QVERIFY(q.exec(QString("create table %1 (mot TEXT)").arg(quoteIdentifier(name))));
    QVERIFY(q.prepare(QString("insert into %1 (mot) values (?)").arg(quoteIdentifier(name))));
    for (const QString& w : words) {
        q.addBindValue(w);
        QVERIFY(q.exec());
    }
}

// Two words have accents and one a hyphen, so a text drawn with folding differs from one drawn
// without; the other three read the same both ways.
const QStringList kMot = {"été", "mate", "noël-x", "salut", "the"};
// The same words as a pattern, as they appear once folded: accents are dropped and the hyphen
// becomes a slash, noël-x giving noel/x.
const QString kFolded = "(ete|mate|noel/x|salut|the)";

} // namespace

class TestExerciseHandlers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void countBox_data();
    void countBox();
    void reinforcedAndProgressionBoxes();
    void menusAndSound_data();
    void menusAndSound();
    void examRestoresState();
    void examWithoutWords();
    void wordsFromEmptyView();
    void progressionWords();
    void watchdogAbandons();

private:
    void makeWindow(const QStringList& motWords);
    QStringList wordsOf(const QString& text) const;

    // Members are destroyed in reverse order, so the window goes before the random source, port,
    // dialogs and store it points to. Keep w declared after them.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<SettingsStore> settingsStore;
    ModalDialogs dialogs;
    FakePort port;
    RandomSource random;
    std::unique_ptr<MainPF> w;
    ExerciseHandlers* h = nullptr;
    QStringList prepared; // the exercise text at every sound preparation
};

void TestExerciseHandlers::makeWindow(const QStringList& motWords)
{
    const QString dbFile = dir->filePath("tvmot.db");
    {
        // The inner block makes db go out of scope before removeDatabase(); Qt warns that the
        // connection is still in use if a copy of it is left.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fixture");
        db.setDatabaseName(dbFile);
        QVERIFY(db.open());
        createTable(db, "mot", motWords);
        // Two of these words begin with a, so the filter 'a*' keeps a part of this table and not
        // the whole.
        createTable(db, "autre", {"abc", "alpha", "zèbre"});
        db.close();
    }
    QSqlDatabase::removeDatabase("fixture");

    MainServices services;
    services.paths = ProgramPaths::forFolder(dir->path());
    // The services are passed as plain pointers into this object, so they have to outlive the
    // window.
    services.store = settingsStore.get();
    services.dialogs = &dialogs;
    services.random = &random;
    services.portcom = &port;
    services.makeDevice = [](QObject* parent) -> WaveDevice* { return new FakeDevice(parent); };
    w = std::make_unique<MainPF>(services);
    ui::SettingsForm::addTo(*w);
    w->actions.tables = new WordTables(*w);
    h = new ExerciseHandlers(*w);
    // Replaces the real preparation, which lets the tests count the calls and see the text each
    // one was given.
    h->prepareSound = [this] { prepared << w->EXO->text(); };

    w->nbgroup->addItems(exercises::countChoices());
    w->PROGRESS->addItems(exercises::progressionEntries());
    controlOf<QComboBox>(*w, "REQ")->addItems({"mot like '*'", "mot like 'a*'"});
    controlOf<QComboBox>(*w, "TABLES")->addItems({"mot", "autre"});
    w->PROGRESS->setEditText(exercises::progressionEntries().first());
    // With the shortest and longest length both at 5, the generated groups have exactly five
    // characters, which the {5} in the expected patterns relies on.
    for (QComboBox* box : {controlOf<QComboBox>(*w, "GRMIN"), controlOf<QComboBox>(*w, "GRMAX")}) {
        box->addItems(exercises::lengthChoices());
        box->setCurrentText("5");
    }
    w->currentView->setDatabase(dbFile);
}

void TestExerciseHandlers::init()
{
    dir = std::make_unique<QTemporaryDir>();
    // The store's file lies in the folder made just above, so the folder has to come first.
    settingsStore = std::make_unique<SettingsStore>(dir->filePath("settings.ini"));
    dialogs.messages.clear();
    dialogs.openMs = 0;
    prepared.clear();
    makeWindow(kMot);
    // The tests look up the stored settings under this name, so it must be set before a box is
    // edited.
    w->state.currentUser = "élève";
}

void TestExerciseHandlers::cleanup()
{
    // The window holds a pointer to the store that the next init() replaces, so it cannot be left
    // alive until then.
    w.reset();
}

// Generated texts end with a space; skipping empty parts keeps that from counting as one more
// word.
QStringList TestExerciseHandlers::wordsOf(const QString& text) const
{
    return text.split(' ', Qt::SkipEmptyParts);
}

void TestExerciseHandlers::countBox_data()
{
    // What the box keeps when the text is replaced as a whole (pasted) and when
    // it is typed key by key: a clamped value is selected, so the next key
    // replaces it.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("whole");
    QTest::addColumn<QString>("keyed");
    QTest::newRow("zero") << "0"
                          << "1"
                          << "1";
    // Key by key, a becomes a selected 1, which b replaces and which is clamped to 1 again, and so
    // does c.
    QTest::newRow("word") << "abc"
                          << "1"
                          << "1";
    // Pasted whole, -5 is below the range and becomes 1. Typed, the minus sign alone becomes a
    // selected 1, and the 5 then replaces it.
    QTest::newRow("negative") << "-5"
                              << "1"
                              << "5";
    // 1 and 15 are in range and stay; the last key makes 150, which is brought down to 102.
    QTest::newRow("too many") << "150"
                              << "102"
                              << "102";
    // This text is left in the box as it is; how many items it stands for is decided by
    // itemCount() when the exercise is made.
    QTest::newRow("exponent") << "1e9"
                              << "1e9"
                              << "1e9";
    QTest::newRow("in range") << "12"
                              << "12"
                              << "12";
    QTest::newRow("emptied then typed") << "\b24"
                                        << ""
                                        << "24";
}

void TestExerciseHandlers::countBox()
{
    QFETCH(QString, typed);
    QFETCH(QString, whole);
    QFETCH(QString, keyed);
    // An empty value here means that the row has no pasted variant.
    if (!whole.isEmpty()) {
        w->nbgroup->setEditText(typed);
        QCOMPARE(w->nbgroup->currentText(), whole);
        QCOMPARE(settingsStore->get("élève", "nbgroup"), whole);
    }

    w->nbgroup->setEditText("7");
    // With the old 7 selected, the first key replaces it and nothing of it mixes with what is
    // typed.
    w->nbgroup->lineEdit()->selectAll();
    for (const QChar c : typed) {
        if (c == u'⌫')
            QTest::keyClick(w->nbgroup->lineEdit(), Qt::Key_Backspace);
        else
            QTest::keyClicks(w->nbgroup->lineEdit(), QString(c));
    }
    QCOMPARE(w->nbgroup->currentText(), keyed);
    QCOMPARE(settingsStore->get("élève", "nbgroup"), keyed);
    const QString kept = keyed;

    // A list choice is stored as it is.
    w->nbgroup->setCurrentIndex(2);
    // Overwrites what the change of index may have stored, so that the 18 checked below can come
    // from the activated signal alone.
    settingsStore->save("élève", "nbgroup", "x");
    Q_EMIT w->nbgroup->activated(2);
    QCOMPARE(settingsStore->get("élève", "nbgroup"), QString("18"));

    // The callsigns read the box once and make that many items.
    w->nbgroup->setEditText(kept);
    h->entry("indicatifs")->trigger();
    // The expected number is asked of itemCount() so that this check follows the same reading of
    // the box, odd texts included.
    QCOMPARE(wordsOf(w->EXO->text()).size(), exercises::itemCount(kept));
}

void TestExerciseHandlers::reinforcedAndProgressionBoxes()
{
    // The box itself is trimmed, not just the value read from it.
    w->renfor->setText("  k ");
    QCOMPARE(w->renfor->text(), QString("k"));

    // Choosing an entry stores it at once; every keystroke stores the edit.
    w->PROGRESS->setCurrentIndex(2);
    // Setting the index from code does not emit activated, which Qt keeps for a choice made by the
    // user.
    Q_EMIT w->PROGRESS->activated(2);
    QCOMPARE(settingsStore->get("élève", "progress"), QString("egmz0ahtr1"));
    // Moves the cursor to the end without selecting, so the n is added to the entry and does not
    // replace it.
    w->PROGRESS->lineEdit()->end(false);
    QTest::keyClicks(w->PROGRESS->lineEdit(), "n");
    QCOMPARE(settingsStore->get("élève", "progress"), QString("egmz0ahtr1n"));
    w->PROGRESS->setEditText("");
    // The fallback "absent" would come back if the key were missing, so this shows that an emptied
    // box is stored as an empty text.
    QCOMPARE(settingsStore->get("élève", "progress", "absent"), QString());
}

void TestExerciseHandlers::menusAndSound_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("shape"); // the whole text after the entry, from "abc dé"
    QTest::addColumn<bool>("prepares");
    QTest::newRow("Lettres") << "G36lettres"
                             << "([A-Z]{5} ){6}" << false;
    QTest::newRow("Chiffres") << "G36chiffres"
                              << "([0-9]{5} ){6}" << true;
    QTest::newRow("Ponctuations") << "G12ponctuations"
                                  << "([.,?/+'<*]{5} ){6}" << true;
    QTest::newRow("Mélangés") << "G36Mélangés"
                              << "(\\S{5} ){6}" << true;
    // The exam's 30 and 6 groups are its own; the count of 6 in the box has no part in them.
    QTest::newRow("Examen (30+6)") << "G36EXAMEN"
                                   << "([A-Z]{5} ){30}([0-9]{5} ){6}" << true;
    QTest::newRow("Indicatifs") << "indicatifs"
                                << "([A-Z0-9]{5}(/P|/M|/MM)? ){6}" << true;
    // This entry and the next draw from the same words; this one keeps their accents and hyphen,
    // the next folds them.
    QTest::newRow("Tous") << "MaleatoiresAcc"
                          << "((été|mate|noël-x|salut|the) ){6}" << true;
    QTest::newRow("Sans accents") << "Maleatoires"
                                  << "(" + kFolded + " ){6}" << true;
    // From here on the entries rework the text already there. Grouping drops the space of "abc dé"
    // and closes the five characters left with a space.
    QTest::newRow("groupes") << "textengroupe"
                             << "abcdé " << false;
    QTest::newRow("accents") << "racc"
                             << "abc de" << false;
    QTest::newRow("inverser") << "inversion"
                              << "éd cba" << false;
    // A space is put after each character, the space included, which gives three in a row between
    // c and d.
    QTest::newRow("espaces") << "doubleespace"
                             << "a b c   d é " << false;
}

void TestExerciseHandlers::menusAndSound()
{
    QFETCH(QString, entry);
    QFETCH(QString, shape);
    QFETCH(bool, prepares);
    // The entries that draw words take them from this view, so it is filled for all the rows.
    w->currentView->setRecordSource(wordTableQuery("mot"));
    QVERIFY(w->currentView->refresh());
    w->nbgroup->setEditText("6");
    w->EXO->setText("abc dé");
    auto* action = w->findChild<QAction*>(entry);
    QVERIFY(action);
    action->trigger();
    // The pattern is tied to both ends, so a generated text must have replaced "abc dé" and not
    // followed it.
    QVERIFY2(QRegularExpression("^" + shape + "$").match(w->EXO->text()).hasMatch(),
             qPrintable(w->EXO->text()));
    // One preparation at most, and of the finished text; a preparation made too early would hold
    // something else.
    QCOMPARE(prepared, prepares ? QStringList{w->EXO->text()} : QStringList{});
    QVERIFY(dialogs.messages.isEmpty());
}

void TestExerciseHandlers::examRestoresState()
{
    // Another table, filtered, the append mode on, the user's own count.
    controlOf<QComboBox>(*w, "TABLES")->setCurrentText("autre");
    w->state.currentTable = "autre";
    controlOf<QComboBox>(*w, "REQ")->setCurrentIndex(1);
    w->currentView->setRecordSource(filteredWordTableQuery("autre", "mot like 'a*'"),
                              BoundView::UserFilter);
    QVERIFY(w->currentView->refresh());
    w->ajout->setChecked(true);
    w->nbgroup->setEditText("12");
    w->EXO->setText("ancien texte");
    w->PROGRESS->setEditText(exercises::progressionEntries().first());

    h->entry("EXAMENCOMPLET")->trigger();

    QVERIFY(dialogs.messages.isEmpty());
    const QString text = w->EXO->text();
    // Letters and digits come first, then an empty line and 23 folded words in runs of 5, 6, 6 and
    // 6, with a four-digit number after the first run and a comma, a question mark and a full stop
    // after the others.
    const QRegularExpression layout(QString("^([A-Z]{5} ){30}([0-9]{5} ){6}\\r\\n\\r\\n (%1 ){5} "
                                            "[0-9]{4} (%1 ){6}, (%1 ){6}\\? (%1 ){6}\\.$")
                                        .arg(kFolded));
    QVERIFY2(layout.match(text).hasMatch(), qPrintable(text));
    // The append mode is switched off, and the pattern, tied to the start, shows that the old text
    // is gone.
    QVERIFY(!w->ajout->isChecked());
    // The exam moves to the table "mot" without a filter and stays there; it does not go back to
    // "autre".
    QCOMPARE(controlOf<QComboBox>(*w, "TABLES")->currentText(), QString("mot"));
    QCOMPARE(w->state.currentTable, QString("mot"));
    QCOMPARE(controlOf<QComboBox>(*w, "REQ")->currentIndex(), 0);
    QCOMPARE(controlOf<QComboBox>(*w, "REQ")->currentText(), QString("mot like '*'"));
    QCOMPARE(w->currentView->recordCount(), int(kMot.size()));
    QCOMPARE(w->currentView->recordSource(), wordTableQuery("mot"));
    // The exam draws runs of several sizes, yet the user's own count must be found again both in
    // the box and in the store.
    QCOMPARE(w->nbgroup->currentText(), QString("12"));
    QCOMPARE(settingsStore->get("élève", "nbgroup"), QString("12"));
    // The last preparation is of the finished text.
    QVERIFY(!prepared.isEmpty());
    QCOMPARE(prepared.last(), text);
    // The current-word label shows the last word drawn, as the table holds it.
    QVERIFY(kMot.contains(w->currentWord->text()));
}

void TestExerciseHandlers::examWithoutWords()
{
    // The window from init() goes before its folder is replaced; makeWindow() then builds a
    // database whose table "mot" exists but is empty.
    w.reset();
    dir = std::make_unique<QTemporaryDir>();
    makeWindow({});
    w->ajout->setChecked(true);
    w->EXO->setText("ancien texte");
    h->entry("EXAMENCOMPLET")->trigger();
    QCOMPARE(dialogs.messages, QStringList{exercises::kNoWordsMessage});
    // The text survives an exam that cannot be made, although the append mode has been switched
    // off.
    QCOMPARE(w->EXO->text(), QString("ancien texte"));
    QVERIFY(!w->ajout->isChecked());
    QVERIFY(prepared.isEmpty());
}

void TestExerciseHandlers::wordsFromEmptyView()
{
    // The table has five words, but the filter lets none through: it is the view that must not be
    // empty, not the table.
    w->currentView->setRecordSource(filteredWordTableQuery("mot", "mot like 'zz*'"),
                              BoundView::UserFilter);
    QVERIFY(w->currentView->refresh());
    QCOMPARE(w->currentView->recordCount(), 0);
    w->EXO->setText("gardé");
    for (QAction* a : {h->entry("Maleatoires"), h->entry("MaleatoiresAcc"), h->entry("motprogression")}) {
        // Cleared for each entry, so that exactly one message can be asked of every one of them.
        dialogs.messages.clear();
        a->trigger();
        QCOMPARE(dialogs.messages, QStringList{exercises::kNoWordsMessage});
        QCOMPARE(w->EXO->text(), QString("gardé"));
    }
    QVERIFY(prepared.isEmpty());
}

void TestExerciseHandlers::progressionWords()
{
    w->currentView->setRecordSource(wordTableQuery("mot"));
    QVERIFY(w->currentView->refresh());
    w->PROGRESS->setEditText("egmz0ahtr1");
    w->nbgroup->setEditText("30");
    h->entry("motprogression")->trigger();
    const QStringList got = wordsOf(w->EXO->text());
    QCOMPARE(got.size(), 30);
    // Only these two words are spelled entirely with the chosen characters. The word salut needs
    // s, l and u, noël-x needs n, and été is left out because é is not among them.
    for (const QString& word : got)
        QVERIFY2(word == "the" || word == "mate", qPrintable(word));
    QCOMPARE(w->currentWord->text(), got.last());
    // A watchdog left running after a finished search would report a failure later on.
    QVERIFY(!w->searchWatchdog->isActive());
    QVERIFY(dialogs.messages.isEmpty());
    QCOMPARE(prepared, QStringList{w->EXO->text()});
}

void TestExerciseHandlers::watchdogAbandons()
{
    // Every word fails on its first character. The box stays open longer than
    // the watchdog's period: it must not expire again behind it.
    w->currentView->setRecordSource(wordTableQuery("mot"));
    QVERIFY(w->currentView->refresh());
    // The box will stay open for 150 ms, more than three of these 40 ms periods, so a timer still
    // running would expire again in the meantime.
    w->searchWatchdog->setInterval(40);
    dialogs.openMs = 150;
    // No word of the table contains a 0, so the search can end only by being abandoned.
    w->PROGRESS->setEditText("0");
    w->ajout->setChecked(true);
    w->EXO->setText("abc");
    QElapsedTimer clock;
    clock.start();
    h->entry("motprogression")->trigger();
    // A wide limit, there to catch a search that goes on far beyond the watchdog's period.
    QVERIFY(clock.elapsed() < 5000);
    // Exactly one message: a second would mean that the watchdog expired again while the box was
    // open.
    QCOMPARE(dialogs.messages, QStringList{exercises::kWatchdogMessage});
    // The append mode had already added its separating space before the search, and it stays
    // although no word follows.
    QCOMPARE(w->EXO->text(), QString("abc "));
    QVERIFY(!w->searchWatchdog->isActive());
    QVERIFY(!h->searching());
    // The sound is prepared all the same.
    QCOMPARE(prepared, QStringList{"abc "});
}

QTEST_MAIN(TestExerciseHandlers)
#include "tst_exercisehandlers.moc"

#include "correction/history.h"
#include "ui/common/exercisetextbox.h"
#include "ui/common/mainpf.h"
#include "ui/correction/copysheet.h"
#include "ui/correction/grading.h"
#include "ui/exercises/exercisehandlers.h"

#include "support/window.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QMenu>
#include <QtTest>

// The "Exercices" menu as the program documents it, built from the table of
// exercise kinds, and the kind a marked copy records.
class TestExerciseKinds : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Every entry in its place: "" for an entry of the menu itself, else its
    // submenu's objectName; a submenu's own row has the caption of the submenu.
    void menuLayout()
    {
        TestWindow t;
        struct Row
        {
            const char* submenu;
            const char* name;
            const char* caption;
            QKeySequence shortcut;
        };
        const Row expected[] = {
            {"", "EXAMENCOMPLET", "Examen Blanc", QKeySequence(Qt::CTRL | Qt::Key_G)},
            // The exam mode's entry, beside the mock exam whose text it sends.
            {"", "passerexamen", "Passer l'examen…", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E)},
            {"", "groupes", "&Groupes", {}},
            {"groupes", "G36EXAMEN", "Examen (30+6)", QKeySequence(Qt::CTRL | Qt::Key_H)},
            {"groupes", "G36lettres", "Lettres", QKeySequence(Qt::CTRL | Qt::Key_I)},
            {"groupes", "G36chiffres", "Chiffres", QKeySequence(Qt::CTRL | Qt::Key_J)},
            {"groupes", "G12ponctuations", "Ponctuations", QKeySequence(Qt::CTRL | Qt::Key_K)},
            {"groupes", "G36Mélangés", "Mélangés", QKeySequence(Qt::CTRL | Qt::Key_L)},
            {"", "Mots", "&Mots", {}},
            {"Mots", "motprogression", "Avec caractères de la progression",
             QKeySequence(Qt::CTRL | Qt::Key_M)},
            {"Mots", "Maleatoires", "Sans accents", QKeySequence(Qt::CTRL | Qt::Key_N)},
            {"Mots", "MaleatoiresAcc", "Tous", QKeySequence(Qt::CTRL | Qt::Key_O)},
            {"", "indicatifs", "Indicatifs", QKeySequence(Qt::CTRL | Qt::Key_P)},
            // The exam mode's simulated contact, after the callsigns.
            {"", "qsosimule", "QSO simulé", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Q)},
            {"", "ajout", "Ajoute / n'ajoute pas au texte présent",
             QKeySequence(Qt::CTRL | Qt::Key_F12)},
            {"", "motenboucle", "Mot diffusé en boucle", QKeySequence(Qt::Key_F12)},
            {"", "motclavier", "Mots au clavier", QKeySequence(Qt::Key_F11)},
            // The sending practice's window.
            {"", "manipulationEntry", "Manipulation…", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M)},
            // The drills, after a separator, last.
            {"", "reconnaissance", "Reconnaissance instantanée",
             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R)},
            {"", "courseindicatifs", "Course aux indicatifs",
             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I)},
            {"", "copiedetete", "Copie de tête", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T)},
        };
        // The menu walked depth first, submenus in place.
        QList<Row> shown;
        QList<QByteArray> keep;
        const std::function<void(QMenu*, const char*)> walk = [&](QMenu* menu, const char* under) {
            for (QAction* a : menu->actions()) {
                if (a->isSeparator())
                    continue;
                QObject* named = a->menu() ? static_cast<QObject*>(a->menu()) : a;
                keep << named->objectName().toUtf8() << a->text().toUtf8();
                shown << Row{under, keep[keep.size() - 2].constData(), keep.last().constData(),
                             a->shortcut()};
                if (a->menu())
                    walk(a->menu(), a->menu()->objectName().toUtf8().constData() == QByteArray("groupes")
                                        ? "groupes"
                                        : "Mots");
            }
        };
        walk(t.w->Exercices, "");
        QCOMPARE(shown.size(), qsizetype(std::size(expected)));
        for (qsizetype i = 0; i < shown.size(); ++i) {
            const Row& e = expected[i];
            const Row& s = shown[i];
            QCOMPARE(QString::fromUtf8(s.submenu), QString::fromUtf8(e.submenu));
            QCOMPARE(QString::fromUtf8(s.name), QString::fromUtf8(e.name));
            QCOMPARE(QString::fromUtf8(s.caption), QString::fromUtf8(e.caption));
            QCOMPARE(s.shortcut, e.shortcut);
            // The documented name finds the control (the exam mode's entries are not ones).
            if (qstrcmp(e.name, "passerexamen") != 0 && qstrcmp(e.name, "qsosimule") != 0 &&
                qstrcmp(e.name, "manipulationEntry") != 0)
                QVERIFY2(t.w->control(e.name), e.name);
        }
    }

    // The id a copy marked by "Noter ma copie" records: the exercise that
    // made the text, each with its own; a text file is one kind.
    void recordedKind_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("caption");
        QTest::newRow("no exercise yet") << "" << "exercice" << "Exercice";
        QTest::newRow("Examen Blanc") << "EXAMENCOMPLET" << "examen-blanc" << "Examen Blanc";
        QTest::newRow("Examen (30+6)") << "G36EXAMEN" << "groupes-examen" << "Examen (30+6)";
        QTest::newRow("Lettres") << "G36lettres" << "lettres" << "Lettres";
        QTest::newRow("Mélangés") << "G36Mélangés" << "melanges" << "Mélangés";
        QTest::newRow("Sans accents") << "Maleatoires" << "mots-sans-accents" << "Sans accents";
        QTest::newRow("Tous") << "MaleatoiresAcc" << "mots" << "Tous";
        QTest::newRow("Indicatifs") << "indicatifs" << "indicatifs" << "Indicatifs";
        // A text tool leaves the kind of the text it changes.
        QTest::newRow("Lettres, then a tool") << "G36lettres+inversion" << "lettres" << "Lettres";
    }
    void recordedKind()
    {
        QFETCH(QString, entry);
        QFETCH(QString, id);
        QFETCH(QString, caption);
        TestWindow t;
        QVERIFY(t.load());
        for (const QString& name : entry.split('+', Qt::SkipEmptyParts)) {
            auto* a = qobject_cast<QAction*>(t.w->control(name.toUtf8().constData()));
            QVERIFY2(a, qPrintable(name));
            a->trigger();
        }
        t.w->EXO->setText(QStringLiteral("ABCDE"));
        Grading& g = *t.handlers.grading;
        g.markCopy_Click();
        QVERIFY(g.copySheet());
        QVERIFY(g.copySheet()->hintLabel->text().contains(QStringLiteral("« %1 »").arg(caption)));
        g.copySheet()->boxes()[0]->setPlainText(QStringLiteral("ABCDE"));
        g.copySheet()->handInButton->click();
        HistoryStore history(HistoryStore::historyPath(t.paths.AppFolder));
        history.open();
        const QList<Attempt> stored = history.attempts(t.w->state.currentUser);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].kind, id);
    }
};

QTEST_MAIN(TestExerciseKinds)
#include "tst_exercisekinds.moc"

#pragma once

#include "ui/common/actions.h"

#include <QColor>
#include <QObject>
#include <QPalette>
#include <QPointer>

class MainPF;
class TextFiles;
class AboutBox;

// The views of the exercise panel, the cache, the clear button, the user
// colours and the random churn of the window.
class Views : public QObject, public ViewActions
{
    Q_OBJECT
public:
    explicit Views(MainPF& window);
    // The open-file dialog that keeps the proposed file.
    void setTextFiles(TextFiles* files) { m_textFiles = files; }

    void applyUserColors(const QColor& panel, const QColor& background,
                         const QColor& text) override;
    void setProposedFile(const QString& file) override;

    void showExerciseView() override; // exercise view
    void showListView(); // list view
    void showCacheView() override; // cache view
    void showFileView(); // file view
    void cacheToggled() override;
    void cls_Click();
    void exercisePanelDoubleClicked();
    void EXO_DblClick();
    void groupNumbersDoubleClicked();
    void applyPanelColor();
    void Aide_Click();
    void apropos_Click();
    void showAssociationPage();

    // The colour dialog's current colour, kept from one use to the next.
    QColor dialogColor() const { return m_dialogColor; }
    void setDialogColor(const QColor& c) { m_dialogColor = c; }

    // Colours of the text boxes, as the settings load applies them.
    void applyTextBackground(const QColor& c, bool withLists);
    void applyTextColor(const QColor& c, bool withLists);

    // The browser goes to the help page; a missing page is said in its place.
    void navigateToHelp() override;

    // Shows the text folder's *.txt files in fileList.
    void fillFileList() override;

private:
    QColor chooseColor();
    void paintTextBoxes(QPalette::ColorRole role, const QColor& c, bool withLists);
    void setChecked(bool cache);

    MainPF& m_window;
    QColor m_dialogColor = Qt::blue;
    QPointer<AboutBox> m_about;
    TextFiles* m_textFiles = nullptr;
};

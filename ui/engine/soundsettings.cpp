#include "ui/engine/soundsettings.h"

#include "engine/morsetiming.h"
#include "engine/numeric.h"
#include "engine/settingsstore.h"
#include "engine/soundoptions.h"
#include "engine/timingowner.h"
#include "ui/common/mainpf.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QToolTip>

namespace {

using Reader = OptionNumber (*)(const QString&);

Reader readerFor(const char* key)
{
    const QLatin1String k(key);
    if (k == QLatin1String("flancs"))
        return readEdgeMs;
    if (k == QLatin1String("bruit"))
        return readSignalToNoise;
    return readInterferenceLevel;
}

} // namespace

SoundSettings::SoundSettings(MainPF& window) : QObject(&window), m_window(window)
{
    m_options = {{"flancs", m_window.keyingEdge, {}},      {"bruit", m_window.noiseRatio, {}},
                 {"niveauqrm1", m_window.qrm1Level, {}}, {"niveauqrm2", m_window.qrm2Level, {}},
                 {"niveauqrm3", m_window.qrm3Level, {}}};
    for (qsizetype i = 0; i < m_options.size(); ++i) {
        QLineEdit* box = m_options[i].box;
        m_options[i].accepted = box->text();
        // A value the program shows (loaded, restored) is the one in force.
        connect(box, &QLineEdit::textChanged, this, [this, i, box](const QString& text) {
            if (!box->isModified())
                m_options[i].accepted = text;
        });
        connect(box, &QLineEdit::editingFinished, this, [this, i] { optionEdited(m_options[i]); });
    }
    connect(m_window.correctionAtSettings, &QCheckBox::toggled, this, [this](bool on) {
        m_window.store.save(m_window.state.currentUser, QStringLiteral("correctionreglages"),
                            on ? QStringLiteral("1") : QStringLiteral("0"));
    });

    // Every recalculation shows its speed, even one that leaves the dot as it was;
    // SUP changes only the gaps.
    connect(m_window.timing, &engine::TimingOwner::effectiveSpeedChanged, this,
            [this] { showEffectiveSpeed(); });
    connect(m_window.SUP, &QComboBox::editTextChanged, this,
            [this](const QString& text) { m_window.timing->setReflection(readNumber(text)); });
    connect(m_window.effectiveSpeed, &QLineEdit::editingFinished, this,
            [this] { effectiveSpeedTyped(); });
}

void SoundSettings::optionEdited(Option& option)
{
    if (!option.box->isModified())
        return;
    const QString text = option.box->text();
    const OptionNumber read = readerFor(option.key)(text);
    if (!read.error.isEmpty()) {
        m_window.timingMessage->setText(read.error);
        sayBeside(option.box, read.error);
        option.box->setText(option.accepted);
        return;
    }
    option.box->setModified(false);
    option.accepted = text;
    m_window.store.save(m_window.state.currentUser, QString::fromLatin1(option.key), text);
}

void SoundSettings::sayBeside(QWidget* box, const QString& refusal)
{
    // The bottom line is far from the box the learner looks at: the refusal
    // shows beside the box too, and is read by a screen reader with it.
    QToolTip::showText(box->mapToGlobal(QPoint(box->width(), 0)), refusal, box);
    box->setAccessibleDescription(refusal);
}

void SoundSettings::showEffectiveSpeed()
{
    const std::optional<double> speed = m_window.timing->effectiveSpeed();
    // A French decimal comma, as the other numbers of the window.
    m_window.effectiveSpeed->setText(speed ? QString::number(*speed, 'f', 1).replace(u'.', u',') : QString());
}

void SoundSettings::effectiveSpeedTyped()
{
    QLineEdit* box = m_window.effectiveSpeed;
    if (!box->isModified())
        return;
    box->setModified(false);
    QString typed = box->text();
    typed.replace(u',', u'.');
    const SupForSpeed sup = supForEffectiveSpeed(m_window.timing->report(), typed);
    if (!sup.sup) {
        m_window.timingMessage->setText(sup.error);
        sayBeside(box, sup.error);
        showEffectiveSpeed();
        return;
    }
    m_window.showSetting("sup", *sup.sup);
    showEffectiveSpeed();
}

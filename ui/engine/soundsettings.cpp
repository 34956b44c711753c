#include "ui/engine/soundsettings.h"

#include "engine/codetable.h"
#include "engine/morsetiming.h"
#include "engine/settings.h"
#include "engine/soundoptions.h"
#include "engine/soundrequest.h"
#include "ui/common/mainpf.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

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

    // MS changes with every new timing; SUP changes only the gaps.
    connect(m_window.MS, &QLineEdit::textChanged, this, [this] { showEffectiveSpeed(); });
    connect(m_window.SUP, &QComboBox::editTextChanged, this, [this] { showEffectiveSpeed(); });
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
        m_window.MS->setText(read.error);
        option.box->setText(option.accepted);
        return;
    }
    option.box->setModified(false);
    option.accepted = text;
    m_window.store.save(m_window.state.currentUser, QString::fromLatin1(option.key), text);
}

namespace {

TimingReport shownTiming(const MainPF& w)
{
    static const CodeTable noCodes;
    return calcConfig(timingInputs(w.shownSettings()), w.codeTable ? *w.codeTable : noCodes);
}

} // namespace

void SoundSettings::showEffectiveSpeed()
{
    const std::optional<double> speed =
        effectiveSpeed(shownTiming(m_window), m_window.shownSettings().number("sup"));
    m_window.effectiveSpeed->setText(speed ? QString::number(*speed, 'f', 1) : QString());
}

void SoundSettings::effectiveSpeedTyped()
{
    QLineEdit* box = m_window.effectiveSpeed;
    if (!box->isModified())
        return;
    box->setModified(false);
    const TimingReport report = shownTiming(m_window);
    const SupForSpeed sup = supForEffectiveSpeed(report, box->text());
    if (!sup.sup) {
        m_window.MS->setText(sup.error);
        showEffectiveSpeed();
        return;
    }
    m_window.showSetting("sup", *sup.sup);
    showEffectiveSpeed();
}

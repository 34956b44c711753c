/*
 * Writes a request's sound to its file through a chain of sinks: buildSound feeds the mixer if the
 * mix changes samples, then ProgressSink, then the format's writer. Cancellation travels back the
 * other way: a false from the progress callback makes write() or finish() return false, and
 * error() then gives the cancellation message in place of the writer's.
 */
#include "engine/soundexport.h"

#include "engine/encoding.h"
#include "engine/soundsink.h"
#include "engine/soundwriter.h"

namespace {

// Passes the samples on and reports how far they went, every tenth of a
// second of work or so (32 768 samples).
class ProgressSink : public SoundSink
{
public:
    ProgressSink(SoundSink& inner, const ExportProgress& progress, const QString& target)
        : m_inner(inner), m_progress(progress), m_target(target)
    {
    }

    bool begin(qint64 samples) override
    {
        m_total = samples;
        return m_inner.begin(samples);
    }
    bool write(const char* samples, qint64 count) override
    {
        if (!m_inner.write(samples, count))
            return false;
        m_done += count;
        // Counted from the last report, not in fixed multiples: with writes of 20 000 samples,
        // reports come at 40 000 and 80 000.
        if (m_done - m_reported >= kStep) {
            m_reported = m_done;
            return report();
        }
        return true;
    }
    // The last report precedes the inner finish, so cancelling even there keeps the writer from
    // completing.
    bool finish() override { return report() && m_inner.finish(); }
    QString error() const override
    {
        return m_cancelled
                   ? QStringLiteral("L'export du son %1 a été annulé.").arg(m_target)
                   : m_inner.error();
    }
    int systemError() const override { return m_cancelled ? 0 : m_inner.systemError(); }
    bool cancelled() const { return m_cancelled; }

private:
    static constexpr qint64 kStep = 32 * 1024;

    bool report()
    {
        // An empty callback never cancels, and a total of 0 reports 1.0 instead of dividing by
        // zero.
        if (m_progress && !m_progress(m_total > 0 ? double(m_done) / double(m_total) : 1.0))
            m_cancelled = true;
        return !m_cancelled;
    }

    SoundSink& m_inner;
    const ExportProgress& m_progress;
    QString m_target;
    qint64 m_total = 0;
    qint64 m_done = 0;
    qint64 m_reported = 0;
    bool m_cancelled = false;
};

} // namespace

engine::ExportResult exportSound(const SoundRequest& request, const CodeTable& table,
                         const SoundFormat& format, const ExportProgress& progress,
                         const ExportMix& mix)
{
    SoundTags tags;
    tags.title = soundTitle(trimBlanks(request.exerciseText));
    const std::unique_ptr<SoundSink> writer = makeSoundWriter(request.soundFile, format, tags);
    ProgressSink sink(*writer, progress, request.soundFile);
    MixingSink mixed(sink, mix);
    engine::ExportResult result;
    // The cast gives both arms of the conditional one type, SoundSink&.
    result.sound = buildSound(request, table, mix.changesSamples() ? static_cast<SoundSink&>(mixed) : sink);
    result.cancelled = sink.cancelled();
    return result;
}

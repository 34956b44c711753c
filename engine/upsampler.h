#pragma once

#include <array>
#include <cstddef>
#include <vector>

// Six times as many samples (8000 to 48 000 per second) through a
// windowed-sinc low-pass, as a stream: the output has exactly six samples per
// input sample, aligned with the input (the filter's delay is taken out).
class Upsampler6
{
public:
    static constexpr int kFactor = 6;

    Upsampler6();
    // Appends the output of these samples to out.
    void push(const float* samples, std::size_t count, std::vector<float>& out);
    // Appends the last samples, still inside the filter.
    void finish(std::vector<float>& out);

private:
    static constexpr int kTapsPerPhase = 25; // 145 taps in all
    std::array<std::array<float, kTapsPerPhase>, kFactor> m_phases{};
    std::vector<float> m_work; // the previous inputs, then the new ones
    int m_toSkip;              // outputs still inside the filter's delay
};

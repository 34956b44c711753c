#include "correction/alignment.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

constexpr int kUnreached = INT_MAX / 2;
// Below this many cells a sub-rectangle is solved whole, with its trace.
constexpr long long kWholeCells = 1 << 14;

using Sequence = std::vector<char32_t>;

// A rectangle of the edit grid: rows are sent characters, columns copied ones.
struct Box
{
    int i0, i1, j0, j1;
};

// The band: the diagonals j - i allowed, in the grid's own coordinates.
struct Band
{
    int lo, hi;
};

class Aligner
{
public:
    Aligner(const Sequence& sent, const Sequence& copy)
        : m_a(sent), m_b(copy), m_ra(sent.rbegin(), sent.rend()), m_rb(copy.rbegin(), copy.rend())
    {
    }

    std::vector<Edit> run()
    {
        const int n = int(m_a.size());
        const int m = int(m_b.size());
        const int gap = std::abs(m - n);
        // A path that strays t + 1 diagonals beyond the corners' costs at least
        // gap + 2t + 2, so a cost below that inside the band is the best.
        for (int t = 8;; t *= 2) {
            m_band = {std::max(-n, std::min(0, m - n) - t), std::min(m, std::max(0, m - n) + t)};
            const bool whole = m_band.lo == -n && m_band.hi == m;
            const int cost = costRow(m_a, m_b, {0, n, 0, m}, m_band)[m];
            if (whole || cost < gap + 2 * t + 2)
                break;
        }
        m_edits.reserve(std::size_t(std::max(n, m)) + 16);
        solve({0, n, 0, m});
        return std::move(m_edits);
    }

private:
    // The cheapest cost from the box's top left corner to each cell of its
    // last row, moving inside the band; kUnreached outside it.
    static std::vector<int> costRow(const Sequence& a, const Sequence& b, Box box, Band band)
    {
        const int width = box.j1 - box.j0 + 1;
        std::vector<int> prev(std::size_t(width), kUnreached);
        std::vector<int> cur(static_cast<std::size_t>(width));
        int pFirst = box.j0;
        int pLast = std::min(box.j1, box.i0 + band.hi);
        for (int j = pFirst; j <= pLast; ++j)
            prev[std::size_t(j - box.j0)] = j - box.j0;
        for (int i = box.i0 + 1; i <= box.i1; ++i) {
            const int first = std::max(box.j0, i + band.lo);
            const int last = std::min(box.j1, i + band.hi);
            const char32_t ai = a[std::size_t(i - 1)];
            for (int j = first; j <= last; ++j) {
                const std::size_t k = std::size_t(j - box.j0);
                int best = kUnreached;
                if (j > box.j0 && j - 1 >= pFirst && j - 1 <= pLast)
                    best = prev[k - 1] + (ai == b[std::size_t(j - 1)] ? 0 : 1);
                if (j >= pFirst && j <= pLast)
                    best = std::min(best, prev[k] + 1);
                if (j > first)
                    best = std::min(best, cur[k - 1] + 1);
                cur[k] = best;
            }
            std::swap(prev, cur);
            pFirst = first;
            pLast = last;
        }
        // Only the last row's band holds costs; the rest of the vector is stale.
        std::vector<int> row(std::size_t(width), kUnreached);
        std::copy(prev.begin() + (pFirst - box.j0), prev.begin() + (pLast - box.j0) + 1,
                  row.begin() + (pFirst - box.j0));
        return row;
    }

    void solve(Box box)
    {
        const int rows = box.i1 - box.i0;
        const int cols = box.j1 - box.j0;
        if (rows == 0) {
            m_edits.insert(m_edits.end(), std::size_t(cols), Edit::Extra);
            return;
        }
        if (cols == 0) {
            m_edits.insert(m_edits.end(), std::size_t(rows), Edit::Missing);
            return;
        }
        if (rows == 1 || (long long)(rows + 1) * (cols + 1) <= kWholeCells) {
            solveWhole(box);
            return;
        }
        const int mid = box.i0 + rows / 2;
        const int n = int(m_a.size());
        const int m = int(m_b.size());
        const std::vector<int> ahead = costRow(m_a, m_b, {box.i0, mid, box.j0, box.j1}, m_band);
        const std::vector<int> behind = costRow(m_ra, m_rb, {n - box.i1, n - mid, m - box.j1, m - box.j0},
                                                {(m - n) - m_band.hi, (m - n) - m_band.lo});
        int split = box.j0;
        int best = kUnreached * 2;
        for (int j = box.j0; j <= box.j1; ++j) {
            const int total = ahead[std::size_t(j - box.j0)] + behind[std::size_t(box.j1 - j)];
            if (total < best) {
                best = total;
                split = j;
            }
        }
        solve({box.i0, mid, box.j0, split});
        solve({mid, box.i1, split, box.j1});
    }

    // The whole grid of a small box, then its trace from the far corner.
    void solveWhole(Box box)
    {
        const int rows = box.i1 - box.i0;
        const int cols = box.j1 - box.j0;
        const std::size_t w = std::size_t(cols + 1);
        std::vector<int> d(std::size_t(rows + 1) * w);
        auto at = [&](int i, int j) -> int& { return d[std::size_t(i) * w + std::size_t(j)]; };
        auto differs = [&](int i, int j) {
            return m_a[std::size_t(box.i0 + i - 1)] == m_b[std::size_t(box.j0 + j - 1)] ? 0 : 1;
        };
        for (int j = 0; j <= cols; ++j)
            at(0, j) = j;
        for (int i = 1; i <= rows; ++i) {
            at(i, 0) = i;
            for (int j = 1; j <= cols; ++j)
                at(i, j) = std::min({at(i - 1, j - 1) + differs(i, j), at(i - 1, j) + 1, at(i, j - 1) + 1});
        }
        std::vector<Edit> trace;
        int i = rows;
        int j = cols;
        while (i > 0 || j > 0) {
            if (i > 0 && j > 0 && at(i, j) == at(i - 1, j - 1) + differs(i, j)) {
                trace.push_back(differs(i, j) ? Edit::Wrong : Edit::Same);
                --i;
                --j;
            } else if (i > 0 && at(i, j) == at(i - 1, j) + 1) {
                trace.push_back(Edit::Missing);
                --i;
            } else {
                trace.push_back(Edit::Extra);
                --j;
            }
        }
        m_edits.insert(m_edits.end(), trace.rbegin(), trace.rend());
    }

    const Sequence& m_a;
    const Sequence& m_b;
    const Sequence m_ra;
    const Sequence m_rb;
    Band m_band{0, 0};
    std::vector<Edit> m_edits;
};

} // namespace

std::vector<Edit> alignEdits(const std::vector<char32_t>& sent, const std::vector<char32_t>& copy)
{
    return Aligner(sent, copy).run();
}

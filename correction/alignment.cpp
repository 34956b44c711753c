#include "correction/alignment.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

constexpr int kUnreached = INT_MAX / 4;
// Up to this many cells (one byte each) a box keeps its whole trace; beyond,
// it is halved first.
constexpr long long kTraceCells = 1 << 25;

using Sequence = std::vector<char32_t>;

// A rectangle of the edit grid: rows are sent characters, columns copied ones.
struct Box
{
    int i0, i1, j0, j1;
};

// Diagonals d = j - i, from lo to hi.
struct Band
{
    int lo, hi;
};

// How a cell was reached, in the order ties are broken.
enum Step : std::uint8_t { Diagonal, Up, Left };

// The costs of one row of the grid, by diagonal, with an unreached cell on
// either side so that the sweep needs no bounds test.
struct Row
{
    int lo = 0;
    std::vector<int> cost;
    int at(int d) const
    {
        const int k = d - lo + 1;
        return k >= 0 && k < int(cost.size()) ? cost[std::size_t(k)] : kUnreached;
    }
};

// The diagonals of `band` that cross `box`.
Band clip(Band band, Box box)
{
    return {std::max(band.lo, box.j0 - box.i1), std::min(band.hi, box.j1 - box.i0)};
}

// The cheapest costs from the box's top left corner down to its last row,
// moving inside the band; with `steps`, each cell's step is kept, row by row.
// Each row is swept twice: from above (no cell waits for its neighbour, so
// the compiler can do several at once), then from the left.
Row sweep(const Sequence& a, const Sequence& b, Box box, Band band, std::uint8_t* steps)
{
    const Band in = clip(band, box);
    const int width = in.hi - in.lo + 1;
    Row prev{in.lo, std::vector<int>(std::size_t(width + 2), kUnreached)};
    Row cur = prev;
    for (int d = std::max(in.lo, box.j0 - box.i0); d <= std::min(in.hi, box.j1 - box.i0); ++d) {
        prev.cost[std::size_t(d - in.lo + 1)] = d - (box.j0 - box.i0);
        if (steps)
            steps[d - in.lo] = Left;
    }
    for (int i = box.i0 + 1; i <= box.i1; ++i) {
        const char32_t ai = a[std::size_t(i - 1)];
        int* __restrict c = cur.cost.data() + 1 - in.lo;
        const int* __restrict p = prev.cost.data() + 1 - in.lo;
        const char32_t* bi = b.data() + i - 1; // bi[d] is the copied character left of cell d
        int first = std::max(in.lo, box.j0 - i);
        const int last = std::min(in.hi, box.j1 - i);
        // The cells the band leaves behind in this row read as unreached.
        c[first - 1] = kUnreached;
        c[last + 1] = kUnreached;
        const bool firstColumn = first == box.j0 - i; // reached only from above
        if (firstColumn) {
            c[first] = p[first + 1] + 1;
            ++first;
        }
        for (int d = first; d <= last; ++d)
            c[d] = std::min(p[d] + (ai == bi[d] ? 0 : 1), p[d + 1] + 1);
        for (int d = first; d <= last; ++d)
            c[d] = std::min(c[d], c[d - 1] + 1);
        if (steps) {
            std::uint8_t* rowSteps = steps + std::size_t(i - box.i0) * std::size_t(width) - in.lo;
            if (firstColumn)
                rowSteps[first - 1] = Up;
            for (int d = first; d <= last; ++d)
                rowSteps[d] = c[d] == p[d] + (ai == bi[d] ? 0 : 1) ? Diagonal
                              : c[d] == p[d + 1] + 1               ? Up
                                                                   : Left;
        }
        std::swap(prev, cur);
    }
    return prev;
}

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
        // gap + 2t + 2. So a cost found inside a band that is below that is
        // the best; and any cost found bounds how far the best path can stray.
        auto bandOf = [&](int t) {
            return Band{std::max(-n, std::min(0, m - n) - t), std::min(m, std::max(0, m - n) + t)};
        };
        // Each pass is as dear as its band is wide: the band grows fourfold,
        // and jumps to the width a cost found makes sure of once that is near.
        for (int t = 8;; t *= 4) {
            m_band = bandOf(t);
            if (m_band.lo == -n && m_band.hi == m)
                break;
            const int cost = sweep(m_a, m_b, {0, n, 0, m}, m_band, nullptr).at(m - n);
            if (cost < gap + 2 * t + 2)
                break;
            const int enough = (cost - gap) / 2;
            if (enough <= 4 * t) {
                m_band = bandOf(enough);
                break;
            }
        }
        m_edits.reserve(std::size_t(std::max(n, m)) + 16);
        solve({0, n, 0, m});
        return std::move(m_edits);
    }

private:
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
        const Band in = clip(m_band, box);
        if (rows == 1 || (long long)(rows + 1) * (in.hi - in.lo + 1) <= kTraceCells) {
            trace(box);
            return;
        }
        // Halving: the best path crosses the middle row where the costs from
        // both corners add up least.
        const int mid = box.i0 + rows / 2;
        const int n = int(m_a.size());
        const int m = int(m_b.size());
        const Row ahead = sweep(m_a, m_b, {box.i0, mid, box.j0, box.j1}, m_band, nullptr);
        const Row behind = sweep(m_ra, m_rb, {n - box.i1, n - mid, m - box.j1, m - box.j0},
                                 {(m - n) - m_band.hi, (m - n) - m_band.lo}, nullptr);
        int split = box.j0;
        int best = INT_MAX;
        for (int d = in.lo; d <= in.hi; ++d) {
            const int j = mid + d;
            if (j < box.j0 || j > box.j1)
                continue;
            const int total = ahead.at(d) + behind.at((m - n) - d);
            if (total < best) {
                best = total;
                split = j;
            }
        }
        solve({box.i0, mid, box.j0, split});
        solve({mid, box.i1, split, box.j1});
    }

    // The box's steps kept whole, then followed back from its far corner.
    void trace(Box box)
    {
        const Band in = clip(m_band, box);
        const std::size_t width = std::size_t(in.hi - in.lo + 1);
        std::vector<std::uint8_t> steps(std::size_t(box.i1 - box.i0 + 1) * width);
        sweep(m_a, m_b, box, m_band, steps.data());
        std::vector<Edit> back;
        int i = box.i1;
        int j = box.j1;
        while (i > box.i0 || j > box.j0) {
            switch (steps[std::size_t(i - box.i0) * width + std::size_t(j - i - in.lo)]) {
            case Diagonal:
                back.push_back(m_a[std::size_t(i - 1)] == m_b[std::size_t(j - 1)] ? Edit::Same
                                                                                  : Edit::Wrong);
                --i;
                --j;
                break;
            case Up:
                back.push_back(Edit::Missing);
                --i;
                break;
            default:
                back.push_back(Edit::Extra);
                --j;
            }
        }
        m_edits.insert(m_edits.end(), back.rbegin(), back.rend());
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

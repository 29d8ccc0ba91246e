/* SPDX-License-Identifier: MIT */
#include "wire_lean.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <span>
#include <vector>

namespace plat {

namespace {

constexpr int kCols = TermModel::kCols;
constexpr uint8_t kDefault = Look::kDefaultColour;

int Digits(int n) { return n >= 1000 ? 4 : n >= 100 ? 3 : n >= 10 ? 2 : 1; }

void AppendNum(std::string& s, int n)
{
    char d[11];
    s.append(d, std::to_chars(d, d + sizeof d, n).ptr);
}

bool NeedsReset(Look from, Look to)
{
    return (from.Bold() && !to.Bold()) || (from.Blink() && !to.Blink()) || (from.Reverse() && !to.Reverse()) ||
           (from.Fg() != kDefault && to.Fg() == kDefault) || (from.Bg() != kDefault && to.Bg() == kDefault);
}

// Parameters that set `to` on top of `from` (all of `to` after a reset).
template <typename F>
void ForEachParam(Look from, Look to, F&& f)
{
    if (to.Bold() && !from.Bold())
        f(1);
    if (to.Blink() && !from.Blink())
        f(5);
    if (to.Reverse() && !from.Reverse())
        f(7);
    if (to.Fg() != from.Fg() && to.Fg() != kDefault)
        f(30 + to.Fg());
    if (to.Bg() != from.Bg() && to.Bg() != kDefault)
        f(40 + to.Bg());
}

int ParamsLength(Look from, Look to, int* count)
{
    int len = 0;
    int n = 0;
    ForEachParam(from, to, [&](int p) {
        len += Digits(p);
        ++n;
    });
    *count = n;
    return len;
}

// Whether the reset form is the one to send, and its length or the other's.
int ComputeSgrCost(Look from, Look to, bool* reset)
{
    *reset = false;
    if (from == to)
        return 0;
    int n_reset = 0;
    const int reset_len = ParamsLength(Look{}, to, &n_reset);
    // "\e[m" alone, or "\e[;" and the parameters with their separators.
    const int reset_cost = n_reset == 0 ? 3 : 3 + reset_len + n_reset;
    if (from == kUnknownPen || NeedsReset(from, to)) {
        *reset = true;
        return reset_cost;
    }
    int n_inc = 0;
    const int inc_len = ParamsLength(from, to, &n_inc);
    const int inc_cost = 3 + inc_len + n_inc - 1;
    if (reset_cost < inc_cost) {
        *reset = true;
        return reset_cost;
    }
    return inc_cost;
}

// ComputeSgrCost, remembered: a flush asks it of the same few pairs of
// looks again and again, in every strategy it tries.
int SgrCost(Look from, Look to, bool* reset)
{
    struct Memo {
        uint32_t key = 0;  // from << 16 | to, plus one: 0 is no pair
        int8_t cost = 0;
        bool reset = false;
    };
    thread_local std::array<Memo, 512> memo{};
    const uint32_t key = (static_cast<uint32_t>(from.bits) << 16 | to.bits) + 1;
    Memo& m = memo[(key * 2654435761u) >> 23];
    if (m.key != key) {
        m.cost = static_cast<int8_t>(ComputeSgrCost(from, to, &m.reset));
        m.key = key;
    }
    *reset = m.reset;
    return m.cost;
}

void ComputeSgr(std::string& s, Look from, Look to)
{
    bool reset = false;
    if (SgrCost(from, to, &reset) == 0)
        return;
    s += "\x1B[";
    bool first = !reset;
    if (reset)
        from = Look{};
    ForEachParam(from, to, [&](int p) {
        if (!first)
            s += ';';
        first = false;
        AppendNum(s, p);
    });
    s += 'm';
}

// ComputeSgr, remembered as SgrCost is.
void AppendSgr(std::string& s, Look from, Look to)
{
    struct Memo {
        uint32_t key = 0;  // as SgrCost's
        uint8_t len = 0;
        char text[23];
    };
    thread_local std::array<Memo, 256> memo{};
    const uint32_t key = (static_cast<uint32_t>(from.bits) << 16 | to.bits) + 1;
    Memo& m = memo[(key * 2654435761u) >> 24];
    if (m.key != key) {
        std::string t;
        ComputeSgr(t, from, to);
        if (t.size() > sizeof m.text) {
            s += t;
            return;
        }
        m.len = static_cast<uint8_t>(t.size());
        std::copy(t.begin(), t.end(), m.text);
        m.key = key;
    }
    s.append(m.text, m.len);
}

int CupCost(int row, int col)
{
    // "\e[H", "\e[rH", "\e[;cH" or "\e[r;cH"
    int n = 3;
    if (row > 0)
        n += Digits(row + 1);
    if (col > 0)
        n += 1 + Digits(col + 1);
    return n;
}

void AppendCup(std::string& s, int row, int col)
{
    s += "\x1B[";
    if (row > 0)
        AppendNum(s, row + 1);
    if (col > 0) {
        s += ';';
        AppendNum(s, col + 1);
    }
    s += 'H';
}

int RelCost(int n) { return n == 1 ? 3 : 3 + Digits(n); }

void AppendRel(std::string& s, int n, char final_byte)
{
    s += "\x1B[";
    if (n != 1)
        AppendNum(s, n);
    s += final_byte;
}

// The pens in which a cell may be drawn: its own look, or for a blank the
// current pen with only the colour that shows changed.
struct PenChoice {
    Look pen;
    int cost;
};

}  // namespace

Look ErasePen(const TermModel& want)
{
    std::array<int, 16> bg_count{};
    for (int r = 0; r < want.Rows(); ++r)
        for (int c = 0; c < kCols; ++c) {
            const TermCell& w = want.At(r, c);
            if (IsBlank(w.ch) && !w.look.Reverse())
                ++bg_count[w.look.Bg()];
        }
    int best_bg = -1;
    int best = 0;
    for (int b = 0; b < 16; ++b)
        if (bg_count[static_cast<size_t>(b)] > best) {
            best = bg_count[static_cast<size_t>(b)];
            best_bg = b;
        }
    std::array<int, 2048> look_count{};
    Look pick{};
    int pick_count = 0;
    for (int r = 0; r < want.Rows(); ++r)
        for (int c = 0; c < kCols; ++c) {
            const Look l = want.At(r, c).look;
            if (l.Reverse() || (best_bg >= 0 && l.Bg() != best_bg))
                continue;
            const int n = ++look_count[l.bits & 0x7FF];
            if (n > pick_count) {
                pick_count = n;
                pick = l;
            }
        }
    if (pick_count == 0 && best_bg >= 0)
        pick.SetBg(static_cast<uint8_t>(best_bg));
    return pick;
}

namespace {

class Encoder {
public:
    Encoder(TermModel& shown, const TermModel& want, std::string& out, const CharCosts& costs, TermCaps caps,
            bool cursor_known)
        : shown_(shown), want_(want), out_(out), costs_(costs), caps_(caps), cursor_known_(cursor_known)
    {
    }

    void Erase(Look pen)
    {
        std::string s;
        if (pen_unknown_)
            AppendSgr(s, kUnknownPen, pen);  // every attribute set: the reset form
        else
            AppendSgr(s, shown_.Pen(), pen);
        s += "\x1B[2J";
        Emit(s);
        pen_unknown_ = false;
    }

    void MarkPenUnknown() { pen_unknown_ = true; }
    // Leave a short run whose pen only a reset would leave for after the
    // rest of its row, so that the row goes on without the reset.
    void DeferIslands() { defer_islands_ = true; }
    // Leave a short run that ends a row's changes in a look of its own for
    // after the last row, drawn there with the others in that look (a
    // window's shadow down its side).
    void DeferTails() { defer_tails_ = true; }
    // Whether a run was found that the strategy not in use would have
    // deferred: without one, it sends the same as this.
    bool IslandsSeen() const { return islands_seen_; }
    bool TailsSeen() const { return tails_seen_; }

    // `rows`: those in which a cell may differ; the others are left alone.
    void Diff(RowMask rows)
    {
        for (int r = 0; r < want_.Rows(); ++r)
            if ((rows & RowBit(r)) != 0)
                DiffRow(r, defer_islands_);
        DrawTails();
        Finish();
    }

private:
    bool Differs(int r, int c) const { return !LooksSame(shown_.At(r, c), want_.At(r, c)); }

    void Emit(const std::string& s)
    {
        const size_t from = out_.size();
        out_ += s;
        Sent(from);
    }

    // What was appended to `out_` from `from` on reaches the terminal.
    void Sent(size_t from)
    {
        if (out_.size() == from + 1)
            shown_.Feed(static_cast<uint8_t>(out_.back()));  // a character: the short way
        else
            shown_.Feed(std::span(reinterpret_cast<const uint8_t*>(out_.data()) + from, out_.size() - from));
    }

    Look Pen() const { return pen_unknown_ ? kUnknownPen : shown_.Pen(); }

    // Cheapest pen in which cell w shows as wanted, looking at the look
    // that the next cell to draw needs.
    PenChoice ChoosePen(TermCell w, const TermCell* next) const
    {
        const Look pen = Pen();
        auto total = [&](Look p) {
            bool reset = false;
            int cost = SgrCost(pen, p, &reset);
            if (next != nullptr && !LooksSame(TermCell{next->ch, p}, *next))
                cost += SgrCost(p, next->look, &reset);
            return cost;
        };
        if (!pen_unknown_ && LooksSame(TermCell{w.ch, pen}, w))
            return {pen, 0};  // nothing is cheaper
        PenChoice best{w.look, total(w.look)};
        if (IsBlank(w.ch) && !pen_unknown_) {
            Look alt = pen;
            if (!w.look.Reverse())
                alt.SetBg(w.look.Bg());
            else
                alt.SetFg(w.look.Fg());
            if (LooksSame(TermCell{w.ch, alt}, w)) {
                const int cost = total(alt);
                if (cost < best.cost)
                    best = {alt, cost};
            }
        }
        return best;
    }

    int CharCost(int r, int c) const { return costs_[want_.At(r, c).ch]; }

    // Cost of reaching column `to` of row r from column `from` of that row
    // by overwriting the cells between with what they should show; -1 when
    // a cell between would need another pen.
    int OverwriteCost(int r, int from, int to) const
    {
        if (pen_unknown_)
            return -1;
        int cost = 0;
        const Look pen = shown_.Pen();
        for (int c = from; c < to; ++c) {
            const TermCell& w = want_.At(r, c);
            if (!LooksSame(TermCell{w.ch, pen}, w))
                return -1;
            cost += CharCost(r, c);
        }
        return cost;
    }

    // The horizontal part of a move along row r, appended to s when given;
    // *printed is set when it overwrites cells on the way.
    int Horizontal(int r, int from, int to, std::string* s, bool* printed = nullptr) const
    {
        if (from == to)
            return 0;
        if (to > from) {
            const int over = to - from <= 8 ? OverwriteCost(r, from, to) : -1;
            const int cuf = RelCost(to - from);
            if (over >= 0 && over <= cuf) {
                if (s != nullptr)
                    for (int c = from; c < to; ++c)
                        *s += static_cast<char>(want_.At(r, c).ch);
                if (printed != nullptr)
                    *printed = true;
                return over;
            }
            if (s != nullptr)
                AppendRel(*s, to - from, 'C');
            return cuf;
        }
        const int back = from - to;
        const int cub = RelCost(back);
        if (back <= cub) {
            if (s != nullptr)
                s->append(static_cast<size_t>(back), '\b');
            return back;
        }
        if (s != nullptr)
            AppendRel(*s, back, 'D');
        return cub;
    }

    int Vertical(int from, int to, std::string* s) const
    {
        if (from == to)
            return 0;
        if (to > from) {
            const int down = to - from;
            const int cud = RelCost(down);
            if (down <= cud) {
                if (s != nullptr)
                    s->append(static_cast<size_t>(down), '\n');
                return down;
            }
            if (s != nullptr)
                AppendRel(*s, down, 'B');
            return cud;
        }
        if (s != nullptr)
            AppendRel(*s, from - to, 'A');
        return RelCost(from - to);
    }

    // `prints`: a character follows at once, so a pending wrap can take
    // the cursor to the next row.
    bool There(int r, int c) const
    {
        return cursor_known_ && !shown_.PendingWrap() && shown_.Row() == r && shown_.Col() == c;
    }

    void MoveTo(int r, int c, bool prints)
    {
        if (!There(r, c))
            Move(r, c, prints);
    }

    void Move(int r, int c, bool prints)
    {
        const int cr = shown_.Row();
        const int cc = shown_.Col();
        const bool pending = shown_.PendingWrap();
        // The next character wraps to the start of the next row by itself
        // (never from the bottom row, where it would scroll).
        if (caps_.wraps && cursor_known_ && prints && pending && c == 0 && r == cr + 1)
            return;
        int best = CupCost(r, c);
        int how = 0;
        if (cursor_known_) {
            if (!pending) {
                const int direct = Vertical(cr, r, nullptr) + Horizontal(r, cc, c, nullptr);
                if (direct < best) {
                    best = direct;
                    how = 1;
                }
            }
            const int via_cr = 1 + Vertical(cr, r, nullptr) + Horizontal(r, 0, c, nullptr);
            if (via_cr < best) {
                best = via_cr;
                how = 2;
            }
        }
        const size_t from = out_.size();
        std::string& s = out_;
        bool printed = false;
        if (how == 0) {
            AppendCup(s, r, c);
        } else if (how == 1) {
            Vertical(cr, r, &s);
            Horizontal(r, cc, c, &s, &printed);
        } else {
            s += '\r';
            Vertical(cr, r, &s);
            Horizontal(r, 0, c, &s, &printed);
        }
        // A move that writes no cell only takes the cursor there.
        if (printed)
            Sent(from);
        else
            shown_.PlaceCursor(r, c);
        cursor_known_ = true;
    }

    const TermCell* NextToDraw(int r, int c) const
    {
        for (int k = c + 1; k < kCols && k <= c + 4; ++k)
            if (Differs(r, k))
                return &want_.At(r, k);
        return nullptr;
    }

    void Draw(int r, int c)
    {
        const TermCell& w = want_.At(r, c);
        // The pen drawing the cell as it is needs no look ahead.
        const bool fits = !pen_unknown_ && LooksSame(TermCell{w.ch, shown_.Pen()}, w);
        const PenChoice choice = fits ? PenChoice{shown_.Pen(), 0} : ChoosePen(w, NextToDraw(r, c));
        // What the model makes of the SGR is the pen it selects: the model
        // need not read it back.
        if (pen_unknown_ || choice.pen != shown_.Pen()) {
            AppendSgr(out_, pen_unknown_ ? kUnknownPen : shown_.Pen(), choice.pen);
            shown_.SetPen(choice.pen);
        }
        pen_unknown_ = false;
        out_ += static_cast<char>(w.ch);
        shown_.Feed(w.ch);
    }

    // Where the row's trailing blanks of one background start, 80 if none.
    int TrailingBlanks(int r, Look* erase) const
    {
        const TermCell& last = want_.At(r, kCols - 1);
        if (!IsBlank(last.ch) || last.look.Reverse())
            return kCols;
        int c = kCols - 1;
        while (c > 0) {
            const TermCell& w = want_.At(r, c - 1);
            if (!IsBlank(w.ch) || w.look.Reverse() || w.look.Bg() != last.look.Bg())
                break;
            --c;
        }
        Look pen = Pen();
        if (pen_unknown_ || pen.Reverse())
            pen = Look{};
        pen.SetBg(last.look.Bg());
        *erase = pen;
        return c;
    }

    // The length of a run at c, in one look, that a cell in a look only a
    // reset from the run's reaches follows directly; 0 when there is none.
    int Island(int r, int c) const
    {
        if (pen_unknown_)
            return 0;
        const Look pen = shown_.Pen();
        const TermCell& w = want_.At(r, c);
        if (IsBlank(w.ch) || LooksSame(TermCell{w.ch, pen}, w))
            return 0;
        for (int k = 1; k <= 3 && c + k < kCols; ++k) {
            const TermCell& next = want_.At(r, c + k);
            if (!Differs(r, c + k))
                return 0;
            if (next.look == w.look && !IsBlank(next.ch))
                continue;
            const bool back_needs_reset = NeedsReset(w.look, next.look) && !LooksSame(TermCell{next.ch, w.look}, next);
            const bool pen_fits = LooksSame(TermCell{next.ch, pen}, next);
            return back_needs_reset && pen_fits ? k : 0;
        }
        return 0;
    }

    // The length of a run of up to three cells at c in one look the pen
    // does not draw, after which nothing in the row changes; 0 if none.
    int Tail(int r, int c) const
    {
        if (pen_unknown_)
            return 0;
        const TermCell& w = want_.At(r, c);
        if (LooksSame(TermCell{w.ch, shown_.Pen()}, w))
            return 0;
        int k = 1;
        while (c + k < kCols && k < 3 && Differs(r, c + k) && want_.At(r, c + k).look == w.look)
            ++k;
        for (int j = c + k; j < kCols; ++j)
            if (Differs(r, j))
                return 0;
        return k;
    }

    void DrawTails()
    {
        std::stable_sort(tails_.begin(), tails_.end(), [&](int a, int b) {
            return want_.At(a / kCols, a % kCols).look.bits < want_.At(b / kCols, b % kCols).look.bits;
        });
        for (int cell : tails_) {
            MoveTo(cell / kCols, cell % kCols, true);
            Draw(cell / kCols, cell % kCols);
        }
        tails_.clear();
    }

    void DiffRow(int r, bool defer)
    {
        Look erase{};
        const int trailing = TrailingBlanks(r, &erase);
        std::array<bool, kCols> deferred{};
        bool any_deferred = false;
        int c = 0;
        while (c < kCols) {
            if (!Differs(r, c)) {
                ++c;
                continue;
            }
            if (c >= trailing && ErasePays(r, c, erase)) {
                MoveTo(r, c, false);
                std::string s;
                AppendSgr(s, Pen(), erase);
                s += "\x1B[K";
                pen_unknown_ = false;
                Emit(s);
                break;
            }
            const int tail = defer_tails_ || !tails_seen_ ? Tail(r, c) : 0;
            tails_seen_ = tails_seen_ || tail > 0;
            if (defer_tails_ && tail > 0) {
                for (int i = 0; i < tail; ++i)
                    tails_.push_back(r * kCols + c + i);
                break;
            }
            const int island = defer || !islands_seen_ ? Island(r, c) : 0;
            islands_seen_ = islands_seen_ || island > 0;
            if (defer && island > 0) {
                for (int i = 0; i < island; ++i)
                    deferred[static_cast<size_t>(c + i)] = true;
                any_deferred = true;
                c += island;
                continue;
            }
            MoveTo(r, c, true);
            if (const int n = caps_.ech ? BlankRun(r, c) : 0; n > 0) {
                c += n;
                continue;
            }
            Draw(r, c);
            c += 1 + (caps_.rep ? Repeat(r, c) : 0);
        }
        if (!any_deferred)
            return;
        for (c = 0; c < kCols; ++c)
            if (deferred[static_cast<size_t>(c)] && Differs(r, c)) {
                MoveTo(r, c, true);
                Draw(r, c);
            }
    }

    // The last cell after c up to `limit` that a run drawn from c as
    // `cell` would change, c when none; the run stops where it would show
    // something else.
    int RunEnd(int r, int c, int limit, TermCell cell) const
    {
        int end = c;
        for (int k = c + 1; k <= limit && LooksSame(cell, want_.At(r, k)); ++k)
            if (Differs(r, k))
                end = k;
        return end;
    }

    // After the character at c, what follows in the same character and pen
    // as a REP, where it is shorter; the cells it drew.
    int Repeat(int r, int c)
    {
        const TermCell drawn = shown_.At(r, c);
        if (drawn.ch < 0x20 || drawn.ch == 0x7F || shown_.PendingWrap())
            return 0;
        const int n = RunEnd(r, c, kCols - 3, drawn) - c;
        if (n == 0)
            return 0;
        const int rep = n == 1 ? 3 : 3 + Digits(n);
        if (rep >= n * costs_[drawn.ch])
            return 0;
        std::string s = "\x1B[";
        if (n > 1)
            AppendNum(s, n);
        s += 'b';
        Emit(s);
        return n;
    }

    // Blanks from c as an ECH where that is shorter than drawing them or a
    // REP; the cells it blanked, the cursor staying at c.
    int BlankRun(int r, int c)
    {
        const TermCell& w = want_.At(r, c);
        if (pen_unknown_ || !IsBlank(w.ch) || w.look.Reverse() || shown_.PendingWrap())
            return 0;
        const Look pen = shown_.Pen();
        Look erase = pen.Reverse() ? Look{} : pen;
        erase.SetBg(w.look.Bg());
        const int end = RunEnd(r, c, kCols - 1, TermCell{' ', erase});
        const int n = end - c + 1;
        if (n < 2)
            return 0;
        int next = end + 1;
        while (next < kCols && !Differs(r, next))
            ++next;
        // The cursor stays: reaching a cell right after the run costs a move.
        const int stay = next < kCols ? RelCost(next - c) - (next == end + 1 ? 0 : RelCost(next - end - 1)) : 0;
        const int ech = 3 + Digits(n) + std::max(stay, 0);
        int draw = 0;
        for (int k = c; k <= end; ++k)
            draw += CharCost(r, k);
        if (caps_.rep && end <= kCols - 3)
            draw = std::min(draw, CharCost(r, c) + (n == 2 ? 3 : 3 + Digits(n - 1)));
        if (ech >= draw)
            return 0;
        std::string s;
        AppendSgr(s, pen, erase);
        s += "\x1B[";
        AppendNum(s, n);
        s += 'X';
        Emit(s);
        return n;
    }

    bool ErasePays(int r, int c, Look erase) const
    {
        bool reset = false;
        const int el = 3 + SgrCost(Pen(), erase, &reset);
        int draw = 0;
        int gap = 0;
        bool any = false;
        for (int k = c; k < kCols; ++k) {
            if (!Differs(r, k)) {
                ++gap;
                continue;
            }
            if (any)
                draw += std::min(gap, 4);
            gap = 0;
            any = true;
            draw += CharCost(r, k);
            if (draw > el)
                return true;
        }
        const TermCell& w = want_.At(r, c);
        if (!LooksSame(TermCell{w.ch, Pen()}, w))
            draw += SgrCost(Pen(), erase, &reset);
        return draw > el;
    }

    void Finish()
    {
        if (want_.PendingWrap()) {
            if (!shown_.PendingWrap() || shown_.Row() != want_.Row()) {
                MoveTo(want_.Row(), kCols - 1, true);
                Draw(want_.Row(), kCols - 1);
            }
        } else {
            MoveTo(want_.Row(), want_.Col(), false);
        }
        // The pen stays as the last cell left it: the next difference sets
        // what its cells need, and `shown_` says what that is.
    }

    TermModel& shown_;
    const TermModel& want_;
    std::string& out_;
    const CharCosts& costs_;
    const TermCaps caps_;
    bool cursor_known_;
    bool pen_unknown_ = false;
    bool defer_islands_ = false;
    bool defer_tails_ = false;
    bool islands_seen_ = false;
    bool tails_seen_ = false;
    std::vector<int> tails_;  // cells left for after the last row, as row * kCols + col
};

int DifferingCells(const TermModel& shown, const TermModel& want, RowMask rows)
{
    int n = 0;
    for (int r = 0; r < want.Rows(); ++r)
        if ((rows & RowBit(r)) != 0)
            for (int c = 0; c < kCols; ++c)
                n += !LooksSame(shown.At(r, c), want.At(r, c));
    return n;
}

// Those of `rows` in which some cell differs.
RowMask DifferingRows(const TermModel& shown, const TermModel& want, RowMask rows)
{
    RowMask differ = 0;
    for (int r = 0; r < want.Rows(); ++r) {
        if ((rows & RowBit(r)) == 0)
            continue;
        for (int c = 0; c < kCols; ++c)
            if (!LooksSame(shown.At(r, c), want.At(r, c))) {
                differ |= RowBit(r);
                break;
            }
    }
    return differ;
}

}  // namespace

std::string SgrTransition(Look from, Look to)
{
    std::string s;
    AppendSgr(s, from, to);
    return s;
}

namespace {

// The fewest bytes of an SGR that gives `to` from any other pen: "\e[m"
// for the default look, one attribute ("\e[1m") or one colour ("\e[31m").
int LeastSgrTo(Look to)
{
    if (to == Look{})
        return 3;
    return to.Bold() || to.Blink() || to.Reverse() ? 4 : 5;
}

// The fewest bytes any strategy that erases the screen first (in `erase`)
// can send, from what every one of them must: the erase; each cell the
// erase leaves wrong, as its character (a run of one cell as REP or ECH);
// a move to each further run of a row; and a pen change at each change of
// look between the characters drawn in turn, but for the two around every
// run a strategy may draw out of turn (a short run before a look only a
// reset reaches, or a row's last run).
size_t EraseFloor(const TermModel& want, Look erase, const CharCosts& costs, TermCaps caps)
{
    const TermCell erased{' ', erase};
    size_t chars = 0, moves = 0;
    long pens = 0;
    Look pen = erase;
    bool pen_free = false;
    for (int r = 0; r < want.Rows(); ++r) {
        int c = 0;
        bool row_started = false;
        while (c < kCols) {
            const TermCell& w = want.At(r, c);
            if (LooksSame(erased, w)) {
                ++c;
                continue;
            }
            moves += row_started ? 1 : 0;
            row_started = true;
            // The run of cells to draw from c, and its stretches of one cell.
            int end = c;
            while (end < kCols && !LooksSame(erased, want.At(r, end)))
                ++end;
            for (int k = c; k < end;) {
                const TermCell& cell = want.At(r, k);
                int same = k + 1;
                while (same < end && want.At(r, same) == cell)
                    ++same;
                const size_t n = static_cast<size_t>(same - k);
                size_t cost = n * costs[cell.ch];
                if (IsBlank(cell.ch) && (caps.ech || caps.rep))
                    cost = std::min<size_t>(cost, 3);
                else if (caps.rep)
                    cost = std::min<size_t>(cost, costs[cell.ch] + 3);
                chars += cost;
                if (!IsBlank(cell.ch)) {
                    const TermCell* next = same < kCols ? &want.At(r, same) : nullptr;
                    // Up to three cells before a cell in a look that only a
                    // reset reaches from theirs may go after the row, and
                    // a row's last run after the last row: the changes into
                    // them and out of them may not be made.
                    const bool movable = n <= 3 && (next == nullptr || (!IsBlank(next->ch) &&
                                                                       NeedsReset(cell.look, next->look)));
                    if (cell.look != pen && !movable && !pen_free)
                        pens += LeastSgrTo(cell.look);
                    if (movable && next != nullptr)
                        pens -= LeastSgrTo(next->look);
                    // After a row's last run drawn out of turn, the pen is
                    // that of some run before it.
                    pen_free = movable && next == nullptr;
                    pen = cell.look;
                }
                k = same;
            }
            c = end;
        }
    }
    return 4 + chars + moves + static_cast<size_t>(std::max(0L, pens));
}

// Encodes with each choice of strategy and keeps the shortest. Only `rows`
// may differ. Each trial runs on `work`, brought back to `shown` by the rows
// the trial before changed: `work` must equal `shown` but in the rows it
// marks changed. Returns the rows that differed.
RowMask Best(TermModel& shown, const TermModel& want, std::string& out, const CharCosts& costs, TermCaps caps,
          bool from_unknown, RowMask rows, TermModel& work, std::string& trial_out, std::string& best, bool prune = true)
{
    const RowMask differ = from_unknown ? kAllRows : DifferingRows(shown, want, rows);
    // An erase of the whole screen first pays only when much has changed.
    const bool try_plain = !from_unknown;
    // (Four rows or fewer cannot hold more cells than that.)
    const bool try_erase =
        from_unknown || (std::popcount(differ) > 4 && DifferingCells(shown, want, differ) > kCols * 4);
    if (!try_erase && differ == 0) {
        // Nothing to draw: every strategy sends the same.
        Encoder enc(shown, want, out, costs, caps, true);
        enc.Diff(0);
        return 0;
    }
    const Look erase = try_erase ? ErasePen(want) : Look{};
    bool have = false;
    bool best_is_last = false;  // `work` has it
    for (int erase_first = 0; erase_first < 2; ++erase_first) {
        if (erase_first ? !try_erase : !try_plain)
            continue;
        // None of them can be shorter than what the plain strategies sent.
        if (erase_first && have && prune && EraseFloor(want, erase, costs, caps) >= best.size())
            continue;
        // A strategy that defers runs differs from the one before it only
        // once it finds a run to defer.
        bool islands_matter = true;
        bool tails_matter = true;
        for (int defer = 0; defer < 3; ++defer) {
            if ((defer == 1 && !islands_matter) || (defer == 2 && !tails_matter))
                continue;
            work.CopyFrom(shown, work.Changed());
            work.ClearChanged();
            trial_out.clear();
            Encoder enc(work, want, trial_out, costs, caps, !from_unknown);
            if (from_unknown)
                enc.MarkPenUnknown();
            if (defer > 0)
                enc.DeferIslands();
            if (defer > 1)
                enc.DeferTails();
            if (erase_first)
                enc.Erase(erase);
            enc.Diff(erase_first ? kAllRows : differ);
            if (defer == 0)
                islands_matter = enc.IslandsSeen();
            tails_matter = enc.TailsSeen();
            best_is_last = !have || trial_out.size() < best.size();
            if (best_is_last) {
                best.swap(trial_out);
                have = true;
            }
        }
    }
    // The trial's model took the bytes it sent, and nothing else.
    if (best_is_last)
        shown.CopyFrom(work, work.Changed());
    else
        shown.Feed(std::span(reinterpret_cast<const uint8_t*>(best.data()), best.size()));
    out += best;
    return differ;
}

void CancelSequence(TermModel& shown, std::string& out)
{
    if (!shown.AtGround()) {
        out += '\x18';
        shown.Feed(0x18);
    }
    shown.ClearUnknown();
}

bool NeedsRepaint(const TermModel& shown, const TermModel& want)
{
    return shown.Unknown() || want.Unknown() || !shown.AtGround();
}

}  // namespace

void LeanRepaint(TermModel& shown, const TermModel& want, std::string& out, const CharCosts& costs, TermCaps caps)
{
    CancelSequence(shown, out);
    TermModel work = shown;
    work.ClearChanged();
    std::string trial_out, best;
    Best(shown, want, out, costs, caps, true, kAllRows, work, trial_out, best);
}

void LeanUpdate(TermModel& shown, const TermModel& want, std::string& out, const CharCosts& costs, TermCaps caps)
{
    if (NeedsRepaint(shown, want)) {
        LeanRepaint(shown, want, out, costs, caps);
        return;
    }
    TermModel work = shown;
    work.ClearChanged();
    std::string trial_out, best;
    Best(shown, want, out, costs, caps, false, kAllRows, work, trial_out, best);
}

void LeanTrack::Prepare(TermModel& shown)
{
    if (work_.Rows() != shown.Rows() || work_.Low() != shown.Low())
        work_ = shown;
    else
        work_.CopyFrom(shown, work_.Changed() | shown.Changed());
    work_.ClearChanged();
    shown.ClearChanged();
}

void LeanTrack::Update(TermModel& shown, TermModel& want, std::string& out, const CharCosts& costs, TermCaps caps)
{
    if (NeedsRepaint(shown, want)) {
        Repaint(shown, want, out, costs, caps);
        return;
    }
    const RowMask rows = compare_all_ ? kAllRows : want.Changed() | stale_;
    Prepare(shown);
    const RowMask differed = Best(shown, want, out, costs, caps, false, rows, work_, trial_, best_, prune_);
    // Elsewhere both are as they were, and were alike.
    stale_ = DifferingRows(shown, want, differed | shown.Changed());
    want.ClearChanged();
}

void LeanTrack::Repaint(TermModel& shown, TermModel& want, std::string& out, const CharCosts& costs, TermCaps caps)
{
    CancelSequence(shown, out);
    Prepare(shown);
    Best(shown, want, out, costs, caps, true, kAllRows, work_, trial_, best_, prune_);
    stale_ = DifferingRows(shown, want, kAllRows);
    want.ClearChanged();
}

}  // namespace plat

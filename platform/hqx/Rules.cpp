/*
 * Builds the table that gives, for each of the 4096 neighbourhoods, the blends of the four corners
 * and the weights of the four edges. Every side is turned into the top-left position, once
 * clockwise and once mirrored, and both views are matched against ordered lists of text patterns.
 * The plans hold pointers into the constant blend tables here, so these tables have to last as
 * long as the plans do.
 */
#include "Rules.h"

#include <utility>

namespace hqx
{

namespace
{

// What passes by the top-left corner. Each shape also occurs mirrored in the diagonal.
enum Shape
{
    // These values index kBlends and kMirroredBlends, so the rows of kBlends must keep this order,
    // and kShapeCount must stay last.
    kOpen,
    kAlongTop,
    kLeftOnly,
    kDiagonalOnly,
    kSharp,
    kCut,
    kRounded,
    kBarelyRounded,
    kSlopeTail,
    kSlopeHead,
    kShapeCount
};

// clang-format off
constexpr CornerBlends kBlends[kShapeCount] = {
    // hq2x     hq3x       hq4x
    {{0, 4, 4}, {0, 4, 4}, {{{0, 4, 4}, {0,  4, 2}}, {{0, 2, 4}, {0, 2, 2}}}}, // kOpen
    {{4, 0, 4}, {4, 0, 0}, {{{6, 0, 0}, {4,  0, 0}}, {{2, 0, 4}, {2, 0, 0}}}}, // kAlongTop
    {{0, 0, 4}, {0, 0, 4}, {{{0, 0, 6}, {0,  0, 2}}, {{0, 0, 6}, {0, 0, 2}}}}, // kLeftOnly
    {{4, 0, 0}, {4, 0, 0}, {{{6, 0, 0}, {4,  0, 0}}, {{4, 0, 0}, {2, 0, 0}}}}, // kDiagonalOnly
    {{0, 0, 0}, {0, 0, 0}, {{{0, 0, 0}, {0,  0, 0}}, {{0, 0, 0}, {0, 0, 0}}}}, // kSharp
    {{0, 4, 4}, {0, 7, 7}, {{{0, 8, 8}, {0,  8, 0}}, {{0, 0, 8}, {0, 0, 0}}}}, // kCut
    {{0, 2, 2}, {0, 4, 4}, {{{0, 4, 4}, {0,  4, 0}}, {{0, 0, 4}, {0, 0, 0}}}}, // kRounded
    {{0, 1, 1}, {0, 4, 4}, {{{0, 4, 4}, {0,  0, 0}}, {{0, 0, 0}, {0, 0, 0}}}}, // kBarelyRounded
    {{0, 4, 2}, {0, 4, 4}, {{{0, 4, 0}, {0, 12, 0}}, {{0, 0, 6}, {0, 0, 2}}}}, // kSlopeTail
    {{0, 6, 6}, {0, 8, 8}, {{{0, 8, 8}, {0, 10, 6}}, {{0, 4, 8}, {0, 2, 2}}}}, // kSlopeHead
};
// clang-format on

// A pattern shows the three rows around the centre 'o', then the four corners' pairs of neighbours: 'x' differs, '=' is
// alike and '.' may be either. The first rule that fits, as it stands or mirrored, decides.
class Pattern
{
public:
    constexpr Pattern(const char* text)
    {
        // The place in the text of each bit, clockwise from the top-left: bit 3, the right
        // neighbour, is at place 6, and the corner pairs start at 12. "xx. xo. ... x..." has its
        // marks at places 0, 1, 4 and 12, which are bits 0, 1, 7 and 8, so both masks become
        // 0x183. The 'o' and the spaces are never read.
        constexpr int kPlaceOfBit[] = {0, 1, 2, 6, 10, 9, 8, 4, 12, 13, 14, 15};
        for (int bit = 0; bit < kNeighbours + kSides; ++bit)
        {
            m_tested |= (text[kPlaceOfBit[bit]] != '.') << bit;
            m_differing |= (text[kPlaceOfBit[bit]] == 'x') << bit;
        }
    }

    // A bit marked '=' is in m_tested but not in m_differing, so it has to be 0; a bit marked '.'
    // is masked out.
    bool Fits(unsigned neighbourhood) const { return (neighbourhood & m_tested) == m_differing; }

private:
    unsigned m_tested = 0;
    unsigned m_differing = 0;
};

// clang-format off
constexpr std::pair<Pattern, Shape> kCornerRules[] = {
    {".=. =o. ... ....", kOpen},
    {"=.. =o. ... ....", kAlongTop},
    {"... =o. ... .x..", kLeftOnly},
    {"... =o. ..x ....", kLeftOnly},
    {"xx. xo. ... x...", kSharp},
    {"=.. .o. x.. x...", kDiagonalOnly},
    {"... =o= ... ....", kLeftOnly},
    {"xx. xox =.. ....", kCut},
    {"... =o. .=. ....", kSlopeTail},
    {"..x .o= ==. ....", kSlopeHead},
    {"xxx xo. x.. ....", kBarelyRounded},
    {"=.x .o. xx. ....", kDiagonalOnly},
    {"=.. .o. x=. ....", kRounded},
    {"... .o= =.= =...", kCut},
    {"... .o. ..x x...", kDiagonalOnly},
    {"... =o. =.. ....", kLeftOnly},
    {"... .ox ==x ....", kRounded},
    {"..= xox ..= =...", kRounded},
    {"=.. .o. x.. ....", kDiagonalOnly},
    {"..x .o. ..x ....", kSlopeHead},
    {"... .o. .=. =...", kCut},
    {"... .ox .=. ....", kSharp},
    {".xx .o. ... ....", kSlopeTail},
    {"... .o. x.. ....", kLeftOnly},
    {"... .o. ... x...", kDiagonalOnly},
};
// The fallback when no rule fits, which leaves no corner without a blend.
constexpr Shape kOtherCorners = kRounded;

// These are mirrored left to right. Other edges keep the centre's colour.
constexpr std::pair<Pattern, int> kEdgeRules[] = {
    {".=. .o. ... ....", 4},
    {"xx= xo. .x. =...", 2},
    {"xx= xo. =.. =...", 2},
    {".xx xo= ==. =...", 12},
    {".x= xo= x=. =...", 4},
    {".x. xo= ==. =...", 2},
    {"xx= xo. ..x =...", 4},
    {"xx= xo. ... =...", 2},
    {".xx =ox x.= .=..", 12},
    {".xx =ox ..= .=..", 2},
    {".x= xo= =.= =...", 2},
    {".xx xox =xx .=..", 2},
};
// clang-format on

// The neighbourhood as seen from a corner, going round clockwise (direction 1) or the other way (-1).
unsigned SeenFrom(int corner, int direction, unsigned neighbourhood)
{
    unsigned seen = 0;
    // Adding kNeighbours keeps the sum from going negative, where % would give a negative shift.
    // From corner 0 in direction -1, n = 1 reads bit 7, so the left neighbour is seen as the top
    // one.
    for (int n = 0; n < kNeighbours; ++n)
        seen |= (neighbourhood >> (2 * corner + direction * n + kNeighbours) % kNeighbours & 1) << n;
    for (int n = 0; n < kSides; ++n)
        seen |= (neighbourhood >> (kNeighbours + (corner + direction * n + kSides) % kSides) & 1) << (kNeighbours + n);
    return seen;
}

// The diagonal neighbour lies on the mirror axis and keeps its weight, while the other two trade
// places.
constexpr Blend Mirrored(Blend blend)
{
    return {blend.diagonal, blend.left, blend.above};
}

constexpr auto kMirroredBlends = [] {
    std::array<CornerBlends, kShapeCount> mirrored{};
    for (int shape = 0; shape < kShapeCount; ++shape)
    {
        const auto& [twice, thrice, four] = kBlends[shape];
        // The quarter is transposed as well as each blend in it. For kAlongTop, {2, 0, 4} at row
        // 1, column 0 becomes {2, 4, 0} at row 0, column 1.
        mirrored[shape] = {
            Mirrored(twice),
            Mirrored(thrice),
            {{Mirrored(four[0][0]), Mirrored(four[1][0])}, {Mirrored(four[0][1]), Mirrored(four[1][1])}}};
    }
    return mirrored;
}();

const CornerBlends* ChooseCorner(unsigned seen, unsigned mirrored)
{
    // A rule that fits only the mirrored view must return the mirrored blend, or the weights of
    // above and left would go to the wrong neighbours. Both views are tried before the next rule,
    // so moving a rule can change the result.
    for (const auto& [pattern, shape] : kCornerRules)
    {
        if (pattern.Fits(seen))
            return &kBlends[shape];
        if (pattern.Fits(mirrored))
            return &kMirroredBlends[shape];
    }
    return &kBlends[kOtherCorners];
}

int ChooseEdge(unsigned seen, unsigned mirrored)
{
    // An edge has a single weight for the neighbour beyond it, which is the same in both views, so
    // nothing needs mirroring here.
    for (const auto& [pattern, weight] : kEdgeRules)
        if (pattern.Fits(seen) || pattern.Fits(mirrored))
            return weight;
    return 0;
}

Plans MakePlans()
{
    Plans plans;
    for (unsigned neighbourhood = 0; neighbourhood < kNeighbourhoods; ++neighbourhood)
        for (int side = 0; side < kSides; ++side)
        {
            const unsigned seen = SeenFrom(side, 1, neighbourhood);
            plans[neighbourhood].corners[side] = ChooseCorner(seen, SeenFrom(side, -1, neighbourhood));
            // An edge is mirrored end to end, so the second view starts at its other corner. For
            // the top edge that is corner 1 going back, which reads bits 2, 1, 0 as 0, 1, 2. Side
            // 3 passes corner 4, which wraps to corner 0.
            plans[neighbourhood].edges[side] = ChooseEdge(seen, SeenFrom(side + 1, -1, neighbourhood));
        }
    return plans;
}

} // namespace

const Plans& PlansByNeighbourhood()
{
    // Built on the first call; the language makes other threads wait until it is complete.
    static const Plans plans = MakePlans();
    return plans;
}

} // namespace hqx

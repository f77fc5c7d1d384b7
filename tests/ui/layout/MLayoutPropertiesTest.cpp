// Properties of the layouts over generated children (fixed seeds).
#include "tests/ui/layout/LayoutTestSupport.h"

#include "ui/layout/MLayoutGrid.h"
#include "ui/layout/MLayoutSide.h"

#include <random>
#include <vector>

using namespace test;

namespace {

// Each test reseeds the generator for every iteration, so a failure names a seed that rebuilds the
// same children.
class LayoutProperties : public LayoutTest {
protected:
    // Both bounds are inclusive.
    int32_t Random(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); }

    // Sizes 1 … 30, a ratio of 0 or 1 … 300 in each axis, one in five hidden.
    MControl* RandomChild(MControl* parent)
    {
        const MPoint size(Random(1, 30), Random(1, 30));
        // The first factor is 0 or 1, so each axis has no ratio half the time and 1 … 300
        // otherwise. Every call draws from the generator either way, so a seed always yields the
        // same sequence.
        const MPoint ratio(Random(0, 1) * Random(1, 300), Random(0, 1) * Random(1, 300));
        MControl* child = Child(parent, "c", size, ratio);
        child->SetMinimalSize(size);
        // Random(0, 4) is 0 one time in five, which hides the child.
        child->SetVisibleFlag(Random(0, 4) != 0);
        return child;
    }

    // Default-seeded until a test seeds it.
    std::mt19937 random;
};

} // namespace

TEST_F(LayoutProperties, StripCellsFollowEachOtherAndStretchToTheEnd)
{
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        random.seed(seed);
        MControl parent(nullptr, MString("parent"));
        // A left layout stacks along y, a top layout along x.
        const bool column = Random(0, 1) == 1;
        MLayoutSide* layout
            = column ? static_cast<MLayoutSide*>(new MLayoutLeft(&parent)) : new MLayoutTop(&parent);
        // The spacing may be negative.
        layout->SetLayoutSpace(Random(-2, 4));
        std::vector<MControl*> children;
        for (int32_t n = Random(1, 6); n > 0; --n) {
            children.push_back(RandomChild(&parent));
            layout->AddControl(children.back());
            // Extra space after each child, 0 … 5, set once the child is in the layout.
            children.back()->SetLayoutCellData(uint32_t(Random(0, 5)));
        }
        MLayoutSizes sizes;
        layout->ComputeCurrentSize(&parent, sizes);
        const int32_t needed = column ? sizes.clientMinY : sizes.clientMinX;
        // The strip gets at least its reported minimum, plus up to 100 spare.
        const int32_t length = needed + Random(0, 100);
        const MRect area = column ? MRect(0, 0, 199, length - 1) : MRect(0, 0, length - 1, 199);
        // Own sizes are captured before Place, since Place resizes the children.
        const std::vector<MPoint> own = [&] {
            std::vector<MPoint> sizesBefore;
            for (MControl* c : children)
                sizesBefore.push_back(c->GetSize());
            return sizesBefore;
        }();
        layout->Place(&parent, area);

        int32_t previousEnd = -1;
        const MControl* last = nullptr;
        for (std::size_t i = 0; i < children.size(); ++i) {
            const MControl* c = children[i];
            // Hidden children are left where they were, so they are not checked.
            if (!c->IsVisible())
                continue;
            const int32_t start = column ? c->GetPosition().y : c->GetPosition().x;
            const int32_t extent = column ? c->GetHeight() : c->GetWidth();
            // Checked against the previous visible cell's end, with negative spacing included.
            EXPECT_GT(start, previousEnd) << "seed " << seed << ": cells overlap";
            const int32_t ratio = column ? c->GetLayoutRatio().y : c->GetLayoutRatio().x;
            // Only stretching children are promised their own extent. Fixed ones keep theirs
            // anyway.
            if (ratio != 0) {
                EXPECT_GE(extent, column ? own[i].y : own[i].x)
                    << "seed " << seed << ": the needed length gives every stretching child its extent";
            }
            previousEnd = start + extent - 1;
            last = c;
        }
        const int32_t ratio = last ? (column ? last->GetLayoutRatio().y : last->GetLayoutRatio().x) : 0;
        // Only a last visible child with a ratio takes the strip's remaining length. For example,
        // with extra 3 and an area end of 199, it must end at 196.
        if (ratio != 0) {
            // Its extra space stays free after it.
            EXPECT_EQ(previousEnd + int32_t(last->GetLayoutCellData()), column ? area.y2 : area.x2)
                << "seed " << seed << ": the last one ends the strip";
        }
    }
}

TEST_F(LayoutProperties, GridCellsOfARowFollowEachOtherWithinTheMinimalWidth)
{
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        random.seed(seed);
        MControl parent(nullptr, MString("parent"));
        auto* grid = new MLayoutGrid(&parent, Random(1, 4));
        // The spacing may be -1.
        grid->SetLayoutSpace(Random(-1, 3));
        // Hidden children widen their columns in placement only: all are shown.
        for (int32_t n = Random(1, 12); n > 0; --n) {
            MControl* child = RandomChild(&parent);
            child->SetVisibleFlag(true);
            grid->AddControl(child);
        }
        MLayoutSizes sizes;
        grid->ComputeCurrentSize(&parent, sizes);
        // The width is at least the reported minimal client width.
        const int32_t width = sizes.clientMinX + Random(0, 100);
        grid->Place(&parent, MRect(0, 0, width - 1, 999));

        for (int32_t row = 0; row < grid->GetRowCount(); ++row) {
            int32_t previousEnd = -1;
            for (int32_t column = 0; column < grid->GetColumns(); ++column) {
                const MControl* c = grid->GetCell(column, row);
                // Empty cells are skipped. They end no cell and widen nothing.
                if (!c)
                    continue;
                EXPECT_GT(c->GetPosition().x, previousEnd) << "seed " << seed << ": cells of a row overlap";
                previousEnd = c->GetPosition().x + c->GetWidth() - 1;
                // Each cell must end inside the given width.
                EXPECT_LE(previousEnd, width - 1) << "seed " << seed << ": the minimal width holds the row";
            }
        }
    }
}

TEST_F(LayoutProperties, MinimalSizeHoldsWhatTheLayoutsReport)
{
    for (uint32_t seed = 1; seed <= 100; ++seed) {
        random.seed(seed);
        MControl parent(nullptr, MString("parent"));
        // The parent computes its minimal size from its layouts, while the children keep the fixed
        // sizes set by Child.
        parent.SetAutoDetectMinimalSize(true);
        // Four layouts on one parent, taken in the same order in both passes below.
        std::vector<MLayout*> layouts
            = {new MLayoutTop(&parent), new MLayoutLeft(&parent), new MLayoutGrid(&parent, Random(1, 3)),
               new MLayoutHorizontal(&parent)};
        for (MLayout* layout : layouts)
            for (int32_t n = Random(0, 4); n > 0; --n) {
                MControl* child = RandomChild(&parent);
                child->SetAutoDetectMinimalSize(false);
                layout->AddControl(child);
            }
        parent.RecomputeSizes();
        MLayoutSizes sizes;
        // One sizes record is passed through every layout in turn, so each layout sees what the
        // ones before it reserved.
        for (MLayout* layout : layouts)
            layout->ComputeMinimalSize(&parent, sizes);
        const MPoint minimal = parent.GetMinimalSize();
        // The parent's minimal width must cover the extent less its side margins, plus the client
        // minimum. The next check does the same for the height.
        EXPECT_GE(minimal.x, sizes.extentX - sizes.left - sizes.right + sizes.clientMinX) << "seed " << seed;
        EXPECT_GE(minimal.y, sizes.extentY - sizes.top - sizes.bottom + sizes.clientMinY) << "seed " << seed;
    }
}

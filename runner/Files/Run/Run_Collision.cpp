#include "Files/Run/Run_Collision.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "Files/Instance/Instance_Class.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Perform.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Object/Object_Main.h"
#include "Files/Run/Run_Step.h"

namespace {

using Node = SLinkedListNode<CInstance>;

// Tests one pair and, when the two touch, runs both handlers; true when they ran.
bool MeetPair(CInstance* ia, CInstance* ib, uint64_t serial) {
    if (!Step_Visitable(ib, serial) || !Collision_Instance(ia, ib, true)) return false;
    const bool solid = ia->solid || ib->solid;
    if (solid) {
        for (CInstance* s : {ia, ib}) {
            s->SetPosition(s->xprevious, s->yprevious);
            s->path_position = s->path_positionprevious;
        }
    }
    Event_Perform(ia, ib, EVENT_COLLISION, ib->object_index);
    Event_Perform(ib, ia, EVENT_COLLISION, ia->object_index);
    if (solid) {
        for (CInstance* s : {ia, ib}) {
            s->AdvancePath();
            s->SetPosition(s->x + s->hspeed, s->y + s->vspeed);
        }
        if (Collision_Instance(ia, ib, true))
            for (CInstance* s : {ia, ib}) s->SetPosition(s->xprevious, s->yprevious);
    }
    return true;
}

// A's instance against B's from nb on, every pair tested. The next node is
// taken before the pair's handlers run.
void EveryPairOfRow(CInstance* ia, Node* nb, uint64_t serial) {
    while (nb != nullptr && Step_Visitable(ia, serial)) {
        Node* next = nb->next;
        MeetPair(ia, nb->value, serial);
        nb = next;
    }
}

// Every instance pair of the object pair, A's rows from na on.
void EveryPair(CObject* a, CObject* b, Node* na, uint64_t serial) {
    while (na != nullptr) {
        Node* nextA = na->next;
        EveryPairOfRow(na->value, a == b ? nextA : b->m_Instances.first, serial);
        na = nextA;
    }
}

// A box's extent on the grid: the edges in order (a box turned inside out by
// a zero scale still meets whatever spans both its edges).
struct Span {
    int64_t left, top, right, bottom;
    bool operator==(const Span&) const = default;
};
Span SpanOf(const CInstance* inst) {
    return Span{std::min<int64_t>(inst->bbox_left, inst->bbox_right), std::min<int64_t>(inst->bbox_top, inst->bbox_bottom),
                std::max<int64_t>(inst->bbox_left, inst->bbox_right), std::max<int64_t>(inst->bbox_top, inst->bbox_bottom)};
}

// B's visitable instances bucketed by box in a uniform grid. Cells are about
// the size of an average box; a box spanning many cells is kept aside and
// offered to every query.
class BoxGrid {
public:
    // Takes B's list as it stands (boxes brought up to date); gives the list
    // position of `find` (-1 when it is not in the list).
    int64_t Build(const SLinkedList<CInstance>& list, const Node* find, uint64_t serial) {
        nodes_.clear();
        listed_.clear();
        boxes_.clear();
        int64_t found = -1;
        int64_t widthSum = 0, heightSum = 0;
        int64_t left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;
        for (Node* n = list.first; n != nullptr; n = n->next) {
            if (n == find) found = static_cast<int64_t>(nodes_.size());
            CInstance* inst = n->value;
            // Not visitable now: nothing but a handler changes that, and after a
            // handler the grid is built again.
            if (Step_Visitable(inst, serial)) {
                Collision_RefreshBox(inst);
                listed_.push_back(static_cast<int32_t>(nodes_.size()));
                const Span box = SpanOf(inst);
                boxes_.push_back(box);
                widthSum += box.right - box.left + 1;
                heightSum += box.bottom - box.top + 1;
                left = std::min(left, box.left);
                top = std::min(top, box.top);
                right = std::max(right, box.right);
                bottom = std::max(bottom, box.bottom);
            } else {
                boxes_.push_back(Span{});
            }
            nodes_.push_back(n);
        }
        wide_.clear();
        cellStart_.clear();
        cellItems_.clear();
        seen_.assign(nodes_.size(), 0);
        stamp_ = 0;
        if (listed_.empty()) {
            columns_ = rows_ = 0;
            return found;
        }
        const auto count = static_cast<int64_t>(listed_.size());
        left_ = left;
        top_ = top;
        // Cells are a power of two wide, so a cell is a shift away (a floor for
        // offsets left of the grid too).
        const int64_t average = std::max(widthSum, heightSum) / count;
        shift_ = 0;
        while (shift_ < 40 && (int64_t{1} << shift_) < average) ++shift_;
        const int64_t maxCells = 4 * count + 16;
        for (;;) {
            columns_ = ((right - left) >> shift_) + 1;
            rows_ = ((bottom - top) >> shift_) + 1;
            if (columns_ <= maxCells && rows_ <= maxCells / columns_) break;
            ++shift_;
        }

        cellStart_.assign(static_cast<size_t>(columns_ * rows_ + 1), 0);
        for (int pass = 0; pass < 2; ++pass) {
            for (int32_t pos : listed_) {
                const Span box = SpanOf(nodes_[static_cast<size_t>(pos)]->value);
                const int64_t c0 = (box.left - left_) >> shift_, c1 = (box.right - left_) >> shift_;
                const int64_t r0 = (box.top - top_) >> shift_, r1 = (box.bottom - top_) >> shift_;
                if ((c1 - c0 + 1) * (r1 - r0 + 1) > kWideCells) {
                    if (pass == 0) wide_.push_back(pos);
                    continue;
                }
                for (int64_t r = r0; r <= r1; ++r)
                    for (int64_t c = c0; c <= c1; ++c) {
                        const auto cell = static_cast<size_t>(r * columns_ + c);
                        if (pass == 0)
                            ++cellStart_[cell + 1];
                        else
                            cellItems_[static_cast<size_t>(fill_[cell]++)] = pos;
                    }
            }
            if (pass == 0) {
                for (size_t i = 1; i < cellStart_.size(); ++i) cellStart_[i] += cellStart_[i - 1];
                cellItems_.resize(static_cast<size_t>(cellStart_.back()));
                fill_.assign(cellStart_.begin(), cellStart_.end() - 1);
            }
        }
        return found;
    }

    // The list positions from `from` on whose instances' boxes meet inst's, ascending.
    void Query(const CInstance* inst, int64_t from, std::vector<int32_t>* out) {
        out->clear();
        if (listed_.empty()) return;
        if (++stamp_ == 0) {
            std::fill(seen_.begin(), seen_.end(), 0);
            stamp_ = 1;
        }
        auto offer = [&](int32_t pos) {
            if (pos < from || seen_[static_cast<size_t>(pos)] == stamp_) return;
            seen_[static_cast<size_t>(pos)] = stamp_;
            if (Collision_BoxesOverlap(inst, nodes_[static_cast<size_t>(pos)]->value)) out->push_back(pos);
        };
        for (int32_t pos : wide_) offer(pos);
        const Span box = SpanOf(inst);
        const int64_t c0 = std::max<int64_t>(0, (box.left - left_) >> shift_);
        const int64_t c1 = std::min(columns_ - 1, (box.right - left_) >> shift_);
        const int64_t r0 = std::max<int64_t>(0, (box.top - top_) >> shift_);
        const int64_t r1 = std::min(rows_ - 1, (box.bottom - top_) >> shift_);
        for (int64_t r = r0; r <= r1; ++r)
            for (int64_t c = c0; c <= c1; ++c) {
                const auto cell = static_cast<size_t>(r * columns_ + c);
                for (int32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k)
                    offer(cellItems_[static_cast<size_t>(k)]);
            }
        std::sort(out->begin(), out->end());
    }

    Node* At(int32_t pos) const { return nodes_[static_cast<size_t>(pos)]; }
    bool Empty() const { return listed_.empty(); }

    // Whether B still stands as when the grid was built: the same nodes in the
    // same order, the same instances visitable, their boxes (brought up to
    // date) unmoved. Most handlers touch only their own pair's A side.
    bool Unchanged(const SLinkedList<CInstance>& list, uint64_t serial) {
        if (static_cast<size_t>(list.count) != nodes_.size()) return false;
        size_t pos = 0, next = 0;
        for (Node* n = list.first; n != nullptr; n = n->next, ++pos) {
            if (pos >= nodes_.size() || nodes_[pos] != n) return false;
            const bool wasListed = next < listed_.size() && listed_[next] == static_cast<int32_t>(pos);
            if (Step_Visitable(n->value, serial) != wasListed) return false;
            if (!wasListed) continue;
            ++next;
            Collision_RefreshBox(n->value);
            if (!(SpanOf(n->value) == boxes_[pos])) return false;
        }
        return pos == nodes_.size();
    }

private:
    static constexpr int64_t kWideCells = 16;


    std::vector<Node*> nodes_;       // B's list in order
    std::vector<int32_t> listed_;    // positions of the visitable ones
    std::vector<Span> boxes_;        // their boxes at the build, by position
    std::vector<int32_t> wide_;      // positions of boxes spanning many cells
    std::vector<int32_t> cellStart_, cellItems_, fill_;
    std::vector<uint32_t> seen_;
    uint32_t stamp_ = 0;
    int64_t left_ = 0, top_ = 0, shift_ = 0, columns_ = 0, rows_ = 0;
};

// One row through the grid from B's list position `from`. After a handler ran
// with B left as it stood, the row goes on from the next position with A's
// box as it is now; when B changed, the rest of the row tests every pair and
// the answer is false (the grid no longer holds).
bool GridRow(CInstance* ia, int64_t from, const SLinkedList<CInstance>& listB, uint64_t serial, BoxGrid* grid,
             std::vector<int32_t>* found) {
    for (;;) {
        if (!Step_Visitable(ia, serial)) return true;
        Collision_RefreshBox(ia);
        grid->Query(ia, from, found);
        int64_t resume = -1;
        for (int32_t pos : *found) {
            Node* nextB = grid->At(pos)->next;
            if (!MeetPair(ia, grid->At(pos)->value, serial)) continue;
            if (!grid->Unchanged(listB, serial)) {
                EveryPairOfRow(ia, nextB, serial);
                return false;
            }
            resume = pos + 1;
            break;
        }
        if (resume < 0) return true;
        from = resume;
    }
}

// The object pair through the grid; see the header for why it matches EveryPair.
void GridPairs(CObject* a, CObject* b, uint64_t serial, BoxGrid* grid, std::vector<int32_t>* found) {
    const bool same = a == b;
    Node* na = a->m_Instances.first;
    int64_t position = grid->Build(b->m_Instances, same ? na : nullptr, serial);
    while (na != nullptr) {
        // Nothing of B to meet: no handler can run to change that.
        if (grid->Empty()) return;
        Node* nextA = na->next;
        const bool held = GridRow(na->value, same ? position + 1 : 0, b->m_Instances, serial, grid, found);
        na = nextA;
        if (held) {
            ++position;
            continue;
        }
        position = grid->Build(b->m_Instances, same ? na : nullptr, serial);
        if (same && na != nullptr && position < 0) {  // the list lost the next row's node: no positions to trust
            EveryPair(a, b, na, serial);
            return;
        }
    }
}

}  // namespace

void Collision_RunPass(CollisionSearch search) {
    static BoxGrid grid;
    static std::vector<int32_t> found;
    int32_t pairCount = 0;
    const CollisionPair* pairs = ObjectLists_GetCollisionPairs(&pairCount);
    for (int32_t p = 0; p < pairCount; ++p) {
        CObject* a = ObjectHash_Find(pairs[p].indexA);
        CObject* b = ObjectHash_Find(pairs[p].indexB);
        if (a == nullptr || b == nullptr || a->m_Instances.count == 0) continue;
        const uint64_t serial = Step_TakeSerial();
        // Own instances on both sides: a descendant of either object has a
        // pair of its own when a handler applies to it (the pair list asks
        // the event lookup), so each two instances meet in one pair only.
        if (search == CollisionSearch::EveryPair || Instance_ProfilerActive())
            EveryPair(a, b, a->m_Instances.first, serial);
        else
            GridPairs(a, b, serial, &grid, &found);
    }
}

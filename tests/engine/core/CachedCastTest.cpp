// CachedCast gives what dynamic_cast gives, on first and repeated casts, across many dynamic types
// (more than its table holds), with interfaces at non-zero offsets and failing casts.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "engine/core/CachedCast.h"

namespace {

struct Node {
    virtual ~Node() = default;
    int tag = 0;
};
struct IWide {
    virtual ~IWide() = default;
    double payload[3] = {1, 2, 3};  // puts the interface at an offset in the types below
};
struct INarrow {
    virtual ~INarrow() = default;
};
struct Leaf : Node {};

template <int N>
struct Wide : Node, IWide {
    char pad[N * 8] = {};
};
template <int N>
struct Both : Leaf, INarrow, IWide {
    char pad[N * 4 + 1] = {};
};
struct Twice : Node {};  // no interface at all

template <int... I>
void AddAll(std::vector<std::unique_ptr<Node>>& out, std::integer_sequence<int, I...>) {
    (out.push_back(std::make_unique<Wide<I>>()), ...);
    (out.push_back(std::make_unique<Both<I>>()), ...);
}

}  // namespace

TEST(CachedCast, MatchesDynamicCastForEveryTypeAndEveryRepeat) {
    std::vector<std::unique_ptr<Node>> nodes;
    AddAll(nodes, std::make_integer_sequence<int, 20>{});
    nodes.push_back(std::make_unique<Leaf>());
    nodes.push_back(std::make_unique<Twice>());
    nodes.push_back(std::make_unique<Node>());
    for (int round = 0; round < 3; ++round) {
        for (const auto& n : nodes) {
            Node* p = n.get();
            EXPECT_EQ(engine::CachedCast<IWide>(p), dynamic_cast<IWide*>(p)) << "round " << round;
            EXPECT_EQ(engine::CachedCast<INarrow>(p), dynamic_cast<INarrow*>(p)) << "round " << round;
            EXPECT_EQ(engine::CachedCast<Leaf>(p), dynamic_cast<Leaf*>(p)) << "round " << round;
            const Node* c = p;
            EXPECT_EQ(engine::CachedCast<const IWide>(c), dynamic_cast<const IWide*>(c));
            // From an interface back to the base class.
            if (IWide* w = dynamic_cast<IWide*>(p)) {
                EXPECT_EQ(engine::CachedCast<Node>(w), p);
            }
        }
    }
    // The interface pointer really points at the interface (the offset is applied).
    Node* both = nodes[20].get();
    EXPECT_EQ(engine::CachedCast<IWide>(both)->payload[2], 3.0);
    EXPECT_EQ(engine::CachedCast<IWide>(static_cast<Node*>(nullptr)), nullptr);
}

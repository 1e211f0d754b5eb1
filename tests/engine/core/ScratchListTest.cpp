// Borrowed working lists: each nesting depth has its own list, a list comes back empty, and a walk
// that borrowed one before allocates nothing the next time (nested walks and hook walks alike).
#include "CoreTestSupport.h"
#include "engine/alloc/AllocationCounter.h"
#include "engine/core/ScratchList.h"

using namespace engine;

namespace {

class Toggler : public Behaviour {
    SS_CLASS(Toggler, Behaviour)
    SS_FIELDS()
  public:
    int disabled = 0;
    void WhenDisabled() override { ++disabled; }
};

class ScratchListTest : public coretest::EngineFixture {};

TEST_F(ScratchListTest, NestedBorrowsGetTheirOwnListsAndEveryListComesBackEmpty) {
    {
        ScratchList<int> outer;
        outer->assign({1, 2, 3});
        {
            ScratchList<int> inner;
            EXPECT_NE(&*inner, &*outer);
            EXPECT_TRUE(inner->empty());
            inner->assign(100, 7);
        }
        EXPECT_EQ(*outer, (std::vector<int>{1, 2, 3})) << "the inner borrow left the outer list alone";
        ScratchList<int> again;  // the inner depth's list once more: empty, its room kept
        EXPECT_TRUE(again->empty());
        EXPECT_GE(again->capacity(), 100u);
    }
    const long before = allocations::Count();
    {
        ScratchList<int> a;
        a->assign({4, 5, 6});
        ScratchList<int> b;
        b->assign(50, 1);
    }
    EXPECT_EQ(allocations::Count() - before, 0);
}

TEST_F(ScratchListTest, SwitchingATreeOffAndOnAgainAllocatesNothingOnceWarm) {
    SceneObject* root = SceneObject::Create("root");
    std::vector<Toggler*> all;
    for (int i = 0; i < 4; ++i) {
        SceneObject* child = SceneObject::Create("child", root->GetTransform());
        all.push_back(child->AddComponent<Toggler>());
        for (int j = 0; j < 3; ++j)
            all.push_back(SceneObject::Create("leaf", child->GetTransform())->AddComponent<Toggler>());
    }
    Frames(1);
    auto toggle = [&] {
        root->SetActive(false);
        root->SetActive(true);
        Frames(1);
    };
    toggle();
    const long before = allocations::Count();
    for (int i = 0; i < 5; ++i) toggle();
    EXPECT_EQ(allocations::Count() - before, 0);
    for (Toggler* t : all) EXPECT_EQ(t->disabled, 6);
}

}  // namespace

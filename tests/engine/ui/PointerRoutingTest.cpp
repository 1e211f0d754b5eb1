// Pointer routing through overlapping elements: what a press, a release, a click, a hover and a drag
// reach, through the same input a player's finger makes.
#include "UiTestSupport.h"
#include "engine/input/InputInjector.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"

using namespace engine;

namespace {

// Records the pointer events it receives, by object name.
class Recorder : public Behaviour,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IPointerEnterHandler,
                 public IPointerExitHandler {
  public:
    SS_CLASS(Recorder, Behaviour)
    SS_FIELDS()
    static std::vector<std::string>& Log() {
        // One log shared by all recorders, so entries keep the order of events across objects and
        // stay readable after an object is destroyed. It also outlives a test, which is why SetUp
        // clears it.
        static std::vector<std::string> log;
        return log;
    }
    // An entry reads like "Front:down". Objects with the same name cannot be told apart, so each
    // test gives its elements distinct names.
    void Add(const char* what) { Log().push_back(GetSceneObject()->Name() + ":" + what); }
    void OnPointerDown(const PointerEventData&) override { Add("down"); }
    void OnPointerUp(const PointerEventData&) override { Add("up"); }
    void OnPointerClick(const PointerEventData&) override { Add("click"); }
    void OnPointerEnter(const PointerEventData&) override { Add("enter"); }
    void OnPointerExit(const PointerEventData&) override { Add("exit"); }
};

// Gives each test a canvas and an empty log. Tests build overlapping elements, inject pointer
// input, run frames so that it is handled, and then count the log entries.
class PointerRoutingTest : public uitest::UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        Recorder::Log().clear();
        canvas = MakeCanvas();
    }
    // An image with a recorder, placed in canvas units (the screen is 1080 x 1920, scale 1).
    SceneObject* Element(Component* parent, const char* name, Vector2 size, Vector2 pos) {
        UiRect* rt = MakeRect(parent, name, size, pos);
        // The image is what the pointer can hit; the recorder only receives what is routed to its
        // object.
        rt->GetSceneObject()->AddComponent<Image>();
        rt->GetSceneObject()->AddComponent<Recorder>();
        return rt->GetSceneObject();
    }
    // A frame after each half lets the press be routed before the release arrives.
    void Tap(Vector2 p) {
        InputInjector::PointerDown(p);
        Frames(1);
        InputInjector::PointerUp(p);
        Frames(1);
    }
    // Counts exact matches over the whole test so far, so a later expectation includes the earlier
    // taps.
    int Count(const std::string& entry) const {
        return static_cast<int>(std::count(Recorder::Log().begin(), Recorder::Log().end(), entry));
    }
    Canvas* canvas = nullptr;
    const Vector2 centre{540, 960};
};

}  // namespace

TEST_F(PointerRoutingTest, TheFrontElementTakesTheTapAndElementsBehindGetNothing) {
    Element(canvas, "Back", {600, 600}, {0, 0});
    Element(canvas, "Front", {200, 200}, {0, 0});  // later sibling: drawn on top
    Frames(1);
    Tap(centre);
    EXPECT_EQ(Count("Front:down"), 1);
    EXPECT_EQ(Count("Front:up"), 1);
    EXPECT_EQ(Count("Front:click"), 1);
    EXPECT_EQ(Count("Back:down"), 0);
    EXPECT_EQ(Count("Back:click"), 0);
    // Beside the front element the back one takes it.
    Tap(centre + Vector2(250, 0));
    // The tap is 250 right of the middle: the front element reaches only 100, the back one 300.
    EXPECT_EQ(Count("Back:click"), 1);
    EXPECT_EQ(Count("Front:click"), 1);
}

TEST_F(PointerRoutingTest, AGroupThatLetsThePointerThroughIsSkipped) {
    Element(canvas, "Back", {600, 600}, {0, 0});
    SceneObject* front = Element(canvas, "Front", {200, 200}, {0, 0});
    auto* group = front->AddComponent<CanvasGroup>();
    // The group sits on the front object itself, so that object's own image stops taking hits, not
    // just its children.
    group->SetBlocksRaycasts(false);
    Frames(1);
    Tap(centre);
    EXPECT_EQ(Count("Back:click"), 1);
    EXPECT_EQ(Count("Front:click"), 0);
    // A child under the group is skipped too; once the group blocks again the front takes the tap.
    Element(front->GetComponent<UiRect>(), "Child", {50, 50}, {0, 0});
    // The new child needs no setting of its own: it takes the group's state from its parent.
    Frames(1);
    Tap(centre);
    EXPECT_EQ(Count("Child:click"), 0);
    group->SetBlocksRaycasts(true);
    Frames(1);
    Tap(centre);
    // The child lies on top of the front element, so it gets this tap. The back element keeps the
    // two clicks from the taps made while the group let the pointer through.
    EXPECT_EQ(Count("Child:click"), 1);
    EXPECT_EQ(Count("Back:click"), 2);
}

TEST_F(PointerRoutingTest, ClickNeedsPressAndReleaseOnTheSameElement) {
    Element(canvas, "Left", {200, 200}, {-300, 0});
    Element(canvas, "Right", {200, 200}, {300, 0});
    Frames(1);
    InputInjector::PointerDown(centre + Vector2(-300, 0));
    Frames(1);
    // The finger stays down while it crosses from one element to the other, 600 units away.
    InputInjector::PointerMove(centre + Vector2(300, 0));
    Frames(1);
    InputInjector::PointerUp(centre + Vector2(300, 0));
    Frames(1);
    EXPECT_EQ(Count("Left:down"), 1);
    EXPECT_EQ(Count("Left:up"), 1) << "the press ends where it began";
    // Neither side clicks: the left element got the press but the release came over the right one,
    // which never got a press.
    EXPECT_EQ(Count("Left:click"), 0);
    EXPECT_EQ(Count("Right:click"), 0);
    // Hover followed the pointer across.
    EXPECT_EQ(Count("Left:enter"), 1);
    EXPECT_EQ(Count("Left:exit"), 1);
    EXPECT_EQ(Count("Right:enter"), 1);
}

TEST_F(PointerRoutingTest, EventsGoToTheNearestHandlerUpTheHierarchyAndSkipDisabledOnes) {
    SceneObject* parent = Element(canvas, "Parent", {400, 400}, {0, 0});
    // Made with MakeRect and not Element, so the child carries no recorder and has nothing to
    // handle the events itself.
    UiRect* child = MakeRect(parent->GetComponent<UiRect>(), "Child", {100, 100});
    child->GetSceneObject()->AddComponent<Image>();  // a target without handlers
    Frames(1);
    Tap(centre);
    EXPECT_EQ(Count("Parent:click"), 1) << "the child's image passes the events to its parent";
    // Disabling takes effect without a frame in between: the next tap passes the recorder by and
    // the count stays at 1.
    parent->GetComponent<Recorder>()->SetEnabled(false);
    Tap(centre);
    EXPECT_EQ(Count("Parent:click"), 1);
    // A destroyed handler between the frames is never called.
    parent->GetComponent<Recorder>()->SetEnabled(true);
    InputInjector::PointerDown(centre);
    Frames(1);
    // The parent is destroyed while it still holds the press, and the release is injected before
    // the next frame, so both are pending together. The second frame leaves time for anything put
    // off by the first.
    Object::Destroy(parent);
    InputInjector::PointerUp(centre);
    Frames(2);
    EXPECT_EQ(Count("Parent:click"), 1);
}

TEST_F(PointerRoutingTest, ButtonsClickOnceAndNotWhenNotInteractable) {
    UiRect* rt = MakeRect(canvas, "Button", {300, 120});
    rt->GetSceneObject()->AddComponent<Image>();
    auto* button = rt->GetSceneObject()->AddComponent<Button>();
    int clicks = 0;
    // The listener captures a local by reference, so it must not be called after the test body
    // ends.
    button->OnClick().AddListener(Delegate<void()>::FromCallable([&clicks] { ++clicks; }));
    Frames(1);
    Tap(centre);
    EXPECT_EQ(clicks, 1);
    button->SetInteractable(false);
    Tap(centre);
    EXPECT_EQ(clicks, 1);
    button->SetInteractable(true);
    // The group is on the button's own object, and the button's own flag is on again, so what
    // blocks the next tap is the group alone.
    auto* group = rt->GetSceneObject()->AddComponent<CanvasGroup>();
    group->SetInteractable(false);
    Tap(centre);
    EXPECT_EQ(clicks, 1) << "a group that is not interactable disables its controls";
    // The state combines both flags: the button reports Disabled although it is interactable by
    // itself.
    EXPECT_EQ(button->CurrentState(), Selectable::State::Disabled);
    group->SetInteractable(true);
    // The pressed tint shows while the finger is down.
    InputInjector::PointerDown(centre);
    Frames(1);
    EXPECT_EQ(button->CurrentState(), Selectable::State::Pressed);
    // The colour is compared right after the frame that handles the press, so the tint must be
    // applied at once, with no fade.
    EXPECT_EQ(button->TargetGraphic()->Tint(), button->Colors().pressedColor);
    InputInjector::PointerUp(centre);
    Frames(1);
    EXPECT_EQ(clicks, 2);
    // Lifting the finger does not move the pointer, so it still counts as being over the button.
    EXPECT_TRUE(EventSystem::Current().IsPointerOverUi());
}

TEST_F(PointerRoutingTest, ADragTakenByAScrollViewCancelsTheButtonUnderTheFinger) {
    UiRect* view = MakeRect(canvas, "View", {1000, 800});
    view->GetSceneObject()->AddComponent<Image>();
    view->GetSceneObject()->AddComponent<RectMask>();
    auto* scroll = view->GetSceneObject()->AddComponent<ScrollRect>();
    UiRect* content = MakeRect(view, "Content", {3000, 800});
    // Pivot and anchors are at the left middle, so the content's x is its scroll offset: 0 shows
    // the first page, -1000 the second and -2000 the third.
    content->SetPivot({0, 0.5f});
    content->SetAnchors({0, 0.5f}, {0, 0.5f});
    scroll->SetContent(content);
    UiRect* page = nullptr;
    // Pages are placed from the middle of the 3000 wide content: centres at -1000, 0 and 1000 fill
    // it from edge to edge.
    for (int i = 0; i < 3; ++i) {
        page =
            MakeRect(content, ("Page" + std::to_string(i)).c_str(), {1000, 800}, {-1000.0f + 1000.0f * i, 0});
        page->GetSceneObject()->AddComponent<Image>();
    }
    // Child 0 is Page0, which fills the view before any scrolling, so its button lies under the
    // screen's centre.
    UiRect* btn = MakeRect(content->GetTransform()->GetChild(0)->GetSceneObject()->GetComponent<UiRect>(),
                           "Button", {300, 300});
    btn->GetSceneObject()->AddComponent<Image>();
    auto* button = btn->GetSceneObject()->AddComponent<Button>();
    int clicks = 0;
    button->OnClick().AddListener(Delegate<void()>::FromCallable([&clicks] { ++clicks; }));
    Frames(2);
    // The page count follows from the widths: content 3000 / view 1000 = 3.
    ASSERT_EQ(scroll->PageCount(), 3);

    // Swipe left by 600 units over the button: the view pages on, the button does not click.
    InputInjector::PointerDown(centre);
    Frames(1);
    // The swipe is spread over six frames of 100 units, so it arrives as a drag with a speed and
    // not as one jump. In the end it has covered more than half a page.
    for (int i = 1; i <= 6; ++i) {
        InputInjector::PointerMove(centre - Vector2(100.0f * i, 0));
        Frames(1);
    }
    InputInjector::PointerUp(centre - Vector2(600, 0));
    // The view settles over several frames after the release; 30 are enough for it to come to rest
    // on the page.
    Frames(30);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(scroll->CurrentPage(), 1);
    EXPECT_FALSE(scroll->IsSettling());
    EXPECT_NEAR(content->AnchoredPosition().x, -1000.0f, 0.5f);
    // A short swipe that is not a flick settles back on the same page.
    InputInjector::PointerDown(centre);
    Frames(1);
    // Two small moves with ten frames after each keep the finger slow and at rest when it lifts.
    // The 60 units are far less than half of the 1000 wide page, so neither speed nor distance
    // turns the page.
    InputInjector::PointerMove(centre + Vector2(30, 0));
    Frames(10);
    InputInjector::PointerMove(centre + Vector2(60, 0));
    Frames(10);
    InputInjector::PointerUp(centre + Vector2(60, 0));
    Frames(30);
    EXPECT_EQ(scroll->CurrentPage(), 1);
    // The content is back at the second page's offset, not left where the finger dropped it, about
    // 60 units away.
    EXPECT_NEAR(content->AnchoredPosition().x, -1000.0f, 0.5f);
}

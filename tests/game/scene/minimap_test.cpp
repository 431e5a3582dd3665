// The corner minimap built in code: the map camera tagged "MinimapCamera" with its
// "DepthPlane", a canvas with the frame, the header and two zoom buttons, the followed
// pet; the legacy Minimap variant, icons and zone volumes.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/scene/minimap.h"

namespace tw::game::test {
namespace {

// Builds a small minimap scene in an empty world, then reads back what the map did to camera,
// canvas and header. Build() makes the pet, the tagged camera and the canvas, fills in the
// CanvasMinimap fields and runs one frame so the map starts with them. Tests then move the pet,
// call the zoom methods or rebuild for another screen shape. World::Reset() empties the scene, so
// the fixture pointers must not be used again until the next Build(). The legacy, icon and
// lone-zone tests skip Build() and make their own objects.
class MinimapTest : public ::testing::Test {
protected:
    // The screen size is set separately from the world, and the two-shapes test leaves it at
    // 720x1280. Both hooks put 1280x720 back, so no pixel result depends on the order in which
    // tests run.
    void SetUp() override {
        World::Reset();
        Input::SetScreenSize(1280, 720);
    }
    void TearDown() override {
        World::Reset();
        Input::SetScreenSize(1280, 720);
    }
    static void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) World::Get().RunFrame(0.02);
    }

    // Gives null when the object has a plain transform, so it suits only objects that already
    // received a RectTransform, as UiObject() provides.
    static RectTransform* Rect(GameObject* g) { return dynamic_cast<RectTransform*>(&g->GetTransform()); }
    static GameObject* UiObject(const std::string& name, Transform* parent = nullptr) {
        GameObject* g = GameObject::Create(name, parent);
        g->AddComponent<RectTransform>();
        return g;
    }

    // The House's set-up: offset (0.7, 0.35, 0.15, 0.15), zoom 2 between 6 and 14.
    void Build(bool withCamera = true, bool withPlane = true) {
        pet = GameObject::Create("CharController");
        pet->SetTag("Player");
        pet->GetTransform().SetPosition({3.0f, 0.0f, -2.0f});
        if (withCamera) {
            GameObject* c = GameObject::Create("MinimapCamera");
            c->SetTag("MinimapCamera");
            cam = c->AddComponent<Camera>();
            cam->SetOrthographic(true);
            cam->SetOrthographicSize(10.0f);
            if (withPlane) plane = GameObject::Create("DepthPlane", &c->GetTransform());
        }
        GameObject* root = UiObject("Minimap");
        root->SetTag("Minimap");
        canvas = root->AddComponent<Canvas>();
        root->AddComponent<CanvasScaler>();
        GameObject* frameObject = UiObject("Frame", &root->GetTransform());
        // With anchors and pivot all at the lower left corner, the frame's anchored position is
        // its own corner measured from the canvas corner. The pixel test needs this: position
        // times scale factor can then be compared directly with the camera's pixel rectangle.
        Rect(frameObject)->SetAnchors({0, 0}, {0, 0});
        Rect(frameObject)->SetPivot({0, 0});
        auto* frame = frameObject->AddComponent<Image>();
        GameObject* headerObject = UiObject("Header", &frameObject->GetTransform());
        GameObject* textObject = UiObject("HeaderText", &headerObject->GetTransform());
        auto* text = textObject->AddComponent<Text>();
        text->SetText("Hallway");
        zoomIn = UiObject("ZoomInButton", &frameObject->GetTransform());
        map = root->AddComponent<CanvasMinimap>();
        map->frame = frame;
        map->target = &pet->GetTransform();
        map->header = Rect(headerObject);
        map->headerAreaText = text;
        map->minimapOffsetSize = OffsetSize{0.7f, 0.35f, 0.15f, 0.15f};
        map->zoomAmount = 2.0f;
        map->minSize = 6;
        map->maxSize = 14;
        map->buttonSize = 300.0f;
        map->headerOffset = {5.0f, 7.0f, 0.0f};
        // The pair is a position in multiples of the frame's size, not in units: x 1.5 puts the
        // button one and a half frame widths across.
        map->buttons.push_back(ButtonClass{Rect(zoomIn), {1.5f, 0.75f}});
        // Runs only after every field above is set, because the map looks up its camera and lays
        // out the frame during this first frame. Fields changed later, such as the limits in the
        // broken set-up test, are seen by the zoom calls alone.
        Frames();
    }

    GameObject* pet = nullptr;
    Camera* cam = nullptr;
    GameObject* plane = nullptr;
    Canvas* canvas = nullptr;
    GameObject* zoomIn = nullptr;
    CanvasMinimap* map = nullptr;
};

TEST_F(MinimapTest, StartFindsTheCameraAndFollowsTheTarget) {
    Build();
    EXPECT_EQ(map->minimapCamera.Get(), cam);
    EXPECT_EQ(map->depthPlane.Get(), &plane->GetTransform());
    // Only x and z come from the pet; the camera's height is fixed at 700. The second position
    // below has y = 1 and must still give 700.
    EXPECT_EQ(cam->GetTransform().Position(), glm::vec3(3.0f, 700.0f, -2.0f));
    pet->GetTransform().SetPosition({-4.0f, 1.0f, 5.0f});
    Frames();
    EXPECT_EQ(cam->GetTransform().Position(), glm::vec3(-4.0f, 700.0f, 5.0f));
    // The backdrop is scaled evenly to the orthographic size, which Build() set to 10.
    EXPECT_EQ(plane->GetTransform().LocalScale(), glm::vec3(10.0f));
    EXPECT_EQ(map->header.Get()->AnchoredPosition(), glm::vec2(5.0f, 7.0f));
}

TEST_F(MinimapTest, PixelRectangleFrameButtonsAndReferenceForTwoScreenShapes) {
    struct Case {
        int w, h;
        glm::vec4 pixels;
        glm::vec2 reference;
    };
    // Both sides of the map come from the screen width: 0.15 * 1280 = 192 and 0.15 * 720 = 108.
    // Taking the height from the screen height would give 0.15 * 720 = 108 in the first case and
    // break the square. The corner uses each axis: 0.7 * 1280 = 896 and 0.35 * 720 = 252. The
    // reference height stays 512 and its width follows the screen shape, about 910 for landscape
    // and 288 for portrait.
    const Case cases[] = {
        {1280, 720, {896.0f, 252.0f, 192.0f, 192.0f}, {1280.0f / 720.0f * 512.0f, 512.0f}},
        {720, 1280, {504.0f, 448.0f, 108.0f, 108.0f}, {720.0f / 1280.0f * 512.0f, 512.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        // The old scene goes first, then the screen size changes, then Build() lays out the map.
        // Setting the size after Build() would leave the first frame's layout computed for the
        // previous shape.
        World::Reset();
        Input::SetScreenSize(c.w, c.h);
        Build();
        glm::vec4 px = cam->PixelRect(glm::vec2(c.w, c.h));
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(px[i], c.pixels[i], 0.01f) << i;
        EXPECT_NEAR(canvas->ReferenceResolution().x, c.reference.x, 0.01f);
        EXPECT_FLOAT_EQ(canvas->ReferenceResolution().y, 512.0f);
        // The frame covers the map in canvas units; the button sits at its offset.
        const float scale = canvas->ScaleFactor();
        RectTransform* frame = dynamic_cast<RectTransform*>(&map->frame.Get()->GetTransform());
        EXPECT_NEAR(frame->AnchoredPosition().x * scale, c.pixels.x, 0.05f);
        EXPECT_NEAR(frame->AnchoredPosition().y * scale, c.pixels.y, 0.05f);
        EXPECT_NEAR(frame->SizeDelta().x * scale, c.pixels.z, 0.05f);
        EXPECT_NEAR(Rect(zoomIn)->AnchoredPosition().x, frame->SizeDelta().x * 1.5f, 0.01f);
        // Button size is the map's width fraction times buttonSize, 0.15 * 300 = 45 canvas units,
        // the same for both screen shapes.
        EXPECT_NEAR(Rect(zoomIn)->SizeDelta().x, 0.15f * 300.0f, 0.01f);
    }
    // Reads the canvas of the last case, so the portrait entry must stay last in the table.
    EXPECT_LT(canvas->ReferenceResolution().x, 512.0f) << "portrait is narrower than 512";
}

TEST_F(MinimapTest, ZoomStopsAtTheLimitTestedBeforeTheStep) {
    Build();
    cam->SetOrthographicSize(9.0f);
    std::vector<float> seen;
    for (int i = 0; i < 4; ++i) {
        map->ZoomIn();
        seen.push_back(cam->OrthographicSize());
    }
    EXPECT_EQ(seen, (std::vector<float>{7.0f, 5.0f, 5.0f, 5.0f})) << "7 > 6 allows one more step to 5";
    EXPECT_EQ(plane->GetTransform().LocalScale(), glm::vec3(5.0f)) << "the backdrop follows the size";
    // Steps from 5 go 7, 9, 11, 13, 15. The step from 13 is allowed because 13 < 14, so the size
    // ends one above maxSize; the sixth call finds 15 and does nothing.
    for (int i = 0; i < 6; ++i) map->ZoomOut();
    EXPECT_FLOAT_EQ(cam->OrthographicSize(), 15.0f);
}

TEST_F(MinimapTest, BrokenSetUpsAreSkippedPieceByPiece) {
    {
        // Must exist before Build(), since the message is logged while Build() runs its frame.
        // Each block has its own capture, so the second cannot match text from the first.
        LogCapture log;
        Build(/*withCamera=*/false);
        EXPECT_TRUE(log.Contains("no camera tagged \"MinimapCamera\""));
        map->ZoomIn();  // nothing to zoom, nothing breaks
    }
    World::Reset();
    {
        LogCapture log;
        Build(true, /*withPlane=*/false);
        EXPECT_TRUE(log.Contains("no child \"DepthPlane\""));
        // A minimum above the maximum leaves no valid range. Both zoom calls must keep the size at
        // 10 and together log just one message.
        map->minSize = 10;
        map->maxSize = 8;
        map->ZoomIn();
        map->ZoomOut();
        EXPECT_FLOAT_EQ(cam->OrthographicSize(), 10.0f);
        EXPECT_EQ(log.Count("zoom does nothing"), 1);
    }
}

TEST_F(MinimapTest, TheLegacyVariantStartsBetweenItsLimitsInWholeNumbers) {
    GameObject* target = GameObject::Create("Target");
    target->GetTransform().SetPosition({1.0f, 2.0f, 3.0f});
    GameObject* c = GameObject::Create("MapCam");
    c->AddComponent<Camera>()->SetOrthographic(true);
    GameObject* circle = GameObject::Create("Circle", &c->GetTransform());
    auto* legacy = c->AddComponent<Minimap>();
    legacy->target = &target->GetTransform();
    legacy->playerCircle = &circle->GetTransform();
    legacy->minSize = 5;
    legacy->maxSize = 10;
    Frames();
    // The start size is the integer mean of the limits: (5 + 10) / 2 = 7, not 7.5.
    EXPECT_FLOAT_EQ(legacy->cam.Get()->OrthographicSize(), 7.0f);
    EXPECT_EQ(c->GetTransform().Position(), glm::vec3(1.0f, 700.0f, 3.0f));
    // The player circle grows with the view at size / 2.25, so about 3.11 here, and keeps its
    // share of the map.
    EXPECT_NEAR(circle->GetTransform().LocalScale().y, 7.0f / 2.25f, 1e-5f);
    target->GetTransform().SetPosition({9.0f, 0.0f, 9.0f});
    Frames();
    EXPECT_EQ(c->GetTransform().Position(), glm::vec3(1.0f, 700.0f, 3.0f)) << "follows only on recalculation";
    // One step of 2 takes 7 to 9, and the same call recalculates the position, so the camera now
    // catches up with the target moved above.
    legacy->ZoomOut();
    EXPECT_FLOAT_EQ(legacy->cam.Get()->OrthographicSize(), 9.0f);
    EXPECT_EQ(c->GetTransform().Position(), glm::vec3(9.0f, 700.0f, 9.0f));
}

TEST_F(MinimapTest, IconsKeepOneSizeWhateverTheirParentsScale) {
    struct Case {
        float parentX;
        glm::vec3 scale;
    };
    // The wanted size (10, 5, 10) is divided on all three axes by the parent's x scale alone: with
    // x = 2 the icon gets (5, 2.5, 5) although the parent's y and z are 1. An x of 0 cannot be
    // divided by, so the icon keeps the 0.3 it was given.
    const Case cases[] = {{1.0f, {10.0f, 5.0f, 10.0f}}, {2.0f, {5.0f, 2.5f, 5.0f}}, {0.0f, {0.3f, 0.3f, 0.3f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parentX);
        World::Reset();
        GameObject* parent = GameObject::Create("Pet");
        parent->GetTransform().SetLocalScale({c.parentX, 1.0f, 1.0f});
        GameObject* icon = GameObject::Create("Icon", &parent->GetTransform());
        icon->GetTransform().SetLocalScale(glm::vec3(0.3f));
        icon->AddComponent<MinimapElement>();
        Frames(2);
        EXPECT_EQ(icon->GetTransform().LocalScale(), c.scale);
    }
}

TEST_F(MinimapTest, AZoneNamesTheHeaderWhenThePlayerWalksIn) {
    Build();
    GameObject* zone = GameObject::Create("KitchenZone");
    zone->GetTransform().SetPosition({20.0f, 0.0f, 0.0f});
    zone->AddComponent<BoxCollider>()->SetSize({4.0f, 4.0f, 4.0f});
    zone->GetComponent<BoxCollider>()->SetTrigger(true);
    auto* changer = zone->AddComponent<ZoneChanger>();
    changer->zoneName = "Kitchen";
    GameObject* ball = GameObject::Create("Ball");  // untagged: no change
    ball->GetTransform().SetPosition({20.0f, 0.0f, 0.0f});
    ball->AddComponent<Rigidbody>()->SetUseGravity(false);
    ball->AddComponent<SphereCollider>();
    Frames(3);
    // Shows that the zone did find the map, so the unchanged header below is due to the ball
    // lacking the "Player" tag and not to a failed lookup.
    EXPECT_EQ(changer->minimap.Get(), map);
    EXPECT_EQ(map->HeaderText(), "Hallway");
    // The pet gets its body and collider only now, so it could not have triggered the zone during
    // the ball's check. The box reaches from 18 to 22 in x and from -2 to 2 in z, which puts (20,
    // 0, 1) inside.
    pet->AddComponent<Rigidbody>()->SetUseGravity(false);
    pet->AddComponent<SphereCollider>();
    pet->GetTransform().SetPosition({20.0f, 0.0f, 1.0f});
    Frames(3);
    EXPECT_EQ(map->HeaderText(), "Kitchen");
}

TEST_F(MinimapTest, AZoneWithoutAMinimapChangesNothing) {
    LogCapture log;
    GameObject* zone = GameObject::Create("Zone");
    zone->AddComponent<ZoneChanger>()->zoneName = "Study";
    Frames();
    EXPECT_TRUE(log.Contains("no CanvasMinimap tagged \"Minimap\""));
}

}  // namespace
}  // namespace tw::game::test
